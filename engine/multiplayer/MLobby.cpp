/*
 * Drives the multiplayer lobby on top of a session, and holds the helpers it leans on for mods,
 * the game list, chat wrapping, names and the hand-over to the game. Player actions do not change
 * the lobby's own state directly: they go out as numbered lobby commands through the session, and
 * the tick later sees the session's counters move and fetches a new copy of the game info. That
 * copy leads to the map description, then to the start check, and a check that is not blocked
 * fills the shared LobbyMultiDef. The log hooks and the ladder line-up read the sides from there.
 * Map files, dialogs, announcements and the game start itself are reached through hooks, many of
 * which are tested for presence before the call.
 */
#include "engine/multiplayer/MLobby.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "platform/inifile/IniFile.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace zk::mp {

// A one-shot override for the next JoinServer call: while the flag is set, the address here is
// used instead of the one passed in, and the call clears the flag. JoinServer sets both again
// itself when it switches mods.
bool JoinAddressGiven = false;
TSockAddr JoinAddressValue;
// Read by TLobby::Tick: once the session is no longer connected while the lobby is shown, the flag
// is cleared and the quit hook runs instead of the usual closing of the lobby.
bool QuitWhenSessionEnds = false;
std::string GamePassword;
// Written by RebuildPlayers only when the start check is not blocked. While a check is blocked it
// keeps the last unblocked state, so it may differ from the players now on the screen.
TMultiDef LobbyMultiDef;

namespace {

// The cast to unsigned char is needed: tolower on a negative char value is undefined, and names
// can hold bytes above 127.
std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A language text whose placeholders do not fit the arguments makes FormatText throw. The bare
// text is then returned, so the message is still shown, only without its arguments filled in.
std::u16string Text(int32_t n, const std::vector<FormatArg>& args = {}) {
  try {
    return FormatText(n, args);
  } catch (const std::exception&) {
    return GetText(n);
  }
}

const char* const kMissingMap = "Multiplayer: Missing map WRI !";

}  // namespace

// ---- the game's definition ---------------------------------------------------------------------

std::optional<TLadderGame> LadderGameInPlay;

// Players are added in the order of their session index, so the indexes stored in each side's
// player list point straight into g.players. Sides are numbered from 1 to 8 and slot 0 is left
// untouched. A player without a ladder id gets "NOID", the same mark the lobby uses for one who
// has not logged in.
TLadderGame LadderLineUp(const TMultiGameInfo& info, const TMultiDef& def) {
  TLadderGame g;
  for (int32_t i = 0; i < std::clamp(info.playerCount, 0, kMaxPlayers); ++i) {
    const TMultiPlayerInfo& x = info.players[static_cast<size_t>(i)];
    TLadderPlayer p;
    p.name = x.name;
    p.computer = x.computer != 0;
    p.spectator = x.spectator != 0;
    p.nation = x.nation;
    p.team = x.team;
    p.address = x.peerAddress;
    p.ladderId = x.ladderId.empty() ? std::string("NOID") : x.ladderId;
    p.ladderUserId = static_cast<uint32_t>(x.ladderUserId);
    g.players.push_back(p);
  }
  g.myIndex = info.myIndex;
  g.mapName = info.mapName;
  for (int32_t s = 1; s <= 8; ++s) {
    const TMultiSideInfo& side = def.sides[static_cast<size_t>(s)];
    TLadderSide& to = g.sides[static_cast<size_t>(s)];
    to.position = side.position;
    for (int32_t k = 0; k < std::min(side.playerCount, kMaxPlayers); ++k)
      if (side.playerIndex[static_cast<size_t>(k)] >= 0) to.players.push_back(side.playerIndex[static_cast<size_t>(k)]);
  }
  g.officialMod = ModActive && OfficialMod;
  g.modFolder = ModDir;
  g.modName = ModName;
  g.modVersion = ModVerNumber;
  return g;
}

// MultiPlayers and the table's playerNations grow together, one entry a player, so one index
// serves both; both must be emptied before the loop. A player found on no side keeps nation 0 and
// the default side and team.
void ApplyMultiDefToGame(const TMultiGameInfo& info, const TMultiDef& def) {
  LadderGameInPlay.reset();
  if (info.ladderGame) LadderGameInPlay = LadderLineUp(info, def);
  MultiPlayers.clear();
  ResetMultiplayerTables();
  MultiplayerTables.gameType = def.gameType;
  for (int32_t i = 0; i < std::clamp(info.playerCount, 0, kMaxPlayers); ++i) {
    zk::TMultiPlayerInfo p;
    p.name = info.players[static_cast<size_t>(i)].name;
    int32_t nation = 0;
    for (int32_t s = 1; s <= 8; ++s)
      for (int32_t k : def.sides[static_cast<size_t>(s)].playerIndex)
        if (k == i) {
          p.side = s;
          // A negative team is raised to 0 before the cast, as -1 would otherwise become 255 in
          // the unsigned byte. The side table further down takes the team as it is, negative
          // values included.
          p.team = static_cast<uint8_t>(std::max(0, def.sides[static_cast<size_t>(s)].team));
          nation = def.sides[static_cast<size_t>(s)].nation;
        }
    MultiPlayers.push_back(p);
    MultiplayerTables.playerNations.push_back(nation);
  }
  // An own index outside the player list is stored as -1, so later code needs to test for one
  // value only.
  MultiplayerTables.localPlayer = info.myIndex >= 0 && info.myIndex < info.playerCount ? info.myIndex : -1;
  for (int32_t s = 1; s <= 8; ++s) {
    const TMultiSideInfo& side = def.sides[static_cast<size_t>(s)];
    if (side.playerCount == 0) continue;
    MultiplayerTables.sideTeam[s] = side.team;
    MultiplayerTables.sideNation[s] = side.nation;
    MultiplayerTables.sidePosition[s] = side.position;
  }
  GameSession().multiplayerMap = def.mapName;
  GameSession().multiplayerSeed = static_cast<uint32_t>(static_cast<int32_t>(info.gameId));
  if (def.mySide >= 1) LocalPlayerSide = def.mySide;
}

