// The rule-table loader: reads the game-data definition files "data\gameinit\*.txt" (one
// GAMEINIT block each, sections closed by END_OF_ words), the ".wri" name tables and
// "buildings_anim.bin" into the global rule tables of RuleTables.h, once per program run.
#pragma once
#include "engine/foundation/EReadException.h"
#include "engine/world/RuleTables.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {

// ---- where the definition files come from ---------------------------------------------------

// The folder whose files stand for the game's archive set while the loader reads plain files.
// Empty (the default): the files come from the archive set through the data-file hooks.
void SetGameDataFolder(const std::filesystem::path& folder);
const std::filesystem::path& GameDataFolder();
// Reads a game file named Windows-style ("data\gameinit\people.txt") from the game data folder,
// matching every part of the name without regard to letter case. False when there is none.
bool ReadGameDataFile(const std::string& windowsName, std::string& bytes);
bool GameDataFileExists(const std::string& windowsName);

// ---- the loader -----------------------------------------------------------------------------

// Reports a loading step: a language-text number and a text. Holds LoadingStatusNoop unless a
// caller stores another handler.
using TLoadingStatusHandler = void (*)(int32_t textNumber, const std::string& text);
void LoadingStatusNoop(int32_t textNumber, const std::string& text);
extern TLoadingStatusHandler LoadingStatusHook;

// The 22 definition files in their load order, and the six name tables.
extern const char* const kGameInitFiles[22];
extern const char* const kNameTables[6];

// Loads every definition file in the fixed order, then the name tables, and checks the values
// that the rules divide by. Raises on the first error; what was loaded before stays. A missing
// upgrades file is an error of its own: the world divides by values that only it gives.
void LoadGameInit();
// What the last LoadGameInit read, for the tools that show it.
struct TGameInitReport {
  std::string file;                       // the file being read when an error came; empty after a load
  std::vector<std::string> withoutBlock;  // definition files that exist but hold no GAMEINIT block
};
TGameInitReport& GameInitReport();
enum class TGameInitFileResult { Missing, WithoutBlock, Loaded };
// Parses "data\gameinit\" + name + ".txt"; a missing file loads nothing.
TGameInitFileResult ParseGameInitFile(const std::string& name);
// Parses one definition file given as bytes (the same rules as a file of the game folder); a
// UTF-8 byte-order mark at the start is skipped. False when the bytes hold no GAMEINIT block.
bool ParseGameInitData(const std::string& bytes);
// Loads "data\gameinit\" + name + ".wri" into the name table of that name.
void LoadNameTable(const std::string& name);
// The language text of a number (for the one name-table entry that is a language text); none
// until the language texts are loaded.
using TLanguageTextHandler = std::u16string (*)(int32_t textNumber);
extern TLanguageTextHandler RuleLanguageText;
// The name of "no engine" (VehicleNames kind Engine, number 0).
constexpr int32_t kEngineNoneText = 472;
// Fills one name table from the bytes of a UTF-16 ".wri" file.
void LoadNameTableData(const std::string& name, const std::string& bytes);
// Reads "data\gameinit\buildings_anim.bin" into the building rows; false when it is missing or
// not of version 4. A file that does not match the building table raises EReadException.
bool LoadBuildingsAnimBin();
bool LoadBuildingsAnimData(const std::string& bytes);

// Checks the rule values that the world divides by (run at the end of LoadGameInit); raises
// EReadException naming the first value that can never be valid.
void CheckRuleDivisors();

// The nationality row (1 to 28) of the name generator whose code this is; 0 when none has it.
int32_t FindNationality(const std::string& code);

// The part of a multi-language definition text that belongs to the definition language "E".
std::string ExtractLangText(const std::string& text);

}  // namespace zk
