// The self-drawn controls of the toolkit: scroll bar, list box, edit, combo box with its drop-down
// form, label, text or picture button, check box, colour panel, animated panel and layer picture.
// They paint with fills, frames, pictures and text and take their colours from the named styles.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UDXControls.h"

namespace zk {

// How often the window procedure repeats the last mouse move while a control holds the mouse (ms, 0 off).
int MouseRepeatInterval();
void SetMouseRepeatInterval(int ms);
// The colour of a named style of the current look (throws for an unknown name).
uint32_t StyleColour(const std::string& name);
// The font and colour of a named style; the default font when the style names none that exists.
const TDXFont* StyleFont(const std::string& name, uint32_t& colour);
int FontHeight(const TDXFont* font);
// The upper-case character after the first "|" of a caption, "#" when there is none.
char16_t UpperHotkey(const std::u16string& caption);
// Whether a key down presses a button: its accelerator without Ctrl, Esc for a cancel button,
// Enter for a default one.
bool KeyClicksButton(const TDXEvent& event, char16_t accelerator, bool isCancel, bool isDefault);

class TDXScrollBar : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXScrollBar"; }
  void SetPosition(int32_t p);
  int32_t Length() const { return Horizontal ? Width : Height; }

  int32_t Position = 0, DragMode = 0, ThumbPos = 0, GrabOffset = 0;
  bool Horizontal = false, Active = false;
  int32_t Min = 0, Max = 0;
  Notify OnChange;
};

class TDXListBox : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXListBox"; }
  void Clear();
  void EnsureVisible();

  int32_t LastIndex = -1, TopIndex = 0, ItemIndex = -1, RowHeight = 16, VisibleRows = 0;
  uint32_t TextColour = 0xFFFFFF, BackColour = 0;
  TDXScrollBar* ScrollBar = nullptr;
  std::vector<std::u16string> Items;
  class TDXComboBox* Combo = nullptr;
  Notify OnChange, OnClick, OnDblClick;
  std::function<void(TDXControl*, int index, int rowHeight, int width, int y, int)> OnDrawItem;
  bool OwnerLocks = false;
};

class TDXEdit : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  const char* ClassName() const override { return "TDXEdit"; }
  std::u16string Caption() const override { return Text; }
  void SetText(const std::u16string& s);

  std::u16string Text;
  int32_t CursorPos = 0;
  uint32_t LastBlink = 0;
  bool CaretOn = false;
  Notify OnChange, OnEnter;
  uint32_t ChangeDelay = 0;
  std::u16string NotifiedText;
  uint32_t LastNotify = 0;
};

class TDXDropForm;

class TDXComboBox : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXComboBox"; }
  std::u16string Caption() const override { return Text; }
  void SetText(const std::u16string& t);

  std::u16string Text;
  TDXListBox* List = nullptr;
  TDXDropForm* DropForm = nullptr;
  int32_t ItemIndex = -1;
  Notify OnChange;
  bool ReadOnly = false;
  uint32_t Colours[3] = {0x808080, 0xFFFFFF, 0x808080};

 private:
  void ListClicked();
};

// The full-screen invisible form under a drop-down list: a click outside the list closes it.
class TDXDropForm : public TDXForm {
 public:
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void Done() override {
    if (OnGone) OnGone();
  }
  const char* ClassName() const override { return "TDXDropForm"; }
  TDXControl* Combo = nullptr;
  // The owner forgets the form when it goes first (the desktop frees its forms in any order).
  std::function<void()> OnGone;
};

class TDXLabel : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXLabel"; }
  std::u16string Caption() const override { return Text; }
  void SetCaption(const std::u16string& s);

  std::u16string Text;
  bool UseStyle = true, AutoSize = false;
  uint32_t TextColour = 0xFFFFFF;
  int32_t HighlightColour = -1;
  uint32_t OutlineColour = 0;
  uint16_t Alignment = 0;  // 4 word wrap, 128 bottom aligned; the rest goes to the text output
  bool KeepParent = false;
};

class TDXGenericButton : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void CaptureLost() override;
  const char* ClassName() const override { return "TDXGenericButton"; }
  std::u16string Caption() const override { return Text; }
  void SetCaptionId(int32_t n);
  void SetCaption(const std::u16string& s);
  void SetImage(const std::string& file, int32_t colourKey);
  void Click();

  std::u16string Text;
  char16_t Accelerator = u'#';
  bool Highlighted = false, Pressed = false;
  int32_t CaptionId = 0;
  uint16_t Alignment = 0;
  std::unique_ptr<TSurf> Picture;
  bool IsDefault = false, IsCancel = false, FramesSideBySide = false;
  uint32_t HoverSince = 0;
  bool KeepHighlight = false;
};

class TDXCheckBox : public TDXControl {
 public:
  void Init() override { TabStop = true; }
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXCheckBox"; }
  std::u16string Caption() const override { return Text; }
  void SetChecked(bool v);

  bool Checked = false;
  std::u16string Text;
  Notify OnChange;
};

class TDXColorPanel : public TDXControl {
 public:
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, Colour); }
  bool HandleEvent(const TDXEvent& event) override { return event.IsMouse && AbsorbMouse; }
  const char* ClassName() const override { return "TDXColorPanel"; }
  uint32_t Colour = 0;
  bool AbsorbMouse = false;
};

class TDXAnimPanel : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  void Tick() override;
  const char* ClassName() const override { return "TDXAnimPanel"; }
  void LoadFrames();
  void PrepareFrames();
  void Rewind() { CurrentFrame = 0; }
  void GoToLast() { CurrentFrame = FrameCount - 1; }
  // One step of the frame sequence, as Tick makes it when the frame time has come.
  void Step();

  uint32_t LastFrameTime = 0;
  std::vector<std::unique_ptr<TSurf>> Frames;
  int32_t FrameCount = 0;
  bool PingPong = false, Forward = true, PlayOnce = false;
  int32_t ColourKey = -1, CurrentFrame = 0;
  std::string FilePrefix;
  int32_t FramesPerSecond = 0;
};

class TDXLayerImage : public TDXControl {
 public:
  ~TDXLayerImage() override;
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXLayerImage"; }
  void SetLayer(const TLayer* source);

  bool Pressed = false;
  TLayer* Layer = nullptr;
  bool HasLayer = false, ClearBackground = true;
  int32_t ScaleMode = 5;
  std::function<void()> OnClick;
};

// A label at an element's rectangle of a section, in the element's text style ("Label text" when
// it names none), white unless the style gives a colour.
TDXLabel* StyledLabel(TDXControl* parent, const std::string& section, const std::string& element,
                      const std::u16string& name, uint16_t flags, const std::u16string& caption);

}  // namespace zk
