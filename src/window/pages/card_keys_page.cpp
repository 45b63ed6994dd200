/*
 * Lists, generates, queries, deletes and exports card keys. Handlers read the controls and ask
 * their questions on the window's thread, then give a worker copies of what it needs; the worker
 * reads or writes the database and posts rows or a message back. The last query is remembered so
 * that a refresh can repeat it, and filling the whole list forgets it. Face values pass one check
 * before keys are generated or exported, because the value also becomes part of a file name.
 */
#include "window/pages/card_keys_page.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "storage/db_error.h"
#include "text/text_rules.h"
#include "platform/files.h"
#include "shop/card_keys.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "text/gbk_text.h"
#include "window/controls/control_names.h"
#include "window/pages/card_key_generator.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

const char* const kUsed = kCardKeyUsed;
const char* const kUnused = kCardKeyUnused;
const char kNotGenerated[] = "生成卡密失败，没有生成任何卡密：";

ListRead ReadKeys(const ListQuery& q) { return ReadListRows(q.select, q.params, q.columns); }

ListRead ReadAllKeys() { return ReadKeys(CardKeysList()); }

using K = ControlKind;

// One table feeds both the menu in the layout and the handlers bound in the constructor, so an
// item added here gets its caption and its action together.
const PageTable<CardKeysPage>& CardKeysTable() {
  static const PageTable<CardKeysPage> table = {
      {{ctl::kGenerateCardKeysButton, &CardKeysPage::Generate}, {ctl::kQueryCardKeysButton, &CardKeysPage::Query}},
      // "组合框_卡密状态" has no handler: the query reads it when it runs.
      {},
      {{"卡密菜单",
        ctl::kCardKeysList,
        {{"刷新卡密", &CardKeysPage::Refresh},
         {"复制卡密", &CardKeysPage::CopyKey},
         {"删除操作", {{"删除已使用", &CardKeysPage::DeleteUsed}, {"删除未使用", &CardKeysPage::DeleteUnused}}},
         {"导出操作", {{"导出已使用", &CardKeysPage::ExportUsed}, {"导出未使用", &CardKeysPage::ExportUnused}}}}}},
  };
  return table;
}

}  // namespace

bool CardKeyQuery(int statusIndex, const std::string& faceValue, ListQuery& query) {
  // Checked before anything is built, so `query` is untouched when the result is false.
  if (statusIndex < 0 || statusIndex > 2) return false;
  std::optional<std::string> face, status;
  // The comparison is by text, not by number: "00" or an empty box is looked up as a face value of
  // its own and does not mean any.
  if (faceValue != "0") face = faceValue;
  if (statusIndex != 0) status = statusIndex == 1 ? kUsed : kUnused;
  query = CardKeysList(face, status);
  return true;
}

// The face value goes into the name unchecked, so it must have passed CardKeyFaceValueProblem
// first. The status is not part of the name: used and unused keys of face value 100 go to the same
// file.
std::string CardKeyExportPath(const std::string& directory, const std::string& faceValue) {
  return directory + PathSeparator() + "导出" + faceValue + "面额的卡密.txt";
}

std::string CardKeyFaceValueProblem(const std::string& faceValue) {
  // A key sold for money must credit points; one that credits none is a loss.
  if (TextToInt(faceValue) <= 0) return "面额无效：面额须能兑换大于0的积分，例如100。";
  // The face value is part of the export file's name.
  for (size_t i = 0; i < faceValue.size(); i += GbkCharLength(faceValue, i)) {
    const auto c = static_cast<unsigned char>(faceValue[i]);
    // Only single-byte characters are compared. The second byte of a GBK character can equal '\'
    // (0x5C) or '|' (0x7C), and a plain byte search would refuse harmless Chinese text. Zero bytes
    // are caught by the control range, before strchr could match its own terminator.
    if (GbkCharLength(faceValue, i) == 1 && (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)))
      return "面额无效：面额不能含有 \\ / : * ? \" < > | 或控制字符。";
  }
  return "";
}

CardKeysPage::CardKeysPage(PageContext& context) : ctx_(context) { actions_ = BindActions(*this, CardKeysTable()); }

