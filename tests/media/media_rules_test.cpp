// The rules of the game's sounds: the file names of units, weapons and buildings, speech and its
// markup, exclamations on the sound's own random stream, the music driver's timeline on a test
// clock, environment sounds, the sound database and the list of missing sounds.
#include "engine/foundation/SoundDatabase.h"
#include "engine/foundation/URandom.h"
#include "engine/media/MEnvSounds.h"
#include "engine/media/MMusic.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MSpeech.h"
#include "engine/media/MUnitSounds.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USideContacts.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "engine/foundation/UGameState.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "tools/sample-data/sound_art/WaveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zk {
namespace {

// The sound object on a null device whose passes the test runs, sounds from a small table, and
// the world's tables back to their start after each test.
struct MediaFixture : ::testing::Test {
  TTestClock clock{5000};
  std::vector<std::string> played;
  // The sounds that exist for a test, by their full name with backslashes. The lookup is exact, so
  // letter case matters here.
  std::map<std::string, std::vector<uint8_t>> files;

  // Rules, units, speech, music and session live in globals, so each test clears them first. With
  // manual passes on, sounds are mixed only when a test calls RunPass, which makes the results
  // independent of real time.
  void SetUp() override {
    SetClock(&clock);
    ResetRuleTables();
    ResetUnitTable();
    ResetSpeechState();
    ResetMusicState();
    ResetGameSessionState();
    ResetGameVariables();
    FinishSoundPaks();
    ClearMissingSounds();
    TSoundSystem& s = SoundSystem();
    s.Init(std::make_unique<audio::TNullAudioDevice>(false));
    s.SetManualPasses(true);
    s.SetEnabled(true);
    // Sounds come from the table instead of the archives. A name that is not in it gives null,
    // which is how a test stands for a file that does not exist.
    s.opener = [this](const std::string& name, bool loops) -> std::unique_ptr<TWavFile> {
      const auto it = files.find(name);
      return it == files.end() ? nullptr : OpenWav(it->second, name, false, loops);
    };
    s.onPlay = [this](const std::string& name, int32_t) { played.push_back(name); };
    // A fixed seed makes the tests that count random choices give the same counts on each run.
    SeedSoundRandom(1234);
  }
  void TearDown() override {
    FinishSoundPaks();
    ResetUnitTable();
    ResetRuleTables();
    SetClock(nullptr);
  }
  // Makes a silent wave of the given length: 22050 samples a second of 2 bytes each are 44100
  // bytes, so 0.5 seconds take 22050 bytes.
  void AddSound(const std::string& name, double seconds) {
    files[name] = sound_art::MakeWaveFile(22050, 1, 16, std::vector<uint8_t>(static_cast<size_t>(seconds * 44100), 0));
  }
  // Class 1 matches the class that the exclamation rows below are set up for, and the voice is a
  // row number in defvoices. The record starts placed and with 1000 lives, so the tests need not
  // set these themselves.
  pjednotka Person(int side, int nation, int voice) {
    pjednotka p = NewUnitRecord(TCreationBlock{}, kKindPerson, 0);
    p->side = static_cast<uint8_t>(side);
    p->nation = static_cast<uint8_t>(nation);
    p->person.class_ = 1;
    p->person.voice = static_cast<uint8_t>(voice);
    p->lives = 1000;
    p->placed = true;
    return p;
  }
};

TEST(SoundNames, NationFoldersAndSpecialSounds) {
  // Only nations 1 to 3 have a folder. The empty string for the others lets a path be joined
  // without a special case, as the vehicle and weapon names below show.
  const std::pair<int, const char*> folders[] = {{0, ""}, {1, "am\\"}, {2, "ar\\"}, {3, "ru\\"}, {4, ""}};
  for (const auto& [nation, folder] : folders) EXPECT_EQ(NationSoundFolder(nation), folder) << nation;
  const std::pair<int, const char*> special[] = {{0, "People\\Weapons\\MakeInvisible.wav"},
                                                 {2, "People\\Weapons\\Teleportation2.wav"},
                                                 {6, "Nature\\Vakomys\\selekce.wav"},
                                                 {10, "Buildings\\work\\EON.wav"},
                                                 {11, ""},
                                                 {-1, ""}};
  for (const auto& [kind, file] : special) EXPECT_EQ(WeaponSpecialSoundFile(kind), file) << kind;
  const std::tuple<int, bool, const char*> select[] = {{8, true, "Vehicles\\Select\\SiberiumRocket.wav"},
                                                       {48, false, "Vehicles\\Select\\SiberiumRocket1.wav"},
                                                       {49, true, "Vehicles\\Select\\TimeLapser.wav"},
                                                       {10, false, "Vehicles\\Select\\DoubleLaser.wav"},
                                                       {5, true, ""}};
  for (const auto& [weapon, vehicle, file] : select) EXPECT_EQ(WeaponSelectSoundFile(weapon, vehicle), file) << weapon;
  const std::pair<int, const char*> control[] = {{1, ""},
                                                 {2, "Vehicles\\Select\\RemoteControl.wav"},
                                                 {3, "Vehicles\\Select\\ComputerControl.wav"},
                                                 {4, ""},
                                                 {5, "Vehicles\\Select\\Ape.wav"}};
  for (const auto& [c, file] : control) EXPECT_EQ(VehicleSelectSoundFile(c), file) << c;
}

TEST(SoundNames, VehiclePersonAndBuildingRules) {
  ResetRuleTables();
  defvehicles.chassis[3].soundName = "light";
  defvehicles.engines[1].soundName = "oil";
  // The engine's soundType comes back through the loop argument: engine 1 loops and engine 2 does
  // not.
  defvehicles.engines[1].soundType = true;
  defvehicles.engines[2].soundName = "sun";
  defvehicles.weapons[4].soundName = "gun";
  defvehicles.weapons[5].soundName = "none";
  defvehicles.weapons[6].soundName = "drill";
  defvehicles.weapons[6].soundType = true;
  defhuman.classes[1].soundName = "rifle";
  defhuman.classes[2].soundName = "none";
  defhuman.classes[11].soundName = "bow";
  defhuman.classes[11].soundCycle = true;
  bool loop = false;
  // The path is the nation's folder, then the chassis name and the engine name joined: "light" and
  // "oil" give "lightoil".
  EXPECT_EQ(VehicleEngineSoundFile(1, 3, 1, loop), "Vehicles\\am\\lightoil.wav");
  EXPECT_TRUE(loop);
  EXPECT_EQ(VehicleEngineSoundFile(4, 3, 2, loop), "Vehicles\\lightsun.wav");
  EXPECT_FALSE(loop);
  // Chassis 0 was given no name, so there is no sound at all, not a file named after the engine
  // alone.
  EXPECT_EQ(VehicleEngineSoundFile(0, 0, 1, loop), "");
  struct WeaponCase {
    int nation, weapon;
    const char* file;
    bool loop;
  } weapons[] = {{3, 4, "Vehicles\\ru\\gun.wav", false}, {2, 5, "", false}, {1, 6, "Vehicles\\am\\drill.wav", true},
                 {1, 0, "", false}};
  for (const auto& w : weapons) {
    EXPECT_EQ(VehicleWeaponSoundFile(w.nation, w.weapon, loop), w.file) << w.weapon;
    EXPECT_EQ(loop, w.loop) << w.weapon;
  }
  struct PersonCase {
    int nation, cls, variant;
    const char* file;
  } people[] = {{1, 1, 0, "People\\Weapons\\am\\rifle.wav"},
                {0, 1, 2, "People\\Weapons\\rifle.wav"},
                {2, 2, 0, ""},
                {3, 11, 0, "People\\Weapons\\ru\\bow.wav"},
                {3, 11, 2, "People\\Weapons\\ru\\carabine.wav"}};
  for (const auto& p : people) EXPECT_EQ(HumanWeaponSoundFile(p.nation, p.cls, p.variant, loop), p.file) << p.cls;

  // The two letters of the nation are cut from the name, so "amFactory" is looked up as "Factory".
  defbuildings.buildings[7].name = "amFactory";
  defbuildings.buildings[7].kind = 3;
  pjednotka b = NewUnitRecord(TCreationBlock{}, kKindBuilding, 0);
  b->building.btype = 7;
  struct StateCase {
    int state;
    bool operational;
    const char* file;
    bool loop;
  } states[] = {{18, true, "Buildings\\build.wav", false},
                {29, false, "Buildings\\fire.wav", true},
                {27, false, "Buildings\\work\\Factory.wav", false},
                {23, true, "Buildings\\work\\Factory.wav", false},
                {23, false, "Buildings\\select\\Factory.wav", false},
                {26, true, "Buildings\\work\\Factory.wav", true},
                {1, true, "Buildings\\select\\Factory.wav", false}};
  for (const auto& c : states) {
    b->state = static_cast<uint8_t>(c.state);
    EXPECT_EQ(BuildingStateSoundFile(b, c.operational, loop), c.file) << c.state;
    EXPECT_EQ(loop, c.loop) << c.state;
  }
  // A building with a crew: empty, its own sound of emptiness; manned, silence.
  defbuildings.buildings[7].kind = 31;
  b->state = 1;
  EXPECT_EQ(BuildingStateSoundFile(b, true, loop), "Buildings\\select\\select12.wav");
  b->building.insideCount = 1;
  EXPECT_EQ(BuildingStateSoundFile(b, true, loop), "");
  // This test runs without the fixture, so it must empty the unit and rule tables itself, or its
  // rows would reach later tests.
  ResetUnitTable();
  ResetRuleTables();
}

TEST_F(MediaFixture, UnitSlotsFadeTheOldSoundAndFollowTheUnit) {
  AddSound("Effects\\a.wav", 0.5);
  AddSound("Effects\\b.wav", 0.5);
  pjednotka p = Person(1, 1, 1);
  // The sound's position is the unit's divided by 10 with the rest dropped: 120 and 57 become 12
  // and 5, as checked below.
  p->x = 120;
  p->y = 57;
  PlayUnitSound(p, kMainSoundSlot, "a.wav", true, false);
  // Kept because the second sound takes over the slot; afterwards the handle is the only way to
  // find the first channel.
  const int32_t first = p->soundSlots[0];
  SoundSystem().RunPass();
  PlayUnitSound(p, kMainSoundSlot, "b.wav", false, false);
  SoundSystem().RunPass();
  const TKanal* old = nullptr;
  for (const auto& k : SoundSystem().Channels())
    if (k->handle == first) old = k.get();
  ASSERT_TRUE(old);
  // The replaced sound is not cut off: its channel stays in the list, fading, after the pass.
  EXPECT_TRUE(old->fadingOut);
  EXPECT_EQ(old->x, 12);
  EXPECT_EQ(old->y, 5);
  // Moving the unit does not move its sound by itself. The update carries the new place over, and
  // 400 becomes 40.
  p->x = 400;
  UpdatePositionalSounds();
  SoundSystem().RunPass();
  for (const auto& k : SoundSystem().Channels())
    if (k->handle == p->soundSlots[0]) { EXPECT_EQ(k->x, 40); }
  StopAllUnitSounds(p);
  // A slot holds a sound's handle, and -1 marks it as free.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(p->soundSlots[s], -1);
  // Paused: every positional sound falls silent but keeps playing.
  GameSession().gamePaused = true;
  UpdatePositionalSounds();
  EXPECT_EQ(SoundSystem().listenerX.load(), kNoListener);
}

TEST_F(MediaFixture, MapEmittersFadeWithDistance) {
  AddSound("Effects\\Nature\\brook.wav", 1.0);
  auto* cells = new TAreaBitmap{100, 0, 1, 1, {1}};
  CreateHexMap(120, 20);
  // The "#snd#" prefix makes an area a sound emitter, and the rest of its name is the file under
  // Effects\\Nature\\. The area named "plain" gets no emitter, so exactly one is expected.
  ASSERT_EQ(AddArea("#snd#brook.wav", 0, 0, false, ' ', cells), 1);
  AddArea("plain", 0, 0, false, ' ', new TAreaBitmap{0, 0, 1, 1, {1}});
  StartMapSoundEmitters();
  ASSERT_EQ(SoundEmitters().size(), 1u);
  EXPECT_EQ(played, std::vector<std::string>{"Effects\\Nature\\brook.wav"});
  // The view's centre is the centre of hex (1, 1), next to the plain area's hex (0, 0).
  ViewOrigin = {-14, 0};
  // The centre is the origin plus half the size: -14 + 28 = 14 across and 0 + 18 = 18 down.
  ViewSize = {56, 36};
  SoundSystem().RunPass();
  UpdatePositionalSounds();
  SoundSystem().RunPass();
  const TKanal& k = *SoundSystem().Channels().front();
  // Each unit of distance takes 100 off the effects volume. The brook's cell is in column 100 and
  // the view near column 1, so the distance is above 90.
  EXPECT_EQ(k.volume, SoundVolumes().effects - 100 * AreaSoundDistance(1));
  EXPECT_GT(AreaSoundDistance(1), 90);
  EXPECT_EQ(AreaSoundDistance(2), 1);
  // Area 3 does not exist and gets 9999, a distance larger than any on this map.
  EXPECT_EQ(AreaSoundDistance(3), 9999);
  StopMapSoundEmitters();
  EXPECT_TRUE(SoundEmitters().empty());
  FreeAllAreas();
  FreeHexMap(CurrentMap);
}

TEST(SpeechText, MarkupIsStripped) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Go (quietly) [now] there *** fast", u"Go there fast"},
      {u"  a  (x [y] z)   b ", u"a b"},
      {u"Stay (here", u"Stay (here"},
      {u"[one](two)", u""},
      {u"plain", u"plain"},
  };
  for (auto [in, want] : cases) {
    // The function edits its argument, so each case works on a copy.
    std::u16string t = in;
    StripDialogMarkup(t);
    EXPECT_EQ(t, want);
  }
  EXPECT_EQ(SilentLineMs(std::u16string(20, u'x')), 2400);
}

