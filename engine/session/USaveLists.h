// The two session lists a saved game carries beside the map state: the dialogue log
// ("dialogs.bin") and the unit identifier list ("unit_idents.txt").
//
// The dialogue log's entries are kept here, where the save needs them; the in-game interface adds
// the entries and shows the log.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// One line of the dialogue log: the text, its kind, its jump kind (flag: 1 or 3 a unit, 2 a hex),
// and the place it points at: the hex (unitOrX, y), or for a unit unitOrX = -1 and y its
// identifier.
struct TDialogLog {
  std::u16string text;
  uint8_t kind = 0;
  uint8_t flag = 0;
  int32_t unitOrX = 0;
  int32_t y = 0;
};

constexpr const char* kDialogLogHeader = "Dialogs Log 1.0";

// A file of a save as the data-file readers find it (the archive set in the game); false when
// there is none.
bool ReadSaveFileBytes(const std::string& name, std::vector<uint8_t>& bytes);

std::vector<TDialogLog>& DialogLog();
void ClearDialogLog();

// "dialogs.bin": the header, the count and every entry, little-endian.
std::vector<uint8_t> DialogLogBytes(const std::vector<TDialogLog>& log = DialogLog());
// The entries of a file. A file with another header (or no file at all: empty bytes) gives no
// entries; a file that breaks off or counts more entries than it holds raises EReadException.
std::vector<TDialogLog> ParseDialogLog(const std::vector<uint8_t>& bytes, const std::string& name);
// Writes the log to a file (EInOutError when it cannot).
void WriteDialogLog(const std::string& path);
// Replaces the log by the entries of the file, read through the archive set. A damaged file
// raises EReadException and leaves the log as it was.
void ReadDialogLog(const std::string& path);

// The small list files of a save (a head word, indented lines, an end word), written and read
// with the data-file writer and reader.
struct tsoubor;
void BeginSaveList(tsoubor& f, const char* head);
std::string EndSaveList(tsoubor& f, const char* endWord);
// The next word, false at the end word; a file that ends before it raises EReadException.
bool NextSaveListWord(tsoubor& f, const char* endWord, const std::string& name, std::string& word);
// The next word as a decimal number; a word that is none raises EReadException naming the file.
int32_t ReadSaveListInt(tsoubor& f, const std::string& name);

// The unit identifier list: (identifier, unit number) pairs.
using TUnitIdentPairs = std::vector<std::pair<std::string, int32_t>>;
// Sorted without regard to letter case, each identifier once (the first number stays).
TUnitIdentPairs SortedUnitIdents(const TUnitIdentPairs& pairs);
// "unit_idents.txt" of the sorted list.
std::string UnitIdentifiersText(const TUnitIdentPairs& pairs);
// The pairs of such a file; a unit number that is no number, or a file that ends before
// "END_OF_UNIT_IDENTIFIERS", raises EReadException.
TUnitIdentPairs ParseUnitIdentifiers(const std::string& text, const std::string& name);

}  // namespace zk
