/*
 * Runs the product page, whose buttons and menu items read the form or the selected row first and
 * then hand plain values to a worker. Each write is paired with ReadProducts through
 * WriteThenRead, so the result and the fresh rows come back together and the list follows the
 * table. Edit has to come before SaveChanges: it leaves the product it took in editing_, and
 * SaveChanges compares the form with that and passes both on. A save that alters how results are
 * recognised first counts the orders in progress and may ask the operator.
 */
#include "window/pages/products_page.h"

#include "shop/orders.h"
#include "shop/products.h"
#include "storage/db_error.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/pages/product_config_line.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

using K = ControlKind;

// Names the eleven fields of a configuration line in the order ProductFromFields receives them:
// the ten form boxes as kFormBoxes has them, then the status. A change of order in one place needs
// the same change in the others.
const char kImportPrompt[] =
    "商品ID----商品名称----商品价格----小程序标识----邀请码参数----成功标识----失败标识----邀请码左----邀请码右----"
    "对接wxid----状态";

// The form's edit boxes, in column order (zt is not on the form).
const char* const kFormBoxes[] = {
    ctl::kProductIdBox,   ctl::kProductNameBox, ctl::kProductPriceBox, ctl::kMiniProgramMarkBox, ctl::kCodeParameterBox,
    ctl::kSuccessMarkBox, ctl::kFailureMarkBox, ctl::kCodeLeftBox, ctl::kCodeRightBox, ctl::kFulfilmentWxidBox,
};

// The one read of the list: Fill uses it alone and the writes pass it to WriteThenRead, so a
// refill after a write shows the same columns as a plain refresh.
ListRead ReadProducts() {
  const ListQuery q = ProductsList();
  return ReadListRows(q.select, q.params, q.columns);
}

const char kNotAdded[] = "添加商品失败，商品未添加：";

// Turns the three outcomes into what WriteThenRead expects. An id in use is a refusal with its own
// text for the operator, while a database failure travels on as its error.
WriteResult InsertProduct(const Product& product) {
  const ProductAdded added = AddProduct(product);
  switch (added.kind) {
    case ProductAdded::Kind::Added: return WriteResult();
    case ProductAdded::Kind::IdInUse: return WriteResult::Refused("商品ID已存在：" + product.id);
    case ProductAdded::Kind::Failed: break;
  }
  // Reached from Failed alone; the other two kinds have returned inside the switch.
  return WriteResult(added.failure);
}

// Inserts the product on a worker and refills the list; the form keeps its
// texts whatever happens.
void AddOnWorker(PageContext& ctx, const Product& product) {
  Controls& ui = ctx.ui;
  // The product is copied into the task because the caller's reference may be gone when the worker
  // runs. The controls are captured by reference, so they have to outlive the worker.
  ctx.workers.Start([&ui, product] {
    PostWriteOutcome(ui, ctl::kProductsList, kNotAdded,
                     WriteThenRead([&] { return InsertProduct(product); }, ReadProducts));
  });
}

// The product a list row shows, every field as shown.
Product ShownProduct(const ListRow& row) {
  // The end of an iterator range is exclusive, so the + 1 takes in the status. The cells before
  // the id column are left out, and a row must reach as far as the status column.
  return ProductFromFields(std::vector<std::string>(row.begin() + col::products::kId,
                                                    row.begin() + col::products::kStatus + 1));
}

// What recognises the results of the orders already placed: changed, those
// orders' results may go unrecognised.
bool ResultRecognitionDiffers(const Product& a, const Product& b) {
  // Id, name, price, mini-program mark, code parameter and status are left out on purpose of the
  // result. Changing only the price from 10 to 12 gives false, and SaveChanges then writes without
  // asking.
  return a.successMark != b.successMark || a.failureMark != b.failureMark || a.codeLeft != b.codeLeft ||
         a.codeRight != b.codeRight || a.fulfilmentWxid != b.fulfilmentWxid;
}

