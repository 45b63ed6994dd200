// The products on a real tovu.db: what chat reads of the enabled ones, and
// the operator's additions, switches and deletions.
#include "shop/products.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace quorvel {
namespace {

// Add and Enabled each take the plug-in lock themselves. The mutex is recursive, so a test that
// already holds it on the same thread could still call them.
class ProductsTest : public test::ShopTest {
 protected:
  // Only the id, the name built from it and the status differ between samples: Sample("2") is
  // named 名称2, costs 10 and is enabled. The eleven values are positional, in the order of the spxx
  // columns.
  static Product Sample(const std::string& id, const std::string& status = kProductOn) {
    return ProductFromFields({id, "名称" + id, "10", "pages/a", "code", "成功", "失败", "【", "】", "wxid_f", status});
  }
  static ProductAdded Add(const Product& p) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    return AddProduct(p);
  }
  static std::vector<std::string> Enabled() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    std::vector<Product> products;
    // A failed read is reported but doesn't stop the helper, which then returns the ids of
    // whatever the list holds.
    EXPECT_TRUE(ListEnabledProducts(products));
    std::vector<std::string> ids;
    for (const Product& p : products) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(ProductsTest, EveryFieldGoesToItsColumnAndComesBack) {
  // All eleven values differ, so two fields swapped on the way in or out change the text compared
  // below.
  ASSERT_EQ(Add(ProductFromFields({"1", "名称", "12.5", "xcx", "yqm", "cg", "sb", "左", "右", "wxid_f", "开启"})).kind,
            ProductAdded::Kind::Added);
  EXPECT_EQ(Rows("SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx", 11),
            std::vector<std::string>{"1|名称|12.5|xcx|yqm|cg|sb|左|右|wxid_f|开启"});
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  std::vector<Product> products;
  ASSERT_TRUE(ListEnabledProducts(products));
  ASSERT_EQ(products.size(), 1u);
  const Product& p = products[0];
  // Checked member by member: the row check above covers the writing, this one the reading back
  // into Product.
  EXPECT_EQ(std::vector<std::string>({p.id, p.name, p.price, p.miniProgramMark, p.codeParameter, p.successMark,
                                      p.failureMark, p.codeLeft, p.codeRight, p.fulfilmentWxid, p.status}),
            std::vector<std::string>({"1", "名称", "12.5", "xcx", "yqm", "cg", "sb", "左", "右", "wxid_f", "开启"}));
  // The page's list reads the same columns in the same order.
  const ListQuery list = ProductsList();
  EXPECT_EQ(Rows(list.select, list.columns, list.params),
            std::vector<std::string>{"1|名称|12.5|xcx|yqm|cg|sb|左|右|wxid_f|开启"});
}

TEST_F(ProductsTest, OnlyEnabledProductsInTableOrder) {
  // The last sample's status has a trailing space. It is stored as given but doesn't equal 开启, so
  // that product doesn't count as enabled.
  for (const Product& p : {Sample("2"), Sample("9", kProductOff), Sample("1"), Sample("3", "开启 ")})
    ASSERT_EQ(Add(p).kind, ProductAdded::Kind::Added);
  // 2 comes before 1 because it was added first; sorting by id would turn them round.
  EXPECT_EQ(Enabled(), (std::vector<std::string>{"2", "1"}));
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(SetProductStatus("2", kProductOff));
    ASSERT_TRUE(SetProductStatus("9", kProductOn));
    ASSERT_TRUE(DeleteProduct("1"));
  }
  // 2 was switched off, 9 switched on and 1 deleted, while 3 still has its inexact status, so 9
  // alone is left.
  EXPECT_EQ(Enabled(), std::vector<std::string>{"9"});
}

