#include "editor/scripting/EdCodeBin.h"
#include "engine/script/SCodeBin.h"
#include "engine/script/SScriptDriver.h"
#include "tests/common/ProgramPaths.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

namespace zk {
namespace {

using test::TCompileFixture;
using namespace std::string_literals;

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

// The golden copy: golden/CodeBinSample/code.bin is the compile of the sources beside it, byte for
// byte. ZK_WRITE_GOLDEN=1 writes it afresh after a deliberate change of the layout or the code.
TEST(CodeBin, GoldenCopyOfTheSampleScript) {
  const std::filesystem::path folder = std::filesystem::path(ZK_SOURCE_DIR) / "tests/script/golden/CodeBinSample";
  std::string source;
  ASSERT_TRUE(LoadPlainFile((folder / "main.src").string(), source));
  TCompileFixture f;
  ScriptDriverState().editorBuild = true;
  ASSERT_EQ(f.Compile(source), "");
  const std::string bytes = f.Files()["Missions\\T\\code.bin"];
  ASSERT_EQ(bytes, WriteCodeBinBytes(f.rt()));
  if (std::getenv("ZK_WRITE_GOLDEN")) {
    std::ofstream((folder / "code.bin").string(), std::ios::binary) << bytes;
    std::ofstream((folder / "output.txt").string(), std::ios::binary) << f.Files()["Missions\\T\\output.txt"];
  }
  std::string golden;
  ASSERT_TRUE(LoadPlainFile((folder / "code.bin").string(), golden));
  EXPECT_EQ(bytes, golden) << "the compile of " << folder << " differs from its code.bin";
  std::string listing;
  ASSERT_TRUE(LoadPlainFile((folder / "output.txt").string(), listing));
  EXPECT_EQ(f.Files()["Missions\\T\\output.txt"], listing);

  // The fields as the layout has them: counts 0 GLOBAL, 1 EXPORT, 2 MODULE; the starting and the
  // final block; one periodic procedure every 5+2 marked 3 on line 300 (kept as 44), enabled.
  auto int32At = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(golden[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
  };
  EXPECT_EQ(int32At(0), 0);
  EXPECT_EQ(int32At(4), 1);
  EXPECT_EQ(int32At(8), 2);
  EXPECT_EQ(golden[12], 1);
  EXPECT_EQ(golden[12 + 26], 2);
  EXPECT_EQ(golden[12 + 52], 0);
  const size_t procedures = 12 + 53;
  ASSERT_EQ(int32At(procedures), 1);
  const size_t node = procedures + 4;
  EXPECT_EQ(int32At(node + 4), 3);   // marked 3
  EXPECT_EQ(int32At(node + 8), 5);   // every 5
  EXPECT_EQ(int32At(node + 12), 2);  // + 2
  EXPECT_EQ(golden[node + 16], 1);
  EXPECT_EQ(int32At(node + 20), 0);
  EXPECT_EQ(static_cast<uint8_t>(golden[node + 24]), 300 % 256);
  // The two handlers by event number (UnitDestroyed, marked 4, before Contact), ended by 0.
  const size_t handlers = node + 25;
  EXPECT_GT(int32At(handlers), 0);
  EXPECT_LT(int32At(handlers), int32At(handlers + 29));
  EXPECT_EQ(int32At(handlers + 8), 4);
  EXPECT_EQ(int32At(handlers + 58), 0);
  // The strings: the empty one is a length 0 with no characters; the names end the file.
  const std::string names = "\0\0\0\0\x01\0\0\0\x05total\x02\0\0\0\x0b$main:count\x0a$main:text"s;
  EXPECT_EQ(golden.substr(golden.size() - names.size()), names);
  EXPECT_EQ(golden.substr(golden.size() - names.size() - 16, 16), "\x02\0\0\0\0\0\0\0\x04\0\0\0step"s);
  auto loaded = std::make_unique<TScriptRuntime>();
  ReadCodeBinBytes(*loaded, golden);
  EXPECT_EQ(loaded->code.StringConstant(1).Length() + loaded->code.StringConstant(2).Length(), 4);
  EXPECT_EQ(loaded->memory.periodicProcedures[0].sourceLine, 44);
  // The listing puts each instruction's address right-aligned in four characters.
  EXPECT_NE(listing.find("\r\n   0: GO 2\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\r\n/every 5 + 2 marked 3 do\r\n"), std::string::npos) << listing;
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
  // Counts the rest of the file cannot hold are refused before anything is made of them, and a
  // name may not be longer than 100 characters even when the bytes are there.
  TCompileFixture k;
  ASSERT_EQ(k.Compile("var a;"), "");
  const std::string small = WriteCodeBinBytes(k.rt());
  const size_t name = small.rfind("$main:a");
  ASSERT_NE(name, std::string::npos);
  std::string longName = small;
  longName[name - 1] = 101;
  longName += std::string(101, 'n');
  expectError(longName, "Damaged compiled script file (VESK_load_bin): variable name longer than 100");
  std::string hugeCode = small;
  for (size_t i = 0; i < 4; ++i) hugeCode[12 + 1 + 4 + 4 + i] = i == 3 ? '\x7f' : '\xff';
  expectError(hugeCode, "Unexpected end of file (VESK_load_bin)");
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

// Which dates and tags make the compiled script current: every case starts from a compile of
// the editor's build (code.bin, crc.bin and output.txt written at date 10, the sources, the
// library, the map and the constants at date 10 too) and changes one thing.
TEST(ScriptDriver, CurrencyOfTheCompiledScript) {
  struct TCase {
    const char* what;
    std::function<void(TCompileFixture&)> change;
    bool current;
  };
  const std::string lib = "\\VESK\\Libraries\\tools.src";
  const std::vector<TCase> cases = {
      {"equal dates", [](TCompileFixture&) {}, true},
      {"crc.bin missing", [](TCompileFixture& f) { f.Files().erase("Missions\\T\\crc.bin"); f.Date("Missions\\T\\crc.bin", 0); }, false},
      {"crc.bin wrong", [](TCompileFixture& f) { f.File("crc.bin", "VESX", 10); }, false},
      {"crc.bin short", [](TCompileFixture& f) { f.File("crc.bin", "VES", 10); }, false},
      {"crc.bin longer", [](TCompileFixture& f) { f.File("crc.bin", "VESK and more", 10); }, true},
      {"code.bin missing", [](TCompileFixture& f) { f.Date("Missions\\T\\code.bin", 0); }, false},
      {"a newer source", [](TCompileFixture& f) { f.Date("Missions\\T\\main.src", 11); }, false},
      {"a newer disabled source", [](TCompileFixture& f) { f.Date("Missions\\T\\old.src", 11); }, false},
      {"an older source", [](TCompileFixture& f) { f.Date("Missions\\T\\main.src", 9); }, true},
      {"a newer library", [lib](TCompileFixture& f) { f.Date(lib, 11); }, false},
      {"a newer map", [](TCompileFixture& f) { f.Date("Missions\\T\\map.txt", 11); }, false},
      {"newer constants", [](TCompileFixture& f) { f.Date("..\\VESK\\Prg\\Constants.dat", 11); }, false},
  };
  for (const TCase& c : cases) {
    TCompileFixture f;
    auto& state = ScriptDriverState();
    state.editorBuild = true;
    state.librarySources = {"tools"};
    f.Files()[lib] = "export tooled; every 3 do tooled := 1;";
    ASSERT_EQ(f.Compile({{"main", "var a; starting a := 4;"}, {"-old", ""}}), "") << c.what;
    state.editorBuild = false;
    ASSERT_TRUE(f.Files().count("Missions\\T\\crc.bin")) << c.what;
    EXPECT_EQ(f.Files()["Missions\\T\\crc.bin"], "VESK");
    for (const char* name : {"code.bin", "crc.bin", "main.src", "old.src", "map.txt"}) f.Date(std::string("Missions\\T\\") + name, 10);
    f.Date(lib, 10);
    f.Date("..\\VESK\\Prg\\Constants.dat", 10);
    c.change(f);
    EXPECT_EQ(IsCompiledCodeCurrent(), c.current) << c.what;
    auto rt = std::make_unique<TScriptRuntime>();
    FreeScriptState(f.rt());
    EXPECT_EQ(LoadMissionCode(*rt), c.current) << c.what;
    if (c.current) {
      // The library's variable and procedure came with the compiled script: the game never
      // compiles libraries.
      EXPECT_EQ(rt->memory.exportCount, 1) << c.what;
      EXPECT_EQ(rt->memory.periodicProcedures.size(), 1u) << c.what;
      FreeScriptState(*rt);
    }
  }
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
