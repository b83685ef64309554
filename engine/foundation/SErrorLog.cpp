/*
 * Joins the failure, the game state and the machine data into one text and writes it to a new
 * numbered file. WriteErrorLog picks the path, lets ErrorLogTypeAndText choose the error, takes
 * the game values from ErrorLogGameInfoHook and calls ReadSystemInfo only when the caller passes
 * no system data. StartAutoShutdown starts a thread that adds up elapsed time; unless
 * StopAutoShutdown ends it first, it calls AutoShutdownFireHook or, without one, AutoShutdownFire,
 * which writes a log and ends the process. ThreadErrorTexts, ShutdownStageText and ErrorLogContext
 * have to be filled before the report is written.
 */
#include "engine/foundation/SErrorLog.h"

#include "platform/dialog/Dialog.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zk {

std::string ThreadErrorTexts[6];
std::string ShutdownStageText;
std::function<TErrorLogGameInfo()> ErrorLogGameInfoHook;
TErrorLogContext ErrorLogContext;
std::function<void()> AutoShutdownFireHook;

namespace {

// Indexed like ThreadErrorTexts, so the order has to match ThreadErrorSlot.
const char* const kThreadErrorTypes[6] = {"WndProc",      "Mouse thread",         "Sound thread",
                                          "Music thread", "Master Server thread", "Multiplayer"};
const char* const kMultiStates[8] = {"Undef", "ChatRoom", "PeopleRoom", "Load", "Game", "NotConnected", "FindServer",
                                     "MasterWait"};
const char* const kCampNames[5] = {"Mp", "Am", "Ar", "Ru", "Ap"};
const char* const kNoCpuInfo = "Error Obtaining Information";

// Pads the key to 22 characters so the colons line up. A longer key pushes its colon to the right,
// and the 32-byte buffer cuts it after 31 characters.
std::string Line(const std::string& key, const std::string& value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%-22s", key.c_str());
  return std::string(buf) + " : " + value + "\n";
}

std::string Bool(bool b) { return b ? "True" : "False"; }

std::string Heading(const std::string& text) { return text + "\n" + std::string(text.size(), '-') + "\n"; }

// 7 gives "07 " with a trailing blank, 16 to 20 pick from the extra names (16 is "12a", 20 is
// "12b"), and other numbers give an empty text.
std::string MissionName(int n) {
  static const char* const extra[5] = {"12a", "13a", "14a", "15a", "12b"};
  if (n >= 1 && n <= 15) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d ", n);
    return buf;
  }
  if (n >= 16 && n <= 20) return extra[n - 16];
  return "";
}

std::string FloatDot(double v) {
  std::ostringstream o;
  o.imbue(std::locale::classic());
  o.precision(15);
  o << v;
  return o.str();
}

std::string ReadProcValue(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // /proc/cpuinfo pads its keys with tabs before the colon, so the key is trimmed before the
    // comparison. The first match wins, which is the first processor listed.
    std::string k = line.substr(0, colon);
    while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
    if (k != key) continue;
    std::string v = line.substr(colon + 1);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
  }
  return "";
}

int MeasureCpuMhz() {
#if defined(__x86_64__) || defined(__i386__)
  // Timed against the monotonic clock, so no priority change is needed.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto t0 = std::chrono::steady_clock::now();
  const unsigned long long c0 = __rdtsc();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const unsigned long long c1 = __rdtsc();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  // Ticks per microsecond are MHz: 1,500,000,000 ticks in 500,000 us give 3000. The elapsed time
  // is measured because the sleep may last longer than asked.
  return us > 0 ? static_cast<int>(std::nearbyint(static_cast<double>(c1 - c0) / us)) : 0;
#else
  return 0;
#endif
}

std::mutex g_watchdogMutex;
std::thread g_watchdog;
// Atomic because the watchdog thread reads it without taking g_watchdogMutex, which
// StopAutoShutdown holds while it joins.
std::atomic<bool> g_watchdogStop{false};

}  // namespace

int ComputeCpuSpeed(const std::string& vendor, const std::string& name, int clockMhz) {
  std::string v = vendor;
  for (auto& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v != "authenticamd" || name.empty()) return clockMhz;
  const size_t blank = name.find_last_of(' ');
  const std::string last = blank == std::string::npos ? name : name.substr(blank + 1);
  long long model = 0;
  bool any = false;
  for (char c : last) {
    // The digits of the last word form the model number: "AMD Athlon(tm) XP 2400+" at 2000 MHz
    // gives 2400. The bound stops at nine digits, so the result fits an int.
    if (c >= '0' && c <= '9' && model < 100000000) {
      model = model * 10 + (c - '0');
      any = true;
    }
  }
  if (!any) return clockMhz;
  return model > clockMhz ? static_cast<int>(model) : clockMhz;
}

