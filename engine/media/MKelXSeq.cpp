/*
 * Runs a cutscene script one step at a time. The text lines are split once into parsed_, with the
 * labels indexed in labels_. While no film plays, Step passes lines to Execute until one asks to
 * end the step; while one plays, Step works out the frame from the clock. KeyPress sets conditions
 * for the script to test and can move Line, and Draw shows the current film. Line is the next line
 * to run, and Step adds one after Execute, so code that moves Line from inside a command must
 * allow for that.
 */
#include "engine/media/MKelXSeq.h"

#include <algorithm>
#include <string_view>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "platform/clock/Clock.h"

namespace zk {

// The order must follow the kCond values, since "if" uses a name's position here as the slot in
// SequenceConditions.
const char* const kConditionNames[kConditionCount] = {"k_down",       "k_up",          "k_enter",     "k_r",
                                                     "k_ctrlx",      "k_esc",         "korvin_alive", "radomir_alive",
                                                     "maren_alive",  "k_left",        "k_right"};
// Reset clears the result but leaves the conditions, so values set before a script is loaded are
// still there when it runs.
uint8_t SequenceConditions[kConditionCount] = {};
int32_t SequenceResult = 0;

namespace {

// Slots 0 to 5 and 9 to 10 are keys; 6 to 8, the "alive" conditions, lie between them and must
// survive key presses and tests.
bool IsKeyCondition(int slot) { return slot <= kCondEsc || slot >= kCondLeft; }

// The other keys are cleared first, so the script sees just the latest one.
void SetKeyCondition(int slot) {
  for (int i = 0; i < kConditionCount; ++i)
    if (IsKeyCondition(i)) SequenceConditions[i] = 0;
  SequenceConditions[slot] = 1;
}

using TSeqLine = TKelXSeq::TParsedLine;

int SeqCode(const std::string& word);

// The word ends at the first space and the rest is the argument: play "intro film" gives the word
// play and the argument intro film. Without a space the whole line is the word. A line that is too
// long keeps code -1, so Execute must look at tooLong before the code.
TSeqLine SplitSeqLine(const std::string& text) {
  TSeqLine l;
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  if (end > kMaxSequenceLine) {
    l.tooLong = true;
    return l;
  }
  const std::string_view line(text.data(), end);
  const auto space = line.find(' ');
  l.word = std::string(line.substr(0, space));
  if (space != std::string::npos) l.argument = std::string(line.substr(space + 1));
  // Quotes go before the trailing spaces are trimmed, so a space just inside a closing quote is
  // dropped too.
  l.argument.erase(std::remove(l.argument.begin(), l.argument.end(), '"'), l.argument.end());
  while (!l.word.empty() && (l.word.back() == '\r' || l.word.back() == '\t')) l.word.pop_back();
  while (!l.argument.empty() && (l.argument.back() == '\r' || l.argument.back() == ' ')) l.argument.pop_back();
  l.code = SeqCode(l.word);
  return l;
}

// A word's code is its position here plus one, so "load" is 1 and "esc_entry" is 18. Execute,
// ParseLines and KeyPress use these numbers, so new words belong at the end.
const char* const kSeqWords[] = {"load", "play", "free", "freeall", "tag", "end", "sound", "s_wait", "label",
                                 "jmp", "if", "jmp_y", "jmp_n", "key", "nop", "result", "bgsound", "esc_entry"};

int SeqCode(const std::string& word) {
  for (int i = 0; i < int(std::size(kSeqWords)); ++i)
    if (word == kSeqWords[i]) return i + 1;
  return -1;
}

}  // namespace

TSequenceSound GameSequenceSound() {
  return {[](const std::string& name) { return SoundSystem().PlaySound(GameFullPath(name), false, 0, false); },
          [](int32_t handle) { return handle != 0 && SoundSystem().IsPlaying(handle); },
          [](int32_t handle) { SoundSystem().Stop(handle, false); }};
}

TKelXSeq::TKelXSeq(int framesPerSecond, TSequenceSound sound)
    : FramesPerSecond(framesPerSecond == -1 ? 25 : framesPerSecond), sound_(std::move(sound)) {}

void TKelXSeq::LoadScript(const std::string& file) {
  FileName = file;
  Lines.clear();
  GameLoadStringList(Lines, file);
  Reset();
}

void TKelXSeq::SetLines(std::vector<std::string> lines) {
  Lines = std::move(lines);
  Reset();
}

// FreeAll stops the sounds through their old handles as well as dropping the films. Parsing comes
// last, and the script then starts again from its first line.
void TKelXSeq::Reset() {
  SequenceResult = 0;
  FreeAll();
  Line = 0;
  Ended = false;
  WaitingForKey = false;
  EscapeTaken = false;
  Errors.clear();
  ParseLines();
}

void TKelXSeq::ParseLines() {
  parsed_.clear();
  labels_.clear();
  parsed_.reserve(Lines.size());
  for (size_t i = 0; i < Lines.size(); ++i) {
    parsed_.push_back(SplitSeqLine(Lines[i]));
    // When a label occurs twice, emplace keeps the first one.
    if (parsed_.back().code == 9) labels_.emplace(parsed_.back().argument, int32_t(i));
  }
}

// A script that fails on every step would otherwise fill the memory with its messages.
void TKelXSeq::AddError(std::string text) {
  if (Errors.size() < kMaxSequenceErrors) Errors.push_back(std::move(text));
}

// Ended makes later steps return at once; the errors and SequenceResult stay to be read.
void TKelXSeq::Stop() {
  FreeAll();
  Line = 0;
  Ended = true;
}

// The pointer stays good while Videos grows, because the list holds owning pointers and the films
// themselves do not move.
TUniVideo* TKelXSeq::Find(const std::string& name) {
  for (auto& v : Videos)
    if (v->Name == name) return v.get();
  return nullptr;
}

void TKelXSeq::Load(const std::string& name) {
  if (Find(name)) return;
  auto v = std::make_unique<TUniVideo>();
  v->Open(name);
  v->Name = name;
  if (v->IsLoaded()) {
    Videos.push_back(std::move(v));
    return;
  }
  AddError("C_load_video: unable to load " + name);
  if (!v->Error().empty()) AddError(v->Error());
}

// A film that was not loaded first is reported, then loaded on the spot. If that fails too,
// Playing is not set and the script goes on with its next line in the next step.
void TKelXSeq::Play(const std::string& name) {
  if (!Find(name)) {
    AddError("C_play_video: playing not loaded " + name);
    Load(name);
  }
  TUniVideo* v = Find(name);
  if (!v) {
    AddError("C_play_video: unable to play " + name);
    return;
  }
  Current = v;
  StartTick = MonotonicMs();
  Playing = true;
  Frame = 0;
}

void TKelXSeq::Free(const std::string& name) {
  auto it = std::find_if(Videos.begin(), Videos.end(), [&](const auto& v) { return v->Name == name; });
  if (it == Videos.end()) {
    AddError("C_free_video: unable to free " + name);
    return;
  }
  // Current must be dropped before the film is destroyed; Step then sees no film and ends the
  // playing state.
  if (Current == it->get()) Current = nullptr;
  Videos.erase(it);
}

void TKelXSeq::FreeAll() {
  Videos.clear();
  Current = nullptr;
  Playing = false;
  for (int32_t* h : {&FgSound, &BgSound}) {
    if (*h != 0) sound_.stop(*h);
    *h = 0;
  }
}

void TKelXSeq::JumpTo(const std::string& label) {
  const auto it = labels_.find(label);
  if (it != labels_.end()) {
    Line = it->second - 1;
    return;
  }
  AddError("process next action: missing label " + label);
}

bool TKelXSeq::Execute(int index) {
  const TSeqLine& l = parsed_[size_t(index)];
  if (l.tooLong) {
    AddError(AtLineText((FileName.empty() ? std::string("sequence script") : FileName) +
                            ": a line is longer than " + std::to_string(kMaxSequenceLine) + " characters",
                        index + 1));
    return false;
  }
  const std::string arg = LocalizedVideoName(l.argument);
  const int code = l.code;
  // An unknown word, an empty line included, adds this message, then falls to the default case,
  // which adds a second one and ends the step.
  if (code == -1) AddError("process next action: unknow action" + l.word);
  switch (code) {
    case 1: Load(arg); return false;
    case 2: Play(arg); return true;
    case 3: Free(arg); return false;
    case 4: FreeAll(); return false;
    case 5:
      // "tag key" waits as "key" does; other tags do nothing.
      if (arg != "key") return false;
      [[fallthrough]];
    case 14:
      // The same line runs again in each step until KeyPress clears the flag and moves past it.
      WaitingForKey = true;
      --Line;  // stays on this line
      return true;
    case 6: return true;
    case 7:
    case 17: {
      // The two commands have separate handles. While a sound on the handle still plays, a new
      // request for it is dropped.
      int32_t& handle = code == 7 ? FgSound : BgSound;
      if (handle == 0 || !sound_.playing(handle)) {
        handle = sound_.play(arg);
        (code == 7 ? FgSoundName : BgSoundName) = arg;
      }
      return false;
    }
    case 8:
      if (FgSound != 0 && sound_.playing(FgSound)) {
        --Line;
        return true;
      }
      return false;
    case 9: case 18: return false;
    case 10: JumpTo(arg); return false;
    case 11: {
      // An unknown condition name gives 0. A key condition is used up by the test, so one press
      // answers one "if"; the "alive" ones stay set.
      TestResult = 0;
      for (int i = 0; i < kConditionCount; ++i)
        if (arg == kConditionNames[i]) {
          TestResult = SequenceConditions[i] ? 1 : 0;
          if (IsKeyCondition(i)) SequenceConditions[i] = 0;
        }
      return false;
    }
    // The result of the last "if" stays, so "jmp_y" and "jmp_n" may both follow the same test.
    case 12: if (TestResult == 1) JumpTo(arg); return false;
    case 13: if (TestResult == 0) JumpTo(arg); return false;
    case 15: return true;
    case 16: {
      // A result that is not a whole number leaves the result as it was.
      try {
        size_t used = 0;
        const int v = std::stoi(arg, &used);
        // std::stoi stops at the first character that is not a digit: "12ab" gives 12 with 2
        // characters used out of 4, and so is refused.
        if (used == arg.size()) SequenceResult = v;
        else AddError("result: not a number " + arg);
      } catch (const std::exception&) {
        AddError("result: not a number " + arg);
      }
      return false;
    }
    default:
      AddError("process next action: unknow parsed action " + std::to_string(code));
      return true;
  }
}

void TKelXSeq::Step() {
  if (Ended) return;
  if (!Current) Playing = false;
  // The background sound is started again by name whenever it has ended, during films as well.
  if (BgSound != 0 && !sound_.playing(BgSound)) BgSound = sound_.play(BgSoundName);
  // Lines can be changed from outside, and a different count is what shows it. An edit that keeps
  // the count needs Reset or SetLines.
  if (parsed_.size() != Lines.size()) ParseLines();
  if (!Playing) {
    // A loop that never waits ends the step after a while: the form draws and takes keys.
    for (int run = 0; run < kMaxSequenceLinesPerStep; ++run) {
      if (Line < 0) Line = 0;
      if (Line >= int32_t(Lines.size())) {
        Ended = true;
        return;
      }
      const bool yields = Execute(Line);
      ++Line;
      if (yields) return;
    }
    return;
  }
  const int64_t elapsed = int64_t(MonotonicMs()) - int64_t(StartTick);
  // The frame follows the clock, not the number of steps, so slow ticks skip frames: at 25 frames
  // a second, 250 ms gives frame 6.
  Frame = int32_t(std::max<int64_t>(0, elapsed * FramesPerSecond / 1000));
  if (Frame >= Current->FrameCount()) {
    // The last frame stays on the screen while the script goes on; the lower limit covers a film
    // without frames.
    Frame = std::max(Current->FrameCount() - 1, 0);
    Playing = false;
  }
}

void TKelXSeq::KeyPress(int code) {
  if (WaitingForKey) {
    // Any key ends the wait, even one that sets no condition, and Line moves past the waiting
    // command.
    ++Line;
    WaitingForKey = false;
  }
  switch (code) {
    case 13: SetKeyCondition(kCondEnter); return;
    case 37: SetKeyCondition(kCondLeft); return;
    case 38: SetKeyCondition(kCondUp); return;
    case 39: SetKeyCondition(kCondRight); return;
    case 40: SetKeyCondition(kCondDown); return;
    case 27:
    case 35: break;
    default: return;
  }
  // A second Escape ends the script: its escape route may lead back into a loop.
  if (EscapeTaken) {
    Stop();
    return;
  }
  if (parsed_.size() != Lines.size()) ParseLines();
  // The first "esc_entry" is taken, and a script without one is stopped. Dropping the film lets
  // the next step run lines again, while the background sound plays on.
  for (size_t i = 0; i < parsed_.size(); ++i)
    if (parsed_[i].code == 18) {
      // The line before the entry runs first; an entry on the first line has none.
      Line = std::max(int32_t(i) - 1, 0);
      EscapeTaken = true;
      Current = nullptr;
      Playing = false;
      if (FgSound != 0) sound_.stop(FgSound);
      FgSound = 0;
      return;
    }
  Stop();
}

void TKelXSeq::Draw(TLayer* target) {
  if (Current)
    Current->DrawFrame(Frame, target);
  else if (target)
    ClearLayer(target, 0);
}

}  // namespace zk
