/*
 * Turns the result a script stored into a mission end code, and later acts on that code.
 * CheckMissionEnd reads the missionResult hook, asks the defeat question or records the victory,
 * and returns the code. ShowMissionEnd takes its code from the session's missionEndCode instead of
 * a parameter, so the code has to be stored there between the two calls. Screens and script values
 * are reached through two hook tables, and an unset hook has a fallback or is skipped.
 */
#include "engine/session/UMissionEnd.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/PLang.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace zk {

// The table is built at the first call, so a module can fill its hooks from a static initialiser
// whatever the order of initialisation.
TMissionEndHooks& MissionEndHooks() {
  static TMissionEndHooks hooks;
  return hooks;
}

THookSlots MissionEndHookSlots() {
  const auto& h = MissionEndHooks();
  return {{"showQueryDialog", HookSet(h.showQueryDialog)},       {"showDebrief", HookSet(h.showDebrief)},
          {"hideGameScreen", HookSet(h.hideGameScreen)},         {"gameScreenCommand", HookSet(h.gameScreenCommand)},
          {"openCampaignNode", HookSet(h.openCampaignNode)},     {"setCampaignRejected", HookSet(h.setCampaignRejected)},
          {"setDemoWon", HookSet(h.setDemoWon)},                 {"callReturnProcedure", HookSet(h.callReturnProcedure)}};
}

TMissionResultHooks& MissionResultHooks() {
  static TMissionResultHooks hooks;
  return hooks;
}

THookSlots MissionResultHookSlots() {
  const auto& h = MissionResultHooks();
  return {{"missionResult", HookSet(h.missionResult)},
          {"gainedMedals", HookSet(h.gainedMedals)},
          {"difficulty", HookSet(h.difficulty)}};
}

namespace mission_end {

// The defeat question: its answer as -1 restart, -2 quick restart, -3 load, -4 quit.
int32_t AskAfterDefeat(const std::string& reason) {
  const TGameSessionState& s = GameSession();
  const TUnicodeStringList& texts = s.missionTexts;
  // The text stands on the line after its key line "| reason". A reason without a key line gives
  // index 0 and so shows the first line; a key on the last line gives an empty text.
  const int index = texts.IndexOfText(u"| " + AnsiToWide(reason)) + 1;
  std::u16string text = index < texts.Count() ? texts.GetString(index) : std::u16string();
  const bool quick = s.quickRestartSave;
  std::vector<std::u16string> choices{GetText(596)};
  if (quick) choices.push_back(GetText(595));
  choices.push_back(GetText(590));
  choices.push_back(GetText(592));
  if (!text.empty() && text.back() != u'.') text += u'.';
  text += u' ';
  text += GetText(605);
  const auto& ask = MissionEndHooks().showQueryDialog;
  // Without a dialog the player cannot answer: the mission is left.
  int32_t r = ask ? ask(text, choices) : static_cast<int32_t>(choices.size()) - 1;
  // An answer outside the buttons goes to the nearest one: below 0 is restart, too high is quit.
  r = std::clamp(r, 0, static_cast<int32_t>(choices.size()) - 1);
  // With a quick restart save, buttons 0 to 3 give -1 to -4. Without it there are three buttons,
  // and the codes after restart move down by one: load is button 1, gives -2 and becomes -3; quit
  // is button 2, gives -3 and becomes -4.
  int32_t code = -(r + 1);
  if (!quick && code < -1) code -= 1;
  return code;
}

void RecordCampaignVictory() {
  TGameSessionState& s = GameSession();
  const auto& result = MissionResultHooks();
  const int32_t difficulty = result.difficulty ? result.difficulty() : 1;
  const int32_t medals = std::clamp(result.gainedMedals ? result.gainedMedals() : 0, 0, 3);
  tcampsave* node = AddCampaignTreeNode(s.currentCampaignSave, s.campaignMissionNumber, difficulty, 0,
                                        !s.loadedPlayerSave, medals);
  const std::string folder = CampaignSavesFolder();
  if (!fs::ForceDirs(folder)) throw EInOutError("Cannot create folder " + folder);
  SaveCampaignState(folder + node->name + ".txt", 0, true);
  // The session moves on to the new node after its state file is written, so an exception from the
  // folder or the save leaves the old node current.
  s.currentCampaignSave = node;
  s.currentCampaignSaveName = node->name;
  if (s.nextMissionChosen) {
    const int32_t choice = s.nextMissionChoice;
    node->nextOverride = CampaignNextMission(CampaignRecord(), node->mission, choice);
    WriteCampaignSnm(folder + node->name + ".snm", node->nextOverride);
    // The choice is used up here; left set, it would also steer the next victory.
    s.nextMissionChosen = false;
    s.nextMissionChoice = 0;
  } else {
    // A node of this title may have been won before with a choice: its file is not this node's.
    fs::RemoveFile(folder + node->name + ".snm");
  }
}

// Hides the game screen, runs the flag setter (when given), closes the session and returns.
void LeaveGame(const std::function<void()>& setFlag = nullptr) {
  // The return procedure runs last, when the screen is hidden and the session closed.
  if (MissionEndHooks().hideGameScreen) MissionEndHooks().hideGameScreen();
  if (setFlag) setFlag();
  CloseGameSession();
  if (MissionEndHooks().callReturnProcedure) MissionEndHooks().callReturnProcedure();
}

void SendGameScreenCommand(int32_t command) {
  if (MissionEndHooks().gameScreenCommand) MissionEndHooks().gameScreenCommand(command);
}

}  // namespace mission_end

