// The figures' daily totals: the triggers keep them whoever writes, changes or
// removes a ledger row or an order, so 经营统计 shows what the rows themselves
// gave; a file from before them gains them at open, counted from its rows;
// the check at enable finds totals apart and counts them again.
#include "shop/figure_totals_check.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "shop/shop_figures.h"
#include "shop_fixture.h"
#include "text/text_rules.h"

namespace quorvel {
namespace {

class FigureTotalsTest : public test::ShopTest {
 protected:
  static std::string DayText(int daysAgo, const char* clock = "") {
    return TimeText(DaysBefore(NowLocal(), daysAgo)) + clock;
  }

  // One period's figures as the rows give them, by the statements 经营统计 ran
  // on jfmx and 订单列表 before the totals; `where` "" for all time.
  static PeriodFigures FromRows(const std::string& ledgerWhere, const std::string& orderWhere,
                                const SqlParams& bounds) {
    const std::vector<std::string> ledger = Rows(
        "SELECT ifnull(sum(CASE WHEN lx='转账充值' THEN CAST(round(CAST(gl AS REAL)*100) AS INTEGER) END),0),"
        "ifnull(sum(CASE WHEN lx='卡密充值' THEN CAST(bd AS INTEGER) END),0),"
        "ifnull(sum(CASE WHEN lx='下单扣除' THEN -CAST(bd AS INTEGER) END),0),"
        "ifnull(sum(CASE WHEN lx='失败退款' THEN CAST(bd AS INTEGER) END),0) FROM jfmx " + ledgerWhere,
        4, bounds);
    const std::vector<std::string> orders = Rows(
        "SELECT count(*),ifnull(sum(状态='已完成'),0),ifnull(sum(状态='已失败'),0),ifnull(sum(状态='进行中'),0) "
        "FROM 订单列表 " + orderWhere,
        4, bounds);
    PeriodFigures f;
    if (ledger.size() != 1 || orders.size() != 1) return f;
    const std::vector<int64_t> l = Numbers(ledger[0]), o = Numbers(orders[0]);
    f.transferFen = l[0];
    f.cardKeyPoints = l[1];
    f.charged = l[2];
    f.refunded = l[3];
    f.orders = o[0];
    f.completed = o[1];
    f.failed = o[2];
    f.inProgress = o[3];
    return f;
  }

