/*
 * Keeps the campaign's named values and groups of people in two sets in memory, and turns a set
 * into text on disk and back. Storing a group copies the fields of its living people, and fetching
 * one fills a creation record from the copy, so no unit is held between missions. The writing
 * functions and TStateReader share one word format, and a change to one side needs the same change
 * to the other. Generated faces pass through the portrait hooks, and InstallCampaignScriptHooks
 * connects the store with the campaign state and the mission result.
 */
#include "engine/script/SCampaignVariables.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SGameVariables.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UMissionEnd.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zk {

namespace campaign_vars {

// Both sets are keyed by this upper-case form, so names differing only in case are one name. The
// spelling given when the name was first stored is kept beside it for writing.
std::string Key(const std::string& name) { return fs::UpperCase(name); }

// Copies what a person takes along; the identifier, the place on the map and any wounds stay
// behind.
void FillFromUnit(const tclovek* u, tcharacterlist& e) {
  const TPersonTail& p = u->person;
  thumancreate& h = e.person;
  h.id = 0;
  h.place = false;
  h.dir = u->dir;
  h.side = u->side;
  h.nation = u->nation;
  h.lives = kLivesFull;
  // The name sits in a fixed array that may be filled to its last byte, so the length is bounded
  // by the array and not by a closing zero.
  h.name.assign(p.name, strnlen(p.name, sizeof p.name));
  h.sex = p.sex;
  h.class_ = p.class_;
  h.importance = static_cast<uint8_t>(p.importance);
  if (p.portraitMode == 1) {
    h.portraitMode = 1;
    h.gallery = p.gallery;
    h.face = p.face;
  } else if (p.portrait) {
    // A generated face stays exactly as it was: its own words are kept.
    h.portraitMode = 2;
    // Without the hook the words stay empty although the mode says a face was generated.
    if (CampaignPortraitHooks().portraitWords) e.portraitWords = CampaignPortraitHooks().portraitWords(p.portrait);
  } else {
    h.portraitMode = 0;  // no face was made yet: the face seed makes the same one again
  }
  h.randomSeed = p.randomSeed;
  // The unit's attributes, skills and experience are counted from 1, the record's from 0.
  h.attr[0] = p.attr[1];
  h.attr[1] = p.attr[2];
  for (int i = 0; i < 4; ++i) {
    h.basicSkill[i] = p.skill[i + 1];
    h.skillOrExperience[i] = p.experience[i + 1];
  }
  // The numbers copied above are experience points, not levels; the flag tells the creation how to
  // read them.
  h.isExperience = true;
  h.lastMission = p.lastMission;
  h.aggressivity = p.aggressivity;
  h.speaker = p.speaker;
  e.voice = p.voice;
}

// ---- writing ----

std::string RealText(double value) {
  // Gives the shortest text that reads back as the same double, with a decimal point whatever the
  // locale: 0.1 is written as 0.1. No closing zero is added, so the string is cut at r.ptr.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Each value begins with a letter for its kind, by which TStateReader::Value knows what follows.
// The list {5, 7} becomes "L 2" and then, indented, "I 5" and "I 7".
void WriteValue(tsoubor& f, const TScriptValue& v, int depth) {
  switch (v.Kind()) {
    case TValueKind::Integer:
      WriteDataWord(f, "I");
      WriteDataInt(f, v.IntegerPayload());
      WriteDataLn(f);
      break;
    case TValueKind::Real:
      WriteDataWord(f, "R");
      WriteDataWord(f, RealText(v.RealPayload()));
      WriteDataLn(f);
      break;
    case TValueKind::Address:
      WriteDataWord(f, "A");
      WriteDataInt(f, v.AddressScope());
      WriteDataInt(f, v.AddressIndex());
      WriteDataLn(f);
      break;
    case TValueKind::String:
      WriteDataWord(f, "S");
      WriteDataWord(f, v.StringView());
      WriteDataLn(f);
      break;
    case TValueKind::List:
      WriteDataWord(f, "L");
      WriteDataInt(f, v.ListCount());
      WriteDataLn(f);
      // The reader has the same limit, so a list it would refuse is not written. The outermost
      // list has depth 0.
      if (depth >= ScriptValueLimits().maxNesting) throw EScriptError("Campaign variable nested too deep");
      WriteDataIndent(f, 2);
      for (int32_t i = 0; i < v.ListCount(); ++i) WriteValue(f, v.ListElement(i), depth + 1);
      WriteDataUnindent(f, 2);
      break;
    default:
      // Other kinds are not kept; the reader turns this mark into an empty value.
      WriteDataLine(f, "-");
      break;
  }
}

// The side and the lives are not written; the reader fills in its own defaults for them.
void WriteEntry(tsoubor& f, const tcharacterlist& e) {
  // A dead entry is one word, which keeps its place in the group without any data.
  if (!e.alive) {
    WriteDataLine(f, "DEAD");
    return;
  }
  const thumancreate& h = e.person;
  WriteDataLine(f, "DEFINE");
  WriteDataIndent(f, 2);
  WriteDataWord(f, "NAME");
  WriteDataLine(f, h.name);
  WriteDataWord(f, "HUMAN");
  WriteDataInt(f, h.sex);
  WriteDataInt(f, h.class_);
  WriteDataInt(f, h.nation);
  WriteDataLn(f);
  WriteDataWord(f, "ATTR");
  WriteDataInt(f, h.attr[0]);
  WriteDataInt(f, h.attr[1]);
  WriteDataLn(f);
  WriteDataWord(f, "SKILLS");
  // Level and experience alternate, four pairs in all; the reader takes them in the same order.
  for (int i = 0; i < 4; ++i) {
    WriteDataInt(f, h.basicSkill[i]);
    WriteDataInt(f, h.skillOrExperience[i]);
  }
  WriteDataLn(f);
  WriteDataWord(f, "LAST_MISSION");
  WriteDataInt(f, h.lastMission);
  WriteDataLn(f);
  WriteDataWord(f, "CHAR");
  // No character code is written as an empty word (a lone zero byte would read as the file's end).
  WriteDataWord(f, h.speaker ? std::string(1, h.speaker) : std::string());
  WriteDataInt(f, h.importance);
  WriteDataInt(f, h.aggressivity);
  WriteDataLn(f);
  WriteDataWord(f, "RANDSEED");
  WriteDataInt(f, h.randomSeed);
  WriteDataLn(f);
  WriteDataWord(f, "VOICE");
  // The line is left open here: the face's words follow on it.
  WriteDataInt(f, e.voice);
  if (h.portraitMode == 1) {
    WriteDataWord(f, "GALLERY");
    WriteDataWord(f, h.gallery);
    WriteDataInt(f, h.face);
  } else if (h.portraitMode == 2) {
    WriteDataWord(f, "PORTRET");
    // The number of words is not written, so the closing word is what ends them for the reader.
    for (const auto& w : e.portraitWords) WriteDataWord(f, w);
    WriteDataWord(f, "END_OF_PORTRET");
  } else {
    WriteDataWord(f, "RANDFACE");
  }
  WriteDataLn(f);
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END_OF_DEFINE");
}

// ---- reading ----

struct TStateReader {
  tsoubor f;
  // The word read last. Entry expects its caller to have read the entry's first word into it
  // already.
  std::string word;

  // Both conditions are needed: an end word met while f.Ch is not yet zero counts as data.
  bool AtEnd() const { return IsEndWord(word) && f.Ch == 0; }
  // The next word; false at the end of the data.
  bool Next() {
    word = ReadDataWord(f);
    return !AtEnd();
  }
  // A number that must follow, converted by convert; the data ending here ends the reading.
  template <typename T, typename F>
  bool Converted(T& out, F convert) {
    // Data that ends here is no error and gives false, while a word that is not a number raises a
    // data error naming the file.
    if (!Next()) return false;
    try {
      out = convert(word);
    } catch (const EConvertError& e) {
      RaiseDataError(f, std::string("Campaign state ") + f.FileName + ": " + e.what());
    }
    return true;
  }
  bool Number(int32_t& out) { return Converted(out, DataStrToInt); }
  bool Real(double& out) { return Converted(out, DataStrToFloat); }

  // False means that the data ended inside the value; out may then hold a part of it.
  bool Value(TScriptValue& out, int depth) {
    if (!Next()) return false;
    // The first letter decides alone. An empty word or an unknown letter gives an empty value.
    const char tag = word.empty() ? '\0' : word[0];
    int32_t a = 0, b = 0;
    switch (tag) {
      case 'A':
        if (!Number(a) || !Number(b)) return false;
        out = TScriptValue::Address(static_cast<int8_t>(a), b);
        return true;
      case 'I':
        if (!Number(a)) return false;
        out = TScriptValue::Integer(a);
        return true;
      case 'R': {
        double r = 0;
        if (!Real(r)) return false;
        out = TScriptValue::Real(r);
        return true;
      }
      case 'S':
        if (!Next()) return false;
        out = TScriptValue::String(word);
        return true;
      case 'L': {
        if (!Number(a)) return false;
        // Checked before any element is read, so a damaged count cannot start a huge loop.
        if (a < 0 || a > ScriptValueLimits().maxListCount)
          RaiseDataError(f, "Campaign state " + f.FileName + ": list count " + std::to_string(a) + " out of range");
        if (depth >= ScriptValueLimits().maxNesting)
          RaiseDataError(f, "Campaign state " + f.FileName + ": lists nested too deep");
        std::vector<TScriptValue> elements;
        bool whole = true;
        for (int32_t i = 0; i < a && whole; ++i) {
          TScriptValue e;
          whole = Value(e, depth + 1);
          if (whole) elements.push_back(std::move(e));
        }
        // A list cut short keeps its complete elements: with a count of 3 and data for two, out
        // holds two and the result is false.
        out = TScriptValue::List(std::move(elements));
        return whole;
      }
      default:
        out = TScriptValue();
        return true;
    }
  }

  // One entry after its first word; false when the data ended inside it.
  bool Entry(tcharacterlist& e) {
    e = tcharacterlist();
    thumancreate& h = e.person;
    if (word == "DEAD") {
      e.alive = false;
      return true;
    }
    // Defaults for words that may be missing, and for the side and lives, which the text does not
    // hold.
    h.portraitMode = 0;
    h.isExperience = true;
    h.side = 1;
    h.lives = kLivesFull;
    // Takes numbers whose fields are narrower than 32 bits; they are cut to the field's size after
    // reading.
    int32_t n[8] = {};
    // A word that matches no branch is passed over, and so are the numbers after it, one turn of
    // the loop each.
    while (Next() && word != "END_OF_DEFINE") {
      if (word == "NAME") {
        if (!Next()) return false;
        h.name = word;
      } else if (word == "HUMAN") {
        if (!Number(n[0]) || !Number(n[1]) || !Number(n[2])) return false;
        h.sex = static_cast<uint8_t>(n[0]);
        h.class_ = static_cast<uint8_t>(n[1]);
        h.nation = static_cast<uint8_t>(n[2]);
      } else if (word == "ATTR") {
        if (!Number(h.attr[0]) || !Number(h.attr[1])) return false;
      } else if (word == "SKILLS") {
        for (int i = 0; i < 4; ++i)
          if (!Number(h.basicSkill[i]) || !Number(h.skillOrExperience[i])) return false;
      } else if (word == "LAST_MISSION") {
        if (!Number(h.lastMission)) return false;
      } else if (word == "CHAR") {
        if (!Next()) return false;
        // An empty word is how the writer marks a person without a character code.
        h.speaker = word.empty() ? '\0' : word[0];
        if (!Number(n[3]) || !Number(h.aggressivity)) return false;
        h.importance = static_cast<uint8_t>(n[3]);
      } else if (word == "PORTRET") {
        h.portraitMode = 2;
        e.portraitWords.clear();
        while (Next() && word != "END_OF_PORTRET") e.portraitWords.push_back(word);
        // The loop above stops at its closing word or at the end of the data; this tells the two
        // apart.
        if (AtEnd()) return false;
      } else if (word == "GALLERY") {
        h.portraitMode = 1;
        if (!Next()) return false;
        h.gallery = word;
        if (!Number(h.face)) return false;
      } else if (word == "RANDFACE") {
        h.portraitMode = 0;
      } else if (word == "RANDSEED") {
        if (!Number(h.randomSeed)) return false;
      } else if (word == "VOICE") {
        if (!Number(n[4])) return false;
        e.voice = static_cast<uint8_t>(n[4]);
      }
    }
    return !AtEnd();
  }
};

// Both paths are expanded first, so a relative path is judged by where it leads. The closing
// backslash keeps a neighbouring folder such as UserProfilesOld from matching.
bool InsidePlayerProfiles(const std::string& path) {
  return fs::FileNameStartsWith(fs::ExpandPath(path), fs::ExpandPath(fs::GameFolder() + "UserProfiles\\"));
}

// For Save\a.b.txt the folder is Save\, the file a.b.txt and the base a.b. The folder keeps its
// slash and is empty when there is none, so the parts can be joined as they are.
void SplitPath(const std::string& path, std::string& folder, std::string& file, std::string& base) {
  const size_t slash = path.find_last_of("\\/");
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  base = dot == std::string::npos ? file : file.substr(0, dot);
}

// The bytes of a state file: from its packed archive when there is one, else through the archive
// set (a loose file is found there too), else the plain file.
bool ReadStateBytes(const std::string& path, std::string& bytes) {
  std::string folder, file, base;
  SplitPath(path, folder, file, base);
  std::vector<uint8_t> data;
  if (fs::FileExists(folder + base + ".zkp")) {
    TPak pak("campaign state", "", "|" + folder + base);
    // Once the archive exists it decides alone: a file missing from it is not looked for
    // elsewhere.
    if (!pak.LoadFile(file, data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
  }
  // The archive set knows the game folder's files by their names relative to it.
  std::string name = path;
  if (fs::IsAbsolute(path) && fs::FileNameStartsWith(fs::ExpandPath(path), fs::GameFolder())) {
    name = fs::ExpandPath(path).substr(fs::GameFolder().size());
    std::replace(name.begin(), name.end(), '/', '\\');
  }
  // Else the file as the writer puts it: a relative path lies in the game folder, not in the
  // current folder.
  if (!GameReadFile(name, data) && !fs::ReadWholeFile(path, data)) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

}  // namespace campaign_vars

TCampaignSet& CampaignSet(int set) {
  // Set 1 has its own store; any other number leads to set 0, so the index stays in range.
  static TCampaignSet sets[2];
  return sets[set == 1 ? 1 : 0];
}

bool StoreCampaignVariable(const std::string& name, const TScriptValue& value, int set) {
  auto& vars = CampaignSet(set).variables;
  // An existing entry keeps its first spelling and gets just the new value: storing "Gold" and
  // then "GOLD" leaves one variable named "Gold" and returns true for the second call.
  const auto [it, added] = vars.try_emplace(campaign_vars::Key(name), TCampaignVariable{name, {}});
  it->second.value = value;
  return !added;
}

bool GetCampaignVariable(const std::string& name, TScriptValue& cell, int set) {
  const auto& vars = CampaignSet(set).variables;
  const auto it = vars.find(campaign_vars::Key(name));
  // The caller's cell is left as it was when the name is unknown.
  if (it == vars.end()) return false;
  cell = it->second.value;
  return true;
}

bool CampaignVarExists(const std::string& name, int set) {
  return CampaignSet(set).variables.count(campaign_vars::Key(name)) != 0;
}

bool DeleteCampaignVariable(const std::string& name, int set) {
  return CampaignSet(set).variables.erase(campaign_vars::Key(name)) != 0;
}

bool StoreCampaignCharacter(const std::string& name, const TScriptValue& units, int set) {
  auto& chars = CampaignSet(set).characters;
  const auto [it, added] = chars.try_emplace(campaign_vars::Key(name), TCampaignCharacter{name, {}});
  // The new people replace the whole group and are not added to it.
  it->second.entries.clear();
  for (int32_t i = 0; i < units.ListCount(); ++i) {
    const pjednotka u = UnitById(ValueAsInteger(units.ListElement(i)));
    // Skips units that are not people and the dead without leaving a gap, so the group may be
    // shorter than the list, or empty while its name still exists.
    if (!IsPersonUnit(u) || u->lives <= 0) continue;
    tcharacterlist e;
    campaign_vars::FillFromUnit(u, e);
    it->second.entries.push_back(std::move(e));
  }
  return !added;
}

bool CampaignCharacterExists(const std::string& name, int set) {
  return CampaignSet(set).characters.count(campaign_vars::Key(name)) != 0;
}

int32_t CountCampaignCharacters(const std::string& name, int set) {
  const auto& chars = CampaignSet(set).characters;
  const auto it = chars.find(campaign_vars::Key(name));
  if (it == chars.end()) return 0;
  int32_t n = 0;
  // Counts the living, so the result can be lower than the number of stored entries.
  for (const auto& e : it->second.entries) n += e.alive ? 1 : 0;
  return n;
}

// Overwrites the caller's record except for fields it does not supply, such as the side, which the
// caller has to set. When it returns false the record is unchanged.
bool GetCampaignCharacter(const std::string& name, thumancreate& record, int32_t n, int set, uint8_t* voice) {
  const auto& chars = CampaignSet(set).characters;
  const auto it = chars.find(campaign_vars::Key(name));
  if (it == chars.end()) return false;
  // Numbers below 2 mean the first entry, so callers that must refuse 0 have to test for it
  // themselves.
  const size_t index = n < 2 ? 0 : static_cast<size_t>(n - 1);
  if (index >= it->second.entries.size()) return false;
  const tcharacterlist& e = it->second.entries[index];
  const thumancreate& s = e.person;
  record.id = 0;
  record.place = false;
  std::memset(record.ident, 0, sizeof record.ident);
  // The stored direction is not used. Each successful fetch draws one number from this random
  // stream, so an added or dropped fetch shifts the draws after it.
  record.dir = static_cast<uint8_t>(RandomStream14(6));
  record.nation = s.nation;
  record.name = s.name;
  record.sex = s.sex;
  record.class_ = s.class_;
  record.importance = s.importance;
  record.portraitMode = s.portraitMode;
  record.randomSeed = s.randomSeed;
  for (int i = 0; i < 2; ++i) record.attr[i] = s.attr[i];
  for (int i = 0; i < 4; ++i) {
    record.basicSkill[i] = s.basicSkill[i];
    record.skillOrExperience[i] = s.skillOrExperience[i];
  }
  record.isExperience = s.isExperience;
  record.lastMission = s.lastMission;
  record.aggressivity = s.aggressivity;
  record.speaker = s.speaker;
  // Cleared first, because the record may still point to another person's portrait; it stays null
  // when the hook is not installed.
  record.portraitObject = nullptr;
  if (s.portraitMode == 2 && CampaignPortraitHooks().portraitFromWords)
    record.portraitObject = CampaignPortraitHooks().portraitFromWords(e.portraitWords);
  if (s.portraitMode == 1) {
    record.gallery = s.gallery;
    record.face = s.face;
  } else {
    // Removes the gallery and face of whoever the record described before.
    record.gallery.clear();
    record.face = 0;
  }
  record.lives = kLivesFull;
  record.boardVehicle = nullptr;
  record.crawl = false;
  // The voice has no place in the creation record and is handed out separately to callers that ask
  // for it.
  if (voice) *voice = e.voice;
  return true;
}

bool DeleteCampaignCharacter(const std::string& name, int set) {
  return CampaignSet(set).characters.erase(campaign_vars::Key(name)) != 0;
}

void ClearCampaignVariableSet(int set) {
  CampaignSet(set).variables.clear();
  CampaignSet(set).characters.clear();
}

// The counts before the variables, groups and entries are what the reader loops by, so they have
// to match what is written after them.
std::string WriteCampaignStateText(int set) {
  const TCampaignSet& s = CampaignSet(set);
  tsoubor f;
  CreateDataBuffer(f);
  WriteDataWord(f, "VARIABLES");
  WriteDataInt(f, static_cast<int32_t>(s.variables.size()));
  WriteDataLn(f);
  WriteDataIndent(f, 2);
  for (const auto& [key, v] : s.variables) {
    WriteDataWord(f, v.name);
    campaign_vars::WriteValue(f, v.value, 0);
  }
  WriteDataUnindent(f, 2);
  WriteDataWord(f, "CHARACTERS");
  WriteDataInt(f, static_cast<int32_t>(s.characters.size()));
  WriteDataLn(f);
  WriteDataIndent(f, 2);
  for (const auto& [key, c] : s.characters) {
    WriteDataWord(f, c.name);
    WriteDataInt(f, static_cast<int32_t>(c.entries.size()));
    WriteDataLn(f);
    WriteDataIndent(f, 2);
    for (const auto& e : c.entries) campaign_vars::WriteEntry(f, e);
    WriteDataUnindent(f, 2);
  }
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END");
  return f.Out;
}

void ReadCampaignStateText(const std::string& bytes, const std::string& fileName, int set) {
  // The set is emptied before reading, so nothing of its old content mixes with the file's.
  ClearCampaignVariableSet(set);
  TCampaignSet& s = CampaignSet(set);
  campaign_vars::TStateReader r;
  OpenDataBuffer(r.f, bytes, fileName);
  // Stops at END or where the data ends. What was complete up to there is kept.
  while (r.Next() && r.word != "END") {
    int32_t count = 0;
    if (r.word == "VARIABLES") {
      if (!r.Number(count)) return;
      for (int32_t i = 0; i < count; ++i) {
        if (!r.Next()) return;
        const std::string name = r.word;
        TScriptValue value;
        const bool whole = r.Value(value, 0);
        // The first occurrence of a name wins.
        s.variables.try_emplace(campaign_vars::Key(name), TCampaignVariable{name, std::move(value)});
        // Tested after storing, so a value cut off by the end of the data is kept as far as it was
        // read.
        if (!whole) return;
      }
    } else if (r.word == "CHARACTERS") {
      if (!r.Number(count)) return;
      for (int32_t i = 0; i < count; ++i) {
        if (!r.Next()) return;
        std::string name = r.word;
        // The replacement has to come before Key is made from the name, so that the group is found
        // under the new name, which the next save then writes.
        if (fs::SameFileName(name, "Ilse")) name = "Halvorsen";
        int32_t entries = 0;
        if (!r.Number(entries)) return;
        TCampaignCharacter group{name, {}};
        bool whole = true;
        for (int32_t k = 0; k < entries && whole; ++k) {
          whole = r.Next();
          if (!whole) break;
          tcharacterlist e;
          whole = r.Entry(e);
          // An entry cut short is still added with the fields read so far, and the group is stored
          // before the reading ends.
          group.entries.push_back(std::move(e));
        }
        s.characters.try_emplace(campaign_vars::Key(name), std::move(group));
        if (!whole) return;
      }
    }
  }
}

void SaveCampaignStateFile(const std::string& path, int set, bool pack) {
  // The text is complete before any folder or file is touched, so a value nested too deep throws
  // here and leaves the old save alone.
  const std::string text = WriteCampaignStateText(set);
  pack = pack && campaign_vars::InsidePlayerProfiles(path);
  std::string folder, file, base;
  campaign_vars::SplitPath(path, folder, file, base);
  // A packed save is prepared in a folder of its own, because the archive is built from that whole
  // folder.
  const std::string work = pack ? folder + "temp\\" : folder;
  if (pack) DeleteDirTree(work);  // left over from an interrupted save: not part of this one
  // An empty folder means a relative name without a path, which belongs in the game folder.
  if (!fs::ForceDirs(work.empty() ? fs::GameFolder() : work)) throw EInOutError("Cannot create folder " + work);
  if (!pack) {
    // Written beside the old file, which it replaces only when whole: a failed write keeps the
    // progress that was there.
    const std::string fresh = work + file + ".new";
    if (!fs::WriteWholeFile(fresh, text.data(), text.size()) || !fs::RenameReplace(fs::NativePath(fresh), fs::NativePath(work + file))) {
      // Leaves no half-written file behind after a failure.
      fs::RemoveFile(fresh);
      throw EInOutError("Cannot create file " + work + file);
    }
    return;
  }
  if (!fs::WriteWholeFile(work + file, text.data(), text.size())) throw EInOutError("Cannot create file " + work + file);
  // The archive replaces an older one only when it was written whole, so a failed write keeps
  // the progress that was there.
  TPakBuildSettings settings;
  settings.ArchivePath = folder + base + ".zkp";
  settings.BaseFolder = work;
  settings.Label = "campaignsavepak";
  const TPakBuildResult result = BuildArchive(settings, false);
  // Comes before the test of the result, so the work folder goes away after a failed build as
  // well.
  DeleteDirTree(work);
  if (result.Failed) throw EInOutError("Cannot write campaign save " + settings.ArchivePath + ": " + result.Error);
  // Removes the unpacked save of the same base name once the archive is in place; the reader would
  // prefer the archive anyway.
  fs::RemoveFile(folder + base + ".txt");
}

void LoadCampaignStateFile(const std::string& path, int set) {
  // Done before the file is looked at: a missing or empty file leaves an empty set, not the
  // previous campaign's values.
  ClearCampaignVariableSet(set);
  std::string bytes;
  if (!campaign_vars::ReadStateBytes(path, bytes) || bytes.empty()) return;
  ReadCampaignStateText(bytes, path, set);
}

// Either hook may be unset, so users test it before calling.
TCampaignPortraitHooks& CampaignPortraitHooks() {
  static TCampaignPortraitHooks hooks;
  return hooks;
}

THookSlots CampaignPortraitHookSlots() {
  const auto& h = CampaignPortraitHooks();
  return {{"portraitWords", HookSet(h.portraitWords)}, {"portraitFromWords", HookSet(h.portraitFromWords)}};
}

void InstallCampaignScriptHooks() {
  auto& state = CampaignStateHooks();
  state.clearSet = ClearCampaignVariableSet;
  state.loadState = LoadCampaignStateFile;
  state.saveState = SaveCampaignStateFile;
  auto& result = MissionResultHooks();
  // The script leaves its result as a list, the code first and an optional reason second. Without
  // a list, or with an empty one, the answer is false and both outputs stay untouched.
  result.missionResult = [](int32_t& code, std::string& reason) {
    const TScriptValue v = ReadGameVariable(60);
    if (v.Kind() != TValueKind::List || v.ListCount() < 1) return false;
    code = ValueAsInteger(v.ListElement(0));
    reason = v.ListCount() > 1 ? ValueToText(v.ListElement(1)) : std::string();
    return true;
  };
  result.gainedMedals = [] {
    const TScriptValue v = ReadGameVariable(61);
    // A plain number is the count itself; otherwise the length of the list is.
    return v.Kind() == TValueKind::Integer ? v.IntegerPayload() : v.ListCount();
  };
  result.difficulty = [] { return ValueAsInteger(ReadGameVariable(67)); };
}

}  // namespace zk
