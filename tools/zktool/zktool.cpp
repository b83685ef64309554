/*
 * Keeps the table of subcommands and runs the one named by the first argument. ZkToolCommand
 * objects fill the table during static initialization, so main finds it ready; it then checks the
 * options, installs the archive hooks, sets the starting folder and calls the handler.
 */
#include "tools/zktool/zktool.h"

#include "engine/foundation/Global.h"
#include "platform/fs/FileSystem.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

namespace zktool {
namespace {

struct Entry {
  std::string usage;
  Handler handler;
};

// The map is built on first use, because registrations in other source files may run before this
// file's own statics exist.
std::map<std::string, Entry>& Commands() {
  static std::map<std::string, Entry> commands;
  return commands;
}

void PrintUsage(FILE* to) {
  std::fprintf(to, "usage: zktool COMMAND ...\n");
  for (const auto& [name, entry] : Commands()) std::fprintf(to, "  zktool %s\n", entry.usage.c_str());
}

}  // namespace

ZkToolCommand::ZkToolCommand(const char* name, const char* usage, Handler handler) {
  Commands()[name] = Entry{usage, handler};
}

}  // namespace zktool

int main(int argc, char** argv) {
  using namespace zktool;
  if (argc < 2) {
    PrintUsage(stderr);
    return 1;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    PrintUsage(stdout);
    return 0;
  }
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::fprintf(stderr, "zktool: unknown command \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return 1;
  }
  // The handler does not see the command name: "zktool texts dump A B" passes dump, A, B.
  Args args(argv + 2, argv + argc);
  if (!CheckOptions(it->first, it->second.usage, args)) return 1;
  zk::InstallArchiveHooks();
  // A relative name the user types is taken from the current folder, also by the game's file
  // services, until a subcommand names a game folder.
  std::error_code ec;
  if (const std::filesystem::path here = std::filesystem::current_path(ec); !ec) zk::fs::SetGameFolder(here.string());
  // Stays 1 when the handler throws, and the archives are still closed below.
  int rc = 1;
  try {
    rc = it->second.handler(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  zk::CloseGameArchives();
  return rc;
}
