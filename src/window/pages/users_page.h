#pragma once
// Page 1, "用户信息": the users of table yhxx and the popup menu "用户菜单".
#include <string>

#include "points/books_correction.h"
#include "window/pages/page.h"
#include "window/pages/page_context.h"
#include "window/pages/points_ledger_window.h"

namespace quorvel {

class UsersPage : public Page {
 public:
  UsersPage(PageContext& context, PointsLedgerWindow& ledger);

  static PageLayout Layout();
  // The list is filled on a visit that finds it empty.
  void Shown() override;
  void Reread() override { Fill(); }

  // Every user; a search in effect ends.
  void Fill();
  // "刷新用户".
  void Refresh();
  // "删除用户".
  void Delete();
  // "查找用户": only the users whose wxid or nickname holds the typed part.
  void Search();
  // "积分明细": the selected user's ledger in a window of its own.
  void ShowLedger();
  // "调整积分" for the selected user; the list and an open ledger of that
  // user then show the new balance.
  void AdjustPoints();
  // "给新用户加积分": a user who never topped up, created with a first credit.
  void CreditNewUser();
  // "核对积分账", "对账修正（以余额为准）", "对账修正（以明细为准）".
  void CheckBooks();
  void CorrectByBalance();
  void CorrectByLedger();

 private:
  void Correct(BooksBy by);

  PageContext& ctx_;
  PointsLedgerWindow& ledger_;
  // The part the list is narrowed to ("" for every user); refills after a
  // change keep it.
  std::string search_;
};

}  // namespace quorvel