TEST_F(MediaFixture, ADialogueWithoutItsFileWaitsByItsSubtitle) {
  pjednotka p = Person(1, 1, 1);
  // No file belongs to the name "?", so the line becomes a silent sound timed by its subtitle. It
  // still has a handle and fills the same fields as a spoken line, so code waiting for speech
  // needs no special case.
  const int32_t h = PlayDialogLine(p, "?", std::u16string(20, u'x'), true);
  EXPECT_EQ(SpeechState().currentSpeech, h);
  EXPECT_EQ(SpeechState().speaker, p->id);
  EXPECT_EQ(SpeechState().dialogueSpeaker, p->id);
  EXPECT_EQ(p->soundSlots[0], h);
  EXPECT_TRUE(SpeechPlaying());
  // Twenty characters last 2400 ms. The line still counts as playing at exactly that time and ends
  // one millisecond later.
  clock.Advance(2400);
  EXPECT_TRUE(SpeechPlaying());
  clock.Advance(1);
  EXPECT_FALSE(SpeechPlaying());
}

// Rows 1 (two groups) and 2 (one group, a follow-up to row 3); voices 1 "m1" and 2 "f1".
void SetExclamationRows() {
  ResetRuleTables();
  // Rows are numbered from 1, here and in the exclamations, so row 0 stays unused and the counts
  // equal the last row's number.
  defvoices[1] = {1, "m1"};
  defvoices[2] = {2, "f1"};
  voiceCount = 2;
  defexclamations[1].name = "se";
  defexclamations[1].display = true;
  defexclamations[1].groupCount = 2;
  defexclamations[1].groups[1][1] = {1, 0};
  defexclamations[1].groups[2][1] = {1, 0};
  defexclamations[2].name = "mv";
  defexclamations[2].groupCount = 1;
  // The first number is the voice that recorded the group; the second is the row that follows,
  // with 0 for none. Choosing row 2 therefore leads on to row 3, whose name is then used.
  defexclamations[2].groups[1][1] = {2, 3};
  defexclamations[3].name = "go";
  defexclamations[3].groupCount = 1;
  defexclamations[3].groups[1][1] = {2, 0};
  defexclamations[4].name = "en";
  defexclamations[4].groupCount = 1;
  defexclamations[4].enemy = true;
  defexclamations[4].groups[1][1] = {1, 0};
  exclamationCount = 4;
  // Class 1 is the one Person gives to its units.
  defhuman.classes[1].classType = 1;
}

