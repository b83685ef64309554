// The developer tool with the files a new user hands it: outputs that are inputs, folders in place
// of files, outputs that cannot be made, the help and the usage lines.
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {
namespace {

using test::ReadFile;
using test::TempDir;
using test::Tool;
using test::ToolRun;
using test::WriteFile;

// The archive is both source and destination here, so a run that opened its output before
// comparing the paths would destroy the data it still had to read. The plain extraction at the end
// uses the same archive, so it also shows that the refusals left it usable.
TEST(ZkToolFiles, ExtractOntoItsOwnArchiveIsRefusedAndLeavesItWhole) {
  TempDir dir;
  WriteFile(dir.path + "src/a.txt", "hello\n");
  ASSERT_EQ(Tool("pak build " + dir.path + "src " + dir.path + "a.zkp").code, 0);
  // The bytes are kept from before the refused runs, because an exit code and a message alone
  // would not reveal a truncated archive.
  const std::string archive = ReadFile(dir.path + "a.zkp");
  // The same file under another name is refused too.
  for (const std::string& output : {dir.path + "a.zkp", dir.path + "src/../a.zkp"}) {
    // The second spelling goes down into src and back up, so comparing the two path strings would
    // miss that they name one file.
    const ToolRun r = Tool("pak extract " + dir.path + "a.zkp a.txt -o " + output);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("is also an input"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir.path + "a.zkp"), archive);
  }
  // An output that exists is replaced whole; nothing is left beside it.
  WriteFile(dir.path + "out.txt", "an older and longer content");
  // The old content has 27 bytes and the new one 6, so writing over it without truncating would
  // leave a tail that the next comparison catches.
  EXPECT_EQ(Tool("pak extract " + dir.path + "a.zkp a.txt -o " + dir.path + "out.txt").code, 0);
  EXPECT_EQ(ReadFile(dir.path + "out.txt"), "hello\n");
  // ReadFile gives "<missing>" for a file that is not there, so this passes only when no part file
  // remains.
  EXPECT_EQ(ReadFile(dir.path + "out.txt.zktool-part"), "<missing>");
}

TEST(ZkToolFiles, MessagesNameThePathOfFoldersAndOutputsThatCannotBeMade) {
  TempDir dir;
  WriteFile(dir.path + "src/a.txt", "hello\n");
  ASSERT_EQ(Tool("pak build " + dir.path + "src " + dir.path + "a.zkp").code, 0);
  const std::string missing = dir.path + "no/such/folder/out.txt";
  struct Case {
    std::string args;
    std::string message;
  };
  // The paths contain the temporary folder, so both strings are put together at run time. The
  // folder src stands in for a file as input and as output, and the parents of the missing path
  // are never created, so opening it for writing must fail.
  const Case cases[] = {
      {"crc " + dir.path + "src", "Cannot read file " + dir.path + "src: it is a folder"},
      {"texts dump " + dir.path + "src " + dir.path + "out.txt", "Cannot open \"" + dir.path + "src\""},
      {"pak extract " + dir.path + "a.zkp a.txt -o " + missing, "Cannot create file " + missing},
      {"pak extract " + dir.path + "a.zkp a.txt -o " + dir.path + "src", "Cannot create file " + dir.path + "src"},
      {"pak extract " + dir.path + "src/a.txt a.txt", "Cannot open archive " + dir.path + "src/a.txt: an archive's name ends in \".zkp\""},
      {"pak extract " + dir.path + "none.zkp a.txt", "Cannot open file " + dir.path + "none.zkp"},
      {"pak extract " + dir.path + "src a.txt", "Cannot open file " + dir.path + "src: it is a folder"},
      {"texts build " + dir.path + "src/a.txt " + missing, "Cannot create file " + missing},
      {"texts build " + dir.path + "src/a.txt " + dir.path + "src/a.txt", "is also an input"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // The last case names this file as input and output at once, so its content must survive that
  // refusal.
  EXPECT_EQ(ReadFile(dir.path + "src/a.txt"), "hello\n");
}

TEST(ZkToolFiles, HelpGoesToStandardOutputAndEveryWriterSaysWhatItWrites) {
  // Standard error is thrown away, so text found in the result can only have come through standard
  // output.
  const ToolRun help = Tool("--help", " 2>/dev/null");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: zktool COMMAND"), std::string::npos) << help.out;
  for (const char* line : {"pictures FOLDER [TTF TEXTS [VEHICLES]]  (writes the pictures into FOLDER)", "font TTF PIXELS OUTFILE [NAME]  (writes OUTFILE)",
                           "(writes TEXTS_BIN, OUTPUT)", "(build writes ARCHIVE, extract -o writes FILE)"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  EXPECT_EQ(Tool("", " 2>/dev/null").code, 1);  // no command: the usage on stderr, an error
  EXPECT_EQ(Tool("no-such-command").code, 1);
}

}  // namespace
}  // namespace zk
