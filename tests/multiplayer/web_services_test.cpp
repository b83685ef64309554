// The web services: reply conventions and texts, the seeded shift, and the master-server and
// ladder clients against an HTTP server of the tests' own on loopback.
#include <gtest/gtest.h>

#include "engine/multiplayer/SClanbase.h"
#include "engine/multiplayer/SMasterServer.h"
#include "engine/multiplayer/SWebServices.h"
#include "tests/common/TestHttpServer.h"
#include "tests/multiplayer/VirtualGame.h"

namespace zk::mp {
namespace {

using zk::test::FieldOf;
using zk::test::TFormFields;
using zk::test::TTestHttpServer;

// The master-server thread's hooks of a test: the status queries it sends, on the game's
// multiplayer screens.
TMasterServerHooks StatusQueryHooks(std::function<void(const TSockAddr&)> sendStatusQuery) {
  // Hooks not set here keep their defaults, which is enough for tests that only refresh the list.
  // The announcing test fills in its own.
  TMasterServerHooks h;
  h.sendStatusQuery = std::move(sendStatusQuery);
  h.multiplayerScreensActive = [] { return true; };
  return h;
}

TEST(WebReplies, ErrorTextsAndReplyForms) {
  // An error reply is the code, then "+" and a line number. The prefix may be in lower case, a
  // code without a text of its own becomes "Unknown Error", a missing "+" gives line -1, and a "+"
  // with nothing after it leaves the number empty.
  const std::pair<const char*, const char*> cases[] = {
      {"ERR402+57", "Incompatible Version On Line: 57"}, {"err500+3", "Internal Server Error On Line: 3"},
      {"ERR503", "Service Unavailable On Line: -1"},     {"ERR999+1", "Unknown Error On Line: 1"},
      {"ERR400+", "Bad Request On Line: "},
  };
  for (const auto& [reply, text] : cases) EXPECT_EQ(ReplyErrorText(reply), text) << reply;
  EXPECT_TRUE(IsOkReply("OK:"));
  // Unlike the error prefix, "OK:" has to match in case.
  EXPECT_FALSE(IsOkReply("ok:data"));
  // Code 401 is kept apart from the other errors: IsErrorReply denies it, so a caller has to ask
  // IsErr401Reply as well. The ladder login words it by the step that brought it.
  EXPECT_FALSE(IsErrorReply("ERR401+2"));
  EXPECT_TRUE(IsErr401Reply("ERR401+2"));
  EXPECT_FALSE(IsErrorReply("ER"));
  std::string result = "x";
  // A reply that is no error must leave the caller's result as it was, so "x" survives.
  EXPECT_FALSE(TakeErrorReply("<html>", result));
  EXPECT_EQ(result, "x");
  EXPECT_EQ(StripTags("a<b>c<d>e"), "ace");
  // A tag needs a "<" with a ">" after it. Here the only "<" comes last of the two, so nothing is
  // cut.
  EXPECT_EQ(StripTags("x>y<z"), "x>y<z");
  // Number 11004 is swapped for a plain message, while 10061 below passes through whole, line
  // break included.
  EXPECT_EQ(SocketErrorText("Socket Error # 11004\r\nHost not found."), "Not Connected To Internet");
  EXPECT_EQ(SocketErrorText("Socket Error # 10061\r\nRefused"), "Socket Error # 10061\r\nRefused");
  EXPECT_EQ(QuotedReply("<b>proxy</b> says no"), "Error \"proxy says no\"");
}

TEST(WebReplies, SplittingAndVersions) {
  // An empty item in the middle counts, a trailing ";" adds none, and an empty text still gives
  // one empty item.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a;b", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"a;b;", {"a", "b"}}, {"", {""}}, {"one", {"one"}},
  };
  for (const auto& [text, items] : cases) {
    // The list starts filled to show that SplitReplyList replaces the contents instead of
    // appending to them.
    std::vector<std::string> list = {"stale"};
    SplitReplyList(text, list);
    EXPECT_EQ(list, items) << text;
  }
  // The result has four parts and so three dots: parts that are missing stay empty, and a fifth is
  // dropped.
  EXPECT_EQ(DottedVersion("1.10"), "1.10..");
  // A letter turns into a dot and its place in the alphabet, so b gives ".2". In "v2" below, v
  // gives ".22", the digit 2 joins it to make ".222", and two more dots fill up the three.
  EXPECT_EQ(DottedVersion("1.10b"), "1.10.2.");
  EXPECT_EQ(DottedVersion("2.3.4.5.6"), "2.3.4.5");
  EXPECT_EQ(DottedVersion("v2"), ".222..");
  // Sign, point and zeros go, which leaves 5, 3 and 1. Without zeros, each digit of a key moves
  // its byte by at least one.
  EXPECT_EQ(KeyDigitsOf("-0.50301"), "531");
}

TEST(WebReplies, SeededShift) {
  // The keys of the seeds the services use (the digits of |sin seed| without '.', '0' and '-'),
  // and a text through each of them.
  const char* const keys[] = {"756824953", "958924274", "279415498", "656986598", "989358246",
                              "412118485", "544211188", "999992655", "536572918", "421673682"};
  for (int32_t seed = 4; seed <= 13; ++seed) {
    EXPECT_EQ(ShiftKey(seed), keys[seed - 4]) << seed;
    // The 36 bytes run through the nine-digit key four times, and the two high bytes check that
    // the sum wraps. With seed 4, 0xFE at index 14 meets digit 14 % 9 = 5 of the key, a 4, and
    // becomes 0x02.
    const std::string text = "127.0.0.1;Host\xFE\xFF" + std::string(20, 'x');
    const std::string shifted = ShiftBySeed(text, seed, false);
    // Fatal on a mismatch, because the loop below indexes shifted by the size of text.
    ASSERT_EQ(shifted.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(uint8_t(shifted[i] - text[i]), uint8_t(keys[seed - 4][i % 9] - '0')) << seed << " " << i;
    EXPECT_EQ(ShiftBySeed(shifted, seed, true), text) << seed;
  }
  EXPECT_EQ(ShiftKey(4), "756824953");  // |sin 4| = 0.756802495307928...
  // The key digits 7, 5, 6 and 8 are added to "A" in turn, giving H, F, G and I.
  EXPECT_EQ(ShiftBySeed("AAAA", 4, false), "HFGI");
  EXPECT_EQ(ShiftBySeed("", 7, false), "");
}

// A status reply (datagram 39's payload) laid out byte by byte as a server sends it.
std::vector<uint8_t> StatusPayload(int players, int capacity, int32_t seed, int32_t version = 37) {
  // Zero-filled, so bytes that no field writes go out as 0. A string is a length byte and its
  // characters; the offsets leave room for 20 characters at 6 and at 33, and for 10 at 54. A
  // longer text would run into the next field or past the end.
  std::vector<uint8_t> p(65, 0);
  auto i32 = [&](size_t at, int32_t v) {
    // Lowest byte first, whatever the machine's own order: version 37 is laid out as 37, 0, 0, 0.
    for (int k = 0; k < 4; ++k) p[at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
  };
  auto str = [&](size_t at, const std::string& s) {
    p[at] = uint8_t(s.size());
    for (size_t k = 0; k < s.size(); ++k) p[at + 1 + k] = uint8_t(s[k]);
  };
  i32(0, version);
  p[4] = uint8_t(players);
  p[5] = uint8_t(capacity);
  str(6, "srv");
  i32(27, seed);
  str(33, "Base");
  str(54, "1.0");
  return p;
}

TEST(MasterServer, ListOfTwoHostsGivesTwoRowsWithTheirPing) {
  // The list is shifted by the seed that came with the request, so the client has to undo it with
  // the seed it has just sent. One address comes without a port and one with it, to cover both
  // forms.
  TTestHttpServer server([](const TFormFields& f) -> std::string {
    if (FieldOf(f, "ACTION") != "GETLIST") return "ERR400+1";
    const int32_t seed = std::stoi(FieldOf(f, "SEED"));
    return "OK:" + ShiftBySeed("127.0.0.2;Alice;127.0.0.3:27963;Bob", seed, false);
  });
  TTestClock clock;
  std::vector<TSockAddr> queried;
  TMasterServerThread ms({server.Url(), false, false, &clock, {2000, 2000}},
                         StatusQueryHooks([&](const TSockAddr& to) { queried.push_back(to); }));
  ms.StartRefresh();
  clock.Advance(100);
  ASSERT_TRUE(ms.RunOnce());  // the fetch
  EXPECT_TRUE(ms.Processing());
  // Two more turns send the two queries. The clock stands still meanwhile, so both pings count
  // from the same moment.
  ms.RunOnce();
  ms.RunOnce();
  ASSERT_EQ(queried.size(), 2u);
  EXPECT_EQ(net::FormatSockAddr(queried[1], true), "127.0.0.3:27963");
  EXPECT_EQ(ms.State(), 2);
  // Time moves only by these calls, which makes the pings exact: 40 for Alice, and 40 + 30 = 70
  // for Bob.
  clock.Advance(40);
  auto p1 = StatusPayload(2, 8, 77);
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 2, 27963), p1.data(), p1.size());
  clock.Advance(30);
  auto p2 = StatusPayload(1, 4, 88);
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 3, 27963), p2.data(), p2.size());
  // Not listed, a wrong protocol, impossible counts: nothing.
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 9, 27963), p2.data(), p2.size());
  auto bad = StatusPayload(5, 4, 1);
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 2, 27963), bad.data(), bad.size());
  auto old = StatusPayload(1, 4, 1, 36);
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 2, 27963), old.data(), old.size());
  auto rows = ms.Servers().Snapshot();
  // Still two rows: the three refused replies added none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].hostName, "Alice");
  EXPECT_EQ(rows[0].ping, 40);
  EXPECT_EQ(rows[0].gameValue, 77);
  EXPECT_EQ(rows[1].hostName, "Bob");
  EXPECT_EQ(rows[1].ping, 70);
  // A second reply only updates the counts.
  auto again = StatusPayload(3, 8, 99);
  ms.ReplyGenericStatusMS(TSockAddr::Ipv4(127, 0, 0, 2, 27963), again.data(), again.size());
  rows = ms.Servers().Snapshot();
  EXPECT_EQ(rows[0].players, 3);
  // The second reply carried 99, but the value taken from the first one stays.
  EXPECT_EQ(rows[0].gameValue, 77);
  ms.RunOnce();
  // With both hosts queried, a further turn takes State from 2 back to 0.
  EXPECT_EQ(ms.State(), 0);
}

