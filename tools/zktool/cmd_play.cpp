// zktool play SCRIPT [--game G] [--size WxH] [--game-size WxH] [--switch WORD]...: runs the game program headless (the real start-up,
// its screens and the main loop) on a virtual clock and feeds it the script's lines:
//   wait MS                  the clock runs on for MS milliseconds (frames are drawn meanwhile)
//   await tree TEXT          the script waits until the control tree (as "tree" writes it) holds
//                            TEXT: a form shown, a line on the screen
//   await file FILE          ... until FILE exists (another program wrote it)
//   await tick N             ... until the game has played N ticks
//                            Each await gives up after a minute of the clock (the wall clock with
//                            --real-time; "await S tree TEXT" and so on: S seconds), names what
//                            did not come, and ends the script there
//   key NAME                 a key pressed and released; NAME may carry shift+, ctrl+, alt+ (the
//                            keypad's add, subtract and divide among the names)
//   hold NAME, release NAME  a key pressed and kept down (shift, ctrl ...), and let go; a mouse
//                            button pressed meanwhile carries Shift and Ctrl as Windows gives them
//   text STRING              the characters of STRING typed
//   move X Y, click X Y, rclick X Y, drag X1 Y1 X2 Y2   the mouse (it travels there in short moves)
//   shot FILE.png            the frame on the screen (with the cursor) as PNG; prints "shot FILE
//                            WxH hash H" with the frame's hash
//   tree FILE                the control tree: name, class, bounds, visible, enabled, caption
//   orders FILE              every order text sent from then on, one a line
//   open NAME                shows the form of that name (the tool's "Toolkit gallery" among them),
//                            hiding the visible forms of another screen mode
//   command FORM N           the form of that name receives command N, as from one of its buttons
//   start MISSION            the main menu starts the single mission (as its skirmish set-up does;
//                            the loading form over the start)
//   phases PREFIX            from then on, every loading phase the loading form shows is written
//                            as PREFIX-<seq>-<text number>.png
//   order TEXT               the order text sent as the player's (side 1), as the game screen sends it
//   answer N                 the script's question answered with its N-th option, as from the N-th
//                            button of its query dialog (the line waits up to two minutes of the
//                            clock for the question to be asked)
//   view X Y                 the game view's origin moves to map pixel X, Y (clamped to the map)
//   button ACTION            the game screen takes the pseudo key that a command button of that
//                            action number sends (the keys' and orders' path behind the panel)
//   hints FILE               every live hint: kind, life (ms), place in the hint panel, the place it
//                            is about (x y, or -1 and a unit number), opened or new, its first line
//   gallery NAME FILE        the face gallery NAME as the game holds it: "none" when it has none,
//                            else a line for each portrait: its number and its avatar string, or
//                            "empty"
//   messages TEXT|TEXT...    the script's message lines (its display_strings) become these texts
//                            (whole numbers as numbers; none without a text); they show from the
//                            next game tick on
//   say UNIT TEXT            the unit of that number says TEXT as a silent dialogue line
//   faces FILE               every vehicle and building: number, kind, the picture file of its
//                            face and whether the game's archives hold it (found, missing; none
//                            without a file)
//   pictures FILE            every interface picture asked for since the start and not found:
//                            "missing FILE" for each, then "probed FILE: WHY" for each load that
//                            tried a name and fell back by design
//   log FILE                 the message log's rows as its list holds them, one a line: the
//                            entry's index in the dialogue log, the row's indent in pixels (0 on
//                            an entry's first row) and the row's text
//   units FILE               every placed unit: number, kind, side, hex, hit points, action, the map
//                            pixel where it is drawn and whether the local side sees it, after
//                            a first line with the view's origin
// Empty lines and lines starting with "#" are skipped. Exit code 1 when a line failed. The driver
// is strict: a script whose game ends before its last line ran fails naming the first line that
// did not run (a script may end the game only with its own last line), and a script that ends
// with a modal dialog open fails naming the dialog. --size is
// the menu's screen, --game-size the game screen's (as the settings give it; 1024x768 by default).
// --real-time lets the clock run no faster than the wall clock (for runs that meet other programs
// on the network); --setting NAME=VALUE puts a value into the game's settings before its screens;
// --settings-folder DIR keeps the settings in files under DIR (as the program's own store does), so
// that a second run finds what the first one stored.
#include "engine/behaviour/TCommandString.h"
#include "engine/foundation/URegTree.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptNames.h"
#include "engine/media/MSpeech.h"
#include "engine/session/UGameTick.h"
#include "engine/world/UUnitTable.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/render/UObjDraw.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/ULogForm.h"
#include "engine/session/UGameFrame.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/ui/UControlDump.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/ULoadingForm.h"
#include "platform/clock/Clock.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/net/Net.h"
#include "platform/settings/settings.h"
#include "platform/text/CodePage.h"
#include "programs/game/GameStartup.h"
#include "tools/zktool/zktool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zktool {
// The tool's own form that shows every kind of control (play_gallery.cpp).
void CreateToolkitGallery();
}  // namespace zktool

