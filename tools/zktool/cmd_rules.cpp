// zktool rules GAMEFOLDER: loads every rule table as the game does and prints one line per
// table with its row count. A definition error prints the file it was reading and the message
// and exits with 1; a definition file without a GAMEINIT block (which loads nothing) is warned of.
#include "engine/foundation/Global.h"
#include "engine/world/GameInit.h"
#include "platform/fs/FileSystem.h"
#include "engine/world/RuleTables.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>
#include <exception>

namespace {

// Fills the engine's global rule tables from a folder and reports their sizes. Run clears the
// tables, picks archives or plain files as the source, and loads everything in one call. Only then
// does it read the globals that the load filled. A size comes either from a counter global or from
// CountRows, which walks a table and counts the rows its predicate accepts.
template <typename Rows, typename Pred>
int CountRows(const Rows& rows, Pred used) {
  int n = 0;
  for (const auto& row : rows)
    if (used(row)) ++n;
  return n;
}

int Run(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool rules GAMEFOLDER\n");
    return 1;
  }
  using namespace zk;
  ResetRuleTables();
  // A game folder holds the archives; any other folder is read as plain files.
  const std::string folder = std::filesystem::absolute(args[0]).string() + "/";
  // The presence of this one archive decides the whole source. The archive branch uses the
  // absolute path with its trailing slash, while the plain branch passes the argument as typed.
  const bool archives = fs::FileExists(folder + "Data1.zkp");
  try {
    if (archives) {
      fs::SetGameFolder(folder);
      SetGameDataFolder({});
      OpenGameArchives();
    } else {
      SetGameDataFolder(args[0]);
    }
    LoadGameInit();
  } catch (const std::exception& e) {
    // The exception carries only a message, so the file name comes from the load report; when that
    // is empty the message is printed alone.
    const std::string& file = GameInitReport().file;
    if (file.empty()) std::fprintf(stderr, "%s\n", e.what());
    else std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return 1;
  }
  // Warnings go to stderr and leave the exit code at 0, so stdout holds nothing but the table
  // lines.
  for (const std::string& file : GameInitReport().withoutBlock)
    std::fprintf(stderr, "warning: %s holds no GAMEINIT block; nothing was loaded from it\n", file.c_str());
  const auto named = [](const auto& row) { return !row.name.empty(); };
  const auto nonEmpty = [](const auto& text) { return !text.empty(); };
  const auto print = [](const char* table, long long rows) { std::printf("%-14s %lld\n", table, rows); };
  // A constant, as for micrologic and game below: no rows are counted for these.
  print("objects", 1);
  // One is added because index 0 counts as a row here and for nations: a highest index of 3 prints
  // 4.
  print("sides", highestSide + 1);
  print("grounds", highestGround);
  print("grass", highestGrass);
  print("nations", highestNation + 1);
  print("classes", highestClass);
  print("genders", highestGender);
  print("attributes", highestAttribute);
  print("skills", highestSkill);
  print("buildings", highestBuilding);
  print("effects", CountRows(defbuildings.effects, named));
  print("wheels", highestWheel);
  print("chassis", highestChassis);
  print("engines", highestEngine);
  print("controls", highestControl);
  print("weapons", highestWeapon);
  print("enviroments", CountRows(defenviroments.sets, [](const tdefenviroment& e) { return e.defined; }));
  print("shapes", CountRows(shapeTable, [](const HexList& s) { return s.count > 0; }));
  print("micrologic", 1);
  print("technologies", highestTech);
  print("upgrades", highestUpgrade);
  print("nationalities", CountRows(nationalities, [](const tdefnationality& n) { return !n.code.empty(); }));
  print("names", CountRows(bioNames, nonEmpty));
  print("explosions", explosionCount);
  print("exclamations", exclamationCount);
  print("voices", voiceCount);
  print("music", musicCount);
  print("game", 1);
  print("TechNames", CountRows(techNames, nonEmpty));
  print("BuildNames", CountRows(buildNames, nonEmpty));
  print("PeopleNames", CountRows(peopleNames, nonEmpty));
  print("BonusNames", CountRows(bonusNames, nonEmpty));
  // vehicleNames is nested, one list per kind, so the used names are summed: lists with 3 and 5
  // names print 8.
  long long vehicleNameCount = 0;
  for (const auto& kind : vehicleNames) vehicleNameCount += CountRows(kind, nonEmpty);
  print("VehicleNames", vehicleNameCount);
  print("Exclamations", static_cast<long long>(exclamationTexts.size()));
  return 0;
}

zktool::ZkToolCommand reg("rules", "rules GAMEFOLDER", Run);

}  // namespace
