// The end of a mission: the result a script stored, the defeat question, the campaign progress of
// a victory, and the screen that follows.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

struct tcampsave;

// The screens a mission end opens; the interface fills them, the headless runner answers them.
struct TMissionEndHooks {
  // The question dialog without cancelling: the 0-based index of the chosen button.
  std::function<int32_t(const std::u16string& text, const std::vector<std::u16string>& choices)> showQueryDialog;
  // The debriefing: 700 leave, 701 or 702 continue, anything else stays.
  std::function<int32_t()> showDebrief;
  std::function<void()> hideGameScreen;
  std::function<void(int32_t command)> gameScreenCommand;  // 596, 595, 590, 701
  std::function<void(tcampsave* node)> openCampaignNode;
  std::function<void()> setCampaignRejected;
  std::function<void()> setDemoWon;
  // The return procedure of the screen that started the game.
  std::function<void()> callReturnProcedure;
};
TMissionEndHooks& MissionEndHooks();
THookSlots MissionEndHookSlots();

// What the mission end reads of the script's game variables; the script's module fills it.
struct TMissionResultHooks {
  // mission_result when it is a list of at least one element: its code and its reason text.
  std::function<bool(int32_t& code, std::string& reason)> missionResult;
  // gained_medals: its element count, or the integer it holds.
  std::function<int32_t()> gainedMedals;
  std::function<int32_t()> difficulty;
};
TMissionResultHooks& MissionResultHooks();
THookSlots MissionResultHookSlots();

// The next-mission choice of the script built-in SetNextMission(i): consumed by the next won
// campaign mission, whose node then continues with entry i + 1 of its mission's next missions.
void ChooseNextMission(int32_t i);

// 0 while the mission goes on, else the mission end code.
int32_t CheckMissionEnd();
// Acts on the session's mission end code.
void ShowMissionEnd();

}  // namespace zk
