// The description of one game type of a multiplayer map ("MultiDesc" + game type + ".wri" in the
// map's folder under "missions\_multiplayer", "CB_MultiDesc" in a ladder game): the texts of the
// map tab, the game options the host may set, the team definitions with their start positions
// and nations, and a few flags.
//
// The file comes from a map folder (and the name of the map from the host), so every number is
// checked against its range, every construct ends at the end of the file, and a map name builds
// a path only when its folder and game type are plain names.
#pragma once
#include "engine/foundation/tsoubor.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk::mp {

constexpr int32_t kGameOptionCount = 30;
constexpr int32_t kTeamDefCount = 9;      // entries 0..8; entry 0 stands for no team
constexpr int32_t kStartPositions = 8;    // positions 1..8
constexpr int32_t kNationCount = 3;       // nations 1..3 ("U", "A", "R")
constexpr int32_t kMaxListItems = 64;     // rows of one list option

class EMultiDescError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A game option the host sets with a combo box (check boxes are a box of two rows).
struct TMultiDescControl {
  enum TKind { Check, List } kind = Check;
  int32_t index = 0;
  std::u16string caption;
  std::vector<std::u16string> items;  // list rows (a check box: none; the rows are texts 483 and 484)
  std::vector<std::u16string> hints;  // the hint of each row
  int32_t value = 0;                  // the default value
  // The row selected for the default: a check box shows row 0 for on.
  int32_t DefaultRow() const { return kind == Check ? 1 - value : value; }
  // The value of a chosen row.
  int32_t ValueOfRow(int32_t row) const { return kind == Check ? 1 - row : row; }
};

struct TMultiOption {
  int32_t value = 0;
  std::u16string text0, text1;  // hints of a check box for the values 0 and 1
};

struct TTeamDef {
  std::u16string name;
  int32_t minPlayers = -1, maxPlayers = -1;  // -1: no limit; entry 0: the number of teams
  std::array<uint8_t, kStartPositions + 1> allowed{};  // by position 1..8
  int32_t positionCount = 0;
};

struct TStartPosition {
  bool available = false;  // the position admits at least one nation
  std::u16string name;
  uint8_t nations = 0;     // bit n set: nation n admitted
  bool Admits(int32_t nation) const { return nation >= 1 && nation <= kNationCount && (nations >> nation) & 1; }
};

struct TMultiMapDesc {
  int32_t gameType = 0;
  std::u16string name, description, rules;
  bool randomNations = false;
  // Read and kept; they have no further effect.
  int32_t playersMin = 0, playersMax = 0, teamsMin = 0, teamsMax = 0;
  int32_t sidesPerTeamMin = 0, sidesPerTeamMax = 0, playersPerSideMin = 0, playersPerSideMax = 0;
  bool sharedVisionDefault = false, sharedVisionChangeable = false;
  int32_t highestOption = 0;
  std::array<TMultiOption, kGameOptionCount> options{};
  bool addComputerButton = false, canSpectate = false;
  std::vector<TMultiDescControl> controls;  // in the file's order

  int32_t positionEntries = 0;
  int32_t teamDefCount = 0;
  std::array<TTeamDef, kTeamDefCount> teamDefs{};
  int32_t positionCount = 0;   // distinct named start positions
  int32_t totalMaxPlayers = 0;
  std::array<TStartPosition, kStartPositions + 1> positions{};  // 1..8
  bool loaded = false;  // a description was read whole

  // Whether the map has team definitions of its own (beyond entry 0).
  bool HasTeamDefs() const;
};

// Clears the description to its state before a load; entry 0 of the team definitions gets the
// name of "no team" (language text 843).
void ResetMultiDesc(TMultiMapDesc& d, const std::u16string& noTeamName);

// Reads a description into `d` (reset first). Raises EMultiDescError (or the reader's
// EConvertError for a word that is no number) with the system's texts; the description is then
// only partly loaded and `d.loaded` stays false. On success the name of entry 0 becomes "?".
void ReadMultiDesc(TUniSoubor& f, const std::string& fileName, const std::u16string& noTeamName, TMultiMapDesc& d);
// The same from the bytes of a file (UTF-16 after a two-byte mark).
void ReadMultiDescBytes(const std::string& bytes, const std::string& fileName, const std::u16string& noTeamName,
                        TMultiMapDesc& d);

// A name that may stand as one element of a path: not empty, at most 64 characters, no path
// separator, no drive colon, no control character, not "." or "..".
bool IsPlainName(const std::string& name);
// Splits a map name (folder, a backslash, game type) into its parts; a name without a backslash
// is a folder with the empty game type. False when a part is not plain (the game type may be empty).
bool SplitMapName(const std::string& mapName, std::string& folder, std::string& gameType);
// The game file of a map name's description: "Missions\_multiplayer\" + folder + "\MultiDesc" (or
// "\CB_MultiDesc") + game type + ".wri"; empty when the name's parts are not plain.
std::string MultiDescFileName(const std::string& mapName, bool ladder);
// The game type of a description's file name ("MultiDescDuel.wri" gives "Duel"); empty when the
// name does not have the form.
std::string GameTypeOfFile(const std::string& fileName, bool ladder);

// Where the options tab puts an option's label and box: the options in file order from (x, y),
// the label 23 pixels above its box, the next label `boxHeight` + 10 below a box, and a new column
// one `columnWidth` to the right when an option would start lower than `panelHeight` - 50.
struct TOptionPlace {
  int32_t index = 0;
  int32_t labelX = 0, labelY = 0, boxX = 0, boxY = 0;
};
std::vector<TOptionPlace> PlaceOptionControls(const TMultiMapDesc& d, int32_t x, int32_t y, int32_t columnWidth,
                                              int32_t panelHeight, int32_t boxHeight);

}  // namespace zk::mp
