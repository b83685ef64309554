// Developer tool: one program, many subcommands. Each subcommand lives in its own file and
// registers itself with a static ZkToolCommand object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// The arguments without "--game FOLDER", whose FOLDER goes into game.
Args TakeGameOption(const Args& all, std::string& game);

// The sample game folder beside the tool ("../game"), the game folder of the subcommands that are
// given none.
std::string DefaultGameFolder();

// Starts the game's modules headless on the game folder (settings in memory, the headless display
// device); false, with a message on stderr, when the folder holds no game archive. The caller
// ends them with zk::FinishGameModules.
// recordSounds: the sound plays on a null device whose mixing passes the caller runs.
bool StartHeadlessGame(const std::string& gameFolder, bool recordSounds = false);
// The sample game folder beside the tool ("../game").
std::string DefaultGameFolder();

// A mission folder on disk (a folder holding description.txt): its files (and their dates) are read
// in place of "Missions\<name>\..." of the game's files, the archives still giving what it does not hold. The
// result is the mission's name, and folderOnDisk is set; any other argument is a mission name and is
// given back as it is.
std::string OverlayMissionFolder(const std::string& arg, std::filesystem::path& folderOnDisk);

}  // namespace zktool
