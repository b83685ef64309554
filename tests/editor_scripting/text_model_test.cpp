// The script editor's text: editing sequences from a starting text, cursor and block to the text,
// cursor, block and undo count they leave; the block's shifting; loading and whole text; undo.
#include "editor_fixture.h"

#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace zk::ed::test {
namespace {

// Runs a key script: tokens separated by blanks.
//   "abc"      types the characters (quotes hold blanks: "a b")
//   Enter BS Del Tab Ins Left Right Up Down Home End PgUp PgDn  keys
//   S-x C-x A-x CS-x  the key x with Shift, Ctrl, Alt, Ctrl+Shift (x a key name or a letter)
//   B K ...    a letter key without modifiers: its key-down, then its character
//   undo       one Undo; paste:TEXT puts TEXT ("|" a line break) in the clipboard
void RunKeys(TEditorFixture& f, const std::string& script) {
  // The stream splits at any run of blanks, so a token can't hold a blank unless the quote branch
  // below puts it back.
  std::istringstream in(script);
  std::string tok;
  // A one-character name stands for its own code, so letters are written as capitals, as in C-K. A
  // longer name that isn't listed gives key 0, so a misspelt name in a script raises no error
  // here.
  auto keyOf = [](const std::string& name) -> int32_t {
    if (name == "Enter") return ekEnter;
    if (name == "BS") return ekBackspace;
    if (name == "Del") return ekDelete;
    if (name == "Tab") return ekTab;
    if (name == "Ins") return ekInsert;
    if (name == "Left") return ekLeft;
    if (name == "Right") return ekRight;
    if (name == "Up") return ekUp;
    if (name == "Down") return ekDown;
    if (name == "Home") return ekHome;
    if (name == "End") return ekEnd;
    if (name == "PgUp") return ekPageUp;
    if (name == "PgDn") return ekPageDown;
    if (name == "Space") return ekSpace;
    return name.size() == 1 ? int32_t(name[0]) : 0;
  };
  // The branches are tried from top to bottom and the plain key comes last, so a new kind of token
  // needs its own branch above that one.
  while (in >> tok) {
    if (tok[0] == '"') {
      // Quoted text with blanks arrives in pieces and is joined again with one blank each, so "a
      // b" is typed as written but a run of several blanks shrinks to one. The script must hold
      // the closing quote, because the last character is dropped without another check.
      std::string s = tok.substr(1);
      while (s.empty() || s.back() != '"') {
        std::string more;
        if (!(in >> more)) break;
        s += " " + more;
      }
      s.pop_back();
      f.Type(s);
    } else if (tok == "undo") {
      f.text.Undo();
    } else if (tok.rfind("paste:", 0) == 0) {
      // This fills the clipboard and changes no text; the script needs a C-V after it. The pasted
      // text can't contain blanks, since the token ends at the first one.
      f.host.clipboard = FromBars(tok.substr(6));
      f.host.hasClipboard = true;
    } else if (tok.size() > 2 && tok[1] == '-' ) {
      // S-Down has its dash at index 1 and lands here, while CS-x has it at index 2 and goes on to
      // the next branch. The flags are passed in the order Shift, Ctrl, Alt.
      const char m = tok[0];
      const int32_t key = keyOf(tok.substr(2));
      f.Key(key, m == 'S', m == 'C', m == 'A');
      // A key with Alt or Ctrl gives no character worth typing; Shift+letter gives the capital.
    } else if (tok.size() > 3 && tok.rfind("CS-", 0) == 0) {
      f.Key(keyOf(tok.substr(3)), true, true, false);
    } else {
      // A single character sends its key-down first and then its lower-case character, whether or
      // not the key-down was handled. The chord cases depend on this: after C-K the B must type
      // nothing, so the text stays "abc", while the unlisted Z must still type its character and
      // give "azbc".
      const int32_t key = keyOf(tok);
      const bool handled = f.Key(key);
      if (tok.size() == 1) f.text.KeyPress(static_cast<unsigned char>(std::tolower(tok[0])));
      (void)handled;
    }
  }
}

std::string Pos(TEdPos p) { return std::to_string(p.column) + "," + std::to_string(p.line); }

// One row of the table: the starting state, the key script and the state it must leave.
struct TEditCase {
  const char* name;
  const char* text;  // lines joined by "|"
  TEdPos cursor;
  TEdPos blockBegin, blockEnd;  // equal: no block
  bool groupUndo, persistent;
  const char* keys;
  const char* wantText;
  TEdPos wantCursor;
  // The word "hidden" is expected when a block still exists but isn't shown; its bounds are then
  // not compared.
  const char* wantBlock;  // "b,bl-e,el" or "" for none
  // This counts undo records, not calls of Undo. Typing "abc" leaves 3 records, yet with grouping
  // on a single Undo takes all three back.
  int32_t wantUndo;
};

// A block's end column is the first one outside it. In the move case the block 2,1-5,1 of
// "abcdefghij" is "bcd". Taking it out gives "aefghij", and putting it before the "h" where the
// cursor stood gives "aefgbcdhij" with the block at 5,1-8,1. That leaves 2 undo records, and the
// case after it shows that one Undo reverts both.
const TEditCase kEditCases[] = {
    {"enter splits and indents", "    abc def", {9, 1}, {1, 1}, {1, 1}, true, true, "Enter", "    abc|    def", {5, 2}, "", 2},
    {"enter undone in one step without grouping", "    abc def", {9, 1}, {1, 1}, {1, 1}, false, true, "Enter undo",
     "    abc def", {9, 1}, "", 0},
    {"enter inside the leading blanks", "      abc", {3, 1}, {1, 1}, {1, 1}, true, true, "Enter", "|      abc", {3, 2}, "", 2},
    {"backspace unindents to the level above", "  a|      b", {7, 2}, {1, 1}, {1, 1}, true, true, "BS", "  a|  b", {3, 2}, "", 1},
    {"backspace at the very start does nothing", "ab|cd", {1, 1}, {1, 1}, {1, 1}, true, true, "BS", "ab|cd", {1, 1}, "", 0},
    {"backspace at column 1 joins", "ab|cd", {1, 2}, {1, 1}, {1, 1}, true, true, "BS", "abcd", {3, 1}, "", 2},
    {"smart tab to the indent above", "  abc def|x", {1, 2}, {1, 1}, {1, 1}, true, true, "Tab", "  abc def|  x", {3, 2}, "", 1},
    {"smart tab to the next word above", "  abc def|x", {4, 2}, {1, 1}, {1, 1}, true, true, "Tab", "  abc def|x     ", {7, 2}, "", 1},
    {"tab in overwrite mode", "x", {1, 1}, {1, 1}, {1, 1}, true, true, "Ins Tab Tab", "x", {16, 1}, "", 0},
    {"ctrl+t removes a word", "word(x)", {1, 1}, {1, 1}, {1, 1}, true, true, "C-T", "(x)", {1, 1}, "", 1},
    {"ctrl+t on a parenthesis", "word(x)", {5, 1}, {1, 1}, {1, 1}, true, true, "C-T", "wordx)", {5, 1}, "", 1},
    {"ctrl+t on blanks", "a   b", {2, 1}, {1, 1}, {1, 1}, true, true, "C-T", "ab", {2, 1}, "", 1},
    {"ctrl+right at the end goes to the next line", "ab|cd", {3, 1}, {1, 1}, {1, 1}, true, true, "C-Right", "ab|cd", {1, 2}, "", 0},
    {"ctrl+right to the next word", "ab cd", {1, 1}, {1, 1}, {1, 1}, true, true, "C-Right", "ab cd", {4, 1}, "", 0},
    {"ctrl+left to the word start", "ab cd", {5, 1}, {1, 1}, {1, 1}, true, true, "C-Left", "ab cd", {4, 1}, "", 0},
    {"paste three lines into a line", "abcdefgh", {5, 1}, {1, 1}, {1, 1}, true, true, "paste:X|Y|Z C-V", "abcdX|Y|Zefgh", {2, 3}, "5,1-2,3", 5},
    {"paste without persistent blocks", "abcdefgh", {5, 1}, {1, 1}, {1, 1}, true, false, "paste:X|Y|Z C-V", "abcdX|Y|Zefgh", {2, 3}, "", 5},
    {"paste of whole lines keeps their breaks", "a|b", {1, 2}, {1, 1}, {1, 1}, true, true, "paste:x|y| C-V", "a|x|y|b", {1, 4}, "1,2-1,4", 3},
    {"move a block along its line", "abcdefghij", {8, 1}, {2, 1}, {5, 1}, true, true, "C-K V", "aefgbcdhij", {8, 1}, "5,1-8,1", 2},
    {"move undone in one step", "abcdefghij", {8, 1}, {2, 1}, {5, 1}, true, true, "C-K V undo", "abcdefghij", {8, 1}, "2,1-5,1", 0},
    {"unindent whole lines", "a| b|    c|d", {1, 1}, {1, 1}, {1, 4}, true, true, "C-U", "a|b|  c|d", {1, 1}, "1,1-1,4", 3},
    {"indent a block", "a|b|c", {1, 1}, {1, 1}, {2, 2}, true, true, "C-K I", "  a|  b|c", {1, 1}, "3,1-4,2", 2},
    {"grouped typing undone by runs", "", {1, 1}, {1, 1}, {1, 1}, true, true, "\"abc\" Right \"de\" undo", "abc", {5, 1}, "", 3},
    {"grouped typing undone twice", "", {1, 1}, {1, 1}, {1, 1}, true, true, "\"abc\" Right \"de\" undo undo", "", {1, 1}, "", 0},
    {"ungrouped typing undone by characters", "", {1, 1}, {1, 1}, {1, 1}, false, true, "\"abc\" Right \"de\" undo", "abc d", {6, 1}, "", 4},
    {"alt+backspace undoes", "", {1, 1}, {1, 1}, {1, 1}, true, true, "\"ab\" A-BS", "", {1, 1}, "", 0},
    {"delete a three-line block", "abc|def|ghi|jkl", {1, 1}, {2, 1}, {2, 3}, true, true, "C-K Y", "ahi|jkl", {2, 1}, "", 5},
    {"undo a three-line block deletion", "abc|def|ghi|jkl", {3, 4}, {2, 1}, {2, 3}, true, true, "C-K Y undo", "abc|def|ghi|jkl", {3, 4}, "2,1-2,3", 0},
    {"upper case over lines undone at once", "abc|def|ghi", {1, 1}, {2, 1}, {2, 3}, true, true, "C-K N undo", "abc|def|ghi", {1, 1}, "2,1-2,3", 0},
    {"upper case keeps the block", "abc|def|ghi", {1, 1}, {2, 1}, {2, 3}, true, true, "C-K N", "aBC|DEF|Ghi", {2, 3}, "2,1-2,3", 10},
    {"lower case", "ABC", {1, 1}, {1, 1}, {3, 1}, true, true, "C-K O", "abC", {3, 1}, "1,1-3,1", 2},
    {"chord letter without ctrl types nothing", "abc", {2, 1}, {1, 1}, {1, 1}, true, true, "C-K B", "abc", {2, 1}, "1,1-2,1", 0},
    {"chord block begin and end", "abcdef", {2, 1}, {1, 1}, {1, 1}, true, true, "C-K B End C-K K", "abcdef", {7, 1}, "2,1-7,1", 0},
    {"unlisted chord letter is typed", "abc", {2, 1}, {1, 1}, {1, 1}, true, true, "C-K Z", "azbc", {3, 1}, "", 1},
    {"ctrl+q b goes to the block begin", "abcdef", {6, 1}, {2, 1}, {4, 1}, true, true, "C-Q B", "abcdef", {2, 1}, "2,1-4,1", 0},
    {"bookmark set and found", "a|b|c", {1, 3}, {1, 1}, {1, 1}, true, true, "C-K 3 Up Up C-Q 3", "a|b|c", {1, 3}, "", 0},
    {"select line and delete it", "ab|cd", {1, 1}, {1, 1}, {1, 1}, true, true, "C-K L C-Del", "|cd", {1, 1}, "", 1},
    {"select all takes the last character", "ab|cd", {1, 1}, {1, 1}, {1, 1}, true, true, "C-A C-Del", "", {1, 1}, "", 4},
    {"overwrite blocks: typing replaces the block", "abcd", {2, 1}, {2, 1}, {4, 1}, true, true, "\"X\"", "aXd", {3, 1}, "", 2},
    {"shift+down selects", "a|b|c|d|e", {1, 1}, {1, 1}, {1, 1}, true, true, "S-Down S-Down", "a|b|c|d|e", {1, 3}, "1,1-1,3", 0},
    {"arrow hides the block without persistent blocks", "abc", {1, 1}, {1, 1}, {3, 1}, true, false, "Right", "abc", {2, 1}, "hidden", 0},
    {"delete joins the next line", "ab|cd", {5, 1}, {1, 1}, {1, 1}, true, true, "Del", "ab  cd", {5, 1}, "", 2},
    {"ctrl+y deletes the line", "ab|cd|ef", {2, 2}, {1, 1}, {1, 1}, true, true, "C-Y", "ab|ef", {1, 2}, "", 1},
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// TEditCase. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const TEditCase& c, std::ostream* os) { *os << c.name; }

class EditCases : public ::testing::TestWithParam<TEditCase> {};

// The options are set before the text, then the cursor and the block, and the keys run last. Rows
// that edit nothing expect 0 undo records, so this preparation must not leave any of its own.
TEST_P(EditCases, LeaveTextCursorBlockAndUndo) {
  const TEditCase& c = GetParam();
  TEditorFixture f;
  f.text.groupUndo = c.groupUndo;
  f.text.persistentBlocks = c.persistent;
  // The case's name switches this option on, as the table has no column for it. Renaming that row
  // without keeping "overwrite blocks" in it would run it with the wrong setting.
  if (std::string(c.name).find("overwrite blocks") != std::string::npos) f.text.overwriteBlocks = true;
  f.Set(c.text);
  f.text.SetCursorPos(c.cursor.column, c.cursor.line);
  // Equal ends mean that the row starts without a block, so SetBlock isn't called at all for
  // 1,1-1,1.
  if (!(c.blockBegin == c.blockEnd)) f.text.SetBlock(c.blockBegin, c.blockEnd);
  RunKeys(f, c.keys);
  EXPECT_EQ(Lines(f.text), c.wantText);
  EXPECT_EQ(Pos(f.text.Cursor()), Pos(c.wantCursor));
  // The string stays empty when there is no block, which is what "" in the table is compared with.
  std::string block;
  if (f.text.HasBlock()) {
    int32_t b, bl, e, el;
    f.text.GetBlockBounds(b, bl, e, el);
    block = f.text.BlockHidden() ? "hidden" : Pos({b, bl}) + "-" + Pos({e, el});
  }
  EXPECT_EQ(block, c.wantBlock);
  EXPECT_EQ(f.text.UndoCount(), c.wantUndo);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "ctrl+t on blanks"
// becomes "ctrl_t_on_blanks". The results must also be unique: two rows that differ only in
// punctuation would clash. The cast is there because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Table, EditCases, ::testing::ValuesIn(kEditCases), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

// ---------------------------------------------------------------------------------------------

TEST(ShiftBlock, FollowsInsertsAndRemovals) {
  struct TCase {
    const char* change;
    const char* want;
  } cases[] = {{"put 2 at 2,5", "5,5-7,8"}, {"remove line 4", "3,4-7,7"}, {"add after 5 at column 1", "3,6-7,9"}};
  for (const auto& c : cases) {
    TEditorFixture f;
    f.Set("l1|l2|l3|l4|abcdefgh|l6|l7|abcdefgh|l9|l10");
    f.text.SetBlock({3, 5}, {7, 8});
    const std::string change = c.change;
    // Only the first word of the label chooses the call; the numbers in it are for the reader. A
    // label that starts with neither "put" nor "remove" runs AddLine.
    if (change.rfind("put", 0) == 0) f.text.PutText(2, 5, TEdLink::Single, "xx");
    else if (change.rfind("remove", 0) == 0) f.text.RemoveLine(4, TEdLink::Single);
    else f.text.AddLine(5, "new", TEdLink::Single);
    int32_t b, bl, e, el;
    f.text.GetBlockBounds(b, bl, e, el);
    EXPECT_EQ(Pos({b, bl}) + "-" + Pos({e, el}), c.want) << c.change;
  }
}

TEST(ShiftSelection, ReanchorsAtTheFarEndWithPersistentBlocks) {
  TEditorFixture f;
  std::string many;
  for (int i = 1; i <= 20; ++i) many += (i > 1 ? "|" : "") + std::string("line line");
  f.Set(many);
  f.text.SetCursorPos(5, 10);
  RunKeys(f, "S-Down S-Down S-Down");
  EXPECT_EQ(Pos(f.text.BlockBegin()) + "-" + Pos(f.text.BlockEnd()), "5,10-5,13");
  // The three plain Ups bring the cursor back to 5,10 and leave the block as it was. The cursor
  // now stands on the block's begin, so S-Up keeps the far end 5,13 as the anchor and moves the
  // other end to 5,9. BlockBegin is therefore the anchor and may lie below BlockEnd; callers can't
  // take the two as sorted.
  RunKeys(f, "Up Up Up S-Up");
  EXPECT_EQ(Pos(f.text.BlockBegin()) + "-" + Pos(f.text.BlockEnd()), "5,13-5,9");
}

TEST(WholeText, LineBreaksTabsAndZeroBytes) {
  TEditorFixture f;
  // The lone \r and the \r\n after it are two breaks, hence the empty line between a and b.
  f.text.SetText(std::string("a\r\r\nb"));
  EXPECT_EQ(Lines(f.text), "a||b");
  // Here \n\r counts as a single break, as does the lone \r, and the final \r\n adds no empty line
  // at the end.
  f.text.SetText("a\n\rb\rc\r\n");
  EXPECT_EQ(Lines(f.text), "a|b|c");
  f.text.SetText("");  // changes nothing
  EXPECT_EQ(Lines(f.text), "a|b|c");
  // Tab stops are 8 columns apart: x fills column 1 and seven blanks follow, so z lands in column
  // 9. Text() then joins the lines with \r\n and puts none after the last.
  f.text.SetText("x\tz\n\tq");
  EXPECT_EQ(Lines(f.text), "x       z|        q");
  EXPECT_EQ(f.text.Text(), "x       z\r\n        q");
  // A pasted tab stays a tab.
  f.text.SetCursorPos(1, 1);
  f.text.InsertText("\t");
  EXPECT_EQ(f.text.GetLineText(1), "\tx       z");
}

TEST(WholeText, LoadsUpToAZeroByteAndSavesInPlace) {
  const std::string dir = ::testing::TempDir() + "ed_text_files/";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "a.src";
  const char bytes[] = "one\r\ntwo\0three";
  // The size less one leaves out the literal's own closing zero but keeps the zero in the middle,
  // so 14 bytes are written.
  ASSERT_TRUE(fs::WriteWholeFile(path, bytes, sizeof(bytes) - 1));
  TEditorFixture f;
  EXPECT_FALSE(f.text.LoadFromFile(dir + "missing.src"));
  ASSERT_TRUE(f.text.LoadFromFile(path));
  EXPECT_EQ(Lines(f.text), "one|two");
  EXPECT_FALSE(f.text.Modified());
  // The typed character must land before "one", which also checks that loading leaves the cursor
  // at the start of the text.
  f.Type("x");
  EXPECT_TRUE(f.text.Modified());
  ASSERT_TRUE(f.text.SaveToFile(path));
  std::vector<uint8_t> back;
  ASSERT_TRUE(fs::ReadWholeFile(path, back));
  // What followed the zero byte was never part of the text, so saving over the same file drops
  // "three". No line break is added after the last line.
  EXPECT_EQ(std::string(back.begin(), back.end()), "xone\r\ntwo");
  EXPECT_FALSE(fs::FileExists(path + ".tmp"));
  // Saving doesn't create folders that don't exist; it reports failure instead.
  EXPECT_FALSE(f.text.SaveToFile(dir + "no/such/folder/b.src"));
}

TEST(Undo, EmptyBufferClearsModifiedAndTellsSo) {
  TEditorFixture f;
  int removed = 0;
  f.text.onAllChangesRemoved = [&] { ++removed; };
  f.Type("ab");
  EXPECT_TRUE(f.text.Modified());
  f.text.Undo();
  EXPECT_FALSE(f.text.Modified());
  EXPECT_EQ(removed, 1);
  // The callback runs again even though there was nothing left to undo, so a listener must cope
  // with repeated calls.
  f.text.Undo();  // empty already
  EXPECT_EQ(removed, 2);
}

TEST(Undo, UndoingPastASaveLeavesTheTextModified) {
  const std::string path = ::testing::TempDir() + "ed_undo_save.src";
  TEditorFixture f;
  f.Type("ab");
  ASSERT_TRUE(f.text.SaveToFile(path));
  EXPECT_FALSE(f.text.Modified());
  // One Undo empties the buffer just as in the test above, but the file now holds "ab" and the
  // text is empty. An empty undo buffer alone must therefore not clear Modified once a save lies
  // in between.
  f.text.Undo();
  EXPECT_EQ(Lines(f.text), "");
  EXPECT_TRUE(f.text.Modified());
}

TEST(Undo, IsBoundedAndLetsGoOfWholeOldSteps) {
  TEditorFixture f;
  const std::string big(1 << 20, 'x');
  f.text.PutText(1, 1, TEdLink::Single, big);
  // Each round is one step of two records: the group starts, Continue takes the megabyte out and
  // Last puts the same one back. The text is equal to big after every round, so the check at the
  // end holds no matter how many old rounds were let go.
  for (int i = 0; i < 40; ++i) {
    f.text.RaiseGroupStart();
    f.text.RemoveText(1, 1, TEdLink::Continue, 1 << 20);
    f.text.PutText(1, 1, TEdLink::Last, big);
  }
  EXPECT_LE(f.text.UndoBytes(), TEdText::kUndoByteLimit);
  // The rounds alone make 80 records and the first PutText adds to them, so a count below 80
  // proves that old ones were dropped.
  EXPECT_LT(f.text.UndoCount(), 80);
  EXPECT_EQ(f.text.UndoCount() % 2, 0);  // whole steps only
  while (f.text.UndoCount() > 0) f.text.Undo();
  EXPECT_TRUE(f.text.Modified());  // the oldest changes can no longer be undone
  // Had a step been cut in half, undoing its remaining record would have left the line without
  // these characters.
  EXPECT_EQ(f.text.GetLineText(1), big);
}

TEST(BreakPoints, MoveWithTheirLinesAndGoWithThem) {
  TEditorFixture f;
  std::string many;
  for (int i = 1; i <= 12; ++i) many += (i > 1 ? "|" : "") + std::to_string(i);
  f.Set(many);
  std::vector<std::pair<int32_t, bool>> told;
  f.text.onBreakPointChanged = [&](int32_t line, bool on) { told.emplace_back(line, on); };
  f.text.ToggleBreakPoint(10, true);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_pair(10, true));
  // The line is added above the break point, which must move with its own line from 10 to 11.
  f.text.AddLine(2, "new", TEdLink::Single);
  EXPECT_FALSE(f.text.GetBreakPoint(10));
  EXPECT_TRUE(f.text.GetBreakPoint(11));
  f.text.RemoveLine(11, TEdLink::Single);
  // The break point goes away with its line and isn't handed on to the one that takes its place.
  // The loop looks at the whole text in case it ended up somewhere else.
  for (int32_t l = 1; l <= f.text.LineCount(); ++l) EXPECT_FALSE(f.text.GetBreakPoint(l));
  // A line past the end of the text is a valid question and gets false.
  EXPECT_FALSE(f.text.GetBreakPoint(99));
}

TEST(MarkedLine, ClearedByTheNextChange) {
  TEditorFixture f;
  f.Set("a|b|c");
  EXPECT_FALSE(f.text.GotoAndMarkLine(9));
  EXPECT_TRUE(f.text.GotoAndMarkLine(2));
  EXPECT_EQ(f.text.MarkedLine(), 2);
  EXPECT_EQ(Pos(f.text.Cursor()), "1,2");
  f.Type("x");
  EXPECT_EQ(f.text.MarkedLine(), 0);
}

TEST(Numbers, AtTheCursor) {
  TEditorFixture f;
  f.Set("SetHex(12, 34, 56)");
  // Column 7 is the opening parenthesis, and from there both 12 and 34 are found. From column 1,
  // at the start of the name, only the first number is found and the second comes back as -1.
  f.text.SetCursorPos(7, 1);
  int32_t a, b;
  f.text.GetNumbersAtCursor(a, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  f.text.SetCursorPos(1, 1);
  f.text.GetNumbersAtCursor(a, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -1);
}

TEST(MouseInput, GutterClickTogglesAndPlainClickRemovesTheBlock) {
  TEditorFixture f;
  f.Set("a|b|c|d|e|f|g|h");
  int32_t toldLine = 0;
  f.text.onBreakPointChanged = [&](int32_t line, bool) { toldLine = line; };
  f.text.MousePress(1, 7, true, false);
  EXPECT_EQ(toldLine, 7);
  EXPECT_TRUE(f.text.GetBreakPoint(7));
  f.text.SetBlock({1, 1}, {1, 3});
  // Press and release at the same place make a plain click: the block goes and the cursor moves to
  // the spot.
  f.text.MousePress(1, 5, false, false);
  f.text.MouseRelease(1, 5, true, false, false);
  EXPECT_FALSE(f.text.HasBlock());
  EXPECT_EQ(Pos(f.text.Cursor()), "1,5");
  // A drag from line 2 to line 4 selects.
  f.text.MousePress(1, 2, false, false);
  f.text.MouseMove(1, 4, true, true);
  f.text.MouseRelease(1, 4, true, false, true);
  EXPECT_EQ(Pos(f.text.BlockBegin()) + "-" + Pos(f.text.BlockEnd()), "1,2-1,4");
}

}  // namespace
}  // namespace zk::ed::test

namespace zk::ed::test {
namespace {

// The gap buffer against a plain list: inserts and removals here and there, with the gap full
// and empty, keep the lines in order.
TEST(LineStore, KeepsOrderThroughInsertsAndRemovals) {
  TEdLines lines;
  std::vector<std::string> want;
  // The seed is fixed, so a failure comes back at the same step on each run.
  uint32_t seed = 12345;
  // The comma steps the seed first and then yields it without its lowest 8 bits. In a generator of
  // this kind the low bits repeat after a few steps, which would make the remainders below far too
  // regular.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  // Room for three lines is used up almost at once, so the store has to grow during the run.
  lines.Reserve(3);
  for (int step = 0; step < 3000; ++step) {
    // About two steps in three insert, so the list grows to roughly a thousand lines while
    // removals keep mixing in. An empty list always inserts, as there is nothing to remove.
    const bool insert = want.empty() || next() % 3 != 0;
    // An insert may go at the very end, so its range is one longer than a removal's: with 5 lines,
    // 0 to 5 against 0 to 4. The test for an empty list also keeps the remainder from dividing by
    // zero.
    const int32_t at = want.empty() ? 0 : int32_t(next() % (want.size() + (insert ? 1 : 0)));
    if (insert) {
      TEdLine line;
      line.text = "line " + std::to_string(step) + std::string(next() % 40, 'x');
      // The plain list takes its copy first, because the move on the next line gives the text
      // away.
      want.insert(want.begin() + at, line.text);
      lines.Insert(at, std::move(line));
    } else {
      want.erase(want.begin() + at);
      lines.Remove(at);
    }
    ASSERT_EQ(lines.Count(), int32_t(want.size()));
  }
  // During the run only the counts are compared; the contents are checked once here, so a
  // misplaced line shows up at its final index and not at the step that caused it.
  for (int32_t i = 0; i < lines.Count(); ++i) ASSERT_EQ(lines[i].text, want[size_t(i)]) << i;
}

}  // namespace
}  // namespace zk::ed::test
