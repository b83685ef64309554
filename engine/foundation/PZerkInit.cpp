/*
 * Starts the game's modules, turns the command line into global flags, runs the game through
 * replaceable hooks and turns failures into exit codes. ZerkMain calls StartGameModules first
 * because RunProgram already reads the registry keys; RunProgram then parses the switches, merges
 * them with stored settings, settles the display size and calls the hooks in a fixed order. A
 * single atomic quit flag links the signal handlers and RequestQuit to the waiting loop. Failures
 * split in two: damaged definition files get a message for the player, everything else is logged
 * as a crash, and both end in CrashExitCode.
 */
#include "engine/foundation/PZerkInit.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UNetPacket.h"
#include "engine/foundation/URegTree.h"
#include "platform/clock/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"
#include "platform/thread/Thread.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace zk {


// These globals hold their start values until ParseCommandLineSwitches or RunProgram changes them.
// A flag added here that a switch sets also needs a line in ResetStartupFlags, or a second parse
// in the same process would see the old value.
bool SkipIntro = false;
bool WindowedMode = false;
bool TimeDemo = false;
std::string TimeDemoName;
bool DemoMenuRequested = false;
bool DeveloperMode = false;
bool HostGame = false;
bool HostFromCommandLine = false;
bool JoinGame = false;
TJoinAddress JoinAddress;
bool NoListing = false;
bool LinkJoin = false;
int LinkGameId = 0;
bool AnimateCreditWater = false;
bool LadderTestMode = false;
bool DumpTexts = false;
std::string LadderUrl;
// Holds 16 or 24 only: CUSTOMBPP turns any other number into 16.
uint8_t ColourDepth = 16;
bool FpsCounterOn = false;
bool VSyncOff = false;
// RunProgram works this out anew after the switches are read, so a value set before that does not
// last.
bool ModCBMode = true;
bool ClientStarted = false;
bool SoundsDisabled = false;
bool AsyncMouseDisabled = false;
bool VidMemDisabled = false;
bool HWScrollDisabled = false;
bool FpsCounterDisabled = true;
bool MetersHidden = true;

// Empty means that no size switch was given, and the profile's game size applies unchanged.
std::optional<TGameSizeSwitch> GameSizeSwitch;

const char* const NotWritableMessage =
    "This program cannot be run directly from CD or from read-only network location. Please copy content of CD "
    "to any empty directory on your hard drive and run it from there.";

namespace {

// Changes the bytes a to z only, so the result does not depend on the locale and bytes above 127,
// as in UTF-8 text, pass through untouched.
std::string UpperAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Throws EConvertError for empty text, a lone sign or "$", any stray character and values outside
// 32 bits. For example "-$10" gives -16, while "12x" throws at the x.
int StrToInt(const std::string& text) {
  // The strict integer conversion: optional sign, decimal digits (or "$" and hex digits).
  size_t i = 0;
  bool negative = false;
  // The index moves past either sign, but only a minus makes the value negative.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) throw EConvertError("'" + text + "' is not a valid integer value");
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) throw EConvertError("'" + text + "' is not a valid integer value");
    value = value * base + d;
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. The
    // limit is one above the largest int to let 2147483648 through for the negative case, where it
    // becomes the valid -2147483648.
    if (value > 0x80000000LL) throw EConvertError("'" + text + "' is not a valid integer value");
  }
  if (negative) value = -value;
  // Without a minus sign 2147483648 is still here and is refused now; "$FFFFFFFF" was already
  // refused in the loop and does not wrap to -1.
  if (value > 0x7FFFFFFF) throw EConvertError("'" + text + "' is not a valid integer value");
  return static_cast<int>(value);
}

// A lenient decimal value: 0 when the text is missing or not a number (address parts).
bool ReadDecimal(const std::string& text, int64_t& value) {
  // Ten digits at most keep the sum far inside 64 bits. The number may still be too big for a byte
  // or a port; ParseJoinAddress finds that out by its read-back. On false the value may be half
  // built and must not be used.
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A switch at the end of the line may lack its value. The empty string given then leaves names
// empty and makes StrToInt throw, so "CUSTOMRES 1024" is an error and not a read past the end.
std::string Param(const std::vector<std::string>& params, size_t i) { return i < params.size() ? params[i] : ""; }

}  // namespace

