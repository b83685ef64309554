// The multiplayer lobby without its drawing: what the lobby screen does at each tick with the
// session (server messages into the chat, the game list, the map description when the game's
// map changes, the player panel's start check, the start), its commands and the change handlers
// of its boxes, each of which becomes a lobby command to the host, hosting and joining, and the
// wrapping of chat lines. The lobby form binds it to its controls; the network harness and the
// tests drive it alone.
#pragma once
#include "engine/multiplayer/MMultiDesc.h"
#include "engine/multiplayer/MSession.h"
#include "engine/multiplayer/MStartCheck.h"
#include "engine/multiplayer/SClanbase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk::mp {

// A typed address (Enter IP) or a command-line join address to join instead of a listed game.
// A join that used it clears it again.
extern bool JoinAddressGiven;
extern TSockAddr JoinAddressValue;
// The program was started to join a game: it ends when that game's session ends.
extern bool QuitWhenSessionEnds;
// The password of the game to host or join (at most 20 characters; empty: none).
extern std::string GamePassword;

// The sides and teams the game starts with: the last successful start check of the lobby.
struct TMultiDef {
  std::array<TMultiSideInfo, 9> sides;
  std::array<TMultiTeamInfo, 9> teams;
  int32_t mySide = -1;
  std::string mapName;
  int32_t gameType = 0;
  std::array<int32_t, 30> options{};
  std::array<std::u16string, 9> teamNames;  // of the map's team definitions, by lobby team
};
extern TMultiDef LobbyMultiDef;
// The players of the game record with the side of their side's colour, and the multiplayer tables
// (sides' teams, nations, positions, the local player) the mission's script reads; the session's
// map name and seed for the start of the mission.
void ApplyMultiDefToGame(const TMultiGameInfo& info, const TMultiDef& def);
// The line-up of a game for the ladder's reports: the players of the record, the sides of the
// definition with their positions, the map and an official mod.
TLadderGame LadderLineUp(const TMultiGameInfo& info, const TMultiDef& def);
// The ladder game in play (set by ApplyMultiDefToGame when the record is a ladder game), whose
// end goes to the ladder service.
extern std::optional<TLadderGame> LadderGameInPlay;
// The lines of the definition for the multiplayer log ("MultiDef.Colors[" ...).
std::vector<std::string> MultiDefLogLines(const TMultiDef& def);
// The session's start of a multiplayer mission: the definition written to the multiplayer log,
// the local player's side from the lobby.
void InstallLobbySessionHooks();

// An installed mod as the game list shows it.
struct TModEntry {
  std::string key, version, displayName;
};
// The mods of the program folder's "mods" folder ("<key>.ini", section "Main": "Mod_Ver",
// "Mod", "Multi_Name").
std::vector<TModEntry> LoadModList(const std::string& modsFolder);
// The ini file of the mod a host runs ("<modsFolder>\<name>.ini"); empty when the name the host
// gave is not a plain name or no such mod is installed.
std::string HostModIni(const std::string& modsFolder, const std::string& hostMod);
std::string ModLabel(const std::vector<TModEntry>& mods, const std::string& name, const std::string& version);
int32_t ModColour(const std::vector<TModEntry>& mods, const std::string& name, const std::string& version);

// One row of the game list.
struct TGameRow {
  std::string text;
  int32_t colour = 0;
  TGameServerInfo server;
};
// The rows of the local games and then the internet games; the own game is left out.
std::vector<TGameRow> BuildGameRows(const std::vector<TGameServerInfo>& lan, const std::vector<TGameServerInfo>& internet,
                                    int64_t ownGameId, const std::vector<TModEntry>& mods);

// A chat line split into messages that fit `width` pixels: breaks after blanks, continuation
// lines start with "#", the width of the name prefix ("[name] ") in pixels and a blank.
std::vector<std::string> WrapChatLine(const std::string& line, int32_t width,
                                      const std::function<int32_t(const std::string&)>& measure);

// A text in lines that fit `width` (breaks after blanks, a word wider than a line where it is; a
// line feed starts a new line, carriage returns are dropped).
std::vector<std::u16string> WrapTextLines(const std::u16string& text, int32_t width,
                                          const std::function<int32_t(const std::u16string&)>& measure);

// The in-game chat: a text longer than 90 characters is cut at its last blank within 90 characters
// into pieces, the first with "..." appended; the rest goes last.
std::vector<std::string> TeamChatPieces(const std::string& text);
// The players an in-game chat line reaches: a spectator's reaches every player; a playing
// player's the players of its own side and of the sides it sends to (their "message to" flag),
// and every spectator; a player who is neither present nor a spectator reaches nobody.
std::vector<int32_t> TeamChatRecipients(const TMultiGameInfo& info, const TMultiDef& def);
// Sends the text (trimmed; nothing when empty) as "[" + name + "]  " + text to the recipients,
// in pieces when it is long.
void SendTeamChatWrapped(TMultiSession& session, const TMultiDef& def, const std::string& text);

