// The command buttons: table, menus, Buttons.txt and the lookups.
#include "engine/ui/UButtonDefs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "engine/foundation/EReadException.h"
#include "engine/graphics/GrFiles.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UUnitStats.h"

namespace zk {
namespace {

// With three cells a row, place 999 is the last cell of row 333, so its top is 332 * 36 = 11952
// and the place arithmetic stays far from overflow.
constexpr int32_t kMaxButtonPlace = 999;

// Holds only the fixed part of a button. Place, size, icon number and state live in TButtonDef
// alone, because they change at run time.
struct TButtonRow {
  uint8_t code;
  int32_t technology;
  const char* name;
  int32_t opensMenu, hintText, secondText;
};

struct TMenuRow {
  uint8_t code;
  const char* name;
  uint8_t parentCode;
  uint16_t flags;
  // Lists of button codes. Each code must be below 240, since MakeButtonMenus passes it to
  // bitset::set, which throws beyond the set's size, and that would happen during static
  // initialisation.
  std::initializer_list<uint8_t> own, base;
};

#include "engine/ui/UButtonTable.inc"

// Copies the rows in table order, so a row index means the same button before and after a reset.
// The fields not set here keep the zero defaults of TButtonDef.
std::array<TButtonDef, kButtonDefCount> FreshButtonDefs() {
  std::array<TButtonDef, kButtonDefCount> defs;
  for (int i = 0; i < kButtonDefCount; ++i) {
    const TButtonRow& r = kButtonRows[i];
    TButtonDef& d = defs[size_t(i)];
    d.code = r.code;
    d.technology = r.technology;
    d.name = r.name;
    d.opensMenu = r.opensMenu;
    d.hintText = r.hintText;
    d.secondText = r.secondText;
  }
  return defs;
}

std::array<TButtonMenu, kButtonMenuCount> MakeButtonMenus() {
  std::array<TButtonMenu, kButtonMenuCount> menus;
  for (int i = 0; i < kButtonMenuCount; ++i) {
    const TMenuRow& r = kMenuRows[i];
    TButtonMenu& m = menus[size_t(i)];
    m.code = r.code;
    m.name = r.name;
    m.parentCode = r.parentCode;
    m.flags = r.flags;
    for (uint8_t c : r.own) m.ownButtons.set(c);
    for (uint8_t c : r.base) m.baseButtons.set(c);
  }
  return menus;
}

const std::array<TButtonMenu, kButtonMenuCount> kButtonMenus = MakeButtonMenus();

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: tolower is undefined for a negative char.
bool SameNameAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A string of blanks only returns early, as substr would throw on a start of npos.
std::string TrimBlanks(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The next integer of a line, blanks skipped first; false when there is none to read.
bool ReadLineInt(const char*& p, int32_t& value) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  // Read in 64 bits so that a number too large for int32_t is seen and refused rather than
  // wrapped. On failure neither p nor value changes.
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  // Leaves p behind the digits, so the next call goes on from there and the text after the last
  // number remains for the caller.
  p = end;
  return true;
}

}  // namespace

std::array<TButtonDef, kButtonDefCount> ButtonDefs = FreshButtonDefs();
const std::array<TButtonMenu, kButtonMenuCount>& ButtonMenus = kButtonMenus;

// The codes do not rise evenly: technology 3 has button 82, while 81 comes only at technology 11.
// A code therefore has to be looked up here and cannot be computed from the technology.
const std::array<uint8_t, kResearchButtonCount + 1> ResearchButtonOrder = {
    0,   79,  80,  82,  83,  84,  85,  86,  87,  88,  91,  81,  89,  90,  92,  93,  95,  96,  94,  98,  97,  99,  100, 101, 102,
    103, 105, 113, 106, 107, 108, 109, 112, 114, 119, 75,  115, 110, 111, 118, 120, 122, 123, 124, 125, 76,  77,  78,  126,
    127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 117, 116, 121, 104};

void ResetButtonDefs() { ButtonDefs = FreshButtonDefs(); }

// Changes ButtonDefs line by line, so an error leaves the lines before it applied. Buttons the
// text does not name keep what they had; call ResetButtonDefs first where old places must go.
void ReadButtonsTxt(const std::string& text, const std::string& file) {
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines are counted before they are skipped, so the number in an error matches the line
    // in the file.
    ++lineNumber;
    if (TrimBlanks(line).empty()) continue;
    const char* p = line.c_str();
    int32_t place = 0, half = 0, icon = 0;
    if (!ReadLineInt(p, place) || !ReadLineInt(p, half) || !ReadLineInt(p, icon))
      throw EInOutError(file + ", line " + std::to_string(lineNumber) + ": three numbers expected");
    // A place far beyond any panel is a damaged line, not a button.
    if (place < 1 || place > kMaxButtonPlace)
      throw EInOutError(file + ", line " + std::to_string(lineNumber) + ": place " + std::to_string(place) +
                        " lies outside the command panel");
    // The name is the rest of the line and may hold blanks inside; trimming also removes the '\r'
    // of a Windows line end. A name not in the table is skipped silently, but only after its
    // numbers have passed the checks above.
    const int row = FindButtonByName(TrimBlanks(p));
    if (row < 0) continue;
    TButtonDef& d = ButtonDefs[size_t(row)];
    // Cells of 36 x 36, three a row; a half-width button takes the left or the right half.
    d.x = ((place - 1) % 3) * 36;
    // Place 5 with half 2 gives column 1 and row 1: x = 36 + 18 = 54, y = 36, width 18.
    d.y = ((place - 1) / 3) * 36;
    // Any value but 0 makes the button half as wide, and only 2 moves it to the right half.
    d.width = half == 0 ? 36 : 18;
    if (half == 2) d.x += 18;
    d.height = 36;
    d.iconNumber = icon;
    // A button named in the text starts as offered; the others stay at 0 after a reset.
    d.iconState.state = 1;
  }
}

