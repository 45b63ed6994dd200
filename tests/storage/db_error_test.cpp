// One failure value, worded for the log and for the operator exactly as the
// shop has always worded them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "storage/db_error.h"

namespace quorvel {
namespace {

// Extended result codes carry their primary code in the low byte, so they must land on the same
// kind: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY. SQLITE_DONE is the normal
// end of a statement and counts as no failure, while a broken constraint or a file that cannot be
// opened stays Other.
TEST(DbErrorTest, KindsFromPrimaryAndExtendedCodes) {
  struct Case {
    int code;
    DbErrorKind kind;
  } cases[] = {
      {SQLITE_OK, DbErrorKind::None},
      {SQLITE_DONE, DbErrorKind::None},
      {SQLITE_BUSY, DbErrorKind::Busy},
      {SQLITE_BUSY_SNAPSHOT, DbErrorKind::Busy},
      {SQLITE_LOCKED, DbErrorKind::Busy},
      {SQLITE_READONLY, DbErrorKind::ReadOnly},
      {SQLITE_READONLY_DIRECTORY, DbErrorKind::ReadOnly},
      {SQLITE_IOERR, DbErrorKind::Io},
      {SQLITE_IOERR_WRITE, DbErrorKind::Io},
      {SQLITE_CORRUPT, DbErrorKind::Corrupt},
      {SQLITE_NOTADB, DbErrorKind::Corrupt},
      {SQLITE_FULL, DbErrorKind::Full},
      {SQLITE_ERROR, DbErrorKind::Other},
      {SQLITE_CONSTRAINT_UNIQUE, DbErrorKind::Other},
      {SQLITE_CANTOPEN, DbErrorKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(DbErrorKindOf(c.code), c.kind) << c.code;
}

// The log gets SQLite's message bare; the operator gets a Chinese phrase chosen by kind with that
// message in brackets. Kind Other has no phrase, so its message passes unchanged. With an empty
// message the log falls back to the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xFF gives
// the 10 expected here.
TEST(DbErrorTest, TheTwoWordings) {
  struct Case {
    DbError error;
    const char* log;
    const char* operatorText;
  } cases[] = {
      {NotOpenError(), "数据库未打开", "数据库未打开"},
      {MakeDbError(SQLITE_BUSY, "database is locked"), "database is locked",
       "数据库正被其他程序占用（database is locked）"},
      {MakeDbError(SQLITE_READONLY, "attempt to write a readonly database"), "attempt to write a readonly database",
       "数据库文件只读（attempt to write a readonly database）"},
      {MakeDbError(SQLITE_IOERR_FSYNC, "disk I/O error"), "disk I/O error", "读写数据库文件出错（disk I/O error）"},
      {MakeDbError(SQLITE_NOTADB, "file is not a database"), "file is not a database",
       "数据库文件已损坏（file is not a database）"},
      {MakeDbError(SQLITE_FULL, "database or disk is full"), "database or disk is full",
       "磁盘空间不足（database or disk is full）"},
      {MakeDbError(SQLITE_ERROR, "no such table: yhxx"), "no such table: yhxx", "no such table: yhxx"},
      // Without SQLite's words: its code for the log, a plain sentence for the operator.
      {MakeDbError(SQLITE_IOERR_WRITE, ""), "错误码10", "数据库未完成该操作"},
  };
  for (const Case& c : cases) {
    // The log wording differs in every row, so it identifies the failing case.
    SCOPED_TRACE(c.log);
    EXPECT_TRUE(c.error.Failed());
    EXPECT_EQ(DbErrorLogText(c.error), c.log);
    EXPECT_EQ(DbErrorOperatorText(c.error), c.operatorText);
  }
  // A default-constructed error means no failure, unlike every row above.
  EXPECT_FALSE(DbError().Failed());
}

}  // namespace
}  // namespace quorvel
