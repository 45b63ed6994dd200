// The simulator's "window" lines carried out on the management window as an
// operator would: each answered once the work it started has ended, reads
// answered in the protocol's form, and lines the window cannot carry out
// refused with a reason.
#include "window/remote/window_driver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/code_page.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

using Json = nlohmann::json;

class WindowDriverTest : public test::WindowTest {
 protected:
  // A line as the simulator sends it (UTF-8 JSON) and its answer.
  std::string DriveText(const std::string& line) {
    const DrivenWindow driven = DrivenByLines(*window_);
    return DriveWindow(&driven, line);
  }
  Json Drive(const Json& line) {
    Json answer = Json::parse(DriveText(line.dump()), nullptr, false);
    EXPECT_TRUE(answer.is_object());
    return answer;
  }
  static std::string U8(const std::string& gbk) { return GbkToUtf8Lossy(gbk); }
};

TEST_F(WindowDriverTest, CarriesOutLinesAndReadsControls) {
  EXPECT_EQ(Drive({{"window", "page"}, {"index", 2}}), Json({{"ret", "done"}}));
  Drive({{"window", "set"}, {"control", U8("编辑框_商品id")}, {"text", U8("商品7")}});
  EXPECT_EQ(Drive({{"window", "click"}, {"control", U8("按钮_添加商品")}}), Json({{"ret", "done"}}));
  // The worker's result is on the list before the click is answered.
  Json read = Drive({{"window", "read"}, {"control", U8("超级列表框_商品")}});
  EXPECT_EQ(read["control"], U8("超级列表框_商品"));
  ASSERT_EQ(read["rows"].size(), 1u);
  EXPECT_EQ(read["rows"][0][1], U8("商品7"));
  EXPECT_EQ(read["rows"][0][11], U8("开启"));

  EXPECT_EQ(Drive({{"window", "read"}, {"control", U8("编辑框_商品id")}}),
            Json({{"control", U8("编辑框_商品id")}, {"text", U8("商品7")}}));
  Drive({{"window", "check"}, {"control", U8("选择框_自动收款")}, {"value", true}});
  EXPECT_EQ(Drive({{"window", "read"}, {"control", U8("选择框_自动收款")}}),
            Json({{"control", U8("选择框_自动收款")}, {"checked", true}}));
  // Members come in the protocol's order, "control" first.
  EXPECT_EQ(DriveText(Json({{"window", "read"}, {"control", U8("选择框_自动收款")}}).dump()),
            u8R"({"control":"选择框_自动收款","checked":true})");
  Drive({{"window", "choose"}, {"control", U8("组合框_订单状态")}, {"index", 2}});
  EXPECT_EQ(Drive({{"window", "read"}, {"control", U8("组合框_订单状态")}}),
            Json({{"control", U8("组合框_订单状态")}, {"index", 2}}));
  Drive({{"window", "select"}, {"control", U8("超级列表框_商品")}, {"row", 0}});
  EXPECT_EQ(ui_->SelectedRow("超级列表框_商品"), 0);
  Drive({{"window", "select"}, {"control", U8("超级列表框_商品")}, {"row", -1}});
  EXPECT_EQ(ui_->SelectedRow("超级列表框_商品"), -1);
  EXPECT_EQ(Drive({{"window", "close"}}), Json({{"ret", "done"}}));
  EXPECT_FALSE(window_->IsOpen());
  EXPECT_TRUE(Drive({{"window", "page"}, {"index", 1}}).contains("error"));
}

TEST_F(WindowDriverTest, RefusesWhatTheWindowCannotDo) {
  const Json refused[] = {
      {{"window", "read"}, {"control", U8("编辑框_不存在")}},
      {{"window", "set"}, {"control", U8("按钮_添加商品")}, {"text", "x"}},
      {{"window", "check"}, {"control", U8("编辑框_商品id")}, {"value", true}},
      {{"window", "choose"}, {"control", U8("组合框_订单状态")}, {"index", 5}},
      {{"window", "select"}, {"control", U8("超级列表框_商品")}, {"row", 0}},
      {{"window", "click"}, {"control", U8("编辑框_商品id")}},
      {{"window", "menu"}, {"control", U8("超级列表框_订单")}, {"item", "x"}},
      {{"window", "menu"}, {"control", U8("超级列表框_卡密")}, {"item", U8("删除操作")}},
      {{"window", "page"}, {"index", 5}},
      {{"window", "page"}},
      {{"window", "fly"}},
  };
  for (const Json& line : refused) EXPECT_TRUE(Drive(line).contains("error")) << line.dump();
  EXPECT_TRUE(window_->IsOpen());
}

}  // namespace
}  // namespace quorvel