// Lets the switches be parsed again from a known state. The product-key options are not touched,
// apart from MetersHidden; ReadProductKeyOptions sets those.
void ResetStartupFlags() {
  LogEnabled = SkipIntro = WindowedMode = TimeDemo = DemoMenuRequested = DeveloperMode = false;
  HostGame = HostFromCommandLine = JoinGame = NoListing = LinkJoin = AnimateCreditWater = false;
  LadderTestMode = DumpTexts = FpsCounterOn = VSyncOff = ClientStarted = false;
  // These two start as true, so they stay out of the chained assignments to false above.
  ModCBMode = MetersHidden = true;
  TimeDemoName.clear();
  LadderUrl.clear();
  LinkGameId = 0;
  ColourDepth = 16;
  JoinAddress = TJoinAddress{};
  GameSizeSwitch.reset();
}

// Goes through the words from left to right without regard to letter case and ignores those it
// does not know; UnknownCommandLineSwitch is the one that reports them. When two switches set the
// same thing the later wins: "CUSTOMRES 1024 768 DEMO640" ends with the DEMO640 choice.
// EConvertError and EBadJoinAddress pass to the caller, with the switches before the bad one
// already applied.
void ParseCommandLineSwitches(const std::vector<std::string>& params, const std::string& testFileLine) {
  size_t skip = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    // Words taken as values are stepped over, so that a value spelled like a switch does not act
    // as one.
    if (skip > 0) {
      --skip;
      continue;
    }
    const std::string p = UpperAscii(params[i]);
    if (p == "LOG") LogEnabled = true;
    else if (p == "SKIP") SkipIntro = true;
    else if (p == "WINDOW") WindowedMode = true;
    else if (p == "TIMEDEMO") {
      TimeDemo = true;
      TimeDemoName = Param(params, i + 1);
    } else if (p == "DEMOMENU") DemoMenuRequested = true;
    else if (p == "DEMO800") GameSizeSwitch = TGameSizeSwitch{true, 800, 600};
    else if (p == "DEMO640") GameSizeSwitch = TGameSizeSwitch{true, 640, 480};
    else if (p == "MULTIZERK") {
      // Its effect lies in the single-instance check.
    } else if (p == "DEVMODE") DeveloperMode = true;
    else if (p == "/H") HostGame = HostFromCommandLine = true;
    else if (p == "/J") {
      JoinGame = true;
      // The address is the second word after "/J"; the first, a name, is skipped without being
      // stored.
      ParseJoinAddress(Param(params, i + 2), testFileLine);
      skip = 2;
    } else if (p == "NOLISTING") NoListing = true;
    else if (p == "ZKLINK") {
      LinkJoin = true;
      // The digits are picked out of whatever surrounds them, so "id=42/" joins game 42. A word
      // without digits leaves an empty text, and StrToInt throws.
      LinkGameId = StrToInt(DigitsOnly(Param(params, i + 1)));
      skip = 1;
    } else if (p == "ANIMATECREDITWATER") AnimateCreditWater = true;
    else if (p == "CBTEST") LadderTestMode = true;
    else if (p == "TXTBINTOTXT") DumpTexts = true;
    else if (p == "CLANBASEURL") {
      LadderUrl = Param(params, i + 1);
      skip = 1;
    } else if (p == "CUSTOMRES") {
      // Marked as not from the profile, so RunProgram uses these two numbers as they are, while
      // DEMO800 and DEMO640 give only defaults for missing profile values.
      GameSizeSwitch = TGameSizeSwitch{false, StrToInt(Param(params, i + 1)), StrToInt(Param(params, i + 2))};
      skip = 2;
    } else if (p == "CUSTOMBPP") {
      const int depth = StrToInt(Param(params, i + 1));
      ColourDepth = depth == 24 ? 24 : 16;
      skip = 1;
    } else if (p == "FORCEINSTLANG") {
      ForcedLanguage = UpperAscii(Param(params, i + 1));
      skip = 1;
    } else if (p == "ENABLEFPSCOUNTER") FpsCounterOn = true;
    else if (p == "DISABLEFPSCOUNTER") FpsCounterOn = false;
    else if (p == "ENABLEVSYNC") VSyncOff = false;
    else if (p == "DISABLEVSYNC") VSyncOff = true;
  }
}

