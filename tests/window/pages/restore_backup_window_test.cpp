// "恢复备份": the copies listed from the files themselves, newest first, and a
// restore that keeps the database as it was, reads every list again, gives
// the books' verdict and leaves the kept results to be applied to the
// restored file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "backups/backup.h"
#include "held_database.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "shop/results/kept_results.h"
#include "text/text_rules.h"
#include "window/controls/control_names.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Works on real copies in the test's own directory. A test makes copies with CopyNow, opens the
// restore window with a click on the main window's button, then drives that second window through
// Restore().
class RestoreBackupWindowTest : public test::WindowTest {
 protected:
  // Copies the open database as it stands at the call, so rows a test writes afterwards are
  // missing from the copy. A failed copy is reported with its reason, but the test goes on.
  std::string CopyNow() {
    const BackupResult copy = BackupDatabase(PluginDb(), dir_.Dir(), NowLocal());
    EXPECT_TRUE(copy.written) << BackupFailureText(copy);
    return copy.path;
  }
  // Needs the restore window to have been opened first. The cast gives the test the headless
  // operations: selecting rows, clicking and queuing answers.
  HeadlessControls& Restore() {
    Controls* ui = window_->RestoreUi();
    EXPECT_NE(ui, nullptr);
    return static_cast<HeadlessControls&>(*ui);
  }
  // Questions and plain messages both count here, in the order shown. Taking them empties the
  // record, so a later call returns just what came after.
  std::vector<std::string> Shown(HeadlessControls& ui) {
    std::vector<std::string> texts;
    for (const UiReport& r : ui.TakeShown()) texts.push_back(r.text);
    return texts;
  }
};

// Two copies of the same day, a damaged one with an old date and a file that is no copy: three
// rows are expected, the text file being left out.
TEST_F(RestoreBackupWindowTest, EachCopyIsListedWithWhatItHoldsNewestFirst) {
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('wxid_a','甲','100','正常','')"));
  CopyNow();
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('wxid_b','乙','25','正常','')"));
  CopyNow();
  // 2048 bytes of "x" have no SQLite header, so the row must show the size, 2 KB, and the reason
  // it cannot be read.
  std::ofstream(dir_.Path() / fs::u8path(u8"备份") / "tovu-20000101.db", std::ios::binary) << std::string(2048, 'x');
  std::ofstream(dir_.Path() / fs::u8path(u8"备份") / "notes.txt") << "the operator's own";
  Click(ctl::kRestoreBackupButton);
  const ListRows rows = Restore().Rows(ctl::kBackupsList);
  ASSERT_EQ(rows.size(), 3u);
  const std::string today = BackupFileName(NowLocal());
  // The second copy of a day gets "-2" before the extension: the last three characters, ".db", are
  // cut off and "-2.db" is put on. Being newer, it comes first.
  EXPECT_EQ(rows[0][0], today.substr(0, today.size() - 3) + "-2.db");
  EXPECT_EQ(rows[1][0], today);
  EXPECT_EQ(rows[2][0], "tovu-20000101.db");
  // Users and the sum of their points, read from each copy: 100 + 25 = 125 in the second, 100 in
  // the first, which was made before 乙 was added.
  EXPECT_EQ((ListRow{rows[0][3], rows[0][4]}), (ListRow{"2", "125"}));
  EXPECT_EQ((ListRow{rows[1][3], rows[1][4]}), (ListRow{"1", "100"}));
  EXPECT_EQ((ListRow{rows[2][3], rows[2][4]}), (ListRow{"无法读取", "数据库文件已损坏（file is not a database）"}));
  EXPECT_EQ(rows[2][2], "2 KB");
}

