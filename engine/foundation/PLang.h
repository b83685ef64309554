// Language texts: the numbered texts of "texts.bin", their overrides, the regional wording of
// one campaign, formatting, the text dump, and the wide string list of menus and dialogs.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zk {

// These four are the archive set's language values (PakLanguageValues), not copies of them.
extern std::string& LanguageSwitch;        // "#" + code, or empty
extern std::string& LanguageFolderSuffix;  // "." + code + "\", or "\"
extern bool& JapaneseFlag;
extern std::string& TextsLanguageSuffix;
extern std::string TextsLanguageFolder;
extern std::string ForcedLanguage;  // from zerk.ini "Language"

// The program's identifier-list version; texts.bin carries the one it was built for.
extern const char* const IdentListVersion;
extern const char* const LanguageCodes[8];

struct TLangData {
  int32_t number;
  std::u16string text;
};
struct TLang {
  std::vector<TLangData> items;
};
extern TLang TextOverrides;
extern std::u16string RegionalWord1;  // text 996
extern std::u16string RegionalWord2;  // text 997
// Installed by the global game state: the campaign number of the current mission (0 none, 1 to 4).
extern std::function<int()> CampaignQuery;

// The code of the override and dump files: "ENG" without a language switch.
std::string LanguageFileCode();

void SelectTextsLanguage(const std::function<bool(const std::string&)>& gameFileExists);
void ApplyLanguageSwitches(const std::vector<std::string>& params);

enum class TextsLoadResult { Ok, Corrupted, VersionOlder, VersionNewer };
// Takes the whole texts file. On Corrupted nothing is changed. The version results keep the
// texts loaded; the caller asks the player whether to go on.
TextsLoadResult LoadTextsFromBytes(std::vector<uint8_t> bytes);
// The fatal texts of a failed load, in the system's words.
std::string TextsCannotOpenMessage(const std::string& name);
std::string TextsCorruptedMessage(const std::string& name);
extern const char* const TextsOlderQuestion;
extern const char* const TextsNewerQuestion;
int TextCount();
void ClearTexts();

// Builds the words of an override file into TextOverrides (words as the word reader gives them).
void SetTextOverridesFromWords(const std::vector<std::u16string>& words);

std::u16string GetText(int n, bool allowOverrides = true);
std::u16string ApplyRegionalWording(const std::u16string& text);

class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
using FormatArg = std::variant<int64_t, std::string, std::u16string>;
std::u16string FormatText(int n, const std::vector<FormatArg>& args);
std::u16string FormatPattern(const std::u16string& pattern, const std::vector<FormatArg>& args);

// The dump of texts 1 to 1016 as UTF-16LE with its byte-order mark.
std::vector<uint8_t> DumpTextsBytes();
std::string DumpTextsFileName();
// The texts file built from the dump's text form (number=text lines); used by the data tools.
std::vector<uint8_t> BuildTextsBin(const std::vector<std::u16string>& texts, const std::string& version);
// Reads a dump: UTF-16LE after the byte-order mark FF FE, else UTF-8; lines "N=text" separated by
// CR, LF or CRLF.
std::vector<std::u16string> ParseTextsDump(const std::vector<uint8_t>& bytes);

struct TUniItem {
  std::u16string text;
  intptr_t value = 0;
};

class EListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class EListFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TUnicodeStringList {
 public:
  int Add(const std::u16string& text) { return AddObject(text, 0); }
  int AddObject(const std::u16string& text, intptr_t value);
  void Insert(int index, const std::u16string& text, intptr_t value);
  void Delete(int index);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::u16string& GetString(int index) const;
  void SetString(int index, const std::u16string& text);
  intptr_t GetObject(int index) const;
  void SetObject(int index, intptr_t value);
  int IndexOf(const std::u16string& text) const;
  int IndexOfText(const std::u16string& text) const;
  int IndexOfObject(intptr_t value) const;
  // The lines of a ".wri" file (UTF-16 after a two-byte mark; a line ends at a carriage return,
  // characters after the last one are dropped).
  void LoadFromWriBytes(const std::vector<uint8_t>& bytes);
  // The lines of a game file (found as every game file is): a ".wri" file as above, any other
  // as ANSI text lines. A missing file throws EListFileError "Cannot open " + name.
  void LoadFromFile(const std::string& name);

 private:
  void Check(int index) const;
  std::vector<TUniItem> items_;
};

}  // namespace zk
