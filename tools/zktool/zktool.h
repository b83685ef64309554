// Developer tool: one program, many subcommands. Each subcommand lives in its own file and
// registers itself with a static ZkToolCommand object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zktool {

using Args = std::vector<std::string>;
// A subcommand returns the process exit code: 0 success, 1 error (message already on stderr).
using Handler = int (*)(const Args& args);

struct ZkToolCommand {
  ZkToolCommand(const char* name, const char* usage, Handler handler);
};

// Output files (tools/zktool/output.cpp). An output is written to a temporary file beside it and
// renamed over it when complete, so a failed or refused write never damages what was there.
// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);
// False, with a message naming the path on stderr, when the output is one of the inputs.
bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs);
// Writes the bytes; false, with a message naming the path on stderr, when it cannot.
bool WriteOutputFile(const std::string& path, const void* data, size_t size);

// Starts the game's modules headless on the game folder (settings in memory, the headless display
// device); false, with a message on stderr, when the folder holds no game archive. The caller
// ends them with zk::FinishGameModules.
// recordSounds: the sound plays on a null device whose mixing passes the caller runs.
bool StartHeadlessGame(const std::string& gameFolder, bool recordSounds = false);

}  // namespace zktool
