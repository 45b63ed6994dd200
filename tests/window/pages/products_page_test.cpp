/*
 * Drives the products page through its buttons, list menu and input box, then compares the list
 * rows, the reports shown and the spxx table. The list is a snapshot that can lag behind the
 * table, so several tests change the table by SQL to see which of the two an action goes by.
 * Answers to a question or input box are queued before the action that asks. Reports pile up until
 * they are taken, so tests discard those of their setup before checking the ones that matter.
 */
#include <gtest/gtest.h>

#include "shop/products.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kList[] = "超级列表框_商品";
const char kLine[] = "1----名称A----10----mp1----code----成功----失败----[----]----wxid_f----开启";
// Cell 0 is the row number in the list, so field n of the line, counted from 1, sits in cell n:
// the id in 1, the name in 2, the status in 11. Here the number and the id are both 1 by
// coincidence.
const ListRow kRowA = {"1", "1", "名称A", "10", "mp1", "code", "成功", "失败", "[", "]", "wxid_f", "开启"};

class ProductsPageTest : public test::WindowTest {
 protected:
  // The answer has to be queued first, because the input box takes it while the menu item runs.
  // The box itself is recorded as a report, so even a successful import leaves one for Shown to
  // return.
  void Import(const std::string& line) {
    ui_->QueueAnswer(true, line);
    Menu(kList, "一键配置");
  }
  // Rowid order is the order of the products in the list, so position i here belongs to list row
  // i.
  std::vector<std::string> Statuses() { return Column("SELECT zt FROM spxx ORDER BY rowid"); }
  // Taking the reports also removes them: a second call returns only what was shown in between.
  std::vector<UiReport> Shown() { return ui_->TakeShown(); }
};

TEST_F(ProductsPageTest, EmptyTableGivesEmptyListAndEveryVisitFillsAgain) {
  Page(2);
  EXPECT_TRUE(Rows(kList).empty());
  // Written straight to the table, the row is unknown to the page until the list is filled again.
  EXPECT_TRUE(Exec("INSERT INTO spxx(spid,zt) VALUES('9','开启')"));
  Page(0);
  // Page 2 is left and entered again because the visit is what fills an empty list.
  Page(2);
  EXPECT_EQ(Rows(kList).size(), 1u);
  // A list with rows keeps its snapshot on later visits.
  EXPECT_TRUE(Exec("INSERT INTO spxx(spid,zt) VALUES('10','开启')"));
  Page(0);
  Page(2);
  EXPECT_EQ(Rows(kList).size(), 1u);
}

TEST_F(ProductsPageTest, AddInsertsTheFormAsAnOnProductEvenWhenEmptyAndEachIdOnce) {
  Page(2);
  Click("按钮_添加商品");
  ASSERT_EQ(Rows(kList).size(), 1u);
  // An untouched form is accepted: ten empty fields, with only the status supplied by the page.
  EXPECT_EQ(Rows(kList)[0], (ListRow{"1", "", "", "", "", "", "", "", "", "", "", "开启"}));

  Set("编辑框_商品id", "2");
  Set("编辑框_商品名称", "O'Brien");  // a quote is a value, not SQL
  Set("编辑框_对接wxid", "wxid_f");
  Click("按钮_添加商品");
  EXPECT_TRUE(Shown().empty());
  // The form keeps its texts: a second click (a double click) finds the id in use.
  Click("按钮_添加商品");
  std::vector<UiReport> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "系统提示");
  EXPECT_EQ(shown[0].text, "商品ID已存在：2");
  EXPECT_EQ(ui_->Text("编辑框_商品名称"), "O'Brien");
  ListRows rows = Rows(kList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][1], "2");
  EXPECT_EQ(rows[1][2], "O'Brien");
  EXPECT_EQ(rows[1][10], "wxid_f");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx WHERE spid='2'"), 1);
  // The empty id is an id like any other.
  Set("编辑框_商品id", "");
  Click("按钮_添加商品");
  EXPECT_EQ(Shown().at(0).text, "商品ID已存在：");
  // Two products remain, the one with the empty id and "2"; both repeated ids were refused.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 2);
}

struct NoSelectionCase {
  const char* item;
  const char* message;  // "" when nothing is shown
};

