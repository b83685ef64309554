// The mission screen's pictures of a look and the places of its panels: the sizes come from the
// pictures, the places from the look's layout parameters; on screens wider than 1024 the 1024
// pictures serve and what belongs to the bottom of the screen moves down.
#include "engine/foundation/PLang.h"
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UFaceBoxes.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/ULogForm.h"
#include "engine/gameui/UResourcePanel.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UHintPanel.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UUIDefinitions.h"

#include <algorithm>
#include <exception>

namespace zk {

namespace {

// x, y, w, h of a layout parameter for the current look.
struct TParam {
  int32_t x, y, w, h;
};
// The group index is InterfaceLook clamped to 0..9, so a look of 12 reads group 9 instead of
// running past the ten groups. InterfaceLook must therefore be set before a place is read.
TParam LookParam(const char* name) {
  const auto& g = GetUIParameter(name).Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  return {g[0], g[1], g[2], g[3]};
}

// A picture that is missing or cannot be read leaves its control empty.
bool PictureThere(const std::string& file) { return InterfacePictureThere(file); }
// Activate can throw as well as return false. Both count as not ready here, as do a null surface
// and one without a file name, so one unreadable picture does not stop the layout.
bool SurfReady(TSurf* s) {
  try {
    return s && !s->imageFile.empty() && s->Activate();
  } catch (const std::exception&) {
    return false;
  }
}
// A surface that is not ready measures 0 by 0. The layout code divides and subtracts these sizes
// without checks, and a control without a picture simply gets no area.
int32_t SurfWidth(TSurf* s) { return SurfReady(s) ? s->width : 0; }
int32_t SurfHeight(TSurf* s) { return SurfReady(s) ? s->height : 0; }
// Without the file SetImage is not called, so the control keeps whatever picture it held before.
template <class T>
void TakePicture(T* control, const std::string& file, int32_t key) {
  if (PictureThere(file)) control->SetImage(file, key);
}
// The overload for a bare surface: its SetImage is called without a key, so the colour key is set
// on its own afterwards.
void TakePicture(TSurf* surface, const std::string& file, int32_t key) {
  if (!PictureThere(file)) return;
  surface->SetImage(file);
  surface->colorKey = key;
}

// The Russian and Arabian looks (their command-panel picture holds three backgrounds).
bool ThreeBackgrounds(int32_t look) { return look % 3 == 2 || look % 3 == 0; }

}  // namespace

// Loads a look in one pass, and the order matters: each picture is taken before its size is read,
// and a panel is placed after the panels whose edges it uses. The info panel comes first at the
// bottom, then the command panel at its right edge, then the face panel at the command panel's
// right edge.
void TGameScreen::LoadInterface(int32_t look) {
  const int32_t sw = ScreenWidth(), sh = ScreenHeight();
  SetBounds(0, 0, sw, sh);
  // LookParam and PagePicture go by InterfaceLook, so it has to change before the definitions are
  // loaded and the first place is read.
  InterfaceLook = look;
  LoadedLook = look;
  LoadLookDefinitions();
  try {
    LoadHintDefinitions(look);
  } catch (const std::exception& e) {
    GraphicsLog(16, e.what());  // the hints keep their default icons
  }
  const std::string folder = GameScreenLookFolder(look);
  // Without a folder for the look the method stops here: the screen's bounds and the look numbers
  // are already changed, but the panels keep their pictures and places.
  if (folder.empty()) return;
  auto picture = [&](const char* name) { return folder + name + ".tga"; };

  TakePicture(TopBar, picture("toolbar"), 255);
  TopBar->SetBounds(0, 0, SurfWidth(TopBar->Picture), SurfHeight(TopBar->Picture));
  TakePicture(PauseButton, picture("ToolBar_button_pause"), 255);
  // The pause picture is a sheet of 4 columns and 3 rows and the button is one cell of it: a sheet
  // of 160 by 90 gives a button of 40 by 30.
  PauseButton->Width = SurfWidth(PauseButton->Picture.get()) / 4;
  PauseButton->Height = SurfHeight(PauseButton->Picture.get()) / 3;
  for (int i = 0; i < 5; ++i) {
    TDXGenericButton* b = ToolButtons[i];
    TakePicture(b, folder + "ToolBtn" + std::to_string(i + 1) + ".tga", 255);
    // These sheets have a single column of 3 rows, so the full width counts and the height is
    // divided.
    b->Width = SurfWidth(b->Picture.get());
    b->Height = SurfHeight(b->Picture.get()) / 3;
  }
  LayoutToolButtons();
  TakePicture(ResourcePanel, picture("ResourceBar"), -1);
  // The bar is set against the right edge and is a fifth of its picture's height: on a screen 1024
  // wide a picture of 300 by 100 gives left 724 and height 20.
  ResourcePanel->SetBounds(sw - SurfWidth(ResourcePanel->Picture), 0, SurfWidth(ResourcePanel->Picture),
                           SurfHeight(ResourcePanel->Picture) / 5);
  // In this parameter h is the margin kept free below the view, not the view's height. With a
  // screen height of 768, y 30 and h 140 the view is 598 high.
  const TParam view = LookParam("gamescreen");
  View->SetBounds(0, view.y, sw, sh - view.y - view.h);

  // PagePicture caches by name alone while its folder depends on the look. Pictures kept from the
  // previous look would go on being drawn, so they are dropped before the new look is painted.
  InfoPanel->FreePictures();
  TakePicture(InfoPanel, picture("InfoPanel"), -1);
  const int32_t iw = SurfWidth(InfoPanel->Picture), ih = SurfHeight(InfoPanel->Picture);
  InfoPanel->SetBounds(0, sh - ih, iw, ih);
  // The panel is split 80 pixels from its top: a height of 200 gives parts of 80 and 120, a height
  // of 60 gives 60 and 0. The min and max keep the lower part from getting a negative height.
  SubInfoPanel[0]->SetBounds(0, 0, iw, std::min(80, ih));
  SubInfoPanel[1]->SetBounds(0, 80, iw, std::max(0, ih - 80));

  TakePicture(CommPanel, picture("CommPanel"), 255);
  const int32_t ch = SurfHeight(CommPanel->Picture);
  // Looks 1, 4 and 7 have two backgrounds side by side, the other looks from 1 to 9 have three.
  // The count is set first because the width below is the picture's width divided by it.
  CommPanel->Backgrounds = ThreeBackgrounds(look) ? 3 : 2;
  CommPanel->SetBounds(iw, sh - ch, SurfWidth(CommPanel->Picture) / CommPanel->Backgrounds, ch);
  TakePicture(CommPanel->IconSurface.get(), picture("Buttons"), 255);
  CommPanel->Build();

  TakePicture(MiniMap->Background, picture("MiniMap"), 255);
  const int32_t mw = SurfWidth(MiniMap->Background), mh = SurfHeight(MiniMap->Background);
  MiniMap->SetBounds(sw - mw, sh - mh, mw, mh);
  SubMiniMap[0]->SetBounds(0, 0, mw, std::min(80, mh));
  SubMiniMap[1]->SetBounds(0, 80, mw, std::max(0, mh - 80));

  TakePicture(SplitterSurf.get(), picture("sliders"), 255);
  TakePicture(FacePanel, picture("FacePanel"), -1);
  const int32_t fw = SurfWidth(FacePanel->Picture), fh = SurfHeight(FacePanel->Picture);
  // Starts where the command panel ends, so that panel's bounds must already be final.
  FacePanel->SetBounds(CommPanel->Right(), sh - fh, fw, fh);
  const int32_t sliderW = SurfWidth(SplitterSurf.get()) / 4, sliderH = SurfHeight(SplitterSurf.get());
  // Starting places at a half and three quarters of the face panel, 200 and 300 for a width of
  // 400. LayoutFacePanels reads the splitters' left and right edges, so they must stand before it
  // is called; it replaces the top and height given here.
  Splitters[0]->SetBounds(fw / 2, 8, sliderW, sliderH);
  Splitters[1]->SetBounds(fw * 3 / 4, 8, sliderW, sliderH);
  LayoutFacePanels();
  LayoutHintPanel();

  TakePicture(UndoButton, picture("SelectionUndo"), 255);
  TakePicture(RedoButton, picture("SelectionRedo"), 255);
  // The undo and redo sheets hold their three states side by side, so the width is divided; the
  // log button's sheet below stacks them, so there the height is.
  for (TDXGenericButton* b : {UndoButton, RedoButton}) {
    b->Width = SurfWidth(b->Picture.get()) / 3;
    b->Height = SurfHeight(b->Picture.get());
  }
  TakePicture(LogButton, picture("LogButton"), 255);
  LogButton->Width = SurfWidth(LogButton->Picture.get());
  LogButton->Height = SurfHeight(LogButton->Picture.get()) / 3;

  // The first nation panel of the look stands on the info panel's right, above the face panel.
  TDXImage* nationPanel = NationPanels[(look - 1) % 3 == 0 ? 0 : (look - 1) % 3 == 1 ? 1 : 4];
  // Looks 1, 4 and 7 use panel 0, looks 2, 5 and 8 panel 1, and looks 3, 6 and 9 panel 4. These
  // are the first panels of the groups shown further down.
  TakePicture(nationPanel, picture("Panel1"), 255);
  // The panel's lower edge rests on the face panel's top, so both the info panel and the face
  // panel must have been placed.
  nationPanel->SetBounds(InfoPanel->Right(), FacePanel->Top - SurfHeight(nationPanel->Picture),
                         SurfWidth(nationPanel->Picture), SurfHeight(nationPanel->Picture));
  LayoutSpeedButtons();

  CreateSpeedBar(CommPanel, u"Speed:scroll|1");
  // Called again after CreateSpeedBar, so that the bar stands at the look's place whatever that
  // call did to it.
  LayoutSpeedButtons();

  const bool toolBar = sw != 576;
  TopBar->SetVisible(toolBar);
  // Looks outside 1..9 hide the info panel, and the loop below makes the other four panels follow
  // it.
  InfoPanel->SetVisible(look >= 1 && look <= 9);
  for (TDXControl* c : {static_cast<TDXControl*>(CommPanel), static_cast<TDXControl*>(MiniMap),
                        static_cast<TDXControl*>(FacePanel), static_cast<TDXControl*>(ResourcePanel)})
    c->SetVisible(InfoPanel->Visible);
  // Look 5 gives (5 - 1) % 3 = 1, which shows panels 1 to 3 and hides the rest.
  const int32_t nation = (look - 1) % 3;
  NationPanels[0]->SetVisible(nation == 0);
  for (int i = 1; i <= 3; ++i) NationPanels[i]->SetVisible(nation == 1);
  for (int i = 4; i <= 5; ++i) NationPanels[i]->SetVisible(nation == 2);
  // Has to come after the loop above, which would show the face panel again.
  if (!toolBar) FacePanel->Hide();
  // A new look starts with the log closed.
  if (Log) Log->Hide();
  // The view's status lines start from its top until the resource panel says where it ends.
  LayoutStatusTextLines(0);

  PausedLabel->SetCaption(GetText(438));
  // The label's upper edge, not its middle, lies at half the view's height. Across, it is centred:
  // a view of 1024 and a label of 200 give left 412.
  PausedLabel->Top = View->Top + View->Height / 2;
  PausedLabel->Left = (View->Width - PausedLabel->Width) / 2;
  PausedLabel->Hide();
  // The lower bar is as high as the taller of the two corner panels, so it covers both: heights of
  // 168 and 200 give 200.
  const int32_t bottom = std::max(InfoPanel->Height, MiniMap->Height);
  FilmBars[0]->SetBounds(0, sh - bottom, sw, bottom);
  FilmBars[1]->SetBounds(0, 0, sw, TopBar->Height);
  for (TDXColorPanel* bar : FilmBars) bar->Show();
  DrawDialogFrame(look);
  Invalidate();
}

// Sets places alone; the sizes come from the pictures in LoadInterface. ToolButtons[0] reads the
// parameter "ToolBarButton1", and so on up to 5.
void TGameScreen::LayoutToolButtons() {
  for (int i = 0; i < 5; ++i) {
    const TParam p = LookParam(("ToolBarButton" + std::to_string(i + 1)).c_str());
    ToolButtons[i]->Left = p.x, ToolButtons[i]->Top = p.y;
  }
  const TParam p = LookParam("PauseBtn");
  PauseButton->Left = p.x, PauseButton->Top = p.y;
}

// Moves the controls without touching their sizes, so it can be called repeatedly. The log
// button's top goes through BottomParamY, while the others take the parameter's y as it stands.
void TGameScreen::LayoutSpeedButtons() {
  const TParam speed = LookParam("Speed"), undo = LookParam("SelectionUndo"), redo = LookParam("SelectionRedo");
  SpeedBar->Left = speed.x, SpeedBar->Top = speed.y;
  UndoButton->Left = undo.x, UndoButton->Top = undo.y;
  RedoButton->Left = redo.x, RedoButton->Top = redo.y;
  const TParam log = LookParam("LogButton");
  LogButton->Left = log.x;
  LogButton->Top = BottomParamY("LogButton");
}

// The icons fill the whole panel, starting at its own corner, and GameHints gets the same width. A
// look whose parameter has no width or no height hides the panel.
void TGameScreen::LayoutHintPanel() {
  const TParam p = LookParam("HintPanel");
  HintPanel->SetBounds(p.x, BottomParamY("HintPanel"), p.w, p.h);
  HintIcons->SetBounds(0, 0, p.w, p.h);
  GameHints().PanelWidth = p.w;
  HintPanel->SetVisible(p.w > 0 && p.h > 0);
}

// Divides the face panel into three boxes between the splitters. Here p.w is the margin at the
// right end, not a width: with a panel of 400, p.x and p.w of 10 and splitters 8 wide at 200 and
// 300, the boxes are 190, 92 and 82 wide.
void TGameScreen::LayoutFacePanels() {
  const TParam p = LookParam("FacePanel");
  TDXSplitter* a = Splitters[0];
  TDXSplitter* b = Splitters[1];
  FaceBoxes[0]->SetBounds(p.x, p.y, a->Left - p.x, p.h);
  // The splitters follow the first box in top and height, so its bounds must be set first.
  for (TDXSplitter* s : {a, b}) s->Top = FaceBoxes[0]->Top, s->Height = FaceBoxes[0]->Height;
  FaceBoxes[1]->SetBounds(a->Right(), p.y, b->Left - a->Right(), p.h);
  FaceBoxes[2]->SetBounds(b->Right(), p.y, FacePanel->Width - p.w - b->Right(), p.h);
  for (TFaceBox* box : FaceBoxes) box->ApplyLook();
}

}  // namespace zk
