/*
 * Runs the IRC lobby with two threads that meet in two queues. Loop, on its own thread, owns the
 * traffic: it connects, sends what Send put into outbox_, reads lines and posts events to inbox_.
 * Pump, on the main thread, takes those events and turns them into chat rows, user rows and ignore
 * entries. Sent lines come back as events too, which is how the player's own messages reach the
 * chat. SetNames must come before RequestConnect, and again after a disconnect that Pump has
 * handled with the screen present. lock_ guards the queues and the names that Loop copies.
 */
#include "engine/multiplayer/SIRCThread.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/clock/Clock.h"
#include "platform/text/CodePage.h"

namespace zk::mp {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Takes off blanks only, unlike Trim; a text of nothing but blanks becomes empty. User rows carry
// a leading blank, so nicknames are compared after this.
std::string TrimLeft(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

// Blanks and control characters off both ends.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    // With only blanks left, i is already at the end and find gives npos, so the loop ends without
    // an empty word: "a  b " gives "a" and "b".
    const size_t j = s.find(' ', i);
    if (i < s.size()) out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? s.size() : j;
  }
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

template <typename Rows>
void CutRows(Rows& rows) {
  // Cuts to one row below the limit, dropping the oldest: at 3001 rows the first 2 go and 2999
  // stay.
  if (rows.size() > kMaxLobbyRows) rows.erase(rows.begin(), rows.begin() + ptrdiff_t(rows.size() - (kMaxLobbyRows - 1)));
}

}  // namespace

// Hides the prefix that marks a game client, also behind a single mode character: "_ZKP_Bob" shows
// as "Bob" and "@_ZKP_Bob" as "@Bob".
std::string DisplayNick(const std::string& nick) {
  const std::string prefix = kGamePrefix;
  if (StartsWith(nick, prefix)) return nick.substr(prefix.size());
  if (nick.size() > prefix.size() && nick.compare(1, prefix.size(), prefix) == 0)
    return nick.substr(0, 1) + nick.substr(1 + prefix.size());
  return nick;
}

// Removes these characters wherever they stand, not just in front.
std::string StripNickModes(const std::string& nick) {
  std::string out;
  for (char c : nick)
    if (c != '%' && c != '&' && c != '+' && c != '@') out += c;
  return out;
}

// Drops what is not a letter, digit, bracket or underscore. The lowering spares only position 0 of
// the input: "Big Bob!" becomes "Bigbob", but "!Bob" becomes "bob", since its first letter is not
// at position 0.
std::string NickFilter(const std::string& text, bool lowering) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '{' || c == '}' ||
                      c == '(' || c == ')' || c == '_';
    if (!keep || static_cast<unsigned char>(c) > 127) continue;
    if (lowering && i > 0) c = char(std::tolower(static_cast<unsigned char>(c)));
    out += c;
  }
  return out;
}

std::string AltName(const std::string& name, int number) {
  std::string base = name;
  // Replaces an earlier three-digit suffix instead of piling up a new one: "Bob" with 123 gives
  // "Bob_123_", and that with 456 gives "Bob_456_". This relies on NickTaken drawing numbers from
  // 100 to 999.
  if (base.size() >= 5 && base.back() == '_' && base[base.size() - 5] == '_') base.resize(base.size() - 5);
  return base + "_" + std::to_string(number) + "_";
}

TIRCThread::TIRCThread(TIrcLobbyHooks hooks) : hooks_(std::move(hooks)) {
  random_ ^= uint32_t(MonotonicMs());
  // Started in the body, when all members exist; several that Loop uses are declared after
  // thread_, so starting it in the initialiser list would be too early.
  thread_ = std::thread([this] { Loop(); });
}

TIRCThread::~TIRCThread() { Stop(); }

int TIRCThread::RandomBetween(int low, int high) {
  random_ = random_ * 1664525u + 1013904223u;
  // Scales the 32-bit state to the range by its high bits, both ends included. For 100 to 999
  // there are 900 values, and a state of 0x80000000 gives 100 + 450 = 550.
  return low + int((uint64_t(random_) * uint64_t(high - low + 1)) >> 32);
}

