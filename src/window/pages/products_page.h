#pragma once
// Page 2, "商品信息": the products of table spxx, the product form (a new
// product, or the changes of the one taken into it) and the popup menu
// "商品菜单".
#include <functional>
#include <optional>
#include <string>

#include "shop/products.h"
#include "storage/db_error.h"
#include "window/pages/page.h"
#include "window/pages/page_context.h"

namespace quorvel {

class ProductsPage : public Page {
 public:
  explicit ProductsPage(PageContext& context);

  static PageLayout Layout();
  // The list is filled on a visit that finds it empty.
  void Shown() override;
  void Reread() override { Fill(); }

  void Fill();
  // "按钮_添加商品": inserts the form's product.
  void Add();
  // "按钮_保存修改": writes the form over the product "修改商品" took into it.
  void SaveChanges();
  // The items of "商品菜单".
  void Switch();
  void Import();
  void Copy();
  void Refresh();
  void Delete();
  // "修改商品": the selected product into the form.
  void Edit();
  // "上移", "下移": the selected product one place up or down the list, the
  // order in which chat matches a message against the products.
  void MoveUp();
  void MoveDown();

 private:
  // Runs the write on a worker and refills the list from the table; a
  // failure shows `failure` and the reason.
  void WriteAndFill(const std::string& failure, std::function<DbResult()> write);
  void Move(ProductMove move);
  void WriteChanges(const Product& shown, const Product& changed);
  PageContext& ctx_;
  // The product as the list showed it when "修改商品" took it into the form.
  std::optional<Product> editing_;
};

}  // namespace quorvel
