// The library's entry point on Windows. Loading needs nothing of it; at an
// unload by FreeLibrary (not at process exit, when reserved is set and other
// threads are already gone) windows the plug-in left open on this thread are
// destroyed while their code is still there. Nothing here waits: the system's
// loader lock is held.
#include <windows.h>

#include "window/win32/native_controls.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    try {
      quorvel::DestroyThisThreadsWindowsAtUnload();
    } catch (...) {
      // Nothing may throw into the loader.
    }
  }
  return TRUE;
}
