// The ".wri" name tables: UTF-16 word files of numbers (or keys) and texts.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

#include <algorithm>
#include <cctype>

namespace zk {

// Fills the name tables from UTF-16 word files. LoadNameTable fetches the bytes, and
// LoadNameTableData opens them as a buffer and picks the filler by the table's name. The numbered
// fillers write over existing entries without clearing the table, while the exclamations are
// rebuilt and sorted. This handler supplies the text for the engine entry 0; it may be null, and
// has to be set before VehicleNames is loaded for that text to appear.
TLanguageTextHandler RuleLanguageText = nullptr;

namespace {

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // std::tolower needs a value in the unsigned char range; a negative char passed directly would
    // be undefined behaviour.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

void FillExclamations(TUniSoubor& f) {
  exclamationTexts.clear();
  for (;;) {
    const std::u16string key = ReadUniDataWord(f);
    if (IsEndWord(key)) break;
    const std::u16string text = ReadUniDataWord(f);
    // A key at the end of the file without a text is dropped.
    if (IsEndWord(text)) break;
    exclamationTexts.push_back({UniToSingleByte(key), tExclamationsText{text}});
  }
  // The stable sort keeps keys that differ just in case in their file order.
  std::stable_sort(exclamationTexts.begin(), exclamationTexts.end(),
                   [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
}

// Reads a number word and a text word; false at the end of the data.
bool ReadNumberedText(TUniSoubor& f, int32_t& number, std::u16string& text) {
  const std::u16string word = ReadUniDataWord(f);
  if (IsEndWord(word)) return false;
  number = DataStrToInt(UniToSingleByte(word));
  text = ReadUniDataWord(f);
  // A number without a text also ends the reading, so no half entry is stored.
  return !IsEndWord(text);
}

template <typename Table>
void FillNumbered(TUniSoubor& f, Table& table) {
  int32_t number = 0;
  std::u16string text;
  while (ReadNumberedText(f, number, text)) table[number] = text;
}

void FillVehicleNames(TUniSoubor& f) {
  int32_t kind = 0;
  for (;;) {
    const std::u16string word = ReadUniDataWord(f);
    if (IsEndWord(word)) break;
    // An entry is three words: a part word, a number and a text. "Engine", 2 and a text go to
    // vehicleNames[1][2]. An unknown part word keeps the kind of the entry before.
    if (word == u"Chassis") kind = 0;
    else if (word == u"Engine") kind = 1;
    else if (word == u"Control") kind = 2;
    else if (word == u"Weapon") kind = 3;
    int32_t number = 0;
    std::u16string text;
    if (!ReadNumberedText(f, number, text)) break;
    vehicleNames[kind][number] = text;
  }
  // Set after the loop, so it replaces a text the file gives for engine 0 and is filled in even
  // when the file is empty.
  vehicleNames[1][0] = RuleLanguageText ? RuleLanguageText(kEngineNoneText) : std::u16string();
}

}  // namespace

void LoadNameTableData(const std::string& name, const std::string& bytes) {
  TUniSoubor f;
  OpenUniDataBuffer(f, bytes);
  // Range and conversion errors do not say which file they come from, so they are raised again as
  // EReadException with the file's path added.
  try {
    if (name == "Exclamations") FillExclamations(f);
    else if (name == "TechNames") FillNumbered(f, techNames);
    else if (name == "BuildNames") FillNumbered(f, buildNames);
    else if (name == "PeopleNames") FillNumbered(f, peopleNames);
    else if (name == "BonusNames") FillNumbered(f, bonusNames);
    else if (name == "VehicleNames") FillVehicleNames(f);
  } catch (const ERangeError& e) {
    throw EReadException(std::string(e.what()) + " in data\\gameinit\\" + name + ".wri");
  } catch (const EConvertError& e) {
    throw EReadException(std::string(e.what()) + " in data\\gameinit\\" + name + ".wri");
  }
}

void LoadNameTable(const std::string& name) {
  std::string bytes;
  if (!ReadGameDataFile("data\\gameinit\\" + name + ".wri", bytes)) bytes.clear();  // missing: empty
  LoadNameTableData(name, bytes);
}

}  // namespace zk
