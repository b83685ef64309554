/*
 * Writes the units and crates of the world as one section of keyword lines and reads them back.
 * Each unit is a definition, holding what its creation needs, then a game state whose values
 * overwrite the freshly created record. Reading creates the unit at the end of its definition;
 * when creation is refused, the game state is still read with a null unit, so the stream stays in
 * step. References to other units are read as identifiers and become pointers only after the whole
 * file is read, while link holders wait in PendingLinkHolders. RebuildUnitsAfterLoad comes after
 * that, because it follows those pointers to check kinds, occupy hexes and recompute statistics.
 */
#include "engine/session/SMapUnitSection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/SaveStream.h"
#include "engine/foundation/URandom.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/world/GameInit.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

namespace map_unit_section {

constexpr int32_t kMaxLinkHexes = 31;  // the most a file may give; a record keeps entries 0 to 30

// Units that hold a link, with the identifier of its requester (0: a link without requester),
// joined to the requesters' records once every unit is read.
std::vector<std::pair<pjednotka, int32_t>> PendingLinkHolders;
// A building holds as many people as its record has places for.
constexpr int32_t kMaxOccupants = static_cast<int32_t>(sizeof(TBuildingTail::inside) / sizeof(pjednotka));
// These are slots 1 to 9 of a vehicle's parts. Slot 0 is not among them: the reader fills it from
// SPECS.
constexpr int32_t kRemoteSlots = 9;

// Writes a keyword with plain integers and ends the text line. Strings and most flags have writers
// of their own and are written step by step; a flag that does pass through here, such as selected,
// must be read back as an integer and not with LoadReadBool.
void Line(int keyword, std::initializer_list<int32_t> values) {
  SaveWriteKeyword(keyword);
  for (int32_t v : values) SaveWriteInt(v);
  SaveNewLine();
}

// Table units are numbered from 1, so 0 is free to mean "no unit".
int32_t IdOf(const tclovek* u) { return u ? u->id : 0; }

// Everything that is not a person, vehicle or building becomes a crate here, so the kind must be
// checked beforehand, as WriteUnitsSection does.
int KindKeyword(uint8_t kind) {
  switch (kind) {
    case kKindPerson: return kw::HUMAN;
    case kKindVehicle: return kw::VEHICLE;
    case kKindBuilding: return kw::BUILDING;
    default: return kw::CRATE;
  }
}

// ---- writing ---------------------------------------------------------------------------------

void WriteDefinition(const tclovek& u) {
  // Only what the creation functions take belongs in this block. Values that change in play go
  // into the game state, which is read after the unit exists.
  SaveWriteKeywordLine(kw::DEFINITION);
  SaveIndent();
  if (u.ident[0]) {
    SaveWriteKeyword(kw::IDENT);
    WriteMapStr(u.ident);
    SaveNewLine();
  }
  // A unit in action 59 is written as unplaced even when its record says placed, so that it is
  // created with place off. The reader sets placed again when it meets action 59 in the game
  // state.
  if (!u.placed || u.action == 59) SaveWriteKeywordLine(kw::UNPLACED);
  if (u.deadUnit) SaveWriteKeywordLine(kw::DEADUNIT);
  Line(kw::POS, {u.x, u.y, u.dir});
  Line(kw::SIDE, {u.side});
  Line(kw::NATION, {u.nation});
  Line(kw::HP, {u.lives});
  // The kind was already given before the definition. The reader passes over this second word
  // without comparing the two.
  SaveWriteKeywordLine(KindKeyword(u.kind));
  SaveIndent();
  if (u.kind == kKindPerson) {
    const TPersonTail& h = u.person;
    SaveWriteKeyword(kw::NAME);
    WriteMapStr(h.name);
    SaveNewLine();
    Line(kw::SEX, {h.sex});
    // The record counts these from 1, the creation block from 0: attr[1] here comes back through
    // attr[0] there.
    Line(kw::ATTR, {h.attr[1], h.attr[2]});
    Line(kw::CLASS, {h.class_});
    if (h.importance > 0) Line(kw::IMPORTANCE, {h.importance});
    if (h.portraitMode == 1) {
      SaveWriteKeyword(kw::GALERY);
      WriteMapStr(h.gallery);
      SaveWriteInt(h.face);
    }
    if (h.lastMission != 0) Line(kw::LAST_MISSION, {h.lastMission});
    Line(kw::BSKILLS, {h.basicSkill[1], h.basicSkill[2], h.basicSkill[3], h.basicSkill[4]});
    Line(kw::EXPERIENCES, {h.experience[1], h.experience[2], h.experience[3], h.experience[4]});
    Line(kw::COLORS, {h.colors[0], h.colors[1]});
    SaveWriteKeyword(kw::COLOR_CODE);
    WriteMapStr(h.colorCode);
    SaveNewLine();
    Line(kw::FACE, {h.face});
    if (h.aggressivity != 0) Line(kw::AGGRESSIVITY, {h.aggressivity});
    SaveWriteKeyword(kw::SPEAKER);
    // The speaker travels as a string of one character, with '@' for none, since a zero character
    // would not make a usable word in the text form.
    WriteMapStr(std::string(1, h.speaker ? h.speaker : '@'));
    SaveNewLine();
    if (h.voice != 0) Line(kw::VOICE, {h.voice});
    if (h.crawl) SaveWriteKeywordLine(kw::CRAWL);
    Line(kw::RANDOM_SEED, {h.randomSeed});
  } else if (u.kind == kKindVehicle) {
    const TVehicleTail& v = u.vehicle;
    // CHASSIS and COMBINATION share one text line; the line end comes from the call of Line.
    SaveWriteKeyword(kw::CHASSIS);
    SaveWriteInt(v.chassis);
    Line(kw::COMBINATION, {v.engine, v.control, v.weapon});
  } else if (u.kind == kKindBuilding) {
    const TBuildingTail& b = u.building;
    WriteBuildingDefinition(b.btype, b.level, b.base, b.labKind1, b.labKind2);
  } else {
    // The time until a pending crate arrives is written relative to the current tick.
    SaveWriteKeyword(kw::SIZE);
    // For a crate animState2 is the amount: the reader hands this number to the creation block as
    // such.
    SaveWriteInt(u.animState2);
    // A crate due at tick 5000 and saved at tick 4700 gives 300; one already overdue gives 0, and
    // a negative state stays -1 for "none pending". A crate's game state holds no ANIM_STATES, so
    // this is the one place where the arrival is kept.
    SaveWriteInt(u.animState3 < 0 ? -1 : std::max(0, u.animState3 - MapValues.tick));
    Line(kw::CRATE_TYPE, {u.crateType});
  }
  SaveUnindent();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_DEFINITION);
}

void WriteTasks(const tclovek& u) {
  // An empty queue writes no block at all, so the reader never appends a task for it.
  if (!u.tasks) return;
  SaveWriteKeywordLine(kw::TASKS);
  SaveIndent();
  for (const TTaskNode* t = u.tasks; t; t = t->next) {
    SaveWriteKeyword(kw::TASK);
    // The code is written as a string of one character and read with LoadReadChar, so a code must
    // fit in one byte.
    WriteMapStr(std::string(1, static_cast<char>(t->code)));
    SaveWriteInt(t->x);
    SaveWriteInt(t->y);
    SaveWriteInt(IdOf(t->target));
    SaveNewLine();
    // PARAMS and PATROL carry no task number: the reader applies them to the TASK read last, so
    // they must follow their own task.
    if (t->param1 != 0 || t->param2 != 0) Line(kw::PARAMS, {t->param1, t->param2});
    Line(kw::PATROL, {t->repeat});
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_TASKS);
}

