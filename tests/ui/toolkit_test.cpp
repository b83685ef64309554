/*
 * Exercises the UI toolkit on a headless display: forms, focus, mouse routing, modal loops,
 * painting, layout and error texts. Recording forms and controls stand in for real ones and note
 * the events, keys and paints that reach them, so a test acts through a toolkit call and then
 * reads the records. Input comes in two ways: sent straight to the desktop, or posted to the
 * display's queue for a message loop to fetch. The toolkit keeps its state in globals such as
 * ActiveForm, FocusControl and ToolkitHooks, so the fixture builds the desktop and resets the
 * hooks and error texts around each test.
 */
#include <gtest/gtest.h>

#include "engine/foundation/SErrorLog.h"
#include "engine/ui/UControlDump.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/input/ScriptedEvents.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using namespace display;

// A form that records what reaches it.
class TRecForm : public TDXForm {
 public:
  void FormInit() override { BackColor = 0x203040; }
  // A nonzero resultOnShow sets ModalResult while the form is still being shown, which lets a test
  // finish ShowModal before its loop turns once. Zero leaves ModalResult alone.
  void OnShow() override {
    ++shows;
    if (resultOnShow) ModalResult = resultOnShow;
  }
  // The key is recorded before the Escape check, so a closing Escape also appears in keysDown. The
  // 2 written here is what ShowModal hands back to its caller.
  void KeyDown(uint16_t key, uint8_t) override {
    keysDown.push_back(key);
    if (key == VK_ESCAPE && closeOnEscape) ModalResult = 2;
  }
  void KeyUp(uint16_t key, uint8_t) override { keysUp.push_back(key); }
  const char* ClassName() const override { return "TRecForm"; }
  int shows = 0;
  int32_t resultOnShow = 0;
  bool closeOnEscape = false;
  std::vector<int> keysDown, keysUp;
};

// A control that records its events and paints.
class TRecControl : public TDXControl {
 public:
  // Each event is recorded before anyone decides on it, so refused events show up too. The
  // comparison relies on the key and character kinds being numbered from evKeyDown upwards, with
  // the mouse kinds below. For mouse kinds the base handler runs first whatever consumeMouse says;
  // key kinds do not reach it at all.
  bool HandleEvent(const TDXEvent& e) override {
    events.push_back(e);
    if (e.Kind >= evKeyDown) return consumeKeys;
    return TDXControl::HandleEvent(e) || consumeMouse;
  }
  void Paint() override {
    ++paints;
    // Coordinates are relative to the control, so the fill starts at 0,0 wherever the control sits
    // on the screen.
    Canvas->FillRect(0, 0, Width, Height, colour);
  }
  void CaptureLost() override { ++captureLost; }
  const char* ClassName() const override { return "TRecControl"; }
  std::u16string Caption() const override { return caption; }
  std::vector<TDXEvent> events;
  // By default keys pass on to the form while mouse events stop here.
  bool consumeKeys = false, consumeMouse = true;
  int paints = 0, captureLost = 0;
  uint32_t colour = 0xC0C0C0;
  std::u16string caption;
};

// Fixture for the toolkit tests. The display must exist before CreateDesktop, and the desktop is
// destroyed before the base class tears its part down. Hooks and error texts are cleared at both
// ends because they are globals: a hook left behind would hold references to locals of a finished
// test, and a leftover error text would make the next message loop throw.
class ToolkitTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    // The small screen is part of many expectations below, such as the cut layer sizes and the
    // pixel checks, so changing it means reworking those numbers.
    DisplaySettings.screenWidth = 160;
    DisplaySettings.screenHeight = 120;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    ToolkitHooks = {};
    for (auto& t : ThreadErrorTexts) t.clear();
    PendingWndProcError.clear();
    CreateDesktop();
  }
  void TearDown() override {
    DestroyDesktop();
    ToolkitHooks = {};
    for (auto& t : ThreadErrorTexts) t.clear();
    PendingWndProcError.clear();
    GfxFolderTest::TearDown();
  }
  // Creates a form directly under the desktop. It starts hidden, so a test has to show it before
  // it can become active.
  TRecForm* Form(const char16_t* name, int x = 0, int y = 0, int w = 100, int h = 80) {
    return TDXControl::Create<TRecForm>(Desktop, x, y, w, h, name);
  }
  TRecControl* Ctl(TDXControl* parent, const char16_t* name, int x, int y, int w, int h) {
    return TDXControl::Create<TRecControl>(parent, x, y, w, h, name);
  }
  static intptr_t P(int x, int y) { return TScriptedEvents::Point(x, y); }
  // Goes straight to the desktop without passing through the queue, so its effects can be checked
  // on the next line.
  void Send(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { Desktop->DispatchMessage(msg, w, l); }
};

