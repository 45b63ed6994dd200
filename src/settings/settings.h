#pragma once
// The settings file "cfg.ini" (section 配置) and the in-memory Settings record.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// The eleven text settings; the three switches are read from the file at each use.
struct Settings {
  std::string adminId;           // 管理员id
  std::string pointsRatio;       // 积分比例
  std::string cardShopUrl;       // 发卡地址
  std::string groupKeyword;      // 拉群关键词
  std::string groupId;           // 拉群ID
  std::string replyNewFriend;    // 自动回复_添加好友
  std::string replyHelp;         // 自动回复_帮助
  std::string replyRecharge;     // 自动回复_充值
  std::string replyOrderStart;   // 自动回复_订单开始
  std::string replyOrderDone;    // 自动回复_订单成功
  std::string replyOrderFailed;  // 自动回复_订单失败
};

// The process-wide record (guard it with PluginLock()).
Settings& GlobalSettings();

// configDir + "cfg.ini".
std::string SettingsPath(const std::string& configDir);

// Where the settings file's own log lines go (the boundary hands them to the
// host's log); nowhere until set. Called with PluginLock() held.
void SetSettingsLog(std::function<void(const std::string& line)> log);

// Every read and write below first makes sure the file is GBK: a file an
// editor saved as UTF-8 (with or without a mark) or UTF-16 is converted once,
// its original kept byte for byte as cfg.ini.bak, and one line logged. A file
// that cannot be rewritten is read from its converted text, and not written.

// One key of section 配置, read afresh from the file in ConfigDir().
std::string ReadSetting(const std::string& key);
// False, and nothing written, for a value holding CR or LF: a value is one line.
bool WriteSetting(const std::string& key, const std::string& value);
// Writes all the keys at once: the file takes its new content in one step, or
// keeps the old one whole. False with the reason (GBK) when nothing was written.
bool WriteSettings(const std::vector<std::pair<std::string, std::string>>& values, std::string& error);
// A switch is on exactly when its stored value is "真".
bool SwitchOn(const std::string& key);

// The shop's default settings, which "载入默认配置" puts into the settings
// page's boxes, by key in the order the keys are written: texts as typed (CR
// LF line breaks), switches as "真". Keys not listed have no default.
struct DefaultSetting {
  const char* key;
  const char* value;
};
extern const DefaultSetting kDefaultSettings[12];

// "订单超时小时": hours an order may stay in progress before the orders page
// and the log call it overdue.
inline constexpr char kOrderTimeoutKey[] = "订单超时小时";
inline constexpr int kDefaultOrderTimeoutHours = 24;
inline constexpr int kMinOrderTimeoutHours = 1;
inline constexpr int kMaxOrderTimeoutHours = 720;
// A whole number from 1 to 720: digits, full-width ones too, with blanks
// around them at most. False for anything else.
bool ParseOrderTimeoutHours(const std::string& text, int& hours);
// The stored hours, read afresh; 24 when the key is missing or holds no such
// number.
int OrderTimeoutHours();

// Reads the eleven text keys into GlobalSettings(); the six reply texts get
// every "【换行】" turned into a bare CR.
void LoadSettings();

// Line-break encodings: CR LF, and a lone CR or LF, → "【换行】" on save; "【换行】" → CR LF for the
// settings tab, → CR for chat replies.
std::string EncodeLineBreaks(const std::string& text);
std::string DecodeLineBreaksForWindow(const std::string& text);
std::string DecodeLineBreaksForChat(const std::string& text);

}  // namespace quorvel
