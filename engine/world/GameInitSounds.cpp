// BIOGRAPHIES (name generator tables), EXPLOSIONS, EXCLAMATIONS, VOICES, MUSIC and GAME.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

namespace zk {

namespace {

// A word of a block that only its end word closes; the end of the data is an error.
std::string ReadBlockWord(const std::string& endWord, const std::string& section) {
  std::string word = ReadWord();
  // NATIONALITY and NAMES take an unknown word as data and NAMES_PROB skips it, so none of the
  // three would reject the end of the data by itself.
  if (IsEndWord(word)) RaiseDefinitionError("Missing " + endWord + " in " + section);
  return word;
}

// Turns the numbers of each nationality into running totals, column by column. Row 0 is the zero
// row that the first sum starts from: 10 and then 5 in a column are stored as 10 and 15. The row
// numbers given out here are the first index of the name buckets, so this block has to come before
// NAMES.
void ParseNationalities() {
  int32_t a = 1;
  for (;;) {
    const std::string word = ReadBlockWord("END_OF_NATIONALITY", "BIO");
    if (word == "END_OF_NATIONALITY") break;
    tdefnationality& row = nationalities[a];
    row.code = word.substr(0, 2);
    // The sum is taken in 64 bits so that it cannot overflow before it is checked against the
    // 16-bit limit.
    for (int k = 1; k <= 4; ++k)
      row.cumulative[k] = CheckRange<uint16_t>(int64_t{nationalities[a - 1].cumulative[k]} + ReadInt(), 0, 65535);
    ++a;
  }
  // Rows after the last one read repeat its totals, so they add nothing to a column, and their
  // empty code keeps FindNationality from matching them. After 28 rows a is 29 and the loop does
  // nothing.
  for (int32_t r = a; r <= 28; ++r) {
    nationalities[r].code.clear();
    nationalities[r].cumulative = nationalities[a - 1].cumulative;
  }
}

// The names were entered into the buckets already in this load.
bool bioNamesRead = false;
// One more than the number of entries in nameIndex, which makes it the next free position: 1 for
// an empty index.
int32_t bioInsertedCount = 1;

// Appends the name to the end of bucket (d, c, band b); every later bucket moves up by one.
void InsertBioName(int32_t d, int32_t c, int32_t b, int32_t name) {
  (void)nameBucketEnds[d][c][b + 1];  // checks the bucket before anything changes
  // The buckets lie one behind another in nameIndex, ordered by d, then c, then band, so a new
  // entry moves the end of its own bucket and of each bucket after it. The inner loops start at c
  // and b + 1 only for the given d and c, and at 1 from then on.
  for (int32_t dd = d; dd <= 28; ++dd)
    for (int32_t cc = (dd == d ? c : 1); cc <= 3; ++cc)
      for (int32_t bb = (dd == d && cc == c ? b + 1 : 1); bb <= 5; ++bb) ++nameBucketEnds[dd][cc][bb];
  const int32_t end = nameBucketEnds[d][c][b + 1];
  // Copies from the back so that no entry is overwritten before it has moved. With entries 7 and
  // 9, a count of 3 and end 2, p runs over 4 and 3: the 9 goes to position 3 and position 2 is
  // free for the new name.
  for (int32_t p = bioInsertedCount + 1; p > end; --p) nameIndex[p] = nameIndex[p - 1];
  nameIndex[end] = static_cast<uint16_t>(name);
  ++bioInsertedCount;
}

void ParseBioNames() {
  // A second block would restart i and bioInsertedCount at 1 while the bucket ends still counted
  // the entries of the first.
  if (bioNamesRead) RaiseDefinitionError("A second NAMES block in BIO");
  bioNamesRead = true;
  bioInsertedCount = 1;
  int32_t category = 0;
  int32_t i = 1;
  for (;;) {
    const std::string word = ReadBlockWord("END_OF_NAMES", "BIO");
    if (word == "END_OF_NAMES") return;
    if (word == "MALE_SURNAME") category = 1;
    else if (word == "MALE_FIRST") category = 2;
    else if (word == "FEMALE_FIRST") category = 3;
    else {
      if (category == 0) RaiseDefinitionError("Name " + word + " before its category in BIO");
      bioNames[i] = word;
      const std::string groups = ReadWord();
      // A group is three characters, a two-character nationality code and a band digit. Xx2Yy0
      // enters the name in band 2 of Xx and band 0 of Yy; one or two characters left over at the
      // end are ignored.
      for (size_t g = 0; g + 3 <= groups.size(); g += 3) {
        const int32_t band = DataStrToInt(groups.substr(g + 2, 1));
        if (band < 0 || band > 4) RaiseDefinitionError("Band " + std::to_string(band) + " of name " + word + " in BIO");
        // The name is stored once and its number i goes into a bucket per group. An unknown code
        // gives nationality 0, which nameBucketEnds does not have, so the check at the top of
        // InsertBioName stops it.
        InsertBioName(FindNationality(groups.substr(g, 2)), category, band, i);
      }
      ++i;
    }
  }
}

void ParseNamesProb() {
  for (;;) {
    const std::string word = ReadBlockWord("END_OF_NAMES_PROB", "BIO");
    if (word == "END_OF_NAMES_PROB") break;
    // Other words are passed over. The bands may come in any order, because the totals are made
    // only after the end word.
    if (word == "Freq_band") {
      const int32_t k = ReadInt();
      bandProbability[k] = ReadByte();
    }
  }
  // Made cumulative; a total above 255 would wrap the byte and give wrong draws.
  int32_t total = 0;
  for (int k = 1; k <= 4; ++k) total += bandProbability[k];
  if (total > 255)
    RaiseDefinitionError("The Freq_band probabilities add up to " + std::to_string(total) + ", more than 255, in BIO");
  // Runs upwards because each band needs the finished total of the one below it: 100, 80, 50, 20
  // become 100, 180, 230, 250.
  for (int k = 2; k <= 4; ++k) bandProbability[k] = static_cast<uint8_t>(bandProbability[k] + bandProbability[k - 1]);
}

}  // namespace

// Returns the row that holds the code, or 0 if none does. An empty code marks an unused row and is
// not matched even by an empty argument.
int32_t FindNationality(const std::string& code) {
  for (int32_t d = 1; d <= 28; ++d)
    if (!nationalities[d].code.empty() && nationalities[d].code == code) return d;
  return 0;
}

void ResetBioLoadState() {
  bioNamesRead = false;
  bioInsertedCount = 1;
}

void ParseBiographies() {
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_BIOGRAPHIES") return;
    if (word == "NATIONALITY") ParseNationalities();
    else if (word == "NAMES") ParseBioNames();
    else if (word == "NAMES_PROB") ParseNamesProb();
    else RaiseUnexpected(word, " in BIO");
  }
}

