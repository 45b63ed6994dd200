// The kept results' file: every text comes back byte for byte, a line a crash
// cut short is never taken for a result, and a result filed after such a line
// still stands on its own.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "chat/kept_results_file.h"
#include "platform/config_dir.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class KeptResultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ConfigDir() = dir_.Dir();
  }
  void TearDown() override {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ConfigDir().clear();
  }
  std::string Path() const { return dir_.File(kKeptResultsFileName); }
  void Append(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary | std::ios::app) << bytes; }
  std::vector<FiledResult> Read() const {
    std::vector<FiledResult> filed;
    std::string error;
    EXPECT_TRUE(ReadFiledResults(filed, error)) << error;
    return filed;
  }
  test::TempDir dir_;
};

FiledResult Result(const std::string& id, bool success, const std::string& code) {
  return {id, {success, code, "wxid_bot", "wxid_f", "加速"}};
}

bool Same(const FiledResult& a, const FiledResult& b) {
  return a.id == b.id && a.result.success == b.result.success && a.result.code == b.result.code &&
         a.result.robotWxid == b.result.robotWxid && a.result.fromWxid == b.result.fromWxid &&
         a.result.productName == b.result.productName;
}

TEST_F(KeptResultsFileTest, EveryTextComesBackAsItWasFiled) {
  EXPECT_TRUE(Read().empty());  // no file: nothing kept
  // Codes keep tabs and line breaks; a space, a bar or a high byte is data too.
  const FiledResult results[] = {Result("a1", true, "C1"), Result("b2", false, "码\tA\r\nB"),
                                 Result("c3", false, "x y|z\xFF"), Result("d4", true, "")};
  std::string error;
  for (const FiledResult& r : results) ASSERT_TRUE(FileKeptResult(r, error)) << error;
  std::vector<FiledResult> read = Read();
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(Same(read[i], results[i])) << i;

  ASSERT_TRUE(RewriteFiledResults({results[2]}, error)) << error;
  read = Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(Same(read[0], results[2]));
  ASSERT_TRUE(RewriteFiledResults({}, error)) << error;
  EXPECT_FALSE(std::ifstream(Path()).good());
}

TEST_F(KeptResultsFileTest, ALineCutShortOrDamagedIsNeverAResult) {
  std::string error;
  ASSERT_TRUE(FileKeptResult(Result("a1", true, "C1"), error));
  const std::string cut[] = {"R1 b2 0 4332 77 77", "R1 b2 0 433 77 77 77\n", "R2 b2 0 4332 77 77 77\n",
                             "R1 b2 2 4332 77 77 77\n", "R1  0 4332 77 77 77\n", "R1 b2 0 43zz 77 77 77\n"};
  for (const std::string& line : cut) {
    SCOPED_TRACE(line);
    Append(line);
    ASSERT_EQ(Read().size(), 1u);
  }
  // Filed after a line a crash cut short, once the next enable has read the
  // file: it starts a line of its own.
  Append("R1 c3 1 43");
  ASSERT_EQ(Read().size(), 1u);
  ASSERT_TRUE(FileKeptResult(Result("d4", false, "C4"), error)) << error;
  const std::vector<FiledResult> read = Read();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(Same(read[1], Result("d4", false, "C4")));
}

TEST_F(KeptResultsFileTest, IdsAreNeverTheSame) {
  const std::string a = NewKeptResultId(), b = NewKeptResultId();
  EXPECT_EQ(a.size(), 24u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quorvel
