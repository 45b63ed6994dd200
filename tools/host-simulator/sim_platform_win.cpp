#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "platform/wide_text_win.h"
#include "sim_platform.h"

namespace quorvel::sim {
namespace {

bool StdinIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace

// main()'s argv is in the ANSI code page, which cannot hold the plug-in's
// Chinese file name on most systems; the UTF-16 command line can.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void PrepareInteractiveConsole() {
  SetConsoleOutputCP(CP_UTF8);
}

bool StdinIsInteractive() { return StdinIsConsole(); }

// A console hands over UTF-16 only through ReadConsoleW; pipes and files
// carry the UTF-8 bytes as they are.
bool ReadInputLine(std::string& line) {
  line.clear();
  if (StdinIsConsole()) {
    std::wstring wide;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
      wchar_t c = 0;
      DWORD read = 0;
      if (!ReadConsoleW(in, &c, 1, &read, nullptr) || read == 0) {
        if (wide.empty()) return false;
        break;
      }
      if (c == L'\n') break;
      if (c == 0x1A && wide.empty()) return false;  // Ctrl+Z ends console input
      wide += c;
    }
    if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
    line = WideToUtf8(wide);
    return true;
  }
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool PumpWindowMessages(int milliseconds) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds), QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

bool WaitUntilUnloaded(const std::string& path, int milliseconds) {
  const std::wstring wide = Utf8ToWide(path);
  for (int waited = 0;; waited += 10) {
    // No reference is taken: the handle is only looked at.
    if (!GetModuleHandleW(wide.c_str())) return true;
    if (waited >= milliseconds) return false;
    Sleep(10);
  }
}

}  // namespace quorvel::sim
