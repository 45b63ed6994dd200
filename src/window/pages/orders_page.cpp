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

const PageTable<OrdersPage>& OrdersTable() {
  static const PageTable<OrdersPage> table = {
      {},
      {{ctl::kOrderStatusBox, &OrdersPage::Filter}},
      {{"订单菜单",
        ctl::kOrdersList,
        {{"查找订单", &OrdersPage::Search},
         {"显示全部", &OrdersPage::ShowAll},
         {"手动完成", &OrdersPage::Complete},
         {"手动退款", &OrdersPage::Refund},
         {"经营统计", &OrdersPage::ShowStatistics}}}},
  };
  return table;
}

struct OrdersFound {
  ListRead read;
  bool more = false;
};

// What a worker found of the selected order before the question.
struct SelectedOrder {
  Lookup found = Lookup::Missing;
  StoredOrder order;
  std::string robot;
};

// What the settlement and the read of the list after it gave.
struct SettledAndListed {
  SettledByHand done;
  ListRead list;
};

}  // namespace

OrdersPage::OrdersPage(PageContext& context, PointsLedgerWindow& ledger, StatisticsWindow& statistics)
    : ctx_(context), ledger_(ledger), statistics_(statistics) {
  actions_ = BindActions(*this, OrdersTable());
}

PageLayout OrdersPage::Layout() {
  using K = ControlKind;
  return {"订单列表",
          {
              Keyed(LayoutList(ctl::kOrdersList, 4, 27, 914, 315,
                               {{"序号", 50},
                                {"微信id", 150},
                                {"微信昵称", 110},
                                {"订单名称", 100},
                                {"单价", 80},
                                {"邀请码", 130},
                                {"订单状态", 80},
                                {"订单创建时间", 190}})),
              LayoutControl("透明标签31", K::Label, "", "订单状态下拉选择", 719, 351),
              LayoutCombo(ctl::kOrderStatusBox, "", 828, 349, 88, 20,
                          {"全部订单", "进行中订单", "已完成订单", "已失败订单", "超时订单"}),
          },
          MenuSpecs(OrdersTable())};
}

void OrdersPage::Shown() { ListAll(false); }

void OrdersPage::ShowAll() { ListAll(true); }

void OrdersPage::ShowStatistics() { statistics_.Show(); }

void OrdersPage::Complete() { SettleSelected(ByHand::Complete); }

void OrdersPage::Refund() { SettleSelected(ByHand::Refund); }