void WritePersonPart(const tclovek& u) {
  const TPersonTail& h = u.person;
  // limit[1] speaks for all four: when it is negative, none of the limits is written and the
  // loaded person keeps those from its creation.
  if (h.limit[1] >= 0) Line(kw::LIMITS, {h.limit[1], h.limit[2], h.limit[3], h.limit[4]});
  if (h.container) Line(kw::INSIDE, {h.container->id});
  SaveWriteKeyword(kw::ANIM_LEGS);
  SaveWriteBool(h.animLegs);
  SaveNewLine();
  if (h.taskDelay != 0) Line(kw::TASKDELAY, {h.taskDelay});
  if (h.remoteCount != 0) Line(kw::REMOTECOUNT, {h.remoteCount});
  if (h.tamer) Line(kw::TAMER, {h.tamer->id});
  if (h.activeAttack != 0) Line(kw::ACTIVE_ATTACK, {h.activeAttack});
  // Only people whose class type is 6 write these four values, though the reader accepts them for
  // any person.
  if (GetHumanClassType(&u) == 6)
    Line(kw::APEMAN_PARAMS, {h.comfortLevel, h.fearLevel, h.tameMeter, h.wildState});
  if (h.charge != 0) Line(kw::CHARGE, {h.charge});
  // An amount is kept even without its kind: a change of profession clears only the kind, and
  // what reads the amount (the skirmish commander's choice of workers) must see it after a load.
  if (h.cargoKind > 0 || h.cargoAmount != 0) Line(kw::CARGO, {h.cargoKind, h.cargoAmount});
  // Trailing zeros are cut off and the count says how many values follow. With otherA 0, otherFlag
  // 0, otherC 7 and otherD 0 the last non-zero value is the third, so the line holds 3 and then 0,
  // 0, 7. The zeros in front must stay, because a value is known only by its position.
  const int32_t other[4] = {h.otherA, h.otherFlag, h.otherC, h.otherD};
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if (other[i] != 0) n = i + 1;
  if (n > 0) {
    SaveWriteKeyword(kw::OTHER);
    SaveWriteInt(n);
    for (int i = 0; i < n; ++i) SaveWriteInt(other[i]);
    SaveNewLine();
  }
}

void WriteVehiclePart(const tclovek& u) {
  const TVehicleTail& v = u.vehicle;
  // A vehicle with engine 3 gets no fuel line and keeps after loading whatever its creation set.
  if (v.engine != 3) {
    SaveWriteKeyword(kw::NEW_FUEL);
    SaveWriteInt(v.fuel);
    SaveWriteBool(v.outOfFuel);
    SaveNewLine();
  }
  // The tick itself is not saved, only whether it lies more than 100 ticks ahead. At tick 1000 a
  // driverTick of 1101 counts as waiting and 1100 does not; the reader turns the flag into the
  // current tick plus 100.
  const bool waiting = v.driverTick > MapValues.tick + 100;
  if (v.driver || waiting) {
    SaveWriteKeyword(kw::IS_DRIVER);
    SaveWriteInt(IdOf(v.driver));
    SaveWriteBool(waiting);
    SaveNewLine();
  }
  if (v.remoteDriver) Line(kw::IS_REMOTE_DRIVER, {v.remoteDriver->id});
  Line(kw::WEAPON_DEST_DIR, {v.weaponDestDir});
  const TSmokeRing& smoke = v.smoke;
  if (smoke.longestGap != 0) Line(kw::SMOKE_INTENSITY, {smoke.shortestGap, smoke.longestGap, smoke.greatestAge});
  // The ring has 15 slots and is empty when head equals tail, so it holds 14 puffs at most.
  // Indices outside the ring write nothing, since the walk below would otherwise index past the
  // puffs or never meet its end.
  if (smoke.head != smoke.tail && smoke.head < 15 && smoke.tail < 15) {
    SaveWriteKeyword(kw::SMOKE_ELEMENTS);
    // Adding 15 keeps the difference positive when the ring wraps: head 13 and tail 2 give (2 - 13
    // + 15) % 15 = 4, which are slots 13, 14, 0 and 1.
    SaveWriteInt((smoke.tail - smoke.head + 15) % 15);
    for (int i = smoke.head; i != smoke.tail; i = (i + 1) % 15) {
      const TSmokePuff& p = smoke.puffs[i];
      SaveWriteInt(p.age);
      // A puff without a positive age has nothing but its age in the file. The reader makes the
      // same test, and both must agree or every later number is misread.
      if (p.age <= 0) continue;
      for (int32_t x : {int32_t(p.size), p.x, p.y, int32_t(p.stepX), int32_t(p.stepY)}) SaveWriteInt(x);
    }
    SaveNewLine();
  }
  SaveWriteKeyword(kw::ANIM);
  SaveWriteInt(v.animFrame);
  SaveWriteBool(v.animOn);
  SaveNewLine();
  // Signed bytes go out as 0 to 255 and are cast back when read: -3 is written as 253 and returns
  // as -3.
  Line(kw::LEAN, {static_cast<uint8_t>(v.lean[0]), static_cast<uint8_t>(v.lean[1]), static_cast<uint8_t>(v.lean[2])});
  // Each material present has its own line. The total in cargo[0] is not written, because the
  // reader adds it up again.
  for (int m = 1; m <= 4; ++m)
    if (v.cargo[m] > 0) Line(kw::CARGO, {m, v.cargo[m]});
  // All nine slots are written, with 0 for an empty one, so that each part returns to the same
  // slot.
  if (v.control == 2) {
    SaveWriteKeyword(kw::COPY);
    SaveWriteInt(kRemoteSlots);
    for (int i = 1; i <= kRemoteSlots; ++i) SaveWriteInt(IdOf(v.parts[i]));
    SaveNewLine();
  }
  // TREE is the keyword for taskFlag; its presence alone means true.
  if (v.taskFlag) SaveWriteKeywordLine(kw::TREE);
}

void WriteBuildingPart(const tclovek& u) {
  const TBuildingTail& b = u.building;
  if (b.mason) Line(kw::IS_MASON, {b.mason->id});
  // The count is held to the places in the record, so the loop stays inside the array and the
  // reader, which refuses a larger count, can take the line.
  const int n = std::min<int>(b.insideCount, kMaxOccupants);
  if (n > 0) {
    SaveWriteKeyword(kw::IS_INSIDE);
    SaveWriteInt(n);
    for (int i = 0; i < n; ++i) SaveWriteInt(IdOf(b.inside[i]));
    SaveNewLine();
  }
  if (b.turretWeapon != 0) Line(kw::TURRET_WEAPON, {b.turretWeapon});
  if (b.advantage[0]) {
    SaveWriteKeyword(kw::ADVANTAGE);
    WriteMapStr(b.advantage);
    SaveNewLine();
  }
  const int32_t kind = GetBuildingKind(b.btype);
  const int32_t a = u.action;
  // The four construct values are written only for kinds 2 and 3 in one of these four actions;
  // otherwise they stay as creation leaves them.
  if ((kind == 2 || kind == 3) && (a == 23 || a == 24 || a == 29 || a == 30))
    Line(kw::CONSTRUCT, {b.construct[0], b.construct[1], b.construct[2], b.construct[3]});
  if (kind >= 6 && kind <= 8) Line(kw::RESEARCH, {b.research});
  if (kind == 34) Line(kw::TELEPORT_EXIT, {b.teleportX, b.teleportY});
  if (a == 29) Line(kw::SUSPEND, {b.suspend});
  // Kind 5 is spelled as two keywords, CANS and then OIL. The order matters: the reader makes 5
  // from an OIL that follows CANS, whereas CANS after OIL would end as kind 1.
  if (u.transport) {
    if (b.transportKind == 1 || b.transportKind == 5) SaveWriteKeywordLine(kw::CANS);
    if (b.transportKind == 2 || b.transportKind == 5) SaveWriteKeywordLine(kw::OIL);
    if (b.transportKind == 3) SaveWriteKeywordLine(kw::SIBERIUM);
  }
  if (kind == 2 || kind == 3 || kind == 32 || kind == 33)
    Line(kw::USER_INTERFACE, {b.ui[0], b.ui[1], b.ui[2], b.ui[3]});
  // The line is also needed when dismantle is 0 but the building has fewer lives than
  // livesAtStart, since that value is written nowhere else. The leading true is fixed: the reader
  // raises an error on false.
  if (b.dismantle != 0 || u.lives < b.livesAtStart) {
    SaveWriteKeyword(kw::DISMANTLE);
    SaveWriteBool(true);
    SaveWriteInt(b.dismantle);
    SaveWriteInt(b.livesAtStart);
    SaveNewLine();
  }
}

