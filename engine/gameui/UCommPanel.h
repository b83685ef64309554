// The command panel of the game screen: one button for every command-button definition that has
// a place in the panel, of which it shows the buttons of one button menu at a time (the menu the
// selection wants, or a sub-menu the player opened). A press opens a sub-menu, goes back to the
// parent menu, or sends the button's pseudo key to the game's keys, where the action runs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gameui/UCommandIcons.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/USkinControls.h"

namespace zk {

class TCommPanel;

// A button's place in the panel from its cell in the icon grid (36-pixel cells; a right half cell
// keeps its 18-pixel offset) and the panel's grid origin and button size.
struct TCommButtonPlace {
  int32_t left, top, width, height;
};
TCommButtonPlace CommButtonPlace(int32_t cellX, int32_t cellY, bool halfWidth, int32_t x, int32_t y, int32_t w,
                                 int32_t h);
// The column of the icon picture a button is drawn from: 0 disabled or hidden, 3 done, and for an
// available button 4 pressed or checked, 2 hovered, else 1.
int32_t CommIconColumn(uint8_t state, bool pressed, bool checked, bool hovered);
// The research buttons of the levels 2 and 3 (hidden while they wait for their prerequisites).
bool IsResearchLevelButton(int32_t code);

class TCommButton : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void CaptureLost() override;
  const char* ClassName() const override { return "TCommButton"; }
  void Press(uint8_t shift);
  void SetPressed(bool pressed);
  // The hint of the button with the reason of a disabled one.
  std::u16string BuildHint() const;

  bool PressedLook = false;
  TCommPanel* Panel = nullptr;
  int32_t Row = -1;
  uint8_t Code = 0;
  char16_t Accelerator = 0;
  std::u16string HintText;
  int32_t PseudoKey = 0;
  TIconState Icon;
  int32_t IconNumber = -1;
  bool MousePressed = false, Hovered = false, HalfWidth = false;
  // The half cell (0..29, two a cell, cells row by row) the button's left edge stands on.
  int32_t PlacedHalf = 0;
  uint32_t HoverStart = 0;
  std::u16string HintToShow;
};

// What the panel asks of the rest of the game; every slot may stay empty.
struct TCommPanelHooks {
  // The button's pseudo key into the game's keys (empty: the game screen's key press).
  void (*keyPress)(int32_t key, uint8_t shift) = nullptr;
  // The status hint line (an empty text clears it); the floating tool tip.
  void (*statusHint)(const std::u16string& text) = nullptr;
  void (*showToolTip)(TDXControl* control, const std::u16string& text) = nullptr;
  uint32_t (*nowMs)() = nullptr;
};
extern TCommPanelHooks CommPanelHooks;

class TCommPanel : public TDXImage {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent&) override { return false; }
  const char* ClassName() const override { return "TCommPanel"; }

  // The buttons for the current look (grid "CommButtons", icons of "CommButtonsSize").
  void Build();
  void ShowMenu(int32_t menu);
  // The shown buttons at their cells; one whose cell a button shown before it holds (a side may
  // hold more artefacts than the cells kept for them) takes the first free cell instead, so that
  // every offered button can be reached. The rows under the factory's boxes stay free (a
  // factory's page then has two cells left for artefacts).
  void PlaceShownButtons(int32_t menu);
  void ShowParentMenu();
  // Once a frame: the menu the selection wants (a new one is shown), and a sub-menu opened with
  // Shift held closes when Shift is up.
  void Frame(int32_t wantedMenu, bool shiftHeld);
  TCommButton* ButtonOfCode(int32_t code) const;
  // The five factory combo boxes (chassis, engine, control, weapon, the turret's weapon) on
  // "CommPanelCombos" and "CommPanelTurretComboBox"; the shown ones are refilled from the
  // factory choices.
  void LayoutCombos();
  void UpdateCombos(int32_t menu);
  // A combo's choice goes into the factory choices and the building's chosen parts.
  void OnFactoryComboChange(TDXImageComboBox* combo);

  std::array<TCommButton*, kButtonDefCount> Buttons{};
  int32_t RequestedMenu = -1;
  int32_t ShownMenu = -1;
  std::unique_ptr<TSurf> IconSurface;  // the look's "Buttons.tga", colour key 255
  bool ReturnAfterCommand = false;
  std::array<TDXImageComboBox*, 5> Combos{};
  bool CombosChanged = false;  // a combo changed the choices: the game screen updates the panel
  int32_t IconWidth = 36, IconHeight = 36;  // "CommButtonsSize"
  int32_t GridX = 0, GridY = 0, GridW = 36, GridH = 36;  // "CommButtons"
  int32_t Backgrounds = 2;  // side by side in the look's "CommPanel.tga"
};

}  // namespace zk
