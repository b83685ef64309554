// The sample Buttons.txt on the command panel: every button lies in the panel's grid of 3 x 5
// cells; the buttons that a unit's menu shows at once (every artefact of the side usable among
// them) never share a cell nor an accelerator (a
// sweep of persons, vehicles and buildings through the real command-icon states and the panel's
// menus); the buttons of every icon group fit at once; a factory's buttons keep clear of its
// combo boxes; and every hint a button names has its text in the sample language texts.
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/graphics/PFonts.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/world/RuleTables.h"
#include "tests/gameui/commanding_fixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zk {
namespace {

constexpr int kGridColumns = 3, kGridRows = 5, kCell = 36;

std::string SampleFile(const std::string& relative) {
  std::ifstream in(std::string(ZK_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample language texts by number (lines "N=text").
const std::map<int, std::u16string>& SampleTexts() {
  static const std::map<int, std::u16string> texts = [] {
    std::map<int, std::u16string> out;
    std::istringstream in(SampleFile("data/texts/texts.txt"));
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos || eq == 0) continue;
      out[std::stoi(line.substr(0, eq))] = std::u16string(line.begin() + long(eq) + 1, line.end());
    }
    return out;
  }();
  return texts;
}

// The half-cells a button covers: (cell index 0..14) * 2 + 0 left, + 1 right.
std::vector<int> HalvesOf(const TButtonDef& d) {
  const int cell = (d.y / kCell) * kGridColumns + d.x / kCell;
  if (d.width == kCell) return {cell * 2, cell * 2 + 1};
  return {cell * 2 + (d.x % kCell ? 1 : 0)};
}

bool InGrid(const TButtonDef& d) {
  return d.width > 0 && d.x >= 0 && d.y >= 0 && d.x + d.width <= kGridColumns * kCell && d.y + d.height <= kGridRows * kCell;
}

class PanelGridTest : public testcommand::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetButtonDefs();
    ReadButtonsTxt(SampleFile("data/sample/Data1/Interface/Buttons.txt"), "Buttons.txt");
    panel = TDXControl::Create<TCommPanel>(nullptr, 0, 0, 200, 168, u"CommPanel");
    panel->Build();
    for (int32_t t = 1; t <= TechCount; ++t) TechStates[t][1] = TTechState{0, 1, 1};
    for (int32_t k = 0; k <= 40; ++k) SideAvailability[k][1] = 1;
  }
  void TearDown() override {
    panel->Free();
    for (int32_t t = 1; t <= TechCount; ++t) TechStates[t][1] = TTechState{};
    for (int32_t k = 0; k <= 40; ++k) SideAvailability[k][1] = 0;
    ResetButtonDefs();
    CommandTest::TearDown();
  }
  // The leader alone selected; the panel shows what the icon states offer in its menu. Every
  // shown button is checked against the grid, the other shown buttons and the factory's boxes.
  void Check(pjednotka leader, const std::string& what) {
    DeselectAllUnits();
    SelectLeaderFirst({leader});
    UpdateCommandIconStates();
    const int32_t menu = CommandIconResult().menu;
    panel->Frame(menu, false);
    const bool combos = (menu == 14 || menu == 15) && IconStates()[47].state != kIconHidden;
    std::map<int, std::string> taken;
    std::map<char16_t, std::string> keys;
    for (TCommButton* b : panel->Buttons) {
      if (!b || !b->Visible) continue;
      const TButtonDef& d = ButtonDefs[size_t(b->Row)];
      ++shown;
      EXPECT_TRUE(InGrid(d)) << what << ": " << d.name << " lies outside the grid";
      EXPECT_NE(d.hintText, 0) << what << ": " << d.name << " has no tool tip";
      if (combos) {
        EXPECT_LT(b->PlacedHalf, 3 * kGridColumns * 2) << what << ": the factory's boxes cover " << d.name;
      }
      // where the panel put it: its own cell, or the first free one when that was taken
      std::vector<int> halves = {b->PlacedHalf};
      if (!b->HalfWidth) halves.push_back(b->PlacedHalf + 1);
      for (int h : halves) {
        auto [it, fresh] = taken.emplace(h, d.name);
        EXPECT_TRUE(fresh) << what << " (menu " << menu << "): " << d.name << " shares its cell with " << it->second;
      }
      if (b->Accelerator != 0 && b->Accelerator != u'#') {
        auto [it, fresh] = keys.emplace(b->Accelerator, d.name);
        EXPECT_TRUE(fresh) << what << ": " << d.name << " and " << it->second << " share the key "
                           << char(b->Accelerator);
      }
    }
  }
  TCommPanel* panel = nullptr;
  int shown = 0;
};

