// MICROLOGIC (behaviour constants), TECHNOLOGIES and UPGRADES.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

namespace zk {

namespace {

// Loads the behaviour constants, the technologies and the upgrade rows from keyword text. The
// constant blocks are table driven: an entry pairs a word with a pointer to a tdefmicrologic
// field, so one template can parse all the blocks. Technologies and upgrades write into a current
// row chosen by a selector line. When the upgrades end, the named rows are checked against a list
// of allowed ranges for divisors, and CheckRuleDivisors runs the same scan without the restriction
// to named rows.
struct TConstantKey {
  const char* word;
  int32_t tdefmicrologic::*field;
};

using M = tdefmicrologic;
// A new constant needs an entry here and an int32_t field in tdefmicrologic; the parser itself
// stays as it is.
const TConstantKey kNervousness[] = {{"BASE", &M::nervousnessBase},
                                     {"INCR", &M::nervousnessIncr},
                                     {"KOEF_MOVING", &M::koefMoving},
                                     {"KOEF_FREE", &M::koefFree},
                                     {"KOEF_WAITING", &M::koefWaiting}};
const TConstantKey kHomesickness[] = {{"DISTANCE", &M::homesicknessDistance}, {"DELAY", &M::homesicknessDelay}};
const TConstantKey kSearching[] = {{"SUBST_TARGET_COUNT", &M::substTargetCount},
                                   {"SUBST_TARGET_INCR", &M::substTargetIncr},
                                   {"MAX_JOB", &M::maxJob},
                                   {"MIN_PLAN", &M::minPlan}};
const TConstantKey kWaiting[] = {{"CANNOT", &M::waitCannot},
                                 {"ATTACK", &M::waitAttack},
                                 {"SOMEONE", &M::waitSomeone},
                                 {"FOLLOW", &M::waitFollow}};
const TConstantKey kJobsRegistring[] = {{"ATTACKER", &M::jobAttacker},
                                        {"VICTIM", &M::jobVictim},
                                        {"ATT_INCR", &M::attIncr},
                                        {"ATT_MAX", &M::attMax},
                                        {"LIGHTLY_WOUNDED", &M::lightlyWounded},
                                        {"SERIOUSLY_WOUNDED", &M::seriouslyWounded},
                                        {"DYING", &M::dying},
                                        {"WOUND_DECR_INTERVAL", &M::woundDecrInterval},
                                        {"LIGHTLY_DAMAGED", &M::lightlyDamaged},
                                        {"SERIOUSLY_DAMAGED", &M::seriouslyDamaged},
                                        {"BURNING", &M::burning},
                                        {"DAMAGE_DECR_INTERVAL", &M::damageDecrInterval},
                                        {"LIGHTLY_DESTROYED", &M::lightlyDestroyed},
                                        {"SERIOUSLY_DESTROYED", &M::seriouslyDestroyed},
                                        {"FALLING", &M::falling},
                                        {"DESTROYING_DECR_INTERVAL", &M::destroyingDecrInterval}};

// N is deduced from the table, so tables of different lengths share this code. The block argument
// must be the word that opened the block, because the end word is built from it: WAITING ends at
// END_OF_WAITING.
template <size_t N>
void ParseConstantBlock(const TConstantKey (&keys)[N], const std::string& block, const char* suffix) {
  const std::string endWord = "END_OF_" + block;
  for (;;) {
    const std::string word = ReadWord();
    if (word == endWord) return;
    // Still null after the scan means an unknown word or the end of the data, and both raise an
    // error.
    const TConstantKey* key = nullptr;
    for (const auto& k : keys)
      if (word == k.word) key = &k;
    if (!key) RaiseUnexpected(word, suffix);
    // Applies the member pointer to the global constants. A constant that its block does not
    // mention keeps its earlier value.
    defmicrologic.*(key->field) = ReadInt();
  }
}

}  // namespace

void ParseMicrologic() {
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_MICROLOGIC") return;
    if (word == "NERVOUSNESS") ParseConstantBlock(kNervousness, word, " in MICROLOGIC NERVOUSNESS");
    else if (word == "HOMESICKNESS") ParseConstantBlock(kHomesickness, word, " in MICROLOGIC HOMESICKNESS");
    else if (word == "SEARCHING") ParseConstantBlock(kSearching, word, " in MICROLOGIC SEARCHING");
    else if (word == "WAITING") ParseConstantBlock(kWaiting, word, " in MICROLOGIC WAITING");
    else if (word == "JOBS_REGISTRING") ParseConstantBlock(kJobsRegistring, word, " in MICROLOGIC JOBS_REGISTRING");
    else RaiseUnexpected(word, " in MICROLOGIC");
  }
}

