// The built-in families that reach deep into the world: the campaign's people and values, task
// lists and unit information, bases and cargo, sight and fog, technologies and production, the
// environment, large explosions and mines, and the last built-ins of the table; the screens and
// services above the script that they need, and the operations tests and tools call directly.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// What these built-ins need of the interface, the sound and video and the multiplayer session;
// the headless answers stand where a hook is empty.
struct TWorldBuiltinHooks {
  // The people-selection screen, shown under the script's question number: entries (identifier,
  // group 2..5, changeable, change class), the class limits (class 1..21: marked, least, most).
  // The player's choice, the identifiers of group 3 when it closes, comes back as the selection
  // answer order (`WriteSelectionAnswer`), so every machine and every replay gets it in the same
  // tick. Without the screen the game answers with group 3 as given.
  struct TTeamEntry {
    int32_t id = 0, group = 0;
    bool changeable = false, changeClass = false;
  };
  struct TClassLimit {
    bool marked = false;
    int32_t least = 0, most = 1000;
  };
  void (*showTeamSelection)(int32_t question, const std::string& title, int32_t least, int32_t most,
                            const std::vector<TTeamEntry>& entries, const TClassLimit (&classes)[22]) = nullptr;
  // The skills screen, shown under the question number: its answer order carries, for each
  // person in order, the skill 1..4 the player gave the points to. Without the screen the game
  // answers with skill 1 for everyone.
  void (*showSkillsUp)(int32_t question, const std::string& text, const std::vector<int32_t>& people,
                       int32_t points) = nullptr;
  // The player's selection of units, and a leader picked among the selected.
  void (*setUnitSelected)(int32_t id, bool on) = nullptr;
  void (*pickSelectionLeader)() = nullptr;
  // The game screen is drawn again in full (interface mark) and the info panel refreshed.
  void (*markInterfaceRefresh)() = nullptr;
  // The local player's side changed the group it sees with: deselect everything.
  void (*deselectAllUnits)() = nullptr;
  // A bunker or turret got another weapon: its sprite set and turret palette are made ready.
  void (*turretWeaponChanged)(int32_t id) = nullptr;
  // A small video in the minimap: the file exists and plays (looping or not; `flag` is the game
  // screen's minimap-video flag while it plays); it stops; it still plays.
  bool (*playMiniMapVideo)(const std::string& path, bool loop, bool flag) = nullptr;
  void (*stopMiniMapVideo)() = nullptr;
  bool (*miniMapVideoActive)() = nullptr;
  // A message to the players of own and allied sides; whether player i is a computer player
  // and whether this machine hosts the game.
  void (*sendTeamMessage)(const std::string& text) = nullptr;
  bool (*playerIsComputer)(int32_t index) = nullptr;
  bool (*isHost)() = nullptr;
};
TWorldBuiltinHooks& WorldBuiltinHooks();
THookSlots WorldBuiltinHookSlots();

// Registration of each family.
void RegisterCampaignBuiltins();   // 23..43, 527
void RegisterTaskInfoBuiltins();   // the events, task lists, unit information and teleports
void RegisterCargoBuiltins();      // 274..291, 435, 440..442, 466
void RegisterSightBuiltins();      // sight, fog, distances and map queries
void RegisterTechBuiltins();       // technologies, research, production and artifacts
void RegisterBlastBuiltins();      // environment, large explosions and mines
void RegisterLastBuiltins();       // 515..540 but 520, 527 and 537; 372
// All of the above.
void RegisterWorldBuiltins();

// The large explosion: marks every existing unit, then hits band by band.
void MarkUnitsForBlast();
void BlastBand(int32_t x, int32_t y, int32_t band);
void BlastUnitsInBand(int32_t x, int32_t y, int32_t band);
void BlastTerrainBand(int32_t x, int32_t y, int32_t band);
// The band of a hex offset: 1 for the first three hex steps, 2 for the next three, ...
int32_t BlastBandOf(int32_t dx, int32_t dy);

// The experience points of RewardPeople for a campaign mission 1..20 and a count of medals.
int32_t RewardPoints(int32_t mission, int32_t medals);

// A people selection (CharacterSelection) or skills screen (RewardPeople) that waits for its
// answer, as a saved game keeps it: the thread waiting under the question number gets it back
// and its screen is shown again.
struct TOpenPeopleChoice {
  int32_t question = 0;
  int32_t kind = 0;  // kPeopleSelection or kSkillsChoice
  // The people selection: the screen's title, its least and most, the people with their groups
  // and the class limits.
  std::string title;
  int32_t least = 0, most = 0;
  std::vector<TWorldBuiltinHooks::TTeamEntry> entries;
  TWorldBuiltinHooks::TClassLimit classes[22];
  // The skills screen: the people rewarded and the points each gets.
  std::vector<int32_t> people;
  int32_t points = 0;
};
inline constexpr int32_t kPeopleSelection = 1, kSkillsChoice = 2;
std::vector<TOpenPeopleChoice> OpenPeopleChoices();
// False when no living thread waits for that question.
bool RestorePeopleChoice(const TOpenPeopleChoice& choice);
// The orders of an open people selection: people given another class (only people the screen
// lets change class, only to a class it offers), and the player leaving the mission (end code -4).
void ChangeSelectionClass(int32_t question, int32_t cls, const int32_t* ids, int32_t count);
void CancelSelection(int32_t question);

// The people killed per side 0..8 (GetHumansKilled); the world's death of a person counts here.
extern int32_t HumansKilled[9];
void CountHumanKilled(int32_t side);

}  // namespace zk
