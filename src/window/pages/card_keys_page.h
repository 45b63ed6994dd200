#pragma once
// Page 3, "卡密信息": card keys of table kmxx, the generator and query forms
// and the popup menu "卡密菜单".
#include <optional>
#include <string>

#include "storage/list_query.h"
#include "window/pages/page.h"
#include "window/pages/page_context.h"

namespace quorvel {

// The query of "按钮_查询卡密" for a status item (0 全部, 1 已使用, 2 未使用)
// and a face value, where exactly "0" means any. False for any other item.
bool CardKeyQuery(int statusIndex, const std::string& faceValue, ListQuery& query);

// "导出" + face value + "面额的卡密.txt" in the directory (GBK, as every path).
std::string CardKeyExportPath(const std::string& directory, const std::string& faceValue);

// Why a face value cannot be used to generate or export keys, or "" when it
// can: it must credit more than 0 points when redeemed, and hold no character
// a file name cannot (\ / : * ? " < > | and control characters).
std::string CardKeyFaceValueProblem(const std::string& faceValue);

class CardKeysPage : public Page {
 public:
  explicit CardKeysPage(PageContext& context);

  static PageLayout Layout();
  // The list is filled on a visit that finds it empty.
  void Shown() override;
  void Reread() override { Fill(); }

  void Fill();
  // "按钮_生成卡密" and "按钮_查询卡密".
  void Generate();
  void Query();
  // The items of "卡密菜单".
  void Refresh();
  void CopyKey();
  void DeleteUsed();
  void DeleteUnused();
  void ExportUsed();
  void ExportUnused();

 private:
  void DeleteByStatus(const std::string& status);
  void Export(const std::string& status);

  PageContext& ctx_;
  // The query "查询卡密" last ran ("刷新卡密" reads the list as shown); none
  // while the list shows every key.
  std::optional<ListQuery> query_;
};

}  // namespace quorvel
