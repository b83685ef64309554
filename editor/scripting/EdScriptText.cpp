/*
 * Keeps the text of the script editor as a list of lines and changes it through a few primitives
 * that add or remove a line or a piece of one. These primitives also write the undo record, shift
 * the block and bookmarks, renew the highlighting and tell the host which lines to redraw; Undo
 * runs their inverses without recording. KeyDown and the mouse methods turn input into cursor
 * moves, selections and such edits, with KeyDown expected before the KeyPress of the same key.
 * Lines and columns count from 1, while lines_ is indexed from 0.
 */
#include "editor/scripting/EdScriptText.h"

#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zk::ed {

// ---------------------------------------------------------------------------------------------
// Lines

void TEdLines::MoveGap(int32_t to) {
  // The lines before gap_ stand at the front of store_ and the others at its very end, with the
  // free slots between. Moving the gap costs one move per line passed, so edits close to each
  // other are cheap.
  const size_t gapLength = store_.size() - size_t(count_);
  if (gapLength == 0) {  // nothing to move, and no line may be moved onto itself
    gap_ = to;
    return;
  }
  while (gap_ > to) {  // the gap moves up: the line before it goes behind it
    --gap_;
    // With eight slots and five lines the gap is three long: going from 5 to 4 moves the line in
    // slot 4 to slot 7.
    store_[size_t(gap_) + gapLength] = std::move(store_[size_t(gap_)]);
  }
  while (gap_ < to) {
    store_[size_t(gap_)] = std::move(store_[size_t(gap_) + gapLength]);
    ++gap_;
  }
}

void TEdLines::Reserve(int32_t n) {
  if (size_t(n) <= store_.size()) return;
  // resize adds its slots at the end, so the gap has to be there first. Lines left behind the gap
  // would no longer be the last ones in store_, and the index arithmetic would miss them.
  MoveGap(count_);
  store_.resize(size_t(n));
}

void TEdLines::Insert(int32_t i, TEdLine line) {
  if (size_t(count_) == store_.size()) Reserve(std::max<int32_t>(64, count_ * 2));
  MoveGap(i);
  store_[size_t(gap_)] = std::move(line);
  ++gap_;
  ++count_;
}

void TEdLines::Remove(int32_t i) {
  // With the gap right behind line i, stepping gap_ back by one takes the line into the gap. Its
  // slot is then overwritten so that the old text is released.
  MoveGap(i + 1);
  --gap_;
  --count_;
  store_[size_t(gap_)] = TEdLine{};
}

void TEdLines::Clear() {
  store_.clear();
  count_ = 0;
  gap_ = 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

void TrimRight(std::string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
}

// Tabs become blanks up to the next multiple of 8 of the expanded length.
std::string ExpandTabs(std::string_view line) {
  if (line.find('\t') == std::string_view::npos) return std::string(line);
  std::string out;
  out.reserve(line.size() + 16);
  for (const char c : line) {
    // After "ab" a tab adds six blanks and the next character lands in column 9; at a length of
    // exactly 8 it adds eight.
    if (c == '\t') out.append(8 - out.size() % 8, ' ');
    else out.push_back(c);
  }
  return out;
}

// Eight bytes at a time: a byte equal to c leaves a zero in x, and t has the top bit of exactly
// those bytes set (no carry crosses a byte).
size_t CountOf(std::string_view text, char c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
  size_t n = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, text.data() + i, 8);
    const uint64_t x = w ^ pattern;
    // For a byte of x equal to 0 the sum is 7F, the or leaves 7F and the inverse 80, which is one
    // bit to count. For 01 the sum is 80 and for 80 the or brings the top bit in, so both end as
    // FF and count nothing.
    n += size_t(std::popcount(~(((x & kLow7) + kLow7) | x | kLow7)));
  }
  for (; i < text.size(); ++i) n += text[i] == c;
  return n;
}

constexpr size_t kKeptReadBuffer = 8u << 20;

// The same measure is added to undoBytes_ when a record enters the buffer and taken off when it
// leaves.
size_t RecordBytes(const TUndoInfo& r) { return sizeof(TUndoInfo) + r.text.capacity(); }

}  // namespace

// The first line of a text and where the rest begins: a CR directly followed by LF, or an LF
// directly followed by CR, is one break. At the end there is no rest (rest = npos).
static std::string_view TakeLine(std::string_view text, size_t& rest) {
  // The CR is searched for only in front of the first LF, so i ends up at whichever break comes
  // first, or at the end of the text.
  const void* lf = std::memchr(text.data(), '\n', text.size());
  const size_t lfAt = lf ? size_t(static_cast<const char*>(lf) - text.data()) : text.size();
  const void* cr = std::memchr(text.data(), '\r', lfAt);
  const size_t i = cr ? size_t(static_cast<const char*>(cr) - text.data()) : lfAt;
  const std::string_view line = text.substr(0, i);
  if (i >= text.size()) {
    rest = std::string_view::npos;
    return line;
  }
  size_t next = i + 1;
  if (next < text.size() && ((text[i] == '\r' && text[next] == '\n') || (text[i] == '\n' && text[next] == '\r'))) ++next;
  // A break at the very end leaves no rest, so "a\r\n" is one line. Two equal breaks are not a
  // pair: "a\n\nb" gives three lines, the middle one empty.
  rest = next < text.size() ? next : std::string_view::npos;
  return line;
}

