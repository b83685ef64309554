// Campaign variables and characters: what one mission of a campaign leaves to the next. Two sets,
// 0 the progress of the running campaign and 1 the campaign's start definitions, each with named
// script values and named chains of people, and the campaign state file that carries them.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptValue.h"
#include "engine/world/UCreation.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zk {

// One stored person of a character name.
struct tcharacterlist {
  bool alive = true;  // false for an entry read from a "DEAD" line
  thumancreate person;
  uint8_t voice = 0;
  // A generated face (portrait kind 2) as the words of its own text between "PORTRET" and
  // "END_OF_PORTRET", so that it is written back exactly as it was read.
  std::vector<std::string> portraitWords;
};

struct TCampaignVariable {
  std::string name;  // as first stored
  TScriptValue value;
};
struct TCampaignCharacter {
  std::string name;
  std::vector<tcharacterlist> entries;
};
// Both lists sorted by the upper-cased name: names are found without regard to letter case.
struct TCampaignSet {
  std::map<std::string, TCampaignVariable> variables;
  std::map<std::string, TCampaignCharacter> characters;
};
// Set 0 or 1 (any other number is taken as 0).
TCampaignSet& CampaignSet(int set);

bool StoreCampaignVariable(const std::string& name, const TScriptValue& value, int set);
bool GetCampaignVariable(const std::string& name, TScriptValue& cell, int set);
bool CampaignVarExists(const std::string& name, int set);
bool DeleteCampaignVariable(const std::string& name, int set);
// Replaces the name's chain by the living people among the listed unit identifiers.
bool StoreCampaignCharacter(const std::string& name, const TScriptValue& units, int set);
bool CampaignCharacterExists(const std::string& name, int set);
int32_t CountCampaignCharacters(const std::string& name, int set);
// The n-th entry (1-based, dead ones counted; below 2 the first) into the record; its voice
// into voice when given. The record's side and position stay as they were.
bool GetCampaignCharacter(const std::string& name, thumancreate& record, int32_t n, int set,
                          uint8_t* voice = nullptr);
bool DeleteCampaignCharacter(const std::string& name, int set);
void ClearCampaignVariableSet(int set);

// The text of a campaign state file of the set, and reading one into the set (cleared first).
// A word that is not a number where one is expected raises EReadException with the file name
// and line; data ending early ends the reading with what was read.
std::string WriteCampaignStateText(int set);
void ReadCampaignStateText(const std::string& bytes, const std::string& fileName, int set);
// The file forms (packing and archives as the session's calls describe them).
void SaveCampaignStateFile(const std::string& path, int set, bool pack);
void LoadCampaignStateFile(const std::string& path, int set);

// Faces of stored people: the in-game interface turns a face portrait into its words and back.
struct TCampaignPortraitHooks {
  std::function<std::vector<std::string>(const TXichtPortret* portrait)> portraitWords;
  std::function<TXichtPortret*(const std::vector<std::string>& words)> portraitFromWords;
};
TCampaignPortraitHooks& CampaignPortraitHooks();
THookSlots CampaignPortraitHookSlots();

// Points the session's campaign-state and mission-result hooks at the sets and the game variables.
void InstallCampaignScriptHooks();

}  // namespace zk
