// The commander table: identifiers, passing units by priority, the scheduler's order, options
// and the unit lists.
#include "engine/commanders/UMcMove.h"
#include "engine/world/TRowArray.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

using McTable_ = CommanderWorld;

// An identifier is its slot number plus a multiple of 256, so identifier % 256 gives the slot.
// Slot 0 starts at 256 because 0 in a unit's mcId stands for no commander. Each reuse of a slot
// adds 256: slot 1 goes from 1 to 257, slot 0 from 256 to 512, so an identifier kept from before a
// kill no longer matches.
TEST_F(McTable_, IdentifiersStartAt256ThenFollowTheSlotsAndAReusedSlotAdds256) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(AllocMcSlot());
    StartMcSlot(ids.back() % 256, kMcCustom, 0);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{256, 1, 2, 3}));
  EXPECT_TRUE(KillMc(1));
  EXPECT_FALSE(KillMc(1));
  EXPECT_FALSE(IsMcAlive(1));
  const int32_t reused = AllocMcSlot();
  StartMcSlot(1, kMcCustom, 0);
  EXPECT_EQ(reused, 257);
  EXPECT_FALSE(IsMcAlive(1));  // the old identifier never comes back to life
  EXPECT_TRUE(KillMc(256));
  EXPECT_EQ(AllocMcSlot(), 512);
  // Identifiers that name no slot of the table.
  for (int32_t id : {0, -256, 128, 384, 2 + 512})
    EXPECT_FALSE(IsMcAlive(id)) << id;
  // Killing and reusing slots 0 and 1 leaves this count at 4, the extent reached by slots 0 to 3.
  EXPECT_EQ(McHighestSlotCount(), 4);
  EXPECT_EQ(SessionRecords.commanders[1].id, 257);
}

TEST_F(McTable_, AFullTableGivesNoIdentifier) {
  // The remainder is needed here as well: the first identifier is 256, which as a slot index would
  // be wrong.
  for (int i = 0; i < kMcSlotCount; ++i) StartMcSlot(AllocMcSlot() % 256, kMcCustom, 0);
  EXPECT_EQ(AllocMcSlot(), -1);
}

TEST_F(McTable_, UnitsPassByPriorityAndReturnToTheirLender) {
  pjednotka u = Walker(5, 5);
  // NewMc returns a slot, while a unit's mcId holds an identifier, so comparisons go through McId.
  const int five = NewMc(kMcCustom, 5, {u->id});
  EXPECT_EQ(u->mcId, McId(five));
  // Equal priority: the unit stays and the newcomer remembers it.
  const int alsoFive = NewMc(kMcCustom, 5, {u->id});
  EXPECT_EQ(u->mcId, McId(five));
  EXPECT_EQ(McTable.slots[alsoFive].remember, (std::vector<int16_t>{static_cast<int16_t>(u->id)}));
  // Higher priority takes it; the lender remembers it.
  const int six = NewMc(kMcCustom, 6, {u->id});
  EXPECT_EQ(u->mcId, McId(six));
  EXPECT_TRUE(McTable.slots[five].units.empty());
  EXPECT_EQ(McTable.slots[five].remember.size(), 1u);
  EXPECT_TRUE(CanMcTakeUnit(McId(six), Walker(6, 6)));
  EXPECT_FALSE(CanMcTakeUnit(McId(five), u));
  // Killing the taker gives it back: between two equal lenders the lower slot wins.
  EXPECT_TRUE(KillMc(McId(six)));
  // Both lenders had priority 5 and remembered the unit. Only the one that gets it back drops its
  // memory; the other keeps its own, which lets the next kill pass the unit on.
  EXPECT_EQ(u->mcId, McId(five));
  EXPECT_TRUE(McTable.slots[five].remember.empty());
  EXPECT_EQ(McTable.slots[alsoFive].remember.size(), 1u);
  EXPECT_TRUE(KillMc(McId(five)));
  EXPECT_EQ(u->mcId, McId(alsoFive));
  EXPECT_TRUE(KillMc(McId(alsoFive)));
  // Nobody is left who remembers the unit, so it ends up free.
  EXPECT_EQ(u->mcId, 0);
}

