#include <gtest/gtest.h>

#include <set>

#include "host/version.h"
#include "platform/code_page.h"
#include "storage/database_copy.h"
#include "window/controls/control_names.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

TEST(WindowLayoutTest, NamesAreUniqueAndEveryPlaceIsOnAPage) {
  const WindowLayout& layout = ManagementWindowLayout();
  EXPECT_EQ(layout.title, std::string("tovu转单插件 V") + kQuorvelVersion);
  EXPECT_EQ(layout.width, 935);
  EXPECT_EQ(layout.height, 471);
  EXPECT_EQ(layout.pageCaptions,
            (std::vector<std::string>{"基础配置", "用户信息", "商品信息", "卡密信息", "订单列表"}));
  std::set<std::string> names;
  for (const ControlSpec& c : layout.controls) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_TRUE(c.page >= 0 && c.page < 5) << c.name;
    if (!c.parent.empty()) {
      const ControlSpec* parent = layout.Find(c.parent);
      ASSERT_NE(parent, nullptr) << c.name;
      EXPECT_EQ(parent->kind, ControlKind::GroupBox);
      EXPECT_EQ(parent->page, c.page) << c.name;
    }
  }
  for (const MenuSpec& m : layout.menus) {
    const ControlSpec* list = layout.Find(m.list);
    ASSERT_NE(list, nullptr) << m.name;
    EXPECT_EQ(list->kind, ControlKind::List);
  }
  ASSERT_NE(layout.MenuOf("超级列表框_订单"), nullptr);
  EXPECT_TRUE(MenuHasAction(*layout.MenuOf("超级列表框_订单"), "查找订单"));
  EXPECT_TRUE(MenuHasAction(*layout.MenuOf("超级列表框_订单"), "显示全部"));
  EXPECT_TRUE(MenuHasAction(*layout.MenuOf("超级列表框_用户"), "调整积分"));
  EXPECT_TRUE(MenuHasAction(*layout.MenuOf("超级列表框_用户"), "查找用户"));
  EXPECT_EQ(layout.Find("超级列表框_卡密")->columns.size(), 6u);
  EXPECT_EQ(layout.Find("超级列表框_商品")->columns.size(), 12u);
  EXPECT_EQ(layout.Find("超级列表框_订单")->columns.size(), 8u);
  EXPECT_EQ(layout.Find("超级列表框_用户")->columns.size(), 6u);
  // Submenu holders have no action of their own.
  EXPECT_FALSE(MenuHasAction(*layout.MenuOf("超级列表框_卡密"), "删除操作"));
  EXPECT_TRUE(MenuHasAction(*layout.MenuOf("超级列表框_卡密"), "导出未使用"));
}

using ManagementWindowTest = test::WindowTest;

TEST_F(ManagementWindowTest, CreationMakesTheDatabaseAndStartsOnPageZeroWithEmptyLists) {
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "tovu.db"));
  EXPECT_EQ(ui_->CurrentPage(), 0);
  for (const char* list : {"超级列表框_用户", "超级列表框_商品", "超级列表框_卡密", "超级列表框_订单"})
    EXPECT_EQ(ui_->RowCount(list), 0) << list;
  EXPECT_EQ(ui_->Text("编辑框_卡密面额"), "100");
  EXPECT_EQ(ui_->Text("编辑框_生成卡密数量"), "1");
  EXPECT_EQ(ui_->Text("编辑框_查询面额"), "0");
  EXPECT_EQ(ui_->ComboIndex("组合框_卡密状态"), 0);
  EXPECT_EQ(ui_->ComboIndex("组合框_订单状态"), 0);
}

TEST_F(ManagementWindowTest, ListsFillOnFirstVisitOnly) {
  EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('a','n','1')"));
  EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUx','1','未使用')"));
  Page(3);
  EXPECT_EQ(ui_->RowCount("超级列表框_卡密"), 1);
  EXPECT_EQ(ui_->RowCount("超级列表框_用户"), 0);  // not its page
  EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUy','1','未使用')"));
  Page(1);
  Page(3);
  EXPECT_EQ(ui_->RowCount("超级列表框_卡密"), 1);
  EXPECT_EQ(ui_->RowCount("超级列表框_用户"), 1);
}

