// Face types: the kinds of face parts, their alternative components with pictures, frequencies,
// property values, snap points and animation phases, the colour kinds and the draw order, read
// from the five definition files of a type in the face archive. Component pictures are loaded on
// demand and shared by every portrait of the type through a load counter.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/tsoubor.h"

namespace zk {

constexpr int kFaceKinds = 14;
constexpr int kColourKinds = 11;
constexpr int kFaceProperties = 5;
constexpr int kMaxFaceComponents = 200;
constexpr int kMaxColourEntries = 200;
constexpr int kMaxDrawOrder = 200;
constexpr int kMaxSnapPoints = 10;
constexpr int kWorkWidth = 160, kWorkHeight = 200;
constexpr int kMaxFacePicturePixels = 128000;

// Kind 11 is the beard, 12 the clothing and so on; see kFaceKindInfo.
struct TFaceKindInfo {
  const char* keyword;
  const char* prefix;
  const char* label;
  int phases;
};
extern const TFaceKindInfo kFaceKindInfo[kFaceKinds + 1];  // entry 0 unused
int FaceKindByKeyword(const std::string& word);             // 1..14, or -1

// Errors of the face files. XichtError adds the prefix "Xicht ERROR: "; an error of a file's
// reader also names the file and the line.
class EXichtError : public std::runtime_error, public TDataErrorMark {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void XichtError(const std::string& text);
[[noreturn]] void XichtPlainError(const std::string& text);

// One picture of a component.
struct TXichtSubKomp {
  std::string fileName;
  int32_t refX = 0, refY = 0;
  bool crop = false;
  std::vector<uint8_t> pixels;  // width x height bytes (8-bit) or 2 x width x height (16-bit)
  uint16_t width = 0, height = 0;
  uint8_t bits = 8;
  bool Loaded() const { return !pixels.empty(); }
  uint16_t Pixel16(int x, int y) const {
    const size_t i = (size_t(y) * width + size_t(x)) * 2;
    return uint16_t(pixels[i] | (pixels[i + 1] << 8));
  }
  // Reads the picture file (the whole file through the face archive).
  void LoadPicture(const std::string& path);
};

struct TSnapPointRecord {
  std::array<int32_t, 10> v{};  // x, y, four further, spread x, one further, spread y, one further
  int32_t X() const { return v[0]; }
  int32_t Y() const { return v[1]; }
  int32_t SpreadX() const { return v[6]; }
  int32_t SpreadY() const { return v[8]; }
};

struct TXichtKompKontejner;

// The products of a choice's property factors (1..5), kept with the values they were made of and
// each with its weights: the faces of an army are weighed with a few sets of weights (one a
// nation), which the people of mixed armies take in turn. The oldest gives way to a new one; other
// values let all go. (Small and in one stretch: a face reads it for every alternative.)
struct TPropertyProduct {
  struct TKept {
    std::array<int32_t, kFaceProperties> weights{};
    double product = 0;
  };
  static constexpr int kKept = 4;
  uint8_t count = 0, next = 0;
  std::array<int32_t, kFaceProperties> values{};
  std::array<TKept, kKept> kept{};
};

// One alternative of a kind. What every weighed choice of a face reads of each alternative stands
// first, together: a face weighs the alternatives of all its kinds.
struct TXichtKomp {
  int32_t frequency = 0;
  bool animationFrame = false;
  std::array<int32_t, kFaceProperties + 1> vl{};  // 1..5
  double weight = 0;
  TPropertyProduct product;
  int kind = 0;
  std::string name, source, sig;
  int32_t druh = 0;
  std::array<TXichtKomp*, 5> phases{};  // 0 is the component itself
  TXichtKompKontejner* owner = nullptr;
  uint16_t loadCount = 0;
  std::array<std::unique_ptr<TXichtSubKomp>, 5> sub;  // 1..4
  std::vector<TSnapPointRecord> points;

  TXichtKomp() { vl.fill(50); }
  void LoadPictures();
  void ReleasePictures();
  // Phase p (0..4), or the component itself when that phase is not set.
  TXichtKomp* Phase(int p);
};

// All components of one kind in one type.
struct TXichtKompKontejner {
  int kind = 0;
  std::string typeFolder, source, label, prefix, keyword, path;
  bool withSpread = false, withMask = false, invertMask = false, withColourMask = false;
  int32_t bits = 8, usual = 1;
  std::vector<std::unique_ptr<TXichtKomp>> comps;
  std::vector<int> pointKinds;                 // snap point i (0-based) carries that kind
  std::array<int, kFaceKinds + 1> pointOfKind{};  // kind -> point number 1..n (0: none)
  int masterKind = 0;
  std::vector<int> dependents;
  int32_t shadow = -1;
  std::array<int, 5> colourKind{};  // of sub-pictures 1..4
  // The choice by properties weighed for a set of weights: the alternatives (no animation
  // frames) with their weights, in order, and their sum; kept for the last few sets.
  struct TWeighed {
    std::array<int32_t, kFaceProperties + 1> weights{};
    std::vector<TXichtKomp*> comps;
    std::vector<double> weight;
    double total = 0;
  };
  std::vector<TWeighed> weighed;

  int Count() const { return int(comps.size()); }
  void LoadAllPictures();
  std::string PicturePath(const std::string& file) const { return typeFolder + path + "\\" + file; }
};

// A colour entry: colour 0x00BBGGRR, contrast, frequency, property values.
struct TColourEntry {
  int32_t colour = 0;
  int32_t contrast = 85;
  int32_t frequency = 0;
  double weight = 0;
  std::array<int32_t, kFaceProperties + 1> vl{50, 50, 50, 50, 50, 50};
  TPropertyProduct product;
};

struct TDruhBarvy {
  int number = 0;
  std::string name;
  std::vector<TColourEntry> entries;  // 1-based in the files; entries[i - 1]
  int32_t chosen = 0;                 // 1-based entry number
  int32_t kept = 0;
  // The entries' weights for a set of weights, in order, and their sum; kept for the last few sets.
  struct TWeighed {
    std::array<int32_t, kFaceProperties + 1> weights{};
    std::vector<double> weight;
    double total = 0;
  };
  std::vector<TWeighed> weighed;
};

struct TDrawOrderEntry {
  int kind = 1;
  int sub = 1;
  char letter = 'C';
};

struct TXichtTyp {
  std::string name;
  std::string folder;  // name + "\"
  std::array<std::unique_ptr<TXichtKompKontejner>, kFaceKinds + 1> kinds;
  std::array<TDruhBarvy, kColourKinds + 1> colours;
  std::vector<TDrawOrderEntry> drawOrder;
  TColourEntry defaultColour;

  explicit TXichtTyp(const std::string& typeName);
  TXichtKompKontejner& Kind(int k) { return *kinds[k]; }
  void LoadDefinition();
  void LoadAllPictures();

 private:
  void NactiPoradiKresleni();
  void NactiZavislosti();
  void NactiKomp();
  void NactiBarvy();
  void NactiAnimace(const std::string& bytes);
};

// The cached types "male", "female" and "ape"; nullptr for another name, with the error text set.
TXichtTyp* GetFaceType(const std::string& name);
// The face type 1 "male", 2 "female" or 3 "ape" when it has been loaded (none is loaded by asking).
TXichtTyp* LoadedFaceType(int t);
const std::string& FaceTypeErrorText();
void FreeFaceTypes();
// 1-based index of the first component of that name, -1 when none.
int FindKompByName(const TXichtKompKontejner& container, const std::string& name);

}  // namespace zk