TEdText::TEdText() {
  ClearLines();
  // Puts in the first empty line. It also calls host_, which therefore must already point to a
  // host before the constructor's body runs.
  UpdateCursor();
}

void TEdText::Changed() {
  modified_ = true;
  // Any edit takes the mark off the marked line, and the host has to hear its number before that
  // is reset.
  if (markedLine_ != 0) host_->LinesChanged(markedLine_, markedLine_);
  markedLine_ = 0;
  if (onChange) onChange();
}

// ---------------------------------------------------------------------------------------------
// Primitives

void TEdText::AddLine(int32_t index, std::string_view text, TEdLink link) {
  // index is the number of lines that stand before the new one, so it becomes line index + 1.
  if (index < 0) index = 0;
  host_->LinesChanged(std::min(index, lines_.Count()) + 1, IEdHost::kLinesToEnd);
  while (index > lines_.Count()) lines_.PushBack(TEdLine{});
  TEdLine line;
  line.text.assign(text);
  TrimRight(line.text);
  lines_.Insert(index, std::move(line));
  Changed();
  TUndoInfo r;
  r.kind = 0;
  r.line = index + 1;
  // The record stores the cursor and block as they are now, so it has to be made before ShiftBlock
  // changes them. The other primitives keep this order too.
  AddUndo(std::move(r), link);
  ShiftBlock(cursor_.column, index, 1, 0);
  ShiftBookmarks(index, 1);
  UpdateHighlight(index + 1, index + 1);
}

void TEdText::RemoveLine(int32_t line, TEdLink link) {
  if (!LineExists(line)) return;
  TUndoInfo r;
  r.kind = 1;
  r.line = line;
  // Copied while the line still exists, as this text is what undoing puts back.
  r.text = Line(line).text;
  AddUndo(std::move(r), link);
  ShiftBlock(cursor_.column, line, -1, 0);
  ShiftBookmarks(line, -1);
  lines_.Remove(line - 1);
  host_->LinesChanged(line, IEdHost::kLinesToEnd);
  Changed();
}

void TEdText::PutText(int32_t column, int32_t line, TEdLink link, std::string_view text) {
  if (!LineExists(line)) {
    AddLine(line, text, link);
    return;
  }
  if (column < 1) column = 1;
  std::string& s = Line(line).text;
  // The record covers the padding too, so that undoing the change gives the line back as it was.
  int32_t recordColumn = column, recordLength = int32_t(text.size());
  // The line is shorter than the target column. For "ab" with "x" put at column 6, three blanks
  // fill the space and the record says column 3, length 1 + 5 - 2 = 4, so removing those four
  // characters leaves "ab".
  if (int32_t(s.size()) < column - 1) {
    recordColumn = int32_t(s.size()) + 1;
    recordLength += column - 1 - int32_t(s.size());
    s.append(size_t(column - 1) - s.size(), ' ');
    s.append(text);
  } else {
    s.insert(size_t(column - 1), text);
    // Blanks at the end are not stored here. Text put further right afterwards gets them back as
    // padding in the branch above, and undoing a record longer than what is left is fine because
    // RemoveText stops at the end of the line.
    TrimRight(s);
  }
  Changed();
  TUndoInfo r;
  r.kind = 2;
  r.line = line;
  r.column = recordColumn;
  r.length = recordLength;
  AddUndo(std::move(r), link);
  host_->LinesChanged(line, line);
  ShiftBlock(column, line, 0, int32_t(text.size()));
  UpdateHighlight(line, line);
}

void TEdText::RemoveText(int32_t column, int32_t line, TEdLink link, int32_t count) {
  if (!LineExists(line)) return;
  if (column < 1) column = 1;
  std::string& s = Line(line).text;
  TUndoInfo r;
  r.kind = 3;
  r.line = line;
  r.column = column;
  // No more is taken than the line has, and a start past its end takes nothing. A record is
  // written even then, so that the pair made by ReplaceText still has its first half.
  if (size_t(column - 1) < s.size() && count > 0) {
    const size_t n = std::min(size_t(count), s.size() - size_t(column - 1));
    r.text = s.substr(size_t(column - 1), n);
    s.erase(size_t(column - 1), n);
  }
  Changed();
  AddUndo(std::move(r), link);
  host_->LinesChanged(line, line);
  ShiftBlock(column, line, 0, -count);
  UpdateHighlight(line, line);
}

void TEdText::OverwriteText(int32_t column, int32_t line, std::string_view text) {
  // Continue and Last tie the two records together, so that one Undo takes back both the removal
  // and the new text.
  RemoveText(column, line, TEdLink::Continue, int32_t(text.size()));
  PutText(column, line, TEdLink::Last, text);
}

void TEdText::ReplaceText(int32_t column, int32_t line, std::string_view text, int32_t count) {
  RemoveText(column, line, TEdLink::Continue, count);
  PutText(column, line, TEdLink::Last, text);
}

// ---------------------------------------------------------------------------------------------
// Undo

