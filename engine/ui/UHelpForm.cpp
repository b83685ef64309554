/*
 * Turns numbered help lines into a topic map, a tree of rows and a rendered page, and drives the
 * form that shows them. A selected row or a clicked link ends in ShowPage, which composes the
 * tagged text, runs the renderer once to measure and once to draw, and hands the link areas to the
 * box. Both passes must receive the same text, styles and margins, or the surface size and the
 * drawing disagree. Topic keys such as "1.2." carry the hierarchy: the number of dots is the
 * level, and a parent is a prefix of its children. PageKey, History and RecordHistory decide
 * whether a page is drawn again and whether it is remembered.
 */
#include "engine/ui/UHelpForm.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Set by CreateHelpForm and cleared by the form's destructor, so HelpForm() gives null before and
// after the form's life.
THelpForm* g_help = nullptr;

// The level of a key: "1." gives 1 and "1.2.3." gives 3.
int CountDots(const std::u16string& s) { return int(std::count(s.begin(), s.end(), u'.')); }

// Used to compare tag names without regard to case; link targets and picture names are still taken
// from the tag as written.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s) c = char16_t(std::towupper(wint_t(c)));
  return s;
}

std::u16string Number(int i) { return AnsiToWide(std::to_string(i)); }

// The order matches the style numbers 1 to 6 that the renderer pushes: style n uses entry n - 1
// here and in THelpStyles.
const char* const kHelpStyleNames[6] = {"Help normal text", "Help nadpis text",  "Help target text",
                                        "Help bold text",   "Help italic text", "Help caption text"};

// The renderer of one page: both passes run the same walk; only the drawing pass draws.
class THelpRenderer {
 public:
  // The styles are kept by reference and must outlive the renderer. Lines are measured against
  // width - x0, so a width of 300 with a margin of 10 leaves 290 for text.
  THelpRenderer(const THelpStyles& st, TSurf* target, const std::u16string& key, int x0, int y0, int width)
      : st_(st), target_(target), key_(key), x0_(x0), W_(width), L_(st.LineHeight()) {
    pen_ = lineStart_ = x0;
    y_ = y0;
  }

  // Collects characters in pending_ until a tag or a full line forces them out. A tag without ">"
  // swallows the rest of the page, which ends the walk.
  THelpPage Run(const std::u16string& page) {
    for (i_ = 0; i_ < page.size(); ++i_) {
      const char16_t c = page[i_];
      if (c == u'<') {
        size_t end = i_ + 1;
        while (end < page.size() && page[end] != u'>') {
          // Moving i_ makes the substring below start after the last "<": "<x <B>" is read as the
          // tag "B", and the text between the two brackets is dropped.
          if (page[end] == u'<') i_ = end;  // a "<" before the ">" starts the tag anew
          ++end;
        }
        Tag(page.substr(i_ + 1, end - i_ - 1), page, end);
        i_ = end;
        continue;
      }
      // Flush already leaves a gap of one "M" after each piece of text, so a blank at the start of
      // the next piece is not needed.
      if (c == u' ' && pending_.empty()) continue;
      pending_ += c;
      if (!Fits()) Break(page);
    }
    Flush(pending_);
    THelpPage out;
    out.width = maxX_;
    // y_ is the top of the last line, so that line's height and the line gap are added.
    out.height = y_ + L_ + 2;
    out.links = std::move(links_);
    out.scrollTo = scrollTo_;
    return out;
  }

 private:
  // Styles count from 1. Without a font, text measures 0 and is not drawn.
  const TDXFont* Font() const { return st_.fonts[style_ - 1]; }
  int TextW(const std::u16string& s) const { return Font() ? FontTextWidth(Font(), s) : 0; }
  // The extra "M" is the gap Flush will add after the text.
  bool Fits() const { return (pen_ - lineStart_) + TextW(pending_ + u"M") <= W_ - x0_; }

