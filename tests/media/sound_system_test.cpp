// The mixer and its voices, the null device, and the sound object's channels: whole and streamed
// buffers, loops by cue points, fades, positions and the silent placeholders.
#include "engine/media/MSoundSystem.h"
#include "platform/audio/Audio.h"
#include "platform/clock/Clock.h"
#include "tools/sample-data/sound_art/WaveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zk {
namespace {

using sound_art::MakeWaveFile;
using sound_art::PcmBytes;

struct ClockFixture : ::testing::Test {
  TTestClock clock{1000};
  void SetUp() override { SetClock(&clock); }
  void TearDown() override { SetClock(nullptr); }
};

TEST(AudioGain, CentibelsAndPan) {
  struct Case {
    int32_t cB;
    double gain;
  } cases[] = {{0, 1.0}, {-2000, 0.1}, {-600, 0.501187}, {-4000, 0.01}, {-10000, 0.0}, {-12000, 0.0}, {300, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(audio::GainOfCentibels(c.cB), c.gain, 1e-6) << c.cB;
  double l = 0, r = 0;
  audio::PanGains(600, l, r);
  EXPECT_NEAR(l, 0.501187, 1e-6);
  EXPECT_EQ(r, 1.0);
  audio::PanGains(-2000, l, r);
  EXPECT_EQ(l, 1.0);
  EXPECT_NEAR(r, 0.1, 1e-9);
}

TEST_F(ClockFixture, NullDeviceRecordsTheMixedSamples) {
  audio::TNullAudioDevice dev;
  // A stereo voice at the output rate: 441 frames of a ramp, played once.
  std::vector<int16_t> samples;
  for (int i = 0; i < 441; ++i) {
    samples.push_back(static_cast<int16_t>(i * 50));
    samples.push_back(static_cast<int16_t>(-i * 50));
  }
  const std::vector<uint8_t> bytes = PcmBytes(samples);
  auto v = dev.Mixer().CreateVoice({44100, 2, 16}, static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), v->Lock(0, static_cast<uint32_t>(bytes.size())));
  v->Unlock();
  v->SetVolume(-600);
  v->SetPan(600);  // the left side 6 dB lower still
  v->Play(false);
  clock.Advance(20);  // 882 frames: the sound and then silence
  dev.Pump();
  ASSERT_EQ(dev.Recorded().size(), 882u * 2);
  const int32_t left = static_cast<int32_t>(std::lround(std::pow(10.0, -0.6) * 65536));
  const int32_t right = static_cast<int32_t>(std::lround(std::pow(10.0, -0.3) * 65536));
  for (size_t i = 0; i < 441; ++i) {
    ASSERT_EQ(dev.Recorded()[2 * i], static_cast<int16_t>((int64_t{samples[2 * i]} * left) >> 16)) << i;
    ASSERT_EQ(dev.Recorded()[2 * i + 1], static_cast<int16_t>((int64_t{samples[2 * i + 1]} * right) >> 16)) << i;
  }
  for (size_t i = 882; i < 1764; ++i) ASSERT_EQ(dev.Recorded()[i], 0);
  EXPECT_FALSE(v->Playing());
}

TEST_F(ClockFixture, MixerClipsResamplesAndLoops) {
  audio::TNullAudioDevice dev;
  // Two loud mono 8-bit voices at half the rate: each frame is heard, and between two frames the
  // point half-way; the sum clipped.
  const std::vector<uint8_t> loud = {255, 0};
  std::vector<std::shared_ptr<audio::TVoice>> voices;
  for (int n = 0; n < 2; ++n) {
    auto v = dev.Mixer().CreateVoice({22050, 1, 8}, 2);
    std::copy(loud.begin(), loud.end(), v->Lock(0, 2));
    v->Unlock();
    v->Play(true);
    voices.push_back(v);
  }
  clock.Advance(1);  // 44 frames
  dev.Pump();
  const auto& out = dev.Recorded();
  ASSERT_EQ(out.size(), 88u);
  const int16_t expected[] = {32767, -256, -32768, -256};
  for (size_t f = 0; f < 44; ++f) {
    EXPECT_EQ(out[2 * f], expected[f % 4]) << f;
    EXPECT_EQ(out[2 * f + 1], out[2 * f]);
  }
  EXPECT_TRUE(voices[0]->Playing());
}

// The strength of one frequency in a stretch of the left channel (a single-bin Fourier sum).
double Strength(const std::vector<int16_t>& stereo, double frequency) {
  double re = 0, im = 0;
  const size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * frequency * double(i) / audio::kOutputRate;
    re += stereo[2 * i] * std::cos(a);
    im += stereo[2 * i] * std::sin(a);
  }
  return std::sqrt(re * re + im * im) / double(n);
}

// A sine of a voice at a lower rate keeps its mirror images (the rate less and plus the tone) at
// least 35 dB below the tone itself, where taking the nearest frame left them 20 to 27 dB below.
TEST_F(ClockFixture, ALowerRateVoiceIsResampledWithoutStrongImages) {
  for (uint32_t rate : {22050u, 11025u}) {
    SCOPED_TRACE(rate);
    audio::TNullAudioDevice dev;
    const double tone = 1000;
    std::vector<uint8_t> bytes(rate * 2);
    for (uint32_t i = 0; i < rate; ++i) {
      const auto v = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * tone * i / rate)));
      bytes[2 * i] = uint8_t(v & 0xFF);
      bytes[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
    }
    auto v = dev.Mixer().CreateVoice({rate, 1, 16}, uint32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), v->Lock(0, uint32_t(bytes.size())));
    v->Unlock();
    v->Play(true);
    clock.Advance(1000);
    dev.Pump();
    const double main = Strength(dev.Recorded(), tone);
    EXPECT_NEAR(main, 6000, 300);
    for (double image : {rate - tone, rate + tone})
      EXPECT_LT(20 * std::log10(Strength(dev.Recorded(), image) / main), -35) << image;
  }
}

