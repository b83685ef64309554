// The skinned controls: assembled from the skin pictures of the interface definitions. Each is
// bound to one element of a dialog template; its state pictures are compositions of the element
// (and variants of it) into picture controls, switched by showing and hiding them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UDXControls.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"

namespace zk {

// The three strings a skinned control takes from its name.
struct TSkinName {
  std::string Section, Element, Suffix;
  std::u16string Caption;
};
// Frames, scroll bars, lists, combo boxes and edits: "Section:Element|Suffix".
TSkinName ParseSkinName(const std::u16string& name);
// Buttons and check boxes: "Section:Element|Caption$Suffix".
TSkinName ParseCaptionedSkinName(const std::u16string& name);
// The element a name binds; false when the name names none or the templates do not hold it.
bool FindNamedElement(const std::string& section, const std::string& elementName, OElement& element);

// A picture of its own surface: tiled, a frame of a horizontal strip, or scrolled by two bars.
class TDXImage : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXImage"; }
  virtual void SetImage(const std::string& file, int32_t colourKey);
  void EnableScrollBars(bool vertical, bool horizontal);
  int PictureWidth() const;
  int PictureHeight() const;

  bool ShowHScroll = false, ShowVScroll = false;
  TSurf* Picture = nullptr;
  int32_t FrameIndex = 0;
  bool Keyed = false, Tiled = false;
  int32_t HPos = 0, VPos = 0;
  class TDXImageScrollBar *HBar = nullptr, *VBar = nullptr;
  bool HasImage = false, ClearWhenScrolled = true;

 protected:
  std::unique_ptr<TSurf> own_;
};

// A picture control whose picture comes from the shared picture cache.
class TDXImage2 : public TDXImage {
 public:
  void Init() override;
  void Done() override;
  const char* ClassName() const override { return "TDXImage2"; }
  void SetImage(const std::string& file, int32_t colourKey) override;
};

// The caption of a composed element.
class TText : public TDXControl {
 public:
  void Paint() override;
  const char* ClassName() const override { return "TText"; }
  std::u16string Caption() const override { return Text; }
  int32_t AnchorX = 0, AnchorY = 0;
  std::u16string Text = u"Text";
  std::string Style;
  bool Frame = false, Centered = false;
};

class TDXImageFrame : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override {}
  const char* ClassName() const override { return "TDXImageFrame"; }
  void SetElement(const OElement& element, bool sizeFirst);

  std::string Suffix, Section, PictureSet;
  OElement Element;
};

class TDXImageButton : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXImageButton"; }
  std::u16string Caption() const override { return Text; }
  void SetElement(const OElement& element, bool sizeFirst);
  void SetElementByName(const std::string& section, const std::string& elementName, const std::u16string& caption);
  void SetCommand(int32_t command);
  void Click();

  std::string Section, PictureSet;
  std::u16string Text;
  std::string Suffix;
  OElement Normal, Clicked, Over, Disabled;
  char16_t Accelerator = u'#';
  int32_t CommandNumber = 0;
  bool Down = false, IsDefault = false, IsCancel = false, Hover = false, Pressed = false;
  bool RedrawGrandparent = false;
  bool ClickShown = false, NotNormalShown = false, DisableShown = false;

 private:
  void ShowOnly(const OElement& shown);
  void ParentChanged();
  bool bound_ = false;
};

// A skinned button named section + ":|" + language text n + "$" + suffix (the name binds it to its
// layout) that sends command n.
TDXImageButton* CreateCommandButton(TDXControl* parent, const std::u16string& section, int32_t text,
                                    const std::u16string& suffix);

class TDXImageCheckbox : public TDXControl {
 public:
  // The name is prefix + caption + suffix ("CampaignRadio:|" + caption + "$1").
  static TDXImageCheckbox* CreateWithCaption(TDXControl* parent, const std::u16string& prefix,
                                             const std::u16string& caption, const std::u16string& suffix, int left,
                                             int top, int width, int height);
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXImageCheckbox"; }
  std::u16string Caption() const override { return Text; }
  void SetElement(const OElement& element, bool sizeFirst);
  void SetChecked(bool v);
  void SetCaption(const std::u16string& caption);

  bool Checked = false;
  OElement On, Unchecked, DisableOn, Disable;
  TDXLabel* Label = nullptr;
  std::string Suffix, Section, PictureSet;
  std::u16string Text;
  Notify OnChange;
  bool CheckedShown = false;

 private:
  void PlaceLabel();
  void ShowOnly(const OElement& shown);
  std::string style_;
  bool bound_ = false;
};

// One segment of a mark-up text: drawn at X in Colour.
struct TMarkupSegment {
  int32_t X;
  uint32_t Colour;
  std::u16string Text;
};
// The segments of a mark-up text ("{...}" skipped, "#C<rgb> " a colour, "#<x> " a position).
std::vector<TMarkupSegment> MarkupSegments(const std::u16string& text, uint32_t colour);
// The text without its "#" codes and brace characters.
std::u16string MarkupPlainText(const std::u16string& text);

class TDXImageText : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  const char* ClassName() const override { return "TDXImageText"; }
  std::u16string Caption() const override { return Text; }
  void SetText(const std::u16string& text);
  void SetBackColor(int32_t colour);
  std::u16string PlainText() const { return Markup ? MarkupPlainText(Text) : std::u16string(); }

  std::u16string Text;
  int32_t BackColour = -1;
  const TDXFont* Font = nullptr;
  uint32_t TextColour = 0xFFFFFF;
  bool VCenter = false, Markup = false, BackAsOutline = false, ShowText = true, WordWrap = false;
};

