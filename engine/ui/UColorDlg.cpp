// The developers' colour tool.
#include "engine/ui/UColorDlg.h"

#include <algorithm>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

// Shared by the plane, the bar, the swatch and the cells: one control changes it and the others
// read it when they repaint. It outlives a showing, and ShowColorDialog resets only the size and
// the selected cell, so the last colour is still there on reopening.
TColorDialogState ColorDialogState;

namespace {

// Set by FormInit and cleared by Done, so it is null while no dialog exists.
TColorDlg* g_colorDialog = nullptr;

// Looks one level up only, so it finds the dialog just for its direct children and gives null for
// a control placed elsewhere.
TColorDlg* DialogOf(TDXControl* c) { return c ? dynamic_cast<TColorDlg*>(c->Parent) : nullptr; }

void InvalidateParent(TDXControl* c) {
  if (c && c->Parent) c->Parent->Invalidate();
}

uint32_t HsvColour(int h, int s, int v) {
  uint8_t r, g, b;
  HSVToRGB(h, s, v, r, g, b);
  return MakeRGB(r, g, b);
}

// An interface colour 0xRRGGBB as hue, saturation and value.
void TakeColour(uint32_t colour, uint16_t& h, uint16_t& s, uint16_t& v) {
  // The narrowing casts cut out one byte each: 0x374C15 gives 0x37, 0x4C and 0x15.
  const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
  int hh, ss, vv;
  RGBToHSV(r, g, b, hh, ss, vv);
  h = uint16_t(hh), s = uint16_t(ss), v = uint16_t(vv);
}

// A change of the current colour is shown on the interface at once while the preview is on.
void PreviewChange(TDXControl* c) {
  if (TColorDlg* d = DialogOf(c); d && d->Previewing()) d->ApplyColour();
}

// The chosen named colour's name, empty when none is chosen.
std::string ChosenName(const TColorDlg* d) {
  if (!d->ColourCombo || d->ColourCombo->ItemIndex < 0) return {};
  return WideToAnsi(d->ColourCombo->Text);
}

// Reads the look afresh on each call, so an edit goes to the column of the look in force at that
// moment.
int Column() { return CurrentLookColumn(InterfaceLook); }

}  // namespace

// The looks repeat in steps of three, so look 5 uses column 2 like looks 2 and 8. Any number
// outside 1 to 9 falls to column 0.
int CurrentLookColumn(int look) {
  switch (look) {
    case 1: case 4: case 7: return 1;
    case 2: case 5: case 8: return 2;
    case 3: case 6: case 9: return 3;
    default: return 0;
  }
}

// ---- the plane ----------------------------------------------------------------------------

void TColorTri::Paint() {
  auto& st = ColorDialogState;
  if (Canvas->Lock()) {
    // Each column is one degree of hue and each pair of rows one step of saturation, so y 0 to 200
    // covers 0 to 100. The click handler divides by 2 for the same reason.
    for (int y = 0; y <= 200; ++y)
      for (int x = 0; x < 360; ++x) {
        uint8_t r, g, b;
        HSVToRGB(x, y / 2, st.value, r, g, b);
        Canvas->PutPixel(x, y, RGBToColor16(r, g, b));
      }
    uint8_t r, g, b;
    HSVToRGB(st.hue, st.saturation, st.value, r, g, b);
    auto n = [](int v) { return AnsiToWide(std::to_string(v)); };
    const std::u16string text = u"R: " + n(r) + u" G: " + n(g) + u" B: " + n(b) + u"       H: " + n(st.hue) +
                                u" S: " + n(st.saturation) + u" V: " + n(st.value);
    Canvas->TextOut(50, 205, 360, 0, 0, text, 0xFFFFFF);
    Canvas->Unlock();
  }
  // Four short strokes form a cross that leaves the chosen pixel itself free. Hue 120 and
  // saturation 50 put its centre at (120, 100), with the horizontal strokes at x 117 to 119 and
  // 121 to 123.
  const int h = st.hue, s2 = 2 * st.saturation;
  Canvas->FillRect(h + 1, s2, 3, 1, 0);
  Canvas->FillRect(h - 3, s2, 3, 1, 0);
  Canvas->FillRect(h, s2 + 1, 1, 3, 0);
  Canvas->FillRect(h, s2 - 3, 1, 3, 0);
}

