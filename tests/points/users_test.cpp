// The users page's lists on a real tovu.db, and the ledger a user's window
// reads: the columns the window shows, in the order it shows them.
#include "points/users.h"

#include <gtest/gtest.h>

#include "points/points_book.h"
#include "points/points_ledger.h"
#include "shop/shop_fixture.h"

namespace quorvel {
namespace {

class UsersTest : public test::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints("wxid_b", "Bob", 10, "10", kLedgerCardKey, "TOVUa").Done());
    ASSERT_TRUE(CreditPoints("wxid_a", "阿_1", 5, "5", kLedgerCardKey, "TOVUb").Done());
    ASSERT_TRUE(CreditPoints("wxid_b", "Bob", 7, "7", kLedgerCardKey, "TOVUc").Done());
  }
};

TEST_F(UsersTest, EveryUserInTableOrderAndThoseASearchMatches) {
  const ListQuery all = UsersList();
  ASSERT_EQ(all.columns, 4);
  const std::vector<std::string> rows = Rows(all.select, 2, all.params);
  EXPECT_EQ(rows, (std::vector<std::string>{"wxid_b|Bob", "wxid_a|阿_1"}));
  struct Case {
    const char* part;
    size_t limit;
    std::vector<std::string> wxids;
  } cases[] = {
      {"BOB", 10, {"wxid_b"}},  // the nickname, ASCII in either case
      {"_1", 10, {"wxid_a"}},
      {"i_", 10, {}},  // _ is itself, not any character ("id")
      {"d_", 10, {"wxid_b", "wxid_a"}},
      {"%", 10, {}},   // % is itself, not any text
      {"wxid", 10, {"wxid_b", "wxid_a"}},
      {"wxid", 1, {"wxid_b"}},  // the first in table order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const ListQuery search = UsersSearch(c.part, c.limit);
    ASSERT_EQ(search.columns, 4);
    EXPECT_EQ(Rows(search.select, 1, search.params), c.wxids);
  }
}

TEST_F(UsersTest, AUsersLedgerNewestFirst) {
  const ListQuery ledger = LedgerList("wxid_b");
  ASSERT_EQ(ledger.columns, 5);
  // 类型, 余额 and 关联 of each change.
  std::vector<std::string> rows;
  for (const std::string& row : Rows(ledger.select, ledger.columns, ledger.params))
    rows.push_back(row.substr(row.find('|') + 1));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("|17|TOVUc"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("|10|TOVUa"), std::string::npos) << rows[1];
  const ListQuery none = LedgerList("wxid_none");
  EXPECT_TRUE(Rows(none.select, 1, none.params).empty());
}

}  // namespace
}  // namespace quorvel
