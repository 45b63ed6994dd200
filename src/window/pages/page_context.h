#pragma once
// What every page of the management window works with.
#include <optional>
#include <string>
#include <utility>

#include "window/controls/controls.h"
#include "window/pages/workers.h"

namespace quorvel {

struct PageContext {
  Controls& ui;
  Workers& workers;
  // The host program's directory, where card keys are exported.
  std::string exportDirectory;
};

// Runs `work` on a worker and hands what it returns to `show` on the window's
// thread (dropped if the window has gone by then). The work touches no
// control; a question for the operator is asked by `show`, between workers.
template <class Work, class Show>
void WorkThenShow(PageContext& ctx, Work work, Show show) {
  Controls& ui = ctx.ui;
  ctx.workers.Start([&ui, work = std::move(work), show = std::move(show)] {
    auto result = work();
    ui.Post([show, result = std::move(result)]() mutable { show(std::move(result)); });
  });
}

// Message boxes of the pages are titled so.
inline constexpr char kNoticeTitle[] = "系统提示";

// A notice with an OK button.
inline void Tell(Controls& ui, const std::string& text) { ui.ShowMessage(kNoticeTitle, text, MessageButtons::Ok); }

// The list's selected row, padded to `columns` texts; nothing when no row is
// selected, or when its texts cannot be read (an action must never go by a
// row of empty texts).
inline std::optional<ListRow> SelectedListRow(const Controls& ui, const std::string& list, size_t columns) {
  int row = ui.SelectedRow(list);
  if (row < 0) return std::nullopt;
  ListRow texts = ui.Row(list, row);
  if (texts.empty()) return std::nullopt;
  if (texts.size() < columns) texts.resize(columns);
  return texts;
}

}  // namespace quorvel
