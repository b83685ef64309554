// The editing commands of the script editor, each built from the four primitives.
#include "editor/scripting/EdScriptText.h"

#include <algorithm>

namespace zk::ed {

namespace {

// A boundary of FindWord: the line's ends and everything but letters, digits, "_" and codes above 128.
bool IsWordBoundary(std::string_view text, int32_t index) {
  // Indexes count from 1. Treating both ends of the line as boundaries is what stops the two loops
  // in FindWord.
  if (index <= 0 || size_t(index) > text.size()) return true;
  const unsigned char c = static_cast<unsigned char>(text[size_t(index - 1)]);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c > 128) return false;
  return true;
}

// The first line of a text that may hold line breaks (CR LF, LF CR, CR or LF); `rest` is where the
// next line begins, npos after the last one. A text that ends with a break ends with an empty line.
std::string_view NextInsertedLine(std::string_view text, size_t& pos) {
  // Call it again with the updated `pos` until that is npos. For "a" and a line break the first
  // call returns "a", and the second an empty line with npos.
  size_t i = pos;
  while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
  const std::string_view line = text.substr(pos, i - pos);
  if (i >= text.size()) {
    pos = std::string_view::npos;
    return line;
  }
  size_t next = i + 1;
  // Just a mixed pair counts as one break; two equal characters in a row are two breaks with an
  // empty line between them.
  if (next < text.size() && ((text[i] == '\r' && text[next] == '\n') || (text[i] == '\n' && text[next] == '\r'))) ++next;
  pos = next;
  return line;
}

}  // namespace

bool TEdText::IsIdentChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') return true;
  // The letters of Windows-1252.
  if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA ||
      c == 0xB5 || c == 0xBA)
    return true;
  // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the letters in this
  // range.
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

void TEdText::TypeChar(char ch) {
  if (!LineExists(cursor_.line)) return;
  // This must come before the cursor is read below, because DeleteBlock moves the cursor to where
  // the block began.
  if (overwriteBlocks && BlockVisible()) DeleteBlock();
  const std::string_view s(&ch, 1);
  if (insertMode_) PutText(cursor_.column, cursor_.line, TEdLink::Single, s);
  else OverwriteText(cursor_.column, cursor_.line, s);
  // The primitives told the window which lines changed.
  ++cursor_.column;
  UpdateCursor();
}

// In insert mode the line is split at the cursor and the new line takes over the indent; in
// overwrite mode just the cursor moves down. With "  abcdef", the cursor at column 6 and an indent
// of 3, the upper line keeps "  abc" and the new one becomes "  def".
void TEdText::NewLine() {
  if (!LineExists(cursor_.line)) return;
  const int32_t line = cursor_.line, column = cursor_.column;
  int32_t t = GetIndent(line);
  // A cursor left of the indent limits it, because the blanks right of the cursor move down with
  // the rest of the line. At column 1 the whole line moves down unchanged.
  if (column < t) t = column;
  if (insertMode_) {
    const std::string& s = Line(line).text;
    // The rest is copied before AddLine and RemoveText change the lines. The size test covers a
    // cursor beyond the end of the line, where substr would throw.
    const std::string rest = size_t(column - 1) < s.size() ? s.substr(size_t(column - 1)) : std::string();
    std::string head(t > 1 ? size_t(t - 1) : 0, ' ');
    AddLine(line, head + rest, TEdLink::Continue);
    RemoveText(column, line, TEdLink::Last, int32_t(rest.size()));
    std::string& cut = Line(line).text;
    // Blanks left at the end of the upper line are cut; a line of nothing but blanks becomes
    // empty.
    cut.resize(cut.find_last_not_of(' ') == std::string::npos ? 0 : cut.find_last_not_of(' ') + 1);
  }
  cursor_ = {t == 0 ? 1 : t, line + 1};
  UpdateCursor();
  host_->Repaint();
}

