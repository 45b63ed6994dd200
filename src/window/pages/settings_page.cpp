#include "window/pages/settings_page.h"

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "points/decimal_points.h"
#include "backups/backup.h"
#include "platform/config_dir.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/controls/reply_placeholders.h"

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

}  // namespace

void SettingsPage::Load() {
  std::vector<std::pair<const char*, std::string>> texts;
  std::vector<std::pair<const char*, bool>> checks;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    for (const Binding& b : kPlainTexts) texts.emplace_back(b.control, ReadSetting(b.key));
    for (const ReplyPlaceholders& r : ReplyPlaceholderTable())
      texts.emplace_back(r.control, DecodeLineBreaksForWindow(ReadSetting(r.key)));
    for (const Binding& b : kSwitches) checks.emplace_back(b.control, ReadSetting(b.key) == kOn);
    // A file from before the setting, or a value edited out of range, shows
    // the hours the shop goes by: a save then keeps them.
    texts.emplace_back(ctl::kOrderTimeoutBox, std::to_string(OrderTimeoutHours()));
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
  for (const ReplyPlaceholders& reply : ReplyPlaceholderTable()) {
    std::vector<std::string> words = UnknownPlaceholders(reply, ctx_.ui.Text(reply.control));
    if (!words.empty()) unknown.push_back({&reply, std::move(words)});
  }
  if (!unknown.empty() &&
      !ctx_.ui.ShowMessage(kNoticeTitle, UnknownPlaceholdersQuestion(unknown), MessageButtons::OkCancel))
    return;
  // The boxes are read here, on the window's thread; the worker only writes.
  std::vector<std::pair<std::string, std::string>> values;
  for (const Binding& b : kPlainTexts) values.emplace_back(b.key, FirstLine(ctx_.ui.Text(b.control)));
  for (const ReplyPlaceholders& r : ReplyPlaceholderTable())
    values.emplace_back(r.key, EncodeLineBreaks(ctx_.ui.Text(r.control)));
  for (const Binding& b : kSwitches) values.emplace_back(b.key, ctx_.ui.Checked(b.control) ? kOn : kOff);
  values.emplace_back(kOrderTimeoutKey, std::to_string(hours));
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui, values = std::move(values)] {
    // All keys or none: a save cut short would leave the shop half configured.
    std::string error;
    if (WriteSettings(values, error)) return;
    ui.Post([&ui, error] { ui.ShowMessage(kNoticeTitle, "保存失败，配置未更改：" + error, MessageButtons::Ok); });
  });
}

void FillDefaultSettings(Controls& ui) {
  for (const DefaultSetting& d : kDefaultSettings) {
    for (const Binding& b : kPlainTexts)
      if (std::string_view(b.key) == d.key) ui.SetText(b.control, d.value);
    for (const ReplyPlaceholders& r : ReplyPlaceholderTable())
      if (std::string_view(r.key) == d.key) ui.SetText(r.control, d.value);
    for (const Binding& b : kSwitches)
      if (std::string_view(b.key) == d.key) ui.SetChecked(b.control, std::string_view(d.value) == kOn);
    if (std::string_view(kOrderTimeoutKey) == d.key) ui.SetText(ctl::kOrderTimeoutBox, d.value);
  }
}

void SettingsPage::FillDefaults() { FillDefaultSettings(ctx_.ui); }

void SettingsPage::BackUpNow() {
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui] {
    const BackupResult result = BackupDatabase(PluginDb(), CurrentConfigDir(), NowLocal());
    const std::string text = result.written ? "备份完成，已写入：" + result.path : "备份失败：" + BackupFailureText(result);
    ui.Post([&ui, text] { ui.ShowMessage(kNoticeTitle, text, MessageButtons::Ok); });
  });
}

}  // namespace quorvel
