// BUILDINGS, BUILDINGS_EFECTS and the building animations of buildings_anim.bin.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

#include <cstring>

namespace zk {

namespace {

// Fills the building tables. A BUILDING line picks and resets a row, later keywords write into
// that row, and the end of the section derives the backward upgrade links. Effects are appended by
// position from entry 0. Animation phases come from a binary file, which is decoded into temporary
// rows and then moved into the building rows. That file has to be read after BUILDINGS, because
// its count is compared with highestBuilding. The reset leaves ident, time, flekType, passable,
// the attack data and the animation fields as they were.
void ResetBuilding(tdefbuilding& b) {
  b.name.clear();
  b.nation = 0;
  b.kind = 0;
  b.isExtension = false;
  b.upgradedFrom = -1;
  b.upgradedTo = -1;
  b.cans = b.oil = b.siberium = b.power = 0;
  b.defense = 1;
  b.hasAttack = false;
  b.technology = 0;
  b.humans = 0;
  b.reserved = 0;
  b.shape = {};
  b.entrances = {};
  b.selX = 0;
  b.selY = -30;
}

// upgradedTo holds a kind; the building of that kind of the same nation upgrades from i's kind.
void DeriveUpgradeLinks() {
  // Example: a row of nation 2 and kind 7 with upgradedTo 8 sets upgradedFrom to 7 in the nation 2
  // rows of kind 8. A value read from an UPGRADED_FROM line is overwritten when such a match
  // exists.
  for (int32_t i = 1; i <= highestBuilding; ++i) {
    const tdefbuilding& from = defbuildings.buildings[i];
    if (from.upgradedTo == -1) continue;
    for (int32_t j = 1; j <= highestBuilding; ++j) {
      tdefbuilding& to = defbuildings.buildings[j];
      // The search goes on after a match, so several rows of the target kind all get the link. If
      // two source rows lead to the same kind, the one with the higher row number wins.
      if (to.nation == from.nation && to.kind == from.upgradedTo) to.upgradedFrom = from.kind;
    }
  }
}

}  // namespace

void ParseBuildings() {
  // Starts again from zero so that the bound reflects this section and not an earlier, longer one.
  highestBuilding = 0;
  int32_t current = 0;  // no row until the first BUILDING line
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_BUILDINGS") break;
    if (word == "BUILDING_LABEL") {
      defbuildings.buildingLabel = ReadWord();
      continue;
    }
    if (word == "BUILDING_SYMBOL") {
      defbuildings.buildingSymbolLabel = ReadWord();
      continue;
    }
    if (word == "BUILDING") {
      // Naming the same number twice resets the row again, so the later block replaces the reset
      // fields of the earlier one.
      current = ReadInt();
      ResetBuilding(defbuildings.buildings[current]);
      RaiseHighest(highestBuilding, current);
      continue;
    }
    // The word is checked before the row is looked up, so an unknown word is reported by name even
    // before a BUILDING line. The end of the data also fails this check, which is what ends the
    // loop on a truncated section.
    const bool known =
        word == "IDENT" || word == "NAME" || word == "NATION" || word == "KIND" || word == "OBSTACLE" ||
        word == "SHAPE" || word == "ENTRANCES" || word == "PHASE" || word == "UPGRADED_FROM" ||
        word == "UPGRADED_TO" || word == "CANS" || word == "MATERIAL" || word == "OIL" || word == "SIBERIUM" ||
        word == "POWER" || word == "DEFENSE" || word == "TIME" || word == "FLEK_TYPE" || word == "ATTACK" ||
        word == "ATTACK_BROSK" || word == "HUMANS" || word == "TECHNOLOGY" || word == "SEL_XY";
    if (!known) RaiseUnexpected(word, " in BUILDINGS");
    tdefbuilding& b = defbuildings.buildings[current];
    if (word == "IDENT") b.ident = ReadWord();
    else if (word == "NAME") b.name = ReadWord();
    else if (word == "NATION") b.nation = ReadByte();
    else if (word == "KIND") {
      b.kind = ReadInt();
      // Kind 7 gets 8 as its default target. An UPGRADED_TO line after KIND replaces it, while one
      // placed before KIND is overwritten here.
      if (b.kind == 7) b.upgradedTo = 8;
      // Both bounds belong to the range: 16 and 25 are extensions, 15 and 26 are not.
      b.isExtension = b.kind >= 16 && b.kind <= 25;
    } else if (word == "OBSTACLE") b.passable = ReadInt() == 0;
    else if (word == "SHAPE") ReadHexList(b.shape);
    else if (word == "ENTRANCES") ReadHexList(b.entrances);
    else if (word == "PHASE") {
      // The three numbers are read and dropped to keep the word stream in step; the phases
      // themselves are loaded from the binary file.
      for (int i = 0; i < 3; ++i) ReadInt();
    } else if (word == "UPGRADED_FROM") b.upgradedFrom = ReadInt();
    else if (word == "UPGRADED_TO") b.upgradedTo = ReadInt();
    else if (word == "CANS" || word == "MATERIAL") b.cans = ReadInt();
    else if (word == "OIL") b.oil = ReadInt();
    else if (word == "SIBERIUM") b.siberium = ReadInt();
    else if (word == "POWER") b.power = ReadInt();
    else if (word == "DEFENSE") b.defense = ReadInt();
    else if (word == "TIME") b.time = ReadInt();
    else if (word == "FLEK_TYPE") b.flekType = ReadInt();
    else if (word == "ATTACK") ReadInt();
    else if (word == "ATTACK_BROSK") {
      // ATTACK_BROSK is what turns hasAttack on; a plain ATTACK line just has its one number
      // consumed.
      b.hasAttack = true;
      ReadAttackBlock(b.attack, "BUILDINGS");
    } else if (word == "HUMANS") b.humans = ReadByte();
    else if (word == "TECHNOLOGY") b.technology = ReadByte();
    else if (word == "SEL_XY") {
      b.selX = ReadInt();
      b.selY = ReadInt();
    }
  }
  // This waits for the end of the section because an upgrade target may be defined after the row
  // that points to it.
  DeriveUpgradeLinks();
}

