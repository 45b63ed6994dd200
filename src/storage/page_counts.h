#pragma once
// What a connection's page cache did since the last look: the pages it had to
// read from the file and the pages it wrote back. Counted by SQLite, they
// explain what a message costs as the file grows, where timings are noisy.
#include <cstdint>

namespace quorvel {

class SqliteDB;

struct PageCounts {
  int64_t read = 0;     // cache misses: pages read from the file
  int64_t written = 0;  // pages written to the file
};

// The counts since the previous call (or the open), starting again from zero;
// zeros without a connection. Use it under PluginLock().
PageCounts TakePageCounts(SqliteDB& db);

}  // namespace quorvel
