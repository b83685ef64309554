// The players of decoded films: the AVI control (a film played frame by frame
// against its playing time, with an optional ".wav" track; the minimap's film and the campaign's
// film form use it), the intro player (a film at the decoder's pace, centred or stretched over the
// screen, with its sound from the first paint) and the intro chain of films played at start-up.
// They draw into 16-bit layers; the forms around them show those layers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/graphics/MainWindow.h"
#include "engine/media/MFilmDecoder.h"

namespace zk {

// How the players reach the sound; by default the game's sound system (non-positional, volume 0).
struct TFilmSound {
  std::function<int32_t(const std::string& name, bool loop)> play;
  std::function<bool(int32_t handle)> playing;
  std::function<void(int32_t handle)> stop;
  std::function<void(int32_t handle)> togglePause;
};
TFilmSound GameFilmSound();

// Nearest-pixel stretch of the whole source into a rectangle of the target, clipped to it.
void StretchLayerInto(const TLayer* source, TLayer* target, int x0, int y0, int w, int h);

class TAVIControl {
 public:
  explicit TAVIControl(TFilmSound sound = GameFilmSound());
  ~TAVIControl();
  TAVIControl(const TAVIControl&) = delete;
  TAVIControl& operator=(const TAVIControl&) = delete;

  void Play(const std::string& name, bool withSound, bool loop, std::function<void()> onEnd);
  void Tick();
  void Close();
  void Finish();
  void TogglePause(bool force);
  bool IsOpen() const;
  void Restart();

  std::string FileName;
  TLayer* FrameLayer = nullptr;  // the frame shown last; null before the first
  int32_t SoundHandle = -1;
  int32_t FrameNumber = 0, LastShown = -1;
  double Elapsed = 0;
  bool Loop = false, WithSound = false;
  TTimerSystem Timer;  // the display's interval timer
  bool Stopped = true, Open = false, Paused = false, PauseRequested = false, Finishing = false;
  std::function<void()> OnEnd;

 private:
  bool SoundTrackExists() const;
  bool SeekTo(int32_t frame);
  std::unique_ptr<TFilmDecoder> decoder_;
  int32_t width_ = 0, height_ = 0, decoded_ = -1;
  int64_t length_ = 0;
  double rate_ = 0;
  std::string path_;
  TFilmSound sound_;
};

// The film in the game screen's minimap ("MiniMap AVI"), asked for by the script; ticked with
// the media's frame step, drawn by the game screen from its FrameLayer.
TAVIControl& MiniMapAvi();
// The game screen's minimap-video flag the script gave with the film that plays.
extern bool MiniMapVideoFlag;

// Every AVI control, closed together at program end.
void RegisterAVIControl(TAVIControl* control);
void UnregisterAVIControl(TAVIControl* control);
void StopAllAVIControls();

class TAviPlayer {
 public:
  explicit TAviPlayer(TFilmSound sound = GameFilmSound());
  ~TAviPlayer();
  TAviPlayer(const TAviPlayer&) = delete;
  TAviPlayer& operator=(const TAviPlayer&) = delete;

  // Opens the film (a name inside the game folder, or an absolute path); Visible tells whether it
  // opened. A film that does not open leaves the player hidden and logs a line naming it.
  void Open(const std::string& name, bool centred);
  void Stop();
  // One frame onto the screen layer: the sound starts at the first paint; a frame is taken when
  // the decoder has one ready (the last one is shown again otherwise); at the film's end it stops.
  void Paint(TLayer* screen);

  bool Visible = false;
  bool Playing = false;
  int32_t VideoWidth = 0, VideoHeight = 0;
  TLayer* FrameLayer = nullptr;
  bool Centred = false;
  int32_t SoundHandle = -1;
  std::string VideoPath, SoundName;

 private:
  std::unique_ptr<TFilmDecoder> decoder_;
  TFilmSound sound_;
};

// The sound of an intro film: "hudba\ArPruD.wav" for "Data4c.zkp", else the file name with ".WAV".
std::string IntroSoundName(const std::string& name, const std::string& path);

// The chain of intro films: each film is opened in turn when the one before has ended (or was
// skipped by a key or a click); a film that does not open is skipped with a log line. The third
// film is left out while the active mod names a film of its own.
class TIntroChain {
 public:
  explicit TIntroChain(TAviPlayer& player) : player_(player) {}
  void Start(const std::string& firstFilm, bool modVideo);
  // One tick of the chain: true while films are still to come.
  bool Tick();
  void Skip();  // a key or a click: ends the film that runs

  static const char* const kFilms[3];
  int32_t Stage = 0;
  bool Ended = false;
  std::vector<std::string> Played;  // the films that opened, in order
  std::vector<std::string> Log;     // the films skipped, with why

 private:
  void OpenFilm(const std::string& name);
  TAviPlayer& player_;
  bool modVideo_ = false;
};

}  // namespace zk
