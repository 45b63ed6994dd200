#pragma once
// "经营统计": a window of its own with the shop's figures (money received,
// card-key points, orders, points charged and refunded) for today, the last
// 7 and 30 days and all time, what the users still hold, and the last 30
// days' transfer income as bars. Runs on the management window's thread;
// the figures are read on its workers.
#include <memory>
#include <string>

#include "shop/shop_figures.h"
#include "window/controls/controls.h"
#include "window/pages/workers.h"

namespace quorvel {

// The list rows, the liability line and the chart's text of the figures.
ListRows StatisticsRows(const ShopFigures& figures);
std::string LiabilityText(const ShopFigures& figures);
// One "label value" line a day, oldest first, CR LF between them.
std::string IncomeChartText(const ShopFigures& figures);

// The window's layout: one page, the figures of four periods, what the users
// hold, and the last 30 days' transfer income as bars.
const WindowLayout& StatisticsWindowLayout();

class StatisticsWindow {
 public:
  // The figures are read on the management window's workers, and shown once
  // `main` runs what they posted.
  StatisticsWindow(Controls& main, Workers& workers) : main_(main), workers_(workers) {}
  ~StatisticsWindow();
  StatisticsWindow(const StatisticsWindow&) = delete;
  StatisticsWindow& operator=(const StatisticsWindow&) = delete;

  // Reads the figures afresh and shows them, opening the window or bringing
  // it forward. Figures that cannot be read are not shown: the main window
  // says why, and an open window keeps the figures it showed.
  void Show();
  // Reads the figures again if the window is open.
  void Reread() {
    if (Ui()) Show();
  }
  void Close();
  // The open window's controls, or nullptr.
  Controls* Ui();

 private:
  Controls& main_;
  Workers& workers_;
  std::unique_ptr<Controls> ui_;
};

}  // namespace quorvel
