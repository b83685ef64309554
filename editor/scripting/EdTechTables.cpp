/*
 * Gathers technology and building rules from the game data, copies the mission's tables into a
 * working set, turns that set into rows and cell texts, and stores it back. The rules come first,
 * because the working copy takes its number of technologies from them. Column 0 holds the
 * defaults: a technology cell follows them when its flag is set, while a permission cell counts as
 * following whenever it equals column 0. Edits and the two consistency functions touch the working
 * copy alone, so the game's tables change only when it is stored. The attitude functions work on
 * single cells and share none of this state.
 */
#include "editor/scripting/EdTechTables.h"

#include <algorithm>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

namespace zk::ed {
namespace {

int TechCountOf(const TTechRules& rules) { return int(rules.techs.size()); }

bool BelongsToChecked(const TTechDefView& t, const bool checked[3]) {
  for (int n = 0; n < 3; ++n)
    if (t.nations[n] && checked[n]) return true;
  return false;
}

// Cells are recognised by their first letter alone, so "enabled" and "E" read alike. Empty text
// gives 0, which the readers treat as a blank cell.
char FirstUpper(const std::string& text) {
  if (text.empty()) return 0;
  const char c = text[0];
  return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// The shown name of a building type: everything up to its first blank goes.
std::string KindName(const std::string& name) {
  const size_t blank = name.find(' ');
  return blank == std::string::npos ? name : name.substr(blank + 1);
}

// Drops the flag of each side's cell that no longer matches the default's enabled and researched
// states. The cell keeps its own values and is not refreshed from column 0, so a changed default
// leaves such a side with its earlier state, now shown as its own.
void FollowDefault(TTechWork& work) {
  for (auto& row : work.tech)
    for (int c = 1; c < kTechColumns; ++c) {
      TTechState& cell = row[size_t(c)];
      if (cell.flag && (cell.enabled != row[0].enabled || cell.researched != row[0].researched)) cell.flag = 0;
    }
}

// An out-of-range kind counts as not allowed. Callers for whom "no such kind" must not mean
// "forbidden" have to test the range themselves.
bool Allowed(const TTechWork& work, int kind, int c) {
  return kind >= 0 && kind < kBuildingKinds && work.restrict[size_t(kind)][size_t(c)] != 0;
}

// Out-of-range kinds are ignored, so a link of -1 can be passed without a test.
void Allow(TTechWork& work, int kind, int c, uint8_t value) {
  if (kind >= 0 && kind < kBuildingKinds) work.restrict[size_t(kind)][size_t(c)] = value;
}

// Technology numbers start at 1. A prerequisite of 0 gives null, which the callers take as no
// condition at all.
TTechState* TechCell(TTechWork& work, int tech, int c) {
  if (tech < 1 || tech > int(work.tech.size())) return nullptr;
  return &work.tech[size_t(tech - 1)][size_t(c)];
}

// The consistency passes use this instead of the page's check boxes, so their result does not
// depend on which nations are being shown.
const bool kAllNations[3] = {true, true, true};

}  // namespace

TTechRules TechRulesFromGame() {
  TTechRules rules;
  // A highest number outside 1 to TechCount leaves the technology list empty rather than reading
  // past the table.
  const int count = highestTech >= 1 && highestTech <= TechCount ? highestTech : 0;
  for (int t = 1; t <= count; ++t) {
    const tdeftech& d = deftech[t];
    TTechDefView v;
    v.name = ExtractLangText(d.name);
    // The game's nation and prerequisite arrays are read from index 1, the views from index 0.
    for (int n = 0; n < 3; ++n) v.nations[n] = d.nations[n + 1];
    v.lab = d.lab;
    v.prerequisites[0] = d.requiresTech[1];
    v.prerequisites[1] = d.requiresTech[2];
    v.order = d.order;
    rules.techs.push_back(v);
  }
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < kBuildingKinds; ++k) {
      const int32_t type = FindBuildingType(k, n + 1);
      // The nation has no building of this kind, so the view keeps its defaults: exists false and
      // both upgrade links -1.
      if (type <= 0) continue;
      const tdefbuilding& b = defbuildings.buildings[type];
      TBuildingKindView& v = rules.kinds[size_t(n)][size_t(k)];
      v.exists = true;
      v.name = ExtractLangText(b.name);
      v.upgradedFrom = b.upgradedFrom;
      v.upgradedTo = b.upgradedTo;
      v.tech = b.technology;
    }
  return rules;
}

TTechWork TechWorkFromMission(const TTechRules& rules) {
  TTechWork work;
  work.tech.resize(rules.techs.size());
  // Index t of the copy is technology t + 1 of the game's table, here and when storing.
  for (size_t t = 0; t < work.tech.size(); ++t)
    for (int c = 0; c < kTechColumns; ++c) work.tech[t][size_t(c)] = TechStates[t + 1][c];
  for (int k = 0; k < kBuildingKinds; ++k)
    for (int c = 0; c < kTechColumns; ++c) work.restrict[size_t(k)][size_t(c)] = SideAvailability[k][c];
  return work;
}

void StoreTechWork(const TTechWork& work) {
  // Table entries beyond the working copy's technologies keep what they held.
  for (size_t t = 0; t < work.tech.size() && t < size_t(TechCount); ++t)
    for (int c = 0; c < kTechColumns; ++c) TechStates[t + 1][c] = work.tech[t][size_t(c)];
  for (int k = 0; k < kBuildingKinds; ++k)
    for (int c = 0; c < kTechColumns; ++c) SideAvailability[k][c] = work.restrict[size_t(k)][size_t(c)];
}

const TBuildingKindView* ShownKind(const TTechRules& rules, int kind, const bool checked[3]) {
  if (kind < 0 || kind >= kBuildingKinds) return nullptr;
  // The nation order decides: with Arabian and Russian checked and both having the kind, the
  // Arabian type is returned. The pointer leads into the rules and lasts only as long as they do.
  for (int n = 0; n < 3; ++n)
    if (checked[n] && rules.kinds[size_t(n)][size_t(kind)].exists) return &rules.kinds[size_t(n)][size_t(kind)];
  return nullptr;
}

std::vector<TTechRow> TechnologyRows(const TTechRules& rules, const bool checked[3]) {
  std::vector<TTechRow> rows;
  const int count = TechCountOf(rules);
  auto firstRequire = [&](int t) { return t >= 1 && t <= count ? rules.techs[size_t(t - 1)].prerequisites[0] : 0; };
  // Sorts by read order by scanning all technologies once per order value; equal orders stay in
  // number order. A technology whose order lies outside 0 to TechCount gets no row.
  for (int order = 0; order <= TechCount; ++order)
    for (int t = 1; t <= count; ++t) {
      const TTechDefView& d = rules.techs[size_t(t - 1)];
      if (d.order != order || !BelongsToChecked(d, checked)) continue;
      std::string indent;
      // One blank for each step up the chain of first prerequisites, at most three. If 7 requires
      // 4, 4 requires 2 and 2 requires nothing, 7 is indented by two blanks. The limit also ends
      // the walk should the chain form a loop.
      for (int r = firstRequire(t), level = 0; r != 0 && level < 3; r = firstRequire(r), ++level) indent += ' ';
      rows.push_back({indent + d.name, t});
    }
  return rows;
}

std::vector<TTechRow> RestrictionRows(const TTechRules& rules, const bool checked[3]) {
  std::vector<TTechRow> rows;
  for (int k = 0; k < kBuildingKinds; ++k) {
    const TBuildingKindView* v = ShownKind(rules, k, checked);
    if (!v) continue;
    // The row's id carries the kind, since skipped kinds make the row position differ from it.
    // Types upgraded from another are indented by two blanks.
    rows.push_back({std::to_string(k) + ". " + (v->upgradedFrom >= 0 ? "  " : "") + KindName(v->name), k});
  }
  return rows;
}

std::string TechCellText(const TTechState& cell) {
  // The flag is tested first: a following cell shows blank whatever states it holds.
  if (cell.flag) return " ";
  if (cell.researched) return "Invented";
  return cell.enabled ? "Enabled" : "Disabled";
}

std::string RestrictCellText(const TTechWork& work, int kind, int column) {
  const auto& row = work.restrict[size_t(kind)];
  // Permissions have no flag, so following is worked out by comparison. A side set to Enabled
  // under an enabled default therefore shows blank, and there is no telling the two apart.
  if (column > 0 && row[size_t(column)] == row[0]) return " ";
  return row[size_t(column)] ? "Enabled" : "Disabled";
}

// Blank or unknown text copies column 0, so the default column must be read before the side
// columns of the same row.
void ReadTechCell(TTechWork& work, int tech, int column, const std::string& text) {
  TTechState* cell = TechCell(work, tech, column);
  if (!cell) return;
  switch (FirstUpper(text)) {
    // Disabled and Invented carry the cell's value over, while Enabled sets it to 0.
    case 'D': *cell = {0, 0, 0, cell->value}; break;
    case 'E': *cell = {0, 1, 0, 0}; break;
    case 'I':
    case 'R': *cell = {0, 1, 1, cell->value}; break;
    default:
      *cell = work.tech[size_t(tech - 1)][0];
      // Set after the copy, which would otherwise overwrite it with the default's own flag.
      cell->flag = 1;
      break;
  }
}

void ReadRestrictCell(TTechWork& work, int kind, int column, const std::string& text) {
  if (kind < 0 || kind >= kBuildingKinds) return;
  auto& row = work.restrict[size_t(kind)];
  const char c = FirstUpper(text);
  // Blank text takes the default's present value, so column 0 has to be read first here too.
  row[size_t(column)] = c == 'D' ? 0 : c == 'E' ? 1 : row[0];
}

std::string TechKeyText(const std::string& current, int key, bool technologiesPage, int gridColumn) {
  // 0 blank, 1 Disabled, 2 Enabled, 3 Invented.
  const char first = FirstUpper(current);
  int state = first == 'D' ? 1 : first == 'E' ? 2 : first == 'I' || first == 'R' ? 3 : 0;
  const int upper = key >= 'a' && key <= 'z' ? key - 32 : key;
  switch (upper) {
    // Enter steps through the states and wraps: Invented is 3, and (3 + 1) % 4 gives blank. The
    // restrictions page has no Invented, so there Enabled, 2, wraps to blank by (2 + 1) % 3.
    case '\r': state = (state + 1) % (technologiesPage ? 4 : 3); break;
    case ' ':
    case 127:
    case 'F': state = 0; break;
    case 'D': state = 1; break;
    case 'E': state = 2; break;
    case 'I':
    case 'R':
      // An empty result means the key is not handled, unlike " ", which is the new text of a blank
      // cell.
      if (!technologiesPage) return {};
      state = 3;
      break;
    default: return {};
  }
  // Grid column 1 is the default column, which has nothing to follow, so a blank becomes Disabled.
  // Enter on an Enabled default of the restrictions page thus goes straight to Disabled.
  if (state == 0 && gridColumn == 1) state = 1;
  static const char* const kTexts[] = {" ", "Disabled", "Enabled", "Invented"};
  return kTexts[state];
}

void SetAllCells(TTechWork& work, int tag, bool technologiesPage) {
  if (!technologiesPage) {
    // Only tag 2 allows buildings; any other tag clears the whole table.
    for (auto& row : work.restrict) row.fill(tag == 2 ? 1 : 0);
    return;
  }
  for (auto& row : work.tech)
    for (int c = 0; c < kTechColumns; ++c) {
      TTechState& cell = row[size_t(c)];
      // The sides get the same states as the default along with their flag, so FollowDefault finds
      // no difference and they show blank.
      cell.flag = c > 0 ? 1 : 0;
      cell.enabled = tag >= 2 ? 1 : 0;
      cell.researched = tag == 3 ? 1 : 0;
    }
}

// Raises whatever an enabled entry depends on. States and permissions only go from 0 to 1 here, so
// repeated passes cannot undo each other; they are needed because a change may concern a kind or
// technology that the current pass has already visited. Without crossGrade only the shown page's
// table changes; with it, buildings and technologies also pull each other up.
void ConsistentUpgrade(TTechWork& work, const TTechRules& rules, bool crossGrade, bool technologiesPage) {
  const int count = std::min(TechCountOf(rules), int(work.tech.size()));
  for (int pass = 0; pass < 8; ++pass) {
    if (crossGrade || !technologiesPage)
      for (int k = 0; k < kBuildingKinds; ++k) {
        // The first nation that has the kind supplies the links for all of them.
        const TBuildingKindView* v = ShownKind(rules, k, kAllNations);
        if (!v) continue;
        for (int c = 0; c < kTechColumns; ++c) {
          // Permission runs backwards along the upgrade: if kind 4 upgrades to kind 5 and side 2
          // may have 5, side 2 gets 4 as well.
          if (v->upgradedTo >= 0 && Allowed(work, v->upgradedTo, c)) Allow(work, k, c, 1);
          if (v->tech > 0 && crossGrade && Allowed(work, k, c))
            if (TTechState* t = TechCell(work, v->tech, c)) {
              t->enabled = 1;
              // A side raised above a disabled default can no longer follow it. In column 0 the
              // cell is compared with itself and nothing happens.
              if (t->enabled != work.tech[size_t(v->tech - 1)][0].enabled) t->flag = 0;
            }
          // Asked again because the upgrade link above may just have allowed this kind. Of the
          // fixed links by kind number, kind 9 brings in kind 6, and kinds 16 to 25 bring in kind
          // 3.
          if (!Allowed(work, k, c)) continue;
          if (k == 9) Allow(work, 6, c, 1);
          if (k >= 10 && k <= 15) Allow(work, 8, c, 1);
          if (k >= 16 && k <= 25) Allow(work, 3, c, 1);
        }
      }
    if (crossGrade || technologiesPage) {
      for (int t = 1; t <= count; ++t) {
        const TTechDefView& d = rules.techs[size_t(t - 1)];
        for (int c = 0; c < kTechColumns; ++c) {
          const TTechState& cell = work.tech[size_t(t - 1)][size_t(c)];
          // A usable technology needs the building that researches it.
          if (cell.enabled && crossGrade) Allow(work, d.lab, c, 1);
          for (int r : d.prerequisites) {
            TTechState* req = TechCell(work, r, c);
            if (!req) continue;
            if (cell.enabled) req->enabled = 1;
            if (cell.researched) req->researched = 1;
          }
        }
      }
      // Raising prerequisites may have moved sides away from the default or the default away from
      // them, so the flags are settled before the next pass.
      FollowDefault(work);
    }
  }
}

// The opposite of the upgrade: takes away entries whose conditions are not met, so values only go
// from 1 to 0. Technologies are handled before buildings, which lets a lost technology remove its
// buildings within the same pass.
void ConsistentDowngrade(TTechWork& work, const TTechRules& rules, bool crossGrade, bool technologiesPage) {
  const int count = std::min(TechCountOf(rules), int(work.tech.size()));
  for (int pass = 0; pass < 8; ++pass) {
    if (crossGrade || technologiesPage) {
      for (int t = 1; t <= count; ++t) {
        const TTechDefView& d = rules.techs[size_t(t - 1)];
        for (int c = 0; c < kTechColumns; ++c) {
          TTechState& cell = work.tech[size_t(t - 1)][size_t(c)];
          // The range test is needed because Allowed answers false for an unknown kind, which
          // would disable each technology without a valid laboratory.
          if (crossGrade && d.lab >= 0 && d.lab < kBuildingKinds && !Allowed(work, d.lab, c)) cell.enabled = 0;
          for (int r : d.prerequisites) {
            const TTechState* req = TechCell(work, r, c);
            if (!req) continue;
            if (!req->enabled) cell.enabled = 0;
            if (!req->researched) cell.researched = 0;
          }
          // Keeps the rule that nothing is researched without being enabled, whichever condition
          // above removed it.
          if (!cell.enabled) cell.researched = 0;
        }
      }
      FollowDefault(work);
    }
    if (crossGrade || !technologiesPage)
      for (int k = 0; k < kBuildingKinds; ++k) {
        const TBuildingKindView* v = ShownKind(rules, k, kAllNations);
        if (!v) continue;
        for (int c = 0; c < kTechColumns; ++c) {
          if (v->upgradedFrom >= 0 && !Allowed(work, v->upgradedFrom, c)) Allow(work, k, c, 0);
          // A technology number without a cell sets no condition, so the building stays as it is.
          if (v->tech > 0 && crossGrade)
            if (const TTechState* t = TechCell(work, v->tech, c); t && !t->enabled) Allow(work, k, c, 0);
          // Kinds are visited in rising order, so losing kind 6 reaches kind 9, and losing kind 3
          // reaches kinds 16 to 25, in the same pass.
          if (k == 9 && !Allowed(work, 6, c)) Allow(work, k, c, 0);
          if (k >= 10 && k <= 15 && !Allowed(work, 7, c)) Allow(work, k, c, 0);
          if (k >= 16 && k <= 25 && !Allowed(work, 3, c)) Allow(work, k, c, 0);
        }
      }
  }
}

std::string TechnologyInfo(const TTechRules& rules, int tech) {
  if (tech < 1 || tech > TechCountOf(rules)) return {};
  const TTechDefView& d = rules.techs[size_t(tech - 1)];
  // An unknown number gives an empty name, so the line then shows a pair of empty quotes.
  auto nameOf = [&](int t) { return t >= 1 && t <= TechCountOf(rules) ? rules.techs[size_t(t - 1)].name : std::string(); };
  std::string text = "Technology '" + d.name + "' requires ";
  // Either slot may hold the only prerequisite. A full line reads: Technology 'A' requires 'B'.
  // Americans. Russians.
  if (d.prerequisites[0] && d.prerequisites[1])
    text += "'" + nameOf(d.prerequisites[0]) + "' and '" + nameOf(d.prerequisites[1]) + "'";
  else if (d.prerequisites[0] || d.prerequisites[1])
    text += "'" + nameOf(d.prerequisites[0] ? d.prerequisites[0] : d.prerequisites[1]) + "'";
  else
    text += "nothing";
  text += ".";
  static const char* const kNations[] = {" Americans.", " Arabians.", " Russians."};
  for (int n = 0; n < 3; ++n)
    if (d.nations[n]) text += kNations[n];
  return text;
}

std::string AttitudeCellText(uint8_t value) {
  return value == 1 ? " friend" : value == 2 ? " enemy" : " neutral";
}

std::string AttitudeKeyText(const std::string& current, int key, int row, int column) {
  // Attitude texts start with a blank, so the second character tells them apart. Text that fits
  // none of them is returned unchanged.
  const char second = current.size() > 1 ? current[1] : 0;
  // These numbers give the order in which Enter steps, friend, neutral, enemy, and are not the
  // stored attitude values, where neutral is 0 and enemy 2.
  int state = second == 'f' ? 1 : second == 'n' ? 2 : second == 'e' ? 3 : 0;
  if (state == 0) return current;
  const int upper = key >= 'a' && key <= 'z' ? key - 32 : key;
  switch (upper) {
    // 1 goes to 2, 2 to 3, and 3 % 3 + 1 back to 1.
    case '\r': state = state % 3 + 1; break;
    case 'A':
    case 'F': state = 1; break;
    case ' ':
    case 'N': state = 2; break;
    case 'E':
    case kKeyPageUp: state = 3; break;
    default: break;
  }
  // Applied after the key, so no key can change a side's attitude to itself.
  if (row == column) state = 1;
  return state == 1 ? " friend" : state == 2 ? " neutral" : " enemy";
}

uint8_t ResetAttitude(int row, int column) {
  // Tested before the side 0 rule, so side 0 is a friend to itself.
  if (row == column) return 1;
  if (row == 0 || column == 0) return 0;
  return 2;
}

}  // namespace zk::ed
