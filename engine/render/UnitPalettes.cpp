#include "engine/render/UnitPalettes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/graphics/BuildingAnims.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UFogObjects.h"
#include "engine/world/RuleTables.h"
#include "engine/world/U_Map.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"

namespace zk {

bool PaletteCampaignOneMissionFifteen = false;

namespace unitpalettes {

// What a person's palettes are painted from: its look and the base palettes its kind names, as
// they were when the palettes were asked for.
struct TPersonPaletteSource {
  TPersonLook look;
  int32_t nation = 0, sex = 0;
  bool display565 = true;
};

// What a record keeps beside its own palette slots.
struct TUnitPaletteExtras {
  std::array<TPalette16, 2> labParts;  // a laboratory's two specialisation parts
  bool changed = false;
  // A person's palettes wait for their first reader (the drawing, a repaint in place): the
  // simulation never reads them, and an army made in one tick need not paint them all then.
  std::optional<TPersonPaletteSource> waiting;
};
std::unordered_map<const tclovek*, TUnitPaletteExtras> ExtrasOfUnits;
size_t HeldSlots = 0;
size_t WaitingPalettes = 0;  // the people whose palettes wait

void MakeWaitingPalettes(const tclovek* u);
void MakeAllWaitingPalettes();
void ForgetWaitingPalettes(const tclovek* u);

void MarkChanged(const tclovek* u) {
  if (u) ExtrasOfUnits[u].changed = true;
}

void** SlotsOf(tclovek* u, int& count) {
  switch (u ? u->kind : 0) {
    case kKindPerson: count = 4; return u->person.palettes;
    case kKindVehicle: count = 4; return u->vehicle.palettes;
    case kKindBuilding: count = 5; return u->building.palettes;
    default: count = 0; return nullptr;
  }
}

// A slot's palette: 512 display colours in a block that records of one look share (the people
// of an army have a few dozen palettes among thousands of slots). The slot points at the colours;
// a block is shared while it is filed among the palettes a new slot may take, and painting in place
// gives the slot a block of its own first.
struct TPaletteBlock {
  uint32_t refs = 1;
  bool filed = false;
  uint64_t hash = 0;
  std::array<uint16_t, kPaletteEntries> colours{};
};
static_assert(std::is_standard_layout_v<TPaletteBlock>);
std::unordered_multimap<uint64_t, TPaletteBlock*> FiledPalettes;

TPaletteBlock* BlockOf(void* slot) {
  return reinterpret_cast<TPaletteBlock*>(static_cast<char*>(slot) - offsetof(TPaletteBlock, colours));
}

// Four colours a step: the hash only files the blocks (equal colours are compared in full).
uint64_t HashColours(const std::array<uint16_t, kPaletteEntries>& colours) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < colours.size(); i += 4) {
    uint64_t v = 0;
    std::memcpy(&v, &colours[i], sizeof v);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  return h;
}

void Unfile(TPaletteBlock* b) {
  if (!b->filed) return;
  const auto [first, last] = FiledPalettes.equal_range(b->hash);
  for (auto it = first; it != last; ++it)
    if (it->second == b) {
      FiledPalettes.erase(it);
      break;
    }
  b->filed = false;
}

void FreeSlot(void*& slot) {
  if (!slot) return;
  --HeldSlots;
  TPaletteBlock* b = BlockOf(slot);
  if (--b->refs == 0) {
    Unfile(b);
    delete b;
  }
  slot = nullptr;
}

void FreeAllSlots(tclovek* u) {
  ForgetWaitingPalettes(u);
  int count = 0;
  void** slots = SlotsOf(u, count);
  for (int i = 0; i < count; ++i) FreeSlot(slots[i]);
}

// An unshared block with the colours (the first 512 of them; the rest black) for the slot.
void StoreOwnCopy(void*& slot, const uint16_t* colours, size_t count) {
  auto* b = new TPaletteBlock;
  std::copy_n(colours, std::min<size_t>(count, kPaletteEntries), b->colours.begin());
  slot = b->colours.data();
  ++HeldSlots;
}

// A slot's palette as it is filed: its first 512 colours (the rest black) and their hash.
struct TFiledColours {
  bool empty = true;
  uint64_t hash = 0;
  std::array<uint16_t, kPaletteEntries> colours{};
};

TFiledColours FiledColours(const TPalette16& p) {
  TFiledColours f;
  if (p.empty()) return f;
  f.empty = false;
  std::copy_n(p.begin(), std::min<size_t>(p.size(), kPaletteEntries), f.colours.begin());
  f.hash = HashColours(f.colours);
  return f;
}

// Stores the colours in the slot (nil for an empty palette), freeing what it held: a filed block
// with the same colours is shared.
void StoreFiledSlot(void*& slot, const TFiledColours& f) {
  FreeSlot(slot);
  if (f.empty) return;
  const uint64_t hash = f.hash;
  const auto& colours = f.colours;
  const auto [first, last] = FiledPalettes.equal_range(hash);
  TPaletteBlock* b = nullptr;
  for (auto it = first; it != last && !b; ++it)
    if (it->second->colours == colours) b = it->second;
  if (b) {
    ++b->refs;
  } else {
    b = new TPaletteBlock;
    b->colours = colours;
    b->hash = hash;
    b->filed = true;
    FiledPalettes.emplace(hash, b);
  }
  slot = b->colours.data();
  ++HeldSlots;
}

void StoreSlot(void*& slot, const TPalette16& p) { StoreFiledSlot(slot, FiledColours(p)); }

// The slot's colours to paint in place: a shared block is first copied for this slot alone.
uint16_t* WritableSlot(void*& slot) {
  if (!slot) return nullptr;
  TPaletteBlock* b = BlockOf(slot);
  if (b->refs > 1) {
    --b->refs;
    --HeldSlots;
    StoreOwnCopy(slot, b->colours.data(), kPaletteEntries);
    return static_cast<uint16_t*>(slot);
  }
  Unfile(b);
  return b->colours.data();
}

// Copies of the palettes into the record's slots 0, 1, ... in order.
void StoreSlots(tclovek* u, std::initializer_list<const TPalette16*> palettes) {
  int count = 0;
  void** slots = SlotsOf(u, count);
  int i = 0;
  for (const TPalette16* p : palettes)
    if (i < count) StoreSlot(slots[i++], *p);
  MarkChanged(u);
}

// The slot's palette for repainting in place, as a view of its 512 entries.
uint16_t* Slot(pjednotka u, int slot) {
  MakeWaitingPalettes(u);
  int count = 0;
  void** slots = SlotsOf(u, count);
  return slot >= 0 && slot < count ? WritableSlot(slots[slot]) : nullptr;
}

// The slot's palette to read.
const uint16_t* ReadSlot(const tclovek* u, int slot) {
  int count = 0;
  void** slots = SlotsOf(const_cast<tclovek*>(u), count);
  if (slot < 0 || slot >= count) return nullptr;
  // the slots of a person whose palettes wait are empty
  if (!slots[slot]) MakeWaitingPalettes(u);
  return static_cast<const uint16_t*>(slots[slot]);
}

// A base palette of the catalogue; empty when the set or its palette is missing.
const TPalette16& BasePalette(const std::string& base) {
  static const TPalette16 kNone;
  if (base.empty()) return kNone;
  const TSpriteSlot* s = FindSpriteSlot(base);
  return s ? s->palette : kNone;
}

void PaintSlotBlock(pjednotka u, int slot, int block, uint32_t colour) {
  if (uint16_t* p = Slot(u, slot)) BuildSideColourRamp(p, RampBlockStart(block), kRampLength, 1.0, colour);
}

void PaintAndShade(uint16_t* p, uint32_t colour) {
  if (!p) return;
  BuildSideColourRamp(p, RampBlockStart(1), kRampLength, 1.0, colour);
  BuildShadedPaletteHalf(p);
}

int32_t ClassTypeOf(const tclovek* p) {
  const int32_t c = p->person.class_;
  return decltype(defhuman.classes)::Contains(c) ? defhuman.classes[c].classType : 0;
}

uint32_t SideRowColour(int32_t side) {
  return side >= 0 && side <= 8 ? uint32_t(defsides.sides[side].color) : 0;
}

std::string PersonBase(const tclovek* p) { return PersonSpriteBase(p->nation, p->person.class_, p->person.sex); }
std::string HeadBase(int32_t sex, int32_t headKind) {
  if (sex != 1 && sex != 2) return {};
  return std::string("people\\") + (sex == 1 ? "m-" : "w-") + std::to_string(headKind) + "head";
}

// The two specialisation parts of a laboratory (types of the rules), none for other buildings.
std::array<int32_t, 2> LabPartTypes(const tclovek* b) {
  if (!b->building.isLab) return {0, 0};
  auto valid = [](int32_t t) { return decltype(defbuildings.buildings)::Contains(t) ? t : 0; };
  return {valid(b->building.labKind1), valid(b->building.labKind2)};
}

TPersonLook PersonLook(const tclovek* p) {
  TPersonLook look;
  look.classType = ClassTypeOf(p);
  look.humanClass = p->person.class_;
  look.side = p->side;
  look.sideColour = UnitSideColour(p);
  look.colour1 = uint32_t(p->person.colors[0]);
  look.colour2 = uint32_t(p->person.colors[1]);
  look.faceCode = p->person.colorCode;
  look.faceKind = p->person.colorDigit;
  look.important = p->person.importance >= 100;
  look.hasMaster = p->person.tamer != nullptr;
  if (look.hasMaster) look.masterColour = UnitSideColour(p->person.tamer);
  return look;
}

}  // namespace unitpalettes