// Technologies are numbered by the file, but order records the position of their line: TECHNOLOGY
// 5 followed by TECHNOLOGY 2 gives them orders 1 and 2.
void ParseTechnologies() {
  highestTech = 0;
  int32_t lines = 0;
  int32_t current = 0;  // no technology until the first TECHNOLOGY line
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_TECHNOLOGIES") return;
    if (word == "TECHNOLOGY") {
      current = ReadInt();
      tdeftech& t = deftech[current];
      if (current > highestTech) highestTech = static_cast<uint8_t>(current);
      ++lines;
      // order is a byte, so the line count is held to 1 to 255. A repeated technology counts as
      // another line and takes the later position.
      t.order = CheckRange<uint8_t>(lines, 1, 255);
      continue;
    }
    // Checked before the row lookup, so a stray word is reported by name even when no technology
    // has been selected.
    if (word != "NAME" && word != "LAB" && word != "NATIONS" && word != "REQUIRES" && word != "TIME")
      RaiseUnexpected(word, " in TECHNOLOGIES");
    tdeftech& t = deftech[current];
    if (word == "NAME") {
      t.name = ReadWord();
    } else if (word == "LAB") {
      t.lab = ReadByte();
    } else if (word == "NATIONS") {
      // Three numbers follow, for nations 1 to 3; a positive one admits the nation, zero or less
      // does not.
      for (int n = 1; n <= 3; ++n) t.nations[n] = ReadInt() > 0;
    } else if (word == "REQUIRES") {
      const int32_t k = ReadInt();
      if (k < 0 || k > 2) RaiseDefinitionError("TECHNOLOGY " + std::to_string(current) + " requires too much");
      // Unused slots are set to 0, so a requirement from an earlier load does not survive:
      // REQUIRES 1 7 stores 7 and 0.
      t.requiresTech[1] = k >= 1 ? ReadByte() : 0;
      t.requiresTech[2] = k >= 2 ? ReadByte() : 0;
    } else if (word == "TIME") {
      // The bounds are those of int16_t, so the cast loses nothing.
      t.time = static_cast<int16_t>(ReadIntIn(-32768, 32767));
    }
  }
}

void ParseUpgrades() {
  highestUpgrade = 0;
  int32_t current = 0;  // no row until the first UPGRADE line
  // Marks the rows this section mentions, so that the closing check leaves the others out.
  TRowArray<bool, 1, 50> named;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_UPGRADES") break;
    if (word == "UPGRADE") {
      current = ReadInt();
      tdefupgrade& u = defupgrades[current];
      named[current] = true;
      // A row is cleared when its number exceeds the highest seen in this section. UPGRADE 5
      // followed by UPGRADE 3 clears row 5, while row 3 keeps its earlier values and has the new
      // lines laid over them.
      if (current > highestUpgrade) {
        highestUpgrade = current;
        u = {};
      }
      continue;
    }
    if (word != "LEVEL" && word != "TECH" && word != "UHP" && word != "UVP" && word != "UBP" && word != "LOS")
      RaiseUnexpected(word, " in UPGRADES");
    tdefupgrade& u = defupgrades[current];
    if (word == "LEVEL") {
      const int32_t level = ReadIntIn(0, INT32_MAX);
      const int32_t value = ReadInt();
      // A value holds from its level up to level 3. LEVEL 1 50 followed by LEVEL 2 70 gives 50 at
      // level 1 and 70 at levels 2 and 3. Levels must come in ascending order, as a lower one
      // given later overwrites the higher ones. A level above 3 stores nothing.
      for (int32_t l = level; l <= 3; ++l) u.levels[l] = value;
    } else if (word == "TECH") {
      for (int i = 1; i <= 3; ++i) u.tech[i] = ReadInt();
    } else if (word == "UHP") {
      // The word alone sets the flag and no number follows; this holds for UVP, UBP and LOS too.
      u.uhp = true;
    } else if (word == "UVP") {
      u.uvp = true;
    } else if (word == "UBP") {
      u.ubp = true;
    } else if (word == "LOS") {
      u.los = true;
    }
  }
  // Checked after the whole section, because a later LEVEL line may still replace a value.
  CheckUpgradeDivisors(named);
}

// The upgradable parameters the world divides by, and the least value each may have.
namespace {
// Both bounds are inclusive. The meaning completes the sentence "which cannot be ..." in the error
// text, so it has to read as a noun phrase.
struct TDivisorRule {
  int32_t parameter;
  int32_t least;
  int32_t most;
  const char* meaning;
};
// INT32_MAX as the upper bound means there is no practical limit. Code that divides by another
// upgradable parameter needs a rule here as well.
const TDivisorRule kDivisorRules[] = {
    {1, 1, INT32_MAX, "the oil mine output divisor"},
    {3, 1, INT32_MAX, "the power plant output divisor"},
    {8, 100, INT32_MAX, "the production speed (a percentage of at least 100)"},
    {22, 1, INT32_MAX, "the siberite mine output divisor"},
    {36, 1, 100, "the bleeding of protected wounded (a percentage of 1 to 100)"},
    {42, 1, INT32_MAX, "the taming divisor"},
};

// The first upgradable parameter of those asked about that the world would divide by zero with,
// or an empty text.
std::string FirstBadDivisor(const TRowArray<bool, 1, 50>* only = nullptr) {
  for (const auto& rule : kDivisorRules)
    for (int32_t level = 0; level <= 3; ++level) {
      // A null list means that no row is skipped; otherwise rows not named in the section are
      // passed over.
      if (only && !(*only)[rule.parameter]) continue;
      const int32_t value = defupgrades[rule.parameter].levels[level];
      // Example: parameter 8 with 90 at level 0 is below its least value of 100, so the text
      // starts with "UPGRADE 8 LEVEL 0 is 90".
      if (value < rule.least || value > rule.most)
        return "UPGRADE " + std::to_string(rule.parameter) + " LEVEL " + std::to_string(level) + " is " +
               std::to_string(value) + ", which cannot be " + rule.meaning;
    }
  return {};
}
}  // namespace

// Runs while the definition file is still open, so the error carries the current line number.
void CheckUpgradeDivisors(const TRowArray<bool, 1, 50>& named) {
  const std::string bad = FirstBadDivisor(&named);
  if (!bad.empty()) RaiseDefinitionError(bad + " in UPGRADES");
}

// Checks the ruled parameters whether or not a section named them. It throws directly, without a
// line number, and names the rules file instead.
void CheckRuleDivisors() {
  const std::string bad = FirstBadDivisor();
  if (!bad.empty()) throw EReadException(bad + " (data\\gameinit\\upgrades.txt)");
}

}  // namespace zk