namespace {

using namespace zk::display;

struct TLine {
  int number;
  std::string verb;
  std::vector<std::string> words;
  std::string rest;  // everything after the verb (for text)
};

// The headless device of a run: the keys are down between their key-down and key-up messages as
// the program takes them, and waiting for a message lets the virtual clock run on.
class TPlayDevice : public HeadlessDevice {
 public:
  bool PollMessage(Message& m) override {
    if (!TakePosted(m)) return false;
    if (m.msg == WM_KEYDOWN || m.msg == WM_SYSKEYDOWN) SetKeyDown(uint32_t(m.wParam), true);
    if (m.msg == WM_KEYUP || m.msg == WM_SYSKEYUP) SetKeyDown(uint32_t(m.wParam), false);
    return true;
  }
  void WaitMessage(uint32_t timeoutMs) override;
  // Input posted and not yet taken by the program.
  bool InputWaiting() const { return !posted_.empty(); }
};

struct TPlay {
  std::vector<TLine> lines;
  size_t next = 0;
  uint64_t waitUntil = 0;
  size_t framesAtInput = 0;
  bool inputPending = false;
  int pointerX = 0, pointerY = 0;
  bool done = false;
  bool screensMade = false;  // the script starts once the program's first screen is up
  int failures = 0;
  std::string script;
  std::filesystem::path here;
  std::string Path(const std::string& name) const { return (here / name).lexically_normal().string(); }
  std::unique_ptr<std::ofstream> orders;
  std::string phasePrefix;
  int phaseCount = 0;
  void ShotPhase(int32_t textNumber);
  // The presented frame as PNG into a file the script names; false when it could not be written.
  bool WriteShot(const std::string& out);
  // The script's question waiting for an answer: its number and its options (none: 0).
  int32_t question = 0;
  std::vector<int32_t> options;
  uint64_t answerDeadline = 0;
  uint64_t awaitDeadline = 0;
  uint64_t endGrace = 0;  // the time the dialog open at the script's end may take to close
  // The event an await line waits for has come.
  bool Came(const TLine& line) const;
  std::string ordersPath;
  zk::TTestClock clock{1000};
  bool realTime = false;
  TPlayDevice* device = nullptr;
  // The clock runs on; in real time it follows the wall clock (also while the game itself waits).
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // A thread keeps it there, since the game's own waits (a multiplayer tick) read the clock too.
  std::thread wallClock;
  std::atomic<bool> stopWallClock{false};
  void Advance(uint64_t ms) {
    if (!realTime) return clock.Advance(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    FollowWallClock();
  }
  void FollowWallClock() {
    if (!realTime) return;
    const auto wall = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started).count()) + 1000;
    if (wall > clock.NowMs()) clock.Set(wall);
  }
  void StartWallClock() {
    if (!realTime) return;
    wallClock = std::thread([this] {
      while (!stopWallClock) {
        FollowWallClock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopWallClock() {
    stopWallClock = true;
    if (wallClock.joinable()) wallClock.join();
  }
  bool Ready() {
    FollowWallClock();
    return !done && clock.NowMs() >= waitUntil;
  }
  void Turn();
  bool Run(const TLine& line);
  void Fail(const TLine& line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), line.number, what.c_str());
    ++failures;
  }
};

TPlay* g_play = nullptr;

void TPlayDevice::WaitMessage(uint32_t timeoutMs) {
  if (!posted_.empty() || (g_play && g_play->Ready())) return;
  uint64_t step = timeoutMs ? timeoutMs : 1;
  if (g_play && g_play->waitUntil > g_play->clock.NowMs()) step = std::min(step, g_play->waitUntil - g_play->clock.NowMs());
  if (g_play) g_play->Advance(step);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool ParseScript(const std::string& path, std::vector<TLine>& lines) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "Cannot read the script %s\n", path.c_str());
    return false;
  }
  static const struct {
    const char* verb;
    size_t words;  // after the verb; 0 for text
  } kVerbs[] = {{"wait", 1}, {"key", 1},  {"text", 0},   {"move", 2}, {"click", 2}, {"rclick", 2},
                {"drag", 4}, {"shot", 1}, {"tree", 1}, {"orders", 1}, {"open", 0}, {"command", 2},
                {"start", 1}, {"phases", 1}, {"order", 0}, {"answer", 1}, {"view", 2}, {"units", 1}, {"button", 1}, {"hints", 1}, {"log", 1}, {"faces", 1}, {"pictures", 1},
                {"gallery", 2}, {"hold", 1}, {"release", 1}, {"messages", 0}, {"say", 0}, {"await", 0}};
  std::string raw;
  int number = 0;
  bool ok = true;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto words = Words(raw);
    if (words.empty() || words[0][0] == '#') continue;
    TLine line{number, words[0], {words.begin() + 1, words.end()}, {}};
    const size_t at = raw.find(words[0]) + words[0].size();
    line.rest = at < raw.size() ? raw.substr(at + 1) : std::string();
    bool known = false;
    for (const auto& v : kVerbs)
      if (line.verb == v.verb) {
        known = true;
        if (v.words && line.words.size() != v.words) {
          std::fprintf(stderr, "%s:%d: \"%s\" takes %zu argument(s)\n", path.c_str(), number, v.verb, v.words);
          ok = false;
        }
        if (!v.words && line.rest.empty() && line.verb != "messages") {
          std::fprintf(stderr, "%s:%d: \"%s\" needs a text\n", path.c_str(), number, v.verb);
          ok = false;
        }
      }
    if (!known) {
      std::fprintf(stderr, "%s:%d: unknown line \"%s\"\n", path.c_str(), number, line.verb.c_str());
      ok = false;
    }
    for (const auto& w : line.words)
      if ((line.verb == "move" || line.verb == "click" || line.verb == "rclick" || line.verb == "drag" ||
           line.verb == "wait" || line.verb == "answer" || line.verb == "view" || line.verb == "button") &&
          w.find_first_not_of("-0123456789") != std::string::npos) {
        std::fprintf(stderr, "%s:%d: \"%s\" is not a number\n", path.c_str(), number, w.c_str());
        ok = false;
      }
    if (line.verb == "await") {
      auto isCount = [](const std::string& w) {
        return !w.empty() && w.size() <= 9 && w.find_first_not_of("0123456789") == std::string::npos;
      };
      std::string rest = line.rest, seconds = "60";
      if (const size_t space = rest.find(' '); space != std::string::npos && isCount(rest.substr(0, space))) {
        seconds = rest.substr(0, space);
        rest = rest.substr(space + 1);
      }
      const size_t space = rest.find(' ');
      const std::string kind = rest.substr(0, space);
      const std::string what = space == std::string::npos ? std::string() : rest.substr(space + 1);
      if ((kind != "tree" && kind != "file" && kind != "tick") || what.empty() || (kind == "tick" && !isCount(what))) {
        std::fprintf(stderr, "%s:%d: \"await\" takes [SECONDS] tree TEXT, file FILE or tick N\n", path.c_str(), number);
        ok = false;
      }
      line.words = {kind, what, seconds};
    }
    lines.push_back(std::move(line));
  }
  return ok;
}

