// The native control layer on real Win32 controls (run under wine and Xvfb):
// the window as laid out, the operator's actions against the headless
// reference, real mouse clicks, dialogs, the clipboard and posted tasks.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <optional>
#include <thread>

#include "window/headless/headless_backend.h"
#include "window/win32/native_controls.h"
#include "window/controls/window_layout.h"
#include "window/pages/management_window.h"

namespace quorvel {
namespace {

// The first call only measures and the second converts. The length is passed explicitly, so no
// terminator is counted and the result has exactly n characters: four GBK bytes holding two
// Chinese characters give n = 2. Empty input returns early because MultiByteToWideChar treats a
// length of 0 as an error.
std::wstring Wide(const std::string& gbk) {
  if (gbk.empty()) return std::wstring();
  int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
  return wide;
}

// Holds at most 511 characters; anything longer is cut, so long texts are compared through the
// control layer instead. When another thread calls this for a dialog, the dialog's own thread has
// to be handling messages for the text to arrive.
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The file of the module whose code draws the control, in lower case.
std::wstring CodeModule(HWND control) {
  // The control's window procedure is a code address, and the FROM_ADDRESS flag makes
  // GetModuleHandleExW read its name argument as such an address, hence the cast. With
  // UNCHANGED_REFCOUNT no FreeLibrary is owed afterwards.
  auto procedure = reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(control, GWLP_WNDPROC));
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, procedure,
                     &module);
  wchar_t path[MAX_PATH] = {};
  // An address that belongs to no module leaves the path empty, so a search in the result fails
  // instead of reading a stale name.
  if (module) GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring lower = path;
  for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
  return lower;
}

// Runs the thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    MSG message;
    // The queue is emptied before the condition is looked at, so the condition sees the effect of
    // everything posted so far.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    // Checked after the condition, so even a wait of 0 ms handles the pending messages and tests
    // the condition once.
    if (std::chrono::steady_clock::now() > end) return false;
    // Sleeps until a message arrives, but 20 ms at most: a condition that another thread changes
    // without sending a message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The condition never holds, so this runs messages for the whole time given.
void Pump(int milliseconds) { PumpUntil([] { return false; }, milliseconds); }

// A visible window of this process (other tests may show windows of the same
// kind at the same time). Generous: a modal box that appears after the
// operator thread gave up is never answered, and the test hangs.
HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* title, int milliseconds = 60000) {
  // Only the sleeps are counted, so the default is 3000 tries of 20 ms and the real wait is
  // somewhat longer.
  for (int waited = 0; waited < milliseconds; waited += 20) {
    // Passing the last window found makes the search go on behind it, so a window of another
    // process or a hidden one doesn't hide a later match. A null title matches every title.
    for (HWND found = FindWindowExW(nullptr, nullptr, windowClass, title); found;
         found = FindWindowExW(nullptr, found, windowClass, title)) {
      DWORD process = 0;
      GetWindowThreadProcessId(found, &process);
      if (process == GetCurrentProcessId() && IsWindowVisible(found)) return found;
    }
    Sleep(20);
  }
  return nullptr;
}

// Presses a dialog's button as the operator would, again until the dialog is
// gone: a press that arrives before the dialog takes input is lost.
void PressUntilGone(HWND dialog, WPARAM button) {
  // Up to 300 presses, 100 ms apart, so about 30 seconds before giving up. The press is posted,
  // not sent, so this thread never blocks on the dialog. A WM_COMMAND with only the button's ID in
  // it reads as a plain click.
  for (int tries = 0; tries < 300 && IsWindow(dialog); ++tries) {
    PostMessageW(dialog, WM_COMMAND, button, 0);
    Sleep(100);
  }
}

// Flattens an event into one line so that whole events can be compared and logged as text. A click
// on "按钮_保存配置" ends in "|按钮_保存配置|-1|": index -1 and an empty item.
std::string Describe(const ControlEvent& e) {
  return std::to_string(static_cast<int>(e.kind)) + "|" + e.control + "|" + std::to_string(e.index) + "|" + e.item;
}

// Three rows of six texts, one per column of the card-key list. The valid row indexes are
// therefore 0 to 2, and tests use 3 as the first index past the end.
ListRows SampleKeys() {
  return {{"1", "TOVUaaaaaaaaaaaa", "100", "未使用", "", ""},
          {"2", "TOVUbbbbbbbbbbbb", "100", "已使用", "wxid_a", "小明"},
          {"3", "TOVUcccccccccccc", "50", "未使用", "", ""}};
}

