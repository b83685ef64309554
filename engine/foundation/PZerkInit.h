// The run routine of the game program and the start-up flags it reads from the command line.
#pragma once
#include "engine/foundation/EReadException.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UNetPacket.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {

// An IPv4 socket address as the multiplayer layer sends it: family, port (host order here) and
// the four address bytes in order.
struct TJoinAddress {
  uint16_t family = 0;
  uint16_t port = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
};

constexpr uint16_t DefaultGamePort = 27963;


extern bool SkipIntro;
extern bool WindowedMode;
extern bool TimeDemo;
extern std::string TimeDemoName;
extern bool DemoMenuRequested;
extern bool DeveloperMode;
extern bool HostGame;
extern bool HostFromCommandLine;
extern bool JoinGame;
extern TJoinAddress JoinAddress;
extern bool NoListing;
extern bool LinkJoin;
extern int LinkGameId;
extern bool AnimateCreditWater;
extern bool LadderTestMode;
extern bool DumpTexts;
extern std::string LadderUrl;
extern uint8_t ColourDepth;
extern bool FpsCounterOn;
extern bool VSyncOff;
extern bool ModCBMode;
extern bool ClientStarted;


// The game display size chosen by "DEMO800", "DEMO640" and "CUSTOMRES" (the last one wins);
// empty when none of them is given.
struct TGameSizeSwitch {
  bool fromProfile = false;  // DEMO800 / DEMO640: profile values with these defaults
  int width = 0;
  int height = 0;
};
extern std::optional<TGameSizeSwitch> GameSizeSwitch;

// A "/J" address that does not read back as itself.
class EBadJoinAddress : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets every start-up flag of the switch table back to its start value.
void ResetStartupFlags();
// Reads the command-line switches (params without the program name). Reads the join address
// with ParseJoinAddress; `testFileLine` answers the address "test" (the first line of
// "test.txt" in the program folder).
void ParseCommandLineSwitches(const std::vector<std::string>& params, const std::string& testFileLine = "");
// Fills JoinAddress from the text; throws EBadJoinAddress with the text followed by
// " is not valid IP address" when it does not read back.
void ParseJoinAddress(const std::string& text, const std::string& testFileLine = "");
std::string FormatAddress(const TJoinAddress& address, bool withPort);
std::string DigitsOnly(const std::string& text);
// Polls the millisecond clock until that many milliseconds have passed.
void BusyWait(int milliseconds);

extern const char* const NotWritableMessage;
// Creates and deletes "testlog.txt" in the folder: false when the folder cannot be written.
bool TestWritableFolder(const std::string& folder);

}  // namespace zk