// Controls inside a group box are placed relative to it, which is why their y values are far below
// the box's own 344. The items of the status box must keep the order that CardKeyQuery expects: 0
// all, 1 used, 2 unused.
PageLayout CardKeysPage::Layout() {
  const std::string gen = "分组框1";
  const std::string query = "分组框2";
  return {"卡密信息",
          {
              LayoutList(ctl::kCardKeysList, 4, 27, 914, 315,
                         {{"序号", 50}, {"卡密", 150}, {"面额", 80}, {"状态", 60}, {"微信id", 180}, {"微信昵称", 130}}),
              LayoutControl(gen, K::GroupBox, "", "生成卡密", 4, 344, 456, 80),
              LayoutControl("透明标签21", K::Label, gen, "面额：", 101, 36),
              LayoutControl(ctl::kCardKeyFaceValueBox, K::Edit, gen, "100", 141, 34, 40, 22),
              LayoutControl("透明标签22", K::Label, gen, "数量：", 185, 36),
              LayoutControl(ctl::kCardKeyCountBox, K::Edit, gen, "1", 225, 34, 40, 22),
              LayoutControl(ctl::kGenerateCardKeysButton, K::Button, gen, "生成卡密", 282, 30, 60, 28),
              LayoutControl(query, K::GroupBox, "", "查询卡密", 468, 344, 450, 80),
              LayoutControl("透明标签1", K::Label, query, "条件：", 85, 33),
              LayoutCombo(ctl::kCardKeyStatusBox, query, 123, 31, 63, 22, {"全部", "已使用", "未使用"}),
              LayoutControl("透明标签2", K::Label, query, "面额：", 190, 33),
              LayoutControl(ctl::kCardKeyQueryFaceValueBox, K::Edit, query, "0", 230, 31, 40, 22),
              LayoutControl(ctl::kQueryCardKeysButton, K::Button, query, "查询卡密", 284, 27, 60, 28),
              LayoutControl("透明标签11", K::Label, query, "如需查询所有卡密，面额填“0”", 128, 62),
          },
          MenuSpecs(CardKeysTable())};
}

void CardKeysPage::Shown() {
  if (ctx_.ui.RowCount(ctl::kCardKeysList) == 0) Fill();
}

void CardKeysPage::Fill() {
  // Forgotten first, so that the next refresh reads all keys again, like this fill.
  query_.reset();
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui] { PostListRead(ui, ctl::kCardKeysList, ReadAllKeys()); });
}

void CardKeysPage::Generate() {
  // Both boxes are read here because the worker must not depend on what the operator types later.
  int count = TextToInt(ctx_.ui.Text(ctl::kCardKeyCountBox));
  std::string face = ctx_.ui.Text(ctl::kCardKeyFaceValueBox);
  // Refused before any key is drawn or memory is reserved for the batch.
  if (count > kMaxCardKeysPerBatch) {
    ctx_.ui.ShowMessage(kNoticeTitle, "每次最多生成" + std::to_string(kMaxCardKeysPerBatch) + "个卡密，请减少数量后再生成。",
                        MessageButtons::Ok);
    return;
  }
  // With a count of 0 or less no key will carry the face value, so a bad one is not reported.
  if (count > 0) {
    std::string problem = CardKeyFaceValueProblem(face);
    if (!problem.empty()) {
      ctx_.ui.ShowMessage(kNoticeTitle, problem, MessageButtons::Ok);
      return;
    }
  }
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui, count, face] {
    const WriteResult noRandom = WriteResult::Refused(std::string(kNotGenerated) + "无法生成随机数");
    // The keys are drawn before the lock is taken, and the batch is written in
    // one transaction under it: all or none, and chat waits only for the write.
    std::vector<std::string> keys;
    // Nothing has been stored at this point, so the failure is posted without touching the
    // database.
    if (!GenerateCardKeyTexts(count, keys)) {
      PostWriteOutcome(ui, ctl::kCardKeysList, kNotGenerated, {noRandom, {}});
      return;
    }
    // A count of 0 or less stores nothing and still refills the list.
    PostWriteOutcome(ui, ctl::kCardKeysList, kNotGenerated, WriteThenRead(
        [&] {
          if (keys.empty()) return WriteResult();
          // The drawing function is passed along for replacing a key that turns out to be stored
          // already; the new text comes from the same generator as the batch.
          const NewCardKeys stored =
              StoreNewCardKeys(face, keys, CardKeyDraw());
          switch (stored.outcome) {
            case NewCardKeys::Outcome::Stored: return WriteResult();
            case NewCardKeys::Outcome::DrawFailed: return noRandom;
            case NewCardKeys::Outcome::TooMany: return WriteResult(UnexplainedError());  // refused before the draw
            // Leaves the switch for the return below, which passes on the failure the database
            // gave.
            case NewCardKeys::Outcome::Unwritable: break;
          }
          return WriteResult(stored.failure);
        },
        ReadAllKeys));
  });
}