// Gives each test a freshly created and shown window on the test's own thread, with every event
// recorded. That thread owns the window, so a test has to pump messages itself, or use calls that
// finish before they return.
class Win32ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Create so that nothing raised while the window is built is missed. Tests that
    // expect exactly one event after an action rely on Create, Show and the pump below raising
    // none.
    ui_.SetEventHandler([this](const ControlEvent& event) {
      // Recorded first, so a hook that looks at events_ already finds the event it was called for.
      events_.push_back(event);
      if (onEvent_) onEvent_(event);
    });
    ASSERT_TRUE(ui_.Create(ManagementWindowLayout()));
    ui_.Show();
    Pump(100);
  }

  // The handle is fetched on every call and never kept, because a test may close the window and
  // create another one with the same object.
  HWND Window() const { return static_cast<HWND>(ui_.NativeWindow()); }
  HWND Control(const std::string& name) const { return static_cast<HWND>(ui_.NativeControl(name)); }
  // The tab control has no name in the layout, so it is reached as the parent of one of the
  // controls that sit on it.
  HWND Tab() const { return GetParent(Control("超级列表框_卡密")); }

  Win32Controls ui_;
  std::vector<ControlEvent> events_;
  // Optional hook run inside the event handler. It lets a test look at the window at the very
  // moment an event fires, which is impossible once the action has returned.
  std::function<void(const ControlEvent&)> onEvent_;
};

TEST_F(Win32ControlsTest, WindowAndTabAreAsLaidOut) {
  const WindowLayout& layout = ManagementWindowLayout();
  HWND window = Window();
  EXPECT_EQ(TextOf(window), Wide(layout.title));
  RECT box{};
  // This is the outer rectangle in screen coordinates, frame and title bar included, so the
  // expected 935 by 471 is not the client area.
  GetWindowRect(window, &box);
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.top, 50);
  EXPECT_EQ(box.right - box.left, 935);
  EXPECT_EQ(box.bottom - box.top, 471);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(GetMenu(window), nullptr);  // the three menus are popups only

  HWND tab = Tab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(ClassOf(tab), WC_TABCONTROLW);
  EXPECT_EQ(GetParent(tab), window);
  RECT place{};
  GetWindowRect(tab, &place);
  // A RECT is laid out as two POINTs, so one call with a count of 2 turns both corners from screen
  // coordinates into the window's client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 4);
  EXPECT_EQ(place.top, 6);
  EXPECT_EQ(place.right - place.left, 922);
  EXPECT_EQ(place.bottom - place.top, 428);
  // An ASSERT, because the loop below reads one page caption for each of the five tabs and makes
  // no sense with another count.
  ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 5);
  for (int i = 0; i < 5; ++i) {
    wchar_t caption[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(caption), Wide(layout.pageCaptions[i]));
  }
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(ui_.CurrentPage(), 0);
}

