// The interface definitions and the controls built on them: the readers of the definition files,
// element sizes and compositions, the skinned and plain controls' numbers, tool tips, and golden
// pictures of the button states.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/Colors.h"
#include "engine/multiplayer/MColourListBox.h"
#include "engine/ui/UControlDump.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UMouseCursor.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clock/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/display/Display.h"
#include "platform/input/ScriptedEvents.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using namespace display;

// A flat 24-bit picture of one colour.
TFileBytes FlatTga(int w, int h, uint32_t rgb) {
  // Pixels are stored lowest byte first: 0x406080 becomes 80 60 40, the blue, green, red order of
  // a TGA.
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
  return MakeTga(w, h, 24, px);
}

// The reader expects 256 numbered lines before the named styles. Line i repeats i three times and
// ends in 7, so a test can tell both the row and the column it reads back.
std::string Colours(const std::string& entries) {
  std::string s;
  for (int i = 0; i < 256; ++i) s += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + " 7\n";
  return s + entries;
}

// Every style the controls look up, in one colour each.
const char* kStyles =
    "Button text\n15790320 15790320 15790320 65280\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Button text hi-light\n16766976 16766976 16766976 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Button text hi-light disable\n7368816 7368816 7368816 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Button text disable\n8421504 8421504 8421504 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Listbox text\n16777215 16711680 255 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Listbox back\n2902632 2902632 2902632 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Listbox lista active\n4749480 4749480 4749480 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Listbox lista inactive\n3692664 3692664 3692664 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Edit text\n16777215 16777215 16777215 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Edit border active\n16766976 16766976 16766976 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Edit border inactive\n8425632 8425632 8425632 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Scrollbar pozadi\n2110536 2110536 2110536 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Scrollbar ramecek\n8425632 8425632 8425632 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Label text\n15263976 15263976 15263976 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Label text hi-light\n16766976 16766976 16766976 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "Label text outline\n0 0 0 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "CheckBox text\n15263976 15263976 15263976 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "ToolTip text\n0 0 0 0\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n"
    "GameScreen Hint Label text hi-light\n10878990 10878990 10878990 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n";

// The picture sets of the tests: a nine-part frame with a 10-pixel middle, a button of four states,
// a check box, a vertical scroll bar, a list box frame and an edit frame.
const char* kComponents =
    "[dialog nine]\n100 100\n0\n"
    "[item 1]\n\"c\"\n100 100\nLeft top\n[item 2]\n\"h\"\n104 100\nMiddle top\n[item 3]\n\"c\"\n114 100\nRight top\n"
    "[item 4]\n\"v\"\n100 104\nLeft middle\n[item 5]\n\"m\"\n104 104\nMiddle middle\n"
    "[item 6]\n\"v\"\n114 104\nRight middle\n[item 7]\n\"c\"\n100 114\nLeft bottom\n"
    "[item 8]\n\"h\"\n104 114\nMiddle bottom\n[item 9]\n\"c\"\n114 114\nRight bottom\n[end]\n\n"
    "[dialog btn]\n0 0\n0\n[item 1]\n\"btn\"\n0 0\n\n[end]\n"
    "[dialog btn click]\n0 0\n0\n[item 1]\n\"btn_click\"\n0 0\n\n[end]\n"
    "[dialog btn over]\n0 0\n0\n[item 1]\n\"btn_over\"\n0 0\n\n[end]\n"
    "[dialog btn disable]\n0 0\n0\n[item 1]\n\"btn_disable\"\n0 0\n\n[end]\n"
    "[dialog tiny]\n0 0\n0\n[item 1]\n\"dot\"\n0 0\n\n[end]\n"
    "[dialog tiny click]\n0 0\n0\n[item 1]\n\"btn_click\"\n0 0\n\n[end]\n"
    "[dialog chk]\n0 0\n0\n[item 1]\n\"chk\"\n0 0\n\n[end]\n"
    "[dialog chk on]\n0 0\n0\n[item 1]\n\"chk\"\n0 0\n\n[end]\n"
    "[dialog sb ub]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog sb ub click]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog sb db]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog sb db click]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog sb slider]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog sb sliderback]\n0 0\n0\n[item 1]\n\"track\"\n0 0\n\n[end]\n"
    "[dialog box]\n0 0\n0\n[item 1]\n\"box\"\n0 0\n\n[end]\n"
    "[dialog edt]\n0 0\n0\n[item 1]\n\"edt\"\n0 0\n\n[end]\n"
    "[dialog edt db]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog edt db click]\n0 0\n0\n[item 1]\n\"arrow\"\n0 0\n\n[end]\n"
    "[dialog 1024pic]\n0 0\n0\n[item 1]\n\"1024Top\"\n0 0\n\n[end]\n";

// Layout goes by these declared sizes and not by the files: arrow is 16 by 16 here although its
// file is 4 by 4. The frame parts are 4 pixels thick around a middle of 10, and dot stays below 10
// pixels on purpose, for the button that has to borrow the size of its click picture.
const char* kSizes =
    "File=c\nWidth=4\nHeight=4\n\nFile=m\nWidth=10\nHeight=10\n\nFile=h\nWidth=10\nHeight=4\n\n"
    "File=v\nWidth=4\nHeight=10\n\nFile=btn\nWidth=60\nHeight=20\n\n"
    "File=btn_click\nWidth=60\nHeight=20\n\nFile=btn_over\nWidth=60\nHeight=20\n\n"
    "File=btn_disable\nWidth=60\nHeight=20\n\nFile=dot\nWidth=4\nHeight=4\n\nFile=chk\nWidth=15\nHeight=15\n\n"
    "File=arrow\nWidth=16\nHeight=16\n\nFile=track\nWidth=16\nHeight=4\n\nFile=box\nWidth=100\nHeight=64\n\n"
    "File=edt\nWidth=120\nHeight=20\n\nFile=800top\nWidth=80\nHeight=8\n\nFile=1024top\nWidth=102\nHeight=10\n\n";

// Template T holds the kinds of element the reader tells apart, with option lines such as NoCenter
// followed by a line that must be skipped. L, E and the two Cb templates supply the parts that the
// list box, the edit and the combo box look up by name.
const char* kTemplates =
    "[TEMPLATE T]\n"
    "[FrameFlow nine]\n0 0\n3 2\n\"nine\"\nNoCenter\nskipped\n"
    "[Frame plain]\n5 6\n\"nine\"\n\n"
    "[Button b]\n10 20\n\"btn\"\n\"Button text\"\n\n"
    "[Button tiny]\n0 0\n\"tiny\"\n\"Button text\"\n\n"
    "[Button hidden]\n1 2\n\"btn\"\n\"Button text\"\nNotVisible\nskipped too\n"
    "[Checkbox c]\n0 0\n\"chk\"\n\"CheckBox text\"\n\n"
    "[Scrollbar sb]\n0 0\n4\n\"sb\"\n\n"
    "[Area a]\n3 4\n50 60\n\n"
    "[Text t]\n1 1\n30 10\n\"Label text\"\nNotEnabled\nalso skipped\n"
    "[end TEMPLATE]\n"
    "[TEMPLATE L]\n[Frame window]\n0 0\n\"box\"\n\n[Scrollbar scroll]\n0 0\n4\n\"sb\"\n\n"
    "[Text strings]\n2 2\n96 60\n\"Listbox text\"\n\n[end TEMPLATE]\n"
    "[TEMPLATE E]\n[Frame edit]\n0 0\n\"edt\"\n\n[Text caption]\n2 2\n116 16\n\"Edit text\"\n\n[end TEMPLATE]\n"
    "[TEMPLATE Cb combobox]\n[Combobox combobox]\n0 0\n\"edt\"\n\n[Text caption]\n2 2\n100 16\n\"Listbox text\"\n\n"
    "[end TEMPLATE]\n"
    "[TEMPLATE Cb listbox]\n[Frame window]\n0 0\n\"box\"\n\n[Scrollbar scroll]\n0 0\n4\n\"sb\"\n\n"
    "[Text strings]\n2 2\n96 60\n\"Listbox text\"\n\n[end TEMPLATE]\n";

