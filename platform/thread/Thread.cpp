#include "platform/thread/Thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace zk {

void TEvent::Set() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    set_ = true;
  }
  if (manual_)
    changed_.notify_all();
  else
    changed_.notify_one();
}

void TEvent::Reset() {
  std::lock_guard<std::mutex> hold(mutex_);
  set_ = false;
}

bool TEvent::IsSet() {
  std::lock_guard<std::mutex> hold(mutex_);
  return set_;
}

bool TEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  const auto isSet = [this] { return set_; };
  if (timeoutMs == WaitInfinite)
    changed_.wait(hold, isSet);
  else if (!changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), isSet))
    return false;
  if (!manual_) set_ = false;
  return true;
}

std::string RuntimeFolder() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir && std::filesystem::is_directory(dir))
    return dir;
  return std::filesystem::temp_directory_path().string();
}

TNamedInstance::TNamedInstance(const std::string& name, const std::string& folder) {
  path_ = (folder.empty() ? RuntimeFolder() : folder) + "/" + name + ".lock";
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  // The first holder gets the exclusive lock; everyone then keeps a shared one, so a later
  // process sees the name as existing while any holder is alive.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    existed_ = false;
  } else {
    existed_ = (errno == EWOULDBLOCK);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK) break;
    existed_ = true;  // another process holds it exclusively for a moment
    SleepMs(1);
  }
}

TNamedInstance::~TNamedInstance() {
  if (fd_ >= 0) ::close(fd_);
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t CurrentThreadId() {
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t id = next.fetch_add(1);
  return id;
}

std::thread StartThread(const std::string& name, std::function<void()> body) {
  return std::thread([name, body = std::move(body)] {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    body();
  });
}

}  // namespace zk
