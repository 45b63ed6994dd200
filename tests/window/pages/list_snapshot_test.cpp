// Long lists keep their rows aside on disk and read the ones they show. What
// the operator sees must not change for it: every row as it was when the list
// was filled (chat may change the table meanwhile), across the blocks the list
// reads, and nothing left behind in the file's temporary space.
#include <gtest/gtest.h>

#include "shop/shop_database.h"
#include "storage/list_snapshot.h"
#include "window/pages/table_rows.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kUsers[] = "超级列表框_用户";
const char kKeys[] = "超级列表框_卡密";
const char kOrders[] = "超级列表框_订单";

class ListSnapshotTest : public test::WindowTest {
 protected:
  // `count` users, card keys and orders; row i's texts end in i.
  static void Seed(int count) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("BEGIN"));
    for (int i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,name,jf,zt) VALUES(?,?,?,NULL)",
                                     {"wxid_" + n, "用户" + n, std::to_string(i * 10)}));
      ASSERT_TRUE(PluginDb().Execute("INSERT INTO kmxx(km,mr,zt) VALUES(?,'100','未使用')", {"TOVU" + n}));
      ASSERT_TRUE(PluginDb().Execute("INSERT INTO 订单列表 VALUES(?,?,'月卡','30',?,'进行中','2026年1月2日')",
                                     {"wxid_" + n, "用户" + n, "C" + n}));
    }
    ASSERT_TRUE(PluginDb().Execute("COMMIT"));
  }

  // The rows as the list used to hold them: read into memory in one go.
  static ListRows HeldRows(const std::string& select, int columns, size_t listColumns) {
    ListRows rows;
    EXPECT_TRUE(QueryListRows(select, {}, columns, rows));
    for (ListRow& row : rows) row.resize(listColumns);
    return rows;
  }
};

// Every row and every text as the rows held in memory gave them, NULL as "",
// the padding columns empty, read back in blocks from anywhere in the list.
TEST_F(ListSnapshotTest, ListsShowExactlyWhatTheTableHeld) {
  Seed(700);  // a few blocks of rows
  struct Case {
    const char* list;
    int page;
    const char* select;
    int columns;
    size_t listColumns;
  };
  const Case cases[] = {
      {kUsers, 1, "SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", 4, 6},
      {kKeys, 3, "SELECT km,mr,zt,wxid,name FROM kmxx ORDER BY rowid", 5, 6},
      {kOrders, 4, "SELECT 微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间 FROM 订单列表 ORDER BY rowid", 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Page(c.page);
    const ListRows expected = HeldRows(c.select, c.columns, c.listColumns);
    ASSERT_EQ(expected.size(), 700u);
    EXPECT_EQ(Rows(c.list), expected);
    // Drawing jumps about: the last row, then back to the first, then a block edge.
    for (int row : {699, 0, 255, 256, 191, 192, 500, 699})
      EXPECT_EQ(ui_->Row(c.list, row), expected[static_cast<size_t>(row)]) << row;
    EXPECT_TRUE(ui_->Row(c.list, 700).empty());
  }
}

// A user credited and a user added through chat while the page is open: the
// list shows what it was filled with until it is filled again.
TEST_F(ListSnapshotTest, AListKeepsWhatItWasFilledWithUntilRefreshed) {
  Seed(300);
  Page(1);
  ASSERT_TRUE(Exec("UPDATE yhxx SET jf='999999' WHERE wxid='wxid_290'"));
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_new','新','5')"));
  ASSERT_TRUE(Exec("DELETE FROM yhxx WHERE wxid='wxid_1'"));
  EXPECT_EQ(ui_->RowCount(kUsers), 300);
  EXPECT_EQ(ui_->Row(kUsers, 0)[1], "wxid_1");
  EXPECT_EQ(ui_->Row(kUsers, 289)[3], "2900");

  Select(kUsers, 0);
  Menu(kUsers, "刷新用户");
  EXPECT_EQ(ui_->RowCount(kUsers), 300);
  EXPECT_EQ(ui_->Row(kUsers, 0)[1], "wxid_2");
  EXPECT_EQ(ui_->Row(kUsers, 288)[3], "999999");
  EXPECT_EQ(ui_->Row(kUsers, 299), (ListRow{"300", "wxid_new", "新", "5", "", ""}));
}

// Refills, a deletion through the window and the window's end each let go of
// the copy they replace: none is left to grow the temporary file.
TEST_F(ListSnapshotTest, NoCopyOutlivesItsList) {
  Seed(50);
  Page(1);
  Page(3);
  Page(4);
  Page(4);
  EXPECT_EQ(SnapshotTablesLeft(), 3);
  Select(kUsers, 0);
  Menu(kUsers, "刷新用户");
  Select(kUsers, 0);
  ui_->QueueAnswer(true);
  Menu(kUsers, "删除用户");
  EXPECT_EQ(ui_->RowCount(kUsers), 49);
  EXPECT_EQ(SnapshotTablesLeft(), 3);
  window_.reset();
  EXPECT_EQ(SnapshotTablesLeft(), 0);
}

// The connection closed and opened again under an open list (the plug-in
// stopped and started): the copy went with the old connection, so its rows
// read as empty rather than as another list's, and a refill reads afresh.
TEST_F(ListSnapshotTest, ACopyFromAClosedConnectionReadsAsEmptyRows) {
  Seed(20);
  Page(1);
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
  }
  Page(3);  // a copy on the new connection, which may take the same table name space
  EXPECT_EQ(ui_->RowCount(kUsers), 20);
  EXPECT_TRUE(ui_->Row(kUsers, 5).empty());
  const ListRows rows = Rows(kUsers);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[5], ListRow(6, ""));
  EXPECT_EQ(ui_->Row(kKeys, 5)[1], "TOVU6");
  // No action goes by a row it cannot read: nothing is asked, nothing deleted.
  Select(kUsers, 5);
  ui_->TakeShown();
  ui_->QueueAnswer(true);
  Menu(kUsers, "删除用户");
  const std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "请选择要删除的用户。");
  EXPECT_EQ(Count("SELECT count(*) FROM yhxx"), 20);

  Select(kUsers, -1);
  ui_->ClearList(kUsers);
  Page(1);
  EXPECT_EQ(ui_->Row(kUsers, 5)[1], "wxid_6");
}

// No room for the copy (the temporary space full): the rows are held in
// memory as before, and the operator sees the list all the same.
TEST_F(ListSnapshotTest, WithNoRoomForACopyTheRowsAreHeldInMemory) {
  Seed(30);
  ASSERT_TRUE(Exec("PRAGMA temp.max_page_count=1"));
  Page(1);
  EXPECT_TRUE(ui_->TakeShown().empty());
  ASSERT_EQ(ui_->RowCount(kUsers), 30);
  EXPECT_EQ(ui_->Row(kUsers, 29)[1], "wxid_30");
  EXPECT_EQ(SnapshotTablesLeft(), 0);
}

}  // namespace
}  // namespace quorvel
