/*
 * Forwards the plug-in's calls to functions looked up by name in the host library, passing the
 * stored handle first. Initialize is the exception and has to run before the rest: it describes
 * the plug-in as JSON and stores the handle the host answers with, which is 0 until then. The
 * library is opened once, while a function is looked up again at every call.
 */
#include "host/host_api.h"

#include <mutex>

#include "host/base64.h"
#include "host/host_abi.h"
#include "host/json_document.h"
#include "host/plugin_info.h"
#include "platform/dynamic_library.h"

namespace quorvel {
namespace {

// The host library, opened once at first use and kept until unload.
DynamicLibrary& HostLibrary() {
  static DynamicLibrary library;
  static std::once_flag opened;
  // A second thread waits here until the first has finished opening, so no lookup meets a
  // half-opened library. Unless Open throws, it is not tried again, so a library missing at first
  // use stays missing.
  std::call_once(opened, [] { library.Open(HostLibraryFileName()); });
  return library;
}

// Fn must be the type host_abi.h gives for that very name: the cast checks nothing, and a wrong
// parameter list or calling convention could corrupt the stack.
template <typename Fn>
Fn Lookup(const char* name) {
  return reinterpret_cast<Fn>(HostLibrary().Symbol(name));
}

// A text returned by the host is copied at once; null becomes empty.
std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

HostApi& Host() {
  static HostApi api;
  return api;
}

void* HostApi::FindFunction(const char* name) { return HostLibrary().Symbol(name); }

int HostApi::Initialize(PluginInfo& info, int hostValue) {
  JsonDocument doc;
  // Changes the caller's record too, so it then shows the version that was announced.
  if (info.apiVersion.empty()) info.apiVersion = "5.0";
  doc.SetText("name", info.name);
  doc.SetText("desc", info.desc);
  doc.SetText("author", info.author);
  doc.SetText("version", info.version);
  doc.SetText("api_version", info.apiVersion);
  doc.SetText("developer_key", info.developerKey);
  doc.SetText("menu_title", info.menuTitle);
  doc.SetText("cover_base64", Base64Encode(info.cover));
  std::string json = doc.ToText();
  int handle = 0;
  if (auto fn = Lookup<Api_Initialize_t>("Api_Initialize")) handle = fn(hostValue, json.c_str());
  // Stored even when it is 0, so a repeated handshake that fails drops the earlier handle.
  handle_.store(handle);
  return handle;
}

int HostApi::SendTextMsg(const std::string& robotWxid, const std::string& toWxid, const std::string& text) {
  auto fn = Lookup<Api_SendTextMsg_t>("Api_SendTextMsg");
  // A missing function gives 0, which the caller cannot tell from a 0 returned by the host.
  return fn ? fn(Handle(), robotWxid.c_str(), toWxid.c_str(), text.c_str()) : 0;
}

int HostApi::SendMiniAppMsg(const std::string& robotWxid, const std::string& toWxid, const std::string& message) {
  auto fn = Lookup<Api_SendMiniAppMsg_t>("Api_SendMiniAppMsg");
  return fn ? fn(Handle(), robotWxid.c_str(), toWxid.c_str(), message.c_str()) : 0;
}

int HostApi::ForwardMsg(const std::string& robotWxid, const std::string& toWxid, const std::string& messageId) {
  auto fn = Lookup<Api_ForwardMsg_t>("Api_ForwardMsg");
  return fn ? fn(Handle(), robotWxid.c_str(), toWxid.c_str(), messageId.c_str()) : 0;
}

int HostApi::AcceptTransfer(const std::string& robotWxid, const std::string& fromWxid, const std::string& payload) {
  auto fn = Lookup<Api_AcceptTransfer_t>("Api_AcceptTransfer");
  return fn ? fn(Handle(), robotWxid.c_str(), fromWxid.c_str(), payload.c_str()) : 0;
}

int HostApi::AgreeFriendVerify(const std::string& robotWxid, const std::string& requestDetails) {
  auto fn = Lookup<Api_AgreeFriendVerify_t>("Api_AgreeFriendVerify");
  return fn ? fn(Handle(), robotWxid.c_str(), requestDetails.c_str()) : 0;
}

int HostApi::InviteInGroup(const std::string& robotWxid, const std::string& groupId, const std::string& friendWxid) {
  auto fn = Lookup<Api_InviteInGroup_t>("Api_InviteInGroup");
  return fn ? fn(Handle(), robotWxid.c_str(), groupId.c_str(), friendWxid.c_str()) : 0;
}

int HostApi::AppendLogs(const std::string& line) {
  auto fn = Lookup<Api_AppendLogs_t>("Api_AppendLogs");
  return fn ? fn(Handle(), line.c_str()) : 0;
}

int HostApi::AppendJoinedLogs(const std::string& line, const std::string& extra) {
  return AppendLogs(line + " | " + extra);
}

int HostApi::SetFatal() {
  auto fn = Lookup<Api_SetFatal_t>("Api_SetFatal");
  return fn ? fn(Handle()) : 0;
}

std::string HostApi::GetAppDirectory() {
  auto fn = Lookup<Api_GetAppDirectory_t>("Api_GetAppDirectory");
  return fn ? Copy(fn(Handle())) : std::string();
}

std::string HostApi::GetFrameVersion() {
  auto fn = Lookup<Api_GetFrameVersion_t>("Api_GetFrameVersion");
  return fn ? Copy(fn(Handle())) : std::string();
}

}  // namespace quorvel