  // Called when the pending text has outgrown the line. The text up to its last blank is placed
  // and the rest moves down; a single word that fits a whole line moves down entire. A word wider
  // than a line is placed where it stands, and its next character then starts a new line because
  // the pen is already past the end.
  void Break(const std::u16string& page) {
    // A blank right after the break is dropped only where nothing stays pending: a word carried
    // to the next line keeps the blank that parts it from the next.
    const size_t blank = pending_.rfind(u' ');
    if (blank != std::u16string::npos && blank > 0) {
      std::u16string rest = pending_.substr(blank + 1);
      if (rest.empty() && i_ + 1 < page.size() && page[i_ + 1] == u' ') ++i_;
      // Flush empties pending_, so the rest is cut off before this call and put back after it. The
      // line step must follow, or the first part would land on the new line.
      Flush(pending_.substr(0, blank));
      pending_ = rest;
      LineStep();
    } else if (TextW(pending_) < W_ - x0_) {
      const std::u16string keep = pending_;
      pending_.clear();
      LineStep();
      pending_ = keep;
    } else {
      Flush(pending_);
    }
  }

  // The text is taken by value because callers pass pending_ itself, which is cleared first.
  void Flush(std::u16string text) {
    pending_.clear();
    if (text.empty()) return;
    if (target_ && Font()) {
      // Smaller fonts are set to the bottom of the common line height: with a line of 20 and a
      // font of 14, text at y 100 is drawn at 106.
      const int top = y_ + L_ - FontHeight(Font());
      // Text that does not fit the surface is skipped, but the pen still advances below, so the
      // layout does not depend on what was drawn.
      if (pen_ >= 0 && top >= 0 && pen_ < target_->width && top + FontHeight(Font()) <= target_->height &&
          target_->Lock()) {
        target_->font = Font();
        target_->TextOut(pen_, top, 0, st_.colours[style_ - 1], st_.colours[style_ - 1], text, inLink_ ? 640 : 128,
                         0, target_->width);
        target_->Unlock();
      }
    }
    pen_ += TextW(text + u"M");
    maxX_ = std::max(maxX_, pen_);
  }

  // A link that runs over a line end is split: the area so far gets its width from the old pen,
  // and a second area with the same target opens on the new line. The flow is ended before the pen
  // is set, so the pen takes the restored margin.
  void LineStep() {
    if (inLink_ && target_ && !links_.empty()) links_.back().width = pen_ - links_.back().left;
    y_ += L_ + 2;
    if (cursorFlow_ && y_ > flowBottom_) EndFlow(false);
    pen_ = lineStart_;
    if (inLink_ && target_) links_.push_back({links_.back().target, pen_, y_, 0, L_});
  }

  // Gives back the margin and width saved by Picture. With toBottom, the following text also
  // starts no higher than the flow's bottom.
  void EndFlow(bool toBottom) {
    if (!iconFlow_ && !cursorFlow_) return;
    iconFlow_ = cursorFlow_ = false;
    lineStart_ = savedLineStart_;
    W_ = savedW_;
    if (toBottom) y_ = std::max(y_, flowBottom_);
  }

  void Push(int s) {
    stack_.push_back(s);
    style_ = s;
  }
  // Returns to the enclosing style, or to style 1 when nothing is open, so surplus closing tags do
  // no harm.
  void Pop() {
    if (!stack_.empty()) stack_.pop_back();
    style_ = stack_.empty() ? 1 : stack_.back();
  }