void TEdText::BackSpace() {
  if (!LineExists(cursor_.line)) return;
  const int32_t line = cursor_.line, column = cursor_.column;
  if (column > 1) {
    const char c = GetChar(column, line);
    // On the first character of an indented line the key steps back a whole level, to the nearest
    // line above with a smaller indent. From column 7, with indents 7 and then 3 going upwards, it
    // removes four blanks and lands on 3. Without such a line it goes to column 1.
    if (c != 0 && c != ' ' && column == GetIndent(line)) {
      int32_t b = 1;
      for (int32_t n = line - 1; n >= 1; --n) {
        const int32_t indent = GetIndent(n);
        if (indent != 0 && indent < column) {
          b = indent;
          break;
        }
      }
      RemoveText(b, line, TEdLink::Single, column - b);
      cursor_.column = b;
    } else {
      RemoveText(column - 1, line, TEdLink::Single, 1);
      --cursor_.column;
    }
    UpdateCursor();
  } else if (line > 1) {
    // The length of the line above is taken before the join, since it marks the seam where the
    // cursor must land.
    const int32_t above = LineLength(line - 1);
    PutText(above + 1, line - 1, TEdLink::Continue, Line(line).text);
    RemoveLine(line, TEdLink::Last);
    cursor_ = {above + 1, line - 1};
    UpdateCursor();
    host_->Repaint();
  }
}

void TEdText::DeleteChar(int32_t column, int32_t line) {
  if (!LineExists(line)) return;
  // A visible block takes the place of the character, so one key press does not delete both.
  if (overwriteBlocks && BlockVisible()) {
    DeleteBlock();
    return;
  }
  if (column <= LineLength(line)) {
    RemoveText(column, line, TEdLink::Single, 1);
  } else if (LineExists(line + 1)) {
    PutText(column, line, TEdLink::Continue, std::string(Line(line + 1).text));
    RemoveLine(line + 1, TEdLink::Last);
    host_->Repaint();
  }
}

void TEdText::TabKey() {
  const int32_t c = cursor_.column;
  if (!insertMode_) {
    // Overwrite mode moves to the next multiple of 8 without changing the text: column 1 goes to
    // 8, and 8 to 16.
    cursor_.column = c - (c % 8) + 8;
    UpdateCursor();
    host_->Repaint();
    return;
  }
  int32_t target = 0;
  // Insert mode looks upwards for a column to align with and passes over lines that are too short.
  // If no line offers one, the key does nothing.
  for (int32_t n = cursor_.line - 1; n >= 1 && target == 0; --n) {
    const int32_t indent = GetIndent(n);
    if (indent > c) {
      target = indent;
      break;
    }
    const std::string& s = Line(n).text;
    if (int32_t(s.size()) >= c) {
      // The target is the next word behind the first blank at or after the cursor, or else just
      // behind the line's end. Under "abc def", column 2 leads to column 5. It lies right of the
      // cursor in each branch, so the count of blanks inserted below is positive.
      const size_t blank = s.find(' ', size_t(c - 1));
      if (blank == std::string::npos) {
        target = int32_t(s.size()) + 1;
      } else {
        const size_t word = s.find_first_not_of(' ', blank);
        target = word == std::string::npos ? int32_t(s.size()) + 1 : int32_t(word) + 1;
      }
    }
  }
  if (target == 0) return;
  PutText(c, cursor_.line, TEdLink::Single, std::string(size_t(target - c), ' '));
  cursor_.column = target;
  UpdateCursor();
  host_->Repaint();
}

void TEdText::GoLineEnd() {
  if (LineExists(cursor_.line)) cursor_.column = LineLength(cursor_.line) + 1;
}