class TDXLoadProgress : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  const char* ClassName() const override { return "TDXLoadProgress"; }
  std::unique_ptr<TSurf> Picture;
};

class TDXImageScrollBar : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  const char* ClassName() const override { return "TDXImageScrollBar"; }
  void SetElement(const OElement& element, int length);
  void SetPosition(int32_t value);

  std::string Suffix, Section, PictureSet;
  OElement Up, UpPressed, DownButton, DownPressed, Slider, Track;
  int32_t SliderOffsetX = 0, SliderOffsetY = 0;
  int32_t TrackStart = 0, TrackEnd = 0;
  int32_t Position = 0, DragMode = 0, SliderRef = 0, GrabOffset = 0;
  int32_t SliderWidth = 0, SliderHeight = 0;
  bool ArrowPressedShown = false, SliderShown = false, RedrawGrandparent = false, Horizontal = false;
  int32_t Min = 0, Max = 0;
  Notify OnChange;
  int32_t PendingStep = -1;  // 1 step forward, 2 step back, 3 page forward, 4 page back
  // The tool tip shown while the pointer rests on the bar (none when empty).
  std::u16string HintText;
  int32_t Step = 1;

 private:
  void InvalidateOwner();
  void ShowArrows(bool pressed);
  bool bound_ = false;
};

class TDXImageComboBox;

class TDXImageListBox : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXImageListBox"; }
  void SetElement(const OElement& element);
  // The template section the list reads its scroll bar and rows from (a form laid out again for
  // another screen width takes the rows of that width's template).
  void SetSection(const std::string& section);
  void Clear();
  void ClampSelection();
  std::u16string GetSelectedPlainText();
  void AddItem(const std::u16string& text, intptr_t object = 0);

  std::u16string SectionW;
  int32_t LastSelection = -1, TopRow = 0, Selection = -1, RowHeight = 0, VisibleRows = 0;
  bool HoverSelects = false, FirstLetterSearch = false;
  uint32_t TextColour = 0xFFFFFF, SelectionColour = 0;
  TDXImageScrollBar* ScrollBar = nullptr;
  std::vector<std::u16string> Items;
  std::vector<intptr_t> Objects;
  TDXImageComboBox* OwnerCombo = nullptr;
  Notify OnChange, OnSelect, OnDblClick, OnEscape;
  bool PaintWithoutLocking = false, OpensUpward = false, SelectionAsOutline = false, NoFocusOnClick = false;
  OElement Strings;
  bool HideSelection = false;
  std::string Suffix, PictureSet;
  OElement Element, Scroll;
  std::vector<TDXImageText*> RowTexts;

 private:
  void SelectAt(int y);
  std::string section_;
  const TDXFont* font_ = nullptr;
};

class TDXImageComboBox : public TDXControl {
 public:
  void Init() override;
  void Done() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override;
  const char* ClassName() const override { return "TDXImageComboBox"; }
  std::u16string Caption() const override { return ShownText; }
  void SetElement(const OElement& element);
  void SetText(const std::u16string& text);
  void SetBackColor(int32_t colour);
  void SetShowText(bool show);
  void SetLocked(bool locked);
  void OnListSelect(TDXControl* list);
  void HideDropDown();

  std::string Suffix, Section, PictureSet;
  OElement Box, CaptionElement, Arrow, ArrowPressed;
  bool ArrowPressedShown = false, ArrowHidden = false;
  std::u16string ShownText;
  bool Locked = false, ShowText = true;
  TDXImageListBox* List = nullptr;
  TDXDropForm* DropForm = nullptr;
  TDXImageText* CaptionText = nullptr;
  int32_t ItemIndex = -1;
  Notify OnChange;
  std::u16string HintText;

 private:
  bool bound_ = false;
};

class TDXImageEdit : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  const char* ClassName() const override { return "TDXImageEdit"; }
  std::u16string Caption() const override { return Text; }
  void SetElement(const OElement& element);
  void SetText(const std::u16string& text);
  void SetCaptionStyle(bool multiLine);
  // Types one character as a key press would; false when a limit drops it.
  bool TypeChar(char16_t c);

  std::string Suffix, Section, PictureSet;
  OElement FrameElement, CaptionElement;
  std::u16string Text;
  uint32_t LastBlink = 0;
  std::u16string Forbidden;
  std::u16string Undo;
  int32_t MaxLength = -1, MaxLines = -1;
  TDXImageFrame* Frame = nullptr;
  TDXImageText* CaptionText = nullptr;
  TDXImageText* Caret = nullptr;
  int32_t CaretPos = -2;
  Notify OnChange, OnEnter, OnEscape;
  uint32_t ChangeDelay = 0;
  std::u16string Reported;
  uint32_t LastReport = 0;
  bool LeadBytePending = false;
  std::u16string Placeholder;
  std::u16string Masked;
  bool ClearPlaceholderOnFirstClick = false, IsMasked = false;

 private:
  void SetTextQuiet(const std::u16string& text);
};

std::u16string MaskedText(size_t count);
std::u16string ClipToLength(const std::u16string& text, int n);

}  // namespace zk
