#include "window/pages/orders_page.h"

#include <cstdlib>
#include <mutex>

#include "platform/clock.h"
#include "shop/orders.h"
#include "shop/overdue_orders.h"
#include "storage/db_error.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"
#include "text/gbk_text.h"
#include "text/text_rules.h"
#include "window/controls/control_names.h"
#include "window/pages/list_search.h"

namespace quorvel {
namespace {

// Items 1 to 3 of the status box.
const char* const kStatuses[] = {kOrderInProgress, kOrderCompleted, kOrderFailed};
ListRead Read(const ListQuery& q) { return ReadListRows(q.select, q.params, q.columns); }

// The rows of a search for `part`; `more` tells whether some were left out.
ListRead Find(const std::string& part, bool& more) {
  ListRows found;
  const DbResult read = FindListRows(OrdersSearch, part, found, more);
  return ListRead(read, std::move(found));
}

// The orders of an item of the status box (0 to 4). "超时订单" goes by the
// hours the settings file holds now, and by the clock: read it off the
// window's thread where it can be.
ListQuery StatusQuery(int index) {
  if (index == 4) return OverdueOrdersList(NowLocal(), OrderTimeoutHours());
  if (index > 0) return OrdersListOfStatus(kStatuses[index - 1]);
  return OrdersList();
}

void Tell(Controls& ui, const std::string& text) { ui.ShowMessage(kNoticeTitle, text, MessageButtons::Ok); }

bool RowidText(const std::string& text, int64_t& rowid) {
  if (text.empty()) return false;
  char* end = nullptr;
  rowid = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && rowid > 0;
}

const char* ActionName(ByHand action) { return action == ByHand::Complete ? "手动完成" : "手动退款"; }

std::string Question(ByHand action, const StoredOrder& order, const std::string& robot) {
  const OrderRow& r = order.row;
  std::string text = action == ByHand::Complete ? "确定要手动完成这个订单吗？" : "确定要给这个订单手动退款吗？";
  text += "\r\n邀请码：" + r.code + "\r\n商品：" + r.name + "\r\n用户：" + r.wxid;
  if (!r.nickname.empty()) text += "（" + r.nickname + "）";
  if (action == ByHand::Complete) {
    text += "\r\n订单将设为“已完成”";
    text += robot.empty() ? "。" : "，并给用户发送订单成功的通知。";
  } else {
    text += "\r\n订单将设为“已失败”，退还用户" + IntText(TextToInt(r.price)) + "积分";
    text += robot.empty() ? "。" : "，并给用户发送订单失败和退款的通知。";
  }
  if (robot.empty()) text += "\r\n注意：不知道该用哪个机器人通知用户（插件启用以来还没有机器人收到过消息），用户不会收到通知。";
  return text;
}

}  // namespace

bool OrdersPage::ListAll() {
  ListRead read = Read(OrdersList());
  const bool ok = read.ok;
  if (ok) {
    search_.clear();
    shownStatus_ = 0;
  }
  ShowListRead(ctx_.ui, ctl::kOrdersList, std::move(read));
  return ok;
}

void OrdersPage::Filter(int index) {
  if (index < 0 || index > 4) return;
  Controls& ui = ctx_.ui;
  // A statement that cannot run leaves the list as it is, and says why; the
  // status box then goes back to the item the list shows.
  ctx_.workers.Start([this, &ui, index] {
    ListRead read = Read(StatusQuery(index));
    ui.Post([this, &ui, index, read = std::move(read)]() mutable {
      if (!read.ok) {
        ui.SetComboIndex(ctl::kOrderStatusBox, shownStatus_);
      } else {
        search_.clear();
        shownStatus_ = index;
      }
      ShowListRead(ui, ctl::kOrdersList, std::move(read));
    });
  });
}

void OrdersPage::OnMenu(const std::string& item) {
  if (item == "查找订单") {
    Search();
  } else if (item == "显示全部") {
    // A list that could not be read is not all orders: the box stays.
    if (ListAll()) ctx_.ui.SetComboIndex(ctl::kOrderStatusBox, 0);
  }
}

// A search covers orders of every status; the status box says so, rather than
// keep naming a status the list no longer applies.
void OrdersPage::Search() {
  std::optional<std::string> typed =
      ctx_.ui.AskInput("查找订单", "请输入邀请码、微信id或昵称的一部分（英文字母不分大小写）：", "");
  if (!typed) return;
  const std::string part = TrimTypedText(*typed);
  ListRead read;
  bool more = false;
  read = part.empty() ? Read(OrdersList()) : Find(part, more);
  // A search that could not run has not looked: "not found" would be a false
  // answer, so the list and the status box stay as they were.
  if (!read.ok) {
    ShowListRead(ctx_.ui, ctl::kOrdersList, std::move(read));
    return;
  }
  search_ = part;
  shownStatus_ = 0;
  const bool none = read.rows.empty() && !part.empty();
  ctx_.ui.SetRows(ctl::kOrdersList, std::move(read.rows));
  ctx_.ui.SetComboIndex(ctl::kOrderStatusBox, 0);
  if (none) {
    ctx_.ui.ShowMessage(kNoticeTitle, "没有找到邀请码、微信id或昵称含有“" + part + "”的订单。", MessageButtons::Ok);
  }
  if (more) ctx_.ui.ShowMessage(kNoticeTitle, TooManyFound("订单"), MessageButtons::Ok);
}

ListRead OrdersPage::ReadShownOrders() const {
  if (!search_.empty()) {
    bool more = false;
    return Find(search_, more);
  }
  return Read(StatusQuery(shownStatus_));
}

std::string OrdersPage::SettleSelected(ByHand action) {
  Controls& ui = ctx_.ui;
  const int selected = ui.SelectedRow(ctl::kOrdersList);
  const std::optional<ListRow> row = SelectedListRow(ui, ctl::kOrdersList, col::orders::kCount);
  int64_t rowid = 0;
  if (!row || !RowidText(ui.RowKey(ctl::kOrdersList, selected), rowid)) {
    Tell(ui, "请选择要处理的订单。");
    return "";
  }
  const std::string& wxid = (*row)[col::orders::kWxid];
  const std::string& code = (*row)[col::orders::kCode];
  const std::string failure = std::string(ActionName(action)) + "失败，订单未改变：";

  // Read afresh: the list is only a snapshot, and the order may have ended since.
  StoredOrder order;
  std::string robot;
  Lookup found = Lookup::Missing;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    found = FindOrderById(rowid, order);
    if (found == Lookup::Found) {
      const Lookup robotFound = RobotForOrder(order, robot);
      if (robotFound == Lookup::Failed) found = robotFound;
    }
  }
  if (found == Lookup::Failed) {
    Tell(ui, "读取数据库失败，订单未处理：" + DbErrorOperatorText(found.failure));
    return "";
  }
  if (found == Lookup::Missing || order.row.wxid != wxid || order.row.code != code) {
    Tell(ui, "这个订单已不在数据库中，请刷新订单列表后再试。");
    return "";
  }
  if (order.row.status != kOrderInProgress) {
    Tell(ui, "这个订单的状态是“" + order.row.status + "”，只有进行中的订单可以" + ActionName(action) + "。");
    return "";
  }
  if (!ui.ShowMessage(kNoticeTitle, Question(action, order, robot), MessageButtons::OkCancel)) return "";

