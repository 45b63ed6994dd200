#pragma once
#include <string>

namespace quorvel {

// The configuration directory the host names at EventInit, where the database
// and the settings file live; file paths are the directory followed directly
// by a file name. The boundary sets it; guard with PluginLock().
std::string& ConfigDir();
// A copy taken under PluginLock(), for readers on any thread.
std::string CurrentConfigDir();

}  // namespace quorvel