TEST_F(Win32ControlsTest, EveryControlSitsAtItsPlaceWithItsCaption) {
  const WindowLayout& layout = ManagementWindowLayout();
  HWND tab = Tab();
  for (const ControlSpec& design : layout.controls) {
    // Adds the control's name to each failure in this pass; without it a failed check would not
    // say which control it was about.
    SCOPED_TRACE(design.name);
    HWND control = Control(design.name);
    ASSERT_NE(control, nullptr);
    // Controls inside a group box are children of the tab as well, not of the group box. That is
    // why the group's position has to be added by hand below.
    EXPECT_EQ(GetParent(control), tab);
    int x = design.x, y = design.y;
    // A design position is relative to its group. A control at (12, 20) in a group at (100, 50) is
    // expected at (112, 70) on the tab; without a group the position is used as it is.
    if (const ControlSpec* group = layout.Find(design.parent)) {
      x += group->x;
      y += group->y;
    }
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, x);
    EXPECT_EQ(place.top, y);
    // A design width of 0 means that the control sizes itself to its caption, so only a positive
    // width can be expected.
    if (design.width) {
      EXPECT_EQ(place.right - place.left, design.width);
    } else {
      EXPECT_GT(place.right - place.left, 0) << "a label as wide as its caption";
    }
    // A combo box is left out because the height it is created with also covers its drop-down
    // list, while its window rectangle gives the closed field.
    if (design.height && design.kind != ControlKind::ComboBox) {
      EXPECT_EQ(place.bottom - place.top, design.height);
    }
    // Checks both directions: controls of page 0 are visible and those of other pages hidden. This
    // needs the window shown in SetUp, since a control counts as visible only if all its parents
    // are.
    EXPECT_EQ(IsWindowVisible(control) != FALSE, design.page == 0);
    // WM_GETFONT answers 0 for a control that was never given a font and draws with the old system
    // font.
    EXPECT_NE(SendMessageW(control, WM_GETFONT, 0, 0), 0);

    // Visual styles: every control is the one of Common Controls 6, from
    // its side-by-side copy, not the classic one.
    std::wstring module = CodeModule(control);
    EXPECT_NE(module.find(L"common-controls"), std::wstring::npos) << std::string(module.begin(), module.end());

    LONG style = GetWindowLongW(control, GWL_STYLE);
    switch (design.kind) {
      case ControlKind::GroupBox:
        EXPECT_EQ(ClassOf(control), L"Button");
        // Button types are values within a masked field and not separate flags, so the whole field
        // is compared.
        EXPECT_EQ(style & BS_TYPEMASK, BS_GROUPBOX);
        EXPECT_EQ(TextOf(control), Wide(design.caption));
        break;
      case ControlKind::Label:
        EXPECT_EQ(ClassOf(control), L"Static");
        EXPECT_EQ(TextOf(control), Wide(design.caption));
        break;
      case ControlKind::BarChart:
        EXPECT_EQ(ClassOf(control), L"Static");
        EXPECT_EQ(style & SS_TYPEMASK, SS_OWNERDRAW);
        break;
      case ControlKind::Edit:
      case ControlKind::MultiLineEdit:
        EXPECT_EQ(ClassOf(control), L"Edit");
        EXPECT_EQ((style & ES_MULTILINE) != 0, design.kind == ControlKind::MultiLineEdit);
        EXPECT_EQ(TextOf(control), Wide(design.caption));
        break;
      case ControlKind::CheckBox:
        EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_EQ(TextOf(control), Wide(design.caption));
        break;
      case ControlKind::Button:
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
        EXPECT_EQ(TextOf(control), Wide(design.caption));
        break;
      case ControlKind::ComboBox: {
        // The low two bits hold the combo box type. CBS_DROPDOWNLIST has both set, which tells it
        // from a combo box with an editable field.
        EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
        ASSERT_EQ(SendMessageW(control, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(design.items.size()));
        for (size_t i = 0; i < design.items.size(); ++i) {
          wchar_t item[64] = {};
          // CB_GETLBTEXT is given no buffer size, so an item in the layout must stay below 64
          // characters for this test.
          SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
          EXPECT_EQ(std::wstring(item), Wide(design.items[i]));
        }
        EXPECT_EQ(SendMessageW(control, CB_GETCURSEL, 0, 0), design.selected);
        break;
      }
      case ControlKind::List: {
        EXPECT_EQ(ClassOf(control), WC_LISTVIEWW);
        EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
        EXPECT_TRUE(style & LVS_SINGLESEL);
        EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
        DWORD extended = static_cast<DWORD>(SendMessageW(control, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
        EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
        HWND header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0));
        // The number of columns is known only to the list's header window. The ASSERT keeps the
        // loop from asking for columns that don't exist.
        ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(design.columns.size()));
        for (size_t i = 0; i < design.columns.size(); ++i) {
          wchar_t text[64] = {};
          LVCOLUMNW column{};
          column.mask = LVCF_TEXT | LVCF_WIDTH;
          column.pszText = text;
          column.cchTextMax = 64;
          SendMessageW(control, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
          EXPECT_EQ(std::wstring(text), Wide(design.columns[i].header));
          EXPECT_EQ(column.cx, design.columns[i].width);
        }
        break;
      }
    }
  }
}

