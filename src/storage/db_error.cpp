/*
 * Sorts SQLite result codes into a few kinds and words a stored failure for the log or the
 * operator. The code and text are kept beside the kind, so wording a failure later needs no
 * connection. Both wordings test for NotOpen first, since that kind carries neither code nor text.
 */
#include "storage/db_error.h"

#include <sqlite3.h>

#include <utility>

namespace quorvel {

DbErrorKind DbErrorKindOf(int sqliteCode) {
  // The low byte of an extended code is its primary code: 266 (0x10A, SQLITE_IOERR_READ) gives 10,
  // SQLITE_IOERR.
  switch (sqliteCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return DbErrorKind::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DbErrorKind::Busy;
    case SQLITE_READONLY:
      return DbErrorKind::ReadOnly;
    case SQLITE_IOERR:
      return DbErrorKind::Io;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return DbErrorKind::Corrupt;
    case SQLITE_FULL:
      return DbErrorKind::Full;
    default:
      return DbErrorKind::Other;
  }
}

DbError MakeDbError(int sqliteCode, std::string sqliteText) {
  DbError error;
  error.kind = DbErrorKindOf(sqliteCode);
  error.sqliteCode = sqliteCode;
  error.sqliteText = std::move(sqliteText);
  return error;
}

DbError NotOpenError() {
  DbError error;
  error.kind = DbErrorKind::NotOpen;
  return error;
}

// SQLITE_ERROR maps to Other, so this counts as failed even without text; the log shows 错误码1.
DbError UnexplainedError() { return MakeDbError(SQLITE_ERROR, ""); }

std::string DbErrorLogText(const DbError& error) {
  if (error.kind == DbErrorKind::NotOpen) return "数据库未打开";
  return error.sqliteText.empty() ? "错误码" + std::to_string(error.sqliteCode & 0xFF) : error.sqliteText;
}

std::string DbErrorOperatorText(const DbError& error) {
  if (error.kind == DbErrorKind::NotOpen) return "数据库未打开";
  // Comes before the kinds: even a Busy failure gets this general sentence when it has no text.
  if (error.sqliteText.empty()) return "数据库未完成该操作";
  const char* words = nullptr;
  switch (error.kind) {
    case DbErrorKind::Busy:
      words = "数据库正被其他程序占用";
      break;
    case DbErrorKind::ReadOnly:
      words = "数据库文件只读";
      break;
    case DbErrorKind::Io:
      words = "读写数据库文件出错";
      break;
    case DbErrorKind::Corrupt:
      words = "数据库文件已损坏";
      break;
    case DbErrorKind::Full:
      words = "磁盘空间不足";
      break;
    default:
      break;
  }
  return words ? std::string(words) + "（" + error.sqliteText + "）" : error.sqliteText;
}

}  // namespace quorvel
