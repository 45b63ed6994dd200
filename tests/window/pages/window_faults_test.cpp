// The window on a bad day: tovu.db held by another program (a second
// connection inside BEGIN EXCLUSIVE, past the one-second wait) and a settings
// file that cannot be written. Every write says why it failed and changes
// nothing; every list that cannot be read says so; each action works again
// once the fault is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/code_page.h"
#include "held_database.h"
#include "window/pages/card_keys_page.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

// The reason each failure message must carry while the file is held; the tests join it to the
// words of the action that failed.
const char* const kHeld = test::kHeldReason;
using test::HeldDatabase;

class WindowFaultTest : public test::WindowTest {
 protected:
  // The file stays held for as long as the returned pointer lives. Tests keep it in a block of its
  // own, so that the checks and the second try after the block find the database free.
  std::unique_ptr<HeldDatabase> Hold() { return std::make_unique<HeldDatabase>(dir_.File("tovu.db")); }

  // Every row of every table, so "nothing changed" means exactly that.
  static std::string Tables() {
    // The dump reads through the plugin's own connection, so it takes the plugin's lock. For the
    // same reason it is called only while no HeldDatabase is alive; a held file would make Open
    // fail here.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    std::string dump;
    for (const char* table : {"yhxx", "kmxx", "spxx", "订单列表", "jfmx"}) {
      SqliteDataset set;
      EXPECT_TRUE(set.Open(std::string("SELECT * FROM ") + table + " ORDER BY rowid", PluginDb()));
      dump += std::string(table) + ":";
      while (set.Next()) {
        std::string value;
        // Columns count from 1 and the loop stops at the first one ReadField refuses. The marks
        // after each value and each row keep an empty value or a missing row visible in the
        // comparison.
        for (int column = 1; set.ReadField(column, value); ++column) dump += value + "|";
        dump += ";";
      }
    }
    return dump;
  }

  // The messages (not the inputs or the clipboard) shown since the last call.
  std::vector<UiReport> Messages() {
    // TakeShown empties the record, so a bare call to Messages() serves to drop whatever earlier
    // steps raised before the step under test.
    std::vector<UiReport> messages;
    for (UiReport& r : ui_->TakeShown())
      if (r.kind == UiReport::Kind::Message) messages.push_back(std::move(r));
    return messages;
  }

  // One row in each table that Tables() dumps, so every list has a row 0 to act on. The product is
  // on and the card key unused, as the toggle, 删除未使用 and the export need.
  void SeedShop() {
    EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_a','甲','90')"));
    EXPECT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_a','90','90','转账充值','9','2026-01-01 10:00:00')"));
    EXPECT_TRUE(Exec("INSERT INTO spxx(spid,spmc,spjg,zt) VALUES('1','月卡','30','开启')"));
    EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUaaaaaaaaaaaa','100','未使用')"));
    EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,订单名称,状态) VALUES('wxid_a','月卡','进行中')"));
  }
};

struct WriteCase {
  const char* action;
  int page;
  // The list the action works on. It must have rows beforehand, stay the same while the file is
  // held and differ once the action has worked.
  const char* list;
  std::function<void()> act;  // answers queued, then the action
  const char* failure;  // the message's words before the reason
  const char* title;
  const char* doneCheck;  // a count that is 1 once the action has worked
};

