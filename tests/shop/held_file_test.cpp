// The shop on a tovu.db another program holds: each lookup and write fails as
// a busy file, never as a row that is missing nor as a failure without words,
// and its result still says so once the file is free and other statements
// have run on the connection.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "shop/card_keys.h"
#include "shop/results/applied_marks.h"
#include "shop/orders.h"
#include "shop/overdue_orders.h"
#include "shop/products.h"
#include "shop_fixture.h"
#include "window/held_database.h"

namespace quorvel {
namespace {

using HeldFileTest = test::ShopTest;

TEST_F(HeldFileTest, EveryCallFailsAsABusyFileAndKeepsSayingSo) {
  ASSERT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUa','100','未使用')"));
  ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,邀请码,状态) VALUES('wxid_a','c1','进行中')"));
  ASSERT_TRUE(Exec("INSERT INTO spxx(spid,zt) VALUES('1','开启')"));
  CardKey key;
  StoredOrder order;
  std::vector<Product> products;
  int64_t count = 0;
  struct Case {
    const char* call;
    std::function<DbError()> run;
    DbError failure;
  };
  Case cases[] = {
      {"FindCardKey", [&] { return FindCardKey("TOVUa", key).failure; }, {}},
      {"FindOrderInProgress", [&] { return FindOrderInProgress("c1", order).failure; }, {}},
      {"KeptResultApplied", [&] { return KeptResultApplied("k1").failure; }, {}},
      {"ListEnabledProducts", [&] { return ListEnabledProducts(products).failure; }, {}},
      {"DeleteCardKeysOfStatus", [&] { return DeleteCardKeysOfStatus(kCardKeyUnused).failure; }, {}},
      {"CountOverdueOrders", [&] { return CountOverdueOrders(LocalDateTime{2024, 3, 10}, 24, count).failure; }, {}},
  };
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    test::HeldDatabase held(dir_.File("tovu.db"));
    for (Case& c : cases) c.failure = c.run();
  }
  // What the connection itself recorded last is now a success.
  ASSERT_TRUE(Exec("SELECT 1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.failure.kind, DbErrorKind::Busy);
    EXPECT_EQ(DbErrorOperatorText(c.failure), test::kHeldReason);
  }
  EXPECT_TRUE(products.empty());
  EXPECT_EQ(Rows("SELECT km FROM kmxx"), std::vector<std::string>{"TOVUa"});
}

}  // namespace
}  // namespace quorvel