TEST_F(ProductsPageTest, MenuItemsWithoutASelection) {
  Import(kLine);
  Shown();
  for (const NoSelectionCase& c : {NoSelectionCase{"开启/关闭", "请选择要关闭的商品。"},
                                   NoSelectionCase{"复制配置", "请选择要复制的配置。"},
                                   NoSelectionCase{"删除商品", "请选择要删除的商品。"},
                                   NoSelectionCase{"修改商品", "请选择要修改的商品。"},
                                   NoSelectionCase{"上移", "请选择要移动的商品。"},
                                   NoSelectionCase{"下移", "请选择要移动的商品。"}}) {
    // This makes the table differ from the list, so a refill by the menu item would show up as
    // 'changed' in the name cell.
    EXPECT_TRUE(Exec("UPDATE spxx SET spmc='changed'"));
    Menu(kList, c.item);
    std::vector<UiReport> shown = Shown();
    if (*c.message) {
      ASSERT_EQ(shown.size(), 1u) << c.item;
      EXPECT_EQ(shown[0].title, "系统提示");
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    } else {
      EXPECT_TRUE(shown.empty()) << c.item;
    }
    EXPECT_EQ(Rows(kList)[0][2], "名称A") << c.item << " must not refill the list";
  }
  // The switch and delete items ran without a selection too, and the single product is still there
  // and still on.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"开启"}));
  // 刷新商品 needs no selection: it reads the list again.
  Menu(kList, "刷新商品");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Rows(kList)[0][2], "changed");
}

TEST_F(ProductsPageTest, SwitchFollowsTheListedStatus) {
  Import(kLine);
  // The list shows "7" as it stands. Only 开启 is switched to 关闭, so "7" goes to 开启, as row 1 shows
  // further down.
  Import("2----b----1----m----c----s----f----l----r----w----7");  // any other status switches on
  Select(kList, 0);
  Menu(kList, "开启/关闭");
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"关闭", "7"}));
  Select(kList, 0);
  Menu(kList, "开启/关闭");
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"开启", "7"}));
  Select(kList, 1);
  Menu(kList, "开启/关闭");
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"开启", "开启"}));
  EXPECT_EQ(Rows(kList)[1][11], "开启");
}

TEST_F(ProductsPageTest, SwitchAndDeleteActOnEveryProductWithTheId) {
  Import(kLine);
  // Two products of one id: a file from before ids were checked.
  EXPECT_TRUE(Exec("INSERT INTO spxx SELECT * FROM spxx"));
  // The copy was made by SQL, so the list still has one row; the refresh brings in the second,
  // which can then be selected.
  Select(kList, 0);
  Menu(kList, "刷新商品");
  Select(kList, 1);
  Menu(kList, "开启/关闭");
  // Row 1 was the one selected, yet both rows change, because the switch finds its products by id
  // and not by position.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"关闭", "关闭"}));
  Select(kList, 0);
  ui_->QueueAnswer(true);
  Menu(kList, "删除商品");
  EXPECT_TRUE(Rows(kList).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 0);
}

TEST_F(ProductsPageTest, DeleteAsksAndOnlyOkDeletes) {
  Import(kLine);
  Import("2----b----1----m----c----s----f----l----r----w----开启");
  Shown();
  Select(kList, 1);
  // A false answer stands for Cancel, and true further down for OK. The question is recorded as a
  // report either way.
  ui_->QueueAnswer(false);
  Menu(kList, "删除商品");
  std::vector<UiReport> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "确定要删除选定商品吗？");
  EXPECT_EQ(shown[0].buttons, MessageButtons::OkCancel);
  // Cancel leaves both rows in the table.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 2);

  Select(kList, 1);
  ui_->QueueAnswer(true);
  Menu(kList, "删除商品");
  EXPECT_EQ(Column("SELECT spid FROM spxx"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows(kList), (ListRows{kRowA}));
}