TEST_F(MediaFixture, ExclamationCodesAndGroupsComeFromTheSoundStream) {
  // Stream 7 belongs to the simulation. A sound that drew from it would change the course of the
  // game, so its state is compared at the end.
  SetExclamationRows();
  const int32_t seeds7 = RandomSeeds[7];
  std::map<int32_t, int> groups;
  for (int i = 0; i < 3000; ++i) ++groups[ChooseExclamationGroup(1)];
  // 67 of 100 draws give the first of two groups.
  EXPECT_NEAR(groups[1] / 3000.0, 0.67, 0.03);
  EXPECT_EQ(groups[1] + groups[2], 3000);
  EXPECT_EQ(ChooseExclamationGroup(5), 0);
  int32_t entry = 2;
  // The code is built from the row's name, the voice's name and the group: "go", "f1" and 1. The
  // entry argument is also an output, and it moves from 2 to the follow-up row 3.
  EXPECT_EQ(ExclamationFileCode(entry, 2), "go-f1-1");
  EXPECT_EQ(entry, 3);
  entry = 2;
  // Voice 1 has no recording in this row, and voice 9 is in no table; both give an empty code.
  EXPECT_EQ(ExclamationFileCode(entry, 1), "");
  EXPECT_EQ(ExclamationFileCode(entry, 9), "");
  // The same seed gives the same choices; the simulation's stream 7 is never drawn.
  SeedSoundRandom(77);
  std::vector<int32_t> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(ChooseExclamationGroup(1));
  SeedSoundRandom(77);
  for (int i = 0; i < 20; ++i) b.push_back(ChooseExclamationGroup(1));
  EXPECT_EQ(a, b);
  EXPECT_EQ(RandomSeeds[7], seeds7);
}

