#include "window/pages/settings_page.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "notices/admin_notices.h"
#include "points/decimal_points.h"
#include "backups/automatic_backups.h"
#include "backups/backup.h"
#include "platform/config_dir.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"
#include "window/pages/reply_boxes.h"

namespace quorvel {
namespace {

struct Binding {
  const char* control;
  const char* key;
};

// In the order the keys are written.
const Binding kPlainTexts[] = {
    {ctl::kAdminIdBox, "管理员id"},   {ctl::kPointsRatioBox, "积分比例"}, {ctl::kCardShopAddressBox, "发卡地址"},
    {ctl::kGroupKeywordBox, "拉群关键词"}, {ctl::kGroupIdBox, "拉群ID"},
};
const Binding kSwitches[] = {
    {ctl::kAcceptFriendsCheck, "自动同意好友"},
    {ctl::kAutoCollectCheck, "自动收款"},
    {ctl::kGroupKeywordCheck, "关键词拉群"},
};

// A number of hours: shown as the shop uses it, saved only when in range.

const char kOn[] = "真";
const char kOff[] = "假";

// A one-line box keeps what comes before a pasted line break, as the system's
// own one-line edit does.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

constexpr int kReplyHintWidth = 200;  // the reply boxes' width
constexpr int kCaptionLineHeight = 16;

const PageTable<SettingsPage>& SettingsTable() {
  static const PageTable<SettingsPage> table = {
      {{ctl::kSaveSettingsButton, &SettingsPage::Save},
       {ctl::kLoadDefaultsButton, &SettingsPage::FillDefaults},
       {ctl::kBackUpNowButton, &SettingsPage::BackUpNow},
       {ctl::kRestoreBackupButton, &SettingsPage::OpenRestore}},
      {},
      {},
  };
  return table;
}

}  // namespace

SettingsPage::SettingsPage(PageContext& context, RestoreBackupWindow& restore) : ctx_(context), restore_(restore) { actions_ = BindActions(*this, SettingsTable()); }

// Places are the design's, except where a Chinese caption would run into the
// box beside it: there the box starts later or is narrower, or the caption
// starts earlier, so that no control overlaps another.
PageLayout SettingsPage::Layout() {
  using K = ControlKind;
  const std::string g = "分组框5";
  std::vector<ControlSpec> controls = {
      LayoutControl(g, K::GroupBox, "", "自动回复设置", 12, 34, 640, 360),
      LayoutControl("透明标签23", K::Label, g, "添加好友回复：", 13, 23),
      LayoutControl(ctl::kGreetingReplyBox, K::MultiLineEdit, g, "", 8, 42, 200, 108),
      LayoutControl("透明标签20", K::Label, g, "帮助回复：", 222, 23),
      LayoutControl(ctl::kHelpReplyBox, K::MultiLineEdit, g, "", 217, 42, 200, 108),
      LayoutControl("透明标签19", K::Label, g, "充值回复：", 430, 23),
      LayoutControl(ctl::kTopUpReplyBox, K::MultiLineEdit, g, "", 426, 42, 200, 108),
      LayoutControl("透明标签24", K::Label, g, "订单开始回复：", 13, 189),
      LayoutControl(ctl::kOrderStartReplyBox, K::MultiLineEdit, g, "", 8, 208, 200, 108),
      LayoutControl("透明标签26", K::Label, g, "订单成功回复：", 222, 189),
      LayoutControl(ctl::kOrderSuccessReplyBox, K::MultiLineEdit, g, "", 217, 208, 200, 108),
      LayoutControl("透明标签25", K::Label, g, "订单失败回复：", 431, 189),
      LayoutControl(ctl::kOrderFailureReplyBox, K::MultiLineEdit, g, "", 426, 208, 200, 108),
      // The right column's rows closer than the design's, to make room for
      // the notices' switch and its help, the save's result and 恢复备份.
      LayoutControl("透明标签14", K::Label, "", "积分比例：1元 =", 665, 51),
      LayoutControl(ctl::kPointsRatioBox, K::Edit, "", "", 761, 48, 56, 25),
      LayoutControl("透明标签15", K::Label, "", "积分", 828, 51),
      LayoutControl("透明标签16", K::Label, "", "发卡地址：", 665, 82),
      LayoutControl(ctl::kCardShopAddressBox, K::Edit, "", "", 730, 79, 170, 25),
      LayoutControl("透明标签12", K::Label, "", "管理员ID：", 665, 113),
      LayoutControl(ctl::kAdminIdBox, K::Edit, "", "", 730, 110, 170, 25),
      LayoutControl("透明标签27", K::Label, "", "拉群关键词：", 665, 144),
      LayoutControl(ctl::kGroupKeywordBox, K::Edit, "", "", 742, 141, 156, 25),
      LayoutControl("透明标签28", K::Label, "", "指定拉群ID：", 665, 175),
      LayoutControl(ctl::kGroupIdBox, K::Edit, "", "", 742, 172, 156, 25),
      LayoutControl("透明标签29", K::Label, "", "发送“本群ID”即可获取拉群ID", 706, 202),
      LayoutControl(ctl::kAutoCollectCheck, K::CheckBox, "", "是否自动收款", 681, 222, 95, 20),
      LayoutControl(ctl::kAcceptFriendsCheck, K::CheckBox, "", "自动同意好友", 787, 222, 95, 20),
      LayoutControl(ctl::kGroupKeywordCheck, K::CheckBox, "", "关键词拉群", 681, 246, 95, 20),
      LayoutControl(ctl::kNotifyAdminCheck, K::CheckBox, "", "通知管理员", 787, 246, 95, 20),
      LayoutControl("透明标签_通知管理员说明", K::Label, "", "失败退款、超时订单、数据库或\r\n备份出错时，由机器人私聊管理员id",
                    681, 270, 224, 2 * kCaptionLineHeight),
      LayoutControl(ctl::kLoadDefaultsButton, K::Button, "", "载入默认配置", 680, 306, 80, 26),
      LayoutControl(ctl::kSaveSettingsButton, K::Button, "", "保存配置", 797, 306, 80, 26),
      // Under 保存配置: "已保存" and the time, once a save went through.
      LayoutControl(ctl::kSaveResultLabel, K::Label, "", "", 797, 335, 108, kCaptionLineHeight),
      LayoutControl(ctl::kRestoreBackupButton, K::Button, "", "恢复备份", 680, 358, 80, 26),
      LayoutControl(ctl::kBackUpNowButton, K::Button, "", "立即备份", 797, 358, 80, 26),
      LayoutControl("透明标签_订单超时小时", K::Label, "", "订单超时（小时）：", 680, 395),
      LayoutControl(ctl::kOrderTimeoutBox, K::Edit, "", "", 797, 392, 80, 22),
      LayoutControl("透明标签30", K::Label, "", "", 24, 400, 620, 16),
  };
  // Under each reply box, in two lines of its width, what the text may hold.
  for (const ReplyBox& reply : ReplyBoxes()) {
    auto box = std::find_if(controls.begin(), controls.end(), [&](const ControlSpec& c) { return c.name == reply.box; });
    if (box == controls.end()) continue;
    controls.push_back(LayoutControl(reply.hint, K::Label, g, ReplyHintCaption(reply.reply, kReplyHintWidth), box->x,
                                     box->y + box->height + 3, kReplyHintWidth, 2 * kCaptionLineHeight));
  }
  return {"基础配置", std::move(controls), MenuSpecs(SettingsTable())};
}

void SettingsPage::Load() {
  std::vector<std::pair<const char*, std::string>> texts;
  std::vector<std::pair<const char*, bool>> checks;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    for (const Binding& b : kPlainTexts) texts.emplace_back(b.control, ReadSetting(b.key));
    for (const ReplyBox& r : ReplyBoxes())
      texts.emplace_back(r.box, DecodeLineBreaksForWindow(ReadSetting(r.reply.key)));
    for (const Binding& b : kSwitches) checks.emplace_back(b.control, ReadSetting(b.key) == kOn);
    // A file from before the setting, or a value edited out of range, shows
    // the hours the shop goes by: a save then keeps them.
    texts.emplace_back(ctl::kOrderTimeoutBox, std::to_string(OrderTimeoutHours()));
    // A file from before the switch sends notices.
    checks.emplace_back(ctl::kNotifyAdminCheck, ReadSetting(kAdminNoticesKey) != kOff);
  }
  for (auto& [control, text] : texts) ctx_.ui.SetText(control, text);
  for (auto& [control, on] : checks) ctx_.ui.SetChecked(control, on);
}

