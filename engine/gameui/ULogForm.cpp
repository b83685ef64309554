/*
 * Lists the dialogue log as coloured rows in a list box and keeps that list in step with the log.
 * Tick compares the log's length with LastShown and either appends rows through AddNewEntries or
 * starts over through Refresh; both end in TrimRows. RowEntries runs parallel to the list's items
 * and holds the log index behind each row, which is how JumpToRow gets from a double click to an
 * entry. OnShow must settle font and width before it refreshes, because wrapping measures with
 * them.
 */
#include "engine/gameui/ULogForm.h"

#include <algorithm>

#include "engine/foundation/PLang.h"
#include "engine/session/USaveLists.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

std::function<void(int32_t entry)> LogFormJumpHook;

namespace {

TLogForm* g_log = nullptr;

// Indexed like TLogForm::Colours and the results of ColourOfKind, so the three must keep one
// order.
const char* const kLogColourNames[6] = {"Log dialogs", "Log messages", "Log hints",
                                        "Log query",   "Log queryanswer", "Log querychoosenanswer"};

std::u16string Decimal(int64_t v) { return AnsiToWide(std::to_string(v)); }

// Which colour and check box an entry kind has; -1: never shown.
int ColourOfKind(int kind) {
  switch (kind) {
    case 0: return 0;
    case 8: return 3;
    case 9: return 4;
    case 10: return 5;
    case 1: return 2;
    default: return (kind >= 2 && kind <= 7) || kind == 11 || kind == 12 ? 1 : -1;
  }
}
// Queries and their answers share box 0 with the dialogues. Kinds without a colour land on 0 too,
// so AddEntryRows has to test the colour first.
int BoxOfKind(int kind) { return kind == 1 ? 2 : ColourOfKind(kind) == 1 ? 1 : 0; }

}  // namespace

// Adds characters one by one and closes a row when the next one does not fit. At 6 pixels a
// character and a limit of 60, "Al: hello world" gives "Al: hello " and "#24 world", the indent
// being the 24 pixels of "Al: ".
std::vector<std::u16string> WrapLogText(const std::u16string& text, int32_t limit,
                                        const std::function<int32_t(const std::u16string&)>& width) {
  std::vector<std::u16string> rows;
  std::u16string row;
  size_t lastBreak = std::u16string::npos;  // the row's length up to and with its last space
  size_t prefixEnd = std::u16string::npos;  // the first row's length up to and with the colon
  bool prefixSeen = false, first = true;
  int32_t indent = 0;
  auto lead = [&] { return indent > 0 && !first ? u"#" + Decimal(indent) + u" " : std::u16string(); };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A space is taken without measuring, so a row may end in one that hangs past the limit.
    if (c == u' ') {
      row += c;
      lastBreak = row.size();
      continue;
    }
    if (c == u':' && !prefixSeen && i < 39) {
      row += c;
      prefixSeen = true;
      prefixEnd = row.size();
      indent = width(text.substr(0, i + 1) + u" ");
      continue;
    }
    const int32_t room = first ? limit : limit - indent;
    // Strictly less: a row exactly as wide as the room already breaks.
    if (width(row + c) < room) {
      row += c;
      continue;
    }
    // Only the space after the speaker's colon is no place to break the first row at.
    const bool usable = lastBreak != std::u16string::npos && lastBreak > 0 &&
                        !(first && prefixEnd != std::u16string::npos && lastBreak == prefixEnd + 1);
    std::u16string rest;
    // Without a usable space the word is cut right here, and the character that did not fit opens
    // the next row.
    if (usable) {
      rest = row.substr(lastBreak);
      row.resize(lastBreak);
    }
    rows.push_back(lead() + row);
    first = false;
    row = rest + c;
    // What was carried over lies behind the last space, so it holds no break point yet.
    lastBreak = std::u16string::npos;
  }
  if (!row.empty()) rows.push_back(lead() + row);
  return rows;
}

// With carriage returns between A, B and C the result is AB: the first return goes without a space
// in its place, and C is dropped.
std::u16string HintLogRow(const std::u16string& text) {
  const size_t cr = text.find(u'\r');
  if (cr == std::u16string::npos) return text;
  const size_t next = text.find(u'\r', cr + 1);
  return text.substr(0, cr) + text.substr(cr + 1, next == std::u16string::npos ? std::u16string::npos : next - cr - 1);
}

TLogForm* LogForm() { return g_log; }