TEST_F(McTable_, APriorityOfMinus128NeverWinsAUnitBackAndASweepingKindForgetsIt) {
  pjednotka u = Walker(5, 5);
  const int low = NewMc(kMcCustom, -128, {u->id});
  const int high = NewMc(kMcCustom, 1, {u->id});
  EXPECT_EQ(McTable.slots[low].remember.size(), 1u);
  KillMc(McId(high));
  // The low commander did remember the unit, yet with priority -128 it is passed over and the unit
  // becomes free.
  EXPECT_EQ(u->mcId, 0);
  // A defend commander that loses a unit does not remember it.
  const int defend = NewMc(kMcDefend, 0);
  // The unit is put in by hand, so both ends of the link must be set: the commander's list and the
  // unit's mcId.
  McTable.slots[defend].units.push_back(static_cast<int16_t>(u->id));
  u->mcId = McId(defend);
  NewMc(kMcCustom, 3, {u->id});
  EXPECT_TRUE(McTable.slots[defend].units.empty());
  EXPECT_TRUE(McTable.slots[defend].remember.empty());
}

TEST_F(McTable_, RegistriesRunFirstThenHigherPrioritiesAndAmongEqualsTheHigherSlot) {
  std::vector<int> slots;
  const int8_t priorities[] = {2, 5, 5, 0, 5, 0, 0, 5};
  for (int8_t p : priorities) slots.push_back(NewMc(kMcMove, p));
  // Slots 3 and 5 become registries (created after the others, they still run first).
  StartMcSlot(3, kMcRegistry, kMcRegistryPriority);
  StartMcSlot(5, kMcRegistry, kMcRegistryPriority);
  StartMcSlot(6, kMcCustom, 9);  // a custom commander has no step
  // Slots 5 and 3 are the registries, higher slot first. Then come the priority 5 slots 7, 4, 2
  // and 1, and slot 0 with priority 2. Slot 6 is absent in spite of its priority 9.
  EXPECT_EQ(McRunOrder(), (std::vector<int>{5, 3, 7, 4, 2, 1, 0}));
}

TEST_F(McTable_, OptionsTakeAMissingValueAsOneAndIgnoreUnknownOptions) {
  const int slot = NewMc(kMcMove, 0);
  // Each pair is an option number and its value. Option 12 lies beyond the table and changes
  // nothing, while the negative value for option 6 is kept.
  SetMcOptions(slot, {{3, 1}, {12, 5}, {6, -2}});
  const int8_t expected[kMcOptionCount + 1] = {0, 0, 0, 1, 0, 0, -2, 0, 0, 0, 0};
  for (int i = 0; i <= kMcOptionCount; ++i) EXPECT_EQ(McTable.slots[slot].options[i], expected[i]) << i;
  // Values must fit their stored type: 128 is one more than an int8_t holds.
  EXPECT_THROW(SetMcOptions(slot, {{1, 128}}), ERangeError);
  EXPECT_THROW(SetMcUnits(slot, {3, 2001}, false), ERangeError);
  EXPECT_THROW(SetMcBaseBuildList(slot, {{1, 40000}}), ERangeError);
  EXPECT_THROW(SetMcBaseTechList(slot, {256}), ERangeError);
  SetMcBaseBuildList(slot, {{5, 10}});
  // The entry gives two values only; the fields left out read -1, not 0.
  EXPECT_EQ(McTable.slots[slot].build[0].y, -1);
  EXPECT_EQ(McTable.slots[slot].build[0].dir, -1);
}

TEST_F(McTable_, AMoveCommanderKeepsAVacatedPlaceUntilItCompactsBeforeAnAdd) {
  pjednotka a = Walker(3, 3), b = Walker(5, 3), c = Walker(7, 3), d = Walker(9, 3);
  const int slot = NewMc(kMcMove, 1, {a->id, b->id, c->id});
  SetMcMoveWaypoints(slot, {{20, 20}});
  StartMcMove(slot);
  // A recognisable waypoint on the third entry, unit c, shows later whether its state moved along
  // with it.
  McTable.slots[slot].moveStates[2].waypoint = 7;
  EXPECT_TRUE(RemoveMcUnit(slot, b, 0));
  // The vacated place holds 0 so that units and moveStates keep matching by index.
  EXPECT_EQ(McTable.slots[slot].units, (std::vector<int16_t>{static_cast<int16_t>(a->id), 0, static_cast<int16_t>(c->id)}));
  EXPECT_EQ(b->mcId, 0);
  EXPECT_FALSE(RemoveMcUnit(slot, b, 0));
  EXPECT_TRUE(AddUnitToMc(slot, d, 0));
  const TMcRecord& r = McTable.slots[slot];
  EXPECT_EQ(r.units, (std::vector<int16_t>{static_cast<int16_t>(a->id), static_cast<int16_t>(c->id),
                                            static_cast<int16_t>(d->id)}));
  // The states moved with their entries; the newcomer joins at the furthest waypoint.
  EXPECT_EQ(r.moveStates[1].waypoint, 7);
  EXPECT_EQ(r.moveStates[2].waypoint, 7);
  EXPECT_EQ(GetMcUnitList(slot, 0), (std::vector<int32_t>{a->id, c->id, d->id}));
}

