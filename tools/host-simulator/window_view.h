#pragma once
// The console's picture of the management window: the current page drawn as
// text (its boxes, check boxes and choices, and its lists as small tables),
// read through protocol "read" lines as any driver would.
#include <functional>
#include <string>

#include "line_runner.h"

namespace quorvel::sim {

// Reads one control: the closing line of {"window":"read","control":NAME}, or
// false when the window cannot answer (it is closed).
using ControlReader = std::function<bool(const std::string& control, Json& answer)>;

// The page's caption, or "" for an index that is no page.
std::string PageCaption(int page);

// The page as lines of text; lists show at most `maxRows` rows.
std::string RenderPage(int page, const ControlReader& read, size_t maxRows = 10);

}  // namespace quorvel::sim