  // Kind 0 stands alone and text goes on below it; kinds 1 and 2 move the left margin so that text
  // flows beside the picture. An icon's flow ends at the next line-ending tag, a cursor's once the
  // lines have passed the picture.
  void Picture(const std::u16string& tag, size_t prefix, int kind) {
    // The character after ": " is skipped; the name runs to the end of the tag.
    const std::u16string name = tag.size() > prefix + 1 ? tag.substr(prefix + 1) : std::u16string();
    if (!pending_.empty()) {
      Flush(pending_);
      LineStep();
    }
    std::string file = "help\\Images\\" + WideToAnsi(name) + ".tga";
    if (!InterfacePictureThere(file)) file = "help\\Images\\NoImg.tga";
    TSurf picture("HelpPicture");
    picture.systemMemory = true;
    picture.colorKey = (kind == 0 && !iconFlow_ && !cursorFlow_) ? 0x6A6A6A : 255;
    picture.SetImage(file);
    int w = 0, h = 0;
    try {
      if (picture.Activate()) w = picture.width, h = picture.height;
    } catch (const std::exception&) {
      w = h = 0;  // no picture at all: nothing drawn, no room taken
    }
    if (target_ && w > 0 && lineStart_ + w <= target_->width && y_ + h <= target_->height)
      target_->Draw(lineStart_, y_, &picture, 0, 0, w, h, 0);
    maxX_ = std::max(maxX_, lineStart_ + w);
    if (kind == 0) {
      // Moves down in whole lines until the picture is cleared: a height of 50 with lines of 20
      // including the gap gives 50 / 20 + 1 = 3 steps, or 60 pixels.
      for (int n = h / (L_ + 2) + 1; n > 0; --n) LineStep();
      return;
    }
    // An earlier flow must end before the margins are saved, or its shifted margin would be
    // restored later as the normal one.
    EndFlow(false);
    savedLineStart_ = lineStart_;
    savedW_ = W_;
    // Rounded down to whole lines: a height of 50 with steps of 20 gives y + 40. Lines at y, y +
    // 20 and y + 40 stay beside a cursor picture, and the step to y + 60 ends the flow.
    flowBottom_ = (h / (L_ + 2)) * (L_ + 2) + y_;
    const int shift = w + TextW(u"M");
    lineStart_ += shift;
    pen_ = lineStart_;
    // The width shrinks by as much as the margin grows, so the right edge of the text stays where
    // it was.
    W_ -= shift;
    (kind == 1 ? iconFlow_ : cursorFlow_) = true;
  }

  // Tags that change the style or the line flush pending_ first, since pending text is measured
  // and drawn in the style current at the flush. An unknown tag is dropped without effect.
  void Tag(const std::u16string& tag, const std::u16string& page, size_t end) {
    const std::u16string up = Upper(tag);
    auto starts = [&](const char16_t* p) { return up.rfind(p, 0) == 0; };
    if (up == u"H") {
      Flush(pending_);
      style_ = 1;
      Push(2);
      // The blank after the key keeps "1.2." from matching the heading "1.2.1. Title".
      if (target_ && page.compare(end + 1, key_.size() + 1, key_ + u" ") == 0) scrollTo_ = y_;
    } else if (up == u"P") {
      Flush(pending_);
      style_ = 1;
    } else if (up == u"B" || up == u"I" || up == u"CAPTION") {
      Flush(pending_);
      style_ = 1;
      Push(up == u"B" ? 4 : up == u"I" ? 5 : 6);
    } else if (up == u"/B" || up == u"/I" || up == u"/CAPTION") {
      Flush(pending_);
      style_ = 1;
      Pop();
    } else if (up == u"/P" || up == u"BR" || up == u"/H") {
      // A heading's end steps twice, leaving an empty line below it. These tags also close one
      // style, so a bold passage does not continue past a BR inside it.
      Flush(pending_);
      LineStep();
      if (up == u"/H") LineStep();
      if (iconFlow_) EndFlow(true);
      Pop();
    } else if (starts(u"GOTO ")) {
      // ComposeHelpPage writes a blank before ">", which stays in the target until FollowHelpLink
      // trims it.
      if (target_) links_.push_back({tag.substr(5), pen_, y_, 0, L_});
      Flush(pending_);
      Push(3);
      inLink_ = true;
    } else if (up == u"/GOTO") {
      Flush(pending_);
      // The flush has moved the pen over the link's text, which gives the width of its last area.
      if (target_ && !links_.empty()) {
        links_.back().width = pen_ - links_.back().left;
        links_.back().height = L_;
      }
      Pop();
      inLink_ = false;
    } else if (starts(u"IMAGE: ")) {
      Picture(tag, 7, 0);
    } else if (starts(u"ICON: ")) {
      Picture(tag, 6, 1);
    } else if (starts(u"CURSOR: ")) {
      Picture(tag, 8, 2);
    } else if (starts(u"TABWIDTH: ")) {
      // Reads the column widths as percentages: "30 45 25" gives 30, 45 and 25. The value -1 means
      // that no digit has been read since the last separator.
      columns_.clear();
      int value = -1;
      for (char16_t c : tag.substr(10)) {
        if (c >= u'0' && c <= u'9') value = (value < 0 ? 0 : value * 10) + (c - u'0');
        else if (value >= 0) columns_.push_back(value), value = -1;
      }
      if (value >= 0) columns_.push_back(value);
    } else if (starts(u"TABLE")) {
      Flush(pending_);
      LineStep();
      inTable_ = true;
      tableLeft_ = lineStart_;
      tableTop_ = rowTop_ = rowBottom_ = y_;
      // Must be set before ColumnWidth is called, which takes its percentages from it.
      tableWidth_ = W_;
      column_ = 0;
      W_ = ColumnWidth(0);
    } else if (up == u"TD") {
      colWidth_ = ColumnWidth(column_++);
      W_ = colWidth_;
    } else if (up == u"/TD") {
      Flush(pending_);
      // Ending the flow first restores the cell's own margin, which is then moved to the next
      // column, and brings y_ below the icon, so that the row is tall enough.
      EndFlow(true);
      lineStart_ += colWidth_;
      pen_ = lineStart_;
      rowBottom_ = std::max(rowBottom_, y_);
      // The next cell starts at the row's top again; rowBottom_ keeps the lowest end of the cells
      // so far.
      y_ = rowTop_;
    } else if (up == u"/TR") {
      column_ = 0;
      // The next row starts one line below the end of the tallest cell.
      y_ = rowBottom_;
      LineStep();
      rowTop_ = rowBottom_ = y_;
      lineStart_ = pen_ = tableLeft_;
    } else if (up == u"/TABLE") {
      inTable_ = false;
      W_ = tableWidth_;
      // The margin comes before the line step, which puts the pen on it.
      lineStart_ = tableLeft_;
      LineStep();
      // A later table without its own widths then gets one column over its full width.
      columns_.clear();
    }
  }

