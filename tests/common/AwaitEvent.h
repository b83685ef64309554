// Waits for an event another program makes (a line in its log or output, a file it writes): the
// check is looked at every 10 ms until it holds or the time-out is over. The failure names the
// event that did not come, so that a slow build or a loaded machine shows what it waited for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace zk::test {

inline ::testing::AssertionResult AwaitEvent(const std::string& what, const std::function<bool()>& came,
                                             int timeoutSeconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (!came()) {
    if (std::chrono::steady_clock::now() > deadline)
      return ::testing::AssertionFailure() << "waited " << timeoutSeconds << " s for " << what << ": it did not come";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zk::test