// These prefixes end in a colon because the reason is put after them.
const char kNotChanged[] = "修改商品失败，商品未更改：";
const char kNotMoved[] = "移动商品失败，顺序未改变：";
// Shared by WriteChanges and Move, which both pass the whole product as shown and get Gone back
// when it no longer matches.
const char kShownGone[] = "这个商品已被修改或删除，请点“刷新商品”后重新选择。";

// The orders in progress a change would concern, counted on a worker.
struct InProgress {
  // Whether the count could be read; count means something only when this holds, since 0 is also
  // its starting value.
  DbResult counted;
  int64_t count = 0;
};

// The constructor binds the handlers from this table and Layout takes the menu captions from it,
// so an item added here gets both its caption and its action. It is built at the first call and
// shared afterwards.
const PageTable<ProductsPage>& ProductsTable() {
  static const PageTable<ProductsPage> table = {
      {{ctl::kAddProductButton, &ProductsPage::Add}, {ctl::kSaveProductButton, &ProductsPage::SaveChanges}},
      {},
      {{"商品菜单",
        ctl::kProductsList,
        {{"开启/关闭", &ProductsPage::Switch},
         {"一键配置", &ProductsPage::Import},
         {"复制配置", &ProductsPage::Copy},
         {"刷新商品", &ProductsPage::Refresh},
         {"删除商品", &ProductsPage::Delete},
         {"修改商品", &ProductsPage::Edit},
         {"上移", &ProductsPage::MoveUp},
         {"下移", &ProductsPage::MoveDown}}}},
  };
  return table;
}

}  // namespace

ProductsPage::ProductsPage(PageContext& context) : ctx_(context) { actions_ = BindActions(*this, ProductsTable()); }

// The list's columns after 序号 follow the order of the form's boxes and end with the status. Edit
// counts on that order when it copies cells to boxes by position.
PageLayout ProductsPage::Layout() {
  const std::string g = "分组框3";
  PageLayout layout{"商品信息", {
      LayoutList(ctl::kProductsList, 4, 27, 914, 315,
                  {{"序号", 50},
                   {"商品id", 50},
                   {"商品名称", 80},
                   {"商品价格", 60},
                   {"小程序标识", 100},
                   {"邀请码参数", 100},
                   {"成功标识", 70},
                   {"失败标识", 70},
                   {"邀请码左", 70},
                   {"邀请码右", 70},
                   {"对接wxid", 120},
                   {"状态", 60}}),
      // Sits in the strip beside the page captions.
      LayoutControl("透明标签18", K::Label, "",
              "商品ID不要重复       商品ID不要重复           商品ID不要重复", 412, 1, 391, 16),
      LayoutControl(g, K::GroupBox, "", "商品设置", 4, 344, 914, 80),
      LayoutControl("透明标签3", K::Label, g, "商 品 ID：", 20, 20),
      LayoutControl(ctl::kProductIdBox, K::Edit, g, "", 83, 18, 80, 22),
      LayoutControl("透明标签4", K::Label, g, "商品名称：", 167, 20),
      LayoutControl(ctl::kProductNameBox, K::Edit, g, "", 231, 18, 80, 22),
      LayoutControl("透明标签5", K::Label, g, "商品价格：", 315, 20),
      LayoutControl(ctl::kProductPriceBox, K::Edit, g, "", 379, 18, 80, 22),
      LayoutControl("透明标签6", K::Label, g, "程序标识：", 463, 20),
      LayoutControl(ctl::kMiniProgramMarkBox, K::Edit, g, "", 529, 19, 80, 22),
      LayoutControl("透明标签13", K::Label, g, "邀请码参数：", 613, 20),
      LayoutControl(ctl::kCodeParameterBox, K::Edit, g, "", 691, 19, 125, 22),
      LayoutControl("透明标签7", K::Label, g, "成功标识：", 20, 54),
      LayoutControl(ctl::kSuccessMarkBox, K::Edit, g, "", 83, 51, 80, 22),
      LayoutControl("透明标签17", K::Label, g, "失败标识：", 167, 54),
      LayoutControl(ctl::kFailureMarkBox, K::Edit, g, "", 231, 51, 80, 22),
      LayoutControl("透明标签8", K::Label, g, "邀请码左：", 315, 54),
      LayoutControl(ctl::kCodeLeftBox, K::Edit, g, "", 379, 51, 80, 22),
      LayoutControl("透明标签9", K::Label, g, "邀请码右：", 463, 54),
      LayoutControl(ctl::kCodeRightBox, K::Edit, g, "", 529, 51, 80, 22),
      LayoutControl("透明标签10", K::Label, g, "对接wxid：", 613, 54),
      LayoutControl(ctl::kFulfilmentWxidBox, K::Edit, g, "", 680, 51, 136, 22),
      LayoutControl(ctl::kAddProductButton, K::Button, g, "添加商品", 832, 14, 76, 26),
      LayoutControl(ctl::kSaveProductButton, K::Button, g, "保存修改", 832, 46, 76, 26),
  }, MenuSpecs(ProductsTable())};
  return layout;
}

