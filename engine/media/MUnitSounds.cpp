/*
 * Turns game state into sound file names and plays them through the shared sound system. The name
 * functions map nation, weapon, chassis, class or building state to a file, with an empty string
 * meaning silence. The unit play functions hand that name to PlayUnitSound, which keeps the handle
 * in one of the unit's slots so the sound can be moved or stopped later. Map emitters start
 * silent, so UpdatePositionalSounds has to run regularly to set their volume, the listener and the
 * positions of engine and weapon sounds.
 */
#include "engine/media/MUnitSounds.h"

#include "engine/foundation/UGameState.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/session/USessionState.h"
#include "engine/script/SGameVariables.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"

#include <algorithm>
#include <cctype>

namespace zk {

namespace {

constexpr const char* kEffects = "Effects\\";
constexpr int32_t kStopActionVariable = 55;

// An empty name and "none" in any letter case both mean no sound. The cast to unsigned char
// matters because tolower is undefined for negative char values.
bool NoSoundName(const std::string& name) {
  if (name.empty()) return true;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "none";
}

// Slots count from 1 and the array from 0, so slot 2 is soundSlots[1]. The unit must not be null.
int32_t& Slot(tclovek* u, int slot) { return u->soundSlots[slot - 1]; }

const tdefweapon* WeaponRow(int32_t weapon) {
  if (weapon < 1 || weapon > 200) return nullptr;
  return &defvehicles.weapons[weapon];
}

// The state of the building PlayBuildingSound last handled, one value shared by all buildings.
// UpdatePositionalSounds compares the selected building with it to notice a change.
int32_t LastBuildingState = -1;

}  // namespace

TSoundVolumes& SoundVolumes() {
  static TSoundVolumes volumes;
  return volumes;
}

std::string NationSoundFolder(int32_t nation) {
  switch (nation) {
    case 1: return "am\\";
    case 2: return "ar\\";
    case 3: return "ru\\";
    default: return "";
  }
}

std::string WeaponSpecialSoundFile(int32_t kind) {
  static const char* const files[] = {
      "People\\Weapons\\MakeInvisible.wav", "People\\Weapons\\Teleportation.wav", "People\\Weapons\\Teleportation2.wav",
      "Nature\\ApeAttack.wav",              "Nature\\tiger\\selekce.wav",        "Nature\\TigerAttack.wav",
      "Nature\\Vakomys\\selekce.wav",       "Nature\\Vakomys\\death.wav",        "Nature\\MastodontAttack.wav",
      "Buildings\\select\\EON.wav",         "Buildings\\work\\EON.wav"};
  return kind >= 0 && kind <= 10 ? files[kind] : "";
}

// Weapons 8 and 48 share a sound whose file depends on ofVehicle. Other weapons without a sound
// give an empty string, not a bare folder, so callers can test it with empty().
std::string WeaponSelectSoundFile(int32_t weapon, bool ofVehicle) {
  std::string name;
  if (weapon == 8 || weapon == 48) name = ofVehicle ? "SiberiumRocket.wav" : "SiberiumRocket1.wav";
  else if (weapon == 49) name = "TimeLapser.wav";
  else if (weapon == 10) name = "DoubleLaser.wav";
  return name.empty() ? name : "Vehicles\\Select\\" + name;
}

std::string VehicleSelectSoundFile(int32_t control) {
  switch (control) {
    case 2: return "Vehicles\\Select\\RemoteControl.wav";
    case 3: return "Vehicles\\Select\\ComputerControl.wav";
    case 5: return "Vehicles\\Select\\Ape.wav";
    default: return "";
  }
}

// Joins chassis and engine names with no separator: nation 3 with the names "a" and "b" gives
// Vehicles\ru\ab.wav. A chassis or engine number outside its table gives an empty name and loop
// false.
std::string VehicleEngineSoundFile(int32_t nation, int32_t chassis, int32_t engine, bool& loop) {
  loop = false;
  if (chassis < 1 || chassis > 100 || engine < 1 || engine > 5) return "";
  const tdefengine& e = defvehicles.engines[engine];
  loop = e.soundType;
  return "Vehicles\\" + NationSoundFolder(nation) + defvehicles.chassis[chassis].soundName + e.soundName + ".wav";
}

std::string VehicleWeaponSoundFile(int32_t nation, int32_t weapon, bool& loop) {
  loop = false;
  const tdefweapon* w = WeaponRow(weapon);
  if (!w || NoSoundName(w->soundName)) return "";
  loop = w->soundType;
  return "Vehicles\\" + NationSoundFolder(nation) + w->soundName + ".wav";
}

std::string HumanWeaponSoundFile(int32_t nation, int32_t cls, int32_t variant, bool& loop) {
  loop = false;
  if (cls < 1 || cls > 21) return "";
  const tdefclass& c = defhuman.classes[cls];
  loop = c.soundCycle;
  const std::string name = cls == 11 && variant == 2 ? std::string("carabine") : c.soundName;
  if (NoSoundName(name)) return "";
  return "People\\Weapons\\" + NationSoundFolder(nation) + name + ".wav";
}

std::string BuildingKindSoundName(int32_t kind) {
  if (kind < 1 || kind > 100) return "";
  const std::string& name = defbuildings.buildings[kind].name;
  return (name.size() > 2 ? name.substr(2) : std::string()) + ".wav";
}

// States 18, 27, 28 and 29 have a fixed sound. States 23 and 26 get the work sound only when
// operational, once in 23 and looping in 26. Other cases drop to the crew test and selection sound
// at the end.
std::string BuildingStateSoundFile(const tclovek* b, bool operational, bool& loop) {
  loop = false;
  if (!IsBuildingUnit(b)) return "";
  const int32_t kind = b->building.btype;
  switch (b->state) {
    case 18: return "Buildings\\build.wav";
    case 29: loop = true; return "Buildings\\fire.wav";
    case 27:
    case 28: return "Buildings\\work\\" + BuildingKindSoundName(kind);
    case 23:
      if (operational) return "Buildings\\work\\" + BuildingKindSoundName(kind);
      break;
    case 26:
      if (operational) {
        loop = true;
        return "Buildings\\work\\" + BuildingKindSoundName(kind);
      }
      break;
    default: break;
  }
  // A building with a crew is quiet while people are inside and sounds empty without them.
  if (defbuildings.buildings[std::clamp(kind, 1, 100)].kind >= 31)
    return b->building.insideCount > 0 ? "" : "Buildings\\select\\select12.wav";
  return "Buildings\\select\\" + BuildingKindSoundName(kind);
}

int32_t UnitSoundX(const tclovek* u) { return u->x / 10; }
int32_t UnitSoundY(const tclovek* u) { return u->y / 10; }

// Stop takes the opposite flag, hence the negation. The slot is emptied afterwards, so a second
// call does nothing.
void StopUnitSoundSlot(int32_t& slot, bool immediately) {
  if (slot == -1) return;
  SoundSystem().Stop(slot, !immediately);
  slot = -1;
}

// The name is relative to the Effects folder. An earlier sound in the slot is faded before its
// handle is overwritten, or the unit could no longer stop it. A null unit or empty name leaves the
// slot unchanged.
void PlayUnitSound(tclovek* u, int slot, const std::string& name, bool loop, bool fadeIn) {
  if (!u || name.empty()) return;
  int32_t& s = Slot(u, slot);
  if (s != -1) SoundSystem().StopFaded(s);
  s = SoundSystem().PlayAt(kEffects + name, UnitSoundX(u), UnitSoundY(u), loop, SoundVolumes().effects, fadeIn);
}

void PlayWeaponSpecialSound(tclovek* u, int32_t kind) {
  const std::string file = WeaponSpecialSoundFile(kind);
  if (!file.empty()) PlayUnitSound(u, kActionSoundSlot, file, false, false);
}

void PlayDetectionSound(bool suppress) {
  if (!suppress)
    SoundSystem().PlaySound(std::string(kEffects) + "Explosions\\Detection\\Detection.wav", false, SoundVolumes().speech,
                            false);
}

// The handle is not kept in a slot, so the unit's stop functions do not reach this sound.
void PlayApemanYell(const tclovek* u, int32_t kind) {
  if (kind != 1 || !u) return;
  SoundSystem().PlayAt(std::string(kEffects) + "Nature\\ApemanYell.wav", UnitSoundX(u), UnitSoundY(u), false,
                       SoundVolumes().effects, false);
}

// Callers pass one unit and null for the other. The sound loops, so a stop function covering slot
// 4 has to end it.
void PlayWeaponSelectSound(tclovek* vehicle, tclovek* building) {
  std::string file;
  if (IsVehicleUnit(vehicle)) file = WeaponSelectSoundFile(vehicle->vehicle.weapon, true);
  else if (IsBuildingUnit(building)) file = WeaponSelectSoundFile(building->building.turretWeapon, false);
  if (!file.empty()) PlayUnitSound(vehicle ? vehicle : building, kWeaponSelectSoundSlot, file, true, false);
}

void PlayVehicleSelectSound(tclovek* vehicle) {
  if (!IsVehicleUnit(vehicle)) return;
  const std::string file = VehicleSelectSoundFile(vehicle->vehicle.control);
  if (!file.empty()) PlayUnitSound(vehicle, kActionSoundSlot, file, false, false);
  PlayWeaponSelectSound(vehicle, nullptr);
}

void PlayBuildingSound(tclovek* b) {
  if (!IsBuildingUnit(b)) return;
  PlayWeaponSelectSound(nullptr, b);
  // Recorded even when the state turns out to have no sound; otherwise UpdatePositionalSounds
  // would restart a selected silent building on every update.
  LastBuildingState = b->state;
  if (Slot(b, kMainSoundSlot) != -1) return;
  bool loop = false;
  const std::string file = BuildingStateSoundFile(b, BuildingIsOperational(b), loop);
  if (!file.empty()) PlayUnitSound(b, kMainSoundSlot, file, loop, false);
}

// The main slot has to be emptied first, because PlayBuildingSound leaves an occupied one playing.
void RestartBuildingSound(tclovek* b) {
  if (!b) return;
  if (Slot(b, kMainSoundSlot) != -1) StopUnitLoopSounds(b);
  PlayBuildingSound(b);
}

void PlayVehicleEngineSound(tclovek* v) {
  if (!IsVehicleUnit(v) || v->transport || Slot(v, kMainSoundSlot) != -1) return;
  bool loop = false;
  const std::string file = VehicleEngineSoundFile(v->nation, v->vehicle.chassis, v->vehicle.engine, loop);
  if (!file.empty()) PlayUnitSound(v, kMainSoundSlot, file, loop, false);
}

void StopUnitEngineSound(tclovek* v) {
  if (v) StopUnitSoundSlot(Slot(v, kMainSoundSlot), false);
}

namespace {

// A looping sound already in the weapon slot is left running, so repeated shots do not restart it.
// A one-shot sound replaces the previous one, which PlayUnitSound fades.
void PlayWeaponFile(tclovek* u, int32_t weapon) {
  bool loop = false;
  const std::string file = VehicleWeaponSoundFile(u->nation, weapon, loop);
  if (file.empty() || (loop && Slot(u, kWeaponSoundSlot) != -1)) return;
  PlayUnitSound(u, kWeaponSoundSlot, file, loop, false);
}

}  // namespace

void PlayVehicleWeaponSound(tclovek* v) {
  if (IsVehicleUnit(v) && v->vehicle.weapon != 0) PlayWeaponFile(v, v->vehicle.weapon);
}

// Handles a building's turret and ignores vehicles. The file rule is the one for vehicles, so
// turret sounds also come from the Vehicles folder.
void PlayVehicleShotSound(tclovek* u) {
  if (IsBuildingUnit(u) && u->building.turretWeapon != 0) PlayWeaponFile(u, u->building.turretWeapon);
}

void StopUnitWeaponSound(tclovek* u) {
  if (u) StopUnitSoundSlot(Slot(u, kWeaponSoundSlot), false);
}

void PlayHumanWeaponSound(tclovek* p) {
  if (!IsPersonUnit(p)) return;
  bool loop = false;
  const std::string file = HumanWeaponSoundFile(p->nation, p->person.class_, p->weaponKind, loop);
  if (file.empty() || (loop && Slot(p, kWeaponSoundSlot) != -1)) return;
  PlayUnitSound(p, kWeaponSoundSlot, file, loop, false);
}

void StopUnitSelectSounds(tclovek* u) {
  if (!u) return;
  StopUnitSoundSlot(Slot(u, kActionSoundSlot), false);
  StopUnitSoundSlot(Slot(u, kWeaponSelectSoundSlot), true);
}

// Slot 2 is left alone, so a weapon sound goes on.
void StopUnitLoopSounds(tclovek* u) {
  if (!u) return;
  StopUnitSoundSlot(Slot(u, kMainSoundSlot), true);
  StopUnitSoundSlot(Slot(u, kActionSoundSlot), false);
  StopUnitSoundSlot(Slot(u, kWeaponSelectSoundSlot), true);
}

void StopAllUnitSounds(tclovek* u) {
  if (!u) return;
  try {
    for (int s = 1; s <= 4; ++s) StopUnitSoundSlot(Slot(u, s), true);
  } catch (const std::exception& e) {
    // Callers get a runtime_error with the routine's name before the original message; the
    // original exception type is lost.
    throw std::runtime_error(std::string("procedure zrus_zvuky_jednotky(obj:pjednotka); ") + e.what());
  }
}

bool UnitActionSoundPlaying(const tclovek* u) {
  return u && u->soundSlots[kActionSoundSlot - 1] != -1 && SoundSystem().IsPlaying(u->soundSlots[kActionSoundSlot - 1]);
}

void PlayExplosionSound(const std::string& name, int32_t x, int32_t y, bool positional) {
  if (NoSoundName(name)) return;
  SoundSystem().Play(std::string(kEffects) + "Explosions\\" + name, positional, positional ? x / 10 : 0,
                     positional ? y / 10 : 0, false, SoundVolumes().effects, false);
}

// Takes the full name and adds no Effects folder. Dividing by 10 gives the scale shared by units
// and the listener.
void PlaySoundAtPoint(int32_t x, int32_t y, const std::string& name) {
  SoundSystem().PlayAt(name, x / 10, y / 10, false, SoundVolumes().effects, false);
}

void PlayInterfaceSound(const std::string& name) { SoundSystem().PlaySound(name, false, 0, false); }
void PlayScriptSound(const std::string& name) { SoundSystem().PlaySound(name, false, 0, false); }

std::vector<TSoundEmitter>& SoundEmitters() {
  static std::vector<TSoundEmitter> emitters;
  return emitters;
}

// An area named #SND#wind.wav, with the prefix in any letter case, loops Effects\Nature\wind.wav.
// The list is cleared without stopping its handles, so StopMapSoundEmitters must run first if
// emitters are playing.
void StartMapSoundEmitters() {
  SoundEmitters().clear();
  for (int32_t a = 1; a <= AreaCount; ++a) {
    if (!Areas[a]) continue;
    const std::string& name = Areas[a]->name;
    if (name.size() < 5) continue;
    std::string head = name.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head != "#SND#") continue;
    // Starts at -10000, that is -100 dB, until UpdatePositionalSounds works out a volume from the
    // distance.
    const int32_t h = SoundSystem().PlaySound(std::string(kEffects) + "Nature\\" + name.substr(5), true, -10000, true);
    SoundEmitters().push_back({h, a});
  }
}

