// Shows the native management window with sample data and saves a picture of
// each page, of the popup menus, of both dialogs and of "经营统计", taken from the
// screen as the operator sees them (under wine and Xvfb for the screenshots).
//
//   window-preview --screenshots DIR   the pictures, as DIR/*.png
//   window-preview --show SECONDS      the window with sample data, for a look
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "png_writer.h"
#include "window/win32/native_controls.h"
#include "window/pages/settings_page.h"
#include "window/pages/statistics_window.h"
#include "window/pages/restore_backup_window.h"
#include "window/win32/support.h"
#include "window/controls/window_layout.h"
#include "window/pages/management_window.h"
#include "window/pages/points_ledger_window.h"

namespace {

using namespace quorvel;
using win32::UniqueHandle;
using UniqueBitmap = UniqueHandle<HBITMAP, &::DeleteObject>;
using UniqueDc = UniqueHandle<HDC, &::DeleteDC>;

// Runs the thread's messages for the given time, so that windows can paint and react before the
// next step. A modal loop started by one of the messages can make it last longer.
void Pump(int milliseconds) {
  DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DWORD now = GetTickCount();
    // The tick count wraps around, so the difference is taken unsigned and then read as signed.
    // With now at 0xFFFFFFF0 and end at 0x00000010 it still gives 32 ms left.
    if (static_cast<LONG>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

// The screen's pixels in the area, as the operator sees them.
bool CaptureScreen(RECT area, const std::string& path) {
  int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  // A null window stands for the whole screen, so screen coordinates can be used as they are when
  // copying. Whatever covers the area is copied with it.
  win32::WindowDc screen(nullptr);
  UniqueDc memory(CreateCompatibleDC(screen.Get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Checked only after all three are made; the handle wrappers release whatever did succeed.
  if (!memory || !bitmap || !bits) return false;
  HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
  // CAPTUREBLT also takes in layered windows that lie over the area.
  BOOL copied = BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), area.left, area.top, SRCCOPY | CAPTUREBLT);
  // GDI may still hold the copy back in its batch. It has to be finished before the pixels are
  // read straight from memory.
  GdiFlush();
  // A bitmap can't be deleted while it is selected into a device context, and the wrapper of the
  // bitmap is destroyed before that of the context.
  SelectObject(memory.Get(), old);
  if (!copied) return false;
  // Each row of the bitmap is padded to a multiple of four bytes: a width of 935 needs 2805 bytes
  // and takes 2808. The RGB buffer has no padding, so the two are indexed differently below.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(bits) + stride * y;
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // The bitmap stores blue, green, red; the buffer for the PNG takes red, green, blue.
      pixel[0] = row[x * 3 + 2];
      pixel[1] = row[x * 3 + 1];
      pixel[2] = row[x * 3];
    }
  }
  bool written = preview::WritePng(path, width, height, rgb);
  std::printf("%s %s\n", written ? "saved" : "could not save", path.c_str());
  return written;
}

RECT Union(HWND a, HWND b) {
  RECT ra{}, rb{}, both{};
  GetWindowRect(a, &ra);
  // If the second window is null or has just closed, the first one alone is still a usable area.
  if (!b || !GetWindowRect(b, &rb)) return ra;
  UnionRect(&both, &ra, &rb);
  return both;
}

// Looks again every 50 ms, so 5000 ms means 100 tries. An empty title matches any window of the
// class, which is needed for popup menus.
HWND WaitForWindow(const wchar_t* windowClass, const std::wstring& title, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 50) {
    HWND found = FindWindowW(windowClass, title.empty() ? nullptr : title.c_str());
    if (found && IsWindowVisible(found)) return found;
    Sleep(50);
  }
  return nullptr;
}

// Something modal runs on this thread while a helper waits for its window,
// photographs it beside the main window and then closes it.
void CaptureModal(HWND mainWindow, const wchar_t* windowClass, const std::wstring& title, const std::string& path,
                  const std::function<void(HWND)>& close, const std::function<void()>& modal) {
  // The modal call holds this thread until its window closes, so waiting, photographing and
  // closing happen on a helper thread. The close function must therefore only post messages to the
  // window.
  std::thread helper([&] {
    HWND found = WaitForWindow(windowClass, title, 5000);
    if (!found) {
      std::printf("no %ls window appeared\n", windowClass);
      return;
    }
    Sleep(500);  // let it paint
    CaptureScreen(Union(mainWindow, found), path);
    close(found);
  });
  modal();
  helper.join();
}

