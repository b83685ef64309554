// The developers' tools: the colour dialog with its HSV conversions, the look-switch dialog, the
// rebuild of the picture sizes and the definitions' writes that never lose the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UColorDlg.h"
#include "engine/ui/UDevDialogs.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/fs/FileSystem.h"
#include "tests/ui/ToolkitScreenTest.h"

namespace zk::test {
namespace {

std::string ReadToolFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteToolFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ColourConversions, HsvAndRgbExamples) {
  const struct {
    int h, s, v;
    uint8_t r, g, b;
  } toRgb[] = {{0, 100, 100, 255, 0, 0},     {60, 100, 100, 255, 255, 0}, {120, 100, 100, 0, 255, 0},
               {240, 50, 100, 128, 128, 255}, {77, 0, 40, 102, 102, 102}, {300, 0, 100, 255, 255, 255}};
  for (const auto& c : toRgb) {
    uint8_t r, g, b;
    HSVToRGB(c.h, c.s, c.v, r, g, b);
    EXPECT_EQ(r, c.r) << c.h << " " << c.s << " " << c.v;
    EXPECT_EQ(g, c.g) << c.h << " " << c.s << " " << c.v;
    EXPECT_EQ(b, c.b) << c.h << " " << c.s << " " << c.v;
  }
  const struct {
    uint8_t r, g, b;
    int h, s, v;
  } toHsv[] = {{255, 0, 0, 0, 100, 100}, {0, 0, 255, 240, 100, 100}, {128, 128, 128, 0, 0, 50}, {255, 255, 0, 60, 100, 100}};
  for (const auto& c : toHsv) {
    int h, s, v;
    RGBToHSV(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    EXPECT_EQ(s, c.s) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    EXPECT_EQ(v, c.v) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
  const int looks[][2] = {{0, 0}, {1, 1}, {4, 1}, {7, 1}, {2, 2}, {8, 2}, {3, 3}, {9, 3}, {10, 0}};
  for (const auto& l : looks) EXPECT_EQ(CurrentLookColumn(l[0]), l[1]) << l[0];
}

// The colours of the test: cell entries n have 0x0000n0 in every column; two named colours.
std::string ToolColourFile() {
  std::string s;
  for (int i = 0; i < 256; ++i) {
    const int v = i * 16;
    s += std::to_string(v) + " " + std::to_string(v + 1) + " " + std::to_string(v + 2) + " " + std::to_string(v + 3) +
         "\r\n";
  }
  for (const char* style : {"Button text", "Dialog back", "Label text", "Label text hi-light", "Label text outline",
                            "CheckBox border", "CheckBox checked", "CheckBox text", "Button text hi-light",
                            "Button text disable", "Button text hi-light disable", "Combobox text",
                            "Combobox pozadi active", "Combobox pozadi inactive", "Listbox text", "Listbox back",
                            "Listbox lista active", "Listbox lista inactive", "Scrollbar pozadi", "Scrollbar ramecek"})
    s += std::string(style) + "\r\n1 2 3 4\r\n\"fa\"\r\n\"fr\"\r\n\"fb\"\r\n\"fz\"\r\n\r\n";
  return s;
}

class DevToolsTest : public ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    fs::SetGameFolder(dir + "/");
    WriteToolFile(dir + "/interface/UIColors.txt", ToolColourFile());
    FontsList.clear();
    for (const char* f : {"fa", "fr", "fnew"}) FontsList.push_back({f, nullptr});
    // The game's files are found without regard to case, as in the archives (the folder on disk
    // is "interface").
    GraphicsHooks.loadFile = [this](const std::string& name) -> std::optional<TFileBytes> {
      std::vector<uint8_t> bytes;
      if (!fs::ReadWholeFile(dir + "/" + DiskPath(name), bytes)) return std::nullopt;
      return TFileBytes(bytes.begin(), bytes.end());
    };
    LoadUIColors();
    CreateDesktop();
    InterfaceLook = 2;  // the Rus column
    ColorDialogState = {};
  }
  void TearDown() override {
    InterfaceLook = 1;
    ToolkitScreenTest::TearDown();
  }
  TColorDlg* Dialog() {
    auto* d = TDXControl::Create<TColorDlg>(Desktop, 100, 100, 600, 270, u"ColorDialog");
    d->Show();
    return d;
  }
  static TDXEvent Ev(uint8_t kind, int32_t key = 0, int x = 0, int y = 0) {
    TDXEvent e;
    e.Kind = kind;
    e.Key = key;
    e.X = x, e.Y = y;
    e.IsMouse = kind != evKeyDown;
    return e;
  }
  void Choose(TColorDlg* d, const char16_t* name) {
    auto& items = d->ColourCombo->List->Items;
    d->ColourCombo->List->ItemIndex = int32_t(std::find(items.begin(), items.end(), name) - items.begin());
    d->ColourCombo->Text = name;
    d->ColourCombo->ItemIndex = d->ColourCombo->List->ItemIndex;
    d->OnColourChosen();
  }
};

TEST_F(DevToolsTest, ThePlaneAndTheBarKeepTheColourInItsRange) {
  TColorDlg* d = Dialog();
  auto& st = ColorDialogState;
  EXPECT_EQ(st.value, 100);
  EXPECT_EQ(d->Bars[28]->Left, 420 + 22 * 3);
  EXPECT_EQ(d->Bars[28]->Top, 20 + 23 * 3);
  st.hue = 2, st.saturation = 1, st.value = 0;  // the cross and the bar's marker reach past the edges
  PumpIdleFrames();
  EXPECT_FALSE(Headless().FrameHashes().empty());
  st.value = 100;
  st.hue = 359, st.saturation = 0;
  d->Plane->HandleEvent(Ev(evKeyDown, 38));  // Up
  d->Plane->HandleEvent(Ev(evKeyDown, 39));  // Right
  EXPECT_EQ(st.saturation, 0);
  EXPECT_EQ(st.hue, 359);
  d->Plane->HandleEvent(Ev(evLeftDown, 0, 300, 199));
  EXPECT_EQ(st.hue, 300);
  EXPECT_EQ(st.saturation, 99);
  d->Plane->HandleEvent(Ev(evLeftDown, 0, -4, 260));
  EXPECT_EQ(st.hue, 0);
  EXPECT_EQ(st.saturation, 100);
  TDXControl* bar = d->Bars[0];
  bar->HandleEvent(Ev(evLeftDown, 0, 5, 120));
  EXPECT_EQ(st.value, 60);
  EXPECT_EQ(HoverControl, bar);
  TDXEvent drag = Ev(evMouseMove, 0, 5, 500);
  drag.Shift = ssLeft;
  bar->HandleEvent(drag);
  EXPECT_EQ(st.value, 100);
  bar->HandleEvent(Ev(evLeftUp));
  EXPECT_EQ(HoverControl, nullptr);
  bar->HandleEvent(Ev(evKeyDown, 34));  // Page Down at the top stays
  EXPECT_EQ(st.value, 100);
  bar->HandleEvent(Ev(evKeyDown, 33));
  EXPECT_EQ(st.value, 99);
}

TEST_F(DevToolsTest, ATextStyleOffersItsFontAndOtherColoursDoNot) {
  TColorDlg* d = Dialog();
  Choose(d, u"Button text");
  EXPECT_TRUE(d->FontCombo->Visible);
  EXPECT_TRUE(d->FontCombo->Enabled);
  EXPECT_EQ(d->FontCombo->Text, u"fr");  // the Rus column's font
  EXPECT_EQ(d->FontCombo->List->ItemIndex, 1);
  // The current colour is the style's colour of the column (2 = 0x000002).
  uint8_t r, g, b;
  HSVToRGB(ColorDialogState.hue, ColorDialogState.saturation, ColorDialogState.value, r, g, b);
  EXPECT_EQ(MakeRGB(r, g, b), 3u);  // 2 is value 1 %, which is 3 again
  d->FontCombo->SetText(u"fnew");
  d->OnFontChosen();
  EXPECT_EQ(FindUIColor("Button text")->Fonts[2], "fnew");
  EXPECT_EQ(FindUIColor("Button text")->Fonts[1], "fa");
  Choose(d, u"Dialog back");
  EXPECT_FALSE(d->FontCombo->Visible);
  EXPECT_FALSE(d->FontCombo->Enabled);
  EXPECT_EQ(d->FontCombo->ItemIndex, -1);
  EXPECT_EQ(d->FontCombo->Text, u"");
}

TEST_F(DevToolsTest, UndoDropsThePreviewAndSaveWritesTheCellsOfTheColumn) {
  TColorDlg* d = Dialog();
  const std::string file = dir + "/interface/UIColors.txt";
  Choose(d, u"Dialog back");
  d->PreviewBox->SetChecked(true);
  ColorDialogState.value = 100;
  d->Plane->HandleEvent(Ev(evLeftDown, 0, 120, 200));  // pure green
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[2], 0x00FF00);
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[1], 1);
  d->Command(488);
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[2], 2);  // the file's Rus value again
  EXPECT_EQ(d->ModalResult, 0);
  // Without the preview, only a right click on a cell applies its colour.
  d->PreviewBox->SetChecked(false);
  d->Plane->HandleEvent(Ev(evLeftDown, 0, 240, 200));
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[2], 2);
  // The swatch stores the colour in the selected cell; save writes all cells into the Rus column.
  auto* cell = static_cast<TColorCell*>(d->Bars[5]);
  cell->HandleEvent(Ev(evLeftDown));
  EXPECT_EQ(ColorDialogState.selectedCell, 5);
  d->Swatch->HandleEvent(Ev(evRightDown));
  EXPECT_EQ(cell->Hue, 240);
  const std::string before = ReadToolFile(file);
  d->Command(960);
  EXPECT_EQ(d->ModalResult, 960);
  EXPECT_EQ(NumberedUIColor(4, 2), 0x0000FF);
  EXPECT_EQ(NumberedUIColor(4, 1), 4 * 16);  // the Amer column is untouched
  const std::string after = ReadToolFile(file);
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("64 255 66 67\r\n"), std::string::npos);  // entry 4: Amer, Rus, Arab, Alien
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  // A right click on a cell makes its colour the current one and applies it at once.
  auto* first = static_cast<TColorCell*>(d->Bars[1]);
  first->Hue = 0, first->Saturation = 100, first->Value = 100;
  first->HandleEvent(Ev(evRightDown));
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[2], 0xFF0000);
  EXPECT_EQ(ColorDialogState.selectedCell, 1);
}

