#include <windows.h>

#include "platform/background_thread.h"

namespace quorvel {
namespace {

struct Payload {
  std::function<void()> work;
  ThrowReport report;
  HMODULE module = nullptr;
};

DWORD WINAPI Run(void* parameter) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<Payload> payload(static_cast<Payload*>(parameter));
    module = payload->module;
    RunReportingThrows(payload->work, payload->report);
  }
  // Lets go of the library and ends the thread in one call, so no code of
  // the library runs after its last reference is gone.
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

}  // namespace

struct BackgroundThread::Thread {
  HANDLE handle = nullptr;
};

BackgroundThread::BackgroundThread() : thread_(std::make_unique<Thread>()) {}

// An unload runs this under the loader lock, where waiting for a thread can
// hang: the thread holds its own reference to the library instead.
BackgroundThread::~BackgroundThread() {
  if (thread_->handle) CloseHandle(thread_->handle);
}

bool BackgroundThread::Start(std::function<void()> work, ThrowReport report) {
  if (thread_->handle) return false;
  HMODULE module = nullptr;
  // A reference of the thread's own to the library this code is in.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Run), &module))
    return false;
  std::unique_ptr<Payload> payload;
  try {
    payload = std::make_unique<Payload>(Payload{std::move(work), std::move(report), module});
  } catch (...) {
    FreeLibrary(module);
    return false;
  }
  HANDLE handle = CreateThread(nullptr, 0, Run, payload.get(), 0, nullptr);
  if (!handle) {
    FreeLibrary(module);
    return false;
  }
  payload.release();  // the thread's now
  thread_->handle = handle;
  return true;
}

void BackgroundThread::Join() {
  if (!thread_->handle) return;
  WaitForSingleObject(thread_->handle, INFINITE);
  CloseHandle(thread_->handle);
  thread_->handle = nullptr;
}

}  // namespace quorvel