TEST_F(ProductsPageTest, ImportByFieldCount) {
  struct Case {
    std::string line;
    bool added;
  };
  // Eleven fields are the minimum and further ones are ignored. The fourth line ends in a
  // separator, but the empty field after it is dropped when splitting, so it counts as ten and is
  // refused like the third.
  const Case cases[] = {
      {kLine, true},
      {std::string(kLine) + "----twelfth", true},
      {"1----n----10----mp----c----s----f----l----r----w", false},
      {"1----n----10----mp----c----s----f----l----r----w----", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The table is emptied for each case; otherwise the second line would be refused because id 1
    // is already in use.
    EXPECT_TRUE(Exec("DELETE FROM spxx"));
    Shown();
    Import(c.line);
    std::vector<UiReport> shown = Shown();
    // The first report is the input box; a refused line adds the error message as a second one.
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, UiReport::Kind::Input);
    EXPECT_EQ(shown[0].title, "一键配置");
    EXPECT_EQ(shown[0].text,
              "商品ID----商品名称----商品价格----小程序标识----邀请码参数----成功标识----失败标识----邀请码左----"
              "邀请码右----对接wxid----状态");
    EXPECT_EQ(shown[0].initial, "");
    if (c.added) {
      EXPECT_EQ(shown.size(), 1u);
      // For the twelve-field line the row is the same as for eleven: the number and eleven cells,
      // with "twelfth" nowhere in it.
      EXPECT_EQ(Rows(kList), (ListRows{kRowA})) << c.line;
    } else {
      ASSERT_EQ(shown.size(), 2u) << c.line;
      EXPECT_EQ(shown[1].text, "配置格式不正确，需要11个字段。");
      EXPECT_EQ(shown[1].title, "系统提示");
      EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 0) << c.line;
    }
  }
}

TEST_F(ProductsPageTest, ImportKeepsAnEmptyMiddleFieldInPlace) {
  Import("1--------10----mp----c----s----f----l----r----w----关闭");
  ASSERT_EQ(Rows(kList).size(), 1u);
  // The empty name holds its place. If it were skipped, the price would move into the name cell
  // and the line would fall to ten fields.
  EXPECT_EQ(Rows(kList)[0], (ListRow{"1", "1", "", "10", "mp", "c", "s", "f", "l", "r", "w", "关闭"}));
}

