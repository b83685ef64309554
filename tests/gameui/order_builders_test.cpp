/*
 * The tests build a small world, select units, call an order builder and compare the exact text it
 * leaves in Sent(), down to the trailing blanks. Most follow one path: create units, select them,
 * name a leader, send, then read Sent(). That list, the selection, the world tables and the mouse
 * state are shared, so a test that sends several times clears Sent() in between. The last tests
 * also execute command texts and look at what became of the unit records.
 */
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/gameui/UOrderBuilders.h"
#include "tests/gameui/commanding_fixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using testcommand::Sent;
using testworld::Tables;

// Expected texts spell out unit numbers, so a test must create its units in a fixed order, with
// Units() before any extra person, building or vehicle.
class OrderBuilders : public testcommand::CommandTest {
 protected:
  // Units 1..n of the local side; returns them by number.
  std::vector<pjednotka> Units(int n) {
    // The null at index 0 makes index and unit number agree: u[5] is the unit written as 0005.
    std::vector<pjednotka> v{nullptr};
    // Twenty units to a row, so that no two share a cell: unit 25 stands at (10, 6).
    for (int i = 1; i <= n; ++i) v.push_back(Soldier(5 + i % 20, 5 + i / 20));
    return v;
  }
  // The units of every sent text.
  static std::vector<int32_t> Counts() {
    std::vector<int32_t> counts;
    for (const std::string& s : Sent()) {
      TCommandRecord r;
      // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
      // returns a value. A text that fails to decode is reported and still adds an entry.
      EXPECT_TRUE(DecodeCommandString(s, r)) << s;
      counts.push_back(r.count);
    }
    return counts;
  }
};

TEST_F(OrderBuilders, GoldenTextsOfTheBuilders) {
  auto u = Units(12);
  // The leader first, then the other selected units in number order.
  SelectLeaderFirst({u[5], u[12], u[7]});
  SetSelectionLeader(u[5]);
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so each case writes its
    // arguments as literals. Where the last two flags are true, false, the text names the leader
    // alone (0001:0005); a true last flag turns the ">" after the tick into "+".
    void (*send)();
    const char* text;
  } cases[] = {
      {"move", [] { SendMoveOrder(10, 20, false, false); }, "000120>M0003:0005,0007,0012 to:0010,0020 "},
      {"queued move", [] { SendMoveOrder(10, 20, false, true); }, "000120+M0003:0005,0007,0012 to:0010,0020 "},
      {"unit to: two blanks", [] { SendUnitToOrder('T', 9, 10, 20, true, false); },
       "000120>T0001:0005 unit:0009  to:0010,0020 "},
      {"build: no blank before unitcr", [] { SendBuildOrder(10, 20, 3, 2, true, false); },
       "000120>B0001:0005 to:0010,0020 unitcr:0003,0002 "},
      {"unit par", [] { SendUnitParOrder('<', 9, 2, true, false); }, "000120><0001:0005 unit:0009  par:0002 "},
      {"research", [] { SendResearchOrder(14, true, false); }, "000120>i0001:0005 tech:0014 "},
      {"combine", [] { SendCombineOrder(1, 2, 3, 4, true, false); }, "000120>j0001:0005 comb:0001 0002 0003 0004 "},
      {"place", [] { SendPlaceOrder(true, 0, 10, 20, true, false); }, "000120>p0001:0005 unit:0000  x:0010  y:0020 1 "},
      {"select", [] { SendSelectOrder('8', 9, 1, false); }, "000120>80001:0009 par:0001 "},
  };
  for (const Case& c : cases) {
    Sent().clear();
    c.send();
    ASSERT_EQ(Sent().size(), 1u) << c.name;
    EXPECT_EQ(Sent()[0], c.text) << c.name;
  }
}

TEST_F(OrderBuilders, SideOptionText) {
  Tables().localSide = 3;
  SendSideOptionCommand(152, 1);
  ASSERT_EQ(Sent().size(), 1u);
  // The option number 152 travels as one raw character, while the side 3 and the value 1 are
  // fields of four digits.
  EXPECT_EQ(Sent()[0], std::string("000120>") + char(149) + char(152) + "0003 0001 ");
}

