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

}  // namespace

bool CardKeyQuery(int statusIndex, const std::string& faceValue, ListQuery& query) {
  if (statusIndex < 0 || statusIndex > 2) return false;
  std::optional<std::string> face, status;
  if (faceValue != "0") face = faceValue;
  if (statusIndex != 0) status = statusIndex == 1 ? kUsed : kUnused;
  query = CardKeysList(face, status);
  return true;
}

std::string CardKeyExportPath(const std::string& directory, const std::string& faceValue) {
  return directory + PathSeparator() + "导出" + faceValue + "面额的卡密.txt";
}

std::string CardKeyFaceValueProblem(const std::string& faceValue) {
  // A key sold for money must credit points; one that credits none is a loss.
  if (TextToInt(faceValue) <= 0) return "面额无效：面额须能兑换大于0的积分，例如100。";
  // The face value is part of the export file's name.
  for (size_t i = 0; i < faceValue.size(); i += GbkCharLength(faceValue, i)) {
    const auto c = static_cast<unsigned char>(faceValue[i]);
    if (GbkCharLength(faceValue, i) == 1 && (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)))
      return "面额无效：面额不能含有 \\ / : * ? \" < > | 或控制字符。";
  }
  return "";
}

void CardKeysPage::Fill() { ShowListRead(ctx_.ui, ctl::kCardKeysList, ReadAllKeys()); }

void CardKeysPage::Generate() {
  int count = TextToInt(ctx_.ui.Text(ctl::kCardKeyCountBox));
  std::string face = ctx_.ui.Text(ctl::kCardKeyFaceValueBox);
  if (count > kMaxCardKeysPerBatch) {
    ctx_.ui.ShowMessage(kNoticeTitle, "每次最多生成" + std::to_string(kMaxCardKeysPerBatch) + "个卡密，请减少数量后再生成。",
                        MessageButtons::Ok);
    return;
  }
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
    if (!GenerateCardKeyTexts(count, keys)) {
      PostWriteOutcome(ui, ctl::kCardKeysList, kNotGenerated, {noRandom, {}});
      return;
    }
    // A count of 0 or less stores nothing and still refills the list.
    PostWriteOutcome(ui, ctl::kCardKeysList, kNotGenerated, WriteThenRead(
        [&] {
          if (keys.empty()) return WriteResult();
          const NewCardKeys stored =
              StoreNewCardKeys(face, keys, CardKeyDraw());
          switch (stored.outcome) {
            case NewCardKeys::Outcome::Stored: return WriteResult();
            case NewCardKeys::Outcome::DrawFailed: return noRandom;
            case NewCardKeys::Outcome::TooMany: return WriteResult(UnexplainedError());  // refused before the draw
            case NewCardKeys::Outcome::Unwritable: break;
          }
          return WriteResult(stored.failure);
        },
        ReadAllKeys));
  });
}

void CardKeysPage::Query() {
  ListQuery query;
  if (!CardKeyQuery(ctx_.ui.ComboIndex(ctl::kCardKeyStatusBox), ctx_.ui.Text(ctl::kCardKeyQueryFaceValueBox), query)) return;
  Controls& ui = ctx_.ui;
  // A query that cannot run leaves the list as it is, and says why.
  ctx_.workers.Start([&ui, query] { PostListRead(ui, ctl::kCardKeysList, ReadKeys(query)); });
}

void CardKeysPage::OnMenu(const std::string& item) {
  if (item == "刷新卡密") Refresh();
  else if (item == "复制卡密") CopyKey();
  else if (item == "删除已使用") DeleteByStatus(kUsed);
  else if (item == "删除未使用") DeleteByStatus(kUnused);
  else if (item == "导出已使用") Export(kUsed);
  else if (item == "导出未使用") Export(kUnused);
}

void CardKeysPage::Refresh() {
  if (ctx_.ui.SelectedRow(ctl::kCardKeysList) >= 0) Fill();
}

void CardKeysPage::CopyKey() {
  std::optional<ListRow> row = SelectedListRow(ctx_.ui, ctl::kCardKeysList, CardKeysList().columns + 1);
  if (!row) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要复制的卡密。", MessageButtons::Ok);
    return;
  }
  ctx_.ui.SetClipboardText((*row)[col::card_keys::kKey]);
}

void CardKeysPage::DeleteByStatus(const std::string& status) {
  // Any selected row will do: the selection only enables the action.
  if (ctx_.ui.SelectedRow(ctl::kCardKeysList) < 0) return;
  std::string question = status == kUsed ? "确定要删除所有已使用卡密吗？" : "确定要删除所有未使用卡密吗？";
  if (!ctx_.ui.ShowMessage(kNoticeTitle, question, MessageButtons::OkCancel)) return;
  RefillList(ctx_.ui, ctl::kCardKeysList, "删除卡密失败，卡密未删除：", [&] { return DeleteCardKeysOfStatus(status); },
             ReadAllKeys);
}

void CardKeysPage::Export(const std::string& status) {
  std::optional<std::string> face = ctx_.ui.AskInput("请输入：", "输入需要导出多少面额的卡密", "100");
  if (!face) return;
  std::string problem = CardKeyFaceValueProblem(*face);
  if (!problem.empty()) {
    ctx_.ui.ShowMessage(kNoticeTitle, problem, MessageButtons::Ok);
    return;
  }
  std::vector<std::string> keys;
  DbResult read;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    read = ListCardKeysToExport(*face, status, keys);
  }
  if (!read) {
    // A count of 0 here would read as "there are none" and hide the keys.
    ctx_.ui.ShowMessage("信息：", "导出失败：无法读取卡密（" + DbErrorOperatorText(read.failure) + "），没有导出任何卡密。",
                        MessageButtons::Ok);
    return;
  }
  std::string lines, error;
  const int count = static_cast<int>(keys.size());
  for (const std::string& key : keys) lines += key + "\r\n";
  std::string path = CardKeyExportPath(ctx_.exportDirectory, *face);
  if (count > 0 && !AppendToFile(path, lines, &error)) {
    // Reporting keys as exported that are in no file would have them sold twice or never.
    ctx_.ui.ShowMessage("信息：", "导出失败：无法写入文件“" + path + "”（" + error + "），没有导出任何卡密。",
                        MessageButtons::Ok);
    return;
  }
  ctx_.ui.ShowMessage("信息：", "成功导出【" + std::to_string(count) + "】个[" + status + "]的卡密", MessageButtons::Ok);
}

}  // namespace quorvel
