/*
 * Connects the sound, music, speech and film code to the hook slots through which the rest of the
 * game asks for them. InstallMediaHooks must run first: it stores the device factory and the pass
 * mode, and the other two start-up functions read them. StartSound then runs through a global
 * start-up hook, and InitSoundForWindow opens the output. Most joins are plain function pointers;
 * the lambdas are there where the arguments differ or a little state must be moved.
 */
#include "engine/media/MMediaJoins.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWeapons.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/graphics/MainWindow.h"
#include "engine/media/MEnvSounds.h"
#include "engine/media/MFilmPlayers.h"
#include "engine/media/MMusic.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MSpeech.h"
#include "engine/media/MUnitSounds.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USight.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

namespace {

// The static inside the function is built at first use, and the factory stays empty until
// InstallMediaHooks fills it.
TAudioDeviceFactory& DeviceFactory() {
  static TAudioDeviceFactory factory;
  return factory;
}
bool ManualPasses = false;

// The engine request counts for vehicles alone; other units fall through to their weapon sound,
// whatever the flag. A unit that is none of the three kinds makes no sound.
void WeaponSound(pjednotka u, bool engine) {
  if (engine && IsVehicleUnit(u)) PlayVehicleEngineSound(u);
  else if (IsPersonUnit(u)) PlayHumanWeaponSound(u);
  else if (IsVehicleUnit(u)) PlayVehicleWeaponSound(u);
  else if (IsBuildingUnit(u)) PlayVehicleShotSound(u);
}

void DialogLine(int32_t unit, const std::string& file, const std::u16string& subtitle, bool radio) {
  if (radio) PlayRadioMessage(file);
  // The range test keeps UnitById to numbers from 1 to kMaxUnits; outside it the line is played
  // without a speaker.
  PlayDialogLine(unit > 0 && unit <= kMaxUnits ? UnitById(unit) : nullptr, file, subtitle, unit > 0, radio);
}

// The seed is set before the emitters start, so whatever they draw from the sound stream already
// comes from it.
void StartMapSounds() {
  // The sound's own stream starts alike on every run of a map.
  SeedSoundRandom(GameSession().multiplayerSeed ^ 0x5EED50DDu);
  ResetSpeechState();
  StartMapSoundEmitters();
}

}  // namespace

// The pass mode is handed over here, before the window gives the system its device. A music hold
// that is already above zero is kept.
void StartSound() {
  InitSoundPaks();
  SoundSystem().SetManualPasses(ManualPasses);
  // No game music until the first tick of a session has counted the hold down.
  if (GameSession().musicHold == 0) GameSession().musicHold = 1;
}

void InitSoundForWindow() {
  TSoundSystem& s = SoundSystem();
  // The first call returns the stored factory and the second one makes the device. With sounds
  // disabled or an empty factory no device is opened, but the volumes are still loaded.
  if (!SoundsDisabled && DeviceFactory()) s.Init(DeviceFactory()());
  LoadSoundVolumes();
}

