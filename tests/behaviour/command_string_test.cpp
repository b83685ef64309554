/*
 * Checks the text form of orders in both directions: a TCommandRecord is written into a
 * TCommandString of limited length and decoded back, and both the characters and the fields are
 * compared. A text opens with six tick digits, a flag and, unless the flag says to ignore it, a
 * code that decides the layout of the rest, so the expected texts are spelled out blank for blank.
 * Other tests cover what writer and decoder refuse, where a refusal must leave the output as it
 * was, and how long selections and formations are split into several texts. The tests share no
 * state and can run in any order.
 */
#include "engine/behaviour/TCommandString.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace zk {
namespace {

// The identifiers are copied into the record's fixed array without a length check, so callers must
// stay within kCommandUnitCapacity. Larger lists go to the writers that take a vector. The tick of
// 123 is why the expected texts begin with 000123.
TCommandRecord Order(char flag, uint8_t code, std::vector<int32_t> ids) {
  TCommandRecord r;
  r.tick = 123;
  r.flag = flag;
  r.code = code;
  r.count = static_cast<int32_t>(ids.size());
  std::copy(ids.begin(), ids.end(), r.units.begin());
  return r;
}

std::string Written(const TCommandRecord& r) {
  TCommandString s;
  // EXPECT is used because ASSERT cannot return from a function that yields a value. The code is
  // printed as a number since a uint8_t would come out as a character.
  EXPECT_TRUE(WriteCommandString(r, s)) << "code " << int(r.code);
  return s.Text();
}

TEST(CommandString, DecodesMoveOrder) {
  TCommandRecord r;
  std::string error;
  ASSERT_TRUE(DecodeCommandString("000123>M0001:0045 to:0010,0020 ", r, &error)) << error;
  EXPECT_EQ(r.tick, 123);
  EXPECT_EQ(r.flag, kCommandReplace);
  EXPECT_EQ(r.code, 'M');
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.units[0], 45);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);

  // The record is built afresh instead of reusing the decoded one, so a mistake shared by decoder
  // and writer cannot cancel itself out here.
  TCommandRecord w = Order('>', 'M', {45});
  w.x = 10;
  w.y = 20;
  EXPECT_EQ(Written(w), "000123>M0001:0045 to:0010,0020 ");
}