// A control reaching past the screen gets a layer cut at the screen's edge (the screen is
// 160 x 120), and none when it lies wholly outside.
TEST_F(ToolkitTest, ACanvasLayerEndsAtTheScreensEdge) {
  // The form is larger than the screen and than the reach of the cases (100 + 200 = 300 across),
  // so the cut comes from the screen and not from the parent.
  auto* f = Form(u"Wide", 0, 0, 800, 600);
  struct TCase {
    int x, y, w, h;
    bool locks;
    int width, height;
  } cases[] = {{10, 20, 40, 30, true, 40, 30}, {100, 90, 200, 200, true, 60, 30}, {170, 0, 20, 20, false, 0, 0}};
  for (const TCase& c : cases) {
    // For the second case the part left on screen is 160 - 100 = 60 wide and 120 - 90 = 30 high.
    // The third starts at x 170, past the right edge, so there is nothing to lock.
    auto* ctl = Ctl(f, u"Part", c.x, c.y, c.w, c.h);
    ASSERT_EQ(ctl->Canvas->LockLayer(), c.locks) << c.x;
    if (!c.locks) continue;
    EXPECT_EQ(ctl->Canvas->Layer.width, c.width);
    EXPECT_EQ(ctl->Canvas->Layer.height, c.height);
    ClearLayer(&ctl->Canvas->Layer, 0x1234);
    ctl->Canvas->Unlock();
  }
}

// The stack holds the covered forms, not the active one: showing a form pushes the previous one
// and disables it, and hiding the active form brings the top one back enabled.
TEST_F(ToolkitTest, ActiveFormStack) {
  auto* a = Form(u"A");
  auto* b = Form(u"B");
  auto* c = Form(u"C");
  EXPECT_FALSE(a->Visible);  // forms start hidden
  a->Show();
  EXPECT_EQ(ActiveForm, a);
  b->Show();
  EXPECT_EQ(ActiveForm, b);
  EXPECT_FALSE(a->Enabled);
  EXPECT_EQ(ActiveFormStack, std::vector<TDXControl*>{a});
  b->Hide();
  EXPECT_EQ(ActiveForm, a);
  EXPECT_TRUE(a->Enabled);
  EXPECT_TRUE(ActiveFormStack.empty());
  // Hiding a covered form only takes it off the stack.
  b->Show();
  // The stack is now A, B with C active. Taking B out of the middle leaves A, so hiding C later
  // returns to A.
  c->Show();
  b->Hide();
  EXPECT_EQ(ActiveForm, c);
  EXPECT_EQ(ActiveFormStack, std::vector<TDXControl*>{a});
  c->Hide();
  EXPECT_EQ(ActiveForm, a);
  // A became active again twice, yet OnShow ran only for its own Show.
  EXPECT_EQ(a->shows, 1);
}

TEST_F(ToolkitTest, ModalFormReturnsAtOnceWhenOnShowSetsTheResult) {
  auto* a = Form(u"A");
  a->resultOnShow = 7;
  int turns = 0;
  // The hook runs once per loop turn, so a count of zero proves that the modal loop was never
  // entered.
  ToolkitHooks.beforeTurn = [&] { ++turns; };
  EXPECT_EQ(a->ShowModal(), 7);
  EXPECT_EQ(turns, 0);
  EXPECT_FALSE(a->Visible);
  EXPECT_FALSE(a->Modal);
}