bool TColorTri::HandleEvent(const TDXEvent& e) {
  auto& st = ColorDialogState;
  if (e.Kind == evKeyDown) {
    switch (e.Key) {
      // The subtraction is done in int, so 0 - 1 is caught as -1 before the cast to uint16_t. Both
      // ends hold instead of wrapping: hue 359 does not step on to 0.
      case 37: st.hue = uint16_t(std::max(0, st.hue - 1)); break;
      case 38: st.saturation = uint16_t(std::max(0, st.saturation - 1)); break;
      case 39: st.hue = uint16_t(std::min(359, st.hue + 1)); break;
      case 40: st.saturation = uint16_t(std::min(100, st.saturation + 1)); break;
      default: break;
    }
    PreviewChange(this);
    InvalidateParent(this);
  } else if (e.Kind == evLeftDown) {
    // Clamped because the coordinates may reach past the plane's range; a click at y 151 gives
    // saturation 75.
    st.hue = uint16_t(std::clamp(e.X, 0, 359));
    st.saturation = uint16_t(std::clamp(e.Y / 2, 0, 100));
    PreviewChange(this);
    SetFocusControl(nullptr);
    InvalidateParent(this);
  }
  return false;
}

// ---- the value bar ------------------------------------------------------------------------

void TColorBar::Paint() {
  auto& st = ColorDialogState;
  // Shows the current hue and saturation at every value, with 0 at the top and 100 at the bottom,
  // two rows a step.
  for (int y = 0; y <= 200; ++y) Canvas->FillRect(2, y, 20, 1, HsvColour(st.hue, st.saturation, y / 2));
  const int v2 = 2 * st.value;
  Canvas->FillRect(1, v2, 22, 2, 0);
  Canvas->FillRect(0, v2 - 3, 2, 8, 0);
  Canvas->FillRect(23, v2 - 3, 2, 8, 0);
}

bool TColorBar::HandleEvent(const TDXEvent& e) {
  auto& st = ColorDialogState;
  auto changed = [&] {
    PreviewChange(this);
    InvalidateParent(this);
  };
  if (e.Kind == evLeftDown) {
    st.value = uint16_t(std::clamp(e.Y / 2, 0, 100));
    SetFocusControl(nullptr);
    PreviewChange(this);
    // HoverControl marks the drag. Moves count only while it points here and the left button is
    // held, so a button pressed elsewhere and dragged over the bar changes nothing.
    HoverControl = this;
    InvalidateParent(this);
  } else if (e.Kind == evMouseMove && HoverControl == this && (e.Shift & ssLeft)) {
    st.value = uint16_t(std::clamp(e.Y / 2, 0, 100));
    changed();
  } else if (e.Kind == evLeftUp) {
    // Cleared only if the bar still holds it, so another control's claim is not lost.
    if (HoverControl == this) HoverControl = nullptr;
  } else if (e.Kind == evKeyDown && e.Key == 33) {
    st.value = uint16_t(std::max(0, st.value - 1));
    changed();
  } else if (e.Kind == evKeyDown && e.Key == 34) {
    st.value = uint16_t(std::min(100, st.value + 1));
    changed();
  }
  return false;
}

// ---- the swatch and the cells -------------------------------------------------------------

void TColorC::Paint() {
  auto& st = ColorDialogState;
  Canvas->FrameRect(0, 0, Width, Height, 1, 0xFFFFFF);
  Canvas->FillRect(1, 1, Width - 2, Height - 2, HsvColour(st.hue, st.saturation, st.value));
}

bool TColorC::HandleEvent(const TDXEvent& e) {
  if (e.Kind != evRightDown) return false;
  auto& st = ColorDialogState;
  SetFocusControl(nullptr);
  // Stores the current colour in the selected cell; selection 29 means none and is skipped. Only
  // the cell's own fields change here, and the numbered table gets them when command 960 runs.
  if (TColorDlg* d = DialogOf(this); d && st.selectedCell >= 1 && st.selectedCell <= 28) {
    auto* cell = static_cast<TColorCell*>(d->Bars[size_t(st.selectedCell)]);
    cell->Hue = st.hue, cell->Saturation = st.saturation, cell->Value = st.value;
  }
  InvalidateParent(this);
  return false;
}

void TColorCell::Paint() {
  // Whether a cell is marked is worked out from the shared selection at each paint, which is why
  // selecting a cell invalidates the parent: the cell marked before must redraw too.
  Canvas->FrameRect(0, 0, Width, Height, 1, ColorDialogState.selectedCell == Number ? 0xFF00FF : 0xFFFFFF);
  Canvas->FillRect(1, 1, Width - 2, Height - 2, HsvColour(Hue, Saturation, Value));
}

