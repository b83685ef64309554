// The identifier browser's store: per predefined identifier of the script language a description
// and the user's notes (rich text kept as text), read from "IdentDescripts.dat" and
// "IdentNotes.dat" beside the program and written back there.
//
// A string in both files is a little-endian signed 16-bit length (0 to 32767) and that many bytes.
// A text of 32768 bytes or more is written with the length -1 followed by its 32-bit length, so
// that long notes survive; every shorter text keeps the plain form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::ed {

enum class TIdentKind : uint8_t { kFunction = 0, kEvent = 1, kVariable = 2, kConstant = 3 };

struct TDescript {
  std::string name;
  std::string description;
  std::string notes;
  uint8_t kind = 0;
};

class TIdentDescripts {
 public:
  // Reads both files (the descriptions replace what is held; a notes pair whose name has no entry
  // is skipped); descriptions without a notes file are read without notes, and neither file is no
  // store yet (true). False, with the error, when the store could not be read whole, so that it is
  // not written over: a file that is damaged (a copy is kept beside it, its name + ".damaged";
  // damaged notes leave the intact descriptions held without notes, a damaged descriptions file
  // leaves what is held unchanged), a folder in a file's place, a file that can't be read, or
  // notes without their descriptions.
  bool LoadFromFiles(const std::string& descriptionsFile, const std::string& notesFile, std::string* error = nullptr);
  // Writes both files, each through a temporary file that replaces it; throws on a failed write
  // (the old files then stay as they were).
  void SaveToFiles(const std::string& descriptionsFile, const std::string& notesFile) const;
  int FindIndex(const std::string& name) const;  // case-insensitive; -1 when none
  int FindOrAdd(const std::string& name, uint8_t kind);
  std::vector<TDescript>& Entries() { return entries_; }
  const std::vector<TDescript>& Entries() const { return entries_; }

  // The file images (for tests and the writer).
  std::string DescriptionsImage() const;
  std::string NotesImage() const;
  // Parses both images; false with the error (naming the file) when one is damaged (see
  // LoadFromFiles for what is held then).
  bool ParseImages(const std::string& descriptions, const std::string& notes, std::string* error);

 private:
  std::vector<TDescript> entries_;
};

// Whether a description or a note is an RTF document (it begins with "{\rtf").
bool IsRtfText(const std::string& text);
// An RTF document as HTML: its paragraphs with their alignment and bullets, its runs with their
// font, size, bold, italic and underline (colour and style tables and other hidden destinations
// left out).
std::string RtfToHtml(const std::string& rtf);

// The browser's usage line of an identifier of a kind: "Usage: " and the form of its use, or
// "Usage: ERROR <name> Not Found!!!".
std::string IdentUsageLine(TIdentKind kind, const std::string& name);
// The names of a kind in alphabetical order (case-insensitive), as the browser lists them.
std::vector<std::string> IdentNames(TIdentKind kind);
// The first kind, in the order functions, events, variables, constants, that knows the word.
bool FindIdentKind(const std::string& word, TIdentKind& kind);

}  // namespace zk::ed