// The 16-byte buffer is enough for any value: the longest 32-bit number has 11 characters, and
// with the two blanks and the closing zero that makes 14.
std::vector<std::string> MultiDefLogLines(const TMultiDef& def) {
  auto add = [](std::string& line, int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %3d ", v);
    line += buf;
  };
  std::vector<std::string> lines;
  for (int32_t s = 1; s <= 8; ++s) {
    const TMultiSideInfo& x = def.sides[static_cast<size_t>(s)];
    std::string line = "MultiDef.Colors[" + std::to_string(s) + "]";
    for (int32_t v : {x.nation, x.team, x.position, x.kind6, x.playerCount}) add(line, v);
    line += " Players: ";
    for (int32_t v : x.playerIndex) add(line, v);
    lines.push_back(line);
  }
  for (int32_t t = 1; t <= 8; ++t) {
    const TMultiTeamInfo& x = def.teams[static_cast<size_t>(t)];
    lines.push_back("SideCount: " + std::to_string(x.sideCount));
    std::string a, b;
    for (int32_t v : x.teamPositions) add(a, v);
    for (int32_t v : x.teamSides) add(b, v);
    lines.push_back(a);
    lines.push_back(b);
  }
  lines.push_back("END OF DumpMultiDef");
  lines.push_back("");
  std::string params = "MultiMap.MapParams";
  for (int32_t v : def.options) add(params, v);
  lines.push_back(params);
  return lines;
}

// The hooks read LobbyMultiDef when they are called, not when they are installed, so they may be
// installed before a lobby exists. A side below 1 means the player has none, and LocalPlayerSide
// then stays as it was.
void InstallLobbySessionHooks() {
  SessionHooks().dumpMultiDef = [] {
    for (const std::string& line : MultiDefLogLines(LobbyMultiDef)) LogWrite(LogMulti, line);
  };
  SessionHooks().takeLobbySide = [] {
    if (LobbyMultiDef.mySide >= 1) LocalPlayerSide = LobbyMultiDef.mySide;
  };
}

// ---- mods and the game list --------------------------------------------------------------------

std::vector<TModEntry> LoadModList(const std::string& modsFolder) {
  // An unreadable folder gives an empty list. The key is the file name in lower case without its
  // ending, which is what FindMod compares with. A name needs at least 5 characters, so a file
  // called just ".ini" gives no mod with an empty key.
  std::vector<TModEntry> mods;
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(modsFolder, items)) return mods;
  for (const fs::DirItem& item : items) {
    const std::string& name = item.name;
    if (item.info.isDir || name.size() < 5 || LowerAscii(name.substr(name.size() - 4)) != ".ini") continue;
    TModEntry m;
    m.key = LowerAscii(name.substr(0, name.size() - 4));
    const TIniFile ini(fs::AddBackslash(modsFolder) + name);
    m.version = ini.ReadString("Main", "Mod_Ver", "1.0");
    // The display name falls back in steps: Multi_Name, then Mod, then the file's key. Each step
    // is cut to 15 bytes.
    m.displayName = ini.ReadString("Main", "Mod", m.key).substr(0, 15);
    m.displayName = ini.ReadString("Main", "Multi_Name", m.displayName).substr(0, 15);
    mods.push_back(m);
  }
  return mods;
}

std::string HostModIni(const std::string& modsFolder, const std::string& hostMod) {
  // The name is tested before it becomes part of a path, since it comes from the host. An empty
  // result means either a name that is refused or a mod this machine does not have; the caller
  // cannot tell which.
  if (!IsPlainName(hostMod)) return {};
  const std::string path = fs::AddBackslash(modsFolder) + hostMod + ".ini";
  return fs::FileExists(path) ? path : std::string();
}

namespace {
const TModEntry* FindMod(const std::vector<TModEntry>& mods, const std::string& name) {
  const std::string key = LowerAscii(name);
  for (const TModEntry& m : mods)
    if (m.key == key) return &m;
  return nullptr;
}
}  // namespace

// The version shown is the one passed in, not that of the installed mod; only the name is looked
// up here. A mod that is not installed appears under its raw name, and a game without a mod gets
// no label at all.
std::string ModLabel(const std::vector<TModEntry>& mods, const std::string& name, const std::string& version) {
  if (name.empty()) return {};
  const TModEntry* m = FindMod(mods, name);
  return (m ? m->displayName : name) + " v" + version + " - ";
}

// Gives 0 for a game without a mod and for an installed mod of the same version, compared without
// regard to case. A missing mod and a differing version both give 0xFF0000, so the colour alone
// does not tell them apart.
int32_t ModColour(const std::vector<TModEntry>& mods, const std::string& name, const std::string& version) {
  if (name.empty()) return 0;
  const TModEntry* m = FindMod(mods, name);
  return m && LowerAscii(m->version) == LowerAscii(version) ? 0 : 0xFF0000;
}

std::vector<TGameRow> BuildGameRows(const std::vector<TGameServerInfo>& lan, const std::vector<TGameServerInfo>& internet,
                                    int64_t ownGameId, const std::vector<TModEntry>& mods) {
  // The rows of the local network come first, then those of the internet. The own game is left out
  // by comparing the low 32 bits of its id with the value in the listing, which is only 32 bits
  // wide.
  std::vector<TGameRow> rows;
  auto players = [](const TGameServerInfo& g) { return std::to_string(g.players) + "/" + std::to_string(g.maxPlayers); };
  for (const TGameServerInfo& g : lan) {
    if (g.gameValue == static_cast<int32_t>(ownGameId)) continue;
    TGameRow r;
    r.text = std::string(net::IsIpxAddress(g.address) ? "IPX/SPX" : "TCP/IP") + "   " + ModLabel(mods, g.modName, g.modVersion) +
             " " + g.hostName.substr(0, 16) + "  " + players(g);
    r.colour = ModColour(mods, g.modName, g.modVersion);
    r.server = g;
    rows.push_back(r);
  }
  for (const TGameServerInfo& g : internet) {
    if (g.gameValue == static_cast<int32_t>(ownGameId)) continue;
    TGameRow r;
    r.text = "Internet      " + ModLabel(mods, g.modName, g.modVersion) + " " + g.hostName.substr(0, 13) + "`s Game" +
             "  " + players(g);
    r.colour = ModColour(mods, g.modName, g.modVersion);
    r.server = g;
    rows.push_back(r);
  }
  return rows;
}

// ---- chat and names ----------------------------------------------------------------------------

