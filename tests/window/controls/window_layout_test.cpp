// The window's layout table: on every page no control overlaps another, and
// what a group box frames lies inside it. Labels count with the room their
// captions take at most, so a Chinese caption never runs into its edit box.
#include "window/controls/window_layout.h"
#include "window/pages/management_window.h"

#include <gtest/gtest.h>

#include <string>

#include "window/controls/control_names.h"

namespace quorvel {
namespace {

// Prints a control as name (x,y widthxheight) for failure messages. The box is passed in because
// the tests judge the one PageBox returns, which is the one to show.
std::string Describe(const ControlSpec& c, const LayoutBox& b) {
  return c.name + " (" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height) + ")";
}

TEST(WindowLayoutTest, NoTwoControlsOfAPageOverlap) {
  const WindowLayout& layout = ManagementWindowLayout();
  // Counts the comparisons really made, so that the test cannot pass by comparing nothing.
  int pairs = 0;
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    const ControlSpec& a = layout.controls[i];
    LayoutBox boxA = PageBox(layout, a);
    // Starting at i + 1 visits each pair once, in table order. A group box may stand before or
    // after the controls it frames, so the parent has to be looked for on both sides below.
    for (size_t j = i + 1; j < layout.controls.size(); ++j) {
      const ControlSpec& b = layout.controls[j];
      // Controls on different pages may take the same place; only those on one page are held
      // apart.
      if (b.page != a.page) continue;
      LayoutBox boxB = PageBox(layout, b);
      ++pairs;
      // Parents are matched by name, and only the direct parent is excepted from the overlap
      // check. Two controls in the same group box still have to stay apart, and a control nested
      // two deep would be reported as overlapping the outer box.
      if (b.parent == a.name) {
        EXPECT_TRUE(boxA.Contains(boxB)) << Describe(b, boxB) << " sticks out of " << Describe(a, boxA);
      } else if (a.parent == b.name) {
        EXPECT_TRUE(boxB.Contains(boxA)) << Describe(a, boxA) << " sticks out of " << Describe(b, boxB);
      } else {
        EXPECT_FALSE(boxA.Overlaps(boxB)) << Describe(a, boxA) << " overlaps " << Describe(b, boxB);
      }
    }
  }
  // A floor, not an exact count: it fails if the table comes back nearly empty or the page filter
  // drops too much. Removing many controls on purpose means lowering it.
  EXPECT_GT(pairs, 300);
}

// The overlap test says nothing about the window's edges: a control far outside overlaps nothing
// and would pass there.
TEST(WindowLayoutTest, EveryControlLiesInsideTheTabControl) {
  const WindowLayout& layout = ManagementWindowLayout();
  LayoutBox tab{0, 0, layout.tabWidth, layout.tabHeight};
  for (const ControlSpec& c : layout.controls)
    EXPECT_TRUE(tab.Contains(PageBox(layout, c))) << Describe(c, PageBox(layout, c));
}