namespace {

// A switch of the game and the number of words that follow it as its values.
struct TSwitchHelp {
  const char* name;
  int values;
  const char* help;
};
// UnknownCommandLineSwitch and the help text both read this table, and the parser does not. A new
// switch must be added here and in ParseCommandLineSwitches, with its name in upper case, since it
// is compared with an upper-cased word.
constexpr TSwitchHelp kSwitches[] = {
    {"LOG", 0, "write the log files"},
    {"SKIP", 0, "skip the intro films"},
    {"WINDOW", 0, "run in a window"},
    {"TIMEDEMO", 1, "TIMEDEMO NAME: play the recorded game NAME as fast as it goes"},
    {"DEMOMENU", 0, "start at the demo menu"},
    {"DEMO800", 0, "800 x 600 screen"},
    {"DEMO640", 0, "640 x 480 screen"},
    {"CUSTOMRES", 2, "CUSTOMRES W H: a screen of W x H"},
    {"CUSTOMBPP", 1, "CUSTOMBPP 16|24: colour depth"},
    {"MULTIZERK", 0, "start even when a game runs in the same folder"},
    {"DEVMODE", 0, "developer mode"},
    {"/H", 0, "host a multiplayer game"},
    {"/J", 2, "/J NAME ADDRESS: join the game at ADDRESS (a.b.c.d[:port])"},
    {"NOLISTING", 0, "do not list hosted games on the master server"},
    {"ZKLINK", 1, "ZKLINK ID: join the listed game ID"},
    {"CLANBASEURL", 1, "CLANBASEURL URL: the ladder's address"},
    {"FORCEINSTLANG", 1, "FORCEINSTLANG CODE: the language of the texts"},
    {"ANIMATECREDITWATER", 0, "animate the water of the credits"},
    {"CBTEST", 0, "ladder test mode"},
    {"TXTBINTOTXT", 0, "write the language texts out as text"},
    {"ENABLEFPSCOUNTER", 0, "show the frame counter"},
    {"DISABLEFPSCOUNTER", 0, "hide the frame counter"},
    {"ENABLEVSYNC", 0, "wait for the vertical retrace"},
    {"DISABLEVSYNC", 0, "do not wait for the vertical retrace"},
};

}  // namespace

// Compared exactly as typed, unlike the game's switches: "-H" is not a help switch.
bool IsHelpSwitch(const std::string& word) { return word == "--help" || word == "-h" || word == "-?" || word == "/?"; }
bool IsVersionSwitch(const std::string& word) { return word == "--version"; }

std::string UnknownCommandLineSwitch(const std::vector<std::string>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
      const std::string p = UpperAscii(params[i]);
    // The language ("#" and its code), the mod ("mod" and its folder) and the developer archive
    // builders are read before the switches.
    if (!p.empty() && p[0] == '#') continue;
    // The word after "mod" is a folder name and can be anything, so it is stepped over unchecked.
    if (p == "MOD") {
      ++i;
      continue;
    }
    if (p == "MAKE_FACEPAK" || p == "MAKE_INTROS" || p == "MAKE_MISSIONS" || p == "MAKE_COMMON") continue;
    const TSwitchHelp* known = nullptr;
    for (const TSwitchHelp& s : kSwitches)
      if (p == s.name) known = &s;
    // Returns the word as the player typed it, not the upper-cased copy, so a message can quote
    // it.
    if (!known) return params[i];
    // Moves past the values: for "CUSTOMRES 1024 768 FOO" the index goes from 0 to 2, the loop
    // adds one, and FOO is the next word checked. Missing values only push the index past the end,
    // which ends the loop.
    i += size_t(known->values);
  }
  return {};
}

