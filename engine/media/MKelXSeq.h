// Sequence scripts: text files of one command per line ("load", "play", "sound", "if", "jmp",
// "key", ...) that load and play films, start sounds, wait for them or for a key, test conditions
// and jump to labels. `TKelXSeq` runs one step per display tick; its form feeds it the keys and
// draws the current frame. Failed commands add a message to Errors and the script goes on.
// A step runs a bounded number of lines, so a script that jumps in a loop without waiting still
// lets the form draw and take keys; a line longer than kMaxSequenceLine characters is an error
// naming the file and line, and the line does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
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

// The longest line a script may hold, the most lines one step runs and the most errors kept.
constexpr size_t kMaxSequenceLine = 255;
constexpr int kMaxSequenceLinesPerStep = 4096;
constexpr size_t kMaxSequenceErrors = 100;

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

  std::string FileName;  // the script's file, named by its errors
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
  bool EscapeTaken = false;  // Escape took the escape route since the script started

  // A script line split into its command and argument (parsed once for each script).
  struct TParsedLine {
    std::string word, argument;
    int code = -1;
    bool tooLong = false;
  };

 private:
  void ParseLines();
  void AddError(std::string text);
  TUniVideo* Find(const std::string& name);
  void JumpTo(const std::string& label);
  bool Execute(int index);  // true when the step ends after this line
  TSequenceSound sound_;
  std::vector<TParsedLine> parsed_;
  std::unordered_map<std::string, int32_t> labels_;  // the first line of each label, by name
};

}  // namespace zk