void SettingsPage::Save() {
  // Read as a transfer reads it: a ratio it cannot use leaves every transfer
  // unpaid.
  if (!IsPositiveDecimal(FirstLine(ctx_.ui.Text(ctl::kPointsRatioBox)))) {
    ctx_.ui.ShowMessage(kNoticeTitle, "积分比例须为大于0的数字（可以有小数），例如10或0.5。", MessageButtons::Ok);
    return;
  }
  int hours = 0;
  if (!ParseOrderTimeoutHours(ctx_.ui.Text(ctl::kOrderTimeoutBox), hours)) {
    ctx_.ui.ShowMessage(kNoticeTitle, "订单超时小时须为1到720之间的整数。", MessageButtons::Ok);
    return;
  }
  // A mistyped placeholder would reach users as typed.
  std::vector<UnknownInReply> unknown;
  for (const ReplyBox& r : ReplyBoxes()) {
    std::vector<std::string> words = UnknownPlaceholdersInBox(r.reply, ctx_.ui.Text(r.box));
    if (!words.empty()) unknown.push_back({&r.reply, std::move(words)});
  }
  if (!unknown.empty() &&
      !ctx_.ui.ShowMessage(kNoticeTitle, UnknownPlaceholdersQuestion(unknown), MessageButtons::OkCancel))
    return;
  // The boxes are read here, on the window's thread; the worker only writes.
  std::vector<std::pair<std::string, std::string>> values;
  for (const Binding& b : kPlainTexts) values.emplace_back(b.key, FirstLine(ctx_.ui.Text(b.control)));
  for (const ReplyBox& r : ReplyBoxes()) values.emplace_back(r.reply.key, EncodeLineBreaks(ctx_.ui.Text(r.box)));
  for (const Binding& b : kSwitches) values.emplace_back(b.key, ctx_.ui.Checked(b.control) ? kOn : kOff);
  values.emplace_back(kOrderTimeoutKey, std::to_string(hours));
  values.emplace_back(kAdminNoticesKey, ctx_.ui.Checked(ctl::kNotifyAdminCheck) ? kOn : kOff);
  Controls& ui = ctx_.ui;
  // The result of an earlier save no longer speaks for this one.
  ui.SetText(ctl::kSaveResultLabel, "");
  ctx_.workers.Start([&ui, values = std::move(values)] {
    // All keys or none: a save cut short would leave the shop half configured.
    std::string error;
    if (WriteSettings(values, error)) {
      const LocalDateTime now = NowLocal();
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
      ui.Post([&ui, saved = std::string("已保存 ") + time] { ui.SetText(ctl::kSaveResultLabel, saved); });
      return;
    }
    ui.Post([&ui, error] { ui.ShowMessage(kNoticeTitle, "保存失败，配置未更改：" + error, MessageButtons::Ok); });
  });
}