// The list's status query goes out through the multiplayer session's socket to a hosted game, and
// the host's answer, which the session hands on, makes the game's row.
TEST(MasterServer, StatusQueriesGoThroughTheSessionAndTheHostsAnswerMakesItsRow) {
  TTestHttpServer server([](const TFormFields& f) {
    return "OK:" + ShiftBySeed("127.0.0.1;Alice", std::stoi(FieldOf(f, "SEED")), false);
  });
  test::TVirtualGame g(1);
  TMultiSession& host = *g.Peer(0).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 5000));
  // Declared before the session because statusReply captures it, but made after it because its own
  // hook sends through asker. It has to exist before asker is first pumped, since a status reply
  // is handed on through this pointer.
  std::unique_ptr<TMasterServerThread> ms;
  TSessionConfig c;
  c.clock = &g.Clock();
  c.pumped = true;
  c.makeTransport = [&] { return g.Net().MakeTransport(); };
  c.statusReply = [&](const TSockAddr& from, const uint8_t* p, size_t n) { ms->ReplyGenericStatusMS(from, p, n); };
  TMultiSession asker(c);
  asker.StartClient();
  ms = std::make_unique<TMasterServerThread>(
      TMasterServerConfig{server.Url(), false, false, &g.Clock(), {2000, 2000}},
      StatusQueryHooks([&](const TSockAddr& to) { asker.SendStatusQuery(to); }));
  ms->StartRefresh();
  ASSERT_TRUE(ms->RunOnce());  // the fetch
  ms->RunOnce();               // the query
  ASSERT_TRUE(g.StepUntil(
      [&] {
        // asker was made outside the TVirtualGame, so it is pumped by hand each time the condition
        // is checked.
        asker.Pump();
        return !ms->Servers().Snapshot().empty();
      },
      2000))
      << "no row came of the host's answer";
  const TMSServerInfo row = ms->Servers().Snapshot()[0];
  EXPECT_EQ(row.hostName, "Alice");
  // The game has a single peer, the host, and it counts as a player. The list named no port, so
  // the 27963 below was filled in.
  EXPECT_EQ(row.players, 1);
  EXPECT_EQ(net::FormatSockAddr(row.address, true), "127.0.0.1:27963");
}