// NAME opens a new row and the other keywords fill the row opened last. Before the first NAME they
// would address row 0, which the table does not have.
void ParseExplosions() {
  explosionCount = 0;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_EXPLOSIONS") return;
    if (word == "NAME") {
      // Taken before the count rises, so a 51st NAME fails the bounds check with explosionCount
      // still at 50.
      tdefexplosion& row = defexplosions[explosionCount + 1];
      ++explosionCount;
      row.name = ReadWord();
    } else if (word == "SPEED") {
      defexplosions[explosionCount].speed = ReadInt();
    } else if (word == "SOUND") {
      defexplosions[explosionCount].sound = ReadWord();
    } else if (word == "TYPE") {
      tdefexplosion& row = defexplosions[explosionCount];
      const int32_t n = ReadInt();
      // A repeated TYPE replaces the earlier set instead of adding to it. TYPE 2 3 7 reads two
      // numbers and sets types 3 and 7.
      row.types.Fill(false);
      for (int32_t k = 0; k < n; ++k) row.types[ReadInt()] = true;
    } else {
      RaiseUnexpected(word, " in EXPLOSIONS");
    }
  }
}

// The state carried from word to word is e, g and i: EXCL selects the row, PROB the group within
// it, and each ITEM fills the next position of that group.
void ParseExclamations() {
  int32_t e = 1, g = 1, i = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_EXCLAMATIONS") break;
    if (word == "EXCL") e = ReadInt();
    else if (word == "NAME") defexclamations[e].name = ReadWord().substr(0, 2);
    else if (word == "LOG") defexclamations[e].log = ReadInt() != 0;
    else if (word == "DISPLAY") defexclamations[e].display = ReadInt() != 0;
    else if (word == "ENEMY") defexclamations[e].enemy = ReadInt() != 0;
    else if (word == "FADE") defexclamations[e].fade = ReadInt() != 0;
    else if (word == "HINT") defexclamations[e].hint = ReadInt() != 0;
    else if (word == "PROB") {
      g = ReadInt();
      i = 1;
      tdefexclamation& row = defexclamations[e];
      // Counts the PROB words of the row, whatever group numbers they give.
      row.groupCount = CheckRange<uint8_t>(row.groupCount + 1, 0, 255);
    } else if (word == "ITEM") {
      const uint8_t target = ReadByte();
      const int8_t next = static_cast<int8_t>(ReadIntIn(-128, 127));
      defexclamations[e].groups[g][i] = {target, next};
      ++i;
    } else {
      RaiseUnexpected(word, " in EXCLAMATIONS");
    }
  }
  exclamationCount = e - 1;
}

