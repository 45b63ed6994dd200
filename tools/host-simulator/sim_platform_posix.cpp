#include <unistd.h>

#include <iostream>

#include "sim_platform.h"

namespace quorvel::sim {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStdio() {}

void PrepareInteractiveConsole() {}

bool StdinIsInteractive() { return isatty(0) == 1; }

bool ReadInputLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool PumpWindowMessages(int) { return false; }

// dlclose has already waited; and a library with unique symbols (the stand-in
// plug-in's) stays loaded for good, so asking whether it is gone would not tell.
bool WaitUntilUnloaded(const std::string&, int) { return true; }

}  // namespace quorvel::sim