void StopMapSoundEmitters() {
  for (const TSoundEmitter& e : SoundEmitters()) SoundSystem().StopFaded(e.handle);
  SoundEmitters().clear();
}

namespace {

// The hex under a map pixel: rows 18 pixels apart, columns 28 apart and shifted by 14 a row.
void PixelHex(int32_t x, int32_t y, int& c, int& r) {
  // For x 100 and y 50, r = 59 / 18 = 3 and c = (100 + 42 + 14) / 28 = 5. The 9 and 14 are half
  // steps that round to the nearest hex. The row comes first because the column shift needs it.
  r = static_cast<int>((y + 9) / 18);
  c = static_cast<int>((x + 14 * r + 14) / 28);
}

void ViewCentre(int32_t& x, int32_t& y) {
  const TRectI v = GetViewRect();
  x = v.left + static_cast<int32_t>(static_cast<uint32_t>(v.right - v.left) / 2);
  y = v.top + static_cast<int32_t>(static_cast<uint32_t>(v.bottom - v.top) / 2);
}

}  // namespace

// Scans the area's whole bitmap for the nearest cell with bit 0 set. Adding x0 and y0 turns a
// bitmap position into a map hex.
int32_t AreaSoundDistance(int32_t area) {
  if (area < 1 || area > AreaCount || !Areas[area] || !Areas[area]->cells) return 9999;
  int32_t cx = 0, cy = 0;
  ViewCentre(cx, cy);
  int hc = 0, hr = 0;
  PixelHex(cx, cy, hc, hr);
  const TAreaBitmap& b = *Areas[area]->cells;
  int32_t best = 9999;
  for (int j = 0; j < b.height; ++j)
    for (int i = 0; i < b.width; ++i) {
      const size_t at = static_cast<size_t>(i + j * b.width);
      if (at >= b.cells.size() || !(b.cells[at] & 1) || IsHexOutsideMap(b.x0 + i, b.y0 + j)) continue;
      best = std::min<int32_t>(best, HexDistance(hc, hr, b.x0 + i, b.y0 + j));
    }
  return best;
}

