// The command panel: its buttons laid out on the icon grid, the menu shown, the back step and
// the buttons' drawing, hover hints and presses.
#include "engine/gameui/UCommPanel.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include <algorithm>
#include <optional>

#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UFactoryChoices.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Tga.h"
#include "engine/session/UGameFrame.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "platform/clock/Clock.h"
#include "platform/text/CodePage.h"

namespace zk {

TCommPanelHooks CommPanelHooks;

namespace {

// Added to a button's code to form its PseudoKey: code 47 gives 0xBB2F.
constexpr int32_t kCommandKeyBase = 0xBB00;
constexpr int32_t kCancelCode = 0, kCancelCode2 = 1, kStopCode = 3;
constexpr int32_t kVehBuildCode = 201, kVehicleMenu = 9, kBuildMenu = 51;
constexpr int32_t kReplaceWeaponMenu = 66;
constexpr int32_t kConstructVehicleCode = 47;
constexpr int32_t kPlaceWeaponCode = 216, kPlaceWeapon2Code = 217;
constexpr int32_t kCombos = 5, kTurretCombo = 4;
constexpr uint32_t kHintDelayMs = 500;

struct TCommParam {
  int32_t x, y, w, h;
};
// The four numbers of a parameter set for the current look, with the look clamped to the ten
// groups. An unknown name gives zeros, which Build takes as "keep the icon size".
TCommParam CommLookParam(const char* name) {
  const TUIParamSet* p = FindUIParameter(name);
  if (!p) return {0, 0, 0, 0};
  const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  return {g[0], g[1], g[2], g[3]};
}

uint32_t CommNow() { return CommPanelHooks.nowMs ? CommPanelHooks.nowMs() : TickCountMs(); }

void CommStatusHint(const std::u16string& text) {
  if (CommPanelHooks.statusHint) CommPanelHooks.statusHint(text);
}

void CommSound(const char* file) {
  if (ToolkitHooks.playInterfaceSound) ToolkitHooks.playInterfaceSound(std::string("Effects\\Interface\\") + file);
}

bool RussianLook() { return InterfaceLook == 2 || InterfaceLook == 5 || InterfaceLook == 8; }

// The first menu whose own or base buttons hold `code`; -1 for none.
int32_t MenuHoldingButton(int32_t code) {
  // The range test comes first in the condition because a bit set's test throws for an index
  // beyond its size.
  for (const TButtonMenu& m : ButtonMenus)
    if (code >= 0 && code < 240 && (m.ownButtons.test(size_t(code)) || m.baseButtons.test(size_t(code))))
      return m.code;
  return -1;
}

}  // namespace

// Table places count 36 units to a cell. Whole cells scale with the grid, but the remainder is
// added as plain pixels: x 10, w 40 and cellX 54 give 10 + 40 + 18 = 68, and a half button is 20
// wide.
TCommButtonPlace CommButtonPlace(int32_t cellX, int32_t cellY, bool halfWidth, int32_t x, int32_t y, int32_t w,
                                 int32_t h) {
  return {x + w * (cellX / 36) + cellX % 36, y + h * (cellY / 36) + cellY % 36, halfWidth ? w / 2 : w, h};
}

// Columns of the icon picture: 0 is the fallback for other states, 1 idle, 2 hovered, 3 done, 4
// pressed or checked. Pressed and checked win over hovered, and only an available button reacts to
// any of them.
int32_t CommIconColumn(uint8_t state, bool pressed, bool checked, bool hovered) {
  switch (state) {
    case kIconAvailable: return pressed || checked ? 4 : hovered ? 2 : 1;
    case kIconDone: return 3;
    default: return 0;
  }
}

// ShowMenu hides these buttons while they are disabled, where other buttons stay visible with the
// disabled look.
bool IsResearchLevelButton(int32_t code) {
  switch (code) {
    case 127: case 128: case 130: case 131: case 133: case 134: case 136: case 137: case 139: case 140:
    case 142: case 143: case 145: case 146: return true;
    default: return false;
  }
}

// ---- buttons -----------------------------------------------------------------------------

void TCommButton::Paint() {
  if (!Panel) return;
  const bool disabled = Icon.state == kIconDisabled;
  TSurf* icons = Panel->IconSurface.get();
  const bool picture = IconNumber >= 0 && icons && !icons->imageFile.empty() && icons->Activate();
  // Without a usable icon picture the button is still drawn, as a frame with its hotkey letter.
  if (!picture) {
    Canvas->FrameRect(5, 5, Width - 10, Height - 10, 2, disabled ? 0x404040 : 0x008000);
    if (Accelerator && Canvas->Lock()) {
      Canvas->TextOut(0, (Height - FontHeight(Canvas->Font)) / 2, Width, 0, 0x10, std::u16string(1, Accelerator),
                      disabled ? 0x606060 : 0x00CF00);
      Canvas->Unlock();
    }
    return;
  }
  const int32_t a = Panel->IconWidth, b = Panel->IconHeight;
  int32_t sx = a * CommIconColumn(Icon.state, PressedLook, Icon.value != 0, Hovered);
  // With icons 40 high in a picture 400 high, number 12 starts at 480, which does not fit, so it
  // is read from 80 in the right half.
  int32_t sy = IconNumber * b;
  // The icons that do not fit below each other go on in the picture's right half.
  if (sy + b > icons->height) sx += icons->width / 2, sy -= icons->height;
  Canvas->BltSurface(icons, 0, 0, sx, sy, HalfWidth ? a / 2 : a, b, 0);
}

namespace {

// The cost line of text 370 from its third character on; empty when the text is not there.
std::u16string CostLine(const TMaterialAmounts& cost) {
  try {
    const std::u16string line = FormatText(370, {int64_t(cost.cans), int64_t(cost.oil), int64_t(cost.siberite)});
    return line.size() > 2 ? u"\n" + line.substr(2) : std::u16string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// The hint is the button's text plus at most one addition, and the first case that matches
// returns. The factory and weapon buttons come before the disabled check, so they show the price
// of the chosen parts even when disabled; other disabled buttons show their reason instead of a
// price.
std::u16string TCommButton::BuildHint() const {
  std::u16string hint = HintText;
  pjednotka factory = nullptr;
  int32_t parts[4] = {};
  pjednotka unit = Selection().leader;
  // A person inside a building stands for that building, so the costs below are worked out for the
  // building and its nation.
  if (IsPersonUnit(unit) && IsBuildingUnit(unit->person.container)) unit = unit->person.container;
  if (Code == kConstructVehicleCode && ShownFactoryChoice(factory, parts))
    return hint + CostLine(VehicleCombinationCost(parts[0], parts[1], parts[2], parts[3]));
  if ((Code == kPlaceWeaponCode || Code == kPlaceWeapon2Code) && ShownFactoryChoice(factory, parts))
    return hint + CostLine(VehicleCombinationCost(0, 0, 0, parts[3]));
  if (Icon.state == kIconDisabled) return Icon.reason.empty() ? hint : hint + u"\n(" + Icon.reason + u")";
  if (!unit) return hint;
  // The cost of a building kind in the unit's nation, or nothing when that nation has no such
  // type. The callers then fall through to the next case.
  const auto typeCost = [&](int32_t kind) {
    const int32_t type = FindNationBuildingType(kind, unit->nation);
    return type > 0 ? std::optional<TMaterialAmounts>(BuildingTypeCost(type)) : std::nullopt;
  };
  const bool building = IsBuildingUnit(unit) && defbuildings.buildings.Contains(unit->building.btype);
  // Rebuilding pays the new type less half of what the building cost.
  if ((Code == 72 || Code == 73))
    if (const auto cost = typeCost(Code == 72 ? 32 : 33)) {
      TMaterialAmounts c = *cost;
      if (building) {
        const TMaterialAmounts old = BuildingTypeCost(unit->building.btype);
        // Integer halves, rounded towards zero: a new type at 100 cans over an old one at 25 costs
        // 100 - 12 = 88.
        c.cans -= old.cans / 2, c.oil -= old.oil / 2, c.siberite -= old.siberite / 2;
      }
      return hint + CostLine(c);
    }
  if (const int32_t kind = BuildingTypeOfButton(Code, false); kind >= 0)
    if (const auto cost = typeCost(kind)) return hint + CostLine(*cost);
  if ((Code == 43 || Code == 44) && building)
    if (const int32_t to = defbuildings.buildings[unit->building.btype].upgradedTo; to >= 0)
      if (const auto cost = typeCost(to)) return hint + CostLine(*cost);
  // The laboratory modules: the building type of the module's kind.
  if (Code >= 160 && Code <= 165 && building)
    if (const auto cost = typeCost(Code - 150)) return hint + CostLine(*cost);
  return hint;
}

// HoverControl says which control owns the mouse. A press claims it, moves are ignored while
// another control has it, and the release counts only for the owner.
bool TCommButton::HandleEvent(const TDXEvent& e) {
  if (e.IsMouse) {
    // Brought up to date before the switch, so the release and move cases below already see
    // whether the pointer is inside.
    const bool inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
    if (inside != Hovered) {
      Hovered = inside;
      Invalidate();
    }
  }
  switch (e.Kind) {
    case evLeftUp:
      if (HoverControl != this) return false;
      CommStatusHint({});
      HoverControl = nullptr;
      PressedLook = MousePressed = false;
      Invalidate();
      // Letting go outside the button cancels the press. Press is called last because it may
      // change the menu and with it this button.
      if (Hovered) Press(e.Shift);
      return true;
    case evMouseMove:
      // While the button is held down, moving off and back on only changes its look; no hint is
      // started.
      if (MousePressed) {
        SetPressed(Hovered);
        return true;
      }
      if (HoverControl && HoverControl != this) return false;
      if (Hovered) {
        HoverControl = this;
        if (Row >= 0 && ButtonDefs[size_t(Row)].hintText != 0) HintToShow = BuildHint();
        // 0 means that no wait is running, so the lowest bit is set to keep a clock value of 0
        // from looking like that.
        if (HoverStart == 0) HoverStart = CommNow() | 1;
      } else {
        HoverControl = nullptr;
        HoverStart = 0;
        CommStatusHint({});
      }
      return true;
    case evLeftDown:
      MousePressed = PressedLook = true;
      HoverControl = this;
      Invalidate();
      return true;
    case evRightDown: Invalidate(); return false;
    case evKeyDown:
      // Ctrl+E is left to others, even for a button whose hotkey is E.
      if ((e.Shift & ssCtrl) && (e.Key == 'E' || e.Key == 'e')) return false;
      if (Accelerator && e.Key == Accelerator) {
        Press(e.Shift);
        return true;
      }
      // Escape works the visible cancel button, but the event is still reported as not handled.
      if (e.Key == 27 && (Code == kCancelCode || Code == kCancelCode2) && Visible) Press(e.Shift);
      return false;
    default: return false;
  }
}

void TCommButton::Tick() {
  if (HoverStart == 0) return;
  if (HoverControl != this) {
    HoverStart = 0;
    return;
  }
  // The unsigned difference stays right when the millisecond counter wraps round to 0.
  if (CommNow() - HoverStart < kHintDelayMs) return;
  // Ends this wait, so the hint comes up once; the next mouse move over the button starts a new
  // wait.
  HoverStart = 0;
  if (HintToShow.empty()) return;
  if (CommPanelHooks.showToolTip)
    CommPanelHooks.showToolTip(this, HintToShow);
  else
    ShowHintAt(this, HintToShow);
}

void TCommButton::CaptureLost() {
  CommStatusHint({});
  PressedLook = MousePressed = Hovered = false;
  HoverStart = 0;
}

void TCommButton::SetPressed(bool pressed) {
  if (PressedLook == pressed) return;
  PressedLook = pressed;
  // The whole panel is redrawn here, not just the button.
  if (Panel) Panel->Invalidate();
}

// Carries out a click or hotkey. The sound comes before the state check, so an unavailable button
// is heard but does nothing. After that a button either opens its menu, steps back, or sends its
// PseudoKey to the game and returns to the menu the game asked for.
void TCommButton::Press(uint8_t shift) {
  Hovered = false;
  CommSound(Code == kCancelCode || Code == kCancelCode2 || Code == kStopCode ? "cancel.wav" : "funkce.wav");
  if (!Panel || Icon.state != kIconAvailable) return;
  CommStatusHint({});
  const int32_t opens = Row >= 0 ? ButtonDefs[size_t(Row)].opensMenu : 0;
  if (opens != 0) {
    Panel->ShowMenu(opens);
    // Marks a menu opened with Shift held; Frame leaves it as soon as Shift is up.
    if (shift & ssShift) Panel->ReturnAfterCommand = true;
    return;
  }
  if (Code == kCancelCode || Code == kCancelCode2) {
    Panel->ShowParentMenu();
    return;
  }
  // Shift was released but Frame has not yet closed the menu, so the press sends no command.
  if (Panel->ReturnAfterCommand && !(shift & ssShift)) return;
  if (CommPanelHooks.keyPress) {
    CommPanelHooks.keyPress(PseudoKey, shift);
  } else {
    int32_t key = PseudoKey;
    GameScreenKeyPress(key, shift);
  }
  Panel->ShowMenu(Panel->RequestedMenu);
}

// ---- the panel ---------------------------------------------------------------------------

void TCommPanel::Init() {
  TDXImage::Init();
  IconSurface = std::make_unique<TSurf>("CommPanelBtnIm", this);
}

void TCommPanel::Done() {
  // The entries are only forgotten here, not freed as in Build.
  Buttons.fill(nullptr);
  Combos.fill(nullptr);
  IconSurface.reset();
  TDXImage::Done();
}

TCommButton* TCommPanel::ButtonOfCode(int32_t code) const {
  const int row = FindButtonDef(code);
  return row >= 0 ? Buttons[size_t(row)] : nullptr;
}

// Creates the boxes and one button per table row, freeing those of an earlier call first. Buttons
// keeps the table's row numbers, so rows without a button leave a null entry that every loop must
// skip.
void TCommPanel::Build() {
  for (TCommButton*& b : Buttons)
    if (b) b->Free(), b = nullptr;
  for (TDXImageComboBox*& c : Combos)
    if (c) c->Free(), c = nullptr;
  // The definitions are named by screen width, with 1024 as the largest: 800 gives "800", 1600
  // gives "1024".
  const std::string width = ScreenWidth() <= 1024 ? std::to_string(ScreenWidth()) : std::string("1024");
  for (int i = 0; i < kCombos; ++i)
    Combos[size_t(i)] =
        Create<TDXImageComboBox>(this, 0, 0, 0, 0, AnsiToWide(width + "_Factory combobox:combobox|" + std::to_string(i)));
  if (InterfaceLook >= 1 && InterfaceLook <= 9) LayoutCombos();
  const TCommParam grid = CommLookParam("CommButtons");
  const TCommParam size = CommLookParam("CommButtonsSize");
  if (size.w > 0 && size.h > 0) IconWidth = size.w, IconHeight = size.h;
  // Kept because PlaceShownButtons moves the buttons on the same grid later.
  GridX = grid.x, GridY = grid.y, GridW = grid.w, GridH = grid.h;
  for (int j = 0; j < kButtonDefCount; ++j) {
    const TButtonDef& d = ButtonDefs[size_t(j)];
    if (d.width == 0) continue;
    // A width of 18 is half of the 36 units of a cell.
    const bool half = d.width == 18;
    const TCommButtonPlace p = CommButtonPlace(d.x, d.y, half, grid.x, grid.y, grid.w, grid.h);
    auto* b = Create<TCommButton>(this, p.left, p.top, p.width, p.height, u"CommBtn_" + AnsiToWide(d.name));
    b->HalfWidth = half;
    b->Code = d.code;
    b->Row = j;
    b->HintText = d.hintText != 0 ? GetText(d.hintText) : std::u16string();
    b->Accelerator = b->HintText.empty() ? 0 : HotkeyChar(b->HintText);
    // Only a to z are raised to capitals, to be compared with the key of a key event; other
    // letters stay as they are.
    if (b->Accelerator >= u'a' && b->Accelerator <= u'z') b->Accelerator = char16_t(b->Accelerator - 32);
    b->PseudoKey = kCommandKeyBase + d.code;
    b->Panel = this;
    b->IconNumber = d.iconNumber;
    b->Hide();
    Buttons[size_t(j)] = b;
  }
  // No menu shown yet, which makes Frame show the wanted one.
  ShownMenu = -1;
}

void TCommPanel::LayoutCombos() {
  static constexpr int32_t kRows[kCombos] = {1, 3, 2, 0, 0};
  static constexpr int32_t kCaptions[kCombos] = {372, 373, 377, 376, 376};
  for (int i = 0; i < kCombos; ++i) {
    TDXImageComboBox* c = Combos[size_t(i)];
    if (!c) continue;
    const TCommParam p = CommLookParam(i == kTurretCombo ? "CommPanelTurretComboBox" : "CommPanelCombos");
    // Rows count in box heights: with y 100 and h 20 the first box lies at 120 and the second at
    // 160, each 19 high to leave a gap of one pixel. The turret box has a parameter set of its
    // own.
    c->SetBounds(p.x, p.y + kRows[i] * p.h, p.w, std::max(0, p.h - 1));
    c->ApplyLook();
    c->Hide();
    // Counted from 1, so that a box without a tag is refused in OnFactoryComboChange.
    c->Tag = i + 1;
    c->OnChange = [this, c](TDXControl*) { OnFactoryComboChange(c); };
    c->HintText = GetText(kCaptions[i]);
  }
}

// Shows the four factory boxes or the turret box when the menu has them and their command is not
// hidden, then copies the current choices into them. It runs with every ShowMenu, so it must be
// cheap when nothing has changed.
void TCommPanel::UpdateCombos(int32_t menu) {
  const auto offered = [](int32_t code) { return IconStates()[size_t(code)].state != kIconHidden; };
  const bool factory = (menu == 14 || menu == 15) && offered(kConstructVehicleCode);
  const bool turret = ((menu == 30 || menu == 31) && offered(kPlaceWeaponCode)) || (menu == 66 && offered(kPlaceWeapon2Code));
  const TFactoryChoices& choices = FactoryChoices();
  for (int i = 0; i < kCombos; ++i) {
    TDXImageComboBox* c = Combos[size_t(i)];
    if (!c) continue;
    const bool visible = i == kTurretCombo ? turret : factory;
    c->SetVisible(visible);
    // An open list is left alone, otherwise its entries could change while the player is choosing.
    const bool dropped = c->DropForm && c->DropForm->Visible;
    if (!visible || !c->List || dropped) continue;
    const TFactoryChoiceList& list = choices.lists[size_t(i == kTurretCombo ? kChoiceWeapon : i)];
    std::vector<std::u16string> names;
    for (const TFactoryChoiceEntry& e : list.entries) names.push_back(ApplyRegionalWording(e.name));
    if (names != c->List->Items) {
      c->List->Clear();
      for (const std::u16string& n : names) c->List->AddItem(n);
    }
    // chosen counts from 1 and the list from 0: 3 selects entry 2, and 0 becomes -1, no selection
    // and an empty caption.
    const int32_t at = list.chosen - 1;
    const bool valid = at >= 0 && at < int32_t(names.size());
    c->List->Selection = valid ? at : -1;
    c->ItemIndex = c->List->Selection;
    if (c->CaptionText) c->SetText(valid ? names[size_t(at)] : std::u16string());
  }
}

// The way back from box to choice: tag 5 is the turret box and sets the weapon list, tags 1 to 4
// set the list one below. Without a valid selection the earlier choice stays.
void TCommPanel::OnFactoryComboChange(TDXImageComboBox* combo) {
  if (!combo || combo->Tag < 1 || combo->Tag > kCombos || !combo->List) return;
  TFactoryChoiceList& list = FactoryChoices().lists[size_t(combo->Tag == kTurretCombo + 1 ? kChoiceWeapon : combo->Tag - 1)];
  const int32_t at = combo->List->Selection;
  if (at < 0 || at >= int32_t(list.entries.size())) return;
  list.chosen = at + 1;
  ApplyFactoryChoices();
  CombosChanged = true;
}

// Also serves as the refresh of the menu already shown, since Frame calls it every time. The boxes
// are updated first because PlaceShownButtons looks at which of them are visible.
void TCommPanel::ShowMenu(int32_t menu) {
  UpdateCombos(menu);
  ShownMenu = menu;
  const TButtonSet chain = CollectMenuChain(menu);
  const auto& states = IconStates();
  bool changed = false;
  for (int j = 0; j < kButtonDefCount; ++j) {
    TCommButton* b = Buttons[size_t(j)];
    if (!b) continue;
    TIconState s = states[b->Code];
    if (s.state == kIconDisabled && IsResearchLevelButton(b->Code)) s.state = kIconHidden;
    const bool visible = chain.test(b->Code) && s.state >= kIconAvailable && s.state <= kIconDone;
    // Collected so that an unchanged menu is not redrawn on each call.
    if (s.state != b->Icon.state || s.value != b->Icon.value || visible != b->Visible) changed = true;
    b->Icon = s;
    b->SetVisible(visible);
  }
  PlaceShownButtons(menu);
  if (changed) Invalidate();
}

namespace {
// Five rows of three cells with two halves each. A place at x 54, y 72 is row 2, column 1, right
// half: (2 * 3 + 1) * 2 + 1 = 15.
constexpr int32_t kGridHalves = 30;
// The first half cell of a place of Buttons.txt.
int32_t HalfOfPlace(const TButtonDef& d) { return ((d.y / 36) * 3 + d.x / 36) * 2 + (d.x % 36 ? 1 : 0); }
}  // namespace

// Gives each visible button a free place on the grid. Buttons whose own place is free get it, the
// earlier table row winning a clash; the others then move to the first gap that fits.
void TCommPanel::PlaceShownButtons(int32_t menu) {
  std::bitset<kGridHalves> taken;
  // The factory's boxes lie over the two lowest rows.
  bool boxes = false;
  for (int i = 0; i < kCombos; ++i) boxes = boxes || (i != kTurretCombo && Combos[size_t(i)] && Combos[size_t(i)]->Visible);
  // A row has 6 halves, so 18 to 29 are the fourth and fifth rows.
  if (boxes)
    for (int32_t h = 18; h < kGridHalves; ++h) taken.set(size_t(h));
  // In the laboratories the basic research stands where Stop or Attack stands by nation.
  int32_t researchHome = -1;
  if (menu >= 18 && menu <= 20) {
    const pjednotka unit = Selection().leader;
    const int row = FindButtonDef(unit && unit->nation == 3 ? 5 : 3);
    if (row >= 0) researchHome = HalfOfPlace(ButtonDefs[size_t(row)]);
  }
  const auto put = [&](TCommButton* b, int32_t half) {
    // The reverse of HalfOfPlace: half 15 is cell 7, right half, which gives 54 and 72 again.
    const int32_t cell = half / 2;
    const TCommButtonPlace p =
        CommButtonPlace((cell % 3) * 36 + (half % 2) * 18, (cell / 3) * 36, b->HalfWidth, GridX, GridY, GridW, GridH);
    b->Left = p.left, b->Top = p.top;
    b->PlacedHalf = half;
    taken.set(size_t(half));
    if (!b->HalfWidth && half + 1 < kGridHalves) taken.set(size_t(half + 1));
  };
  const auto fits = [&](const TCommButton* b, int32_t half) {
    if (half < 0 || half >= kGridHalves || taken.test(size_t(half))) return false;
    // A full button must start on an even half, so half + 1 is at most 29 and stays in the same
    // cell.
    return b->HalfWidth || (half % 2 == 0 && !taken.test(size_t(half + 1)));
  };
  // Every button at its own place first, in table order; then the ones left over.
  std::vector<TCommButton*> moved;
  for (TCommButton* b : Buttons) {
    if (!b || b->Row < 0) continue;
    const int32_t home = b->Code == 81 && researchHome >= 0 ? researchHome : HalfOfPlace(ButtonDefs[size_t(b->Row)]);
    if (!b->Visible) {
      // A hidden button only notes its home and takes no room, so others may use that place.
      if (home >= 0 && home < kGridHalves) b->PlacedHalf = home;
      continue;
    }
    if (fits(b, home))
      put(b, home);
    else
      moved.push_back(b);
  }
  for (TCommButton* b : moved) {
    int32_t h = 0;
    while (h < kGridHalves && !fits(b, h)) ++h;
    if (h < kGridHalves) put(b, h);
  }
}

// Steps back by finding the button that opens the shown menu and then the menu that holds this
// button. If either is not found, the shown menu stays.
void TCommPanel::ShowParentMenu() {
  int32_t button = -1;
  // The build menu reached from the vehicle menu goes back by the vehicle's own build button, not
  // by the first table row that opens it.
  if (ShownMenu == kBuildMenu && RequestedMenu == kVehicleMenu) {
    button = kVehBuildCode;
  } else {
    for (const TButtonDef& d : ButtonDefs)
      if (d.opensMenu == ShownMenu && d.opensMenu != 0) {
        button = d.code;
        break;
      }
  }
  if (button < 0) return;
  int32_t target = -1;
  // The weapon replacing menu goes back to the menu the game asks for when that is 30 or 31,
  // without searching.
  if (ShownMenu == kReplaceWeaponMenu && (RequestedMenu == 30 || RequestedMenu == 31))
    target = RequestedMenu;
  else
    target = MenuHoldingButton(button);
  if (target < 0) return;
  ReturnAfterCommand = false;
  ShowMenu(target);
}

// Keeps the panel in step with the menu the game wants. A change of that menu, or Shift released
// after a menu was opened with it, switches to the wanted menu; otherwise a submenu the player
// opened stays and only its states are refreshed.
void TCommPanel::Frame(int32_t wantedMenu, bool shiftHeld) {
  if (ReturnAfterCommand && !shiftHeld) {
    ReturnAfterCommand = false;
    ShowMenu(wantedMenu);
  } else if (wantedMenu != RequestedMenu) {
    ReturnAfterCommand = false;
    ShowMenu(wantedMenu);
  } else {
    ShowMenu(ShownMenu < 0 ? wantedMenu : ShownMenu);  // the states of the buttons shown
  }
  // Stored last, because the comparison above needs the previous value.
  RequestedMenu = wantedMenu;
}

void TCommPanel::Paint() {
  FrameIndex = 0;
  // Only looks 2, 5 and 8 change the background by menu, and only when there are three to choose
  // from; otherwise frame 0 is drawn.
  if (RussianLook() && Backgrounds >= 3) {
    if (ShownMenu == 14 || ShownMenu == 15) FrameIndex = 1;
    if (ShownMenu >= 29 && ShownMenu <= 31) FrameIndex = 2;
  }
  TDXImage::Paint();
}

}  // namespace zk