TEST_F(RestoreBackupWindowTest, ARestoreReplacesTheDataAndTheKeptResultsAreAppliedAfterwards) {
  // A balance without its ledger rows: the books check finds it.
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('wxid_a','甲','100','正常','')"));
  // c1 is in the copy, still in progress; c2 is added after it and must be gone once the copy is
  // restored.
  ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,邀请码,状态) VALUES('wxid_a','c1','进行中')"));
  CopyNow();
  ASSERT_TRUE(Exec("UPDATE yhxx SET jf='5'"));
  ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,邀请码,状态) VALUES('wxid_a','c2','进行中')"));
  Page(1);
  // The list has to show the changed balance now, or the 100 expected after the restore would not
  // prove that it was read again.
  ASSERT_EQ(Rows(ctl::kUsersList).at(0).at(3), "5");
  // The fulfilment account's result comes while another program holds the
  // file: it is kept.
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    test::HeldDatabase held(dir_.File("tovu.db"));
    // A success for c1, whose order is in the copy too, so the result still has an order to
    // complete after the restore.
    TakeOrderResult({true, "c1", "wxid_bot", "wxid_f", "商品"}, GlobalSettings());
  }
  Click(ctl::kRestoreBackupButton);
  HeadlessControls& restore = Restore();
  ASSERT_EQ(restore.OperateSelectRow(ctl::kBackupsList, 0), "");

  // Cancelled: nothing happens.
  restore.QueueAnswer(false);
  // The answer is queued before the click because the question comes up while the click is being
  // handled.
  ASSERT_EQ(restore.OperateClick(ctl::kRestoreSelectedButton), "");
  window_->Settle();
  EXPECT_EQ(Column("SELECT jf FROM yhxx"), std::vector<std::string>{"5"});

  restore.QueueAnswer(true);
  ASSERT_EQ(restore.OperateClick(ctl::kRestoreSelectedButton), "");
  window_->Settle();
  const std::vector<std::string> shown = Shown(restore);
  // The question that was cancelled, the question that was accepted, and the outcome: nothing was
  // taken from the record in between.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[2].find("积分对账：1个用户，1个不符：wxid_a"), std::string::npos) << shown[2];
  EXPECT_NE(shown[2].find("恢复前.db"), std::string::npos) << shown[2];
  EXPECT_EQ(Column("SELECT jf FROM yhxx"), std::vector<std::string>{"100"});
  // The order c2 is gone, so the file was replaced as a whole and not merged with the newer rows.
  EXPECT_EQ(Column("SELECT 邀请码 FROM 订单列表"), std::vector<std::string>{"c1"});
  // Every list read again, this window's too: the copy kept before is listed.
  EXPECT_EQ(Rows(ctl::kUsersList).at(0).at(3), "100");
  EXPECT_EQ(restore.RowCount(ctl::kBackupsList), 2);

  // The kept result is applied to the restored file at the next event.
  KeptResultsAt(PluginMoment::AnyEvent);
  // The copy holds c1 as 进行中, so 已完成 can come only from the kept result, applied after the
  // restore.
  EXPECT_EQ(Column("SELECT 状态 FROM 订单列表 WHERE 邀请码='c1'"), std::vector<std::string>{"已完成"});
}

// A second 恢复备份 while the copies are being read waits for that read and
// then lists them again: the copy taken in between is shown.
TEST_F(RestoreBackupWindowTest, AskedAgainWhileReadingTheCopiesAreListedAgainAfterwards) {
  CopyNow();
  // Clicked without a Settle in between, so the second click can arrive while the first read is
  // still under way.
  ASSERT_EQ(ui_->OperateClick(ctl::kRestoreBackupButton), "");
  CopyNow();
  ASSERT_EQ(ui_->OperateClick(ctl::kRestoreBackupButton), "");
  window_->Settle();
  EXPECT_EQ(Restore().RowCount(ctl::kBackupsList), 2);
  // The second click brings the open window forward once instead of opening another.
  EXPECT_EQ(Restore().BroughtToFront(), 1);
}