void WriteGameState(const tclovek& u) {
  SaveWriteKeywordLine(kw::GAME_STATE);
  // The 2 is the number of values that follow and the reader insists on it. The offsets are signed
  // bytes written as 0 to 255, so -1 appears as 255.
  if (u.dropDX != 0 || u.dropDY != 0)
    Line(kw::CRATERS, {2, static_cast<uint8_t>(u.dropDX), static_cast<uint8_t>(u.dropDY)});
  // A crate's game state ends here. Its remaining values are in the definition, and the reader
  // needs no kind keyword for it.
  if (u.kind == kKindCrate) {
    if (u.pool != 0) Line(kw::POOL, {u.pool});
    SaveWriteKeywordLine(kw::END_OF_GAME_STATE);
    return;
  }
  SaveIndent();
  SaveWriteKeyword(kw::ACTION);
  SaveWriteInt(u.action);
  SaveWriteBool(u.actionFlag);
  SaveWriteInt(u.actionX);
  SaveWriteInt(u.actionY);
  SaveNewLine();
  // Only these five actions have their parameters saved; for others the reader leaves the three
  // fields untouched.
  if (u.action == 18 || u.action == 45 || u.action == 46 || u.action == 54 || u.action == 55)
    Line(kw::ACTION_PARAMS, {u.actionDir, u.actionTotal, u.actionDone});
  if (u.actionTarget) Line(kw::ACTION_PARAMS2, {u.actionTarget->id});
  // The identifiers and numbers of a block are read strictly by position, so a value added to a
  // line here must be added at the same place in ReadUnitGameState.
  SaveWriteKeyword(kw::MOVE);
  for (int32_t v : {u.moveX, u.moveY, int32_t{u.moveDir}, int32_t{u.stepDir}}) SaveWriteInt(v);
  SaveWriteBool(u.moveFlag);
  SaveNewLine();
  SaveWriteKeyword(kw::UNITMODE);
  SaveWriteBool(u.unitMode);
  SaveWriteInt(u.modeX);
  SaveWriteInt(u.modeY);
  SaveNewLine();
  Line(kw::STATE, {u.state, u.nervousness});
  Line(kw::WEAPON_LOADING, {u.weaponLoad, u.weaponLoad2});
  SaveWriteKeyword(kw::ATTACK);
  SaveWriteInt(u.attackMode);
  // The phase is a signed byte written unsigned: -1 goes out as 255 and the cast in the reader
  // restores it.
  SaveWriteInt(static_cast<uint8_t>(u.firePhase));
  SaveWriteBool(u.attackFlag);
  SaveWriteInt(u.fireCooldown);
  SaveNewLine();
  if (u.noStop != 0) Line(kw::NOSTOP, {u.noStop});
  WriteTasks(u);
  SaveWriteKeyword(kw::PLAN);
  SaveWriteInt(u.plan);
  SaveWriteBool(u.planActive);
  SaveNewLine();
  if (u.rememberedX != 0 || u.rememberedY != 0) Line(kw::REMEMBER, {u.rememberedX, u.rememberedY});
  // Only a link the unit requested itself, and that somebody still holds, is saved here. Holders
  // write SERVE_FOR instead.
  if (const auto* own = static_cast<const TUnitLink*>(u.request);
      own && own->requester == &u && own->references > 0) {
    SaveWriteKeyword(kw::REQUEST);
    // The count is the index of the last entry, not the number of entries: a count of 2 is
    // followed by three pairs, entries 0 to 2.
    SaveWriteInt(own->count);
    for (int i = 0; i <= own->count; ++i) {
      SaveWriteInt(own->hexes[i][0]);
      SaveWriteInt(own->hexes[i][1]);
    }
    SaveNewLine();
  }
  // A 0 here means a held link without requester, which is not the same as a missing line: the
  // reader then makes a new record for the holder.
  if (const TUnitLink* held = HeldLink(&u)) Line(kw::SERVE_FOR, {IdOf(held->requester)});
  if (u.transport) Line(kw::TRANSPORT, {u.transport->id});
  Line(kw::ANIM_STATES, {u.animState1, u.animState2, u.animState3, u.animState4});
  // No line end is written after the mark, so in the text form DYING follows on the same line.
  SaveWriteKeyword(kw::MASHA_FLAG);
  SaveWriteInt(u.mark);
  Line(kw::DYING, {u.dying});
  Line(kw::SELECTION, {u.selected, u.selGroup, u.selA, u.selB});
  Line(kw::DRAW, {u.drawX, u.drawY, u.drawZ});
  Line(kw::FROM_TO_POS, {u.fromX, u.fromY, u.fromDir, u.toX, u.toY, u.toDir});
  Line(kw::FROM_TO_XY, {u.fromToXY[0], u.fromToXY[1], u.fromToXY[2], u.fromToXY[3]});
  Line(kw::LAST_ACTION, {u.lastAction});
  if (u.mcId != 0) Line(kw::MC_COMMANDS, {u.mcId});
  if (u.pool != 0) Line(kw::POOL, {u.pool});
  if (u.expireStop != 0) Line(kw::EXPIRE_STOPS_TO_ATTACK, {u.expireStop});
  // With both values at -1 there is no hit to keep and the line is left out. The 3 tells the
  // reader that the time follows; a side of -1 is written as 255 and cast back.
  if (u.hitBy != -1 || u.hitBySide != -1) Line(kw::HIT, {3, u.hitBy, static_cast<uint8_t>(u.hitBySide), u.hitTime});
  if (u.sortNum != 0) Line(kw::SORTNUM, {u.sortNum});
  if (u.deadUnit) SaveWriteKeywordLine(kw::DEADUNIT);
  // One entry other than -1 is enough to write the whole row, because the reader takes nine values
  // and knows them by position.
  if (std::any_of(std::begin(u.unsuitable), std::end(u.unsuitable), [](int16_t v) { return v != -1; })) {
    SaveWriteKeyword(kw::UNSUITABLE);
    for (int16_t v : u.unsuitable) SaveWriteInt(v);
    SaveNewLine();
  }
  SaveWriteKeywordLine(KindKeyword(u.kind));
  SaveIndent();
  if (u.kind == kKindPerson) WritePersonPart(u);
  if (u.kind == kKindVehicle) WriteVehiclePart(u);
  if (u.kind == kKindBuilding) WriteBuildingPart(u);
  SaveUnindent();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_GAME_STATE);
}

}  // namespace map_unit_section

using namespace map_unit_section;

// Writes type, level and base on one text line, with PARAMS added when at least one of the
// laboratory kinds is set. Both are then written, so a zero first kind still holds its place.
void WriteBuildingDefinition(int32_t type, int32_t level, int32_t base, int32_t labKind1, int32_t labKind2) {
  SaveWriteKeyword(kw::TYPE);
  SaveWriteInt(type);
  SaveWriteKeyword(kw::LEVEL);
  SaveWriteInt(level);
  SaveWriteKeyword(kw::BASE);
  SaveWriteInt(base);
  if (labKind1 || labKind2) {
    SaveWriteKeyword(kw::PARAMS);
    SaveWriteInt(labKind1);
    SaveWriteInt(labKind2);
  }
  SaveNewLine();
}

// The order is fixed: the reader takes the kind first and then raises an error unless the
// definition, and after it the game state, comes next.
void WriteUnit(const tclovek& u) {
  SaveWriteKeywordLine(KindKeyword(u.kind));
  WriteDefinition(u);
  WriteGameState(u);
}

