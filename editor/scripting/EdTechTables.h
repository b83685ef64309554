// The technologies, restrictions and attitudes windows' logic without Qt: the working copies of
// the mission's per-side tables, the rows a page shows, reading the cells back, the cell keys and
// the consistent upgrade and downgrade passes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"

namespace zk::ed {

constexpr int kTechColumns = 9;    // the Default column and sides 1 to 8
constexpr int kBuildingKinds = 41;  // kinds 0 to 40

// What the windows read of a technology's definition.
struct TTechDefView {
  std::string name;         // the shown (language) name
  bool nations[3] = {};     // American, Arabian, Russian
  int lab = 0;              // the building kind that researches it
  int prerequisites[2] = {};     // prerequisite technologies, 0 for none
  int order = 0;            // read order
};
// The building type of a kind for one nation (exists false: the nation has none).
struct TBuildingKindView {
  bool exists = false;
  std::string name;         // the shown (language) name
  int upgradedFrom = -1, upgradedTo = -1;
  int tech = 0;
};
struct TTechRules {
  std::vector<TTechDefView> techs;  // technology t at index t - 1
  std::array<std::array<TBuildingKindView, kBuildingKinds>, 3> kinds;  // per nation
};

// The working copies of the mission's tables.
struct TTechWork {
  std::vector<std::array<TTechState, kTechColumns>> tech;  // technology t at index t - 1
  std::array<std::array<uint8_t, kTechColumns>, kBuildingKinds> restrict{};
};

// The rules of the loaded game data, and the mission's tables in and out.
TTechRules TechRulesFromGame();
TTechWork TechWorkFromMission(const TTechRules& rules);
void StoreTechWork(const TTechWork& work);

// The building type a page shows for a kind: the first checked nation's (American, Arabian,
// Russian) that has one; null when none has.
const TBuildingKindView* ShownKind(const TTechRules& rules, int kind, const bool checked[3]);

// One row of a page: its caption and what it stands for (a technology number or a kind).
struct TTechRow {
  std::string caption;
  int id = 0;
};
std::vector<TTechRow> TechnologyRows(const TTechRules& rules, const bool checked[3]);
std::vector<TTechRow> RestrictionRows(const TTechRules& rules, const bool checked[3]);

// The text of a cell ("Disabled", "Enabled", "Invented" or " ").
std::string TechCellText(const TTechState& cell);
std::string RestrictCellText(const TTechWork& work, int kind, int column);
// Reading a cell's text back.
void ReadTechCell(TTechWork& work, int tech, int column, const std::string& text);
void ReadRestrictCell(TTechWork& work, int kind, int column, const std::string& text);

constexpr int kKeyPageUp = 0x01000016;  // the page-up key's code

// A key on a data cell: the new text, or empty when the key is not handled. `key` is the
// character ('\r' for Enter, ' ' for Space, 127 for Delete); column is the grid column 1..9.
std::string TechKeyText(const std::string& current, int key, bool technologiesPage, int gridColumn);

// The three "All" buttons (1 Disable, 2 Enable, 3 Invent).
void SetAllCells(TTechWork& work, int tag, bool technologiesPage);
// The consistency passes (8 of them each).
void ConsistentUpgrade(TTechWork& work, const TTechRules& rules, bool crossGrade, bool technologiesPage);
void ConsistentDowngrade(TTechWork& work, const TTechRules& rules, bool crossGrade, bool technologiesPage);

// The information line of a technology row's caption click.
std::string TechnologyInfo(const TTechRules& rules, int tech);

// Attitudes: 0 neutral, 1 friend, 2 enemy.
std::string AttitudeCellText(uint8_t value);
// The key on a data cell; the new text (diagonal cells stay friend).
std::string AttitudeKeyText(const std::string& current, int key, int row, int column);
// "Reset": friends on the diagonal, neutral towards side 0, enemies elsewhere.
uint8_t ResetAttitude(int row, int column);

}  // namespace zk::ed
