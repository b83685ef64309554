// The rule-table loader: file order, the GAMEINIT block, errors and the shared value readers.
#include "engine/world/GameInit.h"

#include "engine/world/GameInitReader.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <string_view>
#include <utility>

namespace zk {

// ---- game files -----------------------------------------------------------------------------

namespace {

// The folder lives in a function-local static, built on the first call, so setting it from another
// file's static initialisation works too. The setter and all readers share this one reference.
std::filesystem::path& DataFolder() {
  static std::filesystem::path folder;  // empty: the archive set
  return folder;
}

// The cast to unsigned char matters: tolower has undefined behaviour for a negative char, which
// any byte above 127 can be. The text is lowered byte by byte, so its length never changes.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file the Windows-style name stands for inside the data folder, each part of the name
// matched without regard to letter case. Names that would leave the folder are not resolved.
bool ResolveGameName(const std::string& windowsName, std::filesystem::path& result) {
  // The name is walked part by part, with current as the folder reached so far:
  // "data\gameinit\people.txt" takes three rounds. The result is written only when every part was
  // found.
  std::filesystem::path current = DataFolder();
  size_t start = 0;
  bool any = false;
  // With <=, a name that ends in a separator gets one last round with an empty part, which is
  // skipped. Otherwise start ends at size + 1 and the loop stops. An empty name gives an empty
  // first part and fails.
  while (start <= windowsName.size()) {
    size_t end = windowsName.find_first_of("\\/", start);
    if (end == std::string::npos) end = windowsName.size();
    const std::string part = windowsName.substr(start, end - start);
    start = end + 1;
    if (part.empty()) {
      if (!any) return false;  // an absolute name
      continue;
    }
    // A colon anywhere in a part is refused as well, so a drive prefix such as "C:" ends the
    // lookup.
    if (part == "." || part == ".." || part.find(':') != std::string::npos) return false;
    any = true;
    std::error_code ec;
    std::filesystem::path exact = current / part;
    // The exact spelling is tried first. It saves the directory scan and decides the match when
    // two entries differ only in letter case.
    if (std::filesystem::exists(exact, ec)) {
      current = std::move(exact);
      continue;
    }
    const std::string wanted = Lower(part);
    bool found = false;
    // When current is a plain file or cannot be opened, the error code makes this an empty range,
    // and the part counts as not found. Among several case variants the first one listed wins.
    for (const auto& entry : std::filesystem::directory_iterator(current, ec)) {
      if (Lower(entry.path().filename().string()) == wanted) {
        current = entry.path();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  if (!any) return false;
  result = std::move(current);
  return true;
}

}  // namespace

void SetGameDataFolder(const std::filesystem::path& folder) { DataFolder() = folder; }
const std::filesystem::path& GameDataFolder() { return DataFolder(); }

bool ReadGameDataFile(const std::string& windowsName, std::string& bytes) {
  // Without a plain data folder the files come from the game's archive set.
  if (DataFolder().empty()) {
    // An unset hook counts as a missing file.
    const auto& load = GetDataFileHooks().LoadGameFile;
    return load && load(windowsName, bytes);
  }
  std::filesystem::path path;
  std::error_code ec;
  if (!ResolveGameName(windowsName, path) || !std::filesystem::is_regular_file(path, ec)) return false;
  // Binary mode keeps the bytes as stored, which the UTF-16 name tables and buildings_anim.bin
  // need.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // The caller's bytes are replaced only after a complete read; on the failures above they keep
  // their old content.
  bytes = std::move(data);
  return true;
}

bool GameDataFileExists(const std::string& windowsName) {
  if (DataFolder().empty()) {
    // With the archive set, existence is tested by loading the whole file and dropping it, so this
    // costs as much as a read.
    std::string bytes;
    return ReadGameDataFile(windowsName, bytes);
  }
  std::filesystem::path path;
  std::error_code ec;
  return ResolveGameName(windowsName, path) && std::filesystem::is_regular_file(path, ec);
}

// ---- loading status -------------------------------------------------------------------------

void LoadingStatusNoop(int32_t, const std::string&) {}
TLoadingStatusHandler LoadingStatusHook = LoadingStatusNoop;

// ---- the reader and its errors --------------------------------------------------------------

namespace {

// One reader serves all section parsers, which take no arguments and continue where the last word
// ended. Starting a second parse inside a section would replace the buffer under the first.
tsoubor& Reader() {
  static tsoubor reader;
  return reader;
}

// Line is left alone, but LineOfLastWord also looks at Data and Pos, so an error line has to be
// fetched before this call.
void CloseReader() {
  tsoubor& f = Reader();
  f.Data.clear();
  f.Pos = 0;
  f.Ch = 0;
}

// The line of the word read last: a word that ends its line has already counted that line end.
int32_t LineOfLastWord() {
  const tsoubor& f = Reader();
  if (f.Pos > 0 && f.Pos <= f.Data.size()) {
    const char last = f.Data[f.Pos - 1];
    if ((last == '\r' || last == '\n') && f.Line > 1) return f.Line - 1;
  }
  return f.Line;
}

std::string WordText(const std::string& word) { return IsEndWord(word) ? "(end of file)" : word; }

}  // namespace

tsoubor& GameInitReader() { return Reader(); }

// The line comes in as a value because closing the reader loses what it is worked out from. The
// overload below computes it as an argument, thus before the close.
void RaiseDefinitionError(const std::string& text, int32_t line) {
  CloseReader();
  throw EReadException(AtLineText(text, line));
}

void RaiseDefinitionError(const std::string& text) { RaiseDefinitionError(text, LineOfLastWord()); }

// The suffix brings its own leading space: FOO with " in SIDES" gives "Unexpected identifier FOO
// in SIDES".
void RaiseUnexpected(const std::string& word, const std::string& suffix) {
  RaiseDefinitionError("Unexpected identifier " + WordText(word) + suffix);
}

std::string ReadWord() { return ReadDataWord(Reader()); }
int32_t ReadInt() { return ReadDataInt(Reader()); }
int32_t ReadHex() { return ReadDataHex(Reader()); }
int32_t ReadIntIn(int64_t lo, int64_t hi) { return CheckRange<int32_t>(ReadInt(), lo, hi); }

// The value word is read only after a key matched. On false nothing was consumed, so the caller
// can still test the word against other keys or report it.
bool ReadTextKey(const std::string& word, std::initializer_list<TTextKey> keys) {
  for (const auto& key : keys)
    if (word == key.word) {
      *key.field = ReadWord();
      return true;
    }
  return false;
}

// The end word itself is consumed. The test for the end of the data keeps a block that is never
// closed from looping forever.
void SkipWordsUntil(const std::string& endWord, const std::string& block) {
  for (;;) {
    const std::string word = ReadWord();
    if (word == endWord) return;
    if (IsEndWord(word)) RaiseDefinitionError("Missing " + endWord + " in " + block);
  }
}

// ---- shared value readers -------------------------------------------------------------------

uint8_t ReadNation() {
  const std::string word = ReadWord();
  // Until a NATION row above 0 has been read there are no names to compare with, so four fixed
  // words stand in for the table.
  if (highestNation == 0) {
    if (word == "American") return 1;
    if (word == "Arabian") return 2;
    if (word == "Russian") return 3;
    if (word == "Nature") return 0;
    throw EReadException("unknown nation " + WordText(word));
  }
  const std::string lower = Lower(word);
  // A word made only of the digits 1 to 7 is taken as the number itself. More than three digits
  // become 9999, which spares std::stoi an overflow and still lies outside 0 to 255, as does
  // "777".
  if (!lower.empty() && std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '1' && c <= '7'; })) {
    return CheckRange<uint8_t>(lower.size() > 3 ? 9999 : std::stoi(lower), 0, 255);
  }
  // The first two characters and everything from the ")" on are cut off: "E(Americans)" becomes
  // "americans", which both "Americans" and "American" match. The lowest matching row wins.
  for (int32_t n = 0; n <= highestNation; ++n) {
    const std::string& name = defnations.nations[n].name;
    std::string first = name.size() > 2 ? name.substr(2) : std::string();
    first = Lower(first.substr(0, first.find(')')));
    if (first == lower || first == lower + "s") return static_cast<uint8_t>(n);
  }
  throw EReadException("unknown nation " + WordText(word));
}

void ReadHexList(HexList& list) {
  const int32_t count = ReadIntIn(0, 65535);
  // The pairs are collected aside, so a bad value halfway leaves the list as it was. The text "2 0
  // -1 1 0" gives (0,-1) and (1,0).
  std::vector<HexOffset> pairs(static_cast<size_t>(count));
  for (auto& p : pairs) {
    p.x = static_cast<int16_t>(ReadIntIn(-32768, 32767));
    p.y = static_cast<int16_t>(ReadIntIn(-32768, 32767));
  }
  list.pairs = std::move(pairs);
  list.count = count;
}

void ReadAttackBlock(tdefattack& attack, const std::string& owner) {
  // Only these four values are reset; the others keep what the row held unless the block gives
  // them. The arrays count from 1.
  attack.minRange = 0;
  attack.range = 0;
  attack.anim[1] = 0;
  attack.anim[2] = 0;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_ATTACK") return;
    if (word == "DAMAGE") {
      for (int i = 1; i <= 3; ++i) attack.damage[i] = ReadInt();
    } else if (word == "EFF") {
      for (int i = 1; i <= 3; ++i) attack.eff[i] = ReadInt();
    } else if (word == "FREQUENCY") {
      attack.frequency1 = ReadInt();
      attack.frequency2 = ReadInt();
    } else if (word == "ANIM") {
      for (int i = 1; i <= 3; ++i) attack.anim[i] = ReadByte();
    } else if (word == "RANGE") {
      // RANGE sets the upper bound alone, so a minimum from an earlier MINMAX_RANGE stays.
      attack.range = ReadInt();
    } else if (word == "MINMAX_RANGE") {
      attack.minRange = ReadInt();
      attack.range = ReadInt();
    } else {
      RaiseUnexpected(word, " in " + owner + " ATTACK");
    }
  }
}

// "R(Da)E(Yes)" gives "Yes". Without "E(" the first bracket is used, so "(Yes)" also gives "Yes",
// and a text without brackets comes back whole.
std::string ExtractLangText(const std::string& text) {
  size_t start = 0;
  const size_t e = text.find("E(");
  if (e != std::string::npos) {
    start = e + 2;
  } else {
    const size_t open = text.find('(');
    if (open != std::string::npos) start = open + 1;
  }
  const size_t close = text.find(')', start);
  return text.substr(start, close == std::string::npos ? std::string::npos : close - start);
}

// ---- the GAMEINIT block ---------------------------------------------------------------------

namespace {

struct TSectionEntry {
  const char* word;
  void (*parse)();
};

// Words are compared letter by letter with the data, so respelling one here makes its section
// unknown. The order of the rows has no effect: sections run in the order the file has them.
const TSectionEntry kSections[] = {
    {"OBJECTS", ParseObjects},
    {"SIDES", ParseSides},
    {"GROUNDS", ParseGrounds},
    {"GRASS", ParseGrass},
    {"NATIONS", ParseNations},
    {"PEOPLE", ParsePeople},
    {"BUILDINGS", ParseBuildings},
    {"BUILDINGS_ANIM", ParseBuildingsAnim},
    {"BUILDINGS_EFECTS", ParseBuildingEffects},
    {"VEHICLES", ParseVehicles},
    {"ENVIROMENTS", ParseEnviroments},
    {"SHAPES", ParseShapes},
    {"MICROLOGIC", ParseMicrologic},
    {"TECHNOLOGIES", ParseTechnologies},
    {"UPGRADES", ParseUpgrades},
    {"BIOGRAPHIES", ParseBiographies},
    {"EXPLOSIONS", ParseExplosions},
    {"EXCLAMATIONS", ParseExclamations},
    {"VOICES", ParseVoices},
    {"MUSIC", ParseMusic},
    {"GAME", ParseGameConstants},
};

void SkipUnknownBlock(const std::string& word) {
  // The line is kept now because a missing end word is noticed only at the end of the data, while
  // the error should name the start of the block.
  const int32_t line = LineOfLastWord();
  const std::string endWord = "END_OF_" + word;
  for (;;) {
    const std::string next = ReadWord();
    // When the data ends inside GAMEINIT, word is itself the end mark; the first test then keeps
    // it from matching and the error reads "Unknown identifier (end of file)".
    if (!IsEndWord(word) && next == endWord) return;
    if (IsEndWord(next)) RaiseDefinitionError("Unknown identifier " + WordText(word), line);
  }
}

// False when the data ends before the word GAMEINIT.
bool ParseGameInitBlock() {
  // Words before GAMEINIT are passed over, and nothing after END_OF_GAMEINIT is read.
  for (;;) {
    const std::string word = ReadWord();
    if (IsEndWord(word)) return false;
    if (word == "GAMEINIT") break;
  }
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_GAMEINIT") return true;
    const auto* entry = std::find_if(std::begin(kSections), std::end(kSections),
                                     [&](const TSectionEntry& e) { return word == e.word; });
    if (entry != std::end(kSections))
      entry->parse();
    else
      SkipUnknownBlock(word);
  }
}

}  // namespace