void TEdText::AddUndo(TUndoInfo record, TEdLink link) {
  // chain tells Undo where a step begins: 0 is a step of one record, 1 the first of several,
  // higher numbers those after it and -1 the last. Continue, Continue, Last gives 1, 2, -1. Undo
  // reads backwards and may stop at 0 or 1.
  if (link == TEdLink::Unrecorded) return;
  record.view = TEdViewState{cursor_, blockBegin_, blockEnd_, leftColumn_, topLine_};
  // The first record after KeyDown has set groupStart_ carries the mark; the records after it
  // belong to the same group.
  record.groupStart = groupStart_;
  groupStart_ = false;
  switch (link) {
    case TEdLink::Single: record.chain = 0; break;
    case TEdLink::Continue: record.chain = (!undo_.empty() && undo_.back().chain > 0) ? undo_.back().chain + 1 : 1; break;
    case TEdLink::Last: record.chain = -1; break;
    case TEdLink::Unrecorded: break;
  }
  // A change made after undoing past the saved state can never lead back to it.
  if (savedDepth_ > int64_t(undo_.size())) savedDepth_ = -1;
  undoBytes_ += RecordBytes(record);
  undo_.push_back(std::move(record));
  if (undoBytes_ > kUndoByteLimit) DropOldUndo();
}

// Lets go of the oldest steps while the buffer is over its limit: always up to the start of a
// later undo group, so that no step is left half there. The newest group is kept whole.
void TEdText::DropOldUndo() {
  while (undoBytes_ > kUndoByteLimit) {
    // k becomes the index of the first later record that starts both a group and a step, and
    // everything before it goes. If there is none the buffer stays over its limit.
    size_t k = 1;
    while (k < undo_.size() && !(undo_[k].groupStart && (undo_[k].chain == 0 || undo_[k].chain == 1))) ++k;
    if (k >= undo_.size()) return;
    for (size_t i = 0; i < k; ++i) {
      undoBytes_ -= RecordBytes(undo_.front());
      undo_.pop_front();
    }
    undoDropped_ = true;
    // The saved depth counts records, so it moves with the ones dropped: 10 becomes 6 when four
    // go. If the saved state itself lay among them, -1 marks it as out of reach, since no size
    // equals it.
    savedDepth_ = savedDepth_ >= int64_t(k) ? savedDepth_ - int64_t(k) : -1;
  }
}

// Unrecorded keeps the inverse edits from adding records to the list that Undo is emptying. The
// line of kind 1 is lowered by one because AddLine takes the number of lines before the new one.
void TEdText::ApplyInverse(const TUndoInfo& r) {
  switch (r.kind) {
    case 0: RemoveLine(r.line, TEdLink::Unrecorded); break;
    case 1: AddLine(r.line - 1, r.text, TEdLink::Unrecorded); break;
    case 2: RemoveText(r.column, r.line, TEdLink::Unrecorded, r.length); break;
    case 3:
      // Nothing was removed: putting nothing back must not pad the line.
      if (!r.text.empty()) PutText(r.column, r.line, TEdLink::Unrecorded, r.text);
      break;
    default: break;
  }
}

void TEdText::RestoreView(const TEdViewState& v) {
  cursor_ = v.cursor;
  blockBegin_ = v.blockBegin;
  blockEnd_ = v.blockEnd;
  leftColumn_ = v.leftColumn;
  topLine_ = v.topLine;
}

// Pops records until it reaches the start of a step, or of a group when groupUndo is set.
void TEdText::Undo() {
  int32_t joins = 0;
  while (!undo_.empty()) {
    TUndoInfo r = std::move(undo_.back());
    undo_.pop_back();
    undoBytes_ -= RecordBytes(r);
    ApplyInverse(r);
    // Comes after the inverse edit, which shifts the block itself; the stored view then replaces
    // the result.
    RestoreView(r.view);
    int32_t m = r.chain;
    // A closed step, marked -2, also takes the step before it. For the chains 1, -1, 1, -2 the -2
    // raises joins, the next 1 uses it up and does not stop, and the first 1 ends the loop, so all
    // four records are undone.
    if (m == -2) ++joins;
    if ((m == 0 || m == 1) && joins > 0) {
      --joins;
      m = -2;
    }
    if ((m == 0 || m == 1) && (!groupUndo || r.groupStart)) break;
  }
  UpdateCursor();
  host_->Repaint();
  // The inverse edits have set modified_ through Changed, so the comparison with the saved depth
  // has to come after the loop.
  if (int64_t(undo_.size()) == savedDepth_) modified_ = false;
  if (undo_.empty() && savedDepth_ == 0) {
    modified_ = false;
    if (onAllChangesRemoved) onAllChangesRemoved();
  }
}

// Makes the newest step undo together with the one before it. A single record gets -1, which Undo
// runs past; the last record of a longer step gets -2, which lets Undo run past that step's own 1.
void TEdText::CloseUndoGroup() {
  if (undo_.empty()) return;
  TUndoInfo& r = undo_.back();
  r.chain = r.chain == 0 ? -1 : -2;
}

// ---------------------------------------------------------------------------------------------
// Block

void TEdText::GetBlockBounds(int32_t& b, int32_t& bl, int32_t& e, int32_t& el) const {
  // The ends may have been set in either order, and the bounds come out sorted and at least 1. The
  // last line is held to the lines that exist, while columns may lie beyond the end of a line.
  TEdPos first = blockBegin_, last = blockEnd_;
  if (last.line < first.line || (last.line == first.line && last.column < first.column)) std::swap(first, last);
  b = std::max(1, first.column);
  bl = std::max(1, first.line);
  e = std::max(1, last.column);
  el = std::max(1, std::min(last.line, lines_.Count()));
}

