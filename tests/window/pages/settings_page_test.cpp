#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "points/decimal_points.h"
#include "backups/backup.h"
#include "settings/settings.h"
#include "shop/shop_database.h"
#include "window/pages/reply_boxes.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

class SettingsPageTest : public test::WindowTest {
 protected:
  bool HasSettingsFile() const { return std::filesystem::exists(dir_.Path() / "cfg.ini"); }
};

const char* const kEditBoxes[] = {
    "编辑框_管理员id",   "编辑框_积分比例",   "编辑框_发卡地址",     "编辑框_拉群关键词",
    "编辑框_拉群ID",     "编辑框_添加好友回复", "编辑框_帮助回复",     "编辑框_充值回复",
    "编辑框_订单开始回复", "编辑框_订单成功回复", "编辑框_订单失败回复",
};
const char* const kCheckBoxes[] = {"选择框_同意好友", "选择框_自动收款", "选择框_关键词拉群"};

TEST_F(SettingsPageTest, WithoutAFileEveryBoxIsEmptyAndNothingIsCreated) {
  for (const char* box : kEditBoxes) EXPECT_EQ(ui_->Text(box), "") << box;
  for (const char* box : kCheckBoxes) EXPECT_FALSE(ui_->Checked(box)) << box;
  EXPECT_EQ(ui_->CurrentPage(), 0);
  EXPECT_FALSE(HasSettingsFile());
}

TEST_F(SettingsPageTest, DefaultsFillEightBoxesAndCheckTwo) {
  Set("编辑框_管理员id", "wxid_admin");
  Click("按钮_载入默认配置");
  int filled = 0;
  for (const char* box : kEditBoxes) filled += !ui_->Text(box).empty();
  EXPECT_EQ(filled, 9);  // eight defaults and the administrator typed before
  EXPECT_EQ(ui_->Text("编辑框_管理员id"), "wxid_admin");
  EXPECT_EQ(ui_->Text("编辑框_发卡地址"), "");
  EXPECT_EQ(ui_->Text("编辑框_拉群ID"), "");
  EXPECT_EQ(ui_->Text("编辑框_积分比例"), "10");
  EXPECT_EQ(ui_->Text("编辑框_拉群关键词"), "拉群");
  EXPECT_EQ(ui_->Text("编辑框_帮助回复"), ui_->Text("编辑框_添加好友回复"));
  EXPECT_EQ(ui_->Text("编辑框_订单开始回复"),
            "创建订单成功!\r\n\r\n邀请码：【邀请码】\r\n订单名称：【订单名称】\r\n使用积分：【使用积分】\r\n"
            "剩余积分：【剩余积分】\r\n请稍后留意订单信息！");
  EXPECT_TRUE(ui_->Checked("选择框_同意好友"));
  EXPECT_TRUE(ui_->Checked("选择框_自动收款"));
  EXPECT_FALSE(ui_->Checked("选择框_关键词拉群"));
  EXPECT_FALSE(HasSettingsFile());
}

TEST_F(SettingsPageTest, SavingDefaultsWritesAllFifteenKeys) {
  Click("按钮_载入默认配置");
  Click("按钮_保存配置");
  ASSERT_TRUE(HasSettingsFile());
  EXPECT_EQ(ReadSetting("积分比例"), "10");
  EXPECT_EQ(ReadSetting("管理员id"), "");
  EXPECT_EQ(ReadSetting("自动同意好友"), "真");
  EXPECT_EQ(ReadSetting("自动收款"), "真");
  EXPECT_EQ(ReadSetting("关键词拉群"), "假");
  EXPECT_EQ(ReadSetting("订单超时小时"), "24");
  EXPECT_EQ(ReadSetting("自动回复_充值"), "支持转账充值和卡密充值【换行】购卡地址：【发卡地址】【换行】如打不开请复制到浏览器打开");
  std::string file = ReadFile((dir_.Path() / "cfg.ini").string());
  for (const char* key : {"管理员id=", "积分比例=", "发卡地址=", "拉群关键词=", "拉群ID=", "自动回复_添加好友=",
                          "自动回复_帮助=", "自动回复_充值=", "自动回复_订单开始=", "自动回复_订单成功=",
                          "自动回复_订单失败=", "自动同意好友=", "自动收款=", "关键词拉群=", "订单超时小时="})
    EXPECT_NE(file.find(key), std::string::npos) << key;
}