  SettledByHand done;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    // The notices use the reply texts as saved.
    LoadSettings();
    done = SettleByHand(rowid, wxid, code, action, GlobalSettings());
  }
  switch (done.kind) {
    case SettledByHand::Kind::Done:
      break;
    case SettledByHand::Kind::Gone:
      Tell(ui, "这个订单已不在数据库中，请刷新订单列表后再试。");
      return "";
    case SettledByHand::Kind::NotInProgress:
      Tell(ui, "这个订单的状态刚刚变为“" + done.order.row.status + "”，订单未改变。");
      return "";
    case SettledByHand::Kind::OverLimit:
      Tell(ui, "退款后该用户的积分将超过2147483647，订单未改变。");
      return "";
    case SettledByHand::Kind::Failed:
      Tell(ui, failure + DbErrorOperatorText(done.failure));
      return "";
  }
  // The list shows the new state, with the same row still selected.
  ShowListRead(ui, ctl::kOrdersList, ReadShownOrders());
  ui.SetSelectedRow(ctl::kOrdersList, selected);
  if (action == ByHand::Refund && !done.refunded)
    Tell(ui, "订单已设为“已失败”，但该用户已被删除，没有退还积分。");
  if (!done.told)
    Tell(ui, std::string("订单已设为“") + (action == ByHand::Complete ? "已完成" : "已失败") +
                 "”，但用户没有收到通知：不知道该用哪个机器人发送（插件启用以来还没有机器人收到过消息）。");
  return order.row.wxid;
}

}  // namespace quorvel