TEST_F(Win32ControlsTest, PageSwitchShowsThePageBeforeItFires) {
  bool listShownWhenFired = false;
  // Visibility is read inside the handler because after the call the list is visible either way,
  // and a page shown only after its event would go unnoticed.
  onEvent_ = [this, &listShownWhenFired](const ControlEvent& event) {
    if (event.kind == ControlEventKind::PageChanged)
      listShownWhenFired = IsWindowVisible(Control("超级列表框_卡密")) != FALSE;
  };
  EXPECT_EQ(ui_.OperateSelectPage(3), "");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, ControlEventKind::PageChanged);
  EXPECT_EQ(events_[0].index, 3);
  EXPECT_TRUE(listShownWhenFired);
  EXPECT_EQ(SendMessageW(Tab(), TCM_GETCURSEL, 0, 0), 3);
  // Walks all controls, so that it also catches a control of the previous page that was left
  // visible.
  for (const ControlSpec& design : ManagementWindowLayout().controls)
    EXPECT_EQ(IsWindowVisible(Control(design.name)) != FALSE, design.page == 3) << design.name;

  // The operator's own click on a tab arrives as TCN_SELCHANGE.
  RECT item{};
  // The tab's rectangle comes in the tab control's client coordinates, the same ones a mouse
  // message carries, so its middle can be used without conversion.
  SendMessageW(Tab(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  // Sent rather than posted: the control handles both messages before the calls return, and the
  // event can be checked without pumping.
  SendMessageW(Tab(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(Tab(), WM_LBUTTONUP, 0, at);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].index, 1);
  EXPECT_EQ(ui_.CurrentPage(), 1);
  EXPECT_TRUE(IsWindowVisible(Control("超级列表框_用户")));
  EXPECT_FALSE(IsWindowVisible(Control("超级列表框_卡密")));
}

// The same operator's actions on the headless backend and on the real
// window give the same answers, events and control states.
TEST(Win32ControlsReference, OperatorActionsMatchTheHeadlessBackend) {
  using Step = std::function<std::string(Controls&)>;
  // Each step takes the common Controls interface, so one list drives both backends. Valid actions
  // are mixed with refused ones, such as page 5 of pages 0 to 4 or row 3 of three rows. State
  // carries over from step to step, so inserting a step can change the later answers of both.
  const std::vector<Step> steps = {
      [](Controls& c) { return c.OperateSelectPage(5); },
      [](Controls& c) { return c.OperateSelectPage(-1); },
      [](Controls& c) { return c.OperateSelectPage(0); },
      [](Controls& c) { return c.OperateSelectPage(3); },
      [](Controls& c) { return c.OperateSetText("编辑框_卡密面额", "５0"); },
      [](Controls& c) { return c.OperateSetText("编辑框_添加好友回复", "第一行\r\n第二行【换行】"); },
      [](Controls& c) { return c.OperateSetText("按钮_生成卡密", "x"); },
      [](Controls& c) { return c.OperateSetText("不存在的控件", "x"); },
      [](Controls& c) { return c.OperateCheck("选择框_自动收款", true); },
      [](Controls& c) { return c.OperateCheck("编辑框_商品id", true); },
      [](Controls& c) { return c.OperateChoose("组合框_订单状态", 3); },
      [](Controls& c) { return c.OperateChoose("组合框_订单状态", 4); },
      [](Controls& c) { return c.OperateChoose("组合框_卡密状态", -1); },
      [](Controls& c) { return c.OperateChoose("组合框_卡密状态", 2); },
      [](Controls& c) { return c.OperateChoose("超级列表框_卡密", 0); },
      [](Controls& c) { return c.OperateSelectRow("超级列表框_卡密", 1); },
      [](Controls& c) { return c.OperateSelectRow("超级列表框_卡密", 3); },
      [](Controls& c) { return c.OperateSelectRow("超级列表框_卡密", -2); },
      [](Controls& c) { return c.OperateSelectRow("超级列表框_用户", 0); },
      [](Controls& c) { return c.OperateSelectRow("编辑框_商品id", 0); },
      [](Controls& c) { return c.OperateClick("按钮_查询卡密"); },
      [](Controls& c) { return c.OperateClick("选择框_同意好友"); },
      [](Controls& c) { return c.OperateMenu("超级列表框_卡密", "删除未使用"); },
      [](Controls& c) { return c.OperateMenu("超级列表框_卡密", "删除操作"); },
      [](Controls& c) { return c.OperateMenu("超级列表框_卡密", "刷新用户"); },
      [](Controls& c) { return c.OperateMenu("超级列表框_商品", "开启/关闭"); },
      [](Controls& c) { return c.OperateMenu("超级列表框_订单", "刷新卡密"); },
      [](Controls& c) { return c.OperateMenu("按钮_保存配置", "刷新卡密"); },
  };
  // Flattens the state the steps may have changed into one line: texts, checks, choices,
  // selection, rows and page. It also reads row 3, one past the last, so that both backends have
  // to agree on a missing row too.
  auto reads = [](Controls& c) {
    std::string out;
    for (const char* name : {"编辑框_卡密面额", "编辑框_添加好友回复", "编辑框_生成卡密数量", "透明标签21"})
      out += c.Text(name) + "|";
    out += std::to_string(c.Checked("选择框_自动收款")) + std::to_string(c.Checked("选择框_同意好友")) + "|";
    out += std::to_string(c.ComboIndex("组合框_订单状态")) + std::to_string(c.ComboIndex("组合框_卡密状态")) + "|";
    out += std::to_string(c.SelectedRow("超级列表框_卡密")) + std::to_string(c.RowCount("超级列表框_卡密")) + "|";
    for (const std::string& text : c.Row("超级列表框_卡密", 1)) out += text + ",";
    out += std::to_string(c.Row("超级列表框_卡密", 3).size()) + "|" + std::to_string(c.CurrentPage());
    return out;
  };
  // If Create fails, the ASSERT leaves only this lambda and the log stays short; the comparison of
  // the two log sizes then catches it if just one backend failed.
  auto run = [&](Controls& c, std::vector<std::string>& log) {
    // Events go into the same log as the answers. An event raised during a step therefore stands
    // before that step's answer, and the comparison covers their order as well as their content.
    c.SetEventHandler([&log](const ControlEvent& e) { log.push_back("event " + Describe(e)); });
    ASSERT_TRUE(c.Create(ManagementWindowLayout()));
    c.SetRows("超级列表框_卡密", SampleKeys());
    for (const Step& step : steps) log.push_back("answer " + step(c));
    log.push_back("reads " + reads(c));
    // From here on the window is closed. The remaining lines compare how both backends answer a
    // second close and actions on a window that is gone.
    log.push_back("close " + c.OperateClose());
    log.push_back("open " + std::to_string(c.IsOpen()) + std::to_string(c.Has("编辑框_商品id")));
    log.push_back("again " + c.OperateClose());
    log.push_back("page " + c.OperateSelectPage(1));
    log.push_back("set " + c.OperateSetText("编辑框_商品id", "1"));
  };
  std::vector<std::string> headless, native;
  HeadlessControls reference;
  run(reference, headless);
  // Never shown and never pumped by the test, so the native backend has to raise its events within
  // the call, just as the reference does.
  Win32Controls real;
  run(real, native);
  // Must hold before the loop, which uses the same index for both logs.
  ASSERT_EQ(native.size(), headless.size());
  for (size_t i = 0; i < headless.size(); ++i) EXPECT_EQ(native[i], headless[i]) << "line " << i;
}

TEST_F(Win32ControlsTest, TextsCrossAsGbkAndShowAsChinese) {
  const std::string reply = "创建订单成功!\r\n\r\n邀请码：【邀请码】\r\n剩余积分：【剩余积分】";
  ui_.SetText("编辑框_订单开始回复", reply);
  EXPECT_EQ(ui_.Text("编辑框_订单开始回复"), reply);
  EXPECT_EQ(TextOf(Control("编辑框_订单开始回复")), L"创建订单成功!\r\n\r\n邀请码：【邀请码】\r\n剩余积分：【剩余积分】");
  // The three line breaks in the reply make four lines, the empty second one included. A line that
  // wrapped would raise the count.
  EXPECT_EQ(SendMessageW(Control("编辑框_订单开始回复"), EM_GETLINECOUNT, 0, 0), 4);

  // Long texts are not cut at the edit box's default limit.
  std::string longText;
  // Each pass adds 12 characters, ten Chinese ones and the line break, so the text has 60,000
  // characters or 110,000 GBK bytes. An edit control's default limit is 32,767 characters, which
  // the 40,000 below exceed too.
  for (int i = 0; i < 5000; ++i) longText += "一二三四五六七八九十\r\n";
  ui_.SetText("编辑框_帮助回复", longText);
  EXPECT_EQ(ui_.Text("编辑框_帮助回复"), longText);
  ui_.SetText("编辑框_管理员id", std::string(40000, 'x'));
  EXPECT_EQ(ui_.Text("编辑框_管理员id").size(), 40000u);

  // A character GBK lacks, typed by the operator, reads as a replacement.
  SetWindowTextW(Control("编辑框_拉群关键词"), L"拉群\U0001F600");
  // The two Chinese characters take the first four GBK bytes and must survive. What replaces the
  // emoji is left open; it only has to leave something behind.
  std::string read = ui_.Text("编辑框_拉群关键词");
  EXPECT_EQ(read.substr(0, 4), "拉群");
  EXPECT_GT(read.size(), 4u);

  ui_.SetText("透明标签30", "本插件仅供学习交流使用");
  EXPECT_EQ(TextOf(Control("透明标签30")), L"本插件仅供学习交流使用");
}

TEST_F(Win32ControlsTest, ListsHoldOneTextPerColumnAndFillQuickly) {
  // Rows are fitted to the list's six columns: the first has 2 texts and is filled up with empty
  // ones, the second has 8 and loses "f" and "extra".
  ui_.SetRows("超级列表框_卡密", ListRows{{"1", "TOVUshort"}, {"2", "a", "b", "c", "d", "e", "f", "extra"}});
  EXPECT_EQ(ui_.Row("超级列表框_卡密", 0), (ListRow{"1", "TOVUshort", "", "", "", ""}));
  EXPECT_EQ(ui_.Row("超级列表框_卡密", 1), (ListRow{"2", "a", "b", "c", "d", "e"}));
  ui_.SetSelectedRow("超级列表框_卡密", 1);
  // Appending must leave the selection on row 1, and a text of 1000 characters must come back
  // whole.
  ui_.AppendRow("超级列表框_卡密", {"3", std::string(1000, 'k')});
  EXPECT_EQ(ui_.Row("超级列表框_卡密", 2)[1], std::string(1000, 'k'));
  EXPECT_EQ(ui_.SelectedRow("超级列表框_卡密"), 1);
  ui_.ClearList("超级列表框_卡密");
  EXPECT_EQ(ui_.RowCount("超级列表框_卡密"), 0);
  EXPECT_EQ(ui_.SelectedRow("超级列表框_卡密"), -1);

  ListRows rows;
  // 100,000 rows of six columns make 600,000 cells, enough to expose a fill whose cost per row
  // grows with the list.
  for (int i = 0; i < 100000; ++i)
    rows.push_back({std::to_string(i + 1), "TOVU" + std::to_string(100000000 + i), "100", "未使用", "", ""});
  auto start = std::chrono::steady_clock::now();
  ui_.SetRows("超级列表框_卡密", rows);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("100,000 rows filled in %.2f s\n", seconds);
  // A wide limit, so that a slow machine passes and only a fill of a quite different order of cost
  // fails.
  EXPECT_LT(seconds, 20.0);
  EXPECT_EQ(ui_.RowCount("超级列表框_卡密"), 100000);
  HWND list = Control("超级列表框_卡密");
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100000);
  // What the list view shows is what was set.
  wchar_t shown[64] = {};
  LVITEMW cell{};
  // Column 3 holds the state, after the number, the key and the value. The row goes into the
  // message's wParam, and the column is read from this structure.
  cell.iSubItem = 3;
  cell.pszText = shown;
  cell.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, 54321, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(std::wstring(shown), L"未使用");
  cell.iSubItem = 1;
  SendMessageW(list, LVM_GETITEMTEXTW, 54321, reinterpret_cast<LPARAM>(&cell));
  // Row 54321 counts from zero, so its key is "TOVU100054321" and the number in its first column
  // is 54322.
  EXPECT_EQ(std::wstring(shown), Wide(rows[54321][1]));
  EXPECT_EQ(ui_.Row("超级列表框_卡密", 99999), rows[99999]);
  EXPECT_EQ(ui_.Rows("超级列表框_卡密"), rows);
  EXPECT_EQ(ui_.SelectedRow("超级列表框_卡密"), -1);
}

