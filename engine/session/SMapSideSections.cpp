/*
 * Saves and restores the parts of a map that belong to the sides and the session, through the
 * shared save stream. A section opens with its keyword and closes with its END_OF word, except the
 * objectives, which give a count up front instead. The readers loop over ReadSectionKeyword until
 * the end word and raise an error on a keyword they have no case for. They fill globals such as
 * Pools, Bases and SessionRecords in place, so a load that fails midway leaves them half filled
 * for the caller to clear. Unit pointers are saved as ids and bound only after all sections are
 * read.
 */
#include "engine/session/SMapSideSections.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/USight.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace map_side_sections {

// The UTF-8 byte-order mark, three bytes long. ObjectiveTextFromSaved cuts off exactly three
// bytes, so the two must change together.
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// The range is checked before the cast, so a saved 40000 stops the load instead of wrapping to
// -25536.
int16_t ReadInt16() { return static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); }
uint8_t ReadByteValue() { return static_cast<uint8_t>(ReadBoundedInt(0, 255)); }

void WriteKeywordInt(int keyword, int32_t value) {
  SaveWriteKeyword(keyword);
  SaveWriteInt(value);
  SaveNewLine();
}

}  // namespace map_side_sections

using namespace map_side_sections;

// Falls back to 8 when highestSide lies outside 1 to 8, so both 0 and 12 give 8. Callers loop from
// 0 up to and including the result, since side 0 has entries too.
int MapMaxSide() { return highestSide >= 1 && highestSide <= 8 ? highestSide : 8; }

// Converts to the 8-bit form and back, and keeps that form only if nothing changed on the way. One
// character without an 8-bit form sends the whole text to UTF-8.
std::string ObjectiveTextToSaved(const std::u16string& text) {
  const std::string ansi = WideToAnsi(text);
  if (AnsiToWide(ansi) == text) return ansi;
  return kUtf8Mark + WideToUtf8(text);
}

// Searching backwards from position 0 can match only at the very start, so this is a plain prefix
// test.
std::u16string ObjectiveTextFromSaved(const std::string& saved) {
  if (saved.rfind(kUtf8Mark, 0) == 0) return Utf8ToWide(saved.substr(3));
  return AnsiToWide(saved);
}

// ---- ATTITUDES -------------------------------------------------------------------------------

void WriteAttitudesSection() {
  const int m = MapMaxSide();
  SaveWriteKeywordLine(kw::ATTITUDES);
  // The highest side goes first because the reader sizes the table by it: with 3, four rows of
  // four numbers follow.
  WriteKeywordInt(kw::PARAMS, m);
  for (int a = 0; a <= m; ++a) {
    for (int b = 0; b <= m; ++b) SaveWriteInt(SideAttitudes[a][b]);
    SaveNewLine();
  }
  // The highest side is written again, so that this list can be read without relying on the PARAMS
  // line.
  WriteKeywordInt(kw::FLAG, m);
  for (int s = 0; s <= m; ++s) SaveWriteBool(SessionRecords.alliedVictory[s]);
  SaveNewLine();
  SaveWriteKeywordLine(kw::END_OF_ATTITUDES);
}

void ReadAttitudesSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_ATTITUDES: return;
      case kw::PARAMS: {
        // The bound keeps the indexes inside tables for sides 0 to 8. Sides above the saved
        // maximum are not touched here.
        const int m = ReadBoundedInt(0, 8);
        for (int a = 0; a <= m; ++a)
          for (int b = 0; b <= m; ++b) SideAttitudes[a][b] = static_cast<uint8_t>(ReadBoundedInt(0, 2));
        break;
      }
      case kw::FLAG: {
        const int m = ReadBoundedInt(0, 8);
        for (int s = 0; s <= m; ++s) SessionRecords.alliedVictory[s] = LoadReadBool();
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- TECHS -----------------------------------------------------------------------------------

void WriteTechsSection() {
  const int m = MapMaxSide();
  // An implausible highestTech makes the full table go out, so no technology is lost because of a
  // bad count.
  const int count = highestTech >= 1 && highestTech <= TechCount ? highestTech : TechCount;
  SaveWriteKeywordLine(kw::TECHS);
  SaveWriteKeyword(kw::PARAMS);
  SaveWriteInt(count);
  SaveWriteInt(m);
  SaveNewLine();
  // Technologies count from 1 and sides from 0. The three flags of a cell must keep this order, as
  // the reader tells them apart only by position.
  for (int t = 1; t <= count; ++t) {
    for (int s = 0; s <= m; ++s) {
      const TTechState& st = TechStates[t][s];
      SaveWriteBool(st.flag != 0);
      SaveWriteBool(st.enabled != 0);
      SaveWriteBool(st.researched != 0);
    }
    SaveNewLine();
  }
  // Only values above zero get a RESEARCH line with technology, side and value; the reader sets no
  // value for the others.
  for (int t = 1; t <= count; ++t)
    for (int s = 0; s <= m; ++s)
      if (TechStates[t][s].value > 0) {
        SaveWriteKeyword(kw::RESEARCH);
        SaveWriteInt(t);
        SaveWriteInt(s);
        SaveWriteInt(TechStates[t][s].value);
        SaveNewLine();
      }
  for (int s = 0; s < MaxSides; ++s)
    if (SessionRecords.artifactResearch[s]) {
      SaveWriteKeyword(kw::ARTIFACT);
      // The leading false selects the form that names just a side; ReadTechsSection takes a
      // different number of values after true.
      SaveWriteBool(false);
      SaveWriteInt(s);
      SaveNewLine();
    }
  SaveWriteKeywordLine(kw::END_OF_TECHS);
}

void ReadTechsSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_TECHS: return;
      case kw::PARAMS: {
        const int n = ReadBoundedInt(0, TechCount);
        const int m = ReadBoundedInt(0, 8);
        for (int t = 1; t <= n; ++t)
          for (int s = 0; s <= m; ++s) {
            // Rows for technologies beyond the saved count are not touched, so a file with a
            // smaller count still loads.
            TTechState& st = TechStates[t][s];
            st.flag = LoadReadBool() ? 1 : 0;
            st.enabled = LoadReadBool() ? 1 : 0;
            st.researched = LoadReadBool() ? 1 : 0;
          }
        break;
      }
      case kw::RESEARCH: {
        const int t = ReadBoundedInt(1, TechCount);
        const int s = ReadBoundedInt(0, 8);
        TechStates[t][s].value = LoadReadInt();
        break;
      }
      case kw::ARTIFACT:
        if (LoadReadBool()) {
          // This form carries two numbers that are not kept. They must still be read, or the next
          // keyword would be looked for in the middle of the entry.
          LoadReadInt();
          LoadReadInt();
        } else {
          SessionRecords.artifactResearch[ReadBoundedInt(0, 8)] = true;
        }
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- RESTRICTS -------------------------------------------------------------------------------

void WriteRestrictsSection() {
  const int m = MapMaxSide();
  SaveWriteKeywordLine(kw::RESTRICTS);
  SaveWriteKeyword(kw::PARAMS);
  // The first and last row, both inclusive: 0 and 40 announce the 41 rows of the loop below, so
  // the three places must agree.
  SaveWriteInt(0);
  SaveWriteInt(40);
  SaveWriteInt(m);
  SaveNewLine();
  for (int r = 0; r <= 40; ++r) {
    for (int s = 0; s <= m; ++s) SaveWriteBool(SideAvailability[r][s] != 0);
    SaveNewLine();
  }
  for (int s = 0; s < MaxSides; ++s)
    for (int k = 1; k <= 15; ++k) {
      const TSideSlot& slot = SideSlots15[s][k - 1];
      // Slots with both values zero are left out. The number k in the file counts from 1 while the
      // array counts from 0, so slot 1 is stored at index 0.
      if (slot.a == 0 && slot.b == 0) continue;
      SaveWriteKeyword(kw::ARTIFACT);
      for (int32_t v : {s, k, 2, int32_t{slot.a}, int32_t{slot.b}}) SaveWriteInt(v);
      SaveNewLine();
    }
  SaveWriteKeywordLine(kw::END_OF_RESTRICTS);
}

void ReadRestrictsSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_RESTRICTS: return;
      case kw::PARAMS: {
        const int first = ReadBoundedInt(0, 40);
        // The last row may be one below the first, which means no rows: with 5 and 4 the loop does
        // not run and no flags are expected.
        const int last = ReadBoundedInt(first - 1, 40);
        const int m = ReadBoundedInt(0, 8);
        for (int r = first; r <= last; ++r)
          for (int s = 0; s <= m; ++s) SideAvailability[r][s] = LoadReadBool() ? 1 : 0;
        break;
      }
      case kw::ARTIFACT: {
        const int s = ReadBoundedInt(0, 8);
        const int slot = ReadBoundedInt(1, 15);
        // The third number, which the writer sets to 2, is read only to reach the two values
        // behind it.
        LoadReadInt();
        SideSlots15[s][slot - 1].a = ReadInt16();
        SideSlots15[s][slot - 1].b = ReadInt16();
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- MISSION_OBJECTIVES_FULL -----------------------------------------------------------------

constexpr int32_t kMaxObjectives = 1000;

// The count on the keyword line is the only thing that tells the reader where the list ends, so
// exactly that many entries must follow. WriteMapStr throws on a text above 255 bytes, measured in
// its saved form, and that ends the whole save.
void WriteObjectivesSection() {
  const auto& list = SessionRecords.objectives;
  SaveWriteKeyword(kw::MISSION_OBJECTIVES_FULL);
  SaveWriteInt(static_cast<int32_t>(list.size()));
  SaveNewLine();
  SaveIndent();
  for (const TObjective& o : list) {
    WriteMapStr(ObjectiveTextToSaved(o.text));
    SaveWriteInt(o.kind);
    WriteMapStr(o.name);
    // The status is one character, wrapped into a string of length one for the stream.
    WriteMapStr(std::string(1, o.status));
    SaveNewLine();
  }
  SaveUnindent();
}

void ReadObjectivesSection() {
  auto& list = SessionRecords.objectives;
  // The old list goes first, so a count of zero leaves no objectives behind.
  list.clear();
  const int32_t n = ReadBoundedInt(0, kMaxObjectives);
  for (int32_t i = 0; i < n; ++i) {
    TObjective o;
    o.text = ObjectiveTextFromSaved(LoadReadStr());
    o.kind = LoadReadInt();
    o.name = LoadReadStr();
    o.status = LoadReadChar();
    list.push_back(std::move(o));
  }
  // The displayed lines depend on the list, so they are rebuilt once it is complete.
  RebuildObjectiveLines();
}

// Takes the older form, which has only texts. Kind, name and status keep the defaults of
// TObjective.
void ReadOldObjectivesSection() {
  auto& list = SessionRecords.objectives;
  list.clear();
  const int32_t n = ReadBoundedInt(0, kMaxObjectives);
  for (int32_t i = 0; i < n; ++i) {
    TObjective o;
    o.text = ObjectiveTextFromSaved(LoadReadStr());
    list.push_back(std::move(o));
  }
}

// ---- BASES -----------------------------------------------------------------------------------

void WriteBasesSection() {
  // Pools must be written before bases: the reader takes a BASE with no POOL before it as a sign
  // of the older layout and gives that base a pool of its own.
  SaveWriteKeywordLine(kw::BASES);
  SaveIndent();
  SaveWriteKeyword(kw::PARAMS);
  SaveWriteBool(SeparateBasePools);
  SaveWriteBool(MultipleBasesPerSide);
  SaveNewLine();
  SaveNewLine();
  for (int n = 1; n <= PoolCount; ++n) {
    // An empty place in Pools is written like a pool without materials, so the numbers of the
    // pools behind it do not shift.
    const MaterialPool* p = Pools[n];
    WriteKeywordInt(kw::POOL, n);
    SaveIndent();
    const std::pair<int, int32_t> amounts[] = {{kw::CANS, p ? p->cans : 0}, {kw::OIL, p ? p->oil : 0},
                                               {kw::SIBERIUM, p ? p->siberite : 0}};
    // Zero amounts are left out. The reader makes a fresh pool for each POOL line, so a missing
    // amount comes back as empty.
    for (const auto& [keyword, amount] : amounts)
      if (amount != 0) {
        SaveWriteKeyword(keyword);
        SaveWriteFloat(amount);
        SaveNewLine();
      }
    SaveUnindent();
  }
  SaveNewLine();
  for (int n = 1; n <= BaseCount; ++n) {
    const BaseRecord& b = Bases[n];
    WriteKeywordInt(kw::BASE, n);
    SaveIndent();
    // A base without a pool is written as its bare number, which still counts towards BaseCount on
    // loading.
    if (b.pool) {
      WriteKeywordInt(kw::POOL_NUM, MaterialPoolIndex(b.pool));
      WriteKeywordInt(kw::SIDE, b.side);
      if (b.depot) WriteKeywordInt(kw::UNIT, b.depot->id);
    }
    SaveUnindent();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_BASES);
}

namespace map_side_sections {

// Replaces pool n with an empty one and fills gaps below it, so that pools 1 to n all exist: a
// first call with 3 creates 3, then 1 and 2. PoolCount only grows here. The old pool n is deleted,
// so no pointer to it may be used after the call.
MaterialPool* NewPoolAt(int n) {
  delete Pools[n];
  Pools[n] = new MaterialPool{};
  PoolCount = static_cast<int16_t>(std::max<int>(PoolCount, n));
  for (int k = 1; k < n; ++k)
    if (!Pools[k]) Pools[k] = new MaterialPool{};
  return Pools[n];
}

int32_t ReadAmount() {
  const double v = LoadReadFloat();
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  // The check must come before the cast, which is undefined for values an int32 cannot hold.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) LoadError("Value out of range");
  // Rounds to the nearest whole number instead of cutting off: 99.6 becomes 100.
  return static_cast<int32_t>(std::nearbyint(v));
}

}  // namespace map_side_sections

// Keeps a current pool and a current base, set by POOL and BASE; the keywords that follow fill
// whichever is current. Both pool settings start as true for files without a PARAMS line. Amounts
// before any POOL, or a side or unit before any BASE, end the load with an error.
void ReadBasesSection() {
  ResetBases();
  SeparateBasePools = true;
  MultipleBasesPerSide = true;
  bool poolSeen = false;
  MaterialPool* pool = nullptr;
  BaseRecord* base = nullptr;
  const auto needPool = [&pool] {
    if (!pool) LoadError("Keyword 'POOL' expected");
    return pool;
  };
  const auto needBase = [&base] {
    if (!base) LoadError("Keyword 'BASE' expected");
    return base;
  };
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_BASES: return;
      case kw::PARAMS:
        SeparateBasePools = LoadReadBool();
        MultipleBasesPerSide = LoadReadBool();
        break;
      case kw::POOL:
        pool = NewPoolAt(ReadBoundedInt(1, kMaxBases));
        poolSeen = true;
        break;
      case kw::CANS: needPool()->cans = ReadAmount(); break;
      case kw::OIL: needPool()->oil = ReadAmount(); break;
      case kw::SIBERIUM: needPool()->siberite = ReadAmount(); break;
      case kw::BASE: {
        const int n = ReadBoundedInt(1, kMaxBases);
        base = &Bases[n];
        *base = BaseRecord{};
        // Bases may come in any order, so the count follows the highest number seen: base 5 alone
        // gives 5.
        BaseCount = static_cast<int16_t>(std::max<int>(BaseCount, n));
        // Files of the older layout have no pools: each base gets an empty one of its own.
        if (!poolSeen) base->pool = NewPoolAt(n);
        break;
      }
      case kw::POOL_NUM: {
        // Zero leaves the base's pool as it is. A number whose pool does not exist yet creates it,
        // so the base does not end up with a null pointer.
        const int n = ReadBoundedInt(0, kMaxBases);
        if (n > 0) {
          if (!Pools[n]) NewPoolAt(n);
          needBase()->pool = Pools[n];
        }
        break;
      }
      case kw::SIDE: {
        const uint8_t s = static_cast<uint8_t>(ReadBoundedInt(0, 8));
        needBase()->side = s;
        // The pool gets its side from the base, as POOL lines carry none. The pool number
        // therefore has to come before the side, as WriteBasesSection writes it.
        if (base->pool) base->pool->side = s;
        break;
      }
      // Hands over the address of the field inside Bases, which is filled in when the unit
      // references are resolved after the last section.
      case kw::UNIT: ReadUnitRef(&needBase()->depot); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- SEE_AREA --------------------------------------------------------------------------------

void WriteSightSourcesSection() {
  // Without sources the section is left out entirely, so no end word may be written either.
  if (!SightSources) return;
  SaveWriteKeywordLine(kw::SEE_AREA);
  SaveIndent();
  for (const SightSource* s = SightSources; s; s = s->next) {
    SaveWriteKeyword(kw::AREA);
    for (int32_t v : {int32_t{s->side}, s->x, s->y, s->range, s->ticks}) SaveWriteInt(v);
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_SEE_AREA);
}

void ReadSightSourcesSection() {
  // Frees the present list before reading; the next pointer has to be taken before its node is
  // deleted.
  while (SightSources) {
    SightSource* next = SightSources->next;
    delete SightSources;
    SightSources = next;
  }
  // Kept in the saved order, so that a loaded game walks the sources as the saved one did.
  SightSource** tail = &SightSources;
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_SEE_AREA) return;
    if (k != kw::AREA) RaiseUnexpectedKeyword(k);
    auto* s = new SightSource{};
    // Until it is linked, the new source belongs to this function alone. A failed read therefore
    // deletes it here, and the list keeps only complete entries.
    try {
      s->side = static_cast<int8_t>(ReadBoundedInt(-128, 127));
      s->x = LoadReadInt();
      s->y = LoadReadInt();
      s->range = LoadReadInt();
      s->ticks = LoadReadInt();
    } catch (...) {
      delete s;
      throw;
    }
    *tail = s;
    // The tail is the link that the next source goes into: first the list head, then the next
    // field of the last source. Appending needs no walk through the list.
    tail = &s->next;
  }
}

// ---- USER_INTERFACE --------------------------------------------------------------------------

void WriteUserInterfaceSection() {
  const auto& r = SessionRecords;
  SaveWriteKeywordLine(kw::USER_INTERFACE);
  SaveIndent();
  // Without an active unit the line is missing; the reader clears the pointer at its start to
  // match.
  if (r.activeUnit) WriteKeywordInt(kw::ACTIVE_UNIT, r.activeUnit->id);
  for (int g = 0; g < kNumberedGroups; ++g) {
    const TNumberedGroup& group = r.groups[g];
    // Only groups with members are written, each under its own index, so gaps between the numbers
    // survive.
    if (group.units.empty()) continue;
    SaveWriteKeyword(kw::NUMBERED_GROUP);
    SaveWriteInt(g);
    SaveWriteInt(static_cast<int32_t>(group.units.size()));
    SaveWriteInt(group.flag);
    SaveNewLine();
    SaveIndent();
    for (int16_t id : group.units) SaveWriteInt(id);
    SaveNewLine();
    SaveUnindent();
  }
  SaveWriteKeyword(kw::VIEW);
  for (int32_t v : {ViewOrigin.x, ViewOrigin.y, r.viewExtra[0], r.viewExtra[1], r.viewExtra[2]}) SaveWriteInt(v);
  SaveNewLine();
  SaveWriteKeyword(kw::MASHA_FLAG);
  // A leading 2 marks this form of the line. ReadUserInterfaceSection stops the load on another
  // number, so both places must change together.
  SaveWriteInt(2);
  SaveWriteBool(r.exclamationsOff);
  SaveWriteBool(r.exclamationsInSpecialStates);
  SaveNewLine();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_USER_INTERFACE);
}

