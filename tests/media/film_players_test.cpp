// The players of decoded films on a decoder of the test: the AVI control's timing, pause, end and
// sound track; the intro player's sound name, placing and end; the intro chain's order and skips.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/graphics/MainWindow.h"
#include "engine/media/MFilmPlayers.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"

namespace zk {
namespace {

// Frames numbered from 1 (every pixel of frame i is i + 1), at a fixed rate.
class TFakeDecoder : public TFilmDecoder {
 public:
  TFakeDecoder(int frames, double rate, int w, int h) : frames_(frames), rate_(rate), w_(w), h_(h) {}
  // A missing file leaves both sizes at 0, which is how a player learns of the failure, since Init
  // returns nothing. A successful opening also rewinds index_, so a decoder opened again starts at
  // its first frame.
  void Init(const std::string& path, int32_t& width, int32_t& height) override {
    width = height = 0;
    if (!fs::FileExists(path)) return;
    width = w_, height = h_, index_ = 0;
  }
  void Done() override { ++done; }
  bool Ready() override { return true; }
  bool GetVideoFrame(int32_t width, int32_t height, uint16_t* pixels, int32_t pitch, int32_t) override {
    // The pitch counts bytes and a pixel takes two, hence the halved step from row to row.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[y * pitch / 2 + x] = uint16_t(index_ + 1);
    return true;
  }
  // With 2 frames the first call moves to index 1 and answers true; the second moves to 2 and
  // answers false.
  bool NextFrame() override { return ++index_ < frames_; }
  double FrameRate() const override { return rate_; }
  int64_t FrameCount() const override { return frames_; }
  // Static because the players get their decoders from the factory and the tests keep no pointer
  // to them; SetUp sets it back to 0.
  static inline int done = 0;

 private:
  int frames_;
  double rate_;
  int w_, h_, index_ = 0;
};

class FilmPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::MakeTempFolder("film_players");
    if (folder_.back() != '/') folder_ += '/';
    oldGame_ = fs::GameFolder();
    fs::SetGameFolder(folder_);
    SetClock(&clock_);
    // One millisecond of the test clock makes 1,000,000 counts, so this counter moves only when a
    // test advances the clock.
    DisplayClock.counter = [this] { return int64_t(clock_.NowMs()) * 1000000; };
    // The lambda reads frames_ when it is called, so a test may still change the length before it
    // opens a film.
    FilmDecoderFactory() = [this] { return std::make_unique<TFakeDecoder>(frames_, 15, 32, 24); };
    TFakeDecoder::done = 0;
  }
  // The factory and the counter hold lambdas over this fixture, and the clock is its member, so
  // the globals must let go of all three before the fixture is destroyed.
  void TearDown() override {
    FilmDecoderFactory() = NewFFmpegFilmDecoder;
    DisplayClock.counter = nullptr;
    SetClock(nullptr);
    fs::SetGameFolder(oldGame_);
    fs::RemoveTree(folder_);
  }
  void Touch(const std::string& name) { std::ofstream(folder_ + name) << "x"; }
  // A handle is the count of sounds played so far: the first sound gets 1, which lets stopped_ be
  // matched with played_.
  TFilmSound Sound() {
    return {[this](const std::string& n, bool) {
              played_.push_back(n);
              return int32_t(played_.size());
            },
            [](int32_t) { return true; }, [this](int32_t h) { stopped_.push_back(h); },
            [this](int32_t h) { paused_.push_back(h); }};
  }
  std::string folder_, oldGame_;
  TTestClock clock_{5000};
  // At 15 frames a second, 60 frames last exactly 4 seconds.
  int frames_ = 60;
  std::vector<std::string> played_;
  std::vector<int32_t> stopped_, paused_;
};

TEST_F(FilmPlayerTest, AviShowsFrame30AfterTwoSecondsAndPausesWithoutCounting) {
  Touch("film.avi");
  Touch("film.wav");
  TAVIControl avi(Sound());
  int ended = 0;
  avi.Play(folder_ + "film", true, false, [&] { ++ended; });
  ASSERT_TRUE(avi.IsOpen());
  EXPECT_EQ(played_, (std::vector<std::string>{folder_ + "film.wav"}));
  // 2000 ms at 15 frames a second is frame 30, whose pixels hold 31.
  clock_.Advance(2000);
  avi.Tick();
  EXPECT_EQ(avi.FrameNumber, 30);
  EXPECT_EQ(LayerGetPixel(avi.FrameLayer, 5, 5), 31);
  avi.TogglePause(false);
  EXPECT_TRUE(avi.Paused);
  // Were paused time counted, 5000 ms would add 75 frames and carry the film past its end.
  clock_.Advance(5000);
  avi.Tick();
  avi.TogglePause(false);
  avi.Tick();
  EXPECT_FALSE(avi.Paused);
  EXPECT_EQ(avi.FrameNumber, 30);
  EXPECT_EQ(paused_.size(), 2u);
  clock_.Advance(2000);  // frame 60 is past the end
  avi.Tick();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(avi.Stopped);
  EXPECT_EQ(stopped_, (std::vector<int32_t>{1}));
}

