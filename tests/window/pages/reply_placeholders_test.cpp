// The 【…】 words of the six reply texts: which ones a text would send to
// users unreplaced, how the question before a save names them, and the
// labels under the boxes.
#include "text/reply_placeholders.h"

#include <gtest/gtest.h>

#include <string_view>

#include "settings/settings.h"
#include "text/text_rules.h"
#include "window/controls/window_layout.h"
#include "window/pages/management_window.h"
#include "window/pages/reply_boxes.h"

namespace quorvel {
namespace {

const ReplyPlaceholders& Reply(std::string_view key) {
  for (const ReplyPlaceholders& r : ReplyPlaceholderTable())
    if (key == r.key) return r;
  ADD_FAILURE() << "no reply " << key;
  return ReplyPlaceholderTable().front();
}

using Words = std::vector<std::string>;

TEST(ReplyPlaceholdersTest, FindsEveryWordTheTextDoesNotTake) {
  struct Case {
    const char* name;
    const char* key;
    const char* text;
    Words unknown;
  } cases[] = {
      {"all four of the order start", "自动回复_订单开始", "【邀请码】【订单名称】【使用积分】【剩余积分】", {}},
      {"a mistyped one", "自动回复_订单开始", "剩余：【剩余积份】", {"【剩余积份】"}},
      {"the order start's own words in a result", "自动回复_订单成功", "【订单名称】【使用积分】【剩余积分】",
       {"【使用积分】", "【剩余积分】"}},
      {"each once, in order", "自动回复_订单失败", "【甲】【乙】【甲】【邀请码】", {"【甲】", "【乙】"}},
      {"the card shop's address only in the recharge text", "自动回复_帮助", "购卡：【发卡地址】", {"【发卡地址】"}},
      {"the recharge text takes the address", "自动回复_充值", "购卡：【发卡地址】【邀请码】", {"【邀请码】"}},
      {"commands are fine in a greeting", "自动回复_添加好友", "【我的id】【你的id】【查询积分】【充值】【菜单】", {}},
      {"commands in either case", "自动回复_帮助", "【我的ID】【你的Id】", {}},
      {"commands are not placeholders elsewhere", "自动回复_订单开始", "【菜单】", {"【菜单】"}},
      {"a typed line-break marker is a line break", "自动回复_订单成功", "甲【换行】乙", {}},
      {"an unclosed bracket", "自动回复_订单开始", "【剩余积分", {}},
      {"a close without an open", "自动回复_订单开始", "剩余积份】", {}},
      {"a bracket over a line break", "自动回复_订单开始", "【剩余\r\n积份】", {}},
      {"the last of two opens starts the word", "自动回复_订单开始", "【注【邀请码】【注意】", {"【注意】"}},
      {"empty brackets", "自动回复_充值", "【】", {"【】"}},
      {"no brackets", "自动回复_充值", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnknownPlaceholdersInBox(Reply(c.key), c.text), c.unknown);
  }
}

// The word is taken as the replacement takes it: ASCII letters in any case,
// double-byte characters byte for byte (癆 is B0 41, 癮 B0 61: trail bytes
// that differ as "A" and "a" do).
TEST(ReplyPlaceholdersTest, MatchesAsTheReplacementDoes) {
  ReplyPlaceholders reply{"k", "测试回复", {"【Ab码】", "【癆】"}, {}};
  struct Case {
    const char* word;
    bool taken;
  } cases[] = {{"【Ab码】", true}, {"【aB码】", true}, {"【AB码】", true}, {"【Ab玛】", false},
               {"【癆】", true},   {"【癮】", false},  {"【 Ab码】", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(UnknownPlaceholdersInBox(reply, c.word).empty(), c.taken);
    // What the check accepts, the sending code replaces, and the other way round.
    EXPECT_EQ(ReplacePlaceholders(c.word, {{reply.replaced[0], ""}, {reply.replaced[1], ""}}).empty(), c.taken);
  }
}

TEST(ReplyPlaceholdersTest, NoDefaultTextHoldsAWordItDoesNotTake) {
  int checked = 0;
  for (const DefaultSetting& d : kDefaultSettings) {
    for (const ReplyPlaceholders& r : ReplyPlaceholderTable()) {
      if (std::string_view(r.key) != d.key) continue;
      EXPECT_EQ(UnknownPlaceholdersInBox(r, d.value), Words{}) << r.key;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 6);
}

TEST(ReplyPlaceholdersTest, TheQuestionNamesEachTextWithWhatItCanHold) {
  const std::string one = UnknownPlaceholdersQuestion({{&Reply("自动回复_订单开始"), {"【剩余积份】"}}});
  EXPECT_EQ(one,
            "“订单开始回复”里的【剩余积份】不会被替换，会原样发给用户。\r\n"
            "这段回复可用的是：【邀请码】【订单名称】【使用积分】【剩余积分】\r\n仍要保存吗？");
  const std::string two = UnknownPlaceholdersQuestion(
      {{&Reply("自动回复_帮助"), {"【发卡地址】", "【x】"}}, {&Reply("自动回复_订单成功"), {"【单号】"}}});
  EXPECT_EQ(two,
            "“帮助回复”里的【发卡地址】【x】不会被替换，会原样发给用户。\r\n这段回复不替换任何占位符。\r\n"
            "“订单成功回复”里的【单号】不会被替换，会原样发给用户。\r\n这段回复可用的是：【订单名称】【邀请码】\r\n"
            "仍要保存吗？");
}

// The labels under the boxes, each in at most two lines of its width.
TEST(ReplyPlaceholdersTest, EachBoxHasItsLabelListingWhatTheTextTakes) {
  struct Case {
    const char* key;
    const char* caption;
  } cases[] = {
      {"自动回复_添加好友", "原样发送，没有可用的占位符"},
      {"自动回复_帮助", "原样发送，没有可用的占位符"},
      {"自动回复_充值", "可用：【发卡地址】"},
      {"自动回复_订单开始", "可用：【邀请码】【订单名称】\r\n【使用积分】【剩余积分】"},
      {"自动回复_订单成功", "可用：【订单名称】【邀请码】"},
      {"自动回复_订单失败", "可用：【订单名称】【邀请码】"},
  };
  const WindowLayout& layout = ManagementWindowLayout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ReplyBox* reply = nullptr;
    for (const ReplyBox& r : ReplyBoxes())
      if (std::string_view(r.reply.key) == c.key) reply = &r;
    ASSERT_NE(reply, nullptr);
    const ControlSpec* label = layout.Find(reply->hint);
    const ControlSpec* box = layout.Find(reply->box);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(label->caption, c.caption);
    EXPECT_EQ(label->kind, ControlKind::Label);
    // Right under its own box, as wide as the box.
    const LayoutBox l = PageBox(layout, *label), b = PageBox(layout, *box);
    EXPECT_EQ(l.x, b.x);
    EXPECT_EQ(l.width, b.width);
    EXPECT_GE(l.y, b.y + b.height);
    EXPECT_LE(l.y, b.y + b.height + 8);
  }
  // A line that does not fit goes whole to the next one.
  ReplyPlaceholders narrow{"k", "n", {"【甲】", "【乙】", "【丙】"}, {}};
  EXPECT_EQ(ReplyHintCaption(narrow, 72), "可用：【甲】\r\n【乙】【丙】");
}

}  // namespace
}  // namespace quorvel
