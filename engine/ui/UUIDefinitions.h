// The interface definition files: per-look layouts (ui.txt), named colours and text styles
// (UIColors.txt), the dialog templates (UIDlg<nation>.txt), the picture sets their elements are
// made of (UIComp<nation>.txt) and the picture sizes (<nation>\edit\sizes.txt); the size of an
// element from its picture set, and the composition that turns an element into picture controls.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/UHookSlots.h"
#include "engine/ui/UDXControls.h"

namespace zk {

class TDXImage2;
class TText;
class TSurfCache;

// One named colour: the colours and style fonts of the Alien, Amer, Rus and Arab columns.
struct TColorParam {
  std::array<int32_t, 4> Colours{};
  std::array<std::string, 4> Fonts;
};

// One element of a dialog template.
struct OElement {
  int32_t X = 0, Y = 0;
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t RepeatX = 0, RepeatY = 0;
  int32_t Width = 0, Height = 0;
  int32_t TileWidth = 0, TileHeight = 0;
  std::string Kind;
  std::string ElementName;
  std::string PictureSet;
  std::u16string Caption;
  std::string FontStyle;
  bool NoCenter = false, NotVisible = false, NotEnabled = false;
};

// One item of a picture set.
struct TComp {
  int32_t X = 0, Y = 0;
  std::string Part;
  std::string Picture;
};

// One composed part: the picture control and the caption control (either may be nil).
struct TImg {
  int32_t X = 0, Y = 0;
  std::string Picture;
  TDXImage2* Image = nullptr;
  TText* Text = nullptr;
};

// What the definitions tell the interfaces above them.
struct TUIDefinitionHooks {
  // The templates were read for the alien look: the game screen builds its interface again.
  std::function<void()> forgetGameScreenLook;
};
extern TUIDefinitionHooks UIDefinitionHooks;
THookSlots UIDefinitionHookSlots();

// The shared picture cache of the skinned controls (made by InitUIDefinitions).
TSurfCache* UIPictureCache();

// The look index is InterfaceLook of the graphics core (0 alien, 1..9 three rows of Amer, Rus, Arab).
// "Alien", "Amer", "Rus", "Arab"; unchanged for a look above 9.
void GetNationFolder(std::string& folder);

// The whole start-up of the definitions (look 1, every file, the layout hook of the toolkit, the
// missing-archive question).
void InitUIDefinitions();
// The question asked when an archive is missing and has to be fetched (text 492, "Information",
// OK and Cancel): OK looks for it again, Cancel ends the program at once with exit code 1.
void ConfirmLongOperation(const std::string& archiveName);
// After a change of the data (a mod switch): the composed element pictures are released and the
// layouts, colours, sizes, templates and picture sets of the current look are read again.
void ReloadUIDefinitions();
// Everything read is forgotten and the composed parts and frame surfaces are released.
void DoneUIDefinitions();

void LoadUIParameters();
void SaveUIParameters();
void LoadUIColors();
void SaveUIColors();
void LoadSizesTxt();
void LoadDialogTemplates();
void LoadUIComponents();
// The three files of a look, as the forms re-read them after changing the look.
void LoadLookDefinitions();

// Readers of the files' text (tests feed them directly); `file` names the source in errors.
void ReadUIParameters(const std::string& text, const std::string& file);
void ReadUIColors(const std::string& text, const std::string& file);
// The largest picture of sizes.txt: the screen of the largest look. A side beyond it (or below
// 0) is an EUIDefinitionError naming the file, the line and the value.
constexpr int32_t kLargestLookWidth = 1024, kLargestLookHeight = 768;
// The largest repeat count of a template's element; larger values of a damaged file are taken
// at this limit.
constexpr int32_t kLargestLookRepeat = 256;
void ReadSizesTxt(const std::string& text, const std::string& file = "sizes.txt");
// A template that the file ends in (no "[end TEMPLATE]") is an EToolkitError naming the file.
void ReadDialogTemplates(const std::string& text, const std::string& file = "");
void ReadUIComponents(const std::string& text, const std::string& file);

// The files the colours and the dialog templates of the current look come from.
std::string UIColorsFile();
std::string DialogTemplatesFile();

// Throws EUIDefinitionError "Unknown UI parameter "<name>" in Interface\ui.txt".
const TUIParamSet& GetUIParameter(const std::string& name);
const TUIParamSet* FindUIParameter(const std::string& name);
// Throws EUIDefinitionError "Unknown color: "<name>" in " and the colours' file.
int32_t GetUIColor(const std::string& name);
const TColorParam* FindUIColor(const std::string& name);
// The numbered colour table (columns Amer, Rus, Arab, Alien as in the file).
const std::vector<std::array<int32_t, 4>>& NumberedUIColors();
// The names of the named colours in the file's order.
std::vector<std::string> UIColorNames();
// The developers' colour tool changes the definitions in memory; the text styles follow at once.
// A column is 0 Alien, 1 Amer, 2 Rus, 3 Arab; unknown names and indices change nothing.
void SetUIColor(const std::string& name, int column, int32_t colour);
void SetUIColorFont(const std::string& name, int column, const std::string& font);
int32_t NumberedUIColor(int index, int column);
void SetNumberedUIColor(int index, int column, int32_t colour);

// Copies the element into `element`; nothing changes when the template or the element is missing.
void FindUIElement(const std::string& templ, const std::string& elementName, OElement& element);
const std::vector<OElement>* FindTemplate(const std::string& templ);
void CopyElement(const OElement& from, OElement& to);
bool PictureSetExists(const std::string& set);
// A missing set leaves the outputs alone; an index outside the set throws EToolkitError.
void GetComponentPart(const std::string& set, int index, int& x, int& y, int& width, int& height, std::string& part,
                      std::string& picture);
int ComponentCount(const std::string& set);
// Width and height of a picture by sizes.txt, 0 x 0 when it has no entry.
void PictureSize(const std::string& picture, int& width, int& height);
// The "1024" prefix of a picture name for the current screen width.
std::string ScreenPictureName(const std::string& picture);

void ComputeElementSize(OElement& element, bool usePartNames);
void ComposeElementSurface(const std::string& section, OElement& element, const std::string& state, bool recomputeSize,
                           bool offsetByPosition, TDXControl* parent, bool usePartNames);
std::string CompositionKey(const std::string& section, const OElement& element, const std::string& state);
const std::vector<TImg>* FindComposition(const std::string& key);
void ShowElementParts(const std::string& key, bool visible);
void MoveElementParts(int left, int top, const std::string& key);
void ReleaseElementSurfaces(const std::string& key);

// The four shared dialog-frame surfaces get the pictures of the look.
void DrawDialogFrame(int look);
TSurf* DialogFrameSurface(int index);  // 0 corners, 1 horizontal, 2 vertical, 3 texture

}  // namespace zk
