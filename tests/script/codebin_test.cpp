#include "engine/script/SCodeBin.h"
#include "engine/script/SScriptDriver.h"
#include "tests/common/ProgramPaths.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zk {
namespace {

using test::TCompileFixture;

const char* kScript =
    "var a, b; export e; starting begin a := 'x'; b := [1, 2.5, 'y']; end; final Msg('bye');\n"
    "every 0$2 + 3 marked 9 do b := 1; do a := 2;\n"
    "on Contact(s, t) marked 5 do a := s; on UnitDestroyed(u) do e := u;";

TEST(CodeBin, WrittenThenReadBackEqual) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile(kScript), "");
  const std::string bytes = WriteCodeBinBytes(f.rt());
  auto loaded = std::make_unique<TScriptRuntime>();
  ReadCodeBinBytes(*loaded, bytes);
  loaded->memory.EnableAllProcedures();  // as the script start does
  EXPECT_EQ(WriteCodeBinBytes(*loaded), bytes);
  EXPECT_EQ(loaded->code.CodeChecksum(false), f.rt().code.CodeChecksum(false));
  EXPECT_EQ(loaded->memory.moduleCount, 2);
  EXPECT_EQ(loaded->memory.exportCount, 1);
  EXPECT_EQ(loaded->memory.moduleScope->identifiers[1]->name, "$main:b");
  ASSERT_EQ(loaded->memory.periodicProcedures.size(), 2u);
  EXPECT_EQ(loaded->memory.periodicProcedures[0].period, 70);
  EXPECT_EQ(loaded->memory.periodicProcedures[0].startOffset, 3);
  EXPECT_EQ(loaded->memory.periodicProcedures[0].mark, 9);
  EXPECT_TRUE(loaded->memory.eventHandlers[29] && loaded->memory.eventHandlers[1]);
  EXPECT_EQ(loaded->memory.eventHandlers[29]->mark, 5);
  EXPECT_EQ(loaded->code.StringCount(), 3);
  EXPECT_EQ(loaded->code.StringConstant(3).View(), "bye");
}

TEST(CodeBin, EmptyScriptAndNodeLines) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile(std::string(299, '\n') + "starting;"), "");
  const std::string bytes = WriteCodeBinBytes(f.rt());
  auto loaded = std::make_unique<TScriptRuntime>();
  ReadCodeBinBytes(*loaded, bytes);
  EXPECT_EQ(loaded->memory.startingBlock->sourceLine, 44);  // line 300 keeps its low 8 bits
  TCompileFixture g;
  ASSERT_EQ(g.Compile("var x;"), "");
  const std::string empty = WriteCodeBinBytes(g.rt());
  // Header, one 0 byte of blocks, n = 0, handlers ended by 0, w = 0, s = 0, then 0, 0 and 1 name.
  EXPECT_EQ(empty.size(), 12u + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8);
  EXPECT_EQ(empty[12], 0);
  EXPECT_EQ(empty.substr(17, 4), std::string(4, '\0'));
}

TEST(CodeBin, DamagedFilesAreRefused) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile(kScript), "");
  const std::string bytes = WriteCodeBinBytes(f.rt());
  auto target = std::make_unique<TScriptRuntime>();
  ReadCodeBinBytes(*target, bytes);
  const int32_t before = target->code.Count();
  for (size_t n = 0; n < bytes.size(); ++n) {
    try {
      ReadCodeBinBytes(*target, std::string_view(bytes).substr(0, n));
      ADD_FAILURE() << "a file cut to " << n << " bytes was read";
    } catch (const ECodeBinError& e) {
      ASSERT_STREQ(e.what(), "Unexpected end of file (VESK_load_bin)") << n;
    }
  }
  EXPECT_EQ(target->code.Count(), before);  // what was loaded before stays

  auto expectError = [&](std::string damaged, const std::string& start) {
    try {
      ReadCodeBinBytes(*target, damaged);
      ADD_FAILURE() << "damaged file was read";
    } catch (const ECodeBinError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
    }
  };
  std::string badCount = bytes;
  badCount[8] = 7;  // module count in the header no longer matches the list
  expectError(badCount, "Damaged compiled script file");
  // A jump into the middle of an instruction: the verifier refuses the code.
  TCompileFixture g;
  ASSERT_EQ(g.Compile("var a; starting if a then a := 1;"), "");
  std::string jump = WriteCodeBinBytes(g.rt());
  // Header 12, the block 27, no procedures 4, no handlers 4, the word count 4: the first
  // instruction is the block's GO past its definitions.
  const size_t codeAt = 12 + 27 + 4 + 4 + 4;
  ASSERT_EQ(jump[codeAt], 3);
  jump[codeAt + 4] = static_cast<char>(jump[codeAt + 4] + 1);
  expectError(jump, "Damaged script code");
  // An event number outside 1 to 62.
  TCompileFixture h;
  ASSERT_EQ(h.Compile("on UnitDestroyed(u) do;"), "");
  std::string event = WriteCodeBinBytes(h.rt());
  std::string twice = event;
  twice.insert(12 + 1 + 4, event.substr(12 + 1 + 4, 4 + 25));  // the same event's handler again
  expectError(twice, "Damaged compiled script file (VESK_load_bin): second handler");
  event[12 + 1 + 4] = 63;
  expectError(event, "Damaged compiled script file");
}

