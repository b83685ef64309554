// The server's way out of a crash: the crash lines of the game's log, the error report in the
// server's folder (no box: nobody may sit at the machine), the report named in the server's log,
// and whether a new instance is to start.
#pragma once
#include <string>

namespace zk {

class TDedicatedCore;

struct TServerCrash {
  std::string reportPath;  // empty when the report could not be written
  bool relaunch = false;
};

// `startedUp`: the crash came after the server had started (a crash during start-up would only
// repeat, so it never relaunches).
// `dataError`: a definition file is wrong (the message names it): logged as a data error, with no
// report of the program.
TServerCrash ReportServerCrash(TDedicatedCore& core, const std::string& message, bool startedUp,
                               bool dataError = false);

}  // namespace zk