std::string CommandLineEcho(const std::vector<std::string>& params) {
  std::string out;
  for (size_t i = 0; i < params.size(); ++i) {
    std::string p = params[i];
    for (auto& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!out.empty()) out += ' ';
    if (p == "/J") {
      out += "/j X X.X.X.X";
      // Skips the two parameters after "/J"; the loop's own step passes "/J" itself. {"/w", "/j",
      // "a", "b", "/x"} gives "/W /j X X.X.X.X /X".
      i += 2;
      continue;
    }
    out += p;
  }
  return out;
}

std::string NextErrorLogName(const std::string& programFolder) {
  const auto folder = std::filesystem::path(programFolder) / "Error_Logs";
  // Takes the lowest unused number, so the number of a deleted log is used again. The file is not
  // created here; after 9999 the name grows to five digits.
  for (long n = 0;; ++n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "ErrorLog%04ld.txt", n);
    const auto path = folder / buf;
    if (!std::filesystem::exists(path)) return path.string();
  }
}

TErrorLogSystemInfo ReadSystemInfo(bool measureCpu) {
  TErrorLogSystemInfo s;
  struct utsname u {};
  if (uname(&u) == 0) {
    s.product = std::string(u.sysname) + " " + u.release;
    // A release such as "5.15.0-91-generic" gives 5, 15 and 0. Parts that do not parse keep their
    // start value 0.
    std::sscanf(u.release, "%d.%d.%d", &s.majorVersion, &s.minorVersion, &s.buildNumber);
    s.servicePack = u.version;
  } else {
    s.product = "Unknown OS";
  }
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) s.physicalMemoryMb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
  s.cpuName = ReadProcValue("/proc/cpuinfo", "model name");
  s.cpuVendor = ReadProcValue("/proc/cpuinfo", "vendor_id");
  const std::string mhz = ReadProcValue("/proc/cpuinfo", "cpu MHz");
  s.cpuKnown = !s.cpuName.empty() && !mhz.empty();
  if (s.cpuKnown) s.cpuClockMhz = static_cast<int>(std::atof(mhz.c_str()));
  if (measureCpu) s.measuredMhz = std::max(MeasureCpuMhz(), MeasureCpuMhz());
  return s;
}

void ErrorLogTypeAndText(const std::string& message, std::string& type, std::string& text) {
  type = "Unknown";
  text = message;
  // Runs from the last slot down, so with several stored errors Multiplayer is reported before
  // WndProc. The message is used only when all six are empty.
  for (int i = 5; i >= 0; --i) {
    if (!ThreadErrorTexts[i].empty()) {
      type = kThreadErrorTypes[i];
      text = ThreadErrorTexts[i];
      return;
    }
  }
}