// The flag is set before the wake, so that the woken thread finds it. A second call does nothing
// more, because the thread is no longer joinable; the destructor relies on this.
void TIRCThread::Stop() {
  stop_ = true;
  connection_.Wake();
  if (thread_.joinable()) thread_.join();
}

// ---- the thread: connecting and carrying lines ----------------------------------------------------

void TIRCThread::Post(TEvent e) {
  std::lock_guard<std::mutex> g(lock_);
  inbox_.push_back(std::move(e));
}

// Only queues the line; Loop sends it and posts it back as an Out event. The caller must not hold
// lock_, which is taken here and is not recursive.
void TIRCThread::Send(const std::string& line) {
  {
    std::lock_guard<std::mutex> g(lock_);
    outbox_.push_back(line);
  }
  connection_.Wake();
}

void TIRCThread::Loop() {
  uint64_t lastHeard = MonotonicMs();
  bool pinged = false;
  while (!stop_) {
    // The exchange consumes the request in one step, so one that arrives during the connect below
    // stays set and is served on the next pass.
    if (connectWanted_.exchange(false)) {
      std::string server, user, nick, password, realname;
      {
        std::lock_guard<std::mutex> g(lock_);
        // Copied under the lock so that the long connect runs without it and the main thread can
        // go on. Clearing the outbox keeps lines meant for the old connection from reaching the
        // new one.
        server = server_, user = user_, nick = nick_, password = password_, realname = realname_;
        outbox_.clear();
      }
      if (connection_.Connected()) {
        connection_.SendLine("QUIT :");
        connection_.Close();
      }
      std::string error;
      if (connection_.Connect(server, hooks_.connectTimeoutMs, error, [this] { return stop_.load(); })) {
        connected_ = true;
        lastHeard = MonotonicMs();
        pinged = false;
        Post({TEvent::Connected, "", ""});
        // Registration; the password line is never shown anywhere.
        if (!password.empty()) connection_.SendLine("PASS " + password);
        for (const std::string& l : {"NICK " + nick, "USER " + (user.empty() ? nick : user) + " 0 * :" + realname}) {
          connection_.SendLine(l);
          Post({TEvent::Out, nick, l});
        }
      } else {
        Post({TEvent::Failed, "", error});
      }
    }
    std::deque<std::string> out;
    {
      std::lock_guard<std::mutex> g(lock_);
      // The swap keeps the lock short and the order of the lines intact. New lines wait for the
      // next pass.
      out.swap(outbox_);
    }
    for (const std::string& l : out) {
      if (!connection_.Connected()) break;
      connection_.SendLine(l);
      Post({TEvent::Out, "", l});
      // A sent QUIT closes at once, and the check at the top of this loop drops the lines behind
      // it. The event is posted here because the pass then leaves at the "not connected" branch
      // below, before the check at its end.
      if (Upper(l.substr(0, 4)) == "QUIT") {
        connection_.Close();
        connected_ = false;
        Post({TEvent::Disconnected, "", ""});
      }
    }
    if (!connection_.Connected()) {
      // Keeps an idle thread from spinning, while stop_ and connectWanted_ are still looked at
      // after a few milliseconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    std::string line;
    switch (connection_.ReadLine(line, 100)) {
      case TIrcConnection::TRead::Line: {
        lastHeard = MonotonicMs();
        pinged = false;
        // Splits off the server's prefix and keeps its nickname: ":Bob!b@host PRIVMSG #x :hi"
        // gives sender "Bob" and rest "PRIVMSG #x :hi". A prefix without a blank behind it leaves
        // the rest empty.
        std::string sender, rest = line;
        if (!rest.empty() && rest[0] == ':') {
          const size_t blank = rest.find(' ');
          const std::string prefix = rest.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
          sender = prefix.substr(0, prefix.find('!'));
          rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        }
        // Answered here and not in Pump, so that a busy main thread does not cost the connection.
        // The token goes back unchanged: "PING :abc" is answered by "PONG :abc".
        if (Upper(rest.substr(0, 4)) == "PING") connection_.SendLine("PONG" + rest.substr(4));
        Post({TEvent::In, sender, rest});
        break;
      }
      case TIrcConnection::TRead::Nothing:
        if (MonotonicMs() - lastHeard > uint64_t(hooks_.readTimeoutMs)) {
          if (!pinged) {
            connection_.SendLine("PING :alive");
            pinged = true;
            // Moves the mark so that 60 seconds remain. With the default 240000 ms the silence now
            // counts as 180000, and the limit is passed again after another 60000; then the
            // connection is closed. Any line received in between resets both values. The unsigned
            // subtraction stays right even if it wraps soon after the clock's start.
            lastHeard = MonotonicMs() - uint64_t(hooks_.readTimeoutMs) + 60000;
          } else {
            connection_.Close();
          }
        }
        break;
      case TIrcConnection::TRead::Woken:
        break;
      case TIrcConnection::TRead::Closed:
        break;
    }
    // Catches a connection that ended during the read or by the silence limit. Clearing connected_
    // makes sure the event is posted once.
    if (!connection_.Connected() && connected_) {
      connected_ = false;
      Post({TEvent::Disconnected, "", ""});
    }
  }
  if (connection_.Connected()) {
    connection_.SendLine("QUIT :");
    connection_.Close();
  }
  connected_ = false;
}

// ---- the main thread ----------------------------------------------------------------------------

void TIRCThread::SetNames(const std::string* user, const std::string& nick, const std::string* password,
                          const std::string* realname) {
  if (!haveClient_) {
    haveClient_ = true;
    ignore_.clear();
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    if (user) user_ = *user;
    nick_ = nick;
    // A valid nickname of its own: digits after an underscore, not a text in brackets.
    altNick_ = nick + "_" + std::to_string(RandomBetween(1000000, 9999999));
    if (realname) realname_ = *realname;
    password_ = password ? *password : std::string();
  }
  // Outside the locked block, since Send takes the same lock. Without a connection the name waits
  // in nick_ for the registration in Loop.
  if (connected_) Send("NICK " + nick);
}

void TIRCThread::RequestConnect(const std::string& server) {
  if (!haveClient_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    server_ = server;
  }
  lists_.chat.clear();
  lists_.users.clear();
  lists_.selectedUser = -1;
  // Set after server_ is stored, so that Loop cannot take up the request with the old address.
  connectWanted_ = true;
  connection_.Wake();
}

void TIRCThread::Disconnect() {
  // Goes through the queue like any other line; Loop closes the connection once it is sent, and
  // Pump clears up when the event arrives.
  if (connected_) Send("QUIT :");
}

void TIRCThread::SendText(const std::string& text, const std::string* target) {
  if (!haveClient_) return;
  // No target means the lobby channel. Commands are run first, so they work whichever target is
  // selected, even an ignored one.
  const std::string to = target ? TrimLeft(*target) : std::string(kLobbyChannel);
  if (RunCommand(text)) return;
  if (to != kLobbyChannel && IsIgnored(to)) {
    ShowLine("You can not send a private message to someone who is ignored.", kIrcRed);
    return;
  }
  std::string message = text;
  // "/me waves" is not a command of RunCommand and arrives here. It goes out as "ACTION waves"
  // between two characters of value 1, the form in which IRC carries emotes.
  if (Upper(message.substr(0, 3)) == "/ME") message = "\x01" "ACTION" + message.substr(3) + "\x01";
  Send("PRIVMSG " + to + " :" + message);
}

void TIRCThread::Pump() {
  std::deque<TEvent> events;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The events are taken out first and handled without the lock, because the handlers call Send,
    // which locks it again.
    events.swap(inbox_);
  }
  for (TEvent& e : events) {
    switch (e.kind) {
      case TEvent::Connected:
        connectedName_ = hooks_.playerName ? hooks_.playerName() : std::string();
        break;
      case TEvent::Failed:
        ShowLine("Error Connecting", kIrcRed);
        break;
      case TEvent::Disconnected:
        // Without the screen the client is kept, so haveClient_ and the ignore list outlast the
        // disconnect.
        if (!Screen()) break;
        connectedName_.clear();
        lists_.editEnabled = false;
        haveClient_ = false;  // the next SetNames makes a new client
        break;
      case TEvent::In:
        HandleServerLine(e.sender, e.line);
        break;
      case TEvent::Out:
        lastSent_ = e.line;
        OnRaw(false, nick_, e.line);
        break;
    }
  }
}

