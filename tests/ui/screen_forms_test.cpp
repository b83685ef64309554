// The loading form (its picture, the mission texts and their layout section, the phases it shows)
// and the pause form.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/PLang.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/GameInit.h"
#include "tests/ui/ToolkitScreenTest.h"

namespace zk::test {
namespace {

// Three bytes a pixel, lowest byte first: 0x804020 goes in as 20 40 80, which is the blue, green,
// red order of a TGA.
TFileBytes FlatPicture(int w, int h, uint32_t rgb) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
  return MakeTga(w, h, 24, px);
}

// The reader expects 256 numbered colour lines before the named styles. A style takes six lines:
// its name, four colours and four fonts.
std::string LoadingColourFile() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += "0 0 0 0\n";
  for (const char* style : {"Label text", "Label text hi-light", "Label text outline", "Loading Label text",
                            "Loading Label text hi-light", "Loading Label text outline", "novej font 640 text",
                            "novej font 800 text", "novej font 1024 text", "title"})
    s += std::string(style) + "\n16777215 16777215 16777215 16777215\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n";
  return s;
}

// The fixture builds the loading and pause forms on an 800 by 600 screen, with a template section
// for 800 that has all three texts and one for 1024 that has the name alone. ScreenModes and
// CurrentScreenMode are globals, so their old values are kept in saved and savedMode and put back
// in TearDown.
class ScreenFormsTest : public ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    LoadingFormHooks = {};
    DebriefingTexts = {};
    CreateDesktop();
    ReadUIColors(LoadingColourFile(), "UIColors.txt");
    ReadDialogTemplates(
        "[TEMPLATE 800_Loading]\n[Text name]\n30 40\n200 20\n\"title\"\n\n[Text coordinate]\n30 70\n200 20\n\"title\"\n\n"
        "[Text briefing]\n30 100\n300 80\n\"title\"\n\n[end TEMPLATE]\n"
        "[TEMPLATE 1024_Loading]\n[Text name]\n60 80\n400 20\n\"title\"\n\n[end TEMPLATE]\n");
    saved[0] = ScreenModes[1], saved[1] = ScreenModes[3];
    ScreenModes[1] = {800, 600};
    ScreenModes[3] = {800, 600};
    savedMode = CurrentScreenMode;
    CurrentScreenMode = 1;
    // The picture is on disk before the forms are made, since the progress control takes its 8 by
    // 8 size from it.
    Picture("LoadingProgress.tga", 0x40A040);
    CreateLoadingForms();
  }
  void TearDown() override {
    ToolkitScreenTest::TearDown();
    LoadingStatusHook = LoadingStatusNoop;
    LoadingFormHooks = {};
    TextOverrides.items.clear();
    ScreenModes[1] = saved[0], ScreenModes[3] = saved[1];
    CurrentScreenMode = savedMode;
  }
  // The name may hold folders, as in LoadImgs/800/Ru03.tga, so the parent folders of the whole
  // path are created.
  void Picture(const std::string& name, uint32_t rgb) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/interface/" + name).parent_path());
    WriteFileBytes(dir + "/interface/" + name, FlatPicture(8, 8, rgb));
  }
  std::string Shown() const { return LoadingForm()->Background->Picture->imageFile; }
  TScreenMode saved[2];
  int savedMode = 1;
};

TEST_F(ScreenFormsTest, ThePictureIsTheMissionsOrTheContinuedDefault) {
  Picture("LoadImgs/800/Ru03.tga", 0x804020);
  Picture("LoadImgs/800/Am01_cont.tga", 0x204080);
  TLoadingForm* f = LoadingForm();
  f->PictureName = "Ru03";
  f->Show();
  // PictureName is a bare name; the form adds the folder for the width and the ending.
  EXPECT_EQ(Shown(), "LoadImgs\\800\\Ru03.tga");
  EXPECT_EQ(f->Width, 800);
  EXPECT_EQ(f->PhaseLabel->Top, 550);
  EXPECT_EQ(f->PhaseLabel->Width, 800);
  // The progress picture takes its picture's size, centred 10 pixels above the bottom, hidden.
  EXPECT_EQ(f->Progress->Width, 8);
  // With an 8 by 8 picture on 800 by 600, left is (800 - 8) / 2 = 396 and top is 600 - 10 - 8 =
  // 582.
  EXPECT_EQ(f->Progress->Left, 396);
  EXPECT_EQ(f->Progress->Top, 582);
  EXPECT_FALSE(f->Progress->Visible);
  f->Hide();
  f->PictureName = "Ru04";  // not there: the continued default
  f->Show();
  EXPECT_EQ(Shown(), "LoadImgs\\800\\Am01_cont.tga");
  f->Hide();
  std::filesystem::remove(dir + "/interface/LoadImgs/800/Am01_cont.tga");
  f->PictureName = "Ru05";  // neither: the picture stays as it was
  f->Show();
  EXPECT_EQ(Shown(), "LoadImgs\\800\\Am01_cont.tga");
}