const uint16_t* UnitPalette(const tclovek* u, int slot) { return unitpalettes::ReadSlot(u, slot); }

const uint16_t* BuildingExtraPalette(const tclovek* b, int part) {
  if (!IsBuildingUnit(b) || part < 1 || part > 2) return nullptr;
  auto it = unitpalettes::ExtrasOfUnits.find(b);
  if (it == unitpalettes::ExtrasOfUnits.end()) return nullptr;
  const TPalette16& p = it->second.labParts[size_t(part - 1)];
  return p.empty() ? nullptr : p.data();
}

bool UnitPaletteChanged(const tclovek* u) {
  auto it = unitpalettes::ExtrasOfUnits.find(u);
  return it != unitpalettes::ExtrasOfUnits.end() && it->second.changed;
}

void ClearUnitPaletteChanged(const tclovek* u) {
  auto it = unitpalettes::ExtrasOfUnits.find(u);
  if (it != unitpalettes::ExtrasOfUnits.end()) it->second.changed = false;
}

size_t HeldUnitPaletteCount() {
  unitpalettes::MakeAllWaitingPalettes();
  size_t n = unitpalettes::HeldSlots;
  for (const auto& [unit, extras] : unitpalettes::ExtrasOfUnits)
    for (const TPalette16& p : extras.labParts) n += p.empty() ? 0 : 1;
  return n;
}

