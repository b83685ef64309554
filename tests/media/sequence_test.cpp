// Captions (their lines, timing and look-up) and sequence scripts: every command on small films
// in a game folder of the test, on a test clock, with a fake sound and with the sound off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/media/MKelXSeq.h"
#include "engine/media/MUniVideo.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "tools/sample-data/film_art/FilmWriter.h"

namespace zk {
namespace {

// A caption line reads "first,end:text", and its end frame is exclusive: "10,50:Hello" covers
// frames 10 to 49. Where two captions overlap the earlier line wins, so frame 49 gives caption 0
// and frame 50, past the first one's end, gives caption 1.
TEST(Captions, LinesAndTiming) {
  TCapVideo c;
  c.LoadLines({u"10,50:Hello", u"40,60:Later", u"no colon here", u"x,5:bad start", u"70 ,80:spaced", u"-5,3:early"});
  ASSERT_EQ(c.Captions.size(), 6u);
  struct {
    int frame, caption;
  } due[] = {{9, -1}, {10, 0}, {49, 0}, {50, 1}, {59, 1}, {60, -1}, {0, 5}, {-5, 5}, {3, -1}, {75, 4}};
  for (const auto& d : due) EXPECT_EQ(c.FindCaption(d.frame), d.caption) << "frame " << d.frame;
  EXPECT_EQ(c.Captions[0].text, u"Hello");
  // A line that can't be parsed still takes its place in the list as "ERROR", so the indexes of
  // the captions after it don't shift.
  EXPECT_EQ(c.Captions[2].text, u"ERROR");
  EXPECT_EQ(c.Captions[3].text, u"ERROR");
  // Only the first colon separates the timing from the text; later ones belong to the caption.
  EXPECT_EQ(ParseCaptionLine(u"1,2:a: b").text, u"a: b");
  std::vector<std::u16string> many(600, u"0,1:x");
  c.LoadLines(many);
  // The list is capped: 600 valid lines leave 500 captions.
  EXPECT_EQ(c.Captions.size(), 500u);
}

TEST(Captions, FileLinesInBothEncodings) {
  const std::vector<uint8_t> ansi = {'1', ',', '2', ':', 0xE9, '\r', '\n', '3', ',', '4', ':', 'b'};
  EXPECT_EQ(CaptionFileLines(ansi), (std::vector<std::u16string>{u"1,2:\u00e9", u"3,4:b"}));
  // The leading FF FE marks 16-bit little-endian text, so the bytes 1B 04 make the one character
  // U+041B. Without the mark each byte is a character. In both forms the last line counts even
  // with no line break after it.
  const std::vector<uint8_t> wide = {0xFF, 0xFE, '1', 0, ':', 0, 0x1B, 0x04, '\r', 0, '\n', 0, 'z', 0};
  EXPECT_EQ(CaptionFileLines(wide), (std::vector<std::u16string>{u"1:\u041b", u"z"}));
}

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldGame_ = fs::GameFolder();
    folder_ = fs::MakeTempFolder("sequence");
    if (folder_.back() != '/') folder_ += '/';
    fs::SetGameFolder(folder_);
    std::filesystem::create_directories(folder_ + "videos");
    // Only frame 0 carries pixels, 32 bytes for the 8 x 4 picture; the other 49 have no data of
    // their own.
    std::vector<film_art::TKlxFrameSpec> frames(50, {1, 0, {}});
    frames[0] = {0, 0, std::vector<uint8_t>(32, 1)};
    Write("videos/fifty.klx", film_art::WriteKlx(8, 4, {}, frames));
    Write("videos/fifty.wri", {'0', ',', '5', ':', 'h', 'i'});
    auto damaged = film_art::WriteKlx(8, 4, {}, frames);
    // Half of the bytes are dropped, which gives a film that is found but fails to load, a
    // different error path from a missing file.
    damaged.resize(damaged.size() / 2);
    Write("videos/damaged.klx", damaged);
    GameArchive = std::make_unique<TPak>("GamePak", folder_, "");
    SetClock(&clock_);
    // The conditions are global, so a key pressed in one test would otherwise still be set in the
    // next.
    for (auto& c : SequenceConditions) c = 0;
  }
  void TearDown() override {
    // The global clock points at a member of this fixture and has to be dropped before the fixture
    // goes. The archive is likewise released before its folder is deleted.
    SetClock(nullptr);
    GameArchive.reset();
    fs::SetGameFolder(oldGame_);
    fs::RemoveTree(folder_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  // A sound that plays for as long as the test says.
  TSequenceSound FakeSound() {
    // Handles count up from 1, and only the newest one can be playing: starting a sound makes the
    // fake report all earlier ones as finished.
    return {[this](const std::string& name) {
              played_.push_back(name);
              return ++lastHandle_;
            },
            [this](int32_t h) { return h == lastHandle_ && soundOn_; }, [this](int32_t h) { stopped_.push_back(h); }};
  }
  std::string oldGame_, folder_;
  TTestClock clock_{1000};
  std::vector<std::string> played_;
  std::vector<int32_t> stopped_;
  int32_t lastHandle_ = 0;
  bool soundOn_ = true;
};

TEST_F(SequenceTest, AFilmOf50FramesPlaysTwoSecondsBeforeTheNextLine) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"play \"videos\\fifty.klx\"", "result 7"});
  s.Step();
  ASSERT_TRUE(s.Playing) << (s.Errors.empty() ? "" : s.Errors[0]);
  // Playing a film that no "load" line named is recorded as an error, yet the film is loaded and
  // plays all the same.
  EXPECT_EQ(s.Errors, (std::vector<std::string>{"C_play_video: playing not loaded Videos\\fifty.klx"}));
  clock_.Advance(1000);
  s.Step();
  EXPECT_EQ(s.Frame, 25);
  // Frames last 40 ms. At 1999 ms the position is 49.975, cut down to frame 49; at 2000 ms the
  // film is over.
  clock_.Advance(999);
  s.Step();
  EXPECT_EQ(s.Frame, 49);
  EXPECT_TRUE(s.Playing);
  clock_.Advance(1);
  s.Step();
  EXPECT_FALSE(s.Playing);
  EXPECT_EQ(s.Frame, 49);
  // The step that ends the film doesn't run the next line, so "result 7" needs one more step.
  EXPECT_EQ(SequenceResult, 0);
  s.Step();
  EXPECT_EQ(SequenceResult, 7);
  EXPECT_TRUE(s.Ended);
}