TEST(ChannelGain, DistanceAndPan) {
  struct Case {
    int32_t x, y, lx, ly, volume, fade;
    bool positional;
    int32_t wantVolume, wantPan;
  } cases[] = {
      {10, 0, 0, 0, 0, 0, true, -200, 500},        {20, 0, 0, 0, 0, 0, true, -400, 800},
      {-10, 0, 0, 0, 0, 0, true, -200, -500},      {-30, 0, 0, 0, -500, 0, true, -1100, -800},
      {3, 4, 0, 0, -100, -1000, true, -1200, 150}, {5, 5, kNoListener, 0, 0, 0, true, -10000, 0},
      {500, 0, 0, 0, 0, 0, false, 0, 0},           {600, 0, 0, 0, -500, -6000, true, -10000, 800},
  };
  for (const auto& c : cases) {
    const TChannelGain g = ChannelGain(c.positional, c.x, c.y, c.lx, c.ly, c.volume, c.fade);
    EXPECT_EQ(g.volume, c.wantVolume) << c.x << "," << c.y;
    EXPECT_EQ(g.pan, c.wantPan) << c.x << "," << c.y;
  }
}

// The sound object on a null device, its passes run by the test.
struct SoundFixture : ClockFixture {
  std::map<std::string, std::vector<uint8_t>> files;
  TSoundSystem s;
  audio::TNullAudioDevice* dev = nullptr;

  void SetUp() override {
    ClockFixture::SetUp();
    auto d = std::make_unique<audio::TNullAudioDevice>();
    dev = d.get();
    s.Init(std::move(d));
    s.SetManualPasses(true);
    s.SetEnabled(true);
    s.opener = [this](const std::string& name, bool loops) -> std::unique_ptr<TWavFile> {
      const auto it = files.find(name);
      if (it == files.end()) return nullptr;
      return OpenWav(it->second, name, false, loops);
    };
  }
  void Pass(uint32_t ms = 100) {
    clock.Advance(ms);
    s.RunPass();
  }
  const TKanal* Channel(int32_t handle) {
    for (const auto& k : s.Channels())
      if (k->handle == handle) return k.get();
    return nullptr;
  }
  // Mono 16-bit sound at 44.1 kHz of `bytes` bytes whose samples count up from 1.
  void AddSound(const std::string& name, uint32_t bytes, const std::vector<uint32_t>& cues = {}) {
    std::vector<int16_t> samples(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1 + i % 30000);
    std::vector<uint8_t> pcm = PcmBytes(samples);
    pcm.resize(bytes, 0);
    files[name] = MakeWaveFile(44100, 1, 16, pcm, cues);
  }
};

TEST_F(SoundFixture, HandlesPositionsAndPending) {
  AddSound("a.wav", 1000);
  EXPECT_EQ(s.PlayAt("a.wav", 1001, 0, false, 0, false), -1);
  EXPECT_EQ(s.PlayAt("a.wav", 0, -1001, false, 0, false), -1);
  const int32_t h1 = s.PlayAt("a.wav", 1000, -1000, false, 0, false);
  const int32_t silent = s.AddSilentSound(50);
  const int32_t h2 = s.PlaySound("missing.wav", false, 0, false);
  EXPECT_EQ(silent, h1 + 1);
  EXPECT_EQ(h2, h1 + 2);
  // Pending before the pass has opened them; the missing one stops counting once it was tried.
  EXPECT_TRUE(s.IsPlaying(h1));
  EXPECT_TRUE(s.IsPlaying(h2));
  s.RunPass();
  EXPECT_TRUE(s.IsPlaying(h1));
  EXPECT_FALSE(s.IsPlaying(h2));
  EXPECT_TRUE(s.IsPlaying(silent));
  clock.Advance(50);
  EXPECT_TRUE(s.IsPlaying(silent));
  clock.Advance(1);
  EXPECT_FALSE(s.IsPlaying(silent));
}

