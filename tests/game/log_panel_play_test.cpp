// The message log in the game screen's face panel, played through zktool play at the three screen
// widths of the game: the L key shows it over the faces, Esc closes it, the log button opens and
// closes it; it and everything in it stays inside the face panel, and its rows name their
// speaker. The shots stay under shots-111 of the build folder (log-640.png, log-800.png, log-1024.png).
#include "tests/common/PlayFolderTest.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zk {
namespace {

// One line of the control tree: its depth (two spaces a level), name and class, bounds and state.
struct TTreeLine {
  size_t depth = 0;
  std::string name, kind;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
};

std::vector<TTreeLine> ParseTree(const std::string& text) {
  static const std::regex line(R"(^( *)(.*) \[(\w+)\] \((-?\d+),(-?\d+),(-?\d+),(-?\d+)\) (visible|hidden))");
  std::vector<TTreeLine> out;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) {
    std::smatch m;
    if (!std::regex_search(s, m, line)) continue;
    out.push_back({static_cast<size_t>(m[1].length()) / 2, m[2], m[3], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]),
                   m[8] == "visible"});
  }
  return out;
}

size_t Find(const std::vector<TTreeLine>& tree, const std::string& name) {
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].name == name) return i;
  return tree.size();
}

// The index of the line's parent (the nearest line above it one level up).
size_t ParentOf(const std::vector<TTreeLine>& tree, size_t i) {
  for (size_t p = i; p-- > 0;)
    if (tree[p].depth + 1 == tree[i].depth) return p;
  return tree.size();
}

int VisibleFaces(const std::vector<TTreeLine>& tree) {
  int n = 0;
  for (const TTreeLine& l : tree) n += l.kind == "TDXFace" && l.visible;
  return n;
}

class LogPanelPlay : public test::TPlayFolderTest {
 protected:
  LogPanelPlay() : TPlayFolderTest("zk_log_panel_") {}
};

TEST_F(LogPanelPlay, TheLogLiesInTheFacePanelAtEachScreenWidth) {
  const std::string shots = std::string(ZK_BINARY_DIR) + "/shots-111/";
  std::filesystem::create_directories(shots);
  const struct {
    int width, height;
    int logX, logY;  // the log button's middle
  } sizes[] = {{640, 480, 165, 419}, {800, 600, 207, 515}, {1024, 768, 257, 651}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.width);
    const std::string w = std::to_string(s.width), size = w + "x" + std::to_string(s.height);
    const std::string button = "click " + std::to_string(s.logX) + " " + std::to_string(s.logY) + "\nwait 100\n";
    std::ostringstream script;
    script << "start SampleWorld\nwait 200\nkey escape\nwait 50\ntree " << Out("faces" + w + ".txt") << "\n"
           << "key l\nwait 100\ntree " << Out("shown" + w + ".txt") << "\nlog " << Out("rows" + w + ".txt") << "\nshot "
           << shots << "log-" << w << ".png\nkey escape\nwait 100\ntree " << Out("closed" + w + ".txt") << "\n"
           << button << "tree " << Out("button" + w + ".txt") << "\n"
           << button << "tree " << Out("again" + w + ".txt") << "\n";
    int code = 0;
    const std::string out = RunScript(script.str(), "--size " + size + " --game-size " + size, code);
    ASSERT_EQ(code, 0) << out;

    const std::vector<TTreeLine> shown = ParseTree(test::ReadText(Out("shown" + w + ".txt")));
    const size_t log = Find(shown, "LogFrom");
    ASSERT_LT(log, shown.size());
    EXPECT_TRUE(shown[log].visible);
    const size_t panel = ParentOf(shown, log);
    ASSERT_LT(panel, shown.size());
    EXPECT_EQ(shown[panel].name, "FacePanel");
    // The log inside the panel, and each control of the log inside the one that holds it.
    for (size_t i = log; i < shown.size() && (i == log || shown[i].depth > shown[log].depth); ++i) {
      const TTreeLine& c = shown[i];
      const TTreeLine& p = shown[ParentOf(shown, i)];
      if (!c.visible) continue;
      // A centred caption stands at its anchor, the middle of its button.
      const bool anchored = c.kind == "TText";
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && (anchored ? c.x <= p.w && c.y <= p.h : c.x + c.w <= p.w && c.y + c.h <= p.h))
          << c.name << " (" << c.x << "," << c.y << "," << c.w << "," << c.h << ") leaves " << p.name << " (" << p.w << "x"
          << p.h << ")";
    }
    // The faces make way for the log while it shows.
    const int faces = VisibleFaces(ParseTree(test::ReadText(Out("faces" + w + ".txt"))));
    EXPECT_GT(faces, 0);
    EXPECT_EQ(VisibleFaces(shown), 0);
    const struct {
      const char* file;
      bool visible;
    } states[] = {{"closed", false}, {"button", true}, {"again", false}};
    for (const auto& st : states) {
      const std::vector<TTreeLine> tree = ParseTree(test::ReadText(Out(st.file + w + ".txt")));
      const size_t i = Find(tree, "LogFrom");
      ASSERT_LT(i, tree.size()) << st.file;
      EXPECT_EQ(tree[i].visible, st.visible) << st.file;
      EXPECT_EQ(VisibleFaces(tree), st.visible ? 0 : faces) << st.file;
    }
    // The mission's first line: its speaker on the first row, the rows after it indented by the
    // speaker's name; no row without its speaker.
    std::istringstream rows(test::ReadText(Out("rows" + w + ".txt")));
    std::vector<std::pair<int, std::string>> lines;
    int entry = 0, indent = 0;
    for (std::string text; rows >> entry >> indent && std::getline(rows, text);) lines.push_back({indent, text.substr(1)});
    ASSERT_GE(lines.size(), 2u) << "the line wraps at every width";
    EXPECT_EQ(lines[0].first, 0);
    EXPECT_EQ(lines[0].second.rfind("Squad 1-1: Squad, on me.", 0), 0u) << lines[0].second;
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].first, lines[1].first) << lines[i].second;
      EXPECT_NE(lines[i].second.rfind(":", 0), 0u) << lines[i].second;
    }
    EXPECT_GT(lines[1].first, 0);
    EXPECT_TRUE(std::filesystem::exists(shots + "log-" + w + ".png"));
  }
}

}  // namespace
}  // namespace zk