void TEdText::WordJump(int direction) {
  if (!LineExists(cursor_.line)) return;
  const std::string& s = Line(cursor_.line).text;
  const int32_t length = int32_t(s.size());
  // The lambda checks the range itself, so asking for the column left of the first one is harmless
  // and counts as no word.
  auto ident = [&](int32_t column) { return column >= 1 && column <= length && IsIdentChar(s[size_t(column - 1)]); };
  // In "foo bar", going right from column 1 stops at 5 and from there at 8, behind the end; going
  // left from 5 stops at 1. This method sets the cursor without calling UpdateCursor or Repaint.
  if (direction > 0) {
    if (cursor_.column > length) {
      cursor_ = {1, cursor_.line + 1};
      return;
    }
    // The start of the next word right of the cursor.
    for (int32_t i = cursor_.column + 1; i <= length; ++i)
      if (ident(i) && !ident(i - 1)) {
        cursor_.column = i;
        return;
      }
    cursor_.column = length + 1;
    return;
  }
  if (cursor_.column == 1) {
    if (LineExists(cursor_.line - 1)) cursor_ = {LineLength(cursor_.line - 1) + 1, cursor_.line - 1};
    return;
  }
  // A cursor out in the empty space right of the text first comes back to the line's end, and
  // moves by words from there.
  if (cursor_.column > length + 1) {
    cursor_.column = length + 1;
    return;
  }
  // The start of the word left of the cursor.
  for (int32_t i = cursor_.column - 1; i > 1; --i)
    if (ident(i) && !ident(i - 1)) {
      cursor_.column = i;
      return;
    }
  cursor_.column = 1;
}

// The column stands between two characters, so a word that ends right before it counts too: in
// "foo bar", column 4 gives "foo" with start 1. `start` is 0 just for a position outside the text;
// where no word touches the column, the result is empty and `start` equals the column.
std::string TEdText::FindWord(int32_t column, int32_t line, int32_t& start) const {
  start = 0;
  if (!LineExists(line) || column < 1 || column > LineLength(line) + 1) return {};
  const std::string& s = lines_[line - 1].text;
  int32_t from = column;
  while (!IsWordBoundary(s, from - 1)) --from;
  int32_t to = column;
  while (!IsWordBoundary(s, to)) ++to;
  start = from;
  return s.substr(size_t(from - 1), size_t(to - from));
}

std::string TEdText::GetWordAt(int32_t column, int32_t line) const {
  int32_t start = 0;
  return FindWord(column, line, start);
}

// Inside a word this gives the column behind it, otherwise the next column, and 0 when the line
// has ended. In "foo bar", column 2 gives 4, column 4 gives 5 and column 8 gives 0.
int32_t TEdText::NextWordEnd(int32_t column, int32_t line) const {
  if (!LineExists(line)) return 0;
  int32_t start = 0;
  const std::string word = FindWord(column, line, start);
  if (start != 0 && column < start + int32_t(word.size())) return start + int32_t(word.size());
  for (int32_t k = column + 1;; ++k) {
    FindWord(k, line, start);
    if (start == 0) return 0;
    if (start > column) return start;
  }
}

void TEdText::DeleteWord() {
  if (!LineExists(cursor_.line)) return;
  const int32_t column = cursor_.column, line = cursor_.line;
  int32_t n = 0;
  // On a blank the whole run of blanks goes, up to the next word or the line's end. `n` is the
  // first column that stays, so n - column characters are removed.
  if (GetChar(column, line) == ' ') {
    const size_t word = Line(line).text.find_first_not_of(' ', size_t(column - 1));
    n = word == std::string::npos ? LineLength(line) + 1 : int32_t(word) + 1;
  } else {
    n = NextWordEnd(column, line);
  }
  if (n != 0) {
    RemoveText(column, line, TEdLink::Single, n - column);
  } else {
    DeleteChar(column, line);
  }
}

void TEdText::DeleteLine() {
  groupStart_ = true;
  RemoveLine(cursor_.line, TEdLink::Single);
  // The cursor keeps its line number and so stands on the line that moved up.
  cursor_.column = 1;
  UpdateCursor();
  host_->Repaint();
}

