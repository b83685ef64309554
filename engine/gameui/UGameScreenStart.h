// The one entry through which a game starts: the kinds of start and the routines of the session
// behind them, the steps around them (the multiplayer flag, the game screen's look).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk {

enum EGameStartKind : uint8_t {
  kStartMission = 0,      // name: the mission
  kStartMultiplayer = 1,  // no name
  kStartCampaign = 2,     // name: the campaign save
  kStartSavedGame = 3,    // name: the save
  kStartRestart = 4,      // the current mission again
  kStartTempSave = 5,     // back to the temporary save "___tmp"
};

// The session's start routines (the game's own unless a test replaces them) and the player's
// nation for the look (empty: American).
struct TGameStartRoutines {
  std::function<void(const std::string&)> startMission, loadSavedGame;
  std::function<void()> startMultiplayer, restartMission, resumeTempSave, closeGame;
  std::function<void(const std::string&, int32_t answer)> startCampaign;
  std::function<int32_t()> playerNation;
};
TGameStartRoutines& GameStartRoutines();

// The look the last start chose (0 before the first start).
extern int32_t GameScreenCurrentLook;

// What the loading screen of a start shows: the picture under "LoadImgs\<width>\" (empty: the
// default), the mission's name, coordinates and briefing, and the look it wears (0: the current).
struct TLoadingChoice {
  std::string picture;
  std::u16string name, coordinates, briefing;
  int32_t look = 0;
};
struct tcampsave;
// The key's lines one, three and five of "Campaigns\Headers.wri" (the language's variant): the
// name, the briefing and the coordinates; a key not found gives three empty texts.
void ReadCampaignHeader(const std::string& key, TLoadingChoice& choice);
// A campaign mission's loading screen: the mission after the save's node for the outcome ("01"
// without a save), "_cont" appended for a continued one.
TLoadingChoice CampaignLoading(const tcampsave* save, int32_t outcome, bool continued);
// A saved game's loading screen from its description.
TLoadingChoice SavedGameLoading(const std::string& name);
TLoadingChoice LoadingChoiceFor(int32_t kind, const std::string& name, int32_t answer);

// Starts a game of a kind; `answer` is the campaign's sequence answer (kind 2). Any other kind does
// nothing and gives false.
bool GameScreenStartGame(int32_t kind, const std::string& name, int32_t answer = 1);
// Closes the running game, then starts as GameScreenStartGame.
bool GameScreenRestartGame(int32_t kind, const std::string& name);

}  // namespace zk
