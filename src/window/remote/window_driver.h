#pragma once
// The simulator's "window" lines, carried out on the management window's
// controls as an operator would; the window itself knows nothing of them.
#include <string>

namespace quorvel {

class ManagementWindow;

// Carries out one protocol "window" line (UTF-8 JSON) as an operator would,
// settles the window, and answers with a UTF-8 JSON object: {"ret":"done"},
// a read result, or {"error":...}.
std::string DriveManagementWindow(ManagementWindow& window, const std::string& lineJson);

}  // namespace quorvel
