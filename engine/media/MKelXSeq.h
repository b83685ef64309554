// Sequence scripts: text files of one command per line ("load", "play", "sound", "if", "jmp",
// "key", ...) that load and play films, start sounds, wait for them or for a key, test conditions
// and jump to labels. `TKelXSeq` runs one step per display tick; its form feeds it the keys and
// draws the current frame. Failed commands add a message to Errors and the script goes on.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/media/MUniVideo.h"

namespace zk {

enum : int {
  kCondDown = 0, kCondUp, kCondEnter, kCondR, kCondCtrlX, kCondEsc,
  kCondKorvinAlive, kCondRadomirAlive, kCondMarenAlive, kCondLeft, kCondRight, kConditionCount
};
extern const char* const kConditionNames[kConditionCount];
// The script's conditions and its result, read and set by the campaign.
extern uint8_t SequenceConditions[kConditionCount];
extern int32_t SequenceResult;

// How the scripts reach the sound; by default the game's sound system (non-positional, once,
// volume 0).
struct TSequenceSound {
  std::function<int32_t(const std::string& name)> play;
  std::function<bool(int32_t handle)> playing;
  std::function<void(int32_t handle)> stop;
};
TSequenceSound GameSequenceSound();

class TKelXSeq {
 public:
  explicit TKelXSeq(int framesPerSecond = -1, TSequenceSound sound = GameSequenceSound());
  void LoadScript(const std::string& file);
  void SetLines(std::vector<std::string> lines);
  void Reset();
  void Step();
  void KeyPress(int code);
  void Draw(TLayer* target);
  void Stop();

  void Load(const std::string& name);
  void Play(const std::string& name);
  void Free(const std::string& name);
  void FreeAll();

  std::vector<std::string> Lines;
  std::vector<std::unique_ptr<TUniVideo>> Videos;
  TUniVideo* Current = nullptr;
  uint64_t StartTick = 0;
  bool Playing = false;
  int32_t Frame = 0;
  int32_t FramesPerSecond = 25;
  int32_t Line = 0;
  int32_t BgSound = 0, FgSound = 0;
  std::string FgSoundName, BgSoundName;
  uint8_t TestResult = 0;
  std::vector<std::string> Errors;
  bool WaitingForKey = false;
  bool Ended = false;

 private:
  TUniVideo* Find(const std::string& name);
  void JumpTo(const std::string& label);
  bool Execute(int index);  // true when the step ends after this line
  TSequenceSound sound_;
};

}  // namespace zk
