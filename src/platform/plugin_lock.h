#pragma once
#include <mutex>

namespace quorvel {

// Serialises all database and settings work of the plug-in: the host's event
// threads, the window's thread and its workers. Recursive, so a handler that
// holds it may call helpers that take it again. Never hold it while waiting on
// the window.
std::recursive_mutex& PluginLock();

}  // namespace quorvel
