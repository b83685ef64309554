/*
 * Supplies the time from the installed clock or, without one, from the system. The pointer is
 * atomic, so a clock can be swapped while other threads read the time.
 */
#include "platform/clock/Clock.h"

#include <time.h>

namespace zk {

namespace {
std::atomic<IClock*> Installed{nullptr};
}

uint64_t MonotonicMs() {
  if (IClock* clock = Installed.load()) return clock->NowMs();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t TickCountMs() { return static_cast<uint32_t>(MonotonicMs()); }

uint32_t TimeOfDayMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Hours, minutes and seconds fold into milliseconds: 01:00:01.5 gives 3601500.
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                               ts.tv_nsec / 1000000);
}

void SetClock(IClock* clock) { Installed.store(clock); }

}  // namespace zk
