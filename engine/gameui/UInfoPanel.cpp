// The info panel: the data of its unit once a tick, and the page drawn from them.
#include "engine/gameui/UInfoPanel.h"

#include <algorithm>
#include <stdexcept>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UUnitStats.h"
#include "platform/text/CodePage.h"

namespace zk {

// The one record shared by the tick, which fills it in UpdateInfoPanelData, and the panel, which
// draws from it. It is created on first use.
TInfoPanelData& InfoPanelData() {
  static TInfoPanelData data;
  return data;
}

void ResetInfoPanelData() { InfoPanelData() = TInfoPanelData{}; }

namespace {

constexpr uint32_t kBarGreen = 0x46D646, kBarYellow = 0xFFFF00, kBarRed = 0xFF0000;

// Sets `field` and reports whether it changed.
template <class T>
bool Refresh(T& field, T value) {
  // An equal value is not stored and reports no change, which is how a tick without news avoids
  // marking the page.
  if (field == value) return false;
  field = std::move(value);
  return true;
}

// Fills the record for a person. The changes are gathered with |=, which still calls Refresh once
// something has changed; a short-circuiting || would leave the later fields with old values.
bool RefreshPerson(TInfoPanelData& d, const tclovek* p) {
  bool changed = false;
  changed |= Refresh(d.inVehicle, IsVehicleUnit(p->person.container));
  for (int32_t s = 1; s <= 4; ++s)
    for (int32_t m = 1; m <= 4; ++m) changed |= Refresh(d.skills[s - 1][m - 1], BuildSkillInfoText(p, s, m));
  const tdefclass* row = ClassRowOf(p);
  changed |= Refresh(d.classType, row ? row->classType : 0);
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t b = 1; b <= 4; ++b) changed |= Refresh(d.lines[a - 1][b - 1], BuildHumanInfoLine(p, a, b));
  // Stored without being compared, so a new face alone does not report a change.
  d.counters[0] = p->person.face;
  changed |= Refresh(d.name, GetUnitDisplayName(p));
  changed |= Refresh(d.classText, GetHumanClassText(p));
  return changed;
}

bool RefreshVehicle(TInfoPanelData& d, const tclovek* v) {
  bool changed = false;
  const int32_t control = v->vehicle.control;
  // True for control 1 or 4 with a driver inside; a remote driver does not count.
  changed |= Refresh(d.inVehicle, (control == 1 || control == 4) && v->vehicle.driver != nullptr);
  // Starts from the text already held, because BuildControlInfoText receives it by reference: if
  // that call writes nothing, the field counts as unchanged.
  std::u16string controlText = d.control;
  BuildControlInfoText(v, controlText);
  changed |= Refresh(d.control, controlText);
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t b = 1; b <= 4; ++b) changed |= Refresh(d.lines[a - 1][b - 1], BuildVehicleInfoLine(v, a, b));
  int32_t inside = 0;
  if (v->vehicle.driver) ++inside;
  // 1 with a driver inside and 0 without; like the person's face it is stored without reporting a
  // change.
  d.counters[0] = inside;
  changed |= Refresh(d.chassis, GetChassisName(v));
  changed |= Refresh(d.engine, GetEngineName(v));
  changed |= Refresh(d.weapon, GetWeaponName(v));
  changed |= Refresh(d.controlStatus, BuildControlStatusText(v));
  // The driver inside goes before the remote one, in the same order as DrawVehicle picks the
  // portrait.
  const pjednotka driver = v->vehicle.driver ? v->vehicle.driver : v->vehicle.remoteDriver;
  changed |= Refresh(d.driver, driver ? GetUnitDisplayName(driver) : std::u16string());
  return changed;
}

bool RefreshBuilding(TInfoPanelData& d, const tclovek* b) {
  bool changed = false;
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t c = 1; c <= 4; ++c) changed |= Refresh(d.lines[a - 1][c - 1], BuildWeaponInfoLine(b, a, c));
  changed |= Refresh(d.buildingKind, GetBuildingKindName(b));
  changed |= Refresh(d.turretWeapon, GetTurretWeaponName(b));
  changed |= Refresh(d.driver, GetDriverNameText(b));
  changed |= Refresh(d.productionQueue, GetProductionQueue(b));
  changed |= Refresh(d.researchQueue, GetResearchQueue(b));
  if (Refresh(d.buildingAction, b->action)) changed = true;
  // Progress moves often, so it raises infoChanged and not the stronger result that sets
  // selectionChanged. Refresh stands first in the condition so that the value is stored even while
  // the building is idle.
  if (Refresh(d.buildingProgress, b->actionDone) && b->action != 0) d.infoChanged = true;
  return changed;
}

}  // namespace

// The selection's leader wins. Without one, the table is searched for a selected unit that is
// placed or is a selectable dead body.
pjednotka ChooseInfoPanelUnit() {
  if (Selection().leader) return Selection().leader;
  pjednotka choice = nullptr;
  for (int32_t i = 1; i <= UnitCount; ++i) {
    const pjednotka u = UnitTable[i];
    if (!u || !u->selected || !(u->placed || IsSelectableDeadBody(u))) continue;
    // A person gives way to whatever is found later, while a vehicle or building stays. With
    // persons 3 and 5 and vehicles 8 and 9 selected the choice is 8; with the persons alone it is
    // 5.
    if (!choice || IsPersonUnit(choice)) choice = u;
  }
  return choice;
}

