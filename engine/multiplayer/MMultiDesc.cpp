/*
 * Turns the words of a map description into a TMultiMapDesc, and holds helpers that check map
 * names, build and take apart description file names and lay out the option controls.
 * ReadMultiDesc resets the target, lets TDescReader fill it and sets loaded last, so an exception
 * on the way leaves loaded false. Run takes one keyword at a time and Keyword consumes exactly the
 * arguments of that keyword, so the next word read is a keyword again. Teams does the same for the
 * nested team block, with its own set of keywords.
 */
#include "engine/multiplayer/MMultiDesc.h"

#include "engine/foundation/EReadException.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace zk::mp {

bool TMultiMapDesc::HasTeamDefs() const {
  // Starts at 1 because entry 0 has a name after a reset even when the file defines no team.
  for (int32_t e = 1; e < kTeamDefCount; ++e)
    if (!teamDefs[static_cast<size_t>(e)].name.empty()) return true;
  return false;
}

void ResetMultiDesc(TMultiMapDesc& d, const std::u16string& noTeamName) {
  // Assigning a fresh value also empties the controls and sets the counters to 0. The reader only
  // adds to them, so a second load into the same object would otherwise sum both files.
  d = TMultiMapDesc{};
  d.teamDefs[0].name = noTeamName;
}

namespace {

// Changes only a..z, by subtracting 32; accented letters and other characters stay as they are.
// Keywords are compared in this form, so "Team" and "TEAM" are the same word.
std::u16string UpperDesc(std::u16string w) {
  for (char16_t& c : w)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return w;
}

std::string Narrow(const std::u16string& w) { return WideToUtf8(w); }

// The reader of one description: every word is taken through Next, which refuses the end of the
// file inside a construct.
class TDescReader {
 public:
  // Keeps references to the stream and the description, which must outlive the reader. The file
  // name is copied and serves the error texts only.
  TDescReader(TUniSoubor& f, const std::string& fileName, TMultiMapDesc& d) : f_(f), file_(fileName), d_(d) {}

  void Run() {
    for (;;) {
      const std::u16string word = UpperDesc(ReadUniDataWord(f_));
      if (word.empty() || word == UniEndWord) break;
      Keyword(word);
    }
  }

 private:
  bool AtEnd(const std::u16string& w) const { return w == UniEndWord; }

  // Only the end mark is refused here. An empty word is passed on, and POSITION relies on that for
  // a position without a name.
  std::u16string Next(const char* construct) {
    std::u16string w = ReadUniDataWord(f_);
    if (AtEnd(w)) throw EMultiDescError(std::string("Unexpected end of MultiDesc in ") + construct + " in '" + file_ + "'");
    return w;
  }

  int32_t Int(const char* construct) {
    const std::u16string w = Next(construct);
    return DataStrToInt(WideToAnsi(w));
  }

  // Both bounds are included. Callers use it before a number becomes an array index or a loop
  // count: option 29 passes for a table of 30, option 30 raises.
  int32_t Ranged(const char* construct, int32_t lo, int32_t hi) {
    const int32_t v = Int(construct);
    if (v < lo || v > hi)
      throw EMultiDescError(std::string(construct) + " number " + std::to_string(v) + " out of range " +
                            std::to_string(lo) + ".." + std::to_string(hi) + " in '" + file_ + "'");
    return v;
  }

  bool Bool(const char* construct) {
    const std::u16string w = UpperDesc(Next(construct));
    if (w == u"TRUE") return true;
    if (w == u"FALSE") return false;
    // A wrong word raises the conversion error, not EMultiDescError, so a caller has to be ready
    // for both kinds.
    throw EConvertError("Expected 'TRUE' or 'FALSE', but '" + Narrow(w) + "' found.");
  }

  void Expect(const char* keyword) {
    const std::u16string w = Next(keyword);
    // Both sides are put in capitals, so the lower-case keywords passed by the callers also match
    // "MIN" or "Default" in a file.
    if (UpperDesc(w) != UpperDesc(Utf8ToWide(keyword)))
      throw EMultiDescError(std::string("Expected '") + keyword + "', but found '" + Narrow(w) + " in '" + file_ + "'");
  }

