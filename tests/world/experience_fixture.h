// The units world with recorders for the events of experience grants and work steps, and
// hooks for the session values they read (multiplayer flags, campaign mission, local side,
// attitudes).
#pragma once
#include <string>
#include <vector>

#include "engine/world/UExperience.h"
#include "engine/world/UWorkEvents.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {

// One record serves all hooks: what names the call, and a, b and c hold its values in the order
// each recorder below writes them. text is filled by log entries alone.
struct TEvent {
  std::string what;
  int32_t a = 0, b = 0, c = 0;
  std::u16string text;
};
// These are inline variables, so test files that include this header share one set. The hooks read
// the session values when they are called, so a test may change them after SetUp.
inline std::vector<TEvent> Events;
inline bool Multiplayer = false;
inline bool MultiplayerRules = false;
inline int32_t Mission = 0;
inline int32_t LocalSideValue = 1;
inline int32_t CampaignLimitValue = -1;
inline int32_t Attitudes[9][9];
inline int32_t UnitDataChanged = 0;

class ExperienceWorld : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    // The hooks are reset before they are assigned below; the other way round would lose the
    // recorders.
    ResetWorkEventHooks();
    Events.clear();
    UnitDataChanged = 0;
    Multiplayer = MultiplayerRules = false;
    Mission = 0;
    LocalSideValue = 1;
    CampaignLimitValue = -1;
    // A side is a friend (1) to itself and an enemy (2) to the others. Index 0 is filled too, so 0
    // to 8 are valid.
    for (int a = 0; a < 9; ++a)
      for (int b = 0; b < 9; ++b) Attitudes[a][b] = a == b ? 1 : 2;
    WorldRuleHooks.multiplayer = [] { return Multiplayer; };
    WorldRuleHooks.multiplayerRules = [] { return MultiplayerRules; };
    WorldRuleHooks.campaignMission = [] { return Mission; };
    WorldRuleHooks.localSide = [] { return LocalSideValue; };
    WorldRuleHooks.attitude = [](int32_t a, int32_t b) { return Attitudes[a][b]; };
    WorkEventHooks.playExclamation = [](int32_t kind, pjednotka u, int32_t situation) {
      Events.push_back({"exclamation", kind, u->id, situation, {}});
    };
    WorkEventHooks.addDialogLogEntry = [](pjednotka u, const std::u16string& text, int32_t kind,
                                          int32_t flag) {
      Events.push_back({"log", u->id, kind, flag, text});
    };
    WorkEventHooks.addSideStatEvent = [](int32_t kind, int32_t side, pjednotka u) {
      Events.push_back({"stat", kind, side, u->id, {}});
    };
    WorkEventHooks.raiseScriptEvent1 = [](int32_t event, int32_t a) {
      Events.push_back({"script", event, a, 0, {}});
    };
    WorkEventHooks.clearTaskQueue = [](pjednotka u) { Events.push_back({"clear", u->id, 0, 0, {}}); };
    // This recorder also changes the side, so code that runs after the transfer sees the new
    // owner. Nothing else about the unit is updated.
    WorkEventHooks.transferUnitToSide = [](pjednotka capturer, pjednotka u) {
      Events.push_back({"transfer", capturer->id, u->id, 0, {}});
      u->side = capturer->side;
    };
    WorkEventHooks.notifyMcRepairSavedVehicle = [](pjednotka m, pjednotka v) {
      Events.push_back({"mc", m->id, v->id, 0, {}});
    };
    // Counted apart, so these calls do not show up among Events.
    WorkEventHooks.markUnitDataChanged = [] { ++UnitDataChanged; };
    WorkEventHooks.markBuildingRefresh = [] { Events.push_back({"building refresh", 0, 0, 0, {}}); };
    DefineClass(5, 5);   // a noble
    DefineClass(12, 6);  // an apeman
  }

  void TearDown() override {
    ResetWorkEventHooks();
    UnitsWorld::TearDown();
  }

  // The events recorded under one name.
  static std::vector<TEvent> EventsNamed(const std::string& what) {
    std::vector<TEvent> out;
    for (const TEvent& e : Events)
      if (e.what == what) out.push_back(e);
    return out;
  }

  // Exactly one exclamation of the work group (2) was played, in the situation.
  static void ExpectOneWorkExclamation(int32_t situation) {
    const std::vector<TEvent> e = EventsNamed("exclamation");
    // On failure ASSERT_EQ leaves just this helper, which guards e[0] below; the calling test goes
    // on.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a, 2);
    EXPECT_EQ(e[0].c, situation);
  }

  // Follows the Multiplayer flag at the time of the call: a base of 100 gives 1000 with it and
  // 3000 without, so set the flag first.
  static int32_t T(int32_t j) { return kExpBaseThresholds[j] * (Multiplayer ? 10 : 30); }

  // The slots count from 1 to 4. Experience goes back to 0, so that a grant is measured from a
  // known start.
  static void SetSkills(pjednotka p, int basic, int skill) {
    for (int s = 1; s <= 4; ++s) {
      p->person.basicSkill[s] = static_cast<uint8_t>(basic);
      p->person.skill[s] = static_cast<uint8_t>(skill);
      p->person.experience[s] = 0;
      p->person.limit[s] = -1;
    }
  }
};

}  // namespace zk::unitstest
