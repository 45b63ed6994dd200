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

}  // namespace quorvel::sim