bool TColorCell::HandleEvent(const TDXEvent& e) {
  auto& st = ColorDialogState;
  if (e.Kind == evLeftDown) {
    st.selectedCell = Number;
    SetFocusControl(nullptr);
    InvalidateParent(this);
  } else if (e.Kind == evRightDown) {
    st.selectedCell = Number;
    st.hue = Hue, st.saturation = Saturation, st.value = Value;
    // Called directly and not through PreviewChange, so taking a cell's colour changes the chosen
    // named colour even while the preview box is unchecked.
    if (TColorDlg* d = DialogOf(this)) d->ApplyColour();
    SetFocusControl(nullptr);
    // One level higher than in the other branch: this invalidates the parent of the dialog, since
    // the colour just applied may show outside it.
    if (Parent) InvalidateParent(Parent);
  }
  return false;
}

// ---- the dialog ---------------------------------------------------------------------------

TColorDlg* ColorDialog() { return g_colorDialog; }

void ShowColorDialog() {
  auto& st = ColorDialogState;
  // The size has to be set before the dialog is created, as the centring below uses it.
  st.width = 600, st.height = 270;
  st.selectedCell = 29;
  // An existing dialog is used again and not centred anew, so it reopens in the corner it was last
  // moved to.
  if (!g_colorDialog)
    g_colorDialog = TDXControl::Create<TColorDlg>(Desktop, (Desktop->Width - st.width) / 2,
                                                  (Desktop->Height - st.height) / 2, st.width, st.height,
                                                  u"ColorDialog");
  SetFocusControl(nullptr);
  g_colorDialog->ShowModal();
}

void TColorDlg::FormInit() {
  g_colorDialog = this;
  Plane = Create<TColorTri>(this, 30, 10, 360, 200, u"ColorTri");
  Bars[0] = Create<TColorBar>(this, 390, 10, 20, 200, u"ColorBar");
  // Eight cells a row, 22 pixels apart and 23 between rows: cell 10 lands at x = 442, y = 43.
  for (int n = 1; n <= 28; ++n) {
    auto* cell = Create<TColorCell>(this, 420 + 22 * ((n - 1) % 8), 20 + 23 * ((n - 1) / 8), 20, 20,
                                    u"Cell " + AnsiToWide(std::to_string(n)));
    // Number must equal the index in Bars, because the swatch finds the selected cell by it.
    cell->Number = n;
    Bars[size_t(n)] = cell;
  }
  Swatch = Create<TColorC>(this, 510, 205, 50, 50, u"ColorCol");
  ColourCombo = Create<TDXComboBox>(this, 425, 125, 165, 25, u"ColorCmb");
  FontCombo = Create<TDXComboBox>(this, 425, 155, 165, 25, u"ColorCmbFont");
  FontCombo->Enabled = false;
  FontCombo->Hide();
  // The ids handed over as captions are the same numbers that Command switches on, so the two
  // lists have to change together.
  auto button = [this](int left, int top, int width, int height, const char16_t* name, int32_t command) {
    auto* b = Create<TDXGenericButton>(this, left, top, width, height, name);
    b->SetCaptionId(command);
    return b;
  };
  OkButton = button(420, 240, 80, 20, u"OkSaveButton", 960);
  CancelButton = button(420, 215, 80, 20, u"CancelButton", 486);
  CancelButton->IsCancel = true;
  UndoButton = button(420, 190, 80, 20, u"UndoButton", 488);
  // Clockwise from the top left, with ids 956 to 959 in that order; Command relies on it to tell
  // right from left and bottom from top. 584 and 254 are the dialog's 600 x 270 less the button's
  // 16.
  const int corners[4][2] = {{0, 0}, {584, 0}, {584, 254}, {0, 254}};
  for (int i = 0; i < 4; ++i)
    Corners[size_t(i)] = button(corners[i][0], corners[i][1], 16, 16,
                                (u"B" + AnsiToWide(std::to_string(i + 1))).c_str(), 956 + i);
  PreviewBox = Create<TDXCheckBox>(this, 200, 230, 216, 16, u"Ch1");
  PreviewBox->Text = u"|Preview";
  for (const auto& name : UIColorNames()) ColourCombo->List->Items.push_back(AnsiToWide(name));
  for (const auto& f : FontsList) FontCombo->List->Items.push_back(AnsiToWide(f.name));
  LoadUIColors();
  // Needs the cells in Bars and the colours just loaded, so it has to follow both.
  RefreshCells();
  BackColor = 0x374C15;
  ColorDialogState.value = 100;
  ColourCombo->OnChange = [this](TDXControl*) { OnColourChosen(); };
  FontCombo->OnChange = [this](TDXControl*) { OnFontChosen(); };
}