void ProductsPage::Shown() {
  // A list that already has rows is left alone, so a later visit does not pick up changes made
  // elsewhere until a refresh, a reread or a write. With no products in the table, each visit
  // reads again.
  if (ctx_.ui.RowCount(ctl::kProductsList) == 0) Fill();
}

// Returns before the rows are there: the worker reads them and posts them to the list.
void ProductsPage::Fill() {
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui] { PostListRead(ui, ctl::kProductsList, ReadProducts()); });
}

// The write runs after this method has returned, so the callable must own what it uses; the
// callers capture the id by value. The failure text is copied into the task for the same reason.
void ProductsPage::WriteAndFill(const std::string& failure, std::function<DbResult()> write) {
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui, failure, write = std::move(write)] {
    PostWriteOutcome(ui, ctl::kProductsList, failure,
                     WriteThenRead([&] { return WriteResult(write()); }, ReadProducts));
  });
}

// The boxes are read before the worker starts, so typing afterwards does not alter the product
// being added.
void ProductsPage::Add() {
  std::vector<std::string> fields;
  for (const char* box : kFormBoxes) fields.push_back(ctx_.ui.Text(box));
  // The form has ten boxes; this eleventh field makes a product added here start switched on.
  fields.emplace_back(kProductOn);
  AddOnWorker(ctx_, ProductFromFields(fields));
}

// Flips the status the operator sees. A shown status other than kProductOn, an empty one included,
// counts as off, so the product is switched on.
void ProductsPage::Switch() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要关闭的商品。", MessageButtons::Ok);
    return;
  }
  // The status shown decides, even if the table has changed since.
  const char* next = (*product)[col::products::kStatus] == kProductOn ? kProductOff : kProductOn;
  const std::string id = (*product)[col::products::kId];
  // The id is copied, and next points to one of two constants, so both remain valid on the worker.
  WriteAndFill("修改商品状态失败，商品未更改：", [id, next] { return SetProductStatus(id, next); });
}

// Adds a product from one pasted line. Unlike Add, the status comes from the line itself, so a
// product can be brought in switched off.
void ProductsPage::Import() {
  std::optional<std::string> line = ctx_.ui.AskInput("一键配置", kImportPrompt, "");
  // No line means the operator cancelled, which needs no message.
  if (!line) return;
  std::vector<std::string> fields = SplitProductConfigLine(*line);
  // Checked before ProductFromFields, which takes the fields by position: a line with only 10 of
  // the 11 stops here and nothing is written.
  if (fields.size() < kProductConfigFields) {
    ctx_.ui.ShowMessage(kNoticeTitle, "配置格式不正确，需要11个字段。", MessageButtons::Ok);
    return;
  }
  AddOnWorker(ctx_, ProductFromFields(fields));
}