// The form starts without a size; OnShow takes it from the frame.
TLogForm* CreateLogForm(TDXControl* owner) {
  g_log = TDXControl::Create<TLogForm>(owner ? owner : Desktop, 0, 0, 0, 0, u"LogFrom");
  g_log->Hide();
  return g_log;
}

void TLogForm::FormInit() {
  Prefix = ScreenWidth() == 640 ? "640_" : ScreenWidth() == 800 ? "800_" : "1024_";
  const std::u16string p = AnsiToWide(Prefix);
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, p + u"Log:|wind");
  OkButton = Create<TDXImageButton>(this, 0, 0, 0, 0, p + u"Log:|" + GetText(485) + u"$BtOk");
  OkButton->SetCommand(485);
  OkButton->IsCancel = true;
  // The boxes stand in the order BoxOfKind returns: dialogues and questions, messages, hints.
  for (int i = 0; i < 3; ++i) {
    HideBoxes[i] = TDXImageCheckbox::CreateWithCaption(this, p + u"Log:|", GetText(709 + i), u"$Ch" + Decimal(i + 1), 0, 0,
                                                  0, 0);
    HideBoxes[i]->OnChange = [this](TDXControl*) { Refresh(); };
  }
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, p + u"Loglistbox:|Loglistbox");
  List->OnDblClick = [this](TDXControl*) { JumpToRow(List->Selection); };
}

void TLogForm::OnShow() {
  const int32_t stamp = int32_t(CurrentScreenMode) * ScreenWidth();
  if (stamp != LayoutStamp) {
    Prefix = ScreenWidth() == 640 ? "640_" : ScreenWidth() == 800 ? "800_" : "1024_";
    const std::string section = Prefix + "Log";
    OElement w;
    FindUIElement(section, "window", w);
    // The frame fills the form from its own corner; where the form itself stands is decided by
    // Left and Top below.
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    LayButton(OkButton, section, "ok");
    for (int i = 0; i < 3; ++i) {
      OElement e;
      FindUIElement(section, "hide" + std::to_string(i + 1), e);
      HideBoxes[i]->SetElement(e, true);
    }
    for (int i = 0; i < 6; ++i) {
      // Each colour has its own try, so one missing name does not stop the others from being read.
      try {
        Colours[i] = StyleColour(kLogColourNames[i]);
      } catch (const std::exception&) {
        // A colour the definitions lack keeps the log's own.
      }
    }
    // The form may have been made at another screen width: the rows follow this width's template.
    List->SetSection(Prefix + "Loglistbox");
    PlaceListBox(List, section, Prefix + "Loglistbox", "box");
    FindUIElement(Prefix + "Loglistbox", "strings", Strings);
    uint32_t colour = 0;
    // The style's colour is not used, since each row carries its own colour code.
    font_ = StyleFont(Strings.FontStyle.empty() ? "Listbox text" : Strings.FontStyle, colour);
    Width = Frame->Width;
    Height = Frame->Height;
    LayoutStamp = stamp;
  }
  // Rows are wrapped with Strings.Width and font_, so this has to follow the layout above.
  Refresh();
  const TUIParamSet* at = nullptr;
  try {
    at = &GetUIParameter("LogForm");
  } catch (const std::exception&) {
    at = nullptr;  // definitions without the log's place: it stands in the middle of its panel
  }
  // The place is looked up by screen mode and needs both numbers. Otherwise the form is centred:
  // 300 wide in a panel of 400 gives Left 50.
  const int look = std::clamp(int(CurrentScreenMode), 0, 9);
  if (at && size_t(look) < at->Groups.size() && at->Groups[size_t(look)].size() >= 2) {
    Left = at->Groups[size_t(look)][0];
    Top = at->Groups[size_t(look)][1];
  } else {
    Left = ((Parent ? Parent->Width : ScreenWidth()) - Width) / 2;
    Top = ((Parent ? Parent->Height : ScreenHeight()) - Height) / 2;
  }
  LastJump = -1;
}