  // Words up to the closing word, joined by blanks.
  std::u16string Block(const char16_t* closing, const char* missing) {
    std::u16string text;
    for (;;) {
      const std::u16string w = ReadUniDataWord(f_);
      if (AtEnd(w)) throw EMultiDescError(missing);
      // The closing word must be passed in capitals, since the word read is raised before the
      // comparison. The text itself is stored with its own case.
      if (UpperDesc(w) == closing) return text;
      if (!text.empty()) text += u' ';
      text += w;
    }
  }

  // The value starts at 0 after a reset, so 0 stands both for no option at all and for option 0
  // alone.
  void NoteOption(int32_t n) { d_.highestOption = std::max(d_.highestOption, n); }

  void Keyword(const std::u16string& word) {
    if (word == u"NAME") {
      d_.name = Next("NAME");
    } else if (word == u"DESCRIPTION") {
      d_.description = Block(u"END_OF_DESCRIPTION", "Missing END_OF_DESCRIPTION");
    } else if (word == u"RULES") {
      d_.rules = Block(u"END_OF_RULES", "Missing END_OF_RULES");
    } else if (word == u"PLAYERS_MIN") {
      d_.playersMin = Int("PLAYERS_MIN");
    } else if (word == u"PLAYERS_MAX") {
      d_.playersMax = Int("PLAYERS_MAX");
    } else if (word == u"NUMBER_OF_TEAMS_MIN") {
      d_.teamsMin = Int("NUMBER_OF_TEAMS_MIN");
    } else if (word == u"NUMBER_OF_TEAMS_MAX") {
      d_.teamsMax = Int("NUMBER_OF_TEAMS_MAX");
    } else if (word == u"SIDES_PER_TEAM_MIN") {
      d_.sidesPerTeamMin = Int("SIDES_PER_TEAM_MIN");
    } else if (word == u"SIDES_PER_TEAM_MAX") {
      d_.sidesPerTeamMax = Int("SIDES_PER_TEAM_MAX");
    } else if (word == u"PLAYERS_PER_SIDE_MIN") {
      d_.playersPerSideMin = Int("PLAYERS_PER_SIDE_MIN");
    } else if (word == u"PLAYERS_PER_SIDE_MAX") {
      d_.playersPerSideMax = Int("PLAYERS_PER_SIDE_MAX");
    } else if (word == u"SHARED_VISION_DEFAULT") {
      d_.sharedVisionDefault = Bool("SHARED_VISION_DEFAULT");
    } else if (word == u"SHARED_VISION_CHANGEABLE") {
      d_.sharedVisionChangeable = Bool("SHARED_VISION_CHANGEABLE");
    } else if (word == u"ADDCOMP_BUTTON") {
      d_.addComputerButton = Bool("ADDCOMP_BUTTON");
    } else if (word == u"CANSPECTATE") {
      d_.canSpectate = Bool("CANSPECTATE");
    } else if (word == u"RANDOMNATIONS") {
      d_.randomNations = true;
    } else if (word == u"GAMETYPE") {
      d_.gameType = Int("GAMETYPE");
    } else if (word == u"TEAMS") {
      // accepted, no effect
    } else if (word == u"NUMEDIT") {
      // A number field is checked for its form and then dropped: it makes no control and stores no
      // default. Only its index counts, through NoteOption. Each argument still has to be
      // consumed, or the next one would be taken for a keyword.
      const int32_t n = Ranged("NUMEDIT", 0, kGameOptionCount - 1);
      Next("NUMEDIT");
      Expect("min");
      Int("NUMEDIT");
      Expect("max");
      Int("NUMEDIT");
      Expect("default");
      Int("NUMEDIT");
      Next("NUMEDIT");
      NoteOption(n);
    } else if (word == u"CHECKBOX") {
      TMultiDescControl c;
      c.kind = TMultiDescControl::Check;
      c.index = Ranged("CHECKBOX", 0, kGameOptionCount - 1);
      c.caption = Next("CHECKBOX");
      Expect("default");
      c.value = Bool("CHECKBOX") ? 1 : 0;
      TMultiOption& o = d_.options[static_cast<size_t>(c.index)];
      o.value = c.value;
      // The file gives the hint for value 0 first. The rows run the other way: for value 1,
      // DefaultRow gives 1 - 1 = 0, and hint 0 is then text1.
      o.text0 = Next("CHECKBOX");
      o.text1 = Next("CHECKBOX");
      c.hints = {o.text1, o.text0};  // row 0 is on
      d_.controls.push_back(c);
      NoteOption(c.index);
    } else if (word == u"LISTBOX") {
      TMultiDescControl c;
      c.kind = TMultiDescControl::List;
      c.index = Ranged("LISTBOX", 0, kGameOptionCount - 1);
      c.caption = Next("LISTBOX");
      Expect("count");
      // The count bounds both loops below, so items and hints end up with the same length, and a
      // description cannot ask for more than kMaxListItems rows.
      const int32_t k = Ranged("LISTBOX count", 0, kMaxListItems);
      Expect("items");
      for (int32_t i = 0; i < k; ++i) c.items.push_back(Next("LISTBOX"));
      Expect("default");
      c.value = Int("LISTBOX");
      for (int32_t i = 0; i < k; ++i) c.hints.push_back(Next("LISTBOX"));
      // Option and control are stored after the last hint was read, so a file that ends inside a
      // LISTBOX leaves neither behind.
      d_.options[static_cast<size_t>(c.index)].value = c.value;
      d_.controls.push_back(c);
      NoteOption(c.index);
    } else if (word == u"TEAMS_DEFINITION") {
      Teams();
    } else {
      throw EMultiDescError("Unexpected identifier in MultiDesc: \"" + Narrow(word) + "\"");
    }
  }

