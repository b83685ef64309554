/*
 * Writes the placed content of the map as script text, reading the unit table and the special
 * hexes without changing them. Each list walks its slots in ascending order, skips what does not
 * belong, and appends the rest to a string that it returns. The unit lists share one walk over the
 * slots, and the small formatters keep columns aligned and table lookups in range.
 */
#include "editor/map/EdScriptSupport.h"

#include <array>
#include <cstring>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitTable.h"

namespace zk::ed {

namespace {

// The number right-aligned in `width` characters, never cut.
std::string W(long long v, size_t width) {
  std::string s = std::to_string(v);
  // W(7, 3) gives two spaces and a 7. The test also keeps the unsigned subtraction from wrapping
  // when the number is longer than the field.
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// A text that fills its whole array has no terminating zero, so the array's size bounds the
// search.
std::string Short(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string SideName(int side) {
  if (side < 0 || side > 8) return {};
  return ExtractLangText(defsides.sides[side].name);
}

std::string BuildingTypeName(int type) {
  if (type < 1 || type > 100) return {};
  return ExtractLangText(defbuildings.buildings[type].name);
}

template <typename F>
void ForEachUnitSlot(F&& f) {
  for (int32_t i = 1; i <= UnitCount && i <= kMaxUnits; ++i)
    if (const tclovek* u = UnitTable[i]) f(i, *u);
}

}  // namespace

std::string ListOfBuildingsText(int playerSide) {
  std::string out;
  ForEachUnitSlot([&](int32_t slot, const tclovek& u) {
    if (u.kind != kKindBuilding || (playerSide != 0 && u.side != playerSide)) return;
    out += W(u.x, 3) + "," + W(u.y, 3) + "," + W(u.dir, 2) + " {" + W(slot, 3) + ": ";
    // Unlike the other unit lists, this one also takes buildings that are not placed, as hidden.
    out += u.placed ? "placed " : "hidden ";
    out += SideName(u.side) + " " + BuildingTypeName(u.building.btype);
    const std::string ident = Short(u.ident, sizeof u.ident);
    if (!ident.empty()) out += ", " + ident;
    if (u.nation == 0) out += ", APE !!!";
    out += " }\r";
  });
  return out;
}

std::string ListOfSourcesText() {
  std::string out;
  for (int32_t i = 1; i <= SpecialHexCount && i <= kMaxSpecialHexes; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (e.kind != kSpecialOil && e.kind != kSpecialSiberite) continue;
    out += W(e.x, 3) + "," + W(e.y, 3) + ", {" + (e.kind == kSpecialOil ? " OIL" : " SIBERITE") + " }\r";
  }
  return out;
}

std::string ListOfCharactersText() {
  std::string entries;
  bool first = true;
  ForEachUnitSlot([&](int32_t, const tclovek& u) {
    if (u.kind != kKindPerson || !u.placed || u.person.container) return;
    const TPersonTail& p = u.person;
    std::string e = "[";
    // The sign tells the galleries apart: face 12 is written as 12 for "ru" and as -12 for "us".
    const int32_t face = p.gallery == "ru" ? p.face : p.gallery == "us" ? -p.face : 0;
    e += W(face, 3) + ",";
    std::string ident = "'" + Short(u.ident, sizeof u.ident);
    // The opening quote counts, so 12 characters of the ident remain. With the closing quote and
    // comma that makes at most 15, and padding to 16 lines up the next column. Guard12 gives
    // 'Guard12', here and 'Gua', as the short form after it.
    if (ident.size() > 13) ident.resize(13);
    std::string field = ident + "',";
    if (field.size() < 16) field.append(16 - field.size(), ' ');
    e += field;
    e += field.substr(0, 4) + "',";
    e += p.sex == 1 ? "'M'," : "'F',";
    if (u.nation >= 1 && u.nation <= 3) e += std::string("'") + "UAR"[u.nation - 1] + "',";
    e += "00,";
    static const char* kClasses[] = {"'sol'", "'eng'", "'mec'", "'sci'"};
    if (p.class_ >= 1 && p.class_ <= 4) e += std::string(kClasses[p.class_ - 1]) + ",";
    auto skills = [](const uint8_t* s) {
      return "[" + std::to_string(s[1]) + "," + std::to_string(s[2]) + "," + std::to_string(s[3]) + "," +
             std::to_string(s[4]) + "]";
    };
    e += skills(p.basicSkill) + ",";
    e += skills(p.skill) + ",";
    e += "'" + Short(p.name, sizeof p.name) + "',";
    e += W(p.importance, 3) + ",";
    e += "[" + W(p.attr[1], 2) + "," + W(p.attr[2], 2) + "]]";
    // The separator goes before each entry but the first, so a map without people gives [].
    if (!first) entries += ", \r";
    entries += e;
    first = false;
  });
  return "[" + entries + "]";
}

std::string BasePositionsText(int playerSide) {
  static const char* kNames[12] = {"mcs_depot_pos",    "mcs_armoury_pos", "mcs_fact_pos",    "mcs_lab_pos",
                                   "mcs_power_pos",    "mcs_defend_pos",  "mcs_ext_pos",     "mcs_oilmine_pos",
                                   "mcs_sibmine_pos",  "mcs_teleport_pos", "mcs_tower_pos", "mcs_behemoth_pos"};
  std::array<std::string, 12> lists;
  // Each list begins with its name, so one without buildings still prints as its name in brackets.
  for (size_t i = 0; i < lists.size(); ++i) lists[i] = kNames[i];
  // Gives the place in kNames, which does not follow the order of the kinds: kind 2 goes to 2
  // (mcs_fact_pos), kind 4 to 1 (mcs_armoury_pos). Kinds 9 to 15 and 35 belong to no list and get
  // -1.
  auto listOf = [](int kind) -> int {
    if (kind == 0 || kind == 1) return 0;
    if (kind == 2 || kind == 3) return 2;
    if (kind == 4 || kind == 5) return 1;
    if (kind >= 6 && kind <= 8) return 3;
    if (kind >= 16 && kind <= 25) return 6;
    if (kind >= 26 && kind <= 28) return 4;
    if (kind == 29) return 7;
    if (kind == 30) return 8;
    if (kind >= 31 && kind <= 33) return 5;
    if (kind == 34) return 9;
    if (kind == 36) return 10;
    if (kind == 37) return 11;
    return -1;
  };
  ForEachUnitSlot([&](int32_t, const tclovek& u) {
    if (u.kind != kKindBuilding || !u.placed || u.side != playerSide) return;
    const int list = listOf(GetBuildingKind(u.building.btype));
    if (list < 0) return;
    lists[size_t(list)] +=
        ", [" + std::to_string(u.x) + ", " + std::to_string(u.y) + ", " + std::to_string(u.dir) + "]";
  });
  // The first and last lists carry the outer brackets, so the loop covers only 1 to 10.
  std::string out = "  [ [" + lists[0] + "],\r";
  for (size_t i = 1; i + 1 < lists.size(); ++i) out += "  [" + lists[i] + "],\r";
  out += "  [" + lists[11] + "] ];";
  return out;
}

}  // namespace zk::ed
