// Runs a shell command, or zktool with arguments, and gives its output (standard output and errors)
// and exit code.
#pragma once
#include "tests/common/ProgramPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zk::test {

// Runs a shell command; its output (standard output and errors as the command sends them) and
// exit code (-1 when it did not end normally).
inline std::string RunShellCommand(const std::string& command, int& exitCode) {
  std::string out;
  exitCode = -1;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return out;
}

inline std::string RunZkTool(const std::string& args, int& exitCode) {
  return RunShellCommand(std::string(kZkToolPath) + " " + args + " 2>&1", exitCode);
}

}  // namespace zk::test
