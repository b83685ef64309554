// The credits screen: pre-rendered credit lines scrolled upward over a background picture, one
// pixel every 14 ms, each line in two looks that it changes between in the middle band, fading in
// at the bottom and out at the top. Two credits sets with a logo bar to choose them; a set that has
// run out freezes and gives way to the other after 5 seconds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UDXControls.h"

namespace zk {

// One record of a line table ("tit1.bin", 44 bytes each).
struct TCreditLine {
  uint8_t kind = 0;
  bool singleLook = false;
  int32_t width[2] = {}, height[2] = {}, offset[2] = {};
};
constexpr size_t kCreditRecordSize = 44;
constexpr size_t kMaxCreditLines = 250;
// The lines before the first record of kind 0, at most 250; a record cut off by the file's end
// ends the list too.
std::vector<TCreditLine> ParseCreditLines(const std::vector<uint8_t>& bytes);
// The space before a line of that kind and the advance after it.
int32_t CreditSpaceBefore(uint8_t kind);
int32_t CreditAdvance(uint8_t kind);
// The scroll position elapsedMs after a set started: one pixel per 14 ms, starting 600 below.
int32_t CreditsPosition(uint32_t elapsedMs);

// What drawing the lines needs: the set, the bands and the kind of frame.
struct TCreditsView {
  const std::vector<TCreditLine>* lines = nullptr;
  const std::vector<uint8_t>* pixels = nullptr;  // "tit2.bin": B, T byte pairs
  int32_t fadeRows = 50, topRow = 0, changeStart = 340, changeEnd = 360;
  bool logoBar = true, modActive = false;
  int32_t currentSet = 1;
};
// Draws every line at the scroll position into the target, blending with the background layer
// (the same size, the pixels behind the same screen places). True when no line that keeps the
// credits running (any but "/") had a row on the screen.
bool DrawCreditLines(const TCreditsView& view, const TLayer& target, const TLayer& background, int32_t position);

class TTitleForm : public TDXForm {
 public:
  ~TTitleForm() override;
  const char* ClassName() const override { return "TTitleForm"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override { Invalidate(); }
  void FormInit() override;
  void OnShow() override;
  void OnHide() override;
  // Starts a set (1 the first, 0 the other) from the bottom; its files are read unless they are loaded.
  void StartCredits(const std::string& lineFile, const std::string& pixelFile, int32_t set);
  void StartSet(int32_t set);

  std::unique_ptr<TSurf> Background, BlendBackground, WaterMask;
  std::unique_ptr<TSurf> Logo1, Logo1Selected, Logo2, Logo2Selected;
  uint32_t StartTime = 0;
  bool Loaded = false;
  int32_t FrozenPosition = 0;
  int32_t CurrentSet = 1;
  bool LogoBar = false;

  // The module state the frames share.
  std::vector<TCreditLine> Lines;
  std::vector<uint8_t> Pixels;
  int32_t FadeRows = 50, TopRow = 0, ChangeStart = 340, ChangeEnd = 360;
  int32_t LastPosition = 0;
  bool AllPassed = false;
  uint32_t FreezeTime = 0;
  int32_t WaterPhase = 0;

 private:
  void Close();
  void DrawLogo(TSurf* logo, int x);
};

// Raised while the credits are shown; the cursor is not drawn then.
extern bool CreditsShowing;
// The form made by CreateCreditsForm ("TitleForm", 800 x 600, hidden).
TTitleForm* CreditsForm();
TTitleForm* CreateCreditsForm();
// Shows the credits screen (the main menu's and the demo menu's credits command).
void ShowCredits();

}  // namespace zk