bool ParseGameInitData(const std::string& bytes) {
  // Editors that save UTF-8 put a byte-order mark in front, which would hide the first word.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  const bool marked = std::string_view(bytes).substr(0, kUtf8Mark.size()) == kUtf8Mark;
  OpenDataBuffer(Reader(), marked ? bytes.substr(kUtf8Mark.size()) : bytes, "data\\gameinit");
  bool found = false;
  // Range and conversion errors carry no line of their own, so it is added here, before the reader
  // is closed. Other exceptions pass through unchanged.
  try {
    found = ParseGameInitBlock();
  } catch (const ERangeError& e) {
    const int32_t line = LineOfLastWord();
    CloseReader();
    throw EReadException(AtLineText(e.what(), line));
  } catch (const EConvertError& e) {
    const int32_t line = LineOfLastWord();
    CloseReader();
    throw EReadException(AtLineText(e.what(), line));
  } catch (...) {
    CloseReader();
    throw;
  }
  CloseReader();
  return found;
}

TGameInitReport& GameInitReport() {
  static TGameInitReport report;
  return report;
}

TGameInitFileResult ParseGameInitFile(const std::string& name) {
  std::string bytes;
  // The name is stored before anything can throw, so after an error the report still points to the
  // file at fault.
  GameInitReport().file = "data\\gameinit\\" + name + ".txt";
  if (!ReadGameDataFile(GameInitReport().file, bytes)) return TGameInitFileResult::Missing;  // missing: empty
  if (ParseGameInitData(bytes)) return TGameInitFileResult::Loaded;
  GameInitReport().withoutBlock.push_back(GameInitReport().file);
  return TGameInitFileResult::WithoutBlock;
}