std::vector<std::string> WrapChatLine(const std::string& line, int32_t width,
                                      const std::function<int32_t(const std::string&)>& measure) {
  // `piece` is the line being filled, `breakPoint` is the same line up to its last blank, and
  // `indent` is a marker put in front of each continued line. With the prefix "[Bob] " measuring
  // 40, the marker is "#40 ", so the continued lines can be set in under the text. Each character
  // is taken exactly once, so the loop ends even when the width is less than one character.
  std::vector<std::string> out;
  std::string piece, breakPoint, indent;
  bool prefixDone = false, continuation = false;
  int32_t prefixWidth = 0;
  auto fits = [&](const std::string& text) {
    // On a continued line the marker's digits are not measured. For "#40 word" the measured part
    // is " word", and the 40 of the prefix is added in their place.
    if (!continuation || indent.empty()) return measure(text) < width;
    const size_t blank = text.find(' ');
    return measure(blank == std::string::npos ? text : text.substr(blank)) + prefixWidth < width;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      piece += c;
      breakPoint = piece;
      continue;
    }
    if (c == ']') {
      piece += c;
      // Only the first closing bracket can end the prefix, and only within the first 39
      // characters. If it comes later, or there is none, no marker is made and continued lines
      // start at the left edge. The bracket itself is added without being measured, as blanks are.
      if (!prefixDone && i < 39) {
        prefixDone = true;
        prefixWidth = measure(piece + " ");
        indent = "#" + std::to_string(prefixWidth) + " ";
      }
      continue;
    }
    if (fits(piece + c)) {
      piece += c;
      continue;
    }
    // A word longer than the line breaks where it is.
    const bool noBreak = breakPoint.empty() || breakPoint == indent;
    // With piece "[Bob] one tw", break point "[Bob] one " and an "o" that no longer fits, the line
    // "[Bob] one " is sent and "#40 two" begins the next. A break point equal to the marker means
    // the continued line has had no blank yet, so there is nothing to break at.
    const std::string sent = noBreak ? piece : breakPoint;
    if (!sent.empty() && sent != indent) out.push_back(sent);
    piece = indent + (noBreak ? std::string() : piece.substr(breakPoint.size())) + c;
    breakPoint = indent;
    continuation = true;
  }
  if (!piece.empty() && piece != indent) out.push_back(piece);
  return out;
}

namespace {
// Strips control characters as well as blanks. The unsigned cast keeps letters above 127, which
// would count as negative and be cut off where char is signed.
std::string TrimRight(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}
std::string TrimLeft(std::string s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}
}  // namespace

std::vector<std::u16string> WrapTextLines(const std::u16string& text, int32_t width,
                                          const std::function<int32_t(const std::u16string&)>& measure) {
  // A line may be exactly as wide as the limit. Measured in characters with a width of 5, "ab
  // cdefghij" gives "ab", "cdefg" and "hij": the long word first closes the line in front of it
  // and is then cut into parts. Runs of blanks shrink to one, because empty words are not added.
  std::vector<std::u16string> lines;
  std::u16string line;
  const auto add = [&](const std::u16string& word) {
    std::u16string rest = word;
    for (;;) {
      const std::u16string joined = line.empty() ? rest : line + u" " + rest;
      if (measure(joined) <= width) {
        line = joined;
        return;
      }
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      // A word wider than a line: as much of it as fits (one character at least).
      size_t n = 1;
      while (n < rest.size() && measure(rest.substr(0, n + 1)) <= width) ++n;
      // At least one character is taken on each round, so the loop ends even when a single
      // character is wider than the line. The rest can become empty only then, and returning keeps
      // an empty word from being joined on.
      lines.push_back(rest.substr(0, n));
      rest = rest.substr(n);
      if (rest.empty()) return;
    }
  };
  std::u16string word;
  for (const char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u' ' || c == u'\n') {
      if (!word.empty()) add(word);
      word.clear();
      if (c == u'\n') {
        // The line is added even when empty, so blank lines of the text survive. A newline at the
        // very end adds no further line, as an empty remainder is dropped after the loop.
        lines.push_back(line);
        line.clear();
      }
      continue;
    }
    word += c;
  }
  if (!word.empty()) add(word);
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> TeamChatPieces(const std::string& text) {
  // Cuts at the last blank within 90 bytes, or at 90 where there is none. Only the first piece
  // gets the dots, so it can reach 93 bytes: 200 letters without a blank give 90 plus the dots,
  // then 90, then 20.
  std::vector<std::string> pieces;
  std::string rest = text;
  while (rest.size() > 90) {
    std::string piece = rest.substr(0, 90);
    const size_t blank = piece.rfind(' ');
    if (blank != std::string::npos) {
      rest = rest.substr(blank + 1);
      piece = piece.substr(0, blank);
    } else {
      rest = rest.substr(90);
    }
    piece = TrimRight(piece);
    rest = TrimLeft(rest);
    if (pieces.empty()) piece += "...";
    pieces.push_back(piece);
  }
  rest = TrimRight(rest);
  if (!rest.empty()) pieces.push_back(rest);
  return pieces;
}

std::vector<int32_t> TeamChatRecipients(const TMultiGameInfo& info, const TMultiDef& def) {
  // A spectator writes to everyone, and a player to the own side, the sides marked messageTo and
  // all spectators. Spectators are skipped in the side loop and added once afterwards, so that
  // none is listed twice. The result is empty when the own index is not valid or the own player is
  // no longer present.
  std::vector<int32_t> r;
  const int32_t count = std::clamp(info.playerCount, 0, kMaxPlayers);
  const int32_t me = info.myIndex;
  if (me < 0 || me >= count) return r;
  const TMultiPlayerInfo& self = info.players[static_cast<size_t>(me)];
  if (self.spectator) {
    for (int32_t i = 0; i < count; ++i) r.push_back(i);
    return r;
  }
  if (!self.present) return r;
  for (int32_t s = 1; s <= 8; ++s) {
    const TMultiSideInfo& side = def.sides[static_cast<size_t>(s)];
    if (side.playerCount == 0 || !(side.messageTo || s == def.mySide)) continue;
    for (int32_t k : side.playerIndex)
      if (k >= 0 && k < count && !info.players[static_cast<size_t>(k)].spectator) r.push_back(k);
  }
  for (int32_t i = 0; i < count; ++i)
    if (info.players[static_cast<size_t>(i)].spectator) r.push_back(i);
  return r;
}