void LoadButtonsTxt() {
  const std::string name = "Interface\\Buttons.txt";
  const auto bytes = GrLoadFile(name);
  if (!bytes) throw EInOutError("File not found: " + name);
  ReadButtonsTxt(std::string(bytes->begin(), bytes->end()), name);
}

int FindButtonDef(int32_t code) {
  for (int i = 0; i < kButtonDefCount; ++i)
    if (ButtonDefs[size_t(i)].code == code) return i;
  return -1;
}

int FindButtonByName(const std::string& name) {
  for (int i = 0; i < kButtonDefCount; ++i)
    if (SameNameAnyCase(ButtonDefs[size_t(i)].name, name)) return i;
  return -1;
}

// Returns 0 both for an unknown code and for a button without a technology, so the caller cannot
// tell the two apart.
int32_t ButtonTechnology(int32_t code) {
  const int i = FindButtonDef(code);
  return i < 0 ? 0 : ButtonDefs[size_t(i)].technology;
}

int32_t ButtonCodeAt(int32_t technology) {
  return technology >= 1 && technology <= kResearchButtonCount ? ResearchButtonOrder[size_t(technology)] : 0;
}

// Codes 57 to 71 follow no formula and come from the pairs; codes 160 to 175 map straight to types
// 10 to 25, for example 163 to 13.
int32_t BuildingTypeOfButton(int32_t code, bool raise) {
  static const int32_t kPlaced[][2] = {{57, 0},  {58, 2},  {59, 4},  {60, 6},  {61, 36}, {62, 34}, {63, 27}, {64, 26},
                                       {65, 28}, {66, 29}, {67, 30}, {68, 31}, {69, 32}, {70, 33}, {71, 37}};
  for (const auto& p : kPlaced)
    if (p[0] == code) return p[1];
  if (code >= 160 && code <= 175) return code - 150;
  if (raise) throw EToolkitError("Icon IT_" + std::to_string(code) + " is not building");
  return -1;
}

int FindButtonMenu(int32_t menuCode) {
  for (int i = 0; i < kButtonMenuCount; ++i)
    if (kButtonMenus[size_t(i)].code == menuCode) return i;
  return -1;
}

// Both arguments are menu codes: the answer is whether target is menuCode itself or one of its
// ancestors below the root. The root is tested first, so asking for kRootMenu as target gives
// false.
bool IsButtonInMenu(int32_t menuCode, int32_t target) {
  // The parent chain ends at the root; the walk is bounded by the menu count in any case.
  for (int steps = 0; steps <= kButtonMenuCount; ++steps) {
    if (menuCode == kRootMenu) return false;
    if (menuCode == target) return true;
    const int i = FindButtonMenu(menuCode);
    if (i < 0) return false;
    menuCode = kButtonMenus[size_t(i)].parentCode;
  }
  return false;
}

