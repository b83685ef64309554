/*
 * Plays films in two ways and chains the start-up ones. The AVI control derives the frame number
 * from elapsed time and makes the decoder catch up, skipping frames if it is late, while the intro
 * player takes the next frame whenever the decoder says it is due. Both get a decoder from
 * FilmDecoderFactory for each film, copy frames into their own FrameLayer and reach the sound
 * through a TFilmSound. The intro chain watches the player's Visible flag and opens the next film
 * once it drops.
 */
#include "engine/media/MFilmPlayers.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/ULog.h"
#include "engine/graphics/Colors.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"

namespace zk {

TFilmSound GameFilmSound() {
  return {[](const std::string& name, bool loop) { return SoundSystem().PlaySound(name, loop, 0, false); },
          [](int32_t h) { return h > 0 && SoundSystem().IsPlaying(h); },
          [](int32_t h) { SoundSystem().Stop(h, false); }, [](int32_t h) { SoundSystem().TogglePause(h); }};
}

namespace {

// The constructor of a control registers it here, so this list is complete before a static control
// is and outlives it at program end, when the control's destructor still needs it.
std::vector<TAVIControl*>& AVIControls() {
  static std::vector<TAVIControl*> controls;
  return controls;
}

int32_t DisplayPixelFormat() { return IsDisplay565 ? kFilmPixels565 : kFilmPixels555; }

}  // namespace

// Nearest-pixel stretch of the whole source into a rectangle of the target, clipped to it.
void StretchLayerInto(const TLayer* source, TLayer* target, int x0, int y0, int w, int h) {
  if (!source || !target || w <= 0 || h <= 0) return;
  for (int y = std::max(0, y0); y < std::min(target->height, y0 + h); ++y) {
    // The source row is counted from the unclipped y0, so clipping cuts the picture without
    // rescaling it: 100 rows stretched to 200 at y0 = -50 start with source row 25.
    const uint16_t* s = source->Row(int(int64_t(y - y0) * source->height / h));
    uint16_t* d = target->Row(y);
    for (int x = std::max(0, x0); x < std::min(target->width, x0 + w); ++x)
      d[x] = s[int64_t(x - x0) * source->width / w];
  }
}

bool MiniMapVideoFlag = false;

TAVIControl& MiniMapAvi() {
  static TAVIControl control;
  return control;
}

void RegisterAVIControl(TAVIControl* control) { AVIControls().push_back(control); }
void UnregisterAVIControl(TAVIControl* control) {
  auto& c = AVIControls();
  c.erase(std::remove(c.begin(), c.end(), control), c.end());
}
void StopAllAVIControls() {
  // Close does not run OnEnd, so the controls are shut without their callbacks.
  auto controls = AVIControls();
  for (TAVIControl* c : controls) c->Close();
  AVIControls().clear();
}

// ---- the AVI control ----

TAVIControl::TAVIControl(TFilmSound sound) : sound_(std::move(sound)) { RegisterAVIControl(this); }

TAVIControl::~TAVIControl() {
  Close();
  UnregisterAVIControl(this);
}

bool TAVIControl::SoundTrackExists() const { return WithSound && fs::FileExists(FileName + ".wav"); }

void TAVIControl::Play(const std::string& name, bool withSound, bool loop, std::function<void()> onEnd) {
  // Must come before the assignments below: Close decides whether to stop the old track by the old
  // FileName and WithSound.
  Close();
  Finishing = false;
  WithSound = withSound;
  Loop = loop;
  OnEnd = std::move(onEnd);
  FileName = name;
  LastShown = -1;
  path_ = name.find(".avi") == std::string::npos ? name + ".avi" : name;
  // A film that cannot be played still reports its end, so a caller waiting for OnEnd goes on. The
  // control stays stopped, as Close left it.
  auto ended = [this] {
    if (OnEnd) OnEnd();
  };
  if (!fs::FileExists(path_)) {
    LogWrite(LogUsedFiles, "Film missing: " + path_);
    return ended();
  }
  decoder_ = FilmDecoderFactory()();
  decoder_->Init(fs::NativePath(path_), width_, height_);
  if (width_ <= 0 || height_ <= 0) {
    LogWrite(LogUsedFiles, "Film not readable: " + path_);
    decoder_.reset();
    return ended();
  }
  rate_ = decoder_->FrameRate();
  length_ = decoder_->FrameCount();
  decoded_ = 0;
  // The track is not waited for: with the sound off it would never report playing.
  if (SoundTrackExists()) SoundHandle = sound_.play(name + ".wav", loop);
  FrameLayer = NewLayer(width_, height_);
  // Drops the time spent opening the film, so the first interval counts from here.
  Timer.Tick();
  Elapsed = 0;
  Open = true;
  Paused = PauseRequested = false;
  Stopped = false;
}

// Brings the decoder to the given frame, decoding the ones between without showing them. Going
// from 40 back to 10 reopens the film and advances ten times. False means the film ended first.
bool TAVIControl::SeekTo(int32_t frame) {
  if (frame < decoded_) {  // back to the start: the decoder only goes forward
    decoder_->Init(fs::NativePath(path_), width_, height_);
    decoded_ = 0;
  }
  while (decoded_ < frame) {
    if (!decoder_->NextFrame()) return false;
    ++decoded_;
  }
  return true;
}

void TAVIControl::Tick() {
  if (Stopped) return;
  if (PauseRequested) {
    if (SoundTrackExists() && SoundHandle > 0) sound_.togglePause(SoundHandle);
    if (Paused) Timer.Tick();  // the pause is not counted
    Paused = !Paused;
    PauseRequested = false;
  }
  const double interval = Timer.Tick();
  if (!Paused) Elapsed += interval;
  // The rate is rounded to whole frames and kept at 1 or more: 23.976 plays as 24, so 2.5 seconds
  // give frame 60.
  const double rate = std::max<double>(1.0, std::round(rate_));
  FrameNumber = int32_t(std::lround(Elapsed * rate));
  if ((Paused || FrameNumber == LastShown) && !Finishing) return;
  LastShown = FrameNumber;
  // When the length is unknown (0), only the decoder running out of frames ends the film.
  const bool atEnd = (length_ > 0 && FrameNumber >= length_) || !SeekTo(FrameNumber);
  if (atEnd || Finishing) {
    Stopped = true;
    // A looping track was started with the loop flag and plays on; only the picture is rewound by
    // Restart.
    if (!Loop && SoundTrackExists() && SoundHandle > 0) {
      sound_.stop(SoundHandle);
      SoundHandle = -1;
    }
    if (OnEnd) OnEnd();
    if (Loop) Restart();
    return;
  }
  decoder_->GetVideoFrame(width_, height_, FrameLayer->Row(0), FrameLayer->pitch, DisplayPixelFormat());
}

void TAVIControl::Restart() {
  if (!Loop && SoundTrackExists()) {
    if (SoundHandle > 0) sound_.stop(SoundHandle);
    SoundHandle = sound_.play(FileName + ".wav", false);
  }
  if (decoder_) SeekTo(0);
  // No frame has the number -1, so the next Tick draws even if it is frame 0 again.
  LastShown = -1;
  Timer.Tick();
  Elapsed = 0;
  Stopped = false;
}

void TAVIControl::Close() {
  Stopped = true;
  if (!Open) return;
  FreeLayer(FrameLayer);
  if (decoder_) decoder_->Done();
  decoder_.reset();
  if (SoundTrackExists() && SoundHandle > 0) sound_.stop(SoundHandle);
  SoundHandle = -1;
  Open = false;
}

void TAVIControl::Finish() {
  if (Finishing || !Open) return;
  // Set before closing and kept until the next Play, so a second call, even from within OnEnd,
  // returns at once.
  Finishing = true;
  Close();
  // Moved out first so that the callback runs once and may start another film, which sets a new
  // OnEnd, without destroying the function being run.
  auto onEnd = std::move(OnEnd);
  OnEnd = nullptr;
  if (onEnd) onEnd();
}

bool TAVIControl::IsOpen() const { return !Stopped && !Finishing && decoder_ != nullptr; }

void TAVIControl::TogglePause(bool force) {
  if (!IsOpen()) return;
  PauseRequested = true;
  // Pausing takes effect at once through this Tick; resuming waits for the next regular one unless
  // forced.
  if (!Paused || force) Tick();
}

// ---- the intro player ----

std::string IntroSoundName(const std::string& name, const std::string& path) {
  if (name == "Data4c.zkp") return "hudba\\ArPruD.wav";
  // Both kinds of slash end the folder part: "intro\Data4.zkp" gives "Data4.WAV".
  std::string file = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  const auto dot = file.find_last_of('.');
  return (dot == std::string::npos ? file : file.substr(0, dot)) + ".WAV";
}

TAviPlayer::TAviPlayer(TFilmSound sound) : sound_(std::move(sound)) {}
TAviPlayer::~TAviPlayer() {
  Stop();
  FreeLayer(FrameLayer);
}

void TAviPlayer::Open(const std::string& name, bool centred) {
  Centred = centred;
  // Set before the film is tried, because Stop does nothing unless Playing is set and a failed
  // opening relies on it to release the decoder.
  Playing = true;
  const std::string path = !name.empty() && name[0] == '/' ? name : fs::GameFolder() + name;
  SoundName = IntroSoundName(name, path);
  VideoPath = path;
  VideoWidth = VideoHeight = 0;
  decoder_ = FilmDecoderFactory()();
  if (fs::FileExists(path)) decoder_->Init(fs::NativePath(path), VideoWidth, VideoHeight);
  if (VideoWidth > 0 && VideoHeight > 0) {
    FreeLayer(FrameLayer);
    FrameLayer = NewLayer(VideoWidth, VideoHeight);
    Visible = true;
    return;
  }
  LogWrite(LogUsedFiles, "Film skipped, it does not open: " + path);
  Stop();
  Visible = false;
}

void TAviPlayer::Stop() {
  if (!Playing) return;
  if (SoundHandle > 0) sound_.stop(SoundHandle);
  SoundHandle = -1;
  Playing = false;
  Visible = false;
  if (decoder_) decoder_->Done();
  decoder_.reset();
}

void TAviPlayer::Paint(TLayer* screen) {
  if (!Playing || !decoder_ || !screen) return;
  // -1 means the sound has not been tried yet. A failed start is stored as 0, so it is not
  // repeated at each paint.
  if (SoundHandle == -1) SoundHandle = std::max(sound_.play(SoundName, false), 0);
  ClearLayer(screen, 0);
  bool more = true;
  if (decoder_->Ready()) {
    decoder_->GetVideoFrame(VideoWidth, VideoHeight, FrameLayer->Row(0), FrameLayer->pitch, DisplayPixelFormat());
    // The decoder steps on after the copy, so when no frame is left the last one is already in
    // FrameLayer and is still drawn below before Stop.
    more = decoder_->NextFrame();
  }
  if (Centred)
    StretchLayerInto(FrameLayer, screen, (screen->width - VideoWidth) / 2, (screen->height - VideoHeight) / 2, VideoWidth,
                     VideoHeight);
  else
    StretchLayerInto(FrameLayer, screen, 0, 0, screen->width, screen->height);
  if (!more) Stop();
  ClearLayerRect({0, 0, 2, screen->height}, screen, 0);
  if (Centred) ClearLayerRect({0, 79, screen->width, 85}, screen, 0);
}

// ---- the intro chain ----

const char* const TIntroChain::kFilms[3] = {"Data4.zkp", "Data4c.zkp", "Data4b.zkp"};

void TIntroChain::OpenFilm(const std::string& name) {
  player_.Open(name, false);
  if (player_.Visible)
    Played.push_back(name);
  else
    Log.push_back("Film skipped, it does not open: " + player_.VideoPath);
}

void TIntroChain::Start(const std::string& firstFilm, bool modVideo) {
  modVideo_ = modVideo;
  Ended = false;
  Played.clear();
  Log.clear();
  // The first film takes the place of kFilms[0], so the chain goes on with kFilms[1].
  Stage = 1;
  OpenFilm(firstFilm);
}

// Opens at most one film a call. One that does not open leaves Visible false, so the next call
// moves on to the following stage.
bool TIntroChain::Tick() {
  if (Ended) return false;
  if (player_.Visible) return true;
  switch (Stage) {
    case 0: OpenFilm(kFilms[0]); break;
    case 1: OpenFilm(kFilms[1]); break;
    case 2:
      // With a mod film nothing is opened here, and the next call ends the chain.
      if (!modVideo_) OpenFilm(kFilms[2]);
      break;
    default:
      Ended = true;
      Stage = 0;
      return false;
  }
  ++Stage;
  return true;
}

// Stopping clears Visible, which the next Tick takes as the end of the film.
void TIntroChain::Skip() { player_.Stop(); }

}  // namespace zk