void TIRCThread::HandleServerLine(const std::string& sender, const std::string& line) {
  // The line is shown or consumed first; the steps below add what the lobby does in answer to it.
  OnRaw(true, sender, line);
  if (!Screen()) return;
  // Only the part before the first colon is split, so words of a message cannot pass for a
  // command.
  const std::vector<std::string> w = Words(line.substr(0, line.find(':')));
  const std::string first = w.empty() ? std::string() : Upper(w[0]);
  if (first == "001") {
    // The server's welcome: into the lobby channel.
    Send(std::string("JOIN ") + kLobbyChannel);
    Send(std::string("NAMES ") + kLobbyChannel);
    // Typing is allowed from the welcome on, not from the bare connection, as the server takes
    // channel commands only after registration.
    lists_.editEnabled = true;
  } else if (first == "JOIN" || first == "PART") {
    std::string who = sender;
    if (!who.empty() && who[0] == ':') who.erase(0, 1);
    ShowLine(DisplayNick(who) + (first == "JOIN" ? " joined the lobby" : " left the lobby"), kIrcBlue);
    RefreshUsers();
  }
}

void TIRCThread::OnRaw(bool in, const std::string& sender, const std::string& line) {
  if (!Screen() || line.empty()) return;
  // The password never reaches the chat.
  if (!in && Upper(line.substr(0, 5)) == "PASS ") return;
  bool show;
  if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
      std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]))) {
    // Three digits are certain here, so stoi cannot throw, and "001" compares as 1 in the table
    // below. The replies 352, 353 and 433 feed the lists or the nickname and are not shown
    // themselves.
    const int number = std::stoi(line.substr(0, 3));
    show = false;
    if (number == 352) WhoReceived(line);
    else if (number == 353) NamesReceived(line);
    else if (number == 433) NickTaken();
    else {
      static const int kHidden[] = {1, 2, 3, 4, 5, 251, 252, 254, 255, 265, 266, 315, 366, 372, 375, 376, 421};
      show = std::find(std::begin(kHidden), std::end(kHidden), number) == std::end(kHidden);
    }
  } else {
    show = !HandleCommandLine(sender, line);
  }
  if (!show) return;
  if (StartsWith(line, "NOTICE AUTH :")) ShowLine(line.substr(13), kIrcGrey);
  else ShowLine(line, kIrcLightGrey);
}