TEST_F(MediaFixture, WhoIsHeardAndWhen) {
  SetExclamationRows();
  LocalPlayerSide = 1;
  pjednotka own = Person(1, 1, 1);
  // The enemy has the same voice and class as the own person, so only the side can make the
  // difference.
  pjednotka enemy = Person(2, 3, 1);
  GameSession().tick = 9;
  // The first argument is an event, not a row: event 0 leads to row 1. SayExclamation, used
  // further down, takes the row itself.
  PlayExclamation(0, own, 0, 0, false);
  EXPECT_EQ(own->soundSlots[0], -1) << "nothing in the first nine ticks";
  GameSession().tick = 10;
  // While units are evaluated silently only the wounded cries are heard, and the cries of a
  // contamination wound while the explosions hold the reaction flag.
  SpeechState().silentEvaluation = true;
  PlayExclamation(0, own, 0, 0, false);
  EXPECT_EQ(own->soundSlots[0], -1);
  SpeechState().reactionHeld = true;
  PlayExclamation(0, own, 0, 0, false);
  EXPECT_NE(own->soundSlots[0], -1);
  // Both flags are cleared together, so that what follows runs under the ordinary rules.
  SpeechState().silentEvaluation = SpeechState().reactionHeld = false;
  PlayExclamation(0, own, 0, 0, false);
  // Without its file the cry is a silent stand-in of the subtitle's length; row 1 is displayed.
  EXPECT_NE(own->soundSlots[0], -1);
  EXPECT_EQ(SpeechState().currentSpeech, own->soundSlots[0]);
  EXPECT_EQ(SpeechState().speaker, own->id);
  // While the person's voice plays, it says nothing else.
  const int32_t voice = own->soundSlots[0];
  PlayExclamation(0, own, 0, 0, false);
  EXPECT_EQ(own->soundSlots[0], voice);
  // Another side's selection cry lacks ENEMY and is not heard; a row with ENEMY is.
  PlayExclamation(0, enemy, 0, 0, false);
  EXPECT_EQ(enemy->soundSlots[0], -1);
  SayExclamation(4, enemy, true);
  EXPECT_NE(enemy->soundSlots[0], -1);
  // TearDown leaves this global alone, so the test puts it back itself.
  LocalPlayerSide = 0;
}

