// A test of the toolkit's screens: the headless display of 800 x 600 with its window, the desktop
// and the test clock; the definitions read are forgotten afterwards.
#pragma once
#include <gtest/gtest.h>

#include "engine/ui/UDXControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/clock/Clock.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {

class ToolkitScreenTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    DisplaySettings.screenWidth = 800;
    DisplaySettings.screenHeight = 600;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    ToolkitHooks = {};
    SetClock(&clock);
  }
  void TearDown() override {
    DestroyDesktop();
    DoneUIDefinitions();
    SetClock(nullptr);
    GfxFolderTest::TearDown();
  }
  TTestClock clock{1000};
};

}  // namespace zk::test
