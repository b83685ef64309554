// The end of a mission: the result a script stored, the defeat question, the campaign progress of
// a victory, and the screen that follows.
#pragma once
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
};
TMissionEndHooks& MissionEndHooks();

// 0 while the mission goes on, else the mission end code.
int32_t CheckMissionEnd();
// Acts on the session's mission end code.
void ShowMissionEnd();

}  // namespace zk