TEST_F(SequenceTest, CommandsJumpsConditionsAndErrors) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"load videos\\fifty.klx", "load videos\\fifty.klx", "load videos\\missing.klx", "load videos\\damaged.klx",
              "free videos\\other.klx", "jmp nowhere", "wobble x", "if k_enter", "jmp_y yes", "result 1", "end",
              "label yes", "if k_enter", "jmp_n no", "result 2", "end", "label no", "result 3"});
  s.KeyPress(13);  // no line waits: the key only sets the condition
  s.Step();
  // Loading the same film twice keeps one entry and adds no error.
  EXPECT_EQ(s.Videos.size(), 1u);
  ASSERT_EQ(s.Errors.size(), 7u);
  EXPECT_EQ(s.Errors[0], "C_load_video: unable to load videos\\missing.klx");
  // The damaged film accounts for two errors, the failed load and then the reason for it, which is
  // why five bad lines before the unknown word make room for indexes 0 to 6 together with its own
  // two.
  EXPECT_EQ(s.Errors[1], "C_load_video: unable to load Videos\\damaged.klx");
  EXPECT_NE(s.Errors[2].find("\"Videos\\damaged.klx\" is damaged"), std::string::npos) << s.Errors[2];
  EXPECT_EQ(s.Errors[3], "C_free_video: unable to free videos\\other.klx");
  EXPECT_EQ(s.Errors[4], "process next action: missing label nowhere");
  EXPECT_EQ(s.Errors[5], "process next action: unknow actionwobble");
  EXPECT_EQ(s.Errors[6], "process next action: unknow parsed action -1");
  EXPECT_FALSE(s.Ended);  // the unknown word ended the step
  s.Step();
  // Enter was seen once: on to "yes", where the second test reads 0 and goes on to "no".
  EXPECT_EQ(SequenceResult, 3);
  EXPECT_TRUE(s.Ended);
}