// The game info is copied once, so the name and the recipients come from the same moment.
void SendTeamChatWrapped(TMultiSession& session, const TMultiDef& def, const std::string& text) {
  const TMultiGameInfo info = session.GameInfo();
  std::string name;
  if (info.myIndex >= 0 && info.myIndex < kMaxPlayers)
    for (char c : info.players[static_cast<size_t>(info.myIndex)].name)
      if (c != '\r') name += c;
  const std::vector<int32_t> to = TeamChatRecipients(info, def);
  // The text is trimmed first because TeamChatPieces cuts at the last blank: with a leading blank
  // before a very long word, the first piece would be nothing but dots. The cut at 255 bytes
  // touches the text only when the name is longer than 158 bytes, since the brackets and blanks
  // take 4 and a piece at most 93.
  for (const std::string& piece : TeamChatPieces(TrimLeft(TrimRight(text))))
    session.SendMessageTo(to, ("[" + name + "]  " + piece).substr(0, 255));
}

// Each name must end with a carriage return; text after the last one is dropped. An empty name
// ends the list, so "Ann\rBob\r\rCid\r" gives only Ann and Bob.
std::vector<std::string> SplitNamesText(const std::string& text) {
  std::vector<std::string> names;
  for (size_t at = 0, end; (end = text.find('\r', at)) != std::string::npos && end > at; at = end + 1)
    names.push_back(text.substr(at, end - at));
  return names;
}

// The carriage return has to go because SplitNamesText takes it as the end of a name. The
// replacement for an empty result is returned unfiltered, so callers must pass one that is already
// fit for use.
std::string CleanPlayerName(const std::string& name, const std::string& profileName) {
  std::string r;
  for (char c : name)
    if (c != ';' && c != '\r' && c != '\n') r += c;
  return r.empty() ? profileName : r;
}

TWaitRows WaitFormRows(const TMultiGameInfo& info, int32_t mode, int32_t hostIndex) {
  TWaitRows r;
  // The text numbers are indexed by mode and are not in ascending order: mode 2 gives 876 and mode
  // 4 gives 875. Mode 1 has a reason but no list of names; modes outside 1 to 4 have neither.
  static const int32_t reasons[] = {0, 874, 876, 877, 875};
  r.reasonText = mode >= 1 && mode <= 4 ? reasons[mode] : 0;
  r.leftEnabled = mode >= 2 && mode <= 4;
  if (mode < 2 || mode > 4) return r;
  for (int32_t i = 0; i < std::clamp(info.playerCount, 0, kMaxPlayers); ++i) {
    const TMultiPlayerInfo& p = info.players[static_cast<size_t>(i)];
    // The names are of those still being waited for: in mode 2 players without a team choice, in
    // mode 3 those not yet loaded, in mode 4 those who do not respond.
    const bool waiting = mode == 2 ? !p.teamChoiceFlag : mode == 3 ? !p.loadedFlag : p.noResponse != 0;
    if (waiting) r.names.push_back(p.name + (i == hostIndex ? " (server)" : ""));
  }
  return r;
}

// ---- files -------------------------------------------------------------------------------------

