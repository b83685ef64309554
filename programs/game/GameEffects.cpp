// The battle's effects joined to the game: what the simulation fires, explodes, links and
// damages starts the display's effects; the effects animate in the tick's drawing step and are
// drawn in the overlay pass; a save carries them through the map state's effect sections.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/SRound.h"
#include "engine/media/MUnitSounds.h"
#include "engine/render/UEffects.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USight.h"
#include "programs/game/GameStartup.h"

namespace zk {
namespace {

// The seed the visual streams start every world with: the same battle looks the same.
constexpr uint32_t kEffectSeed = 0x0E77EC75u;

void ListWaves(const std::string& folder, int depth, const std::string& prefix, std::vector<std::string>& out) {
  auto list = GameListFiles(folder, "*.wav", "*", nullptr, nullptr);
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    const TFileInfo& f = list->Info(i);
    std::string lower = f.Name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool wave = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".wav") == 0;
    if (wave)
      out.push_back(prefix + f.Name);
    else if (f.Size == 0 && depth < 4)
      ListWaves(folder + "\\" + f.Name, depth + 1, prefix + f.Name + "\\", out);
  }
}

}  // namespace

// The display takes what the map state read: the effects in flight, the wind and the birds.
void TakeSavedEffects() {
  ClearAllEffects();
  for (const auto& e : EffectRecords.explosions) RestoreExplosion(e);
  for (const auto& s : EffectRecords.groundSpots) LoadGroundSpot(s);
  for (const TProjectile& p : EffectRecords.projectiles) {
    TProjectileRecord r;
    std::copy(std::begin(p.values), std::end(p.values), r.values.begin());
    r.value13 = p.value13;
    r.flag = p.flag;
    std::copy(std::begin(p.draw), std::end(p.draw), r.draw.begin());
    r.trail = p.trail;
    LoadProjectile(r);
  }
  for (const auto& l : EffectRecords.lapserParticles) AddLapserParticle(l[0], l[1], l[2], l[3]);
  for (const auto& b : EffectRecords.laserBeams) LoadLaser(b);
  TWindState& w = Wind();
  w.t0 = MapValues.windStartTick;
  w.t = MapValues.windTick;
  w.t1 = MapValues.windEndTick;
  w.start = MapValues.windPrevious;
  w.wind = MapValues.windCurrent;
  w.end = MapValues.windTarget;
  w.gust = MapValues.windScatter;
  // A wind out of its bounds (a damaged file) starts afresh.
  const bool sound = std::isfinite(w.start) && std::isfinite(w.end) && std::isfinite(w.wind) && std::isfinite(w.gust) &&
                     w.start >= 0 && w.start <= 100 && w.end >= 0 && w.end <= 100 && w.wind >= 0 && w.wind <= 100 &&
                     std::fabs(w.gust) <= 1000 && w.t0 < w.t1 && w.t >= w.t0 && w.t1 - w.t0 <= kEffectTickLimit;
  if (!sound) ResetWind();
  w.whole = int32_t(RoundHalfEven(w.wind));
  SetBirdSettings(MapValues.birds[0], MapValues.birds[1]);
  EffectRecords.heldByDisplay = true;
}

// Before the map state is written: the display's effects into the records (only when the display
// took them; a file read and written again without a world drawn keeps what it read).
void CollectEffects() {
  if (!EffectRecords.heldByDisplay) return;
  EffectRecords.explosions = SavedExplosions();
  EffectRecords.groundSpots = SavedGroundSpots();
  EffectRecords.projectiles.clear();
  for (const TProjectileRecord& r : SavedProjectiles()) {
    TProjectile p;
    std::copy(r.values.begin(), r.values.end(), std::begin(p.values));
    p.value13 = r.value13;
    p.flag = r.flag;
    std::copy(r.draw.begin(), r.draw.end(), std::begin(p.draw));
    p.trail = r.trail;
    EffectRecords.projectiles.push_back(std::move(p));
  }
  EffectRecords.lapserParticles.clear();
  for (const TParticle& p : LapserParticles()) EffectRecords.lapserParticles.push_back({p.sx, p.sy, p.set, p.countdown});
  EffectRecords.laserBeams = Lasers();
  const TWindState& w = Wind();
  MapValues.windStartTick = w.t0;
  MapValues.windTick = w.t;
  MapValues.windEndTick = w.t1;
  MapValues.windPrevious = w.start;
  MapValues.windCurrent = w.wind;
  MapValues.windTarget = w.end;
  MapValues.windScatter = w.gust;
  GetBirdSettings(MapValues.birds[0], MapValues.birds[1]);
}

void InstallEffectJoins() {
  EffectHooks.gameTick = [] { return GameTickCounter(); };
  EffectHooks.viewerSees = [](const tclovek* u) { return u->seenBy[viewGroup % 9] > 0; };
  EffectHooks.playExplosionSound = PlayExplosionSound;
  EffectHooks.listSoundFiles = [](const std::string& folder) {
    std::vector<std::string> out;
    ListWaves(folder, 0, "", out);
    return out;
  };
  // The world's visible explosions: (x, y, corner, forced, first frame, mode, kind).
  ExplosionHooks.startExplosion = [](int32_t x, int32_t y, int32_t corner, bool forced, bool secondFrame, bool depth,
                                     int32_t kind) {
    StartExplosion(x, y, corner, forced, secondFrame ? 1 : 0, depth ? 1 : 0, kind);
  };
  ExplosionHooks.launchShot = [](pjednotka attacker, int32_t flight, int32_t x, int32_t y, int32_t corner, bool laser) {
    LaunchShotEffect(attacker, flight, x, y, corner, laser ? 28 : -1);
  };
  GameTickHooks.startExplosion = [](int32_t x, int32_t y, int32_t kind, int32_t corner) {
    StartExplosion(x, y, corner, false, 0, 0, kind);
  };
  GameTickHooks.updateWind = UpdateWind;
  UnitLoopHooks.startMaterializationEffect = StartMaterializationEffect;
  UnitLoopHooks.updateSmokeEmission = UpdateSmokeEmission;
  UnitLoopHooks.driftSmokePuffs = DriftSmokePuffs;
  DoubleLaserHooks.setLaserBeam = [](pjednotka a, pjednotka b) { SetLaserBeam(a, b); };
  DoubleLaserHooks.stopLaserBeam = [](pjednotka a, pjednotka b) { StopLaserBeam(a, b); };
  OrderHooks.warpFlash = [](int32_t x, int32_t y, int32_t) { StartWarpFlashAtHex(x, y); };
  SightHooks.refreshGroundSpots = RefreshSpotsOnHex;
  SessionHooks().clearWorldEffects = ClearAllEffects;
  WorldLayerHooks.addOverlayItems = DrawAnimEffects;
  WorldLayerHooks.tickEffects = TickAnimEffects;
  MapEffectHooks.collect = CollectEffects;
  static void (*start)() = nullptr;
  start = SessionHooks().startWorldDrawing;
  SessionHooks().startWorldDrawing = [] {
    if (start) start();
    SeedVisualStreams(kEffectSeed);
    LoadExplosionSounds();
    TakeSavedEffects();
  };
}

THookSlots EffectHookSlots() {
  const TEffectHooks& h = EffectHooks;
  return {{"gameTick", HookSet(h.gameTick)},
          {"viewerSees", HookSet(h.viewerSees)},
          {"playExplosionSound", HookSet(h.playExplosionSound)},
          {"listSoundFiles", HookSet(h.listSoundFiles)}};
}

}  // namespace zk
