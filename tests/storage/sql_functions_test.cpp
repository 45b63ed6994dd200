// The SQL functions every connection gets at its open: an order's time text
// as a number to compare, NULL where the text is no such time.
#include <gtest/gtest.h>

#include <string>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

// The value of one expression on the connection: its number, "NULL", or
// "error" when the statement could not run.
std::string Value(SqliteDB& db, const std::string& expression, const SqlParams& params = {}) {
  SqliteDataset ds;
  if (!ds.Open("SELECT " + expression + ", typeof(" + expression + ")", db, params) || !ds.Next()) return "error";
  std::string value, type;
  ds.ReadField(1, value);
  ds.ReadField(2, type);
  return type == "null" ? "NULL" : type + " " + value;
}

TEST(SqlFunctionsTest, TimeTextSecondsOnEveryConnection) {
  test::TempDir dir;
  SqliteDB file, memory;
  ASSERT_TRUE(file.Open(dir.File("t.db"), true));
  ASSERT_TRUE(memory.Open(":memory:", true));
  for (SqliteDB* db : {&file, &memory}) {
    struct Case {
      SqlValue argument;
      const char* value;
    } cases[] = {
        {std::string("1970年1月1日"), "integer 0"},
        {std::string("2024年3月5日14时7分9秒"), "integer 1709647629"},
        {std::string("2024年3月5日14时"), "integer 1709647200"},
        {std::string("2024年3月5日"), "integer 1709596800"},
        {std::string("2024年3月5日0时"), "NULL"},
        {std::string("2024-03-05"), "NULL"},
        {std::string(""), "NULL"},
        {nullptr, "NULL"},
        {int64_t{20240305}, "NULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(*db, "time_text_seconds(?1)", {c.argument}), c.value);
  }
  // A connection opened again has it again.
  ASSERT_TRUE(file.Open(dir.File("t.db")));
  EXPECT_EQ(Value(file, "time_text_seconds('1970年1月2日')"), "integer 86400");
}

}  // namespace
}  // namespace quorvel
