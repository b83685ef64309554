// A small world for the commanding tests: a flat map, the rule rows of the behaviour tests, units
// drawn where the test says, and every order text the interface sends.
#pragma once
#include "engine/behaviour/UCommandQueue.h"
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UGameInputJoins.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/foundation/UGameState.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/UBases.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"
#include "tests/behaviour/world_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace zk::testcommand {

inline std::vector<std::string>& Sent() {
  static std::vector<std::string> sent;
  return sent;
}
inline std::map<const tclovek*, std::pair<int32_t, int32_t>>& Drawn() {
  static std::map<const tclovek*, std::pair<int32_t, int32_t>> drawn;
  return drawn;
}

class CommandTest : public testworld::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BuildFlatMap(40, 40);
    RebuildScreenSectors();
    fogOff = 1;
    ViewOrigin = {0, 0};
    ClearCommandQueue();
    Sent().clear();
    Drawn().clear();
    ResetGameInput(7);
    testworld::Tables().tick = 120;
    CommandQueueHooks.orderSent = [](std::string_view text, int32_t) { Sent().emplace_back(text); };
    SelectionHooks = TSelectionHooks{};
    SelectionHooks.drawnPoint = [](const tclovek* u, int32_t& x, int32_t& y) {
      const auto it = Drawn().find(u);
      if (it != Drawn().end()) {
        x = it->second.first;
        y = it->second.second;
      } else {
        x = y = -100000;
      }
    };
    GameMouseHooks = TGameMouseHooks{};
    GameKeyHooks = TGameKeyHooks{};
    ClickMarkerFrames = [](int32_t) { return 5; };
  }
  void TearDown() override {
    CommandQueueHooks.orderSent = nullptr;
    SelectionHooks = TSelectionHooks{};
    ClearCommandQueue();
    FreeScreenSectors();
    ResetHexMap();
    ResetBases();
    fogOff = 0;
    WorldTest::TearDown();
  }
  // A person of the local side drawn at (x, y).
  static pjednotka Soldier(int32_t x = 10, int32_t y = 10) {
    pjednotka u = Person(1, 1, x, y);
    u->footprintKind = 1;
    return u;
  }
  static void DrawAt(const tclovek* u, int32_t x, int32_t y) { Drawn()[u] = {x, y}; }
  // Selects the units, the first one leading.
  static void SelectLeaderFirst(const std::vector<pjednotka>& units) {
    for (pjednotka u : units) SetUnitSelected(u, true);
    if (!units.empty()) SetSelectionLeader(units.front());
  }
};

}  // namespace zk::testcommand