uint32_t UnitSideColour(const tclovek* u) {
  if (!u) return 0;
  return UnitSideColour(u->side, IsPersonUnit(u), PaletteCampaignOneMissionFifteen);
}

// ---- people ----------------------------------------------------------------------------------

namespace unitpalettes {

// The palettes of a look painted on base palettes, as they are filed: the people of an army have a
// few hundred looks among thousands of people. A look is known by what it is painted from: its
// colours and kinds, the display's colour format and the base palettes (their colours compared in
// full, so that a base palette changed in place paints anew).
struct TLookKey {
  TPersonLook look;
  bool display565 = true;
  bool operator==(const TLookKey&) const = default;
};
struct TLookHash {
  size_t operator()(const TLookKey& k) const {
    uint64_t h = std::hash<std::string>()(k.look.faceCode);
    for (const uint64_t v : {uint64_t(k.look.classType), uint64_t(k.look.humanClass), uint64_t(k.look.side),
                             uint64_t(k.look.sideColour), uint64_t(k.look.colour1), uint64_t(k.look.colour2),
                             uint64_t(k.look.faceKind), uint64_t(k.look.masterColour),
                             uint64_t(k.look.important) | uint64_t(k.look.hasMaster) << 1 | uint64_t(k.display565) << 2})
      h = (h ^ v) * 0x9E3779B97F4A7C15ull, h ^= h >> 31;
    return size_t(h);
  }
};
struct TPaintedLook {
  std::array<TPalette16, 4> bases;
  std::array<TFiledColours, 4> palettes;
};
constexpr size_t kMostLooksKept = 1024;

const std::array<TFiledColours, 4>& PersonPalettesOfLook(const TPersonLook& look, const TPalette16& body,
                                                         const TPalette16& head, const TPalette16& fall,
                                                         const TPalette16& extra) {
  thread_local std::unordered_map<TLookKey, std::vector<TPaintedLook>, TLookHash> known;
  thread_local size_t count = 0;
  const std::array<const TPalette16*, 4> bases = {&body, &head, &fall, &extra};
  TLookKey key{look, IsDisplay565};
  auto it = known.find(key);
  if (it != known.end())
    for (const TPaintedLook& p : it->second)
      if (std::equal(p.bases.begin(), p.bases.end(), bases.begin(), [](const TPalette16& a, const TPalette16* b) { return a == *b; }))
        return p.palettes;
  if (count >= kMostLooksKept) {
    known.clear();
    count = 0;
    it = known.end();
  }
  if (it == known.end()) it = known.try_emplace(std::move(key)).first;
  const TPersonPalettes made = PreparePersonPalettes(look, body, head, fall, extra);
  static_assert(kPersonBodyPalette == 0 && kPersonFallPalette == 1 && kPersonHeadPalette == 2 && kPersonExtraPalette == 3);
  ++count;
  it->second.push_back({{body, head, fall, extra},
                        {FiledColours(made.body), FiledColours(made.fall), FiledColours(made.head), FiledColours(made.extra)}});
  return it->second.back().palettes;
}

TPersonPaletteSource PersonPaletteSource(const tclovek* p) {
  return {PersonLook(p), p->nation, p->person.sex, IsDisplay565};
}

// The person's four palettes painted from the source, in the display format it names.
void PaintPersonPalettes(pjednotka p, const TPersonPaletteSource& from) {
  const std::string base = PersonSpriteBase(from.nation, from.look.humanClass, from.sex);
  const TPalette16& body = BasePalette(base.empty() ? "" : "people\\" + base);
  const TPalette16& fall = BasePalette(base.empty() ? "" : "people\\" + base + "-fal");
  const TPalette16& head = BasePalette(HeadBase(from.sex, from.look.faceKind));
  const bool display565 = IsDisplay565;
  IsDisplay565 = from.display565;
  const auto& made = PersonPalettesOfLook(from.look, body, head, fall, BasePalette("people\\figurky2"));
  IsDisplay565 = display565;
  int count = 0;
  void** slots = SlotsOf(p, count);
  for (int i = 0; i < count && i < 4; ++i) StoreFiledSlot(slots[i], made[size_t(i)]);
  MarkChanged(p);
}

void ForgetWaitingPalettes(const tclovek* u) {
  if (WaitingPalettes == 0 || !u) return;
  auto it = ExtrasOfUnits.find(u);
  if (it == ExtrasOfUnits.end() || !it->second.waiting) return;
  it->second.waiting.reset();
  --WaitingPalettes;
}

// The palettes of a person that waited are painted as they would have been when they were asked
// for; the drawing's mark of a repaint stays as it is.
void MakeWaitingPalettes(const tclovek* u) {
  if (WaitingPalettes == 0 || !u || u->kind != kKindPerson) return;
  auto it = ExtrasOfUnits.find(u);
  if (it == ExtrasOfUnits.end() || !it->second.waiting) return;
  const TPersonPaletteSource from = std::move(*it->second.waiting);
  const bool changed = it->second.changed;
  it->second.waiting.reset();
  --WaitingPalettes;
  PaintPersonPalettes(const_cast<pjednotka>(u), from);
  ExtrasOfUnits[u].changed = changed;
}

void MakeAllWaitingPalettes() {
  if (WaitingPalettes == 0) return;
  std::vector<const tclovek*> waiting;
  for (const auto& [unit, extras] : ExtrasOfUnits)
    if (extras.waiting) waiting.push_back(unit);
  for (const tclovek* u : waiting) MakeWaitingPalettes(u);
}

// The person's palettes are asked for: its old ones are let go now, the new ones painted on first
// need from what the person is now.
void AskPersonPalettes(pjednotka p) {
  TUnitPaletteExtras& extras = ExtrasOfUnits[p];
  if (!extras.waiting) ++WaitingPalettes;
  extras.waiting = PersonPaletteSource(p);
  extras.changed = true;
  for (void*& slot : p->person.palettes) FreeSlot(slot);
}

}  // namespace unitpalettes

void priprav_paletu_pro_cloveka(pjednotka p) {
  using namespace unitpalettes;
  if (!IsPersonUnit(p)) return;
  ForgetWaitingPalettes(p);
  PaintPersonPalettes(p, PersonPaletteSource(p));
}

void RecolourHumanUniform(pjednotka p) {
  using namespace unitpalettes;
  if (!IsPersonUnit(p)) return;
  MarkChanged(p);
  const uint32_t S = UnitSideColour(p), K = uint32_t(p->person.colors[0]);
  uint16_t* body = Slot(p, kPersonBodyPalette);
  if (!body) return;
  TPalette16 view(body, body + kPaletteEntries);
  PaintRampBlock(view, 1, p->side == 0 ? K : S);
  PaintApemanUniform(view, p->person.class_, S, K);
  std::copy(view.begin(), view.end(), body);
}

void RecolourCarriedHumanPalette(pjednotka p) {
  using namespace unitpalettes;
  if (!IsPersonUnit(p)) return;
  MarkChanged(p);
  const pjednotka master = p->person.tamer;
  PaintSlotBlock(p, kPersonBodyPalette, 1, master ? UnitSideColour(master) : kTigerOrange);
}

void RecolourHumanSide(pjednotka p) {
  using namespace unitpalettes;
  if (!IsPersonUnit(p)) return;
  MarkChanged(p);
  const uint32_t S = UnitSideColour(p);
  PaintSlotBlock(p, kPersonBodyPalette, 1, S);
  PaintSlotBlock(p, kPersonFallPalette, 1, S);
}