// Brings the record up to date with the chosen unit. infoChanged starts afresh on each call, while
// selectionChanged is set here but not cleared, so it stays up until other code takes note of it.
void UpdateInfoPanelData() {
  TInfoPanelData& d = InfoPanelData();
  const pjednotka u = ChooseInfoPanelUnit();
  const int32_t number = u && u->id > 0 ? u->id : 0;
  // Also true when the selection becomes empty, since the number then drops to 0.
  if (number != d.unitNumber) {
    d.forceRefresh = true;
    d.selectionChanged = true;
  }
  d.infoChanged = false;
  d.unitNumber = number;
  // The texts of the last unit stay in the record. Paint checks unitNumber first, so they are not
  // drawn.
  if (number == 0) {
    d.kind = 0;
    d.forceRefresh = false;
    return;
  }
  // Kinds above kKindBuilding count as 0: none of the three refreshes runs, but the life ratio is
  // still followed.
  d.kind = u->kind <= kKindBuilding ? u->kind : 0;
  d.menu = ButtonMenuForUnit(u);
  bool changed = false;
  if (d.kind == kKindPerson) changed = RefreshPerson(d, u);
  if (d.kind == kKindVehicle) changed = RefreshVehicle(d, u);
  if (d.kind == kKindBuilding) changed = RefreshBuilding(d, u);
  // A unit without a maximum of lives has ratio 0, which avoids dividing by zero.
  const double ratio = u->maxLives > 0 ? double(u->lives) / u->maxLives : 0;
  if (ratio != d.lifeRatio) {
    d.lifeRatio = ratio;
    // For a vehicle a change of life raises the lighter flag; for other kinds it counts as a full
    // change of the page.
    if (d.kind == kKindVehicle) d.infoChanged = true;
    else changed = true;
  }
  if (changed) d.selectionChanged = true;
  d.forceRefresh = false;
}

// ---- hot spots ---------------------------------------------------------------------------

bool TInfoHotSpots::Add(const TInfoHotSpot& spot) {
  // A full table drops the spot and says so. What was to be drawn there still is, but it does not
  // answer the mouse.
  if (count >= kMaxInfoHotSpots) return false;
  spots[size_t(count++)] = spot;
  return true;
}

// The first spot added wins where spots overlap, so the order in which the page is drawn decides.
// The result is an index into spots, or -1.
int32_t TInfoHotSpots::At(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < count; ++i) {
    const TInfoHotSpot& s = spots[size_t(i)];
    if (PointInBounds(x, y, s.x, s.y, s.width, s.height)) return i;
  }
  return -1;
}

// The limits themselves fall to the lower colour: exactly 0.5 is yellow and exactly 0.25 is red.
uint32_t HealthColour(double ratio) { return ratio > 0.5 ? kBarGreen : ratio > 0.25 ? kBarYellow : kBarRed; }

// Pastes the unit's face, scaled to the given size, onto the control's canvas. It gives false when
// there is no unit, no area, no face or no lock, and DrawPortrait then fills the place with black.
bool PasteUnitPortrait(TDXControl* control, const tclovek* unit, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint8_t flags) {
  if (!unit || unit->id <= 0 || width <= 0 || height <= 0) return false;
  // Built again after every change that freed it (a class change, a new record under the number).
  TUnitFaceSet& set = BuiltUnitFaceSet(unit->id);
  TScaledFace face;
  if (!GetScaledUnitFace(set, width, height, face)) return false;
  // The layer borrows the face's pixels and does not copy them, so it is good for this one paste.
  // The const_cast is there because the layer's pointer is not const.
  TLayer layer;
  layer.width = face.width;
  layer.height = face.height;
  layer.pitch = face.pitch;
  layer.pixels = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(face.pixels));
  layer.is565 = face.is565;
  layer.clip = {0, 0, face.width, face.height};
  // The paste needs the locked canvas. A failed lock returns before Unlock, which keeps the two
  // calls paired.
  if (!control->Canvas->Lock()) return false;
  control->Canvas->PasteLayer(&layer, x, y, 0, 0, face.width, face.height, flags, 0);
  control->Canvas->Unlock();
  return true;
}

// ---- the page ----------------------------------------------------------------------------

namespace {

struct TField {
  int32_t x = 0, y = 0, w = 0, h = 0;
  // Tells a parameter that does not exist from one whose numbers are all 0.
  bool found = false;
};
// Looks the field up for the current look, clamped to 0..9. A layout without the parameter gives
// found = false, and the drawing methods then leave that element out.
TField InfoField(const std::string& name) {
  const TUIParamSet* p = FindUIParameter(name);
  if (!p) return {};
  const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  return {g[0], g[1], g[2], g[3], true};
}

std::u16string InfoNumber(int32_t n) { return AnsiToWide(std::to_string(n)); }

std::u16string RowText(const std::string& name) { return ApplyRegionalWording(AnsiToWide(name)); }

std::u16string BuildingTypeName(int32_t type) {
  // The row is checked first, so an unknown type gives an empty text instead of a bad index.
  return defbuildings.buildings.Contains(type) ? RowText(defbuildings.buildings[type].name) : std::u16string();
}

std::u16string TechName(int32_t tech) { return deftech.Contains(tech) ? RowText(deftech[tech].name) : std::u16string(); }

// A part's name as the language texts give it (their lists: chassis, engines, controls, weapons),
// the rule table's name where they give none.
std::u16string PartText(int32_t list, int32_t row, const std::string& name) {
  // The language lists are read for rows 0 to 100 alone; a row outside them, or an empty entry,
  // takes the rule table's name.
  const bool named = row >= 0 && row <= 100 && !vehicleNames[list][row].empty();
  return ApplyRegionalWording(named ? vehicleNames[list][row] : AnsiToWide(name));
}

}  // namespace