// Rows of a source: computed from their position, and counted as read.
class CountingRows : public ListRowSource {
 public:
  explicit CountingRows(size_t count) : count_(count) {}
  size_t Count() const override { return count_; }
  // Appends to the rows it is given and checks no range, so the caller must keep first + count
  // within Count(). Position 777777 yields {"777778", "TOVU777777"}: the number counts from one,
  // the key from zero.
  bool Fetch(size_t first, size_t count, ListRows& rows) const override {
    ++fetches;
    for (size_t i = first; i < first + count; ++i) rows.push_back({std::to_string(i + 1), "TOVU" + std::to_string(i)});
    return true;
  }
  // Mutable because Fetch is const but still has to count its calls.
  mutable int fetches = 0;

 private:
  size_t count_;
};

// A million rows kept elsewhere: the list view asks for the texts it shows,
// and only the blocks around them are read.
TEST_F(Win32ControlsTest, AListOfASourceReadsOnlyTheRowsItShows) {
  // The test keeps its own shared pointer so that it can read the count of fetches after the list
  // has used the source.
  auto source = std::make_shared<CountingRows>(1000000);
  ui_.SetRows("超级列表框_卡密", ListContent(source));
  HWND list = Control("超级列表框_卡密");
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1000000);
  SendMessageW(list, LVM_ENSUREVISIBLE, 777777, FALSE);
  UpdateWindow(list);
  wchar_t shown[64] = {};
  LVITEMW cell{};
  cell.iSubItem = 1;
  cell.pszText = shown;
  cell.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, 777777, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(std::wstring(shown), L"TOVU777777");
  cell.iSubItem = 2;  // a column the source has no text for
  SendMessageW(list, LVM_GETITEMTEXTW, 777777, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(std::wstring(shown), L"");
  // The last valid row. It also shows that the two texts of a source row are filled up to the six
  // columns.
  EXPECT_EQ(ui_.Row("超级列表框_卡密", 999999), (ListRow{"1000000", "TOVU999999", "", "", "", ""}));
  // The reads fall in two distant places, around row 777777 and at the very end. Six fetches leave
  // room for a few blocks there, while walking the list from the start would need far more.
  EXPECT_LE(source->fetches, 6);
}