// True means the line is dealt with and its raw text stays out of the chat; false lets OnRaw show
// it as it came.
bool TIRCThread::HandleCommandLine(const std::string& sender, const std::string& line) {
  const size_t colon = line.find(':');
  const std::string head = line.substr(0, colon);
  const std::string trailing = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  const std::vector<std::string> w = Words(head);
  if (w.empty()) return false;
  const std::string cmd = Upper(w[0]);
  // These make no row here: HandleServerLine announces JOIN and PART, and Loop answers PING.
  static const char* const kQuiet[] = {"JOIN", "PART", "USER", "WHO", "NAMES", "NOTICE", "PING", "PONG", "MODE"};
  for (const char* q : kQuiet)
    if (cmd == q) return true;
  if (cmd == "NICK") {
    // Our own outgoing NICK has no colon, so it ends here without a row; a rename is announced
    // only from a line that carries the new name after one.
    if (!trailing.empty()) {
      if (IsIgnored(sender)) {
        // The entry follows the rename, otherwise an ignored user would be heard again under the
        // new name.
        const std::string old = TrimLeft(sender);
        ToggleIgnore(&old, &trailing);
      }
      ShowLine(DisplayNick(sender) + "`s nickname changed to " + DisplayNick(trailing), kIrcBlue);
      RefreshUsers();
    }
    return true;
  }
  if (cmd == "QUIT") {
    ShowLine(DisplayNick(sender) + " quit", kIrcBlue);
    RefreshUsers();
    return true;
  }
  if (cmd == "KICK") {
    // In "KICK #brenmark Bob :Ann" the third word is the user thrown out and the text after the
    // colon is shown as the one who did it. If it is our own nickname, the QUIT makes Loop close
    // the connection.
    const std::string kicked = w.size() > 2 ? w[2] : std::string();
    ShowLine(DisplayNick(kicked) + " was kicked by " + DisplayNick(trailing), kIrcBlue);
    RefreshUsers();
    if (!kicked.empty() && StripNickModes(kicked) == nick_) Send("QUIT :Kicked by Admin");
    return true;
  }
  if (cmd == "PRIVMSG") {
    MessageReceived(w.size() > 1 ? w[1] : std::string(), sender, trailing);
    return true;
  }
  return false;
}