// The player names of a game's names text: each name ends with a carriage return; an empty name
// or a missing last carriage return ends the list.
std::vector<std::string> SplitNamesText(const std::string& text);

// The name field's text as a player name: ";", carriage returns and line feeds taken out; an empty
// name becomes the profile name.
std::string CleanPlayerName(const std::string& name, const std::string& profileName);

// What the waiting form shows in a mode (1 the lobby waits for the host, 2 the players choose
// their team members, 3 the game loads, 4 players of the running game are not heard): its reason
// text, the players it waits for (the host's with " (server)") and whether its left button (drop
// them) is enabled. It reads a copy of the game record, taken under the session's lock.
struct TWaitRows {
  int32_t reasonText = 0;
  std::vector<std::string> names;
  bool leftEnabled = false;
};
TWaitRows WaitFormRows(const TMultiGameInfo& info, int32_t mode, int32_t hostIndex);

// The game's files as the lobby reads them (the archives in the game; anything in tests).
struct TLobbyFiles {
  // The map folders of "missions\_multiplayer" (a name beginning with "^" is left out by the lobby).
  std::function<std::vector<std::string>(bool ladder)> mapFolders;
  // The files of a folder matching a mask, in listing order.
  std::function<std::vector<std::string>(const std::string& folder, const std::string& mask)> listFiles;
  std::function<bool(const std::string& name, std::string& bytes)> readFile;
};
TLobbyFiles GameLobbyFiles();

// What the lobby asks of the screens and services around it; an empty slot does nothing.
struct TLobbyHooks {
  std::function<void(const std::u16string&)> showDialog;
  std::function<void()> startGame;    // the host entered the loading phase
  std::function<void()> closed;       // the session ended: back to the entry screen
  std::function<void()> quitProgram;
  // The master server's list: add (remove false) or remove the own game, with "launched".
  std::function<void(bool remove, const std::string& launched)> announce;
  std::function<std::vector<TGameServerInfo>()> internetGames;
  std::function<void()> refreshInternetGames;
  // A join refused for the host's mod, which is installed here: the program switches to it and
  // joins anew (true when it did).
  std::function<bool(const std::string& modIni)> switchMod;
  std::string modsFolder;
  // The ladder service (empty: the ladder client's own requests): the login of a user and the
  // report of a ladder game's start, each answering "OK" or what went wrong.
  std::function<std::string(const std::string& user, const std::string& password, std::string& sessionId,
                            int32_t& userId)>
      ladderLogin;
  std::function<std::string(const TLadderGame& game)> ladderStart;
  // A set-up error of the lobby (no maps, a missing or damaged map description) with the file
  // or map it concerns (the dedicated server's log).
  std::function<void(const std::u16string& text, const std::string& file)> setupError;
  // Shows `text` until the join has ended (the session no longer joining) and answers true, or
  // false when the player cancelled; empty: the join is waited for without a word.
  std::function<bool(const std::u16string& text)> waitForJoin;
};

// The attempts of a join: 150 for an address typed in or given on the command line, else 20 (a
// game picked from a list).
constexpr int32_t kTypedAddressJoinAttempts = 150, kListedGameJoinAttempts = 20;
// "Connecting to: " and the address, everything after its last "." hidden ("***").
std::u16string ConnectingText(const TSockAddr& address);

constexpr int32_t kMaxChatLines = 3000;

class TLobby {
 public:
  TLobby(TMultiSession& session, TLobbyFiles files, TLobbyHooks hooks = {});

  // ---- hosting and joining ----
  // Starts the host and joins it; then the map (the first map and its first game type when the
  // record names none) and several players per side. False with the session's error when it fails.
  bool HostGame();
  // Joins the typed address when one is given (and clears it), else the game's address.
  bool JoinServer(const TSockAddr& address);
  // The Create command of the entry screen: hosting first, the game announced only once it runs.
  bool CreateGame(const std::string& playerName);

  // ---- the screen's life ----
  void Show(const std::string& playerName);
  void Tick(uint64_t nowMs);
  void Command(int32_t command);
  void ResetChat();

