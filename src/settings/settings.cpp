#include "settings/settings.h"

#include <algorithm>
#include <mutex>

#include "platform/config_dir.h"
#include "platform/files.h"
#include "platform/plugin_lock.h"
#include "settings/profile_file.h"
#include "settings/settings_encoding.h"
#include "text/gbk_text.h"
#include "text/text_rules.h"

namespace quorvel {

namespace {

const char kSection[] = "配置";
const char kLineBreakMarker[] = "【换行】";

std::function<void(const std::string&)>& SettingsLog() {
  static std::function<void(const std::string&)> log;
  return log;
}

void Log(const std::string& line) {
  if (SettingsLog()) SettingsLog()(line);
}

// The settings file as the INI primitives can read it.
struct PreparedFile {
  bool onDisk = true;  // the file, if there is one, is GBK
  std::string text;    // otherwise its converted text, to be read from memory
  std::string error;   // and why it could not be rewritten
};

// Converts a file an editor saved in another encoding to GBK, once. Runs
// before every read and write, under PluginLock(); a GBK file costs one read.
PreparedFile PrepareSettingsFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  PreparedFile prepared;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return prepared;  // missing (or unreadable): read as before
  const SettingsEncoding encoding = DetectSettingsEncoding(bytes);
  if (encoding == SettingsEncoding::Gbk) return prepared;
  std::vector<std::string> lossy;
  std::string gbk = SettingsTextToGbk(bytes, encoding, lossy);
  std::string lost;
  for (const std::string& key : lossy) lost += (lost.empty() ? "" : "、") + key;
  std::string error;
  // The original first: if the conversion is cut short, cfg.ini is still the
  // original and the next read converts it again.
  if (ReplaceFileContent(path + ".bak", bytes, &error) && ReplaceFileContent(path, gbk, &error)) {
    Log(std::string("插件例子消息 | 配置文件编码为") + SettingsEncodingName(encoding) + "，已转换为GBK：" + path +
        " 原文件已保存为：" + path + ".bak" +
        (lost.empty() ? "" : " GBK无法表示的字符已改为“?”，所在配置项：" + lost));
    return prepared;
  }
  prepared.onDisk = false;
  prepared.text = std::move(gbk);
  prepared.error = error;
  // Logged once per content, not at every read of an unwritable file.
  static size_t lastFailure = 0;
  const size_t failure = std::hash<std::string>()(path + '\0' + bytes + '\0' + error);
  if (failure != lastFailure) {
    lastFailure = failure;
    Log(std::string("插件例子消息 | 配置文件编码为") + SettingsEncodingName(encoding) + "，转换为GBK失败：" + path +
        " 原因：" + error + " 配置按转换后的内容读取，文件未改动" +
        (lost.empty() ? "" : " GBK无法表示的字符按“?”读取，所在配置项：" + lost));
  }
  return prepared;
}

std::string ReadPrepared(const PreparedFile& prepared, const std::string& path, const std::string& key) {
  return prepared.onDisk ? ReadProfileString(path, kSection, key) : ReadProfileStringFromText(prepared.text, kSection, key);
}

bool HasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

void SetSettingsLog(std::function<void(const std::string& line)> log) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SettingsLog() = std::move(log);
}

Settings& GlobalSettings() {
  static Settings settings;
  return settings;
}

std::string SettingsPath(const std::string& configDir) { return configDir + "cfg.ini"; }

std::string ReadSetting(const std::string& key) {
  const std::string path = SettingsPath(CurrentConfigDir());
  return ReadPrepared(PrepareSettingsFile(path), path, key);
}

bool WriteSetting(const std::string& key, const std::string& value) {
  // A line break would end the key's line and leave the rest as a line that
  // is no key: the text after it would be lost on the next read.
  if (HasLineBreak(value)) return false;
  const std::string path = SettingsPath(CurrentConfigDir());
  // A GBK key appended to a file in another encoding could not be read back.
  if (!PrepareSettingsFile(path).onDisk) return false;
  return WriteProfileString(path, kSection, key, value);
}

bool WriteSettings(const std::vector<std::pair<std::string, std::string>>& values, std::string& error) {
  for (const auto& [key, value] : values) {
    if (HasLineBreak(value)) {
      error = "配置项“" + key + "”含有换行";
      return false;
    }
  }
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const std::string path = SettingsPath(CurrentConfigDir());
  PreparedFile prepared = PrepareSettingsFile(path);
  if (!prepared.onDisk) {
    error = "配置文件不是GBK编码，且无法转换（" + prepared.error + "）";
    return false;
  }
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(path, content, &missing, &error) && !missing) return false;
  for (const auto& [key, value] : values) content = WriteProfileStringToText(content, kSection, key, value);
  return ReplaceFileContent(path, content, &error);
}