// A save that went through says so beside the button, with its time; one
// that did not takes the word back and says why.
TEST_F(SettingsPageTest, ASaveThatWentThroughSaysSoWithItsTime) {
  FixNowLocalForTests(LocalDateTime{2026, 3, 10, 9, 5, 7});
  Click("按钮_载入默认配置");
  EXPECT_EQ(ui_->Text("标签_保存结果"), "");
  Click("按钮_保存配置");
  EXPECT_EQ(ui_->Text("标签_保存结果"), "已保存 09:05:07");
  ASSERT_TRUE(ui_->TakeShown().empty());

  std::filesystem::remove(dir_.Path() / "cfg.ini");
  std::filesystem::create_directory(dir_.Path() / "cfg.ini");  // a file that cannot be written
  Click("按钮_保存配置");
  FixNowLocalForTests(std::nullopt);
  EXPECT_EQ(ui_->Text("标签_保存结果"), "");
  const std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind("保存失败，配置未更改：", 0), 0u) << shown[0].text;
}

TEST_F(SettingsPageTest, RoundTripKeepsLineBreaksAndSwitches) {
  Set("编辑框_积分比例", "10");
  Set("编辑框_帮助回复", "A\r\n\r\n\r\nB");
  Set("编辑框_管理员id", "wxid_admin");
  Check("选择框_关键词拉群", true);
  Check("选择框_自动收款", false);
  Click("按钮_保存配置");
  EXPECT_EQ(ReadSetting("自动回复_帮助"), "A【换行】【换行】【换行】B");
  EXPECT_EQ(ReadSetting("关键词拉群"), "真");
  EXPECT_EQ(ReadSetting("自动收款"), "假");

  OpenWindow();
  EXPECT_EQ(ui_->Text("编辑框_帮助回复"), "A\r\n\r\n\r\nB");
  EXPECT_EQ(ui_->Text("编辑框_管理员id"), "wxid_admin");
  EXPECT_TRUE(ui_->Checked("选择框_关键词拉群"));
  EXPECT_FALSE(ui_->Checked("选择框_自动收款"));
}

// The operator's notices are on in a file from before the switch; the box
// turns them off, and its key goes after the keys a file already has.
TEST_F(SettingsPageTest, TheNoticesBoxIsOnWithoutItsKeyAndItsKeyIsWrittenLast) {
  WriteSetting("管理员id", "wxid_admin");
  OpenWindow();
  EXPECT_TRUE(ui_->Checked("选择框_通知管理员"));
  Set("编辑框_积分比例", "10");
  Check("选择框_通知管理员", false);
  Click("按钮_保存配置");
  EXPECT_EQ(ReadSetting("通知管理员"), "假");
  const std::string file = ReadFile((dir_.Path() / "cfg.ini").string());
  EXPECT_GT(file.find("通知管理员=假"), file.find("订单超时小时="));
  OpenWindow();
  EXPECT_FALSE(ui_->Checked("选择框_通知管理员"));
  Click("按钮_载入默认配置");
  EXPECT_TRUE(ui_->Checked("选择框_通知管理员"));
}

// Pasted text breaks lines with lone LFs and CRs: every break survives a save
// and a reload, and cfg.ini holds nothing but its section and keys.
TEST_F(SettingsPageTest, PastedLineBreaksSurviveSaveAndReload) {
  Set("编辑框_积分比例", "10");
  Set("编辑框_帮助回复", "A\nB\rC\r\nD");
  Set("编辑框_充值回复", "\r\n甲\n\n");
  Set("编辑框_发卡地址", "http://shop\r\nrest");
  Set("编辑框_管理员id", "wxid_admin\n");
  Click("按钮_保存配置");
  OpenWindow();
  EXPECT_EQ(ui_->Text("编辑框_帮助回复"), "A\r\nB\r\nC\r\nD");
  EXPECT_EQ(ui_->Text("编辑框_充值回复"), "\r\n甲\r\n\r\n");
  // A one-line box keeps its first line, as the system's one-line edit does.
  EXPECT_EQ(ui_->Text("编辑框_发卡地址"), "http://shop");
  EXPECT_EQ(ui_->Text("编辑框_管理员id"), "wxid_admin");
  std::string file = ReadFile((dir_.Path() / "cfg.ini").string());
  size_t lines = 0;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << start;
    std::string line = file.substr(start, end - start);
    EXPECT_TRUE(line == "[配置]" || line.find('=') != std::string::npos) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    start = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 17u);  // the section and the sixteen keys
}

TEST_F(SettingsPageTest, OnlyTrueTextChecksABox) {
  WriteSetting("自动同意好友", "是");
  WriteSetting("自动收款", "真");
  WriteSetting("关键词拉群", "1");
  OpenWindow();
  EXPECT_FALSE(ui_->Checked("选择框_同意好友"));
  EXPECT_TRUE(ui_->Checked("选择框_自动收款"));
  EXPECT_FALSE(ui_->Checked("选择框_关键词拉群"));
}

