#pragma once
#include <functional>
#include <string>

namespace quorvel {

// Words for a failure of PluginDb, taken at once where it failed (before the
// rollback replaces SQLite's reason); null: SQLite's own words.
using FailureWords = std::function<std::string()>;

}  // namespace quorvel
