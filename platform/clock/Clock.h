// Monotonic milliseconds for timers and the frame pacing. Tests install their own clock.
#pragma once
#include <atomic>
#include <cstdint>

namespace zk {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint64_t NowMs() = 0;
};

// Milliseconds since an arbitrary start, never going back.
uint64_t MonotonicMs();
// The low 32 bits of MonotonicMs, wrapping like the system's tick count.
uint32_t TickCountMs();
// Milliseconds since local midnight from the wall clock (only for seeding, never in the simulation).
uint32_t TimeOfDayMs();
// nullptr restores the system clock. The clock must outlive its installation.
void SetClock(IClock* clock);

// A clock that moves only when told.
class TTestClock : public IClock {
 public:
  explicit TTestClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_.load(); }
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t ms) { now_ = ms; }

 private:
  std::atomic<uint64_t> now_;
};

}  // namespace zk
