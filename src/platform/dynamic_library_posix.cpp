/*
 * Loads a shared library through dlopen and looks up its functions with dlsym. handle_ is null
 * until Open succeeds, which IsOpen and Symbol rely on; Close drops it, so addresses obtained
 * earlier must not be called afterwards.
 */
#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/unique_handle.h"

namespace quorvel {

struct DynamicLibrary::Handle {
  UniqueHandle<void*, &::dlclose> lib;
};

DynamicLibrary::DynamicLibrary() = default;
DynamicLibrary::~DynamicLibrary() = default;

bool DynamicLibrary::Open(const std::string& path, std::string* error) {
  // A failed Open therefore leaves nothing open, not the earlier library.
  Close();
  UniqueHandle<void*, &::dlclose> lib(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!lib) {
    const char* why = dlerror();
    if (error) *error = why ? why : "unknown error";
    return false;
  }
  handle_ = std::make_unique<Handle>(Handle{std::move(lib)});
  return true;
}

bool DynamicLibrary::IsOpen() const { return handle_ != nullptr; }

void DynamicLibrary::Close() { handle_.reset(); }

void* DynamicLibrary::Symbol(const char* name) const {
  return handle_ ? dlsym(handle_->lib.Get(), name) : nullptr;
}

const char* HostLibraryFileName() { return "libcoupler.so"; }

}  // namespace quorvel