TEST_F(ToolkitTest, ModalLoopEndsByModalResultAndRefusesHide) {
  auto* a = Form(u"Main");
  a->Show();
  auto* d = Form(u"Dialog");
  std::string refusal;
  // The idle hook runs inside the modal loop, where Hide must throw. The exception is caught here
  // so that the loop carries on and can then be ended through ModalResult.
  PendingModalIdleHook = [&](TDXForm* f) {
    try {
      f->Hide();
    } catch (const EToolkitError& e) {
      refusal = e.what();
    }
    f->ModalResult = 3;
  };
  // Set beforehand so that the check after ShowModal shows the pause state is the same as before
  // the dialog.
  GamePaused = false;
  EXPECT_EQ(d->ShowModal(), 3);
  EXPECT_NE(refusal.find("Dialog"), std::string::npos);
  EXPECT_NE(refusal.find("ModalResult"), std::string::npos);
  EXPECT_FALSE(d->Visible);
  EXPECT_FALSE(d->Modal);
  EXPECT_FALSE(GamePaused);
}

TEST_F(ToolkitTest, QuitEndsTheModalLoopWithResultZero) {
  auto* d = Form(u"Dialog");
  // Posted to the queue rather than sent, since the modal loop itself has to find it there.
  PendingModalIdleHook = [](TDXForm*) { DisplayDevice()->PostMessage({WM_QUIT, 0, 0}); };
  EXPECT_EQ(d->ShowModal(), 0);
  RunMessageLoop(nullptr);  // the main loop sees the quit too
}

TEST_F(ToolkitTest, KeysGoToFocusThenToTheActiveForm) {
  auto* f = Form(u"F");
  auto* e = Ctl(f, u"Edit", 5, 5, 20, 10);
  e->TabStop = true;
  f->Show();
  EXPECT_EQ(FocusControl, e);  // the first tab stop of a shown form
  // The edit gets the key first. It does not consume it, so the same key goes on to the form's
  // KeyDown.
  Send(WM_KEYDOWN, 'A');
  Send(WM_KEYUP, 'A');
  ASSERT_EQ(e->events.size(), 2u);
  EXPECT_EQ(e->events[0].Kind, evKeyDown);
  EXPECT_EQ(f->keysDown, std::vector<int>{'A'});
  EXPECT_TRUE(f->keysUp.empty());  // an unconsumed key up reaches nobody
  e->consumeKeys = true;
  Send(WM_KEYDOWN, 'B');
  EXPECT_EQ(f->keysDown, std::vector<int>{'A'});
  Send(WM_CHAR, 'b');
  EXPECT_EQ(e->events.back().Kind, evChar);
  EXPECT_EQ(e->events.back().Key, 'b');
  // Alt goes down the tree: the form takes the key, the focus control sees it on the way.
  e->consumeKeys = false;
  // The message carries only the X, so the Alt bit in the event's Shift has to come from the
  // device's key state, which is set here.
  Headless().SetKeyDown(VK_MENU, true);
  Send(WM_SYSKEYDOWN, 'X');
  EXPECT_EQ(f->keysDown.back(), 'X');
  EXPECT_EQ(e->events.back().Shift & ssAlt, ssAlt);
  Headless().SetKeyDown(VK_MENU, false);
}

TEST_F(ToolkitTest, TabOrderWrapsAndSkipsHiddenAndDisabled) {
  auto* f = Form(u"F");
  Send(WM_KEYDOWN, VK_TAB);  // no form shown: nothing happens
  f->Show();
  EXPECT_EQ(FocusControl, nullptr);
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, nullptr);  // no tab stops
  // The panel is not a tab stop itself, but its child is, so the walk must go into nested
  // controls. The expected order is A, then B; C is disabled and D hidden.
  auto* panel = Ctl(f, u"Panel", 0, 0, 50, 50);
  auto* a = Ctl(panel, u"A", 0, 0, 5, 5);
  auto* b = Ctl(f, u"B", 0, 0, 5, 5);
  auto* c = Ctl(f, u"C", 0, 0, 5, 5);
  auto* d = Ctl(f, u"D", 0, 0, 5, 5);
  a->TabStop = b->TabStop = c->TabStop = d->TabStop = true;
  c->Enabled = false;
  d->Hide();
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, a);
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, b);
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, a);  // wrapped
  // Four entries for five Tabs sent so far: the first came before any form was shown. The form
  // sees the key even when the focus moves.
  EXPECT_EQ(f->keysDown, (std::vector<int>{9, 9, 9, 9}));  // down the tree to the form
  b->Hide();
  a->Hide();
  c->Enabled = true;
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, c);
  Send(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(FocusControl, c);  // a single tab stop keeps it
}