TEST_F(Win32ControlsTest, PostedTasksRunOnTheWindowThread) {
  // SetUp created the window on this same thread, so this is the thread the tasks have to run on.
  const DWORD windowThread = GetCurrentThreadId();
  // Atomic, so that the counts stay right even if a task did run on a worker thread, which is the
  // very case "elsewhere" is there to catch.
  std::atomic<int> ran{0};
  std::atomic<int> elsewhere{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        ui_.Post([&] {
          if (GetCurrentThreadId() != windowThread) ++elsewhere;
          ++ran;
        });
    });
  }
  // The workers are joined before any message is pumped. A Post that waited for its task to run
  // would hang here, so this also checks that Post returns at once. Four workers with 500 tasks
  // each give the 2000 expected below.
  for (std::thread& worker : workers) worker.join();
  EXPECT_TRUE(PumpUntil([&] { return ran == 2000; }));
  EXPECT_EQ(elsewhere, 0);
  EXPECT_FALSE(ui_.RunPosted());

  // Without a message loop the window's thread runs them itself.
  std::thread([&] { ui_.Post([&] { ++ran; }); }).join();
  // The posting thread has been joined, so its task is surely queued. The answer true means that
  // something ran, and the count goes from 2000 to 2001.
  EXPECT_TRUE(ui_.RunPosted());
  EXPECT_EQ(ran, 2001);

  // Tasks still waiting when the window goes are dropped, and so are later ones.
  std::thread([&] { ui_.Post([&] { ++ran; }); }).join();
  // One task is still queued here. Neither it nor the one posted afterwards may raise the count,
  // which stays at 2001.
  ui_.Destroy();
  ui_.Post([&] { ++ran; });
  Pump(200);
  EXPECT_FALSE(ui_.RunPosted());
  EXPECT_EQ(ran, 2001);
}

