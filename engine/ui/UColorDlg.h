// The developers' colour tool (Ctrl+F8 in developer mode): a hue x saturation plane and a value
// bar choose a colour in HSV; 28 cells edit the first entries of the numbered colour table and a
// combo box any named colour (and the font of a text style) of the current look's column, live,
// until OK/save writes "Interface\UIColors.txt" or Cancel and Undo read it back.
#pragma once
#include <array>
#include <cstdint>

#include "engine/ui/UDXControls.h"

namespace zk {

class TDXCheckBox;
class TDXComboBox;
class TDXGenericButton;

// The colour being chosen, the selected cell (1..28; 29 none) and the dialog's size.
struct TColorDialogState {
  uint16_t hue = 0, saturation = 0, value = 100;
  int32_t selectedCell = 29;
  int32_t width = 600, height = 270;
};
extern TColorDialogState ColorDialogState;

// The colour column of a look: 1 Amer, 2 Rus, 3 Arab, 0 Alien.
int CurrentLookColumn(int look);

class TColorTri : public TDXControl {
 public:
  const char* ClassName() const override { return "TColorTri"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
};

class TColorBar : public TDXControl {
 public:
  const char* ClassName() const override { return "TColorBar"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
};

class TColorC : public TDXControl {
 public:
  const char* ClassName() const override { return "TColorC"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
};

class TColorCell : public TDXControl {
 public:
  const char* ClassName() const override { return "TColorCell"; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  int32_t Number = 0;
  uint16_t Hue = 0, Saturation = 0, Value = 0;
};

class TColorDlg : public TDXForm {
 public:
  const char* ClassName() const override { return "TColorDlg"; }
  void FormInit() override;
  void OnShow() override;
  void Done() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Command(int32_t id) override;
  // The chosen named colour takes the current colour in the look's column (nothing without one).
  void ApplyColour();
  void OnColourChosen();
  void OnFontChosen();
  // The cells take their colours from the numbered table again.
  void RefreshCells();
  // The preview box is checked: a change of the current colour shows at once.
  bool Previewing() const;

  TColorTri* Plane = nullptr;
  std::array<TDXControl*, 29> Bars{};  // 0 the value bar, 1..28 the cells
  TColorC* Swatch = nullptr;
  TDXComboBox* ColourCombo = nullptr;
  TDXComboBox* FontCombo = nullptr;
  TDXGenericButton *OkButton = nullptr, *CancelButton = nullptr, *UndoButton = nullptr;
  std::array<TDXGenericButton*, 4> Corners{};
  TDXCheckBox* PreviewBox = nullptr;
};

// Creates the dialog once ("ColorDialog", centred on the desktop) and runs it modally.
void ShowColorDialog();
TColorDlg* ColorDialog();

}  // namespace zk