std::string CommandLineSwitchesHelp() {
  std::string out;
  for (const TSwitchHelp& s : kSwitches) {
    std::string name = s.name;
    // Pads the name to 20 characters to line up the help column. The maximum matters because
    // resize with a smaller number would cut a longer name.
    name.resize(std::max<size_t>(name.size(), 20), ' ');
    out += "  " + name + " " + s.help + "\n";
  }
  return out;
}

// ParseJoinAddress compares this output with the typed text, so a change of format here also
// changes which addresses are accepted.
std::string FormatAddress(const TJoinAddress& a, bool withPort) {
  std::string s = std::to_string(a.bytes[0]) + "." + std::to_string(a.bytes[1]) + "." + std::to_string(a.bytes[2]) +
                  "." + std::to_string(a.bytes[3]);
  if (withPort) s += ":" + std::to_string(a.port);
  return s;
}

void ParseJoinAddress(const std::string& given, const std::string& testFileLine) {
  const std::string text = given == "test" ? testFileLine : given;
  JoinAddress = TJoinAddress{};
  JoinAddress.family = 2;
  JoinAddress.port = DefaultGamePort;
  std::string rest = text;
  // Takes the three parts that end in a dot; the fourth is left in the rest because a port may
  // follow it. When the dots run out the rest becomes empty and the remaining parts read as 0.
  for (int k = 0; k < 3; ++k) {
    const size_t dot = rest.find('.');
    const std::string part = dot == std::string::npos ? rest : rest.substr(0, dot);
    int64_t v = 0;
    JoinAddress.bytes[k] = ReadDecimal(part, v) ? static_cast<uint8_t>(v) : 0;
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  }
  const size_t colon = rest.find(':');
  int64_t v = 0;
  JoinAddress.bytes[3] = ReadDecimal(colon == std::string::npos ? rest : rest.substr(0, colon), v)
                             ? static_cast<uint8_t>(v)
                             : 0;
  if (colon != std::string::npos) {
    int64_t port = 0;
    JoinAddress.port = ReadDecimal(rest.substr(colon + 1), port) ? static_cast<uint16_t>(port) : DefaultGamePort;
  }
  // Either form may match, as the port is optional. This one test catches every slip of the
  // lenient reading: 300 wraps to 44 in a byte, "05" comes back as "5", and a missing part comes
  // back as 0, so none of them equals the typed text.
  if (FormatAddress(JoinAddress, false) != text && FormatAddress(JoinAddress, true) != text)
    throw EBadJoinAddress(text + " is not valid IP address");
}

// Digits from separate places are joined, so "a12b3" becomes "123"; text without digits gives an
// empty string.
std::string DigitsOnly(const std::string& text) {
  std::string r;
  for (char c : text)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Uses the steady clock, so a change of the system time cannot stretch or cut the wait. It sleeps
// in steps of a millisecond and may end slightly late, but not early; zero or less returns at
// once.
void BusyWait(int milliseconds) {
  if (milliseconds <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Really creates a file instead of asking for permissions, which also covers read-only media and
// network shares. The name must stay free for this test, since a file already there is emptied and
// removed.
bool TestWritableFolder(const std::string& folder) {
  const auto path = std::filesystem::path(folder) / "testlog.txt";
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  std::fclose(f);
  std::remove(path.string().c_str());
  return true;
}

}  // namespace zk

// ---- the run routine ---------------------------------------------------------------------------

namespace zk {

// RunProgram fills these before it calls createDisplay, so the hooks can rely on them; until then
// the current size is 0 by 0.
int CurrentDisplayWidth = 0;
int CurrentDisplayHeight = 0;
int MenuOffsetX = 0;
int MenuOffsetY = 0;
int GameDisplayWidth = 1024;
int GameDisplayHeight = 768;

namespace {

// Atomic because a signal handler sets it while the main loop reads it. Nothing sets it back to
// false, so a quit request stays in force for the rest of the process.
std::atomic<bool> g_quit{false};

void OnQuitSignal(int) { g_quit = true; }

// Gives an empty string when the file cannot be read. It stops at a carriage return as well as a
// line feed; one left at the end of the line would make the address fail its read-back.
std::string FirstLineOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!fs::ReadWholeFile(path, bytes)) return "";
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\r' || b == '\n') break;
    line += static_cast<char>(b);
  }
  return line;
}

}  // namespace

