// Find and replace with its dialogs' answers, and code completion from "Insight.dat".
#include "editor_fixture.h"

#include "editor/scripting/EdInsight.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zk::ed::test {
namespace {

// Drives search, replace and word completion through a host that records messages and gives
// prepared answers, then checks text, cursor and undo count. Tests that call FindFirst set the
// options themselves, while Find and Replace ask the host's dialog for them. TFindFixture fills
// that dialog with its design values, tests then change single fields, and At gives the cursor as
// "column,line". The Insight tests go from single lines to whole lists and to files on disk.
struct TFindFixture : TEditorFixture {
  TFindFixture() {
    // The design values come first, so that reading them cannot switch the prompt on again.
    ReadFindDesignValues(host.dialog, true);
    host.dialog.promptOnReplace = false;
  }
  std::string At() const {
    const TEdPos p = text.Cursor();
    return std::to_string(p.column) + "," + std::to_string(p.line);
  }
};

// The cursor ends behind the hit: in "units unit" the whole word covers columns 7 to 10, which
// leaves it at 11. An underscore bounds a word, so "my_unit" matches, but a digit does not, so
// "unit1" is passed over.
TEST(Find, WholeWordsCaseAndUnderscores) {
  struct TCase {
    const char* text;
    const char* find;
    bool caseSensitive, wholeWords;
    const char* cursorAfter;  // where the first hit leaves the cursor, "" when not found
  } cases[] = {
      {"units unit", "unit", false, true, "11,1"},
      {"units unit", "unit", false, false, "5,1"},
      {"x|Attack attack", "ATTACK", false, false, "7,2"},
      {"x|Attack attack", "attack", true, false, "14,2"},
      {"x|Attack attack", "ATTACK", true, false, ""},
      {"my_unit", "unit", false, true, "8,1"},
      {"unit1 unit", "unit", false, true, "11,1"},
  };
  for (const auto& c : cases) {
    TFindFixture f;
    f.Set(c.text);
    f.options.findText = c.find;
    f.options.caseSensitive = c.caseSensitive;
    f.options.wholeWords = c.wholeWords;
    f.options.forward = f.options.global = f.options.fromCursor = true;
    const bool found = f.text.FindFirst();
    EXPECT_EQ(found ? f.At() : "", c.cursorAfter) << c.text << " / " << c.find;
    if (!found) {
      EXPECT_EQ(f.host.messages, std::vector<std::string>{"info: Search string '" + std::string(c.find) + "' not found."});
    }
  }
}

TEST(Find, BackwardTakesTheRestOfTheCursorLineFirst) {
  TFindFixture f;
  f.Set("ab ab|xx ab yy ab");
  f.text.SetCursorPos(9, 2);
  f.options.findText = "ab";
  f.options.global = f.options.fromCursor = true;
  f.options.forward = false;
  ASSERT_TRUE(f.text.FindFirst());
  EXPECT_EQ(f.At(), "12,2");  // right of the cursor on the same line
  // FoundPos keeps the start of the hit while the cursor stands behind it: 10 plus two characters
  // is 12.
  EXPECT_EQ(f.text.FoundPos().column, 10);
  ASSERT_TRUE(f.text.FindNext());
  EXPECT_EQ(f.At(), "3,1");  // then the lines above, each from its start
}

TEST(Find, DialogPresetsWordAndScope) {
  TFindFixture f;
  f.Set("alpha beta gamma");
  f.text.SetCursorPos(8, 1);
  // With Cancel the host notes what the dialog was opened with and leaves the options alone, so no
  // search follows and no message appears.
  f.host.dialogAnswer = TEdAnswer::Cancel;
  f.text.Find();
  EXPECT_EQ(f.host.seenFindText, "beta");
  EXPECT_TRUE(f.host.seenGlobal);
  // A selection switches the preset scope from the whole text to the selected part.
  f.text.SetBlock({7, 1}, {12, 1});
  f.text.Find();
  EXPECT_FALSE(f.host.seenGlobal);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(Find, SelectedTextScope) {
  TFindFixture f;
  f.Set("a x|b x|c x|d x");
  f.text.SetBlock({1, 2}, {1, 4});
  f.options.findText = "x";
  f.options.forward = true;
  f.options.global = false;
  f.options.fromCursor = false;
  ASSERT_TRUE(f.text.FindFirst());
  EXPECT_EQ(f.At(), "4,2");
  ASSERT_TRUE(f.text.FindNext());
  EXPECT_EQ(f.At(), "4,3");
  EXPECT_FALSE(f.text.FindNext());
  EXPECT_EQ(f.host.messages.back(), "info: Search string 'x' not found.");
  // From the cursor while it is outside the block: the error, and no search.
  f.host.messages.clear();
  f.options.fromCursor = true;
  // The block stays when the cursor moves; otherwise there would be nothing for the cursor to be
  // outside of.
  f.text.SetCursorPos(1, 1);
  EXPECT_FALSE(f.text.FindFirst());
  EXPECT_EQ(f.host.messages, std::vector<std::string>{std::string("error: ") + kCursorOutsideBlockMessage});
}

TEST(Find, EmptyTextIsNeverFound) {
  TFindFixture f;
  f.Set("abc");
  f.options.findText = "";
  f.options.forward = f.options.global = f.options.fromCursor = true;
  // An empty text would fit at every position, so it has to count as not found, with the usual
  // message.
  EXPECT_FALSE(f.text.FindFirst());
  EXPECT_EQ(f.host.messages, std::vector<std::string>{"info: Search string '' not found."});
}

TEST(Replace, AnswersNoCancelAndAll) {
  struct TCase {
    const char* name;
    std::vector<TEdAnswer> answers;
    TEdAnswer dialog;
    const char* wantText;
    const char* wantCursor;
    int confirmations;
  } cases[] = {
      {"yes replaces one", {TEdAnswer::Yes}, TEdAnswer::Ok, "one|A b a|a", "4,1", 1},
      {"no moves behind it", {TEdAnswer::No}, TEdAnswer::Ok, "a|A b a|a", "2,1", 1},
      {"cancel stops", {TEdAnswer::Cancel}, TEdAnswer::Ok, "a|A b a|a", "2,1", 1},
      {"all button asks each", {TEdAnswer::Yes, TEdAnswer::No, TEdAnswer::Yes}, TEdAnswer::All, "one|A b a|one",
       "4,3", 3},
      {"answer all replaces the rest", {TEdAnswer::No, TEdAnswer::All}, TEdAnswer::All, "a|A b one|one", "4,3", 2},
  };
  for (const auto& c : cases) {
    TFindFixture f;
    f.Set("a|A b a|a");
    f.host.dialog.findText = "a";
    f.host.dialog.replaceText = "one";
    f.host.dialog.caseSensitive = c.dialog == TEdAnswer::All;
    f.host.dialog.promptOnReplace = true;
    f.host.dialog.fromCursor = false;
    f.host.dialogAnswer = c.dialog;
    f.host.confirmAnswers.assign(c.answers.begin(), c.answers.end());
    f.text.Replace();
    EXPECT_EQ(Lines(f.text), c.wantText) << c.name;
    EXPECT_EQ(f.At(), c.wantCursor) << c.name;
    EXPECT_EQ(f.host.confirmations, c.confirmations) << c.name;
    if (c.dialog == TEdAnswer::All) {
      // Running out of hits after at least one was met is the normal end of such a run and is not
      // reported as "not found".
      EXPECT_TRUE(f.host.messages.empty()) << c.name;
    }
  }
}

TEST(Replace, AllWithoutPromptIsOneUndoStep) {
  TFindFixture f;
  f.Set("x a x|x|b");
  f.host.dialog.findText = "x";
  f.host.dialog.replaceText = "yy";
  f.host.dialog.fromCursor = false;
  f.host.dialogAnswer = TEdAnswer::All;
  f.text.Replace();
  EXPECT_EQ(Lines(f.text), "yy a yy|yy|b");
  EXPECT_TRUE(f.host.messages.empty());
  // Three hits leave six entries, two for each, but they are linked: the single Undo below takes
  // back all of them and the count drops to 0.
  EXPECT_EQ(f.text.UndoCount(), 6);
  f.text.Undo();
  EXPECT_EQ(Lines(f.text), "x a x|x|b");
  EXPECT_EQ(f.text.UndoCount(), 0);
}

// ---------------------------------------------------------------------------------------------

TEST(Insight, ParsesEntryLines) {
  TInsightItem item;
  // An entry has to begin in the first column; indented lines, remarks and empty lines are
  // refused.
  EXPECT_FALSE(ParseInsightLine("  FUNCTION Indented(a)", item));
  EXPECT_FALSE(ParseInsightLine("// remark", item));
  EXPECT_FALSE(ParseInsightLine("", item));
  ASSERT_TRUE(ParseInsightLine("var x // the x", item));
  EXPECT_EQ(item.kind, 2);
  EXPECT_EQ(item.keyword, "var");
  EXPECT_EQ(item.name, "x");
  EXPECT_EQ(item.comment, " the x");
  ASSERT_TRUE(ParseInsightLine("FUNCTION AddUnit(side, kind) : Integer // makes one (or none)\r", item));
  EXPECT_EQ(item.kind, 0);
  // The first parentheses of the line are the parameters, so "(or none)" stays in the remark, and
  // the carriage return at the end is dropped. In the "Procedure Go" line below, the first ones
  // stand in the remark and are taken from there.
  EXPECT_EQ(item.parameters, "(side, kind)");
  EXPECT_EQ(item.name, "AddUnit : Integer");  // what follows the parameters joins the name
  EXPECT_EQ(item.comment, " makes one (or none)");
  ASSERT_TRUE(ParseInsightLine("Procedure Go // see (x)", item));
  EXPECT_EQ(item.parameters, "(x)");
  EXPECT_EQ(item.name, "Go");
  ASSERT_TRUE(ParseInsightLine("EVENT Tick", item));
  EXPECT_EQ(item.kind, 5);
  EXPECT_EQ(item.wholeLine, "EVENT Tick");
}

TEST(Insight, PreselectsTheLongestSharedBeginning) {
  TInsightList list;
  list.Parse("FUNCTION Attack(u)\r\nFUNCTION AddUnit(s)\r\n  FUNCTION Hidden\r\nFUNCTION Abs(x)\r\n");
  // The indented line is dropped and the rest is sorted by name, not kept in file order.
  ASSERT_EQ(list.Items().size(), 3u);
  EXPECT_EQ(list.Items()[0].name, "Abs");
  EXPECT_EQ(list.Items()[1].name, "AddUnit");
  // Case does not count here: "ad" shares two letters with AddUnit but only one with Abs and
  // Attack. Without a shared beginning the first entry is chosen, and -1 is kept for an empty
  // list, so the result must be checked before it is used as an index.
  EXPECT_EQ(list.Items()[list.Preselect("ad")].name, "AddUnit");
  EXPECT_EQ(list.Preselect(""), 0);
  EXPECT_EQ(list.Preselect("zz"), 0);
  EXPECT_EQ(TInsightList().Preselect("a"), -1);
}

TEST(Completion, ReplacesTheWordAtTheCursorInOneUndoStep) {
  TEditorFixture f;
  f.Set("x := ad");
  // Column 8 is just behind "ad", which starts at column 6; the seven letters of AddUnit put there
  // leave the cursor at 13.
  f.text.SetCursorPos(8, 1);
  f.host.completion = "AddUnit";
  ASSERT_TRUE(f.Key(ekSpace, false, true));
  f.text.KeyPress(' ');  // the blank of Ctrl+Space is swallowed
  EXPECT_EQ(f.host.completionWord, "ad");
  EXPECT_EQ(Lines(f.text), "x := AddUnit");
  EXPECT_EQ(f.text.Cursor().column, 13);
  f.text.Undo();
  EXPECT_EQ(Lines(f.text), "x := ad");
  // Nothing chosen: nothing changes.
  f.host.completion = "";
  f.text.CompleteWord();
  EXPECT_EQ(Lines(f.text), "x := ad");
  // A completion without a choice must not leave an empty undo step behind.
  EXPECT_EQ(f.text.UndoCount(), 0);
}

TEST(Insight, ReadFromTheProgramFolderNotTheCurrentOne) {
  const std::string dir = ::testing::TempDir() + "ed_insight_program/";
  std::filesystem::create_directories(dir);
  const std::string data = MakeInsightData();
  ASSERT_TRUE(fs::WriteWholeFile(dir + "Insight.dat", data.data(), data.size()));
  // The folder is not set back at the end, so it stays in force for later tests in the same
  // program.
  SetInsightFolder(dir);
  EXPECT_EQ(InsightDataPath(), dir + "Insight.dat");
  TInsightList list;
  ASSERT_TRUE(list.Load(InsightDataPath()));
  bool addUnitSeen = false;
  // One known function with kind 0 shows that names and kinds were parsed, which the count below
  // alone would not.
  for (const auto& item : list.Items()) addUnitSeen |= item.name == "AddComAttackUnit" && item.kind == 0;
  EXPECT_TRUE(addUnitSeen);
  EXPECT_GT(list.Items().size(), 900u);
  EXPECT_FALSE(TInsightList().Load(dir + "missing.dat"));
}

#ifdef ZK_SAMPLE_GAME
TEST(Insight, TheSampleGameFolderCarriesOne) {
  TInsightList list;
  // Without the built sample data the test is skipped, not failed.
  if (!fs::FileExists(std::string(ZK_SAMPLE_GAME) + "/Insight.dat")) GTEST_SKIP() << "sample data not built";
  ASSERT_TRUE(list.Load(std::string(ZK_SAMPLE_GAME) + "/Insight.dat"));
  EXPECT_GT(list.Items().size(), 500u);
}
#endif

}  // namespace
}  // namespace zk::ed::test
