/*
 * Runs two chains of operator prompts, each ending in one database write. Prompts and notices run
 * on the window's thread, database calls on workers under PluginLock, and WorkThenShow carries
 * results between the two. An adjustment makes two worker trips: the first reads the balance the
 * prompts are based on, the second writes and passes that balance along, so a change made in
 * between comes back as Stale. Crediting a new user takes one trip, as there is no balance to read
 * first. Cancelling a prompt ends the chain with nothing written.
 */
#include "window/pages/points_adjust_dialog.h"

#include <mutex>

#include "points/points_book.h"
#include "storage/sqlite_db.h"
#include "text/gbk_text.h"
#include "text/text_rules.h"
#include "window/pages/page_context.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

const char kTitle[] = "调整积分";

// The stored balance, read afresh: the list is only a snapshot.
Lookup CurrentBalance(const std::string& wxid, std::string& balance) {
  // Released before the operator is asked anything, so an open prompt does not keep other users of
  // the lock waiting.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  return FindUserPoints(wxid, balance);
}

// Every outcome except TooFew gets the upper-limit wording, so a further kind of refusal needs a
// branch of its own here.
std::string RangeRefusal(PointsOutcome outcome, const std::string& balance) {
  if (outcome == PointsOutcome::TooFew) return "调整后积分不能小于0：该用户当前积分为" + balance + "。";
  return "调整后积分不能超过2147483647：该用户当前积分为" + balance + "。";
}

// The typed change, or a refusal shown to the operator (false).
bool AskChange(Controls& ui, const std::string& user, const std::string& balance, int64_t& change) {
  std::optional<std::string> typed =
      ui.AskInput(kTitle, "用户：" + user + "，当前积分：" + balance + "\r\n请输入调整的积分（整数，增加如+100，减少如-50）：", "");
  // No value means the prompt was cancelled, which ends the chain silently; a bad value gets a
  // notice.
  if (!typed) return false;
  if (!WholeNumberText(*typed, change)) {
    Tell(ui, "调整的积分必须是整数，例如+100或-50。");
    return false;
  }
  // Zero is a whole number too, so it needs its own refusal; otherwise the operator would confirm
  // a change that changes nothing.
  if (change == 0) {
    Tell(ui, "调整的积分不能为0。");
    return false;
  }
  return true;
}

// `reason` is overwritten even when the text is then refused, so use it only after a true result.
bool AskReason(Controls& ui, std::string& reason, const char* title = kTitle) {
  std::optional<std::string> typed = ui.AskInput(title, "请输入调整原因（必填，最多50个字）：", "");
  if (!typed) return false;
  reason = TrimTypedText(*typed);
  if (reason.empty()) {
    Tell(ui, "调整原因不能为空，请写明为什么调整积分。");
    return false;
  }
  // The limit counts characters, not bytes: 50 Chinese characters take 100 bytes in GBK and would
  // fail a byte count.
  const size_t chars = GbkCharCount(reason);
  if (chars > kMaxAdjustReasonChars) {
    Tell(ui, "调整原因最多50个字，现在有" + std::to_string(chars) + "个字。");
    return false;
  }
  return true;
}

const char kNewUserTitle[] = "给新用户加积分";

std::string WriteFailedText(const PointsChange& done) {
  return "积分调整失败，积分未改变：" + DbErrorOperatorText(done.failure);
}

}  // namespace

