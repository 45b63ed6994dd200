#include "points/ledger_totals.h"

#include "storage/sqlite_db.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

const char kTable[] =
    "CREATE TABLE IF NOT EXISTS jfrhz(rq TEXT NOT NULL,lx NOT NULL,bs INTEGER NOT NULL DEFAULT 0,"
    "bd INTEGER NOT NULL DEFAULT 0,fen INTEGER NOT NULL DEFAULT 0,PRIMARY KEY(rq,lx)) WITHOUT ROWID";

const char* const kTriggers[3] = {"jfrhz_add", "jfrhz_change", "jfrhz_remove"};

// The row of `side` ("new" or "old") taken into its day's totals (sign "+")
// or out of them ("-"). The row of the day and kind is made first when it is
// missing: a plain insert guarded by NOT EXISTS, so an outer INSERT OR
// REPLACE, whose conflict rule the trigger's statements take, never replaces
// it. A NULL change counts 0, as sum() skips it.
std::string Apply(const std::string& side, const char* sign) {
  const std::string day = DayKeySql(side + ".sj"), kind = "ifnull(" + side + ".lx,'')";
  const std::string where = " WHERE rq=" + day + " AND lx=" + kind + ";";
  std::string sql;
  if (sign[0] == '+')
    sql += "INSERT INTO jfrhz(rq,lx) SELECT " + day + "," + kind + " WHERE NOT EXISTS(SELECT 1 FROM jfrhz" +
           where.substr(0, where.size() - 1) + ");";
  return sql + "UPDATE jfrhz SET bs=bs" + sign + "1,bd=bd" + sign + "ifnull(CAST(" + side +
         ".bd AS INTEGER),0),fen=fen" + sign + TransferFenSql(side + ".gl") + where;
}

std::vector<std::string> Triggers() {
  return {
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_add AFTER INSERT ON jfmx BEGIN ") + Apply("new", "+") + " END",
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_change AFTER UPDATE OF sj,lx,bd,gl ON jfmx BEGIN ") +
          Apply("old", "-") + Apply("new", "+") + " END",
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_remove AFTER DELETE ON jfmx BEGIN ") + Apply("old", "-") +
          " END",
  };
}

DbResult CountRows(SqliteDB& db, DayTotals& sums) {
  return CountByDay(db, "jfmx", "sj", "ifnull(lx,'')", "ifnull(CAST(bd AS INTEGER),0)", TransferFenSql("gl"), sums);
}

DbResult ReadKept(SqliteDB& db, DayTotals& sums) {
  Utf8Statement kept(db, "SELECT rq,lx,bs,bd,fen FROM jfrhz WHERE bs<>0 OR bd<>0 OR fen<>0");
  while (kept.Ok() && kept.Next())
    sums.Add(kept.Text(0), kept.Text(1), kept.Integer(2), kept.Integer(3), kept.Integer(4));
  return kept.Failure().Failed() ? DbResult(kept.Failure()) : DbResult();
}

DbResult Fill(SqliteDB& db) {
  DayTotals sums;
  DbResult done = CountRows(db, sums);
  if (done) done = db.Execute("DELETE FROM jfrhz");
  if (!done) return done;
  // The keys as the rows hold them, UTF-8: a kind outside GBK stays itself.
  Utf8Statement insert(db, "INSERT INTO jfrhz(rq,lx,bs,bd,fen) VALUES(?,?,?,?,?)");
  for (const auto& entry : sums.ByKey()) {
    const DayTotals::Sums& t = entry.second;
    if (!insert.Ok()) break;
    insert.BindText(1, t.day);
    insert.BindText(2, t.key);
    insert.BindText(3, std::to_string(t.rows));
    insert.BindText(4, std::to_string(t.points));
    insert.BindText(5, std::to_string(t.fen));
    insert.Next();
    insert.Rewind();
  }
  return insert.Failure().Failed() ? DbResult(insert.Failure()) : DbResult();
}

const SummaryTable& Summary() {
  // The indexes the figures read before: every ledger row wrote a random
  // page of each.
  static const SummaryTable summary{
      "jfmx", "jfrhz", {kTriggers[0], kTriggers[1], kTriggers[2]}, LedgerTotalsCreate(), Fill,
      {"idx_jfmx_sj", "idx_jfmx_lx"}};
  return summary;
}

}  // namespace

std::string DayKeySql(const std::string& c) {
  // Without a 日 instr gives 0, and the key "".
  return "CASE WHEN typeof(" + c + ")='text' THEN substr(" + c + ",1,instr(" + c + ",'日')) ELSE '' END";
}

std::string TransferFenSql(const std::string& c) {
  return "ifnull(CAST(round(CAST(" + c + " AS REAL)*100) AS INTEGER),0)";
}

