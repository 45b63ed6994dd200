#pragma once
// What the simulator needs of the operating system, one implementation per
// system (sim_platform_posix.cpp, sim_platform_win.cpp). Paths and texts are
// UTF-8 here; the Windows side converts to and from UTF-16 itself, so file
// names with Chinese characters work whatever the system's code page.
#include <string>
#include <vector>

namespace quorvel::sim {

// The program's arguments after its name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard input and output without newline translation, so every output
// line ends in "\n" alone on every system.
void UseBinaryStdio();

// Readies the terminal for a person: UTF-8 output on Windows consoles.
void PrepareInteractiveConsole();

// True when a person types the input (a terminal, not a pipe or a file).
bool StdinIsInteractive();

// One line of standard input without its line end; false at the end of input.
bool ReadInputLine(std::string& line);

// Dispatches this thread's window messages for up to `milliseconds`. False on
// a system without window messages: the caller then just waits.
bool PumpWindowMessages(int milliseconds);

// After the library at `path` (as it was loaded) was unloaded, waits up to
// `milliseconds` until no thread of its own still holds it; false when one
// still does. On Windows a plug-in's background thread keeps a reference of
// its own until its last instruction; elsewhere the unload itself waits for
// such threads (the library's destructors join them).
bool WaitUntilUnloaded(const std::string& path, int milliseconds);

}  // namespace quorvel::sim