TEST_F(Win32ControlsTest, RightClickOpensTheListMenuAtThePointer) {
  ui_.SetRows("超级列表框_卡密", SampleKeys());
  ui_.OperateSelectPage(3);
  // Injected mouse input goes to whatever window lies under the pointer, so this one is brought to
  // the front and given time to paint.
  SetForegroundWindow(Window());
  Pump(200);
  HWND list = Control("超级列表框_卡密");
  RECT row{};
  // LVM_GETITEMRECT reads from "left" which rectangle is wanted before it overwrites the structure
  // with the answer.
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  POINT at{row.left + 80, (row.top + row.bottom) / 2};
  // The list answers in its client coordinates, but SetCursorPos and the later check of the menu's
  // place need screen coordinates.
  ClientToScreen(list, &at);
  SetCursorPos(at.x, at.y);

  RECT menuBox{};
  // An open menu runs its own message loop on the window's thread, so the keys have to come from
  // another thread.
  std::thread chooser([&] {
    HWND menu = WaitForWindow(L"#32768", nullptr);
    if (!menu) return;
    GetWindowRect(menu, &menuBox);
    Sleep(100);
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {  // the second item: "复制卡密"
      // Posted to the window that owns the menu, whose thread's queue the menu's loop reads. The
      // first Down marks the first item, the second Down moves to "复制卡密", and Return chooses it.
      PostMessageW(Window(), WM_KEYDOWN, key, 0);
      Sleep(50);
    }
  });
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  // Both events go in one call, so no other input can slip in between press and release.
  SendInput(2, click, sizeof(INPUT));
  bool chosen = PumpUntil([&] {
    for (const ControlEvent& e : events_)
      if (e.kind == ControlEventKind::MenuItem) return true;
    return false;
  });
  // Must come before the ASSERT, which would leave the test with the thread still joinable and end
  // the process. The join also makes menuBox, written by that thread, fit to read.
  chooser.join();
  ASSERT_TRUE(chosen);
  const ControlEvent& item = events_.back();
  EXPECT_EQ(item.control, "超级列表框_卡密");
  EXPECT_EQ(item.item, "复制卡密");
  // The menu's corner is expected 3 pixels right of and below the pointer.
  EXPECT_EQ(menuBox.left, at.x + 3);
  EXPECT_EQ(menuBox.top, at.y + 3);
  EXPECT_EQ(ui_.SelectedRow("超级列表框_卡密"), 2) << "the list selects the row it was clicked on";
}

TEST_F(Win32ControlsTest, MessageBoxesAnswerOkOnlyForOk) {
  struct Case {
    MessageButtons buttons;
    int press;
    bool expected;
  };
  for (const Case& c : {Case{MessageButtons::OkCancel, IDOK, true}, Case{MessageButtons::OkCancel, IDCANCEL, false},
                        Case{MessageButtons::Ok, IDOK, true}}) {
    HWND owner = nullptr;
    std::wstring text;
    // ShowMessage blocks this thread until the box is answered, so a second thread plays the
    // operator.
    std::thread operator_([&] {
      HWND box = WaitForWindow(L"#32770", L"系统提示");
      if (!box) return;
      owner = GetWindow(box, GW_OWNER);
      // A message box keeps its text in a control with the ID 0xFFFF. Text and owner are read
      // before the press because the box is gone afterwards.
      text = TextOf(GetDlgItem(box, 0xFFFF));
      PressUntilGone(box, static_cast<WPARAM>(c.press));
    });
    bool answer = ui_.ShowMessage("系统提示", "确定要删除选中的卡密吗？", c.buttons);
    // Joined before the checks, since owner and text are written by the other thread.
    operator_.join();
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(owner, Window());
    EXPECT_EQ(text, L"确定要删除选中的卡密吗？");
  }
}

