// Developer tool: one program, many subcommands. Each subcommand lives in its own file and
// registers itself with a static ZkToolCommand object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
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
// Writes the bytes; false, with a message naming the path on stderr, when it cannot or when the
// path lies where no output goes (OutputPlaceProblem).
bool WriteOutputFile(const std::string& path, const void* data, size_t size);
// A path the user typed, taken from the current folder.
std::string UserPath(const std::string& path);
// Why no output may be written to path, empty when it may: it lies in the program's folder, or
// in a game folder the subcommand works on (of which only UserProfiles takes outputs).
std::string OutputPlaceProblem(const std::string& path);
// Registers a game folder whose files no output may replace.
void ProtectGameFolder(const std::string& folder);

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
// A mission argument that names a mission folder (one holding description.txt) from the current
// folder, as an absolute path (the game's start-up moves into the game folder); any other argument
// (a folder that holds no mission among them) as it stands: the name of one of the game's missions.
std::string MissionArgFromHere(const std::string& arg);

// Refuses, with a message on stderr, an option the subcommand's usage does not name and a value
// out of its range (tools/zktool/options.cpp).
bool CheckOptions(const std::string& command, const std::string& usage, const Args& args);
// The answers of --answers LIST (comma-separated numbers); false, with a message, when LIST is not.
bool ParseAnswerList(const std::string& list, std::deque<int32_t>& answers);
// The questions of a headless run (the mission end's dialogs, the script's questions) take the
// answers in turn, and a default past them; what they show and play is printed (cmd_sim.cpp).
void InstallMissionAnswers(std::deque<int32_t>& answers);

}  // namespace zktool