void FreeHumanPalettes(pjednotka p) {
  if (IsPersonUnit(p)) unitpalettes::FreeAllSlots(p);
}

// ---- vehicles --------------------------------------------------------------------------------

void RecolourVehiclePalettes(pjednotka v) {
  using namespace unitpalettes;
  if (!IsVehicleUnit(v)) return;
  const TVehicleTail& t = v->vehicle;
  const int32_t mode = t.chassisClass;  // 1 normal, 2 behemoth, 3 ridden animal
  TVehicleLook look;
  look.sideColour = SideRowColour(v->side);
  look.side = v->side;
  look.controlMode = mode;
  look.driverless = (t.control == 1 || t.control == 4) && !t.driver;
  look.importantDriver = t.driver && IsPersonUnit(t.driver) && t.driver->person.importance >= 100;
  const TPalette16& chassis = BasePalette(VehicleChassisBase(t.chassis));
  const TPalette16& weapon = BasePalette(t.weapon == 0 ? "" : VehicleWeaponBase(t.chassis, t.weapon));
  const TPalette16& engine = BasePalette(mode == 1 ? VehicleEngineBase(t.chassis, t.engine) : "");
  const TPalette16& control = BasePalette(mode == 1 || mode == 3 ? VehicleControlBase(t.chassis, t.control) : "");
  const TVehiclePalettes made = PrepareVehiclePalettes(look, chassis, weapon, engine, control);
  static_assert(kVehicleChassisPalette == 0 && kVehicleWeaponPalette == 1 && kVehicleEnginePalette == 2 &&
                kVehicleControlPalette == 3);
  StoreSlots(v, {&made.chassis, &made.weapon, &made.engine, &made.control});
}

void priprav_paletu_pro_vozidlo(pjednotka v) {
  if (!IsVehicleUnit(v)) return;
  FreeVehiclePalettes(v);
  RecolourVehiclePalettes(v);
}

void priprav_paletu_pro_zbran_auta(pjednotka v) {
  using namespace unitpalettes;
  if (!IsVehicleUnit(v)) return;
  // The weapon palette it replaces is freed: the record owns one weapon palette.
  TPalette16 p = v->vehicle.weapon == 0 ? TPalette16{} : CopyPalette(BasePalette(WeaponSpriteBase(v->vehicle.weapon)));
  PaintRampBlock(p, 1, SideRowColour(v->side));
  StoreSlot(v->vehicle.palettes[kVehicleWeaponPalette], p);
  MarkChanged(v);
}

void FreeVehiclePalettes(pjednotka v) {
  if (IsVehicleUnit(v)) unitpalettes::FreeAllSlots(v);
}

// ---- buildings -------------------------------------------------------------------------------