  // A column beyond the widths given (or a table without them) takes what is left of the table.
  int ColumnWidth(size_t n) const {
    // In a table 400 wide with widths 30 and 50, the columns take 120 and 200, and a third takes
    // the remaining 80.
    if (n < columns_.size()) return int(std::lround(columns_[n] / 100.0 * tableWidth_));
    int used = 0;
    for (size_t i = 0; i < n && i < columns_.size(); ++i) used += int(std::lround(columns_[i] / 100.0 * tableWidth_));
    return std::max(0, tableWidth_ - used);
  }

  const THelpStyles& st_;
  TSurf* target_;
  std::u16string key_;
  // W_ is the limit for the current column or flow and still includes x0_; L_ is the line height
  // without the gap of 2.
  int x0_, W_, L_;
  int pen_ = 0, lineStart_ = 0, y_ = 0, maxX_ = 0;
  size_t i_ = 0;
  // Text read but not yet placed, all of it in the current style.
  std::u16string pending_;
  int style_ = 1;
  std::vector<int> stack_;
  bool inLink_ = false, inTable_ = false, iconFlow_ = false, cursorFlow_ = false;
  // The margin and width from before the current flow, and the y up to which it reaches.
  int savedLineStart_ = 0, savedW_ = 0, flowBottom_ = 0;
  int tableLeft_ = 0, tableTop_ = 0, rowTop_ = 0, rowBottom_ = 0, tableWidth_ = 0, colWidth_ = 0;
  size_t column_ = 0;
  std::vector<int> columns_;
  // Filled only by the drawing pass, in page coordinates.
  std::vector<THelpLink> links_;
  int scrollTo_ = -1;
};

}  // namespace

// ---- topics ---------------------------------------------------------------------------------

