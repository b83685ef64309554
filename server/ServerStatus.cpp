/*
 * Turns session and player values into display text; the functions keep no state and do not depend
 * on each other.
 */
#include "server/ServerStatus.h"

namespace zk {

std::string SessionStateName(uint8_t state) {
  static const char* const names[] = {"Undef",
                                      "Server Running - ChatRoom",
                                      "PeopleRoom",
                                      "Server Running - Loading Level",
                                      "Server Running - InGame",
                                      "Server Stopped",
                                      "FindServer",
                                      "MasterWait"};
  return state < 8 ? names[state] : names[0];
}

std::string FormatDuration(double seconds) {
  // Fractions are cut off and anything not above 0 counts as 0. 3600.9 gives h = 1, m = 0 and 0
  // left: "1 Hour 0 Second".
  int64_t t = seconds > 0 ? int64_t(seconds) : 0;
  const int64_t h = t / 3600;
  t -= h * 3600;
  const int64_t m = t / 60;
  t -= m * 60;
  auto part = [](int64_t n, const char* unit) { return std::to_string(n) + " " + unit + (n >= 2 ? "s" : ""); };
  std::string text;
  if (h > 0) text += part(h, "Hour") + " ";
  if (m > 0) text += part(m, "Minute") + " ";
  return text + part(t, "Second");
}

std::string PlayerStatusText(const std::string& name, uint8_t state, bool ready, bool loaded, bool alive,
                             bool noResponse, uint64_t notHeardMs) {
  if (state == 1) return name + " [" + (ready ? "Ready" : "Not Ready") + "]";
  if (state == 3) return name + " [" + (loaded ? "Loaded" : "Loading") + "]";
  if (!alive) return name + " [Dead]";
  if (!noResponse) return name + " [Responding]";
  // The test keeps the unsigned subtraction from wrapping. 12500 ms unheard leaves 17500, shown as
  // 17; the 30000 has to match TServerHosting::kDropAfterMs.
  const int64_t left = notHeardMs >= 30000 ? 0 : int64_t(30000 - notHeardMs) / 1000;
  return name + " [No Responce - " + std::to_string(left) + "]";
}

}  // namespace zk
