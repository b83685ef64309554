// The pieces that keep a designer's files whole: files replaced all together or none, the
// judgement of source lists and colour profiles that could not be read, and notes kept as RTF
// shown as formatted text.
#include <gtest/gtest.h>

#include "editor/map/EdMissionFolder.h"
#include "editor/scripting/EdIdentDescripts.h"
#include "engine/foundation/EReadException.h"
#include "platform/fs/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zk::ed {
namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells it from an empty file
// and prints which it was.
std::string FileText(const std::string& path) {
  std::ifstream in(fs::NativePath(path), std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
}

// Three old files stand on disk while the list of new ones has four, so d.txt covers a file that
// is created rather than replaced.
class ReplaceTogether : public testing::Test {
 protected:
  void SetUp() override {
    // Names are appended to this path with no separator between, so it has to end in one.
    folder_ = fs::MakeTempFolder("zk_replace_together");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      const std::string old = std::string("old ") + name;
      ASSERT_TRUE(fs::WriteWholeFile(folder_ + name, old.data(), old.size()));
    }
  }
  void TearDown() override { fs::RemoveTree(folder_); }
  std::vector<TFileReplacement> NewFiles() const {
    return {{folder_ + "a.txt", "new a"}, {folder_ + "b.txt", "new b"}, {folder_ + "c.txt", "new c"}, {folder_ + "d.txt", "new d"}};
  }
  std::string folder_;
};

TEST_F(ReplaceTogether, AllFilesAreReplaced) {
  ReplaceFilesTogether(NewFiles());
  for (const auto& f : NewFiles()) EXPECT_EQ(FileText(f.path), f.bytes);
  EXPECT_FALSE(fs::FileExists(folder_ + "a.txt.tmp"));
}

TEST_F(ReplaceTogether, AFileThatCannotBeWrittenLeavesEveryOldFileAndNoNewOne) {
  // Each place of the blocked file in the list: first, in the middle, last.
  for (const char* blocked : {"a.txt", "c.txt", "d.txt"}) {
    SCOPED_TRACE(blocked);
    const std::string temp = folder_ + blocked + ".tmp";
    // A directory standing at the temporary file's path keeps a file from being opened there for
    // writing.
    ASSERT_TRUE(fs::ForceDirs(temp));
    try {
      ReplaceFilesTogether(NewFiles());
      // This failure does not end the test, so the checks below and the removal of the directory
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(FileText(folder_ + name), std::string("old ") + name);
    EXPECT_FALSE(fs::FileExists(folder_ + "d.txt"));
    // The blocked name's ".tmp" is still there as a directory, so this counts on FileExists
    // answering false for directories.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
      EXPECT_FALSE(fs::FileExists(folder_ + name + ".tmp")) << name;
    // The next pass must be stopped by its own file alone: with a.txt.tmp left behind, the pass
    // for c.txt could fail at a.txt and name the wrong file. The call removes a directory only
    // while it is empty.
    std::filesystem::remove(fs::NativePath(temp));
  }
}

TEST(UnreadMissionFiles, ListsAndProfilesThatCannotBeRead) {
  const struct {
    const char* text;
    bool sources, colours;
  } kCases[] = {
      {"SOURCE_CODES\n  ENABLED main\nEND_OF_SOURCE_CODES\n", true, false},
      {"begin\nend\n", false, true},
      {"{ a comment } begin\n? type human\n ! rgb 120 100 100\nend\n", false, true},
      {"", false, false},
      {"\x7f garbled", false, false},
      {"begin\n ! rgb many 100 100\nend\n", false, false},
  };
  for (const auto& c : kCases) {
    // Each text goes to both judges, so a good source list must also fail as a colour profile and
    // the other way round.
    EXPECT_EQ(SourcesListReadable(c.text), c.sources) << c.text;
    EXPECT_EQ(ColourProfileReadable(c.text), c.colours) << c.text;
  }
}

TEST(RtfNotes, ShowAsFormattedText) {
  // \fs counts half points, so \fs20 becomes 10pt. One space after a control word only ends it, so
  // of the two after \b0 the second is text and opens " and ".
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
      "\\pard\\f0\\fs20 Plain \\b bold\\b0  and \\i italic\\i0\\par second \\'e9 \\{x\\}<y>\\par}";
  EXPECT_TRUE(IsRtfText(rtf));
  EXPECT_FALSE(IsRtfText("<html>notes</html>"));
  // The \'e9 comes out as the single byte E9, not as UTF-8, and the last \par adds no empty
  // paragraph.
  EXPECT_EQ(RtfToHtml(rtf),
            "<html><body><p style=\"margin:0\"><span style=\"font-family:'Arial'; font-size:10pt\">Plain </span>"
            "<span style=\"font-family:'Arial'; font-size:10pt\"><b>bold</b></span>"
            "<span style=\"font-family:'Arial'; font-size:10pt\"> and </span>"
            "<span style=\"font-family:'Arial'; font-size:10pt\"><i>italic</i></span></p>"
            "<p style=\"margin:0\"><span style=\"font-family:'Arial'; font-size:10pt\">second \xe9 {x}&lt;y&gt;</span></p>"
            "</body></html>");
  // Centred and bulleted paragraphs, a character beyond the code page.
  EXPECT_EQ(RtfToHtml("{\\rtf1\\pard\\qc mid\\par\\pard{\\pntext\\'b7\\tab}dot \\u8364?\\par}"),
            "<html><body><p style=\"margin:0\" align=\"center\">mid</p>"
            "<ul style=\"margin-top:0; margin-bottom:0\"><li>dot ?</li></ul></body></html>");
}

}  // namespace
}  // namespace zk::ed