TEST_F(ManagementWindowTest, ReopeningStartsWithEmptyLists) {
  EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('a','n','1')"));
  Page(1);
  OpenWindow();
  EXPECT_EQ(ui_->RowCount("超级列表框_用户"), 0);
  EXPECT_EQ(ui_->CurrentPage(), 0);
}

// A control the code names wrongly reads "" and writes nothing on the
// operator's screen; the tests hear of it. The operator's own actions with a
// wrong name are refused with a reason instead, and no slip of the code.
TEST_F(ManagementWindowTest, TheCodesSlipsWithControlNamesAreKeptForTheTests) {
  EXPECT_EQ(ui_->Text("编辑框_商品ID"), "");  // the layout's is 编辑框_商品id
  ui_->SetChecked(ctl::kPointsRatioBox, true);  // an edit box, not a check box
  EXPECT_EQ(ui_->RowCount(ctl::kOrderStatusBox), 0);
  EXPECT_NE(ui_->OperateSetText("编辑框_不存在", "x"), "");
  EXPECT_EQ(ui_->Text(ctl::kProductIdBox), "");  // right name and kind: no slip
  const std::vector<std::string> slips = ui_->TakeSlips();
  ASSERT_EQ(slips.size(), 3u);
  EXPECT_EQ(slips[0], "no control 编辑框_商品ID");
  EXPECT_EQ(slips[1], std::string(ctl::kPointsRatioBox) + " is not of the kind asked for");
  EXPECT_EQ(slips[2], std::string(ctl::kOrderStatusBox) + " is not of the kind asked for");
  EXPECT_TRUE(ui_->TakeSlips().empty());
}

TEST_F(ManagementWindowTest, ClosingWhileAWorkerRunsDropsItsResult) {
  Page(3);
  Set("编辑框_生成卡密数量", "200");
  ASSERT_EQ(ui_->OperateClick("按钮_生成卡密"), "");
  ASSERT_EQ(ui_->OperateClose(), "");
  window_.reset();  // waits for the worker
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kmxx"), 200);
}

// The copy taken at enable reads the file beside chat, for seconds on a big
// shop: an operator who opens the window meanwhile must not cut it off (it
// then failed, and the administrator was told the backup had failed). A
// step that failed at enable is still tried again.
TEST_F(ManagementWindowTest, OpeningTheWindowKeepsTheOpenFileAndACopyBeingTaken) {
  window_.reset();
  // More pages than one step of the copy takes.
  ASSERT_TRUE(Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                   "INSERT INTO kmxx(km,mr,zt) SELECT 'TOVU'||hex(randomblob(100)),'1','未使用' FROM n"));
  ASSERT_TRUE(Exec("DROP INDEX idx_kmxx_km"));
  DatabaseCopy copy;
  ASSERT_TRUE(copy.Begin(PluginDb(), (dir_.Path() / "copy.db").string()));
  ASSERT_EQ(copy.Next(), DatabaseCopy::Step::More);
  OpenWindow();
  DatabaseCopy::Step step = DatabaseCopy::Step::More;
  while (step == DatabaseCopy::Step::More) step = copy.Next();
  EXPECT_EQ(step, DatabaseCopy::Step::Done) << copy.Reason();
  EXPECT_TRUE(copy.Finish());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE name='idx_kmxx_km'"), 1);
}

TEST_F(ManagementWindowTest, MenuKeepsOneWindow) {
  window_.reset();
  OpenManagementWindow();
  ManagementWindow* first = OpenedManagementWindow();
  ASSERT_NE(first, nullptr);
  first->Ui().SetText("编辑框_管理员id", "typed");
  OpenManagementWindow();
  EXPECT_EQ(OpenedManagementWindow(), first);
  EXPECT_EQ(first->Ui().Text("编辑框_管理员id"), "typed");
  EXPECT_EQ(static_cast<HeadlessControls&>(first->Ui()).BroughtToFront(), 1);
  CloseManagementWindow();
  EXPECT_EQ(OpenedManagementWindow(), nullptr);
  OpenManagementWindow();
  ASSERT_NE(OpenedManagementWindow(), nullptr);
  EXPECT_EQ(OpenedManagementWindow()->Ui().Text("编辑框_管理员id"), "");
  CloseManagementWindow();
}

}  // namespace
}  // namespace quorvel
