// The message log's wrapping of dialogue lines with a speaker's prefix, and its hint rows.
#include <gtest/gtest.h>

#include "engine/gameui/ULogForm.h"
#include "engine/session/USaveLists.h"
#include "engine/ui/UUIDefinitions.h"
#include "tests/graphics/GfxTestUtil.h"

#include <fstream>
#include <iterator>

namespace zk {
namespace {

// Every character 6 pixels wide.
int32_t Width6(const std::u16string& s) { return int32_t(s.size()) * 6; }

TEST(LogForm, WrapsASpeakerPrefixWithin39Characters) {
  const struct {
    std::u16string text;
    int32_t limit;
    std::vector<std::u16string> rows;
  } cases[] = {
      // The name only on the first row; the continuation rows start at the width of "Anna: ".
      {u"Anna: one two three four five six", 70, {u"Anna: one ", u"#36 two ", u"#36 three ", u"#36 four ", u"#36 five ", u"#36 six"}},
      // A colon after the 39th character makes no prefix.
      {std::u16string(40, u'x') + u": aa bb", 270, {std::u16string(40, u'x') + u": aa ", u"bb"}},
      // A word longer than the row is broken inside the word.
      {u"abcdefghij", 30, {u"abcd", u"efgh", u"ij"}},
      {u"short", 300, {u"short"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapLogText(c.text, c.limit, Width6), c.rows) << std::string(c.text.begin(), c.text.end());
}

TEST(LogForm, HintRowJoinsTheFirstTwoParts) {
  EXPECT_EQ(HintLogRow(u"Title\rBody\rMore"), u"TitleBody");
  EXPECT_EQ(HintLogRow(u"Plain"), u"Plain");
}

}  // namespace
}  // namespace zk

namespace zk::test {
namespace {

class LogFormShown : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    DisplaySettings.screenWidth = 800;
    DisplaySettings.screenHeight = 600;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    std::ifstream colours(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/UIColors.txt", std::ios::binary);
    ReadUIColors(std::string(std::istreambuf_iterator<char>(colours), {}), "UIColors.txt");
    CreateDesktop();
    ClearDialogLog();
  }
  void TearDown() override {
    ClearDialogLog();
    DestroyDesktop();
    DoneUIDefinitions();
    GfxFolderTest::TearDown();
  }
  static void Add(uint8_t kind, const std::u16string& text) {
    TDialogLog e;
    e.kind = kind;
    e.text = text;
    DialogLog().push_back(e);
  }
};

// New entries are added at the bottom without listing the others again; hiding the messages
// leaves the rest in log order; the list keeps a bound of entries.
TEST_F(LogFormShown, NewEntriesAppendAndTheListKeepsItsBound) {
  Add(0, u"Anna: hello");
  Add(3, u"A message");
  Add(1, u"Hint title\rHint body");
  Add(0, u"");
  TLogForm* log = CreateLogForm(Desktop);
  log->OnShow();  // without the templates the form has no size to be shown with
  ASSERT_EQ(log->List->Items.size(), 3u) << "the empty entry never shows";
  EXPECT_EQ(log->List->Items[2].substr(log->List->Items[2].find(u' ') + 1), u"Hint titleHint body");
  log->List->Items[0] = u"kept";  // a whole refresh would write this row again
  Add(9, u"An answer");
  log->Tick();
  ASSERT_EQ(log->List->Items.size(), 4u);
  EXPECT_EQ(log->List->Items[0], u"kept");
  EXPECT_EQ(log->List->Selection, 3) << "the list is at its new end";
  EXPECT_EQ(log->RowEntries, (std::vector<int32_t>{0, 1, 2, 4}));
  log->HideBoxes[1]->SetChecked(true);
  EXPECT_EQ(log->RowEntries, (std::vector<int32_t>{0, 2, 4}));
  log->HideBoxes[1]->SetChecked(false);
  EXPECT_EQ(log->RowEntries, (std::vector<int32_t>{0, 1, 2, 4}));
  for (int i = 0; i < int(kMaxLogFormEntries) + 100; ++i) Add(2, u"Message");
  log->Tick();
  EXPECT_EQ(log->RowEntries.size(), kMaxLogFormEntries);
  EXPECT_EQ(log->RowEntries.back(), int32_t(DialogLog().size()) - 1);
  EXPECT_EQ(log->List->Items.size(), kMaxLogFormEntries);
  // The log emptied at a mission start empties the list at the next tick.
  ClearDialogLog();
  log->Tick();
  EXPECT_TRUE(log->List->Items.empty());
}

}  // namespace
}  // namespace zk::test