// Every layout written exactly as the decoder expects, and read back to the same fields.
TEST(CommandString, LayoutsRoundTrip) {
  struct Case {
    TCommandRecord record;
    std::string text;
  };
  std::vector<Case> cases;
  auto add = [&](TCommandRecord r, std::string text) { cases.push_back({r, std::move(text)}); };

  add(Order('+', 'S', {5, 17}), "000123+S0002:0005,0017");
  {
    auto r = Order('>', 'A', {5});
    r.unit = 77;
    add(r, "000123>A0001:0005 unit:0077 ");
  }
  {
    // The double blank before par belongs to the layout: one blank closes the unit field and
    // another opens the next label.
    auto r = Order('>', '<', {5});
    r.unit = 9;
    r.par = 3;
    add(r, "000123><0001:0005 unit:0009  par:0003 ");
  }
  {
    // The unit is not set, yet its field is still written, as 0000, and the decoder expects to
    // find it there.
    auto r = Order('>', 'T', {5});
    r.x = 10;
    r.y = 20;
    add(r, "000123>T0001:0005 unit:0000  to:0010,0020 ");
  }
  {
    auto r = Order('>', 'e', {5});
    r.x = 1;
    r.y = 2;
    r.par = 3;
    add(r, "000123>e0001:0005 to:0001,0002  par:0003 ");
  }
  {
    auto r = Order('>', '9', {5});
    r.par = 8;
    add(r, "000123>90001:0005 par:0008 ");
  }
  {
    auto r = Order('>', 'B', {5});
    r.x = 30;
    r.y = 40;
    r.kind = 12;
    r.dir = 5;
    add(r, "000123>B0001:0005 to:0030,0040 unitcr:0012,0005 ");
  }
  {
    auto r = Order('+', 's', {5});
    r.par = 350;
    add(r, "000123+s0001:0005 wait:0350 ");
  }
  {
    auto r = Order('+', 'w', {5});
    r.par = 7;
    add(r, "000123+w0001:0005 weapon:0007 ");
  }
  {
    auto r = Order('>', 'j', {5});
    r.comb = {1, 2, 3, 4};
    add(r, "000123>j0001:0005 comb:0001 0002 0003 0004 ");
  }
  {
    auto r = Order('>', 'o', {5});
    r.onSwitch = 12;
    r.onValue = 1;
    add(r, "000123>o0001:0005 on:0012,0001 ");
  }
  {
    auto r = Order('>', 'p', {5});
    r.unit = 6;
    r.x = 10;
    r.y = 20;
    // The remote mark has no label; it is the single digit after the y field.
    r.remote = true;
    add(r, "000123>p0001:0005 unit:0006  x:0010  y:0020 1 ");
  }
  {
    // Codes above 127 become negative where char is signed, so the decoder has to bring this one
    // back as 141. The leading std::string makes the plus signs join text.
    auto r = Order('>', 141, {5});
    add(r, std::string("000123>") + char(141) + "0001:0005");
  }
  {
    TCommandRecord r;
    r.tick = 7;
    r.flag = '+';
    r.code = kCodeFormation;
    r.count = 2;
    // A formation text has entries of the form id(x,y) in place of the plain unit list, so the
    // count of 2 refers to formation and not to units.
    r.formation[0] = {5, 10, 11};
    r.formation[1] = {6, 12, 13};
    add(r, "000007+f0002:0005(0010,0011),0006(0012,0013)");
  }
  {
    TCommandRecord r;
    r.tick = 9;
    // The flag stays at its default, written as >, and the + after it is the code. The three
    // numbers that follow have neither a count nor labels.
    r.code = kCodeSideRelation;
    r.sideA = 2;
    r.sideB = 3;
    r.value = 2;
    add(r, "000009>+0002 0003 0002 ");
  }
  {
    TCommandRecord r;
    r.tick = 9;
    r.code = kCodeSideOption;
    // The option is a single character right after the code, not a four-digit field.
    r.option = kOptionRunAwayVehicles;
    r.sideA = 4;
    r.value = 1;
    add(r, std::string("000009>") + char(149) + char(154) + "0004 0001 ");
  }
  {
    TCommandRecord r;
    r.tick = 31;
    r.code = kCodeDialogueSkip;
    add(r, std::string("000031>") + char(148));
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Written(c.record), c.text);
    TCommandRecord back;
    std::string error;
    ASSERT_TRUE(DecodeCommandString(c.text, back, &error)) << error;
    // Writing the decoded record again compares every field the layout carries, without the test
    // having to know which fields those are.
    EXPECT_EQ(Written(back), c.text);
    EXPECT_EQ(back.code, c.record.code);
    EXPECT_EQ(back.flag, c.record.flag);
    EXPECT_EQ(back.count, c.record.count);
  }
}

TEST(CommandString, SelectionOf41UnitsGivesTwoTexts) {
  std::vector<int32_t> ids(41);
  std::iota(ids.begin(), ids.end(), 100);
  // The record supplies only the common part, here the tick, flag, code and target; the units come
  // from the separate list.
  TCommandRecord r = Order('+', 'M', {});
  r.x = 10;
  r.y = 20;
  const auto texts = WriteSelectionCommands(r, ids);
  ASSERT_EQ(texts.size(), 2u);
  TCommandRecord a, b;
  ASSERT_TRUE(DecodeCommandString(texts[0].View(), a));
  ASSERT_TRUE(DecodeCommandString(texts[1].View(), b));
  // A text takes 40 units of a selection. The identifiers run from 100 to 140, so the first text
  // ends with 139 and the second holds 140 alone.
  EXPECT_EQ(a.count, 40);
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(a.units[0], 100);
  EXPECT_EQ(a.units[39], 139);
  EXPECT_EQ(b.units[0], 140);
  // Each text must be a complete order by itself, so the second repeats the target as well.
  for (const TCommandRecord* p : {&a, &b}) {
    EXPECT_EQ(p->tick, 123);
    EXPECT_EQ(p->flag, '+');
    EXPECT_EQ(p->code, 'M');
    EXPECT_EQ(p->x, 10);
    EXPECT_EQ(p->y, 20);
  }
  EXPECT_TRUE(WriteSelectionCommands(r, {}).empty());
}

