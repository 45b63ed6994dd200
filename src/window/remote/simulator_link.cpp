/*
 * Connects a window to the host through functions looked up by name at run time. The window's
 * dialogs go out as JSON through Sim_ShowUi and the reply comes back as the dialog's answer, while
 * the host's lines come in through the registered `drive` function. Texts are GBK on the window's
 * side and UTF-8 in the JSON, so they are converted at each crossing.
 */
#include "window/remote/simulator_link.h"

#include <nlohmann/json.hpp>

#include "host/host_abi.h"
#include "host/host_api.h"
#include "platform/code_page.h"

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

// Dialogs become "ui" reports; the host answers with the operator's queued reply.
UiAnswer ReportToHost(Sim_ShowUi_t showUi, const UiReport& report) {
  Json ui;
  switch (report.kind) {
    case UiReport::Kind::Message:
      ui["ui"] = "message";
      ui["title"] = GbkToUtf8Lossy(report.title);
      ui["text"] = GbkToUtf8Lossy(report.text);
      ui["buttons"] = report.buttons == MessageButtons::Ok ? "ok" : "okcancel";
      break;
    case UiReport::Kind::Input:
      ui["ui"] = "input";
      ui["title"] = GbkToUtf8Lossy(report.title);
      ui["prompt"] = GbkToUtf8Lossy(report.text);
      ui["initial"] = GbkToUtf8Lossy(report.initial);
      break;
    case UiReport::Kind::Clipboard:
      ui["ui"] = "clipboard";
      ui["text"] = GbkToUtf8Lossy(report.text);
      break;
  }
  const char* reply = showUi(ui.dump().c_str());
  // A null reply is parsed as an empty text. With exceptions turned off, that or malformed JSON
  // gives a value that is no object, and `result` keeps its defaults.
  Json answer = Json::parse(reply ? reply : "", nullptr, false);
  UiAnswer result;
  if (answer.is_object()) {
    auto button = answer.find("button");
    auto text = answer.find("text");
    result.ok = button != answer.end() && button->is_string() && *button == "ok";
    if (text != answer.end() && text->is_string()) result.text = Utf8ToGbkLossy(text->get<std::string>());
  }
  return result;
}

}  // namespace

std::function<void()> LinkToSimulator(Controls& ui, WindowDriveFunction drive, void* context) {
  HostApi& host = Host();
  auto attach = reinterpret_cast<Sim_AttachWindow_t>(host.FindFunction("Sim_AttachWindow"));
  auto detach = reinterpret_cast<Sim_DetachWindow_t>(host.FindFunction("Sim_DetachWindow"));
  auto showUi = reinterpret_cast<Sim_ShowUi_t>(host.FindFunction("Sim_ShowUi"));
  if (!attach) return {};  // a real host: the operator answers the dialogs
  // Set before attaching, so a dialog raised by the first line already has its responder.
  if (showUi) ui.SetUiResponder([showUi](const UiReport& report) { return ReportToHost(showUi, report); });
  attach(drive, context);
  return [detach, context] {
    if (detach) detach(context);
  };
}

}  // namespace quorvel