bool TEdText::InBlock(int32_t column, int32_t line) const {
  if (!HasBlock()) return false;
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  if (line < bl || line > el) return false;
  // The first column belongs to the block and the end column does not: from 3 to 6 on one line
  // covers columns 3, 4 and 5.
  if (line == bl && column < b) return false;
  if (line == el && column >= e) return false;
  return true;
}

std::string TEdText::GetBlockText() const {
  if (!HasBlock()) return {};
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  std::string out;
  for (int32_t l = bl; l <= el && LineExists(l); ++l) {
    const std::string& s = lines_[l - 1].text;
    // A block that ends in column 1 takes nothing from its last line but does include the break
    // before it. A start beyond the end of a line likewise adds no characters.
    const size_t from = l == bl ? size_t(b - 1) : 0;
    const size_t to = l == el ? size_t(e - 1) : s.size();
    if (from < s.size() && to > from) out.append(s, from, std::min(to, s.size()) - from);
    if (l != el) out.append("\r\n");
  }
  return out;
}

void TEdText::SetBlockBegin(int32_t column, int32_t line) {
  blockBegin_ = {column, line};
  blockHidden_ = false;
  host_->Repaint();
}

void TEdText::SetBlockEnd(int32_t column, int32_t line) {
  blockEnd_ = {column, line};
  blockHidden_ = false;
  host_->Repaint();
}

void TEdText::ClearBlock() {
  // Both ends at the same place make an empty block.
  blockBegin_ = blockEnd_ = cursor_;
  host_->Repaint();
}

void TEdText::SetBlockHidden(bool hidden) {
  if (hidden == blockHidden_) return;
  blockHidden_ = hidden;
  host_->Repaint();
}

void TEdText::BlockMoved(TEdPos oldBegin, TEdPos oldEnd) {
  if (blockHidden_ || (oldBegin == blockBegin_ && oldEnd == blockEnd_)) return;
  const bool had = !(oldBegin == oldEnd), has = HasBlock();
  int32_t first = IEdHost::kLinesToEnd, last = 0;
  if (had) {
    first = std::min(oldBegin.line, oldEnd.line);
    last = std::max(oldBegin.line, oldEnd.line);
  }
  if (has) {
    first = std::min({first, blockBegin_.line, blockEnd_.line});
    last = std::max({last, blockBegin_.line, blockEnd_.line});
  }
  if (had || has) host_->LinesChanged(std::max(1, first), last);
}

void TEdText::ShiftBlock(int32_t a, int32_t b, int32_t dL, int32_t dC) {
  if (!HasBlock()) return;
  const TEdPos oldBegin = blockBegin_, oldEnd = blockEnd_;
  ShiftBlockBounds(a, b, dL, dC);
  BlockMoved(oldBegin, oldEnd);
}

