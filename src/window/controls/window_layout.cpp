#include "window/controls/window_layout.h"

#include <algorithm>

#include "host/version.h"
#include "text/gbk_text.h"
#include "window/controls/control_names.h"
#include "window/controls/reply_placeholders.h"

namespace quorvel {
namespace {

using K = ControlKind;

constexpr int kReplyHintWidth = 200;  // the reply boxes' width
constexpr int kCaptionLineHeight = 16;

ControlSpec Control(std::string name, ControlKind kind, int page, std::string parent, std::string caption, int x,
                    int y, int width = 0, int height = 0) {
  ControlSpec c;
  c.name = std::move(name);
  c.kind = kind;
  c.page = page;
  c.parent = std::move(parent);
  c.caption = std::move(caption);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

ControlSpec ListControl(std::string name, int page, int x, int y, int width, int height,
                        std::vector<ListColumnSpec> columns) {
  ControlSpec c = Control(std::move(name), K::List, page, "", "", x, y, width, height);
  c.columns = std::move(columns);
  return c;
}

ControlSpec Keyed(ControlSpec list) {
  list.keyed = true;
  return list;
}

ControlSpec Combo(std::string name, int page, std::string parent, int x, int y, int width, int height,
                  std::vector<std::string> items) {
  ControlSpec c = Control(std::move(name), K::ComboBox, page, std::move(parent), "", x, y, width, height);
  c.items = std::move(items);
  c.selected = 0;
  return c;
}

// Places are the design's, except where a Chinese caption would run into the
// box beside it: there the box starts later or is narrower, or the caption
// starts earlier, so that no control overlaps another.
std::vector<ControlSpec> SettingsPageControls() {
  const std::string g = "分组框5";
  std::vector<ControlSpec> controls = {
      Control(g, K::GroupBox, 0, "", "自动回复设置", 12, 34, 640, 360),
      Control("透明标签23", K::Label, 0, g, "添加好友回复：", 13, 23),
      Control(ctl::kGreetingReplyBox, K::MultiLineEdit, 0, g, "", 8, 42, 200, 108),
      Control("透明标签20", K::Label, 0, g, "帮助回复：", 222, 23),
      Control(ctl::kHelpReplyBox, K::MultiLineEdit, 0, g, "", 217, 42, 200, 108),
      Control("透明标签19", K::Label, 0, g, "充值回复：", 430, 23),
      Control(ctl::kTopUpReplyBox, K::MultiLineEdit, 0, g, "", 426, 42, 200, 108),
      Control("透明标签24", K::Label, 0, g, "订单开始回复：", 13, 189),
      Control(ctl::kOrderStartReplyBox, K::MultiLineEdit, 0, g, "", 8, 208, 200, 108),
      Control("透明标签26", K::Label, 0, g, "订单成功回复：", 222, 189),
      Control(ctl::kOrderSuccessReplyBox, K::MultiLineEdit, 0, g, "", 217, 208, 200, 108),
      Control("透明标签25", K::Label, 0, g, "订单失败回复：", 431, 189),
      Control(ctl::kOrderFailureReplyBox, K::MultiLineEdit, 0, g, "", 426, 208, 200, 108),
      Control("透明标签14", K::Label, 0, "", "积分比例：1元 =", 665, 51),
      Control(ctl::kPointsRatioBox, K::Edit, 0, "", "", 761, 48, 56, 25),
      Control("透明标签15", K::Label, 0, "", "积分", 828, 51),
      Control("透明标签16", K::Label, 0, "", "发卡地址：", 665, 89),
      Control(ctl::kCardShopAddressBox, K::Edit, 0, "", "", 730, 86, 170, 25),
      Control("透明标签12", K::Label, 0, "", "管理员ID：", 665, 124),
      Control(ctl::kAdminIdBox, K::Edit, 0, "", "", 730, 121, 170, 25),
      Control("透明标签27", K::Label, 0, "", "拉群关键词：", 665, 160),
      Control(ctl::kGroupKeywordBox, K::Edit, 0, "", "", 742, 155, 156, 25),
      Control("透明标签28", K::Label, 0, "", "指定拉群ID：", 665, 195),
      Control(ctl::kGroupIdBox, K::Edit, 0, "", "", 742, 192, 156, 25),
      Control("透明标签29", K::Label, 0, "", "发送“本群ID”即可获取拉群ID", 706, 225),
      Control(ctl::kAutoCollectCheck, K::CheckBox, 0, "", "是否自动收款", 681, 254, 95, 20),
      Control(ctl::kAcceptFriendsCheck, K::CheckBox, 0, "", "自动同意好友", 787, 254, 95, 20),
      Control(ctl::kGroupKeywordCheck, K::CheckBox, 0, "", "关键词拉群", 681, 282, 95, 20),
      Control(ctl::kLoadDefaultsButton, K::Button, 0, "", "载入默认配置", 680, 312, 80, 28),
      Control(ctl::kSaveSettingsButton, K::Button, 0, "", "保存配置", 797, 312, 80, 28),
      Control(ctl::kBackUpNowButton, K::Button, 0, "", "立即备份", 797, 352, 80, 28),
      Control("透明标签_订单超时小时", K::Label, 0, "", "订单超时（小时）：", 680, 395),
      Control(ctl::kOrderTimeoutBox, K::Edit, 0, "", "", 797, 392, 80, 22),
      Control("透明标签30", K::Label, 0, "", "", 24, 400, 620, 16),
  };
  // Under each reply box, in two lines of its width, what the text may hold.
  for (const ReplyPlaceholders& reply : ReplyPlaceholderTable()) {
    auto box = std::find_if(controls.begin(), controls.end(), [&](const ControlSpec& c) { return c.name == reply.control; });
    if (box == controls.end()) continue;
    ControlSpec hint = Control(reply.hint, K::Label, 0, g, ReplyHintCaption(reply, kReplyHintWidth), box->x,
                               box->y + box->height + 3, kReplyHintWidth, 2 * kCaptionLineHeight);
    controls.push_back(std::move(hint));
  }
  return controls;
}

std::vector<ControlSpec> UsersPageControls() {
  return {
      ListControl(ctl::kUsersList, 1, 4, 27, 914, 395,
                  {{"序号", 50}, {"微信id", 180}, {"微信昵称", 130}, {"用户积分", 80}, {"用户状态", 80}, {"备注", 130}}),
  };
}

std::vector<ControlSpec> ProductsPageControls() {
  const std::string g = "分组框3";
  return {
      ListControl(ctl::kProductsList, 2, 4, 27, 914, 315,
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
      Control("透明标签18", K::Label, 2, "",
              "商品ID不要重复       商品ID不要重复           商品ID不要重复", 412, 1, 391, 16),
      Control(g, K::GroupBox, 2, "", "商品设置", 4, 344, 914, 80),
      Control("透明标签3", K::Label, 2, g, "商 品 ID：", 20, 20),
      Control(ctl::kProductIdBox, K::Edit, 2, g, "", 83, 18, 80, 22),
      Control("透明标签4", K::Label, 2, g, "商品名称：", 167, 20),
      Control(ctl::kProductNameBox, K::Edit, 2, g, "", 231, 18, 80, 22),
      Control("透明标签5", K::Label, 2, g, "商品价格：", 315, 20),
      Control(ctl::kProductPriceBox, K::Edit, 2, g, "", 379, 18, 80, 22),
      Control("透明标签6", K::Label, 2, g, "程序标识：", 463, 20),
      Control(ctl::kMiniProgramMarkBox, K::Edit, 2, g, "", 529, 19, 80, 22),
      Control("透明标签13", K::Label, 2, g, "邀请码参数：", 613, 20),
      Control(ctl::kCodeParameterBox, K::Edit, 2, g, "", 691, 19, 125, 22),
      Control("透明标签7", K::Label, 2, g, "成功标识：", 20, 54),
      Control(ctl::kSuccessMarkBox, K::Edit, 2, g, "", 83, 51, 80, 22),
      Control("透明标签17", K::Label, 2, g, "失败标识：", 167, 54),
      Control(ctl::kFailureMarkBox, K::Edit, 2, g, "", 231, 51, 80, 22),
      Control("透明标签8", K::Label, 2, g, "邀请码左：", 315, 54),
      Control(ctl::kCodeLeftBox, K::Edit, 2, g, "", 379, 51, 80, 22),
      Control("透明标签9", K::Label, 2, g, "邀请码右：", 463, 54),
      Control(ctl::kCodeRightBox, K::Edit, 2, g, "", 529, 51, 80, 22),
      Control("透明标签10", K::Label, 2, g, "对接wxid：", 613, 54),
      Control(ctl::kFulfilmentWxidBox, K::Edit, 2, g, "", 680, 51, 136, 22),
      Control(ctl::kAddProductButton, K::Button, 2, g, "添加商品", 832, 33, 76, 28),
  };
}

std::vector<ControlSpec> CardKeysPageControls() {
  const std::string gen = "分组框1";
  const std::string query = "分组框2";
  return {
      ListControl(ctl::kCardKeysList, 3, 4, 27, 914, 315,
                  {{"序号", 50}, {"卡密", 150}, {"面额", 80}, {"状态", 60}, {"微信id", 180}, {"微信昵称", 130}}),
      Control(gen, K::GroupBox, 3, "", "生成卡密", 4, 344, 456, 80),
      Control("透明标签21", K::Label, 3, gen, "面额：", 101, 36),
      Control(ctl::kCardKeyFaceValueBox, K::Edit, 3, gen, "100", 141, 34, 40, 22),
      Control("透明标签22", K::Label, 3, gen, "数量：", 185, 36),
      Control(ctl::kCardKeyCountBox, K::Edit, 3, gen, "1", 225, 34, 40, 22),
      Control(ctl::kGenerateCardKeysButton, K::Button, 3, gen, "生成卡密", 282, 30, 60, 28),
      Control(query, K::GroupBox, 3, "", "查询卡密", 468, 344, 450, 80),
      Control("透明标签1", K::Label, 3, query, "条件：", 85, 33),
      Combo(ctl::kCardKeyStatusBox, 3, query, 123, 31, 63, 22, {"全部", "已使用", "未使用"}),
      Control("透明标签2", K::Label, 3, query, "面额：", 190, 33),
      Control(ctl::kCardKeyQueryFaceValueBox, K::Edit, 3, query, "0", 230, 31, 40, 22),
      Control(ctl::kQueryCardKeysButton, K::Button, 3, query, "查询卡密", 284, 27, 60, 28),
      Control("透明标签11", K::Label, 3, query, "如需查询所有卡密，面额填“0”", 128, 62),
  };
}

std::vector<ControlSpec> OrdersPageControls() {
  return {
      Keyed(ListControl(ctl::kOrdersList, 4, 4, 27, 914, 315,
                        {{"序号", 50},
                         {"微信id", 150},
                         {"微信昵称", 110},
                         {"订单名称", 100},
                         {"单价", 80},
                         {"邀请码", 130},
                         {"订单状态", 80},
                         {"订单创建时间", 190}})),
      Control("透明标签31", K::Label, 4, "", "订单状态下拉选择", 719, 351),
      Combo(ctl::kOrderStatusBox, 4, "", 828, 349, 88, 20, {"全部订单", "进行中订单", "已完成订单", "已失败订单", "超时订单"}),
  };
}

WindowLayout BuildLayout() {
  WindowLayout w;
  w.title = std::string("tovu转单插件 V") + kQuorvelVersion;
  w.x = 50;
  w.y = 50;
  w.width = 935;
  w.height = 471;
  w.tabName = "高级选择夹2";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 922;
  w.tabHeight = 428;
  w.pageCaptions = {"基础配置", "用户信息", "商品信息", "卡密信息", "订单列表"};
  for (auto page : {SettingsPageControls(), UsersPageControls(), ProductsPageControls(), CardKeysPageControls(),
                    OrdersPageControls()})
    w.controls.insert(w.controls.end(), page.begin(), page.end());
  w.menus = {
      {"用户菜单",
       ctl::kUsersList,
       {{"刷新用户", {}}, {"删除用户", {}}, {"积分明细", {}}, {"调整积分", {}}, {"查找用户", {}}}},
      {"商品菜单",
       ctl::kProductsList,
       {{"开启/关闭", {}}, {"一键配置", {}}, {"复制配置", {}}, {"刷新商品", {}}, {"删除商品", {}}}},
      {"卡密菜单",
       ctl::kCardKeysList,
       {{"刷新卡密", {}},
        {"复制卡密", {}},
        {"删除操作", {{"删除已使用", {}}, {"删除未使用", {}}}},
        {"导出操作", {{"导出已使用", {}}, {"导出未使用", {}}}}}},
      {"订单菜单", ctl::kOrdersList,
       {{"查找订单", {}}, {"显示全部", {}}, {"手动完成", {}}, {"手动退款", {}}, {"经营统计", {}}}},
  };
  return w;
}

// One page: whose ledger it is, and its rows newest first.
WindowLayout BuildPointsLedgerLayout() {
  WindowLayout w;
  w.title = "积分明细";
  w.x = 90;
  w.y = 90;
  w.width = 660;
  w.height = 440;
  w.tabName = "选择夹_积分明细";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 644;
  w.tabHeight = 396;
  w.pageCaptions = {"积分明细"};
  w.controls = {
      Control(ctl::kLedgerUserLabel, K::Label, 0, "", "", 8, 30, 620, 18),
      ListControl(ctl::kLedgerList, 0, 4, 52, 634, 338,
                  {{"序号", 50}, {"时间", 160}, {"类型", 80}, {"变动", 90}, {"余额", 100}, {"关联", 150}}),
  };
  return w;
}

// One page: the figures of four periods, what the users hold, and the last
// 30 days' transfer income as bars.
WindowLayout BuildStatisticsLayout() {
  WindowLayout w;
  w.title = "经营统计";
  w.x = 110;
  w.y = 70;
  w.width = 760;
  w.height = 500;
  w.tabName = "选择夹_经营统计";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 744;
  w.tabHeight = 456;
  w.pageCaptions = {"经营统计"};
  w.controls = {
      ListControl(ctl::kFiguresList, 0, 4, 27, 736, 112,
                  {{"时段", 60},
                   {"转账收入", 90},
                   {"卡密积分", 80},
                   {"订单数", 66},
                   {"已完成", 66},
                   {"已失败", 66},
                   {"进行中", 66},
                   {"扣除积分", 90},
                   {"退还积分", 90}}),
      Control(ctl::kPointsHeldLabel, K::Label, 0, "", "", 8, 146, 720, 18),
      Control("透明标签_近30日转账收入", K::Label, 0, "", "近30日转账收入（元）", 8, 172),
      Control(ctl::kIncomeChart, K::BarChart, 0, "", "", 4, 192, 736, 258),
  };
  return w;
}

bool HasAction(const std::vector<MenuItemSpec>& items, const std::string& item) {
  for (const MenuItemSpec& i : items) {
    if (i.items.empty() ? i.text == item : HasAction(i.items, item)) return true;
  }
  return false;
}

}  // namespace

const ControlSpec* WindowLayout::Find(const std::string& name) const {
  for (const ControlSpec& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

const MenuSpec* WindowLayout::MenuOf(const std::string& list) const {
  for (const MenuSpec& m : menus)
    if (m.list == list) return &m;
  return nullptr;
}

const WindowLayout& ManagementWindowLayout() {
  static const WindowLayout layout = BuildLayout();
  return layout;
}

const WindowLayout& PointsLedgerWindowLayout() {
  static const WindowLayout layout = BuildPointsLedgerLayout();
  return layout;
}

const WindowLayout& StatisticsWindowLayout() {
  static const WindowLayout layout = BuildStatisticsLayout();
  return layout;
}

bool MenuHasAction(const MenuSpec& menu, const std::string& item) { return HasAction(menu.items, item); }

LayoutBox CaptionBound(const std::string& caption) {
  LayoutBox box;
  box.height = kCaptionLineHeight;
  for (size_t i = 0; i < caption.size(); i += GbkCharLength(caption, i))
    box.width += GbkCharLength(caption, i) == 2 ? 12 : caption[i] == ' ' ? 4 : 7;
  return box;
}

LayoutBox PageBox(const WindowLayout& layout, const ControlSpec& control) {
  LayoutBox box{control.x, control.y, control.width, control.height};
  if (control.kind == ControlKind::Label && box.width == 0 && box.height == 0) {
    LayoutBox caption = CaptionBound(control.caption);
    box.width = caption.width;
    box.height = caption.height;
  }
  if (!control.parent.empty()) {
    if (const ControlSpec* group = layout.Find(control.parent)) {
      box.x += group->x;
      box.y += group->y;
    }
  }
  return box;
}

}  // namespace quorvel
