#pragma once
// Why a database call failed, taken from SQLite at the call that failed (a
// later statement, or the rollback after it, replaces SQLite's own record),
// and worded for the host's log or for the operator.
#include <string>
#include <utility>

namespace quorvel {

// The faults an operator can mend get a kind of their own.
enum class DbErrorKind {
  None,      // no failure
  NotOpen,   // no database file open
  Busy,      // another program holds the file (busy or locked)
  ReadOnly,  // the file or its folder cannot be written
  Io,        // reading or writing the file failed
  Corrupt,   // the file is damaged or no database
  Full,      // the disk is full
  Other,     // anything else: SQLite's words say what
};

struct DbError {
  DbErrorKind kind = DbErrorKind::None;
  std::string sqliteText;  // SQLite's words (GBK), cut to 199 bytes; may be ""
  int sqliteCode = 0;      // SQLite's extended code, worded only when it gave no words

  bool Failed() const { return kind != DbErrorKind::None; }
};

// Kinds of SQLite's result codes (primary or extended).
DbErrorKind DbErrorKindOf(int sqliteCode);

// A failure made from SQLite's code and words; kind None for a code that is
// no failure (OK, ROW, DONE).
DbError MakeDbError(int sqliteCode, std::string sqliteText);
DbError NotOpenError();
// A call that failed without SQLite's words: a text that does not convert,
// parameters that do not fit the statement, a column that cannot be read.
DbError UnexplainedError();

// What a call on the database came to: done, or the failure taken at the call
// that failed. It goes with the result, so a later statement, or the rollback
// after it, cannot replace it. True when done.
struct [[nodiscard]] DbResult {
  DbResult() = default;
  DbResult(DbError f) : failure(std::move(f)) {}  // kind None: done

  explicit operator bool() const { return !failure.Failed(); }

  DbError failure;
};

// The log's wording: SQLite's words, "错误码N" when it gave none, or
// "数据库未打开".
std::string DbErrorLogText(const DbError& error);

// The operator's wording, for a message box: a few words of ours for the
// faults an operator can mend, then SQLite's own in brackets;
// "数据库未打开", or "数据库未完成该操作" when SQLite gave no words.
std::string DbErrorOperatorText(const DbError& error);

}  // namespace quorvel
