/*
 * Paints a bar chart from plain text. ParseBars turns the lines into labelled values, and
 * DrawBarChart lays out a plot area between a line for the scale above and a line for labels
 * below, then draws the axis, the scale and the bars. Sizes given in pixels are for 96 DPI and go
 * through Scaled.
 */
#include "window/win32/bar_chart.h"

#include <cwchar>
#include <vector>

namespace quorvel::win32 {
namespace {

struct Bar {
  std::wstring label;
  double value = 0;
};

std::vector<Bar> ParseBars(const std::wstring& text) {
  std::vector<Bar> bars;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // The last blank splits the line, so a label may hold blanks itself: "May 3 12.5" gives "May
    // 3" and 12.5. A line without a blank makes no bar.
    const size_t blank = line.rfind(L' ');
    if (blank != std::wstring::npos) bars.push_back({line.substr(0, blank), std::wcstod(line.c_str() + blank + 1, nullptr)});
    start = end + 1;
  }
  return bars;
}

int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

}  // namespace

void DrawBarChart(HDC dc, const RECT& area, const std::wstring& text, HFONT font, int dpi) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  const std::vector<Bar> bars = ParseBars(text);
  if (bars.empty()) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight;
  const int margin = Scaled(8, dpi);
  // The value scale at the top, the labels at the bottom.
  RECT plot{area.left + margin, area.top + margin + line, area.right - margin, area.bottom - margin - line};
  if (plot.right <= plot.left || plot.bottom <= plot.top) {
    SelectObject(dc, oldFont);
    return;
  }
  // Starting from 0 leaves `largest` at 0 when no value is positive, and then no bar is drawn and
  // nothing is divided by it.
  double largest = 0;
  for (const Bar& b : bars) largest = b.value > largest ? b.value : largest;

  HPEN axisPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(dc, axisPen);
  MoveToEx(dc, plot.left, plot.bottom, nullptr);
  LineTo(dc, plot.right, plot.bottom);
  // The pen must be out of the device context before it can be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(axisPen);

  wchar_t top[64];
  std::swprintf(top, 64, L"%.2f", largest);
  RECT topText{plot.left, area.top + margin, plot.right, plot.top};
  DrawTextW(dc, top, -1, &topText, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);

  const int count = static_cast<int>(bars.size());
  // `count` is at least 1, as an empty chart returned above. A plot 600 wide with 30 bars gives
  // slots of 20 and a gap of 5, so each bar is 16 wide.
  const int slot = (plot.right - plot.left) / count;
  const int gap = slot > 4 ? slot / 4 : 0;
  HBRUSH barBrush = CreateSolidBrush(RGB(0x3A, 0x7B, 0xD5));
  for (int i = 0; i < count; ++i) {
    const int left = plot.left + i * slot;
    if (largest > 0 && bars[i].value > 0) {
      const int height = static_cast<int>((plot.bottom - plot.top) * (bars[i].value / largest));
      // A positive value too small for a whole pixel still shows as a bar one pixel high.
      RECT bar{left + gap / 2, plot.bottom - (height > 0 ? height : 1), left + slot - gap / 2, plot.bottom};
      FillRect(dc, &bar, barBrush);
    }
    if (i % 5 == 0 || i == count - 1) {
      // Five slots wide and centred on the bar's own slot, which is the distance between labels
      // drawn at every fifth bar.
      RECT label{left - slot * 2, plot.bottom + Scaled(2, dpi), left + slot * 3, area.bottom};
      DrawTextW(dc, bars[i].label.c_str(), -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  DeleteObject(barBrush);
  SelectObject(dc, oldFont);
}

}  // namespace quorvel::win32
