// The spine of the interface toolkit: the base control, top-level forms, the desktop, the
// event record and its routing, the message loops and the drawing context of every control.
#pragma once
#include "engine/foundation/EReadException.h"
#include "engine/foundation/UHookSlots.h"
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Surfaces.h"

namespace zk {

class TDXControl;
class TDXForm;
// Shows or hides a control; a nil control is refused.
void SetControlVisible(TDXControl* control, bool visible);
// The focus moves to the control (nil clears it); the old and new focus repaint.
void SetFocusControl(TDXControl* control);

// Every failure of the toolkit is raised as this exception with the toolkit's own text.
class EToolkitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name the interface's definition files lack: the message names the file.
class EUIDefinitionError : public EToolkitError, public TDataErrorMark {
 public:
  using EToolkitError::EToolkitError;
};
// The file of the controls' named layouts.
inline constexpr const char* kUIParameterFile = "Interface\\ui.txt";
// 'Unknown UI parameter "NAME"', naming the file that lacks it.
[[noreturn]] void RaiseUnknownUIParameter(const std::string& name);

// ---- event record -------------------------------------------------------------------------

enum TDXEventKind : uint8_t {
  evLeftDown = 0,
  evRightDown = 1,
  evLeftUp = 2,
  evRightUp = 3,
  evMouseMove = 4,
  evMouseLeave = 5,
  evMouseEnter = 6,
  evKeyDown = 7,
  evKeyUp = 8,
  evChar = 9,
  evWheel = 11,
};

enum TDXShiftBits : uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};

struct TDXEvent {
  uint8_t Kind = 0;
  uint8_t IsMouse = 0;
  uint8_t Inside = 0;
  int32_t X = 0, Y = 0;
  int32_t X2 = 0, Y2 = 0;
  int32_t Key = 0;
  uint8_t Shift = 0;
  int32_t Wheel = 0;
};

// ---- drawing context ----------------------------------------------------------------------

class TDXCanvas {
 public:
  explicit TDXCanvas(TDXControl* owner);
  // Positions are relative to the owner control.
  void FillRect(int x, int y, int width, int height, uint32_t colour);
  void FrameRect(int x, int y, int width, int height, int thickness, uint32_t colour);
  // A source with a colour key is drawn through it; flags 8 blends the source half over the target.
  // Cut at the owner's edges.
  void BltSurface(TSurf* source, int x, int y, int sx, int sy, int width, int height, uint32_t flags,
                  uint32_t extra = 0);
  void PasteLayer(const TLayer* layer, int x, int y, int sx, int sy, int width, int height, uint8_t flags,
                  uint32_t extra);
  // Box from (x, y) to (right, y + height); a height of 0 leaves the box open at the bottom.
  void TextOut(int x, int y, int right, int height, uint16_t flags, const std::u16string& text, uint32_t colour,
               int32_t colour2 = -1, uint32_t outline = 0);
  void DrawBar(int x, int y, double fraction, int height, int width);
  void PutPixel(int x, int y, uint16_t pixel);
  bool Lock();
  void Unlock();
  int TextWidth(const std::u16string& text) const;
  // The owner's area of the locked target as a layer (in Layer); false when the lock fails.
  bool LockLayer();
  // The surface drawn on: the back surface unless another target was set.
  TSurf* Surface() const { return Target ? Target : BackSurf; }

  TSurf* Target = nullptr;
  TDXControl* Owner;
  const TDXFont* Font;
  TLayer Layer;
};

// ---- layout parameter sets ----------------------------------------------------------------

// A named parameter set of the interface definitions: one group of values per look.
struct TUIParamSet {
  std::vector<std::vector<int32_t>> Groups;
  int32_t Count = -1;  // groups the file gave; -1: as many as Groups holds
  std::array<bool, 10> Given{};
  int32_t GroupCount() const { return Count < 0 ? int32_t(Groups.size()) : Count; }
};

// ---- controls -----------------------------------------------------------------------------

class TDXControl : public ISurfaceOwner {
 public:
  using Notify = std::function<void(TDXControl* sender)>;
  using MouseHandler = std::function<void(TDXControl* sender, TDXEvent& event)>;
  using MouseFilterFn = bool (*)(const TDXEvent& event);

  // Makes a control of class T, links it on top of its siblings and runs Init and ApplyLook.
  template <class T, class... Args>
  static T* Create(TDXControl* parent, int left, int top, int width, int height, const std::u16string& name,
                   Args&&... args) {
    T* c = new T(std::forward<Args>(args)...);
    c->Construct(parent, left, top, width, height, name);
    return c;
  }
  // Zero bounds under the form, bound to the parameter set of that name.
  template <class T, class... Args>
  static T* CreateNamed(TDXControl* form, const std::u16string& name, Args&&... args) {
    T* c = Create<T>(form, 0, 0, 0, 0, name, std::forward<Args>(args)...);
    c->SetLayoutName(name);
    return c;
  }
  // The destructor's work: hide, release the surfaces, Done, unlink; then the children go too.
  void Free();

  TDXControl() = default;
  TDXControl(const TDXControl&) = delete;
  TDXControl& operator=(const TDXControl&) = delete;
  ~TDXControl() override;

  // Virtual operations in slot order.
  virtual void Init();
  virtual void Done() {}
  virtual void Invalidate();
  virtual void Paint();
  virtual bool HandleEvent(const TDXEvent& event);
  virtual void Tick() {}
  virtual void CaptureLost() {}
  virtual void ApplyLook() { Invalidate(); }
  virtual void Draw();