// The order matters to ReadNation: it can match names from the nation table only in files read
// after "nations".
const char* const kGameInitFiles[22] = {
    "objects",     "sides",        "grounds",        "grass",          "nations",  "buildings",
    "people",      "vehicles",     "env_shapes",     "environments",   "micrologic",
    "technologies", "buildings_anim", "buildings_efects", "shapes",     "bio",      "upgrades",
    "explosions",  "exclamations", "voices",         "music",          "game"};

const char* const kNameTables[6] = {"Exclamations", "TechNames", "BuildNames",
                                    "PeopleNames",  "BonusNames", "VehicleNames"};

namespace {
// Large blocks that malloc maps directly are counted apart in hblkhd, so both figures are added.
int64_t HeapAllocated() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks) + static_cast<int64_t>(info.hblkhd);
}
}  // namespace

void LoadGameInit() {
  const int64_t before = HeapAllocated();
  ResetBioLoadState();
  GameInitReport() = {};
  // A missing upgrades file is only noted here and raised after the other files, so an error in
  // one of those is reported first.
  bool upgradesMissing = false;
  for (const char* name : kGameInitFiles)
    if (ParseGameInitFile(name) == TGameInitFileResult::Missing && std::string_view(name) == "upgrades")
      upgradesMissing = true;
  for (const char* name : kNameTables) {
    GameInitReport().file = std::string("data\\gameinit\\") + name + ".wri";
    LoadNameTable(name);
  }
  // The loop above left the last name table here. Errors of the missing-file test and of the
  // divisor check are both reported under the upgrades file.
  GameInitReport().file = "data\\gameinit\\upgrades.txt";
  if (upgradesMissing) throw EReadException("Missing definition file data\\gameinit\\upgrades.txt");
  CheckRuleDivisors();
  GameInitReport().file.clear();  // all read: no file to name
  // The difference is clamped before it is narrowed: 3221225472 bytes would be stored as
  // 2147483647 instead of wrapping to a negative number.
  gameInitHeapUsed = static_cast<int32_t>(std::clamp<int64_t>(HeapAllocated() - before, INT32_MIN, INT32_MAX));
}

}  // namespace zk