TEST_F(WindowFaultTest, AWriteOnAHeldDatabaseSaysWhyChangesNothingAndWorksOnceItIsFree) {
  auto click = [this](const char* button) { return [this, button] { Click(button); }; };
  auto menu = [this](const char* list, const char* item, bool ok, const char* input = "") {
    // Copies the arguments, because the action runs long after menu has returned. Selecting and
    // queueing happen inside it, so each of its two runs, held and free, brings its own selection
    // and answer.
    return [=] {
      Select(list, 0);
      ui_->QueueAnswer(ok, input);
      Menu(list, item);
    };
  };
  // Checks for something gone or for a total compare inside the SQL, which yields 1 when true.
  // 生成卡密 expects 4: the seeded key and the three asked for in the form.
  const WriteCase cases[] = {
      {"添加商品", 2, "超级列表框_商品", click("按钮_添加商品"), "添加商品失败，商品未添加：", "系统提示",
       "SELECT COUNT(*) FROM spxx WHERE spid='7' AND spmc='新品'"},
      {"一键配置", 2, "超级列表框_商品",
       menu("超级列表框_商品", "一键配置", true, "8----八----1----m----c----s----f----l----r----w----开启"),
       "添加商品失败，商品未添加：", "系统提示", "SELECT COUNT(*) FROM spxx WHERE spid='8'"},
      {"开启/关闭", 2, "超级列表框_商品", menu("超级列表框_商品", "开启/关闭", true), "修改商品状态失败，商品未更改：",
       "系统提示", "SELECT COUNT(*) FROM spxx WHERE spid='1' AND zt='关闭'"},
      {"删除商品", 2, "超级列表框_商品", menu("超级列表框_商品", "删除商品", true), "删除商品失败，商品未删除：",
       "系统提示", "SELECT COUNT(*)=0 FROM spxx WHERE spid='1'"},
      {"生成卡密", 3, "超级列表框_卡密", click("按钮_生成卡密"), "生成卡密失败，没有生成任何卡密：", "系统提示",
       "SELECT COUNT(*)=4 FROM kmxx"},
      {"删除未使用", 3, "超级列表框_卡密", menu("超级列表框_卡密", "删除未使用", true), "删除卡密失败，卡密未删除：",
       "系统提示", "SELECT COUNT(*)=0 FROM kmxx"},
      {"删除用户", 1, "超级列表框_用户", menu("超级列表框_用户", "删除用户", true), "删除用户失败，用户未删除：",
       "系统提示", "SELECT COUNT(*)=0 FROM yhxx"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.action);
    OpenWindow();
    // The database outlives the window, so rows left by the case before must go, or the counts in
    // doneCheck would be off.
    for (const char* table : {"yhxx", "kmxx", "spxx", "订单列表", "jfmx"}) EXPECT_TRUE(Exec(std::string("DELETE FROM ") + table));
    SeedShop();
    Page(c.page);
    Set("编辑框_商品id", "7");
    Set("编辑框_商品名称", "新品");
    Set("编辑框_生成卡密数量", "3");
    const ListRows listBefore = Rows(c.list);
    ASSERT_FALSE(listBefore.empty());
    const std::string tablesBefore = Tables();
    Messages();
    {
      auto held = Hold();
      c.act();
      std::vector<UiReport> shown = Messages();
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back().title, c.title);
      EXPECT_EQ(shown.back().text, std::string(c.failure) + kHeld);
      EXPECT_EQ(shown.back().buttons, MessageButtons::Ok);
      EXPECT_EQ(Rows(c.list), listBefore);
    }
    // Compared only after the block, since the dump cannot read a held file.
    EXPECT_EQ(Tables(), tablesBefore);
    // The form is as the operator left it.
    EXPECT_EQ(ui_->Text("编辑框_商品名称"), "新品");
    EXPECT_EQ(ui_->Text("编辑框_生成卡密数量"), "3");

    // The form is not filled in again: the second try works from what the failed one left there.
    c.act();
    for (const UiReport& r : Messages()) EXPECT_EQ(r.text.find("失败"), std::string::npos) << r.text;
    EXPECT_EQ(Count(c.doneCheck), 1);
    // No page is visited in between, so the action itself must have brought the list up to date.
    EXPECT_NE(Rows(c.list), listBefore);
  }
}

