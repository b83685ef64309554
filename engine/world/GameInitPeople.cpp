// PEOPLE: colours, person classes, genders, attributes and skills.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

namespace zk {

namespace {

// COLORS, GENDERS, ATTRIBUTES and SKILLS share one shape: a label, a row selector that clears
// the row's name, and NAME (GENDERS also SYMBOL).
template <typename Rows>
void ParseNamedRows(Rows& rows, int32_t& highest, std::string& label, const char* labelWord,
                    const char* rowWord, const char* endWord, const char* suffix) {
  // The highest row is counted afresh for each section. A NAME before the first row selector goes
  // to row 1.
  highest = 0;
  int32_t row = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == endWord) return;
    if (word == labelWord) {
      label = ReadWord();
    } else if (word == rowWord) {
      row = ReadInt();
      // Clears the name alone; the symbol of a gender row stays until a SYMBOL line replaces it.
      rows[row].name.clear();
      RaiseHighest(highest, row);
    } else if (word == "NAME") {
      rows[row].name = ReadWord();
    } else if constexpr (requires { rows[1].symbol; }) {
      // This branch is compiled just for row types that have a symbol member. For the others
      // SYMBOL falls to the last branch and is an unexpected word.
      if (word == "SYMBOL")
        rows[row].symbol = ReadWord();
      else
        RaiseUnexpected(word, suffix);
    } else {
      RaiseUnexpected(word, suffix);
    }
  }
}

// Gives a class its defaults when a CLASS line selects it. The class type, fall directions,
// attacks, attack and animation counts and the symbolExists flags are not touched and keep their
// earlier values.
void ResetClass(tdefclass& c) {
  c.name.clear();
  // -1 stands for a class without a nation of its own, which makes the per-nation lines carry
  // values for nations 1 to 3.
  c.nation = -1;
  for (auto& nation : c.symbols)
    for (auto& symbol : nation) symbol.clear();
  c.armorBonus = c.speedBonus = c.sightBonus = 0;
  c.armorBonusValue = c.speedBonusValue = c.sightBonusValue = 0;
  c.selX = 0;
  c.selY = -30;
  c.soundName = "none";
  c.soundCycle = false;
}

// The nations a SYMBOLS or FALL_DIRECTIONS line carries values for.
std::pair<int32_t, int32_t> NationsRead(const tdefclass& c) {
  // The result is an inclusive range: -1 gives 1 to 3, and nation 2 gives 2 to 2, a single pass.
  if (c.nation == -1) return {1, 3};
  // The result is used to index the per-nation arrays, so a nation outside 0 to 3 is stopped here.
  CheckRange(c.nation, 0, 3);
  return {c.nation, c.nation};
}

