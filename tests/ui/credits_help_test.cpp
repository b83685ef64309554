// The credits' clock, freeze and set swap on a small set of their own, and the help viewer's
// page rendered from its mark-up in a golden shot.
#include <gtest/gtest.h>

#include "engine/foundation/SCrc32.h"
#include "engine/graphics/MainWindow.h"
#include "platform/display/Display.h"
#include <cstring>
#include "engine/ui/UCredits.h"
#include "engine/ui/UHelpForm.h"
#include "platform/clock/Clock.h"
#include "tests/common/ProgramPaths.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

// Builds one 44-byte record as the line table holds it: the kind in byte 0, then pairs of 32-bit
// widths from byte 20, heights from 28 and offsets from 36. Both members of a pair get the same
// value.
std::vector<uint8_t> CreditRecord(char kind, int w, int h, int offset) {
  std::vector<uint8_t> r(44, 0);
  r[0] = uint8_t(kind);
  // Writes the low byte first. The cast to unsigned keeps the shifts well defined for negative
  // values.
  auto put = [&](int at, int32_t v) {
    for (int i = 0; i < 4; ++i) r[size_t(at + i)] = uint8_t(uint32_t(v) >> (8 * i));
  };
  put(20, w), put(24, w), put(28, h), put(32, h), put(36, offset), put(40, offset);
  return r;
}

TEST(Credits, LineTableStopsAtKindZeroAndAtTheBound) {
  std::vector<uint8_t> file;
  for (char k : {'*', 'a', ' '}) {
    auto r = CreditRecord(k, 4, 2, 0);
    file.insert(file.end(), r.begin(), r.end());
  }
  // There is no end record yet, so the end of the data also ends the table. The blank kind still
  // counts as a line.
  EXPECT_EQ(ParseCreditLines(file).size(), 3u);
  auto end = CreditRecord(0, 0, 0, 0);
  file.insert(file.end(), end.begin(), end.end());
  // Twenty bytes are less than one record. They are not zero, so reading on past the end record
  // would show.
  file.resize(file.size() + 20, 'a');  // a cut record after the end is never read
  EXPECT_EQ(ParseCreditLines(file).size(), 3u);
  std::vector<uint8_t> many;
  for (int i = 0; i < 300; ++i) {
    auto r = CreditRecord('a', 1, 1, 0);
    many.insert(many.end(), r.begin(), r.end());
  }
  // None of the 300 records has kind 0, so only the bound of 250 stops the reading.
  EXPECT_EQ(ParseCreditLines(many).size(), 250u);
  EXPECT_TRUE(ParseCreditLines({}).empty());
}

TEST(Credits, PositionIsTimeOver14Less600) {
  // Halves round to the even number: 7 / 14 is 0.5 and becomes 0, giving -600, while 21 / 14 is
  // 1.5 and becomes 2, giving -598. 8400 / 14 is exactly 600, so the position is 0.
  const struct {
    uint32_t ms;
    int32_t position;
  } cases[] = {{0, -600}, {14, -599}, {7, -600}, {21, -598}, {8400, 0}, {22400, 1000}, {22414, 1001}};
  for (const auto& c : cases) EXPECT_EQ(CreditsPosition(c.ms), c.position) << c.ms;
  EXPECT_EQ(CreditSpaceBefore('*'), 32);
  EXPECT_EQ(CreditAdvance('-'), 36);
  EXPECT_EQ(CreditAdvance('x'), 0);
}

