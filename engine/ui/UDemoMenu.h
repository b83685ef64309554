// The developer's demo menu (shown in place of the intro and the main menu with DEMOMENU): plain
// buttons that start test missions, a listed mission, a saved game, the main menu, the
// multiplayer entry, test films and the credits, and edit the profile folders. And the outro: a
// full picture that ends the program on a click, Enter, Esc or Space, or after 30 seconds.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/UHookSlots.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"

namespace zk {

// What the demo menu reaches above the toolkit; an empty slot does nothing.
struct TDemoMenuHooks {
  // The game screen's return procedure becomes the demo menu's and the game starts (kind 0 a
  // single mission, 3 a saved game); false when it did not start.
  std::function<bool(int32_t kind, const std::string& name)> startGame;
  // The commands of screens the toolkit does not own: the campaign map (954), the film sequences
  // (972 .. 985), the test music (950), the element sizes (970), the fonts list (986), the
  // multiplayer frame hook cleared at showing (0).
  std::function<void(int32_t command)> command;
  // The keys F1 (the diplomacy form) and F5 (the sound test).
  std::function<void(uint16_t key)> key;
  // The outro silences the game.
  std::function<void()> stopAllSounds;
  // Every frame while the menu is up (the sound test's end).
  std::function<void()> tick;
};
extern TDemoMenuHooks DemoMenuHooks;
THookSlots DemoMenuHookSlots();

// The fixed developer test missions (933, 935, 938 and 938 with Shift).
extern const char* const kDemoTestMissions[4];

class TDemoMenu : public TDXForm {
 public:
  const char* ClassName() const override { return "TDemoMenu"; }
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;
  void StartGame(int32_t kind, const std::string& name);
  void StartListedMission();
  void RefreshProfileList();
  void ProfileListChanged();

  TDXEdit* NewProfileEdit = nullptr;
  TDXListBox* ProfileList = nullptr;
  TDXListBox* TestList = nullptr;
  TDXImage* Logo = nullptr;
  bool ShiftHeld = false;
};

class TOutroForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TOutroForm"; }
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void FormInit() override;
  void OnShow() override;

  TDXImage* Picture = nullptr;
  uint32_t StartTime = 0;
};

// The mission end's won flag of the demo: the outro shows its "you won" picture.
extern bool DemoGameWon;
// The first call shows the outro over everything; the second ends the program.
void ShowOutro();
extern std::function<void()> OutroHook;
TOutroForm* OutroForm();

TDemoMenu* DemoMenu();
TDemoMenu* CreateDemoMenu();

}  // namespace zk