// The fixture builds a headless 320 by 240 display with a desktop, writes small pictures and reads
// the definition texts above, so controls can be made by skin names such as T:b. Mouse messages go
// in through Send, which leaves the routing to the desktop, while Ev makes events that are handed
// to one control directly. Time stands still unless a test advances clock, which starts at 1000
// ms.
class SkinTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    DisplaySettings.screenWidth = 320;
    DisplaySettings.screenHeight = 240;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    ToolkitHooks = {};
    SetClock(&clock);
    CreateDesktop();
    for (const char* p : {"c", "m", "btn", "dot", "chk", "arrow", "box", "edt"})
      WriteFileBytes(dir + "/interface/Amer/edit/" + p + ".tga", FlatTga(4, 4, 0x406080));
    WriteFileBytes(dir + "/interface/Amer/edit/btn_click.tga", FlatTga(60, 20, 0xC04020));
    WriteFileBytes(dir + "/interface/Amer/edit/btn_over.tga", FlatTga(60, 20, 0x80A0C0));
    WriteFileBytes(dir + "/interface/Amer/edit/btn_disable.tga", FlatTga(60, 20, 0x606060));
    // Replaces the 4 by 4 btn.tga written by the loop above, so that the normal picture fills the
    // 60 by 20 declared for it and the golden picture shows whole buttons.
    WriteFileBytes(dir + "/interface/Amer/edit/btn.tga", FlatTga(60, 20, 0x406080));
    ReadUIColors(Colours(kStyles), "UIColors.txt");
    ReadSizesTxt(kSizes);
    ReadDialogTemplates(kTemplates);
    ReadUIComponents(kComponents, "UIComp.txt");
  }
  void TearDown() override {
    // The desktop goes while the definitions, hooks and clock are still in place. The clock is
    // unset last because it is a member of the fixture and ends with it.
    DestroyDesktop();
    DoneUIDefinitions();
    ToolkitHooks = {};
    SetMouseRepeatInterval(0);
    SetClock(nullptr);
    GfxFolderTest::TearDown();
  }
  // The form is shown at the desktop's corner, so positions on the form and on the desktop are the
  // same and tests can use one for the other.
  TDXForm* Form(int w = 300, int h = 200) {
    auto* f = TDXControl::Create<TDXForm>(Desktop, 0, 0, w, h, u"F");
    f->Show();
    return f;
  }
  // The message is dispatched at once, without a queue: when Send returns, the controls have
  // already reacted.
  void Send(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { Desktop->DispatchMessage(msg, w, l); }
  static intptr_t P(int x, int y) { return TScriptedEvents::Point(x, y); }
  static TDXEvent Ev(uint8_t kind, int32_t key, uint8_t shift = 0) {
    TDXEvent e;
    e.Kind = kind;
    e.Key = key;
    e.Shift = shift;
    return e;
  }
  TTestClock clock{1000};
};

// ---- definition files ---------------------------------------------------------------------

TEST_F(SkinTest, LayoutGroupsAreCopiedToTheLooksTheyStandFor) {
  ReadUIParameters("One\n1\n1\n1 2 3 4\n"
                   "Two\n2\n1\n1 1 1 1\n2\n2 2 2 2\n"
                   "Three\n3\n1\n1 1 1 1\n2\n2 2 2 2\n4\n4 4 4 4\n",
                   "ui.txt");
  // A text gives a name, the number of groups, and then for each group its number and four values.
  // Nine looks share them: group 2 also serves looks 5 and 8, and group 4 takes over 5 and 6 when
  // it is there, which is why look 5 reads 2 in Two but 4 in Three. Looks without a group of their
  // own fall back on group 1.
  struct Case {
    const char* name;
    int look, value;
  } cases[] = {{"One", 1, 1}, {"One", 5, 1}, {"One", 9, 1}, {"Two", 2, 2}, {"Two", 5, 2}, {"Two", 8, 2},
               {"Two", 3, 1}, {"Two", 4, 1}, {"Three", 5, 4}, {"Three", 6, 4}, {"Three", 8, 2}, {"Three", 9, 1}};
  for (const auto& c : cases) EXPECT_EQ(GetUIParameter(c.name).Groups[size_t(c.look)][0], c.value) << c.name << c.look;
  // The count is that of the groups read from the text, not of the looks they were copied to.
  EXPECT_EQ(GetUIParameter("Three").GroupCount(), 3);
  // A set of one or two groups lays out with group 1 whatever the look.
  auto* form = Form();
  auto* c = TDXControl::Create<TDXControl>(form, 0, 0, 0, 0, u"c");
  c->Layout = &GetUIParameter("Two");
  // By the groups alone look 2 would give 2 here; the control ends at 1 because Two has fewer than
  // three groups. Three passes that mark, so look 4 below uses its group 4.
  InterfaceLook = 2;
  c->ApplyLayout();
  EXPECT_EQ(c->Left, 1);
  c->Layout = &GetUIParameter("Three");
  InterfaceLook = 4;
  c->ApplyLayout();
  EXPECT_EQ(c->Left, 4);
  try {
    GetUIParameter("Nope");
    FAIL();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Unknown UI parameter \"Nope\" in Interface\\ui.txt");
  }
  // The first text has a group number of 12 and the second has two values where four are needed.
  EXPECT_THROW(ReadUIParameters("Bad\n1\n12\n1 2 3 4\n", "ui.txt"), EToolkitError);
  EXPECT_THROW(ReadUIParameters("Short\n1\n1\n1 2\n", "ui.txt"), EToolkitError);
}

TEST_F(SkinTest, ColoursFollowTheLookAndStylesReachTheGraphicsCore) {
  // The four colours of a style line serve looks 1, 2, 3 and 0 in that order, so look 0 reads the
  // last one, 1. Looks from 4 up start over: 4 reads the first colour again and 8 the second.
  struct Case {
    int look;
    int32_t colour;
  } cases[] = {{0, 1}, {1, 16777215}, {2, 16711680}, {3, 255}, {4, 16777215}, {8, 16711680}};
  for (const auto& c : cases) {
    InterfaceLook = c.look;
    EXPECT_EQ(GetUIColor("Listbox text"), c.colour) << c.look;
  }
  // Look 1 is set again because the loop ended on 8, which would make the style's colour below
  // 16711680 instead of 16777215.
  InterfaceLook = 1;
  EXPECT_EQ(NumberedUIColors().size(), 256u);
  EXPECT_EQ(NumberedUIColors()[9][3], 7);
  uint32_t colour = 0;
  GetStyleFont("Listbox text", colour);
  EXPECT_EQ(colour, 16777215u);
  try {
    GetUIColor("Nope");
    FAIL();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Unknown color: \"Nope\" in Interface\\UIColors.txt");
    // A caller tells damaged data from other failures by this test, so both an unknown colour name
    // and an unreadable file have to pass it.
    EXPECT_TRUE(IsDataError(e));
  }
  try {
    ReadUIColors("1 2 3\n", "UIColors.txt");
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_TRUE(IsDataError(e)) << e.what();
  }
}

TEST_F(SkinTest, TemplateElementsAreReadByKindAndOptionLine) {
  const auto* t = FindTemplate("T");
  ASSERT_NE(t, nullptr);
  std::vector<std::string> kinds;
  for (const auto& e : *t) kinds.push_back(e.Kind + ":" + e.ElementName);
  // "[FrameFlow" is told from "[Frame"; the line after an option is skipped.
  EXPECT_EQ(kinds, (std::vector<std::string>{"FrameFlow:nine", "Frame:plain", "Button:b", "Button:tiny",
                                             "Button:hidden", "Checkbox:c", "Scrollbar:sb", "Area:a", "Text:t"}));
  // One record serves all the lookups below, so each check also shows what a find overwrites:
  // plain has to bring RepeatX back from 3 to 0 and clear NoCenter.
  OElement e;
  FindUIElement("T", "nine", e);
  EXPECT_EQ(e.RepeatX, 3);
  EXPECT_EQ(e.RepeatY, 2);
  EXPECT_TRUE(e.NoCenter);
  FindUIElement("T", "plain", e);
  EXPECT_EQ(e.X, 5);
  EXPECT_EQ(e.RepeatX, 0);
  EXPECT_FALSE(e.NoCenter);
  FindUIElement("T", "hidden", e);
  EXPECT_TRUE(e.NotVisible);
  EXPECT_EQ(e.FontStyle, "Button text");
  FindUIElement("T", "sb", e);
  // For a scroll bar RepeatX holds the number of track pieces, the 4 on the line after its
  // position.
  EXPECT_EQ(e.RepeatX, 4);
  EXPECT_EQ(e.PictureSet, "sb");
  FindUIElement("T", "a", e);
  // An area names no style, and neither does the scroll bar read before it, so the record still
  // holds the style of hidden. A caller that reuses a record must not take FontStyle for the new
  // element's own.
  EXPECT_EQ(e.FontStyle, "Button text");
  EXPECT_EQ(e.Width, 50);
  FindUIElement("T", "t", e);
  EXPECT_TRUE(e.NotEnabled);
  EXPECT_EQ(e.Height, 10);
  // A missing element or template leaves the record as it was.
  e.X = 77;
  FindUIElement("T", "none", e);
  FindUIElement("none", "t", e);
  EXPECT_EQ(e.X, 77);
}

