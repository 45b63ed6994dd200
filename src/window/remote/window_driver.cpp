/*
 * Turns one JSON line into an operation on a window's controls and the outcome into a JSON answer.
 * DriveWindow guards the call, Drive checks the line's members and picks the operation, and Holder
 * finds the window that has the named control. Operations answer with a reason when refused and an
 * empty string when done; Read instead builds its answer from the control's state. Inside, names
 * and texts are GBK, and they become UTF-8 again only in the answer.
 */
#include "window/remote/window_driver.h"

#include <nlohmann/json.hpp>

#include "platform/code_page.h"

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

// The reason must be GBK: dump() throws on text that is not UTF-8, so it is converted here, once
// for all callers.
std::string Error(const std::string& gbkReason) {
  Json answer;
  answer["error"] = GbkToUtf8Lossy(gbkReason);
  return answer.dump();
}

// A member of the line: false (with the reason) when it is missing or of another kind.
bool TextMember(const Json& line, const char* name, std::string& gbk, std::string& error) {
  auto it = line.find(name);
  if (it == line.end() || !it->is_string()) {
    error = std::string("\"") + name + "\" must be a string";
    return false;
  }
  gbk = Utf8ToGbkLossy(it->get<std::string>());
  return true;
}

// Only a JSON integer will do: 3 is taken, while 3.0 and "3" are refused. `value` is written only
// on success.
bool IntMember(const Json& line, const char* name, int& value, std::string& error) {
  auto it = line.find(name);
  if (it == line.end() || !it->is_number_integer()) {
    error = std::string("\"") + name + "\" must be an integer";
    return false;
  }
  long long v = it->get<long long>();
  // Checked before the cast, so what is cast fits a 32-bit int.
  if (v < -1000000000LL || v > 1000000000LL) {
    error = std::string("\"") + name + "\" is out of range";
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool BoolMember(const Json& line, const char* name, bool& value, std::string& error) {
  auto it = line.find(name);
  if (it == line.end() || !it->is_boolean()) {
    error = std::string("\"") + name + "\" must be true or false";
    return false;
  }
  value = it->get<bool>();
  return true;
}

// The layout, not the control, tells the kind, and the kind decides which member the answer
// carries. The first window whose layout names the control is the one read.
std::string Read(const DrivenWindow& window, const std::string& control) {
  // The side windows' controls are read like the main window's own.
  const ControlSpec* design = nullptr;
  Controls* ui = nullptr;
  for (const auto& [controls, layout] : window.readable()) {
    design = controls && layout ? layout->Find(control) : nullptr;
    ui = controls;
    if (design) break;
  }
  // The design alone is not enough: the control must exist as well. `ui` may be null here, but not
  // once a design was found, so the order of the two tests matters.
  if (!design || !ui->Has(control)) return Error("no control " + control);
  Json answer;
  answer["control"] = GbkToUtf8Lossy(control);
  switch (design->kind) {
    case ControlKind::List: {
      Json rows = Json::array();
      for (const ListRow& row : ui->Rows(control)) {
        Json texts = Json::array();
        for (const std::string& text : row) texts.push_back(GbkToUtf8Lossy(text));
        rows.push_back(std::move(texts));
      }
      answer["rows"] = std::move(rows);
      break;
    }
    case ControlKind::CheckBox:
      answer["checked"] = ui->Checked(control);
      break;
    case ControlKind::ComboBox:
      answer["index"] = ui->ComboIndex(control);
      break;
    // The other kinds answer with their text; for a bar chart that is its "label value" lines.
    default:
      answer["text"] = GbkToUtf8Lossy(ui->Text(control));
      break;
  }
  return answer.dump();
}

// The window whose control the line names: the main window's, else an open
// side window's (the restore window's button, its list).
Controls& Holder(const DrivenWindow& window, const std::string& control) {
  // The main window is asked first, so it wins when a side window has a control of the same name.
  // It is also the fallback when no window has the control.
  if (window.ui->Has(control) || !window.readable) return *window.ui;
  for (const auto& [controls, layout] : window.readable())
    if (controls && controls->Has(control)) return *controls;
  return *window.ui;
}

std::string Drive(const DrivenWindow& window, const std::string& lineJson) {
  Controls& ui = *window.ui;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // line refuses.
  Json line = Json::parse(lineJson, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return Error("the line is not a JSON object");
  auto what = line.find("window");
  if (what == line.end() || !what->is_string()) return Error("\"window\" must name what to do");
  const std::string action = what->get<std::string>();
  if (!ui.IsOpen()) return Error("the window is closed");

  std::string error, control, text;
  int number = 0;
  bool flag = false;
  std::string refused;
  if (action == "page") {
    if (!IntMember(line, "index", number, error)) return Error(error);
    refused = ui.OperateSelectPage(number);
  } else if (action == "set") {
    // The first bad member ends the test, so `error` holds the reason for that one and nothing has
    // been changed yet.
    if (!TextMember(line, "control", control, error) || !TextMember(line, "text", text, error)) return Error(error);
    refused = Holder(window, control).OperateSetText(control, text);
  } else if (action == "check") {
    if (!TextMember(line, "control", control, error) || !BoolMember(line, "value", flag, error)) return Error(error);
    refused = Holder(window, control).OperateCheck(control, flag);
  } else if (action == "choose") {
    if (!TextMember(line, "control", control, error) || !IntMember(line, "index", number, error)) return Error(error);
    refused = Holder(window, control).OperateChoose(control, number);
  } else if (action == "select") {
    if (!TextMember(line, "control", control, error) || !IntMember(line, "row", number, error)) return Error(error);
    refused = Holder(window, control).OperateSelectRow(control, number);
  } else if (action == "click") {
    if (!TextMember(line, "control", control, error)) return Error(error);
    refused = Holder(window, control).OperateClick(control);
  } else if (action == "menu") {
    if (!TextMember(line, "control", control, error) || !TextMember(line, "item", text, error)) return Error(error);
    refused = Holder(window, control).OperateMenu(control, text);
  } else if (action == "read") {
    if (!TextMember(line, "control", control, error)) return Error(error);
    // Work started earlier may still have results to hand over; settling first lets them reach the
    // controls before they are read.
    window.settle();
    return Read(window, control);
  } else if (action == "close") {
    refused = ui.OperateClose();
  } else {
    // The action is still UTF-8 here, unlike the members, and Error expects GBK.
    return Error("unknown window action " + Utf8ToGbkLossy(action));
  }
  // A refused operation is answered at once, without settling.
  if (!refused.empty()) return Error(refused);
  // The line is answered once the work it started has ended.
  if (ui.IsOpen()) window.settle();
  return R"({"ret":"done"})";
}

}  // namespace

// Exceptions from parsing, the controls or the settling end here and become a fixed answer.
std::string DriveWindow(const DrivenWindow* window, const std::string& lineJson) {
  if (!window || !window->ui) return R"({"error":"the window is closed"})";
  try {
    return Drive(*window, lineJson);
  } catch (...) {
    return WindowFailedAnswer();
  }
}

std::string WindowFailedAnswer() { return R"({"error":"the window failed"})"; }

}  // namespace quorvel