// An exclamation's sound is looked up in the archives once: a second cry of the same code finds
// it without asking the disk, until the archives change.
TEST_F(MediaFixture, AnExclamationsSoundIsLookedUpOnceUntilTheArchivesChange) {
  SetExclamationRows();
  LocalPlayerSide = 1;
  const std::string folder = fs::MakeTempFolder("exclamations") + "/";
  const std::string oldGame = fs::GameFolder();
  fs::SetGameFolder(folder);
  std::filesystem::create_directories(folder + "AM/Exclamations");
  const std::string onDisk = folder + "AM/Exclamations/EX_en-m1-1.wav";
  // The cry needs the file in two places: on the disk, where the archive look-up finds it, and in
  // the fixture's table, from which the opener takes the bytes to play.
  AddSound("AM\\Exclamations\\EX_en-m1-1.wav", 0.1);
  {
    std::ofstream out(onDisk, std::ios::binary);
    const auto& bytes = files.begin()->second;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  SoundArchives().main = std::make_unique<TPak>("SoundPak", folder, "");
  pjednotka p = Person(1, 1, 1);
  auto say = [&] {
    played.clear();
    // A person whose voice still plays says nothing, so the previous cry is stopped before the
    // next one. Without this the second call would be silent for the wrong reason.
    SoundSystem().Stop(p->soundSlots[0], false);
    SayExclamation(4, p, true);
    return played;
  };
  const std::vector<std::string> heard{"AM\\Exclamations\\EX_en-m1-1.wav"};
  EXPECT_EQ(say(), heard);
  // Gone from the disk, the file is still the one the first look-up found: no second look-up.
  std::filesystem::remove(onDisk);
  EXPECT_EQ(say(), heard);
  // Archives reopened (another mod): looked up anew, and now a silent stand-in.
  ReopenExtraSoundPaks();
  EXPECT_TRUE(say().empty());
  EXPECT_NE(p->soundSlots[0], -1);
  LocalPlayerSide = 0;
  // The archive object reads from the temporary folder, so it is closed before the folder is
  // removed.
  FinishSoundPaks();
  fs::SetGameFolder(oldGame);
  fs::RemoveTree(folder);
}

TEST_F(MediaFixture, IdleRemarksOnlyOnTheirTicksAtHalfChance) {
  SetExclamationRows();
  // Event 8 leads to row 15. The count must be raised to 15 too, and rows 5 to 14 simply stay
  // empty.
  defexclamations[15].name = "id";
  defexclamations[15].groupCount = 1;
  defexclamations[15].groups[1][1] = {1, 0};
  exclamationCount = 15;
  LocalPlayerSide = 1;
  pjednotka p = Person(1, 1, 1);
  p->planActive = true;
  int heard = 0, due = 0;
  for (int32_t tick = 10; tick < 6010; ++tick) {
    GameSession().tick = tick;
    const int32_t before = p->soundSlots[0];
    PlayExclamation(8, p, 0, 0, false);
    // A new sound brings a new handle, so a changed slot means that the person spoke on this tick.
    const bool spoke = p->soundSlots[0] != before;
    // Adding the unit's number spreads people over different ticks, so they do not all try at
    // once.
    if ((tick + p->id) % 30 == 0) ++due;
    else EXPECT_FALSE(spoke) << tick;
    if (spoke) ++heard;
    // Stopped at once, or a remark still playing would block the next one and lower the count.
    if (spoke) SoundSystem().Stop(p->soundSlots[0], false);
  }
  // 6000 ticks divided by 30 are 200 chances, whatever number the unit has.
  EXPECT_EQ(due, 200);
  // Half of 200 is 100, with a usual spread of about 7, so 25 either way is a wide margin.
  EXPECT_NEAR(heard, 100, 25);
  LocalPlayerSide = 0;
}

// The music table: recon and combat tracks of group 1, a victory and a preparation track.
void SetMusicTable() {
  ResetRuleTables();
  // Each row is a group, a mood and a name. Combat is the one mood present in two groups, which
  // the test of group 0 relies on.
  const std::tuple<int, int, const char*> rows[] = {
      {1, 3, "recon"}, {1, 1, "combat"}, {2, 1, "combat2"}, {1, 4, "victory"}, {1, 2, "prep"}};
  musicCount = 0;
  for (const auto& [group, mood, name] : rows) {
    ++musicCount;
    defmusic[musicCount] = {static_cast<int8_t>(group), static_cast<int8_t>(mood), name};
    // The tally for each group and mood has to agree with the rows. It starts from the zeros that
    // ResetRuleTables leaves.
    ++musicCounts[group][mood];
  }
}

struct MusicFixture : MediaFixture {
  void SetUp() override {
    // The base comes first because it clears the rule tables and the game variables; run later, it
    // would wipe the music rows and the variable set here.
    MediaFixture::SetUp();
    SetMusicTable();
    for (const char* n : {"recon", "combat", "combat2", "victory", "prep"}) AddSound(std::string("hudba\\") + n + ".wav", 3.0);
    GameSession().musicHold = 0;
    SetVar(71, 1);
  }
  void SetVar(int32_t n, int32_t v) {
    TScriptValue value;
    SetValueInteger(value, v);
    WriteGameVariable(n, value);
  }
  // One update 100 ms after the last, and the mixing pass.
  void Update() {
    clock.Advance(100);
    // The clock moves a full 100 ms first, because an update that comes sooner does nothing.
    UpdateMusic(false);
    SoundSystem().RunPass();
  }
};

TEST_F(MusicFixture, ForcedMoodsSwitchAtOnceAndVictoryLeadsToPreparation) {
  Update();
  EXPECT_EQ(played.back(), "hudba\\recon.wav");
  EXPECT_EQ(MusicState().playingMood, kMoodRecon);
  // Updates closer than 100 ms apart do nothing.
  clock.Advance(50);
  UpdateMusic(false);
  EXPECT_EQ(played.size(), 1u);
  // Variable 72 forces a mood. The driver takes it up at the next update instead of counting
  // updates as it does for contact with an enemy.
  SetVar(72, kMoodCombat);
  Update();
  EXPECT_EQ(MusicState().playingMood, kMoodCombat) << "faded and replaced in the same update";
  EXPECT_EQ(played.back(), "hudba\\combat.wav");
  SetVar(72, kMoodVictory);
  Update();
  EXPECT_EQ(played.back(), "hudba\\victory.wav");
  // The victory track ends: preparation music follows and the script's variable says so.
  for (int i = 0; i < 40 && MusicState().playingMood == kMoodVictory; ++i) Update();
  EXPECT_EQ(played.back(), "hudba\\prep.wav");
  // The driver writes the variable itself here. Left at victory, it would go on forcing that mood.
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(72)), kMoodPrep);
}

