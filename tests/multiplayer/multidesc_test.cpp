// The map description of a multiplayer game type: its keywords, its option controls and their
// columns, the team definitions with their positions and nations, the errors in the system's
// words, and the map names that may build a path.
#include "engine/foundation/EReadException.h"
#include "engine/multiplayer/MMultiDesc.h"
#include "platform/text/CodePage.h"
#include "tests/multiplayer/LobbyTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::mp {
namespace {

// Exceptions of the reader pass through here, which ErrorOf and the EXPECT_THROW checks rely on.
TMultiMapDesc Read(const std::string& text) { return test::Desc(text); }

// Turns a failed read into its message so that a table of cases can compare plain strings. A text
// that unexpectedly reads well gives "no error", which then shows up in the comparison. The
// exception's type is lost here, so tests that care about it use EXPECT_THROW.
std::string ErrorOf(const std::string& text) {
  try {
    Read(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(MultiDesc, ReadsTheTextsFlagsOptionsAndTeams) {
  // The text mixes upper and lower case keywords, quoted and bare words, and a remark in braces;
  // all of them have to be read alike.
  const TMultiMapDesc d = Read(
      "{ a two-team map }\n"
      "NAME \"Two Rivers\" GAMETYPE 2 RANDOMNATIONS canspectate TRUE ADDCOMP_BUTTON FALSE\n"
      "DESCRIPTION Hold the ford. END_OF_DESCRIPTION\n"
      "RULES Last base standing wins. end_of_rules\n"
      "PLAYERS_MIN 2 PLAYERS_MAX 8 SHARED_VISION_DEFAULT TRUE TEAMS\n"
      "CHECKBOX 3 \"Crates\" default TRUE Off On\n"
      "LISTBOX 5 \"Start money\" count 3 items Low Mid High default 1 \"Little\" \"Some\" \"Much\"\n"
      "NUMEDIT 7 \"Limit\" min 1 max 9 default 4 x\n"
      "TEAMS_DEFINITION\n"
      "  TEAMS 2 2\n"
      "  TEAM 1 West PLAYERS 1 4 POSITION 1 \"North-West\" UA POSITION 2 \"South-West\" r\n"
      "  TEAM 2 East PLAYERS 1 4 POSITION 3 \"North-East\" UAR POSITION 4 Swamp xyz\n"
      "END_TEAMS_DEFINITION\n");
  EXPECT_TRUE(d.loaded);
  EXPECT_EQ(d.name, u"Two Rivers");
  EXPECT_EQ(d.gameType, 2);
  EXPECT_TRUE(d.randomNations);
  EXPECT_TRUE(d.canSpectate);
  EXPECT_FALSE(d.addComputerButton);
  // The blanks between the keywords and the text are dropped, while those inside the text stay.
  EXPECT_EQ(d.description, u"Hold the ford.");
  EXPECT_EQ(d.rules, u"Last base standing wins.");
  EXPECT_EQ(d.playersMax, 8);
  // The highest option number in use, not a count: the text has options 3, 5 and 7.
  EXPECT_EQ(d.highestOption, 7);

  // NUMEDIT 7 makes no control, though it raised the highest option above, so the list holds just
  // the check box and the list box, in text order.
  ASSERT_EQ(d.controls.size(), 2u);
  const TMultiDescControl& check = d.controls[0];
  EXPECT_EQ(check.kind, TMultiDescControl::Check);
  EXPECT_EQ(check.index, 3);
  EXPECT_EQ(check.value, 1);
  // Rows of a check box run against its values: value 1 is row 0 and row 1 gives value 0. Mixing
  // the two up would invert the option.
  EXPECT_EQ(check.DefaultRow(), 0);  // row 0 is "on"
  EXPECT_EQ(check.ValueOfRow(1), 0);
  EXPECT_EQ(d.options[3].text0, u"Off");
  EXPECT_EQ(d.options[3].text1, u"On");
  // Hints are indexed by row, unlike text0 and text1, which go by value, so row 1 carries the text
  // of value 0.
  EXPECT_EQ(check.hints[1], u"Off");  // the hint of the row chosen for "off"
  const TMultiDescControl& list = d.controls[1];
  EXPECT_EQ(list.items, (std::vector<std::u16string>{u"Low", u"Mid", u"High"}));
  EXPECT_EQ(list.hints[2], u"Much");
  // A list box has no such reversal: default 1 is row 1, "Mid".
  EXPECT_EQ(list.DefaultRow(), 1);
  EXPECT_EQ(d.options[5].value, 1);

  EXPECT_EQ(d.teamDefCount, 2);
  // Entry 0 stands for no TEAM line of this text and keeps the name "?"; West and East sit at
  // their own numbers, 1 and 2.
  EXPECT_EQ(d.teamDefs[0].name, u"?");
  EXPECT_EQ(d.teamDefs[0].minPlayers, 2);
  EXPECT_EQ(d.teamDefs[1].name, u"West");
  EXPECT_EQ(d.teamDefs[1].positionCount, 2);
  // The flags are indexed by position number on the map, not by order within the team: East lists
  // 3 and 4.
  EXPECT_TRUE(d.teamDefs[2].allowed[3] && d.teamDefs[2].allowed[4] && !d.teamDefs[2].allowed[1]);
  EXPECT_EQ(d.totalMaxPlayers, 8);
  // Position 4 is counted too, although it turns out not to be available below.
  EXPECT_EQ(d.positionCount, 4);
  EXPECT_EQ(d.positionEntries, 4);
  // The letters "UA" admit nations 1 and 2; the lower case "r" of position 2 admits nation 3.
  EXPECT_TRUE(d.positions[1].Admits(1) && d.positions[1].Admits(2) && !d.positions[1].Admits(3));
  EXPECT_TRUE(d.positions[2].Admits(3));
  // A position whose letters name no nation is not available.
  EXPECT_FALSE(d.positions[4].available);
  EXPECT_TRUE(d.positions[3].available);
}

TEST(MultiDesc, ARepeatedTeamRenamesAndRecountsButKeepsItsPositions) {
  const TMultiMapDesc d = Read(
      "TEAMS_DEFINITION TEAM 1 A POSITION 1 P1 U POSITION 2 P2 U TEAM 1 B POSITION 3 P3 U END_TEAMS_DEFINITION");
  EXPECT_EQ(d.teamDefs[1].name, u"B");
  // The second TEAM 1 starts the count again, so only P3 is counted, while the flags of P1 and P2
  // remain set.
  EXPECT_EQ(d.teamDefs[1].positionCount, 1);
  EXPECT_TRUE(d.teamDefs[1].allowed[1] && d.teamDefs[1].allowed[2] && d.teamDefs[1].allowed[3]);
  // Only team 1 is named, yet the count is 2: a repeated TEAM counts again.
  EXPECT_EQ(d.teamDefCount, 2);
  // Positions before any team belong to entry 0 (a map without teams).
  const TMultiMapDesc free = Read("TEAMS_DEFINITION POSITION 1 A U POSITION 2 B A END_TEAMS_DEFINITION");
  EXPECT_FALSE(free.HasTeamDefs());
  EXPECT_TRUE(free.teamDefs[0].allowed[1] && free.teamDefs[0].allowed[2]);
}

TEST(MultiDesc, ErrorsComeInTheSystemsWordsAndNumbersOutsideTheirRangesAreRefused) {
  // Messages are compared whole, so a changed word, quote or range fails here. The text with ten
  // TEAM entries uses only numbers within 0..8, so it is refused for how many there are, not for a
  // number.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"DESCRIPTION no end", "Missing END_OF_DESCRIPTION"},
      {"RULES no end", "Missing END_OF_RULES"},
      {"NAME x BOGUS", "Unexpected identifier in MultiDesc: \"BOGUS\""},
      {"CHECKBOX 1 c dflt TRUE a b", "Expected 'default', but found 'dflt in 'MultiDescTest.wri'"},
      {"NUMEDIT 1 c min 1 maxi 2", "Expected 'max', but found 'maxi in 'MultiDescTest.wri'"},
      {"TEAMS_DEFINITION TEAM 1 a", "Missing END_TEAMS_DEFINITION"},
      {"TEAMS_DEFINITION FOO END_TEAMS_DEFINITION", "Unexpected identifier in MultiDesc: \"FOO\""},
      {"TEAMS_DEFINITION TEAM 1 a TEAM 2 b TEAM 3 c TEAM 4 d TEAM 5 e TEAM 6 f TEAM 7 g TEAM 8 h TEAM 0 i TEAM 1 j "
       "END_TEAMS_DEFINITION",
       "Prekrocen pocet tymu na mape !"},
      {"CHECKBOX 30 c default TRUE a b", "CHECKBOX number 30 out of range 0..29 in 'MultiDescTest.wri'"},
      {"LISTBOX -1 c count 0 items default 0", "LISTBOX number -1 out of range 0..29 in 'MultiDescTest.wri'"},
      {"LISTBOX 1 c count 65 items", "LISTBOX count number 65 out of range 0..64 in 'MultiDescTest.wri'"},
      {"TEAMS_DEFINITION TEAM 9 x END_TEAMS_DEFINITION", "TEAM number 9 out of range 0..8 in 'MultiDescTest.wri'"},
      {"TEAMS_DEFINITION POSITION 0 x U END_TEAMS_DEFINITION",
       "POSITION number 0 out of range 1..8 in 'MultiDescTest.wri'"},
      {"LISTBOX 1 c count 3 items a b", "Unexpected end of MultiDesc in LISTBOX in 'MultiDescTest.wri'"},
      {"NAME", "Unexpected end of MultiDesc in NAME in 'MultiDescTest.wri'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
  // A word where a number or a truth value belongs is a conversion error, checked by type instead
  // of by message.
  EXPECT_THROW(Read("GAMETYPE two"), EConvertError);
  EXPECT_THROW(Read("CANSPECTATE maybe"), EConvertError);
  // A partly read description is not loaded.
  TMultiMapDesc d;
  // The description is filled in place: the name read before the error stays in it, so only the
  // loaded flag tells whether it is complete.
  EXPECT_THROW(ReadMultiDescBytes(test::Wri("NAME x BOGUS"), "f", u"-", d), EMultiDescError);
  EXPECT_FALSE(d.loaded);
  EXPECT_EQ(d.name, u"x");
}

TEST(MultiDesc, OptionsGoIntoANewColumnNearThePanelsBottom) {
  std::string text;
  for (int i = 0; i < 5; ++i) text += "CHECKBOX " + std::to_string(i) + " c default FALSE a b ";
  const auto places = PlaceOptionControls(Read(text), 10, 20, 200, 200, 21);
  ASSERT_EQ(places.size(), 5u);
  // Each option takes 23 + 21 + 10 pixels: labels at 20, 74, 128; 182 is past 200 - 50.
  EXPECT_EQ(places[0].labelY, 20);
  // The box lies 23 below its label: 20 + 23 = 43.
  EXPECT_EQ(places[0].boxY, 43);
  EXPECT_EQ(places[2].labelY, 128);
  EXPECT_EQ(places[2].labelX, 10);
  EXPECT_EQ(places[3].labelY, 20);
  // The fourth option starts again at the top, one column width to the right: 10 + 200 = 210.
  EXPECT_EQ(places[3].labelX, 210);
  EXPECT_EQ(places[4].labelY, 74);
}

TEST(MultiDesc, MapNamesBuildPathsOnlyFromPlainNames) {
  // The part before the backslash becomes the folder, the part after it ends the file name; the
  // flag adds the "CB_" prefix.
  EXPECT_EQ(MultiDescFileName("Ford\\Duel", false), "Missions\\_multiplayer\\Ford\\MultiDescDuel.wri");
  EXPECT_EQ(MultiDescFileName("Ford\\Duel", true), "Missions\\_multiplayer\\Ford\\CB_MultiDescDuel.wri");
  // A map name without a backslash reads "MultiDesc.wri" in the map's folder.
  EXPECT_EQ(MultiDescFileName("Ford", false), "Missions\\_multiplayer\\Ford\\MultiDesc.wri");
  for (const char* bad : {"", "..\\Duel", "Ford\\..", "a/b\\Duel", "C:\\Duel", "Ford\\x:y", "\\Duel", "Fo\x01rd\\D",
                          "..\\..\\..\\etc\\passwd"})
    EXPECT_EQ(MultiDescFileName(bad, false), "") << bad;
  // A refused name gives an empty path instead of an exception, so a caller has to test for it
  // before opening a file.
  std::string folder, type;
  EXPECT_TRUE(SplitMapName("Ford\\Duel", folder, type));
  EXPECT_EQ(folder, "Ford");
  EXPECT_EQ(type, "Duel");
  // The reverse of building the file name: prefix and extension are stripped. The flag must match
  // the prefix, so the same "CB_" file gives "Duel" with it and nothing without.
  EXPECT_EQ(GameTypeOfFile("MultiDescCoop.wri", false), "Coop");
  EXPECT_EQ(GameTypeOfFile("Readme.wri", false), "");
  EXPECT_EQ(GameTypeOfFile("CB_MultiDescDuel.wri", true), "Duel");
  EXPECT_EQ(GameTypeOfFile("CB_MultiDescDuel.wri", false), "");
  EXPECT_EQ(GameTypeOfFile("MultiDescDuel.txt", false), "");
}

}  // namespace
}  // namespace zk::mp