// Joins the own buttons of the menu and its ancestors, the base buttons of the starting menu
// alone, and the root's own buttons. An unknown menu gives an empty set, without even the root's
// buttons.
TButtonSet CollectMenuChain(int32_t menuCode) {
  TButtonSet out;
  int i = FindButtonMenu(menuCode);
  if (i < 0) return out;
  if (menuCode != kRootMenu) {
    out |= kButtonMenus[size_t(i)].baseButtons;
    // The step limit ends the walk even if parent codes form a ring. The root is left out here
    // because it is added once below, also when a parent is not found.
    for (int steps = 0; steps < kButtonMenuCount && i >= 0 && kButtonMenus[size_t(i)].code != kRootMenu; ++steps) {
      out |= kButtonMenus[size_t(i)].ownButtons;
      i = FindButtonMenu(kButtonMenus[size_t(i)].parentCode);
    }
  }
  // The index is used unchecked, so the menu table must keep a row with the code kRootMenu.
  const int root = FindButtonMenu(kRootMenu);
  out |= kButtonMenus[size_t(root)].ownButtons;
  return out;
}

// Joins the flags along the same parent chain as CollectMenuChain, but leaves the root's flags
// out.
uint16_t MenuChainMask(int32_t menuCode) {
  uint16_t mask = 0;
  int i = FindButtonMenu(menuCode);
  for (int steps = 0; steps < kButtonMenuCount && i >= 0 && kButtonMenus[size_t(i)].code != kRootMenu; ++steps) {
    mask |= kButtonMenus[size_t(i)].flags;
    i = FindButtonMenu(kButtonMenus[size_t(i)].parentCode);
  }
  return mask;
}

// The flags are tested in the order vehicle, person, building, so the first one set decides.
// Building kind 3 gives menu 15, 16 gives 41 and 28 gives 24 from the table; kinds 9 to 15 have no
// menu and give 0.
int32_t SelectButtonMenu(bool isVehicle, bool isPerson, bool isBuilding, int32_t buildingKind, int32_t personKind) {
  if (isVehicle) return 9;
  if (isPerson) {
    switch (personKind) {
      case 1: return 2;
      case 2: return 7;
      case 3: return 5;
      case 4: return 6;
      case 5: return 3;
      case 9: return 4;
      case 11: return 11;
      case 16: return 8;
      default: return 1;
    }
  }
  if (!isBuilding) return 0;
  if (buildingKind >= 0 && buildingKind <= 8) return buildingKind + 12;
  if (buildingKind >= 16 && buildingKind <= 25) return buildingKind + 25;
  static const int32_t kLater[] = {23, 22, 24, 26, 27, 29, 30, 31, 34, 36, 32, 40, 39, 38};  // kinds 26..39
  if (buildingKind >= 26 && buildingKind <= 39) return kLater[buildingKind - 26];
  return 0;
}

int32_t ButtonMenuForUnit(const tclovek* unit) {
  if (!unit) return 0;
  switch (unit->kind) {
    case kKindPerson: {
      // The command kind of a class is its class number: the numbers of the soldier, engineer,
      // mechanic, scientist, sniper, bazooker, desert warrior and apeman engineer classes.
      const int32_t kind = ClassRowOf(unit) ? int32_t(unit->person.class_) : 0;
      // A person without a class row has kind 0 here, which falls to the default person menu 1.
      return SelectButtonMenu(false, true, false, 0, kind);
    }
    case kKindVehicle: return 9;
    case kKindBuilding: return SelectButtonMenu(false, false, true, BuildingKind(unit), 0);
    default: return 0;
  }
}

std::string BuildingMenuName(const tclovek* building) {
  const int32_t code = ButtonMenuForUnit(building);
  if (code == 0 || code == 37) return {};
  const int i = FindButtonMenu(code);
  return i < 0 ? std::string() : kButtonMenus[size_t(i)].name;
}

// Also clears the value; the reason text is left as it was.
void SetIconEnabled(int32_t flag, TIconState& state) {
  state.state = flag != 0 ? 1 : 0;
  state.value = 0;
}

void SetIconStateValue(int32_t flag, uint8_t value, TIconState& state) {
  state.state = flag != 0 ? 1 : 0;
  state.value = value;
}

// Offered when a and b share at least one bit. Unlike the two setters above, this one leaves the
// value alone.
void SetIconEnabledMasked(uint32_t a, uint32_t b, TIconState& state) { state.state = (a & b) != 0 ? 1 : 0; }

}  // namespace zk