// Takes the parts in the order chassis, engine, control, weapon. Chassis and engine share one text
// with a comma between them, which FieldLines can later break at; without a chassis the engine
// stands there without the comma. Unknown parts stay empty.
TQueuedVehicleNames QueuedVehicleNames(const int32_t v[4]) {
  TQueuedVehicleNames n;
  const auto& t = defvehicles;
  if (t.chassis.Contains(v[0])) n.chassis = PartText(0, v[0], t.chassis[v[0]].name);
  if (t.engines.Contains(v[1]) && !t.engines[v[1]].name.empty())
    n.chassis += (n.chassis.empty() ? u"" : u", ") + PartText(1, v[1], t.engines[v[1]].name);
  if (t.controls.Contains(v[2])) n.control = PartText(2, v[2], t.controls[v[2]].name);
  if (t.weapons.Contains(v[3])) n.weapon = PartText(3, v[3], t.weapons[v[3]].name);
  return n;
}

// Loads a picture of the page on first use and keeps it by name. A missing file is kept too, as a
// surface without a file name, so it is not looked for on each paint. Callers get null for it and
// must draw something else or nothing.
TSurf* TInfoPanel::PagePicture(const std::string& name) {
  auto it = pictures_.find(name);
  if (it == pictures_.end()) {
    auto s = std::make_unique<TSurf>("InfoPanel/" + name, this);
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string folder = GameScreenLookFolder(InterfaceLook);
    // A name that already has the extension, in whatever case, is taken from the look's folder
    // itself, as the vehicle pictures are. A bare name is taken from the InfoPanel folder below
    // it.
    const std::string file = upper.find(".TGA") != std::string::npos ? folder + name : folder + "InfoPanel\\" + name + ".tga";
    if (InterfacePictureThere(file)) {
      s->SetImage(file);
      s->colorKey = 255;
    }
    it = pictures_.emplace(name, std::move(s)).first;
  }
  TSurf* s = it->second.get();
  return !s->imageFile.empty() && s->Activate() ? s : nullptr;
}

// Breaks a text into the lines a field can hold. A height of 30 with lines of 14 gives room for 2;
// a height of 0 still gives 1, which is how DrawTextField asks for a single line.
std::vector<std::u16string> FieldLines(const TDXFont* font, const std::u16string& text, int32_t width, int32_t height) {
  const int32_t lineHeight = font ? std::max(1, font->lineHeight()) : 1;
  const size_t room = size_t(std::max(1, height / lineHeight));
  std::vector<std::u16string> lines;
  // One line is enough or is all there is room for, so the text is cut to what fits the width.
  if (FontTextWidth(font, text) <= width || room == 1) return {FontFitPrefix(font, text, width)};
  // A list of parts ("Light wheeled, Combustion engine") breaks between its parts, after a comma.
  for (size_t comma = text.rfind(u", "); comma != std::u16string::npos && comma > 0;
       comma = text.rfind(u", ", comma - 1)) {
    // The search runs from the last comma backwards, so the first line takes as many parts as fit.
    // The comma stays on it, and the rest begins two characters on, past the comma and the blank.
    // The rest is broken again with one line's height less, which also ends the recursion.
    const std::u16string first = text.substr(0, comma + 1);
    if (FontTextWidth(font, first) > width) continue;
    lines.push_back(first);
    for (std::u16string& rest : FieldLines(font, text.substr(comma + 2), width, height - lineHeight))
      lines.push_back(std::move(rest));
    return lines;
  }
  TWrapResult wrap;
  try {
    wrap = FontWrapLines(font, text, width);
  } catch (const std::out_of_range&) {
    // A text that cannot be wrapped is cut to one line, so the field still shows its beginning.
    return {FontFitPrefix(font, text, width)};
  }
  for (const auto& [start, length] : wrap.lines) {
    // Lines beyond the room are dropped; DrawTextField notices the difference and offers the full
    // text under the mouse.
    if (lines.size() == room) break;
    // The wrap result counts characters from 1 and substr from 0.
    std::u16string line = text.substr(start - 1u, length);
    while (!line.empty() && line.back() == u' ') line.pop_back();
    lines.push_back(FontFitPrefix(font, line, width));
  }
  return lines;
}