TEST_F(OrderBuilders, LargeSelectionsGoInPartsOfFortyWithTheLeaderFirst) {
  auto u = Units(95);
  // Selected in number order, so unit 50 can open the first text only because it leads.
  for (int i = 1; i <= 95; ++i) SetUnitSelected(u[i], true);
  SetSelectionLeader(u[50]);
  SendKeyOrder('S', false, false);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{40, 40, 15}));
  EXPECT_EQ(Sent()[0].substr(0, 17), "000120>S0040:0050");
  // Orders sent as one text reach the first 40 only.
  Sent().clear();
  SendProfessionOrder(3, false, false);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{40}));
}

TEST_F(OrderBuilders, TheUnitListIsCutAt220Characters) {
  auto u = Units(95);
  for (int i = 1; i <= 95; ++i) SetUnitSelected(u[i], true);
  int32_t position = 1;
  std::vector<int32_t> ids;
  // The limit of 100 units is not reached here; the text's length ends the list first. Five
  // characters of head, 44 numbers of 4 digits and 43 commas make 224.
  const std::string first = SelectionIdsText(false, position, 100, &ids);
  // "0044:" and 44 numbers of 4 digits with their separators: the text passed 220 at the 44th.
  EXPECT_EQ(ids.size(), 44u);
  EXPECT_EQ(first.size(), 224u);
  EXPECT_EQ(position, 45);
  // Each call resumes at the position the last one left and replaces the contents of ids: 44, 44
  // and 7 make up the 95 units, and -1 then says that none are left.
  SelectionIdsText(false, position, 100, &ids);
  EXPECT_EQ(ids.size(), 44u);
  SelectionIdsText(false, position, 100, &ids);
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(position, -1);
}

TEST_F(OrderBuilders, NothingWithoutUnitsOrDuringAnInGameVideo) {
  auto u = Units(2);
  SendKeyOrder('S', false, false);
  SetUnitSelected(u[1], true);  // selected, but nobody leads
  SendKeyOrder('S', true, false);
  EXPECT_TRUE(Sent().empty());
  // With a selected leader both calls below would send an order, so only the video hook can be
  // what stops them.
  SetSelectionLeader(u[1]);
  GameMouseHooks.inGameVideo = [] { return true; };
  SendKeyOrder('S', false, false);
  OrderFromCursor(1, nullptr, 10, 10);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(OrderBuilders, FormationTextsHoldFourteenMembersAndOnlyTargetsOnTheMap) {
  auto u = Units(30);
  TFormation f;
  // Each member carries its own unit number and its offset from the clicked cell. No unit is
  // selected in this test: the formation alone decides who is ordered.
  for (int i = 1; i <= 30; ++i) f.push_back({u[i]->id, i % 5, i / 5});
  SendFormationOrder(10, 10, f, false);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{14, 14, 2}));
  // Members whose targets lie beyond the left edge are left out: no text passes 255 characters
  // and no field takes five digits.
  Sent().clear();
  TFormation edge;
  for (int i = 1; i <= 14; ++i) edge.push_back({u[i]->id, -i, -i});
  // With the click at (2, 2), unit 1 goes to (2, 2) and unit 2, offset by -2, to (0, 0), which
  // still counts as on the map. Unit 3 would reach (-1, -1), so it and all after it drop out.
  edge[0] = {u[1]->id, 0, 0};
  SendFormationOrder(2, 2, edge, true);
  ASSERT_EQ(Counts(), (std::vector<int32_t>{2}));
  EXPECT_EQ(Sent()[0], "000120+f0002:0001(0002,0002),0002(0000,0000)");
}