  // PLAYERS and POSITION apply to the team named last. Before the first TEAM that is entry 0.
  void Teams() {
    int32_t current = 0;
    for (;;) {
      const std::u16string w = ReadUniDataWord(f_);
      if (AtEnd(w)) throw EMultiDescError("Missing END_TEAMS_DEFINITION");
      const std::u16string word = UpperDesc(w);
      if (word == u"END_TEAMS_DEFINITION") return;
      if (word == u"TEAM") {
        const int32_t n = Ranged("TEAM", 0, kTeamDefCount - 1);
        // Counts TEAM lines, repeated numbers included: nine are accepted and the tenth raises.
        if (d_.teamDefCount + 1 > kTeamDefCount) throw EMultiDescError("Prekrocen pocet tymu na mape !");
        TTeamDef& t = d_.teamDefs[static_cast<size_t>(n)];
        t.name = Next("TEAM");
        t.positionCount = 0;
        d_.teamDefCount += 1;
        current = n;
      } else if (word == u"PLAYERS") {
        TTeamDef& t = d_.teamDefs[static_cast<size_t>(current)];
        t.minPlayers = Int("PLAYERS");
        t.maxPlayers = Int("PLAYERS");
        // One line adds at most 12, and 0 or a negative maximum adds nothing: maxima of 4, 20 and
        // -1 add 4 + 12 + 0 = 16.
        if (t.maxPlayers > 0) d_.totalMaxPlayers += std::min(t.maxPlayers, 12);
      } else if (word == u"TEAMS") {
        // Goes to entry 0 whatever team is current, because that entry holds the limits for the
        // number of teams.
        d_.teamDefs[0].minPlayers = Int("TEAMS");
        d_.teamDefs[0].maxPlayers = Int("TEAMS");
      } else if (word == u"POSITION") {
        const int32_t p = Ranged("POSITION", 1, kStartPositions);
        TStartPosition& pos = d_.positions[static_cast<size_t>(p)];
        const std::u16string name = Next("POSITION");
        const std::u16string letters = Next("POSITION");
        // Must be tested before the name is set below. Position 3 listed under two teams gives
        // positionCount 1 but positionEntries 2.
        if (pos.name.empty()) d_.positionCount += 1;
        TTeamDef& t = d_.teamDefs[static_cast<size_t>(current)];
        t.allowed[static_cast<size_t>(p)] = 1;
        t.positionCount += 1;
        d_.positionEntries += 1;
        // The "?" keeps the name non-empty, which marks the position as already counted.
        pos.name = name.empty() ? u"?" : name;
        // The last entry for a position decides its nations. The letters "ur" give 2 + 8 = 10,
        // which admits nations 1 and 3; other letters are ignored.
        pos.nations = 0;
        for (char16_t c : UpperDesc(letters)) {
          if (c == u'U') pos.nations |= 1 << 1;
          if (c == u'A') pos.nations |= 1 << 2;
          if (c == u'R') pos.nations |= 1 << 3;
        }
        pos.available = pos.nations != 0;
      } else {
        throw EMultiDescError("Unexpected identifier in MultiDesc: \"" + Narrow(word) + "\"");
      }
    }
  }