  static std::vector<int64_t> Numbers(const std::string& row) {
    std::vector<int64_t> numbers;
    size_t start = 0;
    for (size_t bar = row.find('|'); ; bar = row.find('|', start)) {
      numbers.push_back(std::stoll(row.substr(start, bar - start)));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    numbers.resize(4);
    return numbers;
  }

  static std::string Text(const PeriodFigures& f) {
    return std::to_string(f.transferFen) + " " + std::to_string(f.cardKeyPoints) + " " + std::to_string(f.charged) +
           " " + std::to_string(f.refunded) + " / " + std::to_string(f.orders) + " " + std::to_string(f.completed) +
           " " + std::to_string(f.failed) + " " + std::to_string(f.inProgress);
  }

  // Every figure 经营统计 shows, read through the totals, against the same
  // figures counted from the rows.
  static void ExpectFiguresOfTheRows(const char* when) {
    const LocalDateTime today = NowLocal();
    const ShopFigures shown = ReadShopFigures(today);
    ASSERT_TRUE(shown.read) << when;
    PeriodFigures last7, last30;
    for (int back = 29; back >= 0; --back) {
      const std::string day = TimeText(DaysBefore(today, back));
      // The day's bounds as the figures took them: its date, and the date
      // followed by a byte no UTF-8 text holds.
      const PeriodFigures f = FromRows("WHERE sj>=?1 AND sj<?1||CAST(X'FF' AS TEXT)",
                                       "WHERE 时间>=?1 AND 时间<?1||CAST(X'FF' AS TEXT)", {day});
      last30 += f;
      if (back < 7) last7 += f;
      if (back == 0) {
        EXPECT_EQ(Text(shown.today), Text(f)) << when;
      }
      EXPECT_EQ(shown.last30DaysIncome[static_cast<size_t>(29 - back)].transferFen, f.transferFen) << when << back;
    }
    EXPECT_EQ(Text(shown.last7Days), Text(last7)) << when;
    EXPECT_EQ(Text(shown.last30Days), Text(last30)) << when;
    EXPECT_EQ(Text(shown.allTime), Text(FromRows("", "", {}))) << when;
    const FigureTotalsReport check = CheckFigureTotals();
    EXPECT_TRUE(check.checked) << when;
    EXPECT_EQ(check.differing, 0) << when;
  }

  // Ledger rows and orders of every shape a time text, a kind, a change or a
  // reference takes in an operator's file: dates that share a prefix, no
  // date, NULLs, texts SQL reads as 0, kinds the figures leave out.
  static void FillOddRows(int count) {
    const std::vector<SqlValue> times = {DayText(0, "9时30分"), DayText(0), DayText(1, "23时59分59秒"), DayText(6),
                                         DayText(7, "0时1分"), DayText(29), DayText(30), "2024年3月1日",
                                         "2024年3月15日9时", "2024年3月1日日", "", "昨天", SqlValue()};
    const std::vector<SqlValue> kinds = {"转账充值", "卡密充值", "下单扣除", "失败退款", "手动调整", SqlValue()};
    const std::vector<SqlValue> changes = {"10", "-3", "abc", SqlValue(), "１２", "7.9", " 5"};
    const std::vector<SqlValue> references = {"1.5", "0.015", "C1", SqlValue(), "12.345"};
    const std::vector<SqlValue> statuses = {"进行中", "已完成", "已失败", SqlValue(), "别的"};
    for (int i = 0; i < count; ++i) {
      auto at = [i](const std::vector<SqlValue>& v) { return v[static_cast<size_t>(i) % v.size()]; };
      ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u',?,'0',?,?,?)",
                       {at(changes), at(kinds), at(references), at(times)}));
      ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,邀请码,状态,时间) VALUES('u',?,?,?)",
                       {"C" + std::to_string(i), at(statuses), times[static_cast<size_t>(i * 7) % times.size()]}));
    }
    // Times no program of ours writes, whose day SQLite counts in characters
    // otherwise than in bytes ("1" is 31, 日 E6 97 A5): counted from the rows
    // they fall under the day the triggers gave them.
    const char* const malformed[] = {
        "CAST(X'80E697A5' AS TEXT)",        // a continuation byte first
        "CAST(X'3180E697A5' AS TEXT)",      // one after an ASCII byte
        "CAST(X'3100E697A5' AS TEXT)",      // a NUL before the 日
        "CAST(X'31E697A580' AS TEXT)",      // a continuation byte right after it
        "CAST(X'31C380E697A5' AS TEXT)",    // a whole character before it
        "X'31E697A5'",                      // a blob
        "20240301",                         // a number
    };
    for (int i = 0; i < count / 10 && i < static_cast<int>(std::size(malformed)); ++i) {
      const std::string time = malformed[i];
      ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u','4','0','转账充值','1.5'," + time + ")"))
          << time;
      ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,邀请码,状态,时间) VALUES('u','M','进行中'," + time + ")")) << time;
    }
  }
};

TEST_F(FigureTotalsTest, TheFiguresAreWhatTheRowsGiveWhateverWritesThem) {
  FillOddRows(130);
  ExpectFiguresOfTheRows("rows taken");
  struct Change {
    const char* what;
    const char* sql;
    SqlParams params;
  } changes[] = {
      {"orders ended", "UPDATE 订单列表 SET 状态='已完成' WHERE 状态='进行中' AND rowid%2=0", {}},
      {"an order's time changed", "UPDATE 订单列表 SET 时间=? WHERE rowid%5=1", {DayText(3)}},
      {"ledger rows moved to another day and kind", "UPDATE jfmx SET sj=?,lx='卡密充值' WHERE rowid%4=1",
       {DayText(2)}},
      {"a change and a reference rewritten", "UPDATE jfmx SET bd='40',gl='2.5' WHERE rowid%6=2", {}},
      {"a column the figures leave alone", "UPDATE jfmx SET ye='1',wxid='v' WHERE rowid%3=0", {}},
      {"ledger rows removed", "DELETE FROM jfmx WHERE rowid%7=3", {}},
      {"orders removed", "DELETE FROM 订单列表 WHERE rowid%9=4", {}},
      // Another tool's conflict rule is taken by the triggers' statements: it
      // must not replace a day's totals.
      {"INSERT OR REPLACE into the ledger",
       "INSERT OR REPLACE INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u','5','0','转账充值','3',?)", {DayText(0)}},
      {"INSERT OR REPLACE into the orders",
       "INSERT OR REPLACE INTO 订单列表(微信id,状态,时间) VALUES('u','已失败',?)", {DayText(0)}},
      {"INSERT OR IGNORE into the ledger",
       "INSERT OR IGNORE INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u','5','0','失败退款','',?)", {DayText(1)}},
      {"every order removed", "DELETE FROM 订单列表", {}},
      {"the whole ledger removed", "DELETE FROM jfmx", {}},
  };
  for (const Change& c : changes) {
    ASSERT_TRUE(Exec(c.sql, c.params)) << c.what;
    ExpectFiguresOfTheRows(c.what);
  }
}