TEST_F(SequenceTest, KeysWaitsAndTheEscapeRoute) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"key", "tag key", "tag other", "result 5", "play videos\\fifty.klx", "result 6", "esc_entry", "result 9"});
  s.Step();
  EXPECT_TRUE(s.WaitingForKey);
  // With no key pressed, another step stays on the waiting line.
  s.Step();
  EXPECT_EQ(s.Line, 0);
  s.KeyPress(65);
  s.Step();
  EXPECT_EQ(s.Line, 1);
  s.KeyPress(40);
  EXPECT_EQ(SequenceConditions[kCondDown], 1);
  s.KeyPress(38);  // a new key clears the other key conditions
  EXPECT_EQ(SequenceConditions[kCondDown], 0);
  EXPECT_EQ(SequenceConditions[kCondUp], 1);
  s.Step();
  EXPECT_EQ(SequenceResult, 5);
  EXPECT_TRUE(s.Playing);
  // Escape takes effect inside KeyPress: the film is stopped and let go before the next step,
  // which then goes on from the escape entry.
  s.KeyPress(27);  // through "esc_entry": the line before it runs next
  EXPECT_FALSE(s.Playing);
  EXPECT_EQ(s.Current, nullptr);
  s.Step();
  EXPECT_EQ(SequenceResult, 9);
  EXPECT_TRUE(s.Ended);

  TKelXSeq plain(-1, FakeSound());
  plain.SetLines({"key", "result 1"});
  plain.Step();
  plain.KeyPress(35);  // End without "esc_entry" stops the script
  EXPECT_TRUE(plain.Ended);
  EXPECT_EQ(plain.Line, 0);
}

// Scripts that loop without waiting, or whose escape route leads back into a wait or a film: every
// step ends, and Escape (a second one when the route loops) ends the script.
TEST_F(SequenceTest, LoopsAndEscapeRoutesNeitherCrashNorHang) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int escapes;  // the Escapes that end it
  } cases[] = {
      {"escape entry, then a key wait in a loop", {"esc_entry", "label a", "key", "jmp a"}, 2},
      {"escape entry, then a key", {"esc_entry", "key"}, 2},
      {"escape entry, then a film", {"esc_entry", "play videos\\fifty.klx"}, 2},
      {"escape entry, then a loop", {"esc_entry", "label a", "jmp a"}, 2},
      {"a jump to itself", {"label a", "jmp a"}, 1},
      {"two labels jumping to each other", {"label a", "jmp b", "label b", "jmp a"}, 1},
      {"a loop on a failed test", {"label a", "if k_up", "jmp_n a", "result 1"}, 1},
      {"a film before the escape entry, then a key loop",
       {"play videos\\fifty.klx", "esc_entry", "label a", "key", "jmp a"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKelXSeq s(-1, FakeSound());
    s.SetLines(c.lines);
    for (int escape = 1; escape <= c.escapes; ++escape) {
      // Three steps move the clock 120 ms, far less than the two seconds of the film, so a film
      // case is still playing when Escape comes.
      for (int i = 0; i < 3; ++i) {
        s.Step();
        clock_.Advance(40);
      }
      EXPECT_FALSE(s.Ended);
      s.KeyPress(27);
      s.Step();
      // An escape entry is good for one Escape: the first continues from it and the second ends
      // the script. Scripts without an entry end on the first.
      EXPECT_EQ(s.Ended, escape == c.escapes) << "after Escape " << escape;
    }
  }
}

TEST_F(SequenceTest, ALineTooLongIsAnErrorNamingTheFileAndLine) {
  const std::string script = "result 3\r\n" + std::string(1 << 20, 'x') + "\r\njmp " + std::string(300, 'y') +
                             "\r\nlabel " + std::string(255 - 6, 'z') + "\r\nresult 4\r\n";
  Write("videos/big.seq", std::vector<uint8_t>(script.begin(), script.end()));
  TKelXSeq s(-1, FakeSound());
  s.LoadScript("videos\\big.seq");
  // Rejected lines keep their places, so line numbers stay true, but they don't run: neither an
  // unknown word nor a missing label is reported for them.
  ASSERT_EQ(s.Lines.size(), 5u);
  s.Step();
  EXPECT_TRUE(s.Ended);
  EXPECT_EQ(SequenceResult, 4);
  EXPECT_EQ(s.Errors, (std::vector<std::string>{"videos\\big.seq: a line is longer than 255 characters (at line 2)",
                                                "videos\\big.seq: a line is longer than 255 characters (at line 3)"}));
}

TEST_F(SequenceTest, AScriptFailingOnEveryStepKeepsAFewErrors) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"label a", "jmp nowhere", "free x", "nop", "jmp a"});
  // Each round of the loop fails twice, at the jump and at "free", so 500 steps would pile up
  // errors without the cap. Reaching it doesn't stop the script.
  for (int i = 0; i < 500; ++i) s.Step();
  EXPECT_FALSE(s.Ended);
  EXPECT_EQ(s.Errors.size(), kMaxSequenceErrors);
}

