#pragma once
// Page 2, "商品信息": the products of table spxx, the new-product form and
// the popup menu "商品菜单".
#include <functional>
#include <string>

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
  // The items of "商品菜单".
  void Switch();
  void Import();
  void Copy();
  void Refresh();
  void Delete();

 private:
  // Runs the write on a worker and refills the list from the table; a
  // failure shows `failure` and the reason.
  void WriteAndFill(const std::string& failure, std::function<DbResult()> write);
  PageContext& ctx_;
};

}  // namespace quorvel