std::string WriteErrorLog(const std::string& message, bool showBox, const TErrorLogSystemInfo* system) {
  const TErrorLogContext& c = ErrorLogContext;
  const std::string path = NextErrorLogName(c.programFolder);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());

  std::string type, text;
  ErrorLogTypeAndText(message, type, text);
  const TErrorLogGameInfo g = ErrorLogGameInfoHook ? ErrorLogGameInfoHook() : TErrorLogGameInfo{};
  TErrorLogSystemInfo measured;
  if (!system) {
    measured = ReadSystemInfo(true);
    system = &measured;
  }

  std::string o;
  o += Heading("General Info");
  o += Line("Application", c.applicationTitle) + Line("Version", "1.10") + "\n";
  o += Line("ModName", c.modName) + Line("ModDir", c.modDir) +
       Line("ModVer", c.modVer + " (" + FloatDot(c.modVerNumber) + ")") + "\n";
  o += Line("ErrorType", type) + Line("ErrorText", text) + "\n";
  o += Line("Params", CommandLineEcho(c.params)) + Line("ParamCount", std::to_string(c.params.size())) + "\n";
  o += Heading("Game Info");
  o += Line("Multiplayer", Bool(g.multiplayer));
  o += Line("Multi.GameState", g.multiGameState >= 0 && g.multiGameState < 8 ? kMultiStates[g.multiGameState]
                                                                               : std::to_string(g.multiGameState));
  o += Line("Multi.ChatConnLost", Bool(g.chatConnLost)) + Line("Multi.IAMServer", Bool(g.iAmServer)) +
       Line("Multi.Joined", Bool(g.joined)) + Line("Multi.Loaded", Bool(g.loaded)) +
       Line("Multi.MapVersion", std::to_string(g.mapVersion)) + Line("Multi.OffLine", Bool(g.offLine)) +
       Line("Multi.OnLine", Bool(g.onLine)) + Line("Multi.ServerLost", Bool(g.serverLost)) +
       Line("Multi.StatusText", g.statusText) + "\n";
  o += Line("mission_number", std::to_string(g.missionNumber)) +
       Line("mission_campaign", std::to_string(g.missionCampaign));
  // With number 0 the two name lines are left out; a campaign outside 0..4 gives an empty name.
  if (g.missionNumber != 0) {
    o += Line("camp_names[mission_campaign]",
              g.missionCampaign >= 0 && g.missionCampaign < 5 ? kCampNames[g.missionCampaign] : "");
    o += Line("mission_names[mission_number]", MissionName(g.missionNumber));
  }
  for (const auto& [k, v] : g.missionState) o += Line(k, v);
  o += "\n";
  o += Heading("Random Stuff");
  o += Line("GodMode", Bool(g.godMode)) + Line("DeveloperMode", Bool(c.developerMode)) +
       Line("ModCBMode", Bool(c.modCBMode)) + Line("OfficialMod", Bool(g.officialMod)) +
       Line("InterfSide", std::to_string(g.interfSide)) + "\n";
  o += Heading("Windows Info");
  o += Line("Product", system->product) + Line("Win32MajorVersion", std::to_string(system->majorVersion)) +
       Line("Win32MinorVersion", std::to_string(system->minorVersion)) +
       Line("BuildNumber", std::to_string(system->buildNumber)) + Line("ServicePack", system->servicePack) +
       Line("ServicePackMajor", std::to_string(system->servicePackMajor)) +
       Line("ServicePackMinor", std::to_string(system->servicePackMinor)) + "\n";
  // ReadSystemInfo rounds down to whole megabytes, and the added one makes up for it: 8191.6 MB is
  // stored as 8191 and printed as "8192MB".
  o += Line("Physical Memory", std::to_string(system->physicalMemoryMb + 1) + "MB");
  if (system->cpuKnown) {
    o += Line("CPU Name", system->cpuName) + Line("CPU Clock", std::to_string(system->cpuClockMhz) + "Mhz") +
         Line("CPU Speed",
              std::to_string(ComputeCpuSpeed(system->cpuVendor, system->cpuName, system->cpuClockMhz)) + "Mhz");
  } else {
    o += Line("CPU Name", kNoCpuInfo) + Line("CPU Clock", kNoCpuInfo) + Line("CPU Speed", kNoCpuInfo);
  }
  o += Line("\"Actual\" CPU Speed", std::to_string(system->measuredMhz) + "Mhz");

  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("Cannot create file " + path);
  out << o;
  out.close();
  // Closing flushes the buffer, so a full disk may show only now.
  if (!out) throw std::runtime_error("Cannot write file " + path);
  if (showBox) {
    ShowMessageBox("Error Report", type + " Error: " + text + "\r\rError Log Created, Details Follow.\rPlease include \"" +
                                       path + "\" with your bug report.",
                   DialogButtons::Ok, DialogIcon::Error);
  }
  return path;
}

void AutoShutdownFire() {
  if (!ShutdownStageText.empty()) ShutdownStageText = "Last thread was " + ShutdownStageText;
  // No box is shown, as it could wait for the user, and an exception from the log is swallowed so
  // that _Exit is still reached. _Exit runs no destructors or atexit handlers, which might hang in
  // their turn.
  try {
    WriteErrorLog("AutoShutdown: Brenmark has taken too long to shutdown. " + ShutdownStageText, false);
  } catch (...) {
  }
  // A hung shut-down is a failure: the caller must not see success.
  std::_Exit(AutoShutdownExitCode);
}

void StartAutoShutdown(double limitSeconds) {
  std::lock_guard<std::mutex> lock(g_watchdogMutex);
  // The thread stays joinable after it has finished, so a second start does nothing until
  // StopAutoShutdown has joined the first.
  if (g_watchdog.joinable()) return;
  // An earlier StopAutoShutdown leaves this true, which would make the new thread quit at once.
  g_watchdogStop = false;
  g_watchdog = std::thread([limitSeconds] {
    double sum = 0;
    auto last = std::chrono::steady_clock::now();
    while (sum < limitSeconds && !g_watchdogStop) {
      // Short sleeps keep StopAutoShutdown from waiting the full limit in join. The time is summed
      // from clock readings, as each sleep may take longer than 1 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto now = std::chrono::steady_clock::now();
      sum += std::chrono::duration<double>(now - last).count();
      last = now;
    }
    if (g_watchdogStop) return;
    if (AutoShutdownFireHook) AutoShutdownFireHook();
    else AutoShutdownFire();
  });
}

// Without a started watchdog this does nothing. AutoShutdownFireHook must not call it: the hook
// runs on the watchdog thread, which would then join itself. A started watchdog has to be stopped
// before a normal exit, because destroying a joinable std::thread calls std::terminate.
void StopAutoShutdown() {
  std::lock_guard<std::mutex> lock(g_watchdogMutex);
  if (!g_watchdog.joinable()) return;
  g_watchdogStop = true;
  g_watchdog.join();
}

}  // namespace zk