// The windows of their own: "积分明细" and "经营统计".
TEST(WindowLayoutTest, TheOtherWindowsKeepTheirControlsApartAndInside) {
  // These layouts are checked more strictly than the main one: every pair is compared, with no
  // page filter and no exception for a parent. A group box with controls inside it, added to one
  // of these windows, would fail here until the test learns about parents.
  for (const WindowLayout* layout : {&PointsLedgerWindowLayout(), &StatisticsWindowLayout(), &RestoreBackupWindowLayout()}) {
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
  // Lines checked over all four windows, used at the end to prove that the loop found sized labels
  // at all.
  int lines = 0;
  for (const WindowLayout* layout : {&ManagementWindowLayout(), &PointsLedgerWindowLayout(), &StatisticsWindowLayout(),
                                     &RestoreBackupWindowLayout()}) {
    for (const ControlSpec& c : layout->controls) {
      // Only a label with a width and height of its own can cut its caption off, and a width of 0
      // means that none was given.
      if (c.kind != ControlKind::Label || c.width == 0 || c.caption.empty()) continue;
      int count = 0;
      // Walks the caption line by line; count goes up once for each line, the last one included.
      // For "a\r\nbc" the first turn finds the break at 1 and moves start to 3, the second finds
      // none and sets start to npos, which ends the loop with count 2. A caption ending in CR LF
      // counts one more, empty line.
      for (size_t start = 0; start != std::string::npos; ++count) {
        const size_t end = c.caption.find("\r\n", start);
        // On the last line end is npos, and passing it on as the length takes the rest of the
        // caption; subtracting start from it would give a meaningless length.
        const std::string line = c.caption.substr(start, end == std::string::npos ? end : end - start);
        EXPECT_LE(CaptionBound(line).width, c.width) << c.name << ": " << line;
        start = end == std::string::npos ? end : end + 2;
      }
      // The height for an empty caption is that of one line, 16, so a caption of two lines needs a
      // label at least 32 high.
      EXPECT_LE(count * CaptionBound("").height, c.height) << c.name;
      lines += count;
    }
  }
  EXPECT_GE(lines, 8);  // the reply texts' labels among them
}

TEST(WindowLayoutTest, CaptionBoundCountsCharacters) {
  // The widths fit 12 for a double-byte character, 7 for an ASCII one and 4 for a space: "商 品 ID："
  // is 3 × 12 + 2 × 4 + 2 × 7 = 58. Counting bytes instead would make every Chinese caption come
  // out wrong.
  struct Case {
    const char* caption;
    int width;
  } cases[] = {{"", 0}, {"面额：", 36}, {"商 品 ID：", 58}, {"对接wxid：", 64}, {"积分比例：1元 =", 90}};
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionBound(c.caption).width, c.width) << c.caption;
    // The height holds for the empty caption too, which the test of sized labels relies on as its
    // line height.
    EXPECT_EQ(CaptionBound(c.caption).height, 16);
  }
}

