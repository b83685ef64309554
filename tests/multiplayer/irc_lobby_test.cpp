// The IRC lobby against a real IRC server (ngircd, started by the test on a loopback port): the
// welcome leads into the channel, a taken nickname gets its alternative, a kick leaves with its
// reason, and the lobby's own rules on names, commands, rows and the log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/multiplayer/SIRCThread.h"
#include "platform/irc/Irc.h"
#include "tests/common/PlayFolderTest.h"
#include "tests/common/TestHttpServer.h"

namespace zk::mp {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNgircd = "/usr/sbin/ngircd";

int FreePort() {
  uint16_t port = 0;
  close(zk::test::BindLoopback(port));
  return port;
}

// An ngircd of the test's own.
class TIrcServer {
 public:
  TIrcServer() {
    folder_ = fs::temp_directory_path() / ("zk_irc_" + std::to_string(getpid()) + "_" + std::to_string(FreePort()));
    fs::create_directories(folder_);
    port_ = FreePort();
    std::ofstream conf(folder_ / "ngircd.conf");
    conf << "[Global]\nName = irc.test.local\nInfo = Lobby test\nAdminInfo1 = test\nAdminInfo2 = test\n"
         << "AdminEMail = test@test.local\nListen = 127.0.0.1\nPorts = " << port_ << "\nMotdPhrase = \"Lobby\"\n";
    if (getuid() == 0) conf << "ServerUID = 65534\nServerGID = 65534\n";
    conf << "[Limits]\nMaxNickLength = 30\n[Options]\nIdent = no\nPAM = no\nDNS = no\nRequireAuthPing = no\n";
    conf.close();
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(kNgircd, kNgircd, "-n", "-f", (folder_ / "ngircd.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~TIrcServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Ready() const {
    TIrcConnection c;
    std::string e;
    return c.Connect(Address(), 200, e);
  }

 private:
  fs::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A plain client of the test: registers, and collects what it receives.
struct TRawClient {
  TIrcConnection c;
  std::vector<std::string> seen;
  bool Register(const std::string& address, const std::string& nick) {
    std::string e;
    if (!c.Connect(address, 2000, e)) return false;
    c.SendLine("NICK " + nick);
    c.SendLine("USER " + nick + " 0 * :test");
    return WaitFor(" 001 ");
  }
  bool WaitFor(const std::string& text, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (const auto& s : seen)
      if (s.find(text) != std::string::npos) return true;
    while (std::chrono::steady_clock::now() < end) {
      std::string line;
      if (c.ReadLine(line, 50) == TIrcConnection::TRead::Line) {
        if (line.rfind("PING", 0) == 0) c.SendLine("PONG" + line.substr(4));
        seen.push_back(line);
        if (line.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
};

// Pumps the lobby until the condition holds.
template <typename Cond>
bool PumpUntil(TIRCThread& t, Cond cond, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    t.Pump();
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool ChatHas(TIRCThread& t, const std::string& text) {
  for (const TLobbyRow& r : t.Lists().chat)
    if (r.text.find(text) != std::string::npos) return true;
  return false;
}

class IrcLobby : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNgircd, X_OK) != 0) GTEST_SKIP() << "ngircd is not installed (scripts/setup installs it)";
    server_ = std::make_unique<TIrcServer>();
    ASSERT_TRUE(server_->Ready());
  }
  TIrcLobbyHooks Hooks() {
    TIrcLobbyHooks h;
    h.playerName = [] { return std::string("Bob"); };
    h.logFolder = (fs::temp_directory_path() / ("zk_irclog_" + std::to_string(getpid()))).string();
    h.connectTimeoutMs = 2000;
    return h;
  }
  void Join(TIRCThread& t, const std::string& name) {
    const std::string user = NickFilter(name, true), real = NickFilter("R" + name + "N", true);
    t.SetNames(&user, NickFilter(kGamePrefix + name, false), nullptr, &real);
    t.RequestConnect(server_->Address());
  }
  std::unique_ptr<TIrcServer> server_;
};

TEST_F(IrcLobby, WelcomeJoinsTheChannelAndNamesFillTheUsers) {
  TRawClient admin;
  ASSERT_TRUE(admin.Register(server_->Address(), "Admin"));
  admin.c.SendLine("JOIN #brenmark");
  ASSERT_TRUE(admin.WaitFor("366"));
  TIRCThread lobby(Hooks());
  Join(lobby, "Bob");
  ASSERT_TRUE(PumpUntil(lobby, [&] { return lobby.Lists().editEnabled && lobby.Lists().users.size() >= 2; }));
  EXPECT_TRUE(admin.WaitFor("JOIN"));
  const auto& users = lobby.Lists().users;
  EXPECT_EQ(users[0].text, "Lobby Channel");
  EXPECT_EQ(users[1].text, " Admin");
  // The numeric replies of the welcome never reach the chat; the join does, in blue.
  for (const TLobbyRow& r : lobby.Lists().chat) EXPECT_EQ(r.text.find("Welcome"), std::string::npos) << r.text;
  ASSERT_TRUE(PumpUntil(lobby, [&] { return ChatHas(lobby, "Bob joined the lobby"); }));
  // A message in each direction, an action, and a private message.
  lobby.SendText("hello all", nullptr);
  EXPECT_TRUE(admin.WaitFor("PRIVMSG #brenmark :hello all"));
  admin.c.SendLine("PRIVMSG #brenmark :hi #bob");
  admin.c.SendLine("PRIVMSG _ZKP_Bob :psst");
  ASSERT_TRUE(PumpUntil(lobby, [&] { return ChatHas(lobby, "Admin: psst"); }));
  EXPECT_TRUE(ChatHas(lobby, "Bob: hello all"));
  EXPECT_TRUE(ChatHas(lobby, "Admin: hi bob"));  // "#" is markup for the list and is removed
  lobby.SendText("/me waves", nullptr);
  ASSERT_TRUE(PumpUntil(lobby, [&] { return ChatHas(lobby, " Bob waves"); }));
  // The log.
  lobby.SendText("/log", nullptr);
  const fs::path log = fs::path(Hooks().logFolder) / "IRC_Logs" / "IRCLog0000.wri";
  ASSERT_TRUE(fs::exists(log));
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Bob: hello all\r\n"), std::string::npos);
  fs::remove_all(Hooks().logFolder);
}

TEST_F(IrcLobby, ATakenNickGetsItsAlternativeAndAKickLeaves) {
  TRawClient admin, squatter;
  ASSERT_TRUE(admin.Register(server_->Address(), "Admin"));
  admin.c.SendLine("JOIN #brenmark");
  ASSERT_TRUE(admin.WaitFor("366"));
  ASSERT_TRUE(squatter.Register(server_->Address(), "_ZKP_Bob"));
  TIRCThread lobby(Hooks());
  Join(lobby, "Bob");
  ASSERT_TRUE(PumpUntil(lobby, [&] { return lobby.Lists().editEnabled; }));
  const std::string nick = lobby.Nick();
  ASSERT_EQ(nick.size(), std::string("_ZKP_Bob_123_").size()) << nick;
  EXPECT_EQ(nick.rfind("_ZKP_Bob_", 0), 0u);
  EXPECT_TRUE(ChatHas(lobby, "Bob is taken, changed to Bob_"));
  // The alternative nickname is one an IRC server takes.
  for (char c : lobby.AltNick()) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << lobby.AltNick();
  ASSERT_TRUE(PumpUntil(lobby, [&] { return ChatHas(lobby, "joined the lobby"); }));
  admin.c.SendLine("KICK #brenmark " + nick + " :enough");
  // The lines the thread sent are seen when Pump takes them: wait for the leave itself.
  ASSERT_TRUE(PumpUntil(lobby, [&] { return lobby.LastSentLine() == "QUIT :Kicked by Admin"; }))
      << lobby.LastSentLine();
  EXPECT_TRUE(PumpUntil(lobby, [&] { return !lobby.IsConnected(); }));
  EXPECT_TRUE(ChatHas(lobby, " was kicked by enough"));
}

TEST_F(IrcLobby, AnUnreachableServerFailsQuicklyAndStopDoesNotHang) {
  TIrcLobbyHooks h = Hooks();
  h.connectTimeoutMs = 300;
  auto lobby = std::make_unique<TIRCThread>(h);
  const std::string user = "bob";
  lobby->SetNames(&user, "_ZKP_Bob", nullptr, nullptr);
  lobby->RequestConnect("192.0.2.1:6667");  // a documentation address: nobody answers
  ASSERT_TRUE(PumpUntil(*lobby, [&] { return ChatHas(*lobby, "Error Connecting"); }, 3000));
  const auto start = std::chrono::steady_clock::now();
  lobby.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A listening socket that takes no connection: its queue is full, so a further connect hangs
// until its time-out.
struct TFullListener {
  int fd = -1;
  std::vector<int> fillers;
  int port = 0;
  TFullListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 0) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)!connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(c);
    }
  }
  ~TFullListener() {
    for (int c : fillers) close(c);
    if (fd >= 0) close(fd);
  }
};

// The thread's stop ends a connect and a name lookup at once: the wake asks whether to give up.
TEST(IrcConnection, AStopEndsAConnectAndANameLookupAtOnce) {
  TFullListener full;
  ASSERT_GT(full.port, 0);
  for (const std::string& address : {"127.0.0.1:" + std::to_string(full.port), std::string("lookup.invalid:6667")}) {
    TIrcConnection c;
    std::string error;
    c.Wake();  // the stop came before the connect began, or while it runs: the same
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.Connect(address, 10000, error, [] { return true; })) << address;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << address;
    EXPECT_EQ(error, "Cancelled") << address;
  }
  // A wake that is no stop does not end it: the connect waits out its time.
  TIrcConnection c;
  std::string error;
  c.Wake();
  EXPECT_FALSE(c.Connect("127.0.0.1:" + std::to_string(full.port), 300, error, [] { return false; }));
  EXPECT_EQ(error, "Connection timed out");
}

TEST(IrcNames, DisplayAndFilters) {
  const std::pair<const char*, const char*> display[] = {
      {"_ZKP_Bob", "Bob"}, {"@_ZKP_Bob", "@Bob"}, {" _ZKP_Bob", " Bob"}, {"Carl", "Carl"}};
  for (const auto& [in, out] : display) EXPECT_EQ(DisplayNick(in), out);
  EXPECT_EQ(StripNickModes("@+%&x"), "x");
  EXPECT_EQ(NickFilter("Bob Smith!", false), "BobSmith");
  EXPECT_EQ(NickFilter("RBob SmithN", true), "Rbobsmithn");
  EXPECT_EQ(AltName("_ZKP_Bob", 123), "_ZKP_Bob_123_");
  EXPECT_EQ(AltName("_ZKP_Bob_123_", 456), "_ZKP_Bob_456_");
}

// The entry screen of the game joins the lobby channel with the server of its setting, lists
// its users and chat, and sends the line typed into its edit; the players of the channel see it.
class IrcEntryScreen : public zk::test::TPlayFolderTest {
 protected:
  IrcEntryScreen() : TPlayFolderTest("zk_irc_entry_") {}
};

TEST_F(IrcEntryScreen, TheLineTypedOnTheEntryScreenReachesTheChannel) {
  if (access(kNgircd, X_OK) != 0) GTEST_SKIP() << "ngircd is not installed (scripts/setup installs it)";
  TIrcServer server;
  ASSERT_TRUE(server.Ready());
  TRawClient admin;
  ASSERT_TRUE(admin.Register(server.Address(), "Admin"));
  admin.c.SendLine("JOIN #brenmark");
  ASSERT_TRUE(admin.WaitFor("366"));
  std::string out;
  int code = -1;
  std::thread game([&] {
    // Multiplayer; once in the channel, a line typed into the IRC edit and Enter.
    out = RunScript("click 388 305\nawait tree \" Admin\"\n"
                    "await tree ircchat edit:|Start MultiServer_ircchatedit [TDXImageEdit] (16,524,180,24) visible "
                    "enabled\ntree " +
                        Out("entry.txt") +
                        "\nclick 100 536\ntext hello from the screen\nkey enter\nawait tree Ann: hello from the "
                        "screen\ntree " +
                        Out("sent.txt") + "\nclick 710 562\nwait 300\n",
                    "--size 800x600 --real-time --setting IrcServerAddress=" + server.Address() +
                        " --setting MultiPlayerName=Ann",
                    code);
  });
  const bool seen = admin.WaitFor("PRIVMSG #brenmark :hello from the screen", 90000);
  game.join();
  ASSERT_EQ(code, 0) << out;
  EXPECT_TRUE(seen) << "the channel never saw the line";
  EXPECT_TRUE(admin.WaitFor("_ZKP_Ann")) << "the screen's nickname";
  const std::string entry = zk::test::ReadText(Out("entry.txt"));
  // The users' list: the channel's row, then its users; the edit is enabled once connected.
  EXPECT_NE(entry.find("\"Lobby Channel\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("\" Admin\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("ircchat edit:|Start MultiServer_ircchatedit [TDXImageEdit] (16,524,180,24) visible enabled"),
            std::string::npos)
      << entry;
  EXPECT_NE(zk::test::ReadText(Out("sent.txt")).find("Ann: hello from the screen"), std::string::npos);
}

}  // namespace
}  // namespace zk::mp