TEST_F(MusicFixture, ContactSwitchesAfterFifteenUpdatesAndBackAfterFortyFive) {
  LocalPlayerSide = 1;
  MaxSide = 2;
  Update();
  ASSERT_EQ(MusicState().playingMood, kMoodRecon);
  // War between sides 1 and 2 stands for contact. MaxSide must be at least 2, so that side 2 is
  // among those looked at.
  SideContactMatrix.atWar[1][2] = 1;
  int updates = 0;
  while (MusicState().playingMood != kMoodCombat && updates < 100) {
    Update();
    ++updates;
  }
  // Fifteen updates with contact pass in recon, and the sixteenth plays combat.
  EXPECT_EQ(updates, 16);
  SideContactMatrix.atWar[1][2] = 0;
  updates = 0;
  while (MusicState().playingMood != kMoodRecon && updates < 100) {
    Update();
    ++updates;
    // A track that ends is replaced by one of the mood that plays.
    if (MusicState().playingMood == 0) break;
  }
  // The combat track lasts 3 seconds, about 30 updates, and may run out before forty-five calm
  // ones have passed. The range therefore covers both a track that ends early and the full wait.
  EXPECT_GE(updates, 25);
  EXPECT_LE(updates, 46);
  LocalPlayerSide = 0;
  MaxSide = -1;
}

TEST_F(MusicFixture, GroupZeroDrawsAmongEveryGroupAndAnEmptyMoodPlaysNothing) {
  std::map<std::string, int> seen;
  for (int i = 0; i < 400; ++i) ++seen[ChooseMusicTrack(kMoodCombat, 0)];
  EXPECT_EQ(seen.size(), 2u);
  // About 200 draws each are expected, with a spread of 10, so 150 is a bound that chance will
  // hardly reach.
  EXPECT_GT(seen["combat"], 150);
  EXPECT_GT(seen["combat2"], 150);
  EXPECT_EQ(ChooseMusicTrack(kMoodCombat, 2), "combat2");
  EXPECT_EQ(ChooseMusicTrack(kMoodMenu, 0), "");
  // The menu: a track by name counts as music until the next in-game update.
  PlayMusicTrack("none.wav");
  EXPECT_TRUE(IsMusicPlaying());
  // While musicHold is set, the in-game update leaves the menu's track alone; with 0 it takes
  // over.
  GameSession().musicHold = 1;
  Update();
  EXPECT_TRUE(IsMusicPlaying());
  GameSession().musicHold = 0;
  Update();
  EXPECT_FALSE(SoundSystem().IsPlaying(MusicState().handle) && MusicState().playingMood == kMoodMenu);
}