TEST_F(ToolkitTest, MouseRoutingByPositionHoverAndCapture) {
  auto* under = Form(u"Under");
  under->Show();
  auto* uc = Ctl(under, u"UnderCtl", 0, 0, 100, 80);
  auto* f = Form(u"F", 10, 10, 100, 80);
  f->Show();
  auto* plain = Ctl(f, u"Plain", 0, 0, 20, 20);
  auto* hover = Ctl(f, u"Hover", 30, 30, 20, 20);
  // These two cover the same rectangle as Plain and are created after it, so the click reaches
  // Plain only if hidden and disabled controls are passed over.
  auto* hidden = Ctl(f, u"Hidden", 0, 0, 20, 20);
  auto* off = Ctl(f, u"Off", 0, 0, 20, 20);
  hidden->Hide();
  off->Enabled = false;
  std::vector<TDXEvent> seen;
  hover->OnMouse = [&](TDXControl*, TDXEvent& e) { seen.push_back(e); };

  Send(WM_LBUTTONDOWN, 1 | 4, P(15, 15));  // inside Plain, under the hidden and the disabled one
  ASSERT_EQ(plain->events.size(), 1u);
  EXPECT_EQ(plain->events[0].Kind, evLeftDown);
  // The form sits at 10 and Plain at 0 within it, so screen x 15 becomes 15 - 10 - 0 = 5.
  EXPECT_EQ(plain->events[0].X, 5);
  EXPECT_EQ(plain->events[0].Shift, ssLeft | ssShift);
  EXPECT_TRUE(plain->events[0].Inside);
  EXPECT_TRUE(hidden->events.empty());
  EXPECT_TRUE(off->events.empty());
  EXPECT_TRUE(uc->events.empty());  // the covered form is disabled
  EXPECT_EQ(LastMousePosX, 15);

  // Hover covers 40 to 59 on the screen in both directions, so 45,45 falls inside it and it
  // becomes the hover control.
  Send(WM_MOUSEMOVE, 0, P(45, 45));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, evMouseEnter);
  EXPECT_EQ(HoverControl, hover);
  // This message is used up as the leave event for Hover, at x 15 - 10 - 30 = -25. Plain still has
  // one event, and only the repeated double click below reaches it.
  Send(WM_LBUTTONDBLCLK, 1, P(15, 15));  // outside, but the hover control has the mouse
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Kind, evMouseLeave);
  EXPECT_FALSE(seen[1].Inside);
  EXPECT_EQ(seen[1].X, -25);
  EXPECT_EQ(HoverControl, nullptr);
  EXPECT_EQ(plain->events.size(), 1u);
  Send(WM_LBUTTONDBLCLK, 1, P(15, 15));
  EXPECT_EQ(plain->events.back().Shift & ssDouble, ssDouble);

  // A hidden hover control loses the capture at once.
  Send(WM_MOUSEMOVE, 0, P(45, 45));
  EXPECT_EQ(HoverControl, hover);
  hover->Hide();
  EXPECT_EQ(hover->captureLost, 1);
  EXPECT_EQ(HoverControl, nullptr);
  // A disabled one loses it at the next mouse message, which routes by position again.
  hover->Show();
  Send(WM_MOUSEMOVE, 0, P(45, 45));
  hover->Enabled = false;
  Send(WM_MOUSEMOVE, 0, P(15, 15));
  EXPECT_EQ(hover->captureLost, 2);
  EXPECT_EQ(plain->events.back().Kind, evMouseMove);

  // Wheel: by position, kind 11, the signed delta.
  Send(WM_MOUSEWHEEL, uintptr_t(uint16_t(-120)) << 16, P(15, 15));
  EXPECT_EQ(plain->events.back().Kind, evWheel);
  EXPECT_EQ(plain->events.back().Wheel, -120);
  // The middle button makes no event.
  const size_t n = plain->events.size();
  Send(WM_MBUTTONDOWN, 0x10, P(15, 15));
  EXPECT_EQ(plain->events.size(), n);
}