  // For the control-tree dump.
  virtual const char* ClassName() const { return "TDXControl"; }
  virtual std::u16string Caption() const { return {}; }

  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void SetFocus() { SetFocusControl(this); }
  friend void SetFocusControl(TDXControl* control);
  void ReleaseSurfaces(bool all, bool notify);

  void SetBounds(int left, int top, int width, int height);
  void GetRect(TRect& rect) const { rect = {Left, Top, Left + Width, Top + Height}; }
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  int AbsLeft() const;
  int AbsTop() const;
  void SendToBack();
  void BringToFront();
  void SetLayoutName(const std::u16string& name);
  void ApplyLayout();
  void ApplyLayoutTree();

  virtual void PreTick() {}
  void TickTree();
  bool DispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void RegisterSurface(TSurf* surface, bool add) override;

  // Fields, in the toolkit's order.
  bool Visible = true;
  const TUIParamSet* Layout = nullptr;
  std::vector<TDXControl*> Children;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Enabled = true;
  TDXControl* Parent = nullptr;
  Notify OnPaint;
  Notify ShowHandler, HideHandler;
  TDXCanvas* Canvas = nullptr;
  bool TabStop = false;
  std::u16string Name;
  int32_t Tag = 0;
  MouseHandler OnMouse;
  MouseFilterFn MouseFilter = nullptr;
  std::string StylePrefix;
  int32_t StatusTextId = 0;
  bool Overlay = false;
  bool ReleaseSurfacesOnHide = false;
  bool FreeWhenHidden = false;
  std::vector<TSurf*> Surfaces;
  int32_t RedrawCount = 0;

 virtual bool IsForm() const { return false; }

 private:
  void Construct(TDXControl* parent, int left, int top, int width, int height, const std::u16string& name);
  bool DispatchKey(uint32_t message, uintptr_t wParam);
  bool DispatchMouse(uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool freed_ = false;
  friend class TDXForm;
};

class TDXForm : public TDXControl {
 public:
  void Init() final;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXForm"; }

  virtual void FormInit() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void KeyDown(uint16_t key, uint8_t shift) { (void)key, (void)shift; }
  virtual void KeyUp(uint16_t key, uint8_t shift) { (void)key, (void)shift; }
  virtual void Command(int32_t id) { (void)id; }

  void FocusNext();
  int32_t ShowModal();
  void CenterOnScreen();
  // Centres inside the band of the current look's nation folder.
  void CenterForNation();
  void CenterForNation(const std::string& nationFolder);
  void FormShown();
  void FormHidden() { OnHide(); }

  bool InitDone = false;
  bool Modal = false;
  int32_t BackColor = -1;
  int32_t ModalResult = 0;
  uint8_t ScreenMode = 0;
  std::function<void(TDXForm*)> ModalIdleHook;

  bool IsForm() const override { return true; }
};

class TDXDesktop : public TDXControl {
 public:
  void Paint() override {}
  const char* ClassName() const override { return "TDXDesktop"; }
};

// Keeps the area of a hidden overlay control marked for the frames the game view still repaints.
class TFakeControl : public TDXControl {
 public:
  void Paint() override;
  const char* ClassName() const override { return "TFakeControl"; }
  int Paints = 0;
};

// ---- program-wide toolkit state -----------------------------------------------------------

extern TDXControl* Desktop;
extern TDXControl* ActiveForm;
extern std::vector<TDXControl*> ActiveFormStack;
extern TDXControl* FocusControl;
extern TDXControl* HoverControl;
extern bool PaintedThisFrame;
extern bool KeyHandled;
extern std::function<void(TDXForm*)> PendingModalIdleHook;
extern int32_t LastMousePosX, LastMousePosY;
extern int32_t DesktopMousePosX, DesktopMousePosY;
extern bool LayoutEditMode;
extern bool CpuYield;
extern bool GamePaused;

// What the toolkit asks of the higher subsystems; every entry may stay empty.
struct TToolkitHooks {
  std::function<const TUIParamSet*(const std::u16string& name)> findUIParamSet;
  std::function<std::string()> nationFolder;  // nation folder of the current look
  std::function<bool()> isMultiplayer;
  std::function<void()> clearKeyScroll;       // the game view's held arrow keys
  std::function<bool()> gameScreenVisible;    // the mission screen exists and is shown
  std::function<bool()> creditsRunning;
  std::function<void()> drawMouseCursor;      // the game's cursor picture of the next frame
  std::function<void()> startAutoShutdown;
  std::function<bool()> timedemo;
  std::function<void()> writeTimedemoStats;
  std::function<void()> waitMessage;          // nothing to draw: wait for the next message
  std::function<uint32_t()> msUntilTick;      // the game's next tick is due in that many ms
  std::function<void()> beforeTurn;           // at the top of every loop turn (scripted input)
  std::function<void(const std::u16string&)> statusMessage;  // the game screen's status line
  std::function<void(const std::string& file)> playInterfaceSound;  // at the effects volume
};
extern TToolkitHooks ToolkitHooks;

// Creates the desktop for the screen size and connects it to the display's window procedure.
void CreateDesktop();
// Frees every control under the desktop and the desktop; clears the toolkit state.
void DestroyDesktop();

// The shown form whose modal loop runs (the desktop's last one when several do); null when none.
TDXForm* OpenModalForm();

// The main loop (nil) or the modal loop of a form.
void RunMessageLoop(TDXForm* form);
void UpdateForms();
void FreeHiddenControls(TDXControl* control);
// Raises the first pending thread error text with its prefix.
void RaiseThreadErrors();
void QuitGame();
void PostKey(uint16_t key);
void PumpIdleFrames();
inline void NoteSimStep() { IncSimStepCount(); }

constexpr uint32_t WM_QUIT = 0x0012;

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots ToolkitHookSlots();
}  // namespace zk