void ProductsPage::Copy() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要复制的配置。", MessageButtons::Ok);
    return;
  }
  // Takes the cells from the id to the status, without 序号, which are the eleven fields in the
  // order Import reads back.
  std::vector<std::string> values(product->begin() + col::products::kId, product->begin() + col::products::kStatus + 1);
  ctx_.ui.SetClipboardText(JoinProductConfigLine(values));
  ctx_.ui.ShowMessage(kNoticeTitle, "复制成功", MessageButtons::Ok);
}

void ProductsPage::Refresh() { Fill(); }

// Takes the row into the form and remembers it in editing_. Nothing is written until SaveChanges,
// and another Edit replaces both.
void ProductsPage::Edit() {
  std::optional<ListRow> row = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!row) {
    Tell(ctx_.ui, "请选择要修改的商品。");
    return;
  }
  editing_ = ShownProduct(*row);
  // Box i takes the cell i places after the id: i = 0 fills the id box and i = 9 the 对接wxid box.
  // The status would be i = 10; it has no box and is kept in editing_.
  for (size_t i = 0; i < std::size(kFormBoxes); ++i) ctx_.ui.SetText(kFormBoxes[i], (*row)[col::products::kId + i]);
}

void ProductsPage::SaveChanges() {
  if (!editing_) {
    Tell(ctx_.ui, "请先选中商品并点“修改商品”。");
    return;
  }
  std::vector<std::string> fields;
  for (const char* box : kFormBoxes) fields.push_back(ctx_.ui.Text(box));
  fields.push_back(editing_->status);  // 开启/关闭 switches it
  // A copy, because the operator may take another product into the form while the worker is still
  // counting.
  const Product shown = *editing_;
  const Product changed = ProductFromFields(fields);
  // With recognition unchanged there is nothing to warn of, so the orders are not counted and the
  // write starts at once.
  if (!ResultRecognitionDiffers(shown, changed)) {
    WriteChanges(shown, changed);
    return;
  }
  // Orders already placed keep their price and code; only how their results
  // are recognised may change under them.
  WorkThenShow(
      ctx_,
      [name = shown.name] {
        // Held for the count alone and released when this step returns, so it is not held while
        // the operator reads the question. The orders are counted under the name shown before the
        // change, even if the form renames the product.
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        InProgress orders;
        orders.counted = CountOrdersInProgressOf(name, orders.count);
        return orders;
      },
      [this, shown, changed](InProgress orders) {
        // A count that could not be read is not taken for zero: the change is given up, since the
        // operator could not be warned.
        if (!orders.counted) {
          Tell(ctx_.ui, "读取数据库失败，商品未更改：" + DbErrorOperatorText(orders.counted.failure));
          return;
        }
        // With 0 orders the first condition ends the test and no question appears; with 3 the
        // operator is asked, and Cancel leaves the table, the form and editing_ as they were.
        if (orders.count > 0 &&
            !ctx_.ui.ShowMessage(kNoticeTitle,
                                 "这个商品有" + std::to_string(orders.count) +
                                     "个订单正在进行中。改了成功标识、失败标识、邀请码左右或对接wxid后，"
                                     "这些订单的结果可能认不出来，只能在订单列表里手动完成或手动退款。\r\n确定要保存修改吗？",
                                 MessageButtons::OkCancel))
          return;
        WriteChanges(shown, changed);
      });
}

