// The options of find and replace, one record for the whole program: every script editor and both
// dialogs share it, so the last search is repeated in whichever editor Find Next is given.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zk::ed {

struct TFindReplaceOptions {
  bool replaceMode = false;  // the last dialog was the replace dialog
  std::string findText;
  std::string replaceText;
  bool replaceAll = false;  // the replace dialog was closed with All
  int32_t searchColumn = 0, searchLine = 0;
  bool startSet = false;  // the search position was set by InitSearchStart; used once
  int32_t foundColumn = 0, foundLine = 0;
  bool findInFiles = false;
  bool caseSensitive = false;
  bool wholeWords = false;
  bool forward = false;
  bool global = false;      // false: the selected block
  bool fromCursor = false;  // false: the start or end of the scope
  bool allFilesInProject = false;
  bool promptOnReplace = false;
};
TFindReplaceOptions& FindReplaceOptions();

// The design values of a dialog's controls, put into the record (texts aside) when the dialog is
// made, the first time it is shown.
void ReadFindDesignValues(TFindReplaceOptions& options, bool replaceDialog);

// True at index 0 or beyond the end; false for A-Z, a-z, digits and codes above 128.
bool IsSearchWordBreak(std::string_view text, int32_t index);
// The column (from 1) of the first occurrence of the find text at or right of the search column,
// by the options' case and whole-word rules; 0 when there is none.
int32_t SearchInLine(std::string_view line, const TFindReplaceOptions& options);

// The messages of the search.
std::string NotFoundMessage(const std::string& findText);
std::string ReplaceQuestion(const std::string& findText);
inline constexpr const char* kCursorOutsideBlockMessage =
    "Tried to search selected text from cursor but cursor is outside selected text";

}  // namespace zk::ed