void ReadUserInterfaceSection() {
  auto& r = SessionRecords;
  r.activeUnit = nullptr;
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_USER_INTERFACE: return;
      case kw::ACTIVE_UNIT: ReadUnitRef(&r.activeUnit); break;
      case kw::NUMBERED_GROUP: {
        TNumberedGroup& group = r.groups[ReadBoundedInt(0, kNumberedGroups - 1)];
        const int32_t n = ReadBoundedInt(0, kMaxUnits);
        group.flag = LoadReadInt();
        group.units.clear();
        // Groups hold unit ids and not pointers, so nothing is queued for resolving here.
        for (int32_t i = 0; i < n; ++i) group.units.push_back(ReadInt16());
        break;
      }
      case kw::VIEW:
        ViewOrigin.x = ScaleSmallX(LoadReadInt());
        ViewOrigin.y = ScaleSmallY(LoadReadInt());
        for (int32_t& v : r.viewExtra) v = LoadReadInt();
        break;
      case kw::MASHA_FLAG:
        if (LoadReadInt() != 2) LoadError("Load error. (Excl.)");
        r.exclamationsOff = LoadReadBool();
        r.exclamationsInSpecialStates = LoadReadBool();
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- MC_COMMANDS -----------------------------------------------------------------------------

void WriteCommandersSection() {
  const auto& r = SessionRecords;
  SaveWriteKeywordLine(kw::MC_COMMANDS);
  SaveIndent();
  // Entries of kind 3 go out in the first pass and the rest in the second, each in slot order:
  // slots 0 to 2 with kinds 1, 3 and 2 are written as 1, 0, 2. A slot whose kind and id are both
  // zero or less counts as unused.
  for (int pass = 0; pass < 2; ++pass)
    for (int slot = 0; slot < r.commanderCount && slot < kCommanderSlots; ++slot) {
      const TCommanderIdent& c = r.commanders[slot];
      if ((c.kind == 3) != (pass == 0) || (c.kind <= 0 && c.id <= 0)) continue;
      SaveWriteKeyword(kw::IDENT);
      SaveWriteInt(c.id);
      SaveWriteInt(c.kind);
      SaveNewLine();
      if (c.kind > 0 && CommanderSaveHooks.writeRecord) CommanderSaveHooks.writeRecord(slot);
    }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_MC_COMMANDS);
}

