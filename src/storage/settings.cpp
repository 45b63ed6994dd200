#include "storage/settings.h"

#include <mutex>

#include "storage/config_dir.h"
#include "storage/profile_file.h"
#include "storage/sqlite_db.h"
#include "text/gbk_text.h"

namespace quorvel {

namespace {

const char kSection[] = "配置";
const char kLineBreakMarker[] = "【换行】";

}  // namespace

Settings& GlobalSettings() {
  static Settings settings;
  return settings;
}

std::string SettingsPath(const std::string& configDir) { return configDir + "cfg.ini"; }

std::string ReadSetting(const std::string& key) {
  return ReadProfileString(SettingsPath(CurrentConfigDir()), kSection, key);
}

bool WriteSetting(const std::string& key, const std::string& value) {
  // A line break would end the key's line and leave the rest as a line that
  // is no key: the text after it would be lost on the next read.
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  return WriteProfileString(SettingsPath(CurrentConfigDir()), kSection, key, value);
}

bool SwitchOn(const std::string& key) { return ReadSetting(key) == "真"; }

void LoadSettings() {
  // The record is replaced under the lock, so no reader sees half a field.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  Settings& s = GlobalSettings();
  s.adminId = ReadSetting("管理员id");
  s.pointsRatio = ReadSetting("积分比例");
  s.cardShopUrl = ReadSetting("发卡地址");
  s.groupKeyword = ReadSetting("拉群关键词");
  s.groupId = ReadSetting("拉群ID");
  s.replyNewFriend = DecodeLineBreaksForChat(ReadSetting("自动回复_添加好友"));
  s.replyHelp = DecodeLineBreaksForChat(ReadSetting("自动回复_帮助"));
  s.replyRecharge = DecodeLineBreaksForChat(ReadSetting("自动回复_充值"));
  s.replyOrderStart = DecodeLineBreaksForChat(ReadSetting("自动回复_订单开始"));
  s.replyOrderDone = DecodeLineBreaksForChat(ReadSetting("自动回复_订单成功"));
  s.replyOrderFailed = DecodeLineBreaksForChat(ReadSetting("自动回复_订单失败"));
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

}  // namespace quorvel