void TIRCThread::MessageReceived(const std::string& target, const std::string& sender, const std::string& text) {
  if (IsIgnored(sender)) return;
  // Trim also removes the characters of value 1 around an emote, so the test below sees a plain
  // "ACTION waves" and substr(7) leaves "waves".
  const std::string t = Trim(text);
  if (Upper(t.substr(0, 6)) == "ACTION") {
    ShowLine("> " + DisplayNick(sender) + " " + (t.size() > 7 ? t.substr(7) : std::string()), kIrcPurple);
    return;
  }
  if (target != kLobbyChannel) {
    // A private line from our own nickname is the echo of one just sent, so the row names the
    // receiver instead of the sender.
    if (sender != nick_) ShowLine(DisplayNick(sender) + ": " + t, kIrcMagenta);
    else ShowLine("To " + DisplayNick(target) + ": " + t, kIrcMagenta);
    return;
  }
  const int32_t state = UserStateOf(sender);
  ShowLine(DisplayNick(sender) + ": " + t, state == -1 ? kIrcDarkGrey : state == 4 ? kIrcState4 : kIrcBlack);
}

int32_t TIRCThread::UserStateOf(const std::string& sender) const {
  // AddUser leaves our own nickname out of the user rows, so its state comes from the name: -1
  // with the game's prefix, else 0.
  if (sender == nick_) return StartsWith(nick_, kGamePrefix) ? -1 : 0;
  for (const TLobbyRow& r : lists_.users)
    if (TrimLeft(r.key) == sender) return r.state;
  return 0;
}