TEST(CommandString, ScriptListLimits) {
  TCommandRecord r = Order('>', 'H', {});
  TCommandString out;
  std::vector<int32_t> ids(43);
  std::iota(ids.begin(), ids.end(), 1);
  // A script list is not split as a selection is: 43 members are refused outright, and 42 still
  // fit into one text.
  EXPECT_FALSE(WriteScriptCommand(r, ids, out));
  ids.pop_back();
  ASSERT_TRUE(WriteScriptCommand(r, ids, out));
  TCommandRecord back;
  ASSERT_TRUE(DecodeCommandString(out.View(), back));
  EXPECT_EQ(back.count, 42);

  // Members outside 0..2000 are skipped; 0 is written as 0000; nothing usable gives no text.
  ASSERT_TRUE(WriteScriptCommand(r, {-1, 0, 2001, 2000}, out));
  EXPECT_EQ(out.Text(), "000123>H0002:0000,2000");
  EXPECT_FALSE(WriteScriptCommand(r, {-5, 2001}, out));
  EXPECT_FALSE(WriteScriptCommand(r, {}, out));
}

TEST(CommandString, FormationSplitsAt14) {
  std::vector<TFormationEntry> entries;
  // Entry i is {i, 10 + i, 20 + i}, so the one left for the second text is 15 at (25, 35).
  for (int i = 1; i <= 15; ++i) entries.push_back({i, 10 + i, 20 + i});
  const auto texts = WriteFormationCommands(50, '>', entries);
  ASSERT_EQ(texts.size(), 2u);
  TCommandRecord a, b;
  ASSERT_TRUE(DecodeCommandString(texts[0].View(), a));
  ASSERT_TRUE(DecodeCommandString(texts[1].View(), b));
  EXPECT_EQ(a.count, 14);
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(b.formation[0].id, 15);
  EXPECT_EQ(b.formation[0].x, 25);
  EXPECT_EQ(b.formation[0].y, 35);
}

TEST(CommandString, IgnoredFlagWhateverFollows) {
  TCommandRecord r;
  EXPECT_TRUE(DecodeCommandString("000001&", r));
  EXPECT_EQ(r.flag, kCommandIgnore);
  // Decoding stops at the & flag, so neither the M nor the malformed tail reaches the record, and
  // code and count are 0.
  EXPECT_TRUE(DecodeCommandString("000001&Mzz9999:::", r));
  EXPECT_EQ(r.flag, kCommandIgnore);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.count, 0);
}

TEST(CommandString, CheckValueKeepsAll32Bits) {
  TCommandString s;
  ASSERT_TRUE(WriteCheckReport(1000, 980, 3, 0xFFFFFFFFu, s));
  EXPECT_EQ(s.Text(), "001000>:000980,0003,4294967295");
  TCommandRecord r;
  ASSERT_TRUE(DecodeCommandString(s.View(), r));
  EXPECT_EQ(r.checkValue, 0xFFFFFFFFu);
  EXPECT_EQ(r.checkTick, 980);
  EXPECT_EQ(r.player, 3);
  // This is one more than 32 bits can hold. It has the right number of digits, so only a range
  // check can refuse it; wrapped round, it would read as 0.
  EXPECT_FALSE(DecodeCommandString("001000>:000980,0003,4294967296", r));
}

