// The commanders' records in the MC_COMMANDS section: both forms give the same table back, and a
// damaged section is refused with a load error.
#include "engine/commanders/UMcMove.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapSideSections.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

// Checks how commanders are stored as text and as binary records, and that bad records are
// refused. The fixture fills the table with commanders of different kinds, WriteMcSection turns it
// into bytes and ReadMcSection fills it again from them. The round trip compares whole outputs
// rather than single fields, so a value lost on the way shows up as a difference. Other tests look
// at the order and the omissions in the text, feed in damaged sections written by hand, and load a
// move commander without states.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class McSave : public CommanderWorld {
 protected:
  // A base, a move commander with states and a stuck unit, a freed slot and a registry with a
  // result, in slots 0 to 3.
  void BuildTable() {
    pjednotka e = Walker(3, 3, 2), s = Walker(5, 3, 4), m1 = Walker(7, 7), m2 = Walker(9, 7);
    // The tests address the commanders by slot number, so the order of creation here matters.
    const int base = NewMc(kMcBase, 3, {e->id, s->id});
    // The second entry leaves out its direction, as the last waypoint below leaves out its y; both
    // have to come back as -1.
    SetMcBaseBuildList(base, {{0, 10, 10, 2}, {6, 14, 10}});
    SetMcBaseTechList(base, {5, 17});
    SetMcOptions(base, {{1, 1}});
    const int move = NewMc(kMcMove, -2, {m1->id, m2->id, e->id});
    SetMcMoveWaypoints(move, {{10, 10}, {20, 12}, {25}});
    SetMcOptions(move, {{3, 1}, {6, 1}});
    StartMcMove(move);
    // Different numbers within one state make swapped fields visible after reading.
    McTable.slots[move].moveStates[1] = {2, 4, 7, true};
    McTable.slots[move].stuckUnit = m1->id;
    McTable.slots[move].furthestWaypoint = 2;
    McTable.slots[move].waitDistance = 4;
    // This commander holds slot 2 until the registry has taken slot 3. Killed any earlier, it
    // would give up its slot to the registry and leave no gap in the table.
    const int freed = NewMc(kMcCustom, 0);
    const int reg = AllocMcSlot() % 256;
    StartMcSlot(reg, kMcRegistry, kMcRegistryPriority);
    CreateMcRegistry(reg, 2, {TMcArg::List({TMcArg::Int(1), TMcArg::Int(20)}),
                              TMcArg::List({TMcArg::Int(2), TMcArg::List({TMcArg::Int(5), TMcArg::Int(6), TMcArg::Int(3)})}),
                              TMcArg::List({TMcArg::Int(4), TMcArg::List({TMcArg::Int(12), TMcArg::Int(15)})}),
                              TMcArg::Int(7)});
    // No refresh runs here, so the result, the countdowns and the strength are filled in by hand.
    TMcRegistryData& g = *McTable.slots[reg].registry;
    g.result = {4, 9};
    g.countdowns[4] = 70;
    g.countdowns[9] = 35;
    g.enemyStrength.matrix[1][2] = 40;
    g.enemyStrength.rowSums[1] = 40;
    g.enemyStrength.total = 40;
    g.lastCount = 2;
    g.lastStrength = 40;
    KillMc(McId(freed));
  }
};

TEST_F(McSave, TheTextAndTheBinaryFormGiveTheSameTableBack) {
  BuildTable();
  const std::vector<uint8_t> text = WriteMcSection(false);
  const std::vector<uint8_t> binary = WriteMcSection(true);
  // Each form is read back and then written in the other one, so a field that just one of them
  // carries cannot go unnoticed.
  ReadMcSection(binary, true);
  EXPECT_EQ(Text(WriteMcSection(false)), Text(text));
  ReadMcSection(text, false);
  EXPECT_EQ(WriteMcSection(true), binary);
  // A few values checked by name, so that equal but empty writes cannot pass.
  EXPECT_EQ(McKind(0), kMcBase);
  EXPECT_EQ(McTable.slots[0].build.size(), 2u);
  EXPECT_EQ(McTable.slots[0].build[1].dir, -1);
  EXPECT_EQ(McTable.slots[1].priority, -2);
  EXPECT_EQ(McTable.slots[1].waypoints[2].y, -1);
  EXPECT_EQ(McTable.slots[1].moveStates[1].distance, 7);
  EXPECT_EQ(McTable.slots[1].options[6], 1);
  ASSERT_NE(McTable.slots[3].registry, nullptr);
  EXPECT_EQ(McTable.slots[3].registry->refreshTime, 20);
  EXPECT_EQ(McTable.slots[3].registry->areaToGuard, (TMcArea{2, 0, 5, 6, 3}));
  EXPECT_EQ(McTable.slots[3].registry->countdowns[9], 35);
  EXPECT_TRUE(McTable.slots[3].registry->ignoreFog);
  // The freed slot kept its identifier: the next commander there counts on from it.
  EXPECT_EQ(McKind(2), kMcFree);
  // The freed commander had identifier 2, and the next one in its slot adds 256 to that.
  EXPECT_EQ(AllocMcSlot(), 2 + 256);
}