TEST(ScriptDriver, LoadsCurrentCodeElseCompiles) {
  TCompileFixture f;
  auto& state = ScriptDriverState();
  state.editorBuild = true;
  ASSERT_EQ(f.Compile("var a; starting a := 5;"), "");
  state.editorBuild = false;
  ASSERT_TRUE(f.Files().count("Missions\\T\\code.bin"));
  f.Date("Missions\\T\\code.bin", 10);
  f.File("crc.bin", "VESK", 1);
  EXPECT_TRUE(IsCompiledCodeCurrent());
  auto rt = std::make_unique<TScriptRuntime>();
  EXPECT_TRUE(LoadMissionCode(*rt));
  EXPECT_TRUE(state.scriptRunning);
  EXPECT_EQ(rt->memory.modules.size(), 1u);

  f.Date("Missions\\T\\map.txt", 11);
  EXPECT_FALSE(IsCompiledCodeCurrent());
  f.Date("Missions\\T\\map.txt", 10);
  f.Date("..\\VESK\\Prg\\Constants.dat", 12);
  EXPECT_FALSE(IsCompiledCodeCurrent());
  f.Date("..\\VESK\\Prg\\Constants.dat", 0);
  state.missionSources.push_back("-later");
  f.Date("Missions\\T\\later.src", 20);  // even a disabled source counts
  EXPECT_FALSE(IsCompiledCodeCurrent());
  state.missionSources.pop_back();
  f.File("crc.bin", "NOPE", 1);
  EXPECT_FALSE(IsCompiledCodeCurrent());
  EXPECT_FALSE(LoadMissionCode(*rt));
  FreeScriptState(*rt);
  EXPECT_FALSE(state.scriptRunning);
}

TEST(ScriptDriver, DisabledOnlyModuleAndMissingSources) {
  TCompileFixture f;
  bool running = false;
  EXPECT_EQ(f.Compile({{"-only", "not a script"}}, &running), "");
  EXPECT_TRUE(running);
  EXPECT_EQ(f.rt().code.Count(), 0);
  EXPECT_EQ(f.rt().memory.moduleCount, 0);
  ScriptDriverState().missionSources = {"+absent"};
  EXPECT_THROW(CompileMissionSources(f.rt()), std::exception);
  EXPECT_FALSE(ScriptDriverState().scriptRunning);
  ScriptDriverState().missionSources.clear();
  EXPECT_FALSE(CompileMissionSources(f.rt()));
}

TEST(ScriptDriver, ReadsTheSourceListsOfTheDescription) {
  TCompileFixture f;
  f.File("description.txt", "MISSION MAP \"map.txt\" CAMPAIGN 1 2 SOURCES \"sources.txt\"\n"
                            "LIBARYSOURCES \"lib.txt\" AUTOR \"me\" ENABLED_INPUT_OUTPUT a b END_OF_MISSION");
  f.File("sources.txt", "SOURCE_CODES ENABLED one DISABLED two END_OF_SOURCE_CODES");
  f.File("lib.txt", "SOURCE_CODES ENABLED libA DISABLED libB END_OF_SOURCE_CODES");
  ReadMissionScriptSources("T");
  EXPECT_EQ(ScriptDriverState().missionSources, (std::vector<std::string>{"+one", "-two"}));
  EXPECT_EQ(ScriptDriverState().librarySources, (std::vector<std::string>{"libA", "libB"}));
  f.File("description.txt", "MISSION SOURCE_CODES ENABLED x END_OF_SOURCE_CODES BOGUS");
  try {
    ReadMissionScriptSources("T");
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "DESCRIPTION: END_OF_MISSION expected but 'BOGUS' found at 1");
  }
  EXPECT_THROW(ReadMissionScriptSources("Nowhere"), std::exception);
}

TEST(ZkToolVesk, CompilesTheSampleMission) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string tool = test::kZkToolPath;
  const std::string folder = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/VeskSample";
  EXPECT_EQ(std::system((tool + " vesk compile " + folder + " >/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " vesk compile " + folder + "/nowhere 2>/dev/null").c_str()), 0);
  // The scripts of the sample world use its map's area names, which come from the game's map.
  const std::string world = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld";
  EXPECT_EQ(std::system((tool + " vesk compile " + world + " --game " + test::kSampleGamePath + " >/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace zk