TEST_F(ToolkitTest, ThreadErrorPrefixes) {
  const struct {
    int slot;
    const char* text;
  } cases[] = {{ErrWndProc, "WndProc: x"},
               {ErrMouseThread, "Mouse thread error:  x"},
               {ErrSoundThread, "Sound thread error:  x"},
               {ErrMusicThread, "Music thread error:  x"},
               {ErrMasterServer, "MasterServer thread error:  x"},
               {ErrMultiplayer, "Multiplayer fatal error:  x"}};
  for (const auto& c : cases) {
    // Only one slot may be filled per round, otherwise an earlier text could be the one that is
    // thrown.
    for (auto& t : ThreadErrorTexts) t.clear();
    ThreadErrorTexts[c.slot] = "x";
    try {
      RunMessageLoop(nullptr);
      // Reached only if the loop returns without throwing.
      ADD_FAILURE() << c.text;
    } catch (const EToolkitError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // The window procedure's own error text, and the order of the checks.
  for (auto& t : ThreadErrorTexts) t.clear();
  ThreadErrorTexts[ErrMultiplayer] = "late";
  PendingWndProcError = "boom";
  // The inner handler checks the text and throws again, so that the outer macro can confirm that
  // an exception of this type left the call. With both texts set, the window procedure's one wins
  // over the multiplayer one.
  EXPECT_THROW(
      try { RaiseThreadErrors(); } catch (const EToolkitError& e) {
        EXPECT_STREQ(e.what(), "WndProc: boom");
        throw;
      },
      EToolkitError);
}

TEST_F(ToolkitTest, RefusalMessages) {
  try {
    SetControlVisible(nullptr, true);
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Unable to show/hide NIL control");
  }
  auto* z = Form(u"Zero", 0, 0, 0, 5);
  try {
    z->Show();
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Cannot show form \"Zero\", because its size (0,5) is invalid.");
  }
  EXPECT_TRUE(z->Visible);  // the change stays made
  auto* menu = Form(u"Menu");
  menu->ScreenMode = 1;
  auto* game = Form(u"Game");
  game->ScreenMode = 3;
  CurrentScreenMode = 2;
  // Showing Menu switches from mode 2 to its mode 1, so that mode needs a size; it is given that
  // of the test display.
  ScreenModes[1] = {160, 120};
  menu->Show();
  EXPECT_EQ(CurrentScreenMode, 1);
  // Menu is still visible and wants mode 1, so Game with mode 3 is refused, and the message names
  // both forms.
  CurrentScreenMode = 2;
  try {
    game->Show();
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(),
                 "Unable to show form \"Game\" because another visible form \"Menu\" uses different screen mode");
  }
  try {
    // A named control takes its place from the UI parameters. A name that is not found there
    // counts as an error in the data, which IsDataError must recognise.
    TDXControl::CreateNamed<TRecControl>(menu, u"NoSuch");
    ADD_FAILURE();
  } catch (const EToolkitError& e) {
    EXPECT_STREQ(e.what(), "Unknown UI parameter \"NoSuch\" in Interface\\ui.txt");
    EXPECT_TRUE(IsDataError(e));
  }
}

TEST_F(ToolkitTest, LayoutGroupsByLook) {
  TUIParamSet two{{{1, 2, 3, 4}, {5, 6, 7, 8}}};
  TUIParamSet many{{{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 30, 40}}};
  // The toolkit gets pointers to the two local sets, so they have to outlive each layout done in
  // this test.
  ToolkitHooks.findUIParamSet = [&](const std::u16string& n) -> const TUIParamSet* {
    return n == u"Two" ? &two : n == u"Many" ? &many : nullptr;
  };
  auto* f = Form(u"F");
  auto* a = TDXControl::CreateNamed<TRecControl>(f, u"Two");
  auto* b = TDXControl::CreateNamed<TRecControl>(f, u"Many");
  // The look changes after the controls exist, so the checks pass only if Show lays them out anew.
  // Look 3 takes the fourth of four entries, but the second in a set of two.
  InterfaceLook = 3;
  f->Show();  // a shown form lays out its tree
  EXPECT_EQ(a->Left, 5);
  EXPECT_EQ(a->Height, 8);
  EXPECT_EQ(b->Width, 30);
  EXPECT_EQ(b->Height, 40);
}