void Post(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { zk::DisplayDevice()->PostMessage({msg, w, l}); }
intptr_t Point(int x, int y) { return intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

// A key name and the character a press of it types (0 for none).
bool KeyCode(const std::string& name, uint32_t& vk, char16_t& ch, bool shift) {
  static const struct {
    const char* name;
    uint32_t vk;
    char16_t ch;
  } kNamed[] = {{"enter", VK_RETURN, 13},  {"return", VK_RETURN, 13}, {"escape", VK_ESCAPE, 27}, {"esc", VK_ESCAPE, 27},
                {"tab", VK_TAB, 9},         {"space", VK_SPACE, 32},   {"backspace", VK_BACK, 8}, {"delete", VK_DELETE, 0},
                {"home", VK_HOME, 0},       {"end", VK_END, 0},        {"left", VK_LEFT, 0},      {"right", VK_RIGHT, 0},
                {"up", VK_UP, 0},           {"down", VK_DOWN, 0},      {"pageup", VK_PRIOR, 0},   {"pagedown", VK_NEXT, 0},
                {"insert", VK_INSERT, 0},   {"pause", VK_PAUSE, 0},    {"add", 107, 0},           {"subtract", 109, 0},
                {"divide", 111, 0},         {"shift", VK_SHIFT, 0},    {"ctrl", VK_CONTROL, 0},   {"alt", VK_MENU, 0}};
  std::string n;
  for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& k : kNamed)
    if (n == k.name) {
      vk = k.vk;
      ch = k.ch;
      return true;
    }
  if (n.size() >= 2 && n[0] == 'f' && n.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int f = std::stoi(n.substr(1));
    if (f < 1 || f > 12) return false;
    vk = VK_F1 + uint32_t(f - 1);
    ch = 0;
    return true;
  }
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) {
    vk = uint32_t(std::toupper(static_cast<unsigned char>(n[0])));
    ch = std::isalpha(static_cast<unsigned char>(n[0])) ? char16_t(shift ? vk : n[0]) : char16_t(n[0]);
    return true;
  }
  return false;
}