// The order of lines within a class matters: NATION has to come before SYMBOLS and
// FALL_DIRECTIONS, because those read the nation set so far to know how many values follow.
void ParseClasses() {
  highestClass = 0;
  int32_t cls = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_CLASSES") return;
    if (word == "CLASS_LABEL") {
      defhuman.classLabel = ReadWord();
      continue;
    }
    if (word == "CLASS") {
      cls = ReadInt();
      ResetClass(defhuman.classes[cls]);
      RaiseHighest(highestClass, cls);
      continue;
    }
    tdefclass& c = defhuman.classes[cls];
    if (word == "NAME") {
      c.name = ReadWord();
    } else if (word == "CLASS_TYPE") {
      c.classType = ReadInt();
    } else if (word == "NATION") {
      c.nation = ReadNation();
    } else if (word == "SYMBOLS") {
      // Two words are read per nation, so the line holds six words for a class without a nation
      // and two for a class with one. A mismatch would leave words behind to be taken as keywords.
      const auto [first, last] = NationsRead(c);
      for (int32_t n = first; n <= last; ++n)
        for (int v = 1; v <= 2; ++v) c.symbols[n][v] = ReadWord();
      // The flags are worked out again for nations 0 to 3, not just those read. A nation without a
      // symbol gets false, and the test for an empty name comes first so that no file is looked up
      // for it.
      for (int32_t n = 0; n <= 3; ++n)
        for (int v = 1; v <= 2; ++v)
          c.symbolExists[n][v] =
              !c.symbols[n][v].empty() && GameDataFileExists("people\\" + c.symbols[n][v] + ".gmz");
    } else if (word == "FALL_DIRECTIONS") {
      const auto [first, last] = NationsRead(c);
      // Takes its numbers in the same nation and variant order as SYMBOLS.
      for (int32_t n = first; n <= last; ++n)
        for (int v = 1; v <= 2; ++v) c.fallDirections[n][v] = ReadInt();
    } else if (word == "SPEED_BONUS") {
      // A bonus is a pair: a number from 0 to 255, then its value as a full integer. Armour and
      // sight follow the same layout.
      c.speedBonus = ReadByte();
      c.speedBonusValue = ReadInt();
    } else if (word == "ARMOR_BONUS") {
      c.armorBonus = ReadByte();
      c.armorBonusValue = ReadInt();
    } else if (word == "SIGHT_BONUS") {
      c.sightBonus = ReadByte();
      c.sightBonusValue = ReadInt();
    } else if (word == "ATTACKS") {
      c.attackCount = ReadInt();
    } else if (word == "ANIM_COUNT") {
      c.animCount = ReadInt();
    } else if (word == "ATTACK") {
      const int32_t k = ReadInt();
      // The number just read picks the attack slot, and the block reader consumes the text up to
      // END_OF_ATTACK. The count given by ATTACKS is stored separately and is not compared with
      // the slots filled.
      ReadAttackBlock(c.attacks[k], "PEOPLE CLASSES");
    } else if (word == "SEL_XY") {
      c.selX = ReadInt();
      c.selY = ReadInt();
    } else if (word == "SOUND_NAME") {
      c.soundName = ReadWord();
    } else if (word == "SOUND_CYCLE") {
      c.soundCycle = ReadIsOne();
    } else {
      RaiseUnexpected(word, " in PEOPLE CLASSES");
    }
  }
}

}  // namespace

// Hands each inner section to its own parser, which consumes the text up to and including its end
// word, so this loop resumes at the next keyword of PEOPLE.
void ParsePeople() {
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_PEOPLE") return;
    // The call itself reads the text and stores it when the word matches, which is why the branch
    // body is empty.
    if (ReadTextKey(word, {{"HUMAN_LABEL", &defhuman.humanLabel},
                           {"NAME_LABEL", &defhuman.nameLabel},
                           {"DESCRIPTION_LABEL", &defhuman.descriptionLabel}})) {
    } else if (word == "SIGHT") {
      defhuman.sight = ReadInt();
    } else if (word == "COLORS") {
      ParseNamedRows(defhuman.colors, highestHumanColor, defhuman.colorsLabel, "COLORS_LABEL", "COLOR",
                     "END_OF_COLORS", " in PEOPLE COLORS");
    } else if (word == "CLASSES") {
      ParseClasses();
    } else if (word == "GENDERS") {
      ParseNamedRows(defhuman.genders, highestGender, defhuman.genderLabel, "GENDER_LABEL", "GENDER",
                     "END_OF_GENDERS", " in PEOPLE GENDERS");
    } else if (word == "ATTRIBUTES") {
      ParseNamedRows(defhuman.attributes, highestAttribute, defhuman.attributesLabel, "ATTRIBUTES_LABEL",
                     "ATTRIBUTE", "END_OF_ATTRIBUTES", " in PEOPLE ATTRIBUTES");
    } else if (word == "SKILLS") {
      ParseNamedRows(defhuman.skills, highestSkill, defhuman.skillsLabel, "SKILLS_LABEL", "SKILL",
                     "END_OF_SKILLS", " in PEOPLE SKILLS");
    } else {
      // The end of the data lands here too, so a PEOPLE section without its end word stops with an
      // error.
      RaiseUnexpected(word, " in PEOPLE");
    }
  }
}

}  // namespace zk
