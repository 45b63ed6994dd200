#pragma once
// A list's rows as texts, and rows a list does not hold itself (see
// list_snapshot.h): the window shows them, storage can read them.
#include <cstddef>
#include <string>
#include <vector>

namespace quorvel {

using ListRow = std::vector<std::string>;
using ListRows = std::vector<ListRow>;

// Rows a list does not hold itself: a long list keeps them elsewhere (a
// snapshot on disk) and asks for the few it shows. Called on the window's
// thread only.
class ListRowSource {
 public:
  virtual ~ListRowSource() = default;
  virtual size_t Count() const = 0;
  // Appends rows [first, first + count) to `rows`, each one text per column
  // as read; false (nothing appended) when they cannot be read now.
  virtual bool Fetch(size_t first, size_t count, ListRows& rows) const = 0;
};

}  // namespace quorvel
