// cfg.ini as text editors save it: UTF-8 with and without a mark, UTF-16 with
// a mark. Each is read right, converted to GBK once with the original kept as
// cfg.ini.bak; a GBK or ASCII file is never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "settings/settings.h"
#include "settings/settings_encoding.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

// The same settings in UTF-8 (as an editor holds them) and in GBK (this
// file's plain literals are GBK): the second is what the conversion must give.
const std::string kUtf8Text =
    u8"[配置]\r\n管理员id=wxid_admin\r\n积分比例=10\r\n自动收款=真\r\n自动回复_帮助=第一行【换行】第二行\r\n";
const std::string kGbkText = "[配置]\r\n管理员id=wxid_admin\r\n积分比例=10\r\n自动收款=真\r\n自动回复_帮助=第一行【换行】第二行\r\n";

// The text with every CR LF written as `breaks`.
std::string WithBreaks(std::string text, const std::string& breaks) {
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += breaks.size()) text.replace(at, 2, breaks);
  return text;
}

// UTF-8 to UTF-16 with its mark, for the fixtures.
std::string Utf16(const std::string& utf8, bool littleEndian) {
  std::u32string points;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points.push_back(cp);
    i += n;
  }
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  auto unit = [&](char32_t u) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  };
  for (char32_t cp : points) {
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

class SettingsEncodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir.Dir();
    SetSettingsLog([this](const std::string& line) { logged.push_back(line); });
  }
  void TearDown() override {
    SetSettingsLog(nullptr);
    ConfigDir().clear();
    GlobalSettings() = Settings{};
  }

  std::string Path() const { return dir.File("cfg.ini"); }
  std::string Backup() const { return dir.File("cfg.ini.bak"); }
  void Write(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::TempDir dir;
  std::vector<std::string> logged;
};

struct EditorFile {
  const char* name;
  std::string bytes;
  const char* encoding;  // as the log line names it
};

std::vector<EditorFile> EditorFiles(const std::string& utf8) {
  return {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, "UTF-8（带BOM）"},
      {"UTF-8 without a mark", utf8, "UTF-8"},
      {"UTF-16 LE with a mark", Utf16(utf8, true), "UTF-16LE"},
      {"UTF-16 BE with a mark", Utf16(utf8, false), "UTF-16BE"},
  };
}

TEST_F(SettingsEncodingTest, AnEditorsFileIsReadRightAndConvertedOnceKeepingTheOriginal) {
  for (const std::string& breaks : {std::string("\r\n"), std::string("\n")}) {
    const std::string utf8 = WithBreaks(kUtf8Text, breaks), gbk = WithBreaks(kGbkText, breaks);
    for (const EditorFile& file : EditorFiles(utf8)) {
      SCOPED_TRACE(std::string(file.name) + (breaks == "\n" ? ", LF" : ", CR LF"));
      logged.clear();
      std::filesystem::remove(Backup());
      Write(Path(), file.bytes);

      LoadSettings();
      EXPECT_EQ(GlobalSettings().adminId, "wxid_admin");
      EXPECT_EQ(GlobalSettings().pointsRatio, "10");
      EXPECT_EQ(GlobalSettings().replyHelp, "第一行\r第二行");
      EXPECT_TRUE(SwitchOn("自动收款"));

      EXPECT_EQ(Read(Path()), gbk);
      EXPECT_EQ(Read(Backup()), file.bytes);
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0], std::string("插件例子消息 | 配置文件编码为") + file.encoding + "，已转换为GBK：" + Path() +
                               " 原文件已保存为：" + Backup());

      // Once: the converted file is GBK and stays as it is.
      LoadSettings();
      EXPECT_EQ(ReadSetting("积分比例"), "10");
      EXPECT_EQ(logged.size(), 1u);
      EXPECT_EQ(Read(Path()), gbk);
    }
  }
}

TEST_F(SettingsEncodingTest, GbkAndAsciiFilesAreNeverRewritten) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* ratio;
  } cases[] = {
      {"GBK", kGbkText, "10"},
      {"ASCII", "[x]\r\nk=v\r\n", ""},
      // Not valid UTF-8 throughout: GBK, as before.
      {"UTF-8 with one broken byte", kUtf8Text + "\xFF", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path(), c.bytes);
    auto written = std::filesystem::last_write_time(Path());
    EXPECT_EQ(ReadSetting("积分比例"), c.ratio);
    LoadSettings();
    EXPECT_EQ(Read(Path()), c.bytes);
    EXPECT_EQ(std::filesystem::last_write_time(Path()), written);
    EXPECT_FALSE(std::filesystem::exists(Backup()));
    EXPECT_TRUE(logged.empty());
  }
}

