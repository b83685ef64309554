// The running state of the mission script in a saved game (the text file "vesk.txt"): variables
// by name, writable game variables, the code checksums, the enabled flags, the live threads and
// the tags.
//
// The file is outside input: every stack depth, position, index and count it restores is checked,
// and a file that breaks a bound is refused with EReadException. Lists nest as deep as the script
// built them: writer and reader walk them without recursion. Strings holding a line break are written
// in an escaped form ("s" + text with \n, \r and \\) that the reader takes back unchanged; all
// other strings keep the plain form (a double quote and the bytes to the end of the line).
#pragma once
#include "engine/script/SScriptThreads.h"

#include <string>

namespace zk {

std::string WriteScriptStateText(TScriptScheduler& s = ScriptScheduler());
// Reads the text into the loaded script. Returns false when the code checksum did not match (no
// thread was restored); the caller shows the player the message of ScriptStateMismatchText.
bool ReadScriptStateText(const std::string& text, TScriptScheduler& s = ScriptScheduler());
extern const char* const ScriptStateMismatchText;

// File forms; EInOutError when the file cannot be written or read.
void WriteScriptState(const std::string& path, TScriptScheduler& s = ScriptScheduler());
bool ReadScriptState(const std::string& path, TScriptScheduler& s = ScriptScheduler());

}  // namespace zk
