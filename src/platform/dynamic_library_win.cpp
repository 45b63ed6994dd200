#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/unique_handle.h"

namespace quorvel {

struct DynamicLibrary::Handle {
  UniqueHandle<HMODULE, &::FreeLibrary> module;
};

DynamicLibrary::DynamicLibrary() = default;
DynamicLibrary::~DynamicLibrary() = default;

bool DynamicLibrary::Open(const std::string& fileName) {
  Close();
  UniqueHandle<HMODULE, &::FreeLibrary> module(LoadLibraryA(fileName.c_str()));
  if (!module) return false;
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
