/*
 * Reads face galleries from text files, keeps them in one list searched by name, builds a person's
 * face at random or from a gallery record, and draws and shortens person names. GetGallery loads a
 * file at the first request and later answers from the list. The two face builders end in the same
 * way, with side colour, clothing and background laid over a portrait that the caller owns. A
 * random name comes from a nation draw followed by one draw for each name part from the bucketed
 * name index.
 */
#include "engine/gameui/UXichtGallery.h"

#include <algorithm>

#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/world/RuleTables.h"

namespace zk {

// ---- galleries ----------------------------------------------------------------------------------

void TXichtGallery::Load() {
  portraits.clear();
  errorFlag = 0;
  errorText.clear();
  loaded = false;
  tsoubor f;
  OpenDataFile(f, fileName);
  try {
    for (;;) {
      // A file is a run of GALLERY ... END_OF_GALLERY blocks closed by END or an end word; the
      // portraits of all blocks go into the one list, numbered in reading order.
      const std::string w = ReadDataWord(f);
      if (w == "END" || IsEndWord(w)) break;
      if (w != "GALLERY") XichtError("END expected instead of " + w);
      for (;;) {
        const std::string r = ReadDataWord(f);
        if (r == "END_OF_GALLERY") break;
        if (r != "PORTRET") XichtError("END_OF_GALLERY expected instead of " + (IsEndWord(r) ? std::string() : r));
        if (Count() >= kMaxGalleryPortraits) XichtError("Too many portraits in " + fileName);
        // The type is filled in by LoadFromText; false tells it that the word PORTRET has been
        // read already.
        auto p = std::make_unique<TXichtPortret>(nullptr);
        p->LoadFromText(f, false);
        // LoadFromText returns right after the PAK line when it gets no type, so the stream stands
        // in mid-record and reading cannot go on. The portraits read before stay in the list, with
        // loaded still false.
        if (!p->type) {
          errorFlag = 1;
          errorText = FaceTypeErrorText();
          return;
        }
        portraits.push_back(std::move(p));
      }
    }
  } catch (const std::exception& e) {
    errorFlag = 1;
    errorText = e.what();
    return;
  }
  loaded = true;
}

// n counts from 1. The clone belongs to the caller, who can recolour it without changing the
// gallery; out-of-range numbers, empty places and portraits without a type give nullptr.
std::unique_ptr<TXichtPortret> TXichtGallery::GetPortrait(int n) const {
  if (n < 1 || n > Count() || !portraits[size_t(n - 1)] || !portraits[size_t(n - 1)]->type) return nullptr;
  return portraits[size_t(n - 1)]->Clone();
}

// At the limit the portrait is dropped without notice, so a caller that needs to know compares
// Count() before and after.
void TXichtGallery::Add(std::unique_ptr<TXichtPortret> portrait) {
  if (Count() < kMaxGalleryPortraits) portraits.push_back(std::move(portrait));
}

// Takes up a number without a face, so that the portraits added later keep their intended numbers.
void TXichtGallery::AddEmpty() {
  if (Count() < kMaxGalleryPortraits) portraits.push_back(nullptr);
}

namespace {
// The galleries are held by pointer, so the addresses handed out stay valid while the list grows.
std::vector<std::unique_ptr<TXichtGallery>>& Galleries() {
  static std::vector<std::unique_ptr<TXichtGallery>> list;
  return list;
}
}  // namespace

TXichtGallery* FindGallery(const std::string& name) {
  for (auto& g : Galleries())
    if (g->galleryName == name) return g.get();
  return nullptr;
}

// Name "x" is read from Gallery\x.xgl. A gallery whose Load failed is listed too, so its file is
// not read again at each request; the caller tells by errorFlag or loaded.
TXichtGallery* GetGallery(const std::string& name) {
  if (TXichtGallery* g = FindGallery(name)) return g;
  auto g = std::make_unique<TXichtGallery>("Gallery\\" + name + ".xgl", name);
  g->Load();
  Galleries().push_back(std::move(g));
  return Galleries().back().get();
}

// The first gallery under a name wins: for a name already taken the old one is returned and the
// one passed in is destroyed.
TXichtGallery* RegisterGallery(const std::string& name, std::unique_ptr<TXichtGallery> gallery) {
  if (TXichtGallery* g = FindGallery(name)) return g;
  gallery->galleryName = name;
  Galleries().push_back(std::move(gallery));
  return Galleries().back().get();
}

// Ends every pointer got from FindGallery, GetGallery or RegisterGallery; portraits cloned from
// them live on.
void FreeGalleries() { Galleries().clear(); }

// ---- person faces -------------------------------------------------------------------------------

std::string ClothingFilter(int cls) {
  // Indexed by class. The filters are in lower case because NameContains lowers only the
  // component's name, and classes may share one: 1, 7 and 15 all give "sol".
  static const char* const kFilters[22] = {"",    "sol", "del", "mec", "doc", "sni", "sni", "sol",
                                           "mor", "baz", "baz", "nob", "zad", "",    "",    "sol",
                                           "del", "bom", "",    "",    "",    ""};
  return (cls >= 1 && cls <= 21) ? kFilters[cls] : "";
}

namespace {

// Looks run through the nations in threes: 1, 2, 3 give 1, 2, 3 and 4 gives 1 again; zero and
// below give 0.
int LookNation(int look) { return look <= 0 ? 0 : (look - 1) % 3 + 1; }  // 1 Amer, 2 Rus, 3 Arab

// The release must come before the change, since ReleaseComponent works on whatever component the
// kind holds at that moment. An unknown name keeps the old component, which is then loaded again.
void ReplaceKind(TXichtPortret* p, int kind, const std::string& component, bool reload) {
  if (reload) p->ReleaseComponent(kind);
  p->SetComponentByName(kind, component);
  if (reload) p->LoadComponent(kind);
}

int ClassTypeOfClass(int cls) {
  return (cls >= 1 && cls <= 21) ? defhuman.classes[cls].classType : 0;
}

}  // namespace

// Look 1 with important set gives "us-pozadibr", look 2 without it "pokus2-3". A look without a
// nation leaves the background as it is.
void SetPortraitBackground(TXichtPortret* portrait, bool important, int look, bool reload) {
  if (!portrait || !portrait->type) return;
  const int nation = LookNation(look);
  if (nation == 0) return;
  std::string name = nation == 1 ? "us-pozadi" : "pokus2-3";
  if (important) name += "br";
  ReplaceKind(portrait, 1, name, reload);
}

// Class 13 with look 2 gives "vakm-ru" for kind 14; a class outside the switch changes nothing.
void SetAnimalFace(TXichtPortret* portrait, int cls, int look, bool reload) {
  if (!portrait || !portrait->type) return;
  std::string name;
  switch (cls) {
    case 13: name = "vakm-"; break;
    case 14: name = "tygr-"; break;
    case 18: name = "phor-"; break;
    case 19: case 20: name = "ryba-"; break;
    case 21: name = "kun-"; break;
    default: return;
  }
  static const char* const kCodes[4] = {"", "us", "ru", "ar"};
  name += kCodes[LookNation(look)];
  ReplaceKind(portrait, 14, name, reload);
}

std::unique_ptr<TXichtPortret> CreateUnitPortrait(int sex, int nation, int cls, int32_t sideColour,
                                                  bool important, int look) {
  const int classType = ClassTypeOfClass(cls);
  // Class types 6 to 8 take the ape type whatever the sex.
  const char* typeName = (classType >= 6 && classType <= 8) ? "ape" : sex == 2 ? "female" : "male";
  TXichtTyp* type = GetFaceType(typeName);
  if (!type) return nullptr;
  auto p = std::make_unique<TXichtPortret>(type);
  // The weights must be set first: the choice of components, clothing and colours all read them.
  p->SetMoodChoice(nation);
  p->PickComponentsByProperties();
  SetPortraitBackground(p.get(), important, look, false);
  // Must precede ChooseColours, which copies the base colour into the clothing slots that ask for
  // it.
  p->SetBaseColour(sideColour);
  p->SetComponent12ByName(ClothingFilter(cls));
  p->ChooseColours();
  // Done after ChooseColours, which could otherwise overwrite these two slots of kind 10.
  if (cls == 11) {
    p->SetComponentByName(10, "noble1");
    p->SetHairColour(0x000000, 85, 1);
    p->SetHairColour(sideColour, 85, 4);
  }
  if (classType == 7 || classType == 8) SetAnimalFace(p.get(), cls, look, false);
  return p;
}

std::unique_ptr<TXichtPortret> LoadGalleryPortrait(const std::string& gallery, int n, int nation, int cls,
                                                   int32_t sideColour, bool important, int look) {
  TXichtGallery* g = GetGallery(gallery);
  if (!g || g->Count() < n) return nullptr;
  auto p = g->GetPortrait(n);
  if (!p) return nullptr;
  p->SetBaseColour(sideColour);
  // Clone does not carry the weights over, so they are set here for the clothing choice. No
  // colours are chosen: the record's own stay, apart from the side colour.
  p->SetMoodChoice(nation);
  p->SetComponent12ByName(ClothingFilter(cls));
  SetPortraitBackground(p.get(), important, look, false);
  return p;
}

// ---- names --------------------------------------------------------------------------------------

namespace {

// First and one-past-last positions in the name index of the bucket (d, category, band).
void BucketRange(int d, int c, int band, int32_t& first, int32_t& end) {
  // The table holds running ends, so a bucket starts where the one before it ends: the previous
  // band, else the last band of the previous category, else that of the previous d. With ends 10
  // and 14 the range becomes 11 up to but not including 15, four names.
  end = nameBucketEnds[d][c][band + 1];
  if (band > 0) first = nameBucketEnds[d][c][band];
  else if (c > 1) first = nameBucketEnds[d][c - 1][5];
  else if (d > 1) first = nameBucketEnds[d - 1][3][5];
  else first = 0;
  first += 1;
  end += 1;
}

int32_t BucketCount(int d, int c, int band) {
  int32_t first, end;
  BucketRange(d, c, band, first, end);
  return std::max(0, end - first);
}

// The probabilities are cumulative: with 50, 80, 95, 100 a draw of 81 falls in band 3.
int BandOf(int32_t b) {
  for (int j = 1; j <= 4; ++j)
    if (bandProbability[j] >= b) return j;
  return 4;
}

}  // namespace

std::string PickBioText(int table, int sex, int& origin) {
  std::string text;
  table = std::clamp(table, 1, 4);
  // The last nation's cumulative value is the total; the first nation whose value reaches r is
  // chosen.
  const int32_t total = nationalities[28].cumulative[table];
  const int32_t r = RandomStream15(total) + 1;
  int chosen = 1;
  for (int a = 1; a <= 28; ++a)
    if (nationalities[a].cumulative[table] >= r) {
      chosen = a;
      break;
    }
  // Decided after the draw, so a fixed origin uses up the same random number as a free one.
  if (origin == 28) chosen = 28;
  else origin = chosen;
  const int32_t last = bandProbability[4];
  for (int p = 3; p >= 1; --p) {
    // Sex 1 takes part 2 and sex 2 part 3; part 1 comes last for both, so it ends the name.
    if (p != 1 && p != sex + 1) continue;
    int d = chosen;
    int32_t namesOf = 0;
    for (int b = 0; b <= 4; ++b) namesOf += BucketCount(d, p, b);
    // A nation without names for this part borrows those of nation 1, for this part only.
    if (namesOf == 0) d = 1;
    // The bands a draw can reach that hold names of this part; without one the part is left out
    // (drawing again could never end).
    // (the draws b of a band j run up to its probability: one look a band)
    bool reachable = false;
    for (int64_t b = 1; b <= last && !reachable;) {
      const int j = BandOf(int32_t(b));
      reachable = BucketCount(d, p, j) > 0;
      b = bandProbability[j] >= b ? int64_t(bandProbability[j]) + 1 : int64_t(last) + 1;
    }
    if (!reachable) continue;
    int band;
    do {
      band = BandOf(RandomStream15(last) + 1);
    } while (BucketCount(d, p, band) == 0);
    int32_t first, end;
    BucketRange(d, p, band, first, end);
    const int32_t k = RandomStream15(end - first);
    text += bioNames[nameIndex[first + k]];
    text += ' ';
  }
  // Cuts off the first word with its blank, "First Last " becoming "Last ".
  if (chosen == 28) {
    const size_t blank = text.find(' ');
    text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  }
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// "John Ronald Smith" becomes "J. R. Smith"; in the Japanese form only what follows the last
// middle dot, full or half width, is kept.
std::u16string ShortPersonName(const std::u16string& name, bool japanese) {
  if (japanese) {
    const size_t dot = name.find_last_of(u"\u30FB\uFF65");
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
  }
  const size_t a = name.find_first_not_of(u' ');
  if (a == std::u16string::npos) return std::u16string();
  const std::u16string s = name.substr(a, name.find_last_not_of(u' ') - a + 1);
  // Words from the end: the last stays whole, the earlier ones become initials until a word that
  // ends with "." or a double quote stops the reduction.
  std::vector<std::pair<size_t, size_t>> words;  // start, length
  for (size_t i = 0; i < s.size();) {
    if (s[i] == u' ') {
      ++i;
      continue;
    }
    size_t j = s.find(u' ', i);
    if (j == std::u16string::npos) j = s.size();
    words.emplace_back(i, j - i);
    i = j;
  }
  std::u16string built = s.substr(words.back().first);
  // The test comes before the decrement, so a single word skips the loop and the unsigned index
  // never wraps inside it.
  for (size_t w = words.size() - 1; w-- > 0;) {
    const char16_t lastChar = s[words[w].first + words[w].second - 1];
    if (lastChar == u'.' || lastChar == u'"') {
      // The stopping word itself is left out and what stands before it is kept whole: John "Ace"
      // Smith gives John Smith, and Dr. John Smith gives J. Smith.
      const size_t blank = words[w].first == 0 ? std::u16string::npos : s.rfind(u' ', words[w].first - 1);
      if (blank == std::u16string::npos) return built;
      return s.substr(0, blank + 1) + built;
    }
    built = std::u16string(1, s[words[w].first]) + u". " + built;
  }
  return built;
}

}  // namespace zk