TEST_F(PanelGridTest, EveryNamedButtonHasACellInTheGrid) {
  for (const TButtonDef& d : ButtonDefs) {
    if (d.name.empty() || FindButtonByName(d.name) != &d - ButtonDefs.data()) continue;
    EXPECT_TRUE(InGrid(d)) << d.name << " at " << d.x << ", " << d.y;
  }
}

// An icon group offers all its buttons at once; only the levels of one research wait for each
// other (the next level shows when the one before is done), so they may share their cell.
TEST_F(PanelGridTest, EveryIconGroupFitsTheGridAtOnce) {
  for (const TButtonMenu& m : ButtonMenus) {
    if (m.name.rfind("IG_", 0) != 0) continue;
    std::map<int, std::string> taken;
    for (int code = 0; code < 240; ++code) {
      if (!m.ownButtons[size_t(code)]) continue;
      const int row = FindButtonDef(code);
      ASSERT_GE(row, 0) << code;
      const TButtonDef& d = ButtonDefs[size_t(row)];
      EXPECT_TRUE(InGrid(d)) << m.name << ": " << d.name;
      const bool level = d.name.size() > 1 && (d.name.back() == '1' || d.name.back() == '2' || d.name.back() == '3') &&
                         d.name.rfind("LR_", 0) == 0;
      for (int h : HalvesOf(d)) {
        auto [it, fresh] = taken.emplace(h, d.name);
        const bool sameResearch = level && it->second.substr(0, it->second.size() - 1) == d.name.substr(0, d.name.size() - 1);
        EXPECT_TRUE(fresh || sameResearch) << m.name << ": " << d.name << " shares its cell with " << it->second;
      }
    }
  }
}

TEST_F(PanelGridTest, WhatAPersonOffersFitsThePanel) {
  for (const bool standGround : {false, true})
    for (int32_t nation = 1; nation <= 3; ++nation)
      for (int32_t cls = 1; cls <= 17; ++cls) {
        testworld::Tables().options[1][150] = !standGround;
        pjednotka p = Person(1, cls, 5, 5);
        p->nation = uint8_t(nation);
        Check(p, "class " + std::to_string(cls) + " of nation " + std::to_string(nation));
        p->person.crawl = true;
        Check(p, "crawling class " + std::to_string(cls));
      }
  EXPECT_GT(shown, 0);
}

TEST_F(PanelGridTest, WhatAVehicleOffersFitsThePanel) {
  for (int32_t nation = 1; nation <= 3; ++nation)
    for (int32_t control = 1; control <= 3; ++control)
      for (int32_t weapon = 1; weapon <= 55; ++weapon) {
        pjednotka v = Vehicle(1, control, weapon, 8, 8);
        v->nation = uint8_t(nation);
        if (control == 1) PutInside(Person(1, 3, 8, 8), v);
        if (control == 2) v->vehicle.remoteDriver = Person(1, 3, 9, 9);
        Check(v, "weapon " + std::to_string(weapon) + ", control " + std::to_string(control) + ", nation " +
                     std::to_string(nation));
      }
  EXPECT_GT(shown, 0);
}

// Two artefacts of the side usable at once (1 and 2, 3 and 4, ... 15): a laboratory offers those
// bound to no building, any other building those bound to it. (A factory's page with its boxes
// has two cells free.)
int32_t ArtefactBuilding = 0, FirstArtefact = 0;
int32_t TwoArtefactsUsable(int32_t, int32_t n, int32_t& boundTo) {
  boundTo = ArtefactBuilding;
  return n >= FirstArtefact && n < FirstArtefact + 2 ? 2 : 0;
}