// The table is made on the first call, so other modules can fill their slots at any time, even
// while globals are still being constructed.
TRunProgramHooks& RunProgramHooks() {
  static TRunProgramHooks hooks;
  return hooks;
}

void RequestQuit() { g_quit = true; }
bool QuitRequested() { return g_quit; }

// Returns only after a run without a crash; the other ends leave the process from inside. The
// registry keys must be open already, and the numbered steps depend on their order, since later
// ones read flags settled by earlier ones.
void RunProgram(const std::vector<std::string>& params) {
  // 1. The game folder must be writable (saves, logs, profiles).
  if (!TestWritableFolder(fs::GameFolder())) {
    ShowMessageBox("Information", NotWritableMessage, DialogButtons::Ok, DialogIcon::Information);
    std::exit(NotWritableExitCode);
  }
  // 2.-3. Flags and command-line switches.
  MetersHidden = true;
  // Read before the switches, so WINDOW can turn window mode on but no switch turns the stored
  // setting off.
  WindowedMode = ProductKey->ReadBool("DisableFullScreen", false);
  LadderTestMode = DumpTexts = LinkJoin = HostFromCommandLine = NoListing = false;
  try {
    // The first line of test.txt is read on each run, whether or not "/J test" was given; a
    // missing file simply gives an empty text.
    ParseCommandLineSwitches(params, FirstLineOf(fs::GameFolder() + "test.txt"));
  } catch (const EBadJoinAddress& e) {
    FatalAppExit(e.what());
  } catch (const EConvertError& e) {
    FatalAppExit(e.what());
  }
  // 4. A forced language chooses the texts again.
  if (!ForcedLanguage.empty()) {
    SelectTextsLanguage(GameFileExists);
    ApplyLanguageSwitches(params);
    LoadTextsBin();
    RegionalWord1 = GetText(996);
    RegionalWord2 = GetText(997);
    if (auto& fonts = GlobalInitHooks().loadFonts) fonts();
  }
  // 5.-6.
  ModCBMode = !ModActive || LadderTestMode || OfficialMod;
  // The error log reports the switches as this run has them.
  ErrorLogContext.developerMode = DeveloperMode;
  ErrorLogContext.modCBMode = ModCBMode;
  // Comes after the forced language, so the dump holds the texts of that language. The game
  // carries on afterwards.
  if (DumpTexts) {
    const auto dump = DumpTextsBytes();
    fs::WriteWholeFile(fs::GameFolder() + DumpTextsFileName(), dump.data(), dump.size());
  }

  // From here to the end of the main loop an exception is only recorded, so that the clean-up
  // below runs for good and bad ends alike.
  std::string crash;
  bool crashed = false, dataError = false;
  try {
    // 8.-10. Registry options and the display size.
    ReadProductKeyOptions();
    InterfSide = 1;
    // Each of these goes past the intro films, so the first display has the menu's size and not
    // the video's.
    const bool hostOrJoin = HostGame || JoinGame || LinkJoin || SkipIntro;
    const int menuW = ProfileKey->ReadInt("ScreenModeMenuW", 800), menuH = ProfileKey->ReadInt("ScreenModeMenuH", 600);
    const int videoW = ProfileKey->ReadInt("ScreenModeVideoW", 640), videoH = ProfileKey->ReadInt("ScreenModeVideoH", 480);
    GameDisplayWidth = ProfileKey->ReadInt("ScreenModeGameW", 1024);
    GameDisplayHeight = ProfileKey->ReadInt("ScreenModeGameH", 768);
    // With DEMO800 a width stored in the profile still wins, and 800 is used only when there is
    // none; CUSTOMRES replaces both stored values.
    if (GameSizeSwitch) {
      GameDisplayWidth = GameSizeSwitch->fromProfile ? ProfileKey->ReadInt("ScreenModeGameW", GameSizeSwitch->width)
                                                     : GameSizeSwitch->width;
      GameDisplayHeight = GameSizeSwitch->fromProfile ? ProfileKey->ReadInt("ScreenModeGameH", GameSizeSwitch->height)
                                                      : GameSizeSwitch->height;
    }
    CurrentDisplayWidth = hostOrJoin ? menuW : videoW;
    CurrentDisplayHeight = hostOrJoin ? menuH : videoH;
    // Centres an 800 by 600 menu: a 1024 by 768 display gives 112 and 84. A smaller display gives
    // negative offsets, as 640 by 480 gives -80 and -60.
    MenuOffsetX = (CurrentDisplayWidth - 800) / 2;
    MenuOffsetY = (CurrentDisplayHeight - 600) / 2;
    LogWrite(LogUsedFiles, "Display " + std::to_string(CurrentDisplayWidth) + "x" + std::to_string(CurrentDisplayHeight));

    // 11.-14. Display, screens and the main loop.
    auto& hooks = RunProgramHooks();
    // Each slot may be empty and is tested before the call, because calling an empty std::function
    // throws.
    if (hooks.createDisplay) hooks.createDisplay();
    if (hooks.createScreens) hooks.createScreens();
    // A damaged rule file ends the program here with its message, before any game starts.
    if (hooks.loadGameData) hooks.loadGameData();
    if (hooks.runMainLoop) {
      hooks.runMainLoop();
    } else {
      while (!QuitRequested()) SleepMs(10);
    }
  } catch (const std::exception& e) {
    crashed = true;
    crash = e.what();
    // Decides between the two reports below. It has to be asked here, while the exception object
    // still exists; later only its text is left.
    dataError = IsDataError(e);
  } catch (...) {
    crashed = true;
    crash = "Unknown exception";
  }

  // Clean-up.
  if (crashed && dataError) {
    ReportDataError(crash);
    try {
      if (RunProgramHooks().crashed) RunProgramHooks().crashed(crash);
    } catch (const std::exception&) {
    }
  } else if (crashed) {
    LogWrite(LogCrash, "Crash:");
    LogWrite(LogCrash, "-> " + crash);
    LogWrite(LogCrash, "Entering CleanUp sequnce.", true);
    // Keeps the first message, because a failure while writing the log overwrites the other copy,
    // and the hook must hear of the original crash.
    const std::string failure = crash;
    try {
      ErrorLogContext.params = params;
      // The mod in play now: the Mods dialog may have switched it since the start.
      ErrorLogContext.modName = ModName;
      ErrorLogContext.modDir = ModDir;
      ErrorLogContext.modVer = ModVer;
      ErrorLogContext.modVerNumber = ModVerNumber;
      WriteErrorLog(crash, true);
    } catch (const std::exception& e) {
      crash = "[!] " + std::string(e.what());
    }
    // A report that cannot be made loses nothing more: the crash's own path goes on.
    try {
      if (RunProgramHooks().crashed) RunProgramHooks().crashed(failure);
    } catch (const std::exception&) {
    }
  }
  // A failure while closing the display is held back until the auto-shutdown has been stopped, and
  // only then reported.
  std::string pending;
  try {
    if (RunProgramHooks().shutdownDisplay) RunProgramHooks().shutdownDisplay(!crashed);
    FlushAllLogs();
  } catch (const std::exception& e) {
    pending = "[!] " + std::string(e.what());
  }
  StopAutoShutdown();
  if (!pending.empty()) FatalAppExit(pending);
  // A crash never ends with success, even when its message is empty.
  if (crashed) std::exit(CrashExitCode);
}