bool TIRCThread::RunCommand(const std::string& text) {
  // The upper-case copy serves only to recognise the command; arguments are cut from text and keep
  // their letter case.
  const std::string u = Upper(text);
  if (StartsWith(u, "/RAW")) {
    if (text.size() > 5) Send(text.substr(5));
  } else if (StartsWith(u, "/HELP")) {
    for (const char* l :
         {"> Commands", "> /clear - Clears irc log", "> /count - Returns amount of players in lobby",
          "> /ignore - Select user to ignore/un-ignore then type this command", "> /log - Saves irc log to a file",
          "> /nick [NEW NAME] - Changes your nick and multiplayer name",
          "> /me [MESSAGE] - Displays your name then your message as an emote",
          "> /myip - Displays your current IP and copies it to the clipboard"})
      ShowLine(l, kIrcGrey);
  } else if (StartsWith(u, "/COUNT")) {
    // The list has a row for the channel but none for the player, so the number comes out right:
    // two others in the lobby give 3.
    ShowLine(std::to_string(lists_.users.size()), kIrcGrey);
  } else if (StartsWith(u, "/MYIP")) {
    const std::string ip = hooks_.myIP ? hooks_.myIP() : std::string("ERROR");
    if (ip != "ERROR") {
      ShowLine("Your IP is: " + ip, kIrcGrey);
      if (hooks_.setClipboard) hooks_.setClipboard(ip);
    } else {
      ShowLine("Error recieving IP from MasterServer", kIrcRed);
    }
  } else if (StartsWith(u, "/CLEAR")) {
    lists_.chat.clear();
  } else if (StartsWith(u, "/LOG")) {
    SaveLog();
    ShowLine("Saved IRC Log", kIrcGrey);
  } else if (StartsWith(u, "/NICK")) {
    const std::string name = text.size() > 6 ? text.substr(6) : std::string();
    if (!name.empty()) {
      if (hooks_.setPlayerName) hooks_.setPlayerName(name);
      // The prefix goes on before the filter, so "/nick Big Bob" asks the server for "_ZKP_BigBob"
      // while the player's name is set as typed.
      SetNames(nullptr, NickFilter(kGamePrefix + name, false), nullptr, nullptr);
    }
  } else if (StartsWith(u, "/IGNORE")) {
    ToggleIgnore(nullptr, nullptr);
  } else {
    return false;
  }
  return true;
}

// The order matters: the answer to NAMES rebuilds the rows, and the one to WHO then fills in their
// states.
void TIRCThread::RefreshUsers() {
  Send(std::string("NAMES ") + kLobbyChannel);
  Send(std::string("WHO ") + kLobbyChannel);
}

void TIRCThread::AddUser(const std::string& name) {
  const std::string n = StripNickModes(name);
  if (TrimLeft(n) == nick_ || TrimLeft(n).empty()) return;
  TLobbyRow row;
  const bool red = IsIgnored(n);
  // For a game client the key keeps the full nickname and the text drops the prefix: " _ZKP_Bob"
  // is shown as " Bob". State -1 marks the row, and WhoReceived leaves such rows alone.
  if (StartsWith(TrimLeft(n), kGamePrefix)) {
    row.text = " " + DisplayNick(TrimLeft(n));
    row.key = n;
    row.state = -1;
    row.colour = red ? kIrcRed : kIrcDarkGrey;
  } else {
    row.text = " " + TrimLeft(n);
    row.key = row.text;
    row.colour = red ? kIrcRed : kIrcBlack;
  }
  lists_.users.push_back(row);
  CutRows(lists_.users);
}

void TIRCThread::NamesReceived(const std::string& text) {
  const size_t colon = text.find(':');
  const std::string names = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  const std::string keep = (lists_.selectedUser >= 0 && size_t(lists_.selectedUser) < lists_.users.size())
                               ? lists_.users[size_t(lists_.selectedUser)].key
                               : std::string("\x01none");
  lists_.users.clear();
  // Row 0 is always the channel itself; ToggleIgnore relies on this when it refuses to ignore it.
  lists_.users.push_back({"Lobby Channel", "Lobby Channel", 0, kIrcBlack});
  for (const std::string& n : Words(names)) AddUser(" " + n);
  lists_.selectedUser = 0;
  for (size_t i = 0; i < lists_.users.size(); ++i)
    if (lists_.users[i].key == keep) lists_.selectedUser = int32_t(i);
}

void TIRCThread::WhoReceived(const std::string& text) {
  const size_t cut = text.find(" :");
  const std::vector<std::string> w = Words(text.substr(0, cut));
  if (w.size() < 2 || cut == std::string::npos) return;
  // Before " :" the line ends with the nickname and its flags, so "352 Me #brenmark u h s Ann H :4
  // Ann" gives "Ann". The single digit after " :" becomes the state, here 4; without a digit the
  // line is passed over.
  const std::string nick = w[w.size() - 2];
  if (Upper(nick).find(kGamePrefix) != std::string::npos) return;
  const char c = cut + 2 < text.size() ? text[cut + 2] : ' ';
  if (!std::isdigit(static_cast<unsigned char>(c))) return;
  const int32_t state = c - '0';
  for (TLobbyRow& r : lists_.users)
    if (r.state >= 0 && TrimLeft(r.text) == StripNickModes(nick)) {
      if (r.state != state) {
        r.state = state;
        r.colour = state == 4 ? kIrcState4 : kIrcBlack;
      }
      break;
    }
}

