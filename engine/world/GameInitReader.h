// The shared reader of the rule-table loader and the value readers every section parser uses.
// Only one definition file is open at a time; its reader's line number is what errors report.
#pragma once
#include "engine/foundation/tsoubor.h"
#include "engine/world/RuleTables.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zk {

// The reader of the definition file being parsed.
tsoubor& GameInitReader();

// Closes the definition file and raises EReadException: the text, " (at line ", the line, ")".
[[noreturn]] void RaiseDefinitionError(const std::string& text, int32_t line);
// The same with the reader's current line.
[[noreturn]] void RaiseDefinitionError(const std::string& text);
// "Unexpected identifier " + word + suffix, at the current line. The end of the data is named
// as such.
[[noreturn]] void RaiseUnexpected(const std::string& word, const std::string& suffix);

// One word, or EndWord at the end of the data.
std::string ReadWord();
int32_t ReadInt();
int32_t ReadHex();
// An integer that must lie in lo..hi (a range error otherwise).
int32_t ReadIntIn(int64_t lo, int64_t hi);
inline uint8_t ReadByte() { return static_cast<uint8_t>(ReadIntIn(0, 255)); }
// The values keywords store as booleans: (value = 1).
inline bool ReadIsOne() { return ReadInt() == 1; }

// A keyword that reads one word into a text field (captions and labels).
struct TTextKey {
  const char* word;
  std::string* field;
};
// When the word is one of the keys, reads the next word into its field and returns true.
bool ReadTextKey(const std::string& word, std::initializer_list<TTextKey> keys);

// Raises the table's highest row to row when it is higher.
inline void RaiseHighest(int32_t& highest, int32_t row) {
  if (row > highest) highest = row;
}

// Reads one word and turns it into a nation number (fixed words until NATIONS has named a
// nation above 0, the nations' names after that).
uint8_t ReadNation();
// Reads a count (0 to 65535) and that many (x, y) pairs.
void ReadHexList(HexList& list);
// Reads one ATTACK block up to END_OF_ATTACK; owner names the section in its error message.
void ReadAttackBlock(tdefattack& attack, const std::string& owner);
// Reads words up to the end word; the end of the data first is an error naming the block.
void SkipWordsUntil(const std::string& endWord, const std::string& block);

// The section parsers, called by the dispatcher of the GAMEINIT block.
void ParseObjects();
void ParseSides();
void ParseGrounds();
void ParseGrass();
void ParseNations();
void ParsePeople();
void ParseBuildings();
void ParseBuildingEffects();
void ParseBuildingsAnim();
void ParseVehicles();
void ParseEnviroments();
void ParseShapes();
void ParseMicrologic();
void ParseTechnologies();
void ParseUpgrades();
void ParseBiographies();
void ParseExplosions();
void ParseExclamations();
void ParseVoices();
void ParseMusic();
void ParseGameConstants();

// Forgets that a NAMES block was read (at the start of every load).
void ResetBioLoadState();

// Checks the upgradable parameters the world divides by among the rows an UPGRADES section named.
void CheckUpgradeDivisors(const TRowArray<bool, 1, 50>& named);

}  // namespace zk
