/*
 * Builds the plug-in's description from compiled-in constants and keeps the single process-wide
 * record of it.
 */
#include "host/plugin_info.h"

#include "host/version.h"

namespace quorvel {

namespace {
const unsigned char kCover[] = {
#include "host/cover_icon.inc"
};
}  // namespace

const std::vector<unsigned char>& CoverIcon() {
  // Built on the first call; later callers share this vector, while FillPluginInfo copies it into
  // the record.
  static const std::vector<unsigned char> cover(std::begin(kCover), std::end(kCover));
  return cover;
}

PluginInfo& GlobalPluginInfo() {
  static PluginInfo info;
  return info;
}

void FillPluginInfo(PluginInfo& info) {
  info.name = "Quorvel系列";
  info.author = "tovu";
  info.desc = "有问题可以联系作者tovu";
  info.version = kQuorvelVersion;
  info.cover = CoverIcon();
  info.menuTitle = "面板";
  info.developerKey = "540367215";
}

}  // namespace quorvel
