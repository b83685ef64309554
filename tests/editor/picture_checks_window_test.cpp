// The editor draws its pictures checked: a bad picture call reaches the error bar once, however
// often it is repeated; the checks end with the main window.
#include <QLabel>
#include <gtest/gtest.h>

#include "editor/map/EdState.h"
#include "editor/ui/EdMain.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/U_pic2.h"
#include "platform/settings/settings.h"
#include "tests/editor/EditorApp.h"
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

TEST(EditorPictureChecks, ABadPictureNumberIsOnTheErrorBarOnceWhileTheWindowLives) {
  EditorTestApp();
  settings::SetStore(std::make_unique<settings::MemoryStore>());
  EditorKey = CreateRegTree(u"Editor");
  ed::ResetEditorState();
  TPicSet missing("misc\\no such set.gmx");
  EXPECT_FALSE(PictureChecksOn());
  {
    ed::TFEdMain main;
    EXPECT_TRUE(PictureChecksOn());
    QLabel* bar = main.findChild<QLabel*>("ErrorBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Last Error: None");
    EXPECT_EQ(missing.GetPic(4), missing.GetPic(0));
    EXPECT_TRUE(bar->text().startsWith("Last Error: TPicSet.GetPic in unknow index>count! (U_pic2, line "))
        << bar->text().toStdString();
    main.CreationErrorText().clear();
    main.ErrorTimerTimer();
    for (int frame = 0; frame < 10; ++frame) missing.GetPic(4);  // the same call on every redraw
    main.ErrorTimerTimer();
    EXPECT_EQ(bar->text(), "Last Error: None");
  }
  EXPECT_FALSE(PictureChecksOn());
  EditorKey.reset();
}

class PictureChecksPlay : public TEditorPlayTest {};

// The sample skirmish drawn by the checked editor, scrolled and with each layer shown: no picture
// call of the view is an internal error.
TEST_F(PictureChecksPlay, TheSampleSkirmishDrawsWithoutAnInternalError) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Checks\nset DirEdit checks\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      "shot map.png GameImage\nset ScreenScroll_H 400\nset ScreenScroll_V 560\nshot scrolled.png GameImage\n"
      "click ImVisInfoLayer\nshot info.png GameImage\nclick ImVisInfoLayer\n"
      "click ImVisUnitLayer\nshot no_units.png GameImage\nclick ImVisUnitLayer\n"
      "shot again.png GameImage\ntree end.txt\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const std::string tree = Read("end.txt");
  EXPECT_NE(tree.find("\"Last Error: None\""), std::string::npos) << tree;
}

}  // namespace
}  // namespace zk::test