// A write refused partway, after statements of its transaction had run: it
// is rolled back whole, and the operator is told what the refused statement
// said, not what the connection recorded after the rollback.
TEST_F(WindowFaultTest, AWriteRefusedPartwayIsUndoneAndSaysWhatRefusedIt) {
  struct Case {
    const char* action;
    int page;
    const char* refuse;  // the trigger's event: the write's later statement
    std::function<void()> act;
    const char* message;
  };
  // For 生成卡密 the seeded key makes the count 1 at the first insert, which passes; at the second it
  // is 2 and the trigger refuses. The first new key must then be gone as well.
  const Case cases[] = {
      {"删除用户", 1, "BEFORE DELETE ON yhxx",
       [this] {
         Select("超级列表框_用户", 0);
         ui_->QueueAnswer(true);
         Menu("超级列表框_用户", "删除用户");
       },
       "删除用户失败，用户未删除：refused"},
      {"调整积分", 1, "BEFORE INSERT ON jfmx",
       [this] {
         Select("超级列表框_用户", 0);
         // Answers are used up in the order queued: the change, its note, then the confirmation.
         ui_->QueueAnswer(true, "+5");
         ui_->QueueAnswer(true, "补记");
         ui_->QueueAnswer(true);
         Menu("超级列表框_用户", "调整积分");
       },
       "积分调整失败，积分未改变：refused"},
      {"生成卡密", 3, "BEFORE INSERT ON kmxx WHEN (SELECT count(*) FROM kmxx)>=2",
       [this] {
         Set("编辑框_生成卡密数量", "3");
         Click("按钮_生成卡密");
       },
       "生成卡密失败，没有生成任何卡密：refused"},
  };
  // Seeded once for all cases: each write is undone whole, so the rows are still there for the
  // next one.
  SeedShop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    OpenWindow();
    Page(c.page);
    // In SQLite, RAISE(ABORT) undoes only the refused statement and leaves the transaction open.
    // That earlier statements vanish too is therefore the rollback of the code under test, not of
    // the trigger.
    ASSERT_TRUE(Exec(std::string("CREATE TRIGGER refuse ") + c.refuse + " BEGIN SELECT RAISE(ABORT,'refused'); END"));
    const std::string tablesBefore = Tables();
    Messages();
    c.act();
    std::vector<UiReport> shown = Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, c.message);
    EXPECT_EQ(Tables(), tablesBefore);
    // The trigger is stored in the database and would outlive the window, refusing later writes
    // and clashing with the next one of the same name.
    ASSERT_TRUE(Exec("DROP TRIGGER refuse"));
  }
}

TEST_F(WindowFaultTest, AnExportOnAHeldDatabaseWritesNoFileAndSaysWhy) {
  SeedShop();
  Page(3);
  Messages();
  const std::string file = GbkToUtf8Lossy(CardKeyExportPath(dir_.Path().string(), "100"));
  {
    auto held = Hold();
    Select("超级列表框_卡密", 0);
    ui_->QueueAnswer(true, "100");
    Menu("超级列表框_卡密", "导出未使用");
    std::vector<UiReport> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "信息：");
    EXPECT_EQ(shown[0].text, std::string("导出失败：无法读取卡密（") + kHeld + "），没有导出任何卡密。");
  }
  // Not even an empty file may remain from the failed export.
  EXPECT_FALSE(std::filesystem::exists(file));
  ui_->QueueAnswer(true, "100");
  Menu("超级列表框_卡密", "导出未使用");
  EXPECT_EQ(Messages().at(0).text, "成功导出【1】个[未使用]的卡密");
  EXPECT_EQ(ReadFile(file), "TOVUaaaaaaaaaaaa\r\n");
}