void OrdersPage::ListAll(bool showAllInBox) {
  WorkThenShow(ctx_, [] { return Read(OrdersList()); },
               [this, showAllInBox](ListRead read) {
                 const bool ok = read.ok;
                 if (ok) {
                   search_.clear();
                   shownStatus_ = 0;
                 }
                 ShowListRead(ctx_.ui, ctl::kOrdersList, std::move(read));
                 // A list that could not be read is not all orders: the box stays.
                 if (ok && showAllInBox) ctx_.ui.SetComboIndex(ctl::kOrderStatusBox, 0);
               });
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

// A search covers orders of every status; the status box says so, rather than
// keep naming a status the list no longer applies.
void OrdersPage::Search() {
  std::optional<std::string> typed =
      ctx_.ui.AskInput("查找订单", "请输入邀请码、微信id或昵称的一部分（英文字母不分大小写）：", "");
  if (!typed) return;
  const std::string part = TrimTypedText(*typed);
  WorkThenShow(
      ctx_,
      [part] {
        OrdersFound found;
        found.read = part.empty() ? Read(OrdersList()) : Find(part, found.more);
        return found;
      },
      [this, part](OrdersFound found) {
        Controls& ui = ctx_.ui;
        // A search that could not run has not looked: "not found" would be a
        // false answer, so the list and the status box stay as they were.
        if (!found.read.ok) {
          ShowListRead(ui, ctl::kOrdersList, std::move(found.read));
          return;
        }
        search_ = part;
        shownStatus_ = 0;
        const bool none = found.read.rows.empty() && !part.empty();
        ui.SetRows(ctl::kOrdersList, std::move(found.read.rows));
        ui.SetComboIndex(ctl::kOrderStatusBox, 0);
        if (none) ui.ShowMessage(kNoticeTitle, "没有找到邀请码、微信id或昵称含有“" + part + "”的订单。", MessageButtons::Ok);
        if (found.more) ui.ShowMessage(kNoticeTitle, TooManyFound("订单"), MessageButtons::Ok);
      });
}

ListRead OrdersPage::ReadShownOrders(const std::string& search, int shownStatus) {
  if (!search.empty()) {
    bool more = false;
    return Find(search, more);
  }
  return Read(StatusQuery(shownStatus));
}

void OrdersPage::SettleSelected(ByHand action) {
  const int selected = ctx_.ui.SelectedRow(ctl::kOrdersList);
  const std::optional<ListRow> row = SelectedListRow(ctx_.ui, ctl::kOrdersList, col::orders::kCount);
  int64_t rowid = 0;
  if (!row || !RowidText(ctx_.ui.RowKey(ctl::kOrdersList, selected), rowid)) {
    Tell(ctx_.ui, "请选择要处理的订单。");
    return;
  }
  const std::string wxid = (*row)[col::orders::kWxid];
  const std::string code = (*row)[col::orders::kCode];

  // Read afresh: the list is only a snapshot, and the order may have ended since.
  WorkThenShow(
      ctx_,
      [rowid] {
        SelectedOrder s;
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        s.found = FindOrderById(rowid, s.order);
        if (s.found == Lookup::Found) {
          const Lookup robotFound = RobotForOrder(s.order, s.robot);
          if (robotFound == Lookup::Failed) s.found = robotFound;
        }
        return s;
      },
      [this, action, rowid, wxid, code, selected](SelectedOrder s) {
        Controls& ui = ctx_.ui;
        if (s.found == Lookup::Failed) {
          Tell(ui, "读取数据库失败，订单未处理：" + DbErrorOperatorText(s.found.failure));
          return;
        }
        // The rowid may hold another order now (codes are reused): only the
        // order the operator selected is asked about.
        if (s.found == Lookup::Missing || s.order.row.wxid != wxid || s.order.row.code != code) {
          Tell(ui, "这个订单已不在数据库中，请刷新订单列表后再试。");
          return;
        }
        if (s.order.row.status != kOrderInProgress) {
          Tell(ui, "这个订单的状态是“" + s.order.row.status + "”，只有进行中的订单可以" + ActionName(action) + "。");
          return;
        }
        if (!ui.ShowMessage(kNoticeTitle, Question(action, s.order, s.robot), MessageButtons::OkCancel)) return;
        Settle(action, rowid, wxid, code, selected);
      });
}

void OrdersPage::Settle(ByHand action, int64_t rowid, const std::string& wxid, const std::string& code, int selected) {
  WorkThenShow(
      ctx_,
      [action, rowid, wxid, code, search = search_, shownStatus = shownStatus_] {
        SettledAndListed settled;
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        // The notices use the reply texts as saved.
        LoadSettings();
        settled.done = SettleByHand(rowid, wxid, code, action, GlobalSettings());
        if (settled.done.kind == SettledByHand::Kind::Done) settled.list = ReadShownOrders(search, shownStatus);
        return settled;
      },
      [this, action, wxid, selected](SettledAndListed settled) {
        Controls& ui = ctx_.ui;
        const SettledByHand& done = settled.done;
        switch (done.kind) {
          case SettledByHand::Kind::Done:
            break;
          case SettledByHand::Kind::Gone:
            Tell(ui, "这个订单已不在数据库中，请刷新订单列表后再试。");
            return;
          case SettledByHand::Kind::NotInProgress:
            Tell(ui, "这个订单的状态刚刚变为“" + done.order.row.status + "”，订单未改变。");
            return;
          case SettledByHand::Kind::OverLimit:
            Tell(ui, "退款后该用户的积分将超过2147483647，订单未改变。");
            return;
          case SettledByHand::Kind::Failed:
            Tell(ui, std::string(ActionName(action)) + "失败，订单未改变：" + DbErrorOperatorText(done.failure));
            return;
        }
        // The list shows the new state, with the same row still selected.
        ShowListRead(ui, ctl::kOrdersList, std::move(settled.list));
        ui.SetSelectedRow(ctl::kOrdersList, selected);
        if (action == ByHand::Refund && !done.refunded)
          Tell(ui, "订单已设为“已失败”，但该用户已被删除，没有退还积分。");
        if (!done.told)
          Tell(ui, std::string("订单已设为“") + (action == ByHand::Complete ? "已完成" : "已失败") +
                       "”，但用户没有收到通知：不知道该用哪个机器人发送（插件启用以来还没有机器人收到过消息）。");
        ledger_.RefreshUser(wxid);
      });
}

}  // namespace quorvel
