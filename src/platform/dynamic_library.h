#pragma once
// A dynamic library opened by path or file name, with its functions found by
// name: the host library for the plug-in, the plug-in for the simulator.
#include <memory>
#include <string>

namespace quorvel {

class DynamicLibrary {
 public:
  DynamicLibrary();
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Opens the library by a UTF-8 path or file name (a bare name is searched
  // for as the system's loader does). On failure, the system's reason goes to
  // *error when given.
  bool Open(const std::string& path, std::string* error = nullptr);
  bool IsOpen() const;
  void Close();
  // The address of an exported function, or nullptr.
  void* Symbol(const char* name) const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// The library's file name of the host API: "coupler.dll" on Windows,
// "libcoupler.so" (the simulator's) elsewhere.
const char* HostLibraryFileName();

}  // namespace quorvel
