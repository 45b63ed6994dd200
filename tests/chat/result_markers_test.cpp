// A fulfilment account's message is a result only by a marker it holds. An
// empty marker is no marker: it would find every message a result, and a
// failure taken for a success keeps the user's points.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "boundary/events.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class ResultMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir_.Dir();
    std::ofstream(dir_.File("cfg.ini"), std::ios::binary) << "[配置]\r\n积分比例=10\r\n";
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
  }
  void TearDown() override {
    PluginDb().Close();
    ConfigDir().clear();
  }

  // One user of 100 points whose order AA01 of product P (price 3, served by
  // wxid_f) is in progress; P's markers as given.
  void Shop(const std::string& success, const std::string& failure) {
    for (const std::string& sql : {
             std::string("DELETE FROM yhxx"), std::string("DELETE FROM spxx"), std::string("DELETE FROM 订单列表"),
             std::string("INSERT INTO yhxx(wxid,name,jf,yqm) VALUES('wxid_u1','Alice','100','AA01')"),
             "INSERT INTO spxx VALUES('1','P','3','pages/p','code','" + success + "','" + failure +
                 "','[',']','wxid_f','开启')",
             std::string("INSERT INTO 订单列表 VALUES('wxid_u1','Alice','P','3','AA01','进行中','2024年3月5日')"),
         }) {
      ASSERT_TRUE(PluginDb().Execute(sql)) << sql;
    }
  }

  static std::string Read(const std::string& sql) {
    SqliteDataset set;
    std::string value = "?";
    if (set.Open(sql, PluginDb()) && set.Next()) set.ReadField(1, value);
    return value;
  }

  test::TempDir dir_;
};

TEST_F(ResultMarkersTest, AnEmptyMarkerFindsNoResult) {
  struct Case {
    const char* success;
    const char* failure;
    const char* message;
    const char* status;  // of AA01 afterwards
    const char* points;  // Alice's afterwards
  };
  const Case cases[] = {
      {"ok", "bad", "[AA01] ok", "已完成", "100"},
      {"ok", "bad", "[AA01] bad", "已失败", "103"},
      {"", "bad", "[AA01] bad", "已失败", "103"},  // not a success for want of a success marker
      {"", "bad", "[AA01] 稍等", "进行中", "100"},
      {"ok", "", "[AA01] ok", "已完成", "100"},
      {"ok", "", "[AA01] 稍等", "进行中", "100"},
      {"", "", "[AA01] bad", "进行中", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.success) + "/" + c.failure + ": " + c.message);
    Shop(c.success, c.failure);
    OnEventFriendMsg("wxid_bot", 1, "wxid_f", "F", c.message, "m1");
    EXPECT_EQ(Read("SELECT 状态 FROM 订单列表 WHERE 邀请码='AA01'"), c.status);
    EXPECT_EQ(Read("SELECT jf FROM yhxx WHERE wxid='wxid_u1'"), c.points);
  }
}

}  // namespace
}  // namespace quorvel