TEST_F(ScreenFormsTest, ALargeScreenGetsTheFormAndPicturesOf1024) {
  // The form stops at 1024 by 768 and is centred on the wider screen, so its left edge lies at
  // 128.
  ScreenModes[3] = {1280, 1024};
  Picture("LoadImgs/1024/Am01_cont.tga", 0x204080);
  TLoadingForm* f = LoadingForm();
  f->Show();
  EXPECT_EQ(f->Width, 1024);
  EXPECT_EQ(f->Height, 768);
  EXPECT_EQ(f->Left, (1280 - 1024) / 2);
  EXPECT_EQ(Shown(), "LoadImgs\\1024\\Am01_cont.tga");
  // The mission labels follow the section of 1024 for every game width from 1024 up.
  f->SetMissionTexts(u"Ridge", u"N 12", u"Hold the ridge.");
  EXPECT_EQ(f->NameLabel->Left, 60);
  EXPECT_EQ(f->NameLabel->Top, 80);
  EXPECT_EQ(f->NameLabel->Width, 400);
  EXPECT_EQ(f->NameLabel->Text, u"Ridge");
  // An element the section lacks leaves its label where it was.
  EXPECT_EQ(f->CoordLabel->Left, 0);
  EXPECT_EQ(f->CoordLabel->Text, u"N 12");
}

TEST_F(ScreenFormsTest, MissionTextsGoToTheDebriefingAndAnEmptyNameClearsOnlyTheFirst) {
  // These two texts become the headings in front of the mission and the coordinates, joined with a
  // colon and a blank. The label hook gets the bare name.
  TextOverrides.items = {{417, u"Mission"}, {418, u"Position"}};
  std::u16string label = u"old";
  int labelSets = 0;
  LoadingFormHooks.setDebriefMissionLabel = [&](const std::u16string& s) {
    label = s;
    ++labelSets;
  };
  TLoadingForm* f = LoadingForm();
  f->SetMissionTexts(u"Ridge", u"N 12", u"Hold the ridge.");
  EXPECT_EQ(f->NameLabel->Left, 30);
  EXPECT_EQ(f->BriefLabel->Top, 100);
  EXPECT_EQ(f->BriefLabel->Text, u"Hold the ridge.");
  EXPECT_EQ(DebriefingTexts.mission, u"Mission: Ridge");
  EXPECT_EQ(DebriefingTexts.coordinates, u"Position: N 12");
  EXPECT_EQ(DebriefingTexts.briefing, u"Hold the ridge.");
  EXPECT_EQ(label, u"Ridge");
  EXPECT_EQ(labelSets, 2);  // emptied first
  // With an empty name the mission text and the name label are emptied, while the debriefing's
  // coordinates and briefing keep their earlier values.
  f->SetMissionTexts(u"", u"", u"");
  EXPECT_EQ(DebriefingTexts.mission, u"");
  EXPECT_EQ(DebriefingTexts.coordinates, u"Position: N 12");
  EXPECT_EQ(DebriefingTexts.briefing, u"Hold the ridge.");
  EXPECT_EQ(f->NameLabel->Text, u"");
}

TEST_F(ScreenFormsTest, ALoadersPhaseIsShownOnTopWithFramesOfItsOwn) {
  TextOverrides.items = {{426, u"Placing the units"}};
  std::vector<int32_t> shown;
  LoadingFormHooks.phaseShown = [&](int32_t n) { shown.push_back(n); };
  auto* other = TDXControl::Create<TDXForm>(Desktop, 0, 0, 10, 10, u"Other");
  TLoadingForm* f = LoadingForm();
  f->Show();
  // Another form is put in front so that the phase report has to raise the loading form itself;
  // the last child of Desktop is the topmost one.
  other->BringToFront();
  const size_t frames = Headless().FrameHashes().size();
  LoadingStatusHook(426, "");
  EXPECT_EQ(f->PhaseLabel->Text, u"Placing the units");
  EXPECT_EQ(Desktop->Children.back(), f);
  // The report draws four frames of its own, because no message loop runs here to present the new
  // text.
  EXPECT_EQ(Headless().FrameHashes().size(), frames + 4);
  EXPECT_EQ(shown, std::vector<int32_t>{426});
  // Once the screens are gone the loaders report to nobody.
  DestroyDesktop();
  EXPECT_EQ(LoadingForm(), nullptr);
  EXPECT_EQ(PauseForm(), nullptr);
  // The hook must stop pointing at the loading form once that is destroyed; a later report would
  // otherwise reach a form that no longer exists.
  EXPECT_EQ(LoadingStatusHook, &LoadingStatusNoop);
  LoadingStatusHook(426, "");
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ScreenFormsTest, SpaceOnThePauseFormTogglesThePause) {
  bool paused = false;
  // The hook returns a reference, so the form changes this very variable when it toggles the
  // pause.
  LoadingFormHooks.gamePaused = [&]() -> bool& { return paused; };
  TPauseForm* p = PauseForm();
  EXPECT_EQ(p->Width, 200);
  EXPECT_EQ(p->Left, 300);
  EXPECT_EQ(p->StatusLabel->Text, u"Paused");
  p->Show();
  p->KeyDown(32, 0);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(p->Visible);
  // Key 65 is no blank, so it neither resumes the game nor hides the form. The second blank does
  // both.
  p->KeyDown(65, 0);
  EXPECT_TRUE(paused);
  p->KeyDown(32, 0);
  EXPECT_FALSE(paused);
  EXPECT_FALSE(p->Visible);
}

}  // namespace
}  // namespace zk::test