// A line wider than the screen and one whose pictures lie outside the pixel file draw what fits.
TEST(Credits, WideAndDamagedLinesStayInside) {
  std::vector<TCreditLine> lines(2);
  lines[0] = {'a', false, {40, 40}, {2, 2}, {0, 0}};          // 40 wide on a 10-wide screen
  // The first offset lies far past the 160 bytes of pixel data and the second before their start,
  // so neither picture may be read.
  lines[1] = {'a', false, {4, 4}, {2, 2}, {1 << 30, -8}};     // outside the file
  std::vector<uint8_t> pixels(40 * 2 * 2, 0);
  for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] = 255;
  TLayer* target = NewLayer(10, 400);
  TLayer* back = NewLayer(10, 400);
  TCreditsView v;
  // The view holds pointers only, so the lines and the pixels must outlive the drawing.
  v.lines = &lines;
  v.pixels = &pixels;
  v.logoBar = false;
  EXPECT_FALSE(DrawCreditLines(v, *target, *back, -200));
  // At position -200 the line's top falls on row 200. Centred, 40 pixels on a width of 10 start at
  // -15, so column 0 shows the line's column 15.
  EXPECT_EQ(target->Row(200)[0], ColorRefToColor16(0xFFFFFF)) << "the middle of the wide line";
  FreeLayer(target);
  FreeLayer(back);
}

// Also used by the help tests below, which need the same display, desktop and clock.
class CreditsForm : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    // The size must be set before the window and display are created from it.
    DisplaySettings.screenWidth = 800;
    DisplaySettings.screenHeight = 600;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    SetClock(&clock);
    CreateDesktop();
  }
  void TearDown() override {
    // The desktop goes first, while the display and the clock are still there. The clock is then
    // taken out of use before the member it points to is destroyed.
    DestroyDesktop();
    SetClock(nullptr);
    GfxFolderTest::TearDown();
  }
  // Starts well above zero, so a form that counted from clock zero and not from when it was shown
  // would give wrong positions.
  TTestClock clock{100000};
};

// Without files a set has no lines: it runs until the position passes 1000, freezes there, and
// 5 seconds later the other set starts from the bottom.
TEST_F(CreditsForm, FreezeAfter1000AndTheOtherSetAfter5Seconds) {
  TTitleForm* f = CreateCreditsForm();
  f->Show();
  EXPECT_TRUE(CreditsShowing);
  EXPECT_EQ(f->CurrentSet, 1);
  EXPECT_TRUE(f->LogoBar);
  clock.Advance(22400);  // position 1000: not yet past it
  f->Paint();
  EXPECT_EQ(f->LastPosition, 1000);
  // A frozen position of 0 means that the credits are still moving.
  EXPECT_EQ(f->FrozenPosition, 0);
  // 22414 ms is position 1001, the first one past 1000, and the next paint freezes there.
  clock.Advance(14);
  f->Paint();
  EXPECT_EQ(f->FrozenPosition, 1001);
  // The five seconds run from the paint that froze. One millisecond short of them nothing changes,
  // and the single millisecond below completes them.
  clock.Advance(4999);
  f->Paint();
  EXPECT_EQ(f->CurrentSet, 1);
  EXPECT_EQ(f->FrozenPosition, 1001);
  clock.Advance(1);
  f->Paint();
  EXPECT_EQ(f->CurrentSet, 0) << "the other set";
  EXPECT_EQ(f->FrozenPosition, 0);
  // The clock has not moved since the swap, so the new set is at time 0, which is position -600.
  f->Paint();
  EXPECT_EQ(f->LastPosition, -600) << "from the bottom again";
  // A click on the bar right of the logos does nothing; Esc closes.
  TDXEvent click;
  click.Kind = evLeftDown;
  click.IsMouse = 1;
  click.X = 300;
  click.Y = 560;
  // The click counts as handled although it changes nothing.
  EXPECT_TRUE(f->HandleEvent(click));
  EXPECT_TRUE(f->Visible);
  TDXEvent esc;
  esc.Kind = evKeyDown;
  esc.Key = 27;
  EXPECT_TRUE(f->HandleEvent(esc));
  EXPECT_FALSE(f->Visible);
  EXPECT_FALSE(CreditsShowing);
}

// ---- help ------------------------------------------------------------------------------------