TEST_F(McTable_, AFullUnitListRefusesTheNextUnitAndTheLenderKeepsIt) {
  std::vector<int32_t> ids;
  for (int i = 0; i < kMcListCapacity; ++i) ids.push_back(PlaceNew(kKindPerson, 1 + i % 25, 1 + i / 25, 1, 1)->id);
  // Priority 5 beats the lender's 1, so the refusal below can only come from the full list.
  const int full = NewMc(kMcCustom, 5, ids);
  EXPECT_EQ(McTable.slots[full].units.size(), static_cast<size_t>(kMcListCapacity));
  pjednotka extra = Walker(20, 20);
  const int lender = NewMc(kMcCustom, 1, {extra->id});
  EXPECT_EQ(TakeUnitIntoMc(full, extra), -1);
  EXPECT_EQ(extra->mcId, McId(lender));
  EXPECT_EQ(McTable.slots[lender].units.size(), 1u);
}

TEST_F(McTable_, WithCrewsADriverAndItsVehicleJoinButAnEmptyManualVehicleDoesNot) {
  pjednotka v = Vehicle(10, 10);
  pjednotka driver = PlaceNew(kKindPerson, 10, 10, 1, 1);
  // A driver inside is linked both ways, container and driver, and does not stand on the map
  // itself.
  driver->person.container = v;
  driver->placed = false;
  v->vehicle.driver = driver;
  pjednotka empty = Vehicle(20, 10);
  const int slot = NewMc(kMcMove, 0, {driver->id, empty->id}, true);
  // Only the driver was named; the vehicle follows from its container link.
  EXPECT_EQ(McTable.slots[slot].units,
            (std::vector<int16_t>{static_cast<int16_t>(driver->id), static_cast<int16_t>(v->id)}));
  EXPECT_EQ(empty->mcId, 0);
}

TEST_F(McTable_, ASweepClaimsItsUnitsAfreshEachStepAndReturnsTheRest) {
  pjednotka kept = Walker(5, 5), dropped = Walker(7, 5), lent = Walker(9, 5);
  const int lender = NewMc(kMcCustom, 1, {lent->id});
  const int defend = NewMc(kMcDefend, 4);
  const int32_t id = McId(defend);
  // McClaimUnit takes no commander: it works for the slot that the sweep has set as running, so
  // claims belong between begin and end.
  McBeginUnitSweep(defend);
  for (pjednotka u : {kept, dropped, lent}) McClaimUnit(u);
  McEndUnitSweep(defend);
  EXPECT_TRUE(SawEvent(33, {id, lent->id}));
  EXPECT_EQ(lent->mcId, id);
  EXPECT_EQ(McTable.slots[lender].remember.size(), 1u);
  // The next step claims only one: the others go back, the lent one to its lender.
  McEventLog().clear();
  McBeginUnitSweep(defend);
  EXPECT_EQ(McTable.runningSlot, defend);
  McClaimUnit(kept);
  McEndUnitSweep(defend);
  EXPECT_EQ(McTable.runningSlot, -1);
  EXPECT_EQ(McTable.slots[defend].units, (std::vector<int16_t>{static_cast<int16_t>(kept->id)}));
  // Event 34 reports each unit let go, as event 33 reports one gained, with the commander's
  // identifier first.
  EXPECT_EQ(McEventLog(), (std::vector<TMcEventRecord>{{34, {id, dropped->id}}, {34, {id, lent->id}}}));
  EXPECT_EQ(dropped->mcId, 0);
  EXPECT_EQ(lent->mcId, McId(lender));
  EXPECT_FALSE(SawEvent(33, {id, kept->id}));  // claiming a unit it holds raises nothing
}

}  // namespace
}  // namespace zk::mctest