TEST_F(SequenceTest, SoundsAndTheirWaits) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"sound a.wav", "sound b.wav", "s_wait", "bgsound loop.wav", "nop", "nop", "result 4"});
  s.Step();
  EXPECT_EQ(played_, (std::vector<std::string>{"a.wav"}));  // "b" waits for nothing: "a" still plays
  s.Step();
  // The script is held on "s_wait", index 2, until the fake says that "a.wav" is over.
  EXPECT_EQ(s.Line, 2);
  soundOn_ = false;
  s.Step();
  EXPECT_EQ(played_, (std::vector<std::string>{"a.wav", "loop.wav"}));
  soundOn_ = false;  // the background sound has stopped: it starts again
  s.Step();
  // The restart happens while the script is stepping through its "nop" lines, so the background
  // sound is checked on later steps, not just on its own line.
  EXPECT_EQ(played_.back(), "loop.wav");
  EXPECT_EQ(played_.size(), 3u);
  s.Stop();
  EXPECT_FALSE(stopped_.empty());
}

TEST_F(SequenceTest, SoundOffNeverHangsAWait) {
  TKelXSeq s;  // the game's sound system, not started
  s.SetLines({"sound missing.wav", "s_wait", "bgsound other.wav", "result 2"});
  s.Step();
  // A sound that never started counts as finished, so the wait is passed within the first step.
  EXPECT_EQ(SequenceResult, 2);
  s.Step();
  EXPECT_TRUE(s.Ended);
}

TEST_F(SequenceTest, AScriptOfLoadsEndsInOneStep) {
  TKelXSeq s(-1, FakeSound());
  s.SetLines({"load videos\\fifty.klx", "load videos\\fifty.klx"});
  s.Step();
  EXPECT_TRUE(s.Ended);
  EXPECT_TRUE(s.Errors.empty());
}

TEST_F(SequenceTest, UniversalVideoFindsItsCaptionsAndDrawsThemOnlyWhenAsked) {
  TUniVideo v;
  v.Open("videos\\fifty.klx");
  ASSERT_TRUE(v.IsLoaded());
  EXPECT_EQ(v.Kind, kUniKlx);
  EXPECT_EQ(v.FrameCount(), 50);
  ASSERT_TRUE(v.Captions->Loaded);
  // The captions come from the .wri file of the same name, whose "0,5:hi" covers frames 0 to 4.
  EXPECT_EQ(v.Captions->FindCaption(4), 0);
  TLayer* target = NewLayer(8, 4);
  v.ShowCaptions = false;
  v.DrawFrame(2, target);
  // Frame 2 has a caption, but with captions switched off drawing doesn't even select it.
  EXPECT_EQ(v.Captions->Current, -1);
  TUniVideo none;
  none.Open("videos\\fifty.avi");
  EXPECT_FALSE(none.IsLoaded());
  EXPECT_EQ(none.FrameCount(), 0);
  FreeLayer(target);
}

}  // namespace
}  // namespace zk
