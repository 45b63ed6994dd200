#pragma once
// Page 2, "商品信息": the products of table spxx, the new-product form and
// the popup menu "商品菜单".
#include <functional>
#include <string>

#include "storage/db_error.h"
#include "window/pages/page_context.h"

namespace quorvel {

class ProductsPage {
 public:
  explicit ProductsPage(PageContext& context) : ctx_(context) {}

  void Fill();
  // "按钮_添加商品": inserts the form's product on a worker thread.
  void Add();
  // An item of "商品菜单".
  void OnMenu(const std::string& item);

  void Switch();
  void Import();
  void Copy();
  void Refresh();
  void Delete();

 private:
  // Runs the write and refills the list from the table; a failure shows
  // `failure` and the reason.
  void WriteAndFill(const std::string& failure, const std::function<DbResult()>& write);
  PageContext& ctx_;
};

}  // namespace quorvel
