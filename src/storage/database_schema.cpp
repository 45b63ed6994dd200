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