void ReadCommandersSection() {
  auto& r = SessionRecords;
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_MC_COMMANDS) return;
    if (k != kw::IDENT) RaiseUnexpectedKeyword(k);
    const int32_t id = LoadReadInt();
    const int32_t kind = LoadReadInt();
    // The slot is the lowest byte of the id, so 515 gives slot 3. The unsigned cast keeps negative
    // ids from producing a negative index: -1 gives 255, which is then held against
    // kCommanderSlots.
    const int slot = static_cast<int>(static_cast<uint32_t>(id) % 256);
    if (slot >= kCommanderSlots) LoadError("Value out of range: commander slot " + std::to_string(slot));
    r.commanders[slot] = {id, kind};
    // The count is one above the highest filled slot, so it may cover unused slots in between; the
    // writer skips those.
    r.commanderCount = std::max(r.commanderCount, slot + 1);
    if (kind > 0) {
      // The record stands in the stream right behind its IDENT line and only the hook knows its
      // length, so without the hook the load cannot go on.
      if (!CommanderSaveHooks.readRecord) LoadError("Commander records cannot be read");
      CommanderSaveHooks.readRecord(slot);
    }
  }
}

// ---- DEBRIEFING ------------------------------------------------------------------------------

namespace map_side_sections {

// Events are not compared, so the caller has to make sure that the snapshot to be dropped has
// none.
bool SameValues(const TStatSnapshot& a, const TStatSnapshot& b) {
  return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
}

// Writes the pending run and resets it. It must run before each LINE or LINES and at the end of a
// side, or the copies would attach to the wrong snapshot or be lost.
void WriteCopies(int32_t& repeats) {
  if (repeats > 0) WriteKeywordInt(kw::COPY, repeats);
  repeats = 0;
}

}  // namespace map_side_sections

