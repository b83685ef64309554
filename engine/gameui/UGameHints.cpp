/*
 * Keeps the queue of on-screen hints and the table of their icons. AddHint appends to the queue or
 * passes chat kinds on to the chat; ExpireHints removes hints whose time is up and slides the
 * others into place, and FreezeHintTimers lengthens their lives during a pause. Changed is set
 * when the queue or a position changes. Times are 32-bit milliseconds from HintNow, compared by
 * difference so that a wrapping clock does no harm.
 */
#include "engine/gameui/UGameHints.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/clock/Clock.h"

#include <cctype>
#include <stdexcept>

namespace zk {

TGameHintHooks GameHintHooks;

TGameHintState& GameHints() {
  static TGameHintState state;
  return state;
}

namespace {

uint32_t HintNow() { return GameHintHooks.nowMs ? GameHintHooks.nowMs() : TickCountMs(); }

bool SameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return i == a.size() && !b[i];
}

void ExpectWord(tsoubor& f, const char* keyword) {
  const std::string word = ReadDataWord(f);
  if (SameWord(word, keyword)) return;
  const std::string found = IsEndWord(word) ? std::string() : word;
  throw std::runtime_error("\"" + std::string(keyword) + "\" expected, but \"" + found + "\" found at line " +
                           std::to_string(f.WordLine));
}

// One whole pass; true when it removed a hint.
bool HintPass(TGameHintState& s, uint32_t now) {
  const int32_t w = ScreenWidth();
  // The least distance between the resting places of two hints: at 19 they come to rest at 0, 19,
  // 38 and so on.
  const int32_t step = (w < 1024 && w != 800) ? 19 : 22;
  int32_t next = 0;
  for (auto it = s.Hints.begin(); it != s.Hints.end(); ++it) {
    // A life of 0 means the hint does not expire. One created at 1000 with a life of 5000 goes at
    // 6001.
    if (it->Life != 0 && int32_t(now - (it->Created + it->Life)) > 0 && !LayoutEditMode) {
      s.Hints.erase(it);
      s.Changed = true;
      // The erase makes the iterator invalid, so the pass ends here and ExpireHints starts another
      // until none removes a hint.
      return true;
    }
    // A hint starts at PanelWidth and moves one unit per millisecond: with a width of 300 it is at
    // 200 after 100 ms. It stops at the place left by the hints before it.
    int64_t x = int64_t(s.PanelWidth) - int64_t(uint32_t(now - it->Created));
    if (x < next) x = next;
    next = int32_t(x) + step;
    if (x != it->Position) {
      it->Position = int32_t(x);
      s.Changed = true;
    }
  }
  return false;
}

}  // namespace

void AddHint(const std::u16string& text, uint32_t lifeMs, int32_t kind, int32_t placeX, int32_t placeY) {
  if (ToolkitHooks.playInterfaceSound) ToolkitHooks.playInterfaceSound("effects\\interface\\hint.wav");
  if (kind >= 20 && kind <= 28) {
    if (GameHintHooks.chatLine) {
      GameHintHooks.chatLine(text, kind);
    } else if (TGameScreen* screen = GameScreen()) {
      screen->AddChatLine(text, kind);
    }
    return;
  }
  TGameHintState& s = GameHints();
  THint h;
  h.Text = text;
  h.Created = HintNow();
  h.Life = lifeMs;
  h.Kind = kind >= 0 && kind < kHintIconSlots ? kind : 0;
  h.PlaceX = placeX;
  h.PlaceY = placeY;
  s.Hints.push_back(std::move(h));
  s.Changed = true;
}

void AddHint(int32_t text, uint32_t lifeMs, int32_t kind, int32_t placeX, int32_t placeY) {
  AddHint(GetText(text), lifeMs, kind, placeX, placeY);
}

void ExpireHints() {
  TGameHintState& s = GameHints();
  const uint32_t now = HintNow();
  while (HintPass(s, now)) {
  }
}

// Must be called while not frozen too, so that last keeps up; otherwise the first frozen call
// would add the running time as well. Calls closer together than kHintFreezeStepMs return without
// moving last, so their time is counted by a later call. Created is left alone, so hints go on
// sliding while frozen.
void FreezeHintTimers(bool frozen) {
  static uint32_t last = 0;
  const uint32_t now = HintNow();
  const uint32_t elapsed = now - last;
  if (last != 0 && elapsed < kHintFreezeStepMs) return;
  if (frozen && last != 0)
    for (THint& h : GameHints().Hints)
      if (h.Life != 0) h.Life += elapsed;
  last = now;
}

void ClearHints() {
  TGameHintState& s = GameHints();
  s.Hints.clear();
  s.Changed = true;
}

void LoadHintDefinitionsFrom(const std::string& bytes, const std::string& pictureFolder) {
  TGameHintState& s = GameHints();
  for (THintIcon& icon : s.Icons) {
    icon.FileName.clear();
    icon.AnimCount = 0;
    // Marks the picture as not loaded, since the file name may now be another.
    icon.SurfaceLoaded = false;
  }
  tsoubor f;
  OpenDataBuffer(f, bytes, "HintDef");
  ExpectWord(f, "fileformat");
  ReadDataInt(f);
  for (;;) {
    const std::string word = ReadDataWord(f);
    if (IsEndWord(word) || word.empty()) break;
    if (!SameWord(word, "id"))
      throw std::runtime_error("\"id\" expected, but \"" + word + "\" found at line " + std::to_string(f.WordLine));
    const int32_t id = ReadDataInt(f);
    ExpectWord(f, "filename");
    const std::string file = ReadDataWord(f);
    ExpectWord(f, "animcount");
    const int32_t count = ReadDataInt(f);
    ExpectWord(f, "speed");
    const int32_t speed = ReadDataInt(f);
    ExpectWord(f, "loop");
    const int32_t loop = ReadDataInt(f);
    // Skipped only after the whole record has been read, so the next word is again an "id".
    if (id < 0 || id >= kHintIconSlots) continue;  // the table has 256 slots
    THintIcon& icon = s.Icons[id];
    icon.FileName = pictureFolder + file;
    icon.AnimCount = count;
    icon.Speed = speed;
    icon.Loop = loop;
  }
}

void LoadHintDefinitions(int32_t look) {
  tsoubor f;
  OpenDataFile(f, "Interface\\HintDef" + NationFolderOfLook(look) + ".txt");
  LoadHintDefinitionsFrom(f.Data, GameScreenLookFolder(look));
}

// With 4 frames and speed 10, 500 ms is tick 5. A looping icon shows frame 5 % 4 = 1. Otherwise
// the frames run forth and back, 0 1 2 3 3 2 1 0, and tick 5 gives 8 - 1 - 5 = 2.
int32_t HintIconFrame(const THintIcon& icon, uint32_t elapsedMs) {
  const int32_t n = icon.AnimCount;
  if (n <= 1 || icon.Speed <= 0) return 0;
  const uint64_t tick = uint64_t(elapsedMs) * uint64_t(icon.Speed) / 1000;
  if (icon.Loop != 0) return int32_t(tick % uint64_t(n));
  const uint64_t period = uint64_t(2) * uint64_t(n);
  const int32_t t = int32_t(tick % period);
  return t < n ? t : int32_t(period) - 1 - t;
}

}  // namespace zk
