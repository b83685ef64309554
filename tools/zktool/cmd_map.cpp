// zktool map convert IN OUT [--game FOLDER]: reads a map-state file and writes it again, the form
// of each chosen by its name (".bin" binary, anything else text); "nodes.bin" is read beside IN and
// written beside OUT. Each output is written whole through a temporary file beside it, and never
// onto an input.
// zktool map info FILE [--game FOLDER]: reads a map-state file and prints its size, the sections
// read, the counts of hexes, environment elements, areas and units, and a "skipped" line for each
// thing the reader passed over (a unit or an element whose creation test failed, a unit reference
// naming no unit).
// The environment elements need the rule tables: they come from the game folder given with --game,
// else from the sample game folder beside the tool ("../game").
#include "engine/behaviour/UUnitLink.h"
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/foundation/Global.h"
#include "engine/foundation/KeywordTable.h"
#include "engine/foundation/tsoubor.h"
#include "engine/commanders/UMcSave.h"
#include <algorithm>

#include "engine/session/SSessionRecords.h"
#include "engine/session/SMapState.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"
#include "tools/zktool/zktool.h"

namespace zktool_map {

namespace stdfs = std::filesystem;

bool LoadMapRules(std::string folder) {
  using namespace zk;
  if (folder.empty()) {
    std::error_code ec;
    const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    folder = (exe.parent_path().parent_path() / "game").string();
    if (!stdfs::is_directory(folder)) return false;
  }
  ResetRuleTables();
  folder = stdfs::absolute(folder).string() + "/";
  zktool::ProtectGameFolder(folder);
  if (fs::FileExists(folder + "Data1.zkp")) {
    fs::SetGameFolder(folder);
    SetGameDataFolder({});
    OpenGameArchives();
    try {
      LoadGameInit();
    } catch (...) {
      CloseGameArchives();
      throw;
    }
    CloseGameArchives();
  } else {
    SetGameDataFolder(folder);
    LoadGameInit();
  }
  return true;
}

std::string NodesPathBeside(const std::string& path) {
  return (stdfs::path(path).parent_path() / zk::kNodesFileName).string();
}

zk::TMapImage LoadImage(const std::string& path) {
  zk::TMapImage image;
  std::string bytes;
  std::error_code ec;
  if (stdfs::is_directory(path, ec))
    throw zk::EInOutError("Cannot read file " + path + ": it is a folder (name its map.bin or map.txt)");
  if (!zk::LoadPlainFile(path, bytes)) throw zk::EInOutError("Cannot open file " + path);
  image.map.assign(bytes.begin(), bytes.end());
  if (zk::LoadPlainFile(NodesPathBeside(path), bytes)) image.nodes.assign(bytes.begin(), bytes.end());
  return image;
}

// Why the converted map may not be written to out, empty when it may: neither out nor the nodes
// file beside it is an input or a folder, and the two are not one file.
std::string ConvertOutputProblem(const std::string& in, const std::string& out) {
  std::error_code ec;
  if (stdfs::is_directory(out, ec)) return out + " is a folder (name the map file to write)";
  const std::string nodes = NodesPathBeside(out);
  if (stdfs::path(out).filename() == zk::kNodesFileName)
    return out + " is named as the nodes file " + nodes + " written beside it";
  for (const std::string& input : {in, NodesPathBeside(in)})
    for (const std::string& output : {out, nodes})
      if (zktool::SameFile(output, input)) return output + " is also an input";
  return {};
}

int RunMapCommand(const zktool::Args& all) {
  std::string game;
  zktool::Args args = zktool::TakeGameOption(all, game);
  bool heights = false, grounds = false;
  for (size_t i = 0; i < args.size();)
    if (args[i] == "--heights" || args[i] == "--grounds") {
      (args[i] == "--heights" ? heights : grounds) = true;
      args.erase(args.begin() + long(i));
    } else {
      ++i;
    }
  // The files named are taken from the current folder, before the game folder becomes the one
  // that relative names of the game's file services are read against.
  for (size_t i = 1; i < args.size(); ++i) args[i] = zktool::UserPath(args[i]);
  const bool convert = args.size() == 3 && args[0] == "convert";
  const bool info = args.size() == 2 && args[0] == "info";
  if (!convert && !info) {
    std::fprintf(stderr, "usage: zktool map convert IN OUT [--game FOLDER] | map info FILE [--game FOLDER] [--heights] [--grounds]  (convert writes OUT and its nodes.bin)\n");
    return 1;
  }
  // A saved game's map state holds the commanders' records: their reader and writer come from the
  // commanders, as in the game.
  zk::CommanderSaveHooks.writeRecord = zk::WriteMcRecord;
  zk::CommanderSaveHooks.readRecord = zk::ReadMcRecord;
  // The link records that a saved game's units hold go with the units, as in the game.
  zk::UnitRecordHooks.freeOwnedExtras = zk::DetachUnitLinks;
  if (convert) {
    if (const std::string why = ConvertOutputProblem(args[1], args[2]); !why.empty()) {
      std::fprintf(stderr, "zktool map convert: %s; nothing written\n", why.c_str());
      return 1;
    }
  }
  if (!LoadMapRules(game))
    std::fprintf(stderr, "zktool map: no rule tables found; environment elements are left out\n");
  const zk::TMapImage image = LoadImage(args[1]);
  zk::ReadMapImage(image, zk::IsBinaryMapName(args[1]), args[1]);
  if (convert) {
    const zk::TMapImage out = zk::WriteMapImage(zk::IsBinaryMapName(args[2]));
    zk::ClearMapState();
    const bool written = zktool::WriteOutputFile(NodesPathBeside(args[2]), out.nodes.data(), out.nodes.size()) &&
                         zktool::WriteOutputFile(args[2], out.map.data(), out.map.size());
    return written ? 0 : 1;
  }
  std::printf("size %zu\n", image.map.size());
  std::printf("sections");
  for (int k : zk::LastMapRead.sections) std::printf(" %s", zk::KeywordText(k).c_str());
  std::printf("\n");
  long long hexes = 0;
  zk::ForEachMapHex([&hexes](int, int) { ++hexes; });
  long long units = 0;
  for (int i = 1; i <= zk::kMaxUnits; ++i)
    if (zk::UnitTable[i]) ++units;
  long long crates = 0;
  for (const zk::TCrateNode* c = zk::CrateList; c; c = c->next) ++crates;
  std::printf("hexes %lld\n", hexes);
  int columns = 0, rows = 0;
  zk::ForEachMapHex([&](int c, int r) {
    columns = std::max(columns, c + 1);
    rows = std::max(rows, r + 1);
  });
  std::printf("map %d x %d\n", columns, rows);
  // With --heights, each row's hex heights: "heights ROW FIRST-COLUMN: H H ..."; with --grounds,
  // its ground types the same way ("grounds ROW FIRST-COLUMN: G G ...").
  for (const bool ground : {false, true})
    if ((ground ? grounds : heights) && zk::CurrentMap)
      for (int r = zk::CurrentMap->firstRow; r <= zk::CurrentMap->lastRow; ++r) {
        std::string line = std::string(ground ? "grounds " : "heights ") + std::to_string(r) + " " +
                           std::to_string(zk::CurrentMap->firstCol[r]) + ":";
        for (int c = zk::CurrentMap->firstCol[r]; c <= zk::CurrentMap->lastCol[r]; ++c)
          line += " " + std::to_string(ground ? zk::HexAt(c, r).ground : zk::HexAt(c, r).height);
        std::printf("%s\n", line.c_str());
      }
  std::printf("environment %d\n", zk::MapObjectCount);
  std::printf("areas %d\n", zk::AreaCount);
  std::printf("units %lld\n", units);
  std::printf("crates %lld\n", crates);
  std::printf("nodes %s\n", zk::LastMapRead.nodesLoaded ? "loaded" : "not loaded");
  for (const std::string& skip : zk::LastMapRead.skipped) std::printf("skipped %s\n", skip.c_str());
  zk::ClearMapState();
  return 0;
}

zktool::ZkToolCommand mapCommand("map", "map convert IN OUT [--game FOLDER] | map info FILE [--game FOLDER] [--heights] [--grounds]  (convert writes OUT and its nodes.bin)",
                                 RunMapCommand);

}  // namespace zktool_map