  // ---- the boxes' change handlers ----
  void SendTeamSlot(int32_t team, int32_t slot, bool join);
  void ColourChanged(int32_t row);      // 0 random, 1..8
  void NationChanged(int32_t object);   // 1..3, 4 the spectator entry
  void PositionChanged(int32_t object); // 0 random, 1..8
  void LockChanged(bool checked);       // host
  void ReadyChanged(bool checked);      // client
  void SideClosedChanged(bool checked);
  void TeamLocationChanged(int32_t team, int32_t row);
  void OptionChanged(int32_t index, int32_t row);  // an option box of the options tab
  void SettingChanged(int32_t index, bool checked);  // options 27, 28, 29
  void MapChanged(const std::string& folder);
  void GameTypeChanged(const std::string& folder, const std::string& gameType);
  void NameEntered(const std::string& name);
  // "[" + name + "] " + text, wrapped to the chat's width.
  void ChatEntered(const std::string& name, const std::string& text, int32_t width,
                   const std::function<int32_t(const std::string&)>& measure);

  // ---- the ladder ----
  // The ladder tab was made: not logged in, and the host hears so (lobby command 15).
  void ResetLadderLogin();
  // The host's choice of a normal (row 0) or a ladder game (row 1): the host hears it, the map
  // list is the ladder's or the normal one and starts at its first map; a ladder game has no
  // computer players. A client's choice changes nothing here.
  void LadderTypeChanged(int32_t row);
  // Logs the user into the ladder: on "OK" the host hears the session and the user number and
  // the chat the player's ladder figures. Answers the service's result.
  std::string LadderLogin(const std::string& user, const std::string& password, const std::string& playerName);
  const std::string& LadderSession() const { return ladderSession_; }
  // The short code of the players' public values, for the players to compare (empty until this
  // player holds every other player's).
  std::string ValuesCode() const { return session_.ValuesCode(); }
  // In a ladder game: whether another player plays over IPX; whether some player has not logged
  // in (the chat names each of them).
  bool HasIpxPlayer() const;
  bool CheckLadderLogins();
  int32_t kickSelection = -1;    // the PlayerId of the kick list's selected row, -1 none
  int32_t gameSelection = -1;    // the selected row of the servers tab

  // ---- what the screen shows ----
  const TMultiMapDesc& Desc() const { return desc_; }
  const TStartCheck& Check() const { return check_; }
  bool StartBlocked() const { return startBlocked_; }
  const std::u16string& StartBlockReason() const { return startBlockReason_; }
  const std::vector<std::u16string>& ChatLines() const { return chat_; }
  const std::vector<std::string>& MapFolders() const { return mapFolders_; }
  const std::vector<std::string>& GameTypes() const { return gameTypes_; }
  const std::vector<TGameRow>& GameRows() const { return gameRows_; }
  const std::string& LoadedMap() const { return loadedMap_; }
  const TMultiGameInfo& Info() const { return info_; }
  bool WaitingForHost() const { return waitingForHost_; }
  // The host's team-choice phase: the waiting form's mode 2.
  bool WaitingForTeams() const { return waitingForTeams_; }
  bool Started() const { return started_; }
  // Raised each time the lobby read the session's players and settings anew.
  int32_t RefreshCount() const { return refreshCount_; }
  std::vector<TModEntry> mods;

  // The game types of a map folder (an empty list is the lobby error "Multiplayer: Missing map WRI !").
  std::vector<std::string> ListGameTypes(const std::string& folder) const;
  void LoadMapList();

 private:
  bool Ladder() const { return info_.ladderGame != 0; }
  void StartLadderGame();
  void AddChat(const std::u16string& line);
  void LobbyError(const std::u16string& text, const std::string& file = {});
  void LoadMapDescription();
  void ApplySettings();
  bool RebuildPlayers();
  void SetStartBlock(const std::u16string& reason);
  void PollMessages();
  void RebuildGameList();
  void Refresh();
  void StartGame();

  TMultiSession& session_;
  TLobbyFiles files_;
  TLobbyHooks hooks_;
  TMultiMapDesc desc_;
  std::u16string descError_;
  TStartCheck check_;
  TMultiGameInfo info_;
  std::vector<std::u16string> chat_;
  std::vector<std::string> mapFolders_, gameTypes_;
  std::vector<TGameRow> gameRows_;
  std::string loadedMap_;
  bool shown_ = false, started_ = false, waitingForHost_ = false, waitingForTeams_ = false, startBlocked_ = false;
  std::u16string startBlockReason_;
  int32_t seenPlayers_ = 0, seenSettings_ = 0, seenInfoChanges_ = -1, refreshCount_ = 0;
  int32_t seenMessages_ = 0;
  uint64_t lastDiscovery_ = 0, lastListRebuild_ = 0, lastMasterPoll_ = 0, lastChatPoll_ = 0;
  uint8_t loadedLadder_ = 0;
  std::string ladderSession_ = "NOID";
  int32_t ladderUser_ = 0;
};

}  // namespace zk::mp
