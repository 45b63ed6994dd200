/*
 * Formats a single ShopFigures reading as table rows, a totals line and chart text, and fills a
 * separate window with them. Show reads on a worker and posts the result to the main window, whose
 * task opens or raises the window and sets its three controls. The worker part leaves ui_ alone;
 * the posted task is what replaces and fills it. Both closures keep a bare this, so the object has
 * to outlive them.
 */
#include "window/pages/statistics_window.h"

#include "platform/clock.h"
#include "storage/db_error.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"
#include "window/pages/page_context.h"
#include "window/pages/side_window.h"

namespace quorvel {
namespace {

// Values go by position under the nine headings of kFiguresList, so a new figure needs a column in
// the same place there.
ListRow PeriodRow(const std::string& name, const PeriodFigures& f) {
  return {name,
          YuanText(f.transferFen),
          std::to_string(f.cardKeyPoints),
          std::to_string(f.orders),
          std::to_string(f.completed),
          std::to_string(f.failed),
          std::to_string(f.inProgress),
          std::to_string(f.charged),
          std::to_string(f.refunded)};
}

WindowLayout BuildStatisticsLayout() {
  WindowLayout w;
  w.title = "经营统计";
  w.x = 110;
  w.y = 70;
  w.width = 760;
  w.height = 500;
  w.tabName = "选择夹_经营统计";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 744;
  w.tabHeight = 456;
  w.pageCaptions = {"经营统计"};
  // The parts stack down the tab: the list ends at 27 + 112 = 139, the label at 146 + 18 = 164,
  // and the chart at 192 + 258 = 450, within the tab height of 456.
  w.controls = {
      LayoutList(ctl::kFiguresList, 4, 27, 736, 112,
                 {{"时段", 60},
                  {"转账收入", 90},
                  {"卡密积分", 80},
                  {"订单数", 66},
                  {"已完成", 66},
                  {"已失败", 66},
                  {"进行中", 66},
                  {"扣除积分", 90},
                  {"退还积分", 90}}),
      LayoutControl(ctl::kPointsHeldLabel, ControlKind::Label, "", "", 8, 146, 720, 18),
      LayoutControl("透明标签_近30日转账收入", ControlKind::Label, "", "近30日转账收入（元）", 8, 172),
      LayoutControl(ctl::kIncomeChart, ControlKind::BarChart, "", "", 4, 192, 736, 258),
  };
  return w;
}

}  // namespace

const WindowLayout& StatisticsWindowLayout() {
  static const WindowLayout layout = BuildStatisticsLayout();
  return layout;
}

ListRows StatisticsRows(const ShopFigures& figures) {
  return {PeriodRow("今日", figures.today), PeriodRow("近7日", figures.last7Days),
          PeriodRow("近30日", figures.last30Days), PeriodRow("全部", figures.allTime)};
}

std::string LiabilityText(const ShopFigures& figures) {
  return "用户数：" + std::to_string(figures.users) + "，积分余额合计：" + std::to_string(figures.pointsHeld);
}

std::string IncomeChartText(const ShopFigures& figures) {
  std::string text;
  for (const DayIncome& day : figures.last30DaysIncome) {
    // The break goes before each line but the first, so the text has no trailing break, and no
    // days give an empty text.
    if (!text.empty()) text += "\r\n";
    text += day.label + " " + YuanText(day.transferFen);
  }
  return text;
}

StatisticsWindow::~StatisticsWindow() { Close(); }

void StatisticsWindow::Show() {
  workers_.Start([this] {
    ShopFigures figures = ReadShopFigures(NowLocal());
    main_.Post([this, figures = std::move(figures)] {
      // Zeros in place of figures that could not be read would pass for a
      // shop that took no money.
      if (!figures.read) {
        main_.ShowMessage(kNoticeTitle,
                          std::string("读取数据库失败，经营统计") + (Ui() ? "未更新：" : "未打开：") +
                              DbErrorOperatorText(figures.failure),
                          MessageButtons::Ok);
        return;
      }
      if (!OpenOrBringForward(ui_, StatisticsWindowLayout())) return;
      ui_->SetRows(ctl::kFiguresList, StatisticsRows(figures));
      ui_->SetText(ctl::kPointsHeldLabel, LiabilityText(figures));
      ui_->SetText(ctl::kIncomeChart, IncomeChartText(figures));
    });
  });
}

void StatisticsWindow::Close() {
  // ui_ stays set after Destroy, which is why Ui() also asks IsOpen().
  if (ui_) ui_->Destroy();
}

Controls* StatisticsWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