TEST_F(WindowFaultTest, AListThatCannotBeReadSaysSoAndKeepsWhatItShowed) {
  SeedShop();
  struct ReadCase {
    const char* name;
    int page;
    std::function<void()> act;  // none: the visit of the page reads
    const char* list;
    const char* listName;
  };
  // The first four have no act and are read by visiting the page. The seeded order is in progress,
  // so status item 1 still lists it once the file is free.
  const ReadCase cases[] = {
      {"用户信息", 1, nullptr, "超级列表框_用户", "用户列表"},
      {"商品信息", 2, nullptr, "超级列表框_商品", "商品列表"},
      {"卡密信息", 3, nullptr, "超级列表框_卡密", "卡密列表"},
      {"订单列表", 4, nullptr, "超级列表框_订单", "订单列表"},
      {"查询卡密", 3, [&] { Click("按钮_查询卡密"); }, "超级列表框_卡密", "卡密列表"},
      {"订单状态", 4, [&] { Choose("组合框_订单状态", 1); }, "超级列表框_订单", "订单列表"},
      {"刷新用户", 1, [&] { Select("超级列表框_用户", 0); Menu("超级列表框_用户", "刷新用户"); },
       "超级列表框_用户", "用户列表"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    // A list that shows rows keeps them; a first visit's list stays empty.
    if (c.act) Page(c.page);
    const ListRows before = Rows(c.list);
    // Makes sure the case starts as meant: rows on show where an action rereads them, none where
    // the page has yet to be visited.
    EXPECT_EQ(before.empty(), !c.act);
    Messages();
    const auto read = [&] {
      if (c.act) {
        c.act();
      } else {
        // Going to page 0 first makes the next line a new visit, on the second read as well, when
        // the page is already open.
        Page(0);
        Page(c.page);
      }
    };
    {
      auto held = Hold();
      read();
      std::vector<UiReport> shown = Messages();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].title, "系统提示");
      EXPECT_EQ(shown[0].text, std::string("读取数据库失败，") + c.listName + "未更新：" + kHeld);
      EXPECT_EQ(Rows(c.list), before);
    }
    read();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Rows(c.list).empty());
  }
}

TEST_F(WindowFaultTest, TheLedgerOfAUserOnAHeldDatabaseSaysSo) {
  SeedShop();
  Page(1);
  Select("超级列表框_用户", 0);
  Messages();
  {
    auto held = Hold();
    Menu("超级列表框_用户", "积分明细");
    std::vector<UiReport> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::string("读取数据库失败，积分明细未显示：") + kHeld);
    // A failed read opens no ledger window at all, rather than an empty one that would look like a
    // user without entries.
    EXPECT_EQ(window_->LedgerUi(), nullptr);
  }
  Menu("超级列表框_用户", "积分明细");
  ASSERT_NE(window_->LedgerUi(), nullptr);
  EXPECT_EQ(window_->LedgerUi()->RowCount("超级列表框_积分明细"), 1);
}

TEST_F(WindowFaultTest, ASettingsSaveThatCannotBeWrittenSaysWhyAndChangesNothing) {
  const std::string path = dir_.File("cfg.ini");
  Set("编辑框_积分比例", "10");
  Click("按钮_保存配置");
  const std::string saved = ReadFile(path);
  // Without this, the later comparison with saved could pass on two files that both lack the
  // setting.
  ASSERT_NE(saved.find("积分比例=10"), std::string::npos);
  Messages();

  // The new file is written beside the old one first; a folder stands there.
  std::filesystem::create_directory(path + ".writing");
  Set("编辑框_积分比例", "20");
  Set("编辑框_管理员id", "wxid_admin");
  Click("按钮_保存配置");
  std::vector<UiReport> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "系统提示");
  EXPECT_EQ(shown[0].text, "保存失败，配置未更改：没有写入权限");
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(ui_->Text("编辑框_积分比例"), "20");

  // remove throws on a folder that is not empty, so this also shows that the failed save put
  // nothing inside it.
  std::filesystem::remove(path + ".writing");
  Click("按钮_保存配置");
  EXPECT_TRUE(Messages().empty());
  EXPECT_NE(ReadFile(path).find("积分比例=20"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("管理员id=wxid_admin"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
