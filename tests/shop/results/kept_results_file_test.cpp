// The kept results' file: every text comes back byte for byte, a line a crash
// cut short is never taken for a result, and a result kept after such a line
// still stands on its own.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <mutex>

#include "shop/results/kept_results_file.h"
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
  std::vector<KeptResult> Read() const {
    std::vector<KeptResult> kept;
    std::string error;
    EXPECT_TRUE(ReadKeptResults(kept, error)) << error;
    return kept;
  }
  test::TempDir dir_;
};

KeptResult Result(const std::string& id, bool success, const std::string& code) {
  return {id, {success, code, "wxid_bot", "wxid_f", "加速"}};
}

bool Same(const KeptResult& a, const KeptResult& b) {
  return a.id == b.id && a.result.success == b.result.success && a.result.code == b.result.code &&
         a.result.robotWxid == b.result.robotWxid && a.result.fromWxid == b.result.fromWxid &&
         a.result.productName == b.result.productName;
}

TEST_F(KeptResultsFileTest, EveryTextComesBackAsItWasKept) {
  EXPECT_TRUE(Read().empty());  // no file: nothing kept
  // Codes keep tabs and line breaks; a space, a bar or a high byte is data too.
  const KeptResult results[] = {Result("a1", true, "C1"), Result("b2", false, "码\tA\r\nB"),
                                 Result("c3", false, "x y|z\xFF"), Result("d4", true, "")};
  std::string error;
  for (const KeptResult& r : results) ASSERT_TRUE(AppendKeptResult(r, error)) << error;
  std::vector<KeptResult> read = Read();
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(Same(read[i], results[i])) << i;

  ASSERT_TRUE(RewriteKeptResults({results[2]}, error)) << error;
  read = Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(Same(read[0], results[2]));
  ASSERT_TRUE(RewriteKeptResults({}, error)) << error;
  EXPECT_FALSE(std::ifstream(Path()).good());
}

TEST_F(KeptResultsFileTest, ALineCutShortOrDamagedIsNeverAResult) {
  std::string error;
  ASSERT_TRUE(AppendKeptResult(Result("a1", true, "C1"), error));
  const std::string cut[] = {"R1 b2 0 4332 77 77", "R1 b2 0 433 77 77 77\n", "R2 b2 0 4332 77 77 77\n",
                             "R1 b2 2 4332 77 77 77\n", "R1  0 4332 77 77 77\n", "R1 b2 0 43zz 77 77 77\n"};
  for (const std::string& line : cut) {
    SCOPED_TRACE(line);
    Append(line);
    ASSERT_EQ(Read().size(), 1u);
  }
  // Kept after a line a crash cut short, once the next enable has read the
  // file: it starts a line of its own.
  Append("R1 c3 1 43");
  ASSERT_EQ(Read().size(), 1u);
  ASSERT_TRUE(AppendKeptResult(Result("d4", false, "C4"), error)) << error;
  const std::vector<KeptResult> read = Read();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(Same(read[1], Result("d4", false, "C4")));
}

// A crash may come after every byte of a line but its break: the line was
// never kept, so it is never a result.
TEST_F(KeptResultsFileTest, ALastLineWithoutItsBreakIsNeverAResult) {
  std::string error;
  ASSERT_TRUE(AppendKeptResult(Result("a1", true, "C1"), error)) << error;
  Append("R1 b2 0 4332 77 77 77");  // whole but for its break
  const std::vector<KeptResult> read = Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].id, "a1");
}

// The file may take only part of a line (the disk full): the next result,
// appended by the same process, still starts a line of its own.
TEST_F(KeptResultsFileTest, AResultAfterAnAppendThatFailedPartwayComesBackWhole) {
  std::string error;
  ASSERT_TRUE(AppendKeptResult(Result("a1", true, "C1"), error)) << error;
  const std::string whole = [&] {
    std::ifstream in(Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  {
    // The file may grow by ten bytes only; past that a write fails as on a
    // full disk (the signal that would end the process ignored).
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = whole.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool appended = AppendKeptResult(Result("b2", false, "C2"), error);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(appended);
  }
  ASSERT_TRUE(AppendKeptResult(Result("c3", false, "C3"), error)) << error;
  const std::vector<KeptResult> read = Read();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(Same(read[0], Result("a1", true, "C1")));
  EXPECT_TRUE(Same(read[1], Result("c3", false, "C3")));
}

TEST_F(KeptResultsFileTest, IdsAreNeverTheSame) {
  const std::string a = NewKeptResultId(), b = NewKeptResultId();
  EXPECT_EQ(a.size(), 24u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quorvel