TEST_F(DevToolsTest, AFailedWriteLeavesTheOldFile) {
  const std::string file = dir + "/interface/UIColors.txt";
  LoadUIColors();
  const std::string before = ReadToolFile(file);
  std::filesystem::create_directories(file + ".new");  // the new file cannot be made beside it
  SetUIColor("Dialog back", 1, 0x123456);
  EXPECT_ANY_THROW(SaveUIColors());
  EXPECT_EQ(ReadToolFile(file), before);
  std::filesystem::remove(file + ".new");
  SaveUIColors();
  LoadUIColors();
  EXPECT_EQ(FindUIColor("Dialog back")->Colours[1], 0x123456);
}

TEST_F(DevToolsTest, TheLookDialogChecksOneLookAndReadsItsDefinitions) {
  for (const char* n : {"Amer", "Rus", "Alien"}) {
    WriteToolFile(dir + "/interface/" + n + "/edit/sizes.txt", std::string("File=") + n + "\r\nWidth=7\r\nHeight=9\r\n\r\n");
    WriteToolFile(dir + "/interface/UIDlg" + n + ".txt", std::string("[TEMPLATE ") + n + "]\n[end TEMPLATE]\n");
    WriteToolFile(dir + "/interface/UIComp" + n + ".txt", "");
  }
  auto* d = TDXControl::Create<TSDlg>(Desktop, 300, 250, 200, 170, u"Dialog");
  d->Show();
  EXPECT_TRUE(d->Looks[0]->Checked);
  d->Looks[2]->SetChecked(true);  // "Rusove"
  EXPECT_FALSE(d->Looks[0]->Checked);
  EXPECT_FALSE(d->Looks[1]->Checked);
  EXPECT_FALSE(d->Looks[3]->Checked);
  InterfaceLook = 1;
  d->HandleEvent(Ev(evKeyDown, 27));
  EXPECT_EQ(d->ModalResult, 485);
  EXPECT_EQ(InterfaceLook, 2);
  EXPECT_NE(FindTemplate("Rus"), nullptr);
  int w = 0, h = 0;
  PictureSize("Rus", w, h);
  EXPECT_EQ(w, 7);
  // With no box checked the look stays, and its definitions are read again all the same.
  d->Looks[2]->SetChecked(false);
  d->ModalResult = 0;
  InterfaceLook = 1;
  d->Command(485);
  EXPECT_EQ(InterfaceLook, 1);
  EXPECT_NE(FindTemplate("Amer"), nullptr);
  EXPECT_EQ(d->Button->Width, 180);
  // A look without its files keeps the look the game had, with its definitions, and says why.
  std::string told;
  DisplayHooks.messageBox = [&](const std::string&, const std::string& text) { told = text; };
  d->Looks[3]->SetChecked(true);  // "Arabove": no files
  d->ModalResult = 0;
  d->Command(485);
  EXPECT_EQ(d->ModalResult, 485);
  EXPECT_EQ(InterfaceLook, 1);
  EXPECT_NE(FindTemplate("Amer"), nullptr);
  EXPECT_NE(told.find("Arab"), std::string::npos) << told;
  EXPECT_EQ(d->Looks[3]->Top, 100);
}

