// The sample films made by the sample-data tools, through the game archives and FFmpeg: the .klx
// film with its captions, the ASCII film with its font, the sequence script, and the intro chain
// on the sample folder (the first film decoded by FFmpeg, the one the sample lacks skipped), with
// the intro's sounds in the sound archive.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/media/MFilmPlayers.h"
#include "engine/media/MKelXSeq.h"
#include "engine/media/MUniVideo.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"

#ifdef ZK_SAMPLE_GAME
namespace zk {
namespace {

class SampleFilmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldGame_ = fs::GameFolder();
    fs::SetGameFolder(std::string(ZK_SAMPLE_GAME) + "/");
    GameArchive = std::make_unique<TPak>("GamePak", "", "Data1");
  }
  void TearDown() override {
    GameArchive.reset();
    fs::SetGameFolder(oldGame_);
  }
  std::string oldGame_;
};

TEST_F(SampleFilmsTest, TheSampleFilmsLoadWithTheirCaptionsAndFont) {
  TUniVideo klx;
  klx.Open("videos\\sample.klx");
  ASSERT_TRUE(klx.IsLoaded()) << klx.Error();
  EXPECT_EQ(klx.FrameCount(), 50);
  EXPECT_EQ(klx.Captions->Captions.size(), 2u);
  EXPECT_EQ(klx.Captions->FindCaption(30), 1);
  TUniVideo frm;
  frm.Open("videos\\rusintro.frm");
  ASSERT_TRUE(frm.IsLoaded()) << frm.Error();
  TLayer* screen = NewLayer(640, 480);
  ClearLayer(screen, 1);
  frm.DrawFrame(frm.FrameCount() - 1, screen);
  // The typed text's first letter ("I") is lit somewhere in its cell, row 10, column 2.
  bool lit = false;
  for (int y = 150; y < 165; ++y)
    for (int x = 16; x < 24; ++x) lit = lit || LayerGetPixel(screen, x, y) != 0;
  EXPECT_TRUE(lit);
  FreeLayer(screen);
}

TEST_F(SampleFilmsTest, TheSequenceScriptPlaysBothFilmsAndSetsItsResult) {
  TTestClock clock(100);
  SetClock(&clock);
  TKelXSeq s;
  s.LoadScript("videos\\sample.seq");
  ASSERT_EQ(s.Lines.size(), 8u);
  for (int i = 0; i < 200 && !s.Ended; ++i) {
    s.Step();
    clock.Advance(100);
  }
  SetClock(nullptr);
  EXPECT_TRUE(s.Ended);
  EXPECT_TRUE(s.Errors.empty()) << s.Errors[0];
  EXPECT_EQ(SequenceResult, 1);
}

TEST_F(SampleFilmsTest, FFmpegDecodesTheIntroFilmAndTheChainSkipsTheMissingOnes) {
  auto d = NewFFmpegFilmDecoder();
  int32_t w = 0, h = 0;
  d->Init(fs::NativePath("data4.zkp"), w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  EXPECT_EQ(std::lround(d->FrameRate()), 25);
  EXPECT_EQ(d->FrameCount(), 50);
  std::vector<uint16_t> pixels(size_t(w) * h);
  ASSERT_TRUE(d->GetVideoFrame(w, h, pixels.data(), w * 2, kFilmPixels565));
  int frames = 1;
  while (d->NextFrame()) ++frames;
  EXPECT_EQ(frames, 50);
  // A damaged file opens as 0 x 0.
  d->Init(fs::NativePath("zerk.ini"), w, h);
  EXPECT_EQ(w, 0);

  std::vector<std::string> sounds;
  TFilmSound quiet{[&sounds](const std::string& name, bool) {
                     sounds.push_back(name);
                     return 0;
                   },
                   [](int32_t) { return false; }, [](int32_t) {}, [](int32_t) {}};
  TAviPlayer player(quiet);
  TIntroChain chain(player);
  chain.Start("data4.zkp", false);
  TTestClock clock(100);
  SetClock(&clock);
  TLayer* screen = NewLayer(640, 480);
  for (int i = 0; i < 2000 && chain.Tick(); ++i) {
    player.Paint(screen);
    clock.Advance(40);
  }
  FreeLayer(screen);
  SetClock(nullptr);
  EXPECT_TRUE(chain.Ended);
  EXPECT_EQ(chain.Played, (std::vector<std::string>{"data4.zkp", "Data4c.zkp"}));
  ASSERT_EQ(chain.Log.size(), 1u);
  EXPECT_NE(chain.Log[0].find("Data4b.zkp"), std::string::npos) << chain.Log[0];
  // Each film's sound is in the sound archive.
  ASSERT_EQ(sounds, (std::vector<std::string>{"data4.WAV", "hudba\\ArPruD.wav"}));
  TPak soundArchive("SoundPak", "", "Data2");
  for (const std::string& name : sounds) EXPECT_TRUE(soundArchive.Vfs().FileExists(name)) << name;
}

}  // namespace
}  // namespace zk
#endif