TSoundInterfaceHooks& SoundInterfaceHooks() {
  static TSoundInterfaceHooks hooks;
  return hooks;
}

THookSlots SoundInterfaceHookSlots() {
  const auto& h = SoundInterfaceHooks();
  return {{"selectedUnit", HookSet(h.selectedUnit)}, {"addLogLine", HookSet(h.addLogLine)}};
}

void UpdatePositionalSounds() {
  TSoundSystem& s = SoundSystem();
  const bool stopAction = ValueAsInteger(ReadGameVariable(kStopActionVariable)) != 0;
  // A pause or a nonzero variable 55 takes the listener away, while emitters and units are still
  // updated below.
  if (GameSession().gamePaused || stopAction) {
    s.listenerX = kNoListener;
    s.listenerY = kNoListener;
  } else {
    int32_t cx = 0, cy = 0;
    ViewCentre(cx, cy);
    s.listenerX = cx / 10;
    s.listenerY = cy / 10;
  }
  // Each hex of distance takes off 100, that is 1 dB: an effects volume of -500 at distance 3
  // gives -800. Distance 9999 gives -1000400, far below the starting volume.
  for (const TSoundEmitter& e : SoundEmitters())
    s.SetVolume(e.handle, SoundVolumes().effects - 100 * AreaSoundDistance(e.area));
  tclovek* selected = SoundInterfaceHooks().selectedUnit ? SoundInterfaceHooks().selectedUnit() : nullptr;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    tclovek* u = UnitTable[id];
    if (!u || !u->placed) continue;
    // Done before the positions are set, so a restarted sound is placed in the same pass.
    if (IsBuildingUnit(u) && u == selected && u->state != LastBuildingState) RestartBuildingSound(u);
    for (int slot : {kMainSoundSlot, kWeaponSoundSlot})
      if (u->soundSlots[slot - 1] != -1) s.SetPosition(u->soundSlots[slot - 1], UnitSoundX(u), UnitSoundY(u));
  }
}

}  // namespace zk