TEST_F(DevToolsTest, TheSizesAreRebuiltFromThePicturesOrNotAtAll) {
  InterfaceLook = 1;
  const std::string edit = dir + "/interface/Amer/edit/";
  WriteToolFile(edit + "sizes.txt", "File=old\r\nWidth=1\r\nHeight=1\r\n\r\n");
  const int dims[3][2] = {{3, 5}, {12, 4}, {7, 7}};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> px(size_t(dims[i][0] * dims[i][1] * 3), 0x40);
    const auto tga = MakeTga(dims[i][0], dims[i][1], 24, px);
    WriteToolFile(edit + "p" + std::to_string(i) + ".tga", std::string(tga.begin(), tga.end()));
  }
  WriteToolFile(edit + "notes.txt", "not a picture");
  RebuildSizesTxt();
  const std::string text = ReadToolFile(edit + "sizes.txt");
  EXPECT_EQ(text,
            "File=p0\r\nWidth=3\r\nHeight=5\r\n\r\nFile=p1\r\nWidth=12\r\nHeight=4\r\n\r\n"
            "File=p2\r\nWidth=7\r\nHeight=7\r\n\r\n");
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 12u);
  // A picture that cannot be read stops the rebuild before anything is written.
  WriteToolFile(edit + "p3.tga", "broken");
  EXPECT_ANY_THROW(RebuildSizesTxt());
  EXPECT_EQ(ReadToolFile(edit + "sizes.txt"), text);
  EXPECT_FALSE(std::filesystem::exists(edit + "sizes.txt.new"));
}

}  // namespace
}  // namespace zk::test
