// Locks, events and thread helpers in place of the system's critical sections, events and threads.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zk {

// A lock that the thread holding it may take again (as a critical section allows).
class TCriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }
  // For std::lock_guard.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

constexpr uint32_t WaitInfinite = 0xFFFFFFFFu;

// An event: a manual-reset event stays set until Reset; an automatic one lets one waiter
// through and clears itself.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initiallySet = false)
      : manual_(manualReset), set_(initiallySet) {}
  void Set();
  void Reset();
  bool IsSet();
  // True when the event was set within the time (WaitInfinite: no time-out).
  bool Wait(uint32_t timeoutMs = WaitInfinite);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool manual_;
  bool set_;
};

// A named lock shared by every process of this user on the machine: a lock file in the
// runtime folder ($XDG_RUNTIME_DIR, else the temporary folder). Held until destroyed or the
// process ends; the last holder to be destroyed removes the file.
class TNamedInstance {
 public:
  // Opens the name and reports whether another process already holds it.
  explicit TNamedInstance(const std::string& name, const std::string& folder = "");
  ~TNamedInstance();
  TNamedInstance(const TNamedInstance&) = delete;
  TNamedInstance& operator=(const TNamedInstance&) = delete;

  bool AlreadyExisted() const { return existed_; }
  bool Opened() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  int owner_ = 0;  // the process that took the name
  bool existed_ = false;
  std::string path_;
};

// The folder for named locks: $XDG_RUNTIME_DIR when set, else the temporary folder.
std::string RuntimeFolder();

void SleepMs(uint32_t ms);
// A small number naming the calling thread (stable for its life).
uint64_t CurrentThreadId();
// Start a thread with a name shown by the system's tools (at most 15 characters are kept).
std::thread StartThread(const std::string& name, std::function<void()> body);

}  // namespace zk
