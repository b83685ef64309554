// The GAMEINIT block grammar, its errors and the shared value readers.
#include "engine/world/GameInitReader.h"
#include "tests/world/rules_test_util.h"

namespace zk::rulestest {
namespace {

using Grammar = RulesTest;

// Whether a section is skipped depends on its END_OF_ word being found. Without one the error
// names the section word and its line, 4, and not the place where the search ended.
TEST_F(Grammar, UnknownSectionIsSkippedWhenClosedAndAnErrorWhenNot) {
  Load({"GAMEINIT", "WEATHER", "  RAIN 5", "END_OF_WEATHER", "SIDES", "SIDE 2 NAME Red", "END_OF_SIDES",
        "END_OF_GAMEINIT"});
  EXPECT_EQ(defsides.sides[2].name, "Red");
  EXPECT_EQ(ErrorOf({"GAMEINIT", "SIDES", "END_OF_SIDES", "WEATHER", "  RAIN 5", "END_OF_GAMEINIT"}),
            "Unknown identifier WEATHER (at line 4)");
}

TEST_F(Grammar, WordsOutsideTheBlockAndFilesWithoutItLoadNothing) {
  Load({"SIDES SIDE 1 NAME Outside END_OF_SIDES"});
  // Reading starts at GAMEINIT and stops at END_OF_GAMEINIT, even within one line, so side 3 must
  // stay unnamed.
  Load({"junk GAMEINIT SIDES SIDE 1 NAME Inside END_OF_SIDES END_OF_GAMEINIT SIDES SIDE 3 NAME After"});
  EXPECT_EQ(defsides.sides[1].name, "Inside");
  EXPECT_EQ(defsides.sides[3].name, "");
  // There is nothing to compare: an exception here would fail the test.
  ParseGameInitData("");
}

TEST_F(Grammar, ErrorTextsCarryTheLineOfTheWord) {
  struct Case {
    // The list only refers to an array made by the braces below, and that array lives as long as
    // cases does. Copying a Case out of this function would leave the list dangling.
    std::initializer_list<const char*> lines;
    const char* message;
  };
  const Case cases[] = {
      {{"GAMEINIT", "SIDES", "  SIDE 1", "  COLOUR 00FF00", "END_OF_SIDES"},
       "Unexpected identifier COLOUR in SIDES (at line 4)"},
      {{"GAMEINIT", "SIDES", "  SIDE 1"}, "Unexpected identifier (end of file) in SIDES (at line 3)"},
      {{"GAMEINIT", "SIDES", "END_OF_SIDES"}, "Unknown identifier (end of file) (at line 3)"},
      {{"GAMEINIT", "PEOPLE", "CLASSES", "CLASS 1", "ATTACK 1", "  SPEED 3", "END_OF_ATTACK"},
       "Unexpected identifier SPEED in PEOPLE CLASSES ATTACK (at line 6)"},
      {{"GAMEINIT", "GAME", "  END_OF_GAME"}, "Unexpected identifier END_OF_GAME in GAME (at line 3)"},
      {{"GAMEINIT", "MICROLOGIC", "HOMESICKNESS", "  BASE 4"},
       "Unexpected identifier BASE in MICROLOGIC HOMESICKNESS (at line 4)"},
      {{"GAMEINIT", "GROUNDS", "GROUND 1", "ACTIONS", "walk"}, "Missing END_OF_ACTIONS in GROUNDS (at line 5)"},
      {{"GAMEINIT", "BIOGRAPHIES", "NAMES_PROB", "Freq_band 1 5"}, "Missing END_OF_NAMES_PROB in BIO (at line 4)"},
  };
  for (const auto& c : cases) {
    // A load that fails may already have filled rows, so each case starts from cleared tables.
    ResetRuleTables();
    EXPECT_EQ(ErrorOf(c.lines), c.message);
  }
}

TEST_F(Grammar, RangeAndConversionErrorsNameTheLine) {
  const std::string range = ErrorOf({"GAMEINIT", "SIDES", "SIDE 9", "END_OF_SIDES"});
  EXPECT_NE(range.find("Range check error: 9 is outside 0 to 8"), std::string::npos) << range;
  EXPECT_NE(range.find("(at line 3)"), std::string::npos) << range;
  const std::string conversion = ErrorOf({"GAMEINIT", "SIDES", "", "SIDE one", "END_OF_SIDES"});
  EXPECT_NE(conversion.find("one"), std::string::npos) << conversion;
  EXPECT_NE(conversion.find("(at line 4)"), std::string::npos) << conversion;
}

TEST_F(Grammar, NationWordsBeforeAndAfterNations) {
  // Loads the word as the nation of chassis 1 and reads back the number. Each call overwrites the
  // last result, and the nation names loaded before it stay in force.
  const auto nationOf = [](const char* word) {
    Load({"GAMEINIT", "VEHICLES", "CHASSIS", "CHASSIS_TYPE 1", "DEFEND 1", "NATION", word, "END_OF_CHASSIS",
          "END_OF_VEHICLES", "END_OF_GAMEINIT"});
    return static_cast<int>(defvehicles.chassis[1].nation);
  };
  EXPECT_EQ(nationOf("American"), 1);
  EXPECT_EQ(nationOf("Arabian"), 2);
  EXPECT_EQ(nationOf("Russian"), 3);
  EXPECT_EQ(nationOf("Nature"), 0);
  // While no nations are loaded only the fixed words count, so neither the plural nor a number is
  // accepted.
  EXPECT_EQ(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "NATION Americans"}), "unknown nation Americans");
  EXPECT_EQ(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "NATION 1"}), "unknown nation 1");

  Load({"GAMEINIT", "NATIONS", "NATION 0 NAME E(Nature)", "END_OF_NATIONS", "END_OF_GAMEINIT"});
  EXPECT_EQ(highestNation, 0);  // only nation 0: still the fixed words
  EXPECT_EQ(nationOf("Russian"), 3);

  Load({"GAMEINIT", "NATIONS", "NATION 0 NAME E(Nature)", "NATION 1 NAME \"E(Americans)C(Ameri)\"",
        "NATION 2 NAME E(Arabians)", "NATION 3 NAME E(Russians)", "END_OF_NATIONS", "END_OF_GAMEINIT"});
  EXPECT_EQ(nationOf("American"), 1);
  // With names loaded, the English name, its singular and the number all work, in any letter case.
  EXPECT_EQ(nationOf("AMERICANS"), 1);
  EXPECT_EQ(nationOf("americans"), 1);
  EXPECT_EQ(nationOf("1"), 1);
  EXPECT_EQ(nationOf("Nature"), 0);
  EXPECT_EQ(nationOf("russian"), 3);
  EXPECT_EQ(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "NATION Martian"}), "unknown nation Martian");
  // A number takes the range check, so it fails with a different error than an unknown word such
  // as Martian.
  EXPECT_NE(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "NATION 7777"}).find("Range check error"), std::string::npos);
}

