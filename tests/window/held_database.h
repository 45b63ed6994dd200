#pragma once
// tovu.db held by another program in the middle of a write: a second
// connection inside BEGIN EXCLUSIVE, so every statement of the plug-in on the
// file waits its second and fails, as it would under a database browser.
// With BEGIN IMMEDIATE the other program has only begun to write: reads still
// go, every write waits its second and fails.
#include <gtest/gtest.h>

#include <string>

#include "storage/sqlite_db.h"

namespace quorvel::test {

// What the operator is told of such a file.
inline constexpr char kHeldReason[] = "数据库正被其他程序占用（database is locked）";

class HeldDatabase {
 public:
  explicit HeldDatabase(const std::string& path, const char* begin = "BEGIN EXCLUSIVE") {
    EXPECT_TRUE(holder_.Open(path));
    held_ = static_cast<bool>(holder_.Execute(begin));
    EXPECT_TRUE(held_) << holder_.ErrorText();
  }
  ~HeldDatabase() {
    if (held_) static_cast<void>(holder_.Execute("ROLLBACK"));  // closing rolls back all the same
    holder_.Close();
  }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

 private:
  SqliteDB holder_;
  bool held_ = false;
};

}  // namespace quorvel::test
