#pragma once
// One statement whose bound and read texts are UTF-8, as the file holds them:
// for passes over whole tables (the books check, the shop's figures), where a
// GBK conversion of every text would cost more than the work itself. The
// statement text is GBK like every other one. Prepared from the connection's
// cache; use it under PluginLock(). Never throws.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/cached_statement.h"
#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

class Utf8Statement {
 public:
  Utf8Statement(SqliteDB& db, const std::string& sql);
  Utf8Statement(const Utf8Statement&) = delete;
  Utf8Statement& operator=(const Utf8Statement&) = delete;

  // Prepared (and no bind has failed since).
  bool Ok() const { return stmt_ && !failure_.Failed(); }
  bool BindText(int index, std::string_view utf8);
  // The next row. False at the end and on a failure, which Failure() then
  // holds: the rows read so far are not all there are.
  bool Next();
  bool OnRow() const { return onRow_; }
  // Back before the first row, bindings kept, to run again.
  void Rewind();

  int Columns() const;
  // NULL reads as "" and 0. Texts stay valid until the next Next or Rewind.
  std::string_view Text(int column) const;
  // Whether the value is stored as a text (not NULL, a number or a blob);
  // asked before Text(), which converts it.
  bool IsText(int column) const;
  int64_t Integer(int column) const;

  // The first failure: at the prepare, a bind or a step; kind None otherwise.
  const DbError& Failure() const { return failure_; }

 private:
  void Fail();

  SqliteDB& db_;
  CachedStatement stmt_;
  bool onRow_ = false;
  DbError failure_;
};

}  // namespace quorvel