// Packs each side's snapshots as runs. Three all-zero snapshots followed by two equal ones with
// values become LINES, COPY 2, LINE, COPY 1. Equality is tested before the all-zero case, so
// repeated zeros join the run too.
void WriteDebriefingSection() {
  SaveWriteKeywordLine(kw::DEBRIEFING);
  for (int s = 0; s <= MapMaxSide(); ++s) {
    SaveWriteKeyword(kw::SIDE);
    SaveWriteInt(s);
    // The number of values in a LINE; the reader keeps statistics only for this width.
    SaveWriteInt(10);
    SaveNewLine();
    SaveIndent();
    int32_t repeats = 0;
    const TStatSnapshot* previous = nullptr;
    for (const TStatSnapshot& snap : SessionRecords.statistics[s]) {
      // A snapshot with the event mark but an empty event list counts as having none.
      const bool plain = !snap.hasEvents || snap.events.empty();
      if (previous && plain && SameValues(snap, *previous)) {
        // A full run is written at once because the reader accepts at most 32767 in one COPY; the
        // next equal snapshot starts a new run.
        if (++repeats == 32767) WriteCopies(repeats);
      } else if (plain && std::all_of(std::begin(snap.values), std::end(snap.values), [](int16_t v) { return v == 0; })) {
        WriteCopies(repeats);
        SaveWriteKeywordLine(kw::LINES);
      } else {
        WriteCopies(repeats);
        SaveWriteKeyword(kw::LINE);
        for (int16_t v : snap.values) SaveWriteInt(v);
        SaveWriteInt(plain ? 0 : static_cast<int32_t>(snap.events.size()));
        SaveNewLine();
        if (!plain) {
          SaveIndent();
          for (const auto& [kind, value] : snap.events) {
            SaveWriteInt(kind);
            SaveWriteInt(value);
            SaveNewLine();
          }
          SaveUnindent();
        }
      }
      previous = &snap;
    }
    WriteCopies(repeats);
    SaveUnindent();
  }
  SaveWriteKeywordLine(kw::END_OF_DEBRIEFING);
}

