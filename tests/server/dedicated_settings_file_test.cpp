// Dedicated.ini as operators and their editors leave it: other encodings, comments, keys the
// server does not know, a damaged file; and the password sealed with the owner's key.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>

#include "platform/protect/DataProtect.h"
#include "server/DedicatedCore.h"
#include "tests/common/TempGameFolder.h"

namespace zk {
namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void PutFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Utf16Bytes(const std::u16string& s, bool big) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(char(big ? c >> 8 : c & 0xFF));
    out.push_back(char(big ? c & 0xFF : c >> 8));
  }
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

const char16_t* const kOperatorsFile =
    u"[Main]\r\n"
    u"; settings of the night server\r\n"
    u"ServerName=Nachtspiele \u00e9t\u00e9\r\n"
    u"AutoKickTime=9\r\n"
    u"PauseAllowed=0\r\n"
    u"StartOnLaunch=0\r\n"
    u"ServerPassword=letmein\r\n"
    u"Motd=welcome\r\n"
    u"[Admin]\r\n"
    u"Contact=ops\r\n";

// Each encoding an editor writes is read whole (the password too), keeps its encoding, its
// comment, its other section and the key the server does not know, and the password is stored
// sealed, not in the clear.
TEST(DedicatedSettingsFile, EncodingsAreReadAndKeptWithThePasswordSealed) {
  const std::u16string text = kOperatorsFile;
  struct Case {
    const char* name;
    std::string bytes, prefix;
  };
  const std::string latin1 = "[Main]\r\n; settings of the night server\r\nServerName=Nachtspiele \xe9t\xe9\r\n"
                             "AutoKickTime=9\r\nPauseAllowed=0\r\nStartOnLaunch=0\r\nServerPassword=letmein\r\n"
                             "Motd=welcome\r\n[Admin]\r\nContact=ops\r\n";
  const std::string utf8 = "[Main]\r\n; settings of the night server\r\nServerName=Nachtspiele \xc3\xa9t\xc3\xa9\r\n"
                           "AutoKickTime=9\r\nPauseAllowed=0\r\nStartOnLaunch=0\r\nServerPassword=letmein\r\n"
                           "Motd=welcome\r\n[Admin]\r\nContact=ops\r\n";
  const Case cases[] = {
      {"code page", latin1, "[Main]"},
      {"UTF-8", utf8, "[Main]"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8, "\xEF\xBB\xBF[Main]"},
      {"UTF-16 LE with BOM", "\xFF\xFE" + Utf16Bytes(text, false), std::string("\xFF\xFE[\0M\0", 6)},
      {"UTF-16 BE with BOM", "\xFE\xFF" + Utf16Bytes(text, true), std::string("\xFE\xFF\0[\0M", 6)},
      {"UTF-16 LE without BOM", Utf16Bytes(text, false), std::string("[\0M\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempGameFolder dir("dedi_encodings");
    const std::string ini = dir.Dir() + "Dedicated.ini";
    PutFile(ini, c.bytes);
    ::chmod(ini.c_str(), 0644);
    TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    core.Start();
    const TDedicatedSettings& s = core.Settings();
    EXPECT_EQ(s.ServerName, "Nachtspiele \xe9t\xe9");
    EXPECT_EQ(s.AutoKickTime, 9u);
    EXPECT_FALSE(s.PauseAllowed);
    EXPECT_FALSE(s.StartOnLaunch);
    EXPECT_EQ(s.ServerPassword, "letmein");

    const std::string after = FileBytes(ini);
    EXPECT_EQ(after.compare(0, c.prefix.size(), c.prefix), 0) << "the file keeps its encoding";
    const TDedicatedSettings again = LoadDedicatedSettings(ini);
    EXPECT_EQ(again.ServerName, s.ServerName);
    EXPECT_EQ(again.ServerPassword, "letmein") << "the server still takes the password players give";
    for (const char16_t* kept : {u"; settings of the night server", u"Motd=welcome", u"[Admin]", u"Contact=ops"}) {
      const std::u16string k = kept;
      const std::string asAnsi(k.begin(), k.end());
      EXPECT_TRUE(after.find(asAnsi) != std::string::npos || after.find(Utf16Bytes(k, false)) != std::string::npos ||
                  after.find(Utf16Bytes(k, true)) != std::string::npos)
          << "lost: " << asAnsi;
    }
    for (bool big : {false, true})
      EXPECT_EQ(after.find(Utf16Bytes(u"letmein", big)), std::string::npos) << "password in the clear";
    EXPECT_EQ(after.find("letmein"), std::string::npos) << "password in the clear";
    EXPECT_EQ(Mode(ini), 0600u);
    EXPECT_EQ(Mode(DedicatedKeyPath(ini)), 0600u);
    // A second start changes nothing.
    TDedicatedCore second(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    second.Start();
    EXPECT_EQ(FileBytes(ini), after);
  }
}

// A damaged file is said in the log and left as it is; the server has the defaults but does not
// host on them before its operator says so, and writes no settings (which would lose the password
// the file held) until the operator sets a password: then the damaged file is kept beside.
TEST(DedicatedSettingsFile, ADamagedFileIsLeftAsItIsUntilThePasswordIsSet) {
  const std::string damaged[] = {
      std::string("\xFF\xFE[\0M\0a", 7),                      // ends inside a UTF-16 character
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),         // not text at all
      "[Main]\nServerName=x\nthis line is no key\n",          // a line that is no key
      "\xEF\xBB\xBF[Main]\nServerName=\xff\xfe\n",            // broken UTF-8 after its mark
  };
  for (const std::string& bytes : damaged) {
    test::TempGameFolder dir("dedi_damaged");
    const std::string ini = dir.Dir() + "Dedicated.ini";
    PutFile(ini, bytes);
    TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    core.Start();
    EXPECT_EQ(core.Settings().ServerName, "DEDICATED SERVER");
    EXPECT_TRUE(Has(core.Log().Lines(), "is damaged")) << core.Log().Lines().front();
    EXPECT_FALSE(core.Running()) << "the server hosts on the defaults";
    EXPECT_TRUE(core.HostingHeld());
    core.Settings().ServerName = "Renamed";
    core.SaveSettings();
    EXPECT_EQ(FileBytes(ini), bytes);
    EXPECT_TRUE(Has(core.Log().Lines(), "not written until the server password is set"));
    ASSERT_TRUE(core.Command("password letmein"));
    EXPECT_EQ(FileBytes(ini + ".damaged"), bytes);
    EXPECT_TRUE(Has(core.Log().Lines(), ini + ".damaged"));
    const TDedicatedSettings written = LoadDedicatedSettings(ini);
    EXPECT_EQ(written.ServerName, "Renamed");
    EXPECT_EQ(written.ServerPassword, "letmein");
    core.Shutdown();
  }
}

// A file that exists but cannot be read is never written over (nor waited on).
TEST(DedicatedSettingsFile, AFileThatCannotBeReadIsNotWritten) {
  for (bool fifo : {true, false}) {
    if (!fifo && ::geteuid() == 0) continue;  // root reads every file
    SCOPED_TRACE(fifo ? "a FIFO" : "a file its owner may not read");
    test::TempGameFolder dir("dedi_unreadable");
    const std::string ini = dir.Dir() + "Dedicated.ini";
    if (fifo) {
      ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    } else {
      PutFile(ini, "[Main]\r\nServerName=Kept\r\n");
      ::chmod(ini.c_str(), 0200);
    }
    TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    core.Settings().StartOnLaunch = false;
    core.Start();
    core.SaveSettings();
    EXPECT_TRUE(Has(core.Log().Lines(), "cannot be read"));
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    if (fifo) {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      ::chmod(ini.c_str(), 0600);
      EXPECT_EQ(FileBytes(ini), "[Main]\r\nServerName=Kept\r\n");
    }
    core.Shutdown();
  }
}

// Without its key a sealed password does not open: that is said, nobody joins with an empty
// password, and the stored value stays for the operator to set again.
TEST(DedicatedSettingsFile, ASealedPasswordWithoutItsKey) {
  test::TempGameFolder dir("dedi_key");
  const std::string ini = dir.Dir() + "Dedicated.ini";
  TDedicatedSettings s;
  s.StartOnLaunch = false;
  s.ServerPassword = "letmein";
  ASSERT_TRUE(SaveDedicatedSettings(ini, s));
  const std::string sealed = FileBytes(ini);
  ASSERT_NE(sealed.find("ServerPassword=ZKP1:"), std::string::npos);
  EXPECT_EQ(LoadDedicatedSettings(ini).ServerPassword, "letmein");

  // A key others can read is no key.
  ::chmod(DedicatedKeyPath(ini).c_str(), 0644);
  TDedicatedSettingsRead r = ReadDedicatedSettings(ini);
  EXPECT_NE(r.settings.ServerPassword, "letmein");
  EXPECT_FALSE(r.settings.ServerPassword.empty());
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("can be read by others"), std::string::npos) << r.notes[0];

  std::filesystem::remove(DedicatedKeyPath(ini));
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  core.Start();
  EXPECT_FALSE(core.Settings().ServerPassword.empty());
  EXPECT_TRUE(Has(core.Log().Lines(), "The server password in " + ini + " cannot be read"));
  EXPECT_EQ(FileBytes(ini), sealed) << "the stored value is kept";
  core.Shutdown();

  // A value in the clear (typed by the operator) is the password itself.
  std::string plain;
  std::string why;
  EXPECT_FALSE(protect::Unprotect("ZKP1:AAAA", DedicatedKeyPath(ini), plain, why));
  EXPECT_FALSE(protect::Unprotect("ZKP1:not base64!", DedicatedKeyPath(ini), plain, why));
}

// A last list that names a FIFO or a device is refused at once: the start neither waits on it
// nor reads without end.
TEST(DedicatedSettingsFile, GameListsAreRegularFilesOfBoundedSize) {
  test::TempGameFolder dir("dedi_fifo");
  const std::string fifo = dir.Dir() + "list.game";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& list : {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), dir.Dir()}) {
    SCOPED_TRACE(list);
    TDedicatedSettings s;
    s.StartOnLaunch = false;
    s.LastLoadedGames = list;
    ASSERT_TRUE(SaveDedicatedSettings(dir.Dir() + "Dedicated.ini", s));
    TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    auto started = std::async(std::launch::async, [&core] { core.Start(); });
    if (started.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the start did not come back from the game list " << list;
      std::_Exit(1);
    }
    EXPECT_EQ(core.Games().Count(), 0);
    EXPECT_TRUE(Has(core.Log().Lines(), "cannot be opened: it is not a regular file"));
    TGames games;
    EXPECT_FALSE(core.LoadGames(list));
    core.Shutdown();
  }
}

}  // namespace
}  // namespace zk