// Carries the block along with an edit at column a of line b that moves what follows by dL lines
// and dC columns. The bounds are put in order first, so the begin may change places with the end.
void TEdText::ShiftBlockBounds(int32_t a, int32_t b, int32_t dL, int32_t dC) {
  int32_t B, BL, E, EL;
  GetBlockBounds(B, BL, E, EL);
  blockBegin_ = {B, BL};
  blockEnd_ = {E, EL};
  // True when some of the block lies after the start of line b, so that its end takes part in a
  // shift of lines.
  const bool step4 = b < EL || (b == EL && E > 1);
  if (b == BL) {
    // A removal cannot pull the begin in front of the edit: with four characters removed at column
    // 3, a begin in column 5 goes to max(1, 3) = 3. Three characters put in at column 2 move it
    // from 5 to 8.
    if (B >= a) blockBegin_.column = std::max(B + dC, a);
    if (!step4 && b == EL) {
      blockEnd_.line = EL + dL;
      if (blockEnd_.line < b) {
        ClearBlock();
        return;
      }
    }
  }
  // Text put in exactly at the end column stays outside the block, whereas at the begin column it
  // pushes the block to the right.
  if (b == EL && a < E) blockEnd_.column = std::max(E + dC, a);
  if (step4) {
    blockEnd_.line = EL + dL;
    // The line that held the end has been removed, so the block now ends at the start of line b.
    if (blockEnd_.line < b) blockEnd_ = {1, b};
    if (b < BL || (b == BL && B >= a)) blockBegin_.line = BL + dL;
  }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks, breakpoints, marked line

void TEdText::SetBookmark(int32_t n) {
  if (n < 0 || n > 9) return;
  // Takes the cursor column as well, so a digit brings back the exact position. Setting a number
  // again replaces its old place.
  bookmarks_[n] = cursor_;
  host_->Repaint();
}

void TEdText::GotoBookmark(int32_t n) {
  if (n < 0 || n > 9 || bookmarks_[n].column == kBookmarkUnset) return;
  cursor_ = bookmarks_[n];
  UpdateCursor();
  host_->Repaint();
}

void TEdText::ShiftBookmarks(int32_t line, int32_t delta) {
  for (TEdPos& p : bookmarks_)
    if (p.column != kBookmarkUnset && p.line >= line) p.line += delta;
}

void TEdText::ToggleBreakPoint(int32_t line, bool toggle) {
  if (!LineExists(line)) return;
  bool& flag = Line(line).breakPoint;
  // Without toggle the breakpoint is set whatever it was before. The callback runs in both cases,
  // even if the flag did not change.
  flag = toggle ? !flag : true;
  host_->Repaint();
  if (onBreakPointChanged) onBreakPointChanged(line, flag);
}

bool TEdText::GetBreakPoint(int32_t line) const { return LineExists(line) && lines_[line - 1].breakPoint; }

bool TEdText::GotoAndMarkLine(int32_t line) {
  if (!LineExists(line)) return false;
  cursor_ = {1, line};
  // The mark stays until the next edit, when Changed removes it.
  markedLine_ = line;
  UpdateCursor();
  host_->Repaint();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Whole text and files

std::string TEdText::Text() const {
  size_t total = 0;
  // The two extra bytes are for CR LF, so the text is built with one allocation.
  for (int32_t i = 0; i < lines_.Count(); ++i) total += lines_[i].text.size() + 2;
  std::string out;
  out.reserve(total);
  for (int32_t i = 0; i < lines_.Count(); ++i) {
    if (i > 0) out.append("\r\n");
    out.append(lines_[i].text);
  }
  return out;
}

void TEdText::SetText(std::string_view text) {
  // An empty text is ignored: the present lines and the undo list stay.
  if (!text.empty()) SetLines(text);
}

void TEdText::SetLines(std::string_view text) {
  ClearLines();
  // The old records refer to lines that are gone. A saved depth of 0 makes the freshly set text
  // the state that Undo compares with.
  undo_.clear();
  undoBytes_ = 0;
  undoDropped_ = false;
  savedDepth_ = 0;
  const size_t zero = text.find('\0');
  // The text ends at its first zero byte, as a C string would.
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (!text.empty()) {
    // Room for every line at once when the lines end in LF (alone, or with CR); a text of lone
    // CRs grows the list as it goes.
    std::vector<TEdLine> lines;
    lines.reserve(CountOf(text, '\n') + 1);
    size_t pos = 0;
    for (;;) {
      size_t rest = 0;
      const std::string_view line = TakeLine(text.substr(pos), rest);
      lines.emplace_back().text = ExpandTabs(line);
      if (rest == std::string_view::npos) break;
      // rest counts from the start of the piece passed to TakeLine, not from the start of the
      // text.
      pos += rest;
    }
    // Every line's comment marks now, its tokens when it is first shown.
    for (TEdLine& line : lines) HighlightMarks(line);
    lines_.Adopt(std::move(lines));
    highlightVisits += lines_.Count();
    for (int32_t l = 1, carriedOpen = 0, carriedFlag = 0; l <= lines_.Count(); ++l) {
      TEdLine& line = lines_[l - 1];
      line.inComment = (carriedOpen != 0 || carriedFlag) && line.closeColumn == 0;
      carriedOpen = line.openColumn;
      carriedFlag = line.inComment;
    }
  }
  host_->Repaint();
  UpdateCursor();
}

bool TEdText::LoadFromFile(const std::string& path) {
  // A missing or unreadable file gives false and leaves the present text alone.
  if (!fs::FileExists(path)) return false;
  // The file passes through a buffer kept from one load to the next (memory the system already
  // gave us is quicker to fill than new), let go of when it held a very large file.
  thread_local std::vector<uint8_t> data;
  const bool read = fs::ReadWholeFile(path, data);
  if (read) LoadText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), path);
  // Swapping with an empty vector gives the memory back, which clear would not do. LoadText has
  // finished with its view of the buffer by now.
  if (data.capacity() > kKeptReadBuffer) std::vector<uint8_t>().swap(data);
  return read;
}

void TEdText::LoadText(std::string_view text, const std::string& path) {
  ClearLines();
  fileName_ = path;
  SetLines(text);
  // SetLines does not touch this flag, so it is cleared here for a text that equals its file.
  modified_ = false;
  UpdateCursor();
  host_->Repaint();
}

bool TEdText::SaveToFile(const std::string& path) {
  // Written beside the target and put in its place in one step: a failed write leaves the old
  // file as it was.
  const std::string text = Text();
  // The temporary file lies in the target's own folder, so the last step is a rename and not a
  // copy.
  const std::string temporary = path + ".tmp";
  if (!fs::WriteWholeFile(temporary, text.data(), text.size())) {
    fs::RemoveFile(temporary);
    return false;
  }
  if (!fs::RenameReplace(temporary, path)) {
    fs::RemoveFile(temporary);
    return false;
  }
  fileName_ = path;
  modified_ = false;
  // Undoing or editing back to this number of records makes Undo report the text as unmodified
  // again.
  savedDepth_ = int64_t(undo_.size());
  return true;
}

// Leaves no line at all, so UpdateCursor has to follow to put in the empty one that the cursor
// stands on. The block, the bookmarks and the undo list are not touched.
void TEdText::ClearLines() {
  lines_.Clear();
  cursor_ = {1, 1};
  leftColumn_ = 1;
  topLine_ = 1;
}

// ---------------------------------------------------------------------------------------------
// Access