// Read one after another (several workers at once ended the shipped library
// under wine), yet every list shown ends up as the copy holds it.
TEST_F(RestoreBackupWindowTest, EveryListShownIsReadFromTheRestoredFile) {
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('wxid_a','甲','100','正常','')"));
  ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_a','100','100','转账充值','1',?)",
                   {TimeText(NowLocal())}));
  ASSERT_TRUE(Exec("INSERT INTO spxx(spid,spmc,spjg,zt) VALUES('1','月卡','30','开启')"));
  ASSERT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUaaaaaaaaaaaa','100','未使用')"));
  ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,订单名称,邀请码,状态) VALUES('wxid_a','月卡','c1','进行中')"));
  CopyNow();
  // Each page's list and the menu item that reads it again.
  const std::vector<std::pair<std::string, std::string>> lists = {{ctl::kUsersList, "刷新用户"},
                                                                  {ctl::kProductsList, "刷新商品"},
                                                                  {ctl::kCardKeysList, "刷新卡密"},
                                                                  {ctl::kOrdersList, "显示全部"}};
  std::vector<ListRows> before;
  for (int page = 1; page <= 4; ++page) {
    Page(page);
    before.push_back(Rows(lists[page - 1].first));
  }
  // The ledger and figures windows are opened before the restore, since they too must be read
  // again while they stay open.
  Page(1);
  Select(ctl::kUsersList, 0);
  Menu(ctl::kUsersList, "积分明细");
  Page(4);
  Menu(ctl::kOrdersList, "经营统计");
  ASSERT_NE(window_->LedgerUi(), nullptr);
  ASSERT_NE(window_->StatisticsUi(), nullptr);
  const ListRows ledgerBefore = window_->LedgerUi()->Rows(ctl::kLedgerList);
  const ListRows figuresBefore = window_->StatisticsUi()->Rows(ctl::kFiguresList);

  // Every table behind a list is changed after the copy; the ledger row keeps the books even, 100
  // + 70 = 170.
  ASSERT_TRUE(Exec("UPDATE yhxx SET jf='170'"));
  ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_a','70','170','转账充值','0.7',?)",
                   {TimeText(NowLocal())}));
  ASSERT_TRUE(Exec("DELETE FROM spxx"));
  ASSERT_TRUE(Exec("UPDATE kmxx SET zt='已使用'"));
  ASSERT_TRUE(Exec("UPDATE 订单列表 SET 状态='已完成'"));
  for (int page = 1; page <= 4; ++page) {
    Page(page);
    Menu(lists[page - 1].first, lists[page - 1].second);
    // Each list must differ from what it showed at the copy, otherwise the comparison after the
    // restore would pass on a list that was not read again.
    ASSERT_NE(Rows(lists[page - 1].first), before[page - 1]) << lists[page - 1].first;
  }
  Menu(ctl::kOrdersList, "经营统计");
  Page(1);
  Select(ctl::kUsersList, 0);
  Menu(ctl::kUsersList, "积分明细");
  ASSERT_NE(window_->LedgerUi()->Rows(ctl::kLedgerList), ledgerBefore);
  ASSERT_NE(window_->StatisticsUi()->Rows(ctl::kFiguresList), figuresBefore);

  Click(ctl::kRestoreBackupButton);
  HeadlessControls& restore = Restore();
  ASSERT_EQ(restore.OperateSelectRow(ctl::kBackupsList, 0), "");
  restore.QueueAnswer(true);
  ASSERT_EQ(restore.OperateClick(ctl::kRestoreSelectedButton), "");
  window_->Settle();
  for (size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(Rows(lists[i].first), before[i]) << lists[i].first;
  EXPECT_EQ(window_->LedgerUi()->Rows(ctl::kLedgerList), ledgerBefore);
  EXPECT_EQ(window_->StatisticsUi()->Rows(ctl::kFiguresList), figuresBefore);
  EXPECT_EQ(restore.RowCount(ctl::kBackupsList), 2);
  // The main window itself has shown no message: reading the lists again reported no failure
  // there.
  EXPECT_TRUE(ui_->TakeShown().empty());
}

TEST_F(RestoreBackupWindowTest, NoSelectionOrAHeldDatabaseChangesNothingAndSaysSo) {
  ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('wxid_a','甲','100','正常','')"));
  CopyNow();
  ASSERT_TRUE(Exec("UPDATE yhxx SET jf='5'"));
  Click(ctl::kRestoreBackupButton);
  HeadlessControls& restore = Restore();
  ASSERT_EQ(restore.OperateClick(ctl::kRestoreSelectedButton), "");
  window_->Settle();
  EXPECT_EQ(Shown(restore), std::vector<std::string>{"请先在列表中选择要恢复的备份。"});

  ASSERT_EQ(restore.OperateSelectRow(ctl::kBackupsList, 0), "");
  restore.QueueAnswer(true);
  {
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the restore cannot write to the file
    // while this lasts.
    test::HeldDatabase held(dir_.File("tovu.db"), "BEGIN IMMEDIATE");
    ASSERT_EQ(restore.OperateClick(ctl::kRestoreSelectedButton), "");
    window_->Settle();
  }
  const std::vector<std::string> shown = Shown(restore);
  // The confirming question and the failure; the message about the missing selection was already
  // taken above.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], std::string("恢复失败，数据库没有改变：") + test::kHeldReason);
  // 5 is the balance set after the copy; 100 here would mean the restore had gone through in spite
  // of the message.
  EXPECT_EQ(Column("SELECT jf FROM yhxx"), std::vector<std::string>{"5"});
  // Still just the copy made at the start: a restore that failed adds no 恢复前 copy to the list.
  EXPECT_EQ(restore.RowCount(ctl::kBackupsList), 1);
}

}  // namespace
}  // namespace quorvel
