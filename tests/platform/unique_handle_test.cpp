// The owner of OS handles, over real POSIX descriptors: a descriptor left open
// or closed twice is the fault to catch (0 is a valid descriptor, -1 none).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

#include "platform/unique_handle.h"

namespace quorvel {
namespace {

using UniqueDescriptor = UniqueHandle<int, &::close, DescriptorHandle>;

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueHandle, ClosesItsDescriptorOnceWhenItGoes) {
  int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueDescriptor fd(raw);
    EXPECT_TRUE(fd);
    UniqueDescriptor moved(std::move(fd));
    EXPECT_FALSE(fd);  // NOLINT(bugprone-use-after-move): the moved-from owner is empty
    EXPECT_EQ(moved.Get(), raw);
    UniqueDescriptor assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, ResetClosesTheOldAndReleaseGivesUp) {
  int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int second = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  UniqueDescriptor fd(first);
  fd.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_EQ(fd.Release(), second);
  EXPECT_FALSE(fd);
  EXPECT_TRUE(IsOpen(second));  // released: the owner no longer closes it
  close(second);
}

// Descriptor 0 is a descriptor like any other, not "none".
TEST(UniqueHandle, DescriptorZeroIsOwned) {
  int saved = dup(0);
  ASSERT_GE(saved, 0);
  {
    UniqueDescriptor fd(0);
    EXPECT_TRUE(fd);
  }
  EXPECT_FALSE(IsOpen(0));
  ASSERT_EQ(dup2(saved, 0), 0);
  close(saved);
  EXPECT_FALSE(UniqueDescriptor());
}

}  // namespace
}  // namespace quorvel