void ChooseNextMission(int32_t i) {
  GameSession().nextMissionChosen = true;
  GameSession().nextMissionChoice = i + 1;
}

// A non-zero answer has already had its effects. Calling again while the script still holds the
// same result would ask the question or record the victory a second time.
int32_t CheckMissionEnd() {
  int32_t code = 0;
  std::string reason;
  const auto& read = MissionResultHooks().missionResult;
  if (!read || !read(code, reason)) return 0;
  if (code == -1) return mission_end::AskAfterDefeat(reason);
  // Other codes pass through unchanged, so a script can give 2 or 3 directly, and a stored 0 means
  // the mission goes on.
  if (code != 1) return code;
  TGameSessionState& s = GameSession();
  if (s.currentCampaignSave)
    mission_end::RecordCampaignVictory();
  else if (!s.stateOutputFile.empty())
    SaveCampaignState(s.stateOutputFile, 0, false);
  const int32_t debrief = MissionEndHooks().showDebrief ? MissionEndHooks().showDebrief() : 0;
  if (debrief == 700) return -4;
  if (debrief == 701 || debrief == 702) return 4;
  return 1;
}

void ShowMissionEnd() {
  TGameSessionState& s = GameSession();
  const auto& h = MissionEndHooks();
  switch (s.missionEndCode) {
    case 1:
      if (h.hideGameScreen) h.hideGameScreen();
      break;
    case 2: mission_end::LeaveGame(h.setCampaignRejected); break;
    case 3: mission_end::LeaveGame(h.setDemoWon); break;
    case 4: {
      // Continuing needs a campaign save to open; without one the game is left as by "leave".
      tcampsave* node = s.currentCampaignSave;
      if (!node) {
        mission_end::LeaveGame();
        break;
      }
      // The node was copied to a local before this, so opening it does not depend on what closing
      // does to the session's fields.
      CloseGameSession();
      if (h.openCampaignNode) h.openCampaignNode(node);
      mission_end::SendGameScreenCommand(701);
      break;
    }
    case -1: mission_end::SendGameScreenCommand(596); break;
    case -2: mission_end::SendGameScreenCommand(595); break;
    case -3: mission_end::SendGameScreenCommand(590); break;
    case -4: mission_end::LeaveGame(); break;
    default: break;
  }
}

}  // namespace zk