TLobbyFiles GameLobbyFiles() {
  TLobbyFiles f;
  f.mapFolders = [](bool ladder) {
    std::vector<std::string> names;
    std::vector<std::string> allow, disallow;
    GameLoadStringList(allow, ladder ? "allowlist_CB.txt" : "allowlist.txt");
    GameLoadStringList(disallow, ladder ? "disallowlist_CB.txt" : "disallowlist.txt");
    // An empty allow or disallow list is passed as null, not as a list without entries.
    const auto list = GameListFiles("missions\\_multiplayer", "", "*", disallow.empty() ? nullptr : &disallow,
                                    allow.empty() ? nullptr : &allow);
    if (list)
      for (int i = 0; i < list->Count(); ++i) names.push_back(list->Name(i));
    return names;
  };
  f.listFiles = [](const std::string& folder, const std::string& mask) {
    std::vector<std::string> names;
    const auto list = GameListFiles(folder, mask, "", nullptr, nullptr);
    if (list)
      for (int i = 0; i < list->Count(); ++i) names.push_back(list->Name(i));
    return names;
  };
  f.readFile = [](const std::string& name, std::string& bytes) {
    std::vector<uint8_t> data;
    if (!GameLoadFile(GameLocalizedName(name), data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
  };
  return f;
}

// ---- the lobby ---------------------------------------------------------------------------------

TLobby::TLobby(TMultiSession& session, TLobbyFiles files, TLobbyHooks hooks)
    : session_(session), files_(std::move(files)), hooks_(std::move(hooks)) {
  ResetMultiDesc(desc_, GetText(843));
}

void TLobby::AddChat(const std::u16string& line) {
  chat_.push_back(line);
  if (chat_.size() > static_cast<size_t>(kMaxChatLines))
    chat_.erase(chat_.begin(), chat_.begin() + static_cast<std::ptrdiff_t>(chat_.size() - (kMaxChatLines - 1)));
}

void TLobby::LobbyError(const std::u16string& text, const std::string& file) {
  // The text is kept as well as shown: while no map description is loaded, RebuildPlayers gives it
  // as the reason why the game cannot start.
  descError_ = text;
  AddChat(text);
  if (hooks_.setupError) hooks_.setupError(text, file);
}

void TLobby::LoadMapList() {
  mapFolders_.clear();
  if (!files_.mapFolders) return;
  for (const std::string& name : files_.mapFolders(Ladder()))
    if (!name.empty() && name[0] != '^' && IsPlainName(name)) mapFolders_.push_back(name);
  if (mapFolders_.empty()) LobbyError(u"No multiplayer maps. How do you want to play?");
}

std::vector<std::string> TLobby::ListGameTypes(const std::string& folder) const {
  // The folder becomes part of a path, so it is tested first. An empty game type is a valid entry
  // and not an error; it leads to a map name that ends in the backslash.
  std::vector<std::string> types;
  if (!IsPlainName(folder) || !files_.listFiles) return types;
  const bool ladder = Ladder();
  for (const std::string& file :
       files_.listFiles("missions\\_multiplayer\\" + folder, ladder ? "CB_MultiDesc*.wri" : "MultiDesc*.wri")) {
    const std::string type = GameTypeOfFile(file, ladder);
    if (type.empty() || IsPlainName(type)) types.push_back(type);
  }
  return types;
}

// Setting the times to 0 makes each periodic task due at the next Tick. Clearing `started_` allows
// StartGame to run again for a new game.
void TLobby::Show(const std::string& playerName) {
  shown_ = true;
  started_ = false;
  LoadMapList();
  session_.SendLobbyCommand(0, 0, 0, 0, CleanPlayerName(playerName, "Player"));
  lastDiscovery_ = lastListRebuild_ = lastMasterPoll_ = lastChatPoll_ = 0;
  ResetChat();
  ApplySettings();
}

// Makes the next Tick treat everything as new. The change counter is set to -1 and not 0, so that
// it also differs from a session that has counted no change yet. With the loaded map forgotten,
// Refresh reads the description again.
void TLobby::ResetChat() {
  loadedMap_.clear();
  seenPlayers_ = seenSettings_ = 0;
  seenInfoChanges_ = -1;
  seenMessages_ = 0;
  chat_.clear();
}

bool TLobby::HostGame() {
  seenPlayers_ = 0;
  // The password has to be handed over before Host(), which starts the hosting.
  session_.SetPassword(GamePassword);
  if (!session_.Host()) {
    if (hooks_.showDialog) hooks_.showDialog(Utf8ToWide(session_.ErrorText()));
    return false;
  }
  lastDiscovery_ = 0;
  if (!session_.Connected()) return false;
  info_ = session_.GameInfo();
  std::string map = info_.mapName;
  // A session that already has a map keeps it. Otherwise the first folder with its first game type
  // is chosen; if the folder has no game type, the error is shown and the map name is sent with an
  // empty type.
  if (map.empty()) {
    if (mapFolders_.empty()) LoadMapList();
    if (!mapFolders_.empty()) {
      const std::vector<std::string> types = ListGameTypes(mapFolders_.front());
      if (types.empty()) LobbyError(Utf8ToWide(kMissingMap), mapFolders_.front());
      map = mapFolders_.front() + "\\" + (types.empty() ? std::string() : types.front());
    }
  }
  if (!map.empty()) session_.SendLobbyCommand(10, 0, 0, 0, map);
  session_.SendLobbyCommand(11, 29, 1, 0, "");
  // Set by hand in the local copy too, since Refresh copies the session's options into the
  // description only on machines that are not the host.
  desc_.options[29].value = 1;
  return true;
}

bool TLobby::CreateGame(const std::string& playerName) {
  if (!HostGame()) return false;
  // Only a game that runs is listed: a host that failed leaves nothing behind on the master server.
  if (hooks_.announce) hooks_.announce(false, "0");
  session_.SendLobbyCommand(0, 0, 0, 0, CleanPlayerName(playerName, "Player"));
  return true;
}

std::u16string ConnectingText(const TSockAddr& address) {
  // For an IPv4 address the part after the last dot is replaced by three stars; other addresses
  // are shown in full.
  std::string text = net::FormatSockAddr(address, false);
  if (net::IsIpv4Address(address))
    if (const size_t dot = text.rfind('.'); dot != std::string::npos) text = text.substr(0, dot + 1) + "***";
  return u"Connecting to: " + AnsiToWide(text);
}

// True does not always mean connected: it is also returned when a mod switch has been set off and
// the join is still to be made. Without the waiting hook the call blocks, asking every 20 ms until
// the attempt has ended.
bool TLobby::JoinServer(const TSockAddr& address) {
  const bool typed = JoinAddressGiven;
  const TSockAddr target = typed ? JoinAddressValue : address;
  JoinAddressGiven = false;
  session_.SetPassword(GamePassword);
  session_.BeginJoin(target, typed ? kTypedAddressJoinAttempts : kListedGameJoinAttempts);
  if (!hooks_.waitForJoin) {
    while (session_.Joining()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } else if (!hooks_.waitForJoin(ConnectingText(target))) {
    session_.CancelJoin();
    return false;
  }
  const bool ok = session_.Connected();
  if (!ok && session_.JoinResult() == jrModName && hooks_.switchMod) {
    // The host's mod name comes from the network: it names a mod here only as a plain name.
    const std::string ini = HostModIni(hooks_.modsFolder, session_.HostModName());
    // The join after the switch goes to the same address.
    JoinAddressGiven = true;
    // The address is in place before the switch hook is called, so whatever the hook sets going
    // can already use it. If there is no such mod here or the switch fails, the flag is cleared
    // again, or the next join from the list would go to this address.
    JoinAddressValue = target;
    if (!ini.empty() && hooks_.switchMod(ini)) return true;
    JoinAddressGiven = false;
  }
  if (!ok) {
    const int32_t n = JoinResultTextNumber(session_.JoinResult());
    // A negative number stands for the one fixed text, a positive one for a language text, and 0
    // for a result that is not reported.
    const std::u16string text = n < 0 ? u"Error: zerk dll different" : n > 0 ? GetText(n) : u"";
    if (!text.empty() && hooks_.showDialog) hooks_.showDialog(text);
  }
  return ok;
}

// ---- change handlers ---------------------------------------------------------------------------

void TLobby::SendTeamSlot(int32_t team, int32_t slot, bool join) {
  session_.SendLobbyCommand(3, team, slot, join ? -1 : 0, "");
}

void TLobby::ColourChanged(int32_t row) { session_.SendLobbyCommand(5, std::clamp(row, 0, 8), 0, 0, ""); }

void TLobby::NationChanged(int32_t object) {
  // Objects 1 to 3 are sent as the nation, with command 18 set to 0. Object 4 is no nation: it
  // sends nation 1, command 18 with 1 and colour 0, and gives up the team slot if the player has a
  // team in the last refreshed info.
  if (object != 4) {
    session_.SendLobbyCommand(1, std::clamp(object, 1, 3), 0, 0, "");
    session_.SendLobbyCommand(18, 0, 0, 0, "");
    return;
  }
  session_.SendLobbyCommand(1, 1, 0, 0, "");
  session_.SendLobbyCommand(18, 1, 0, 0, "");
  session_.SendLobbyCommand(5, 0, 0, 0, "");
  const int32_t me = info_.myIndex;
  if (me >= 0 && me < info_.playerCount) {
    const int32_t team = info_.players[static_cast<size_t>(me)].team;
    if (team > 0) SendTeamSlot(0, team, false);
  }
}

void TLobby::PositionChanged(int32_t object) { session_.SendLobbyCommand(2, std::clamp(object, 0, 8), 0, 0, ""); }
void TLobby::LockChanged(bool checked) { session_.SendLobbyCommand(12, checked, 0, 0, ""); }

void TLobby::ReadyChanged(bool checked) {
  const int32_t me = info_.myIndex;
  // Only going ready is refused without a ladder login. Taking the ready mark back passes in every
  // case.
  if (checked && Ladder() && me >= 0 && me < info_.playerCount &&
      info_.players[static_cast<size_t>(me)].ladderId == "NOID") {
    if (hooks_.showDialog) hooks_.showDialog(u"You need to log into clanbase");
    return;
  }
  session_.SendLobbyCommand(8, checked, 0, 0, "");
}

void TLobby::SideClosedChanged(bool checked) { session_.SendLobbyCommand(7, checked, 0, 0, ""); }
void TLobby::TeamLocationChanged(int32_t team, int32_t row) { session_.SendLobbyCommand(9, team, row, 0, ""); }

void TLobby::OptionChanged(int32_t index, int32_t row) {
  // The row of the list is turned into the option's value by the map's own control. An index for
  // which the loaded description has no control sends nothing.
  for (const TMultiDescControl& c : desc_.controls)
    if (c.index == index) session_.SendLobbyCommand(11, index, c.ValueOfRow(row), 0, "");
}

void TLobby::SettingChanged(int32_t index, bool checked) {
  // Only options 27 to 29 are accepted here; the options of the map description go through
  // OptionChanged.
  if (session_.Connected() && index >= 27 && index <= 29) session_.SendLobbyCommand(11, index, checked, 0, "");
}

void TLobby::MapChanged(const std::string& folder) {
  // On a folder without game types no command is sent, so the session stays with its present map
  // while the list of types is already empty.
  gameTypes_ = ListGameTypes(folder);
  if (gameTypes_.empty()) return LobbyError(Utf8ToWide(kMissingMap), folder);
  session_.SendLobbyCommand(10, 0, 0, 0, folder + "\\" + gameTypes_.front());
}

void TLobby::GameTypeChanged(const std::string& folder, const std::string& gameType) {
  if (folder.empty() || !IsPlainName(folder) || (!gameType.empty() && !IsPlainName(gameType))) return;
  session_.SendLobbyCommand(10, 0, 0, 0, folder + "\\" + gameType);
}

void TLobby::NameEntered(const std::string& name) {
  session_.SendLobbyCommand(0, 0, 0, 0, CleanPlayerName(name, "Player").substr(0, 255));
}

// The line is wrapped on the sender's machine, and each piece goes out as a message of its own.
// Later pieces carry the "#" marker of WrapChatLine in place of the name.
void TLobby::ChatEntered(const std::string& name, const std::string& text, int32_t width,
                         const std::function<int32_t(const std::string&)>& measure) {
  for (const std::string& m : WrapChatLine("[" + name + "] " + text, width, measure)) session_.SendChatMessage(m);
}

// ---- the ladder --------------------------------------------------------------------------------

void TLobby::ResetLadderLogin() {
  // The mark is also sent to the session, so that the ready check and CheckLadderLogins see the
  // player as not logged in.
  ladderSession_ = "NOID";
  ladderUser_ = 0;
  session_.SendLobbyCommand(15, 0, 0, 0, ladderSession_);
}

void TLobby::LadderTypeChanged(int32_t row) {
  if (!session_.IsHost()) return;
  const bool ladder = row == 1;
  session_.SendLobbyCommand(16, ladder ? 1 : 0, 0, 0, "");
  // The local copy is changed at once, without waiting for the session's answer, because
  // LoadMapList just below asks Ladder() which lists to read.
  info_.ladderGame = ladder ? 1 : 0;
  LoadMapList();
  if (!mapFolders_.empty()) MapChanged(mapFolders_.front());
  if (!ladder) return;
  // Computer players are removed from a ladder game. They are named by player id, not by index, as
  // indexes can shift while the commands take effect one after another.
  for (int32_t i = 1; i < std::min(info_.playerCount, kMaxPlayers); ++i)
    if (info_.players[static_cast<size_t>(i)].computer)
      session_.SendLobbyCommand(13, info_.players[static_cast<size_t>(i)].playerId, 0, 0, "");
}

std::string TLobby::LadderLogin(const std::string& user, const std::string& password, const std::string& playerName) {
  std::string sessionId;
  int32_t userId = 0;
  // The hook, when there is one, replaces the built-in login entirely. Any result other than "OK"
  // is handed back as it came, and nothing is announced in the chat.
  const std::string result = hooks_.ladderLogin ? hooks_.ladderLogin(user, password, sessionId, userId)
                                                : zk::mp::LadderLogin(user, password, sessionId, userId);
  if (result != "OK") {
    ladderSession_ = "NOID";
    return result;
  }
  ladderSession_ = sessionId;
  ladderUser_ = userId;
  session_.SendLobbyCommand(15, userId, 0, 0, sessionId);
  std::string logged = WideToAnsi(GetText(1038));
  // The 7 is the length of the placeholder. It is filled with the ladder's user name, while the
  // front of the line carries the player's name in the lobby.
  if (const size_t at = logged.find("<UNAME>"); at != std::string::npos) logged.replace(at, 7, user);
  session_.SendChatMessage(LadderPlayerStats.tag + playerName + " - " + logged);
  session_.SendChatMessage(WideToAnsi(GetText(1035)) + ": " + std::to_string(LadderPlayerStats.figure1) + " " +
                           WideToAnsi(GetText(1036)) + ": " + std::to_string(LadderPlayerStats.figure2) + " " +
                           WideToAnsi(GetText(1037)) + ": " + std::to_string(LadderPlayerStats.figure3));
  return result;
}

bool TLobby::HasIpxPlayer() const {
  if (!Ladder()) return false;
  for (int32_t i = 0; i < std::min(info_.playerCount, kMaxPlayers); ++i)
    if (i != info_.myIndex && net::IsIpxAddress(info_.players[static_cast<size_t>(i)].peerAddress)) return true;
  return false;
}

bool TLobby::CheckLadderLogins() {
  if (!Ladder()) return false;
  // Goes through all players instead of stopping at the first, so the chat names everyone who is
  // missing. Each call writes these lines anew. Computer players are not excepted.
  bool missing = false;
  for (int32_t i = 0; i < std::min(info_.playerCount, kMaxPlayers); ++i) {
    const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(i)];
    if (!p.ladderId.empty() && p.ladderId != "NOID") continue;
    AddChat(u"Player \"" + AnsiToWide(p.name) + u"\" Needs to login");
    missing = true;
  }
  return missing;
}

void TLobby::StartLadderGame() {
  AddChat(u"Seting up match with Clanbase");
  // The line-up uses the sides of the last unblocked start check, so this must run only after the
  // test of `startBlocked_` in command 804. The start is requested only once the ladder has
  // answered "OK".
  const TLadderGame game = LadderLineUp(info_, LobbyMultiDef);
  const std::string result = hooks_.ladderStart ? hooks_.ladderStart(game) : SendLadderGameStart(game);
  if (result != "OK") {
    if (hooks_.showDialog) hooks_.showDialog(AnsiToWide(result));
    return;
  }
  AddChat(u"Starting Game");
  session_.RequestStart(0);
}

// ---- commands ----------------------------------------------------------------------------------

void TLobby::Command(int32_t command) {
  // Menu commands carry their values in the number. From 100000 on it is a team without a given
  // slot, from 200000 on team times 100 plus slot: 200302 means team 3, slot 2. Both first send
  // position 0 and nation 1 for the own player. From 300000 on the remainder goes out with command
  // 14.
  if (command >= 100000 && command < 100100) {
    session_.SendLobbyCommand(2, 0, 0, 0, "");
    session_.SendLobbyCommand(1, 1, 0, 0, "");
    return SendTeamSlot(command - 100000, -1, false);
  }
  if (command >= 200000 && command < 300000) {
    const int32_t x = command - 200000;
    session_.SendLobbyCommand(2, 0, 0, 0, "");
    session_.SendLobbyCommand(1, 1, 0, 0, "");
    return SendTeamSlot(x / 100, x % 100, false);
  }
  if (command >= 300000 && command < 300100) return session_.SendLobbyCommand(14, command - 300000, 0, 0, "");
  switch (command) {
    case 803:
      if (session_.IsHost() && hooks_.announce) hooks_.announce(true, "0");
      session_.SendLeave();
      // Cleared before the hook is called, so that Tick, once it finds the session disconnected,
      // does not close the lobby a second time.
      shown_ = false;
      if (hooks_.closed) hooks_.closed();
      break;
    case 804: {
      // A ladder game is played over the internet by players who all logged in.
      std::u16string refusal;
      if (HasIpxPlayer()) refusal = u"You can not do a lan match with Clanbase";
      else if (CheckLadderLogins()) refusal = u"Not all players have Logged In";
      else if (startBlocked_) refusal = startBlockReason_;
      if (!refusal.empty()) {
        if (hooks_.showDialog) hooks_.showDialog(refusal);
        break;
      }
      if (hooks_.announce) hooks_.announce(true, "1");
      if (Ladder()) StartLadderGame();
      else session_.RequestStart(0);
      break;
    }
    case 839:
      if (gameSelection < 0 || gameSelection >= static_cast<int32_t>(gameRows_.size())) break;
      {
        // A copy and not a reference: the list may be rebuilt while the join is waiting, and a
        // reference into it would then dangle.
        const TGameServerInfo target = gameRows_[static_cast<size_t>(gameSelection)].server;
        if (session_.Connected()) session_.SendLeave();
        seenPlayers_ = 0;
        JoinServer(target.address);
      }
      break;
    case 840:
      if (kickSelection >= 0) session_.SendLobbyCommand(13, kickSelection, 0, 0, "");
      break;
    default:
      break;
  }
}

// ---- the tick ----------------------------------------------------------------------------------

void TLobby::SetStartBlock(const std::u16string& reason) {
  startBlocked_ = true;
  startBlockReason_ = reason;
}

void TLobby::LoadMapDescription() {
  // Noted before anything can fail. A map that cannot be read is thus tried once, and not at each
  // later refresh, which would repeat the error in the chat.
  loadedMap_ = info_.mapName;
  loadedLadder_ = info_.ladderGame;
  descError_.clear();
  ResetMultiDesc(desc_, GetText(843));
  const std::string name = MultiDescFileName(loadedMap_, Ladder());
  std::string bytes;
  // A map this machine lacks (or a name that names no map) is an error of the lobby: the start
  // stays blocked and the chat says why.
  if (name.empty() || !files_.readFile || !files_.readFile(name, bytes))
    return LobbyError(Utf8ToWide(kMissingMap), name.empty() ? loadedMap_ : name);
  try {
    ReadMultiDescBytes(bytes, name, GetText(843), desc_);
  } catch (const std::exception& e) {
    return LobbyError(Utf8ToWide(e.what()), name);
  }
  // The host sends the value of every control it has read, so the session's options start from
  // those of the new map.
  if (session_.IsHost())
    for (const TMultiDescControl& c : desc_.controls) session_.SendLobbyCommand(11, c.index, c.value, 0, "");
}

void TLobby::ApplySettings() {
  // Relies on the session's option array having at least as many entries as the description's.
  for (size_t i = 0; i < desc_.options.size(); ++i) desc_.options[i].value = info_.gameOptions[i];
}

bool TLobby::RebuildPlayers() {
  // The old block is lifted first, then one of three things happens: no description is loaded, the
  // check blocks, or the shared definition is refilled. Even in the last case the result may be
  // false, as the check can be unblocked without allowing a start yet.
  startBlocked_ = false;
  startBlockReason_.clear();
  if (!desc_.loaded) {
    check_ = TStartCheck{};
    SetStartBlock(descError_.empty() ? Utf8ToWide(kMissingMap) : descError_);
    return false;
  }
  check_ = RunStartCheck(info_, desc_);
  if (check_.blocked) {
    SetStartBlock(check_.StatusText());
    return false;
  }
  LobbyMultiDef.sides = check_.sides;
  LobbyMultiDef.teams = check_.teams;
  LobbyMultiDef.mySide = check_.mySide;
  LobbyMultiDef.mapName = info_.mapName;
  LobbyMultiDef.gameType = desc_.gameType;
  LobbyMultiDef.options = info_.gameOptions;
  for (int32_t t = 1; t <= 8; ++t) {
    const int32_t def = info_.teamDefs[static_cast<size_t>(t - 1)];
    // A team whose map team is drawn at the start is named by its number.
    LobbyMultiDef.teamNames[static_cast<size_t>(t)] =
        def > 0 && def < kTeamDefCount ? desc_.teamDefs[static_cast<size_t>(def)].name
                                       : GetText(830) + u" " + AnsiToWide(std::to_string(t));
  }
  return check_.canStart;
}

void TLobby::PollMessages() {
  for (const TServerMessage& m : session_.ServerMessagesFrom(seenMessages_)) {
    // Indexed by message kind: 1 to 4 give a language text with the message's text, usually a
    // name, filled in. Kind 0 is shown as it came, and kinds from 5 up show nothing.
    static const int32_t texts[] = {0, 885, 886, 888, 889};
    if (m.kind == 0) AddChat(AnsiToWide(m.text));
    else if (m.kind < 5) AddChat(Text(texts[m.kind], {m.text}));
  }
}

void TLobby::RebuildGameList() {
  // The selection is a row number, and rows move when the list is rebuilt. It is therefore found
  // again by address, and becomes -1 when the game is gone from the list.
  const int32_t selected = gameSelection;
  TSockAddr remembered;
  const bool had = selected >= 0 && selected < static_cast<int32_t>(gameRows_.size());
  if (had) remembered = gameRows_[static_cast<size_t>(selected)].server.address;
  gameRows_ = BuildGameRows(session_.LanGames(), hooks_.internetGames ? hooks_.internetGames() : std::vector<TGameServerInfo>{},
                            info_.gameId, mods);
  gameSelection = -1;
  if (had)
    for (size_t i = 0; i < gameRows_.size(); ++i)
      if (gameRows_[i].server.address == remembered) gameSelection = static_cast<int32_t>(i);
}

void TLobby::Refresh() {
  info_ = session_.GameInfo();
  // A ladder game reads the map's ladder description under the same map name.
  if (info_.mapName != loadedMap_ || info_.ladderGame != loadedLadder_) {
    std::string folder, type;
    if (SplitMapName(info_.mapName, folder, type)) gameTypes_ = ListGameTypes(folder);
    LoadMapDescription();
    // Sent after each load of a description on the host, so the hosting player is marked ready for
    // the new map as well.
    if (session_.IsHost()) session_.SendLobbyCommand(8, 1, 0, 0, "");
  }
  if (!session_.IsHost()) ApplySettings();
  // The player list is confirmed only when this machine's own check allows a start. A machine
  // without the map therefore sends no confirmation from here.
  if (RebuildPlayers()) session_.ConfirmPlayers();
  PlayerLogNumber = info_.myIndex;
  ++refreshCount_;
}

void TLobby::StartGame() {
  // Set before the hook runs, so a Tick that comes while the game is being started does not start
  // it again.
  started_ = true;
  if (hooks_.startGame) hooks_.startGame();
}

void TLobby::Tick(uint64_t nowMs) {
  const TLobbySessionState s = session_.LobbyState();
  if (QuitWhenSessionEnds && !s.connected && shown_) {
    QuitWhenSessionEnds = false;
    if (hooks_.quitProgram) hooks_.quitProgram();
    return;
  }
  if (s.leaveDone) return;
  if (session_.TakeConnectionLost() && hooks_.showDialog) hooks_.showDialog(GetText(873));
  waitingForHost_ = s.connected && s.noResponseWarning;
  // The host waits for the players' choice of team members: this game has none to choose, so the
  // own choice is made at once and the waiting form tells of the others'.
  waitingForTeams_ = s.connected && s.hostState == hsTeamChoice;
  if (waitingForTeams_) session_.SetTeamChoiceDone();
  // A time of 0 means due at once. Discovery runs every second, the internet list every 3 seconds
  // and the rebuild of the rows every half second; all three go on without a connection, as the
  // list is needed to choose a game.
  if (lastDiscovery_ == 0 || nowMs > lastDiscovery_ + 1000) {
    if (lastDiscovery_ == 0) lastListRebuild_ = 0;
    session_.Discover();
    lastDiscovery_ = nowMs;
  }
  if (lastMasterPoll_ == 0 || nowMs > lastMasterPoll_ + 3000) {
    if (hooks_.refreshInternetGames) hooks_.refreshInternetGames();
    lastMasterPoll_ = nowMs;
  }
  if (lastListRebuild_ == 0 || nowMs > lastListRebuild_ + 500) {
    RebuildGameList();
    lastListRebuild_ = nowMs;
  }
  if (s.connected && (lastChatPoll_ == 0 || nowMs > lastChatPoll_ + 100)) {
    PollMessages();
    lastChatPoll_ = nowMs;
  }
  if (!s.connected) {
    // A lost session closes a shown lobby once: the flag is cleared before the hook is called, and
    // later ticks return here.
    if (!shown_) return;
    ResetChat();
    shown_ = false;
    session_.SendLeave();
    if (hooks_.closed) hooks_.closed();
    return;
  }
  // The ladder ids and avatars of a player list come behind it: any change of the session's copy
  // is shown, not only a new version.
  if (s.appliedPlayers != seenPlayers_ || s.appliedSettings != seenSettings_ || s.infoChanges != seenInfoChanges_ ||
      info_.playerCount == 0) {
    Refresh();
    // The counters stored are those read at the top of the tick, before Refresh took its copy. A
    // change that came in between leaves them behind the session's, so the next tick refreshes
    // once more; storing newer ones could miss it.
    seenPlayers_ = s.appliedPlayers;
    seenSettings_ = s.appliedSettings;
    seenInfoChanges_ = s.infoChanges;
  }
  // The host's state stays at loading for many ticks, so `started_` is what keeps the start to a
  // single one.
  if (s.hostState == hsLoading && !started_) StartGame();
}

}  // namespace zk::mp