bool Number(const std::string& s, int& v) {
  try {
    size_t used = 0;
    v = std::stoi(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

bool TPlay::Came(const TLine& line) const {
  const std::string& kind = line.words[0];
  const std::string& what = line.words[1];
  if (kind == "tree") return zk::DumpControlTree(zk::Desktop).find(what) != std::string::npos;
  if (kind == "file") {
    std::error_code ec;
    return std::filesystem::exists(Path(what), ec);
  }
  return zk::GameTickCounter() >= std::stoi(what);
}

bool TPlay::Run(const TLine& line) {
  const auto& w = line.words;
  auto coords = [&](std::vector<int>& out) {
    out.resize(w.size());
    for (size_t i = 0; i < w.size(); ++i)
      if (!Number(w[i], out[i])) return false;
    return true;
  };
  std::vector<int> c;
  if (line.verb == "wait") {
    if (!coords(c) || c[0] < 0) return Fail(line, "a wait of whole milliseconds"), true;
    waitUntil = clock.NowMs() + uint64_t(c[0]);
    return false;
  }
  if (line.verb == "await") {
    // Looked at again every 20 ms of the clock until it comes or its time is over.
    const uint64_t seconds = std::stoull(w[2]);
    if (Came(line)) {
      awaitDeadline = 0;
      return false;
    }
    if (!awaitDeadline) awaitDeadline = clock.NowMs() + seconds * 1000;
    if (clock.NowMs() < awaitDeadline) {
      waitUntil = clock.NowMs() + 20;
      --next;
      return false;
    }
    awaitDeadline = 0;
    static const std::map<std::string, std::string> kWhat = {
        {"tree", "the control tree to show"}, {"file", "the file"}, {"tick", "the game to reach tick"}};
    Fail(line, "waited " + std::to_string(seconds) + " s for " + kWhat.at(w[0]) + " \"" + w[1] +
                   "\": it did not come; the rest of the script is left");
    next = lines.size();
    return false;
  }
  if (line.verb == "key") {
    std::string name = w[0];
    bool shift = false, ctrl = false, alt = false;
    for (;;) {
      auto take = [&](const char* prefix, bool& flag) {
        if (name.rfind(prefix, 0) != 0) return false;
        flag = true;
        name = name.substr(std::string(prefix).size());
        return true;
      };
      if (!take("shift+", shift) && !take("ctrl+", ctrl) && !take("alt+", alt)) break;
    }
    uint32_t vk = 0;
    char16_t ch = 0;
    if (!KeyCode(name, vk, ch, shift)) return Fail(line, "unknown key \"" + name + "\""), true;
    const uint32_t down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
    if (shift) Post(WM_KEYDOWN, VK_SHIFT);
    if (ctrl) Post(WM_KEYDOWN, VK_CONTROL);
    if (alt) Post(WM_SYSKEYDOWN, VK_MENU);
    Post(down, vk);
    if (ctrl && vk >= 'A' && vk <= 'Z') ch = char16_t(vk - 'A' + 1);
    if (ch && !alt) Post(WM_CHAR, ch);
    Post(up, vk);
    if (alt) Post(WM_SYSKEYUP, VK_MENU);
    if (ctrl) Post(WM_KEYUP, VK_CONTROL);
    if (shift) Post(WM_KEYUP, VK_SHIFT);
    return true;
  }
  if (line.verb == "hold" || line.verb == "release") {
    uint32_t vk = 0;
    char16_t ch = 0;
    if (!KeyCode(w[0], vk, ch, false)) return Fail(line, "unknown key \"" + w[0] + "\""), true;
    Post(line.verb == "hold" ? WM_KEYDOWN : WM_KEYUP, vk);
    return true;
  }
  if (line.verb == "text") {
    for (char16_t ch : zk::Utf8ToWide(line.rest)) Post(WM_CHAR, ch);
    return true;
  }
  if (line.verb == "move" || line.verb == "click" || line.verb == "rclick" || line.verb == "drag") {
    if (!coords(c)) return Fail(line, "the coordinates are whole numbers"), true;
    // The pointer travels from where it was in steps of at most 8 pixels, as a hand moves it.
    const int steps = std::clamp(std::max(std::abs(c[0] - pointerX), std::abs(c[1] - pointerY)) / 8, 1, 64);
    for (int i = 1; i <= steps; ++i)
      Post(WM_MOUSEMOVE, 0,
           Point(pointerX + (c[0] - pointerX) * i / steps, pointerY + (c[1] - pointerY) * i / steps));
    pointerX = c[0], pointerY = c[1];
    if (line.verb == "drag") pointerX = c[2], pointerY = c[3];
    // The keys held down (MK_SHIFT, MK_CONTROL) go with the buttons.
    const uintptr_t held = (device->IsKeyDown(VK_SHIFT) ? 4 : 0) | (device->IsKeyDown(VK_CONTROL) ? 8 : 0);
    if (line.verb == "click") {
      Post(WM_LBUTTONDOWN, 1 | held, Point(c[0], c[1]));
      Post(WM_LBUTTONUP, held, Point(c[0], c[1]));
    } else if (line.verb == "rclick") {
      Post(WM_RBUTTONDOWN, 2 | held, Point(c[0], c[1]));
      Post(WM_RBUTTONUP, held, Point(c[0], c[1]));
    } else if (line.verb == "drag") {
      Post(WM_LBUTTONDOWN, 1, Point(c[0], c[1]));
      for (int i = 1; i <= 4; ++i)
        Post(WM_MOUSEMOVE, 1, Point(c[0] + (c[2] - c[0]) * i / 4, c[1] + (c[3] - c[1]) * i / 4));
      Post(WM_LBUTTONUP, 0, Point(c[2], c[3]));
    }
    return true;
  }
  const std::string out = w.empty() ? std::string() : Path(w[0]);
  if (line.verb == "shot") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    std::vector<uint16_t> pixels;
    int width = 0, height = 0;
    if (!device->ReadPresentedFrame(pixels, width, height)) return Fail(line, "no frame has been shown yet"), false;
    if (!WriteShot(out)) ++failures;
    std::printf("shot %s %dx%d hash %016llx\n", w[0].c_str(), width, height,
                static_cast<unsigned long long>(FrameHash(pixels.data(), pixels.size())));
    std::fflush(stdout);
    return false;
  }
  if (line.verb == "phases") {
    phasePrefix = out;
    phaseCount = 0;
    return false;
  }
  if (line.verb == "tree") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    const std::string dump = zk::DumpControlTree(zk::Desktop);
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "units") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    std::string dump = "view " + std::to_string(zk::ViewOrigin.x) + " " + std::to_string(zk::ViewOrigin.y) + "\n";
    for (int32_t id = 1; id <= std::min(zk::UnitCount, zk::kMaxUnits); ++id)
      if (const zk::tclovek* u = zk::UnitTable[id]; u && u->placed)
        dump += std::to_string(id) + " " + std::to_string(u->kind) + " " + std::to_string(u->side) + " " +
                std::to_string(u->x) + " " + std::to_string(u->y) + " " + std::to_string(u->lives) + " " +
                std::to_string(u->action) + " " + std::to_string(zk::UnitDraw(u).drawX) + " " +
                std::to_string(zk::UnitDraw(u).drawY) + " " + (zk::IsUnitShownToLocalSide(u) ? "seen" : "hidden") +
                "\n";
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "faces") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    std::string dump;
    for (int32_t id = 1; id <= std::min(zk::UnitCount, zk::kMaxUnits); ++id) {
      const zk::tclovek* u = zk::UnitTable[id];
      if (!u) continue;
      const std::string file = zk::UnitFaceFile(u);
      // The face the interface keeps for the number, against the one the unit's kind gives now.
      zk::TUnitFaceSet& set = zk::UnitFaceSet(id);
      std::string kept = "unbuilt";
      if (set.built) {
        const std::vector<uint8_t> pixels = set.copy32;
        const int32_t w = set.width, h = set.height;
        zk::BuildUnitFaceSet(id);
        kept = pixels == set.copy32 && w == set.width && h == set.height ? "fits" : "stale";
      }
      dump += std::to_string(id) + " " + std::to_string(u->kind) + " " + (file.empty() ? "-" : file) + " " +
              (file.empty() ? "none" : zk::GrLoadFile(file) ? "found" : "missing") + " " + kept + "\n";
    }
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "pictures") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    const std::string dump = zk::MissingPicturesText();
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "hints") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    std::string dump;
    for (const zk::THint& h : zk::GameHints().Hints) {
      const size_t start = std::min(h.Text.size(), h.Text.find_first_not_of(u"\r\n"));
      const std::u16string first = h.Text.substr(start, h.Text.find_first_of(u"\r\n", start) - start);
      dump += std::to_string(h.Kind) + " " + std::to_string(h.Life) + " " + std::to_string(h.Position) + " " +
              std::to_string(h.PlaceX) + " " + std::to_string(h.PlaceY) + " " + (h.Opened ? "opened" : "new") + " " +
              zk::WideToUtf8(first) + "\n";
    }
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "log") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    std::string dump;
    const zk::TLogForm* log = zk::LogForm();
    for (size_t i = 0; log && i < log->List->Items.size(); ++i) {
      // A row is "{entry}#C<colour> " and the text, a continuation row with "#<indent> " first.
      std::u16string row = log->List->Items[i];
      const size_t colour = row.find(u"#C");
      row = colour == std::u16string::npos ? row : row.substr(std::min(row.size(), row.find(u' ', colour) + 1));
      std::string indent = "0";
      if (row.size() > 1 && row[0] == u'#' && row.find(u' ') != std::u16string::npos) {
        indent = zk::WideToUtf8(row.substr(1, row.find(u' ') - 1));
        row = row.substr(row.find(u' ') + 1);
      }
      const int32_t entry = i < log->RowEntries.size() ? log->RowEntries[i] : -1;
      dump += std::to_string(entry) + " " + indent + " " + zk::WideToUtf8(row) + "\n";
    }
    if (!zktool::WriteOutputFile(out, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "gallery") {
    const std::string file = Path(w[1]);
    if (!zktool::OutputIsNoInput(file, {Path(script)})) return ++failures, false;
    std::string dump;
    if (const zk::TXichtGallery* g = zk::FindGallery(w[0])) {
      for (int n = 1; n <= g->Count(); ++n) {
        const zk::TXichtPortret* p = g->portraits[size_t(n - 1)].get();
        dump += std::to_string(n) + " " + (p && p->type ? zk::AvatarToString(*p) : std::string("empty")) + "\n";
      }
    } else {
      dump = "none\n";
    }
    if (!zktool::WriteOutputFile(file, dump.data(), dump.size())) ++failures;
    return false;
  }
  if (line.verb == "orders") {
    if (!zktool::OutputIsNoInput(out, {Path(script)})) return ++failures, false;
    orders = std::make_unique<std::ofstream>(out, std::ios::binary | std::ios::trunc);
    if (!*orders) {
      orders.reset();
      Fail(line, "cannot write " + w[0]);
    }
    return false;
  }
  if (line.verb == "command") {
    int number = 0;
    if (!Number(w[1], number)) return Fail(line, "the command is a whole number"), false;
    for (zk::TDXControl* child : zk::Desktop ? zk::Desktop->Children : std::vector<zk::TDXControl*>{})
      if (child->Name == zk::Utf8ToWide(w[0]) && child->IsForm()) {
        static_cast<zk::TDXForm*>(child)->Command(number);
        return true;
      }
    Fail(line, "no form \"" + w[0] + "\"");
    return false;
  }
  if (line.verb == "start") {
    if (!zk::MainMenu() || !zk::MainMenu()->Visible) return Fail(line, "the main menu is not shown"), false;
    zk::StartGameFromMenu(zk::kStartMission, w[0]);
    return true;
  }
  if (line.verb == "order") {
    // The tick field names the tick the order is for: the coming one.
    std::string text = line.rest;
    if (text.size() > 6 && text[6] == '>' && text.find_first_not_of("0123456789") == 6) {
      char tick[16];
      std::snprintf(tick, sizeof tick, "%06d", zk::GameTickCounter() % 1000000);
      text.replace(0, 6, tick);
    }
    zk::SendCommandString(text, 1);
    return true;
  }
  if (line.verb == "answer") {
    // The query dialog shown for the script's question takes the choice as from its button.
    zk::TDialogForm* dialog = nullptr;
    for (zk::TDXControl* child : zk::Desktop ? zk::Desktop->Children : std::vector<zk::TDXControl*>{})
      if (auto* d = dynamic_cast<zk::TDialogForm*>(child); d && d->Visible && d->Modal && d->ChoiceCount > 0) dialog = d;
    if (!dialog && !question && coords(c)) {
      if (!answerDeadline) answerDeadline = clock.NowMs() + 120000;
      if (clock.NowMs() < answerDeadline) {
        waitUntil = clock.NowMs() + 50;
        --next;
        return false;
      }
    }
    answerDeadline = 0;
    if (dialog && coords(c) && c[0] >= 1 && c[0] <= dialog->ChoiceCount) {
      dialog->ModalResult = c[0];
      return true;
    }
    if (!coords(c) || !question || c[0] < 1 || c[0] > int(options.size()))
      return Fail(line, "no open question has an option " + w[0]), true;
    zk::TCommandString text;
    if (zk::WriteQueryAnswer(zk::GameTickCounter(), question, options[size_t(c[0] - 1)], text)) zk::SendCommandString(text, 1);
    question = 0;
    return true;
  }
  if (line.verb == "button") {
    int32_t key = zk::CommandButtonKeyCode(std::stoi(w[0]));
    if (!zk::GameScreenKeyPress(key, 0)) return Fail(line, "the game screen took no button " + w[0]), false;
    return true;
  }
  if (line.verb == "messages") {
    // The script's message lines: whole numbers stay numbers (a template's arguments).
    int32_t variable = 0;
    zk::FindGameVariable("display_strings", variable);
    std::vector<zk::TScriptValue> elements;
    for (size_t from = 0; !line.rest.empty() && from <= line.rest.size();) {
      size_t to = line.rest.find('|', from);
      if (to == std::string::npos) to = line.rest.size();
      std::string part = line.rest.substr(from, to - from);
      part.erase(0, part.find_first_not_of(' '));
      part.erase(part.find_last_not_of(' ') + 1);
      const size_t digits = part.empty() || part[0] != '-' ? 0 : 1;
      const bool number = part.size() > digits && part.size() < 10 &&
                          part.find_first_not_of("0123456789", digits) == std::string::npos;
      elements.push_back(number ? zk::TScriptValue::Integer(std::stoi(part)) : zk::TScriptValue::String(part));
      from = to + 1;
    }
    zk::WriteGameVariable(variable, zk::TScriptValue::List(std::move(elements)));
    return true;
  }
  if (line.verb == "say") {
    // A silent dialogue line of the unit, as the script's Say plays one without its sound.
    const size_t space = line.rest.find(' ');
    const std::string id = line.rest.substr(0, space);
    zk::tclovek* unit = !id.empty() && id.size() < 6 && id.find_first_not_of("0123456789") == std::string::npos
                            ? zk::UnitById(std::stoi(id))
                            : nullptr;
    if (!unit || space == std::string::npos) return Fail(line, "say takes a unit number and a text"), false;
    zk::PlayDialogLine(unit, "?", zk::Utf8ToWide(line.rest.substr(space + 1)), true);
    return true;
  }
  if (line.verb == "view") {
    if (!coords(c)) return Fail(line, "the coordinates are whole numbers"), true;
    zk::ViewOrigin = {c[0], c[1]};
    zk::ClampViewport();
    return true;
  }
  if (line.verb == "open") {
    const std::u16string name = zk::Utf8ToWide(line.rest);
    for (zk::TDXControl* child : zk::Desktop ? zk::Desktop->Children : std::vector<zk::TDXControl*>{})
      if (child->Name == name && child->IsForm()) {
        // The visible forms of another screen mode make way for it, as the screen that shows it would.
        const int32_t mode = static_cast<zk::TDXForm*>(child)->ScreenMode;
        std::vector<zk::TDXControl*> others;
        for (zk::TDXControl* other : zk::Desktop->Children)
          if (other != child && other->Visible && other->IsForm() && mode != 0 &&
              static_cast<zk::TDXForm*>(other)->ScreenMode != 0 && static_cast<zk::TDXForm*>(other)->ScreenMode != mode)
            others.push_back(other);
        // The main menu the program starts at makes way too, as it does for the forms it opens.
        if (zk::MainMenu() && child != zk::MainMenu() && zk::MainMenu()->Visible) others.push_back(zk::MainMenu());
        for (zk::TDXControl* other : others) other->Hide();
        child->Show();
        return true;
      }
    Fail(line, "no form \"" + line.rest + "\"");
    return false;
  }
  return false;
}