void DayTotals::Add(std::string_view day, std::string_view key, int64_t rows, int64_t points, int64_t fen) {
  Sums* sums = nullptr;
  for (Sums* recent : recent_) {
    if (recent && recent->day == day && recent->key == key) {
      sums = recent;
      break;
    }
  }
  if (!sums) {
    key_.assign(day);
    key_ += '\0';
    key_ += key;
    auto it = sums_.find(key_);
    if (it == sums_.end()) it = sums_.emplace(key_, Sums{std::string(day), std::string(key)}).first;
    // An unordered_map's elements stay where they are as it grows.
    sums = &it->second;
    recent_[nextRecent_] = sums;
    nextRecent_ = (nextRecent_ + 1) % (sizeof(recent_) / sizeof(recent_[0]));
  }
  sums->rows += rows;
  sums->points += points;
  sums->fen += fen;
}

int64_t DayTotals::Differing(const DayTotals& other) const {
  int64_t differing = 0;
  for (const auto& [key, sums] : sums_) {
    auto it = other.sums_.find(key);
    if (it == other.sums_.end() || !(it->second == sums)) ++differing;
  }
  for (const auto& entry : other.sums_) differing += sums_.count(entry.first) == 0;
  return differing;
}

std::optional<std::string_view> DayKeyOf(bool isText, std::string_view utf8) {
  if (!isText) return std::string_view();
  static constexpr std::string_view kDay = "\xE6\x97\xA5";  // 日
  const size_t at = utf8.find(kDay);
  if (at == std::string_view::npos) return std::string_view();
  const size_t end = at + kDay.size();
  // SQLite steps over a character as its first byte and every continuation
  // byte after it, and its substr() stops at a NUL. A continuation byte
  // where no character began (first, or after a byte below 0x80), a NUL
  // before the 日, or a continuation byte right after it (substr() would take
  // it with the 日) makes its count differ from the bytes: left to SQLite.
  auto continuation = [&](size_t i) { return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80; };
  for (size_t i = 0; i < end; ++i) {
    if (utf8[i] == '\0') return std::nullopt;
    if (continuation(i) && (i == 0 || static_cast<unsigned char>(utf8[i - 1]) < 0x80)) return std::nullopt;
  }
  if (end < utf8.size() && continuation(end)) return std::nullopt;
  return utf8.substr(0, end);
}

DbResult CountByDay(SqliteDB& db, const std::string& table, const std::string& timeColumn, const std::string& keySql,
                    const std::string& pointsSql, const std::string& fenSql, DayTotals& totals) {
  const std::string columns = keySql + "," + pointsSql + "," + fenSql + " FROM " + table;
  Utf8Statement rows(db, "SELECT rowid," + timeColumn + "," + columns);
  std::vector<int64_t> malformed;
  while (rows.Ok() && rows.Next()) {
    // Its type before its text: reading a blob or a number as text converts it.
    const bool isText = rows.IsText(1);
    const std::optional<std::string_view> day = DayKeyOf(isText, rows.Text(1));
    if (day) {
      totals.Add(*day, rows.Text(2), 1, rows.Integer(3), rows.Integer(4));
    } else {
      malformed.push_back(rows.Integer(0));
    }
  }
  if (rows.Failure().Failed()) return rows.Failure();
  // The few whose day SQLite reads otherwise, as the triggers read them.
  Utf8Statement row(db, "SELECT " + DayKeySql(timeColumn) + "," + columns + " WHERE rowid=?");
  for (int64_t rowid : malformed) {
    if (!row.Ok()) break;
    row.BindText(1, std::to_string(rowid));
    if (row.Next()) totals.Add(row.Text(0), row.Text(1), 1, row.Integer(2), row.Integer(3));
    row.Rewind();
  }
  return row.Failure().Failed() ? DbResult(row.Failure()) : DbResult();
}

std::vector<std::string> LedgerTotalsCreate() {
  std::vector<std::string> statements = {kTable};
  for (std::string& trigger : Triggers()) statements.push_back(std::move(trigger));
  return statements;
}

DbResult AddLedgerTotals(SqliteDB& db) { return AddSummary(db, Summary()); }

TotalsCheck CheckLedgerTotals(SqliteDB& db) {
  TotalsCheck check;
  DayTotals counted, kept;
  DbResult read = CountRows(db, counted);
  if (read) read = ReadKept(db, kept);
  if (!read) {
    check.failure = read.failure;
    return check;
  }
  check.checked = true;
  check.differing = counted.Differing(kept);
  return check;
}

DbResult RecountLedgerTotals(SqliteDB& db) { return RecountSummary(db, Summary()); }

}  // namespace quorvel