void FillDefaultSettings(Controls& ui) {
  for (const DefaultSetting& d : kDefaultSettings) {
    for (const Binding& b : kPlainTexts)
      if (std::string_view(b.key) == d.key) ui.SetText(b.control, d.value);
    for (const ReplyBox& r : ReplyBoxes())
      if (std::string_view(r.reply.key) == d.key) ui.SetText(r.box, d.value);
    for (const Binding& b : kSwitches)
      if (std::string_view(b.key) == d.key) ui.SetChecked(b.control, std::string_view(d.value) == kOn);
    if (std::string_view(kOrderTimeoutKey) == d.key) ui.SetText(ctl::kOrderTimeoutBox, d.value);
    if (std::string_view(kAdminNoticesKey) == d.key) ui.SetChecked(ctl::kNotifyAdminCheck, std::string_view(d.value) == kOn);
  }
}

void SettingsPage::FillDefaults() { FillDefaultSettings(ctx_.ui); }

void SettingsPage::BackUpNow() {
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui] {
    // A copy the plug-in began by itself (at enable, on a new day) is
    // finished first: the copies of a day take their names in the order they
    // were asked for.
    JoinAutomaticBackup();
    const BackupResult result = BackupDatabase(PluginDb(), CurrentConfigDir(), NowLocal());
    const std::string text = result.written ? "备份完成，已写入：" + result.path : "备份失败：" + BackupFailureText(result);
    ui.Post([&ui, text] { ui.ShowMessage(kNoticeTitle, text, MessageButtons::Ok); });
  });
}

void SettingsPage::OpenRestore() { restore_.Show(); }

}  // namespace quorvel