// The prompts and the write happen in later callbacks. The texts are therefore captured by value,
// while `ctx` is held by reference and must outlive them.
void AskAndAdjustPoints(PageContext& ctx, const std::string& wxid, const std::string& nickname,
                        std::function<void()> adjusted) {
  struct Balance {
    Lookup found;
    std::string points;
  };
  const std::string user = nickname.empty() ? wxid : wxid + "（" + nickname + "）";
  WorkThenShow(
      ctx,
      [wxid] {
        Balance b{Lookup::Missing, ""};
        b.found = CurrentBalance(wxid, b.points);
        return b;
      },
      [&ctx, wxid, user, adjusted](Balance balance) {
        Controls& ui = ctx.ui;
        const std::string& before = balance.points;
        switch (balance.found) {
          case Lookup::Found: break;
          case Lookup::Missing: Tell(ui, "该用户已不存在，积分未调整。"); return;
          case Lookup::Failed:
            Tell(ui, "读取数据库失败，积分未调整：" + DbErrorOperatorText(balance.found.failure));
            return;
        }
        int64_t change = 0;
        if (!AskChange(ui, user, before, change)) return;
        std::string after;
        // Worked out before the reason is asked, so a change out of range is refused early and the
        // confirmation can show the result. With 30 points, a change of -50 would give -20 and
        // stops here.
        const PointsOutcome fits = AdjustedBalance(before, change, after);
        if (fits != PointsOutcome::Done) {
          Tell(ui, RangeRefusal(fits, before));
          return;
        }
        std::string reason;
        if (!AskReason(ui, reason)) return;
        const std::string question = "确定要调整该用户的积分吗？\r\n用户：" + user + "\r\n调整前积分：" + before +
                                     "\r\n调整后积分：" + after + "\r\n原因：" + reason;
        if (!ui.ShowMessage(kNoticeTitle, question, MessageButtons::OkCancel)) return;
        WorkThenShow(
            ctx,
            [wxid, change, reason, before] {
              // The prompts may have stood open for a long time, so `before` goes along with the
              // write. If the operator confirmed 100 to 150 and the balance has since become 80,
              // the outcome is Stale and 150 is not written.
              std::lock_guard<std::recursive_mutex> lock(PluginLock());
              return AdjustPoints(wxid, change, reason, before);
            },
            [&ui, before, adjusted](PointsChange done) {
              switch (done.outcome) {
                case PointsOutcome::Done:
                  adjusted();
                  return;
                case PointsOutcome::Stale:
                  Tell(ui, "该用户的积分刚刚变为" + done.balance + "，积分未调整，请重新调整。");
                  return;
                case PointsOutcome::NoUser:
                  Tell(ui, "该用户已不存在，积分未调整。");
                  return;
                case PointsOutcome::TooFew:
                case PointsOutcome::OverLimit:
                  Tell(ui, RangeRefusal(done.outcome, before));
                  return;
                // These two leave the switch for the failure text below; the other cases return.
                // Without a default, a compiler that warns about unhandled enumerators points here
                // when an outcome is added.
                case PointsOutcome::WriteFailed:
                case PointsOutcome::Exists:  // only a new user is refused so
                  break;
              }
              Tell(ui, WriteFailedText(done));
            });
      });
}

// Whether the wxid is already taken is learned only from the write, after the operator has
// confirmed.
void AskAndCreditNewUser(PageContext& ctx, std::function<void()> credited) {
  Controls& ui = ctx.ui;
  std::optional<std::string> typed = ui.AskInput(kNewUserTitle, "请输入新用户的微信id：", "");
  if (!typed) return;
  const std::string wxid = TrimTypedText(*typed);
  if (wxid.empty()) {
    Tell(ui, "微信id不能为空。");
    return;
  }
  typed = ui.AskInput(kNewUserTitle, "请输入昵称（可以不填）：", "");
  if (!typed) return;
  const std::string nickname = TrimTypedText(*typed);
  typed = ui.AskInput(kNewUserTitle, "请输入要加的积分（正整数，例如100）：", "");
  if (!typed) return;
  int64_t points = 0;
  // `points` is tested only if the text parsed; 0 and -5 parse but are refused here.
  if (!WholeNumberText(*typed, points) || points <= 0) {
    Tell(ui, "要加的积分必须是正整数，例如100。");
    return;
  }
  // The 64-bit value lets 2147483648 be seen as too large instead of wrapping; 2147483647 itself
  // passes.
  if (points > 2147483647) {
    Tell(ui, "积分不能超过2147483647。");
    return;
  }
  std::string reason;
  if (!AskReason(ui, reason, kNewUserTitle)) return;
  const std::string user = nickname.empty() ? wxid : wxid + "（" + nickname + "）";
  if (!ui.ShowMessage(kNoticeTitle,
                      "确定要新建这个用户并加积分吗？\r\n用户：" + user + "\r\n积分：" + std::to_string(points) +
                          "\r\n原因：" + reason,
                      MessageButtons::OkCancel))
    return;
  WorkThenShow(
      ctx,
      [wxid, nickname, points, reason] {
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        return CreateUserWithCredit(wxid, nickname, points, reason);
      },
      [&ui, wxid, credited](PointsChange done) {
        switch (done.outcome) {
          case PointsOutcome::Done:
            credited();
            return;
          case PointsOutcome::Exists:
            Tell(ui, "微信id为" + wxid + "的用户已经有了（当前积分" + done.balance +
                         "），积分未调整。请在用户列表中选中他，用“调整积分”。");
            return;
          case PointsOutcome::OverLimit:
            Tell(ui, "积分不能超过2147483647。");
            return;
          // Outcomes without a case above also end in the failure text, so a new one needs its own
          // case to be worded differently.
          default:
            break;
        }
        Tell(ui, WriteFailedText(done));
      });
}

}  // namespace quorvel
