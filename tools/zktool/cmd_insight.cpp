// zktool insight OUTPUT: writes the sample completion list "Insight.dat" of the script editor,
// made from the built-in function table, the events, the game variables and the named constants.
#include "editor/scripting/EdInsight.h"
#include "tools/zktool/zktool.h"

#include <cstdio>

namespace {

int RunInsight(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool insight OUTPUT\n");
    return 2;
  }
  const std::string data = zk::ed::MakeInsightData();
  return zktool::WriteOutputFile(args[0], data.data(), data.size()) ? 0 : 1;
}

const zktool::ZkToolCommand kInsight("insight", "insight OUTPUT", RunInsight);

}  // namespace