// Draws a text, with an optional second text at the right, into a field of the layout. It records
// a hot spot when something had to be cut. A missing field or a failed lock draws nothing.
void TInfoPanel::DrawTextField(const char* field, const std::u16string& text, const std::u16string& right, bool wrap,
                               bool narrow) {
  const TField f = InfoField(std::string("IP ") + field);
  if (!f.found || !Canvas->Lock()) return;
  uint32_t colour = 0xE0E0E0;
  // Looks 4 to 6 use the 800 style and 7 to 9 the 640 style, unless the caller asks for the narrow
  // one. Other looks use the 1024 style even when narrow is asked for.
  const std::string style = narrow && InterfaceLook >= 4 && InterfaceLook <= 9 ? "InfoPanel Narrow Text"
                            : InterfaceLook >= 4 && InterfaceLook <= 6          ? "InfoPanel 800 Text"
                            : InterfaceLook >= 7 && InterfaceLook <= 9          ? "InfoPanel 640 Text"
                                                                                : "InfoPanel 1024 Text";
  Canvas->Font = StyleFont(style, colour);
  int32_t room = f.w;
  if (!right.empty()) {
    Canvas->TextOut(f.x, f.y, f.x + f.w, 0, 0x400, right, colour);
    // The right text is drawn first because the left one gets what remains, less a gap of 4: a
    // field of 120 and a right text of 30 leave 86.
    room -= Canvas->TextWidth(right) + 4;
  }
  const std::vector<std::u16string> lines = FieldLines(Canvas->Font, text, room, wrap ? f.h : 0);
  std::u16string shown;
  const int32_t lineHeight = Canvas->Font ? Canvas->Font->lineHeight() : 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    Canvas->TextOut(f.x, f.y + int32_t(i) * lineHeight, f.x + room, 0, 0, lines[i], colour);
    shown += lines[i];
  }
  Canvas->Unlock();
  // What the field could not hold is read in full from the status line under the mouse.
  std::u16string whole = text;
  // Wrapping drops blanks at the line ends, so both texts are compared without blanks. A
  // difference then means that characters were really cut off.
  whole.erase(std::remove(whole.begin(), whole.end(), u' '), whole.end());
  shown.erase(std::remove(shown.begin(), shown.end(), u' '), shown.end());
  if (shown != whole) HotSpots.Add({f.x, f.y, f.w, std::max(f.h, FontHeight(Canvas->Font)), kHotText, 0, text});
}

// Draws a unit's face with its life bar above and makes the face a hot spot. The field gives place
// and width; the height follows from the kind of unit.
void TInfoPanel::DrawPortrait(const char* field, const tclovek* unit, uint8_t kind, const std::u16string& text,
                              int32_t value) {
  const TField f = InfoField(std::string("IP ") + field);
  if (!f.found || !unit) return;
  const int32_t w = f.w;
  // A person 64 wide is 80 high, a vehicle 80 wide is 64 high, and a building is square.
  // Multiplying before dividing keeps the whole-number result exact for such sizes.
  const int32_t h = IsPersonUnit(unit) ? w * 80 / 64 : IsVehicleUnit(unit) ? w * 64 / 80 : w;
  if (!PasteUnitPortrait(this, unit, f.x, f.y, w, h, 0)) Canvas->FillRect(f.x, f.y, w, h, 0);
  HotSpots.Add({f.x, f.y, w, h, kind, value, text});
  if (unit->maxLives > 0) {
    const double ratio = std::clamp(double(unit->lives) / unit->maxLives, 0.0, 1.0);
    // A black strip 5 high shows as a border of one pixel around the bar of 3. With a width of 64
    // and half the lives the bar is 32 long.
    Canvas->FillRect(f.x - 1, f.y - 4, w + 2, 5, 0);
    Canvas->FillRect(f.x, f.y - 3, int32_t(RoundHalfEven(w * ratio)), 3, HealthColour(ratio));
  }
}

// Needs both the field and the picture; without either there is neither an icon nor a hot spot.
// The size comes from the picture, not from the field.
void TInfoPanel::DrawIcon(const char* name, uint8_t kind, int32_t value, const std::u16string& text) {
  const TField f = InfoField(std::string("IP Icon ") + name);
  TSurf* s = PagePicture(name);
  if (!f.found || !s) return;
  Canvas->BltSurface(s, f.x, f.y, 0, 0, s->width, s->height, 0);
  HotSpots.Add({f.x, f.y, s->width, s->height, kind, value, text});
}

void TInfoPanel::DrawProgressBar(const char* name, int32_t caption, double fraction) {
  const TField f = InfoField(std::string("IP ProgressBar ") + name);
  if (!f.found) return;
  // A caption of 0 means a bar without a text. The text stands above the bar, so it takes room
  // outside the field.
  if (caption != 0 && Canvas->Lock()) {
    uint32_t colour = 0xE0E0E0;
    Canvas->Font = StyleFont("InfoPanel 1024 Text", colour);
    Canvas->TextOut(f.x, f.y - FontHeight(Canvas->Font) - 1, f.x + f.w, 0, 0, GetText(caption), colour);
    Canvas->Unlock();
  }
  const int32_t full = int32_t(RoundHalfEven(f.w * std::clamp(fraction, 0.0, 1.0)));
  if (TSurf* s = PagePicture(std::string("ProgressBar ") + name)) {
    // The picture holds the filled bar in its lower half and the empty bar in its upper half. With
    // a width of 100 and a fraction of 0.3, 30 pixels come from the lower half and the other 70
    // from the upper, each from its own column, so the patterns meet.
    const int32_t half = s->height / 2;
    Canvas->BltSurface(s, f.x, f.y, 0, half, std::min(full, s->width), half, 0);
    if (full < s->width) Canvas->BltSurface(s, f.x + full, f.y, full, 0, s->width - full, half, 0);
  } else {
    // Without the picture two plain rectangles serve, at least 4 high so that a field without a
    // height still shows the bar.
    Canvas->FillRect(f.x, f.y, f.w, std::max(f.h, 4), 0x202020);
    Canvas->FillRect(f.x, f.y, full, std::max(f.h, 4), 0xFAAA32);
  }
}