// Writes the table's units in the order of their identifiers and then the crates, which are
// reached through CrateList. Null slots and records of another kind are passed over without a
// trace in the file.
void WriteUnitsSection() {
  SaveWriteKeywordLine(kw::NEW_UNITS);
  SaveIndent();
  const auto write = [](const tclovek* u) {
    if (!u || u->kind < kKindPerson || u->kind > kKindCrate) return;
    SaveWriteKeyword(kw::UNIT);
    SaveWriteInt(u->id);
    SaveNewLine();
    SaveIndent();
    WriteUnit(*u);
    SaveUnindent();
  };
  for (int id = 1; id <= kMaxUnits; ++id) write(UnitTable[id]);
  // Crates are written oldest first: each crate read goes to the head of the list again.
  std::vector<const tclovek*> crates;
  // The list runs from the newest crate to the oldest, so it is collected first and then walked
  // backwards.
  for (const TCrateNode* c = CrateList; c; c = c->next) crates.push_back(c->unit);
  for (auto it = crates.rbegin(); it != crates.rend(); ++it) write(*it);
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_NEW_UNITS);
}

// ---- reading ---------------------------------------------------------------------------------

namespace map_unit_section {

// Gathers the words of a definition until its end, when the unit can be created. The blocks of all
// four kinds stand side by side, because a word is stored without regard to the unit's kind; only
// the block of the actual kind is used, after the common head has been copied into it.
struct TUnitDefinition {
  TCreationBlock head;
  thumancreate person;
  TVehicleCreate vehicle;
  TBuildingCreate building;
  TCrateCreate crate;
  bool dead = false;
  uint8_t voice = 0;
  // -1 means the crate is already there, the same value the writer gives for one with no arrival
  // pending.
  int32_t crateTicks = -1;
  // A person's colours and colour code as written: the portraits make them again in the game; a
  // reader without them (the map tool) keeps these.
  bool hasColours = false;
  int32_t colours[2] = {};
  std::string colourCode;
};

// Keeps the low eight bits and refuses nothing: 300 becomes 44. Where a wrong value would index a
// table, ReadBoundedInt is the one to use.
uint8_t ReadU8() { return static_cast<uint8_t>(LoadReadInt()); }
int16_t ReadI16() { return static_cast<int16_t>(LoadReadInt()); }

// For places where just one keyword is allowed; anything else ends the load with an error that
// names the expected word.
void ExpectKeyword(int keyword) {
  const int k = ReadSectionKeyword();
  if (k != keyword) RaiseKeywordExpected(KeywordText(keyword));
}

// A reference into a unit that is being read past: read and dropped.
void ReadRefInto(pjednotka* place) {
  if (place)
    ReadUnitRef(place);
  else
    LoadReadInt();
}

// Copies the common head into the block of the unit's kind, runs that kind's creation test and
// creates the unit. A null result is no load error: the caller reports the unit as skipped and
// reading goes on.
pjednotka CreateFromDefinition(TUnitDefinition& d, uint8_t kind, int32_t id) {
  d.head.id = static_cast<int16_t>(id);
  const bool placed = d.head.place;
  switch (kind) {
    case kKindPerson: {
      static_cast<TCreationBlock&>(d.person) = d.head;
      // The person may be inside a unit, and its container is still only an identifier later in
      // the file. It is therefore created off the map, whatever the file says, and gets its wanted
      // placed flag below.
      d.person.place = false;
      if (!CanCreateHuman(d.person)) return nullptr;
      const int32_t lastMission = d.person.lastMission;
      pjednotka p = CreateHuman(d.person, d.dead);
      // A saved game's person keeps the last mission it was saved with (0 when the file names
      // none); a mission's map gives its people the current mission.
      if (p && MapReadKeepsExplored) p->person.lastMission = static_cast<uint8_t>(lastMission);
      // Its experience is the file's too: creation holds a skill of level 10 at the level's
      // threshold, where the running game kept what was gained beyond it.
      if (p && MapReadKeepsExplored && d.person.isExperience)
        for (int i = 1; i <= 4; ++i) p->person.experience[i] = d.person.skillOrExperience[i - 1];
      // The file's colours are used only where no portrait hook will make them.
      if (p && d.hasColours && !CreationHooks.portraitColours) {
        std::copy(std::begin(d.colours), std::end(d.colours), p->person.colors);
        SetShortString(p->person.colorCode, d.colourCode.substr(0, 8).c_str());
        // The digit is derived from the first character of the code: a code that starts with '3'
        // gives 3, while one that starts with a letter, or an empty one, gives 0.
        const char c = d.colourCode.empty() ? 0 : d.colourCode[0];
        p->person.colorDigit = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : 0;
      }
      if (p) {
        // People are put on the map after loading (only on a hex of the map, unless they are
        // inside a unit: see RebuildUnitsAfterLoad).
        p->placed = placed;
        // A voice of 0 means the file named none, and the voice from creation stays.
        if (d.voice != 0) p->person.voice = d.voice;
      }
      return p;
    }
    case kKindVehicle:
      static_cast<TCreationBlock&>(d.vehicle) = d.head;
      // A starting amount only: the NEW_FUEL or FUEL line of the game state replaces it.
      d.vehicle.fuel = 80;
      return CanCreateVehicle(d.vehicle) ? CreateVehicle(d.vehicle) : nullptr;
    case kKindBuilding: {
      static_cast<TCreationBlock&>(d.building) = d.head;
      // Two building types of older rule sets were merged into their neighbours.
      if (GetBuildingKind(d.building.type) == 22) {
        // The numbers are changed only while the current rules give the type kind 22, so a rule
        // set that uses 13 or 46 for another kind is not affected.
        if (d.building.type == 13) d.building.type = 11;
        if (d.building.type == 46) d.building.type = 44;
      }
      int32_t code = 0;
      return CanCreateBuilding(d.building, false, code, false) ? CreateBuilding(d.building) : nullptr;
    }
    default: {
      static_cast<TCreationBlock&>(d.crate) = d.head;
      // Crates keep a negative identifier from the file; any other number becomes -1.
      d.crate.id = static_cast<int16_t>(id < 0 ? id : -1);
      // With -1 or 0 ticks left the crate simply lies there. With 30 it falls, and with 300 it
      // falls and is delayed as well. A delayed crate skips the creation test.
      const bool pending = d.crateTicks >= 60;
      d.crate.fall = d.crateTicks > 0;
      d.crate.delayed = pending;
      if (!pending && !CanCreateCrate(d.crate)) return nullptr;
      pjednotka c = CreateCrate(d.crate);
      // The file holds a remaining time and the record an absolute tick, so the map's tick must be
      // known before the units are read: 300 left at tick 4700 gives 5000.
      if (c && d.crateTicks > 0) c->animState3 = MapValues.tick + d.crateTicks;
      // A crate hit before the save keeps the lives its top layer had left (at most a layer's).
      if (c && d.head.lives > 0) c->lives = std::min<int32_t>(d.head.lives, c->maxLives);
      return c;
    }
  }
}

// Reads words in any order until the definition ends, and a repeated word replaces the earlier
// value. The unit is created only then, because creation needs the whole definition at once.
pjednotka ReadUnitDefinition(int32_t id, uint8_t kind) {
  ExpectKeyword(kw::DEFINITION);
  TUnitDefinition d;
  // A unit is placed unless UNPLACED says otherwise.
  d.head.place = true;
  d.person.speaker = '@';
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_DEFINITION: {
        pjednotka u = CreateFromDefinition(d, kind, id);
        if (!u)
          ReportMapSkip("unit " + std::to_string(id) + " at " + std::to_string(d.head.x) + "," + std::to_string(d.head.y) +
                        " not created: its creation test failed");
        return u;
      }
      case kw::IDENT: SetShortString(d.head.ident, LoadReadStr().c_str()); break;
      case kw::UNPLACED: d.head.place = false; break;
      case kw::DEADUNIT: d.dead = true; break;
      case kw::POS: {
        d.head.x = LoadReadInt();
        d.head.y = LoadReadInt();
        const int32_t dir = LoadReadInt();
        // A direction outside 0 to 5 is not an error here; the unit faces 0 instead.
        d.head.dir = static_cast<uint8_t>(dir >= 0 && dir <= 5 ? dir : 0);
        break;
      }
      case kw::SIDE: d.head.side = static_cast<uint8_t>(ReadBoundedInt(0, 8)); break;
      case kw::NATION: d.head.nation = static_cast<uint8_t>(ReadBoundedInt(0, kLastNation)); break;
      case kw::HP: d.head.lives = ReadBoundedInt(0, kLivesFull); break;
      case kw::HUMAN:
      case kw::VEHICLE:
      case kw::BUILDING:
      case kw::CRATE: break;
      // Inside a definition STATE has one number, which is dropped. In the game state the same
      // keyword has two, and they are kept.
      case kw::STATE: LoadReadInt(); break;
      case kw::NAME: d.person.name = LoadReadStr(); break;
      case kw::SEX: d.person.sex = ReadU8(); break;
      case kw::ATTR:
        d.person.attr[0] = LoadReadInt();
        d.person.attr[1] = LoadReadInt();
        break;
      case kw::CLASS: d.person.class_ = ReadU8(); break;
      case kw::IMPORTANCE: d.person.importance = ReadU8(); break;
      case kw::GALERY:
        d.person.portraitMode = 1;
        d.person.gallery = LoadReadStr();
        d.person.face = LoadReadInt();
        break;
      case kw::LAST_MISSION: d.person.lastMission = LoadReadInt(); break;
      // The next three keywords share their arrays. isExperience says whether skillOrExperience
      // holds experience points or levels, and the keyword read last decides.
      case kw::BSKILLS:
        for (int32_t& v : d.person.basicSkill) v = ReadBoundedInt(0, 255);
        d.person.isExperience = true;
        break;
      case kw::EXPERIENCES:
        for (int32_t& v : d.person.skillOrExperience) v = LoadReadInt();
        d.person.isExperience = true;
        break;
      // This form gives levels. It also clears the basic skills, so values from an earlier BSKILLS
      // line do not survive it.
      case kw::SKILLS:
        for (int32_t& v : d.person.skillOrExperience) v = ReadBoundedInt(0, 255);
        for (int32_t& v : d.person.basicSkill) v = 0;
        d.person.isExperience = false;
        break;
      case kw::COLORS:
        d.colours[0] = LoadReadInt();
        d.colours[1] = LoadReadInt();
        d.hasColours = true;
        break;
      case kw::COLOR_CODE: d.colourCode = LoadReadStr(); break;
      // The number is read only to get past it. The face of a gallery portrait comes from GALERY.
      case kw::FACE: LoadReadInt(); break;
      case kw::AGGRESSIVITY: d.person.aggressivity = LoadReadInt(); break;
      case kw::SPEAKER: {
        const std::string s = LoadReadStr();
        d.person.speaker = s.empty() ? '@' : s[0];
        break;
      }
      case kw::VOICE: d.voice = ReadU8(); break;
      case kw::CRAWL: d.person.crawl = true; break;
      case kw::RANDOM_SEED: d.person.randomSeed = LoadReadInt(); break;
      case kw::CHASSIS: d.vehicle.chassis = ReadBoundedInt(0, 255); break;
      case kw::COMBINATION:
        d.vehicle.engine = ReadBoundedInt(0, 255);
        d.vehicle.control = ReadBoundedInt(0, 255);
        d.vehicle.weapon = ReadBoundedInt(0, 255);
        break;
      case kw::TYPE: d.building.type = ReadBoundedInt(0, 255); break;
      case kw::LEVEL: d.building.level = ReadU8(); break;
      case kw::BASE: d.building.base = static_cast<int16_t>(ReadBoundedInt(0, kMaxBases)); break;
      case kw::PARAMS:
        d.building.labKind1 = ReadU8();
        d.building.labKind2 = ReadU8();
        break;
      case kw::SIZE:
        d.crate.amount = LoadReadInt();
        d.crateTicks = LoadReadInt();
        break;
      case kw::CRATE_TYPE: d.crate.crateType = ReadU8(); break;
      // An unknown word cannot be skipped, since nothing tells how many values belong to it.
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// The game-state block; u is null while a unit that could not be created is read past.
void ReadUnitGameState(pjednotka u) {
  // Fills the record of a created unit. Each case first reads all its values and only then asks
  // whether there is a unit, or one of the right kind, to store them in. That order keeps the
  // stream in step when the values are dropped.
  ExpectKeyword(kw::GAME_STATE);
  // A missing unit gets kind 0, so the three flags below are all false and also guard against the
  // null pointer in the cases for one kind.
  const uint8_t kind = u ? u->kind : 0;
  const bool person = kind == kKindPerson, vehicle = kind == kKindVehicle, building = kind == kKindBuilding;
  // The writer leaves out IS_DRIVER when there is neither driver nor wait, so the absence of that
  // line must mean no wait.
  if (vehicle) u->vehicle.driverTick = 0;
  // The task that PARAMS and PATROL belong to. It stays null when there is no unit or no task
  // could be appended, and their values are then dropped.
  TTaskNode* lastTask = nullptr;
  bool cans = false;
  // Nine is the longest list read through this array, that of UNSUITABLE; a longer one needs a
  // larger array.
  int32_t v[9];
  const auto ints = [&v](int n) {
    for (int i = 0; i < n; ++i) v[i] = LoadReadInt();
  };
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_GAME_STATE: return;
      // The kind words inside the block change nothing, as the kind comes from the unit itself.
      // CRATE is not taken, because a crate's block has no part of its own.
      case kw::HUMAN:
      case kw::VEHICLE:
      case kw::BUILDING: break;
      case kw::CRATERS:
        ints(3);
        if (v[0] != 2) LoadError("Load crate(rs) error.");
        if (u) {
          u->dropDX = static_cast<int8_t>(v[1]);
          u->dropDY = static_cast<int8_t>(v[2]);
        }
        break;
      case kw::ACTION:
        v[0] = LoadReadInt();
        v[1] = LoadReadBool();
        v[2] = LoadReadInt();
        v[3] = LoadReadInt();
        if (u) {
          u->action = v[0];
          NoteUnitAction(u);
          u->actionFlag = v[1] != 0;
          u->actionX = v[2];
          u->actionY = v[3];
          // The counterpart of the UNPLACED the writer gives for action 59: the flag returns
          // without the unit having been created as placed.
          if (u->action == 59) u->placed = true;
        }
        break;
      case kw::ACTION_PARAMS:
        ints(3);
        if (u) {
          u->actionDir = v[0];
          u->actionTotal = v[1];
          u->actionDone = v[2];
        }
        break;
      case kw::ACTION_PARAMS2: ReadRefInto(u ? &u->actionTarget : nullptr); break;
      case kw::MOVE:
        ints(4);
        v[4] = LoadReadBool();
        if (u) {
          u->moveX = v[0];
          u->moveY = v[1];
          u->moveDir = static_cast<uint8_t>(v[2]);
          u->stepDir = static_cast<uint8_t>(v[3]);
          u->moveFlag = v[4] != 0;
        }
        break;
      // The mode line also sets a provisional state: 3 when the mode is on and the unit is usable,
      // otherwise 4. It lasts only in a file without a later STATE line, so STATE must not come
      // first.
      case kw::UNITMODE:
        v[0] = LoadReadBool();
        v[1] = LoadReadInt();
        v[2] = LoadReadInt();
        if (u) {
          u->unitMode = v[0] != 0;
          u->modeX = v[1];
          u->modeY = v[2];
          // A following "STATE" overrides this.
          u->state = static_cast<uint8_t>(u->unitMode && RuleUnitUsable(u) ? 3 : 4);
        }
        break;
      case kw::STATE:
        ints(2);
        if (u) {
          u->state = static_cast<uint8_t>(v[0]);
          u->nervousness = v[1];
        }
        break;
      case kw::WEAPON_LOADING:
        ints(2);
        if (u) {
          u->weaponLoad = static_cast<uint8_t>(v[0]);
          u->weaponLoad2 = static_cast<uint8_t>(v[1]);
        }
        break;
      case kw::ATTACK:
        ints(2);
        v[2] = LoadReadBool();
        v[3] = LoadReadInt();
        if (u) {
          u->attackMode = static_cast<uint8_t>(v[0]);
          u->firePhase = static_cast<int8_t>(v[1]);
          u->attackFlag = v[2] != 0;
          u->fireCooldown = v[3];
        }
        break;
      case kw::NOSTOP: ints(1); if (u) u->noStop = v[0]; break;
      case kw::TASKS:
        for (;;) {
          const int t = ReadSectionKeyword();
          // This leaves the inner loop over tasks; the break after that loop leaves the switch.
          if (t == kw::END_OF_TASKS) break;
          if (t == kw::TASK) {
            const char code = LoadReadChar();
            ints(2);
            // The unit's state was read with the game state: a queue filled anew does not reset it.
            const uint8_t keptState = u ? u->state : 0;
            lastTask = u ? AppendTask(u, 1) : nullptr;
            if (lastTask) {
              u->state = keptState;
              lastTask->code = static_cast<TTaskCode>(code);
              lastTask->x = v[0];
              lastTask->y = v[1];
            }
            // The reference is consumed even without a task, since its identifier is in the file
            // either way.
            ReadRefInto(lastTask ? &lastTask->target : nullptr);
          } else if (t == kw::PARAMS) {
            ints(2);
            if (lastTask) {
              lastTask->param1 = v[0];
              lastTask->param2 = v[1];
            }
          } else if (t == kw::PATROL) {
            ints(1);
            if (lastTask) lastTask->repeat = static_cast<uint8_t>(v[0]);
          } else {
            RaiseUnexpectedKeyword(t);
          }
        }
        break;
      case kw::PLAN:
        v[0] = LoadReadInt();
        v[1] = LoadReadBool();
        if (u) {
          u->plan = v[0];
          u->planActive = v[1] != 0;
        }
        break;
      case kw::REMEMBER:
        ints(2);
        if (u) {
          u->rememberedX = v[0];
          u->rememberedY = v[1];
        }
        break;
      case kw::REQUEST: {
        // The number read is the last index, so one pair more than it says follows. With 31 the
        // loop reads 32 pairs, stores entries 0 to 30 and sets the count to 30; the pair beyond is
        // read only to get past it.
        const int32_t n = ReadBoundedInt(0, kMaxLinkHexes);
        TUnitLink* link = u ? AddUnitLinkRecord(u) : nullptr;
        constexpr int32_t kKept = static_cast<int32_t>(std::size(TUnitLink{}.hexes)) - 1;
        if (link) link->count = static_cast<uint8_t>(std::min(n, kKept));
        for (int32_t i = 0; i <= n; ++i) {
          ints(2);
          if (link && i <= kKept) {
            link->hexes[i][0] = v[0];
            link->hexes[i][1] = v[1];
          }
        }
        break;
      }
      case kw::SERVE_FOR:
        // The requester may come later in the file, so its link cannot be looked up yet. Holder
        // and identifier are kept for JoinLinkHolders.
        v[0] = LoadReadInt();
        if (u) PendingLinkHolders.emplace_back(u, v[0]);
        break;
      case kw::TRANSPORT: ReadRefInto(u ? &u->transport : nullptr); break;
      case kw::ANIM_STATES:
        ints(4);
        if (u) {
          u->animState1 = v[0];
          u->animState2 = v[1];
          u->animState3 = v[2];
          u->animState4 = v[3];
        }
        break;
      case kw::MASHA_FLAG: ints(1); if (u) u->mark = static_cast<uint8_t>(v[0]); break;
      case kw::DYING: ints(1); if (u) u->dying = v[0]; break;
      case kw::SELECTION:
        ints(4);
        if (u) {
          // Only the low byte counts: 256 is read as not selected.
          u->selected = (v[0] & 0xFF) != 0;
          u->selGroup = v[1];
          u->selA = static_cast<int16_t>(v[2]);
          u->selB = static_cast<int16_t>(v[3]);
        }
        break;
      case kw::DRAW:
        ints(3);
        if (u) {
          u->drawX = ScaleSmallX(v[0]);
          u->drawY = ScaleSmallY(v[1]);
          u->drawZ = static_cast<uint8_t>(v[2]);
        }
        break;
      case kw::FROM_TO_POS:
        ints(6);
        if (u) {
          u->fromX = static_cast<int16_t>(v[0]);
          u->fromY = static_cast<int16_t>(v[1]);
          u->fromDir = static_cast<uint8_t>(v[2]);
          u->toX = static_cast<int16_t>(v[3]);
          u->toY = static_cast<int16_t>(v[4]);
          u->toDir = static_cast<uint8_t>(v[5]);
        }
        break;
      case kw::FROM_TO_XY:
        // Entries 0 and 2 are x values and entries 1 and 3 are y values, hence the alternating
        // scale functions.
        ints(4);
        if (u)
          for (int i = 0; i < 4; ++i) u->fromToXY[i] = i % 2 == 0 ? ScaleSmallX(v[i]) : ScaleSmallY(v[i]);
        break;
      case kw::LAST_ACTION: ints(1); if (u) u->lastAction = static_cast<uint8_t>(v[0]); break;
      case kw::MC_COMMANDS: ints(1); if (u) u->mcId = v[0]; break;
      case kw::POOL: ints(1); if (u) u->pool = v[0]; break;
      case kw::EXPIRE_STOPS_TO_ATTACK: ints(1); if (u) u->expireStop = v[0]; break;
      case kw::HIT: {
        // The form with two values has no time, and hitTime then keeps what it had.
        const int32_t n = LoadReadInt();
        if (n != 2 && n != 3) LoadError("Load hits error.");
        ints(n);
        if (u) {
          u->hitBy = v[0];
          u->hitBySide = static_cast<int8_t>(v[1]);
          if (n == 3) u->hitTime = v[2];
        }
        break;
      }
      case kw::SORTNUM: ints(1); if (u) u->sortNum = v[0]; break;
      // The definition's DEADUNIT is passed on only when a person is created. For other kinds this
      // line alone sets the flag.
      case kw::DEADUNIT: if (u) u->deadUnit = true; break;
      case kw::UNSUITABLE:
        ints(9);
        if (u)
          for (int i = 0; i < 9; ++i) {
            u->unsuitable[i] = static_cast<int16_t>(v[i]);
            NoteScriptedPriority(i, u->unsuitable[i]);
          }
        break;
      // This and the next two cases cover words that the writer above does not produce. Their
      // values are read and dropped, so that a file which has them still loads.
      case kw::ANIM_BODY: ints(4); break;
      case kw::BLOOD: ints(2); break;
      case kw::ACTIVE:
      case kw::BUILDRETRIES: ints(1); break;
      case kw::TREE: if (vehicle) u->vehicle.taskFlag = true; break;
      // The person part.
      case kw::LIMITS:
        ints(4);
        if (person) std::copy(v, v + 4, u->person.limit + 1);
        break;
      case kw::INSIDE: ReadRefInto(person ? &u->person.container : nullptr); break;
      case kw::ANIM_LEGS: v[0] = LoadReadBool(); if (person) u->person.animLegs = v[0] != 0; break;
      case kw::TASKDELAY: ints(1); if (person) u->person.taskDelay = v[0]; break;
      case kw::REMOTECOUNT: ints(1); if (person) u->person.remoteCount = static_cast<uint8_t>(v[0]); break;
      case kw::TAMER: ReadRefInto(person ? &u->person.tamer : nullptr); break;
      case kw::ACTIVE_ATTACK: ints(1); if (person) u->person.activeAttack = v[0]; break;
      case kw::APEMAN_PARAMS:
        ints(4);
        if (person) {
          u->person.comfortLevel = v[0];
          u->person.fearLevel = v[1];
          u->person.tameMeter = v[2];
          u->person.wildState = static_cast<uint8_t>(v[3]);
        }
        break;
      case kw::CHARGE: ints(1); if (person) u->person.charge = v[0]; break;
      // One keyword with two meanings. For a person it is the kind and the amount, and a second
      // line replaces the first; for a vehicle it is one material and its amount, with a line for
      // each material.
      case kw::CARGO:
        ints(2);
        if (person) {
          u->person.cargoKind = v[0];
          u->person.cargoAmount = v[1];
        } else if (vehicle) {
          // The material is used as an index, and 0 is refused as well because that slot holds the
          // total.
          if (v[0] < 1 || v[0] > 4) LoadError("Value out of range: cargo material " + std::to_string(v[0]));
          u->vehicle.cargo[v[0]] = v[1];
          // The total is formed anew after each line: 20 of material 1 gives 20, and a further
          // line with 5 of material 3 makes it 25.
          u->vehicle.cargo[0] = u->vehicle.cargo[1] + u->vehicle.cargo[2] + u->vehicle.cargo[3] + u->vehicle.cargo[4];
        }
        break;
      case kw::OTHER: {
        // The line belongs to people. While a missing unit is read past its kind is not known
        // here, so the line is then accepted and dropped.
        if (u && !person) LoadError("Load \"other\" type error.");
        const int32_t n = LoadReadInt();
        if (n < 0 || n > 4) LoadError("Load \"other\" error.");
        ints(n);
        if (person) {
          // A shorter line leaves the later fields as they are, which matches the trailing zeros
          // the writer cuts off.
          if (n >= 1) u->person.otherA = v[0];
          if (n >= 2) u->person.otherFlag = v[1] != 0;
          if (n >= 3) u->person.otherC = v[2];
          if (n >= 4) u->person.otherD = v[3];
        }
        break;
      }
      // The vehicle part.
      case kw::NEW_FUEL:
      case kw::FUEL: {
        // FUEL has no flag and counts in units ten times as large, so 80 becomes 800. The wider
        // type matters for large values: 300,000,000 times ten no longer fits in 32 bits, but here
        // it reaches the clamp intact.
        int64_t fuel = LoadReadInt();
        bool flag = false;
        if (k == kw::NEW_FUEL)
          flag = LoadReadBool();
        else
          fuel *= 10;
        if (vehicle) {
          TVehicleTail& t = u->vehicle;
          // More fuel than the tank holds is cut to fuelMax, and a full tank is never marked as
          // out of fuel, whatever the flag in the file says.
          t.fuel = static_cast<int32_t>(std::clamp<int64_t>(fuel, INT32_MIN, t.fuelMax));
          t.outOfFuel = t.fuel >= t.fuelMax ? false : flag;
        }
        break;
      }
      case kw::IS_DRIVER: {
        const int32_t id = LoadReadInt();
        const bool waiting = LoadReadBool();
        if (vehicle) {
          // A 0 stands for a vehicle that only waits for a driver, and no reference is recorded
          // for it.
          if (id != 0) AddUnitFixup(id, &u->vehicle.driver);
          u->vehicle.driverTick = waiting ? MapValues.tick + 100 : 0;
        }
        break;
      }
      case kw::IS_REMOTE_DRIVER: ReadRefInto(vehicle ? &u->vehicle.remoteDriver : nullptr); break;
      case kw::WEAPON_DEST_DIR: ints(1); if (vehicle) u->vehicle.weaponDestDir = static_cast<int16_t>(v[0]); break;
      case kw::SMOKE_INTENSITY:
        ints(3);
        if (vehicle) {
          TSmokeRing& smoke = u->vehicle.smoke;
          smoke.shortestGap = static_cast<uint8_t>(v[0]);
          smoke.longestGap = static_cast<uint8_t>(v[1]);
          smoke.greatestAge = static_cast<uint8_t>(v[2]);
        }
        break;
      // The puffs, oldest first, come back from the ring's first slot.
      case kw::SMOKE_ELEMENTS: {
        // At least one puff, since the writer leaves an empty ring out, and at most 14: with 15
        // the tail would meet the head and the ring would count as empty.
        const int32_t n = ReadBoundedInt(1, 14);
        // A ring to read into when there is no vehicle, so that the same loop gets past the
        // numbers.
        TSmokeRing scratch{};
        TSmokeRing& smoke = vehicle ? u->vehicle.smoke : scratch;
        for (int32_t i = 0; i < n; ++i) {
          TSmokePuff& p = smoke.puffs[i];
          p = TSmokePuff{};
          // The clamp keeps the sign, and the sign decides whether five more numbers follow. A
          // plain cast would turn 200 into -56, skip those numbers and lose the place in the file.
          p.age = static_cast<int8_t>(std::clamp(LoadReadInt(), -127, 127));
          if (p.age <= 0) continue;
          ints(5);
          p.size = static_cast<uint8_t>(std::clamp(v[0], 1, 3));
          p.x = v[1];
          p.y = v[2];
          p.stepX = static_cast<int16_t>(v[3]);
          p.stepY = static_cast<int16_t>(v[4]);
        }
        smoke.head = 0;
        smoke.tail = static_cast<uint8_t>(n);
        break;
      }
      case kw::ANIM:
        v[0] = LoadReadInt();
        v[1] = LoadReadBool();
        if (vehicle) {
          u->vehicle.animFrame = static_cast<uint8_t>(v[0]);
          u->vehicle.animOn = v[1] != 0;
        }
        break;
      case kw::LEAN:
        ints(3);
        if (vehicle)
          for (int i = 0; i < 3; ++i) u->vehicle.lean[i] = static_cast<int8_t>(v[i]);
        break;
      case kw::COPY: {
        const int32_t n = ReadBoundedInt(0, kRemoteSlots);
        for (int32_t i = 1; i <= n; ++i) ReadRefInto(vehicle ? &u->vehicle.parts[i] : nullptr);
        break;
      }
      case kw::SPECS: {
        // The count covers three small numbers and, when it is 4, a reference for parts slot 0,
        // the slot that COPY does not reach.
        const int32_t n = LoadReadInt();
        if (n < 3 || n > 4) LoadError("Load behemoth weapon error.");
        ints(3);
        if (vehicle) {
          u->vehicle.partIndex = static_cast<uint8_t>(v[0]);
          u->vehicle.partOffsetA = static_cast<uint8_t>(v[1]);
          u->vehicle.partOffsetB = static_cast<uint8_t>(v[2]);
        }
        if (n == 4) ReadRefInto(vehicle ? &u->vehicle.parts[0] : nullptr);
        break;
      }
      // The building part.
      case kw::IS_MASON: ReadRefInto(building ? &u->building.mason : nullptr); break;
      case kw::IS_INSIDE: {
        const int32_t n = ReadBoundedInt(0, kMaxOccupants);
        // The count is set before the references are resolved. Places whose unit turns out to be
        // missing or of the wrong kind are closed up in CheckReferenceKinds.
        if (building) u->building.insideCount = static_cast<uint8_t>(n);
        for (int32_t i = 0; i < n; ++i) ReadRefInto(building ? &u->building.inside[i] : nullptr);
        break;
      }
      case kw::TURRET_WEAPON: ints(1); if (building) u->building.turretWeapon = static_cast<uint8_t>(v[0]); break;
      case kw::ADVANTAGE: {
        const std::string text = LoadReadStr();
        // Longer text is cut to nine characters to suit the record.
        if (building) SetShortString(u->building.advantage, text.substr(0, 9).c_str());
        break;
      }
      case kw::CONSTRUCT:
        ints(4);
        if (building) std::copy(v, v + 4, u->building.construct);
        break;
      case kw::RESEARCH: ints(1); if (building) u->building.research = static_cast<uint8_t>(v[0]); break;
      case kw::TELEPORT_EXIT:
        ints(2);
        if (building) {
          u->building.teleportX = v[0];
          u->building.teleportY = v[1];
        }
        break;
      case kw::SUSPEND: ints(1); if (building) u->building.suspend = static_cast<uint8_t>(v[0]); break;
      case kw::CANS:
        // Remembered for an OIL that may follow: both together make kind 5.
        cans = true;
        if (building) u->building.transportKind = 1;
        break;
      case kw::OIL: if (building) u->building.transportKind = cans ? 5 : 2; break;
      case kw::SIBERIUM: if (building) u->building.transportKind = 3; break;
      case kw::USER_INTERFACE:
        ints(4);
        if (building) std::copy(v, v + 4, u->building.ui);
        break;
      case kw::DISMANTLE:
        if (!LoadReadBool()) LoadError("Load dismantle error.");
        ints(2);
        if (building) {
          u->building.dismantle = static_cast<uint8_t>(v[0]);
          u->building.livesAtStart = v[1];
        }
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace map_unit_section

void ReadUnitsSection() {
  // A load that ended in an error may have left holders here that point to units cleared since.
  PendingLinkHolders.clear();
  LoadingStatusHook(426, {});
  // The units of a file come in one section; the map may already point at units of a first one.
  if (UnitCount > 0 || CrateList) RaiseUnexpectedKeyword(kw::NEW_UNITS);
  // Creating units draws from the random streams; a loaded game goes on with the saved streams.
  int32_t seeds[RandomStreamCount + 1];
  // The seeds, the current stream and the runtime generator are three separate states. All are put
  // back after the last unit.
  std::copy(std::begin(RandomSeeds), std::end(RandomSeeds), seeds);
  const int stream = CurrentStream;
  const uint32_t generator = RuntimeRandom.Seed;
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_NEW_UNITS) break;
    if (k != kw::UNIT) RaiseUnexpectedKeyword(k);
    const int32_t id = LoadReadInt();
    const int kindWord = ReadSectionKeyword();
    const uint8_t kind = kindWord == kw::HUMAN      ? kKindPerson
                         : kindWord == kw::VEHICLE  ? kKindVehicle
                         : kindWord == kw::BUILDING ? kKindBuilding
                         : kindWord == kw::CRATE    ? kKindCrate
                                                    : 0;
    // A word that is no kind ends the load here, before an identifier is checked by the wrong
    // rule.
    if (kind == 0) RaiseUnexpectedKeyword(kindWord);
    // The range must be tested before the next line uses the number as an index. Crates are exempt
    // from both tests, because their identifiers are not slots of the table.
    if (kind != kKindCrate && (id < 1 || id > kMaxUnits)) LoadError("Value out of range: unit " + std::to_string(id));
    if (kind != kKindCrate && UnitTable[id]) LoadError("Unit " + std::to_string(id) + " already exists");
    pjednotka u = ReadUnitDefinition(id, kind);
    // This call is also made with a null unit: without it the next word would be GAME_STATE, which
    // this loop does not take.
    ReadUnitGameState(u);
  }
  std::copy(std::begin(seeds), std::end(seeds), RandomSeeds);
  CurrentStream = stream;
  RuntimeRandom.Seed = generator;
}

namespace map_unit_section {

// A unit in the middle of a step holds its hex and the hex it steps to.
void HoldMoveTarget(pjednotka u) {
  // Nothing to do for a unit that is not stepping, is off the map or already stands on the hex it
  // steps to.
  if (!u->moveFlag || !u->placed || (u->moveX == u->x && u->moveY == u->y)) return;
  // A target that another unit already holds is left to that unit rather than overwritten.
  if (!CurrentMap || IsHexOutsideMap(u->moveX, u->moveY) || HexAt(u->moveX, u->moveY).unit) return;
  // The footprint is laid from the unit's own position and direction, so these are set to the
  // target for one call and must be put back afterwards.
  const int32_t x = u->x, y = u->y;
  const uint8_t dir = u->dir;
  u->x = u->moveX;
  u->y = u->moveY;
  // Directions run from 0 to 5; with a larger moveDir the unit's present direction is used.
  u->dir = static_cast<uint8_t>(u->moveDir <= 5 ? u->moveDir : dir);
  PlaceUnitFootprint(u, false);
  // Only this one bit is cleared on the target hex; the rest of what the footprint set there
  // stays.
  HexAt(u->x, u->y).occupancy &= static_cast<uint8_t>(~kBodyRowStart);
  u->x = x;
  u->y = y;
  u->dir = dir;
}

}  // namespace map_unit_section

namespace map_unit_section {

// A reference read from a file names a unit of any kind; one of the wrong kind (or the unit
// itself) is dropped, so that no unit ever reads another kind's part of a record.
void KeepIfKind(pjednotka& ref, const tclovek* self, uint8_t kind) {
  if (ref && (ref == self || ref->kind != kind)) ref = nullptr;
}

// Runs once all references are resolved and looks only at the part of the record that belongs to
// the unit's kind.
void CheckReferenceKinds(pjednotka u) {
  if (u->kind == kKindPerson) {
    // A container may be of two kinds, so the test for a single kind does not serve here.
    if (u->person.container && u->person.container->kind != kKindVehicle &&
        u->person.container->kind != kKindBuilding)
      u->person.container = nullptr;
    KeepIfKind(u->person.tamer, u, kKindPerson);
  } else if (u->kind == kKindVehicle) {
    KeepIfKind(u->vehicle.driver, u, kKindPerson);
    KeepIfKind(u->vehicle.remoteDriver, u, kKindPerson);
  } else if (u->kind == kKindBuilding) {
    TBuildingTail& b = u->building;
    KeepIfKind(b.mason, u, kKindPerson);
    // Closes the gaps left by dropped occupants and keeps their order. With A, none, C and a count
    // of 3, C moves to place 1, place 2 is cleared and the count becomes 2. Writing never
    // overtakes reading, since n is at most i.
    int n = 0;
    for (int i = 0; i < b.insideCount; ++i) {
      KeepIfKind(b.inside[i], u, kKindPerson);
      if (b.inside[i]) b.inside[n++] = b.inside[i];
    }
    for (int i = n; i < b.insideCount; ++i) b.inside[i] = nullptr;
    b.insideCount = static_cast<uint8_t>(n);
  }
}

// A holder of a requester's link holds the first record of its list (none when the requester has
// no record); a holder of a link without requester gets a record of its own, with its position as
// entry 0.
void JoinLinkHolders() {
  for (const auto& [holder, requesterId] : PendingLinkHolders) {
    TUnitLink* link = nullptr;
    if (requesterId == 0) {
      link = AddUnitLinkRecord(nullptr);
      link->hexes[0][0] = holder->x;
      link->hexes[0][1] = holder->y;
    } else if (const pjednotka r = UnitById(requesterId)) {
      link = static_cast<TUnitLink*>(r->request);
    }
    // The requester is missing from the file or has no link, so the holder simply stays without
    // one.
    if (!link) continue;
    // Each holder counts once. The writer looks at this number before it saves a requester's link.
    ++link->references;
    holder->serveFor = link;
  }
  PendingLinkHolders.clear();
}

}  // namespace map_unit_section

// Finishes the units after every reference of the file has become a pointer. All references are
// checked in a first pass, because the second pass follows them, for example to see whether a
// person is inside a unit.
void RebuildUnitsAfterLoad() {
  JoinLinkHolders();
  for (int id = 1; id <= kMaxUnits; ++id)
    if (UnitTable[id]) CheckReferenceKinds(UnitTable[id]);
  // A base's depot is also a reference from the file, and one that names anything but a building
  // is dropped.
  for (int n = 1; n <= BaseCount; ++n)
    if (Bases[n].depot && Bases[n].depot->kind != kKindBuilding) Bases[n].depot = nullptr;
  for (int id = 1; id <= kMaxUnits; ++id) {
    pjednotka u = UnitTable[id];
    if (!u) continue;
    // A person placed into a building or vehicle by the script may never have stood on a hex.
    if (u->kind == kKindPerson && u->placed && !u->person.container && IsHexOutsideMap(u->x, u->y)) u->placed = false;
    // A person inside a building or vehicle occupies no hex, so neither its present hex nor its
    // target is held.
    if (u->kind != kKindPerson || !u->person.container) HoldMoveTarget(u);
    if (u->kind == kKindPerson) {
      // People need this step because they were created with place off. For vehicles and buildings
      // the wish to be placed was handed to creation.
      if (u->placed && !u->person.container) PlaceUnitFootprint(u, false);
      RecomputeHumanStats(u);
    } else if (u->kind == kKindVehicle) {
      RecomputeVehicleStats(u);
    } else if (u->kind == kKindBuilding) {
      RecomputeBuildingStats(u);
    }
  }
}

}  // namespace zk