TEST_F(ToolkitTest, InvalidatedControlsPaintOneFrameInAWindowAndTwoFullScreen) {
  auto* low = Form(u"Low");
  low->Show();
  auto* lc = Ctl(low, u"LowCtl", 0, 0, 10, 10);
  auto* high = Form(u"High", 20, 20, 50, 50);
  high->Show();
  auto* hc = Ctl(high, u"HighCtl", 0, 0, 10, 10);
  // Uses up the repaints still owed from showing the forms, so the counters reset below start from
  // a settled screen.
  for (int i = 0; i < 3; ++i) Desktop->Draw();
  lc->paints = hc->paints = 0;
  DisplayState.windowed = true;
  lc->Invalidate();
  for (int i = 0; i < 3; ++i) Desktop->Draw();
  EXPECT_EQ(lc->paints, 1);
  EXPECT_EQ(hc->paints, 1);  // a form above a repainted one repaints too
  DisplayState.windowed = false;
  lc->paints = hc->paints = 0;
  hc->Invalidate();
  for (int i = 0; i < 3; ++i) Desktop->Draw();
  EXPECT_EQ(hc->paints, 2);
  // Repainting goes upwards only: the lower form is left alone when a control in the one above it
  // changes.
  EXPECT_EQ(lc->paints, 0);
}

TEST_F(ToolkitTest, HiddenOverlayLeavesAPlaceholderThatHidesOnItsThirdPaint) {
  auto* f = Form(u"F");
  f->Show();
  auto* o = Ctl(f, u"Panel", 3, 4, 10, 10);
  o->Overlay = true;
  o->Hide();
  // The hidden panel stays a child, and the placeholder is added after it under a name built from
  // the panel's, at the same position.
  ASSERT_EQ(f->Children.size(), 2u);
  auto* fake = dynamic_cast<TFakeControl*>(f->Children.back());
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->Name, u"FakeControl_Panel");
  EXPECT_EQ(fake->Left, 3);
  fake->FreeWhenHidden = true;
  for (int i = 0; i < 2; ++i) {
    fake->Invalidate();
    Desktop->Draw();
  }
  EXPECT_TRUE(fake->Visible);
  fake->Invalidate();
  Desktop->Draw();
  EXPECT_FALSE(fake->Visible);
  EXPECT_TRUE(fake->Overlay);
  // The placeholder is deleted in this call, so the fake pointer must not be used afterwards.
  UpdateForms();  // frees hidden controls marked for it
  EXPECT_EQ(f->Children.size(), 1u);
}

TEST_F(ToolkitTest, CentringAndHelpers) {
  DisplaySettings.screenWidth = 800;
  DisplaySettings.screenHeight = 600;
  auto* f = Form(u"F", 0, 0, 200, 300);
  f->CenterForNation("Amer");
  EXPECT_EQ(f->Top, 84);
  // Across, the form is centred: (800 - 200) / 2 = 300.
  EXPECT_EQ(f->Left, 300);
  f->Height = 800;
  f->CenterForNation("Alien");
  // (600 - 800) / 2 = -100, so a form taller than the screen sticks out equally at the top and
  // bottom.
  EXPECT_EQ(f->Top, -100);  // negative band position: centred on the screen
  f->Height = 300;
  f->CenterForNation("Arab");
  EXPECT_EQ(f->Top, 150);
  // The left and top edges belong to the bounds, the right and bottom ones do not: a width of 2
  // from 0 covers 0 and 1.
  EXPECT_TRUE(PointInBounds(0, 0, 0, 0, 2, 2));
  EXPECT_FALSE(PointInBounds(2, 1, 0, 0, 2, 2));
  EXPECT_FALSE(PointInBounds(1, 2, 0, 0, 2, 2));
  ReadScreenModes(nullptr, {"x", "-temb", "y"});
  EXPECT_EQ(ScreenModes[1].Width, 1024);
  ReadScreenModes(nullptr, {"a", "b", "c", "TEMB"});
  EXPECT_EQ(ScreenModes[1].Width, 800);
  EXPECT_EQ(GameSizeIndex, 2);
}