// Must run after the switches are parsed, since it reads FpsCounterOn.
void ReadProductKeyOptions() {
  SoundsDisabled = ProductKey->ReadBool("DisableSounds", false);
  AsyncMouseDisabled = ProductKey->ReadBool("DisableAsyncMouse", false);
  VidMemDisabled = ProductKey->ReadBool("DisableVidMem", false);
  HWScrollDisabled = ProductKey->ReadBool("DisableHWScroll", false);
  // ENABLEFPSCOUNTER beats the stored option. Without it the stored value counts, and a missing
  // one means the counter is disabled.
  FpsCounterDisabled = !FpsCounterOn && ProductKey->ReadBool("DisableFpsCounter", true);
  MetersHidden = FpsCounterDisabled;
}

std::string DataErrorText(const std::string& message) {
  if (!ModActive) return message;
  return message + "\r\rThe data of the mod \"" + ModName + "\" (folder mods\\" + ModDir + ") is damaged.";
}

// Takes the bare message and adds the mod's name itself, so callers must not pass it through
// DataErrorText first.
void ReportDataError(const std::string& fileMessage) {
  // A definition file is damaged or incomplete: the player is told which file and line, and of
  // which mod, and no bug report of the program is asked for.
  const std::string message = DataErrorText(fileMessage);
  LogWrite(LogCrash, "Data error:");
  LogWrite(LogCrash, "-> " + message);
  LogWrite(LogCrash, "Entering CleanUp sequnce.", true);
  ShowMessageBox("Data Error", message, DialogButtons::Ok, DialogIcon::Error);
}

