// Card keys on a real tovu.db: a batch stored all or nothing with every key
// unique, and a key redeemed once, its credit and its change to "已使用"
// together or not at all.
#include "shop/card_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "shop_fixture.h"

namespace quorvel {
namespace {

class CardKeysTest : public test::ShopTest {
 protected:
  // A draw that plays the keys given, then fails.
  static DrawCardKey Draws(std::deque<std::string> keys) {
    return [keys](std::string& key) mutable {
      if (keys.empty()) return false;
      key = keys.front();
      keys.pop_front();
      return true;
    };
  }
  static NewCardKeys Store(const std::string& face, const std::vector<std::string>& keys,
                           const DrawCardKey& draw = Draws({})) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    return StoreNewCardKeys(face, keys, draw);
  }
  static std::vector<std::string> Keys() { return Rows("SELECT km,mr,zt,wxid,name FROM kmxx ORDER BY rowid", 5); }
};

TEST_F(CardKeysTest, ABatchStoresUnusedKeysOfTheFaceValue) {
  EXPECT_EQ(Store("50", {"TOVUa", "TOVUb", "TOVUc"}).outcome, NewCardKeys::Outcome::Stored);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"TOVUa|50|未使用||", "TOVUb|50|未使用||", "TOVUc|50|未使用||"}));
  EXPECT_EQ(Store("50", {}).outcome, NewCardKeys::Outcome::Stored);
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(CardKeysTest, AKeyAlreadyTakenIsDrawnAgain) {
  ASSERT_EQ(Store("100", {"TOVUa"}).outcome, NewCardKeys::Outcome::Stored);
  // Taken in the table, then earlier in the same batch, then a draw taken too.
  EXPECT_EQ(Store("100", {"TOVUa", "TOVUb", "TOVUb"}, Draws({"TOVUa", "TOVUc", "TOVUd"})).outcome,
            NewCardKeys::Outcome::Stored);
  EXPECT_EQ(Rows("SELECT km FROM kmxx ORDER BY rowid"), (std::vector<std::string>{"TOVUa", "TOVUc", "TOVUb", "TOVUd"}));
}

TEST_F(CardKeysTest, ABatchIsAllOrNothing) {
  ASSERT_EQ(Store("100", {"TOVUa"}).outcome, NewCardKeys::Outcome::Stored);
  // The draw for the key taken fails after two keys of the batch were written.
  EXPECT_EQ(Store("100", {"TOVUx", "TOVUy", "TOVUa"}).outcome, NewCardKeys::Outcome::DrawFailed);
  // A source that keeps repeating a taken key gives up rather than loop.
  EXPECT_EQ(Store("100", {"TOVUz", "TOVUa"}, [](std::string& key) { return !(key = "TOVUa").empty(); }).outcome,
            NewCardKeys::Outcome::Unwritable);
  std::vector<std::string> tooMany(kMaxCardKeysPerBatch + 1);
  for (size_t i = 0; i < tooMany.size(); ++i) tooMany[i] = "TOVU" + std::to_string(i);
  EXPECT_EQ(Store("100", tooMany).outcome, NewCardKeys::Outcome::TooMany);
  EXPECT_EQ(Rows("SELECT km FROM kmxx"), std::vector<std::string>{"TOVUa"});
}

TEST_F(CardKeysTest, AFailedBatchGivesTheReasonTakenBeforeTheRollback) {
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE INSERT ON kmxx WHEN NEW.km='TOVUbad' BEGIN SELECT RAISE(ABORT,'refused'); END"));
  const NewCardKeys stored = Store("100", {"TOVUok", "TOVUbad"});
  EXPECT_EQ(stored.outcome, NewCardKeys::Outcome::Unwritable);
  // Taken at the failing insert: the rollback after it leaves SQLite no words.
  EXPECT_EQ(stored.failure.kind, DbErrorKind::Other);
  EXPECT_NE(stored.failure.sqliteText.find("refused"), std::string::npos) << stored.failure.sqliteText;
  EXPECT_TRUE(Rows("SELECT km FROM kmxx").empty());
  CloseDatabase();
  EXPECT_EQ(Store("100", {"TOVUok"}).outcome, NewCardKeys::Outcome::Unwritable);
}