void TLogForm::AddEntryRows(size_t index) {
  const TDialogLog& e = DialogLog()[index];
  const int colour = ColourOfKind(e.kind);
  if (e.text.empty() || colour < 0 || HideBoxes[BoxOfKind(e.kind)]->Checked) return;
  // Entry 12 in the default dialogue colour 0xE0E0E0 starts with "{12}#C14737632 ".
  const std::u16string head = u"{" + Decimal(int64_t(index)) + u"}#C" + Decimal(Colours[colour]) + u" ";
  std::vector<std::u16string> rows;
  if (colour == 1) rows = {e.text};
  else if (e.kind == 1) rows = {HintLogRow(e.text)};
  else {
    const TDXFont* f = font_;
    const int32_t limit = Strings.Width > 0 ? Strings.Width : List->Width;
    // A list without a width (no layout) shows each entry on one row.
    if (limit <= 0) rows = {e.text};
    else rows = WrapLogText(e.text, limit, [f](const std::u16string& s) { return f ? FontTextWidth(f, s) : int32_t(s.size()) * 6; });
  }
  for (const std::u16string& r : rows) {
    // One item and one RowEntries element per row: TrimRows erases the same number from the front
    // of both.
    List->AddItem(head + r, intptr_t(index));
    RowEntries.push_back(int32_t(index));
  }
}

void TLogForm::TrimRows() {
  if (RowEntries.empty()) return;
  // The oldest entries go whole once more than the bound are listed.
  std::vector<int32_t> entries = RowEntries;
  // The rows of an entry are neighbours, so unique leaves one element per entry and the bound
  // counts entries, not rows.
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  if (entries.size() <= kMaxLogFormEntries) return;
  // With 503 entries listed this is the fourth, and the rows of the three before it go.
  const int32_t keepFrom = entries[entries.size() - kMaxLogFormEntries];
  size_t drop = 0;
  while (drop < RowEntries.size() && RowEntries[drop] < keepFrom) ++drop;
  List->Items.erase(List->Items.begin(), List->Items.begin() + ptrdiff_t(drop));
  List->Objects.erase(List->Objects.begin(), List->Objects.begin() + ptrdiff_t(std::min(drop, List->Objects.size())));
  RowEntries.erase(RowEntries.begin(), RowEntries.begin() + ptrdiff_t(drop));
}

void TLogForm::Refresh() {
  List->Clear();
  RowEntries.clear();
  const auto& log = DialogLog();
  // A log of 620 entries is read from index 120. Hidden kinds count here, so older entries do not
  // fill their places.
  const size_t from = log.size() > kMaxLogFormEntries ? log.size() - kMaxLogFormEntries : 0;
  for (size_t i = from; i < log.size(); ++i) AddEntryRows(i);
  TrimRows();
  List->Selection = int32_t(List->Items.size()) - 1;
  List->ClampSelection();
  List->Invalidate();
  // Counts hidden entries as well; otherwise Tick would take them for new ones on each call.
  LastShown = int32_t(log.size()) - 1;
}

void TLogForm::AddNewEntries() {
  const auto& log = DialogLog();
  for (size_t i = size_t(LastShown + 1); i < log.size(); ++i) AddEntryRows(i);
  TrimRows();
  List->Selection = int32_t(List->Items.size()) - 1;
  List->ClampSelection();
  List->Invalidate();
  LastShown = int32_t(log.size()) - 1;
}

void TLogForm::Tick() {
  const int32_t count = int32_t(DialogLog().size());
  if (count == LastShown + 1) return;
  // New entries at the end take rows of their own; a log emptied or replaced is listed again.
  if (count > LastShown + 1) AddNewEntries();
  else Refresh();
}

void TLogForm::JumpToRow(int32_t row) {
  if (row < 0 || row >= int32_t(RowEntries.size())) return;
  LastJump = RowEntries[size_t(row)];
  if (LogFormJumpHook) LogFormJumpHook(LastJump);
}

bool TLogForm::HandleEvent(const TDXEvent& event) {
  if (event.Kind != evKeyDown) return false;
  if (event.Key == 13 || event.Key == 27) {
    Hide();
    return true;
  }
  if (event.Key == 33 || event.Key == 34 || (event.Key >= 37 && event.Key <= 40)) {
    // The list has the focus just for this paging or arrow key, then the control that had it
    // before gets it back.
    TDXControl* focus = FocusControl;
    List->SetFocus();
    List->HandleEvent(event);
    SetFocusControl(focus);
    return true;
  }
  return false;
}

// Enter and Esc close the log also while a control of another form keeps the keyboard.
void TLogForm::KeyDown(uint16_t key, uint8_t) {
  if (key == 13 || key == 27) Hide();
}

void TLogForm::Command(int32_t id) {
  if (id == 485) Hide();
}

}  // namespace zk