TEST_F(SkinTest, ComponentPartsTakeTheScreenPictureAndItsSize) {
  int x = -1, y = -1, w = -1, h = -1;
  std::string part, picture;
  GetComponentPart("nine", 2, x, y, w, h, part, picture);
  // Index 2 is item 3, and its position is given relative to the set's origin: 114 - 100 = 14.
  EXPECT_EQ(x, 14);
  EXPECT_EQ(part, "Right top");
  EXPECT_EQ(w, 4);
  DisplaySettings.screenWidth = 800;
  // A picture whose name starts with 1024 is exchanged for its 800 twin on an 800 screen, and the
  // size follows the picture: 80 instead of 102. The name comes back in lower case, as the sizes
  // are listed.
  GetComponentPart("1024pic", 0, x, y, w, h, part, picture);
  EXPECT_EQ(picture, "800top");
  EXPECT_EQ(w, 80);
  DisplaySettings.screenWidth = 1280;
  GetComponentPart("1024pic", 0, x, y, w, h, part, picture);
  EXPECT_EQ(picture, "1024top");
  EXPECT_EQ(w, 102);
  // An unknown set is no error and leaves the arguments as they were, whereas an index past the
  // end of a known set throws: nine has indexes 0 to 8.
  x = 5;
  GetComponentPart("missing", 0, x, y, w, h, part, picture);
  EXPECT_EQ(x, 5);
  try {
    GetComponentPart("nine", 9, x, y, w, h, part, picture);
    FAIL();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Name_of_Comp: nine\rItemIndex: 9");
  }
}

TEST_F(SkinTest, ANineFrameStretchesItsMiddleByTheRepeats) {
  OElement e;
  e.PictureSet = "nine";
  e.Kind = "FrameFlow";
  e.RepeatX = 3;
  e.RepeatY = 1;
  auto* form = Form();
  // The call fills in the element as well: TileWidth is taken from the middle part, and Width and
  // Height become the size of the whole frame, 38 by 18 here. The composition is filed under
  // section, picture set and suffix, which gives the key "S nine k" used below.
  ComposeElementSurface("S", e, "k", true, false, form, true);
  EXPECT_EQ(e.TileWidth, 10);
  EXPECT_EQ(e.Width, 4 + 30 + 4);
  EXPECT_EQ(e.Height, 4 + 10 + 4);
  const auto* parts = FindComposition("S nine k");
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->size(), 9u);
  EXPECT_EQ((*parts)[2].X, 14 + 20);  // the right column moves by the two extra tiles
  // One image of 30 pixels is tiled across the three repeats instead of three images side by side,
  // so there are nine parts whatever the repeats.
  EXPECT_EQ((*parts)[1].Image->Width, 30);
  EXPECT_TRUE((*parts)[1].Image->Tiled);
  EXPECT_FALSE((*parts)[0].Image->Tiled);
  // Composing the same key again leaves only the second composition.
  const size_t children = form->Children.size();
  ComposeElementSurface("S", e, "k", true, false, form, true);
  EXPECT_EQ(form->Children.size(), children);
  ReleaseElementSurfaces("S nine k");
  EXPECT_TRUE(form->Children.empty());
  EXPECT_EQ(FindComposition("S nine k"), nullptr);
}

// Damaged look files: a picture wider than any screen and a repeat count of millions are taken at
// their limits (a frame of them is composed and drawn without reaching past its surfaces); a file
// cut inside a template says which file and template; a gamma beyond the options' range makes a
// ramp as its end of the range does.
TEST_F(SkinTest, DamagedLookFilesAreRefusedOrTakenAtTheirLimits) {
  // A picture side beyond the largest look's screen is a data error naming the file, the line,
  // the value and the picture; nothing of the file is kept.
  const std::string file = "Interface\\Amer\\edit\\sizes.txt";
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"File=nine_lt\r\nWidth=12\r\nHeight=4\r\n\r\nFile=menu\r\nWidth=5000\r\nHeight=4\r\n",
                             ", line 6: the picture size 5000 of \"menu\" is not between 0 and 1024"},
                        Case{"File=nine_t\r\nWidth=7\r\nHeight=2147483647\r\n",
                             ", line 3: the picture size 2147483647 of \"nine_t\" is not between 0 and 768"},
                        Case{"File=nine_t\r\nWidth=-7\r\nHeight=2\r\n", ", line 2: the picture size -7 of \"nine_t\""}}) {
    try {
      ReadSizesTxt(c.text, file);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const EUIDefinitionError& error) {
      EXPECT_NE(std::string(error.what()).find(file + c.message), std::string::npos) << error.what();
    }
    // An unknown picture has size 0. Starting from -1 shows that the call did set it, and the 0
    // shows that the sound entry nine_lt was dropped together with the bad one.
    int w = -1, h = -1;
    PictureSize("nine_lt", w, h);
    EXPECT_EQ(w, 0);
  }
  // The largest look's full-screen picture is still a picture.
  ReadSizesTxt("File=back\r\nWidth=1024\r\nHeight=768\r\n", file);
  int w = 0, h = 0;
  PictureSize("back", w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  ReadDialogTemplates("[TEMPLATE T]\n[FrameFlow window]\n0 0\n99999999 -5\n\"nine\"\n\n[end TEMPLATE]\n", "UIDlg.txt");
  OElement e;
  FindUIElement("T", "window", e);
  // Repeats are pulled into the range instead of being refused: 99999999 becomes the largest
  // repeat and -5 becomes 0.
  EXPECT_EQ(e.RepeatX, kLargestLookRepeat);
  EXPECT_EQ(e.RepeatY, 0);
  // The texts break off inside a frame, inside a button and right after the header, and each has
  // to name the file and the template.
  for (const char* cut : {"[TEMPLATE MainMenu]\n[FrameFlow window]\n0 0\n", "[TEMPLATE MainMenu]\n[Button ok]\n",
                          "[TEMPLATE MainMenu]\n"}) {
    try {
      ReadDialogTemplates(cut, "Interface\\UIDlgAlien.txt");
      ADD_FAILURE() << "a template without its end was read: " << cut;
    } catch (const EToolkitError& error) {
      EXPECT_NE(std::string(error.what()).find("Interface\\UIDlgAlien.txt: the template \"MainMenu\""),
                std::string::npos)
          << error.what();
    }
  }
  // Nothing is compared here; the calls have to come back normally for values far outside the
  // options' range.
  for (const auto& [brightness, gamma] : std::vector<std::pair<int, int>>{{0, 999}, {-5, 30}, {999, -999}, {60, 30}})
    MakeGammaRamp(brightness, gamma);
}

// ---- names and buttons --------------------------------------------------------------------

TEST_F(SkinTest, SkinNamesGiveSectionElementCaptionAndSuffix) {
  // A name reads Section:Element|Caption$Suffix. The first bar ends the element, so a later one
  // stays in the caption, where it marks the hotkey: S|tart. Without a colon the whole name is the
  // caption.
  struct Case {
    const char16_t* name;
    const char *section, *element, *suffix;
    const char16_t* caption;
  } cases[] = {{u"Menu:Start|Start game", "Menu", "Start", "", u"Start game"},
               {u"Menu:Start|S|tart$2", "Menu", "Start", "2", u"S|tart"},
               {u"Plain caption", "", "", "", u"Plain caption"},
               {u"CampaignRadio:|Easy$1", "CampaignRadio", "", "1", u"Easy"}};
  for (const auto& c : cases) {
    const TSkinName n = ParseCaptionedSkinName(c.name);
    EXPECT_EQ(n.Section, c.section);
    EXPECT_EQ(n.Element, c.element);
    EXPECT_EQ(n.Suffix, c.suffix);
    EXPECT_EQ(n.Caption, c.caption);
  }
  // ParseSkinName knows no caption: what follows the bar is the suffix.
  const TSkinName f = ParseSkinName(u"Options:|ScGamma");
  EXPECT_EQ(f.Section, "Options");
  EXPECT_EQ(f.Element, "");
  EXPECT_EQ(f.Suffix, "ScGamma");
  EXPECT_EQ(ParseSkinName(u"Menu:Start|1").Element, "Start");
  EXPECT_EQ(ParseSkinName(u"Alone").Section, "Alone");

  auto* form = Form();
  // The bar kept in the caption sets the hotkey, the letter after it: T for S|tart. Position and
  // width come from the template and the picture sizes, not from the zeros passed here.
  auto* b = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"T:b|S|tart$2");
  EXPECT_EQ(b->Accelerator, u'T');
  EXPECT_EQ(b->Text, u"S|tart");
  EXPECT_EQ(b->Left, 10);
  EXPECT_EQ(b->Width, 60);
  // A normal picture under 10 pixels takes the size of the click picture.
  auto* tiny = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"T:tiny|x");
  EXPECT_EQ(tiny->Width, 60);
  auto* none = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"No bar at all");
  EXPECT_EQ(none->Text, u"No bar at all");
  // A name without a section is bound to no picture set, and the button keeps the name as its
  // text.
  EXPECT_TRUE(none->Normal.PictureSet.empty());
}

