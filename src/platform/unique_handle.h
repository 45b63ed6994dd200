#pragma once
// Owns one OS handle (a descriptor, a library, a menu...) and frees it with
// Free when it goes. Empty is Traits::Empty(): null for pointer handles, -1 for
// POSIX descriptors. Move-only; never throws.

namespace quorvel {

template <typename T>
struct NullHandle {
  static constexpr T Empty() { return T(); }
};

// A POSIX descriptor: 0 is a valid one.
struct DescriptorHandle {
  static constexpr int Empty() { return -1; }
};

template <typename T, auto Free, typename Traits = NullHandle<T>>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  T Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Empty(); }
  // Gives up ownership (the handle now belongs to someone else).
  T Release() {
    T handle = handle_;
    handle_ = Traits::Empty();
    return handle;
  }
  void Reset(T handle = Traits::Empty()) {
    if (handle_ != Traits::Empty()) Free(handle_);
    handle_ = handle;
  }

 private:
  T handle_ = Traits::Empty();
};

}  // namespace quorvel