TEST_F(SoundFixture, WholeBufferLimitAndStreaming) {
  AddSound("whole.wav", kWholeBufferLimit);
  AddSound("stream.wav", kWholeBufferLimit + 2);  // one frame more (mono 16-bit)
  files["odd.wav"] = MakeWaveFile(44100, 1, 8, std::vector<uint8_t>(kWholeBufferLimit + 1, 128));
  const int32_t whole = s.PlaySound("whole.wav", false, 0, false);
  const int32_t stream = s.PlaySound("stream.wav", false, 0, false);
  const int32_t odd = s.PlaySound("odd.wav", false, 0, false);
  s.RunPass();
  ASSERT_TRUE(Channel(whole) && Channel(stream) && Channel(odd));
  EXPECT_TRUE(Channel(whole)->wholeBuffer);
  EXPECT_EQ(Channel(whole)->bufferSize, kWholeBufferLimit);
  EXPECT_FALSE(Channel(stream)->wholeBuffer);
  EXPECT_EQ(Channel(stream)->bufferSize, 2u * 88200);
  EXPECT_FALSE(Channel(odd)->wholeBuffer);
  EXPECT_EQ(Channel(odd)->bufferSize, 2u * (44100 / 8 * 8));
  EXPECT_EQ(Channel(odd)->silence, 127);
  // The first pass filled the first half and started it from 0.
  EXPECT_EQ(Channel(stream)->readPos, 88200u);
  // The streamed sound plays its whole length (about 3.7 s) and then ends.
  int passes = 0;
  while (s.IsPlaying(stream) && passes < 100) {
    Pass();
    ++passes;
  }
  EXPECT_GE(passes, 37);
  EXPECT_LE(passes, 60);
  EXPECT_FALSE(s.IsPlaying(whole));
}

TEST_F(SoundFixture, StreamedOutputIsTheSoundInOrder) {
  AddSound("long.wav", 400000);
  const int32_t h = s.PlaySound("long.wav", false, 0, false);
  s.RunPass();
  while (s.IsPlaying(h)) Pass(20);
  const auto& rec = dev->Recorded();
  // Skip the silence before the start, then every sample appears in order on both sides.
  size_t at = 0;
  while (at < rec.size() && rec[at] == 0) at += 2;
  ASSERT_LT(at, rec.size());
  for (size_t i = 0; i < 200000; ++i) {
    ASSERT_EQ(rec[at + 2 * i], static_cast<int16_t>(1 + i % 30000)) << i;
    ASSERT_EQ(rec[at + 2 * i + 1], rec[at + 2 * i]);
  }
}

TEST_F(SoundFixture, CuePointLoopsAndSoftStops) {
  // Two cue points: the region between them repeats; a soft stop lets the sound run to its end.
  AddSound("region.wav", 200000, {10000, 60000});
  // One cue point: the loop runs to the end of the data; a soft stop fades out.
  AddSound("tail.wav", 200000, {10000});
  const int32_t region = s.PlaySound("region.wav", true, 0, false);
  const int32_t tail = s.PlaySound("tail.wav", true, 0, false);
  s.RunPass();
  const TKanal* r = Channel(region);
  const TKanal* t = Channel(tail);
  ASSERT_TRUE(r && t);
  EXPECT_TRUE(r->loopRegion);
  EXPECT_FALSE(r->fadeOnStop);
  EXPECT_EQ(r->loopStart, 20000);
  EXPECT_EQ(r->loopEnd, 120000);
  EXPECT_EQ(r->bufferSize, 100000u);
  EXPECT_TRUE(t->fadeOnStop);
  for (int i = 0; i < 40; ++i) Pass();
  EXPECT_TRUE(s.IsPlaying(region));
  EXPECT_TRUE(s.IsPlaying(tail));
  EXPECT_GE(r->readPos, 20000u);
  EXPECT_LE(r->readPos, 120000u);
  s.StopFaded(region);
  s.StopFaded(tail);
  s.RunPass();
  EXPECT_FALSE(r->loopRegion);
  EXPECT_TRUE(t->fadingOut);
  // The fade: -1000 a pass, stopped on the sixth (below -5000).
  for (int pass = 2; pass <= 5; ++pass) {
    s.RunPass();
    EXPECT_EQ(t->fade, -1000 * pass);
  }
  s.RunPass();
  EXPECT_FALSE(s.IsPlaying(tail));
  int passes = 0;
  while (s.IsPlaying(region) && passes < 100) {
    Pass();
    ++passes;
  }
  EXPECT_LT(passes, 100);
}