TEST_F(FigureTotalsTest, AFileFromBeforeTheTotalsGainsThemAtOpen) {
  // The file as the version before wrote it: the figures' indexes, no totals.
  for (const char* statement :
       {"DROP TRIGGER jfrhz_add", "DROP TRIGGER jfrhz_change", "DROP TRIGGER jfrhz_remove", "DROP TRIGGER ddrhz_add",
        "DROP TRIGGER ddrhz_change", "DROP TRIGGER ddrhz_remove", "DROP TABLE jfrhz", "DROP TABLE ddrhz",
        "CREATE INDEX idx_jfmx_sj ON jfmx(sj,lx,bd,gl)",
        "CREATE INDEX idx_jfmx_lx ON jfmx(lx,bd,gl)", "CREATE INDEX idx_order_time ON 订单列表(时间,状态)"})
    ASSERT_TRUE(Exec(statement)) << statement;
  EXPECT_EQ(Rows("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), std::vector<std::string>{"0"});
  FillOddRows(60);
  CloseDatabase();
  EXPECT_EQ(OpenDatabase(dir_.Dir()).outcome, DatabaseOpened::Outcome::Opened);
  EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE name IN ('idx_jfmx_sj','idx_jfmx_lx','idx_order_time',"
                 "'idx_order_status','jfrhz','ddrhz') ORDER BY name"),
            (std::vector<std::string>{"ddrhz", "idx_order_status", "jfrhz"}));
  EXPECT_EQ(Rows("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), std::vector<std::string>{"6"});
  ExpectFiguresOfTheRows("opened");
  FillOddRows(13);
  ExpectFiguresOfTheRows("rows after the open");
}

TEST_F(FigureTotalsTest, TotalsWithoutTheirTriggersAreCountedAgainAtOpen) {
  FillOddRows(20);
  // Another program dropped a trigger and wrote on: the totals fell behind.
  ASSERT_TRUE(Exec("DROP TRIGGER jfrhz_add"));
  ASSERT_TRUE(Exec("DROP TRIGGER ddrhz_change"));
  FillOddRows(20);
  ASSERT_TRUE(Exec("UPDATE 订单列表 SET 状态='已完成'"));
  CloseDatabase();
  EXPECT_EQ(OpenDatabase(dir_.Dir()).outcome, DatabaseOpened::Outcome::Opened);
  EXPECT_EQ(Rows("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), std::vector<std::string>{"6"});
  ExpectFiguresOfTheRows("opened");
}

TEST_F(FigureTotalsTest, TheCheckFindsTotalsApartAndCountsThemAgain) {
  FillOddRows(40);
  struct Case {
    const char* what;
    std::vector<const char*> tamper;
    int64_t differing;
  } cases[] = {
      {"agreeing", {}, 0},
      {"a day's change", {"UPDATE jfrhz SET bd=bd+5 WHERE (rq,lx) IN (SELECT rq,lx FROM jfrhz WHERE bs<>0 LIMIT 1)"}, 1},
      {"a day missing and a status count off",
       {"DELETE FROM jfrhz WHERE lx='转账充值'", "UPDATE ddrhz SET bs=bs+1 WHERE zt='已失败'"}, -1},
      {"a day that has no rows", {"INSERT INTO ddrhz(rq,zt,bs) VALUES('1999年1月1日','进行中',3)"}, 1},
  };
  for (const Case& c : cases) {
    for (const char* statement : c.tamper) ASSERT_TRUE(Exec(statement)) << c.what;
    const FigureTotalsReport found = CheckFigureTotals();
    ASSERT_TRUE(found.checked) << c.what;
    if (c.differing >= 0) {
      EXPECT_EQ(found.differing, c.differing) << c.what;
    } else {
      EXPECT_GT(found.differing, 1) << c.what;
    }
    EXPECT_EQ(found.recounted, found.differing != 0) << c.what;
    EXPECT_EQ(FigureTotalsLogLine(found),
              found.differing == 0 ? ""
                                   : "插件例子消息 | 经营统计的日汇总与明细有" + std::to_string(found.differing) +
                                         "处不符，已按积分明细和订单重新统计")
        << c.what;
    ExpectFiguresOfTheRows(c.what);
  }
}

TEST_F(FigureTotalsTest, NoDatabaseChecksNothing) {
  CloseDatabase();
  const FigureTotalsReport report = CheckFigureTotals();
  EXPECT_FALSE(report.checked);
  EXPECT_EQ(FigureTotalsLogLine(report), "");
}

}  // namespace
}  // namespace quorvel