void TColorDlg::Done() {
  // The test keeps a dialog that ends from clearing the pointer to another one.
  if (g_colorDialog == this) g_colorDialog = nullptr;
}

void TColorDlg::OnShow() { SetFocusControl(CancelButton); }

bool TColorDlg::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown && e.IsMouse) {
    SetFocusControl(nullptr);
    InvalidateParent(this);
  }
  TDXForm::HandleEvent(e);
  return false;
}

bool TColorDlg::Previewing() const { return PreviewBox && PreviewBox->Checked; }

void TColorDlg::RefreshCells() {
  const int c = Column();
  for (int n = 1; n <= 28; ++n) {
    auto* cell = static_cast<TColorCell*>(Bars[size_t(n)]);
    // Cell n shows entry n - 1 of the numbered table; command 960 writes back with the same shift.
    TakeColour(uint32_t(NumberedUIColor(n - 1, c)), cell->Hue, cell->Saturation, cell->Value);
  }
}

void TColorDlg::ApplyColour() {
  const std::string name = ChosenName(this);
  if (name.empty()) return;
  auto& st = ColorDialogState;
  // Changes the colour table in memory only; the file is written by SaveUIColors under command
  // 960.
  SetUIColor(name, Column(), int32_t(HsvColour(st.hue, st.saturation, st.value)));
}

// Makes the chosen colour the current one, then shows or hides the font list depending on whether
// the colour's name ends in "text", in any case.
void TColorDlg::OnColourChosen() {
  const std::string name = ChosenName(this);
  const TColorParam* c = name.empty() ? nullptr : FindUIColor(name);
  if (!c) return;
  const int column = Column();
  auto& st = ColorDialogState;
  TakeColour(uint32_t(c->Colours[size_t(column)]), st.hue, st.saturation, st.value);
  // A name shorter than four characters is taken whole, which avoids a negative start and cannot
  // match "TEXT".
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  for (char& ch : tail) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (tail == "TEXT") {
    FontCombo->Enabled = true;
    FontCombo->Show();
    const std::u16string font = AnsiToWide(c->Fonts[size_t(column)]);
    FontCombo->SetText(font);
    const auto& items = FontCombo->List->Items;
    const auto at = std::find(items.begin(), items.end(), font);
    // A font missing from the list still shows as text but selects nothing, so the index is -1.
    FontCombo->List->ItemIndex = at == items.end() ? -1 : int32_t(at - items.begin());
    FontCombo->ItemIndex = FontCombo->List->ItemIndex;
  } else {
    FontCombo->SetText(u"");
    FontCombo->ItemIndex = -1;
    FontCombo->List->ItemIndex = -1;
    FontCombo->Enabled = false;
    FontCombo->Hide();
  }
  Invalidate();
}

void TColorDlg::OnFontChosen() {
  const std::string name = ChosenName(this);
  if (!name.empty()) SetUIColorFont(name, Column(), WideToAnsi(FontCombo->Text));
  Invalidate();
  // The font of a text style is used beyond this dialog, so the layout is applied again from the
  // desktop down.
  if (Desktop) Desktop->ApplyLayoutTree();
}

void TColorDlg::Command(int32_t id) {
  auto& st = ColorDialogState;
  switch (id) {
    // The cells reach the numbered table only here, before the save. Changes to named colours are
    // already in their table through ApplyColour and go out with the same save.
    case 960: {
      const int c = Column();
      for (int n = 1; n <= 28; ++n) {
        const auto* cell = static_cast<const TColorCell*>(Bars[size_t(n)]);
        SetNumberedUIColor(n - 1, c, int32_t(HsvColour(cell->Hue, cell->Saturation, cell->Value)));
      }
      SaveUIColors();
      ModalResult = 960;
      break;
    }
    case 486:
      // Reading the file again drops the changes made in memory since the last save, including
      // those already seen in the preview. Command 488 does the same but leaves the dialog open.
      LoadUIColors();
      RefreshCells();
      ModalResult = 486;
      break;
    case 488:
      LoadUIColors();
      RefreshCells();
      InvalidateParent(this);
      break;
    case 956: case 957: case 958: case 959:
      // On a desktop of 800 x 600, id 958 moves the dialog to Left 200 and Top 330, the bottom
      // right corner.
      Left = (id == 957 || id == 958) && Desktop ? Desktop->Width - st.width : 0;
      Top = (id == 958 || id == 959) && Desktop ? Desktop->Height - st.height : 0;
      ColourCombo->ApplyLook();
      FontCombo->ApplyLook();
      InvalidateParent(this);
      break;
    default: break;
  }
}

}  // namespace zk
