// Developer tool: one program, many subcommands. Each subcommand lives in its own file and
// registers itself with a static ZkToolCommand object.
#pragma once
#include <string>
#include <vector>

namespace zktool {

using Args = std::vector<std::string>;
// A subcommand returns the process exit code: 0 success, 1 error (message already on stderr).
using Handler = int (*)(const Args& args);

struct ZkToolCommand {
  ZkToolCommand(const char* name, const char* usage, Handler handler);
};

}  // namespace zktool