// Starts with no side chosen, so the list function below raises an error when a snapshot comes
// before the first SIDE. Each SIDE line empties that side's list and sets the width for the lines
// after it.
void ReadDebriefingSection() {
  int side = -1, width = 10;
  const auto list = [&side]() -> std::vector<TStatSnapshot>& {
    if (side < 0) LoadError("Keyword 'SIDE' expected");
    return SessionRecords.statistics[side];
  };
  const auto add = [&list](TStatSnapshot snap) {
    // Checked before each append, so that a few large COPY counts cannot grow the list beyond the
    // limit.
    if (list().size() >= static_cast<size_t>(kMaxStatSnapshots)) LoadError("Too many statistics");
    list().push_back(std::move(snap));
  };
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_DEBRIEFING: return;
      case kw::SIDE:
        side = ReadBoundedInt(0, 8);
        width = LoadReadInt();
        if (width != 10 && width != 14 && width != 17) LoadError("Load debriefing error.");
        list().clear();
        break;
      case kw::LINE: {
        // Lines of the wider layouts, 14 or 17 numbers, are read and dropped to keep the position
        // in the stream. Such a side ends up with an empty list.
        if (width != 10) {
          for (int i = 0; i < width; ++i) LoadReadInt();
          break;
        }
        TStatSnapshot snap;
        for (int16_t& v : snap.values) v = ReadInt16();
        const int32_t n = ReadBoundedInt(0, 255);
        snap.hasEvents = n > 0;
        for (int32_t i = 0; i < n; ++i) {
          const uint8_t kind = ReadByteValue();
          snap.events.push_back({kind, ReadByteValue()});
        }
        add(std::move(snap));
        break;
      }
      case kw::LINES:
        if (width == 10) add(TStatSnapshot{});
        break;
      case kw::COPY: {
        const int32_t n = ReadBoundedInt(0, 32767);
        // The count was already taken from the stream, so ignoring it is enough. There is nothing
        // to repeat for a dropped layout or an empty list.
        if (width != 10 || list().empty()) break;
        TStatSnapshot copy;
        // Only the values are repeated, since the writer folds only snapshots without events, even
        // when the one before had some. The local copy also stays valid when the list reallocates
        // while growing.
        std::copy(std::begin(list().back().values), std::end(list().back().values), copy.values);
        for (int32_t i = 0; i < n; ++i) add(copy);
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace zk