TEST_F(MusicFixture, LeavingTheMenusForAMissionTurnsAForcedMenuMoodAutomatic) {
  const struct {
    int16_t hold;
    // Only the pair of a held driver and a forced menu mood changes. Either one alone leaves the
    // variable as it was.
    int32_t mood, after;
  } cases[] = {{1, kMoodMenu, kMoodAuto}, {0, kMoodMenu, kMoodMenu}, {1, kMoodCombat, kMoodCombat}};
  for (const auto& c : cases) {
    GameSession().musicHold = c.hold;
    SetVar(72, c.mood);
    LeaveMenuMusic();
    EXPECT_EQ(ValueAsInteger(ReadGameVariable(72)), c.after) << c.hold << " " << c.mood;
  }
  GameSession().musicHold = 0;
  SetVar(72, 0);
}

TEST(EnvironmentSounds, TheMapsBlockIsRead) {
  // The rate 99 stands before any MAP and the WATER list belongs to another map, so neither may
  // reach the result. The wanted name is in quotes and in other letter case, and must still match.
  std::string text = "PER_10_SEC 99 MAP Other PER_10_SEC 7 WATER 1 5 w -1 MAP \"mymap\" PER_10_SEC 35 GRASS 2 ";
  for (int i = 1; i <= 25; ++i) text += "1 g" + std::to_string(i) + " ";
  // A negative number ends a list, -5 as well as -1. The second GRASS list finds its kind full,
  // and the unknown word is passed over without stopping the reading.
  text += "-1 SWAMP 0 0 s1 0 s2 -1 UNKNOWN GRASS 2 4 extra -5 MAP next PER_10_SEC 3";
  TEnvSounds t;
  ParseEnvironmentSounds(text, "MyMap", t);
  EXPECT_EQ(t.perTenSeconds, 35);
  EXPECT_EQ(t.kinds[kEnvWater].count, 0);
  // Of 25 names 20 are kept, and the weights of the dropped ones are not added, so the total stays
  // at 20 too.
  EXPECT_EQ(t.kinds[kEnvGrass].count, 20);
  EXPECT_EQ(t.kinds[kEnvGrass].names[20], "g20");
  EXPECT_EQ(t.kinds[kEnvGrass].totalWeight, 20);
  EXPECT_EQ(t.kinds[kEnvGrass].param, 2);
  EXPECT_EQ(t.kinds[kEnvSwamp].count, 2);
  // Entries of weight 0 are stored but add nothing, which leaves a list with names from which none
  // can be drawn.
  EXPECT_EQ(t.kinds[kEnvSwamp].totalWeight, 0);
  TEnvSounds none;
  ParseEnvironmentSounds(text, "absent", none);
  EXPECT_EQ(none.perTenSeconds, 0);
  TEnvSounds bad;
  // A weight that is not a number is an error and throws, unlike an unknown word or an absent map.
  EXPECT_THROW(ParseEnvironmentSounds("MAP m WATER 1 x w -1", "m", bad), std::exception);
}