const std::vector<std::u16string> kHelpLines = {
    u"1.<H>1. Basics</H>Intro text.",
    u"1.1.<H>1.1. Menu</H>The menu.",
    u"1.2.<H>1.2. Orders</H>Orders text.",
    u"1.2.1.<H>1.2.1. Moving</H>Walk <B>bold text that runs long enough to wrap</B> plain.",
    u"1.2.1.1.<H>1.2.1.1. Deep</H>Deep text.",
    u"1.2.1.2.<H>1.2.1.2. Deeper</H><TABWIDTH: 30 70><TABLE><TR><TD>Left</TD><TD>Right column text</TD></TR></TABLE>",
    u"2.<H>2. Reference</H><I>Italic</I>"};

TEST(Help, TopicsTreeAndComposedPages) {
  THelpTopics t = BuildHelpTopics(kHelpLines);
  EXPECT_EQ(t.byKey.at(u"1.2.").title, u"Orders");
  EXPECT_FALSE(t.byKey.at(u"1.2.").leaf);
  EXPECT_TRUE(t.byKey.at(u"1.1.").leaf);
  auto rows = HelpTreeRows(t);
  // With nothing expanded only the two first-level topics have rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, u"{1.} #0 Basics");
  // The expanded state is kept by title, not by number. Opening "Basics" adds its two children,
  // while "Orders" stays closed and hides its own.
  t.expanded[u"Basics"] = true;
  rows = HelpTreeRows(t);
  ASSERT_EQ(rows.size(), 4u);
  // The row text holds the key in braces, the indent after the # sign and the title; the indent is
  // 0 at the first level and 20 at the second.
  EXPECT_EQ(rows[2].text, u"{1.2.} #20 Orders");
  // A level-2 page ends with its children's links; a level-4 topic opens inside its level-3 page.
  EXPECT_EQ(ComposeHelpPage(t, u"1.2."),
            u"<H>1.2. Orders</H>Orders text.<BR><GOTO 1.2.1. >1.2.1. Moving</GOTO><BR>");
  const std::u16string deep = ComposeHelpPage(t, u"1.2.1.2.");
  // Position 0 means that the page opens with the level-3 heading and not with the topic that was
  // asked for.
  EXPECT_EQ(deep.find(u"<H>1.2.1. Moving</H>"), 0u);
  EXPECT_NE(deep.find(u"<BR><BR><H>1.2.1.2. Deeper"), std::u16string::npos);
}