void priprav_paletu_pro_budovu(pjednotka b) {
  using namespace unitpalettes;
  if (!IsBuildingUnit(b)) return;
  FreeBuildingPalettes(b);
  const int32_t type = b->building.btype, level = b->building.level;
  const uint32_t S = SideRowColour(b->side);
  StoreSlot(b->building.palettes[kBuildingBasePalette], SideCopyWithShade(BasePalette(BuildingSpriteBase(type, level)), S));
  for (int32_t part : BuildingAnimatedParts(type))
    StoreSlot(b->building.palettes[kBuildingAnimPalette1 + part - 1],
              SideCopyWithShade(BasePalette(BuildingAnimSpriteBase(type, level, part)), S));
  const auto lab = LabPartTypes(b);
  TUnitPaletteExtras& extras = ExtrasOfUnits[b];
  for (size_t i = 0; i < 2; ++i)
    extras.labParts[i] = lab[i] ? SideCopyWithShade(BasePalette(BuildingSpriteBase(lab[i], level)), S) : TPalette16{};
  extras.changed = true;
}

void priprav_paletu_pro_zbran_budovy(pjednotka b) {
  using namespace unitpalettes;
  if (!IsBuildingUnit(b)) return;
  FreeBuildingWeaponPalette(b);
  const int32_t w = b->building.turretWeapon;
  if (w != 0)
    StoreSlot(b->building.palettes[kBuildingWeaponPalette],
              SideCopyWithShade(BasePalette(WeaponSpriteBase(w)), SideRowColour(b->side)));
  MarkChanged(b);
}

void RecolourBuildingPalettes(pjednotka b) {
  using namespace unitpalettes;
  if (!IsBuildingUnit(b)) return;
  MarkChanged(b);
  const uint32_t S = SideRowColour(b->side);
  for (void*& slot : b->building.palettes) PaintAndShade(WritableSlot(slot), S);
  for (TPalette16& p : ExtrasOfUnits[b].labParts)
    if (!p.empty()) PaintAndShade(p.data(), S);
}

// The base and animated-part palettes and the laboratory's parts; the weapon palette stays.
void FreeBuildingPalettes(pjednotka b) {
  using namespace unitpalettes;
  if (!IsBuildingUnit(b)) return;
  FreeSlot(b->building.palettes[kBuildingBasePalette]);
  for (int part = 0; part < 3; ++part) FreeSlot(b->building.palettes[kBuildingAnimPalette1 + part]);
  auto it = ExtrasOfUnits.find(b);
  if (it != ExtrasOfUnits.end())
    for (TPalette16& p : it->second.labParts) p.clear();
}

void FreeBuildingWeaponPalette(pjednotka b) {
  if (IsBuildingUnit(b)) unitpalettes::FreeSlot(b->building.palettes[kBuildingWeaponPalette]);
}

// ---- all kinds -------------------------------------------------------------------------------

void RecolourUnitPalettes(pjednotka u) {
  using namespace unitpalettes;
  if (!u) return;
  MarkChanged(u);
  switch (u->kind) {
    case kKindPerson:
      switch (ClassTypeOf(u)) {
        case 6: RecolourHumanUniform(u); break;
        case 7: break;
        case 8: RecolourCarriedHumanPalette(u); break;
        default: RecolourHumanSide(u); break;
      }
      break;
    case kKindVehicle: RecolourVehiclePalettes(u); break;
    case kKindBuilding: RecolourBuildingPalettes(u); break;
    default: break;
  }
}

void FreeUnitPalettes(pjednotka u) {
  unitpalettes::FreeAllSlots(u);
  unitpalettes::ExtrasOfUnits.erase(u);
}

void CopyUnitPalettes(const tclovek* from, pjednotka to) {
  using namespace unitpalettes;
  if (!from || !to || from->kind != to->kind) return;
  MakeWaitingPalettes(from);
  ForgetWaitingPalettes(to);
  int count = 0;
  void** source = SlotsOf(const_cast<tclovek*>(from), count);
  void** target = SlotsOf(to, count);
  for (int i = 0; i < count; ++i) {
    target[i] = nullptr;
    if (source[i]) StoreOwnCopy(target[i], static_cast<const uint16_t*>(source[i]), kPaletteEntries);
  }
  auto it = ExtrasOfUnits.find(from);
  if (it != ExtrasOfUnits.end()) ExtrasOfUnits[to].labParts = it->second.labParts;
  MarkChanged(to);
}

namespace unitpalettes {

void PrepareByKind(pjednotka u) {
  switch (u->kind) {
    case kKindPerson: priprav_paletu_pro_cloveka(u); break;
    case kKindVehicle: priprav_paletu_pro_vozidlo(u); break;
    case kKindBuilding:
      priprav_paletu_pro_budovu(u);
      priprav_paletu_pro_zbran_budovy(u);
      break;
    default: break;
  }
}

}  // namespace unitpalettes

