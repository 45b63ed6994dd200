// The dynamic library seam the plug-in binds its host through and the
// simulator loads the plug-in with.
#include <gtest/gtest.h>

#include <string>

#include "platform/dynamic_library.h"

namespace quorvel {
namespace {

TEST(DynamicLibrary, FindsFunctionsOfAnOpenLibrary) {
  DynamicLibrary lib;
  ASSERT_TRUE(lib.Open("libm.so.6"));
  EXPECT_TRUE(lib.IsOpen());
  EXPECT_NE(lib.Symbol("cos"), nullptr);
  EXPECT_EQ(lib.Symbol("no_such_function"), nullptr);
  lib.Close();
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_EQ(lib.Symbol("cos"), nullptr);  // closed: nothing is looked up in a released library
}

TEST(DynamicLibrary, AFailedOpenSaysWhyAndLeavesNothingOpen) {
  DynamicLibrary lib;
  ASSERT_TRUE(lib.Open("libm.so.6"));
  std::string error;
  EXPECT_FALSE(lib.Open("/nonexistent/libnothing.so", &error));
  EXPECT_NE(error.find("libnothing.so"), std::string::npos) << error;
  EXPECT_FALSE(lib.IsOpen());  // the library opened before is closed, not kept
  EXPECT_EQ(lib.Symbol("cos"), nullptr);
  EXPECT_FALSE(lib.Open("/nonexistent/libnothing.so"));  // the reason is optional
}

}  // namespace
}  // namespace quorvel