int ZerkMain(const std::vector<std::string>& params) {
  // Installed before the start-up, so that an interrupt during loading is remembered and ends the
  // waiting loop at its first test.
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
  bool started = false;
  try {
    started = StartGameModules(params, true);
  } catch (const std::exception& e) {
    // The interface's definitions are read during the start-up already.
    if (!IsDataError(e)) throw;
    ReportDataError(e.what());
    // The start-up may have stopped halfway, so closing the modules can fail too. That is ignored,
    // and the player still gets the data error's exit code.
    try {
      FinishGameModules();
    } catch (const std::exception&) {
    }
    return CrashExitCode;
  }
  if (!started) {
    // Another game runs in this folder: its files are left alone.
    ShowMessageBox("ZerkFull", AlreadyRunningText, DialogButtons::Ok, DialogIcon::Error);
    return AlreadyRunningExitCode;
  }
  RunProgram(params);
  FinishGameModules();
  return 0;
}

// Later modules build on earlier ones, and FinishGameModules mirrors the order, so a new module
// needs its place in both. With alone set, false means that nothing after the instance check was
// started and nothing needs to be shut down.
bool StartGameModules(const std::vector<std::string>& params, bool alone) {
  // Module start-up, in order.
  DecimalSeparator = '.';
  SingleInstanceCheck(params, fs::GameFolder());
  if (alone && !AlreadyRunningText.empty()) return false;
  InitLogChannels(fs::GameFolder());
  InitRegistryKeys();
  PakModuleStart(params);
  InitGameState(static_cast<uint32_t>(TickCountMs()));
  // Filled before GlobalInit, so the folder and the switches are known to the error log if that
  // step fails; the mod's details are copied after it.
  ErrorLogContext.programFolder = fs::GameFolder();
  ErrorLogContext.params = params;
  GlobalInit(params);
  ErrorLogContext.modName = ModName;
  ErrorLogContext.modDir = ModDir;
  ErrorLogContext.modVer = ModVer;
  ErrorLogContext.modVerNumber = ModVerNumber;
  LogWrite(LogUsedFiles, "Start-up done");
  return true;
}

void FinishGameModules() {
  // Shut-down in the reverse order.
  GlobalDone();
  DoneGameState();
  PakModuleFinish();
  ResetRegistryKeys();
  DoneLogChannels();
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots RunProgramHookSlots() {
  // The list is written by hand: a slot added to TRunProgramHooks shows up in the listing only
  // when it gets a line here.
  const auto& h = RunProgramHooks();
  return {
      {"createDisplay", HookSet(h.createDisplay)},
      {"createScreens", HookSet(h.createScreens)},
      {"loadGameData", HookSet(h.loadGameData)},
      {"runMainLoop", HookSet(h.runMainLoop)},
      {"shutdownDisplay", HookSet(h.shutdownDisplay)},
      {"crashed", HookSet(h.crashed)},
  };
}

}  // namespace zk
