// The golden code.bin read field by field by a reader of its own, written from the file's layout
// (not from the writer): the three variable counts, the tagged starting and final blocks, the
// trigger procedures, the event handlers up to the 0, the code words, the strings and the names of
// the three scopes, and nothing after them. Each trigger record's 25 bytes are checked, with the
// interval and offset 0 for the blocks and the event handlers. The game's reader still takes a
// file written before, whose blocks and handlers carry the interval 1.
#include "engine/script/SCodeBin.h"
#include "engine/script/SScriptVM.h"
#include "tests/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TRecord {
  int32_t code = 0, mark = 0, interval = 0, offset = 0;
  uint8_t enabled = 0;
  uint8_t padding[3] = {};
  int32_t source = 0;
  uint8_t line = 0;
};

struct TCodeFile {
  int32_t counts[3] = {};
  std::vector<std::pair<uint8_t, TRecord>> blocks;  // tag, record
  std::vector<TRecord> procedures;
  std::vector<std::pair<int32_t, TRecord>> handlers;  // event number, record
  std::vector<int32_t> code;
  std::vector<std::string> strings;
  std::vector<std::string> names[3];
};

class TLayoutReader {
 public:
  explicit TLayoutReader(const std::string& bytes) : b_(bytes) {}
  uint8_t Byte() {
    Need(1);
    return uint8_t(b_[at_++]);
  }
  int32_t Int() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b_[at_ + size_t(i)])) << (8 * i);
    at_ += 4;
    return int32_t(v);
  }
  std::string Chars(size_t n) {
    Need(n);
    std::string s = b_.substr(at_, n);
    at_ += n;
    return s;
  }
  TRecord Record() {
    const size_t start = at_;
    TRecord r;
    r.code = Int();
    r.mark = Int();
    r.interval = Int();
    r.offset = Int();
    r.enabled = Byte();
    for (uint8_t& p : r.padding) p = Byte();
    r.source = Int();
    r.line = Byte();
    if (at_ - start != 25) throw std::logic_error("a record is 25 bytes");
    return r;
  }
  size_t Left() const { return b_.size() - at_; }

 private:
  void Need(size_t n) const {
    if (b_.size() - at_ < n) throw std::runtime_error("short file");
  }
  const std::string& b_;
  size_t at_ = 0;
};

TCodeFile ReadLayout(const std::string& bytes, size_t& left) {
  TLayoutReader r(bytes);
  TCodeFile f;
  for (int32_t& c : f.counts) c = r.Int();
  for (uint8_t tag = r.Byte(); tag != 0; tag = r.Byte()) f.blocks.push_back({tag, r.Record()});
  const int32_t p = r.Int();
  for (int32_t i = 0; i < p; ++i) f.procedures.push_back(r.Record());
  for (int32_t e = r.Int(); e != 0; e = r.Int()) f.handlers.push_back({e, r.Record()});
  const int32_t w = r.Int();
  if (w < 0 || w > 65536) throw std::runtime_error("code count");
  for (int32_t i = 0; i < w; ++i) f.code.push_back(r.Int());
  const int32_t s = r.Int();
  for (int32_t i = 0; i < s; ++i) f.strings.push_back(r.Chars(size_t(r.Int())));
  for (auto& scope : f.names) {
    const int32_t n = r.Int();
    for (int32_t i = 0; i < n; ++i) scope.push_back(r.Chars(r.Byte()));
  }
  left = r.Left();
  return f;
}

// The line (from 1) of the first source line holding `text`.
uint8_t LineOf(const std::string& source, const std::string& text) {
  const size_t at = source.find(text);
  int line = 1;
  for (size_t i = 0; i < at && i < source.size(); ++i) line += source[i] == '\n';
  return uint8_t(line & 0xFF);
}

