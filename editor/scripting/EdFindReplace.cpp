// Searching and replacing in the script editor: line by line, with case, whole words, direction,
// scope and origin, the confirmation of each replacement and replace-all.
#include "editor/scripting/EdFindReplace.h"
#include "editor/scripting/EdScriptText.h"

namespace zk::ed {

// The record is a function-local static, built on the first call and never replaced, so a
// reference to it may be kept.
TFindReplaceOptions& FindReplaceOptions() {
  static TFindReplaceOptions options;
  return options;
}

// Each dialog sets just its own last flag. The other dialog's flag, findInFiles, replaceMode and
// the search position keep what they had.
void ReadFindDesignValues(TFindReplaceOptions& o, bool replaceDialog) {
  o.caseSensitive = false;
  o.wholeWords = false;
  o.forward = true;
  o.global = true;
  o.fromCursor = true;
  if (replaceDialog) o.promptOnReplace = true;
  else o.allFilesInProject = true;
}

std::string NotFoundMessage(const std::string& findText) { return "Search string '" + findText + "' not found."; }
std::string ReplaceQuestion(const std::string& findText) { return "Replace this occurrence of '" + findText + "' ?"; }

// The index counts from 1, like the columns, so index - 1 is the byte looked at. An underscore is
// a break: "foo" is a whole word in "foo_bar".
bool IsSearchWordBreak(std::string_view text, int32_t index) {
  if (index <= 0 || size_t(index) > text.size()) return true;
  const unsigned char c = static_cast<unsigned char>(text[size_t(index - 1)]);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c > 128) return false;
  return true;
}

namespace {

// Folds a-z only. Other letters are compared byte by byte even when case is ignored.
inline char FoldLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The first occurrence of `find` at or after index `from` (0-based), npos when none.
size_t FindOccurrence(std::string_view line, std::string_view find, size_t from, bool caseSensitive) {
  if (caseSensitive) return line.find(find, from);
  if (find.size() > line.size()) return std::string_view::npos;
  // Reads find[0], so the find text must not be empty; SearchInLine returns before this for an
  // empty one.
  const char first = FoldLetter(find[0]);
  for (size_t i = from; i + find.size() <= line.size(); ++i) {
    if (FoldLetter(line[i]) != first) continue;
    size_t k = 1;
    while (k < find.size() && FoldLetter(line[i + k]) == FoldLetter(find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

int32_t SearchInLine(std::string_view line, const TFindReplaceOptions& o) {
  const std::string_view find = o.findText;
  if (find.empty()) return 0;
  size_t from = o.searchColumn > 1 ? size_t(o.searchColumn - 1) : 0;
  while (from <= line.size()) {
    const size_t at = FindOccurrence(line, find, from, o.caseSensitive);
    if (at == std::string_view::npos) return 0;
    const int32_t column = int32_t(at) + 1;
    // The characters just before and just behind the hit must both be breaks. For "foo" in "x foo"
    // the column is 3: index 2 is the blank and index 6 lies beyond the end, so 3 is returned.
    if (!o.wholeWords ||
        (IsSearchWordBreak(line, column - 1) && IsSearchWordBreak(line, column + int32_t(find.size()))))
      return column;
    // A hit refused by the whole-word rule moves the start by one character only, so an
    // overlapping candidate is still tried.
    from = at + 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------

bool TEdText::AskFind() {
  TFindReplaceOptions& o = *options;
  o.findText = GetWordAt(cursor_.column, cursor_.line);
  // A cursor inside the block proposes the block as the scope. Text and scope are set before the
  // dialog is handed the record.
  o.global = !InBlock(cursor_.column, cursor_.line);
  return host_->ShowFindDialog(o) == TEdAnswer::Ok;
}

void TEdText::Find() {
  if (AskFind() && InitSearchStart()) FindNext();
}

void TEdText::Replace() {
  TFindReplaceOptions& o = *options;
  o.findText = GetWordAt(cursor_.column, cursor_.line);
  o.global = !InBlock(cursor_.column, cursor_.line);
  // Only Cancel stops here; any other answer starts the search.
  if (host_->ShowReplaceDialog(o) == TEdAnswer::Cancel) return;
  if (InitSearchStart()) FindNext();
}

bool TEdText::FindFirst() { return InitSearchStart() && FindNext(); }

bool TEdText::InitSearchStart() {
  TFindReplaceOptions& o = *options;
  bool ok = true;
  // A search in files starts at the top whatever the direction, as NextSearchLine also steps
  // downwards for it.
  if (o.findInFiles) {
    o.searchColumn = 1;
    o.searchLine = 1;
  } else if (o.fromCursor) {
    o.searchColumn = cursor_.column;
    o.searchLine = cursor_.line;
    // Starting from the cursor within block scope needs the cursor in the block; otherwise the
    // user is told and the callers do not search.
    if (!o.global && !InBlock(cursor_.column, cursor_.line)) {
      host_->Message(TEdBox::Error, kCursorOutsideBlockMessage);
      ok = false;
    }
  } else if (o.global) {
    if (o.forward) {
      o.searchColumn = 1;
      o.searchLine = 1;
    } else {
      o.searchColumn = LineLength(LineCount());
      o.searchLine = LineCount();
    }
  } else if (o.forward) {
    o.searchColumn = blockBegin_.column;
    o.searchLine = blockBegin_.line;
  } else {
    o.searchColumn = blockEnd_.column;
    o.searchLine = blockEnd_.line;
  }
  o.startSet = true;
  return ok;
}

// With step false the current position is only checked and, if need be, moved into the block; with
// step true it goes to the next line first. False means that the scope is exhausted.
bool TEdText::NextSearchLine(bool step) {
  TFindReplaceOptions& o = *options;
  if (step) {
    o.searchLine += (o.forward || o.findInFiles) ? 1 : -1;
    o.searchColumn = 1;
  }
  if (!LineExists(o.searchLine)) return false;
  if (o.global || o.findInFiles || !HasBlock()) return true;
  int32_t b, bl, e, el;
  GetBlockBounds(b, bl, e, el);
  const bool inside = InBlock(o.searchColumn, o.searchLine);
  if (o.forward) {
    if (o.searchLine > el || (o.searchLine == el && o.searchColumn >= e)) return false;
    if (!inside) {
      o.searchColumn = b;
      o.searchLine = bl;
    }
  } else {
    if (o.searchLine < bl || (o.searchLine == bl && o.searchColumn < b)) return false;
    if (!inside) {
      o.searchColumn = e;
      o.searchLine = el;
    }
  }
  return true;
}

int32_t TEdText::FindInText() {
  TFindReplaceOptions& o = *options;
  // A start set by InitSearchStart serves one search. After that each search begins at the cursor,
  // which FindNext leaves behind the last hit or its replacement.
  if (o.startSet) {
    o.startSet = false;
  } else {
    o.searchColumn = cursor_.column;
    o.searchLine = cursor_.line;
  }
  if (!NextSearchLine(false)) return 0;
  int32_t column = 0;
  for (;;) {
    column = SearchInLine(lines_[o.searchLine - 1].text, o);
    if (column > 0) break;
    if (!NextSearchLine(true)) return 0;
  }
  o.foundColumn = column;
  o.foundLine = o.searchLine;
  o.searchColumn = column + 1;
  return column;
}

void TEdText::ShowFoundText(int32_t afterColumn, int32_t line, int32_t length, int32_t column) {
  cursor_ = {afterColumn, line};
  foundColumn_ = column;
  foundLine_ = line;
  foundLength_ = length;
  foundVisible_ = true;
  UpdateCursor();
  host_->Repaint();
}

bool TEdText::FindNext() {
  TFindReplaceOptions& o = *options;
  groupStart_ = true;
  // Yes is the answer when nobody is asked, so replacing without a prompt goes through the same
  // test below.
  TEdAnswer answer = TEdAnswer::Yes;
  bool result = false;
  const int32_t findLength = int32_t(o.findText.size());
  for (;;) {
    const int32_t c = FindInText();
    if (c == 0) {
      // Running out of hits is the normal end of replace-all, so no message is shown then.
      const bool quiet = o.findInFiles || (o.replaceMode && (o.replaceAll || answer == TEdAnswer::All));
      if (!quiet) host_->Message(TEdBox::Information, NotFoundMessage(o.findText));
      break;
    }
    // The cursor goes behind the whole hit, so overlapping hits are passed over: "aa" in "aaa" is
    // found at column 1, and the next search starts at column 3.
    ShowFoundText(c + findLength, o.searchLine, findLength, c);
    if (o.replaceMode && o.promptOnReplace && answer != TEdAnswer::All) {
      answer = host_->ConfirmReplace(ReplaceQuestion(o.findText));
      if (answer == TEdAnswer::Cancel) return false;
    }
    // No leaves the text alone, with the cursor already behind the hit, so a replace-all goes on
    // from there.
    if (o.replaceMode && answer != TEdAnswer::No) {
      ReplaceText(o.foundColumn, o.foundLine, o.replaceText, findLength);
      foundVisible_ = false;
      // Continuing behind the new text keeps it from being searched again. Replacing "a" by "aa"
      // at column 3 puts the cursor at 5; without this step replace-all could keep finding its own
      // output.
      cursor_.column = o.foundColumn + int32_t(o.replaceText.size());
      UpdateCursor();
      host_->Repaint();
    }
    result = true;
    if (!(o.replaceMode && (o.replaceAll || answer == TEdAnswer::All))) break;
  }
  return result;
}

}  // namespace zk::ed
