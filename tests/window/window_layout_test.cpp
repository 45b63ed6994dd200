// The window's layout table: on every page no control overlaps another, and
// what a group box frames lies inside it. Labels count with the room their
// captions take at most, so a Chinese caption never runs into its edit box.
#include "window/controls/window_layout.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::string Describe(const ControlSpec& c, const LayoutBox& b) {
  return c.name + " (" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height) + ")";
}

TEST(WindowLayoutTest, NoTwoControlsOfAPageOverlap) {
  const WindowLayout& layout = ManagementWindowLayout();
  int pairs = 0;
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    const ControlSpec& a = layout.controls[i];
    LayoutBox boxA = PageBox(layout, a);
    for (size_t j = i + 1; j < layout.controls.size(); ++j) {
      const ControlSpec& b = layout.controls[j];
      if (b.page != a.page) continue;
      LayoutBox boxB = PageBox(layout, b);
      ++pairs;
      if (b.parent == a.name) {
        EXPECT_TRUE(boxA.Contains(boxB)) << Describe(b, boxB) << " sticks out of " << Describe(a, boxA);
      } else if (a.parent == b.name) {
        EXPECT_TRUE(boxB.Contains(boxA)) << Describe(a, boxA) << " sticks out of " << Describe(b, boxB);
      } else {
        EXPECT_FALSE(boxA.Overlaps(boxB)) << Describe(a, boxA) << " overlaps " << Describe(b, boxB);
      }
    }
  }
  EXPECT_GT(pairs, 300);
}

TEST(WindowLayoutTest, EveryControlLiesInsideTheTabControl) {
  const WindowLayout& layout = ManagementWindowLayout();
  LayoutBox tab{0, 0, layout.tabWidth, layout.tabHeight};
  for (const ControlSpec& c : layout.controls)
    EXPECT_TRUE(tab.Contains(PageBox(layout, c))) << Describe(c, PageBox(layout, c));
}

// The windows of their own: "积分明细" and "经营统计".
TEST(WindowLayoutTest, TheOtherWindowsKeepTheirControlsApartAndInside) {
  for (const WindowLayout* layout : {&PointsLedgerWindowLayout(), &StatisticsWindowLayout()}) {
    SCOPED_TRACE(layout->title);
    LayoutBox tab{0, 0, layout->tabWidth, layout->tabHeight};
    for (size_t i = 0; i < layout->controls.size(); ++i) {
      const LayoutBox a = PageBox(*layout, layout->controls[i]);
      EXPECT_TRUE(tab.Contains(a)) << Describe(layout->controls[i], a);
      for (size_t j = i + 1; j < layout->controls.size(); ++j) {
        const LayoutBox b = PageBox(*layout, layout->controls[j]);
        EXPECT_FALSE(a.Overlaps(b)) << Describe(layout->controls[i], a) << " overlaps " << Describe(layout->controls[j], b);
      }
    }
  }
}

// A label given a size shows its caption's lines (CR LF) within it, so the
// native window neither wraps a line of its own accord nor cuts one off.
TEST(WindowLayoutTest, ASizedLabelHoldsEveryLineOfItsCaption) {
  int lines = 0;
  for (const WindowLayout* layout : {&ManagementWindowLayout(), &PointsLedgerWindowLayout(), &StatisticsWindowLayout()}) {
    for (const ControlSpec& c : layout->controls) {
      if (c.kind != ControlKind::Label || c.width == 0 || c.caption.empty()) continue;
      int count = 0;
      for (size_t start = 0; start != std::string::npos; ++count) {
        const size_t end = c.caption.find("\r\n", start);
        const std::string line = c.caption.substr(start, end == std::string::npos ? end : end - start);
        EXPECT_LE(CaptionBound(line).width, c.width) << c.name << ": " << line;
        start = end == std::string::npos ? end : end + 2;
      }
      EXPECT_LE(count * CaptionBound("").height, c.height) << c.name;
      lines += count;
    }
  }
  EXPECT_GE(lines, 8);  // the reply texts' labels among them
}

TEST(WindowLayoutTest, CaptionBoundCountsCharacters) {
  struct Case {
    const char* caption;
    int width;
  } cases[] = {{"", 0}, {"面额：", 36}, {"商 品 ID：", 58}, {"对接wxid：", 64}, {"积分比例：1元 =", 90}};
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionBound(c.caption).width, c.width) << c.caption;
    EXPECT_EQ(CaptionBound(c.caption).height, 16);
  }
}

}  // namespace
}  // namespace quorvel
