// The in-game hint messages: the live hints shown as small animated icons in the hint panel, their
// life time and their place in the panel, and the table of hint icons read from the nation's hint
// definition file.
#pragma once
#include <cstdint>
#include <list>
#include <string>

namespace zk {

struct THint {
  std::u16string Text;
  uint32_t Created = 0;  // ms when added
  uint32_t Life = 0;     // ms; 0 stays until clicked or cleared
  int32_t Kind = 0;      // icon slot 0..255
  int32_t Position = 10000;  // x in the hint panel; 10000 before the first placement
  int32_t PlaceX = -1;   // map column, or -1 (then PlaceY is a unit number or -1)
  int32_t PlaceY = -1;
  bool Opened = false;
};

struct THintIcon {
  std::string FileName;  // below "Interface\", empty for no picture
  int32_t AnimCount = 0;
  int32_t Speed = 0;
  int32_t Loop = 0;
  bool SurfaceLoaded = false;  // the hint panel loads the picture on first use
};

constexpr int32_t kHintIconSlots = 256;

struct TGameHintState {
  std::list<THint> Hints;  // oldest first
  bool Changed = false;    // the hint panel redraws
  int32_t PanelWidth = 0;  // where a new hint enters (the hint panel's width)
  THintIcon Icons[kHintIconSlots];
};
TGameHintState& GameHints();

struct TGameHintHooks {
  uint32_t (*nowMs)() = nullptr;  // empty: the tick clock
  // Kinds 20..28 are chat lines in that colour; empty: the game screen's chat lines.
  void (*chatLine)(const std::u16string& text, int32_t colour) = nullptr;
};
extern TGameHintHooks GameHintHooks;

// Plays the chime; kinds 20..28 go to the chat lines, others join the list (a kind outside
// 0..255 takes slot 0).
void AddHint(const std::u16string& text, uint32_t lifeMs, int32_t kind, int32_t placeX, int32_t placeY);
void AddHint(int32_t text, uint32_t lifeMs, int32_t kind, int32_t placeX, int32_t placeY);  // a language text
// Once a frame: removes the expired hints (none while the layout is edited) and places the rest.
void ExpireHints();
void ClearHints();
// At most every 101 ms: while the player cannot read the hints (a modal form over the screen, the
// game halted) their life times move on by the time that passed, so none expires unseen.
constexpr uint32_t kHintFreezeStepMs = 101;
void FreezeHintTimers(bool frozen);
// Reads "Interface\HintDef<nation>.txt" of a game screen look (1..9); throws on a bad file. The
// pictures are named below the look's game screen folder.
void LoadHintDefinitions(int32_t look);
void LoadHintDefinitionsFrom(const std::string& bytes, const std::string& pictureFolder);
// Frame of an icon shown for `elapsedMs`; an icon without frames shows frame 0.
int32_t HintIconFrame(const THintIcon& icon, uint32_t elapsedMs);

}  // namespace zk