TEST_F(ProductsPageTest, CancelledImportChangesNothing) {
  ui_->QueueAnswer(false);
  Menu(kList, "一键配置");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 0);
  // The one report is the input box itself, so cancelling does not bring up the field count error
  // that an empty line would.
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ProductsPageTest, CopyThenImportFindsTheIdInUseAndAnotherIdAddsTheSameProduct) {
  Import("1----名称A----10----mp1----code----成功----失败----[----]----wxid_f----关闭");
  Shown();
  Select(kList, 0);
  Menu(kList, "复制配置");
  std::vector<UiReport> shown = Shown();
  // Copying gives two reports in this order: the text placed on the clipboard, then the message.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, UiReport::Kind::Clipboard);
  EXPECT_EQ(shown[1].text, "复制成功");
  EXPECT_EQ(ui_->Clipboard(), "1----名称A----10----mp1----code----成功----失败----[----]----wxid_f----关闭");

  Import(ui_->Clipboard());
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  // Report 0 is the input box again, so the refusal is at index 1.
  EXPECT_EQ(shown[1].text, "商品ID已存在：1");
  EXPECT_EQ(Rows(kList).size(), 1u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx"), 1);

  // The id is one character long, so substr(1) cuts just the "1" and the line becomes
  // "2----名称A----10" and so on.
  Import("2" + ui_->Clipboard().substr(1));
  ListRows rows = Rows(kList);
  ASSERT_EQ(rows.size(), 2u);
  // With the id set back to 1, the rows have to agree in everything but the row number, which the
  // comparison skips. The copied 关闭 status is therefore carried over as well.
  rows[1][1] = "1";
  EXPECT_EQ(ListRow(rows[0].begin() + 1, rows[0].end()), ListRow(rows[1].begin() + 1, rows[1].end()));
  EXPECT_EQ(rows[1][0], "2");
}

TEST_F(ProductsPageTest, RefreshWithASelectionRereadsTheTable) {
  Import(kLine);
  EXPECT_TRUE(Exec("UPDATE spxx SET spmc='新名称'"));
  Select(kList, 0);
  Menu(kList, "刷新商品");
  EXPECT_EQ(Rows(kList)[0][2], "新名称");
}

// 修改商品 takes a product into the form; 保存修改 writes every field over
// that very product, in its place, and a later save goes over it as changed.
TEST_F(ProductsPageTest, AnEditWritesEveryFieldOverThatProductInItsPlace) {
  Import(kLine);
  Import("2----b----1----m----c----s----f----l----r----w----关闭");
  Shown();
  // Nothing has been taken into the form yet, so there is no product for the save to go over.
  Click("按钮_保存修改");
  EXPECT_EQ(Shown().at(0).text, "请先选中商品并点“修改商品”。");

  Select(kList, 1);
  Menu(kList, "修改商品");
  EXPECT_EQ(ui_->Text("编辑框_商品名称"), "b");
  EXPECT_EQ(ui_->Text("编辑框_对接wxid"), "w");
  const char* const boxes[] = {"编辑框_商品id",   "编辑框_商品名称", "编辑框_商品价格", "编辑框_程序标识",
                               "编辑框_邀请码参数", "编辑框_成功标识", "编辑框_失败标识", "编辑框_邀请码左",
                               "编辑框_邀请码右",   "编辑框_对接wxid"};
  // Values are in the order of the boxes. The last one stays "w", the wxid the product already
  // has, and the quote in B' has to be stored as plain text.
  const char* const values[] = {"3", "B'", "20", "m2", "c2", "s2", "f2", "l2", "r2", "w"};
  for (size_t i = 0; i < std::size(boxes); ++i) Set(boxes[i], values[i]);
  Click("按钮_保存修改");  // no order in progress: nothing to ask
  EXPECT_TRUE(Shown().empty());
  // The form has no box for the status, so the edited product keeps its 关闭, and rowid order shows
  // it still second.
  EXPECT_EQ(Column("SELECT spid||'|'||spmc||'|'||spjg||'|'||xcxbs||'|'||yqmcs||'|'||cgbs||'|'||sbbs||'|'||yqmz||'|'||"
                   "yqmy||'|'||wxid||'|'||zt FROM spxx ORDER BY rowid"),
            (std::vector<std::string>{"1|名称A|10|mp1|code|成功|失败|[|]|wxid_f|开启",
                                      "3|B'|20|m2|c2|s2|f2|l2|r2|w|关闭"}));
  EXPECT_EQ(Rows(kList)[1], (ListRow{"2", "3", "B'", "20", "m2", "c2", "s2", "f2", "l2", "r2", "w", "关闭"}));

  // The next save goes over the product as it now is; the id of another
  // product is refused and changes nothing.
  Set("编辑框_商品价格", "25");
  // The product is not picked again before this save. The page has to go by the values of the last
  // save, not by those first taken into the form, or it would take its own change for someone
  // else's.
  Click("按钮_保存修改");
  EXPECT_EQ(Column("SELECT spjg FROM spxx WHERE spid='3'"), std::vector<std::string>{"25"});
  Set("编辑框_商品id", "1");
  Click("按钮_保存修改");
  EXPECT_EQ(Shown().at(0).text, "商品ID已存在：1");
  EXPECT_EQ(Column("SELECT spid FROM spxx ORDER BY rowid"), (std::vector<std::string>{"1", "3"}));

  // A product changed by someone else since is not overwritten.
  Set("编辑框_商品id", "3");
  EXPECT_TRUE(Exec("UPDATE spxx SET spmc='elsewhere' WHERE spid='3'"));
  Click("按钮_保存修改");
  EXPECT_EQ(Shown().at(0).text, "这个商品已被修改或删除，请点“刷新商品”后重新选择。");
  // The refused save leaves the other change in the table.
  EXPECT_EQ(Column("SELECT spmc FROM spxx WHERE spid='3'"), std::vector<std::string>{"elsewhere"});
}

// Changing what recognises results, with orders of the product in progress,
// asks first: Cancel keeps the product, OK saves it; the orders keep their
// price.
TEST_F(ProductsPageTest, AnEditThatMayLeaveOrdersUnrecognisedAsksFirst) {
  Import(kLine);
  // One order is in progress and one finished, and the question asked later counts 1, so finished
  // orders do not matter to it. Both carry the product's name and its price of 10.
  EXPECT_TRUE(Exec("INSERT INTO 订单列表 VALUES('wxid_u','U','名称A','10','AA01','进行中','2026年1月1日')"));
  EXPECT_TRUE(Exec("INSERT INTO 订单列表 VALUES('wxid_u','U','名称A','10','AA00','已完成','2026年1月1日')"));
  Shown();
  Select(kList, 0);
  Menu(kList, "修改商品");
  Set("编辑框_商品价格", "12");
  // This save goes through, so the product costs 12 from here on while its orders stay at 10. The
  // open order is still counted in the loop below, so a different price does not hide it.
  Click("按钮_保存修改");  // the price alone: results are recognised as before
  EXPECT_TRUE(Shown().empty());
  struct Case {
    const char* box;
    const char* value;
  };
  // Each case changes one of the five fields on its own, which shows that any one of them is
  // enough to bring up the question.
  for (const Case& c : {Case{"编辑框_成功标识", "好了"}, Case{"编辑框_失败标识", "不行"}, Case{"编辑框_邀请码左", "<"},
                        Case{"编辑框_邀请码右", ">"}, Case{"编辑框_对接wxid", "wxid_new"}}) {
    SCOPED_TRACE(c.box);
    // The old text is put back at the end of the round; otherwise the next case would start with
    // two changed fields and prove nothing about its own.
    const std::string before = ui_->Text(c.box);
    Set(c.box, c.value);
    ui_->QueueAnswer(false);
    Click("按钮_保存修改");
    std::vector<UiReport> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(shown[0].text,
              "这个商品有1个订单正在进行中。改了成功标识、失败标识、邀请码左右或对接wxid后，"
              "这些订单的结果可能认不出来，只能在订单列表里手动完成或手动退款。\r\n确定要保存修改吗？");
    // After Cancel the row has to match in the five guarded fields and in the price of 12 saved
    // earlier.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM spxx WHERE spjg='12' AND cgbs='成功' AND sbbs='失败' AND yqmz='[' AND "
                    "yqmy=']' AND wxid='wxid_f'"),
              1);
    Set(c.box, before);
  }
  Set("编辑框_对接wxid", "wxid_new");
  ui_->QueueAnswer(true);
  Click("按钮_保存修改");
  // The only report is the question; a confirmed save adds no message of its own.
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Column("SELECT wxid FROM spxx"), std::vector<std::string>{"wxid_new"});
  // The orders stay at 10 although the product was saved at 12.
  EXPECT_EQ(Column("SELECT 订单价格 FROM 订单列表 ORDER BY rowid"), (std::vector<std::string>{"10", "10"}));
}