TEST_F(MediaFixture, EnvironmentSoundsByPlaceAndRate) {
  CreateHexMap(40, 30);
  // Ground 4 makes every hex water, so the tree and the changed hex below are the only exceptions.
  ForEachMapHex([](int x, int y) { HexAt(x, y).ground = 4; });
  ObstacleRecord tree{};
  tree.cls = 2;
  HexAt(10, 10).environment = &tree;
  TEnvSounds& t = EnvSounds();
  t = TEnvSounds{};
  // The names start at index 1, with weights at the same index. The total must be their sum, here
  // 1 + 2 = 3, so "splash" is due in two draws of three.
  t.kinds[kEnvWater] = {0, 2, 3, {"", "lap", "splash"}, {0, 1, 2}};
  t.kinds[kEnvTree] = {0, 1, 1, {"", "bird"}, {0, 1}};
  t.kinds[kEnvSwamp] = {0, 1, 0, {"", "never"}, {0, 0}};
  EXPECT_EQ(EnvironmentKindOfHex(10, 10), "bird") << "trees come before water";
  EXPECT_EQ(PickEnvironmentSound(kEnvSwamp), "");
  std::map<std::string, int> seen;
  for (int i = 0; i < 3000; ++i) ++seen[PickEnvironmentSound(kEnvWater)];
  EXPECT_NEAR(seen["splash"] / 3000.0, 2.0 / 3.0, 0.03);
  HexAt(11, 10).ground = 8;
  // Ground 8 is of a kind that has no sounds in this table, so the hex stays silent.
  EXPECT_EQ(EnvironmentKindOfHex(11, 10), "");
  // The view lies inside the map, so every attempt lands on water.
  ViewOrigin = {28 * 12, 18 * 8};
  ViewSize = {28 * 6, 18 * 6};
  // The tree is taken away so that each attempt finds water; otherwise hex (10, 10) would still
  // point to this local record.
  HexAt(10, 10).environment = nullptr;
  struct RateCase {
    int32_t perTen, ticks, attempts;
  } rates[] = {{35, 350, 35}, {35, 10, 1}, {700, 1, 2}, {0, 350, 0}};
  for (const auto& r : rates) {
    t.perTenSeconds = r.perTen;
    played.clear();
    for (int32_t tick = 0; tick < r.ticks; ++tick) {
      GameSession().tick = tick;
      TickEnvironmentSounds();
    }
    EXPECT_EQ(static_cast<int32_t>(played.size()), r.attempts) << r.perTen << " " << r.ticks;
  }
  // The last case has a rate of 0, so nothing was played.
  EXPECT_EQ(played.empty() ? std::string() : played[0].substr(0, 21), "");
  t.perTenSeconds = 35;
  played.clear();
  // At a rate of 35 the attempt falls on the last tick of each ten, which is why tick 9 plays one
  // sound and ten ticks from 0 also give just one.
  GameSession().tick = 9;
  TickEnvironmentSounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].rfind("Effects\\Environment\\", 0), 0u);
  FreeHexMap(CurrentMap);
  t = TEnvSounds{};
}

TEST(SoundDatabase, RecordsAndSpeechLengths) {
  std::vector<uint8_t> bytes;
  AppendSoundDbRecord(bytes, "Dialogs\\Am\\01\\01_hello.wav", 2000);
  std::vector<uint8_t> one = bytes;
  one.push_back(7);  // 157 bytes: one record, the rest ignored
  EXPECT_EQ(ParseSoundDatabase(one).size(), 1u);
  AppendSoundDbRecord(bytes, "effects\\x.wav", 0);
  // The 100 extra bytes are less than a record of 156, so they are dropped like the single byte
  // above.
  bytes.resize(bytes.size() + 100);
  const auto db = ParseSoundDatabase(bytes);
  ASSERT_EQ(db.size(), 2u);
  // Keys are stored in capitals, which makes the look-up independent of how a script spells a
  // name.
  EXPECT_EQ(db.at("DIALOGS\\AM\\01\\01_HELLO.WAV"), 2000u);
  EXPECT_TRUE(ParseSoundDatabase({}).empty());
  // A speech lasts as the database says (2 s = 70 ticks) whatever sound files a machine has; a
  // line it does not know lasts by its subtitle.
  SetSoundDatabase(db);
  // The folder "Dialogs\\" and the ending ".wav" are added to the name before it is looked up.
  EXPECT_EQ(SpeechTicksOfFile("Am\\01\\01_hello", u"whatever"), 70);
  // Speech time does not grow in step with the text alone: four characters still give 72 ticks, a
  // little over 2 seconds.
  EXPECT_EQ(SpeechTicksOfFile("Am\\01\\01_other", u"1234"), 72);
  // A length of 0 means a known sound without a duration; -1 means that the database has no such
  // sound.
  EXPECT_EQ(SoundDurationMs("EFFECTS\\X.WAV"), 0);
  EXPECT_EQ(SoundDurationMs("nothing"), -1);
  // The database is a global, so an empty one is put back for the tests that follow.
  SetSoundDatabase({});
}

TEST_F(MediaFixture, AMissingSoundIsListedOnceAndSkipped) {
  // No archives: every look-up misses.
  EXPECT_FALSE(OpenSoundForMixing("Effects\\gone.wav", false));
  // The same name in capitals is the same sound, so it adds no entry; the list keeps the first
  // spelling and the order of the first misses.
  EXPECT_FALSE(OpenSoundForMixing("EFFECTS\\GONE.WAV", false));
  EXPECT_FALSE(OpenSoundForMixing("Effects\\other.wav", false));
  EXPECT_EQ(MissingSounds(), (std::vector<std::string>{"Effects\\gone.wav", "Effects\\other.wav"}));
  // The fixture's table is replaced by the real opener, so the mixing pass itself meets the
  // missing file.
  SoundSystem().opener = OpenSoundForMixing;
  const int32_t h = SoundSystem().PlaySound("Effects\\gone.wav", false, 0, false);
  SoundSystem().RunPass();
  // The pass drops a sound it cannot open, so a caller waiting for the handle is not held up.
  EXPECT_FALSE(SoundSystem().IsPlaying(h));
  EXPECT_EQ(MissingSounds().size(), 2u);
}

}  // namespace
}  // namespace zk