void CardKeysPage::Query() {
  ListQuery query;
  // An index outside 0 to 2 ends here silently, with the list and the remembered query as they
  // were.
  if (!CardKeyQuery(ctx_.ui.ComboIndex(ctl::kCardKeyStatusBox), ctx_.ui.Text(ctl::kCardKeyQueryFaceValueBox), query)) return;
  query_ = query;
  Controls& ui = ctx_.ui;
  // A query that cannot run leaves the list as it is, and says why.
  ctx_.workers.Start([&ui, query] { PostListRead(ui, ctl::kCardKeysList, ReadKeys(query)); });
}

void CardKeysPage::DeleteUsed() { DeleteByStatus(kUsed); }
void CardKeysPage::DeleteUnused() { DeleteByStatus(kUnused); }
void CardKeysPage::ExportUsed() { Export(kUsed); }
void CardKeysPage::ExportUnused() { Export(kUnused); }

// The list read again as it is shown: every key, or those of the last query.
void CardKeysPage::Refresh() {
  if (!query_) {
    Fill();
    return;
  }
  Controls& ui = ctx_.ui;
  // The worker gets its own copy: `query_` may be replaced or reset on the window's thread while
  // the read is still running.
  ctx_.workers.Start([&ui, query = *query_] { PostListRead(ui, ctl::kCardKeysList, ReadKeys(query)); });
}

void CardKeysPage::CopyKey() {
  // The key comes from the row as listed; the database is not read again.
  std::optional<ListRow> row = SelectedListRow(ctx_.ui, ctl::kCardKeysList, CardKeysList().columns + 1);
  if (!row) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要复制的卡密。", MessageButtons::Ok);
    return;
  }
  ctx_.ui.SetClipboardText((*row)[col::card_keys::kKey]);
}

// Deletes by status alone: the face value or status last queried does not narrow it, so keys the
// list is not showing go too. Afterwards the list is filled with all remaining keys.
void CardKeysPage::DeleteByStatus(const std::string& status) {
  // Any selected row will do: the selection only enables the action.
  if (ctx_.ui.SelectedRow(ctl::kCardKeysList) < 0) return;
  std::string question = status == kUsed ? "确定要删除所有已使用卡密吗？" : "确定要删除所有未使用卡密吗？";
  // Anything but OK ends here, before a worker is started.
  if (!ctx_.ui.ShowMessage(kNoticeTitle, question, MessageButtons::OkCancel)) return;
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui, status] {
    PostWriteOutcome(ui, ctl::kCardKeysList, "删除卡密失败，卡密未删除：",
                     WriteThenRead([&] { return DeleteCardKeysOfStatus(status); }, ReadAllKeys));
  });
}

// Asks for a face value, then reads the matching keys and writes them on a worker; the text that
// worker returns is shown on the window's thread, whether it reports success or failure.
void CardKeysPage::Export(const std::string& status) {
  std::optional<std::string> face = ctx_.ui.AskInput("请输入：", "输入需要导出多少面额的卡密", "100");
  // No value means the question was cancelled, which needs no message.
  if (!face) return;
  std::string problem = CardKeyFaceValueProblem(*face);
  if (!problem.empty()) {
    ctx_.ui.ShowMessage(kNoticeTitle, problem, MessageButtons::Ok);
    return;
  }
  const std::string path = CardKeyExportPath(ctx_.exportDirectory, *face);
  WorkThenShow(
      ctx_,
      [face = *face, status, path] {
        std::vector<std::string> keys;
        DbResult read;
        {
          // Held for the read alone. The file is written after the block ends, so a slow disk does
          // not keep others waiting for the lock.
          std::lock_guard<std::recursive_mutex> lock(PluginLock());
          read = ListCardKeysToExport(face, status, keys);
        }
        if (!read) {
          // A count of 0 here would read as "there are none" and hide the keys.
          return "导出失败：无法读取卡密（" + DbErrorOperatorText(read.failure) + "），没有导出任何卡密。";
        }
        std::string lines, error;
        const int count = static_cast<int>(keys.size());
        // One key per line with a Windows line end. The last line is ended too, so a later export
        // to the same file starts on a new line.
        for (const std::string& key : keys) lines += key + "\r\n";
        // With no keys the file is not touched, and the message below reports 0.
        if (count > 0 && !AppendToFile(path, lines, &error)) {
          // Reporting keys as exported that are in no file would have them sold twice or never.
          return "导出失败：无法写入文件“" + path + "”（" + error + "），没有导出任何卡密。";
        }
        return "成功导出【" + std::to_string(count) + "】个[" + status + "]的卡密";
      },
      [&ui = ctx_.ui](const std::string& text) { ui.ShowMessage("信息：", text, MessageButtons::Ok); });
}

}  // namespace quorvel