bool SwitchOn(const std::string& key) { return ReadSetting(key) == "真"; }

bool ParseOrderTimeoutHours(const std::string& text, int& hours) {
  const std::string folded = FoldFullWidth(text);
  const size_t first = folded.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const size_t last = folded.find_last_not_of(" \t");
  const std::string digits = folded.substr(first, last - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  int value = 0;
  // Held just above the range, so a long run of digits cannot overflow.
  for (char c : digits) value = std::min(value * 10 + (c - '0'), kMaxOrderTimeoutHours + 1);
  if (value < kMinOrderTimeoutHours || value > kMaxOrderTimeoutHours) return false;
  hours = value;
  return true;
}

int OrderTimeoutHours() {
  int hours = kDefaultOrderTimeoutHours;
  return ParseOrderTimeoutHours(ReadSetting(kOrderTimeoutKey), hours) ? hours : kDefaultOrderTimeoutHours;
}

void LoadSettings() {
  // The record is replaced under the lock, so no reader sees half a field.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const std::string path = SettingsPath(CurrentConfigDir());
  const PreparedFile prepared = PrepareSettingsFile(path);
  const auto read = [&](const char* key) { return ReadPrepared(prepared, path, key); };
  Settings& s = GlobalSettings();
  s.adminId = read("管理员id");
  s.pointsRatio = read("积分比例");
  s.cardShopUrl = read("发卡地址");
  s.groupKeyword = read("拉群关键词");
  s.groupId = read("拉群ID");
  s.replyNewFriend = DecodeLineBreaksForChat(read("自动回复_添加好友"));
  s.replyHelp = DecodeLineBreaksForChat(read("自动回复_帮助"));
  s.replyRecharge = DecodeLineBreaksForChat(read("自动回复_充值"));
  s.replyOrderStart = DecodeLineBreaksForChat(read("自动回复_订单开始"));
  s.replyOrderDone = DecodeLineBreaksForChat(read("自动回复_订单成功"));
  s.replyOrderFailed = DecodeLineBreaksForChat(read("自动回复_订单失败"));
}

std::string EncodeLineBreaks(const std::string& text) {
  // Pasted text may break lines with a lone LF or CR; each is a line break
  // the operator sees, so each is kept as one.
  std::string breaks;
  breaks.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      breaks += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      breaks += "\r\n";
    } else {
      breaks += text[i];
    }
  }
  return ReplaceAllCharacters(breaks, "\r\n", kLineBreakMarker);
}

std::string DecodeLineBreaksForWindow(const std::string& text) { return ReplaceAllCharacters(text, kLineBreakMarker, "\r\n"); }

// Chat replies break lines with a bare carriage return.
std::string DecodeLineBreaksForChat(const std::string& text) { return ReplaceAllCharacters(text, kLineBreakMarker, "\r"); }

namespace {

const char kGreetingText[] =
    "【我的id】查询当前用户wxid\r\n【你的id】获取当前机器人wxid\r\n【查询积分】查询当前积分\r\n【充值】获取当前充值方式\r\n"
    "【菜单】获取当前活动列表\r\n\r\n\r\n请尝试直接发送小程序或连接进行快速下单";

}  // namespace

const DefaultSetting kDefaultSettings[12] = {
    {"积分比例", "10"},
    {"拉群关键词", "拉群"},
    {"自动回复_添加好友", kGreetingText},
    {"自动回复_帮助", kGreetingText},
    {"自动回复_充值", "支持转账充值和卡密充值\r\n购卡地址：【发卡地址】\r\n如打不开请复制到浏览器打开"},
    {"自动回复_订单开始",
     "创建订单成功!\r\n\r\n邀请码：【邀请码】\r\n订单名称：【订单名称】\r\n使用积分：【使用积分】\r\n"
     "剩余积分：【剩余积分】\r\n请稍后留意订单信息！"},
    {"自动回复_订单成功", "您的订单已完成！\r\n\r\n订单名称：【订单名称】\r\n订单邀请码：【邀请码】"},
    {"自动回复_订单失败", "您的订单已失败！\r\n\r\n订单名称：【订单名称】\r\n订单邀请码：【邀请码】"},
    {"自动同意好友", "真"},
    {"自动收款", "真"},
    {kOrderTimeoutKey, "24"},
    {"通知管理员", "真"},
};

}  // namespace quorvel
