#pragma once
// Another program in the middle of a write: a second connection inside
// BEGIN EXCLUSIVE holds the whole file until it goes.
#include <gtest/gtest.h>

#include <string>

#include "storage/sqlite_db.h"

namespace quorvel::test {

// The reason the window gives for such a file.
inline constexpr char kHeldReason[] = "数据库正被其他程序占用（database is locked）";

class HeldDatabase {
 public:
  explicit HeldDatabase(const std::string& path) {
    EXPECT_TRUE(holder_.Open(path));
    held_ = holder_.Execute("BEGIN EXCLUSIVE");
    EXPECT_TRUE(held_) << holder_.ErrorText();
  }
  ~HeldDatabase() {
    if (held_) holder_.Execute("ROLLBACK");
    holder_.Close();
  }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

 private:
  SqliteDB holder_;
  bool held_ = false;
};

}  // namespace quorvel::test
