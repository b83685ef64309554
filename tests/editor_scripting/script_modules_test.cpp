// The module rules of the script window and the main window's module commands, and the identifier
// browser's store with its two files.
#include "editor/scripting/EdIdentDescripts.h"
#include "editor/scripting/EdScriptModules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zk::ed {
namespace {

// The default extension may be given with or without its dot and is compared without regard to
// case. Any other extension stays in the caption, so Main.src can be told from Main.PAS. Both
// kinds of slash end the folder part.
TEST(ScriptModules, TabCaptionsDropTheDefaultExtensionOnly) {
  EXPECT_EQ(ModuleCaption("/game/Missions/M/Main.PAS", ".PAS"), "Main");
  EXPECT_EQ(ModuleCaption("C:\\x\\main.pas", "PAS"), "main");
  EXPECT_EQ(ModuleCaption("/game/Missions/M/Main.src", ".PAS"), "Main.src");
  EXPECT_EQ(ModuleCaption("Notes", ".src"), "Notes");
}

// The returned text is the tab's new caption, and the module list is changed in place along with
// it. The calls build on one another, so their order matters.
TEST(ScriptModules, ARightClickTogglesTheMarkOrAddsTheTabAsACompiledModule) {
  std::vector<std::string> modules{"+Main", "-Side"};
  const std::vector<std::string> libraries{"Lib"};
  EXPECT_EQ(ToggleModuleMark("+Main", modules, libraries), "-Main");
  EXPECT_EQ(modules[0], "-Main");
  EXPECT_EQ(ToggleModuleMark("-Main", modules, libraries), "+Main");
  EXPECT_EQ(ToggleModuleMark("-Side", modules, libraries), "+Side");
  // A library stays a library, whether its tab shows the bare name or the starred one.
  EXPECT_EQ(ToggleModuleMark("*Lib*", modules, libraries), "*Lib*");
  EXPECT_EQ(ToggleModuleMark("Lib", modules, libraries), "Lib");
  EXPECT_EQ(modules.size(), 2u);
  // A tab that is in neither list is appended with a plus, whereas the library calls above left
  // the list at two entries.
  EXPECT_EQ(ToggleModuleMark("Notes", modules, libraries), "+Notes");
  EXPECT_EQ(modules, (std::vector<std::string>{"+Main", "+Side", "+Notes"}));
  EXPECT_EQ(ToggleModuleMark("", modules, libraries), "");
}

TEST(ScriptModules, ProgressCountersAreTwoFieldsOfFive) {
  // Each number is set to the right in five places, so the text keeps its width while the counter
  // runs.
  EXPECT_EQ(ProgressCounterText(10, 250), "   10/  250");
  // Only carriage returns are counted, so a last line without an ending adds nothing: three lines
  // give 2.
  EXPECT_EQ(CountCarriageReturns("a\r\nb\r\nc"), 2);
}

// Gives each test an empty folder of its own process. The tests share the folder name, so removing
// it in TearDown is what lets a later test rely on there being no files.
class IdentStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("zk_ident_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string D() const { return (dir_ / "IdentDescripts.dat").string(); }
  std::string N() const { return (dir_ / "IdentNotes.dat").string(); }
  std::filesystem::path dir_;
};

TEST_F(IdentStore, EntriesAndNotesOfEveryLengthSurviveAWriteAndARead) {
  TIdentDescripts store;
  store.Entries().push_back({"Short", "desc", "note", 0});
  // 32767 is the largest length that fits in a signed 16-bit field, so this entry is the last to
  // use the short form. The 70000 characters of the next one need the long form.
  store.Entries().push_back({"Edge", std::string(32767, 'd'), std::string(32767, 'n'), 2});
  store.Entries().push_back({"Long", "", std::string(70000, 'x'), 3});
  store.SaveToFiles(D(), N());
  EXPECT_FALSE(std::filesystem::exists(D() + ".tmp"));
  TIdentDescripts back;
  std::string error;
  ASSERT_TRUE(back.LoadFromFiles(D(), N(), &error)) << error;
  ASSERT_EQ(back.Entries().size(), 3u);
  EXPECT_EQ(back.Entries()[1].description.size(), 32767u);
  EXPECT_EQ(back.Entries()[2].notes, std::string(70000, 'x'));
  EXPECT_EQ(back.Entries()[2].kind, 3);
  // Short texts keep the plain form: count, then name, description and kind.
  TIdentDescripts one;
  one.Entries().push_back({"Ab", "c", "", 1});
  // The ten bytes are the count 1, length 2 and "Ab", length 1 and "c", and the kind 1, with the
  // low byte first. The length is passed to the string because the literal holds zero bytes, and
  // the literal is split because the hex escape would otherwise swallow the letters after it.
  EXPECT_EQ(one.DescriptionsImage(), std::string("\x01\x00\x02\x00" "Ab\x01\x00" "c\x01", 10));
}

TEST_F(IdentStore, ANotesPairWithoutAnEntryIsSkippedAndADamagedFileChangesNothing) {
  TIdentDescripts store;
  store.Entries().push_back({"Alpha", "", "", 0});
  store.Entries().push_back({"Gamma", "", "", 0});
  TIdentDescripts notes;
  // Notes find their entry by name without regard to case, not by position. Beta has no entry, so
  // its text is dropped, and Gamma must still get the third text, not the second.
  notes.Entries().push_back({"alpha", "", "first", 0});
  notes.Entries().push_back({"Beta", "", "lost", 0});
  notes.Entries().push_back({"GAMMA", "", "third", 0});
  TIdentDescripts read;
  ASSERT_TRUE(read.ParseImages(store.DescriptionsImage(), notes.NotesImage(), nullptr));
  EXPECT_EQ(read.Entries()[0].notes, "first");
  EXPECT_EQ(read.Entries()[1].notes, "third");
  std::string damaged = store.DescriptionsImage();
  // The last three bytes are the description length and the kind of Gamma, so the image now breaks
  // off right after a name.
  damaged.resize(damaged.size() - 3);
  std::string error;
  EXPECT_FALSE(read.ParseImages(damaged, notes.NotesImage(), &error));
  EXPECT_EQ(error, "The file IdentDescripts.dat is damaged");
  // A failed parse must leave the entries read before as they were, so the earlier notes are still
  // here.
  EXPECT_EQ(read.Entries()[1].notes, "third");
  // After a count of 1 comes the length 0x9000, which is negative as a signed 16-bit number but
  // not the -1 that announces a long text, and so it is refused.
  EXPECT_FALSE(read.ParseImages(std::string("\x01\x00\x00\x90", 4), notes.NotesImage(), nullptr));
  // A name written twice is one entry, which keeps its notes.
  TIdentDescripts twice;
  twice.Entries() = {{"Alpha", "one", "", 0}, {"ALPHA", "two", "", 0}};
  ASSERT_TRUE(read.ParseImages(twice.DescriptionsImage(), notes.NotesImage(), nullptr));
  ASSERT_EQ(read.Entries().size(), 1u);
  // Of two entries whose names differ only in case, the first one wins with its description.
  EXPECT_EQ(read.Entries()[0].description, "one");
  EXPECT_EQ(read.Entries()[0].notes, "first");
}

// No store yet loads nothing; descriptions that can't be read beside missing notes are no empty
// store (a write would replace them).
TEST_F(IdentStore, NoFilesLoadNothingAndFirstUseAddsAnEntry) {
  TIdentDescripts store;
  EXPECT_TRUE(store.LoadFromFiles(D(), N()));
  EXPECT_TRUE(store.Entries().empty());
  // One byte is too short even for the 16-bit count. The unnamed stream closes at the end of the
  // statement, so the byte is on disk before the load.
  std::ofstream(D()) << "x";
  std::string error;
  EXPECT_FALSE(TIdentDescripts().LoadFromFiles(D(), N(), &error));
  EXPECT_NE(error.find("IdentDescripts.dat is damaged"), std::string::npos) << error;
  // The first call adds the entry and returns its index; the second finds it again under another
  // spelling. FindIndex only looks and gives -1 for an unknown name.
  EXPECT_EQ(store.FindOrAdd("WaitTicks", 0), 0);
  EXPECT_EQ(store.FindOrAdd("waitticks", 1), 0);
  EXPECT_EQ(store.FindIndex("Other"), -1);
}

TEST(IdentUsage, EachKindHasItsUsageLine) {
  TIdentKind kind{};
  const std::vector<std::string> constants = IdentNames(TIdentKind::kConstant);
  // Stops the test here when the list is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(constants.empty());
  ASSERT_TRUE(FindIdentKind(constants.front(), kind));
  EXPECT_EQ(kind, TIdentKind::kConstant);
  EXPECT_EQ(IdentUsageLine(TIdentKind::kConstant, constants.front()).rfind("Usage: " + constants.front() + " = ", 0), 0u);
  const std::vector<std::string> events = IdentNames(TIdentKind::kEvent);
  // The events are a fixed set and must match exactly, while the functions below only have a lower
  // bound and may grow.
  EXPECT_EQ(events.size(), 62u);
  EXPECT_NE(IdentUsageLine(TIdentKind::kEvent, events.front()).find(") Do"), std::string::npos);
  const std::string var = IdentUsageLine(TIdentKind::kVariable, IdentNames(TIdentKind::kVariable).front());
  EXPECT_TRUE(var.find(" (Read Only)") != std::string::npos || var.find(" (Read/Write)") != std::string::npos) << var;
  const std::vector<std::string> functions = IdentNames(TIdentKind::kFunction);
  EXPECT_GE(functions.size(), 539u);
  const std::string call = IdentUsageLine(TIdentKind::kFunction, functions.front());
  EXPECT_EQ(call.back(), ')') << call;
  EXPECT_EQ(IdentUsageLine(TIdentKind::kFunction, "NoSuchThing"), "Usage: ERROR NoSuchThing Not Found!!!");
  EXPECT_FALSE(FindIdentKind("NoSuchThing", kind));
}

}  // namespace
}  // namespace zk::ed