void TEdText::InsertText(std::string_view text) {
  if (text.empty()) return;
  groupStart_ = true;
  // The starting position is kept because the block set at the end may have to span the inserted
  // text.
  const TEdPos old = cursor_;
  size_t pos = 0;
  std::string_view line = NextInsertedLine(text, pos);
  TEdPos end;
  if (pos == std::string_view::npos) {
    PutText(cursor_.column, cursor_.line, TEdLink::Single, line);
    end = {cursor_.column + int32_t(line.size()), cursor_.line};
  } else {
    int32_t a = cursor_.line, b = cursor_.column;
    while (pos != std::string_view::npos) {
      // At column 1 a whole line can go in above line `a` without splitting it. Further right, the
      // line is cut once, its tail becomes a line of its own, and `b` drops to 1 so that later
      // lines take the simple path.
      if (b < 2) {
        AddLine(a - 1, line, TEdLink::Continue);
      } else {
        const std::string& s = Line(a).text;
        const std::string tail = size_t(b - 1) < s.size() ? s.substr(size_t(b - 1)) : std::string();
        RemoveText(b, a, TEdLink::Continue, int32_t(tail.size()));
        PutText(b, a, TEdLink::Continue, line);
        AddLine(a, tail, TEdLink::Continue);
        b = 1;
      }
      ++a;
      line = NextInsertedLine(text, pos);
    }
    // The last piece goes in front of the tail. Inserting "x", a break and "y" at column 3 of
    // "abcd" gives "abx" and "ycd", with the cursor at column 2 of the second line.
    PutText(1, a, TEdLink::Last, line);
    end = {int32_t(line.size()) + 1, a};
  }
  if (persistentBlocks) {
    blockBegin_ = old;
    blockEnd_ = end;
  } else {
    // Equal ends make an empty block, so the inserted text is not left selected.
    blockBegin_ = blockEnd_ = end;
  }
  blockHidden_ = false;
  cursor_ = end;
  UpdateCursor();
  host_->Repaint();
}

void TEdText::CopyToClipboard() {
  if (HasBlock()) host_->SetClipboardText(GetBlockText());
}

void TEdText::CutToClipboard() {
  CopyToClipboard();
  DeleteBlock();
}

void TEdText::PasteFromClipboard() {
  std::string text;
  // The clipboard is read before the block is deleted, so a failed read leaves the text as it was.
  if (!host_->ClipboardText(text)) return;
  if (overwriteBlocks && BlockVisible()) DeleteBlock();
  InsertText(text);
}

void TEdText::DeleteBlock() {
  if (!HasBlock()) return;
  groupStart_ = true;
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  if (bl == el) {
    RemoveText(b, bl, TEdLink::Single, e - b);
  } else {
    // The work runs from the bottom up, so the numbers of the lines still to be handled stay
    // valid. The end column is exclusive, hence e - 1 characters. A block from column 3 of "abcd"
    // to column 2 of "efgh" leaves "fgh", then "ab", and the join makes "abfgh".
    RemoveText(1, el, TEdLink::Continue, e - 1);
    for (int32_t line = el - 1; line > bl; --line) RemoveLine(line, TEdLink::Continue);
    // The block may begin right of the line's last character, which would make the count negative.
    RemoveText(b, bl, TEdLink::Continue, std::max(0, LineLength(bl) - (b - 1)));
    // With the middle lines gone, the block's former last line is now directly below `bl`.
    PutText(LineLength(bl) + 1, bl, TEdLink::Continue, GetLineText(bl + 1));
    RemoveLine(bl + 1, TEdLink::Last);
  }
  cursor_ = {b, bl};
  UpdateCursor();
  ClearBlock();
}

void TEdText::CopyBlock() {
  if (HasBlock()) InsertText(GetBlockText());
}

void TEdText::MoveBlock(int32_t column, int32_t line) {
  // Dropping a block onto itself changes no text and just clears the selection.
  if (InBlock(column, line)) {
    ClearBlock();
    return;
  }
  if (!HasBlock()) return;
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  // Where the target stands once the block is gone. A drop right at the end of a one-line block
  // lands where the block began.
  if (bl != el && line == el) column += b - e;
  else if (bl == el && line == bl && e <= column) column += b - e;
  if (line >= el) line -= el - bl;
  // The text must be fetched before DeleteBlock, which clears the block.
  const std::string text = GetBlockText();
  DeleteBlock();
  cursor_ = {column, line};
  InsertText(text);
  CloseUndoGroup();
}