// Collects the commands that reach the form, so a test can count clicks instead of acting on them.
class TCommandForm : public TDXForm {
 public:
  void Command(int32_t id) override { commands.push_back(id); }
  std::vector<int32_t> commands;
};

TEST_F(SkinTest, AButtonClicksOnlyWhenReleasedInsideAndNotWithCtrl) {
  auto* form = TDXControl::Create<TCommandForm>(Desktop, 0, 0, 300, 200, u"F");
  form->Show();
  auto* b = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"T:b|S|tart$2");
  b->SetCommand(502);
  std::vector<std::string> sounds;
  ToolkitHooks.playInterfaceSound = [&](const std::string& s) { sounds.push_back(s); };
  // The button covers x from 10 to 70 and y from 20 to 40, so the press at 20, 25 is on it and the
  // release at 200, 150 is not.
  Send(WM_LBUTTONDOWN, 1, P(20, 25));
  Send(WM_MOUSEMOVE, 1, P(200, 150));
  Send(WM_LBUTTONUP, 0, P(200, 150));
  EXPECT_TRUE(form->commands.empty());
  Send(WM_LBUTTONDOWN, 1, P(20, 25));
  Send(WM_LBUTTONUP, 0, P(20, 25));
  EXPECT_EQ(form->commands, std::vector<int32_t>{502});
  // One sound after two presses: the one that was released outside made no noise either.
  EXPECT_EQ(sounds, std::vector<std::string>{"Effects\\Interface\\bclick.wav"});
  // With Ctrl the key is refused, which leaves it free for other handlers; the plain letter is
  // taken and sends the command again.
  EXPECT_FALSE(b->HandleEvent(Ev(evKeyDown, 'T', ssCtrl)));
  EXPECT_TRUE(b->HandleEvent(Ev(evKeyDown, 'T')));
  EXPECT_EQ(form->commands.size(), 2u);
}

// A picture control passes the mouse to its handler, as the lobby's avatar needs for its click.
TEST_F(SkinTest, APictureControlPassesTheMouseToItsHandler) {
  auto* form = TDXControl::Create<TCommandForm>(Desktop, 0, 0, 300, 200, u"F");
  form->Show();
  auto* image = TDXControl::Create<TDXLayerImage>(form, 10, 10, 40, 40, u"Avatar");
  int clicks = 0, presses = 0;
  image->OnClick = [&] { ++presses; };
  // Counts a release inside the picture alone, although the handler is called for moves and
  // presses too. OnClick is counted apart, so the test shows that setting one handler does not
  // silence the other.
  image->OnMouse = [&](TDXControl*, TDXEvent& e) { clicks += e.Kind == evLeftUp && e.Inside; };
  Send(WM_MOUSEMOVE, 0, P(20, 20));
  Send(WM_LBUTTONDOWN, 1, P(20, 20));
  Send(WM_LBUTTONUP, 0, P(20, 20));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(image->Pressed);
}

// The three pictures of a button, drawn as the screen shows them: hovered, pressed and disabled.
TEST_F(SkinTest, ButtonStatesGolden) {
  auto* form = Form(200, 40);
  form->BackColor = 0x102030;
  TDXImageButton* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"T:b|Go$" + std::u16string(1, char16_t('0' + i)));
    b[i]->Left = 4 + 64 * i;
    b[i]->Top = 10;
  }
  Send(WM_MOUSEMOVE, 0, P(20, 20));  // over the first
  // The flags are set by hand, since a single mouse cannot hover over the first button and hold
  // the second at the same time.
  b[1]->Down = b[1]->Pressed = true;
  b[2]->Enabled = false;
  for (int frame = 0; frame < 3; ++frame) Desktop->Draw();
  // Rebuilds the key under which a button's picture was filed. The suffix is the digit after the $
  // in the button's name, so the three buttons made from one template element keep compositions of
  // their own.
  auto keyOf = [&](int i, const OElement& e) { return CompositionKey("T", e, std::string(1, char('0' + i))); };
  EXPECT_TRUE((*FindComposition(keyOf(0, b[0]->Over)))[0].Image->Visible);
  EXPECT_FALSE((*FindComposition(keyOf(0, b[0]->Normal)))[0].Image->Visible);
  EXPECT_TRUE((*FindComposition(keyOf(1, b[1]->Clicked)))[0].Image->Visible);
  EXPECT_TRUE((*FindComposition(keyOf(2, b[2]->Disabled)))[0].Image->Visible);
  // The surface must be locked before its rows can be read, and unlocked again before anything
  // else is drawn on it.
  ASSERT_TRUE(BackSurf->LockAsLayer());
  std::vector<uint16_t> pixels(size_t(200) * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) pixels[size_t(y) * 200 + x] = BackSurf->layerView.Row(y)[x];
  BackSurf->Unlock();
  const std::string out = (std::filesystem::path(ZK_BINARY_DIR) / "button_states.png").string();
  // The picture is written before the hash is compared, so when the hash differs there is a file
  // to look at.
  EXPECT_TRUE(WritePng(out, pixels.data(), 200, 40, true));
  // The hash covers the exact pixels of the 200 by 40 corner, so a change in a picture, a colour
  // or the text drawing alters it.
  EXPECT_EQ(FrameHash(pixels.data(), pixels.size()), 3080133812493274759ull) << "see " << out;
  // Enabled again while the pointer rests on it, a button keeps its disable picture.
  b[0]->Enabled = false;
  Desktop->Invalidate();
  // The frame drawn while the button is disabled matters: it is what puts the disable picture up,
  // which the next frame then leaves in place.
  Desktop->Draw();
  b[0]->Enabled = true;
  Desktop->Draw();
  EXPECT_TRUE((*FindComposition(keyOf(0, b[0]->Disabled)))[0].Image->Visible);
}

TEST_F(SkinTest, ACheckboxIsAsWideAsItsPictureAndHalfAgainBeforeItsCaption) {
  auto* form = Form();
  auto* empty = TDXControl::Create<TDXImageCheckbox>(form, 0, 0, 0, 0, u"T:c|");
  EXPECT_EQ(empty->Width, 15);
  auto* box = TDXControl::Create<TDXImageCheckbox>(form, 0, 0, 0, 0, u"T:c|Sound$1");
  // The caption starts one and a half picture widths in, rounded down: 15 + 15 / 2 = 22.
  EXPECT_EQ(box->Label->Left, 22);
  EXPECT_EQ(box->Width, 22 + box->Label->Width);
  int changes = 0;
  box->OnChange = [&](TDXControl*) { ++changes; };
  // The box starts unchecked, so this sets what is already there and must not be reported.
  box->SetChecked(false);
  EXPECT_EQ(changes, 0);
  box->SetChecked(true);
  EXPECT_EQ(changes, 1);
}

TEST_F(SkinTest, MarkupPlacesSegmentsAndColours) {
  // "#C255 " sets the colour and "#40 " the column, each ended by a blank that is not drawn. Text
  // before the first mark starts at 0 in the colour passed in.
  auto segs = MarkupSegments(u"A#C255 #40 B", 0xFFFFFF);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].X, 0);
  EXPECT_EQ(segs[0].Colour, 0xFFFFFFu);
  EXPECT_EQ(segs[0].Text, u"A");
  EXPECT_EQ(segs[1].X, 40);
  EXPECT_EQ(segs[1].Colour, 255u);
  EXPECT_EQ(segs[1].Text, u"B");
  // A mark without a number ends the reading: the B after it is dropped, not drawn at a guessed
  // place.
  segs = MarkupSegments(u"A# B", 7);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].Text, u"A");
  segs = MarkupSegments(u"Name#C16711680 #120 Rank{hidden}", 1);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].X, 120);
  EXPECT_EQ(segs[1].Colour, 16711680u);
  EXPECT_EQ(segs[1].Text, u"Rank");
  // Text in braces is not drawn but does belong to the plain text, which is how a list row can
  // carry data the player does not see. Colour and column marks are left out of it.
  EXPECT_EQ(MarkupPlainText(u"Name#C16711680 #120 Rank{kept}"), u"NameRankkept");
}

// ---- scroll bars --------------------------------------------------------------------------

