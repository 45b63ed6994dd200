#pragma once
// A process-wide object whose destructor never runs. The plug-in's library is
// unloaded under the system's loader lock, where a destructor must not wait:
// not for a thread to end, not for a lock that a thread killed at process exit
// may still hold, not for a window of another thread. Such objects are closed
// by EventStop instead, or left to the process's end.
#include <new>
#include <utility>

namespace quorvel {

template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  explicit NeverDestroyed(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace quorvel
