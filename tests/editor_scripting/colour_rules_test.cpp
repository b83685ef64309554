// The colour profile windows' logic: the files the editor writes read back the same, the lists'
// texts, the ten save slots with their names file and the text window's history.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "editor/scripting/EdColourRules.h"

namespace zk::ed {
namespace {

// Holds rule lists, display texts, slot names and the numbered text versions to exact values.
// Rules are built with Rule, written by WriteColourProfile and parsed again through Reread, so
// writer and parser are checked against each other as well as against fixed text. Only the history
// test works on disk, and each of its steps relies on the files that the steps before it left in
// the folder, so their order matters.
tcolorcom Rule(uint8_t kind, int32_t n1 = 0, int32_t n2 = 0, int32_t n3 = 0, std::string text = {}, bool negated = false) {
  tcolorcom c;
  c.code = kind;
  c.n1 = n1;
  c.n2 = n2;
  c.n3 = n3;
  c.text = std::move(text);
  c.notFlag = negated;
  return c;
}

// Goes through the text form in memory and returns a new profile that the caller owns; no file is
// written, "colors.txt" is only the name handed to the parser.
std::unique_ptr<TColourProfile> Reread(const TColourProfile& p) { return ParseColourProfile(WriteColourProfile(p), "colors.txt"); }

TEST(ColourRules, TheFilesExamplesAreWrittenAndReadBack) {
  struct Case {
    const char* what;
    TColourProfileBlock block;
    const char* written;
  };
  // An add rule holds its colour with red in the low byte, so pure red is 0x0000FF and is written
  // with the same six digits, not as FF0000.
  const Case cases[] = {
      {"the four-line example", {{Rule(kCondType, kProfileHuman)}, {Rule(kActRgb, 120, 100, 100)}},
       "begin\n? type human\n ! rgb 120 100 100\nend\n"},
      {"a negated ident with a blank", {{Rule(kCondIdent, 0, 0, 0, "a b", true)}, {Rule(kActAll, 50)}},
       "begin\n? not ident \"a b\"\n ! all 50\nend\n"},
      {"add with pure red", {{}, {Rule(kActAdd, 50, 0x0000FF)}}, "begin\n ! add 50 0000FF\nend\n"},
      {"add with pure blue", {{}, {Rule(kActAdd, 50, 0xFF0000)}}, "begin\n ! add 50 FF0000\nend\n"},
  };
  for (const Case& c : cases) {
    TColourProfile p;
    p.blocks.push_back(c.block);
    // The exact text is compared too, because a mistake shared by writer and parser would still
    // survive the round trip.
    EXPECT_EQ(WriteColourProfile(p), c.written) << c.what;
    auto back = Reread(p);
    // These sizes are asserted, not just expected, since the loops below index both lists by the
    // same number.
    ASSERT_EQ(back->blocks.size(), 1u) << c.what;
    const auto& b = back->blocks[0];
    ASSERT_EQ(b.conditions.size(), c.block.conditions.size()) << c.what;
    ASSERT_EQ(b.actions.size(), c.block.actions.size()) << c.what;
    for (size_t i = 0; i < b.conditions.size(); ++i) {
      EXPECT_EQ(b.conditions[i].code, c.block.conditions[i].code) << c.what;
      EXPECT_EQ(b.conditions[i].notFlag, c.block.conditions[i].notFlag) << c.what;
      EXPECT_EQ(b.conditions[i].n1, c.block.conditions[i].n1) << c.what;
      EXPECT_EQ(b.conditions[i].text, c.block.conditions[i].text) << c.what;
    }
    for (size_t i = 0; i < b.actions.size(); ++i) {
      EXPECT_EQ(b.actions[i].code, c.block.actions[i].code) << c.what;
      EXPECT_EQ(b.actions[i].n1, c.block.actions[i].n1) << c.what;
      EXPECT_EQ(b.actions[i].n2, c.block.actions[i].n2) << c.what;
      EXPECT_EQ(b.actions[i].n3, c.block.actions[i].n3) << c.what;
    }
  }
  // begin and end alone: one empty command; an empty command after the first goes; two "not"
  // read as one.
  auto alone = ParseColourProfile("words before begin end", "colors.txt");
  // Words ahead of "begin" are skipped, and a pair without content still yields one block, so
  // blocks[0] exists.
  ASSERT_EQ(alone->blocks.size(), 1u);
  EXPECT_TRUE(alone->blocks[0].conditions.empty() && alone->blocks[0].actions.empty());
  EXPECT_EQ(WriteColourProfile(*alone), "begin\nend\n");
  TColourProfile three;
  three.blocks = {{{}, {Rule(kActAll, 90)}}, {}, {{Rule(kCondSubtype, 3, 0, 0, {}, true)}, {Rule(kActHue, -40)}}};
  auto back = Reread(three);
  // The empty middle block is lost in the round trip, so the hue rule set up as the third block
  // comes back at index 1, with its minus sign kept.
  ASSERT_EQ(back->blocks.size(), 2u);
  EXPECT_EQ(back->blocks[1].actions[0].n1, -40);
  EXPECT_TRUE(ParseColourProfile("begin ? not not index 2 ! sat 80 end", "c")->blocks[0].conditions[0].notFlag);
  // After an empty first command the next one still starts with "new" and stays second.
  TColourProfile second;
  second.blocks = {{}, {{}, {Rule(kActContr, 120)}}};
  // Nothing stands between "begin" and "new", and that is how the empty first command keeps its
  // place; without "new" the contrast rule would read back as the first command.
  EXPECT_EQ(WriteColourProfile(second), "begin\nnew\n ! contr 120\nend\n");
  ASSERT_EQ(Reread(second)->blocks.size(), 2u);
  EXPECT_TRUE(Reread(second)->blocks[0].actions.empty());
  // A command still without actions keeps its conditions; an unknown category is written as an
  // empty word and reads back as unknown.
  TColourProfile building;
  building.blocks = {{{Rule(kCondInident, 0, 0, 0, "Tree"), Rule(kCondType, 0)}, {}}};
  // The quotes keep a word in the place of the category, so the condition is still complete when
  // parsed and comes back with n1 = 0.
  EXPECT_EQ(WriteColourProfile(building), "begin\n? inident Tree\n? type \"\"\nend\n");
  EXPECT_EQ(Reread(building)->blocks[0].conditions.size(), 2u);
  EXPECT_EQ(Reread(building)->blocks[0].conditions[1].n1, 0);
}

TEST(ColourRules, ListTextsAndTheActionDialogsRows) {
  EXPECT_EQ(ColorToHex6(0), "000000");
  EXPECT_EQ(ColorToHex6(0xABC), "000ABC");
  // Six digits are the least width, not a limit: 0xABC is filled up to 000ABC, while a longer
  // value keeps all seven digits.
  EXPECT_EQ(ColorToHex6(0x1234567), "1234567");
  TColourProfileBlock command;
  // The text depends on what the command holds: nothing gives "empty", actions alone give
  // "conditionless", and once there are conditions only these are listed, each followed by a
  // blank, hence the blank at the end.
  EXPECT_EQ(CommandLineText(command), "empty");
  command.actions = {Rule(kActRgb, 1, 2, 3), Rule(kActAdd, 25, 0x205080)};
  EXPECT_EQ(CommandLineText(command), "conditionless");
  command.conditions = {Rule(kCondType, kProfileVehicle), Rule(kCondIndex, 4)};
  EXPECT_EQ(CommandLineText(command), "type vehicle index 4 ");
  EXPECT_EQ(ActionValueText(command.actions[0]), "1, 2, 3");
  EXPECT_EQ(ActionValueText(command.actions[1]), "25, 205080");
  EXPECT_EQ(ColourRuleName(kActAll), "Brightness");
  SwapColorRules(command.actions[0], command.actions[1]);
  EXPECT_EQ(command.actions[0].code, kActAdd);
  // The rows are asked for by number: 0 has three of them, 4 carries a colour and 2 reaches down
  // to -360. The first default differs as well, 0 for numbers 2 and 4 but 100 for number 5.
  const TActionRows hue = ActionRowsOf(2), rgb = ActionRowsOf(0), add = ActionRowsOf(4);
  EXPECT_EQ(hue.minimum, -360);
  EXPECT_EQ(hue.defaults[0], 0);
  EXPECT_EQ(rgb.rows, 3);
  EXPECT_STREQ(rgb.labels[2], "B:");
  EXPECT_TRUE(add.colour);
  EXPECT_EQ(add.defaults[0], 0);
  EXPECT_EQ(ActionRowsOf(5).defaults[0], 100);
}

TEST(ColourRules, SlotsNamesAndCaptions) {
  EXPECT_EQ(ProfileSlotFile(1), "colors1.txt");
  EXPECT_EQ(ProfileSlotFile(10), "colors10.txt");
  // Slots run from 1 to 10; a number on either side gives an empty name instead of a file.
  EXPECT_EQ(ProfileSlotFile(0), "");
  EXPECT_EQ(ProfileSlotFile(11), "");
  const std::map<int, std::string> names = {{1, "Desert dusk"}, {4, ""}, {10, "Snow"}};
  const std::string file = WriteProfileNames(names);
  // A slot with an empty name is left out of the file, so three entries go in and two come back.
  EXPECT_EQ(file.find("Profile 4"), std::string::npos) << file;
  const auto back = ParseProfileNames("stray words " + file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at(1), "Desert dusk");
  EXPECT_EQ(back.at(10), "Snow");
  // Slots out of range and a damaged number keep what came before.
  const auto damaged = ParseProfileNames("Profile 2 Two Profile 12 Far Profile x Bad");
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged.at(2), "Two");
  // Slot 0 stands for the default colours and has no number in the caption.
  EXPECT_EQ(LocalConfigsCaption(0, ""), "Local configs: default");
  EXPECT_EQ(LocalConfigsCaption(3, ""), "Local configs: 3");
  EXPECT_EQ(LocalConfigsCaption(3, "Dusk"), "Local configs: 3 (Dusk)");
}

TEST(ColourRules, TheTextWindowsHistory) {
  namespace sfs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder;
  // remove_all then clears what an earlier run with the same id may have left.
  const sfs::path dir = sfs::path(testing::TempDir()) / ("zk_colour_history" + std::to_string(getpid()));
  sfs::remove_all(dir);
  sfs::create_directories(dir);
  const std::string folder = dir.string() + "/";
  TColourHistory h = ScanColourHistory(folder);
  EXPECT_TRUE(h.versions.empty());
  // With no versions the highest is -1, so that one more than the highest gives 0 for the first
  // save.
  EXPECT_EQ(h.highest, -1);
  h = SaveColourText(folder, "begin\n ! all 90\nend\n");
  EXPECT_EQ(h.versions, std::vector<int>{0});
  EXPECT_TRUE(sfs::exists(dir / "Colors.00"));
  h = SaveColourText(folder, "begin\n ! all 80\nend\n");
  EXPECT_EQ(h.versions, (std::vector<int>{0, 1}));
  EXPECT_EQ(h.current, 1);
  // Bringing back the first version: colors.txt holds it, and the history finds it by contents.
  EXPECT_EQ(RestoreColourVersion(folder, 0), "begin\n ! all 90\nend\n");
  EXPECT_EQ(ScanColourHistory(folder).current, 0);
  // Other names are no versions; a missing version leaves colors.txt as it is.
  std::ofstream(dir / "Colors.bak") << "x";
  std::ofstream(dir / "COLORS.7") << "y";
  h = ScanColourHistory(folder);
  // The name counts in any case and with a single digit, so COLORS.7 is version 7, while "bak" is
  // no number.
  EXPECT_EQ(h.versions, (std::vector<int>{0, 1, 7}));
  // The text returned is what colors.txt already held, here that of version 0 restored above.
  EXPECT_EQ(RestoreColourVersion(folder, 5), "begin\n ! all 90\nend\n");
  // A new version takes the highest number plus one, not the first gap: after 0, 1 and 7 comes 8,
  // written with two digits as Colors.08.
  EXPECT_EQ(SaveColourText(folder, "begin end").highest, 8);
  EXPECT_TRUE(sfs::exists(dir / "Colors.08"));
  sfs::remove_all(dir);
}

}  // namespace
}  // namespace zk::ed