TEST_F(SkinTest, APlainScrollBarDrawsNoThumbWithoutRoomAndHonoursItsMinimum) {
  auto* form = Form();
  // Two arrows and the thumb take 16 pixels each, so a bar needs more than 48 to have a thumb. At
  // 80 there are 32 pixels of travel: position 5 of 5 to 15 puts the thumb at 16, and position 15
  // at 16 + 32 = 48. An empty range such as 3 to 3 has no thumb.
  struct Case {
    int length, min, max, position, thumb;
  } cases[] = {{48, 0, 10, 5, 0}, {49, 0, 10, 0, 16}, {80, 3, 3, 3, 0}, {80, 5, 15, 5, 16}, {80, 5, 15, 15, 48}};
  for (const auto& c : cases) {
    auto* bar = TDXControl::Create<TDXScrollBar>(form, 0, 0, 16, c.length, u"bar");
    bar->Active = true;
    bar->Min = c.min, bar->Max = c.max, bar->Position = c.position;
    bar->Paint();
    EXPECT_EQ(bar->ThumbPos, c.thumb) << c.length << " " << c.position;
    bar->Free();
  }
  // A thumb drag moves from the minimum; a bar of 48 ignores it.
  auto* bar = TDXControl::Create<TDXScrollBar>(form, 0, 0, 16, 80, u"bar");
  bar->Active = true;
  bar->Min = 5, bar->Max = 15, bar->Position = 5;
  bar->Paint();
  // The press at 20 lands on the thumb, which covers 16 to 32. Moving down by the full travel of
  // 32 then takes the position from 5 to 15.
  EXPECT_TRUE(bar->HandleEvent([] { TDXEvent e; e.Kind = evLeftDown; e.X = 4; e.Y = 20; return e; }()));
  TDXEvent move;
  move.Kind = evMouseMove;
  move.Y = 20 + 32;
  bar->HandleEvent(move);
  EXPECT_EQ(bar->Position, 15);
  bar->Height = 48;
  // The drag state is set by hand because a bar this short has no thumb to catch. With no travel
  // left a move cannot be turned into a position, so it has to be refused.
  bar->DragMode = 3;
  move.Y = 30;
  EXPECT_FALSE(bar->HandleEvent(move));
  EXPECT_EQ(bar->Position, 15);
}

TEST_F(SkinTest, ASkinnedScrollBarClampsAndRepeatsItsArrow) {
  auto* form = Form();
  auto* bar = TDXControl::Create<TDXImageScrollBar>(form, 0, 0, 0, 0, u"T:sb|1");
  EXPECT_FALSE(bar->Horizontal);
  EXPECT_EQ(bar->Width, 16);
  bar->Min = 0, bar->Max = 10;
  bar->SetPosition(-5);
  EXPECT_EQ(bar->Position, 0);
  // With the limits crossed the minimum wins: both 9 and 0 end at 5.
  bar->Min = 5, bar->Max = 3;
  bar->SetPosition(9);
  EXPECT_EQ(bar->Position, 5);
  bar->SetPosition(0);
  EXPECT_EQ(bar->Position, 5);
  // No slider while the range is empty.
  bar->Min = bar->Max = 0;
  bar->Paint();
  EXPECT_FALSE(bar->SliderShown);
  // Holding the down arrow: one step at the press, then one with every repeated move.
  bar->Max = 20;
  bar->SetPosition(0);
  // Five pixels above the bottom edge is inside the down arrow, which is 16 high.
  Send(WM_LBUTTONDOWN, 1, P(5, bar->Height - 5));
  EXPECT_EQ(bar->Position, 1);
  EXPECT_EQ(MouseRepeatInterval(), 50);
  // Moves at the same spot count as steps while the arrow is held; the repeat interval makes the
  // window send such moves. The release sets the interval to 0, and the move after it changes
  // nothing.
  Send(WM_MOUSEMOVE, 1, P(5, bar->Height - 5));
  Send(WM_MOUSEMOVE, 1, P(5, bar->Height - 5));
  EXPECT_EQ(bar->Position, 3);
  Send(WM_LBUTTONUP, 0, P(5, bar->Height - 5));
  EXPECT_EQ(MouseRepeatInterval(), 0);
  Send(WM_MOUSEMOVE, 0, P(5, bar->Height - 5));
  EXPECT_EQ(bar->Position, 3);
}

// ---- lists --------------------------------------------------------------------------------

TEST_F(SkinTest, ListsPageByOneRowLessThanTheyShow) {
  auto* form = Form();
  // A plain row is two pixels higher than the font, so this height holds exactly ten rows.
  auto* plain = TDXControl::Create<TDXListBox>(form, 0, 0, 100, 10 * (FontHeight(DefaultFont()) + 2), u"plain");
  EXPECT_EQ(plain->ItemIndex, -1);
  for (int i = 0; i < 30; ++i) plain->Items.push_back(u"row");
  plain->EnsureVisible();
  EXPECT_EQ(plain->ItemIndex, 0);
  ASSERT_EQ(plain->VisibleRows, 10);
  plain->SetFocus();
  plain->HandleEvent(Ev(evKeyDown, VK_NEXT));
  // A page is the visible rows less one: from row 0 the key goes to 9, which keeps one row in
  // common between two pages.
  EXPECT_EQ(plain->ItemIndex, 9);

  auto* list = TDXControl::Create<TDXImageListBox>(form, 0, 0, 0, 0, u"L:window|1");
  list->Strings.Height = 4 * list->RowHeight;
  // The height was changed after the list was made, so ApplyLook has to run again for VisibleRows
  // to follow it.
  list->ApplyLook();
  ASSERT_EQ(list->VisibleRows, 4);
  list->SetFocus();
  list->HandleEvent(Ev(evKeyDown, VK_END));
  EXPECT_EQ(list->Selection, -1);  // an empty list keeps no selection
  for (int i = 0; i < 10; ++i) list->AddItem(u"r");
  list->Selection = 9;
  list->ClampSelection();
  // With ten rows and four visible the last possible top row is 10 - 4 = 6, and that is also where
  // the scroll bar ends.
  EXPECT_EQ(list->TopRow, 6);
  EXPECT_EQ(list->ScrollBar->Max, 6);
  list->HandleEvent(Ev(evKeyDown, VK_HOME));
  list->HandleEvent(Ev(evKeyDown, VK_NEXT));
  EXPECT_EQ(list->Selection, 3);
}

// The coloured list boxes of the multiplayer screens: the row data, the ping colours and the
// server markers.
TEST_F(SkinTest, ColouredRowsKeepTheirKeysAndTheServerRowsTheirMarkers) {
  auto* form = Form();
  auto* list = TDXControl::Create<mp::TDXImageColourListBox>(form, 0, 0, 0, 0, u"ircchat listbox:window|1");
  list->Strings.Height = 4 * list->RowHeight;
  list->ApplyLook();
  list->ClampSelection();
  EXPECT_EQ(list->Selection, -1);
  EXPECT_EQ(list->TopRow, 0);
  EXPECT_EQ(list->ScrollBar->Max, 0);
  EXPECT_EQ(list->AddRow(u"Lobby Channel", 0, 0), 0);
  // The last argument is the row's key. A row added without one uses its text as the key, as the
  // lobby row above does.
  EXPECT_EQ(list->AddRow(u"Bob", 0x555555, -1, u"_ZKP_Bob"), 1);
  list->AddItem(u"plain");  // a row without data
  EXPECT_EQ(list->GetKey(0), u"Lobby Channel");
  EXPECT_EQ(list->GetKey(1), u"_ZKP_Bob");
  EXPECT_EQ(list->GetKey(2), u"plain");
  EXPECT_EQ(list->GetState(1), -1);
  // The row came from AddItem and has no data to hold a state, so the call is ignored and the
  // state reads as 0.
  list->SetState(2, 5);
  EXPECT_EQ(list->GetState(2), 0);
  list->SetColour(1, 0xFF0000);
  list->Paint();
  EXPECT_EQ(list->RowTexts[1]->TextColour, 0xFF0000u);
  list->ClearRows();
  EXPECT_EQ(list->Items.size(), 0u);
  // Asking for a row that is gone gives 0 instead of reaching past the data.
  EXPECT_EQ(list->GetState(1), 0);

  // The limits belong to the lower colour: 200 still has the first and 400 the second.
  for (const auto& [ping, colour] : std::vector<std::pair<int, uint32_t>>{
           {0, 0x66A314}, {200, 0x66A314}, {201, 0xF5AB12}, {400, 0xF5AB12}, {401, 0xCC0000}})
    EXPECT_EQ(mp::PingColour(ping), colour) << ping;

  auto* servers = TDXControl::Create<mp::TDXImageColourServerListBox>(form, 0, 0, 0, 0, u"MSServers listbox:window|1");
  servers->Strings.Height = 3 * servers->RowHeight;
  servers->ApplyLook();
  // There is one set of markers for each visible row, not for each server, so scrolling reuses
  // them. The third row has no server and has to keep its markers hidden.
  ASSERT_EQ(servers->Markers.size(), 3u);
  mp::TGameServerInfo locked, open;
  locked.hasPassword = true;
  open.dedicated = true;
  servers->AddServerRow(u"TCP/IP   Locked  1/12", 0, &locked, 300);
  servers->AddServerRow(u"TCP/IP   Open  1/12", 0, &open, 50);
  servers->Paint();
  for (const auto& m : servers->Markers) EXPECT_FALSE(m.lock->Visible || m.dedicated->Visible || m.ping->Visible);
  servers->ShowServerIcons = true;
  servers->Paint();
  EXPECT_TRUE(servers->Markers[0].lock->Visible);
  EXPECT_FALSE(servers->Markers[0].dedicated->Visible);
  EXPECT_EQ(servers->Markers[0].ping->Colour, 0xF5AB12u);
  EXPECT_FALSE(servers->Markers[1].lock->Visible);
  EXPECT_TRUE(servers->Markers[1].dedicated->Visible);
  EXPECT_FALSE(servers->Markers[2].ping->Visible);
  // Clearing hides the markers at once; no Paint follows before the check.
  servers->ClearRows();
  EXPECT_FALSE(servers->Markers[0].lock->Visible);
}