TEST(MasterServer, MalformedListsAndFailures) {
  std::string answer = "OK:";
  TTestHttpServer server([&](const TFormFields& f) {
    // answer is captured by reference, so the test can change it between refreshes. Only what
    // follows "OK:" is shifted; an error travels as it is.
    return answer.rfind("OK:", 0) == 0 ? "OK:" + ShiftBySeed(answer.substr(3), std::stoi(FieldOf(f, "SEED")), false)
                                       : answer;
  });
  TTestClock clock;
  int queries = 0;
  TMasterServerThread ms({server.Url(), false, false, &clock, {2000, 2000}},
                         StatusQueryHooks([&](const TSockAddr&) { ++queries; }));
  answer = "OK:127.0.0.2;A;127.0.0.3";  // odd: not worked through, and the shown list empties
  ms.StartRefresh();
  ms.RunOnce();
  // State reads 2 after a list that cannot be used, just as it does after a good one. Processing
  // is what tells that there is nothing to query.
  EXPECT_EQ(ms.State(), 2);
  EXPECT_FALSE(ms.Processing());
  answer = "ERR503";
  ms.StartRefresh();
  ms.RunOnce();
  EXPECT_EQ(ms.State(), 2);
  EXPECT_EQ(queries, 0);
  // Addresses.
  const std::pair<const char*, const char*> addresses[] = {
      {"10.1.2.3", "10.1.2.3:27963"}, {"10.1.2.3:27963", "10.1.2.3:27963"}, {"10.1.2.3:27000", ""},
      {"010.1.2.3", ""},              {"10.1.2.300", ""},                   {" 10.1.2.3", ""},
  };
  // A refused text comes back as an address that formats to an empty string. A missing port
  // becomes 27963, while port 27000, a leading zero, a part above 255 and a leading blank are each
  // refused.
  for (const auto& [text, parsed] : addresses)
    EXPECT_EQ(net::FormatSockAddr(TMasterServerThread::ParseServerAddress(text), true), parsed) << text;
  // A master server that cannot be reached and the switches.
  TMasterServerThread none({"http://127.0.0.1:1/index.php", false, true, &clock, {300, 300}}, {});
  EXPECT_EQ(none.GetMyIP(), "ERROR");
  // Nothing answers at this address, so "OK" can only come about without a request.
  EXPECT_EQ(none.AnnounceGame(false, "0"), "OK");  // NOLISTING contacts nobody
  TMasterServerThread disabled({server.Url(), true, false, &clock, {300, 300}}, {});
  // The server can be reached this time, so State 0 and "ERROR" come from the switch and not from
  // a failed connection.
  disabled.StartRefresh();
  EXPECT_EQ(disabled.State(), 0);
  EXPECT_EQ(disabled.GetMyIP(), "ERROR");
  EXPECT_EQ(disabled.QueryGameServer(5), nullptr);
}