TEST_F(SettingsEncodingTest, DetectionTellsUtf8FromGbk) {
  struct Case {
    std::string bytes;
    SettingsEncoding expected;
  } cases[] = {
      {"", SettingsEncoding::Gbk},
      {"plain ascii=1", SettingsEncoding::Gbk},
      {kGbkText, SettingsEncoding::Gbk},
      {kUtf8Text, SettingsEncoding::Utf8},
      {u8"k=😀", SettingsEncoding::Utf8},
      {"\xEF\xBB\xBF", SettingsEncoding::Utf8WithBom},
      {"\xEF\xBB\xBFk=v", SettingsEncoding::Utf8WithBom},
      {"\xFF\xFEk\0", SettingsEncoding::Utf16Le},
      {"\xFE\xFF\0k", SettingsEncoding::Utf16Be},
      // Overlong forms and encoded surrogates are not UTF-8.
      {"k=\xC0\xAF", SettingsEncoding::Gbk},
      {"k=\xED\xA0\x80", SettingsEncoding::Gbk},
      {"k=\xE4\xB8", SettingsEncoding::Gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DetectSettingsEncoding(c.bytes), c.expected);
  }
}

TEST_F(SettingsEncodingTest, ACharacterGbkCannotHoldBecomesAQuestionMarkAndTheLogNamesItsKey) {
  const std::string utf8 = u8"[配置]\r\n自动回复_帮助=你好😀\r\n积分比例=10\r\n自动回复_充值=充值🎉\r\n";
  for (const EditorFile& file : EditorFiles(utf8)) {
    SCOPED_TRACE(file.name);
    logged.clear();
    Write(Path(), file.bytes);
    EXPECT_EQ(ReadSetting("自动回复_帮助"), "你好?");
    EXPECT_EQ(ReadSetting("自动回复_充值"), "充值?");
    EXPECT_EQ(ReadSetting("积分比例"), "10");
    EXPECT_EQ(Read(Path()), "[配置]\r\n自动回复_帮助=你好?\r\n积分比例=10\r\n自动回复_充值=充值?\r\n");
    EXPECT_EQ(Read(Backup()), file.bytes);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(" GBK无法表示的字符已改为“?”，所在配置项：自动回复_帮助、自动回复_充值"), std::string::npos)
        << logged[0];
  }
}

TEST_F(SettingsEncodingTest, AFileThatCannotBeRewrittenIsReadFromItsConversionAndNotWritten) {
  const std::string original = "\xEF\xBB\xBF" + kUtf8Text;
  Write(Path(), original);
  // The backup cannot be made: a folder stands where it would go.
  std::filesystem::create_directory(Backup());

  LoadSettings();
  EXPECT_EQ(GlobalSettings().pointsRatio, "10");
  EXPECT_TRUE(SwitchOn("自动收款"));
  EXPECT_EQ(Read(Path()), original);
  ASSERT_EQ(logged.size(), 1u) << "logged once, not at every read";
  EXPECT_NE(logged[0].find("转换为GBK失败：" + Path() + " 原因："), std::string::npos) << logged[0];

  // A GBK key must not be appended to the UTF-8 file.
  EXPECT_FALSE(WriteSetting("积分比例", "20"));
  std::string error;
  EXPECT_FALSE(WriteSettings({{"积分比例", "20"}}, error));
  EXPECT_NE(error.find("无法转换"), std::string::npos) << error;
  EXPECT_EQ(Read(Path()), original);

  // Once the way is clear the next read converts.
  std::filesystem::remove(Backup());
  EXPECT_EQ(ReadSetting("积分比例"), "10");
  EXPECT_EQ(Read(Path()), kGbkText);
  EXPECT_EQ(Read(Backup()), original);
  EXPECT_EQ(logged.size(), 2u);
}

TEST_F(SettingsEncodingTest, ASaveAfterAnEditorsFileLeavesItGbkThroughout) {
  Write(Path(), Utf16(kUtf8Text, true));
  std::string error;
  ASSERT_TRUE(WriteSettings({{"积分比例", "20"}, {"拉群ID", "群1"}}, error)) << error;
  EXPECT_EQ(Read(Path()),
            "[配置]\r\n管理员id=wxid_admin\r\n积分比例=20\r\n自动收款=真\r\n自动回复_帮助=第一行【换行】第二行\r\n拉群ID=群1\r\n");
  EXPECT_EQ(DetectSettingsEncoding(Read(Path())), SettingsEncoding::Gbk);
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(SettingsEncodingTest, ASaveThatCannotBeWrittenChangesNothing) {
  Write(Path(), kGbkText);
  // The new content is written beside the file first; a folder stands there.
  std::filesystem::create_directory(Path() + ".writing");
  std::string error;
  EXPECT_FALSE(WriteSettings({{"积分比例", "20"}, {"管理员id", "x"}}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(Path()), kGbkText);

  EXPECT_FALSE(WriteSettings({{"积分比例", "20"}, {"自动回复_帮助", "A\r\nB"}}, error));
  EXPECT_EQ(error, "配置项“自动回复_帮助”含有换行");
  std::filesystem::remove(Path() + ".writing");
  EXPECT_EQ(Read(Path()), kGbkText);
  ASSERT_TRUE(WriteSettings({{"积分比例", "20"}}, error)) << error;
  EXPECT_EQ(ReadSetting("积分比例"), "20");
}

}  // namespace
}  // namespace quorvel