// Draws the text lines and the row of parameter icons. The mouse decides the texts: over a
// parameter or a skill its four lines replace the usual description. HandleEvent keeps that state
// and asks for a repaint when it changes.
void TInfoPanel::DrawDescription(const tclovek* unit, const char* prefix) {
  const TInfoPanelData& d = InfoPanelData();
  const std::string p = prefix;
  const bool wild = IsWildCreature(unit);
  // Parameters count from 1 and the lines from 0, so the range check also protects the index
  // below.
  if (HoveredKind == kHotParameter && HoveredValue >= 1 && HoveredValue <= 5) {
    for (int32_t i = 0; i < 4; ++i)
      DrawTextField((p + " Line" + std::to_string(i + 1)).c_str(), d.lines[HoveredValue - 1][i].caption,
                    d.lines[HoveredValue - 1][i].value);
  } else if (HoveredKind == kHotSkill && HoveredValue >= 1 && HoveredValue <= 4) {
    for (int32_t i = 0; i < 4; ++i)
      DrawTextField((p + " Line" + std::to_string(i + 1)).c_str(), d.skills[HoveredValue - 1][i].caption,
                    d.skills[HoveredValue - 1][i].value);
  } else if (IsPersonUnit(unit)) {
    if (!wild) DrawTextField("Human Desc1", d.name, {});
    DrawTextField("Human Desc2", d.classText, {});
  } else if (IsVehicleUnit(unit)) {
    const std::u16string* texts[5] = {&d.chassis, &d.engine, &d.weapon, &d.controlStatus, &d.driver};
    for (int32_t i = 0; i < 5; ++i) DrawTextField(("Vehicle Desc" + std::to_string(i + 1)).c_str(), *texts[i], {});
  } else {
    const std::u16string* texts[3] = {&d.buildingKind, &d.turretWeapon, &d.driver};
    for (int32_t i = 0; i < 3; ++i) DrawTextField(("Building Desc" + std::to_string(i + 1)).c_str(), *texts[i], {});
  }
  // A wild creature of another side shows its description but not its parameters.
  if (wild && unit->side != LocalSide()) return;
  const bool building = IsBuildingUnit(unit);
  const std::string iconsName = building ? "Building ParamsIcons" : "ParamsIcons";
  const TField icons = InfoField("IP " + p + " ParamsIcons"), values = InfoField("IP " + p + " ParamsValues");
  TSurf* s = PagePicture(iconsName);
  if (!icons.found || !s) return;
  Canvas->BltSurface(s, icons.x, icons.y, 0, 0, s->width, s->height, 0);
  // A building shows parameters 3 to 5 in three columns, other units 1 to 5 in five. A picture 150
  // wide gives columns of 50 or 30.
  const int32_t first = building ? 3 : 1, count = 6 - first, column = s->width / count;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t param = first + i;
    // The number under an icon is the value of the parameter's fourth line, and that line's
    // caption is the text for the mouse.
    const std::u16string& value = d.lines[param - 1][3].value;
    if (values.found && Canvas->Lock()) {
      uint32_t colour = 0xE0E0E0;
      Canvas->Font = StyleFont("InfoPanel 1024 Text", colour);
      Canvas->TextOut(values.x + i * column, values.y, values.x + (i + 1) * column, 0, 0x10, value, colour);
      Canvas->Unlock();
    }
    // The hot spot reaches from the top of the icon to the bottom of the number, so both react as
    // one.
    const int32_t bottom = values.found ? values.y + FontHeight(Canvas->Font) : icons.y + s->height;
    HotSpots.Add({icons.x + i * column, icons.y, column, bottom - icons.y, kHotParameter, param,
                  d.lines[param - 1][3].caption});
  }
}

void TInfoPanel::DrawHuman(const tclovek* unit) {
  DrawDescription(unit, "Human");
  DrawPortrait("Human Face", unit, kHotPicture, InfoPanelData().name, 0);
  if (IsWildCreature(unit)) return;
  const TField bars = InfoField("IP Human SkillBars");
  if (!bars.found) return;
  const int32_t cls = unit->person.class_;
  // Classes 1 to 4 have the skill of the same number as their main one, class 15 has skill 1 and
  // class 16 skill 2. With 0 no row is emphasised, since the rows count from 1.
  const int32_t main = cls >= 1 && cls <= 4 ? cls : cls == 15 ? 1 : cls == 16 ? 2 : 0;
  TSurf* icons = PagePicture("Human SkillsIcons");
  const TField iconField = InfoField("IP Human SkillsIcons");
  for (int32_t i = 1; i <= 4; ++i) {
    // The division comes first, so the rows have equal whole heights: a field 50 high gives rows
    // 12 apart, at 0, 12, 24 and 36.
    const int32_t y = bars.y + bars.h / 4 * (i - 1);
    TSurf* bar = PagePicture(i == main ? "Human SkillBarDouble" : "Human SkillBar");
    // Held to 0..10 because the level sets the width taken from the bar's picture: level 7 of a
    // picture 100 wide draws 70.
    const int32_t level = std::clamp(int32_t(unit->person.skill[i]), 0, 10);
    if (bar) Canvas->BltSurface(bar, bars.x, y, 0, 0, level * bar->width / 10, bar->height, 0);
    else Canvas->FillRect(bars.x, y, level * bars.w / 10, std::max(2, bars.h / 4 - 2), i == main ? 0xE0C040 : 0x60A0E0);
    int32_t left = bars.x;
    if (icons && iconField.found) {
      const int32_t third = icons->width / 3, cell = icons->height / 4;
      // The icon sheet has a row for each skill and three columns; the main skill takes the second
      // column and the others the first.
      Canvas->BltSurface(icons, iconField.x, iconField.y + cell * (i - 1), i == main ? third : 0, cell * (i - 1), third,
                         cell, 0);
      left = iconField.x;
    }
    // The spot runs from the icon to the full end of the bar, so a skill of level 0 can still be
    // pointed at and clicked.
    HotSpots.Add({left, y, bars.x + bars.w - left, bars.h / 4, kHotSkill, i, InfoPanelData().skills[i - 1][0].caption});
  }
}

