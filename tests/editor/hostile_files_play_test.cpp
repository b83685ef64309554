// Damaged and hostile inputs in the running editor, a row each: a mission saved from the sample
// skirmish and compiled is damaged (or a hostile file or name is given to a command), then the
// editor runs on it. Every row asserts the message that says what is wrong, that the mission still
// opens, that no file appears outside the mission's folder and that the mission's files are
// byte-equal afterwards (but for the files the row names: a damaged code.bin is compiled again, a
// cleaned module name is saved under the cleaned name).
#include "tests/editor/EditorPlay.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

using TFileBytes = std::map<std::string, std::string>;

class HostileFilesPlay : public TEditorPlayTest {
 protected:
  static std::string Bytes(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void Put(const sfs::path& file, const std::string& bytes) {
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Every regular file below `root`, by its path relative to it.
  static TFileBytes Files(const sfs::path& root) {
    TFileBytes out;
    if (!sfs::exists(root)) return out;
    for (const auto& e : sfs::recursive_directory_iterator(root))
      if (e.is_regular_file() && !e.is_symlink()) out[sfs::relative(e.path(), root).string()] = Bytes(e.path());
    return out;
  }
  // The files below the test's folder that are none of the mission's, its backups', the settings',
  // the play scripts' and the dumps'.
  std::set<std::string> OutsideFiles(const std::string& allowed) const {
    std::set<std::string> out;
    for (const auto& [name, bytes] : Files(dir_)) {
      const bool skipped = name.rfind("config/", 0) == 0 || name.rfind("game/mods/Hostile/Missions/_test/Ridge/", 0) == 0 ||
                           name.rfind("game/mods/Hostile/BackupData/", 0) == 0 || name.rfind("pristine/", 0) == 0 ||
                           name.rfind("run", 0) == 0 || name.rfind("out_", 0) == 0 || name.rfind("input/", 0) == 0 ||
                           (!allowed.empty() && name.rfind(allowed, 0) == 0);
      if (!skipped) out.insert(name);
    }
    return out;
  }
  sfs::path Mission() const { return game_ / "mods" / "Hostile" / "Missions" / "_test" / "Ridge"; }
  // The pristine mission back in its place, its sources older than its code.bin.
  void RestoreMission() {
    sfs::remove_all(Mission());
    sfs::copy(dir_ / "pristine", Mission(), sfs::copy_options::recursive);
    const auto then = sfs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& e : sfs::directory_iterator(Mission())) sfs::last_write_time(e.path(), then);
    sfs::last_write_time(Mission() / "code.bin", then + std::chrono::hours(1));
  }
};

constexpr const char* kStart = "await LaunchButton\nclick LaunchButton\n";
constexpr const char* kOpened = "await-text StatusPanel4 Ridge/main.src\n";
// The mission read again from its files after the row: it still opens without a box.
std::string Reopened(const std::string& module = "main") {
  return "menu Files|Restart\nawait-text StatusPanel4 Ridge/" + module + ".src\ntree out_end.txt\n";
}

struct THostileRow {
  const char* name;
  std::function<void(const sfs::path& mission)> damage;  // done to the files before the run
  std::string lines;             // the editor's lines after its start
  std::string message;           // what "out_row.txt" (the dump at the refusal) holds
  std::set<std::string> changed;  // files of the mission that the row changes
  std::string allowed = {};      // a folder outside the mission the row may write (Save As)
};

TEST_F(HostileFilesPlay, DamagedAndHostileInputsAreRefusedWithTheirReason) {
  MakeMod("Hostile", "Hostile");
  int code = 0;
  // The sample saved as _test\Ridge in the mod and compiled there: code.bin, crc.bin beside it.
  std::string out = Play(std::string(kStart) +
                             "await-text StatusPanel4 Skirmish/main.src\n"
                             "menu Files|Save As\nset EdDir _test\nset EdName Ridge\nclick ButOk\nawait-gone FSaveAs\n",
                         code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  out = Play(std::string(kStart) + kOpened + "show ScriptEdit2\nkey ctrl+f9\nawait-text ErrorBar Compiled.\n", code,
             "'MAP=_test\\Ridge'");
  ASSERT_EQ(code, 0) << out;
  ASSERT_TRUE(sfs::exists(Mission() / "code.bin")) << out;
  ASSERT_TRUE(sfs::exists(Mission() / "crc.bin")) << out;
  sfs::copy(Mission(), dir_ / "pristine", sfs::copy_options::recursive);
  const std::string pristineCode = Bytes(Mission() / "code.bin");
  const sfs::path input = dir_ / "input";
  sfs::create_directories(input);

  // A picture file that is no picture, a cut grass filter, one whose minimum is above 15, a water
  // image of too many waves.
  const std::string noPicture = (input / "noise.bmp").string();
  const std::string cutFilter = (input / "cut.egf").string(), highFilter = (input / "high.egf").string();
  const std::string waves = (input / "waves.wi").string();
  const std::string grassWindow = "menu Windows|Grass Filter\nawait FGrassFilter\nclick ButLoad\nanswer ";
  auto i32 = [](int32_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return b;
  };
  // The mod's own texture files come before the game's.
  const sfs::path modTextures = game_ / "mods" / "Hostile" / "textures";
  const std::vector<THostileRow> rows = {
      {"code.bin cut short",
       [](const sfs::path& m) {
         const std::string b = Bytes(m / "code.bin");
         Put(m / "code.bin", b.substr(0, b.size() / 2));
         sfs::last_write_time(m / "code.bin", sfs::file_time_type::clock::now());
       },
       "await CodeBinDamaged\ntree out_row.txt\nanswer OK\n" + std::string(kOpened) + Reopened(),
       "code.bin: Unexpected end of file (VESK_load_bin)",
       {"code.bin"}},
      {"a script that does not compile",
       [](const sfs::path& m) { Put(m / "main.src", "bad " + Bytes(m / "main.src")); },
       "await CompileErrorBox\ntree out_row.txt\nanswer OK\n" + std::string(kOpened) +
           "menu Files|Restart\nawait CompileErrorBox\nanswer OK\nawait-gone CompileErrorBox\n"
           "tree out_end.txt\n",
       "line 1",
       {}},
      {"sources.txt naming 100000 missing modules",
       [](const sfs::path& m) {
         std::string list = "SOURCE_CODES\r\n  ENABLED main\r\n";
         for (int i = 0; i < 100000; ++i) list += "  DISABLED gone" + std::to_string(i) + "\r\n";
         Put(m / "sources.txt", list + "END_OF_SOURCE_CODES");
         sfs::last_write_time(m / "sources.txt", sfs::file_time_type::clock::now() - std::chrono::hours(2));
       },
       "await ScriptNotFound\ntree out_row.txt\nanswer OK\nawait-gone ScriptNotFound\n" + std::string(kOpened) +
           "tree out_end.txt\n",
       "... and 99990 more not found",
       {}},
      {"Save As named \".\"",
       nullptr,
       std::string(kOpened) + "menu Files|Save As\nset EdDir _test\nset EdName .\nclick ButOk\nawait ErrorBox\n"
                              "tree out_row.txt\nanswer OK\nawait-gone ErrorBox\n" + Reopened(),
       "'.' is no mission name",
       {}},
      {"Save As named deep/Ridge2",
       nullptr,
       std::string(kOpened) + "menu Files|Save As\nset EdDir _test\nset EdName deep/Ridge2\nclick ButOk\n"
                              "await-gone FSaveAs\ntree out_row.txt\n"
                              "menu Files|Restart\nawait-text StatusPanel4 deepRidge2/main.src\ntree out_end.txt\n",
       "_test\\deepRidge2]",
       {},
       "game/mods/Hostile/Missions/_test/deepRidge2/"},
      {"New module named ../../../..",
       nullptr,
       std::string(kOpened) + "menu-in FHEdit File|New module\nanswer ../../../..\ntree out_row.txt\n" + Reopened(),
       "\"+main\"",
       {}},
      {"New module named ../../evil",
       nullptr,
       std::string(kOpened) + "menu-in FHEdit File|New module\nanswer ../../evil\nawait-text StatusPanel4 Ridge/evil.src\n"
                              "tree out_row.txt\nshow FHEdit\ntext // new\nmenu-in FHEdit File|Save All\n" + Reopened(),
       "\"+evil\"",
       {"evil.src", "sources.txt", "description.txt", "libarysources.txt"}},
      {"Rename module to ..\\..\\outside",
       nullptr,
       std::string(kOpened) + "menu-in FHEdit File|Rename module\nanswer ..\\..\\outside\n"
                              "await-text StatusPanel4 Ridge/outside.src\ntree out_row.txt\n" + Reopened("outside"),
       "\"+outside\"",
       {"outside.src", "sources.txt"}},
      {"Import Bitmaps of a file that is no picture",
       nullptr,
       std::string(kOpened) + "menu Files|Import Bitmaps\nanswer " + noPicture + "\nawait ErrorBox\ntree out_row.txt\n"
                              "answer OK\nawait-gone ErrorBox\n" + Reopened(),
       noPicture + ": ",
       {}},
      {"Import Water Height Map of a file that is no picture",
       nullptr,
       std::string(kOpened) + "menu Files|Import Water Height Map\nanswer " + noPicture +
           "\nawait ErrorBox\ntree out_row.txt\nanswer OK\nawait-gone ErrorBox\n" + Reopened(),
       noPicture + ": ",
       {}},
      {"Import Water Anim Map of a file that is no picture",
       nullptr,
       std::string(kOpened) + "menu Files|Import Water Anim Map\nanswer " + noPicture +
           "\nawait ErrorBox\ntree out_row.txt\nanswer OK\nawait-gone ErrorBox\n" + Reopened(),
       noPicture + ": ",
       {}},
      {"a damaged textures.gmg",
       [&](const sfs::path&) { Put(modTextures / "textures.gmg", i32(0) + std::string("\x05\x00xxshort", 9)); },
       std::string(kOpened) + "await-text ErrorBar textures.gmg\ntree out_row.txt\n" + Reopened(),
       "textures\\textures.gmg: ",
       {}},
      {"a damaged textures\\dummy.dat",
       [&](const sfs::path&) { Put(modTextures / "dummy.dat", std::string("\0\0\x40\x00\x40\x00 cut", 10)); },
       std::string(kOpened) + "await-text ErrorBar dummy.dat\ntree out_row.txt\n" + Reopened(),
       "textures\\dummy.dat: ",
       {}},
      {"a cut grass filter",
       nullptr,
       std::string(kOpened) + grassWindow + cutFilter + "\nawait ErrorBox\ntree out_row.txt\nanswer OK\n"
                                                        "await-gone ErrorBox\nkey escape\nawait-gone FGrassFilter\n" + Reopened(),
       "cut.egf: '' is not a valid integer value",
       {}},
      {"a grass filter minimum above 15",
       nullptr,
       std::string(kOpened) + grassWindow + highFilter + "\nawait ErrorBox\ntree out_row.txt\nanswer OK\n"
                                                         "await-gone ErrorBox\nkey escape\nawait-gone FGrassFilter\n" + Reopened(),
       "high.egf: A minimum of 20 grass is outside 0..15",
       {}},
      {"a water image of too many waves",
       nullptr,
       std::string(kOpened) + "menu Files|Import Water Image as bin\nanswer " + waves +
           "\nawait ErrorBox\ntree out_row.txt\nanswer OK\nawait-gone ErrorBox\n" + Reopened(),
       "waves.wi: too many waves: 5000 (at most 256)",
       {}},
  };
  Put(noPicture, "BM this is no picture at all");
  Put(cutFilter, "FILTER_NAME cut\r\n  GENERATOR\r\n  GROUNDS 1\r\n  MIN\r\n    1 2 3");
  Put(highFilter, "FILTER_NAME high\r\n  GROUNDS 1\r\n  MIN\r\n    20 0 0 0 0 0 0\r\nEND_OF_FILTER");
  Put(waves, i32(2) + i32(1) + i32(4) + std::string(4, '\0') + i32(5000));

  for (const THostileRow& row : rows) {
    SCOPED_TRACE(row.name);
    RestoreMission();
    if (row.damage) row.damage(Mission());
    for (const char* f : {"out_row.txt", "out_end.txt"}) sfs::remove(dir_ / f);
    const TFileBytes before = Files(Mission());
    const std::set<std::string> outsideBefore = OutsideFiles(row.allowed);
    out = Play(std::string(kStart) + row.lines, code, "'MAP=_test\\Ridge'");
    EXPECT_EQ(code, 0) << out;
    // The message, naming the file and the reason.
    const std::string shown = Read("out_row.txt");
    EXPECT_NE(shown.find(row.message), std::string::npos) << row.message << "\n" << shown.substr(0, 3000) << out;
    // The mission still opens, without a box.
    const std::string end = Read(sfs::exists(dir_ / "out_end.txt") ? "out_end.txt" : "out_row.txt");
    EXPECT_NE(end.find(row.allowed.empty() ? "_test\\Ridge]" : "_test\\deepRidge2]"), std::string::npos) << end.substr(0, 400);
    EXPECT_EQ(end.find("No Map Loaded"), std::string::npos);
    EXPECT_EQ(end.find("ErrorBox"), std::string::npos) << end.substr(0, 3000);
    // Nothing written outside the mission's folder.
    EXPECT_EQ(OutsideFiles(row.allowed), outsideBefore);
    sfs::remove_all(modTextures);
    if (!row.allowed.empty()) sfs::remove_all(dir_ / row.allowed);
    // The mission's files as they were, but for those the row changes.
    const TFileBytes after = Files(Mission());
    for (const auto& [file, bytes] : before)
      if (!row.changed.count(file)) {
        ASSERT_TRUE(after.count(file)) << file;
        EXPECT_TRUE(after.at(file) == bytes) << file;
      }
    for (const auto& [file, bytes] : after) EXPECT_TRUE(before.count(file) || row.changed.count(file)) << file;
    for (const std::string& file : row.changed) EXPECT_TRUE(after.count(file)) << file;
    // A damaged code.bin is compiled again from the sources: the code of the first compile.
    if (row.changed.count("code.bin") && after.count("code.bin")) {
      EXPECT_TRUE(after.at("code.bin") == pristineCode);
    }
  }
}

}  // namespace
}  // namespace zk::test