TEST_F(CreditsForm, HelpPageGoldenShot) {
  const std::string fonts = std::string(kSampleGamePath) + "/../generated/Data1/Fonts/";
  if (!*kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  // The styles hold plain pointers to the fonts, so this list has to keep them alive until both
  // renderings are done.
  std::vector<std::unique_ptr<TDXFont>> owned;
  THelpStyles st;
  const char* names[6] = {"tahoma_bold_10", "tahoma_bold_13", "tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_10",
                          "tahoma_bold_12"};
  const uint32_t colours[6] = {0xE0E0E0, 0xFFE8A0, 0x80C0FF, 0xFFFFFF, 0xC0D0E0, 0xFFE8A0};
  for (int i = 0; i < 6; ++i) {
    const auto bytes = ReadDiskFile(fonts + names[i]);
    ASSERT_TRUE(bytes) << names[i];
    owned.push_back(std::make_unique<TDXFont>());
    ASSERT_TRUE(owned.back()->LoadFromBytes(*bytes));
    st.fonts[i] = owned.back().get();
    st.colours[i] = colours[i];
  }
  THelpTopics t = BuildHelpTopics(kHelpLines);
  const std::u16string page = ComposeHelpPage(t, u"1.2.1.2.") + u"<BR><GOTO 1.1.>A link to the menu</GOTO>";
  // Without a surface the page is only measured. The surface is made to that size and the same
  // call then draws on it, so both calls need the same arguments.
  const THelpPage measured = RenderHelpPage(page, u"1.2.1.2.", st, 12, 12, 200, nullptr);
  TSurf surface("HelpShot");
  surface.systemMemory = true;
  surface.SetSize(std::max(measured.width, 220), measured.height, true);
  ASSERT_TRUE(surface.Activate());
  // The surface is filled first, because pixels the page leaves untouched also count in the
  // checksum.
  surface.FillRect(0, 0, surface.width, surface.height, 0);
  const THelpPage drawn = RenderHelpPage(page, u"1.2.1.2.", st, 12, 12, 200, &surface);
  EXPECT_EQ(drawn.height, measured.height);
  EXPECT_GT(drawn.scrollTo, 12) << "the view opens at the level-4 heading";
  ASSERT_FALSE(drawn.links.empty());
  EXPECT_EQ(drawn.links.back().target, u"1.1.");
  ASSERT_TRUE(surface.Lock());
  std::vector<uint16_t> pixels(size_t(surface.width) * surface.height);
  // Copied row by row, since the pitch of a surface may be larger than its width times 2. The
  // pointer may be used only between Lock and Unlock.
  for (int y = 0; y < surface.height; ++y)
    std::memcpy(&pixels[size_t(y) * surface.width], surface.lockPointer + y * surface.pitch, size_t(surface.width) * 2);
  surface.Unlock();
  const auto png = display::EncodePng(pixels.data(), surface.width, surface.height, IsDisplay565);
  // Written before the checksum is compared, so that a failed run leaves a picture to look at.
  WriteDiskFile(std::string(ZK_BINARY_DIR) + "/help_page.png", png.data(), png.size());
  // The sum covers the raw 16-bit pixels, not the PNG, so a change in the PNG encoding does not
  // matter, while a change of font, wrapping or colour does.
  EXPECT_EQ(BufferCrc32(pixels.data(), pixels.size() * 2), 1285069579u) << "look at " << ZK_BINARY_DIR << "/help_page.png";
}

// Back after three visited topics returns to the second and shows forward; at the first topic
// back is hidden. A link to a missing topic opens its deepest existing ancestor, expanded.
TEST_F(CreditsForm, HelpHistoryAndLinks) {
  THelpForm* help = CreateHelpForm();
  help->LoadTopics(kHelpLines);
  help->FollowHelpLink(u"1.1.");
  help->FollowHelpLink(u"1.2.");
  help->FollowHelpLink(u"2.");
  ASSERT_EQ(help->History, (std::vector<std::u16string>{u"1.1.", u"1.2.", u"2."}));
  // 704 is the back command and 705 the forward one. Both move within the history: two steps back
  // from "2." reach "1.1.", and one forward returns to "1.2.".
  help->Command(704);
  EXPECT_EQ(help->PageKey, u"1.2.");
  EXPECT_TRUE(help->ForwardButton->Visible);
  EXPECT_TRUE(help->BackButton->Visible);
  help->Command(704);
  EXPECT_EQ(help->PageKey, u"1.1.");
  EXPECT_FALSE(help->BackButton->Visible);
  help->Command(705);
  EXPECT_EQ(help->PageKey, u"1.2.");
  EXPECT_EQ(help->History.size(), 3u) << "moving through the history records nothing";
  // The key ends in a blank, as in the links the composed pages contain. There is no 1.2.1.9., so
  // the search goes up one level to 1.2.1.
  help->FollowHelpLink(u"1.2.1.9. ");
  EXPECT_EQ(help->PageKey, u"1.2.1.");
  EXPECT_TRUE(help->Topics.expanded[u"Orders"]);
  EXPECT_EQ(help->SelectedKey(), u"1.2.1.");
  help->FollowHelpLink(u"7.");
  EXPECT_EQ(help->PageKey, u"1.2.1.") << "a missing first level does nothing";
}

}  // namespace
}  // namespace zk::test