void InstallMediaHooks(TAudioDeviceFactory makeDevice, bool manualPasses) {
  DeviceFactory() = std::move(makeDevice);
  ManualPasses = manualPasses;
  // StartSound is stored here, not called: the global start-up runs it later.
  GlobalInitHooks().loadSoundArchives = StartSound;
  GlobalInitHooks().freeSoundArchives = FinishSoundPaks;

  WorldRuleHooks.stopUnitSounds = StopAllUnitSounds;
  // The hooks hand over the kind, the situation and the unit in different orders, and
  // PlayExclamation wants the situation first and the kind third. Both are int32_t, so the
  // compiler would accept them swapped; compare each lambda with its own hook when changing one.
  DamageHooks.playExclamation = [](int32_t kind, pjednotka u, int32_t situation, int32_t flag, bool held) {
    PlayExclamation(situation, u, kind, 0, flag != 0, held);
  };
  DamageHooks.playSpecialSound = PlayWeaponSpecialSound;
  ExplosionHooks.playExclamation = [](pjednotka u, int32_t kind, int32_t situation) {
    PlayExclamation(situation, u, kind, 0, false);
  };
  ExplosionHooks.playWeaponSpecialSound = PlayWeaponSpecialSound;
  ExplosionHooks.setReactionFlag = [](bool on) { SpeechState().reactionHeld = on; };
  ExplosionHooks.weaponSoundPlaying = [](pjednotka u) { return UnitActionSoundPlaying(u); };
  SightHooks.playExclamation = [](pjednotka u, int32_t type, int32_t kind) { PlayExclamation(type, u, kind, 0, false); };
  WorkEventHooks.playExclamation = [](int32_t type, pjednotka u, int32_t kind) { PlayExclamation(type, u, kind, 0, false); };
  UnitLoopHooks.playDetectionSound = [] { PlayDetectionSound(false); };
  UnitLoopHooks.playExclamation = [](pjednotka u, int32_t type, int32_t kind, bool forced) {
    PlayExclamation(type, u, kind, 0, forced);
  };
  UnitLoopHooks.playApemanYell = [](pjednotka u) { PlayApemanYell(u, 1); };
  // Orders pass their code as the fourth argument, with a kind of 0. It is narrowed to a char, so
  // it must fit in one.
  OrderHooks.playExclamation = [](int32_t type, pjednotka u, int32_t code) {
    PlayExclamation(type, u, 0, static_cast<char>(code), false);
  };
  WeaponHooks.weaponSound = WeaponSound;
  WeaponHooks.stopWeaponSound = StopUnitWeaponSound;

  // The display hook below calls UpdateMusic as well. Its 100 ms limit drops the extra calls, so
  // the mood counter does not run twice as fast.
  GameTickHooks.updateMusic = UpdateMusic;
  GameTickHooks.tickEnvironmentSounds = TickEnvironmentSounds;
  TSessionHooks& session = SessionHooks();
  session.stopAllSounds = StopAllSounds;
  session.stopMusic = StopMusic;
  session.switchSoundPak = SwitchSoundPak;
  session.loadEnvironmentSounds = LoadEnvironmentSounds;
  session.startMapSounds = StartMapSounds;
  session.stopMapSounds = StopMapSoundEmitters;

  TScriptInterfaceHooks& script = ScriptInterfaceHooks();
  script.playDialogLine = DialogLine;
  script.playScriptSound = PlayScriptSound;
  script.playInterfaceSound = PlayInterfaceSound;

  // The thread's text is copied just while the slot is empty, so an error already waiting there is
  // not overwritten.
  DisplayHooks.updateMusic = [] {
    // A mixing thread that ended on an error leaves its text for the main loop, which raises it.
    if (ThreadErrorTexts[ErrSoundThread].empty()) ThreadErrorTexts[ErrSoundThread] = SoundSystem().ThreadError();
    UpdateMusic(false);
    MiniMapAvi().Tick();  // the media's frame step also moves the minimap's film on
  };
  DisplayHooks.stopAllSounds = StopAllSounds;

  TWorldBuiltinHooks& world = WorldBuiltinHooks();
  // The return value tells the script whether the film really opened, not merely that it was asked
  // for.
  world.playMiniMapVideo = [](const std::string& path, bool loop, bool flag) {
    MiniMapVideoFlag = flag;
    MiniMapAvi().Play(path, true, loop, nullptr);
    return MiniMapAvi().IsOpen();
  };
  world.stopMiniMapVideo = [] { MiniMapAvi().Close(); };
  world.miniMapVideoActive = [] { return MiniMapAvi().IsOpen(); };
  GameFrameHooks.speechPlaying = SpeechPlaying;
  GameFrameHooks.stopSpeech = StopSpeech;
  GameFrameHooks.updatePositionalSounds = UpdatePositionalSounds;
}

}  // namespace zk
