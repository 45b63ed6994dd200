#pragma once
// Drawing a bar chart control of the native backend: its text holds one
// "label value" line a bar (the figures the headless window reads back).
#include "window/win32/support.h"

#include <string>

namespace quorvel::win32 {

// Paints the whole item: background, the bars scaled to the largest value,
// that value at the top, and every fifth label (and the last) below.
void DrawBarChart(HDC dc, const RECT& area, const std::wstring& text, HFONT font, int dpi);

}  // namespace quorvel::win32
