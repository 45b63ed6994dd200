// The products on a real tovu.db: what chat reads of the enabled ones, and
// the operator's additions, switches and deletions.
#include "shop/products.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace quorvel {
namespace {

class ProductsTest : public test::ShopTest {
 protected:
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
    EXPECT_TRUE(ListEnabledProducts(products));
    std::vector<std::string> ids;
    for (const Product& p : products) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(ProductsTest, EveryFieldGoesToItsColumnAndComesBack) {
  ASSERT_EQ(Add(ProductFromFields({"1", "名称", "12.5", "xcx", "yqm", "cg", "sb", "左", "右", "wxid_f", "开启"})).kind,
            ProductAdded::Kind::Added);
  EXPECT_EQ(Rows("SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx", 11),
            std::vector<std::string>{"1|名称|12.5|xcx|yqm|cg|sb|左|右|wxid_f|开启"});
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  std::vector<Product> products;
  ASSERT_TRUE(ListEnabledProducts(products));
  ASSERT_EQ(products.size(), 1u);
  const Product& p = products[0];
  EXPECT_EQ(std::vector<std::string>({p.id, p.name, p.price, p.miniProgramMark, p.codeParameter, p.successMark,
                                      p.failureMark, p.codeLeft, p.codeRight, p.fulfilmentWxid, p.status}),
            std::vector<std::string>({"1", "名称", "12.5", "xcx", "yqm", "cg", "sb", "左", "右", "wxid_f", "开启"}));
  // The page's list reads the same columns in the same order.
  const ListQuery list = ProductsList();
  EXPECT_EQ(Rows(list.select, list.columns, list.params),
            std::vector<std::string>{"1|名称|12.5|xcx|yqm|cg|sb|左|右|wxid_f|开启"});
}

TEST_F(ProductsTest, OnlyEnabledProductsInTableOrder) {
  for (const Product& p : {Sample("2"), Sample("9", kProductOff), Sample("1"), Sample("3", "开启 ")})
    ASSERT_EQ(Add(p).kind, ProductAdded::Kind::Added);
  EXPECT_EQ(Enabled(), (std::vector<std::string>{"2", "1"}));
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(SetProductStatus("2", kProductOff));
    ASSERT_TRUE(SetProductStatus("9", kProductOn));
    ASSERT_TRUE(DeleteProduct("1"));
  }
  EXPECT_EQ(Enabled(), std::vector<std::string>{"9"});
}

TEST_F(ProductsTest, AnIdInUseIsNotAddedTwice) {
  ASSERT_EQ(Add(Sample("1")).kind, ProductAdded::Kind::Added);
  EXPECT_EQ(Add(Sample("1", kProductOff)).kind, ProductAdded::Kind::IdInUse);
  EXPECT_EQ(Rows("SELECT zt FROM spxx"), std::vector<std::string>{"开启"});
}

TEST_F(ProductsTest, ProductsThatCannotBeReadLeaveTheListAlone) {
  ASSERT_EQ(Add(Sample("1")).kind, ProductAdded::Kind::Added);
  CloseDatabase();
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  std::vector<Product> products{Sample("kept")};
  EXPECT_FALSE(ListEnabledProducts(products));
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].id, "kept");
  const ProductAdded added = AddProduct(Sample("2"));
  EXPECT_EQ(added.kind, ProductAdded::Kind::Failed);
  EXPECT_EQ(added.failure.kind, DbErrorKind::NotOpen);
}

}  // namespace
}  // namespace quorvel