TEST_F(CardKeysTest, AKeyIsRedeemedOnceWithItsCredit) {
  ASSERT_EQ(Store("100", {"TOVUa"}).outcome, NewCardKeys::Outcome::Stored);
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  CardKey key;
  ASSERT_EQ(FindCardKey("TOVUa", key), Lookup::Found);
  EXPECT_EQ(key.status, kCardKeyUnused);
  EXPECT_EQ(key.faceValue, "100");
  EXPECT_EQ(FindCardKey("tovua", key), Lookup::Missing);  // exactly as sent

  const PointsChange credit = RedeemCardKey("TOVUa", key.faceValue, "wxid_u", "U");
  ASSERT_TRUE(credit.Done()) << credit.error;
  EXPECT_EQ(credit.balance, "100");
  EXPECT_EQ(Keys(), std::vector<std::string>{"TOVUa|100|已使用|wxid_u|U"});
  EXPECT_EQ(Rows("SELECT lx,bd,gl FROM jfmx WHERE wxid='wxid_u'", 3), std::vector<std::string>{"卡密充值|100|TOVUa"});
  ASSERT_EQ(FindCardKey("TOVUa", key), Lookup::Found);
  EXPECT_EQ(key.status, kCardKeyUsed);
}

TEST_F(CardKeysTest, AKeyThatCannotBeMarkedUsedCreditsNothing) {
  ASSERT_EQ(Store("100", {"TOVUa"}).outcome, NewCardKeys::Outcome::Stored);
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE ON kmxx BEGIN SELECT RAISE(ABORT,'refused'); END"));
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const PointsChange credit = RedeemCardKey("TOVUa", "100", "wxid_u", "U");
  EXPECT_EQ(credit.outcome, PointsOutcome::WriteFailed);
  EXPECT_NE(credit.error.find("refused"), std::string::npos) << credit.error;
  // Credited without the key used, it could be sent again for as many credits.
  EXPECT_TRUE(Rows("SELECT jf FROM yhxx").empty());
  EXPECT_TRUE(Rows("SELECT rowid FROM jfmx").empty());
  EXPECT_EQ(Keys(), std::vector<std::string>{"TOVUa|100|未使用||"});
}

TEST_F(CardKeysTest, TheListAndTheExportByFaceValueAndStatus) {
  ASSERT_EQ(Store("100", {"TOVUa", "TOVUb"}).outcome, NewCardKeys::Outcome::Stored);
  ASSERT_EQ(Store("50", {"TOVUc"}).outcome, NewCardKeys::Outcome::Stored);
  ASSERT_EQ(Store("", {"TOVUd"}).outcome, NewCardKeys::Outcome::Stored);
  ASSERT_TRUE(Exec("UPDATE kmxx SET zt='已使用' WHERE km='TOVUb'"));
  struct Case {
    std::optional<std::string> face, status;
    std::vector<std::string> keys;
  } cases[] = {
      {std::nullopt, std::nullopt, {"TOVUa", "TOVUb", "TOVUc", "TOVUd"}},
      {"100", std::nullopt, {"TOVUa", "TOVUb"}},
      {"", std::nullopt, {"TOVUd"}},  // an empty face value is a face value
      {std::nullopt, kCardKeyUsed, {"TOVUb"}},
      {"100", kCardKeyUnused, {"TOVUa"}},
      {"10", kCardKeyUnused, {}},
  };
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face.value_or("*") + " " + c.status.value_or("*"));
    const ListQuery q = CardKeysList(c.face, c.status);
    EXPECT_EQ(q.columns, 5);
    EXPECT_EQ(Rows(q.select, 1, q.params), c.keys);
    if (c.face && c.status) {
      std::vector<std::string> exported{"left alone"};
      ASSERT_TRUE(ListCardKeysToExport(*c.face, *c.status, exported));
      EXPECT_EQ(exported, c.keys);
    }
  }
  ASSERT_TRUE(DeleteCardKeysOfStatus(kCardKeyUnused));
  EXPECT_EQ(Rows("SELECT km FROM kmxx"), std::vector<std::string>{"TOVUb"});
  PluginDb().Close();
  std::vector<std::string> exported{"left alone"};
  EXPECT_FALSE(ListCardKeysToExport("100", kCardKeyUsed, exported));
  EXPECT_EQ(exported, std::vector<std::string>{"left alone"});
  CardKey key;
  EXPECT_EQ(FindCardKey("TOVUb", key), Lookup::Failed);
}

}  // namespace
}  // namespace quorvel