void TIRCThread::NickTaken() {
  const int number = RandomBetween(100, 999);
  // Copied because SetNames overwrites nick_, and the row below needs the old name. The password
  // is handed back in, since a null one would clear it.
  const std::string old = nick_;
  const std::string user = AltName(user_, number), nick = AltName(nick_, number);
  const std::string password = password_;
  SetNames(&user, nick, &password, nullptr);  // sends the new nickname when connected
  ShowLine(DisplayNick(old) + " is taken, changed to " + DisplayNick(nick), kIrcBlue);
}

// An exact comparison, letter case included, after leading blanks are removed.
bool TIRCThread::IsIgnored(const std::string& name) const {
  const std::string n = TrimLeft(name);
  return std::find(ignore_.begin(), ignore_.end(), n) != ignore_.end();
}

// With both names it moves an entry to a new nickname; with null ones it switches the selected
// user's entry on or off.
void TIRCThread::ToggleIgnore(const std::string* oldName, const std::string* newName) {
  if (!Screen() || !haveClient_) return;
  if (oldName && newName) {
    if (auto it = std::find(ignore_.begin(), ignore_.end(), *oldName); it != ignore_.end()) ignore_.erase(it);
    ignore_.push_back(*newName);
    return;
  }
  const int32_t s = lists_.selectedUser;
  if (s < 0 || size_t(s) >= lists_.users.size()) return;
  if (s == 0) {
    ShowLine("You can not ignore the whole lobby. Please select a user to ignore.", kIrcRed);
    return;
  }
  // The row's nickname as the server names it (a game client's row shows it without its prefix).
  const std::string name = TrimLeft(lists_.users[size_t(s)].key);
  if (auto it = std::find(ignore_.begin(), ignore_.end(), name); it != ignore_.end()) {
    ignore_.erase(it);
    ShowLine("Removed ignore from " + DisplayNick(name), kIrcBlue);
  } else {
    ignore_.push_back(name);
    ShowLine("Ignoring " + DisplayNick(name), kIrcBlue);
  }
  // Asks for the names again so that the rows are rebuilt and AddUser gives the user the right
  // colour.
  RefreshUsers();
}

void TIRCThread::ShowLine(const std::string& text, uint32_t colour) {
  std::string t;
  // Every "#" is left out, so "#brenmark" is shown as "brenmark".
  for (char c : text)
    if (c != '#') t += c;
  const std::vector<std::string> lines = hooks_.wrapChat ? hooks_.wrapChat(t) : std::vector<std::string>{t};
  for (std::string l : lines) {
    if (l.empty()) continue;
    // Done for each wrapped line, so the ">" in front of help lines and emotes becomes an indent.
    if (l[0] == '>') l[0] = ' ';
    lists_.chat.push_back({l, l, 0, colour});
    CutRows(lists_.chat);
  }
}

std::string TIRCThread::SaveLog() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(hooks_.logFolder.empty() ? "." : hooks_.logFolder) / "IRC_Logs";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path file;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "IRCLog%04d.wri", n);
    file = folder / name;
    // Takes the first number without a file, so earlier logs are not overwritten. An error from
    // exists counts as "not there", which also ends the loop.
    if (!fs::exists(file, ec)) break;
  }
  // Binary mode, so that the "\r\n" written below stays as it is; Windows text mode would add a
  // second carriage return. The rows are converted from UTF-8 to the ANSI code page.
  std::ofstream out(file, std::ios::binary);
  for (const TLobbyRow& r : lists_.chat) out << WideToAnsi(Utf8ToWide(r.text)) << "\r\n";
  return file.string();
}

}  // namespace zk::mp