TEST_F(Win32ControlsTest, InputDialogReturnsTheTypedLineOrNothing) {
  const std::string prompt = "商品ID----商品名称----商品价格";
  std::wstring initial, shownPrompt;
  std::thread operator_([&] {
    HWND dialog = WaitForWindow(L"#32770", L"一键配置");
    if (!dialog) return;
    // Starts from the first control that takes the Tab key, then the loop settles on the editable
    // box. The dialog shows its prompt in a read-only edit box, so only the ES_READONLY style
    // tells the two apart.
    HWND edit = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (ClassOf(child) == L"Edit" && (GetWindowLongW(child, GWL_STYLE) & ES_READONLY)) shownPrompt = TextOf(child);
      if (ClassOf(child) == L"Edit" && !(GetWindowLongW(child, GWL_STYLE) & ES_READONLY)) edit = child;
    }
    // The initial text has to be read before the next line replaces it.
    initial = TextOf(edit);
    SetWindowTextW(edit, L"5----新商品----30");
    PressUntilGone(dialog, IDOK);
  });
  std::optional<std::string> typed = ui_.AskInput("一键配置", prompt, "旧文本");
  operator_.join();
  ASSERT_TRUE(typed.has_value());
  // The line was typed as Unicode and comes back as GBK, so this covers the conversion as well as
  // the OK path.
  EXPECT_EQ(*typed, "5----新商品----30");
  EXPECT_EQ(initial, L"旧文本");
  EXPECT_EQ(shownPrompt, Wide(prompt));

  std::thread canceller([&] {
    HWND dialog = WaitForWindow(L"#32770", L"请输入：");
    if (dialog) PressUntilGone(dialog, IDCANCEL);
  });
  // Cancelling gives no value at all, even though the dialog held the initial text "1".
  EXPECT_FALSE(ui_.AskInput("请输入：", "数量", "1").has_value());
  canceller.join();
}

TEST_F(Win32ControlsTest, ResponderAnswersInsteadOfTheDialogs) {
  std::vector<UiReport> shown;
  // One fixed answer serves every request: its flag becomes the result of the message box and its
  // text the result of the input dialog.
  ui_.SetUiResponder([&shown](const UiReport& report) {
    shown.push_back(report);
    return UiAnswer{true, "回答"};
  });
  // No dialog window appears: these return at once.
  EXPECT_TRUE(ui_.ShowMessage("系统提示", "请选择要删除的商品。", MessageButtons::Ok));
  EXPECT_EQ(ui_.AskInput("一键配置", "提示", ""), std::optional<std::string>("回答"));
  ui_.SetClipboardText("TOVUab12CD34ef56");
  // The clipboard call is reported as well, so three reports are expected, in the order of the
  // calls.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "请选择要删除的商品。");
  EXPECT_EQ(shown[2].kind, UiReport::Kind::Clipboard);
}

TEST_F(Win32ControlsTest, ClipboardHoldsUnicodeAndGbkText) {
  const std::string text = "1----加速订单----10";
  ui_.SetClipboardText(text);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard owns the handles it gives out: they are locked and unlocked here but not freed.
  // The texts are copied into strings before CloseClipboard, after which the handles must not be
  // used.
  HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
  std::wstring wide = unicode ? static_cast<const wchar_t*>(GlobalLock(unicode)) : L"";
  if (unicode) GlobalUnlock(unicode);
  HANDLE ansi = GetClipboardData(CF_TEXT);
  std::string gbk = ansi ? static_cast<const char*>(GlobalLock(ansi)) : "";
  if (ansi) GlobalUnlock(ansi);
  CloseClipboard();
  EXPECT_EQ(wide, L"1----加速订单----10");
  EXPECT_EQ(gbk, text);
}

TEST_F(Win32ControlsTest, ClosingByTheOperatorDestroysTheWindowAndReopens) {
  HWND window = Window();
  // The same command the title bar's close button gives. It is sent, so the window is gone by the
  // time the call returns.
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, ControlEventKind::Closed);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(ui_.IsOpen());
  EXPECT_EQ(ui_.OperateClose(), "the window is closed");

  // Opened again: a new window on page 0 with empty lists.
  ASSERT_TRUE(ui_.Create(ManagementWindowLayout()));
  EXPECT_TRUE(ui_.IsOpen());
  EXPECT_EQ(ui_.CurrentPage(), 0);
  EXPECT_EQ(ui_.RowCount("超级列表框_卡密"), 0);
  // The new window has not been shown, and IsWindowVisible would be false for every control in it.
  // The control's own style bit still tells whether its page is the current one.
  EXPECT_TRUE(GetWindowLongW(Control("编辑框_积分比例"), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(ui_.OperateClick("按钮_保存配置"), "");
  EXPECT_EQ(Describe(events_.back()), Describe({ControlEventKind::Click, "按钮_保存配置", -1, ""}));
}

}  // namespace
}  // namespace quorvel
