// The points book on a disk that fills up or fails, made for real by the
// test-only fault VFS (tests/support): every kind of change fails whole with
// SQLite's reason, leaves the balance and the ledger as they were, and goes
// through once the disk works again.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "fault_vfs.h"
#include "points/books_check.h"
#include "points/points_book.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

// Runs five points changes on a real database in a temporary folder while a fault can be switched
// on beneath SQLite. SetUp installs the fault VFS before opening the database and gives u1 100
// points. State flattens users and ledger into one text, so a single comparison shows whether a
// failed change left a trace. The changes share one database and build on each other, so their
// order matters.
class PointsFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(quorvel_fault_vfs_install());
    ConfigDir() = dir.Dir();
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
    ASSERT_TRUE(PluginDb().IsOpen());
    ASSERT_TRUE(CreditPoints("u1", "A", 100, "100", kLedgerTransfer, "1").Done());
  }
  // The fault goes off first, so closing runs on a working disk and the next test does not inherit
  // it.
  void TearDown() override {
    quorvel_fault_vfs_set(kFaultNone);
    PluginDb().Close();
    ConfigDir().clear();
  }

  // Columns count from 1, and the inner loop ends at the first one that cannot be read. A user u1
  // with 100 points and no yqm gives "u1|100|| ".
  static std::string State() {
    std::string state;
    for (const char* sql : {"SELECT wxid,jf,ifnull(yqm,'') FROM yhxx ORDER BY rowid",
                            "SELECT wxid,bd,ye,lx,gl FROM jfmx ORDER BY rowid"}) {
      SqliteDataset ds;
      if (!ds.Open(sql, PluginDb())) return "<error>";
      while (ds.Next()) {
        for (int column = 1;; ++column) {
          std::string value;
          if (!ds.ReadField(column, value)) break;
          state += value + "|";
        }
        state += " ";
      }
      state += "/ ";
    }
    return state;
  }

  // Declared before dir, so it is released only after the folder object is destroyed.
  std::lock_guard<std::recursive_mutex> lock{PluginLock()};
  test::TempDir dir;
};

TEST_F(PointsFaultsTest, EveryChangeFailsWholeOnAFullOrFailingDiskAndWorksAfterwards) {
  struct Case {
    const char* name;
    std::function<PointsChange()> change;
  };
  // The first credit creates the u2 that delete removes, and the refund answers the charge on C1.
  const Case cases[] = {
      {"credit", [] { return CreditPoints("u1", "A", 5, "5", kLedgerTransfer, "1"); }},
      {"first credit", [] { return CreditPoints("u2", "B", 5, "5", kLedgerCardKey, "K"); }},
      {"charge", [] { return ChargeOrder("u1", "7", "C1"); }},
      {"refund", [] { return RefundOrder("u1", "7", "C1"); }},
      {"delete", [] { return DeleteUser("u2"); }},
  };
  const struct {
    int fault;
    const char* reason;
  } faults[] = {{kFaultFull, "database or disk is full"}, {kFaultIoError, "disk I/O error"}};
  for (const Case& c : cases) {
    for (const auto& f : faults) {
      const std::string before = State();
      quorvel_fault_vfs_set(f.fault);
      const PointsChange failed = c.change();
      // Off again before State runs, so the comparison reads through a working disk.
      quorvel_fault_vfs_set(kFaultNone);
      EXPECT_EQ(failed.outcome, PointsOutcome::WriteFailed) << c.name << ", " << f.reason;
      EXPECT_EQ(failed.error, f.reason) << c.name;
      EXPECT_EQ(State(), before) << c.name << ", " << f.reason;
    }
    EXPECT_TRUE(c.change().Done()) << c.name << " once the disk works";
  }
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

}  // namespace
}  // namespace quorvel
