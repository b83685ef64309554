// The rules the script window and the main window's module commands share, without Qt: tab
// captions of module files, the "+" / "-" marks of the mission's module list, and the module and
// library file names of a mission.
#pragma once
#include <string>
#include <vector>

namespace zk::ed {

// The file name without folder, and without its extension when that equals the default one
// (compared case-insensitively; the default carries its dot).
std::string ModuleCaption(const std::string& fileName, const std::string& defaultExt);
// A default extension with its leading dot.
std::string WithLeadingDot(const std::string& ext);
// The file name without folder ('\\' and '/' both end a folder).
std::string BareFileName(const std::string& path);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// The right click on a module tab with caption c: the caption the tab gets, the module list (of
// "+name" and "-name") and the library list (names without marks) as they are afterwards. An
// empty caption changes nothing.
std::string ToggleModuleMark(const std::string& caption, std::vector<std::string>& modules,
                             const std::vector<std::string>& libraries);

// A typed module name made a plain file name of the mission's folder: folder separators, drive
// colons and control characters dropped, then leading dots and blanks and trailing blanks (so
// "../../evil" becomes "evil"); empty when nothing is left. Other dots stay ("texts.txt").
std::string CleanModuleName(const std::string& typed);

// The index of the entry equal to the caption, or -1.
int FindModuleEntry(const std::vector<std::string>& modules, const std::string& caption);

// The line of the lexer's progress window counter: n and of right-aligned in five characters each,
// joined by "/".
std::string ProgressCounterText(int n, int of);

// Counts the carriage returns of a file's text (the progress window's line count of a module).
int CountCarriageReturns(const std::string& text);

}  // namespace zk::ed
