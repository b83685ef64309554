// zktool's subcommands refuse options their usage does not name and values out of range before
// they run, and still take every option they name.
#include <gtest/gtest.h>

#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

namespace zk {
namespace {

TEST(ZkToolOptions, UnknownOptionsAndValuesOutOfRangeAreRefused) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "the programs are not built";
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"net lobby Sprint\\\\Duel --loss 2", "zktool net: --loss takes a share from 0 to 1, not \"2\""},
      {"net lobby Sprint\\\\Duel --duplicate -0.5", "--duplicate takes a share from 0 to 1, not \"-0.5\""},
      {"net lobby Sprint\\\\Duel --port 99999", "zktool net: --port takes a port from 1 to 65535, not \"99999\""},
      {"net lobby Sprint\\\\Duel --port 80x", "not \"80x\""},
      {"net lobby Sprint\\\\Duel --lose 0.2", "zktool net: unknown option \"--lose\""},
      {"sim Sprint --tiks 5", "zktool sim: unknown option \"--tiks\""},
      {"shot Sprint --full-redraw --bogus", "zktool shot: unknown option \"--bogus\""},
      {"pak build a b --labels x", "zktool pak: unknown option \"--labels\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    int code = 0;
    const std::string out = test::RunZkTool(c.args, code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// The options a usage names, flags and options with several values among them, pass the check
// (the subcommand itself then says what is wrong with the rest).
TEST(ZkToolOptions, NamedOptionsPass) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "the programs are not built";
  int code = 0;
  const std::string out =
      test::RunZkTool("sim NoSuchMission --frame --tally --save-at 5 x.sav --seed 3 --game /nonexistent", code);
  EXPECT_EQ(out.find("unknown option"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk
