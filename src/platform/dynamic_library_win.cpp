/*
 * Loads a DLL through LoadLibraryW and finds its exports with GetProcAddress, turning a failed
 * load into a text with the error number. Open closes the earlier library first, so a failure
 * leaves the object closed and Symbol gives nullptr. Addresses from Symbol must not be called
 * after Close.
 */
#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/unique_handle.h"
#include "platform/wide_text_win.h"

namespace quorvel {
namespace {

// "error N: the system's message", or "error N" when it has none.
std::string LoadFailure(DWORD code) {
  std::string error = "error " + std::to_string(code);
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores the address of its own buffer in text, hence the cast,
  // and LocalFree must release it. text stays null when the code has no message.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (text) {
    std::string message = WideToUtf8(text);
    // System messages end in a line break, trimmed so that the reason stays on one line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
      message.pop_back();
    if (!message.empty()) error += ": " + message;
    LocalFree(text);
  }
  return error;
}

}  // namespace

struct DynamicLibrary::Handle {
  UniqueHandle<HMODULE, &::FreeLibrary> module;
};

DynamicLibrary::DynamicLibrary() = default;
DynamicLibrary::~DynamicLibrary() = default;

bool DynamicLibrary::Open(const std::string& path, std::string* error) {
  Close();
  // A UTF-8 path, so file names with Chinese characters load whatever the
  // system's code page.
  UniqueHandle<HMODULE, &::FreeLibrary> module(LoadLibraryW(Utf8ToWide(path).c_str()));
  if (!module) {
    if (error) *error = LoadFailure(GetLastError());
    return false;
  }
  handle_ = std::make_unique<Handle>(Handle{std::move(module)});
  return true;
}

bool DynamicLibrary::IsOpen() const { return handle_ != nullptr; }

void DynamicLibrary::Close() { handle_.reset(); }

void* DynamicLibrary::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(handle_->module.Get(), name)) : nullptr;
}

const char* HostLibraryFileName() { return "coupler.dll"; }

}  // namespace quorvel