TEST(CommandString, MalformedTextsAreRejectedWhole) {
  // Fields have a fixed width, which is what many of these texts break. In wait:65535 the field
  // takes 6553, and the next character is a 5 where the closing blank must stand.
  const std::vector<std::string> bad = {
      "",
      "00012",                                  // short tick
      "00a123>M0001:0045 to:0010,0020 ",        // non-digit in the tick
      "000123?M0001:0045 to:0010,0020 ",        // unknown flag
      "000123>",                                // no code
      "000123>M0001:0045 to:0010,002",          // short field
      "000123>M0001:0045 to:0010,0020",         // missing closing blank
      "000123>M0001:0045 to:0010,0020 x",       // trailing characters
      "000123>M0001:0045 at:0010,0020 ",        // wrong label
      "000123>M0001;0045 to:0010,0020 ",        // wrong separator
      "000123>M0002:0045 to:0010,0020 ",        // count above the identifiers present
      "000123>M0049:0001",                      // count above the list's capacity
      "000123>M0001:00-5 to:0010,0020 ",        // sign in a field
      "000123>90001:0005 par:0009 ",            // side 9
      "000123>B0001:0005 to:0030,0040 unitcr:0012,0006 ",  // direction 6
      "000123>o0001:0005 on:0014,0001 ",        // switch 14
      "000123>p0001:0005 unit:0006  x:0010  y:0020 2 ",    // charge kind "2"
      "000123>s0001:0005 wait:65535 ",          // a writer that shifted the field
      "000009>+0009 0003 0002 ",                // side 9
      "000009>+0002 0003 0004 ",                // relation 4
      "000001>:000980,0008,0000000001",         // player slot 8
      "000001>:000980,0003,000000001",          // short check value
      "000007+f0016:",                          // formation over capacity
      "000007+f0001:0005(0010,0011",            // formation entry cut short
      "000007+f0001:0005(0010,0011),",          // separator with no entry
  };
  for (const std::string& text : bad) {
    TCommandRecord r;
    // 99 is a marker that must survive the refusal, which shows that the decoder does not fill the
    // record piece by piece.
    r.code = 99;
    std::string error;
    EXPECT_FALSE(DecodeCommandString(text, r, &error)) << '"' << text << '"';
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(r.code, 99) << "a refused text leaves the record alone";
  }
  // A side option text names a side 0..8, one of the four options and the value 0 or 1.
  const std::string option = std::string("000009>") + char(149);
  // In turn: side 9, then 151 and 149, which are no options, then the value 2.
  for (const std::string& text : {option + char(150) + "0009 0001 ", option + char(151) + "0001 0001 ",
                                  option + char(149) + "0001 0000 ", option + char(150) + "0001 0002 "}) {
    TCommandRecord r;
    EXPECT_FALSE(DecodeCommandString(text, r)) << text;
  }
  TCommandRecord r;
  EXPECT_TRUE(DecodeCommandString(option + char(153) + "0001 0000 ", r));
  // The dialogue skip carries nothing after its code.
  EXPECT_FALSE(DecodeCommandString(std::string("000009>") + char(148) + "0001", r));
}

TEST(CommandString, UnknownCodeReadsOnlyItsUnitList) {
  TCommandRecord r;
  // With no known layout, what follows the list is ignored, but the list itself must still be well
  // formed. The writer is stricter and refuses such a code altogether.
  ASSERT_TRUE(DecodeCommandString("000001>!0001:0005 anything", r));
  EXPECT_EQ(r.code, '!');
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.units[0], 5);
  EXPECT_FALSE(DecodeCommandString("000001>!0001:00x5", r));
  TCommandString s;
  EXPECT_FALSE(WriteCommandString(Order('>', '!', {5}), s));
}

