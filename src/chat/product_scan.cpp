#include "chat/product_scan.h"

#include <vector>

#include "chat/page_path.h"
#include "chat/pending_results.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "platform/never_destroyed.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {
namespace {

// The enabled products as last read. While the file cannot be read they
// still tell an order from a fulfilment account's result, so the user hears
// why nothing happened and the result is kept rather than lost.
std::vector<ProductRow>& LastReadProducts() {
  static NeverDestroyed<std::vector<ProductRow>> products;
  return products.Get();
}

// False when the products could not be read (the list is then left alone).
bool ReadEnabledProducts(std::vector<ProductRow>& products) {
  SqliteDataset ds;
  if (!ds.Open("SELECT * FROM spxx WHERE zt='开启'", PluginDb()) || !ds.First()) return false;
  std::vector<ProductRow> read;
  while (ds.Next()) {
    ProductRow p;
    ds.ReadField("spid", p.spid);
    ds.ReadField("spmc", p.spmc);
    ds.ReadField("spjg", p.spjg);
    ds.ReadField("xcxbs", p.xcxbs);
    ds.ReadField("yqmcs", p.yqmcs);
    ds.ReadField("cgbs", p.cgbs);
    ds.ReadField("sbbs", p.sbbs);
    ds.ReadField("yqmz", p.yqmz);
    ds.ReadField("yqmy", p.yqmy);
    ds.ReadField("wxid", p.wxid);
    ds.ReadField("zt", p.zt);
    read.push_back(std::move(p));
  }
  if (ds.Failed()) return false;
  products = std::move(read);
  return true;
}

OrderResult ResultOf(const PrivateMessage& m, const ProductRow& product, bool success) {
  return {success, ResultCode(m.text, product), m.robotWxid, m.senderWxid, product.spmc};
}

// What each product's three tests find: an order, a result, or nothing.
enum class Match { None, Order, Success, Failure };

Match MatchProduct(const PrivateMessage& m, const std::string& pagePath, const ProductRow& product,
                   const std::string& code) {
  if (Contains(pagePath, product.xcxbs) && !code.empty()) return Match::Order;
  if (Contains(m.text, product.cgbs) && m.senderWxid == product.wxid) return Match::Success;
  if (Contains(m.text, product.sbbs) && m.senderWxid == product.wxid) return Match::Failure;
  return Match::None;
}

// The products table cannot be read: the products last read decide what the
// message is. An order is refused, a result kept; anything else is logged.
void ScanUnreadable(const PrivateMessage& m, const std::string& pagePath, const Settings& settings,
                    const std::string& reason) {
  for (const ProductRow& product : LastReadProducts()) {
    const std::string code = getUrlParam(pagePath, product.yqmcs);
    const Match match = MatchProduct(m, pagePath, product, code);
    if (match == Match::Order) {
      RefuseOrderUnwritable(m, code, product.spmc, reason);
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

}  // namespace

void RememberEnabledProducts() { ReadEnabledProducts(LastReadProducts()); }

void RunProductScan(const PrivateMessage& m, const Settings& settings) {
  const std::string pagePath = MiniProgramPagePath(m.text);
  std::vector<ProductRow>& products = LastReadProducts();
  if (!ReadEnabledProducts(products)) {
    ScanUnreadable(m, pagePath, settings, DatabaseFailureReason());
    return;
  }
  for (const ProductRow& product : products) {
    const std::string code = getUrlParam(pagePath, product.yqmcs);
    Host().AppendJoinedLogs("邀请码" + code, "小程序分析值" + pagePath + "小程序标识" + product.xcxbs);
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
}

}  // namespace quorvel
