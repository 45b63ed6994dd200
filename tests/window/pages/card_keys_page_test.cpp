/*
 * Drives the card key page through the window's controls and checks three outcomes: the rows of
 * its list, the dialogs it shows, and the kmxx table behind it. Tests seed kmxx directly with SQL,
 * so the list knows nothing of those keys until page 3 is opened or a query, a refresh or another
 * action fills it. Dialog answers have to be queued before the menu action that asks for them.
 * Shown reports pile up until TakeShown collects them, so the indexes and counts in a test run
 * from the last TakeShown.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/code_page.h"
#include "platform/files.h"
#include "window/pages/card_key_generator.h"
#include "window/pages/card_keys_page.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kList[] = "超级列表框_卡密";

class CardKeysPageTest : public test::WindowTest {
 protected:
  // Checks nothing itself, because callers use it both for counts that yield keys and for input
  // that must be refused.
  void Generate(const std::string& face, const std::string& count) {
    Set("编辑框_卡密面额", face);
    Set("编辑框_生成卡密数量", count);
    Click("按钮_生成卡密");
  }
  // The status is the index in the combo box: 0 lists every key, 1 the used ones, 2 the unused
  // ones. A face value of exactly "0" means any face value. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void Query(int status, const std::string& face) {
    ASSERT_EQ(ui_->OperateChoose("组合框_卡密状态", status), "");
    Set("编辑框_查询面额", face);
    Click("按钮_查询卡密");
  }
  // Three keys per face value 100 and 50, one of each used.
  void SeedKeys() {
    // Insertion order is relied on by row number later: row 0 is the used TOVU100key0 and row 2
    // the unused TOVU100key2. With the spaced key below there are 7 keys, 2 used and 5 unused.
    for (const char* face : {"100", "50"}) {
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES(?,?,'未使用')",
             {std::string("TOVU") + face + "key" + std::to_string(i), std::string(face)}));
      EXPECT_TRUE(Exec("UPDATE kmxx SET zt='已使用',wxid='wxid_u',name='Nick' WHERE km=?",
           {std::string("TOVU") + face + "key0"}));
    }
    // The blank in ' 0' tells a face value compared as text from the "0" that stands for all of
    // them.
    EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUspaced',' 0','未使用')"));
  }
  std::vector<std::string> ListedKeys() {
    std::vector<std::string> keys;
    // Column 0 is the running number; the key itself is in column 1.
    for (const ListRow& r : Rows(kList)) keys.push_back(r[1]);
    return keys;
  }
  // The export file as this system names it (paths are GBK inside the plug-in).
  std::string ExportFile(const std::string& face) {
    return GbkToUtf8Lossy(CardKeyExportPath(dir_.Path().string(), face));
  }
};

TEST_F(CardKeysPageTest, GenerateByCountText) {
  struct Case {
    const char* count;
    int keys;
  };
  Page(3);
  int total = 0;
  // The count is read from the front of the text: full-width digits count, a leading blank and
  // trailing letters are passed over, and text without a number, or a negative one, gives no keys.
  // The seven cases add 3+3+2 keys and 7 markers, so total ends at 15.
  for (const Case& c : {Case{"3", 3}, Case{"３", 3}, Case{"0", 0}, Case{"-2", 0}, Case{"", 0}, Case{"abc", 0},
                        Case{" 2x", 2}}) {
    EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('marker','1','未使用')"));  // shows the list is refilled
    ++total;
    Generate("50", c.count);
    total += c.keys;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), total) << c.count;
    EXPECT_EQ(static_cast<int>(Rows(kList).size()), total) << c.count;
  }
  // The markers all share one km, so they are left out before looking for duplicates.
  std::vector<std::string> keys = Column("SELECT km FROM kmxx WHERE km<>'marker'");
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
  ListRows rows = Rows(kList);
  // Row 0 is the first marker, so row 1 is the first generated key and carries the number 2.
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][1].size(), 16u);
  EXPECT_EQ(rows[1][1].substr(0, 4), "TOVU");
  EXPECT_EQ(rows[1][2], "50");
  EXPECT_EQ(rows[1][3], "未使用");
  EXPECT_EQ(rows[1][4], "");
  EXPECT_EQ(rows[1][5], "");
}

TEST_F(CardKeysPageTest, FaceValueIsStoredAsTyped) {
  for (const char* face : {"100", "１００", "50元", " 7"}) Generate(face, "1");
  Generate("1億", "1");  // 億 is 83 7C: its trail byte is no '|'
  // Sorting by rowid gives the order of generation, so each stored text lines up with the one
  // typed.
  EXPECT_EQ(Column("SELECT mr FROM kmxx ORDER BY rowid"),
            (std::vector<std::string>{"100", "１００", "50元", " 7", "1億"}));
}

// A key worth no points sold for money is a loss, and the face value is part
// of the export file's name: anything else is refused with a message, and
// neither generating nor exporting does anything.
TEST_F(CardKeysPageTest, FaceValuesThatCreditNothingOrBreakAFileNameAreRefused) {
  SeedKeys();
  Page(3);
  Select(kList, 0);
  // Drops anything shown so far, so that the counts in the loop hold only the loop's own reports.
  ui_->TakeShown();
  const std::string credit = "面额无效：面额须能兑换大于0的积分，例如100。";
  const std::string name = "面额无效：面额不能含有 \\ / : * ? \" < > | 或控制字符。";
  // The expected messages also fix the order of the checks. "../x" holds a slash but starts with
  // no number, so it is refused for its credit; "100/../../x" is worth 100 and gets as far as the
  // file name check.
  struct Case {
    std::string face, message;
  } cases[] = {
      {"abc", credit},  {"0", credit},     {"-5", credit},    {"", credit},     {"../x", credit},
      {"1/2", name},    {"1\\x", name},    {"5:", name},      {"1*", name},     {"1?", name},
      {"1\"", name},    {"1<", name},      {"1>", name},      {"1|", name},     {"1\t", name},
      {"1\x7F", name},  {"100/../../x", name},
  };
  for (const Case& c : cases) {
    Generate(c.face, "3");
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u) << c.face;
    EXPECT_EQ(shown[0].title, "系统提示");
    EXPECT_EQ(shown[0].text, c.message) << c.face;

    ui_->QueueAnswer(true, c.face);
    Menu(kList, "导出未使用");
    shown = ui_->TakeShown();
    // The first report is the dialog asking for the face value, the second the refusal.
    ASSERT_EQ(shown.size(), 2u) << c.face;
    EXPECT_EQ(shown[1].text, c.message) << c.face;
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 7);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().u8string().find(u8"导出"), std::string::npos) << entry.path();
}

TEST_F(CardKeysPageTest, AtMostOneHundredThousandKeysPerClick) {
  Page(3);
  // The second count does not fit in 32 bits and must be refused like the others, not wrap round
  // to a small number; the third is typed in full-width digits.
  for (const char* count : {"100001", "99999999999", "２００００００"}) {
    Generate("100", count);
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u) << count;
    EXPECT_EQ(shown[0].text, "每次最多生成100000个卡密，请减少数量后再生成。");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 0) << count;
  }
}

TEST_F(CardKeysPageTest, TheLargestCountIsGeneratedAndOneMoreIsRefused) {
  Page(3);
  Generate("100", "100000");
  EXPECT_TRUE(ui_->TakeShown().empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 100000);
  EXPECT_EQ(Rows(kList).size(), 100000u);
  Generate("100", "100001");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "每次最多生成100000个卡密，请减少数量后再生成。");
  // A refused count adds nothing at all; it is not cut down to the limit.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 100000);
}

TEST_F(CardKeysPageTest, QueryByStatusAndFaceValue) {
  SeedKeys();
  struct Case {
    int status;
    const char* face;
    std::vector<std::string> keys;
  };
  // Face values match as text, so "100.0" finds none of the keys stored as "100", and " 0" finds
  // only the spaced key.
  const Case cases[] = {
      {0, "0", {"TOVU100key0", "TOVU100key1", "TOVU100key2", "TOVU50key0", "TOVU50key1", "TOVU50key2", "TOVUspaced"}},
      {1, "0", {"TOVU100key0", "TOVU50key0"}},
      {2, "100", {"TOVU100key1", "TOVU100key2"}},
      {0, "50", {"TOVU50key0", "TOVU50key1", "TOVU50key2"}},
      {1, "50", {"TOVU50key0"}},
      {0, " 0", {"TOVUspaced"}},
      {0, "100.0", {}},
  };
  for (const Case& c : cases) {
    Query(c.status, c.face);
    EXPECT_EQ(ListedKeys(), c.keys) << c.status << " " << c.face;
    // Rows are numbered from 1 within each result, whatever place the key has in the table.
    for (size_t i = 0; i < Rows(kList).size(); ++i) EXPECT_EQ(Rows(kList)[i][0], std::to_string(i + 1));
  }
  EXPECT_EQ(Rows(kList).size(), 0u);
  // A face value holding a quote is a value, not SQL.
  Query(0, "1' OR '1'='1");
  EXPECT_TRUE(Rows(kList).empty());
}

TEST_F(CardKeysPageTest, QueryThatCannotRunLeavesTheList) {
  SeedKeys();
  Page(3);
  // Taken before the connection closes, since the failed query must leave exactly these rows.
  size_t shown = Rows(kList).size();
  {
    // As when the database could not be opened: the window is open without a connection.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
  Query(0, "0");
  EXPECT_EQ(Rows(kList).size(), shown);
}

TEST_F(CardKeysPageTest, DeleteNeedsASelectionAndOk) {
  SeedKeys();
  Page(3);
  ui_->TakeShown();
  Menu(kList, "删除未使用");  // no selection: nothing at all
  EXPECT_TRUE(ui_->TakeShown().empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 7);

  Select(kList, 0);  // a used key: any row enables the action
  ui_->QueueAnswer(false);
  Menu(kList, "删除未使用");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "确定要删除所有未使用卡密吗？");
  EXPECT_EQ(shown[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 7);

  Select(kList, 0);
  ui_->QueueAnswer(true);
  Menu(kList, "删除未使用");
  ui_->TakeShown();
  // The selected row only enables the action: a used key was selected, yet all 5 unused keys go
  // and the 2 used ones stay.
  EXPECT_EQ(Column("SELECT km FROM kmxx"), (std::vector<std::string>{"TOVU100key0", "TOVU50key0"}));
  EXPECT_EQ(ListedKeys(), (std::vector<std::string>{"TOVU100key0", "TOVU50key0"}));

  Select(kList, 1);
  ui_->QueueAnswer(true);
  Menu(kList, "删除已使用");
  EXPECT_EQ(ui_->TakeShown()[0].text, "确定要删除所有已使用卡密吗？");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 0);
  EXPECT_TRUE(Rows(kList).empty());
}

TEST_F(CardKeysPageTest, ExportTwiceAppends) {
  // Page 3 is not opened and no row is selected, so the exported keys come from the table, not
  // from the list.
  SeedKeys();
  ui_->QueueAnswer(true, "100");
  Menu(kList, "导出未使用");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, UiReport::Kind::Input);
  EXPECT_EQ(shown[0].title, "请输入：");
  EXPECT_EQ(shown[0].text, "输入需要导出多少面额的卡密");
  EXPECT_EQ(shown[0].initial, "100");
  EXPECT_EQ(shown[1].title, "信息：");
  EXPECT_EQ(shown[1].text, "成功导出【2】个[未使用]的卡密");
  EXPECT_EQ(ReadFile(ExportFile("100")), "TOVU100key1\r\nTOVU100key2\r\n");

  ui_->QueueAnswer(true, "100");
  Menu(kList, "导出未使用");
  ui_->QueueAnswer(true, "100");
  Menu(kList, "导出已使用");
  // Two exports have run since the last TakeShown, each leaving a dialog and a result, so index 3
  // is the result of the second.
  EXPECT_EQ(ui_->TakeShown()[3].text, "成功导出【1】个[已使用]的卡密");
  // The file name depends on the face value alone, so used and unused keys of 100 end up in the
  // same file, here 2+2+1 lines.
  EXPECT_EQ(ReadFile(ExportFile("100")),
            "TOVU100key1\r\nTOVU100key2\r\nTOVU100key1\r\nTOVU100key2\r\nTOVU100key0\r\n");
  // Exporting changes no key.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx WHERE zt='未使用'"), 5);
}

TEST_F(CardKeysPageTest, ExportFileIsNamedAfterTheFaceValue) {
  EXPECT_EQ(std::filesystem::path(ExportFile("100")).filename().u8string(), u8"导出100面额的卡密.txt");
  EXPECT_EQ(CardKeyExportPath("dir", "50元"), std::string("dir") + PathSeparator() + "导出50元面额的卡密.txt");
}

// A write that fails is said to have failed, with the system's reason, and no
// count of keys is claimed.
TEST_F(CardKeysPageTest, AFailedExportSaysSoAndWhy) {
  SeedKeys();
  // A folder where the file should be: the system refuses to open it for writing.
  std::filesystem::create_directory(ExportFile("100"));
  ui_->QueueAnswer(true, "100");
  Menu(kList, "导出未使用");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].title, "信息：");
  // Stops at the opening bracket because the system's reason follows it and its wording is not
  // fixed; the text after the reason is looked for separately.
  const std::string expected = "导出失败：无法写入文件“" + CardKeyExportPath(dir_.Path().string(), "100") + "”（";
  EXPECT_EQ(shown[1].text.substr(0, expected.size()), expected);
  EXPECT_NE(shown[1].text.find("），没有导出任何卡密。"), std::string::npos) << shown[1].text;
  EXPECT_EQ(shown[1].text.find("成功"), std::string::npos);
}

TEST_F(CardKeysPageTest, ExportOfNothingCreatesNoFileAndCancelShowsNothing) {
  SeedKeys();
  ui_->QueueAnswer(true, "77");
  Menu(kList, "导出未使用");
  EXPECT_EQ(ui_->TakeShown().back().text, "成功导出【0】个[未使用]的卡密");
  EXPECT_FALSE(std::filesystem::exists(ExportFile("77")));

  ui_->QueueAnswer(false);
  Menu(kList, "导出未使用");
  EXPECT_EQ(ui_->TakeShown().size(), 1u);  // the dialog only
  // The dialog offers 100 as its initial value, so this is the file a cancelled dialog would leave
  // if it exported anyway.
  EXPECT_FALSE(std::filesystem::exists(ExportFile("100")));
}

TEST_F(CardKeysPageTest, CopyPutsExactlyTheKeyOnTheClipboard) {
  SeedKeys();
  // With no row selected the copy asks for one instead of touching the clipboard.
  Menu(kList, "复制卡密");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "请选择要复制的卡密。");
  EXPECT_EQ(shown[0].title, "系统提示");

  Page(3);
  Select(kList, 2);
  Menu(kList, "复制卡密");
  shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, UiReport::Kind::Clipboard);
  EXPECT_EQ(ui_->Clipboard(), "TOVU100key2");
}

// 刷新卡密 reads the list again as it is shown, with or without a selection:
// the last query's keys, or every key.
TEST_F(CardKeysPageTest, RefreshReadsTheListAsItIsShown) {
  SeedKeys();
  Query(1, "0");
  EXPECT_EQ(Rows(kList).size(), 2u);
  // Changes the table behind the list. The refresh repeats the query for used keys, which now
  // finds 3 instead of 2.
  EXPECT_TRUE(Exec("UPDATE kmxx SET zt='已使用' WHERE km='TOVU50key1'"));
  Menu(kList, "刷新卡密");
  EXPECT_EQ(Rows(kList).size(), 3u);
  Select(kList, 0);
  Menu(kList, "刷新卡密");
  EXPECT_EQ(Rows(kList).size(), 3u);
  // Replaces the remembered query with one for every key, so after one of the 7 is deleted the
  // refresh shows 6.
  Query(0, "0");
  EXPECT_TRUE(Exec("DELETE FROM kmxx WHERE km='TOVUspaced'"));
  Menu(kList, "刷新卡密");
  EXPECT_EQ(Rows(kList).size(), 6u);
}

}  // namespace
}  // namespace quorvel