// Chat scans every product, closed ones for results only; a deleted product
// is kept as it was, so a late result of its orders can still be told apart.
TEST_F(ProductsTest, TheScanReadsEveryProductAndADeletedOneIsKeptAsItWas) {
  for (const Product& p : {Sample("2"), Sample("9", kProductOff), Sample("1")})
    ASSERT_EQ(Add(p).kind, ProductAdded::Kind::Added);
  // An older file may hold one id twice: both go, both are kept.
  ASSERT_TRUE(Exec("INSERT INTO spxx SELECT * FROM spxx WHERE spid='1'"));
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  std::vector<Product> all;
  ASSERT_TRUE(ListProducts(all));
  std::vector<std::string> ids;
  for (const Product& p : all) ids.push_back(p.id + p.status);
  // The duplicate row of 1 was inserted last, so it is listed last.
  EXPECT_EQ(ids, (std::vector<std::string>{"2开启", "9关闭", "1开启", "1开启"}));

  // Switched off before the delete, so the kept copy must show the status at deletion, 关闭, not the
  // one it was added with.
  ASSERT_TRUE(SetProductStatus("1", kProductOff));
  ASSERT_TRUE(DeleteProduct("1"));
  ASSERT_TRUE(DeleteProduct("2"));
  // Deleting an id that no product has succeeds and keeps nothing.
  ASSERT_TRUE(DeleteProduct("none"));
  EXPECT_EQ(Rows("SELECT spid FROM spxx"), std::vector<std::string>{"9"});
  std::vector<Product> deleted;
  ASSERT_TRUE(ListDeletedProducts(deleted));
  // Two rows of 1 and one of 2.
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted[0].id + deleted[0].status + deleted[0].fulfilmentWxid + deleted[0].successMark, "1关闭wxid_f成功");
  // Copies are listed in the order of deletion: both of 1 come first, which puts 2 at index 2.
  EXPECT_EQ(deleted[2].id + deleted[2].name, "2名称2");
}

// A delete the database refuses halfway leaves the product where it was and
// keeps no copy of it.
TEST_F(ProductsTest, ARefusedDeleteKeepsTheProductAndNoCopy) {
  ASSERT_EQ(Add(Sample("1")).kind, ProductAdded::Kind::Added);
  // The trigger fails deletes on spxx alone, so writing to scsp still works and the zero count
  // below shows that no copy outlives the refused delete.
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE DELETE ON spxx BEGIN SELECT RAISE(ABORT,'refused'); END"));
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  EXPECT_FALSE(DeleteProduct("1"));
  EXPECT_EQ(Rows("SELECT spid FROM spxx"), std::vector<std::string>{"1"});
  EXPECT_EQ(Rows("SELECT count(*) FROM scsp"), std::vector<std::string>{"0"});
}

TEST_F(ProductsTest, AnIdInUseIsNotAddedTwice) {
  ASSERT_EQ(Add(Sample("1")).kind, ProductAdded::Kind::Added);
  // The second product differs in status, so the row check also shows that the refused add didn't
  // overwrite the first.
  EXPECT_EQ(Add(Sample("1", kProductOff)).kind, ProductAdded::Kind::IdInUse);
  EXPECT_EQ(Rows("SELECT zt FROM spxx"), std::vector<std::string>{"开启"});
}

TEST_F(ProductsTest, ProductsThatCannotBeReadLeaveTheListAlone) {
  ASSERT_EQ(Add(Sample("1")).kind, ProductAdded::Kind::Added);
  CloseDatabase();
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  // Filled beforehand, so a failed read that cleared the list or added to it would show.
  std::vector<Product> products{Sample("kept")};
  EXPECT_FALSE(ListEnabledProducts(products));
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].id, "kept");
  const ProductAdded added = AddProduct(Sample("2"));
  EXPECT_EQ(added.kind, ProductAdded::Kind::Failed);
  // The failure carries its cause, which tells a closed database from an id in use.
  EXPECT_EQ(added.failure.kind, DbErrorKind::NotOpen);
}

}  // namespace
}  // namespace quorvel