// Every name the window's code asks for is a control of its layout, of the
// kind the code means: a constant misspelt or pointed at another control
// fails here rather than reading "" on the operator's screen.
TEST(WindowLayoutTest, EveryNamedControlIsInItsLayoutOfItsKind) {
  const WindowLayout* main = &ManagementWindowLayout();
  const WindowLayout* ledger = &PointsLedgerWindowLayout();
  const WindowLayout* figures = &StatisticsWindowLayout();
  const WindowLayout* restore = &RestoreBackupWindowLayout();
  struct Case {
    const char* name;
    ControlKind kind;
    const WindowLayout* layout;
  };
  // The table is kept by hand: a new control constant is checked only once it has a row here, with
  // the layout of the window that uses it.
  const Case cases[] = {
      {ctl::kAdminIdBox, ControlKind::Edit, main},
      {ctl::kPointsRatioBox, ControlKind::Edit, main},
      {ctl::kCardShopAddressBox, ControlKind::Edit, main},
      {ctl::kGroupKeywordBox, ControlKind::Edit, main},
      {ctl::kGroupIdBox, ControlKind::Edit, main},
      {ctl::kOrderTimeoutBox, ControlKind::Edit, main},
      {ctl::kGreetingReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kHelpReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kTopUpReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kOrderStartReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kOrderSuccessReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kOrderFailureReplyBox, ControlKind::MultiLineEdit, main},
      {ctl::kGreetingReplyHint, ControlKind::Label, main},
      {ctl::kHelpReplyHint, ControlKind::Label, main},
      {ctl::kTopUpReplyHint, ControlKind::Label, main},
      {ctl::kOrderStartReplyHint, ControlKind::Label, main},
      {ctl::kOrderSuccessReplyHint, ControlKind::Label, main},
      {ctl::kOrderFailureReplyHint, ControlKind::Label, main},
      {ctl::kAutoCollectCheck, ControlKind::CheckBox, main},
      {ctl::kAcceptFriendsCheck, ControlKind::CheckBox, main},
      {ctl::kGroupKeywordCheck, ControlKind::CheckBox, main},
      {ctl::kNotifyAdminCheck, ControlKind::CheckBox, main},
      {ctl::kLoadDefaultsButton, ControlKind::Button, main},
      {ctl::kSaveSettingsButton, ControlKind::Button, main},
      {ctl::kBackUpNowButton, ControlKind::Button, main},
      {ctl::kRestoreBackupButton, ControlKind::Button, main},
      {ctl::kUsersList, ControlKind::List, main},
      {ctl::kProductsList, ControlKind::List, main},
      {ctl::kProductIdBox, ControlKind::Edit, main},
      {ctl::kProductNameBox, ControlKind::Edit, main},
      {ctl::kProductPriceBox, ControlKind::Edit, main},
      {ctl::kMiniProgramMarkBox, ControlKind::Edit, main},
      {ctl::kCodeParameterBox, ControlKind::Edit, main},
      {ctl::kSuccessMarkBox, ControlKind::Edit, main},
      {ctl::kFailureMarkBox, ControlKind::Edit, main},
      {ctl::kCodeLeftBox, ControlKind::Edit, main},
      {ctl::kCodeRightBox, ControlKind::Edit, main},
      {ctl::kFulfilmentWxidBox, ControlKind::Edit, main},
      {ctl::kAddProductButton, ControlKind::Button, main},
      {ctl::kCardKeysList, ControlKind::List, main},
      {ctl::kCardKeyFaceValueBox, ControlKind::Edit, main},
      {ctl::kCardKeyCountBox, ControlKind::Edit, main},
      {ctl::kGenerateCardKeysButton, ControlKind::Button, main},
      {ctl::kCardKeyStatusBox, ControlKind::ComboBox, main},
      {ctl::kCardKeyQueryFaceValueBox, ControlKind::Edit, main},
      {ctl::kQueryCardKeysButton, ControlKind::Button, main},
      {ctl::kOrdersList, ControlKind::List, main},
      {ctl::kOrderStatusBox, ControlKind::ComboBox, main},
      {ctl::kLedgerUserLabel, ControlKind::Label, ledger},
      {ctl::kLedgerList, ControlKind::List, ledger},
      {ctl::kFiguresList, ControlKind::List, figures},
      {ctl::kPointsHeldLabel, ControlKind::Label, figures},
      {ctl::kIncomeChart, ControlKind::BarChart, figures},
      {ctl::kRestoreHintLabel, ControlKind::Label, restore},
      {ctl::kBackupsList, ControlKind::List, restore},
      {ctl::kRestoreSelectedButton, ControlKind::Button, restore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlSpec* spec = c.layout->Find(c.name);
    // Find returns a null pointer for an unknown name, so this has to stop before kind is read.
    // ASSERT leaves the whole test, so the rows after a missing control are not tried in that run.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->kind, c.kind);
  }
}

// The columns the pages read are the ones whose headers say so.
TEST(WindowLayoutTest, EveryNamedColumnHasItsHeader) {
  const WindowLayout& layout = ManagementWindowLayout();
  // The column is a 0-based index into the list's columns, the same one the pages read by. Putting
  // a column in the middle of a layout shifts those behind it, and the header check then fails for
  // the constants that did not follow.
  struct Case {
    const char* list;
    int column;
    const char* header;
  };
  const Case cases[] = {
      {ctl::kUsersList, col::users::kWxid, "微信id"},
      {ctl::kUsersList, col::users::kNickname, "微信昵称"},
      {ctl::kProductsList, col::products::kId, "商品id"},
      {ctl::kProductsList, col::products::kStatus, "状态"},
      {ctl::kCardKeysList, col::card_keys::kKey, "卡密"},
      {ctl::kOrdersList, col::orders::kWxid, "微信id"},
      {ctl::kOrdersList, col::orders::kNickname, "微信昵称"},
      {ctl::kOrdersList, col::orders::kCode, "邀请码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " column " + std::to_string(c.column));
    const ControlSpec* list = layout.Find(c.list);
    ASSERT_NE(list, nullptr);
    // Guards the index two lines down. The cast turns a negative column into a huge number, so
    // that fails here as well.
    ASSERT_LT(static_cast<size_t>(c.column), list->columns.size());
    EXPECT_EQ(list->columns[c.column].header, c.header);
  }
  // Adding or removing a column fails here until kCount follows. Find needs no null check at this
  // point: all three lists have rows in the table above, and a missing one would already have
  // ended the test.
  EXPECT_EQ(layout.Find(ctl::kUsersList)->columns.size(), col::users::kCount);
  EXPECT_EQ(layout.Find(ctl::kProductsList)->columns.size(), col::products::kCount);
  EXPECT_EQ(layout.Find(ctl::kOrdersList)->columns.size(), col::orders::kCount);
}

}  // namespace
}  // namespace quorvel