// Puts the row number, counted from one, in front of each row, so the sample rows leave out their
// first column. A row {"wxid_admin"} at index 0 would become {"1", "wxid_admin"}.
ListRows Numbered(std::vector<ListRow> rows) {
  for (size_t i = 0; i < rows.size(); ++i) rows[i].insert(rows[i].begin(), std::to_string(i + 1));
  return rows;
}

void FillSampleData(Controls& ui) {
  // Comes first so that the three texts set below are not overwritten by the defaults.
  FillDefaultSettings(ui);  // the texts "载入默认配置" puts in
  ui.SetText("编辑框_发卡地址", "https://shop.example/cards");
  ui.SetText("编辑框_管理员id", "wxid_admin");
  ui.SetText("编辑框_拉群ID", "12345@chatroom");

  ui.SetRows("超级列表框_用户", Numbered({{"wxid_a1b2c3d4", "小明", "120", "正常", ""},
                                          {"wxid_e5f6g7h8", "阿华", "0", "正常", ""},
                                          {"wxid_k9m8n7p6", "Lily", "3500", "正常", "老客户"},
                                          {"wxid_q5r4s3t2", "王五", "45", "正常", ""}}));
  ui.SetRows("超级列表框_商品",
             Numbered({{"1", "加速订单", "10", "pages/boost", "code", "已完成", "已失败", "邀请码：", "，",
                        "wxid_fulfil", "开启"},
                       {"2", "助力订单", "25", "pages/help", "inv", "成功", "失败", "码【", "】", "wxid_fulfil2",
                        "关闭"}}));
  ui.SetRows("超级列表框_卡密", Numbered({{"TOVUa8Kq2Zx9Lm3P", "100", "未使用", "", ""},
                                          {"TOVU7hT2pQe5Wc1R", "100", "已使用", "wxid_a1b2c3d4", "小明"},
                                          {"TOVUz3Nb6Yv0Ds8F", "50", "未使用", "", ""},
                                          {"TOVUm1Gj4Ku7Xo2E", "50", "未使用", "", ""}}));
  ui.SetRows("超级列表框_订单",
             Numbered({{"wxid_a1b2c3d4", "小明", "加速订单", "10", "ABC123", "已完成", "2024-05-01 12:00:00"},
                       {"wxid_k9m8n7p6", "Lily", "助力订单", "25", "XYZ789", "进行中", "2024-05-02 09:30:15"},
                       {"wxid_q5r4s3t2", "王五", "加速订单", "10", "QWE456", "已失败", "2024-05-02 18:45:02"}}));
}

// Right-clicks the list on its page and photographs the popup menu beside the
// window, after walking it with the keys.
bool CaptureMenu(Win32Controls& ui, HWND window, const std::string& listName, int page, std::vector<WPARAM> keys,
                 const std::string& path) {
  auto list = static_cast<HWND>(ui.NativeControl(listName));
  // The list must be on the current page, because the click below is real input that lands on
  // whatever is visible at that point.
  ui.OperateSelectPage(page);
  Pump(300);
  RECT listBox{};
  GetWindowRect(list, &listBox);
  // A point in screen coordinates, 200 pixels into the list and 48 below its top edge, to land
  // below the column headers.
  POINT at{listBox.left + 200, listBox.top + 48};
  // The menu is closed by posting WM_CANCELMODE to its owner, which ends menu tracking without
  // choosing an item.
  CaptureModal(
      window, L"#32768", L"", path, [window](HWND) { PostMessageW(window, WM_CANCELMODE, 0, 0); },
      [&] {
        SetCursorPos(at.x, at.y);
        INPUT clicks[2] = {};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, clicks, sizeof(INPUT));
        // Started before the pump because the menu, once open, holds this thread. CaptureModal's
        // helper takes its picture 500 ms after it sees the menu, and each key here takes 60 ms:
        // four keys need 240 ms. A much longer list of keys would be caught halfway.
        std::thread walk([window, keys] {
          if (!WaitForWindow(L"#32768", L"", 5000)) return;
          for (WPARAM key : keys) {
            PostMessageW(window, WM_KEYDOWN, key, 0);
            Sleep(60);
          }
        });
        // The injected click is handled in here: the menu opens inside a dispatch and keeps it
        // busy until the helper cancels it.
        Pump(2500);
        walk.join();
      });
  return true;
}

