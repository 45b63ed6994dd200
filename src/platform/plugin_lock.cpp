/*
 * Hands out one process-wide lock, constructed on the first call.
 */
#include "platform/plugin_lock.h"

namespace quorvel {

std::recursive_mutex& PluginLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace quorvel
