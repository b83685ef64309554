// Two tools of the interface designers: the look-switch dialog (Ctrl+F5 in developer mode), which
// reads the definitions of another nation's look while the game runs, and the rebuild of a look's
// picture-size file from the pictures themselves.
#pragma once
#include <array>
#include <cstdint>

#include "engine/ui/UDXControls.h"

namespace zk {

class TDXCheckBox;
class TDXGenericButton;

class TSDlg : public TDXForm {
 public:
  const char* ClassName() const override { return "TSDlg"; }
  void FormInit() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Command(int32_t id) override;

  TDXGenericButton* Button = nullptr;
  std::array<TDXCheckBox*, 4> Looks{};  // Alien, Amer, Rus, Arab
};

// Creates the dialog once ("Dialog", 200 x 170) and runs it modally.
void ShowTestDialog();
TSDlg* TestDialog();

// Writes "Interface\<nation>\edit\sizes.txt" of the current look anew from the pictures "*.tga" of
// that folder: "File=", "Width=", "Height=" and an empty line for each. The file is written whole
// beside the old one and replaces it only then; a picture that cannot be read or a failed write
// raises and leaves the old file as it was.
void RebuildSizesTxt();

}  // namespace zk
