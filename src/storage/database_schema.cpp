#include "storage/database_schema.h"

#include <utility>

#include "platform/files.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

// The new file's statements in one transaction: all of them or none.
DbResult Create(SqliteDB& db, const std::vector<std::string>& statements) {
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  for (const std::string& statement : statements) {
    const DbResult done = db.Execute(statement);
    if (!done) return done;
  }
  return tx.Commit();
}

// Whether the file has the summary's table and every one of its triggers.
Lookup FindSummary(SqliteDB& db, const SummaryTable& summary) {
  std::string sql = "SELECT count(*) FROM sqlite_master WHERE (type='table' AND name=?) OR "
                    "(type='trigger' AND tbl_name=? AND name IN (";
  SqlParams params = {summary.table, summary.source};
  for (size_t i = 0; i < summary.triggers.size(); ++i) {
    sql += i == 0 ? "?" : ",?";
    params.emplace_back(summary.triggers[i]);
  }
  sql += "))";
  SqliteDataset ds;
  if (!ds.Open(sql, db, params)) return Lookup(ds.Failure());
  if (!ds.Next()) return Lookup(ds.Failure());
  int64_t found = 0;
  if (!ds.ReadField(1, found)) return Lookup(ds.Failure());
  return found == static_cast<int64_t>(summary.triggers.size()) + 1 ? Lookup(Lookup::Found) : Lookup(Lookup::Missing);
}

}  // namespace

DatabaseSchema& DatabaseSchema::operator+=(const DatabaseSchema& other) {
  create.insert(create.end(), other.create.begin(), other.create.end());
  upgrades.insert(upgrades.end(), other.upgrades.begin(), other.upgrades.end());
  return *this;
}

Lookup FindTable(SqliteDB& db, const std::string& name) {
  SqliteDataset ds;
  if (!ds.Open("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", db, {name})) return Lookup(ds.Failure());
  return ds.NextRow();
}

SchemaUpgrade WhenTableExists(std::string table, std::vector<std::string> statements) {
  return [table = std::move(table), statements = std::move(statements)](SqliteDB& db) -> DbResult {
    const Lookup found = FindTable(db, table);
    if (found == Lookup::Failed) return found.failure;
    if (found == Lookup::Missing) return {};
    for (const std::string& statement : statements) {
      const DbResult done = db.Execute(statement);
      if (!done) return done;
    }
    return {};
  };
}

DbResult AddSummary(SqliteDB& db, const SummaryTable& summary) {
  const Lookup source = FindTable(db, summary.source);
  if (source != Lookup::Found) return source == Lookup::Failed ? DbResult(source.failure) : DbResult();
  const Lookup found = FindSummary(db, summary);
  if (found != Lookup::Missing) return found == Lookup::Failed ? DbResult(found.failure) : DbResult();
  // All in one transaction: the summary is whole, or the file is as it was.
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  DbResult done;
  for (const std::string& trigger : summary.triggers) {
    if (done) done = db.Execute("DROP TRIGGER IF EXISTS " + trigger);
  }
  for (const std::string& statement : summary.create) {
    if (done) done = db.Execute(statement);
  }
  if (done) done = summary.fill(db);
  for (const std::string& index : summary.replacedIndexes) {
    if (done) done = db.Execute("DROP INDEX IF EXISTS " + index);
  }
  return done ? tx.Commit() : done;
}

DbResult RecountSummary(SqliteDB& db, const SummaryTable& summary) {
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  const DbResult done = summary.fill(db);
  return done ? tx.Commit() : done;
}

DbResult Upgrade(SqliteDB& db, const DatabaseSchema& schema) {
  DbResult first;
  // Every step runs whatever the others came to; the first failure is the
  // one reported.
  for (const SchemaUpgrade& upgrade : schema.upgrades) {
    DbResult done = upgrade(db);
    if (!done && first) first = std::move(done);
  }
  return first;
}

DatabaseOpened OpenWithSchema(SqliteDB& db, const std::string& path, const DatabaseSchema& schema) {
  using Outcome = DatabaseOpened::Outcome;
  // Opening without create succeeds exactly when the file exists.
  if (db.Open(path, false)) {
    const DbResult upgraded = Upgrade(db, schema);
    if (!upgraded) return {Outcome::NotUpToDate, upgraded.failure};
    return {Outcome::Opened, {}};
  }
  const DbResult made = db.OpenFile(path, true);
  if (!made) return {Outcome::NotOpened, made.failure};
  const DbResult created = Create(db, schema.create);
  if (created) return {Outcome::Created, {}};
  // The file was made by this open and holds nothing: left behind, it would
  // be an existing file at the next open, never given its tables.
  db.Close();
  RemoveFile(path);
  return {Outcome::NotCreated, created.failure};
}

}  // namespace quorvel