TEST_F(SettingsPageTest, ClosingWithoutSavingChangesNothing) {
  Set("编辑框_积分比例", "7");
  Click("按钮_保存配置");
  std::string before = ReadFile((dir_.Path() / "cfg.ini").string());
  Click("按钮_载入默认配置");
  Set("编辑框_管理员id", "someone");
  ASSERT_EQ(ui_->OperateClose(), "");
  window_->Settle();
  EXPECT_EQ(ReadFile((dir_.Path() / "cfg.ini").string()), before);
  OpenWindow();
  EXPECT_EQ(ui_->Text("编辑框_积分比例"), "7");
  EXPECT_EQ(ui_->Text("编辑框_管理员id"), "");
  EXPECT_EQ(ui_->Text("编辑框_添加好友回复"), "");
}

// "立即备份" says which file it wrote, or why it wrote none.
TEST_F(SettingsPageTest, BackUpNowReportsTheFileOrWhyNot) {
  struct Case {
    const char* name;
    bool open;
    bool fileInTheWay;
    const char* failure;  // nullptr: a copy is written
  } cases[] = {
      {"written", true, false, nullptr},
      {"a file named 备份 in the way", true, true, "备份失败：同名文件占用了文件夹的位置"},
      {"no database open", false, false, "备份失败：数据库未打开"},
  };
  const std::filesystem::path folder = dir_.Path() / std::filesystem::path(u8"备份");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    if (c.open) {
      EXPECT_TRUE(OpenDatabase(dir_.Dir()));
    }
    if (c.fileInTheWay) std::ofstream(folder) << "x";
    const std::string before = BackupFileName(NowLocal());
    Click("按钮_立即备份");
    const std::string after = BackupFileName(NowLocal());
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "系统提示");
    if (c.failure) {
      EXPECT_EQ(shown[0].text, c.failure);
      EXPECT_EQ(std::filesystem::is_directory(folder) ? 1 : 0, 0);
    } else {
      const std::string prefix = "备份完成，已写入：" + dir_.Dir() + "备份" + PathSeparator();
      EXPECT_TRUE(shown[0].text == prefix + before || shown[0].text == prefix + after) << shown[0].text;
      EXPECT_TRUE(std::filesystem::exists(folder / before) || std::filesystem::exists(folder / after));
    }
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
}

// "订单超时小时": the box shows the hours the shop goes by, the defaults put
// 24 in, and a save of anything but a whole number from 1 to 720 is refused
// with nothing written.
TEST_F(SettingsPageTest, OrderTimeoutBoxShowsTheHoursTheShopGoesBy) {
  const char kBox[] = "编辑框_订单超时小时";
  EXPECT_EQ(ui_->Text(kBox), "24");  // no file
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"72", "72"}, {"0", "24"}, {"abc", "24"}, {"９", "9"}, {"", "24"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSetting("订单超时小时", c.stored));
    OpenWindow();
    EXPECT_EQ(ui_->Text(kBox), c.shown) << c.stored;
  }
  Set(kBox, "5");
  Click("按钮_载入默认配置");
  EXPECT_EQ(ui_->Text(kBox), "24");
}

TEST_F(SettingsPageTest, SavingAnOrderTimeoutOutOfRangeIsRefusedWithNothingWritten) {
  const char kBox[] = "编辑框_订单超时小时";
  for (const char* typed : {"0", "721", "4.5", "", "-1", "一天", "24小时"}) {
    SCOPED_TRACE(typed);
    Set("编辑框_积分比例", "7");
    Set(kBox, typed);
    Click("按钮_保存配置");
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "系统提示");
    EXPECT_EQ(shown[0].text, "订单超时小时须为1到720之间的整数。");
    EXPECT_FALSE(HasSettingsFile());
  }
  // In range, it is saved with the rest, as the number it is.
  Set(kBox, " ７２０ ");
  Click("按钮_保存配置");
  EXPECT_TRUE(ui_->TakeShown().empty());
  EXPECT_EQ(ReadSetting("订单超时小时"), "720");
  EXPECT_EQ(ReadSetting("积分比例"), "7");
  Set(kBox, "1");
  Click("按钮_保存配置");
  EXPECT_EQ(ReadSetting("订单超时小时"), "1");
}