TEST(CommandString, WritersNeverShiftFields) {
  TCommandString s;
  // The marker text shows below that none of the refused writes touched the output.
  ASSERT_TRUE(s.Assign("keep"));
  auto r = Order('+', 's', {5});
  r.par = -1;
  EXPECT_FALSE(WriteCommandString(r, s));
  r.par = 10000;
  EXPECT_FALSE(WriteCommandString(r, s));
  // 9999 is the largest value four digits can hold, so from here on the parameter is valid and the
  // identifier 10000 is the only cause of the refusal.
  r.par = 9999;
  r.units[0] = 10000;
  EXPECT_FALSE(WriteCommandString(r, s));
  EXPECT_EQ(s.Text(), "keep") << "a refused text leaves the output alone";
  r.units[0] = 5;
  r.count = kCommandUnitCapacity + 1;
  EXPECT_FALSE(WriteCommandString(r, s));
  // A parameter text that would pass 255 characters.
  r.count = kCommandUnitCapacity;
  EXPECT_FALSE(WriteCommandString(r, s));

  // Ticks beyond six digits keep their last six: the field never widens.
  r = Order('>', 'S', {5});
  r.tick = 1234567;
  EXPECT_EQ(Written(r), "234567>S0001:0005");
  // A check tick is looked up by the decoder, so one that does not fit is refused.
  EXPECT_FALSE(WriteCheckReport(1, 1000000, 0, 5, s));
  // Player slot 8 is refused, although 8 is a valid side in a side option; the two ranges differ.
  EXPECT_FALSE(WriteCheckReport(1, 5, 8, 5, s));
  EXPECT_FALSE(WriteSideRelation(1, 9, 0, 1, s));
  EXPECT_FALSE(WriteSideRelation(1, 1, 0, 4, s));
  EXPECT_FALSE(WriteSideOption(1, kOptionStandGround, 9, 1, s));
  EXPECT_FALSE(WriteSideOption(1, kOptionStandGround, 1, 2, s));
  EXPECT_FALSE(WriteSideOption(1, 151, 1, 1, s));
  // The record is otherwise the order written successfully above, so the flag alone causes the
  // refusal.
  r.flag = 'x';
  EXPECT_FALSE(WriteCommandString(r, s));
}

// The team screen's class changes and leaving, and a new selection leader: system texts every
// machine carries out in the same tick.
TEST(CommandString, SelectionScreenAndLeaderTexts) {
  TCommandString s;
  struct Case {
    bool written;
    std::string text;
  };
  // Braced initialisers are evaluated in order, so the four writers use the same s one after
  // another and the last text is the one that remains. Where the count is 0000, no colon follows
  // it.
  const Case cases[] = {
      {WriteSelectionClass(12, 7, 2, {5, 9}, s), std::string("000012>") + char(156) + "0002:0005,0009 par:0007  prof:0002 "},
      {WriteSelectionCancel(12, 7, s), std::string("000012>") + char(155) + "0000 par:0007 "},
      {WriteLeaderChange(12, 44, s), std::string("000012>") + char(157) + "0001:0044"},
      {WriteLeaderChange(12, 0, s), std::string("000012>") + char(157) + "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCommandRecord r;
    std::string error;
    ASSERT_TRUE(DecodeCommandString(c.text, r, &error)) << error;
    EXPECT_EQ(Written(r), c.text);
  }
  // The last writer's text stands in s.
  EXPECT_EQ(s.Text(), cases[3].text);
  TCommandRecord r;
  ASSERT_TRUE(DecodeCommandString(cases[0].text, r));
  EXPECT_EQ(r.par, 7);
  // The class is read back from kind, the field that a B order uses for its unitcr number.
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.count, 2);
  // No people, a class outside 1..21, a person outside 1..2000: no text.
  EXPECT_FALSE(WriteSelectionClass(12, 7, 2, {}, s));
  EXPECT_FALSE(WriteSelectionClass(12, 7, 22, {5}, s));
  EXPECT_FALSE(WriteSelectionClass(12, 7, 0, {5}, s));
  EXPECT_FALSE(WriteSelectionClass(12, 7, 2, {2001}, s));
  EXPECT_FALSE(WriteLeaderChange(12, 2001, s));
  // The decoder checks the class range as well, so a text that did not come from the writer cannot
  // bring in class 30.
  EXPECT_FALSE(DecodeCommandString(std::string("000012>") + char(156) + "0001:0005 par:0007  prof:0030 ", r));
}

TEST(CommandString, TextCapacity) {
  TCommandString s;
  EXPECT_TRUE(s.Assign(std::string(255, 'a')));
  // A text that does not fit is refused and not cut short, so the length stays at 255 after both
  // failed calls.
  EXPECT_FALSE(s.Append("b"));
  EXPECT_EQ(s.Length(), 255u);
  EXPECT_FALSE(s.Assign(std::string(256, 'a')));
  EXPECT_EQ(s.Length(), 255u);
}

}  // namespace
}  // namespace zk
