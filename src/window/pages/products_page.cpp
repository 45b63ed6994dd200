#include "window/pages/products_page.h"

#include "shop/products.h"
#include "storage/db_error.h"
#include "window/controls/control_names.h"
#include "window/pages/product_config_line.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

const char kImportPrompt[] =
    "商品ID----商品名称----商品价格----小程序标识----邀请码参数----成功标识----失败标识----邀请码左----邀请码右----"
    "对接wxid----状态";

// The form's edit boxes, in column order (zt is not on the form).
const char* const kFormBoxes[] = {
    ctl::kProductIdBox,   ctl::kProductNameBox, ctl::kProductPriceBox, ctl::kMiniProgramMarkBox, ctl::kCodeParameterBox,
    ctl::kSuccessMarkBox, ctl::kFailureMarkBox, ctl::kCodeLeftBox, ctl::kCodeRightBox, ctl::kFulfilmentWxidBox,
};

ListRead ReadProducts() {
  const ListQuery q = ProductsList();
  return ReadListRows(q.select, q.params, q.columns);
}

const char kNotAdded[] = "添加商品失败，商品未添加：";

WriteResult InsertProduct(const Product& product) {
  const ProductAdded added = AddProduct(product);
  switch (added.kind) {
    case ProductAdded::Kind::Added: return WriteResult();
    case ProductAdded::Kind::IdInUse: return WriteResult::Refused("商品ID已存在：" + product.id);
    case ProductAdded::Kind::Failed: break;
  }
  return WriteResult(added.failure);
}

}  // namespace

void ProductsPage::Fill() { ShowListRead(ctx_.ui, ctl::kProductsList, ReadProducts()); }

void ProductsPage::WriteAndFill(const std::string& failure, const std::function<DbResult()>& write) {
  RefillList(ctx_.ui, ctl::kProductsList, failure, [&] { return WriteResult(write()); }, ReadProducts);
}

void ProductsPage::Add() {
  std::vector<std::string> fields;
  for (const char* box : kFormBoxes) fields.push_back(ctx_.ui.Text(box));
  fields.emplace_back(kProductOn);
  Controls& ui = ctx_.ui;
  // The form keeps its texts whatever happens.
  ctx_.workers.Start([&ui, product = ProductFromFields(fields)] {
    PostWriteOutcome(ui, ctl::kProductsList, kNotAdded,
                     WriteThenRead([&] { return InsertProduct(product); }, ReadProducts));
  });
}

void ProductsPage::OnMenu(const std::string& item) {
  if (item == "开启/关闭") Switch();
  else if (item == "一键配置") Import();
  else if (item == "复制配置") Copy();
  else if (item == "刷新商品") Refresh();
  else if (item == "删除商品") Delete();
}

void ProductsPage::Switch() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要关闭的商品。", MessageButtons::Ok);
    return;
  }
  // The status shown decides, even if the table has changed since.
  const char* next = (*product)[col::products::kStatus] == kProductOn ? kProductOff : kProductOn;
  const std::string id = (*product)[col::products::kId];
  WriteAndFill("修改商品状态失败，商品未更改：", [&] { return SetProductStatus(id, next); });
}

void ProductsPage::Import() {
  std::optional<std::string> line = ctx_.ui.AskInput("一键配置", kImportPrompt, "");
  if (!line) return;
  std::vector<std::string> fields = SplitProductConfigLine(*line);
  if (fields.size() < kProductConfigFields) {
    ctx_.ui.ShowMessage(kNoticeTitle, "配置格式不正确，需要11个字段。", MessageButtons::Ok);
    return;
  }
  const Product product = ProductFromFields(fields);
  RefillList(ctx_.ui, ctl::kProductsList, kNotAdded, [&] { return InsertProduct(product); }, ReadProducts);
}

void ProductsPage::Copy() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要复制的配置。", MessageButtons::Ok);
    return;
  }
  std::vector<std::string> values(product->begin() + col::products::kId, product->begin() + col::products::kStatus + 1);
  ctx_.ui.SetClipboardText(JoinProductConfigLine(values));
  ctx_.ui.ShowMessage(kNoticeTitle, "复制成功", MessageButtons::Ok);
}

void ProductsPage::Refresh() {
  if (ctx_.ui.SelectedRow(ctl::kProductsList) >= 0) Fill();
}

void ProductsPage::Delete() {
  std::optional<ListRow> product = SelectedListRow(ctx_.ui, ctl::kProductsList, col::products::kCount);
  if (!product) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要删除的商品。", MessageButtons::Ok);
    return;
  }
  std::string id = (*product)[col::products::kId];
  if (!ctx_.ui.ShowMessage(kNoticeTitle, "确定要删除选定商品吗？", MessageButtons::OkCancel)) return;
  WriteAndFill("删除商品失败，商品未删除：", [&] { return DeleteProduct(id); });
}

}  // namespace quorvel
