#pragma once
// A statement whose first row is all integers, run again with new bindings:
// the figures are sums and counts the database forms. A failure to prepare or
// to run is noted in the caller's `failure`, which all the statements of one
// reading share, so it holds the first failure, taken where it happened.
// Use it under PluginLock().
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/db_error.h"
#include "storage/utf8_statement.h"

namespace quorvel {

class SqliteDB;

// Keeps the first failure's reason: later ones follow from it.
void NoteFirstFailure(const DbError& error, DbError& failure);

class IntegerRowStatement {
 public:
  IntegerRowStatement(SqliteDB& db, const std::string& gbkSql, DbError& failure);

  void Bind(int index, const std::string& utf8) { stmt_.BindText(index, utf8); }
  // ?1 and ?2: the bounds of the time texts of the day. Every one starts with
  // the date as TimeText writes it ("2024年3月5日"), and no UTF-8 text
  // continues that with a byte 0xFF.
  void BindDay(const LocalDateTime& date);
  // The first row's integers, then ready to run again; false when it could not run.
  bool Row(std::vector<int64_t>& values);

 private:
  Utf8Statement stmt_;
  DbError& failure_;
};

// The single integer of a statement, with ?1 bound to `gbkValue` unless it is "".
bool ReadTotal(SqliteDB& db, const std::string& gbkSql, const std::string& gbkValue, int64_t& total,
               DbError& failure);

}  // namespace quorvel
