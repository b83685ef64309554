#include "platform/thread/Thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace {
// Whether the open file is still the one the path names (the last holder removes the file when it
// leaves; a process that opened it just before holds a file nobody else will find).
bool NamedInstanceFileCurrent(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}
}  // namespace

TNamedInstance::TNamedInstance(const std::string& name, const std::string& folder) {
  path_ = (folder.empty() ? RuntimeFolder() : folder) + "/" + name + ".lock";
  owner_ = ::getpid();
  for (int round = 0; round < 100; ++round) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // The first holder gets the exclusive lock; everyone then keeps a shared one, so a later
    // process sees the name as existing while any holder is alive.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      existed_ = false;
    } else {
      existed_ = (errno == EWOULDBLOCK);
    }
    bool locked = false;
    for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
      if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
        locked = true;
      } else {
        if (errno != EWOULDBLOCK) break;
        existed_ = true;  // another process holds it exclusively for a moment
        SleepMs(1);
      }
    }
    if (!locked || NamedInstanceFileCurrent(fd_, path_)) return;
    ::close(fd_);  // the last holder removed this file meanwhile: take the name anew
    fd_ = -1;
  }
}

TNamedInstance::~TNamedInstance() {
  if (fd_ < 0) return;
  // A child process shares the open file, and with it the lock, of its parent: it only lets go.
  if (::getpid() != owner_) {
    ::close(fd_);
    return;
  }
  // The last holder leaves nothing behind. Holding the lock alone, it removes the file; a process
  // that opened it meanwhile finds it removed once it has its lock and opens the name anew.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && NamedInstanceFileCurrent(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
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