bool TPlay::WriteShot(const std::string& out) {
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (!device->ReadPresentedFrame(pixels, width, height)) return false;
  const auto png = EncodePng(pixels.data(), width, height, zk::IsDisplay565);
  return !png.empty() && zktool::WriteOutputFile(out, png.data(), png.size());
}

void TPlay::ShotPhase(int32_t textNumber) {
  if (phasePrefix.empty()) return;
  char seq[16];
  std::snprintf(seq, sizeof seq, "%02d", ++phaseCount);
  const std::string out = phasePrefix + "-" + seq + "-" + std::to_string(textNumber) + ".png";
  if (!zktool::OutputIsNoInput(out, {Path(script)}) || !WriteShot(out)) {
    std::fprintf(stderr, "%s: cannot write the shot of loading phase %d\n", script.c_str(), int(textNumber));
    ++failures;
  }
}

void TPlay::Turn() {
  FollowWallClock();
  if (done || !screensMade || clock.NowMs() < waitUntil) return;
  // What the last input did is taken and drawn before anything looks at the screen.
  if (inputPending) {
    if (device->InputWaiting() || device->FrameHashes().size() <= framesAtInput) return;
    inputPending = false;
  }
  while (next < lines.size()) {
    const TLine& line = lines[next++];
    if (Run(line)) {
      inputPending = true;
      framesAtInput = device->FrameHashes().size();
      return;
    }
    if (clock.NowMs() < waitUntil) return;
  }
  // A dialog the script opened is closed by the script: one left open is what went wrong. The
  // last line's click or key is given a second of the clock to close it.
  const zk::TDXForm* modal = zk::OpenModalForm();
  if (modal && !failures && (endGrace == 0 || clock.NowMs() < endGrace)) {
    if (endGrace == 0) endGrace = clock.NowMs() + 1000;
    waitUntil = clock.NowMs() + 20;
    return;
  }
  done = true;
  if (modal && !lines.empty())
    Fail(lines.back(), std::string(failures ? "(the dialog \"" : "the script ended with the dialog \"") +
                           zk::WideToUtf8(modal->Name) +
                           (failures ? "\" was open when the script failed)"
                                     : "\" open: a script closes the dialogs it opens (answer, a key or a click on its"
                                       " button) before its end"));
  zk::RequestQuit();
  Post(zk::WM_QUIT);
}