std::vector<std::u16string> THelpTopics::Children(const std::u16string& key) const {
  // Counting up keeps numeric order, so "10." follows "9."; the map's own order would put it
  // before "2.".
  std::vector<std::u16string> out;
  for (int i = 1;; ++i) {
    const std::u16string child = key + Number(i) + u".";
    if (!Has(child)) break;
    out.push_back(child);
  }
  return out;
}

// From "1.2.<H>1.2. Title</H>text" the key is "1.2.", the title "Title", and the content starts at
// the first "<". Lines without a key are skipped, and a repeated key keeps the last line's topic.
// Topics with the same title share one expanded flag.
THelpTopics BuildHelpTopics(const std::vector<std::u16string>& lines) {
  THelpTopics t;
  for (const std::u16string& line : lines) {
    const size_t lt = line.find(u'<');
    const std::u16string key = line.substr(0, lt);
    if (key.empty()) continue;
    THelpTopics::TTopic topic;
    if (lt != std::u16string::npos) topic.content = line.substr(lt);
    const size_t h = topic.content.find(u"<H>"), he = topic.content.find(u"</H>");
    const std::u16string heading =
        h != std::u16string::npos && he != std::u16string::npos && he > h ? topic.content.substr(h + 3, he - h - 3) : u"";
    // The dots inside the number have no blank after them, so the first ". " ends the number.
    const size_t dot = heading.find(u". ");
    topic.title = dot == std::u16string::npos ? std::u16string() : heading.substr(dot + 2);
    t.keyOfTitle[topic.title] = key;
    t.expanded[topic.title] = false;
    t.byKey[key] = std::move(topic);
  }
  // Runs after all lines are read, because a child's line may come later than its parent's.
  for (auto& [key, topic] : t.byKey) topic.leaf = !t.Has(key + u"1.");
  return t;
}

std::vector<THelpTreeRow> HelpTreeRows(const THelpTopics& topics) {
  std::vector<THelpTreeRow> rows;
  std::function<void(const std::u16string&)> add = [&](const std::u16string& parent) {
    for (const std::u16string& k : topics.Children(parent)) {
      const auto& topic = topics.byKey.at(k);
      // The number after "#" grows by 20 for each level: "1." gives 0, "1.2." gives 20 and
      // "1.2.3." gives 40.
      rows.push_back({k, u"{" + k + u"} #" + Number(CountDots(k) * 20 - 20) + u" " + topic.title});
      auto e = topics.expanded.find(topic.title);
      if (e != topics.expanded.end() && e->second) add(k);
    }
  };
  add(u"");
  return rows;
}

// A level-4 key has no page of its own: its level-3 ancestor is shown with its direct children
// below it. The result is empty for an unknown key.
std::u16string ComposeHelpPage(const THelpTopics& topics, const std::u16string& key) {
  if (!topics.Has(key)) return {};
  std::u16string page;
  if (CountDots(key) < 3) {
    page = topics.byKey.at(key).content + u"<BR>";
    for (const std::u16string& c : topics.Children(key))
      page += u"<GOTO " + c + u" >" + c + u" " + topics.byKey.at(c).title + u"</GOTO><BR>";
    return page;
  }
  // Cuts just after the third dot, so "1.2.3.4." becomes "1.2.3." and a level-3 key stays whole.
  size_t cut = 0;
  for (int dots = 0; cut < key.size() && dots < 3; ++cut)
    if (key[cut] == u'.') ++dots;
  const std::u16string a = key.substr(0, cut);
  if (!topics.Has(a)) return {};
  page = topics.byKey.at(a).content;
  for (const std::u16string& c : topics.Children(a)) page += u"<BR><BR>" + topics.byKey.at(c).content;
  return page;
}

// One height for all styles keeps the line grid even when a line mixes fonts.
int32_t THelpStyles::LineHeight() const {
  int32_t l = 0;
  for (const TDXFont* f : fonts) l = std::max(l, FontHeight(f));
  return l;
}

THelpPage RenderHelpPage(const std::u16string& page, const std::u16string& key, const THelpStyles& styles,
                         int32_t x0, int32_t y0, int32_t width, TSurf* target) {
  return THelpRenderer(styles, target, key, x0, y0, width).Run(page);
}