TEST_F(OrderBuilders, NumberHelpersAndTheTickField) {
  EXPECT_EQ(ZeroPad4(7), "0007");
  EXPECT_EQ(ZeroPad4(12345), "12345");
  // The number is taken as 16 bits without a sign, and padding sets a least width only, so five
  // digits come through uncut.
  EXPECT_EQ(ZeroPad4(-1), "65535");
  EXPECT_EQ(ZeroPad6(120), "000120");
  EXPECT_EQ(ZeroPad10(5), "0000000005");
  EXPECT_EQ(CommandTimeFlag(true), '+');
  // A tick past six digits keeps the field six wide.
  auto u = Units(1);
  SelectLeaderFirst({u[1]});
  // Only the last six digits are kept, so this tick is written just like tick 120.
  Tables().tick = 1000120;
  SendKeyOrder('S', false, false);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], "000120>S0001:0001");
}

TEST_F(OrderBuilders, ScriptUnitLists) {
  // Repeated numbers are kept and counted: 42 sevens are the longest list accepted here, and one
  // more entry gives an empty text, not a shortened one.
  std::vector<int32_t> list(42, 7);
  EXPECT_EQ(UnitListToCommandText(list).substr(0, 10), "0042:0007,");
  list.push_back(8);
  EXPECT_EQ(UnitListToCommandText(list), "");
  // Numbers outside the valid range are skipped, and the count in front covers only those kept.
  EXPECT_EQ(UnitListToCommandText({-3, 5, 2001, 6}), "0002:0005,0006");
  EXPECT_EQ(UnitListToCommandText({}), "");
}

// The order switch: each type with its target gives its code and its marker.
TEST_F(OrderBuilders, OrderFromCursorRows) {
  auto u = Units(3);
  SelectLeaderFirst({u[1]});
  // Made after three units, these get the numbers 4, 5 and 6 that the rows below expect; another
  // order of creation would break them.
  pjednotka enemy = Person(2, 1, 20, 20);
  pjednotka building = Building(1, 0, 22, 22);
  pjednotka vehicle = Vehicle(1, 1, 2, 24, 24);
  struct Case {
    int32_t type;
    pjednotka target;
    std::string tail;  // the text after the head "000120>" and the code
    int32_t marker;    // 0 none
  } cases[] = {
      {1, nullptr, "M0001:0001 to:0010,0011 ", 1},
      {30, enemy, std::string(1, char(130)) + "0001:0001 unit:0004 ", 3},
      {2, enemy, "A0001:0001 unit:0004 ", 2},
      {2, nullptr, "a0001:0001 to:0010,0011 ", 2},
      {3, enemy, "L0001:0001 unit:0004 ", 3},
      {3, building, "", 0},
      {6, building, "r0001:0001 unit:0005 ", 3},
      {7, nullptr, "p0001:0001 unit:0000  x:0010  y:0011 0 ", 2},
      {11, nullptr, "T0001:0001 unit:0000  to:0010,0011 ", 1},
      {12, building, "<0001:0001 unit:0005  par:0001 ", 3},
      {16, nullptr, "%0001:0001 to:0010,0011 ", 2},
      {18, vehicle, "O0001:0001 unit:0006 ", 3},
      {20, vehicle, "E0001:0001 unit:0006 ", 3},
      {24, building, std::string(1, char(136)) + "0001:0001 unit:0005 ", 1},
      {29, vehicle, "h0001:0001 unit:0006 ", 2},
      {31, vehicle, "<0001:0001 unit:0006  par:0005 ", 3},
      {37, building, "Y0001:0001 unit:0005 ", 2},
      {44, nullptr, "V0001:0001 to:0010,0011  par:0004 ", 2},
      {45, nullptr, std::string(1, char(124)) + "0001:0001 to:0010,0011 ", 2},
      {47, vehicle, "60001:0001 unit:0006 ", 0},
      {49, building, "]0001:0001 unit:0005 ", 1},
      {0, nullptr, "", 0},
      {27, nullptr, "", 0},
      {52, nullptr, "", 0},
  };
  for (const Case& c : cases) {
    Sent().clear();
    // Without this, markers of earlier rows would pile up and top would no longer be 1 for a row
    // that sets one.
    ClearClickMarkers();
    GameMouse().x = 100;
    GameMouse().y = 50;
    OrderFromCursor(c.type, c.target, 10, 11);
    SCOPED_TRACE("type " + std::to_string(c.type));
    if (c.tail.empty()) {
      EXPECT_TRUE(Sent().empty());
    } else {
      ASSERT_EQ(Sent().size(), 1u);
      // Skips the seven characters of "000120>", so the tail starts with the order's code.
      EXPECT_EQ(Sent()[0].substr(7), c.tail);
    }
    const TClickMarker& m = ClickMarkers().slots[1];
    // Slot 1 is compared only when exactly one marker was set. Text and marker are checked apart
    // because type 47 sends an order but sets no marker.
    EXPECT_EQ(ClickMarkers().top == 1 ? m.kind : 0, c.marker);
    // The marker starts at the mouse's place on the screen (100), not at the map cell (10).
    if (c.marker) { EXPECT_EQ(m.startX, 100); }
  }
}

