/*
 * Turns rule-table entries into names of sprite sets and loads those sets, with their palettes,
 * into slots shared by base name. The request functions only build lists; ugr::Load opens the
 * files, once per slot, and the Load...PicSets functions then hand new palettes to the hooks. The
 * rule tables must be filled before any of this runs. LoadGameSpriteSets empties every slot first,
 * so it has to come before the loaders for people, vehicles, weapons, buildings and environment.
 * Missing and damaged files are collected in lists, while a person's set with the wrong picture
 * count throws.
 */
#include "engine/graphics/UGr.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "engine/graphics/BuildingAnims.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/world/RuleTables.h"

namespace zk {

// Keyed by the request's base, which holds the extension only for requests of kind File. A
// std::map keeps its entries in place while others are added; PersonSetsLoaded and the registered
// palettes rely on that.
std::map<std::string, TSpriteSlot> SpriteSlots;
// Set files that failed to load without giving an error text; the list below takes the error
// texts, also those of sets that loaded in spite of one.
std::vector<std::string> MissingSpriteFiles;
std::vector<std::string> DamagedSpriteSets;
// While true, Load passes no ".fst" alias file to the sets it opens. Sets already in their slots
// are not reloaded when it changes.
bool SpriteFluentAnimation = false;
const std::array<uint16_t, kPaletteEntries> BlackColorTable{};
std::array<TPalette16, 4> SadaPalettes;
// How many sets of each series were found without a gap, 0 to 8; valid indices are 0 to count - 1.
int32_t TimeLapserSetCount = 0, SibContSetCount = 0;
// Slots are numbered 1 to 100, so element 0 stays unused.
std::array<TCursorSlot, 101> CursorSlots;
// Any hook may be unset: each call in this code tests its hook first and skips the step without
// it.
TSpritePaletteHooks SpritePaletteHooks;

namespace ugr {

// Cursor slot names.
const std::pair<int, const char*> kCursorNames[] = {
    {1, "default"}, {2, "attack"}, {3, "move"}, {4, "heal"}, {5, "RepairVehicle"}, {6, "StandBy"}, {7, "build"},
    {8, "LayMine"}, {9, "RepairBuilding"}, {10, "tame"}, {11, "refuel"}, {12, "Enter"}, {14, "infect"},
    {15, "TameAnimal"}, {16, "Patrol"}, {17, "PushVehicle"}, {18, "Collect"}, {19, "Move-UnpassableTerrain"},
    {20, "SelectTarget"}, {21, "PlaceTeleportExit"}, {22, "EnterTeleport"}, {23, "FollowUnit"},
    {24, "ZkazSiberit"}, {25, "PlaceHCamera"}, {26, "Select"}, {27, "SelectBuilding"}, {28, "SelectVehicle"},
    {29, "SelectHuman"}, {30, "SelectMaterial"}, {52, "attack-default"}, {53, "Move-default"},
    {54, "heal-default"}, {55, "RepairVehicle-default"}, {57, "build-default"}, {59, "RepairBuilding-default"},
    {60, "Tame-default"}, {61, "refuel-default"}, {62, "Enter-default"}, {65, "TameAnimal-default"},
    {66, "Patrol-default"}, {67, "PushVehicle-default"}, {68, "Collect-default"}, {72, "EnterTeleport-default"},
    {73, "FollowUnit-default"}, {74, "Default-CenterOnUnit"}, {81, "Load-Default"}, {82, "Unload-Default"},
    {83, "Transport-Default"}, {84, "UnpassableTerrain-Default"}, {85, "Clock"}};

TSpriteRequest Req(std::string base, ESpriteLoad how, bool alias = false, bool companion = false) {
  return TSpriteRequest{std::move(base), how, alias, companion};
}

// The result keeps its dot, so "a.gma" gives ".gma"; a name without a dot gives an empty string.
std::string Extension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
// A name of the rule tables that should carry its extension; a bare one is an A set.
std::string WithSetExtension(const std::string& name) { return Extension(name).empty() ? name + ".gma" : name; }

// The result is never null. A failed set is returned with loaded false, so callers test that flag
// and not the pointer.
std::unique_ptr<TPicSet> OpenSet(const std::string& file, const std::string& aliasFile) {
  auto set = std::make_unique<TPicSet>(file, aliasFile);
  if (!set->loaded) {
    if (set->error.empty())
      MissingSpriteFiles.push_back(file);
    else
      DamagedSpriteSets.push_back(set->error);
  } else if (!set->error.empty()) {
    DamagedSpriteSets.push_back(set->error);
  }
  return set;
}

// The kinds of people whose sets were loaded since the slots were last emptied, by nation, class,
// sex and head, with the slot of the main set to check (nil when there is none): a later person of
// a kind only checks the picture count again, the rules' frames being free to change.
std::unordered_map<uint64_t, const TSpriteSlot*> PersonSetsLoaded;

// Loads a request into its slot when the slot is still empty; true when it was loaded now and
// its set file was found.
bool Load(const TSpriteRequest& r) {
  const std::string key = r.base;
  // A slot whose set failed to load counts as filled too, so its files are not tried or noted
  // again until ClearSpriteSlots. The first request for a base also decides its kind: a later one
  // with other flags changes nothing.
  if (SpriteSlots.count(key)) return false;
  TSpriteSlot& slot = SpriteSlots[key];
  // Alias files are used only when the request asks for them and fluent animation is off; an empty
  // name stands for no alias.
  const bool alias = r.alias && !SpriteFluentAnimation;
  const std::string fst = alias ? r.base + ".fst" : std::string();
  switch (r.how) {
    case ESpriteLoad::Gmx:
      slot.set = OpenSet(r.base + ".gmx", "");
      slot.palette = LoadPicPalette16(r.base + ".p16");
      break;
    case ESpriteLoad::Gmz:
      slot.set = OpenSet(r.base + ".gmz", fst);
      slot.palette = LoadPicPalette16(r.base + ".p16");
      // The companion is opened only after the main set loaded, so a missing main set adds one
      // entry to the missing files, not two. The GmzGms case opens both regardless.
      if (r.companion && slot.set->loaded) slot.companion = OpenSet(r.base + ".gms", fst);
      break;
    case ESpriteLoad::Gms: slot.set = OpenSet(r.base + ".gms", fst); break;
    case ESpriteLoad::Gma: slot.set = OpenSet(r.base + ".gma", fst); break;
    case ESpriteLoad::GmzGms:
      slot.set = OpenSet(r.base + ".gmz", "");
      slot.palette = LoadPicPalette16(r.base + ".p16");
      slot.companion = OpenSet(r.base + ".gms", "");
      break;
    case ESpriteLoad::File: {
      slot.set = OpenSet(r.base, "");
      const std::string ext = Extension(r.base);
      // These kinds take their palette from a ".p16" file of the same name:
      // "misc\vlnky\vlnka_2.gmq" reads "misc\vlnky\vlnka_2.p16". Other extensions, such as ".gma",
      // leave the palette empty.
      if (ext == ".gmx" || ext == ".gmz" || ext == ".gmq") slot.palette = LoadPicPalette16(WithoutExtension(r.base) + ".p16");
      break;
    }
  }
  // Tells only about the main set; the palette or the companion may still be lacking, which is why
  // Register tests the palette itself.
  return slot.set->loaded;
}

void ShadeHalf(const std::string& base) {
  TSpriteSlot* s = FindSpriteSlot(base);
  if (s && !s->palette.empty() && SpritePaletteHooks.buildShadedHalf) SpritePaletteHooks.buildShadedHalf(s->palette.data());
}

// Does nothing when the slot does not exist or has no palette, so callers may pass any base. The
// hook receives the palette's address, so a registered palette must not be resized or moved before
// ClearSpriteSlots has withdrawn it.
void Register(const std::string& base, int32_t kind, int32_t subKind, int32_t index, const std::string& label) {
  TSpriteSlot* s = FindSpriteSlot(base);
  if (s && !s->palette.empty() && SpritePaletteHooks.registerPalette)
    SpritePaletteHooks.registerPalette(s->palette.data(), kind, subKind, label, index);
}

// A series "prefix" + n + ".gma" for n = 0 upwards, until a file is missing or eight are loaded.
int32_t LoadSeries(const std::string& prefix) {
  int32_t n = 0;
  for (; n < 8; ++n) {
    const std::string file = prefix + std::to_string(n) + ".gma";
    // The file is probed first so that the normal end of a series is not noted as a missing file.
    // With files 0, 1, 2 and 4 present the result is 3, and 4 is never loaded.
    if (!GrLoadFile(file)) break;
    Load(Req(file, ESpriteLoad::File));
  }
  return n;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace ugr

// The pointer stays valid until ClearSpriteSlots. A slot that was found may still hold a set that
// failed to load, so check Loaded() before using its pictures.
TSpriteSlot* FindSpriteSlot(const std::string& base) {
  auto it = SpriteSlots.find(base);
  return it == SpriteSlots.end() ? nullptr : &it->second;
}

void ClearSpriteSlots() {
  // The registrations hold the palettes by address: they go with the slots.
  if (SpritePaletteHooks.forgetPalette)
    for (const auto& [base, slot] : SpriteSlots)
      if (!slot.palette.empty()) SpritePaletteHooks.forgetPalette(slot.palette.data());
  SpriteSlots.clear();
  // These entries point into the slots just destroyed, so both must be emptied together. A kind
  // left here would also make LoadPersonPicSets skip loading its sets again.
  ugr::PersonSetsLoaded.clear();
  MissingSpriteFiles.clear();
  DamagedSpriteSets.clear();
  for (auto& p : SadaPalettes) p.clear();
  for (auto& c : CursorSlots) c = TCursorSlot{};
  TimeLapserSetCount = SibContSetCount = 0;
}

// Names the files a request stands for without opening them. It repeats the naming rules of
// ugr::Load, so the two must change together; the optional ".fst" alias files are not listed.
std::vector<std::string> SpriteRequestFiles(const TSpriteRequest& r) {
  switch (r.how) {
    case ESpriteLoad::Gmx: return {r.base + ".gmx", r.base + ".p16"};
    case ESpriteLoad::Gmz:
      if (r.companion) return {r.base + ".gmz", r.base + ".p16", r.base + ".gms"};
      return {r.base + ".gmz", r.base + ".p16"};
    case ESpriteLoad::Gms: return {r.base + ".gms"};
    case ESpriteLoad::Gma: return {r.base + ".gma"};
    case ESpriteLoad::GmzGms: return {r.base + ".gmz", r.base + ".p16", r.base + ".gms"};
    case ESpriteLoad::File: {
      const std::string ext = ugr::Extension(r.base);
      if (ext == ".gmx" || ext == ".gmz" || ext == ".gmq") return {r.base, ugr::WithoutExtension(r.base) + ".p16"};
      return {r.base};
    }
  }
  return {};
}

// Lists the sets every game needs, whatever units it has. Nothing is opened here, but grass,
// fires, flashes and explosions are read from the rule tables. A base listed twice does no harm,
// since Load skips a filled slot.
std::vector<TSpriteRequest> CommonSpriteRequests() {
  using ugr::Req;
  using L = ESpriteLoad;
  std::vector<TSpriteRequest> r;
  // miscellaneous
  r.push_back(Req("people\\figurky2", L::Gmz));
  r.push_back(Req("people\\sada", L::Gmz));
  for (int n = 2; n <= 9; ++n) r.push_back(Req("misc\\vlnky\\vlnka_" + std::to_string(n) + ".gmq", L::File));
  r.push_back(Req("misc\\vlnky_clovicka.gma", L::File));
  // Both series are listed at their full length of eight; LoadGameSpriteSets leaves these entries
  // out and loads the series through LoadSeries.
  for (int n = 0; n < 8; ++n) r.push_back(Req("efects\\lapser\\time_lapser_" + std::to_string(n) + ".gma", L::File));
  for (int n = 0; n < 8; ++n) r.push_back(Req("efects\\sibcont\\sibcont_" + std::to_string(n) + ".gma", L::File));
  for (const char* b : {"misc\\box1", "misc\\box2", "misc\\box3", "misc\\art1", "misc\\art2", "misc\\art3", "misc\\art4",
                        "misc\\art5"})
    r.push_back(Req(b, L::Gmz));
  r.push_back(Req("misc\\b-dummy", L::Gmx));
  r.push_back(Req("misc\\b-enter", L::Gmx));
  for (const char* b : {"misc\\vlajka-vlajka", "misc\\vlajka-zerd", "misc\\vlajka-masha", "misc\\vlajka-auto"})
    r.push_back(Req(b, L::Gmz));
  for (int n = 0; n <= 2; ++n) r.push_back(Req("efects\\ohen\\obl" + std::to_string(n), L::Gma));
  r.push_back(Req("efects\\ohen\\plamen", L::Gma));
  for (int n = 1; n <= 4; ++n) r.push_back(Req("misc\\crew" + std::to_string(n), L::Gmz));
  r.push_back(Req("misc\\textiky", L::Gma));
  for (const char* b : {"people\\opicak-box", "people\\u-m-eng-box", "people\\u-f-eng-box", "people\\a-m-eng-box",
                        "people\\a-f-eng-box", "people\\r-m-eng-box", "people\\r-f-eng-box"})
    for (int n = 1; n <= 4; ++n) r.push_back(Req(b + std::to_string(n), L::GmzGms));
  for (const char* b : {"efects\\craters\\craters_rocket", "efects\\craters\\craters_car",
                        "efects\\craters\\craters_building_small", "efects\\craters\\craters_building_big"})
    r.push_back(Req(b, L::Gma, true));
  r.push_back(Req("misc\\vlajka", L::Gma));
  r.push_back(Req("efects\\lasers\\dlaser", L::Gma));
  r.push_back(Req("efects\\warp\\warp2.gmt", L::File));
  // the pools that dead bodies leave
  for (int k = 1; k <= kDeadBodyPoolKinds; ++k) r.push_back(Req(DeadBodyPoolBase(k), L::Gmz));
  // fires
  for (int k = 1; k <= 10; ++k)
    if (!defvehicles.fireSymbols[k].empty()) r.push_back(Req("efects\\fires\\" + defvehicles.fireSymbols[k], L::Gma));
  // muzzle flashes: every flash set the classes' attacks and the weapons name, and the shot flare's
  std::set<int> flashes = {4};
  // Collecting into a set asks for each flash only once, however many classes and weapons share
  // it. A number of zero or less stands for no flash.
  for (int c = 1; c <= 21; ++c)
    for (int a = 1; a <= 3; ++a)
      if (int n = defhuman.classes[c].attacks[a].anim[3]; n > 0) flashes.insert(n);
  for (int w = 1; w <= 200; ++w)
    if (int n = defvehicles.weapons[w].attack.anim[3]; defvehicles.weapons[w].hasAttack && n > 0) flashes.insert(n);
  for (int n : flashes) r.push_back(Req(FlashSpriteBase(n), L::File));
  // explosions and sparks
  for (int e = 1; e <= explosionCount && e <= 50; ++e)
    if (!defexplosions[e].name.empty())
      r.push_back(Req("efects\\explosions\\" + ugr::WithSetExtension(defexplosions[e].name), L::File));
  // Two digits in each name: "sib_new_00.gma" up to "sib_new_29.gma".
  for (int n = 0; n < 30; ++n) r.push_back(Req("efects\\sib\\sib_new_" + ugr::TwoDigits(n) + ".gma", L::File));
  // projectiles
  const std::string m = "efects\\missiles\\projektil_";
  r.push_back(Req(m + "bazooka_us", L::Gmz));
  r.push_back(Req(m + "end.gma", L::File));
  for (const char* b : {"us", "ar", "ru", "mortar", "balista", "w-r-srock", "w-u-srock"}) r.push_back(Req(m + b, L::Gmz));
  r.push_back(Req(m + "srock_start", L::Gma));
  r.push_back(Req(m + "srock_end", L::Gma));
  for (const char* b : {"w-u-rocket", "w-r-rocket", "w-a-rocket"}) r.push_back(Req(m + b, L::Gmz));
  r.push_back(Req("efects\\missiles\\oblacky.gma", L::File));
  r.push_back(Req("efects\\missiles\\plamenomet.gma", L::File));
  // click markers and cursors
  for (const char* b : {"misc\\kliknahex_g", "misc\\kliknahex_r", "misc\\kliknahex_y"}) r.push_back(Req(b, L::Gma));
  for (const auto& [slot, name] : ugr::kCursorNames) r.push_back(Req(std::string("cursors\\") + name, L::Gmx));
  // logos
  std::vector<std::string> logos = {"sib", "ropa", "lab", "mech", "mina", "mina_remote", "exten", "teleportexit", "teleport"};
  for (int n = 0; n <= 3; ++n) logos.push_back("power_" + std::to_string(n));
  logos.push_back("benzin");
  for (int n = 0; n <= 4; ++n) logos.push_back("area_" + std::to_string(n));
  for (const char* b : {"auto", "remote", "weapon", "ape", "biodetect", "sibdetect"}) logos.push_back(b);
  for (const auto& l : logos) r.push_back(Req("misc\\loga\\logo_" + l, L::Gma));
  // selection frames
  for (const char* b : {"misc\\selekce\\ramecky", "misc\\selekce\\hp_lidi", "misc\\selekce\\hp_auta",
                        "misc\\selekce\\hp_budovy", "misc\\selekce\\naklad"})
    r.push_back(Req(b, L::Gmx));
  r.push_back(Req("misc\\talk", L::Gma));
  r.push_back(Req("misc\\selekce\\partner", L::Gmx));
  // grass, then trampled grass
  for (int g = 1; g <= 10; ++g) {
    const auto& type = defgrass.types[g];
    // The limit on k holds the loop to 16 names even when the table's count is higher; empty names
    // are passed over.
    for (int k = 0; k < type.untrampledCount && k <= 15; ++k)
      if (!type.untrampled[k].empty()) r.push_back(Req("grass\\" + type.untrampled[k], L::Gmz));
  }
  for (int g = 1; g <= 10; ++g) {
    const auto& type = defgrass.types[g];
    for (int k = 0; k < type.trampledCount && k <= 15; ++k)
      if (!type.trampled[k].empty()) r.push_back(Req("grass\\" + type.trampled[k], L::Gmz));
  }
  return r;
}

// An empty result means that there is no such set, here and in the other functions that build a
// base. The range checks come before the table access and must match the table sizes.
std::string PersonSpriteBase(int32_t nation, int32_t humanClass, int32_t sex) {
  if (nation < 0 || nation > 3 || humanClass < 1 || humanClass > 21 || sex < 1 || sex > 2) return {};
  return defhuman.classes[humanClass].symbols[nation][sex];
}

// Gives up to three requests: the body, its "-fal" set and the head. The head does not depend on
// the class, so it is requested even when the body has no name: sex 1 with head 12 gives
// "people\m-12head".
std::vector<TSpriteRequest> PersonSpriteRequests(int32_t nation, int32_t humanClass, int32_t sex, int32_t head) {
  using L = ESpriteLoad;
  std::vector<TSpriteRequest> r;
  const std::string base = PersonSpriteBase(nation, humanClass, sex);
  if (!base.empty()) {
    r.push_back(ugr::Req("people\\" + base, L::Gmz, true, true));
    r.push_back(ugr::Req("people\\" + base + "-fal", L::Gmz, true, true));
  }
  if (sex == 1 || sex == 2)
    r.push_back(ugr::Req(std::string("people\\") + (sex == 1 ? "m-" : "w-") + std::to_string(head) + "head", L::Gmz));
  return r;
}

std::string VehicleChassisBase(int32_t chassis) {
  if (chassis < 1 || chassis > 100 || defvehicles.chassis[chassis].symbol.empty()) return {};
  return "vehicles\\p-" + defvehicles.chassis[chassis].symbol;
}

std::string DeadBodyPoolBase(int32_t kind) {
  if (kind < 1 || kind > kDeadBodyPoolKinds) return {};
  return "efects\\pools\\pool_" + std::to_string(kind);
}

std::string FlashSpriteBase(int32_t flashSet) {
  if (flashSet < 1) return {};
  // The base carries its extension because these sets are requested as kind File; the slot must be
  // looked up with ".gma" too.
  return "efects\\flash\\flash_" + std::to_string(flashSet) + ".gma";
}

std::string WeaponSpriteBase(int32_t weapon) {
  if (weapon < 1 || weapon > 200 || defvehicles.weapons[weapon].symbol.empty()) return {};
  return "vehicles\\" + defvehicles.weapons[weapon].symbol;
}

std::vector<TSpriteRequest> WeaponSpriteRequests(int32_t weapon) {
  std::vector<TSpriteRequest> r;
  auto one = [&](int32_t w) {
    const std::string base = WeaponSpriteBase(w);
    if (!base.empty()) r.push_back(ugr::Req(base, ESpriteLoad::Gmz));
  };
  one(weapon);
  // Weapons 8 and 48 each bring a second set. It works one way only: asking for 15 or 55 does not
  // bring 8 or 48.
  if (weapon == 8) one(15);
  if (weapon == 48) one(55);
  return r;
}

std::vector<TSpriteRequest> VehicleSpriteRequests(int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
  std::vector<TSpriteRequest> r;
  const std::string base = VehicleChassisBase(chassis);
  if (base.empty()) return r;
  // The chassis must stay the first request, because LoadVehiclePicSets recognises it by index 0.
  r.push_back(ugr::Req(base, ESpriteLoad::Gmz, true, true));
  for (const std::string& part : VehiclePartBases(chassis)) r.push_back(ugr::Req(part, ESpriteLoad::Gmz, true));
  if (const std::string e = VehicleEngineBase(chassis, engine); !e.empty()) r.push_back(ugr::Req(e, ESpriteLoad::Gmz, true));
  if (const std::string c = VehicleControlBase(chassis, control); !c.empty()) r.push_back(ugr::Req(c, ESpriteLoad::Gmz, true));
  // A remote-controlled vehicle on a chassis of kind 2 shows the manual control's set as well.
  if (control == 2 && defvehicles.chassis[chassis].vehicleType == 2)
    if (const std::string c1 = VehicleControlBase(chassis, 1); !c1.empty()) r.push_back(ugr::Req(c1, ESpriteLoad::Gmz, true));
  if (weapon >= 1 && weapon <= 200 && !defvehicles.weapons[weapon].symbol.empty()) {
    // A weapon that modifies the chassis has its own set for each chassis; the others share one
    // set among all vehicles and may bring a second one.
    if (defvehicles.weapons[weapon].modifyChassis)
      r.push_back(ugr::Req(VehicleWeaponBase(chassis, weapon), ESpriteLoad::Gmz, true));
    else
      for (auto& w : WeaponSpriteRequests(weapon)) r.push_back(w);
  }
  return r;
}

std::string VehicleWheelBase(int32_t wheel) {
  if (wheel < 1 || wheel > 50 || defvehicles.wheels[wheel].name.empty()) return {};
  return "vehicles\\" + defvehicles.wheels[wheel].name;
}

// Lists each wheel set once, in order of first use: wheel numbers 4, 4, 7 give two bases if both
// are named. wheelNumbers counts from 1, and at most 8 entries are read.
std::vector<std::string> VehiclePartBases(int32_t chassis) {
  std::vector<std::string> parts;
  if (VehicleChassisBase(chassis).empty()) return parts;
  const tdefchassis& c = defvehicles.chassis[chassis];
  for (int32_t k = 1; k <= std::min(c.wheelCount, 8); ++k) {
    const std::string part = VehicleWheelBase(c.wheelNumbers[k]);
    if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
  }
  return parts;
}

std::string VehicleEngineBase(int32_t chassis, int32_t engine) {
  if (VehicleChassisBase(chassis).empty() || engine < 1 || engine > 5 || defvehicles.engines[engine].symbol.empty())
    return {};
  return "vehicles\\e-" + defvehicles.chassis[chassis].symbol + "-" + defvehicles.engines[engine].symbol;
}

std::string VehicleControlBase(int32_t chassis, int32_t control) {
  if (VehicleChassisBase(chassis).empty() || control < 1 || control > 5 || defvehicles.controls[control].symbol.empty())
    return {};
  return "vehicles\\c-" + defvehicles.chassis[chassis].symbol + "-" + defvehicles.controls[control].symbol;
}

// Gives "vehicles\weapon-chassis" for a weapon that modifies the chassis and the shared
// "vehicles\weapon" otherwise. Only the first form needs a valid chassis.
std::string VehicleWeaponBase(int32_t chassis, int32_t weapon) {
  if (weapon < 1 || weapon > 200 || defvehicles.weapons[weapon].symbol.empty()) return {};
  if (!defvehicles.weapons[weapon].modifyChassis) return WeaponSpriteBase(weapon);
  if (VehicleChassisBase(chassis).empty()) return {};
  return "vehicles\\" + defvehicles.weapons[weapon].symbol + "-" + defvehicles.chassis[chassis].symbol;
}

namespace ugr {

// The folder of a building type's sets and the name they are made of; empty when the type has none.
std::string BuildingFolder(int32_t type, std::string& name) {
  if (type < 1 || type > 100) return {};
  const tdefbuilding& b = defbuildings.buildings[type];
  static const char* const kNationFolders[] = {"", "buildings\\Us\\", "buildings\\Ar\\", "buildings\\Ru\\"};
  if (b.nation < 1 || b.nation > 3) return {};
  // The ident is preferred and the name is the fallback. For nation 1 and the name "x" the folder
  // is "buildings\Us\b-x\". Callers use name only when the returned folder is not empty.
  name = b.ident.empty() ? b.name : b.ident;
  if (name.empty()) return {};
  return std::string(kNationFolders[b.nation]) + "b-" + name + "\\";
}

}  // namespace ugr

// Pictures exist for the levels 0 to 5; a building of a higher level (a skilled builder's) shows
// those of level 5 rather than none.
std::string BuildingSpriteBase(int32_t type, int32_t level) {
  std::string name;
  const std::string folder = ugr::BuildingFolder(type, name);
  if (folder.empty() || level < 0) return {};
  // Nation 2, name "x" and level 7 give "buildings\Ar\b-x\b-x_5".
  return folder + "b-" + name + "_" + std::to_string(std::min(level, 5));
}

std::string BuildingAnimSpriteBase(int32_t type, int32_t level, int32_t part) {
  std::string name;
  const std::string folder = ugr::BuildingFolder(type, name);
  if (folder.empty() || level < 0 || part < 1 || part > 3) return {};
  // The part comes before the level: part 2 at level 7 ends in "a-x_2_5". Levels are capped as for
  // the building itself, so both show the same stage.
  return folder + "a-" + name + "_" + std::to_string(part) + "_" + std::to_string(std::min(level, 5));
}

// Asks for the building's main set with its companion, then one set for each animated part and one
// for each effect of the type. Effects use the kind File, by which LoadBuildingTypePicSets tells
// them apart.
std::vector<TSpriteRequest> BuildingSpriteRequests(int32_t type, int32_t level) {
  const std::string base = BuildingSpriteBase(type, level);
  if (base.empty()) return {};
  std::vector<TSpriteRequest> r{ugr::Req(base, ESpriteLoad::GmzGms)};
  for (int32_t part : BuildingAnimatedParts(type)) r.push_back(ugr::Req(BuildingAnimSpriteBase(type, level, part), ESpriteLoad::Gmz));
  for (int32_t effect : BuildingEffectsOfType(type)) r.push_back(ugr::Req(BuildingEffectFile(effect), ESpriteLoad::File));
  return r;
}

// The nation is not checked, unlike in BuildingFolder: all placement sets lie in one folder and
// share the label from the rule tables.
std::string PlacementSpriteBase(int32_t type) {
  if (type < 1 || type > 100) return {};
  const tdefbuilding& b = defbuildings.buildings[type];
  const std::string& name = b.ident.empty() ? b.name : b.ident;
  if (name.empty()) return {};
  return "buildings\\place\\" + defbuildings.buildingSymbolLabel + "-" + name;
}

std::string EnvironmentSpriteBase(int32_t t) {
  if (t < 1 || t > 100) return {};
  const tdefenviroment& e = defenviroments.sets[t];
  // Only types 2 and 3 have sets; LoadEnvironmentPicSets labels them as trees and boulders.
  if (e.symbol.empty() || (e.type != 2 && e.type != 3)) return {};
  return "enviroment\\" + e.symbol + "-" + e.name;
}

std::vector<TSpriteRequest> EnvironmentSpriteRequests(int32_t t) {
  const std::string base = EnvironmentSpriteBase(t);
  if (base.empty()) return {};
  return {ugr::Req(base, ESpriteLoad::Gmz, false, true)};
}

void LoadGameSpriteSets() {
  // Everything loaded earlier goes, the sets of units and buildings included, so no slot or
  // palette pointer may be kept across this call.
  ClearSpriteSlots();
  const auto requests = CommonSpriteRequests();
  for (const auto& r : requests) {
    // the time-lapser and sparkle series stop at their first missing file
    if (r.base.rfind("efects\\lapser\\", 0) == 0 || r.base.rfind("efects\\sibcont\\", 0) == 0) continue;
    // The result is ignored: a failed set is already noted in the lists, and the steps below test
    // for the slots and palettes they need.
    ugr::Load(r);
  }
  // These prefixes must match the two skipped in the loop above, or a series would be loaded there
  // without its count being right.
  TimeLapserSetCount = ugr::LoadSeries("efects\\lapser\\time_lapser_");
  SibContSetCount = ugr::LoadSeries("efects\\sibcont\\sibcont_");
  // the four tinted copies of the "sada" palette
  if (TSpriteSlot* sada = FindSpriteSlot("people\\sada"); sada && !sada->palette.empty()) {
    const uint8_t tints[4][3] = {{0xD0, 0xD0, 0xD0}, {0xD0, 0xD0, 0xFF}, {0xFF, 0xFF, 0xD0}, {0xFF, 0xD0, 0xD0}};
    for (int i = 0; i < 4; ++i) {
      // Each copy differs from the loaded palette only in entry 3, which takes the tint; the
      // slot's own palette stays as it was.
      SadaPalettes[size_t(i)] = sada->palette;
      SadaPalettes[size_t(i)][3] = RGBToColor16(tints[i][0], tints[i][1], tints[i][2]);
    }
  }
  for (const char* b : {"misc\\box1", "misc\\box2", "misc\\box3", "misc\\art1", "misc\\art2", "misc\\art3", "misc\\art4",
                        "misc\\art5", "misc\\vlajka-vlajka", "misc\\vlajka-zerd", "misc\\vlajka-masha", "misc\\vlajka-auto"})
    ugr::ShadeHalf(b);
  if (TSpriteSlot* enter = FindSpriteSlot("misc\\b-enter"); enter && !enter->palette.empty() && SpritePaletteHooks.makePlacement)
    SpritePaletteHooks.makePlacement(enter->palette.data());
  // This palette was already handed to ShadeHalf above, so the side colour is applied after the
  // shading step.
  if (TSpriteSlot* flag = FindSpriteSlot("misc\\vlajka-masha"); flag && !flag->palette.empty() && SpritePaletteHooks.sideRamp)
    SpritePaletteHooks.sideRamp(flag->palette.data(), 1, 24, 1.0, uint32_t(defsides.sides[1].color));
  if (SpritePaletteHooks.prepareProjectiles) SpritePaletteHooks.prepareProjectiles();
  // Names are filled in before prepareCursor runs. That hook is called for all slots from 1 to
  // 100, also for those the table leaves out, such as 13.
  for (const auto& [slot, name] : ugr::kCursorNames) CursorSlots[size_t(slot)].name = name;
  if (SpritePaletteHooks.prepareCursor)
    for (int32_t slot = 1; slot <= 100; ++slot) SpritePaletteHooks.prepareCursor(slot);
  // the grass palettes belong to the colour profiles
  for (int g = 1; g <= 10; ++g) {
    const auto& type = defgrass.types[g];
    // Empty names need no test here: CommonSpriteRequests did not ask for them, so Register finds
    // no slot.
    for (int k = 0; k < type.untrampledCount && k <= 15; ++k)
      ugr::Register("grass\\" + type.untrampled[k], 2, 4, k, type.name + ": " + type.untrampled[k] + " (4)");
    for (int k = 0; k < type.trampledCount && k <= 15; ++k)
      ugr::Register("grass\\" + type.trampled[k], 2, 4, k, type.name + ", trampled: " + type.trampled[k] + " (4)");
  }
}

void LoadPersonPicSets(int32_t unitId, int32_t nation, int32_t humanClass, int32_t sex, int32_t head) {
  const auto fits = [](int32_t v) { return v >= 0 && v <= 0xFFFF; };
  // Each of the four values gets 16 bits of the key. A value outside 0 to 65535 would spill into
  // its neighbours, so such a person is never remembered and takes the full path each time.
  const bool keyed = fits(nation) && fits(humanClass) && fits(sex) && fits(head);
  // Nation 1, class 2, sex 1 and head 3 give 0x0001000200010003.
  const uint64_t key = uint64_t(nation) << 48 | uint64_t(humanClass) << 32 | uint64_t(sex) << 16 | uint64_t(head);
  if (keyed)
    if (const auto it = ugr::PersonSetsLoaded.find(key); it != ugr::PersonSetsLoaded.end()) {
      const TSpriteSlot* main = it->second;
      // A kind with no set to check, or whose count still fits, is done. On a mismatch the code
      // goes on: the slots are already filled, so nothing is loaded again, and the check below
      // throws.
      if (!main || main->set->Count() == 6 * defhuman.classes[humanClass].animCount) return;
    }
  const std::string base = PersonSpriteBase(nation, humanClass, sex);
  for (const auto& r : PersonSpriteRequests(nation, humanClass, sex, head)) {
    if (!ugr::Load(r)) continue;
    // The body and its "-fal" set are registered under the same numbers. Class times 2 plus sex is
    // unique because sex is 1 or 2: class 3 gives 7 and 8, class 4 gives 9 and 10. Heads are
    // loaded but not registered.
    if (r.base == "people\\" + base)
      ugr::Register(r.base, 6, nation, humanClass * 2 + sex, base);
    else if (r.base == "people\\" + base + "-fal")
      ugr::Register(r.base, 6, nation, humanClass * 2 + sex, base + "-fal");
  }
  // Class 20 is exempt from the count check, and so is a person whose set is missing; both are
  // remembered with a null pointer.
  const TSpriteSlot* main = humanClass == 20 || base.empty() ? nullptr : FindSpriteSlot("people\\" + base);
  if (main && !main->Loaded()) main = nullptr;
  if (main) {
    const int32_t frames = defhuman.classes[humanClass].animCount;
    const int32_t count = main->set->Count();
    // A person's set must hold exactly six pictures for each animation frame in the rules: 40
    // frames need 240 pictures.
    if (count != 6 * frames)
      throw std::runtime_error("unit:" + std::to_string(unitId) + " narod:" + std::to_string(nation) +
                               "povolani:" + std::to_string(humanClass) + "pohlaqv:" + std::to_string(sex) + " " + base +
                               ".count=" + std::to_string(count) + " != 6*" + std::to_string(frames) + "(" +
                               std::to_string(6 * frames) + ")");
  }
  // Stored only after the check has passed, so a kind that threw is checked, and throws, again for
  // the next person.
  if (keyed) ugr::PersonSetsLoaded[key] = main;
}

void LoadDeadBodyPicSets(int32_t chassis, int32_t nation, int32_t humanClass, int32_t sex) {
  // A chassis other than 0 means a wreck, and the person's values are then ignored. Otherwise only
  // the "-fal" set is loaded. Both use the same base and flags as the full loaders, so the slot is
  // shared whichever comes first.
  if (chassis != 0) {
    const std::string base = VehicleChassisBase(chassis);
    if (!base.empty() && ugr::Load(ugr::Req(base, ESpriteLoad::Gmz, true, true))) ugr::Register(base, 7, chassis, 1, base);
    return;
  }
  const std::string base = PersonSpriteBase(nation, humanClass, sex);
  if (base.empty()) return;
  if (ugr::Load(ugr::Req("people\\" + base + "-fal", ESpriteLoad::Gmz, true, true)))
    ugr::Register("people\\" + base + "-fal", 6, nation, humanClass * 2 + sex, base + "-fal");
}

void LoadWeaponPicSets(int32_t weapon) {
  if (weapon == 0) return;
  // A second set is registered under the weapon that asked for it: for weapon 8 both sets get
  // number 8. A set loaded earlier keeps its first registration.
  for (const auto& r : WeaponSpriteRequests(weapon))
    if (ugr::Load(r)) ugr::Register(r.base, 7, weapon, 2, r.base);
}

void LoadVehiclePicSets(int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
  const auto requests = VehicleSpriteRequests(chassis, engine, control, weapon);
  for (size_t i = 0; i < requests.size(); ++i) {
    const auto& r = requests[i];
    // A set that another vehicle already loaded is skipped and keeps its first registration; a
    // missing one is skipped as well.
    if (!ugr::Load(r)) continue;
    const auto parts = VehiclePartBases(chassis);
    // The kind of each set is worked out from its place and name: first the chassis, then wheels,
    // engines by "e-", controls by "c-", and what is left is the weapon. A control set other than
    // the requested one can only be that of control 1, added for remote control.
    if (i == 0)
      ugr::Register(r.base, 7, chassis, 1, r.base);
    else if (std::find(parts.begin(), parts.end(), r.base) != parts.end())
      ugr::Register(r.base, 7, chassis, 3, r.base);
    else if (r.base.rfind("vehicles\\e-", 0) == 0)
      ugr::Register(r.base, 7, engine, 2, r.base);
    else if (r.base.rfind("vehicles\\c-", 0) == 0)
      ugr::Register(r.base, 7, r.base == VehicleControlBase(chassis, control) ? control : 1, 2, r.base);
    else
      ugr::Register(r.base, 7, weapon, 2, r.base);
  }
}

void LoadBuildingTypePicSets(int32_t type, int32_t level) {
  // the building and its animated parts are registered; the effects' sets carry no palette
  for (const auto& r : BuildingSpriteRequests(type, level))
    if (ugr::Load(r) && r.how != ESpriteLoad::File) ugr::Register(r.base, 8, type, 1, r.base);
}

void LoadBuildingPicSets(int32_t type, int32_t level, int32_t weapon) {
  LoadBuildingTypePicSets(type, level);
  // A weapon of 0 means that the building carries none.
  if (weapon != 0) LoadWeaponPicSets(weapon);
}

void LoadPlacementPicSet(int32_t type) {
  const std::string base = PlacementSpriteBase(type);
  // Registered under the same kind and type as the building, with index 2 where the building's own
  // sets have 1.
  if (!base.empty() && ugr::Load(ugr::Req(base, ESpriteLoad::Gmz))) ugr::Register(base, 8, type, 2, base);
}

void LoadEnvironmentPicSets(int32_t t) {
  for (const auto& r : EnvironmentSpriteRequests(t)) {
    if (!ugr::Load(r)) continue;
    // EnvironmentSpriteBase lets only types 2 and 3 through, so whatever is not a tree here is a
    // boulder.
    const bool tree = defenviroments.sets[t].type == 2;
    ugr::Register(r.base, tree ? 4 : 5, 1, t, (tree ? "STree: " : "Boulder: ") + defenviroments.sets[t].name);
  }
}

}  // namespace zk