// A file that cannot be read gives no lines, and so an empty tree.
std::vector<std::u16string> ReadHelpFile() {
  std::vector<uint8_t> bytes;
  if (!GameReadFile(GameLocalizedName("Interface\\Help\\Help.wri"), bytes)) return {};
  return WideTextLines(bytes);
}

// ---- the form -------------------------------------------------------------------------------

THelpForm* HelpForm() { return g_help; }

THelpForm* CreateHelpForm() {
  g_help = TDXControl::Create<THelpForm>(Desktop, 0, 0, 0, 0, u"HelpForm");
  g_help->Hide();
  return g_help;
}

THelpForm::~THelpForm() {
  // The destruction of an older form leaves a newer one registered.
  if (g_help == this) g_help = nullptr;
}

void THelpForm::Paint() {
  if (Desktop) Desktop->Canvas->FillRect(0, 0, Desktop->Width, Desktop->Height, 0);
}

void THelpForm::Tick() {
  if (BackgroundTick) BackgroundTick();
}

// The controls must exist before the topics are loaded, since loading fills the tree.
void THelpForm::FormInit() {
  ScreenMode = 1;
  BackButton = CreateCommandButton(this, u"Help", 704, u"Back");
  ForwardButton = CreateCommandButton(this, u"Help", 705, u"Forward");
  CloseButton = CreateCommandButton(this, u"Help", 706, u"Done");
  CloseButton->IsCancel = true;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Help:|wind");
  Frame->SendToBack();
  Tree = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Help listbox:|tree");
  Tree->OnChange = [this](TDXControl*) { ShowHelpTopic(); };
  Tree->OnDblClick = [this](TDXControl*) { ToggleExpanded(); };
  Tree->OnEscape = [this](TDXControl*) { Command(706); };
  Box = Create<THelpBox>(this, 0, 0, 0, 0, u"Plocha");
  Box->Form = this;
  Box->Image = Create<TDXImage>(Box, 0, 0, 0, 0, u"Plocha Img");
  PageSurface = std::make_unique<TSurf>("PlochaImSurf");
  PageSurface->systemMemory = true;
  PageSurface->SetSize(PageWidth, PageHeight, true);
  LoadTopics(ReadHelpFile());
}

void THelpForm::LoadTopics(const std::vector<std::u16string>& lines) {
  Topics = BuildHelpTopics(lines);
  // Forgetting the page makes the next ShowPage draw even when the key is the same.
  PageKey.clear();
  RebuildTree();
}

// Row numbers shift when topics open or close, so the selection is carried over by key; if that
// key has no row any more, the first row is selected. The change handler is taken off meanwhile,
// so refilling the list opens no page.
void THelpForm::RebuildTree() {
  const int32_t old = Tree->Selection;
  const std::u16string kept = old >= 0 && old < int32_t(RowKeys.size()) ? RowKeys[size_t(old)] : u"";
  auto change = Tree->OnChange;
  Tree->OnChange = nullptr;
  Tree->Clear();
  RowKeys.clear();
  for (const THelpTreeRow& row : HelpTreeRows(Topics)) {
    Tree->AddItem(row.text);
    RowKeys.push_back(row.key);
  }
  Tree->Selection = -1;
  for (size_t i = 0; i < RowKeys.size(); ++i)
    if (RowKeys[i] == kept) Tree->Selection = int32_t(i);
  if (Tree->Selection < 0 && !RowKeys.empty()) Tree->Selection = 0;
  Tree->ClampSelection();
  Tree->OnChange = change;
}

std::u16string THelpForm::SelectedKey() const {
  const int32_t s = Tree->Selection;
  return s >= 0 && s < int32_t(RowKeys.size()) ? RowKeys[size_t(s)] : u"";
}

// Does nothing on a leaf or without a selection. The flag belongs to the title, so topics with
// equal titles open and close together.
void THelpForm::ToggleExpanded() {
  const std::u16string key = SelectedKey();
  if (key.empty() || Topics.byKey.at(key).leaf) return;
  bool& e = Topics.expanded[Topics.byKey.at(key).title];
  e = !e;
  RebuildTree();
}