TEST_F(FilmPlayerTest, AviEndsAtOnceWhenMissingAndFinishesOnce) {
  TAVIControl avi(Sound());
  int ended = 0;
  // The end callback has already run when Play returns, so a caller must be ready for it inside
  // the call.
  avi.Play(folder_ + "missing.avi", true, false, [&] { ++ended; });
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(avi.IsOpen());
  avi.Finish();  // closed: nothing, no second call
  EXPECT_EQ(ended, 1);

  Touch("x.avi");
  avi.Play(folder_ + "x.avi", true, true, [&] { ++ended; });
  EXPECT_TRUE(played_.empty());  // no "x.avi.wav"
  // 4000 ms is frame 60, the first one past the end. A looping film reports each such end through
  // the callback but stays open.
  clock_.Advance(4000);
  avi.Tick();  // looping: restarts at frame 0
  EXPECT_EQ(ended, 2);
  EXPECT_FALSE(avi.Stopped);
  EXPECT_EQ(avi.Elapsed, 0);
  avi.Finish();
  EXPECT_EQ(ended, 3);
  avi.Finish();
  EXPECT_EQ(ended, 3);
}

TEST_F(FilmPlayerTest, IntroSoundNames) {
  // Only this exact spelling, with its capital D, gets the music track; otherwise the folder and
  // extension are dropped and ".WAV" is added.
  EXPECT_EQ(IntroSoundName("Data4c.zkp", "/g/Data4c.zkp"), "hudba\\ArPruD.wav");
  EXPECT_EQ(IntroSoundName("data4.zkp", "/g/data4.zkp"), "data4.WAV");
  EXPECT_EQ(IntroSoundName("data4c.zkp", "/g/data4c.zkp"), "data4c.WAV");
  EXPECT_EQ(IntroSoundName("/abs/film.bin", "/abs/film.bin"), "film.WAV");
}

TEST_F(FilmPlayerTest, IntroPlayerPlacesFramesStartsItsSoundAtTheFirstPaintAndStopsAtTheEnd) {
  Touch("f.zkp");
  frames_ = 2;
  TAviPlayer p(Sound());
  p.Open("f.zkp", true);
  ASSERT_TRUE(p.Visible);
  EXPECT_TRUE(played_.empty());
  TLayer* screen = NewLayer(64, 100);
  p.Paint(screen);
  EXPECT_EQ(played_, (std::vector<std::string>{"f.WAV"}));
  EXPECT_EQ(LayerGetPixel(screen, 16, 38), 1);  // centred: (64 - 32) / 2, (100 - 24) / 2
  EXPECT_EQ(LayerGetPixel(screen, 15, 38), 0);
  p.Paint(screen);  // the last frame is shown, then the player stops and hides
  EXPECT_EQ(LayerGetPixel(screen, 16, 38), 2);
  EXPECT_FALSE(p.Visible);
  // Reaching the end has already released the decoder, so the Stop below must not release it a
  // second time.
  EXPECT_EQ(TFakeDecoder::done, 1);
  p.Stop();
  EXPECT_EQ(TFakeDecoder::done, 1);
  p.Open("f.zkp", false);
  p.Paint(screen);
  EXPECT_EQ(LayerGetPixel(screen, 63, 99), 1);  // stretched over the screen
  EXPECT_EQ(LayerGetPixel(screen, 1, 50), 0);   // the black strip at the left
  FreeLayer(screen);
}

TEST_F(FilmPlayerTest, IntroChainOrderAndSkips) {
  Touch("data4.zkp");
  Touch("Data4b.zkp");
  struct {
    bool modVideo;
    std::vector<std::string> played;
  } cases[] = {{false, {"data4.zkp", "Data4b.zkp"}}, {true, {"data4.zkp"}}};
  for (const auto& c : cases) {
    TAviPlayer p(Sound());
    TIntroChain chain(p);
    chain.Start("data4.zkp", c.modVideo);
    int ticks = 0;
    // The limit of 20 turns a chain that never ends into a failed check instead of a hung test.
    while (chain.Tick() && ticks < 20) {
      ++ticks;
      chain.Skip();  // a key or a click ends each film
    }
    EXPECT_TRUE(chain.Ended);
    EXPECT_EQ(chain.Played, c.played);
    ASSERT_EQ(chain.Log.size(), 1u);
    // Data4c.zkp was never created, so in both cases the chain logs it and goes on. With a mod's
    // video Data4b.zkp is left out although it exists.
    EXPECT_NE(chain.Log[0].find("Data4c.zkp"), std::string::npos);
    EXPECT_LT(ticks, 6);
  }
}

TEST_F(FilmPlayerTest, SoundOffNeverHangsAFilm) {
  Touch("s.zkp");
  frames_ = 3;
  TAviPlayer p;  // the game's sound system, not started
  p.Open("s.zkp", false);
  TLayer* screen = NewLayer(32, 24);
  // Three frames need three paints; the limit of 10 keeps a film that waits for its sound from
  // looping forever.
  for (int i = 0; i < 10 && p.Visible; ++i) p.Paint(screen);
  EXPECT_FALSE(p.Visible);
  Touch("t.avi");
  Touch("t.wav");
  TAVIControl avi;
  int ended = 0;
  avi.Play(folder_ + "t", true, false, [&] { ++ended; });
  clock_.Advance(10000);
  avi.Tick();
  EXPECT_EQ(ended, 1);
  FreeLayer(screen);
}

}  // namespace
}  // namespace zk