TEST(MasterServer, AnnounceAndMyAddress) {
  // Any action but these two gets an HTML page, which the client has to turn into a readable error
  // text.
  TTestHttpServer server([](const TFormFields& f) -> std::string {
    if (FieldOf(f, "ACTION") == "GETMYIP") return "OK:198.51.100.7";
    if (FieldOf(f, "ACTION") == "ADDGAME") return "OK:";
    return "<html>no</html>";
  });
  // The hooks are filled in by position, so this list has to keep the order of the fields in
  // TMasterServerHooks.
  TMasterServerThread ms({server.Url(), false, false, nullptr, {2000, 2000}},
                         {nullptr, nullptr, [] { return std::string("Zed"); }, [] { return true; },
                          [] { return std::string("#GER"); }, [] { return std::string(); }, nullptr});
  EXPECT_EQ(ms.GetMyIP(), "198.51.100.7");
  EXPECT_EQ(ms.AnnounceGame(false, "0"), "OK");
  // With true the game is taken off the list: the client sends DELETEGAME, and the page it gets
  // back is stripped of its tags and quoted.
  EXPECT_EQ(ms.AnnounceGame(true, "1"), "Error \"no\"");
  const auto r = server.Requests();
  ASSERT_EQ(r.size(), 3u);
  // The forms are compared whole, so an additional field fails as well as a missing one. The
  // language hook's "#GER" goes out in lower case, and the second argument of AnnounceGame shows
  // up only in the delete form, as LAUNCH.
  const TFormFields add = {{"ACTION", "ADDGAME"}, {"USER", "Zed"}, {"VER", "1.10"}, {"PVER", "37"},
                           {"PW", "1"},           {"DEDI", "0"},   {"LANG", "#ger"}};
  EXPECT_EQ(r[1], add);
  const TFormFields del = {{"ACTION", "DELETEGAME"}, {"LAUNCH", "1"}, {"MODDIR", "<NONE>"}, {"MODNAME", "<NONE>"}};
  EXPECT_EQ(r[2], del);
}