TEST_F(OrderBuilders, PendingOrdersStayUntilTheirTargetIsPossible) {
  auto u = Units(1);
  SelectLeaderFirst({u[1]});
  pjednotka building = Building(1, 0, 22, 22);
  TGameMouseState& m = GameMouse();
  m.mode = kMousePending;
  m.pendingType = 3;  // heal: needs a person or a crewless vehicle
  // A refused target leaves the mode pending and sends nothing, so another target can still be
  // chosen.
  EXPECT_FALSE(ExecutePendingOrder(building, 22, 22));
  EXPECT_EQ(m.mode, kMousePending);
  EXPECT_TRUE(Sent().empty());
  m.pendingType = 16;  // no test
  EXPECT_TRUE(ExecutePendingOrder(nullptr, 12, 12));
  EXPECT_EQ(m.mode, kMouseNormal);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(OrderBuilders, BuryingIsAnOrderThatRemovesTheRecordInTheTick) {
  pjednotka body = Person(1, 1, 12, 12);
  body->deadUnit = true;
  body->placed = false;
  ClickSelectUnit(body, kLeftButtonBit, false);
  ASSERT_EQ(Selection().sole, body);
  // Kept apart because the record is gone after the tick, when body may no longer be read.
  const int32_t id = body->id;
  RunButtonAction(237, 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], std::string("000120>") + char(kCodeBury) + "0001:" + ZeroPad4(id) + " par:0001 ");
  // The selection lets go of the body as soon as the order is sent, while the record waits for the
  // tick.
  EXPECT_EQ(Selection().sole, nullptr);
  EXPECT_EQ(UnitById(id), body);  // nothing happened yet
  ExecuteQueuedCommands();
  EXPECT_EQ(UnitById(id), nullptr);
}

TEST_F(OrderBuilders, WithSelectionMessagesEveryChangeIsAnOrder) {
  auto u = Units(3);
  SelectionHooks.sendSelectionOrders = [] { return true; };
  SetUnitSelected(u[2], true);
  SetUnitSelected(u[2], true);  // no change, no order
  SetUnitSelected(u[2], false);
  // The character after ">" is the code, 1 to select and 0 to deselect; the count 0001 follows it
  // directly.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"000120>10001:0002 par:0001 ", "000120>00001:0002 par:0001 "}));
}

TEST_F(OrderBuilders, ABuryOrderForAnotherSidesBodyIsRefused) {
  pjednotka body = Person(2, 1, 12, 12);
  body->deadUnit = true;
  const std::string text = std::string("000120>") + char(kCodeBury) + "0001:" + ZeroPad4(body->id) + " par:0001 ";
  // The text is written by hand and executed directly, so no builder can hold it back: the refusal
  // must come from the execution, which gets 1 while the body belongs to side 2.
  ExecuteCommandString(text, 1);
  EXPECT_EQ(UnitById(body->id), body);
}

}  // namespace
}  // namespace zk