void TEdText::SetCursorPos(int32_t column, int32_t line) {
  cursor_ = {column, line};
  UpdateCursor();
}

std::string TEdText::GetLineText(int32_t line) const { return LineExists(line) ? lines_[line - 1].text : std::string(); }

int32_t TEdText::LineLength(int32_t line) const { return LineExists(line) ? int32_t(lines_[line - 1].text.size()) : 0; }

char TEdText::GetChar(int32_t column, int32_t line) const {
  if (!LineExists(line) || column < 1) return 0;
  const std::string& s = lines_[line - 1].text;
  return size_t(column) <= s.size() ? s[size_t(column - 1)] : 0;
}

int32_t TEdText::GetIndent(int32_t line) const {
  if (!LineExists(line)) return 0;
  const std::string& s = lines_[line - 1].text;
  const size_t i = s.find_first_not_of(' ');
  // The result is a column: 3 for two blanks and a letter, and 0 for a line that is empty or all
  // blank.
  return i == std::string::npos ? 0 : int32_t(i) + 1;
}

// Finds up to two runs of digits between the cursor and ten columns after it; a missing one stays
// -1. "12, 34" with the cursor in column 1 gives 12 and 34, while from column 2 the first is 2.
void TEdText::GetNumbersAtCursor(int32_t& first, int32_t& second) const {
  first = second = -1;
  if (!LineExists(cursor_.line)) return;
  const std::string& s = lines_[cursor_.line - 1].text;
  const int32_t end = std::min<int32_t>(cursor_.column + 10, int32_t(s.size()));
  int32_t* targets[2] = {&first, &second};
  int found = 0;
  for (int32_t c = std::max(1, cursor_.column); c <= end && found < 2;) {
    if (s[size_t(c - 1)] >= '0' && s[size_t(c - 1)] <= '9') {
      int64_t v = 0;
      while (c <= end && s[size_t(c - 1)] >= '0' && s[size_t(c - 1)] <= '9') {
        // Held to the int32 maximum at each digit, so a long run cannot overflow the 64-bit
        // product either.
        v = std::min<int64_t>(v * 10 + (s[size_t(c - 1)] - '0'), INT32_MAX);
        ++c;
      }
      *targets[found++] = int32_t(v);
    } else {
      ++c;
    }
  }
}

void TEdText::HideFound() {
  if (!foundVisible_) return;
  foundVisible_ = false;
  host_->Repaint();
}

// ---------------------------------------------------------------------------------------------
// Highlighting

void TEdText::UpdateHighlight(int32_t first, int32_t last) {
  // Renews the marks of the given lines, then hands the comment state down until a line keeps the
  // state it had.
  const int32_t count = lines_.Count();
  if (count == 0) return;
  first = std::clamp(first, 1, count);
  last = std::clamp(last, 1, count);
  int32_t carriedOpen = 0;
  bool carriedFlag = false;
  if (first > 1) {
    carriedOpen = lines_[first - 2].openColumn;
    carriedFlag = lines_[first - 2].inComment;
  }
  // Whether the last line leaves a comment open as it did: the line below is drawn after it.
  const bool lastOpened = lines_[last - 1].inComment || lines_[last - 1].openColumn > 0;
  for (int32_t l = first; l <= last; ++l) {
    TEdLine& line = lines_[l - 1];
    HighlightLine(line);
    ++highlightVisits;
    line.inComment = (carriedOpen != 0 || carriedFlag) && line.closeColumn == 0;
    carriedOpen = line.openColumn;
    carriedFlag = line.inComment;
  }
  // The line below each one whose comment state changed is drawn differently too.
  int32_t changedTo = (lines_[last - 1].inComment || lines_[last - 1].openColumn > 0) != lastOpened ? last + 1 : last;
  for (int32_t l = last + 1; l <= count; ++l) {
    TEdLine& line = lines_[l - 1];
    ++highlightVisits;
    const bool flag = (carriedOpen != 0 || carriedFlag) && line.closeColumn == 0;
    if (flag == line.inComment) break;
    line.inComment = flag;
    carriedOpen = line.openColumn;
    carriedFlag = flag;
    changedTo = l + 1;
  }
  host_->LinesChanged(first, std::min(changedTo, count));
}

// ---------------------------------------------------------------------------------------------
// Cursor and selection

void TEdText::UpdateCursor() {
  // Restores the rule that the text has at least one line, which the clamp of the cursor line
  // below depends on.
  if (lines_.Count() == 0) lines_.PushBack(TEdLine{});
  const int32_t oldLeft = leftColumn_, oldTop = topLine_;
  // Guards against a view that has no size yet, which would scroll the cursor out of its own
  // window.
  const int32_t columns = std::max(1, visibleColumns), rows = std::max(1, visibleRows);
  cursor_.column = std::max(1, cursor_.column);
  // Scrolls just far enough to show the cursor: with 80 columns from 1 on, column 81 makes the
  // left column 2. The cursor column has no upper limit, so it may stand beyond the end of its
  // line.
  if (cursor_.column < leftColumn_) leftColumn_ = cursor_.column;
  else if (cursor_.column >= leftColumn_ + columns) leftColumn_ = cursor_.column - columns + 1;
  leftColumn_ = std::max(1, leftColumn_);
  cursor_.line = std::clamp(cursor_.line, 1, lines_.Count());
  if (cursor_.line < topLine_) topLine_ = cursor_.line;
  else if (cursor_.line >= topLine_ + rows) topLine_ = cursor_.line - rows + 1;
  topLine_ = std::max(1, topLine_);
  host_->CursorUpdated(oldLeft, oldTop);
  // On the cursor's line the block ends at most right behind the last character, even if the
  // cursor stands further right.
  if (cursor_.line == blockEnd_.line && blockEnd_.column > LineLength(cursor_.line) + 1) {
    const TEdPos oldEnd = blockEnd_;
    blockEnd_.column = LineLength(cursor_.line) + 1;
    BlockMoved(blockBegin_, oldEnd);
  }
  if (onCursorMove) onCursorMove();
}

