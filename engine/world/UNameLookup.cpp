/*
 * Looks up displayed names in lists where each key line is followed by its translation. One linear
 * search, FindNameTranslation, serves the other lookups, which share the global NameLists and
 * differ in what they answer when a key is missing.
 */
#include "engine/world/UNameLookup.h"

#include "engine/foundation/GlobalDec.h"
#include "engine/foundation/UGameState.h"
#include "platform/text/CodePage.h"

namespace zk {

TNameLists NameLists;

void ClearNameLists() { NameLists = TNameLists{}; }

bool FindNameTranslation(const TUnicodeStringList& list, const std::u16string& key,
                         std::u16string& translation) {
  // Key lines stand at even positions; a translation that happens to equal a key is no key.
  for (int i = 0; i + 1 < list.Count(); i += 2) {
    if (list.GetString(i) != key) continue;
    translation = list.GetString(i + 1);
    return true;
  }
  // On a miss the translation argument keeps its old value, so callers test the result first.
  return false;
}

std::u16string TranslateObjectName(const std::u16string& name) {
  std::u16string t;
  if (FindNameTranslation(NameLists.charNames, name, t)) return WideTrim(t);
  if (!JapaneseFlag) return name;
  // A name without a blank is looked up as a surname only; "Anna Berg" splits into "Anna" and
  // "Berg".
  const size_t blank = name.find(u' ');
  const std::u16string first = blank == std::u16string::npos ? std::u16string{} : name.substr(0, blank);
  const std::u16string rest = blank == std::u16string::npos ? name : name.substr(blank + 1);
  std::u16string result;
  if (!first.empty() && (FindNameTranslation(NameLists.maleNames, first, t) ||
                         FindNameTranslation(NameLists.femaleNames, first, t)))
    result = t + u"\uFF65";
  result += FindNameTranslation(NameLists.surnames, rest, t) ? t : name;
  return result;
}

std::u16string TranslateObjectName(const char* name) {
  return TranslateObjectName(AnsiToWide(name ? name : ""));
}

// A missing key gives an empty text, not the name itself. "@3" gives the player names of side 3;
// "@" without a digit right after it gives an empty text.
std::u16string TranslateBName(const std::u16string& name) {
  if (name.empty()) return {};
  if (name[0] == u'@') {
    if (name.size() >= 2 && name[1] >= u'0' && name[1] <= u'9')
      return AnsiToWide(GetPlayerNamesOfSide(name[1] - u'0'));
    return {};
  }
  std::u16string t;
  if (!FindNameTranslation(NameLists.bNames, name, t)) return {};
  return JapaneseFlag ? WideTrimLeft(t) : t;
}

std::u16string LookupTranslatedName(const std::u16string& name) {
  std::u16string t;
  return FindNameTranslation(NameLists.multiDesc, name, t) ? t : name;
}

}  // namespace zk