TEST_F(PanelGridTest, WhatABuildingOffersFitsThePanel) {
  const auto savedArtefact = CommandIconHooks.artefact;
  // The works a building of each kind does: a workshop or factory builds (23, 60) and pauses
  // (30), a laboratory researches (26) and pauses, a bunker or turret has its weapon placed (37).
  const auto works = [](int32_t kind) -> std::vector<uint8_t> {
    if (kind == 2 || kind == 3) return {0, 23, 30, 60};
    if (kind >= 6 && kind <= 8) return {0, 26, 30};
    if (kind == 32 || kind == 33) return {0, 37};
    return {0};
  };
  for (int32_t kind = 0; kind <= 39; ++kind)
    for (const uint8_t action : works(kind))
      for (int32_t inside = 0; inside <= 9; ++inside)
        for (int32_t nation = 1; nation <= 3; ++nation) {
          if (inside == 0 && nation > 1) continue;
          pjednotka b = Building(1, kind, 20, 20);
          b->nation = uint8_t(nation);
          // with artefacts usable in it
          CommandIconHooks.artefact = inside >= 1 && inside <= 8 ? TwoArtefactsUsable : savedArtefact;
          ArtefactBuilding = kind >= 6 && kind <= 8 ? 0 : b->id;
          FirstArtefact = 2 * inside - 1;
          b->action = action;
          if (kind == 6 || kind == 7) b->building.labKind1 = uint8_t(testworld::TypeOfKind(10 + nation));
          if (kind == 7) b->building.labKind2 = uint8_t(testworld::TypeOfKind(13 + nation));
          if (inside > 0) {
            pjednotka p = Person(1, inside, 20, 20);
            p->nation = uint8_t(nation);
            PutInside(p, b);
            // The person inside selected is the building's menu with Exit.
            Check(p, "class " + std::to_string(inside) + " inside kind " + std::to_string(kind) + ", action " +
                         std::to_string(action));
          }
          Check(b, "kind " + std::to_string(kind) + ", action " + std::to_string(action) + ", class inside " +
                       std::to_string(inside) + ", nation " + std::to_string(nation));
          ResetUnitTable();
        }
  CommandIconHooks.artefact = savedArtefact;
  EXPECT_GT(shown, 0);
}

// Every hint number of the button table, and the texts the panels name, are in the sample texts.
TEST(SampleTexts, EveryHintTheInterfaceNamesHasItsText) {
  std::vector<int> wanted;
  for (const TButtonDef& d : ButtonDefs) {
    if (d.hintText) wanted.push_back(d.hintText);
    if (d.secondText) wanted.push_back(d.secondText);
  }
  // The info panel's captions, the factory's boxes, the building page's bars and icons, the
  // reasons of disabled buttons, the tool bar, the pause and log buttons, the resource columns.
  for (int n = 311; n <= 323; ++n) wanted.push_back(n);
  for (int n = 325; n <= 354; ++n) wanted.push_back(n == 348 ? 349 : n);
  // The log's messages name what they are about before the unit's name ("Promoted: ...").
  for (int n : {379, 380, 381, 382, 383, 384, 385, 386}) wanted.push_back(n);
  for (int n : {357, 358, 359, 360, 366, 367, 368, 369, 372, 373, 376, 377, 396, 397, 398, 399, 437, 439, 440, 441,
                459, 464, 465, 467, 468, 469, 712, 713, 714, 791, 792, 793, 794, 795, 796, 797, 798, 799, 800, 927})
    wanted.push_back(n);
  const auto& texts = SampleTexts();
  for (int n : wanted) {
    const auto it = texts.find(n);
    EXPECT_TRUE(it != texts.end() && !it->second.empty()) << "text " << n;
  }
  // A button's hint names its key with "|" before a letter, which the panel takes as the
  // accelerator.
  for (const TButtonDef& d : ButtonDefs) {
    // The selection buttons of the tool bar and the artefacts' slots have no key.
    if (!d.hintText || d.name.rfind("Selection", 0) == 0 || d.name.rfind("UseArtefact", 0) == 0) continue;
    const std::u16string& hint = texts.at(d.hintText);
    const char16_t key = HotkeyChar(hint);
    EXPECT_TRUE((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z'))
        << d.name << ": " << std::string(hint.begin(), hint.end());
  }
}

}  // namespace
}  // namespace zk