void TInfoPanel::DrawVehicle(const tclovek* unit) {
  DrawPortrait("Vehicle Face", unit, kHotPicture, InfoPanelData().chassis, 0);
  // Kept for ClickHotSpot, which selects this unit when its portrait is clicked. A driver inside
  // goes before a remote one.
  DriverUnit = unit->vehicle.driver ? unit->vehicle.driver : unit->vehicle.remoteDriver;
  if (DriverUnit) DrawPortrait("VehicleDriver Face", DriverUnit, kHotUnit, GetText(360), 0);
  DrawDescription(unit, "Vehicle");
}

// Draws the building's fixed part first, then one kind of page below it. The building's current
// action is looked at before its menu, so a factory in action 18 shows that progress and not its
// queue.
void TInfoPanel::DrawBuilding(const tclovek* unit) {
  const TInfoPanelData& d = InfoPanelData();
  DrawPortrait("Building Face", unit, kHotPicture, d.buildingKind, 0);
  DrawTextField("Building Name", d.buildingKind, {});
  const auto& type = defbuildings.buildings[unit->building.btype];
  DrawIcon("Building Level", kHotPicture, 0, GetText(367));
  DrawTextField("Building LevelValue", InfoNumber(unit->building.level), {});
  DrawIcon("Building Defend", kHotPicture, 0, GetText(366));
  DrawTextField("Building DefendValue", InfoNumber(type.defense), {});
  // The sign of the type's power chooses the numbers: below 0 the supply now against the full
  // supply, above 0 the demand against the need. A type with 0 shows no power at all.
  if (type.power < 0) {
    DrawIcon("Building Power", kHotPicture, 0, GetText(368));
    DrawTextField("Building PowerValue",
                  InfoNumber(BuildingPowerSupplyNow(unit)) + u"/" + InfoNumber(BuildingPowerSupply(unit)), {});
  } else if (type.power > 0) {
    DrawIcon("Building Power", kHotPicture, 0, GetText(368));
    DrawTextField("Building PowerValue",
                  InfoNumber(BuildingPowerDemand(const_cast<pjednotka>(unit))) + u"/" + InfoNumber(BuildingPowerNeed(unit)), {});
  }
  if (type.humans > 0) {
    DrawIcon("Building Occupation", kHotPicture, 0, GetText(369));
    DrawTextField("Building OccupationValue", InfoNumber(unit->building.insideCount) + u"/" + InfoNumber(type.humans), {});
  }
  const double fraction = unit->actionTotal > 0 ? double(unit->actionDone) / unit->actionTotal : 0;
  // The menu of the command icons is preferred when they were made for this very unit; otherwise
  // the one stored by the last tick is used.
  const int32_t menu = CommandIconResult().acting == unit ? CommandIconResult().menu : d.menu;
  if (unit->action == 18) {
    // Action 18 serves both building and upgrading, and a type with a predecessor means an
    // upgrade. A lab goes on showing its page during it.
    if (type.upgradedFrom >= 0) {
      DrawProgressBar("Upgrade", 397, fraction);
      if (menu >= 18 && menu <= 20) DrawLab(unit, fraction);
    } else {
      DrawProgressBar("Build", 398, fraction);
    }
  } else if (unit->action == 37) {
    DrawProgressBar("PlaceWeapon", 399, fraction);
  } else if (menu == 14 || menu == 15) {
    DrawFactory(unit, fraction);
  } else if (menu >= 18 && menu <= 20) {
    DrawLab(unit, fraction);
  } else if (menu == 38 && unit->action == 26) {
    DrawProgressBar("Research", 0, fraction);
  } else if (menu == 30 || menu == 31) {
    DrawDescription(unit, "Building");
  }
}

// Draws one cell of the strip of small buttons. A code without a button definition draws nothing
// and leaves no hot spot.
void TInfoPanel::DrawSmallButton(const char* field, int32_t code, const std::u16string& text) {
  const TField f = InfoField(std::string("IP ") + field);
  const int row = FindButtonDef(code);
  if (!f.found || row < 0) return;
  // The parameter's h is the side of a cell: icon 5 with a side of 20 is taken from x = 100.
  const int32_t size = InfoField("IP Building CommButtonsSize").h;
  TSurf* s = PagePicture("Buttons Small");
  const int32_t icon = ButtonDefs[size_t(row)].iconNumber;
  if (LayoutEditMode) Canvas->FillRect(f.x, f.y, size, s ? s->height : size, 0x808080);
  if (s && icon >= 0 && size > 0) Canvas->BltSurface(s, f.x, f.y, icon * size, 0, size, s->height, 0);
  // Added even when the picture is missing, so the text can still be read there.
  HotSpots.Add({f.x, f.y, size, s ? s->height : size, kHotPicture, 0, text});
}