void TEdText::IndentLine(int32_t line, int32_t delta, TEdLink link) {
  if (delta > 0) {
    PutText(1, line, link, std::string(size_t(delta), ' '));
  } else {
    // Unindenting takes blanks and no text: with an indent of 3, a delta of -4 removes two
    // characters.
    const int32_t n = std::min(-delta, std::max(0, GetIndent(line) - 1));
    RemoveText(1, line, link, n);
  }
}

void TEdText::IndentBlock(int32_t delta) {
  if (!HasBlock()) return;
  groupStart_ = true;
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  if (bl == el) {
    IndentLine(bl, delta, TEdLink::Single);
  } else if (e > 1) {
    for (int32_t l = bl; l < el; ++l) IndentLine(l, delta, TEdLink::Continue);
    IndentLine(el, delta, TEdLink::Last);
  } else {
    for (int32_t l = bl; l < el - 1; ++l) IndentLine(l, delta, TEdLink::Continue);
    IndentLine(el - 1, delta, TEdLink::Last);
  }
  host_->Repaint();
}

void TEdText::ChangeBlockCase(bool upper) {
  if (!HasBlock()) return;
  if (upper) groupStart_ = true;
  std::string text = GetBlockText();
  // Just the letters A to Z change case, and the length stays the same. The block is then replaced
  // through DeleteBlock and InsertText, so the cursor ends behind it.
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  DeleteBlock();
  InsertText(text);
  CloseUndoGroup();
}

void TEdText::UpperCaseBlock() { ChangeBlockCase(true); }
void TEdText::LowerCaseBlock() { ChangeBlockCase(false); }

void TEdText::SelectAll() {
  // The end lies behind the last character, so the whole text is in the block.
  blockBegin_ = {1, 1};
  blockEnd_ = {LineLength(LineCount()) + 1, std::max(1, LineCount())};
  blockHidden_ = false;
  host_->Repaint();
}

void TEdText::SelectLine() {
  blockBegin_ = {1, cursor_.line};
  // The end column is exclusive, so it lies one behind the last character; the line break is not
  // part of the block.
  blockEnd_ = {LineLength(cursor_.line) + 1, cursor_.line};
  blockHidden_ = false;
  host_->InvalidateText();
}

void TEdText::GotoBlockBegin() {
  if (!HasBlock()) return;
  cursor_ = blockBegin_;
  UpdateCursor();
  host_->Repaint();
}

void TEdText::GotoBlockEnd() {
  if (!HasBlock()) return;
  cursor_ = blockEnd_;
  UpdateCursor();
  host_->Repaint();
}

void TEdText::CompleteWord() {
  int32_t start = 0;
  const std::string word = FindWord(cursor_.column, cursor_.line, start);
  const TEdPos at = cursor_;
  // The line is copied because the check after ChooseCompletion compares it with what stands there
  // by then.
  const std::string line = GetLineText(cursor_.line);
  const std::string text = host_->ChooseCompletion(cursor_, word);
  if (text.empty()) return;
  // The choice goes where the list was opened, and only while the text there is as it was.
  if (cursor_.line != at.line || cursor_.column != at.column || GetLineText(at.line) != line) return;
  // The whole word around the cursor is replaced, including the part to its right. FindWord leaves
  // `start` at 0 when the cursor is beyond the line's end, and the choice then goes in at the
  // cursor itself.
  if (start != 0) RemoveText(start, cursor_.line, TEdLink::Continue, int32_t(word.size()));
  else start = cursor_.column;
  PutText(start, cursor_.line, TEdLink::Last, text);
  cursor_.column = start + int32_t(text.size());
  UpdateCursor();
  host_->Repaint();
}

}  // namespace zk::ed
