// Internal consistency checks. A failed check is a programming error; it raises
// EAssertionFailed so that the caller's error handling (and the tests) can see it.
#pragma once
#include <stdexcept>
#include <string>

namespace zk {

class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] void RaiseAssertion(const char* expression, const char* file, int line);

}  // namespace zk

#define ZK_ASSERT(expr) ((expr) ? (void)0 : ::zk::RaiseAssertion(#expr, __FILE__, __LINE__))