// "经营统计" with sample figures: the four periods, the liability line and
// 30 days of transfer income as bars.
bool CaptureStatistics(const std::string& path) {
  ShopFigures figures;
  figures.today = {3050, 200, 4, 1, 1, 2, 35, 10};
  figures.last7Days = {25630, 1300, 31, 24, 3, 4, 380, 30};
  figures.last30Days = {98770, 5200, 120, 101, 12, 7, 1460, 120};
  figures.allTime = {562345, 30100, 980, 900, 73, 7, 12800, 730};
  figures.users = 1234;
  figures.pointsHeld = 56789;
  // Computed and not random, so that every run draws the same bars. Day 1 gives 7919 % 61 = 50 and
  // so 50 * 100 + 5 = 5005, day 2 gives 39 and so 3910.
  for (int day = 1; day <= 30; ++day)
    figures.last30DaysIncome.push_back({"11月" + std::to_string(day) + "日", (day * 7919 % 61) * 100 + day * 5});
  Win32Controls stats;
  if (!stats.Create(StatisticsWindowLayout())) return false;
  // The contents are set before Show, so the window appears already filled.
  stats.SetRows("超级列表框_经营统计", StatisticsRows(figures));
  stats.SetText("标签_积分负债", LiabilityText(figures));
  stats.SetText("图表_近30日转账收入", IncomeChartText(figures));
  stats.Show();
  auto window = static_cast<HWND>(stats.NativeWindow());
  SetForegroundWindow(window);
  // Gives the window time to paint; the picture is read from the screen, so anything not yet drawn
  // would be missing from it.
  Pump(800);
  RECT area{};
  GetWindowRect(window, &area);
  bool ok = CaptureScreen(area, path);
  stats.Destroy();
  return ok;
}

// "恢复备份" with a few copies: two days, a second copy of a day, the copy a
// restore kept, and one that cannot be read.
bool CaptureRestoreBackup(const std::string& path) {
  const auto row = [](const char* name, LocalDateTime written, uint64_t bytes, int64_t users, int64_t points) {
    BackupRow r;
    r.file.name = name;
    r.file.known = true;
    r.file.modified = written;
    r.file.bytes = bytes;
    r.users = users;
    r.pointsHeld = points;
    return r;
  };
  // The file itself is known, with name, size and time, but its contents are not, so the figures
  // are 0 and the failure set below explains the row.
  BackupRow damaged = row("tovu-20261210.db", {2026, 12, 10, 0, 0, 3}, 4096, 0, 0);
  damaged.failure = MakeDbError(26, "file is not a database");
  // Newest first, with three copies of the same day, among them one whose name carries "恢复前".
  const BackupRow rows[] = {
      row("tovu-20261214-恢复前.db", {2026, 12, 14, 14, 30, 5}, 5452595, 1236, 57120),
      row("tovu-20261214-2.db", {2026, 12, 14, 11, 2, 41}, 5439488, 1235, 56890),
      row("tovu-20261214.db", {2026, 12, 14, 9, 0, 12}, 5427200, 1234, 56789),
      row("tovu-20261213.db", {2026, 12, 13, 9, 1, 7}, 5390336, 1229, 55410),
      damaged,
  };
  Win32Controls restore;
  if (!restore.Create(RestoreBackupWindowLayout())) return false;
  ListRows texts;
  for (const BackupRow& r : rows) texts.push_back(BackupListRow(r));
  restore.SetRows("超级列表框_备份", std::move(texts));
  // Row 2 is "tovu-20261214.db", the plain copy of the latest day.
  restore.SetSelectedRow("超级列表框_备份", 2);
  restore.Show();
  auto window = static_cast<HWND>(restore.NativeWindow());
  SetForegroundWindow(window);
  Pump(800);
  RECT area{};
  GetWindowRect(window, &area);
  bool ok = CaptureScreen(area, path);
  restore.Destroy();
  return ok;
}

