// quorvel-host [--plugin FILE] [--jsonl] [--timing] [SCRIPT...]: loads the plug-in as
// its host would and runs the line protocol or the console.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "line_runner.h"
#include "output.h"
#include "platform/files.h"
#include "plugin_library.h"
#include "sessions.h"
#include "sim_control.h"
#include "sim_platform.h"
#include "timing.h"

namespace {

using namespace quorvel::sim;

#ifdef _WIN32
const char* const kDefaultPlugin = "Quorvel系列.cat.dll";
#else
const char* const kDefaultPlugin = "Quorvel系列.cat.so";
#endif

const char* const kUsage =
    "usage: quorvel-host [--plugin FILE] [--jsonl] [--timing] [SCRIPT...]\n"
    "  --plugin FILE  the plug-in library (default: the one beside this program)\n"
    "  --jsonl        run the line protocol from SCRIPT or standard input; several\n"
    "                 SCRIPTs run in turn, the plug-in loaded afresh for each;\n"
    "                 without it, the interactive console (SCRIPT: console commands to run first)\n"
    "  --timing       write the duration of every export call and protocol line to standard error\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "quorvel-host: %s\n%s", why.c_str(), kUsage);
  return 2;
}

LineSource FromFile(std::ifstream& file) {
  return [&file](std::string& line) {
    if (!std::getline(file, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
}

// The line protocol over several scripts in one process: each runs with the
// plug-in loaded afresh and the host as a new process finds it, and is
// announced by a line {"script": NAME}. A protocol error ends the run there.
int RunScripts(const std::string& pluginPath, const std::vector<std::string>& scripts, Output& out) {
  for (const std::string& script : scripts) {
    std::ifstream file(std::filesystem::u8path(script), std::ios::binary);
    if (!file) return UsageError("cannot read " + script);
    Json announce;
    announce["script"] = script;
    out.Line(DumpLine(announce));
    Sim_ResetHost();
    PluginLibrary plugin;
    std::string error;
    if (!plugin.Load(pluginPath, error)) {
      std::fprintf(stderr, "quorvel-host: cannot load the plug-in %s: %s\n", pluginPath.c_str(), error.c_str());
      return 1;
    }
    int status = RunJsonlSession(plugin, FromFile(file), out);
    plugin.Unload();
    if (status != 0) return status;
    // A script that ends without EventStop may leave a plug-in thread at work
    // (the copy taken at enable); on Windows it keeps the library loaded until
    // it ends. Loaded again before then, the library would be the same one,
    // with that script's state, and not as a new process finds it.
    if (!WaitUntilUnloaded(pluginPath, 600000)) {
      std::fprintf(stderr, "quorvel-host: the plug-in %s is still loaded ten minutes after its unload\n",
                   pluginPath.c_str());
      return 1;
    }
  }
  return 0;
}

int Main(int argc, char** argv) {
  UseBinaryStdio();
  std::string pluginPath = quorvel::ExecutableDirectory() + quorvel::PathSeparator() + kDefaultPlugin;
  std::vector<std::string> scripts;
  bool jsonl = false;
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--plugin") {
      if (i + 1 >= args.size()) return UsageError("--plugin needs a file");
      pluginPath = args[++i];
    } else if (a == "--jsonl") {
      jsonl = true;
    } else if (a == "--timing") {
      EnableTiming();
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option " + a);
    } else {
      scripts.push_back(a);
    }
  }
  if (!jsonl && scripts.size() > 1) return UsageError("the console takes one SCRIPT");

  // Output outlives the plug-in: threads the plug-in left running may still
  // report while it is unloaded.
  static Output out(stdout);
  if (jsonl && scripts.size() > 1) return RunScripts(pluginPath, scripts, out);

  std::ifstream scriptFile;
  if (!scripts.empty()) {
    scriptFile.open(std::filesystem::u8path(scripts[0]), std::ios::binary);
    if (!scriptFile) return UsageError("cannot read " + scripts[0]);
  }
  LineSource fromScript = FromFile(scriptFile);
  LineSource fromStdin = [](std::string& line) { return ReadInputLine(line); };

  PluginLibrary plugin;
  std::string error;
  if (!plugin.Load(pluginPath, error)) {
    std::fprintf(stderr, "quorvel-host: cannot load the plug-in %s: %s\n", pluginPath.c_str(), error.c_str());
    return 1;
  }
  int status = jsonl ? RunJsonlSession(plugin, scripts.empty() ? fromStdin : fromScript, out)
                     : RunConsole(plugin, scripts.empty() ? nullptr : &fromScript, out);
  plugin.Unload();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel-host: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvel-host: unexpected failure\n");
  }
  return 2;
}