TEST_F(ToolkitTest, CanvasBlitIsCutAtTheControlEdges) {
  auto* f = Form(u"F", 10, 10, 100, 80);
  auto* c = Ctl(f, u"C", 5, 5, 4, 4);
  TSurf src("src");
  src.SetSize(8, 8, true);
  ASSERT_TRUE(src.Activate());
  src.FillRect(0, 0, 8, 8, 0xFFFFFF);
  // A black background makes each pixel that the blit leaves out read as 0.
  BackSurf->FillRect(0, 0, 160, 120, 0);
  // The control's origin on the screen is 10 + 5 = 15, so the blit would cover x 13 to 20 and y 16
  // to 23. The control covers 15 to 18 both ways, which leaves x 15 to 18 and y 16 to 18.
  c->Canvas->BltSurface(&src, -2, 1, 0, 0, 8, 8, 0);
  ASSERT_TRUE(BackSurf->Lock());
  // The row offset is added in bytes before the cast, since the pitch counts bytes; only then is x
  // an index into 16-bit pixels. It may be called only while the surface is locked.
  auto px = [&](int x, int y) { return reinterpret_cast<uint16_t*>(BackSurf->lockPointer + y * BackSurf->pitch)[x]; };
  EXPECT_EQ(px(15, 15), 0);       // above the blit
  EXPECT_EQ(px(15, 16), 0xFFFF);  // first row of the blit
  EXPECT_EQ(px(18, 18), 0xFFFF);
  EXPECT_EQ(px(18, 19), 0);  // bottom edge of the control
  EXPECT_EQ(px(19, 16), 0);  // right of the control
  EXPECT_EQ(px(15, 20), 0);  // below the control
  BackSurf->Unlock();
}

// Two forms, a click that opens the dialog and Escape that closes it, on the test clock.
class TSessionMain : public TRecForm {
 public:
  void FormInit() override {
    BackColor = 0x102030;
    button = TDXControl::Create<TRecControl>(this, 20, 20, 40, 16, u"OpenButton");
    button->caption = u"Open";
    button->colour = 0x00A000;
    button->OnMouse = [this](TDXControl*, TDXEvent& e) {
      // ShowModal runs its own loop inside this mouse handler, so result stays -1 until the dialog
      // has closed. A release outside the button opens nothing.
      if (e.Kind == evLeftUp && e.Inside && dialog) result = dialog->ShowModal();
    };
  }
  const char* ClassName() const override { return "TSessionMain"; }
  TRecControl* button = nullptr;
  TRecForm* dialog = nullptr;
  int32_t result = -1;
};