TEST(Ladder, LoginStatusAndReports) {
  // A login takes two requests. LINUN sends the name and gets the session id, a seed and the user
  // id; LINPW then sends the password shifted by that seed, here 7, which the server undoes before
  // it compares.
  TTestHttpServer server([](const TFormFields& f) -> std::string {
    const std::string a = FieldOf(f, "ACTION");
    if (a == "STATUS") return "OK:Up";
    if (a == "LINUN") return FieldOf(f, "UN") == "ann" ? "OK:S123;7;4242" : "ERR401+9";
    if (a == "LINPW") return ShiftBySeed(FieldOf(f, "PWD"), 7, true) == "secret" ? "OK:10;20;30;CLN" : "ERR401+10";
    if (a == "SGI" || a == "EGWL") return "OK:";
    return "ERR400";
  });
  // LadderConfig hands out shared settings: the address set here holds for the calls below until a
  // later line replaces it.
  LadderConfig() = {server.Url(), false, {2000, 2000}};
  LadderStatus();
  EXPECT_EQ(LadderServiceState, 2);
  EXPECT_EQ(LadderStatusText, "Up");
  std::string sid;
  int32_t uid = 0;
  // Both refusals are code 401; the text depends on whether LINUN or LINPW was answered with it.
  EXPECT_EQ(LadderLogin("bob", "x", sid, uid), "Incorrect Username");
  EXPECT_EQ(LadderLogin("ann", "wrong", sid, uid), "Incorrect Password");
  EXPECT_EQ(LadderLogin("ann", "secret", sid, uid), "OK");
  EXPECT_EQ(sid, "S123");
  EXPECT_EQ(uid, 4242);
  // The fourth item of the LINPW reply, CLN, is stored in brackets with a blank after it, and the
  // third goes to figure3.
  EXPECT_EQ(LadderPlayerStats.tag, "(CLN) ");
  EXPECT_EQ(LadderPlayerStats.figure3, 30);
  // The version field, and the password never in clear.
  for (const auto& form : server.Requests()) {
    if (FieldOf(form, "ACTION") == "LINUN") { EXPECT_EQ(FieldOf(form, "ZKVER"), "1.10.."); }
    // FieldOf gives a marker text for an absent field, so forms without a password pass too.
    EXPECT_NE(FieldOf(form, "PWD"), "secret");
  }
  // A plain-HTTP address that leaves the machine never gets the password.
  LadderConfig().address = "http://198.51.100.1/cb_inbound.php";
  const size_t before = server.Requests().size();
  EXPECT_NE(LadderLogin("ann", "secret", sid, uid), "OK");
  EXPECT_EQ(server.Requests().size(), before);
  // Only loopback addresses count as the machine itself, not names that begin like one.
  for (const char* address : {"http://127.evil.example/cb.php", "http://127.0.0.1.evil.example/cb.php",
                              "http://[::1].example/cb.php", "http://127.1/cb.php"}) {
    // Each of these begins like a loopback address but is not a complete one. The short form 127.1
    // is turned down as well: all four parts have to be there.
    LadderConfig().address = address;
    EXPECT_EQ(LadderLogin("ann", "secret", sid, uid), "The ladder address does not use HTTPS: the password is not sent")
        << address;
  }
  // Plain HTTP is accepted for localhost, the IPv6 loopback and a complete address in 127.x.x.x,
  // with or without a port; HTTPS is accepted for an outside host.
  for (const char* address : {"http://127.0.0.1:8080/cb.php", "http://127.9.8.7/cb.php", "http://[::1]:80/x",
                              "https://ladder.example/cb.php", "http://localhost/cb.php"})
    EXPECT_TRUE(IsSecureOrLoopbackAddress(address)) << address;
  EXPECT_EQ(server.Requests().size(), before);
  LadderConfig().address = server.Url();
  // The start report: teams, a spectator in no side, addresses.
  TLadderGame g;
  g.mapName = "Sample";
  for (int i = 0; i < 4; ++i) {
    TLadderPlayer p;
    // A name with the list's ";" and a CR would shift the lists.
    p.name = i == 1 ? "a;b\rc" : "P" + std::to_string(i);
    p.ladderUserId = uint32_t(100 + i);
    p.ladderId = "S" + std::to_string(i);
    // Players 0 and 1 form team 1, player 2 is alone in team 3, and player 3 is the spectator in
    // team 0. Leaving out team 2 shows that the report numbers its lists without gaps: player 2
    // lands in TEAMS2.
    p.team = i == 3 ? 0 : (i < 2 ? 1 : 3);
    p.spectator = i == 3;
    p.address = i == 0 ? TSockAddr::Ipv4(10, 0, 0, 1, 27963) : TSockAddr{};
    g.players.push_back(p);
  }
  // A side holds a position and the indexes of its players, and the side's own index is sent as
  // the colour. Player 2 therefore reports position 6 and colour 4, while player 3, in no side,
  // reports -1 and 0.
  g.sides[2] = {5, {0, 1}};
  g.sides[4] = {6, {2}};
  EXPECT_EQ(SendLadderGameStart(g), "OK");
  const TFormFields start = server.Requests().back();
  // The ";" and the CR inside the second name each become "_", so the list still splits into four
  // names.
  EXPECT_EQ(FieldOf(start, "NAMES"), "P0;a_b_c;P2;P3;");
  EXPECT_EQ(FieldOf(start, "TEAMCOUNT"), "2");
  EXPECT_EQ(FieldOf(start, "TEAMS1"), "100;101;");
  EXPECT_EQ(FieldOf(start, "TEAMS2"), "102;");
  EXPECT_EQ(FieldOf(start, "POSITIONS"), "5;5;6;-1;");
  EXPECT_EQ(FieldOf(start, "COLOURS"), "2;2;4;0;");
  EXPECT_EQ(FieldOf(start, "ISSPEC"), "0;0;0;-1;");
  // A player whose address is not set is reported as 127.0.0.1.
  EXPECT_EQ(FieldOf(start, "IPS"), "10.0.0.1;127.0.0.1;127.0.0.1;127.0.0.1;");
  EXPECT_EQ(FieldOf(start, "HOST"), "100");
  // The marker means that the form has no MODDIR field at all, not an empty one.
  EXPECT_EQ(FieldOf(start, "MODDIR"), "\x01missing");
  // The end report: lost sends -1, no ERROR field without a text; one post when the first is OK.
  const size_t n = server.Requests().size();
  EXPECT_EQ(ReportLadderGameEnd(g, 1, true, ""), "OK");
  ASSERT_EQ(server.Requests().size(), n + 1);
  EXPECT_EQ(FieldOf(server.Requests().back(), "MESSAGE"), "-1");
  EXPECT_EQ(FieldOf(server.Requests().back(), "ERROR"), "\x01missing");
  // A service that cannot be reached: the report keeps "Unknown Error" and notes the socket error.
  LadderConfig().address = "http://127.0.0.1:1/cb_inbound.php";
  EXPECT_EQ(SendLadderGameEnd(g, 2, false, "x"), "Unknown Error");
  // Only the start is compared, because the number after it depends on the platform.
  EXPECT_EQ(LadderStatusText.rfind("Error \"Socket Error # ", 0), 0u) << LadderStatusText;
}

}  // namespace
}  // namespace zk::mp
