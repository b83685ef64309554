// The full-screen loading form (the mission's picture, name, coordinates and briefing, and the
// line naming the loading phase that the loaders report) and the small pause form.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/UHookSlots.h"
#include "engine/ui/UDXControls.h"

namespace zk {

class TDXImage;
class TDXLabel;
class TDXLoadProgress;

class TLoadingForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TLoadingForm"; }
  void FormInit() override;
  void OnShow() override;
  void OnHide() override {}
  void Done() override;
  // Lays out and sets the three mission labels and keeps the debriefing's texts.
  void SetMissionTexts(const std::u16string& name, const std::u16string& coordinates, const std::u16string& briefing);
  // Shows the language text of a loading phase and puts a few frames on the screen.
  void OnLoadProgress(int32_t textNumber);

  std::string PictureName;  // under "LoadImgs\<width>\", without ".tga"; empty: the default
  TDXImage* Background = nullptr;
  TDXLabel* PhaseLabel = nullptr;
  TDXLabel* NameLabel = nullptr;
  TDXLabel* CoordLabel = nullptr;
  TDXLabel* BriefLabel = nullptr;
  TDXLoadProgress* Progress = nullptr;
};

class TPauseForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TPauseForm"; }
  void FormInit() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Done() override;
  TDXLabel* StatusLabel = nullptr;
};

// The texts the debriefing screen shows of the mission last loaded.
struct TDebriefingTexts {
  std::u16string mission, coordinates, briefing;
};
extern TDebriefingTexts DebriefingTexts;

// What the two forms ask of the subsystems above them.
struct TLoadingFormHooks {
  std::function<void()> enterGameMusic;  // the in-game music flag on, every sound stopped
  std::function<void(const std::u16string&)> setDebriefMissionLabel;
  std::function<bool&()> gamePaused;     // the session's pause flag (the toolkit's own when empty)
  std::function<void(int32_t textNumber)> phaseShown;  // a listener for headless runs
};
extern TLoadingFormHooks LoadingFormHooks;
THookSlots LoadingFormHookSlots();

// Creates "LoadingForm" (the screen's size) and "PauseForm" (200 x 40, centred), both hidden.
void CreateLoadingForms();
TLoadingForm* LoadingForm();
TPauseForm* PauseForm();

}  // namespace zk