void TInfoPanel::DrawVehiclePicture(const char* field, int32_t nation, const int32_t parts[4], const std::u16string& text) {
  const TField f = InfoField(std::string("IP ") + field);
  if (!f.found) return;
  std::string name = "InfoPanelFaces\\" + VehiclePictureName(nation, parts);
  // A combination without a picture of its own gets the common "None" picture instead of an empty
  // place.
  if (!InterfacePictureThere(GameScreenLookFolder(InterfaceLook) + name)) name = "InfoPanelFaces\\None.tga";
  TSurf* s = PagePicture(name);
  if (!s) return;
  Canvas->BltSurface(s, f.x, f.y, 0, 0, s->width, s->height, 0);
  HotSpots.Add({f.x, f.y, s->width, s->height, kHotPicture, 0, text});
}

// Draws the extensions, then the progress and the queue. The first queue entry is drawn in its own
// field with its part names written out, the following ones as pictures alone.
void TInfoPanel::DrawFactory(const tclovek* unit, double fraction) {
  const TInfoPanelData& d = InfoPanelData();
  int32_t shown = 0;
  for (const tclovek* e : unit->building.linkedExtensions) {
    const int32_t kind = BuildingKindOf(e);
    // Kinds 16 to 25 have buttons 166 to 175. The number of the field counts the extensions drawn,
    // not those linked, so a skipped one leaves no gap.
    if (kind < 16 || kind > 25 || shown >= 5) continue;
    DrawSmallButton(("Building FactoryExt" + std::to_string(++shown)).c_str(), 150 + kind,
                    BuildingTypeName(e->building.btype));
  }
  // The queue is shown during actions 23 and 60, but the progress bar belongs to 23 alone.
  if (unit->action != 23 && unit->action != 60) return;
  if (unit->action == 23) DrawProgressBar("Construct", 0, fraction);
  // Five fields serve the queue: FactoryVehicle for the first entry and FactoryQueue1 to 4 for the
  // rest. With fewer entries the next field is free for the repeat mark: two entries use
  // FactoryVehicle and FactoryQueue1, so the mark goes to FactoryQueue2.
  const int32_t entries = std::min<int32_t>(int32_t(d.productionQueue.size()), 5);
  for (int32_t i = 0; i < entries; ++i) {
    const TQueueEntry& e = d.productionQueue[size_t(i)];
    const std::string field = i == 0 ? "Building FactoryVehicle" : "Building FactoryQueue" + std::to_string(i);
    const TQueuedVehicleNames names = QueuedVehicleNames(e.values);
    // An entry without chassis, engine and control consists of a weapon alone and has no vehicle
    // picture, so it is drawn as a button.
    if (e.values[0] || e.values[1] || e.values[2])
      DrawVehiclePicture(field.c_str(), unit->nation, e.values, names.chassis);
    else
      DrawSmallButton(field.c_str(), 216, names.weapon);
    if (i != 0) continue;
    // Below 1024 the names are written in the narrow font, so that the first takes two lines.
    DrawTextField("Building FactoryVehicleText1", names.chassis, {}, true, true);
    if (!names.control.empty()) DrawTextField("Building FactoryVehicleText2", names.control, {}, true, true);
    DrawTextField("Building FactoryVehicleText3", names.weapon, {}, true, true);
  }
  // A repeating production ends its queue with the repeat mark.
  if (entries < 5 && unit->tasks && unit->tasks->repeat)
    DrawSmallButton(("Building FactoryQueue" + std::to_string(std::max(entries, 1))).c_str(), 234, {});
}

void TInfoPanel::DrawLab(const tclovek* unit, double fraction) {
  const TInfoPanelData& d = InfoPanelData();
  // QueueIconCode gives 0 for a kind without a button, and such a module is left out.
  const int32_t modules[2] = {unit->building.labKind1, unit->building.labKind2};
  for (int32_t i = 0; i < 2; ++i)
    if (const int32_t code = QueueIconCode(modules[i]))
      DrawSmallButton(("Building LabIcon" + std::to_string(i + 1)).c_str(), code,
                      BuildingTypeName(FindNationBuildingType(modules[i], unit->nation)));
  if (unit->action == 26) {
    DrawProgressBar("Research", 0, fraction);
    const int32_t tech = unit->building.research;
    DrawSmallButton("Building LabResIcon", ButtonCodeAt(tech), TechName(tech));
    DrawTextField("Building LabResText1", GetText(363), {});
    DrawTextField("Building LabResText2", TechName(tech), {});
  }
  const int32_t entries = std::min<int32_t>(int32_t(d.researchQueue.size()), 5);
  for (int32_t i = 0; i < entries; ++i) {
    // Negative entries are building kinds and the others are technologies: -12 becomes button 162
    // and has no text. Unlike in the factory, the first entry already uses FactoryQueue1.
    const int32_t e = d.researchQueue[size_t(i)];
    DrawSmallButton(("Building FactoryQueue" + std::to_string(i + 1)).c_str(), e < 0 ? QueueIconCode(-e) : ButtonCodeAt(e),
                    e < 0 ? std::u16string() : TechName(e));
  }
}