// Entries are numbered by their order in the text. A list shorter than the one loaded before
// leaves the later entries unchanged.
void ParseBuildingEffects() {
  int32_t entry = 0;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_BUILDINGS_EFECTS") return;
    // Needs no initial value: the last branch raises and does not return, so kind is set whenever
    // the code goes on.
    int32_t kind;
    if (word == "N") kind = 0;
    else if (word == "P") kind = 1;
    else if (word == "K") kind = 2;
    else RaiseUnexpected(word, " in EFECTS");
    tdefbuildingeffect& e = defbuildings.effects[entry];
    e.kind = kind;
    e.name = ReadWord();
    ++entry;
  }
}

void ParseBuildingsAnim() {
  // A missing file and a file with an unexpected header both come back as false and give this one
  // error; damage further inside raises its own error.
  if (!LoadBuildingsAnimBin()) throw EReadException("error: missing buildings_anim.bin");
  // The text form of the section is passed over, since the binary file has already supplied the
  // data.
  SkipWordsUntil("END_BUILDINGS_ANIM", "BUILDINGS_ANIM");
}

// ---- buildings_anim.bin ---------------------------------------------------------------------

namespace {

constexpr const char* kAnimIntegrityError = "chyba integrity binarniho sejvu konfigurace animaci budov";

// A forward cursor over the file bytes. Each read goes through Take, which checks the length
// first. The string is held by reference and must outlive the reader.
class TAnimReader {
 public:
  explicit TAnimReader(const std::string& bytes) : bytes_(bytes) {}
  const uint8_t* Take(size_t n) {
    // pos_ advances just after this check succeeds, so it stays within the size and the
    // subtraction cannot wrap. Comparing pos_ + n with the size could overflow for a huge n.
    if (bytes_.size() - pos_ < n) Fail("the file ends early");
    const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data()) + pos_;
    pos_ += n;
    return p;
  }
  uint8_t Byte() { return *Take(1); }
  int16_t Int16() {
    const uint8_t* p = Take(2);
    // Low byte first: the bytes D2 04 give 0x04D2, which is 1234. The signed cast turns FF FF into
    // -1.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
  int32_t Int32() {
    const uint8_t* p = Take(4);
    // Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not
    // shift into the sign bit of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  void Expect(int32_t value, int32_t expected, const std::string& what) {
    if (value != expected)
      Fail(what + " is " + std::to_string(value) + ", expected " + std::to_string(expected));
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw EReadException(std::string(kAnimIntegrityError) + ": " + why + " at byte " + std::to_string(pos_));
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Holds one building's decoded animation until the whole file has passed its checks.
struct TAnimRow {
  int32_t animValue = 0;
  int32_t bPhaseCount = 0;
  int32_t phaseCount = 0;
  TRowArray<std::shared_ptr<const tdefbuildingphase>, 0, 20> phases;
};

}  // namespace

// The whole file is checked before any building row changes: a damaged file leaves the rows as
// they were.
bool LoadBuildingsAnimData(const std::string& bytes) {
  TAnimReader in(bytes);
  // The size test comes first so that a file under four bytes returns false here instead of
  // raising from Take.
  if (bytes.size() < 4 || in.Int32() != 4) return false;
  const int32_t count = in.Int16();
  // Binary and text must describe the same number of buildings. As highestBuilding counts up from
  // 0, this also stops a negative count before it sizes the vector.
  in.Expect(count, highestBuilding, "the building count");
  // One extra slot lets building numbers 1 to count serve as indexes directly; slot 0 stays
  // unused.
  std::vector<TAnimRow> rows(static_cast<size_t>(count) + 1);
  for (int32_t n = 1; n <= count; ++n) {
    in.Expect(in.Int16(), n, "the building number");
    TAnimRow& row = rows[static_cast<size_t>(n)];
    row.animValue = in.Int16();
    // The file stores the last phase index, not a count: 4 means phases 0 to 4, so phaseCount
    // becomes 5, and -1 means no phases.
    const int32_t lastPhase = in.Int16();
    if (lastPhase > 20) in.Fail("building " + std::to_string(n) + " has more than 21 phases");
    for (int32_t j = 0; j <= lastPhase; ++j) {
      in.Expect(in.Int16(), j, "the phase number");
      // Filled through a mutable pointer and then stored as a pointer to const, so the phase can
      // no longer be changed through the row.
      auto phase = std::make_shared<tdefbuildingphase>();
      phase->isB = in.Byte() == 'B';
      if (phase->isB) ++row.bPhaseCount;
      phase->value1 = in.Int16();
      phase->value2 = in.Int16();
      phase->isM = in.Byte() == 'M';
      phase->isW = in.Byte() == 'W';
      phase->isO = in.Byte() == 'O';
      // The fixed markers show that the reader is still in step with the records, so a shifted or
      // cut record fails close to where it went wrong.
      in.Expect(in.Int16(), 1234, "the phase marker");
      // A zero byte means that no direction data follow and the directions keep their default
      // state.
      if (in.Byte() != 0) {
        for (auto& direction : phase->directions) {
          const int32_t items = in.Int16();
          // The negative case must be refused before the cast to size_t, which would turn it into
          // a huge size.
          if (items < 0 || items > 21) in.Fail("an item count of " + std::to_string(items));
          direction.count = items;
          direction.items.resize(static_cast<size_t>(items));
          for (auto& item : direction.items) std::memcpy(item.data(), in.Take(item.size()), item.size());
        }
      }
      in.Expect(in.Int16(), 4321, "the phase end marker");
      row.phases[j] = std::move(phase);
    }
    // A last index below -1 would give a negative count, so it is raised to 0: -5 gives 0 phases.
    row.phaseCount = lastPhase + 1 > 0 ? lastPhase + 1 : 0;
    in.Expect(in.Int16(), 7777, "the building end marker");
  }
  // This second pass starts once the last record has passed its checks. From here on the building
  // rows change, and the phases are moved rather than copied.
  for (int32_t n = 1; n <= count; ++n) {
    tdefbuilding& b = defbuildings.buildings[n];
    TAnimRow& row = rows[static_cast<size_t>(n)];
    b.animValue = row.animValue;
    b.bPhaseCount = row.bPhaseCount;
    b.phaseCount = row.phaseCount;
    b.phases = std::move(row.phases);
  }
  return true;
}

bool LoadBuildingsAnimBin() {
  std::string bytes;
  if (!ReadGameDataFile("data\\gameinit\\buildings_anim.bin", bytes)) return false;
  return LoadBuildingsAnimData(bytes);
}

}  // namespace zk
