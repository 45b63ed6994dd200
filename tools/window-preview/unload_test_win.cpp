// Unloads the plug-in while its window is open and a worker is generating
// keys, as a host does when it stops or exits. A hang or a crash fails the run
// (the script around it gives it a time limit).
//
//   unload-test stop-then-free PLUGIN CONFIGDIR     EventStop, then FreeLibrary
//   unload-test stop-elsewhere PLUGIN CONFIGDIR     EventStop from another thread
//   unload-test exit-without-stop PLUGIN CONFIGDIR  the process ends at once
//
// Exit status 0 when the library was unloaded (or the process ended) cleanly.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <thread>

#include "host/version.h"

namespace {

using EventInitFn = int(__stdcall*)(const char*);
using EventEnableFn = int(__stdcall*)();
using EventStopFn = int(__stdcall*)(int);
using MenuFn = void(__stdcall*)();

// void (*)() is the one function type every other converts to and from.
template <class F>
F Export(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void Pump(DWORD milliseconds) {
  DWORD end = GetTickCount() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

std::string ToGbk(const std::wstring& wide) {
  int n = WideCharToMultiByte(936, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  WideCharToMultiByte(936, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

struct Found {
  HWND countEdit = nullptr;
  HWND generateButton = nullptr;
};

BOOL CALLBACK FindControl(HWND child, LPARAM param) {
  Found& found = *reinterpret_cast<Found*>(param);
  wchar_t cls[64] = {}, text[64] = {};
  GetClassNameW(child, cls, 64);
  GetWindowTextW(child, text, 64);
  LONG style = GetWindowLongW(child, GWL_STYLE);
  // The count's box is the one edit whose design text is "1"; the button is the
  // push button (not the group box) captioned 生成卡密.
  if (lstrcmpiW(cls, L"Edit") == 0 && lstrcmpW(text, L"1") == 0) found.countEdit = child;
  if (lstrcmpiW(cls, L"Button") == 0 && lstrcmpW(text, L"生成卡密") == 0 && (style & BS_TYPEMASK) != BS_GROUPBOX)
    found.generateButton = child;
  return TRUE;
}

int Fail(const char* what) {
  std::printf("unload-test: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 4) return Fail("usage: unload-test MODE PLUGIN CONFIGDIR");
  std::wstring mode = argv[1];
  HMODULE plugin = LoadLibraryW(argv[2]);
  if (!plugin) return Fail("the plug-in does not load");
  auto eventInit = Export<EventInitFn>(plugin, "EventInit");
  auto eventEnable = Export<EventEnableFn>(plugin, "EventEnable");
  auto eventStop = Export<EventStopFn>(plugin, "EventStop");
  auto menu = Export<MenuFn>(plugin, "Menu");
  if (!eventInit || !eventEnable || !eventStop || !menu) return Fail("an export is missing");

  std::string configDir = ToGbk(argv[3]);
  eventInit(configDir.c_str());
  eventEnable();
  menu();
  Pump(300);
  // This process's window: other tests may have theirs open at the same time.
  const std::string version = quorvel::kQuorvelVersion;  // ASCII digits and dots
  const std::wstring title = L"tovu转单插件 V" + std::wstring(version.begin(), version.end());
  HWND window = nullptr;
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, title.c_str()); w && !window;
       w = FindWindowExW(nullptr, w, nullptr, title.c_str())) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process == GetCurrentProcessId()) window = w;
  }
  if (!window) return Fail("the window did not open");
  HWND tab = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
  Found found;
  EnumChildWindows(window, FindControl, reinterpret_cast<LPARAM>(&found));
  if (!tab || !found.countEdit || !found.generateButton) return Fail("the generator's controls are missing");

  // The largest batch a click may ask for: its worker runs for a while.
  SetWindowTextW(found.countEdit, L"100000");
  SendMessageW(tab, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(found.generateButton), BN_CLICKED),
               reinterpret_cast<LPARAM>(found.generateButton));
  Pump(100);
  DWORD start = GetTickCount();

  if (mode == L"exit-without-stop") {
    std::printf("unload-test: the process ends with the window open and a worker running\n");
    std::fflush(stdout);
    ExitProcess(0);
  }
  if (mode == L"stop-elsewhere") {
    // The window's thread keeps pumping while another thread stops the plug-in.
    bool stopped = false;
    std::thread stopper([&] {
      eventStop(0);
      stopped = true;
      PostThreadMessageW(0, WM_NULL, 0, 0);
    });
    while (!stopped) Pump(20);
    stopper.join();
  } else if (mode == L"stop-then-free") {
    eventStop(0);
  } else {
    return Fail("unknown mode");
  }
  if (IsWindow(window)) return Fail("the window is still open after EventStop");
  if (!FreeLibrary(plugin)) return Fail("FreeLibrary failed");
  // Anything of the plug-in still alive (a window, a thread) would run in
  // unmapped code from here on.
  Pump(1000);
  std::printf("unload-test: stopped and unloaded in %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
  return 0;
}