// ---- edits --------------------------------------------------------------------------------

TEST_F(SkinTest, AnEditKeepsItsLimitsForTypingAndPasting) {
  auto* form = Form();
  auto* edit = TDXControl::Create<TDXImageEdit>(form, 0, 0, 0, 0, u"E:edit|1");
  ASSERT_NE(edit->CaptionText, nullptr);
  edit->SetFocus();
  auto type = [&](const std::u16string& s) {
    for (char16_t c : s) edit->HandleEvent(Ev(evChar, c));
  };
  edit->MaxLength = 10;
  type(u"0123456789X");
  EXPECT_EQ(edit->Text, u"0123456789");
  edit->SetText(u"");
  type(u" a  b\r\x1b`\tc\x7f");
  EXPECT_EQ(edit->Text, u"a bc");  // no leading or double blanks, no control characters
  edit->HandleEvent(Ev(evChar, 8));
  EXPECT_EQ(edit->Text, u"a b");
  // A paste is cut to the maximum and checked as typing is.
  edit->Forbidden = u"!";
  ClipboardSetText(u"abc!def  ghij\rklmnopqrstuvwxyz0123");
  // A paste replaces the text. It is first cut to ten characters, "abc!def  g", and then checked,
  // which drops the ! and the second blank; the eight characters left are not filled up from the
  // rest of the clipboard.
  edit->HandleEvent(Ev(evChar, 22, ssCtrl));
  EXPECT_EQ(edit->Text, u"abcdef g");
  // Without a maximum the width decides.
  edit->MaxLength = -1;
  edit->SetText(u"");
  type(std::u16string(200, u'w'));
  // The room for two underscores is part of the limit: the text with them still fits, and one more
  // w would not.
  EXPECT_LE(FontTextWidth(edit->CaptionText->Font, edit->Text + u"__"), edit->Width);
  EXPECT_GT(FontTextWidth(edit->CaptionText->Font, edit->Text + u"w__"), edit->Width);
  // Masked text shows stars and copies nothing.
  edit->IsMasked = true;
  edit->SetText(u"secret");
  edit->Paint();
  EXPECT_EQ(edit->CaptionText->Text, u"******");
  ClipboardSetText(u"before");
  // Character 3 with Ctrl is the copy command. The clipboard is filled beforehand, so a copy of
  // either the text or the stars would show.
  edit->HandleEvent(Ev(evChar, 3, ssCtrl));
  EXPECT_EQ(ClipboardGetText(), u"before");
}

TEST_F(SkinTest, AnEditReportsTypingOnceTheDelayHasPassed) {
  auto* form = Form();
  auto* edit = TDXControl::Create<TDXImageEdit>(form, 0, 0, 0, 0, u"E:edit|1");
  edit->SetFocus();
  std::vector<std::u16string> reported;
  edit->OnChange = [&](TDXControl*) { reported.push_back(edit->Text); };
  edit->SetText(u"x");
  // SetText reports at once, and the Tick after it finds nothing new to report.
  EXPECT_EQ(reported, std::vector<std::u16string>{u"x"});
  edit->Tick();
  EXPECT_EQ(reported.size(), 1u);
  edit->ChangeDelay = 1000;
  // The delay counts from the last report, which is put at the present moment to give the loop a
  // known start. After ten rounds exactly 1000 ms have gone, which is not yet enough; the eleventh
  // reports with 11 letters, and the four rounds left are too short for another.
  edit->LastReport = TickCountMs();
  for (int i = 0; i < 15; ++i) {
    edit->HandleEvent(Ev(evChar, 'a'));
    clock.Advance(100);
    edit->Tick();
  }
  // 1.5 seconds of typing: one report, 1.1 seconds in, with the text of that moment.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], u"x" + std::u16string(11, u'a'));
}

// ---- tool tips ----------------------------------------------------------------------------

TEST_F(SkinTest, AToolTipWaits700MsAndFitsItsText) {
  auto* form = Form(300, 200);
  auto* ctl = TDXControl::Create<TDXControl>(form, 100, 50, 40, 20, u"c");
  // A tip lives as long as its control is under the pointer, so the hover is set by hand before
  // the tip is made.
  HoverControl = ctl;
  TDXHint* hint = ShowHint(ctl, u"Word");
  ASSERT_EQ(CurrentHint, hint);
  // Two pixels of margin on each side make the 4.
  EXPECT_EQ(hint->Width, FontTextWidth(DefaultFont(), u"Word") + 4);
  EXPECT_EQ(hint->Height, FontHeight(DefaultFont()) + 4);
  EXPECT_EQ(hint->Top, 50 - hint->Height);  // above the control
  clock.Advance(700);
  // The wait has to be exceeded: at exactly 700 ms the tip is still hidden.
  EXPECT_FALSE(hint->Showing());
  clock.Advance(1);
  EXPECT_TRUE(hint->Showing());
  // A long text wraps at a third of the screen; at the top edge the tip goes below.
  auto* top = TDXControl::Create<TDXControl>(form, 250, 0, 40, 20, u"top");
  // Two long words with one blank between them, so the only place to wrap is known. The control at
  // the top edge leaves no room above, which puts the tip below its height of 20.
  TDXHint* wide = ShowHintAt(top, std::u16string(60, u'x') + u" " + std::u16string(60, u'y'));
  EXPECT_LE(wide->Width, ScreenWidth() / 3 + 4);
  EXPECT_GT(wide->Height, FontHeight(DefaultFont()) + 4);
  EXPECT_EQ(wide->Top, 20);
  EXPECT_EQ(wide->Left + wide->Width, 290);  // ends at the control's right edge
  // A line feed (a button's hint over its cost) breaks the line as a carriage return does.
  for (const char16_t* text : {u"Word\nWord", u"Word\rWord"}) {
    // The text comes back with a carriage return for either character, so the measuring and the
    // drawing have one kind of line break to deal with.
    TDXHint* two = ShowHintAt(ctl, text);
    EXPECT_EQ(two->Height, 2 * FontHeight(DefaultFont()) + 4);
    EXPECT_EQ(two->Text, u"Word\rWord");
  }
  // The mouse leaves: the tip hides and is freed at the end of the round.
  HoverControl = nullptr;
  UpdateForms();
  EXPECT_EQ(CurrentHint, nullptr);
}

TEST_F(SkinTest, TwoToolTipsHideEachWithItsOwnControl) {
  auto* form = Form(300, 200);
  auto* a = TDXControl::Create<TDXControl>(form, 10, 100, 40, 20, u"a");
  auto* b = TDXControl::Create<TDXControl>(form, 100, 100, 40, 20, u"b");
  HoverControl = a;
  TDXHint* first = ShowHint(a, u"one");
  HoverControl = b;
  TDXHint* second = ShowHint(b, u"two");
  EXPECT_EQ(CurrentHint, second);
  TDXHint* now = ShowHintAt(b, u"at once");
  EXPECT_TRUE(now->Showing());  // no delay
  UpdateForms();                 // the pointer is on b: the tip of a goes
  int tips = 0;
  // The two tips that remain both belong to b: the one still waiting and the one shown at once.
  // The second did not replace the first; the tip of a was freed because its control is no longer
  // hovered.
  for (TDXControl* c : form->Children) {
    EXPECT_NE(c, static_cast<TDXControl*>(first));
    tips += c->Name.rfind(u"FloatingHint of ", 0) == 0;
  }
  EXPECT_EQ(tips, 2);
  HideHint();
  EXPECT_EQ(CurrentHint, nullptr);
}