  TUniSoubor& f_;
  std::string file_;
  TMultiMapDesc& d_;
};

}  // namespace

void ReadMultiDesc(TUniSoubor& f, const std::string& fileName, const std::u16string& noTeamName, TMultiMapDesc& d) {
  ResetMultiDesc(d, noTeamName);
  TDescReader(f, fileName, d).Run();
  // Done after the run, so it also replaces a name that the file gave with TEAM 0.
  d.teamDefs[0].name.assign(1, u'?');
  d.loaded = true;
}

void ReadMultiDescBytes(const std::string& bytes, const std::string& fileName, const std::u16string& noTeamName,
                        TMultiMapDesc& d) {
  TUniSoubor f;
  OpenUniDataBuffer(f, bytes);
  ReadMultiDesc(f, fileName, noTeamName, d);
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  // Read as unsigned, so bytes from 128 up do not turn negative and fail the control character
  // test.
  for (unsigned char c : name)
    if (c < 32 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|' || c == 127)
      return false;
  return true;
}

bool SplitMapName(const std::string& mapName, std::string& folder, std::string& gameType) {
  // Cuts at the last backslash. A name with two of them leaves one in the folder, which
  // IsPlainName then refuses. Both outputs are filled even when the result is false.
  const size_t cut = mapName.rfind('\\');
  folder = cut == std::string::npos ? mapName : mapName.substr(0, cut);
  gameType = cut == std::string::npos ? std::string() : mapName.substr(cut + 1);
  return IsPlainName(folder) && (gameType.empty() || IsPlainName(gameType));
}

std::string MultiDescFileName(const std::string& mapName, bool ladder) {
  std::string folder, type;
  if (!SplitMapName(mapName, folder, type)) return {};
  // "Desert\Duel" in a ladder game gives "Missions\_multiplayer\Desert\CB_MultiDescDuel.wri".
  return "Missions\\_multiplayer\\" + folder + (ladder ? "\\CB_MultiDesc" : "\\MultiDesc") + type + ".wri";
}

std::string GameTypeOfFile(const std::string& fileName, bool ladder) {
  const std::string prefix = ladder ? "CB_MultiDesc" : "MultiDesc";
  std::string upper = fileName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string upperPrefix = prefix;
  for (char& c : upperPrefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.size() < prefix.size() + 4 || upper.compare(0, prefix.size(), upperPrefix) != 0 ||
      upper.compare(upper.size() - 4, 4, ".WRI") != 0)
    return {};
  // The comparison ran on capital copies, but the result is cut from the original and keeps its
  // case: "multidescDuel.WRI" has 17 characters, so 17 - 9 - 4 = 4 remain, "Duel". A plain
  // "MultiDesc.wri" gives an empty text, the same as a name of another form.
  return fileName.substr(prefix.size(), fileName.size() - prefix.size() - 4);
}

std::vector<TOptionPlace> PlaceOptionControls(const TMultiMapDesc& d, int32_t x, int32_t y, int32_t columnWidth,
                                              int32_t panelHeight, int32_t boxHeight) {
  std::vector<TOptionPlace> places;
  int32_t px = x, py = y;
  for (const TMultiDescControl& c : d.controls) {
    // Tested before an option is placed, so label and box stay in one column. With y 10, boxHeight
    // 20 and panelHeight 200 each option takes 53: starts at 10, 63 and 116 fit, 169 is above 150
    // and opens a new column.
    if (py > panelHeight - 50) {
      py = y;
      px += columnWidth;
    }
    TOptionPlace p;
    p.index = c.index;
    p.labelX = px;
    p.labelY = py;
    py += 23;
    p.boxX = px;
    p.boxY = py;
    py += boxHeight + 10;
    places.push_back(p);
  }
  return places;
}

}  // namespace zk::mp