void ParseVoices() {
  int32_t i = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_VOICES") break;
    if (word != "ITEM") RaiseUnexpected(word, " in VOICES");
    const uint8_t value = ReadByte();
    const std::string name = ReadWord().substr(0, 255);
    defvoices[i] = {value, name};
    ++i;
  }
  // i is the next free row, one past the last voice stored.
  voiceCount = i - 1;
}

void ParseMusic() {
  musicCount = 0;
  for (auto& nation : musicCounts) nation.Fill(0);
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_MUSIC") return;
    if (word != "WAV") RaiseUnexpected(word, " in MUSIC");
    tdefmusic& row = defmusic[musicCount + 1];
    ++musicCount;
    row.musicNation = static_cast<int8_t>(ReadIntIn(-128, 127));
    row.mood = static_cast<int8_t>(ReadIntIn(-128, 127));
    row.wav = ReadWord();
    // The reads above accept any signed byte; the bounds of musicCounts narrow nation and mood to
    // 0 to 5, so -1 gets past them but not past this line.
    ++musicCounts[row.musicNation][row.mood];
  }
}

namespace {

// A keyword of the GAME section and the place its value goes. Exactly one of single and triple is
// set, and that decides whether one number or three are read.
struct TGameKey {
  const char* key;
  int32_t* single;
  TDamageTriple* triple;
};

}  // namespace

// The pointers lead straight into defgameconstants, so a keyword that the section leaves out keeps
// its value, which is the built-in default after ResetRuleTables.
void ParseGameConstants() {
  tdefgameconstants& g = defgameconstants;
  const TGameKey keys[] = {
      {"invisibledelay", &g.invisibledelay, nullptr},
      {"teleportdelay", &g.teleportdelay, nullptr},
      {"hackdelay", &g.hackdelay, nullptr},
      {"contaminatedelay", &g.contaminatedelay, nullptr},
      {"timelapser_intensity", &g.timelapser_intensity, nullptr},
      {"timelapser_maxlimit", &g.timelapser_maxlimit, nullptr},
      {"timelapser_minlimit", &g.timelapser_minlimit, nullptr},
      {"timeshifting_strength", &g.timeshifting_strength, nullptr},
      {"timeshifting_duration", &g.timeshifting_duration, nullptr},
      {"timeshifting_range", &g.timeshifting_range, nullptr},
      {"timeshifting_minlimit", &g.timeshifting_minlimit, nullptr},
      {"contamination_duration", &g.contamination_duration, nullptr},
      {"contamination_range", &g.contamination_range, nullptr},
      {"contamination_period", &g.contamination_period, nullptr},
      {"contamination_damage", nullptr, &g.contamination_damage},
      {"contamination_explosiondamage", nullptr, &g.contamination_explosiondamage},
      {"siberiterocket_range", &g.siberiterocket_range, nullptr},
      {"siberiterocket_ruinrange", &g.siberiterocket_ruinrange, nullptr},
      {"siberiteexplosion_totaldestroyrange", &g.siberiteexplosion_totaldestroyrange, nullptr},
      {"siberiteexplosion_duration", &g.siberiteexplosion_duration, nullptr},
      {"siberiteexplosion_damage", nullptr, &g.siberiteexplosion_damage},
      {"siberiteexplosion_contamination_duration", &g.siberiteexplosion_contamination_duration, nullptr},
      {"siberiteexplosion_contamination_range", &g.siberiteexplosion_contamination_range, nullptr},
      {"siberiteexplosion_contamination_period", &g.siberiteexplosion_contamination_period, nullptr},
      {"siberiteexplosion_contamination_damage", nullptr, &g.siberiteexplosion_contamination_damage},
  };
  for (;;) {
    const std::string word = ReadWord();
    if (word == "end_of_game") return;
    const TGameKey* key = nullptr;
    for (const auto& k : keys)
      if (word == k.key) key = &k;
    // The code below dereferences key, so it relies on RaiseUnexpected not returning.
    if (!key) RaiseUnexpected(word, " in GAME");
    if (key->single) {
      *key->single = ReadInt();
    } else {
      for (int i = 1; i <= 3; ++i) (*key->triple)[i] = ReadInt();
    }
  }
}

}  // namespace zk