TEST_F(SkinTest, AComboBoxNearTheBottomOpensUpward) {
  auto* form = Form(320, 240);
  auto* combo = TDXControl::Create<TDXImageComboBox>(form, 0, 0, 0, 0, u"Cb combobox:combobox|1");
  combo->Left = 10;
  combo->Top = 20;
  combo->ApplyLook();
  EXPECT_FALSE(combo->List->OpensUpward);
  EXPECT_EQ(combo->List->Top, 20 + combo->Height);
  // On a screen 240 high a box at 220 has no room below it for a list frame of 64 pixels, so the
  // list goes above, with its lower edge on the top of the box.
  combo->Top = 220;
  combo->ApplyLook();
  EXPECT_TRUE(combo->List->OpensUpward);
  EXPECT_EQ(combo->List->Top, 220 - combo->List->Height);
  // Making the box without a template succeeds; the error comes when a text has to be put into the
  // caption that was never made.
  auto* unbound = TDXControl::Create<TDXImageComboBox>(form, 0, 0, 0, 0, u"Nowhere:combobox|2");
  // The look's templates lack the box's element: the message names the file and the element.
  try {
    unbound->SetText(u"x");
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_EQ(std::string(e.what()), "ComboBox Without Caption!!! (" + DialogTemplatesFile() +
                                         " has no element \"combobox\" in the template \"Nowhere\")");
    EXPECT_TRUE(IsDataError(e));
  }
}

TEST_F(SkinTest, PlainControlsKeepTheirRules) {
  // A ping-pong panel of four frames turns at both ends; one played once stops on its last frame.
  auto* form = TDXControl::Create<TCommandForm>(Desktop, 0, 0, 300, 200, u"P");
  form->Show();
  auto* anim = TDXControl::Create<TDXAnimPanel>(form, 0, 0, 0, 0, u"anim");
  anim->FrameCount = 4;
  anim->PingPong = true;
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    anim->Step();
    frames.push_back(anim->CurrentFrame);
  }
  // The end frames 3 and 0 are shown once at each turn, not twice.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2}));
  anim->PingPong = false;
  anim->PlayOnce = true;
  anim->FramesPerSecond = 10;
  anim->Rewind();
  // Six steps are more than the four frames need. The extra ones stay on frame 3, and the rate is
  // set to 0 to stop the panel.
  for (int i = 0; i < 6; ++i) anim->Step();
  EXPECT_EQ(anim->CurrentFrame, 3);
  EXPECT_EQ(anim->FramesPerSecond, 0);

  // The plain edit appends printable characters only.
  auto* edit = TDXControl::Create<TDXEdit>(form, 0, 0, 100, 20, u"edit");
  // The literal is split before the c because c is a hexadecimal digit and would otherwise be read
  // as part of the \x1b escape.
  for (char16_t c : std::u16string(u"\ba\tb`\r\x1b" u"c")) edit->HandleEvent(Ev(evChar, c));
  EXPECT_EQ(edit->Text, u"abc");

  // A plain button pressed and released outside sends nothing; Ctrl with its letter neither.
  auto* button = TDXControl::Create<TDXGenericButton>(form, 10, 50, 80, 20, u"button");
  // The plain button sends its CaptionId as the command, which is the 485 expected below.
  button->CaptionId = 485;
  button->Text = u"O|K";
  button->Accelerator = UpperHotkey(button->Text);
  Send(WM_LBUTTONDOWN, 1, P(20, 55));
  Send(WM_LBUTTONUP, 0, P(200, 150));
  EXPECT_TRUE(form->commands.empty());
  Send(WM_LBUTTONDOWN, 1, P(20, 55));
  Send(WM_LBUTTONUP, 0, P(20, 55));
  EXPECT_EQ(form->commands, std::vector<int32_t>{485});
  EXPECT_FALSE(button->HandleEvent(Ev(evKeyDown, 'K', ssCtrl)));
  EXPECT_TRUE(button->HandleEvent(Ev(evKeyDown, 'K')));
  EXPECT_EQ(form->commands.size(), 2u);
}

// The busy and third pictures show at once, as the window system's cursor, while no frame is
// presented; the next frames carry the game's cursor again.
TEST_F(SkinTest, TheCursorTurnsBusyWhileNoFrameIsDrawnAndBackAfterwards) {
  const TDisplayHooks saved = DisplayHooks;
  InstallMouseCursor();
  // The display's clock counts nanoseconds and is driven by the test's milliseconds, so the time
  // since the last frame grows by Advance alone.
  DisplayClock.counter = [this] { return int64_t(clock.NowMs()) * 1000000; };
  IdleFrame();  // hands the cursor pictures to the display
  EXPECT_EQ(Headless().CursorPicture(1).size(), 4u);  // the 2 x 2 busy picture
  EXPECT_EQ(Headless().CursorPicture(2).size(), 4u);
  const size_t frames = Headless().FrameHashes().size();
  CursorWatchdogStep();
  // No time has passed since the frame just drawn, so the game's own cursor stays chosen.
  EXPECT_EQ(ChosenCursorPicture(), 0);
  clock.Advance(600);
  CursorWatchdogStep();
  EXPECT_EQ(ChosenCursorPicture(), 1);
  CursorWatchdogStep();  // still busy: nothing new to show
  clock.Advance(60000);
  CursorWatchdogStep();
  EXPECT_EQ(ChosenCursorPicture(), 2);
  // One entry for each change of picture: the step that found it still busy added none. The -1
  // that follows the next frame hands the cursor back to the game.
  EXPECT_EQ(Headless().CursorShows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Headless().FrameHashes().size(), frames) << "shown without a frame";
  IdleFrame();
  CursorWatchdogStep();
  EXPECT_EQ(ChosenCursorPicture(), 0);
  EXPECT_EQ(Headless().CursorShows(), (std::vector<int>{1, 2, -1}));
  // A hidden cursor shows no busy picture either.
  HideMouseCursor();
  clock.Advance(600);
  CursorWatchdogStep();
  EXPECT_EQ(Headless().CursorShows().size(), 3u);
  ShowMouseCursor();
  // The counter refers to this fixture, and DisplayClock outlives it, so it has to be taken out
  // before the test ends.
  DisplayClock.counter = nullptr;
  DisplayHooks = saved;
}

TEST_F(SkinTest, AHeldArrowStepsEvery50MsWithAStillMouse) {
  auto* form = Form();
  auto* bar = TDXControl::Create<TDXImageScrollBar>(form, 0, 0, 0, 0, u"T:sb|1");
  bar->Max = 100;
  const intptr_t arrow = P(5, bar->Height - 5);
  int turn = 0;
  bool released = false;
  // The hook runs before each turn of the loop and moves the clock by 10 ms. ModalResult is looked
  // at before the release is posted, so the loop gets one more turn to deal with the release
  // before it ends.
  ToolkitHooks.beforeTurn = [&] {
    if (++turn == 1) DisplayDevice()->PostMessage({WM_LBUTTONDOWN, 1, arrow});
    clock.Advance(10);
    if (released) form->ModalResult = 1;
    if (!released && clock.NowMs() >= 1260) {
      DisplayDevice()->PostMessage({WM_LBUTTONUP, 0, arrow});
      released = true;
    }
  };
  RunMessageLoop(form);
  // Held from 1010 to 1260: one step at the press and one at each full 50 ms before the release.
  EXPECT_EQ(bar->Position, 1 + 4);
  EXPECT_EQ(MouseRepeatInterval(), 0);
}

TEST_F(SkinTest, AFreedFormTakesItsChildrenAndLeavesNothingPointingAtThem) {
  auto* form = Form();
  auto* child = TDXControl::Create<TDXControl>(form, 10, 10, 50, 50, u"child");
  auto* grandchild = TDXControl::Create<TDXImageEdit>(child, 0, 0, 0, 0, u"E:edit|1");
  // Focus, hover and tip are set on controls below the form, so that freeing the form has to clear
  // each of these global pointers for its descendants too.
  grandchild->SetFocus();
  HoverControl = child;
  ShowHintAt(child, u"tip");
  form->Free();
  EXPECT_EQ(FocusControl, nullptr);
  EXPECT_EQ(HoverControl, nullptr);
  EXPECT_EQ(CurrentHint, nullptr);
  EXPECT_EQ(ActiveForm, nullptr);
  // A control deleted on its own leaves its children without a parent rather than a dangling one.
  auto* other = Form();
  auto* orphan = TDXControl::Create<TDXControl>(other, 0, 0, 5, 5, u"orphan");
  delete other;
  EXPECT_EQ(orphan->Parent, nullptr);
  // With its parent gone no other control owns the orphan, so it is freed by hand. The frame drawn
  // next shows that the desktop holds on to neither of the two.
  orphan->Free();
  Desktop->Draw();
}

// Writes its tag to a log shared between controls instead of drawing, so that the log gives the
// order of painting.
class TPaintLog : public TDXControl {
 public:
  void Paint() override { log->push_back(tag); }
  std::vector<char>* log = nullptr;
  char tag = '?';
};

