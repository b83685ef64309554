// Names of this machine and of the user running the program.
#pragma once
#include <string>

namespace zk {

// The host name; "UNKNOWN" when the system gives none.
std::string GetComputerName();
// The login name of the user; "UNKNOWN" when it cannot be found.
std::string GetUserName();

}  // namespace zk