// Relies on prevCursor_ holding the position before the move, so the callers set it first. The
// result tells whether a selection is going on.
bool TEdText::TrackShiftSelection(bool shiftDown) {
  if (shiftDown) {
    blockHidden_ = false;
    if (!selecting_) {
      // With persistent blocks a move from one end of the block stretches it and the other end
      // stays fixed. From the begin that means anchoring at the old end; from the end the begin is
      // right already. Otherwise a new block starts where the cursor was.
      if (persistentBlocks && prevCursor_ == blockBegin_) blockBegin_ = blockEnd_;
      else if (persistentBlocks && prevCursor_ == blockEnd_) {
      } else {
        blockBegin_ = prevCursor_;
      }
      selecting_ = true;
    }
    blockEnd_ = cursor_;
    host_->Repaint();
  } else if (!(cursor_ == prevCursor_)) {
    selecting_ = false;
  }
  return selecting_;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TEdText::RunChordCommand(char prefix, int32_t key) {
  // Runs the second key of a K or Q chord. False means the key belongs to no chord, and KeyDown
  // then treats it as an ordinary one.
  const bool digit = key >= '0' && key <= '9';
  if (prefix == 'K') {
    if (digit) { SetBookmark(key - '0'); return true; }
    switch (key) {
      case 'B': SetBlockBegin(cursor_.column, cursor_.line); return true;
      case 'K': SetBlockEnd(cursor_.column, cursor_.line); return true;
      case 'C': CopyBlock(); return true;
      case 'V': MoveBlock(cursor_.column, cursor_.line); return true;
      case 'Y': DeleteBlock(); return true;
      case 'H': SetBlockHidden(!blockHidden_); return true;
      case 'I': IndentBlock(2); return true;
      case 'U': IndentBlock(-2); return true;
      case 'L': SelectLine(); return true;
      case 'N': UpperCaseBlock(); return true;
      case 'O': LowerCaseBlock(); return true;
      default: return false;
    }
  }
  if (digit) { GotoBookmark(key - '0'); return true; }
  switch (key) {
    case 'A': Replace(); return true;
    case 'B': GotoBlockBegin(); return true;
    case 'K': GotoBlockEnd(); return true;
    default: return false;
  }
}

bool TEdText::KeyDown(int32_t key, TEdShift m) {
  swallowNext_ = false;
  prevCursor_ = cursor_;
  bool handled = false;
  if (pendingPrefix_ != 0) {
    const char prefix = pendingPrefix_;
    // Cleared before the command runs, so an unknown second key also ends the chord.
    pendingPrefix_ = 0;
    if (RunChordCommand(prefix, key)) {
      handled = true;
      const bool ctrlAlone = m.ctrl && !m.shift && !m.alt;
      // Without ctrl the key can also arrive as a character, which KeyPress must not type into the
      // text.
      if (!ctrlAlone) swallowNext_ = true;
    }
  }
  const bool none = !m.shift && !m.ctrl && !m.alt;
  if (!handled && none) {
    handled = true;
    switch (key) {
      case ekTab: TabKey(); break;
      case ekInsert:
        insertMode_ = !insertMode_;
        if (onInsertStateChange) onInsertStateChange();
        break;
      case ekDelete: DeleteChar(cursor_.column, cursor_.line); break;
      default: handled = false;
    }
  }
  if (!handled && !m.ctrl && !m.alt) {
    handled = true;
    switch (key) {
      case ekBackspace: BackSpace(); break;
      case ekEnter: NewLine(); break;
      case ekPageUp: cursor_.line -= visibleRows; break;
      case ekPageDown: cursor_.line += visibleRows; break;
      case ekHome: cursor_.column = 1; break;
      case ekEnd: GoLineEnd(); break;
      case ekLeft: cursor_.column -= 1; break;
      case ekRight: cursor_.column += 1; break;
      case ekUp: cursor_.line -= 1; break;
      case ekDown: cursor_.line += 1; break;
      default: handled = false;
    }
    if (handled) {
      UpdateCursor();
      TrackShiftSelection(m.shift);
    }
  }
  if (!handled && m.ctrl && !m.alt) {
    handled = true;
    switch (key) {
      case ekPageUp:
        // At the edge the key counts as not handled, so it starts no undo group and the caller
        // gets false.
        if (cursor_.line == 1) handled = false;
        else cursor_.line = 1;
        break;
      case ekPageDown:
        if (cursor_.line == lines_.Count()) handled = false;
        else cursor_.line = lines_.Count();
        break;
      case ekHome:
        if (cursor_.line == topLine_) handled = false;
        else cursor_.line = topLine_;
        break;
      case ekEnd:
        if (cursor_.line == topLine_ + visibleRows - 1) handled = false;
        else cursor_.line = topLine_ + visibleRows - 1;
        break;
      case ekLeft: WordJump(-1); break;
      case ekRight: WordJump(1); break;
      case ekUp:
        if (topLine_ != 1) {
          // View and cursor move together, so the cursor keeps its row on the screen.
          --topLine_;
          --cursor_.line;
        }
        break;
      case ekDown:
        if (cursor_.line != lines_.Count()) {
          ++topLine_;
          ++cursor_.line;
        }
        break;
      default: handled = false;
    }
    if (handled) {
      TrackShiftSelection(m.shift);
      UpdateCursor();
    }
  }
  if (!handled && m.ctrl && !m.alt && !m.shift) {
    handled = true;
    switch (key) {
      case ekInsert: case 'C': CopyToClipboard(); break;
      case ekDelete: DeleteBlock(); break;
      case 'A': SelectAll(); break;
      case 'I': IndentBlock(2); break;
      case 'U': IndentBlock(-2); break;
      // Nothing happens yet: the next KeyDown reads the prefix and runs the command.
      case 'K': pendingPrefix_ = 'K'; break;
      case 'Q': pendingPrefix_ = 'Q'; break;
      case 'T': DeleteWord(); break;
      case 'V': PasteFromClipboard(); break;
      case 'X': CutToClipboard(); break;
      case 'Y': DeleteLine(); break;
      case ekSpace: swallowNext_ = true; CompleteWord(); break;
      case 'F': swallowNext_ = true; Find(); break;
      case 'L': swallowNext_ = true; FindNext(); break;
      case 'R': swallowNext_ = true; Replace(); break;
      default: handled = false;
    }
  }
  if (!handled && m.alt && !m.ctrl && !m.shift) {
    if (key == ekBackspace) {
      Undo();
      handled = true;
    }
    // Set for other alt keys too, so that their character is not typed.
    swallowNext_ = true;
  }
  if (!handled && m.shift && !m.ctrl && !m.alt) {
    handled = true;
    switch (key) {
      case ekInsert: PasteFromClipboard(); break;
      case ekDelete: CutToClipboard(); break;
      default: handled = false;
    }
  }
  // A move without shift takes the highlight off the block but keeps its bounds, unless blocks are
  // persistent.
  if (!(cursor_ == prevCursor_) && !persistentBlocks && !selecting_) SetBlockHidden(true);
  if (handled && !swallowNext_) {
    HideFound();
    // The next record opens a new undo group. Plain characters come through KeyPress and are not
    // handled here, so a run of typing stays one group until a handled key ends it.
    groupStart_ = true;
  }
  return handled;
}

void TEdText::KeyPress(unsigned char ch) {
  if (swallowNext_) {
    swallowNext_ = false;
    return;
  }
  // Codes below 32 are control characters and are not typed.
  if (ch >= 32) TypeChar(static_cast<char>(ch));
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TEdText::MousePress(int32_t column, int32_t line, bool inGutter, bool shiftDown) {
  prevCursor_ = cursor_;
  if (inGutter) {
    // A press beside the text changes the breakpoint and leaves cursor and block as they are.
    ToggleBreakPoint(line, true);
    return;
  }
  mouseLeftHeld_ = true;
  cursor_ = {column, line};
  HideFound();
  UpdateCursor();
  if (TrackShiftSelection(shiftDown)) return;
  if (InBlock(cursor_.column, cursor_.line)) {
    // A press inside the block may start dragging it, so the block has to stay until the release.
    dragging_ = true;
  } else {
    const TEdPos oldBegin = blockBegin_;
    blockBegin_ = cursor_;
    BlockMoved(oldBegin, blockEnd_);
  }
}

void TEdText::MouseMove(int32_t column, int32_t line, bool columnVisible, bool lineVisible) {
  if (!mouseLeftHeld_) return;
  // A coordinate outside the view is ignored and the cursor keeps its last value in that
  // direction.
  if (columnVisible) cursor_.column = column;
  if (lineVisible) cursor_.line = line;
  selecting_ = true;
  blockHidden_ = false;
  UpdateCursor();
  if (!dragging_ && !(blockEnd_ == cursor_)) {
    // Taken after UpdateCursor, so the end is the clamped position. While dragging, the block
    // itself must not change.
    blockEnd_ = cursor_;
    host_->InvalidateText();
  }
}

void TEdText::MouseRelease(int32_t column, int32_t line, bool toPosition, bool shiftDown, bool moved) {
  if (mouseLeftHeld_ && toPosition) {
    cursor_ = {column, line};
    UpdateCursor();
  }
  mouseLeftHeld_ = false;
  // Makes the positions equal, so that TrackShiftSelection without shift does not see a move and
  // end the selection.
  prevCursor_ = cursor_;
  TrackShiftSelection(shiftDown);
  if (dragging_) {
    dragging_ = false;
    MoveBlock(cursor_.column, cursor_.line);
  } else if (!(blockEnd_ == cursor_) && !moved) {
    ClearBlock();
  }
}

}  // namespace zk::ed