TEST_F(McSave, RegistriesAreWrittenFirstAndEmptyPartsAreLeftOut) {
  NewMc(kMcMove, 0);
  const int custom = NewMc(kMcCustom, 0);
  SetMcOptions(custom, {{3, 9}});
  // The registry gets slot 2, behind the move commander in slot 0 and the custom one in slot 1,
  // yet its record must come first.
  const int reg = AllocMcSlot() % 256;
  StartMcSlot(reg, kMcRegistry, kMcRegistryPriority);
  CreateMcRegistry(reg, 1, {});
  const std::string text = Text(WriteMcSection(false));
  // IDENT is followed by the identifier and the kind. The commander in slot 0 starts at 256, which
  // keeps it apart from the 0 that marks a unit without a commander.
  EXPECT_LT(text.find("IDENT 2 3"), text.find("IDENT 256 2")) << text;
  // No options and no states or waypoints: no PARAMS and no SPECS for the move commander.
  const std::string move = text.substr(text.find("IDENT 256 2"), text.find("IDENT 1 8") - text.find("IDENT 256 2"));
  EXPECT_EQ(move.find("PARAMS"), std::string::npos) << move;
  EXPECT_EQ(move.find("SPECS"), std::string::npos) << move;
  // PARAMS gives a count that reaches up to the last option set, so option 3 alone still makes it
  // 3.
  EXPECT_NE(text.find("PARAMS 3"), std::string::npos) << text;
  EXPECT_NE(text.find("IMPORTANCE -128"), std::string::npos) << text;
}

TEST_F(McSave, ADamagedSectionIsALoadError) {
  struct TCase {
    const char* text;
    const char* message;
  };
  const TCase cases[] = {
      {"MC_COMMANDS\nIDENT 1 8\nUNITZ 1\n5\nLAST\nEND_OF_MC_COMMANDS\n", "Unknown keyword found"},
      {"MC_COMMANDS\nIDENT 1 8\nUNITS 201\n5\nLAST\nEND_OF_MC_COMMANDS\n", "Value out of range"},
      {"MC_COMMANDS\nIDENT 1 8\nREMEMBER 1\n2001\nLAST\nEND_OF_MC_COMMANDS\n", "Value out of range"},
      {"MC_COMMANDS\nIDENT 1 2\nPARAMS 11\n1 2 3 4 5 6 7 8 9 10 11\nLAST\nEND_OF_MC_COMMANDS\n", "Value out of range"},
      {"MC_COMMANDS\nIDENT 1 2\nPARAMS 1\n300\nLAST\nEND_OF_MC_COMMANDS\n", "Value out of range"},
      {"MC_COMMANDS\nIDENT 200 2\nLAST\nEND_OF_MC_COMMANDS\n", "commander slot"},
      {"MC_COMMANDS\nIDENT 1 2\nSPECS\nPATH 300\nEND_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n", "Value out of range"},
      {"MC_COMMANDS\nIDENT 1 1\nSPECS\nBUILDING 1\n1 2 3\n", ""},
      {"MC_COMMANDS\nIDENT 1 8\nSPECS\nEND_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n", "cannot be read"},
      {"MC_COMMANDS\nIDENT 1 2\nUNITS 2\n", ""},
  };
  for (const TCase& c : cases) {
    try {
      ReadMcSection(Bytes(c.text), false);
      // Reached when the reader accepted a damaged text. The failure is recorded without ending
      // the loop, so the remaining rows are still tried.
      ADD_FAILURE() << "read: " << c.text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " gave " << e.what();
    }
  }
}

TEST_F(McSave, AMoveCommanderReadBeforeItHadStatesGetsOnePerUnit) {
  const std::string text =
      "MC_COMMANDS\nIDENT 1 2\nUNITS 2\n4 9\nSPECS\nPATH 1\n3 4\nEND_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n";
  ReadMcSection(Bytes(text), false);
  const TMcRecord& r = McTable.slots[1];
  // The record has two units and one waypoint but no states, so reading must supply a state per
  // unit, ready and heading for waypoint 1. The size is asserted first because the next lines
  // index into the list.
  ASSERT_EQ(r.moveStates.size(), 2u);
  EXPECT_EQ(r.moveStates[1].waypoint, 1);
  EXPECT_TRUE(r.moveStates[1].ready);
  // Slot 1 is the highest in use, and the count includes the empty slot 0 before it.
  EXPECT_EQ(McHighestSlotCount(), 2);
}

}  // namespace
}  // namespace zk::mctest
