/*
 * Keeps one directory text in a function-local static, handed out by reference or copied under
 * PluginLock().
 */
#include "platform/config_dir.h"

#include <mutex>

#include "platform/plugin_lock.h"

namespace quorvel {

std::string& ConfigDir() {
  static std::string dir;
  return dir;
}

std::string CurrentConfigDir() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  return ConfigDir();
}

}  // namespace quorvel
