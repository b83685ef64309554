// The displayed texts of names: person names through the character-name list (or, for languages
// whose names are composed, through the first-name and surname lists), building names through
// the building-name list, and the descriptions of multiplayer items. The lists are loaded at game
// start by the session; each is a key line followed by its translation.
#pragma once
#include <string>

#include "engine/foundation/PLang.h"

namespace zk {

struct TNameLists {
  TUnicodeStringList bNames;      // "Texts\BNames.wri"
  TUnicodeStringList charNames;   // "Texts\CharName.wri"
  TUnicodeStringList multiDesc;   // "Texts\MultiDesc.wri"
  TUnicodeStringList surnames;    // "Texts\AllSurName.wri"
  TUnicodeStringList maleNames;   // "Texts\AllMaleName.wri"
  TUnicodeStringList femaleNames; // "Texts\AllFemaleName.wri"
};
extern TNameLists NameLists;
void ClearNameLists();

// The translation of a key in a list, or false when the key is not one of its key lines.
bool FindNameTranslation(const TUnicodeStringList& list, const std::u16string& key,
                         std::u16string& translation);

std::u16string TranslateObjectName(const std::u16string& name);
std::u16string TranslateObjectName(const char* name);  // a record's 8-bit name
std::u16string TranslateBName(const std::u16string& name);
std::u16string LookupTranslatedName(const std::u16string& name);

}  // namespace zk