// 上移 and 下移 change the order chat matches products in; the moved product
// stays selected, and the order survives a restart (it is the rows' own).
TEST_F(ProductsPageTest, MovingAProductChangesTheOrderItIsMatchedIn) {
  for (const char* id : {"1", "2", "3"})
    Import(std::string(id) + "----n" + id + "----1----m----c----s----f----l----r----w----开启");
  Shown();
  // From 1,2,3 the product with id 3 moves up twice, giving 1,3,2 and then 3,1,2.
  Select(kList, 2);
  Menu(kList, "上移");
  EXPECT_EQ(ui_->SelectedRow(kList), 1);
  // There is no new Select: this step works only because the selection moved along to row 1.
  Menu(kList, "上移");
  EXPECT_EQ(ui_->SelectedRow(kList), 0);
  EXPECT_EQ(Column("SELECT spid FROM spxx ORDER BY rowid"), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(Rows(kList)[0][1], "3");
  Menu(kList, "上移");
  EXPECT_EQ(Shown().at(0).text, "这个商品已经在最前面了。");
  // Row 1 of 3,1,2 is the product with id 1; moving it down gives 3,2,1 and leaves it selected in
  // the last row.
  Select(kList, 1);
  Menu(kList, "下移");
  EXPECT_EQ(Column("SELECT spid FROM spxx ORDER BY rowid"), (std::vector<std::string>{"3", "2", "1"}));
  Menu(kList, "下移");
  EXPECT_EQ(Shown().at(0).text, "这个商品已经在最后面了。");
  {
    // The product list is read here directly, outside any page action, so the test takes the
    // plugin lock itself. The block ends it before the menu is used again.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    std::vector<Product> products;
    ASSERT_TRUE(ListEnabledProducts(products));
    ASSERT_EQ(products.size(), 3u);
    // The ids joined in the order returned give "321", the same order as the rows in the table.
    EXPECT_EQ(products[0].id + products[1].id + products[2].id, "321");
  }
  // A product gone since is not moved, nor another in its place.
  Select(kList, 0);
  // The delete bypasses the page, so list row 0 still shows id 3 while the first row in the table
  // is now id 2.
  EXPECT_TRUE(Exec("DELETE FROM spxx WHERE spid='3'"));
  Menu(kList, "下移");
  EXPECT_EQ(Shown().at(0).text, "这个商品已被修改或删除，请点“刷新商品”后重新选择。");
  // Going by position would have moved id 2 and left 1,2. The order is still 2,1, so the page
  // checked the product itself first.
  EXPECT_EQ(Column("SELECT spid FROM spxx ORDER BY rowid"), (std::vector<std::string>{"2", "1"}));
}

}  // namespace
}  // namespace quorvel