// With two pages a repainted control repaints twice; what lies deeper in the tree repaints with it
// and not a frame later, so that a sibling drawn above it is never painted over.
TEST_F(SkinTest, DeeperControlsRepaintWithTheirParentNotAfter) {
  // Without a window the display works with two pages, which is the case where a control has to be
  // painted once for each.
  DisplayState.windowed = false;
  auto* form = Form();
  std::vector<char> log;
  auto* frame = TDXControl::Create<TDXControl>(form, 0, 0, 100, 100, u"frame");
  auto* deep = TDXControl::Create<TPaintLog>(frame, 0, 0, 100, 100, u"deep");
  auto* top = TDXControl::Create<TPaintLog>(form, 10, 10, 50, 20, u"top");
  deep->log = top->log = &log;
  deep->tag = 'd';
  top->tag = 't';
  for (int frameNo = 0; frameNo < 6; ++frameNo) {
    Desktop->Draw();
    // The bar closes a frame. The finding of "d|" would mean a frame that painted the deep control
    // last and left it over its sibling, while "||" at the end means a last frame that painted
    // nothing.
    log.push_back('|');
  }
  // Every frame that paints the deep control paints the one above it afterwards.
  const std::string s(log.begin(), log.end());
  EXPECT_EQ(s.find("d|"), std::string::npos) << s;
  EXPECT_NE(s.find("dt|"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 2), "||") << s;  // and the painting ends
}

// ---- cursor and events --------------------------------------------------------------------

TEST_F(SkinTest, CursorPicturesFollowTheTimeSinceTheLastFrame) {
  // Both limits have to be exceeded: 500 ms still gives the game's cursor and 60000 ms the busy
  // one.
  struct Case {
    uint32_t ms;
    int picture;
  } cases[] = {{0, 0}, {500, 0}, {501, 1}, {60000, 1}, {60001, 2}};
  for (const auto& c : cases) EXPECT_EQ(CursorPictureFor(c.ms), c.picture) << c.ms;
}

TEST_F(SkinTest, MousePositionsLeftOfTheWindowAreNegative) {
  auto* form = Form(300, 200);
  auto* rec = TDXControl::Create<TDXControl>(form, 0, 0, 50, 50, u"r");
  std::vector<int> xs;
  rec->OnMouse = [&](TDXControl*, TDXEvent& e) { xs.push_back(e.X); };
  Send(WM_MOUSEMOVE, 0, P(10, 10));
  // The packed coordinate has to be read as signed, or -5 would arrive as a large positive number.
  // The control hears of this move although it lies outside, because the pointer was on it before.
  Send(WM_MOUSEMOVE, 0, P(-5, 10));
  EXPECT_EQ(xs, (std::vector<int>{10, -5}));
  EXPECT_EQ(DesktopMousePosX, -5);
}

TEST_F(SkinTest, AFreedComboLeavesNoDropDownBehind) {
  auto* form = Form();
  auto* combo = TDXControl::Create<TDXComboBox>(form, 0, 0, 80, 20, u"cb");
  // The count includes the drop-down form, which hangs on the desktop and not on the combo's form.
  // Freeing the combo has to take it along, hence one child less.
  const size_t forms = Desktop->Children.size();
  combo->Free();
  EXPECT_EQ(Desktop->Children.size(), forms - 1);
  form->Free();
  for (TDXControl* c : Desktop->Children) EXPECT_NE(c->Name, u"DropForm of cb");
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A file that cannot be read gives an empty text, which then fails in the checks below and not
// here.
std::string ReadText(const std::string& path) {
  auto bytes = ReadDiskFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The sample interface data is whole: every picture set an element of a template asks for (with
// the state variants its control makes) exists, every picture of a set has its size and its file,
// and every text style the templates and the controls name is a colour of UIColors.txt.
TEST(SampleInterfaceData, EveryTemplateFindsItsPicturesAndStyles) {
  // The texts come from the source tree and the pictures from the build folder. Without built
  // pictures the test is skipped, since it could say nothing about them.
  const std::string src = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/";
  const std::string gen = std::string(ZK_BINARY_DIR) + "/generated/Data1/Interface/";
  if (!std::filesystem::exists(gen + "Amer/edit/sizes.txt")) GTEST_SKIP() << "the sample pictures are not built";
  ReadUIColors(ReadText(src + "UIColors.txt"), "UIColors.txt");
  ReadUIParameters(ReadText(src + "ui.txt"), "ui.txt");
  for (const char* style : {"Button text", "Button text hi-light", "Button text hi-light disable", "Button text disable",
                            "CheckBox border", "CheckBox checked", "CheckBox text", "Label text", "Label text hi-light",
                            "Label text outline", "Listbox text", "Listbox back", "Listbox lista active",
                            "Listbox lista inactive", "Edit text", "Edit border active", "Edit border inactive",
                            "Combobox text", "Combobox pozadi active", "Combobox pozadi inactive", "Scrollbar pozadi",
                            "Scrollbar ramecek", "ToolTip text", "GameScreen Hint Label text hi-light"})
    EXPECT_NE(FindUIColor(style), nullptr) << style;
  // The readers fill global tables, so each nation is read and checked completely before the next
  // one is read.
  for (const std::string nation : {"Amer", "Rus"}) {
    ReadSizesTxt(ReadText(gen + nation + "/edit/sizes.txt"));
    ReadDialogTemplates(ReadText(src + "UIDlg" + nation + ".txt"));
    ReadUIComponents(ReadText(src + "UIComp" + nation + ".txt"), "UIComp" + nation + ".txt");
    const std::string templates = ReadText(src + "UIDlg" + nation + ".txt");
    int elements = 0;
    // FindTemplate needs a name, so the names are cut out of the text itself. "[TEMPLATE " has 10
    // characters: the name starts at at + 10 and runs to the closing bracket.
    for (size_t at = templates.find("[TEMPLATE "); at != std::string::npos; at = templates.find("[TEMPLATE ", at + 1)) {
      const size_t end = templates.find(']', at);
      const std::string name = templates.substr(at + 10, end - at - 10);
      const auto* list = FindTemplate(name);
      ASSERT_NE(list, nullptr) << name;
      for (const OElement& e : *list) {
        ++elements;
        if (!e.FontStyle.empty()) {
          EXPECT_NE(FindUIColor(e.FontStyle), nullptr) << name << "/" << e.ElementName;
        }
        if (e.Kind == "Area" || e.Kind == "Text") continue;
        // The endings start with a blank because they are appended to the set's name as they
        // stand: btn becomes "btn click". A scroll bar has no set under its bare name, so its list
        // has no empty ending.
        std::vector<std::string> variants = {""};
        if (e.Kind == "Button" || e.Kind == "ButtonFlow") variants = {"", " click", " over", " disable"};
        if (e.Kind == "Checkbox") variants = {"", " on", " disable", " disable on"};
        if (e.Kind == "Scrollbar") variants = {" ub", " ub click", " db", " db click", " slider", " sliderback"};
        if (e.Kind == "Combobox") variants = {"", " db", " db click"};
        for (const auto& v : variants) {
          const std::string set = e.PictureSet + v;
          ASSERT_TRUE(PictureSetExists(set)) << nation << " " << name << "/" << e.ElementName << ": " << set;
          for (int i = 0; i < ComponentCount(set); ++i) {
            // Width and height start at 0, so a part for which no size is found fails the check on
            // w * h.
            int x, y, w = 0, h = 0;
            std::string part, picture;
            GetComponentPart(set, i, x, y, w, h, part, picture);
            EXPECT_GT(w * h, 0) << set << ": " << picture;
            EXPECT_TRUE(std::filesystem::exists(gen + nation + "/edit/" + picture + ".tga")) << picture;
          }
        }
      }
    }
    // Guards against a scan that finds next to nothing and would pass without having checked the
    // data.
    EXPECT_GT(elements, 300);
  }
  DoneUIDefinitions();
}

// A missing archive asks before it is fetched: OK goes on looking, Cancel ends the program with
// code 1 at once.
TEST(LongOperationTest, OkGoesOnAndCancelEndsTheProgramWithCodeOne) {
  SetHeadlessAnswer(DialogAnswer::Ok);
  ConfirmLongOperation("voices");
  ClearHeadlessAnswer();
  // The block runs in a child process, because the cancelled question ends the program. The answer
  // set there does not reach this process, and the message printed on the way out has to contain
  // "Information".
  EXPECT_EXIT(
      {
        SetHeadlessAnswer(DialogAnswer::Cancel);
        ConfirmLongOperation("voices");
      },
      testing::ExitedWithCode(1), "Information");
}

}  // namespace
}  // namespace zk::test
