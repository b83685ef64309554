// The IRC lobby of the multiplayer entry screen: everybody looking for a game meets in one
// channel. A thread of its own connects and carries the lines; everything the lines mean (the
// coloured chat rows, the user rows, the lobby commands, the ignore list, the log) is worked out
// on the main thread by Pump, so the screen's lists are only ever changed there.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/irc/Irc.h"

namespace zk::mp {

inline constexpr const char* kLobbyChannel = "#brenmark";
inline constexpr const char* kGamePrefix = "_ZKP_";
constexpr size_t kMaxLobbyRows = 3000;

// Row colours, 0x00RRGGBB.
constexpr uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
constexpr uint32_t kIrcBlue = RGB(0, 0, 255), kIrcRed = RGB(255, 0, 0), kIrcGrey = RGB(153, 153, 153),
                   kIrcLightGrey = RGB(187, 187, 187), kIrcDarkGrey = RGB(85, 85, 85), kIrcMagenta = RGB(255, 0, 255),
                   kIrcPurple = RGB(156, 0, 156), kIrcState4 = RGB(164, 6, 249), kIrcBlack = 0;

struct TLobbyRow {
  std::string text, key;  // the key is the text when none was given
  int32_t state = 0;
  uint32_t colour = 0;
};

// The two lists the entry screen shows.
struct TLobbyLists {
  std::vector<TLobbyRow> chat, users;
  int32_t selectedUser = -1;
  bool editEnabled = false;
};

std::string DisplayNick(const std::string& nick);
std::string StripNickModes(const std::string& nick);
std::string NickFilter(const std::string& text, bool lowering);
std::string AltName(const std::string& name, int number);

// What the lobby needs of the rest of the game.
struct TIrcLobbyHooks {
  std::function<bool()> screenExists;  // lines for the lists are dropped without the screen
  std::function<std::vector<std::string>(const std::string&)> wrapChat;  // to the chat rows' width
  std::function<std::string()> playerName;
  std::function<void(const std::string&)> setPlayerName;  // the session's name and "MultiPlayerName"
  std::function<std::string()> myIP;                      // the master server's answer, or "ERROR"
  std::function<void(const std::string&)> setClipboard;
  std::string logFolder;  // the program's folder; the log goes to its "IRC_Logs"
  int connectTimeoutMs = 10000;
  int readTimeoutMs = 240000;  // silence after which the server is asked whether it is there
};

class TIRCThread {
 public:
  explicit TIRCThread(TIrcLobbyHooks hooks);
  ~TIRCThread();

  // Main thread.
  void SetNames(const std::string* user, const std::string& nick, const std::string* password, const std::string* realname);
  void RequestConnect(const std::string& server);
  void SendText(const std::string& text, const std::string* target);
  bool IsConnected() const { return connected_; }
  void Disconnect();
  // Works through what the thread received and sent since the last call.
  void Pump();
  // One line as the server sent it, without its prefix (what Pump does with each received line).
  void HandleServerLine(const std::string& sender, const std::string& line);
  // Ends the thread; never waits longer than the connection's own time-outs.
  void Stop();

  TLobbyLists& Lists() { return lists_; }
  const std::vector<std::string>& IgnoreList() const { return ignore_; }
  const std::string& Nick() const { return nick_; }
  const std::string& UserName() const { return user_; }
  const std::string& AltNick() const { return altNick_; }
  // The last line sent to the server (for the diagnostics of the entry screen and the tests).
  const std::string& LastSentLine() const { return lastSent_; }
  // Saves the chat rows to the next free "IRCLog" + nnnn + ".wri"; the file's path.
  std::string SaveLog();

 private:
  struct TEvent {
    enum Kind { In, Out, Connected, Failed, Disconnected } kind;
    std::string sender, line;
  };
  void Loop();
  void Post(TEvent e);
  void Send(const std::string& line);  // queued for the thread; also seen as an outgoing line
  void OnRaw(bool in, const std::string& sender, const std::string& line);
  bool HandleCommandLine(const std::string& sender, const std::string& line);
  bool RunCommand(const std::string& text);
  void MessageReceived(const std::string& target, const std::string& sender, const std::string& text);
  void NamesReceived(const std::string& text);
  void WhoReceived(const std::string& text);
  void NickTaken();
  void ToggleIgnore(const std::string* oldName, const std::string* newName);
  bool IsIgnored(const std::string& name) const;
  void RefreshUsers();
  void AddUser(const std::string& name);
  int32_t UserStateOf(const std::string& sender) const;
  void ShowLine(const std::string& text, uint32_t colour);
  void ClampChat();
  bool Screen() const { return !hooks_.screenExists || hooks_.screenExists(); }
  int RandomBetween(int low, int high);

  TIrcLobbyHooks hooks_;
  TLobbyLists lists_;
  std::vector<std::string> ignore_;
  std::string user_, nick_, altNick_, password_, realname_, server_;
  std::string connectedName_, lastSent_;
  bool haveClient_ = false;

  TIrcConnection connection_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, connected_{false}, connectWanted_{false}, quitWanted_{false};
  std::mutex lock_;
  std::deque<std::string> outbox_;
  std::deque<TEvent> inbox_;
  std::string quitReason_;
  uint32_t random_ = 0x2545F491u;
};

}  // namespace zk::mp