TEST_F(ToolkitTest, ScriptedSessionTwoFormsClickAndEscape) {
  // The session's own clock: it moves 5 ms per loop turn.
  uint64_t now = 1000;
  auto* main = TDXControl::Create<TSessionMain>(Desktop, 0, 0, 160, 120, u"MainForm");
  auto* dialog = TDXControl::Create<TRecForm>(Desktop, 40, 30, 80, 60, u"Dialog");
  dialog->BackColor = 0x804000;
  dialog->closeOnEscape = true;
  auto* ok = TDXControl::Create<TRecControl>(dialog, 10, 10, 30, 12, u"Ok");
  ok->TabStop = true;
  ok->caption = u"OK";
  main->dialog = dialog;
  main->Show();

  TScriptedEvents script;
  script.Start(now);
  script.MouseMove(10, 30, 25);
  // The point 30,25 lies on the button, which covers 20 to 59 across and 20 to 35 down, so the
  // release opens the dialog.
  script.Click(20, 30, 25, false, 10);
  script.Key(100, VK_ESCAPE);
  script.MouseMove(120, 5, 5);
  script.Add(200, WM_CLOSE);
  std::string dumpInDialog;
  // The hook is called from the main loop and from the dialog's nested loop alike. That is how the
  // Escape arrives while the first loop is still waiting inside the click handler.
  ToolkitHooks.beforeTurn = [&] {
    now += 5;
    script.Pump(*DisplayDevice(), now);
    // Taken once, on the first turn that finds the dialog visible, to record the tree with the
    // main form disabled beneath it.
    if (dialog->Visible && dumpInDialog.empty()) dumpInDialog = DumpControlTree(Desktop);
  };
  RunMessageLoop(nullptr);

  EXPECT_TRUE(script.Empty());
  EXPECT_EQ(main->result, 2);
  // Ok has the focus but does not consume keys, so the Escape goes on to the dialog, which closes
  // with 2.
  EXPECT_EQ(dialog->keysDown, std::vector<int>{VK_ESCAPE});
  EXPECT_EQ(dumpInDialog,
            "Desktop [TDXControl] (0,0,160,120) visible enabled\n"
            "  MainForm [TSessionMain] (0,0,160,120) visible disabled\n"
            "    OpenButton [TRecControl] (20,20,40,16) visible enabled \"Open\"\n"
            "  Dialog [TRecForm] (40,30,80,60) visible enabled\n"
            "    Ok [TRecControl] (10,10,30,12) visible enabled \"OK\"\n");
  EXPECT_EQ(DumpControlTree(Desktop),
            "Desktop [TDXControl] (0,0,160,120) visible enabled\n"
            "  MainForm [TSessionMain] (0,0,160,120) visible enabled\n"
            "    OpenButton [TRecControl] (20,20,40,16) visible enabled \"Open\"\n"
            "  Dialog [TRecForm] (40,30,80,60) hidden enabled\n"
            "    Ok [TRecControl] (10,10,30,12) visible enabled \"OK\"\n");
  const auto& hashes = Headless().FrameHashes();
  ASSERT_FALSE(hashes.empty());
  // Compares the final frame as a whole, so a change in what these controls draw changes the
  // value. On failure the actual hash is printed in hex.
  EXPECT_EQ(hashes.back(), 0xdfc2b817a6cdfa83ull) << std::hex << hashes.back();
}

// With nothing to draw the main loop waits for the display's next frame, or for the game's next
// tick when that is due sooner, instead of drawing again at once; a timedemo runs at full speed.
TEST_F(ToolkitTest, TheIdleMainLoopWaitsForTheNextFrameOrTick) {
  int64_t nowNs = 5'000'000'000;
  DisplayClock.counter = [&] { return nowNs; };  // the clock stands still: every frame is quick
  int turns = 0;
  ToolkitHooks.beforeTurn = [&] {
    // Each run ends on its fourth turn: three turns wait and the fourth meets the quit. As turns
    // is a multiple of 4 after each run, the next one gets four turns as well.
    if (++turns % 4 == 0) DisplayDevice()->PostMessage({WM_QUIT, 0, 0});
  };
  auto run = [&] {
    Headless().Waits().clear();
    RunMessageLoop(nullptr);
    Message left;
    // Empties the queue so that a quit still lying there cannot end the next run early.
    while (DisplayDevice()->PollMessage(left)) {
    }
    return Headless().Waits();
  };
  EXPECT_EQ(run(), (std::vector<uint32_t>{kDisplayFramePeriodMs, kDisplayFramePeriodMs, kDisplayFramePeriodMs}));
  ToolkitHooks.msUntilTick = [] { return 3u; };
  EXPECT_EQ(run(), (std::vector<uint32_t>{3, 3, 3}));
  ToolkitHooks.msUntilTick = [] { return 0u; };  // a tick to catch up: no wait
  EXPECT_TRUE(run().empty());
  ToolkitHooks.msUntilTick = nullptr;
  ToolkitHooks.timedemo = [] { return true; };
  EXPECT_TRUE(run().empty());
  ToolkitHooks.timedemo = nullptr;
  // A frame that took part of its period waits only for the rest.
  DisplayClock.counter = [&] { return nowNs += 1'000'000; };  // a millisecond a reading
  const std::vector<uint32_t> waits = run();
  ASSERT_FALSE(waits.empty());
  for (uint32_t w : waits) EXPECT_LT(w, kDisplayFramePeriodMs);
  // The lambda refers to a local of this test and the fixture does not reset the clock, so it has
  // to be removed here.
  DisplayClock.counter = nullptr;
}

}  // namespace
}  // namespace zk::test
