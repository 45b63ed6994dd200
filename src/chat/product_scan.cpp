#include "chat/product_scan.h"

#include <vector>

#include "chat/page_path.h"
#include "host/host_api.h"
#include "platform/never_destroyed.h"
#include "shop/results/kept_results.h"
#include "storage/db_error.h"
#include "text/text_rules.h"

namespace quorvel {
namespace {

// The products as last read, enabled and closed. While the file cannot be
// read they still tell an order from a fulfilment account's result, so the
// user hears why nothing happened and the result is kept rather than lost.
std::vector<Product>& LastReadProducts() {
  static NeverDestroyed<std::vector<Product>> products;
  return products.Get();
}

// Blanks at both ends: the ASCII space and the ideographic space (A1 A1).
std::string TrimBlanks(std::string s) {
  for (;;) {
    if (!s.empty() && s.front() == ' ') {
      s.erase(0, 1);
    } else if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xA1 && static_cast<unsigned char>(s[1]) == 0xA1) {
      s.erase(0, 2);
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && s.back() == ' ') {
      s.pop_back();
    } else if (s.size() >= 2 && static_cast<unsigned char>(s[s.size() - 2]) == 0xA1 &&
               static_cast<unsigned char>(s[s.size() - 1]) == 0xA1) {
      s.resize(s.size() - 2);
    } else {
      break;
    }
  }
  return s;
}

// The invitation code of a result message, between the product's delimiters,
// blanks trimmed.
std::string ResultCode(const std::string& text, const Product& product) {
  return TrimBlanks(TextBetween(text, product.codeLeft, product.codeRight));
}

OrderResult ResultOf(const PrivateMessage& m, const Product& product, bool success) {
  return {success, ResultCode(m.text, product), m.robotWxid, m.senderWxid, product.name};
}

// What each product's three tests find: an order, a result, or nothing.
enum class Match { None, Order, Success, Failure };

// Only an enabled product takes orders; a closed one still takes the results
// of the orders placed before it was closed, which would otherwise stay in
// progress with the users' points held.
bool TakesOrders(const Product& product) { return product.status == kProductOn; }

// The code of an order for the product: "" for a closed product.
std::string OrderCode(const std::string& pagePath, const Product& product) {
  return TakesOrders(product) ? getUrlParam(pagePath, product.codeParameter) : std::string();
}

Match MatchProduct(const PrivateMessage& m, const std::string& pagePath, const Product& product,
                   const std::string& code) {
  if (TakesOrders(product) && Contains(pagePath, product.miniProgramMark) && !code.empty()) return Match::Order;
  // An empty marker is none: every text contains it, and a failure taken for
  // a success would keep the user's points.
  if (m.senderWxid != product.fulfilmentWxid) return Match::None;
  if (!product.successMark.empty() && Contains(m.text, product.successMark)) return Match::Success;
  if (!product.failureMark.empty() && Contains(m.text, product.failureMark)) return Match::Failure;
  return Match::None;
}

// The products table cannot be read: the products last read decide what the
// message is. An order is refused, a result kept; anything else is logged.
void ScanUnreadable(const PrivateMessage& m, const std::string& pagePath, const Settings& settings,
                    const std::string& reason) {
  for (const Product& product : LastReadProducts()) {
    const std::string code = OrderCode(pagePath, product);
    const Match match = MatchProduct(m, pagePath, product, code);
    if (match == Match::Order) {
      RefuseOrderUnwritable(m, code, product.name, reason);
      return;
    }
    if (match != Match::None) {
      TakeOrderResult(ResultOf(m, product, match == Match::Success), settings);
      return;
    }
  }
  // A mini-program with a page path is what an order looks like.
  if (!pagePath.empty()) {
    RefuseOrderUnwritable(m, "", "", reason);
    return;
  }
  Host().AppendLogs("插件例子消息 | 商品读取失败，消息未处理：" + m.senderWxid + " 消息：" + m.text + " 原因：" + reason);
}

// No product took the message. A result for a product deleted since cannot be
// taken (its orders may have been settled by hand meanwhile): the operator
// reads which order it names and what to do.
void LogResultOfDeletedProduct(const PrivateMessage& m) {
  std::vector<Product> deleted;
  if (!ListDeletedProducts(deleted)) return;  // nothing more is known of the message
  for (auto product = deleted.rbegin(); product != deleted.rend(); ++product) {
    const Match match = MatchProduct(m, "", *product, "");
    if (match == Match::None) continue;
    Host().AppendLogs("插件例子消息 | 订单结果未处理，商品已删除：" + std::string(match == Match::Success ? "成功" : "失败") +
                      " 邀请码：" + ResultCode(m.text, *product) + " 商品：" + product->name +
                      "，这笔订单如果还在进行中，请在订单列表中手动完成或手动退款");
    return;
  }
}

}  // namespace

// A file that cannot be read now leaves the products as last read.
void RememberProducts() { static_cast<void>(ListProducts(LastReadProducts())); }

void RunProductScan(const PrivateMessage& m, const Settings& settings) {
  const std::string pagePath = MiniProgramPagePath(m.text);
  std::vector<Product>& products = LastReadProducts();
  const DbResult listed = ListProducts(products);
  if (!listed) {
    ScanUnreadable(m, pagePath, settings, DbErrorLogText(listed.failure));
    return;
  }
  for (const Product& product : products) {
    const std::string code = OrderCode(pagePath, product);
    if (TakesOrders(product))
      Host().AppendJoinedLogs("邀请码" + code, "小程序分析值" + pagePath + "小程序标识" + product.miniProgramMark);
    const Match match = MatchProduct(m, pagePath, product, code);
    if (match == Match::Order) {
      PlaceOrder(m, product, code, settings);
      return;
    }
    if (match != Match::None) {
      TakeOrderResult(ResultOf(m, product, match == Match::Success), settings);
      return;
    }
  }
  LogResultOfDeletedProduct(m);
}

}  // namespace quorvel