int Run(const zktool::Args& args) {
  std::string script, game = ".", size = "800x600", gameSize, settingsFolder;
  // The script starts at the main menu: the intro films are skipped as the "SKIP" switch does.
  std::vector<std::string> switches = {"SKIP"};
  std::vector<std::pair<std::string, std::string>> settings;
  bool realTime = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--real-time") {
      realTime = true;
      continue;
    }
    if (args[i] == "--setting" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) script.clear(), i = args.size();
      else settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
      continue;
    }
    if (args[i] == "--game" && i + 1 < args.size()) game = args[++i];
    else if (args[i] == "--settings-folder" && i + 1 < args.size()) settingsFolder = args[++i];
    else if (args[i] == "--switch" && i + 1 < args.size()) switches.push_back(args[++i]);
    else if (args[i] == "--size" && i + 1 < args.size()) size = args[++i];
    else if (args[i] == "--game-size" && i + 1 < args.size()) gameSize = args[++i];
    else if (script.empty() && args[i].rfind("--", 0) != 0) script = args[i];
    else script.clear(), i = args.size();
  }
  int width = 0, height = 0, gameWidth = 0, gameHeight = 0;
  auto badSize = [](const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 200 || w > 4096 || h > 4096;
  };
  if (script.empty() || badSize(size, width, height) || (!gameSize.empty() && badSize(gameSize, gameWidth, gameHeight))) {
    std::fprintf(stderr,
                 "usage: zktool play SCRIPT [--game G] [--size WxH] [--game-size WxH] [--switch WORD]... [--real-time]"
                 " [--setting NAME=VALUE]... [--settings-folder DIR]\n");
    return 1;
  }
  // The start-up moves into the game folder: the script's files are named from here.
  const std::filesystem::path here = std::filesystem::current_path();
  TPlay play;
  play.realTime = realTime;
  play.script = script;
  play.here = here;
  if (!ParseScript(script, play.lines)) return 1;
  g_play = &play;
  zk::SetClock(&play.clock);
  zk::DisplayClock.counter = [] { return int64_t(g_play->clock.NowMs()) * 1000000; };

  std::string folder = std::filesystem::absolute(game).string();
  if (folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return 1;
  }
  if (settingsFolder.empty()) zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  else zk::settings::SetStore(std::make_unique<zk::settings::FileStore>(std::filesystem::absolute(settingsFolder).string()));
  zk::fs::SetGameFolder(folder);
  zk::InstallGameHooks([] {
    auto device = std::make_unique<TPlayDevice>();
    g_play->device = device.get();
    return device;
  });
  // The program's first screens come as in the game's window.
  zk::InstallFirstScreen();
  auto& run = zk::RunProgramHooks();
  auto createDisplay = run.createDisplay;
  run.createDisplay = [createDisplay, width, height] {
    zk::CurrentDisplayWidth = width;
    zk::CurrentDisplayHeight = height;
    createDisplay();
  };
  auto createScreens = run.createScreens;
  run.createScreens = [createScreens, gameWidth, gameHeight, settings] {
    if (gameWidth) zk::ScreenModes[3] = {gameWidth, gameHeight};
    for (const auto& [name, value] : settings)
      if (zk::ProductKey) {
        int number = 0;
        if (Number(value, number)) zk::ProductKey->WriteInt(name, number);
        else zk::ProductKey->WriteString(name, value);
      }
    createScreens();
    zktool::CreateToolkitGallery();
    g_play->screensMade = true;
  };
  auto beforeTurn = zk::ToolkitHooks.beforeTurn;
  zk::ToolkitHooks.beforeTurn = [beforeTurn] {
    if (beforeTurn) beforeTurn();
    g_play->Turn();
  };
  // The game screen's wait for the next tick moves the virtual clock.
  zk::GameScreenHooks.sleep1ms = [] { g_play->Advance(1); };
  // Without the interface's query dialog the script's questions wait for the "answer" lines.
  if (!zk::ScriptInterfaceHooks().showQuery)
    zk::ScriptInterfaceHooks().showQuery = [](int32_t question, const std::u16string&,
                                              const std::vector<std::pair<int32_t, std::u16string>>& options) {
      g_play->question = question;
      g_play->options.clear();
      for (const auto& o : options) g_play->options.push_back(o.first);
    };
  zk::CommandQueueHooks.orderSent = [](std::string_view text, int32_t) {
    if (g_play && g_play->orders) *g_play->orders << text << "\n" << std::flush;
  };
  zk::LoadingFormHooks.phaseShown = [](int32_t textNumber) {
    if (g_play) g_play->ShotPhase(textNumber);
  };

  play.StartWallClock();
  zk::StartGameModules(switches);
  zk::RunProgram(switches);
  zk::FinishGameModules();
  play.StopWallClock();
  zk::CommandQueueHooks.orderSent = nullptr;
  zk::LoadingFormHooks.phaseShown = nullptr;
  zk::GameScreenHooks.sleep1ms = nullptr;
  zk::DisplayClock.counter = nullptr;
  zk::SetClock(nullptr);
  g_play = nullptr;
  // A script may end the game with its last line (the quit command); a game that ended before
  // that leaves lines that never ran.
  if (!play.done && play.next < play.lines.size()) {
    const TLine& line = play.lines[play.next];
    std::fprintf(stderr,
                 "%s:%d: the game ended before the script did: this line (\"%s%s%s\") did not run (a script runs to its"
                 " last line, or ends with the command that ends the game)\n",
                 script.c_str(), line.number, line.verb.c_str(), line.rest.empty() ? "" : " ", line.rest.c_str());
    return 1;
  }
  // A test run keeps to this machine: a datagram held back fails it.
  std::string first;
  if (const uint64_t held = zk::net::HeldBackDatagrams(&first)) {
    std::fprintf(stderr,
                 "%s: %llu datagram(s) were held back, the first to %s: this run sends to loopback addresses only"
                 " (the search for games goes to \"DiscoveryAddress\" of zerk.ini)\n",
                 script.c_str(), static_cast<unsigned long long>(held), first.c_str());
    return 1;
  }
  return play.failures ? 1 : 0;
}

zktool::ZkToolCommand reg("play", "play SCRIPT [--game G] [--size WxH] [--game-size WxH] [--switch WORD]... [--settings-folder DIR]", Run);

}  // namespace