int Screenshots(const std::string& directory) {
  Win32Controls ui;
  if (!ui.Create(ManagementWindowLayout())) {
    std::printf("the window could not be created\n");
    return 1;
  }
  FillSampleData(ui);
  ui.Show();
  auto window = static_cast<HWND>(ui.NativeWindow());
  // The pictures are cut from the screen, so a window lying over this one would show up in them.
  SetForegroundWindow(window);
  Pump(1000);

  // The position in this array is the page's index, so the names have to follow the order of the
  // tabs.
  const char* pages[] = {"page0-settings", "page1-users", "page2-products", "page3-card-keys", "page4-orders"};
  bool ok = true;
  for (int page = 0; page < 5; ++page) {
    ui.OperateSelectPage(page);
    // Selects a product row so that the page's picture shows a selection.
    if (page == 2) ui.SetSelectedRow("超级列表框_商品", 0);
    Pump(500);
    RECT area{};
    GetWindowRect(window, &area);
    // The capture stands before "&& ok" on purpose: the other way round, one failed picture would
    // keep all later ones from being taken.
    ok = CaptureScreen(area, directory + "/" + pages[page] + ".png") && ok;
  }

  // The card-key menu, opened by a real right click on the list, with its
  // "删除操作" submenu open; the users', the orders' and the products' menus
  // as they open.
  ok = CaptureMenu(ui, window, "超级列表框_卡密", 3, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT},
                   directory + "/menu-card-keys.png") && ok;
  // With no keys the menu is photographed as it opens, with no submenu unfolded.
  ok = CaptureMenu(ui, window, "超级列表框_用户", 1, {}, directory + "/menu-users.png") && ok;
  ok = CaptureMenu(ui, window, "超级列表框_订单", 4, {}, directory + "/menu-orders.png") && ok;
  ok = CaptureMenu(ui, window, "超级列表框_商品", 2, {}, directory + "/menu-products.png") && ok;
  Pump(300);

  // The products page is the background for the two dialogs photographed next.
  ui.OperateSelectPage(2);
  Pump(300);
  // The helper cancels the dialog by a posted IDCANCEL, which lets AskInput return; its answer
  // isn't needed.
  CaptureModal(
      window, L"#32770", L"一键配置", directory + "/input-dialog.png",
      [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); },
      [&] {
        ui.AskInput("一键配置",
                    "商品ID----商品名称----商品价格----小程序标识----邀请码参数----成功标识----失败标识----"
                    "邀请码左----邀请码右----对接wxid----状态",
                    "");
      });
  CaptureModal(
      window, L"#32770", L"系统提示", directory + "/message-box.png",
      [](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); },
      [&] { ui.ShowMessage("系统提示", "确定要删除该商品吗？", MessageButtons::OkCancel); });

  // A user's points ledger, the window "积分明细" opens beside the main one.
  Win32Controls ledger;
  if (ledger.Create(PointsLedgerWindowLayout())) {
    // Newest row first, with the balance after each entry in the fourth text. Read from the bottom
    // it runs 0, 3400, 3500, 3490, 3500, so a changed amount means changing every balance above
    // it.
    ledger.SetRows("超级列表框_积分明细",
                   Numbered({{"2024-05-02 18:45:02", "失败退款", "10", "3500", "QWE456"},
                             {"2024-05-02 18:40:11", "下单扣除", "-10", "3490", "QWE456"},
                             {"2024-05-01 20:15:40", "卡密充值", "100", "3500", "TOVU7hT2pQe5Wc1R"},
                             {"2024-05-01 12:03:27", "转账充值", "3400", "3400", "34.00"},
                             {"2024-05-01 12:00:00", "期初", "0", "0", ""}}));
    ledger.Show();
    auto ledgerWindow = static_cast<HWND>(ledger.NativeWindow());
    SetForegroundWindow(ledgerWindow);
    Pump(800);
    RECT area{};
    GetWindowRect(ledgerWindow, &area);
    ok = CaptureScreen(area, directory + "/points-ledger.png") && ok;
    ledger.Destroy();
  } else {
    std::printf("the ledger window could not be created\n");
    ok = false;
  }
  // The main window goes before the last two windows are photographed, so it can't appear behind
  // them.
  ui.Destroy();
  ok = CaptureStatistics(directory + "/statistics.png") && ok;
  ok = CaptureRestoreBackup(directory + "/restore-backup.png") && ok;
  return ok ? 0 : 1;
}

int ShowFor(int seconds) {
  Win32Controls ui;
  ui.SetEventHandler([&ui](const ControlEvent& event) {
    std::printf("event %d %s %d %s\n", static_cast<int>(event.kind), event.control.c_str(), event.index,
                event.item.c_str());
    // The box opens inside the event handler and runs its own message loop, so ShowFor's time
    // limit is looked at again only once the box is answered.
    if (event.kind == ControlEventKind::Click) ui.ShowMessage("系统提示", "按钮：" + event.control, MessageButtons::Ok);
  });
  if (!ui.Create(ManagementWindowLayout())) return 1;
  FillSampleData(ui);
  ui.Show();
  // Compared as a signed difference, as in Pump, so a wrapping tick count does no harm. Closing
  // the window ends the loop early.
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (ui.IsOpen() && static_cast<LONG>(end - GetTickCount()) > 0) Pump(100);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string option = argc > 1 ? argv[1] : "";
    if (option == "--screenshots" && argc > 2) return Screenshots(argv[2]);
    // Without a number the window stays for 30 seconds. atoi turns text that isn't a number into
    // 0, which closes it at once.
    if (option == "--show") return ShowFor(argc > 2 ? std::atoi(argv[2]) : 30);
    std::printf("usage: window-preview --screenshots DIR | --show SECONDS\n");
    // Exit code 2 means wrong usage, which includes --screenshots without a directory; 1 means
    // that something failed, and 0 success.
    return 2;
  } catch (...) {
    std::printf("window-preview failed\n");
    return 1;
  }
}
