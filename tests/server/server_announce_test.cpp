/*
 * Checks what a dedicated server tells the master server, by running a real core against a local
 * HTTP server that records the form fields of each request. The core is given the announcer and a
 * hand-driven clock before it starts, so a renewal takes no real time. The recorded requests are
 * then compared, in order, with the field lists that the announce functions build.
 */
#include <gtest/gtest.h>

#include "server/DedicatedCore.h"
#include "tests/common/TempGameFolder.h"
#include "tests/common/TestHttpServer.h"

namespace zk {
namespace {

using test::TFormFields;

// Puts the fields in the form the test server records and keeps their order, so a comparison also
// catches swapped fields.
TFormFields Fields(const std::vector<THttpField>& f) {
  TFormFields out;
  for (const THttpField& x : f) out.emplace_back(x.name, x.value);
  return out;
}

// Run announces the server, the timer renews it every 30 minutes and stop removes it; a
// master server that refuses changes nothing for the server.
TEST(ServerAnnounce, AddRenewAndRemoveReachTheMasterServer) {
  test::TempGameFolder dir("dedi_announce");
  test::TTestHttpServer http([](const TFormFields& f) {
    // Field 1 is USER in an add but LAUNCH in a delete, so only an add under the name Refused gets
    // ERR.
    return f.size() > 1 && f[1].second == "Refused" ? std::string("ERR") : std::string("OK");
  });
  TServerAnnouncer announcer({http.Url(), false, "#GER", "", ""});
  TTestClock clock(1000);
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  core.SetAnnouncer(&announcer);
  core.SetClock(&clock);
  core.Settings().StartOnLaunch = false;
  // Saved before Start so that the core comes up stopped, which the -1 below confirms.
  SaveDedicatedSettings(core.IniPath(), core.Settings());
  core.Start();
  EXPECT_EQ(core.Tick(), -1) << "no timer while stopped";
  core.Settings().ServerName = "Night games";
  core.Settings().ServerPassword = "pw";
  ASSERT_TRUE(core.Command("run"));
  EXPECT_EQ(core.Tick(), int64_t(TDedicatedCore::kAnnounceEveryMs));
  clock.Advance(TDedicatedCore::kAnnounceEveryMs - 1);
  EXPECT_EQ(core.Tick(), 1);
  clock.Advance(1);
  core.Tick();
  ASSERT_TRUE(core.Command("stop"));

  const TFormFields add = Fields(AddAnnounceFields("Night games", true, "#ger"));
  const TFormFields del = Fields(DeleteAnnounceFields(false, "", ""));
  EXPECT_EQ(add, (TFormFields{{"ACTION", "ADDGAME"}, {"USER", "Night games"}, {"VER", "1.10"}, {"PVER", "37"},
                              {"PW", "1"}, {"DEDI", "1"}, {"LANG", "#ger"}, {"3PS", "0"}}));
  EXPECT_EQ(del, (TFormFields{{"ACTION", "DELETEGAME"}, {"LAUNCH", "0"}, {"MODDIR", "<NONE>"},
                              {"MODNAME", "<NONE>"}, {"3PS", "0"}}));
  // Run sends the first add, the renewal a delete and a new add, and stop the last delete. The
  // announcer's #GER arrives as #ger.
  EXPECT_EQ(http.Requests(), (std::vector<TFormFields>{add, del, add, del}));

  // Refused and unreachable master servers: the server runs on.
  core.Settings().ServerName = "Refused";
  ASSERT_TRUE(core.Command("run"));
  EXPECT_TRUE(core.Running());
  TServerAnnouncer nowhere({"http://127.0.0.1:1/index.php", false, "", "", ""});
  EXPECT_NE(nowhere.Add("x", false), "OK");
  TServerAnnouncer unlisted({http.Url(), true, "", "", ""});
  // An unlisted announcer answers OK without sending a request, so the count must not move.
  size_t before = http.Requests().size();
  EXPECT_EQ(unlisted.Add("x", false), "OK");
  EXPECT_EQ(http.Requests().size(), before);
}

}  // namespace
}  // namespace zk