TEST_F(SoundFixture, FadeInStepAndPause) {
  AddSound("a.wav", 100000);
  const int32_t h = s.PlaySound("a.wav", true, -300, true);
  s.RunPass();
  const TKanal* k = Channel(h);
  ASSERT_TRUE(k);
  // Opened at -4 x 1000 and serviced once in the same pass.
  EXPECT_EQ(k->fade, -3000);
  EXPECT_EQ(k->buffer->Volume(), -3300);
  for (int i = 0; i < 3; ++i) s.RunPass();
  EXPECT_EQ(k->fade, 0);
  EXPECT_FALSE(k->fadingIn);
  s.SetFadeStep(h, 200);
  s.TogglePause(h);
  s.RunPass();
  EXPECT_TRUE(k->paused);
  EXPECT_TRUE(s.IsPlaying(h));
  const uint32_t at = k->pausePlayPos;
  Pass(500);
  EXPECT_EQ(k->buffer->PlayCursor(), at);
  s.TogglePause(h);
  s.StopFaded(h);
  s.RunPass();
  EXPECT_FALSE(k->paused);
  EXPECT_TRUE(k->buffer->Looping());
  EXPECT_EQ(k->fade, -200);
  s.StopAll();
  EXPECT_TRUE(s.IsPlaying(h));  // until the pass has seen the stop
  s.RunPass();
  EXPECT_FALSE(s.IsPlaying(h));
  // A purge drops what plays and what is still to open.
  const int32_t a = s.PlaySound("a.wav", true, 0, false);
  s.RunPass();
  const int32_t b = s.PlaySound("a.wav", true, 0, false);
  s.Purge();
  EXPECT_TRUE(s.IsPlaying(a));
  s.RunPass();
  EXPECT_FALSE(s.IsPlaying(a));
  EXPECT_FALSE(s.IsPlaying(b));
  EXPECT_TRUE(s.Channels().empty());
}

TEST_F(SoundFixture, DamagedStreamStopsCleanly) {
  AddSound("cut.wav", 400000);
  // The data chunk claims more than the file holds: the stream ends where the bytes end.
  std::vector<uint8_t>& f = files["cut.wav"];
  f.resize(44 + 150000);
  const int32_t h = s.PlaySound("cut.wav", false, 0, false);
  s.RunPass();
  int passes = 0;
  while (s.IsPlaying(h) && passes < 100) {
    Pass();
    ++passes;
  }
  EXPECT_LT(passes, 40);
  EXPECT_TRUE(s.ThreadError().empty());
}

TEST_F(ClockFixture, WithoutDeviceOnlyDialoguesGetPlaceholders) {
  TSoundSystem off;
  off.dialogueDuration = [](const std::string& name) { return name == "Dialogs\\Am\\x.wav" ? 1500 : -1; };
  EXPECT_EQ(off.PlaySound("Effects\\boom.wav", false, 0, false), 0);
  EXPECT_EQ(off.PlaySound("Dialogs\\Am\\missing.wav", false, 0, false), 0);
  const int32_t h = off.PlaySound("Dialogs\\Am\\x.wav", false, 0, false);
  EXPECT_GT(h, 0);
  clock.Advance(1500);
  EXPECT_TRUE(off.IsPlaying(h));
  clock.Advance(1);
  EXPECT_FALSE(off.IsPlaying(h));
}

TEST_F(ClockFixture, TheThreadPlaysAndEnds) {
  TSoundSystem t;
  t.Init(std::make_unique<audio::TNullAudioDevice>(false));
  const std::vector<uint8_t> wav = MakeWaveFile(44100, 2, 16, std::vector<uint8_t>(400, 0));
  t.opener = [&wav](const std::string&, bool loops) { return OpenWav(wav, "x", false, loops); };
  t.SetEnabled(true);
  const int32_t h = t.PlaySound("x.wav", false, 0, false);
  EXPECT_TRUE(t.IsPlaying(h));
  clock.Advance(10);
  for (int i = 0; i < 500 && t.IsPlaying(h); ++i) {
    clock.Advance(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(t.IsPlaying(h));
  t.SetEnabled(false);
}

}  // namespace
}  // namespace zk