// "积分比例" is saved only when a transfer can use it: read as the transfer
// reads it, a number above 0, decimals and full-width digits allowed.
TEST_F(SettingsPageTest, APointsRatioATransferCannotUseIsRefusedWithNothingWritten) {
  const char kBox[] = "编辑框_积分比例";
  struct Case {
    const char* typed;
    const char* saved;  // nullptr: refused
  } cases[] = {
      {"10", "10"},   {"0.5", "0.5"}, {"１０", "１０"}, {"1e3", "1e3"}, {" 7", "7"},     {"10\r\nx", "10"},
      {"0", nullptr}, {"-1", nullptr}, {"abc", nullptr}, {"", nullptr}, {"0.00", nullptr}, {"\r\n5", nullptr},
      {"．", nullptr}, {"-0.5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove(dir_.Path() / "cfg.ini");
    Set(kBox, c.typed);
    Set("编辑框_管理员id", "wxid_admin");
    Click("按钮_保存配置");
    std::vector<UiReport> shown = ui_->TakeShown();
    // A ratio the save takes credits points for a transfer of 100 yuan.
    const std::string firstLine = std::string(c.typed).substr(0, std::string(c.typed).find_first_of("\r\n"));
    EXPECT_EQ(PointsForAmount("100", firstLine) > 0, c.saved != nullptr);
    if (c.saved) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(ReadSetting("积分比例"), c.saved);
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "系统提示");
    EXPECT_EQ(shown[0].text, "积分比例须为大于0的数字（可以有小数），例如10或0.5。");
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(HasSettingsFile());
    EXPECT_EQ(ui_->Text(kBox), c.typed);
  }
  // With the order timeout wrong too, one message: the first box's.
  Set(kBox, "0");
  Set("编辑框_订单超时小时", "0");
  Click("按钮_保存配置");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "积分比例须为大于0的数字（可以有小数），例如10或0.5。");
}

// A reply text holding a 【…】 it does not take: one question naming every
// such word before anything is written; OK saves, Cancel leaves the file and
// the form as they were.
TEST_F(SettingsPageTest, AWordATextDoesNotTakeIsNamedBeforeSaving) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts;  // box, text
    const char* question;  // nullptr: saved without one
  } cases[] = {
      {"a mistyped one",
       {{"编辑框_订单开始回复", "剩余积分：【剩余积份】"}},
       "“订单开始回复”里的【剩余积份】不会被替换，会原样发给用户。\r\n"
       "这段回复可用的是：【邀请码】【订单名称】【使用积分】【剩余积分】\r\n仍要保存吗？"},
      {"two texts in one question, in the order of the page",
       {{"编辑框_订单失败回复", "【使用积分】"}, {"编辑框_帮助回复", "【发卡地址】"}},
       "“帮助回复”里的【发卡地址】不会被替换，会原样发给用户。\r\n这段回复不替换任何占位符。\r\n"
       "“订单失败回复”里的【使用积分】不会被替换，会原样发给用户。\r\n这段回复可用的是：【订单名称】【邀请码】\r\n"
       "仍要保存吗？"},
      {"every word the text takes, in any case",
       {{"编辑框_充值回复", "【发卡地址】"}, {"编辑框_添加好友回复", "发【我的ID】或【菜单】"}},
       nullptr},
  };
  const std::vector<std::string> kReplyBoxes = {"编辑框_添加好友回复", "编辑框_帮助回复",     "编辑框_充值回复",
                                                "编辑框_订单开始回复", "编辑框_订单成功回复", "编辑框_订单失败回复"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool ok : {false, true}) {
      std::filesystem::remove(dir_.Path() / "cfg.ini");
      OpenWindow();
      Click("按钮_载入默认配置");
      for (const auto& [box, text] : c.texts) Set(box, text);
      std::vector<std::string> form;
      for (const std::string& box : kReplyBoxes) form.push_back(ui_->Text(box));
      ui_->QueueAnswer(ok);
      Click("按钮_保存配置");
      std::vector<UiReport> shown = ui_->TakeShown();
      if (!c.question) {
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(HasSettingsFile());
        break;
      }
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].title, "系统提示");
      EXPECT_EQ(shown[0].text, c.question);
      EXPECT_EQ(shown[0].buttons, MessageButtons::OkCancel);
      EXPECT_EQ(HasSettingsFile(), ok);
      for (size_t i = 0; i < kReplyBoxes.size(); ++i) EXPECT_EQ(ui_->Text(kReplyBoxes[i]), form[i]) << kReplyBoxes[i];
      if (ok) {
        for (const ReplyBox& r : ReplyBoxes())
          for (const auto& [box, text] : c.texts)
            if (std::string(box) == r.box) {
              EXPECT_EQ(ReadSetting(r.reply.key), text);
            }
      }
    }
  }
}

TEST_F(SettingsPageTest, TheDefaultsAreSavedWithoutAQuestion) {
  Click("按钮_载入默认配置");
  Click("按钮_保存配置");
  EXPECT_TRUE(ui_->TakeShown().empty());
  EXPECT_TRUE(HasSettingsFile());
}

}  // namespace
}  // namespace quorvel
