/*
 * Checks the users' point balances against the sums of their ledger rows, reports the differences
 * and, once the operator agrees, corrects them. Both entry points hand the check to WorkThenShow
 * through WithFindings and continue in a callback that receives the findings, so they end early if
 * the data could not be read or nothing differs. The correction is a second such round: it is
 * given exactly the users found in the first, then checks the books again for the closing message.
 */
#include "window/pages/books_check_dialog.h"

#include <algorithm>
#include <string>

#include "host/host_api.h"
#include "storage/db_error.h"

namespace quorvel {
namespace {

// The users a message box lists; the rest are counted.
constexpr size_t kListed = 20;

std::string UserName(const BooksMismatch& u) { return u.nickname.empty() ? u.wxid : u.wxid + "（" + u.nickname + "）"; }

// One line per user, as `line` writes it, and how many more there are.
std::string Lines(const BooksFindings& f, const std::function<std::string(const BooksMismatch&)>& line) {
  std::string text;
  for (size_t i = 0; i < f.mismatches.size() && i < kListed; ++i) text += "\r\n" + line(f.mismatches[i]);
  // Counted from the report's total, not from the users held: with 250 mismatched and 200 held, 20
  // are listed and 230 counted as more. With 5 mismatched the result is 0 and no line is added.
  const int64_t more = f.report.mismatched - static_cast<int64_t>(std::min(f.mismatches.size(), kListed));
  if (more > 0) text += "\r\n……还有" + std::to_string(more) + "个";
  return text;
}

std::string Difference(const BooksMismatch& u) {
  // The difference is balance minus ledger: 120 against 100 gives 20, and 100 against 120 gives
  // -20.
  std::string line = UserName(u) + "：积分" + std::to_string(u.balance) + "，明细合计" + std::to_string(u.ledger) +
                     "，差" + std::to_string(u.balance - u.ledger);
  if (!u.hasUser) line += "（用户已不在列表中）";
  if (!u.rowsAgree) line += "（明细各行的余额前后对不上）";
  return line;
}

// More users out of balance than one correction takes.
std::string Cut(const BooksFindings& f) {
  // The findings may hold fewer users than the total. With 250 mismatched and 200 held, the note
  // says that only the first 200 are corrected this time.
  if (f.report.mismatched <= static_cast<int64_t>(f.mismatches.size())) return "";
  return "\r\n（一次只修正前" + std::to_string(f.mismatches.size()) + "个，修正后请再核对一次）";
}

void WithFindings(PageContext& ctx, std::function<void(BooksFindings)> show) {
  WorkThenShow(ctx, [] { return FindBooksMismatches(); }, std::move(show));
}

// The findings could not be had: true after saying so.
bool Unread(Controls& ui, const BooksFindings& f, const char* what) {
  // Two cases count as unread: a failure, told with its own text, and a check that did not run,
  // told as a database that is not open. The argument what ends the sentence with the step that
  // was skipped.
  if (f.report.checked && !f.report.failure.Failed()) return false;
  Tell(ui, std::string("读取数据库失败，") + what + "：" +
               (f.report.failure.Failed() ? DbErrorOperatorText(f.report.failure) : std::string("数据库未打开")));
  return true;
}

}  // namespace

void ShowBooksCheck(PageContext& ctx) {
  Controls& ui = ctx.ui;
  WithFindings(ctx, [&ui](BooksFindings f) {
    if (Unread(ui, f, "没有核对")) return;
    if (f.report.mismatched == 0) {
      Tell(ui, "积分账相符：" + std::to_string(f.report.users) + "个用户的积分都和积分明细对得上。");
      return;
    }
    Tell(ui, "积分账不符：" + std::to_string(f.report.users) + "个用户中有" + std::to_string(f.report.mismatched) +
                 "个对不上（差 = 积分 - 明细合计）：" + Lines(f, Difference) +
                 "\r\n右键“对账修正（以余额为准）”为每人记一行明细补上差额，积分不变；"
                 "“对账修正（以明细为准）”把积分改成明细合计。");
  });
}

// The callbacks keep references to ctx and its ui, so both must outlive the work; by and corrected
// are copied.
void AskAndCorrectBooks(PageContext& ctx, BooksBy by, std::function<void()> corrected) {
  Controls& ui = ctx.ui;
  WithFindings(ctx, [&ctx, &ui, by, corrected](BooksFindings f) {
    if (Unread(ui, f, "没有修正")) return;
    if (f.report.mismatched == 0) {
      Tell(ui, "积分账相符，无需修正。");
      return;
    }
    const std::string count = std::to_string(f.mismatches.size());
    std::string question;
    // By balance, the ledger gets a row for the difference: balance 120 and ledger 100 enter 20,
    // and the balance stays. By ledger, the balance itself becomes 100.
    if (by == BooksBy::Balance) {
      question = "将为下面" + count + "个用户各记一行“对账修正”明细补上差额，积分不变：" +
                 Lines(f, [](const BooksMismatch& u) {
                   return UserName(u) + "：积分" + std::to_string(u.balance) + "，明细合计" + std::to_string(u.ledger) +
                          "，记入" + std::to_string(u.balance - u.ledger);
                 });
    } else {
      question = "将把下面" + count + "个用户的积分改成明细合计，并各记一行“对账修正”明细：" +
                 Lines(f, [](const BooksMismatch& u) {
                   return UserName(u) + "：积分" + std::to_string(u.balance) + "改为" + std::to_string(u.ledger);
                 });
    }
    question += Cut(f) + "\r\n确定要修正吗？";
    // Without the operator's OK nothing is written; CorrectBooks is called only past this point.
    if (!ui.ShowMessage(kNoticeTitle, question, MessageButtons::OkCancel)) return;
    WorkThenShow(
        ctx,
        [shown = std::move(f.mismatches), by] {
          // shown holds the users and figures from the check behind the question, not a fresh
          // reading. If points have moved since, the result can be Stale.
          BooksCorrected done = CorrectBooks(shown, by);
          for (const std::string& line : done.logLines) Host().AppendLogs(line);
          // A full check, so users left out of this correction still count in the verdict.
          const BooksReport after = CheckBooks();
          return std::make_pair(std::move(done), after);
        },
        [&ui, corrected](std::pair<BooksCorrected, BooksReport> result) {
          const BooksCorrected& done = result.first;
          switch (done.kind) {
            case BooksCorrected::Kind::Done: {
              const BooksReport& after = result.second;
              std::string verdict = after.mismatched == 0 && after.checked
                                        ? "积分账相符。"
                                        : "还有" + std::to_string(after.mismatched) + "个用户对不上，请再核对一次。";
              // Called only when the correction was done, before the message; the Stale and Failed
              // outcomes leave it uncalled.
              corrected();
              Tell(ui, "已修正" + std::to_string(done.logLines.size()) + "个用户，" + verdict);
              return;
            }
            case BooksCorrected::Kind::Stale:
              Tell(ui, "积分刚刚有变动，没有修正。请重新点“核对积分账”看看。");
              return;
            case BooksCorrected::Kind::Failed:
              // Leaves the switch for the failure message below it, which the other two outcomes
              // never reach because they return.
              break;
          }
          Tell(ui, "对账修正失败，积分和明细都未改变：" + DbErrorOperatorText(done.failure));
        });
  });
}

}  // namespace quorvel