void LoadUnitPictures(pjednotka u) {
  if (!u) return;
  switch (u->kind) {
    case kKindPerson:
      LoadPersonPicSets(u->id, u->nation, u->person.class_, u->person.sex, u->person.colorDigit);
      break;
    case kKindVehicle:
      LoadVehiclePicSets(u->vehicle.chassis, u->vehicle.engine, u->vehicle.control, u->vehicle.weapon);
      break;
    case kKindBuilding:
      LoadBuildingPicSets(u->building.btype, u->building.level, u->building.turretWeapon);
      for (int32_t part : unitpalettes::LabPartTypes(u))
        if (part) LoadBuildingTypePicSets(part, u->building.level);
      break;
    default: return;
  }
  if (u->kind == kKindPerson) unitpalettes::AskPersonPalettes(u);
  else unitpalettes::PrepareByKind(u);
}

void TurretWeaponChanged(pjednotka b) {
  if (!IsBuildingUnit(b)) return;
  LoadWeaponPicSets(b->building.turretWeapon);
  priprav_paletu_pro_zbran_budovy(b);
}

void ReloadEnvironmentPictures(const ObstacleRecord* o) {
  if (o && o->type >= 1 && o->type <= 100) LoadEnvironmentPicSets(o->type);
}

void PrepareAllUnitPalettes() {
  for (size_t i = 0; i < ProfilePaletteList.size(); ++i) ReapplyProfilePalette(i);
  ForgetDeadBodyPalettes();
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (pjednotka u = UnitTable[id]) unitpalettes::PrepareByKind(u);
  // The buildings remembered under fog keep copies of their palettes outside the unit table: they
  // take the new colours too, or an image would show the old profile until it is seen again.
  for (const TFogImage& image : FogObjectImages())
    if (image.copy) unitpalettes::PrepareByKind(image.copy);
}

// ---- dead bodies -----------------------------------------------------------------------------

TPalette16 priprav_paletu_pro_mrtvolu(const TDeadBody& d) {
  using namespace unitpalettes;
  LoadDeadBodyPicSets(d.chassis, d.nation, d.class_, d.sex);
  TDeadBodyLook look;
  look.wreck = d.chassis != 0;
  look.side = d.side;
  look.sideColour = SideRowColour(d.side);
  look.colour1 = uint32_t(d.colour1);
  look.colour2 = uint32_t(d.colour2);
  look.faceCode = d.colourCode;
  look.faceKind = d.colourDigit;
  if (look.wreck) return PrepareDeadBodyPalette(look, BasePalette(VehicleChassisBase(d.chassis)));
  const std::string base = PersonSpriteBase(d.nation, d.class_, d.sex);
  return PrepareDeadBodyPalette(look, BasePalette(base.empty() ? "" : "people\\" + base + "-fal"));
}

namespace unitpalettes {

using TDeadBodyKey = std::tuple<int, int, int, int, int, int32_t, int32_t, std::string, int>;
std::map<TDeadBodyKey, TPalette16> DeadBodyPalettes;

}  // namespace unitpalettes

const uint16_t* DeadBodyPalette(const TDeadBody& d) {
  using namespace unitpalettes;
  // bodies of old looks are let go once the table holds many more looks than there are bodies
  if (DeadBodyPalettes.size() > size_t(2 * DeadBodyCount() + 64)) DeadBodyPalettes.clear();
  const TDeadBodyKey key{d.nation, d.sex, d.class_, d.side, d.chassis, d.colour1, d.colour2, d.colourCode, d.colourDigit};
  auto it = DeadBodyPalettes.find(key);
  if (it == DeadBodyPalettes.end()) it = DeadBodyPalettes.emplace(key, priprav_paletu_pro_mrtvolu(d)).first;
  return it->second.empty() ? nullptr : it->second.data();
}

void ForgetDeadBodyPalettes() { unitpalettes::DeadBodyPalettes.clear(); }

void LoadMissionColourProfiles(const std::string& path, int32_t campaign, int32_t mission) {
  PaletteCampaignOneMissionFifteen = campaign == 1 && mission == 15;
  LoadColourProfiles(path);
}

void InstallUnitPaletteHooks() {
  CreationHooks.loadPictures = LoadUnitPictures;
  CreationHooks.recolourVehiclePalettes = RecolourVehiclePalettes;
}

}  // namespace zk
