// The sounds of the world: a unit's engine, weapon, selection and special sounds, explosions,
// detections, wild-animal cries, interface and script sounds, the map's looping emitters, and the
// per-frame update that moves the listener and the units' sounds.
//
// A unit's four sound slots (`soundSlots`, -1 when empty): 1 the voice, engine or building state
// sound; 2 the weapon; 3 selection and special actions; 4 the looping select sound of some
// special weapons. Slots 1 and 2 follow the unit every frame.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// The three volumes in hundredths of a decibel ("VolumeMusic", "VolumeEffects", "VolumeSpeech").
struct TSoundVolumes {
  int32_t music = -400;
  int32_t effects = -500;
  int32_t speech = -100;
};
TSoundVolumes& SoundVolumes();

enum : int { kMainSoundSlot = 1, kWeaponSoundSlot = 2, kActionSoundSlot = 3, kWeaponSelectSoundSlot = 4 };

// Nation 1 "am\", 2 "ar\", 3 "ru\", any other none.
std::string NationSoundFolder(int32_t nation);

// The file names of the name rules (names inside the sound archives, empty for none).
std::string WeaponSpecialSoundFile(int32_t kind);
// The weapon's select sound, for a vehicle's weapon or a building's.
std::string WeaponSelectSoundFile(int32_t weapon, bool ofVehicle);
std::string VehicleSelectSoundFile(int32_t control);
std::string VehicleEngineSoundFile(int32_t nation, int32_t chassis, int32_t engine, bool& loop);
std::string VehicleWeaponSoundFile(int32_t nation, int32_t weapon, bool& loop);
// `variant`: the person's weapon variant (its weapon kind).
std::string HumanWeaponSoundFile(int32_t nation, int32_t cls, int32_t variant, bool& loop);
// The building's sound for its state; `operational`: it can work and its base has power.
std::string BuildingStateSoundFile(const tclovek* building, bool operational, bool& loop);
// A building kind's sound name: its name without the first two characters, plus ".wav".
std::string BuildingKindSoundName(int32_t kind);

int32_t UnitSoundX(const tclovek* u);
int32_t UnitSoundY(const tclovek* u);
void StopUnitSoundSlot(int32_t& slot, bool immediately);
void PlayUnitSound(tclovek* u, int slot, const std::string& name, bool loop, bool fadeIn);

void PlayWeaponSpecialSound(tclovek* u, int32_t kind);
void PlayDetectionSound(bool suppress);
void PlayApemanYell(const tclovek* u, int32_t kind);
void PlayWeaponSelectSound(tclovek* vehicle, tclovek* building);
void PlayVehicleSelectSound(tclovek* vehicle);
void PlayBuildingSound(tclovek* building);
void RestartBuildingSound(tclovek* building);
void PlayVehicleEngineSound(tclovek* vehicle);
void StopUnitEngineSound(tclovek* vehicle);
void PlayVehicleWeaponSound(tclovek* vehicle);
void PlayVehicleShotSound(tclovek* unit);
void StopUnitWeaponSound(tclovek* unit);
void PlayHumanWeaponSound(tclovek* person);
void StopUnitSelectSounds(tclovek* unit);
void StopUnitLoopSounds(tclovek* unit);
// Every slot stopped at once and emptied (a unit destroyed, a script built-in).
void StopAllUnitSounds(tclovek* unit);
// Whether the unit's special-action sound (slot 3) still plays.
bool UnitActionSoundPlaying(const tclovek* unit);

void PlayExplosionSound(const std::string& name, int32_t x, int32_t y, bool positional);
void PlaySoundAtPoint(int32_t x, int32_t y, const std::string& name);
void PlayInterfaceSound(const std::string& name);
void PlayScriptSound(const std::string& name);

struct TSoundEmitter {
  int32_t handle = 0;
  int32_t area = 0;
};
std::vector<TSoundEmitter>& SoundEmitters();
void StartMapSoundEmitters();
void StopMapSoundEmitters();
// The hex distance from the view centre's hex to the nearest hex of the area; 9999 for none.
int32_t AreaSoundDistance(int32_t area);

// What the sound asks of the in-game interface; each slot may stay empty.
struct TSoundInterfaceHooks {
  // The single selected unit (the building whose sound follows its state, the music's mood).
  tclovek* (*selectedUnit)() = nullptr;
  // A line for the message log (exclamations marked LOG).
  void (*addLogLine)(const std::u16string& line) = nullptr;
};
TSoundInterfaceHooks& SoundInterfaceHooks();
THookSlots SoundInterfaceHookSlots();
void UpdatePositionalSounds();

}  // namespace zk