TEST_F(Grammar, ExtractLangText) {
  // The E part wins wherever it stands. Without one the C part is taken here, text without marks
  // comes back whole, and a missing bracket lets the part run to the end.
  EXPECT_EQ(ExtractLangText("C(Tank)E(Tank destroyer)G(Jagdpanzer)"), "Tank destroyer");
  EXPECT_EQ(ExtractLangText("C(Tanky)G(Panzer)"), "Tanky");
  EXPECT_EQ(ExtractLangText("Plain text"), "Plain text");
  EXPECT_EQ(ExtractLangText("E(Open"), "Open");
}

TEST_F(Grammar, HexListsAndAttackBlocks) {
  // The count comes first, then that many pairs. Zero is a valid count, and the last pair holds
  // both ends of the signed 16-bit range.
  Load({"GAMEINIT", "SHAPES", "SHAPE_TYPE 2 HEXES 0", "SHAPE_TYPE 3 HEXES 2 -1 5 32767 -32768", "END_OF_SHAPES",
        "END_OF_GAMEINIT"});
  EXPECT_EQ(shapeTable[2].count, 0);
  EXPECT_TRUE(shapeTable[2].pairs.empty());
  ASSERT_EQ(shapeTable[3].count, 2);
  EXPECT_EQ(shapeTable[3][0], (HexOffset{-1, 5}));
  EXPECT_EQ(shapeTable[3][1], (HexOffset{32767, -32768}));
  // 40000 is above 32767 and must be refused, not wrapped to a negative offset.
  EXPECT_NE(ErrorOf({"GAMEINIT", "SHAPES", "HEXES 1 0 40000"}).find("Range check error"), std::string::npos);

  // An ATTACK block resets the ranges and the first two animation bytes, and keeps the rest.
  Load({"GAMEINIT", "PEOPLE", "CLASSES", "CLASS 1", "ATTACK 2", "MINMAX_RANGE 2 7", "DAMAGE 1 2 3", "EFF 4 5 6",
        "FREQUENCY 7 8", "ANIM 9 10 11", "END_OF_ATTACK", "ATTACK 2", "END_OF_ATTACK", "END_OF_CLASSES",
        "END_OF_PEOPLE", "END_OF_GAMEINIT"});
  // The second ATTACK 2 block is empty, so what is left shows what opening a block clears: the
  // range 2 to 7 and the animation bytes 9 and 10 are gone, while 11, the damage and the
  // frequencies remain.
  const tdefattack& a = defhuman.classes[1].attacks[2];
  EXPECT_EQ(a.minRange, 0);
  EXPECT_EQ(a.range, 0);
  EXPECT_EQ(a.anim[1], 0);
  EXPECT_EQ(a.anim[2], 0);
  EXPECT_EQ(a.anim[3], 11);
  EXPECT_EQ(a.damage[3], 3);
  EXPECT_EQ(a.eff[1], 4);
  EXPECT_EQ(a.frequency2, 8);
  EXPECT_NE(ErrorOf({"GAMEINIT", "PEOPLE", "CLASSES", "ATTACK 4"}).find("Range check error"), std::string::npos);
}

}  // namespace
}  // namespace zk::rulestest
