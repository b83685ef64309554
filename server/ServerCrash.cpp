/*
 * Logs a crash or a data error, writes a report for a crash alone, and returns the report's path
 * with the relaunch decision.
 */
#include "server/ServerCrash.h"

#include <exception>

#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/ULog.h"
#include "server/DedicatedCore.h"

namespace zk {

TServerCrash ReportServerCrash(TDedicatedCore& core, const std::string& message, bool startedUp, bool dataError) {
  LogWrite(LogCrash, dataError ? "Data error:" : "Crash:");
  LogWrite(LogCrash, "-> " + message);
  LogWrite(LogCrash, "Entering CleanUp sequnce.", true);
  TServerCrash crash;
  // A data error returns before any report is written, so reportPath stays empty.
  if (dataError) {
    core.Log().Add("Data Error: " + message);
    crash.relaunch = ShouldRelaunch(core.Settings(), startedUp);
    return crash;
  }
  ErrorLogContext.programFolder = core.Folder();
  ErrorLogContext.applicationTitle = "Brenmark Dedicated Server (v1.10)";
  std::string type, text;
  ErrorLogTypeAndText(message, type, text);
  core.Log().Add(type + " Error: " + text);
  // A std::exception from the report must not end the cleanup: it becomes a log line, and the
  // relaunch is still decided below.
  try {
    crash.reportPath = WriteErrorLog(message, false);
    core.Log().Add("Please include \"" + crash.reportPath + "\" with your bug report.");
  } catch (const std::exception& e) {
    core.Log().Add(std::string("[!] ") + e.what());
  }
  crash.relaunch = ShouldRelaunch(core.Settings(), startedUp);
  return crash;
}

}  // namespace zk