void THelpForm::ShowHelpTopic() {
  Box->Hide();
  ShowPage(SelectedKey());
  Box->Show();
}

// Nothing happens for an empty or unknown key or the page already shown. The measuring pass runs
// without a target to find the size, then the surface is resized and the same text drawn into it;
// link areas and the scroll position come from the second pass.
void THelpForm::ShowPage(const std::u16string& key) {
  if (key.empty() || key == PageKey || !Topics.Has(key)) return;
  Box->Links.clear();
  const std::u16string page = ComposeHelpPage(Topics, key);
  OElement image, current;
  FindUIElement("Help", "listbox image", image);
  FindUIElement("Help", "current help", current);
  const int x0 = std::abs(image.X - current.X), y0 = std::abs(image.Y - current.Y);
  const int w = image.Width > 0 ? image.Width : std::max(100, Box->Width - 20);
  const THelpPage measured = RenderHelpPage(page, key, Styles, x0, y0, w, nullptr);
  // The surface is at least as large as the box, so a short page still covers it.
  PageWidth = std::max({measured.width, Box->Width, 1});
  PageHeight = std::max({measured.height, Box->Height, 1});
  PageSurface->SetSize(PageWidth, PageHeight, true);
  if (PageSurface->Activate()) PageSurface->FillRect(0, 0, PageWidth, PageHeight, 0);
  THelpPage drawn = RenderHelpPage(page, key, Styles, x0, y0, w, PageSurface.get());
  Box->Links = std::move(drawn.links);
  TDXImage* img = Box->Image;
  img->Picture = PageSurface.get();
  img->HasImage = true;
  if (img->VBar) {
    // The scroll range is what does not fit: a page of 900 in a view of 400 scrolls from 0 to 500.
    // A heading near the end is therefore clamped to the last position.
    img->VBar->Max = std::max(0, PageHeight - img->Height);
    img->VBar->SetPosition(std::clamp(drawn.scrollTo < 0 ? 0 : drawn.scrollTo, 0, img->VBar->Max));
  }
  img->Invalidate();
  PageKey = key;
  // A new page goes to the end of the history even after steps back, and the same key is not
  // stored twice in a row. The very first page leaves the Back button hidden.
  if (RecordHistory && (History.empty() || History.back() != key)) {
    ForwardButton->Hide();
    if (!History.empty()) BackButton->Show();
    History.push_back(key);
    HistoryPos = int32_t(History.size()) - 1;
  }
}

// Walks the target level by level, "1." then "1.2." then "1.2.3.", and stops at the first missing
// one, so a link to an absent topic opens its deepest existing ancestor. The levels above the
// target are expanded so that its row can appear in the tree.
void THelpForm::FollowHelpLink(std::u16string target) {
  if (target == u"0.") return;
  while (!target.empty() && target.back() == u' ') target.pop_back();
  std::u16string found;
  for (size_t at = target.find(u'.'); at != std::u16string::npos; at = target.find(u'.', at + 1)) {
    const std::u16string prefix = target.substr(0, at + 1);
    if (!Topics.Has(prefix)) break;
    found = prefix;
    if (prefix != target) Topics.expanded[Topics.byKey.at(prefix).title] = true;
  }
  if (found.empty()) return;
  // Without this, moving the selection could open the row's page through ShowHelpTopic before the
  // target's own.
  auto change = Tree->OnChange;
  Tree->OnChange = nullptr;
  RebuildTree();
  // The last row is the fallback when no row has the title; otherwise the first match wins.
  Tree->Selection = int32_t(RowKeys.size()) - 1;
  for (size_t i = 0; i < RowKeys.size(); ++i)
    if (Topics.byKey.at(RowKeys[i]).title == Topics.byKey.at(found).title) {
      Tree->Selection = int32_t(i);
      break;
    }
  Tree->ClampSelection();
  Tree->OnChange = change;
  // A deeper topic than the rows show opens inside its ancestor's page, at its heading.
  Box->Hide();
  ShowPage(found);
  Box->Show();
}