void TInfoPanel::Paint() {
  TDXImage::Paint();
  // The spots are collected anew while the page is drawn, as their places and texts depend on what
  // it shows. The driver is cleared too, so that a click cannot reach the driver of a vehicle no
  // longer shown.
  HotSpots.Clear();
  DriverUnit = nullptr;
  const TInfoPanelData& d = InfoPanelData();
  // Looked up by number at each paint instead of keeping a pointer, because the unit may have gone
  // since the last tick.
  const pjednotka unit = d.unitNumber > 0 ? UnitById(d.unitNumber) : nullptr;
  if (!unit) return;
  if (d.kind == kKindPerson) DrawHuman(unit);
  if (d.kind == kKindVehicle) DrawVehicle(unit);
  if (d.kind == kKindBuilding) DrawBuilding(unit);
}

// Works from the hovered values, not from the click's place, so HandleEvent must bring them up to
// date before it calls this.
void TInfoPanel::ClickHotSpot(uint8_t shift) {
  if (HoveredKind == kHotSkill && HoveredValue >= 1 && HoveredValue <= 4) SelectBestBySkill(HoveredValue);
  if (HoveredKind == kHotUnit && DriverUnit) ClickSelectUnit(DriverUnit, shift, false);
}

bool TInfoPanel::HandleEvent(const TDXEvent& e) {
  if (!e.IsMouse) return false;
  const int32_t spot = HotSpots.At(e.X, e.Y);
  bool consumed = false;
  // Spots are compared by index, so moving within one spot causes neither a new status text nor a
  // repaint.
  if (spot != Hovered) {
    Hovered = spot;
    if (spot < 0) {
      HoveredKind = 0, HoveredValue = -1, HoveredText.clear();
      if (HoverControl == this) HoverControl = nullptr;
    } else {
      const TInfoHotSpot& s = HotSpots.spots[size_t(spot)];
      HoveredKind = s.kind, HoveredValue = s.value, HoveredText = s.text;
      // The event is consumed when the panel takes a hover nobody held; a hover held by another
      // control is left in place.
      if (!HoverControl) {
        HoverControl = this;
        consumed = true;
      }
    }
    // Leaving the spots sends the cleared text, which empties the status line as well.
    if (ToolkitHooks.statusMessage) ToolkitHooks.statusMessage(HoveredText);
    // The description depends on the hovered spot, so the page has to be drawn again.
    Invalidate();
  }
  if (e.Kind == evLeftDown && spot >= 0) {
    ClickHotSpot(e.Shift);
    consumed = true;
  }
  return consumed;
}

// Kind 9 gives button 60 and kinds 10 to 15 give 160 to 165. The 0 for other kinds means that
// there is no button.
int32_t QueueIconCode(int32_t kind) {
  if (kind == 9) return 60;
  if (kind >= 10 && kind <= 15) return 150 + kind;
  return 0;
}

// Nation 1 with the parts 3, 1, 12 and 0 gives "vehimg-u-03-01-12-00.tga". Nation and parts are
// clamped, so the letter index stays in range and each part has exactly two digits.
std::string VehiclePictureName(int32_t nation, const int32_t parts[4]) {
  static const char kLetters[4] = {'n', 'u', 'a', 'r'};
  const auto two = [](int32_t v) {
    const std::string s = std::to_string(std::clamp(v, 0, 99));
    return s.size() < 2 ? "0" + s : s;
  };
  std::string name = std::string("vehimg-") + kLetters[std::clamp(nation, 0, 3)];
  for (int32_t i = 0; i < 4; ++i) name += "-" + two(parts[i]);
  return name + ".tga";
}

// Selects the own person who is best in a skill. If nobody beats the current leader, the next one
// of equal skill is taken, so repeated clicks go round among equals.
void SelectBestBySkill(int32_t skill) {
  if (skill < 1 || skill > 4) return;
  const pjednotka current = Selection().leader;
  // -1 stands for no person as leader, so a skill of 0 already beats it.
  const int32_t own = IsPersonUnit(current) ? current->person.skill[skill] : -1;
  const int32_t start = current ? current->id : 0;
  pjednotka best = nullptr, equal = nullptr;
  int32_t bestValue = own;
  for (int32_t step = 1; step <= UnitCount; ++step) {
    // Begins just after the leader and wraps round within 1..UnitCount: with 5 units and leader 3
    // the order is 4, 5, 1, 2, 3. Without a leader it begins at 1.
    const int32_t i = (start + step - 1) % UnitCount + 1;
    const pjednotka u = UnitTable[i];
    if (!IsPersonUnit(u) || u == current || !u->placed || u->side != LocalSide()) continue;
    const int32_t v = u->person.skill[skill];
    // Strictly greater, so among several with the highest skill the first one in this order is
    // kept.
    if (v > bestValue) best = u, bestValue = v;
    if (v == own && !equal) equal = u;
  }
  // With neither a better nor an equal person the selection stays as it is.
  if (pjednotka pick = best ? best : equal) SelectByInfoClick(pick, kLeftButtonBit);
}

}  // namespace zk
