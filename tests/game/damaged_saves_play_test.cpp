// The saved-game browser over a folder with damaged saves, opened with F3 while a skirmish runs:
// every damaged save is listed as damaged, is not loaded, and the game goes on.
#include "tests/common/PlayFolderTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zk {
namespace {

namespace sfs = std::filesystem;
using test::ReadText;

class DamagedSavesPlay : public test::TPlayFolderTest {
 protected:
  DamagedSavesPlay() : TPlayFolderTest("zk_damaged_saves_") {}
  sfs::path Saves() const { return game_ / "UserProfiles" / "normal" / "Player" / "GameSaves"; }
};

void PutBytes(const sfs::path& path, const std::vector<uint8_t>& bytes) {
  sfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A TGA header of the given size and depth, without its pixels.
std::vector<uint8_t> TgaHeader(int w, int h, int bits) {
  std::vector<uint8_t> b(18, 0);
  b[2] = 2;
  b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8), b[16] = uint8_t(bits);
  return b;
}

TEST_F(DamagedSavesPlay, TheBrowserListsDamagedSavesAndTheGameGoesOn) {
  std::vector<uint8_t> noise(300);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37 + 11);
  PutBytes(Saves() / "Noise.zkp", noise);
  PutBytes(Saves() / "Empty.zkp", {});
  PutBytes(Saves() / "NoSize" / "preview.tga", TgaHeader(0, 0, 16));
  PutBytes(Saves() / "Short" / "preview.tga", TgaHeader(64, 48, 16));
  // A FIFO with no writer, as a save archive and as a save folder's description: opening either
  // for reading must not wait for a writer.
  ASSERT_EQ(::mkfifo((Saves() / "Pipe.zkp").c_str(), 0644), 0);
  sfs::create_directories(Saves() / "PipeFolder");
  ASSERT_EQ(::mkfifo((Saves() / "PipeFolder" / "description.txt").c_str(), 0644), 0);
  std::ostringstream s;
  // A skirmish, then F3 over it: every row is selected in turn, Enter tried on the last one.
  s << "click 388 505\nwait 100\nclick 316 445\nwait 2000\nkey f3\nwait 300\ntree " << Out("browser.txt") << "\n"
    << "key down\nwait 50\nkey down\nwait 50\nkey down\nwait 50\nkey down\nwait 50\nkey down\nwait 50\nkey down\nwait 50\nkey enter\nwait 200\n"
    << "tree " << Out("after_enter.txt") << "\nkey escape\nwait 200\ntree " << Out("game.txt") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600", code);
  EXPECT_EQ(code, 0) << out;
  const std::string browser = ReadText(Out("browser.txt"));
  EXPECT_NE(browser.find("LoadForm [TLoadForm]"), std::string::npos) << browser;
  for (const char* name : {"Noise", "Empty", "NoSize", "Short", "Pipe", "PipeFolder"})
    EXPECT_NE(browser.find(std::string(name) + "  (damaged)"), std::string::npos) << name << "\n" << browser;
  // Enter on a damaged save loads nothing: the browser stays open.
  const std::string afterEnter = ReadText(Out("after_enter.txt"));
  EXPECT_NE(afterEnter.find("LoadForm [TLoadForm] (124,42,552,384) visible"), std::string::npos) << afterEnter;
  const std::string game = ReadText(Out("game.txt"));
  EXPECT_NE(game.find("LoadForm [TLoadForm] (124,42,552,384) hidden"), std::string::npos) << game;
  EXPECT_NE(game.find("GameScreen [TGameScreen]"), std::string::npos) << game;
  EXPECT_EQ(out.find("Error Report"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk
