// The text of one script editor, apart from any window: the lines, the cursor and view origin,
// the block, bookmarks, breakpoints and the marked line, the four primitive changes and the undo
// buffer they feed, whole-text access, the editing commands built on the primitives, find and
// replace, completion and the key bindings (two-key chords under Ctrl+K and Ctrl+Q).
//
// Positions are (column, line), both counted from 1. The cursor column may lie beyond the end of
// its line; text put there is padded with blanks. Characters are bytes of Windows-1252.
//
// The window around the text (editor/ui) draws it, turns Qt's keys into TEdKey and answers the
// questions of IEdHost (message boxes, dialogs, the clipboard, the completion popup).
#pragma once
#include "editor/scripting/EdFindReplace.h"
#include "editor/scripting/EdHighlight.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::ed {

struct TEdPos {
  int32_t column = 1, line = 1;
  bool operator==(const TEdPos&) const = default;
};

// The lines, kept in a gap buffer: a run of inserts or removals at one place costs what it
// changes, not what lies behind it.
class TEdLines {
 public:
  int32_t Count() const { return count_; }
  // Index 0 is line 1.
  TEdLine& operator[](int32_t i) { return store_[Slot(i)]; }
  const TEdLine& operator[](int32_t i) const { return store_[Slot(i)]; }
  void Insert(int32_t i, TEdLine line);
  void Remove(int32_t i);
  void Clear();
  void Reserve(int32_t n);
  void PushBack(TEdLine line) { Insert(count_, std::move(line)); }
  // Takes the lines of a whole text at once (the gap then lies behind them).
  void Adopt(std::vector<TEdLine> lines) {
    store_ = std::move(lines);
    count_ = int32_t(store_.size());
    gap_ = count_;
  }

 private:
  size_t Slot(int32_t i) const { return i < gap_ ? size_t(i) : size_t(i) + (store_.size() - size_t(count_)); }
  void MoveGap(int32_t to);
  std::vector<TEdLine> store_;
  int32_t count_ = 0;
  int32_t gap_ = 0;  // the gap starts before line index gap_
};

enum class TEdLink : uint8_t { Single, Unrecorded, Continue, Last };

struct TEdViewState {
  TEdPos cursor, blockBegin, blockEnd;
  int32_t leftColumn = 1, topLine = 1;
};

struct TUndoInfo {
  int32_t chain = 0;  // 0 own step; 1, 2, ... a compound run; -1 its last; -2 joined to the step before
  uint8_t kind = 0;   // 0 line inserted, 1 line removed, 2 text inserted, 3 text removed
  int32_t line = 0, column = 0, length = 0;
  std::string text;
  TEdViewState view;
  bool groupStart = false;
};

// Keys as the key handler sees them: the letters 'A'-'Z' and digits '0'-'9' by their codes.
enum TEdKey : int32_t {
  ekNone = 0, ekBackspace = 8, ekTab = 9, ekEnter = 13, ekEscape = 27, ekSpace = 32, ekPageUp = 33,
  ekPageDown = 34, ekEnd = 35, ekHome = 36, ekLeft = 37, ekUp = 38, ekRight = 39, ekDown = 40,
  ekInsert = 45, ekDelete = 46
};
struct TEdShift {
  bool shift = false, ctrl = false, alt = false;
};

enum class TEdAnswer { Ok, Cancel, Yes, No, All };
enum class TEdBox { Information, Error };

// What the text asks of the window around it. The defaults do nothing and answer Cancel.
class IEdHost {
 public:
  virtual ~IEdHost() = default;
  virtual void Repaint() {}
  virtual void InvalidateText() {}
  // Lines first to last look different now (their text, colours, block or marks changed);
  // kLinesToEnd as last: every line from first on moved, and the rows below the text with them.
  // A window that draws row by row needs to draw only those rows again.
  static constexpr int32_t kLinesToEnd = INT32_MAX;
  virtual void LinesChanged(int32_t /*first*/, int32_t /*last*/) {}
  // After a cursor update: scroll by the change of the view origin, place the caret, set the bars.
  virtual void CursorUpdated(int32_t /*oldLeft*/, int32_t /*oldTop*/) {}
  virtual void Message(TEdBox /*box*/, const std::string& /*text*/) {}
  // "Replace this occurrence of '...' ?": Yes, No, Cancel or All.
  virtual TEdAnswer ConfirmReplace(const std::string& /*text*/) { return TEdAnswer::Cancel; }
  // The modal dialogs: they fill the options as their Parts say and answer OK, All or Cancel.
  virtual TEdAnswer ShowFindDialog(TFindReplaceOptions& /*options*/) { return TEdAnswer::Cancel; }
  virtual TEdAnswer ShowReplaceDialog(TFindReplaceOptions& /*options*/) { return TEdAnswer::Cancel; }
  // The completion popup below the cell at (column, line): the chosen text, or empty.
  virtual std::string ChooseCompletion(TEdPos /*at*/, const std::string& /*word*/) { return {}; }
  virtual bool ClipboardText(std::string& /*text*/) { return false; }
  virtual void SetClipboardText(const std::string& /*text*/) {}
};

class TEdText {
 public:
  TEdText();
  void SetHost(IEdHost* host) { host_ = host ? host : &nullHost_; }

  // Published options.
  bool persistentBlocks = true;
  bool overwriteBlocks = false;
  bool groupUndo = true;

  // Events.
  std::function<void()> onChange, onCursorMove, onInsertStateChange, onAllChangesRemoved;
  std::function<void(int32_t line, bool state)> onBreakPointChanged;

  // --- primitives: the only operations that change the text
  void AddLine(int32_t index, std::string_view text, TEdLink link);
  void RemoveLine(int32_t line, TEdLink link);
  void PutText(int32_t column, int32_t line, TEdLink link, std::string_view text);
  void RemoveText(int32_t column, int32_t line, TEdLink link, int32_t count);
  void OverwriteText(int32_t column, int32_t line, std::string_view text);
  void ReplaceText(int32_t column, int32_t line, std::string_view text, int32_t count);

  // --- undo
  void Undo();
  void CloseUndoGroup();
  int32_t UndoCount() const { return static_cast<int32_t>(undo_.size()); }
  const TUndoInfo* PeekUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
  void RaiseGroupStart() { groupStart_ = true; }
  // Records older than this many bytes of undo data are let go, whole steps at a time.
  static constexpr size_t kUndoByteLimit = 32u << 20;
  size_t UndoBytes() const { return undoBytes_; }

  // --- block
  bool HasBlock() const { return !(blockBegin_ == blockEnd_); }
  bool BlockVisible() const { return HasBlock() && !blockHidden_; }
  bool BlockHidden() const { return blockHidden_; }
  // First column, first line, last column, last line.
  void GetBlockBounds(int32_t& b, int32_t& bl, int32_t& e, int32_t& el) const;
  bool InBlock(int32_t column, int32_t line) const;
  std::string GetBlockText() const;
  TEdPos BlockBegin() const { return blockBegin_; }
  TEdPos BlockEnd() const { return blockEnd_; }
  void SetBlock(TEdPos begin, TEdPos end) { blockBegin_ = begin; blockEnd_ = end; blockHidden_ = false; }
  void SetBlockBegin(int32_t column, int32_t line);
  void SetBlockEnd(int32_t column, int32_t line);
  void ClearBlock();
  void SetBlockHidden(bool hidden);
  void ShiftBlock(int32_t column, int32_t line, int32_t deltaLines, int32_t deltaColumns);

  // --- bookmarks, breakpoints, marked line
  void SetBookmark(int32_t n);
  void GotoBookmark(int32_t n);
  TEdPos Bookmark(int32_t n) const { return bookmarks_[n]; }
  void ShiftBookmarks(int32_t line, int32_t delta);
  void ToggleBreakPoint(int32_t line, bool toggle);
  bool GetBreakPoint(int32_t line) const;
  bool GotoAndMarkLine(int32_t line);
  int32_t MarkedLine() const { return markedLine_; }

  // --- whole text and files
  std::string Text() const;
  void SetText(std::string_view text);  // an empty text changes nothing
  void SetLines(std::string_view text);
  bool LoadFromFile(const std::string& path);
  // The text as a file's that was loaded from the path (unmodified).
  void LoadText(std::string_view text, const std::string& path);
  bool SaveToFile(const std::string& path);
  void ClearLines();
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  bool Modified() const { return modified_; }

  // --- access
  TEdPos Cursor() const { return cursor_; }
  void SetCursorPos(int32_t column, int32_t line);
  int32_t LineCount() const { return lines_.Count(); }
  // The line with its tokens made (a line of a text set whole gets them now).
  const TEdLine* GetLine(int32_t line) const {
    if (!LineExists(line)) return nullptr;
    const TEdLine& l = lines_[line - 1];
    MakePendingTokens(l);
    return &l;
  }
  std::string GetLineText(int32_t line) const;
  int32_t LineLength(int32_t line) const;
  char GetChar(int32_t column, int32_t line) const;
  int32_t GetIndent(int32_t line) const;
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool on) { insertMode_ = on; }
  void GetNumbersAtCursor(int32_t& first, int32_t& second) const;
  int32_t LeftColumn() const { return leftColumn_; }
  int32_t TopLine() const { return topLine_; }
  void SetLeftColumn(int32_t column) { leftColumn_ = column < 1 ? 1 : column; }
  void SetTopLine(int32_t line) { topLine_ = line < 1 ? 1 : line; }
  int32_t visibleRows = 20, visibleColumns = 80;  // set by the window

  // The search hit shown.
  bool FoundVisible() const { return foundVisible_; }
  TEdPos FoundPos() const { return {foundColumn_, foundLine_}; }
  int32_t FoundLength() const { return foundLength_; }
  void HideFound();

  // --- display and input
  void UpdateCursor();
  bool TrackShiftSelection(bool shiftDown);
  // A key went down; true when it was handled (consumed).
  bool KeyDown(int32_t key, TEdShift shift);
  // A character of the key (after KeyDown); typed unless swallowed.
  void KeyPress(unsigned char ch);
  bool Selecting() const { return selecting_; }
  char PendingPrefix() const { return pendingPrefix_; }
  // Mouse, with the column and line under it already worked out by the window.
  void MousePress(int32_t column, int32_t line, bool inGutter, bool shiftDown);
  void MouseMove(int32_t column, int32_t line, bool columnVisible, bool lineVisible);
  void MouseRelease(int32_t column, int32_t line, bool toPosition, bool shiftDown, bool moved);
  bool Dragging() const { return dragging_; }

  // --- editing commands
  void TypeChar(char ch);
  void NewLine();
  void BackSpace();
  void DeleteChar(int32_t column, int32_t line);
  void TabKey();
  void GoLineEnd();
  void WordJump(int direction);
  void DeleteWord();
  void DeleteLine();
  void InsertText(std::string_view text);
  static bool IsIdentChar(char c);
  // (word, start column) at the position; start 0 when the line is missing or the column is
  // beyond line length + 1.
  std::string FindWord(int32_t column, int32_t line, int32_t& start) const;
  std::string GetWordAt(int32_t column, int32_t line) const;
  int32_t NextWordEnd(int32_t column, int32_t line) const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void DeleteBlock();
  void CopyBlock();
  void MoveBlock(int32_t column, int32_t line);
  void IndentBlock(int32_t delta);
  void UpperCaseBlock();
  void LowerCaseBlock();
  void SelectAll();
  void SelectLine();
  void GotoBlockBegin();
  void GotoBlockEnd();

  // --- find and replace (the options record of FindReplaceOptions unless told otherwise)
  bool AskFind();
  void Find();
  void Replace();
  bool FindFirst();
  bool FindNext();
  bool InitSearchStart();
  int32_t FindInText();
  void ShowFoundText(int32_t afterColumn, int32_t line, int32_t length, int32_t column);
  TFindReplaceOptions* options = &FindReplaceOptions();

  // --- completion
  void CompleteWord();

  // --- highlighting
  void UpdateHighlight(int32_t first, int32_t last);
  // Lines scanned or walked by UpdateHighlight since the count was last reset.
  int64_t highlightVisits = 0;

 private:
  bool LineExists(int32_t line) const { return line >= 1 && line <= lines_.Count(); }
  TEdLine& Line(int32_t line) { return lines_[line - 1]; }
  void Changed();
  void AddUndo(TUndoInfo record, TEdLink link);
  void DropOldUndo();
  void ApplyInverse(const TUndoInfo& r);
  void RestoreView(const TEdViewState& v);
  // The host hears of the lines the block covered or covers now, when it changed.
  void BlockMoved(TEdPos oldBegin, TEdPos oldEnd);
  void ShiftBlockBounds(int32_t column, int32_t line, int32_t deltaLines, int32_t deltaColumns);
  void IndentLine(int32_t line, int32_t delta, TEdLink link);
  void ChangeBlockCase(bool upper);
  bool NextSearchLine(bool step);
  bool RunChordCommand(char prefix, int32_t key);

  TEdLines lines_;
  std::deque<TUndoInfo> undo_;
  size_t undoBytes_ = 0;
  bool undoDropped_ = false;  // records were let go: an empty buffer no longer means "as loaded"
  int64_t savedDepth_ = 0;    // undo depth of the last load or save; -1 when no longer reachable
  std::string fileName_;
  int32_t foundColumn_ = 0, foundLine_ = 0, foundLength_ = 0;
  bool foundVisible_ = false;
  int32_t markedLine_ = 0;
  TEdPos cursor_, prevCursor_, blockBegin_, blockEnd_;
  int32_t leftColumn_ = 1, topLine_ = 1;
  bool blockHidden_ = false;
  bool selecting_ = false;
  TEdPos bookmarks_[10] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};  // column 0: unset
  bool insertMode_ = true;
  char pendingPrefix_ = 0;
  bool swallowNext_ = false;
  bool dragging_ = false;
  bool mouseLeftHeld_ = false;
  bool modified_ = false;
  bool groupStart_ = true;
  IEdHost nullHost_;
  IEdHost* host_ = &nullHost_;
};

// The column of a bookmark slot that is unset.
inline constexpr int32_t kBookmarkUnset = 0;

}  // namespace zk::ed
