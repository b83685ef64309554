/*
 * Puts the failed expression, file and line into one message and throws it.
 */
#include "engine/foundation/SAssert.h"

namespace zk {

void RaiseAssertion(const char* expression, const char* file, int line) {
  throw EAssertionFailed(std::string("Assertion failed (") + expression + ") at " + file + ":" +
                         std::to_string(line));
}

}  // namespace zk
