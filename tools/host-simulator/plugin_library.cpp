/*
 * Loads a plug-in library, finds its sixteen exports by name and calls each through a function
 * pointer of its own type. Load fills an array of addresses in the order of kQuorvelExports, and
 * that table position is the index that ExportIndex, Exports and Call share. Call wraps CallExport
 * with an optional time measurement, and CallExport picks the pointer type by index. An export
 * with no address does not fail the load; calling it gives 0.
 */
#include "plugin_library.h"

#include <cstring>

#include "host/host_abi.h"
#include "sim_platform.h"
#include "timing.h"

namespace quorvel::sim {
namespace {

// Written out as a loop so that it can run while compiling. It stops at the first difference or at
// the end of `a`, so the last comparison is true only when both texts end together: "Menu" against
// "MenuX" compares '\0' with 'X' and fails.
constexpr bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The export's place in kQuorvelExports, found while compiling: the switch
// below names each export beside its type, so the table's order cannot slip.
// A name missing from the table stops the build (throwing is not constant).
constexpr int Index(const char* name) {
  for (int i = 0; i < 16; ++i)
    if (SameName(kQuorvelExports[i].name, name)) return i;
  throw "not an export of kQuorvelExports";
}

template <typename F>
F As(void* address) {
  // Nothing checks the type against the address, so each case in CallExport must name the type of
  // its own export.
  return reinterpret_cast<F>(address);
}

}  // namespace

PluginLibrary::~PluginLibrary() { Unload(); }

bool PluginLibrary::Load(const std::string& path, std::string& error) {
  // Lets one object load several times: when opening then fails, every slot is null instead of
  // pointing into the previous library.
  Unload();
  if (!library_.Open(path, &error)) return false;
  for (int i = 0; i < 16; ++i) exports_[i] = library_.Symbol(kQuorvelExports[i].name);
  return true;
}

void PluginLibrary::Unload() {
  if (!library_.IsOpen()) return;
  library_.Close();
  // The addresses belong to the closed library; cleared, they make Exports answer false instead of
  // allowing a call into it.
  for (void*& e : exports_) e = nullptr;
}

int PluginLibrary::ExportIndex(const std::string& name) {
  for (int i = 0; i < 16; ++i)
    if (name == kQuorvelExports[i].name) return i;
  return -1;
}

// The range test comes first, so the -1 of an unknown name never reaches the array.
bool PluginLibrary::Exports(int index) const { return index >= 0 && index < 16 && exports_[index]; }

std::optional<int> PluginLibrary::Call(int index, const std::vector<ExportArg>& args) const {
  // The Exports test also guards the table lookup below, and keeps a call that never ran out of
  // the timings.
  if (!TimingEnabled() || !Exports(index)) return CallExport(index, args);
  TimingClock::time_point start = TimingClock::now();
  std::optional<int> result = CallExport(index, args);
  ReportCallTiming(kQuorvelExports[index].name, TimingClock::now() - start);
  return result;
}

std::optional<int> PluginLibrary::CallExport(int index, const std::vector<ExportArg>& a) const {
  if (!Exports(index)) return 0;
  void* f = exports_[index];
  // The pointer refers to the string held in `a`, so it stays valid for the length of the call; a
  // missing text becomes a null pointer. Neither helper checks `i` against the size of `a`.
  auto s = [&](size_t i) { return a[i].Text(); };
  auto n = [&](size_t i) { return a[i].number; };
  switch (index) {
    case Index("LoadingInfo"): return As<LoadingInfo_t>(f)(n(0));
    case Index("EventInit"): return As<EventInit_t>(f)(s(0));
    case Index("EventEnable"): return As<EventEnable_t>(f)();
    case Index("EventStop"): return As<EventStop_t>(f)(n(0));
    case Index("Menu"): As<Menu_t>(f)(); return std::nullopt;
    case Index("EventFriendMsg"): return As<EventFriendMsg_t>(f)(s(0), n(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8));
    case Index("EventGroupMsg"): return As<EventGroupMsg_t>(f)(s(0), n(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9), s(10));
    case Index("EventReceivedTransfer"): return As<EventReceivedTransfer_t>(f)(s(0), s(1), s(2), s(3), s(4), s(5));
    case Index("EventFriendVerify"): return As<EventFriendVerify_t>(f)(s(0), s(1), s(2), s(3), s(4));
    case Index("EventLogin"): return As<EventLogin_t>(f)(s(0), s(1), n(2), s(3));
    case Index("EventSysMsg"): return As<EventSysMsg_t>(f)(s(0), n(1), s(2));
    case Index("EventContactsChange"): return As<EventContactsChange_t>(f)(s(0), n(1), s(2), s(3), s(4));
    case Index("EventGroupMemberAdd"): return As<EventGroupMemberAdd_t>(f)(s(0), s(1), s(2), s(3));
    case Index("EventGroupMemberDecrease"): return As<EventGroupMemberDecrease_t>(f)(s(0), s(1), s(2), s(3));
    case Index("EventScanCashMoney"): return As<EventScanCashMoney_t>(f)(s(0), s(1), s(2), s(3), s(4));
    case Index("EventSendOutMsg"): return As<EventSendOutMsg_t>(f)(s(0), n(1), n(2), s(3), s(4), s(5), s(6), s(7));
    default: return 0;
  }
}

}  // namespace quorvel::sim