void THelpForm::OnShow() {
  // The positions are laid out again only after the screen mode has changed.
  if (LayoutMode != CurrentScreenMode) {
    OElement w, current;
    FindUIElement("Help", "window", w);
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    FindUIElement("Help", "current help", current);
    Box->SetBounds(current.X, current.Y, current.Width, current.Height);
    Box->Image->SetBounds(0, 0, current.Width, current.Height);
    Box->Image->EnableScrollBars(true, false);
    PlaceListBox(Tree, "Help listbox", "Help listbox");
    OElement at;
    FindUIElement("Help", "listbox", at);
    Tree->Left = at.X;
    Tree->Top = at.Y;
    LayButton(CloseButton, "Help", "done");
    LayButton(BackButton, "Help", "back");
    LayButton(ForwardButton, "Help", "forward");
    Width = Frame->Width;
    Height = Frame->Height;
    CenterOnScreen();
    LayoutMode = CurrentScreenMode;
  }
  // The fonts are fetched on each showing and must be ready before ShowHelpTopic measures the
  // page.
  for (int s = 0; s < 6; ++s) Styles.fonts[s] = StyleFont(kHelpStyleNames[s], Styles.colours[s]);
  if (Box->Image->VBar) Box->Image->VBar->Step = Styles.LineHeight();
  // A fresh showing draws its page again and starts a new history with it.
  PageKey.clear();
  History.clear();
  HistoryPos = -1;
  BackButton->Hide();
  ForwardButton->Hide();
  RecordHistory = true;
  ShowHelpTopic();
}

void THelpForm::Command(int32_t id) {
  if (id == 704 || id == 705) {
    const int32_t to = HistoryPos + (id == 704 ? -1 : 1);
    if (to < 0 || to >= int32_t(History.size())) return;
    HistoryPos = to;
    // Recording is off during the jump, or going back would add the old page as a new entry.
    RecordHistory = false;
    FollowHelpLink(History[size_t(to)]);
    RecordHistory = true;
    // With three entries, going back from the last leaves position 1, where both buttons show; at
    // position 0 Back disappears.
    BackButton->SetVisible(HistoryPos > 0);
    ForwardButton->SetVisible(HistoryPos < int32_t(History.size()) - 1);
  } else if (id == 706) {
    ModalResult = 706;
    // A modal form is left to its result; one that is not modal has to hide itself.
    if (!Modal) Hide();
  }
}

bool THelpBox::HandleEvent(const TDXEvent& event) {
  TDXImageScrollBar* bar = Image ? Image->VBar : nullptr;
  if (event.Kind == evLeftDown && event.IsMouse) {
    SetFocus();
    // Link areas are in page coordinates, so the scroll position is added to the mouse's y.
    const int y = event.Y + (bar ? bar->Position : 0);
    for (const THelpLink& l : Links)
      if (event.X >= l.left && event.X < l.left + l.width && y >= l.top && y < l.top + l.height) {
        // Following the link replaces Links, so the loop must stop right after this call and not
        // touch the entry again. The target is passed by value and survives that.
        if (Form) Form->FollowHelpLink(l.target);
        break;
      }
  } else if (event.Kind == evKeyDown) {
    if (event.Key == 27 && Form) Form->Command(706);
    if (bar) {
      // A page step is one line shorter than the box, so a line of the old view stays visible.
      const int page = std::max(1, Height - bar->Step);
      if (event.Key == 33) bar->SetPosition(std::max(bar->Min, bar->Position - page));
      if (event.Key == 34) bar->SetPosition(std::min(bar->Max, bar->Position + page));
      if (event.Key == 38) bar->SetPosition(std::max(bar->Min, bar->Position - bar->Step));
      if (event.Key == 40) bar->SetPosition(std::min(bar->Max, bar->Position + bar->Step));
      Image->Invalidate();
    }
  }
  return true;
}

}  // namespace zk