TEST(CodeBinLayout, TheGoldenFileFieldByField) {
  const std::filesystem::path folder = std::filesystem::path(ZK_SOURCE_DIR) / "tests/script/golden/CodeBinSample";
  const std::string bytes = ReadWholeFile(folder / "code.bin"), source = ReadWholeFile(folder / "main.src");
  ASSERT_FALSE(bytes.empty());
  size_t left = 0;
  const TCodeFile f = ReadLayout(bytes, left);
  EXPECT_EQ(left, 0u) << "bytes after the names";
  // var count, text (MODULE); export total (EXPORT); no GLOBAL.
  EXPECT_EQ(f.counts[0], 0);
  EXPECT_EQ(f.counts[1], 1);
  EXPECT_EQ(f.counts[2], 2);
  const int32_t words = int32_t(f.code.size());
  struct TExpected {
    int32_t mark, interval, offset;
    uint8_t enabled, line;
  };
  auto check = [&](const TRecord& r, const TExpected& e, const std::string& what) {
    EXPECT_GE(r.code, 0) << what;
    EXPECT_LT(r.code, words) << what;
    EXPECT_EQ(r.mark, e.mark) << what;
    EXPECT_EQ(r.interval, e.interval) << what;
    EXPECT_EQ(r.offset, e.offset) << what;
    EXPECT_EQ(r.enabled, e.enabled) << what;
    EXPECT_EQ(r.padding[0] | r.padding[1] | r.padding[2], 0) << what;
    EXPECT_EQ(r.source, 0) << what;  // main, the first of the mission's sources
    EXPECT_EQ(r.line, e.line) << what;
  };
  // The starting block (tag 1) and the final block (tag 2): interval, offset and enabled 0.
  ASSERT_EQ(f.blocks.size(), 2u);
  EXPECT_EQ(f.blocks[0].first, 1);
  EXPECT_EQ(f.blocks[1].first, 2);
  check(f.blocks[0].second, {0, 0, 0, 0, LineOf(source, "starting begin")}, "starting");
  check(f.blocks[1].second, {0, 0, 0, 0, LineOf(source, "final total")}, "final");
  // The one trigger procedure: every 5+2 marked 3 on line 300, kept as its low byte 44.
  ASSERT_EQ(f.procedures.size(), 1u);
  EXPECT_EQ(LineOf(source, "every 5+2"), 300 % 256);
  check(f.procedures[0], {3, 5, 2, 1, 44}, "every");
  // The two handlers by ascending event number, interval and offset 0, enabled.
  ASSERT_EQ(f.handlers.size(), 2u);
  EXPECT_LT(f.handlers[0].first, f.handlers[1].first);
  for (const auto& [event, record] : f.handlers) {
    EXPECT_GE(event, 1);
    EXPECT_LE(event, 62);
    if (record.mark == 4)
      check(record, {4, 0, 0, 1, LineOf(source, "on UnitDestroyed")}, "on UnitDestroyed");
    else
      check(record, {0, 0, 0, 1, LineOf(source, "on Contact")}, "on Contact");
  }
  EXPECT_NE(f.handlers[0].second.mark, f.handlers[1].second.mark);
  // The strings: the empty one and 'step'.
  ASSERT_EQ(f.strings.size(), 2u);
  EXPECT_EQ(f.strings[0] + "|" + f.strings[1], "|step");
  // The names in slot order, MODULE ones prefixed with their module.
  EXPECT_TRUE(f.names[0].empty());
  EXPECT_EQ(f.names[1], std::vector<std::string>{"total"});
  EXPECT_EQ(f.names[2], (std::vector<std::string>{"$main:count", "$main:text"}));
  // Cut anywhere, the layout reader runs short too.
  for (size_t cut : {size_t(3), size_t(13), size_t(40), bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(ReadLayout(bytes.substr(0, cut), left), std::runtime_error) << cut;
}

TEST(CodeBinLayout, TheGameReadsFilesWhoseBlocksAndHandlersHaveTheIntervalOne) {
  const std::filesystem::path folder = std::filesystem::path(ZK_SOURCE_DIR) / "tests/script/golden/CodeBinSample";
  std::string older = ReadWholeFile(folder / "code.bin");
  ASSERT_GT(older.size(), 200u);
  // The starting block's interval at 12 + 1 + 8, the final block's at 12 + 26 + 1 + 8.
  for (size_t at : {size_t(21), size_t(47)}) older[at] = 1;
  auto loaded = std::make_unique<TScriptRuntime>();
  EXPECT_NO_THROW(ReadCodeBinBytes(*loaded, older));
  ASSERT_TRUE(loaded->memory.startingBlock && loaded->memory.finalBlock);
  EXPECT_EQ(loaded->memory.periodicProcedures.size(), 1u);
  EXPECT_EQ(loaded->memory.periodicProcedures[0].period, 5);
}

}  // namespace
}  // namespace zk