// Sends the product as shown along with the changed one, so that ChangeProduct can answer Gone
// instead of writing over a product that is no longer what the operator saw.
void ProductsPage::WriteChanges(const Product& shown, const Product& changed) {
  WorkThenShow(
      ctx_,
      [shown, changed] {
        // Starts as Failed, so a write that ends before setting it is not taken for a change.
        ProductChanged::Kind kind = ProductChanged::Kind::Failed;
        WriteOutcome outcome = WriteThenRead(
            [&] {
              const ProductChanged done = ChangeProduct(shown, changed);
              // The kind is carried out beside the outcome because the step that shows the result
              // needs it to decide about editing_.
              kind = done.kind;
              switch (done.kind) {
                case ProductChanged::Kind::Changed: return WriteResult();
                case ProductChanged::Kind::Gone: return WriteResult::Refused(kShownGone);
                case ProductChanged::Kind::IdInUse: return WriteResult::Refused("商品ID已存在：" + changed.id);
                case ProductChanged::Kind::Failed: break;
              }
              return WriteResult(done.failure);
            },
            ReadProducts);
        return std::make_pair(kind, std::move(outcome));
      },
      [this, changed](std::pair<ProductChanged::Kind, WriteOutcome> done) {
        // The next save goes over the product as it now is.
        if (done.first == ProductChanged::Kind::Changed) editing_ = changed;
        // Shown for each kind of outcome. After a refusal or failure editing_ is unchanged, so a
        // second save is compared with the same product; after a change it has moved on even if
        // the reread failed.
        ShowWriteOutcome(ctx_.ui, ctl::kProductsList, kNotChanged, std::move(done.second));
      });
}

void ProductsPage::MoveUp() { Move(ProductMove::Up); }
void ProductsPage::MoveDown() { Move(ProductMove::Down); }

void ProductsPage::Move(ProductMove move) {
  // The position is noted before the worker starts, since the refill replaces the rows and the new
  // selection is worked out from the old one.
  const int at = ctx_.ui.SelectedRow(ctl::kProductsList);
  std::optional<ListRow> row = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!row) {
    Tell(ctx_.ui, "请选择要移动的商品。");
    return;
  }
  WorkThenShow(
      ctx_,
      [shown = ShownProduct(*row), move] {
        ProductMoved::Kind kind = ProductMoved::Kind::Failed;
        WriteOutcome outcome = WriteThenRead(
            [&] {
              const ProductMoved done = MoveProduct(shown, move);
              kind = done.kind;
              switch (done.kind) {
                case ProductMoved::Kind::Moved: return WriteResult();
                // A product already first or last is refused with a text for that direction.
                case ProductMoved::Kind::AtEnd:
                  return WriteResult::Refused(move == ProductMove::Up ? "这个商品已经在最前面了。"
                                                                      : "这个商品已经在最后面了。");
                case ProductMoved::Kind::Gone: return WriteResult::Refused(kShownGone);
                case ProductMoved::Kind::Failed: break;
              }
              return WriteResult(done.failure);
            },
            ReadProducts);
        return std::make_pair(kind, std::move(outcome));
      },
      [this, at, move](std::pair<ProductMoved::Kind, WriteOutcome> done) {
        // Worked out before the outcome is moved away on the next line. Both parts are needed:
        // without fresh rows, the neighbouring position would not be the moved product's. Moving
        // row 3 up selects row 2, moving it down selects row 4.
        const bool moved = done.first == ProductMoved::Kind::Moved && done.second.read.ok;
        ShowWriteOutcome(ctx_.ui, ctl::kProductsList, kNotMoved, std::move(done.second));
        // The moved product stays selected, so a second click moves it again.
        if (moved) ctx_.ui.SetSelectedRow(ctl::kProductsList, move == ProductMove::Up ? at - 1 : at + 1);
      });
}

void ProductsPage::Delete() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要删除的商品。", MessageButtons::Ok);
    return;
  }
  // Taken before the question, so the answer applies to the product that was selected at the
  // click.
  std::string id = (*product)[col::products::kId];
  // Cancel ends here, with no worker started and nothing written.
  if (!ctx_.ui.ShowMessage(kNoticeTitle, "确定要删除选定商品吗？", MessageButtons::OkCancel)) return;
  WriteAndFill("删除商品失败，商品未删除：", [id] { return DeleteProduct(id); });
}

}  // namespace quorvel
