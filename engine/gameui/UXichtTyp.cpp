/*
 * Turns the text files of a face type's folder (dro, dep, cmp, col and an optional ani) into one
 * object: a container of components per kind, the colour kinds, the draw order and the
 * dependencies. GetFaceType builds a type on first request, has LoadDefinition run the readers and
 * keeps the result in a cache that owns it. The readers take one word at a time until the end word
 * of their block, and errors leave them with the file and line added. Animations come last, since
 * they link components by name. Pictures are read separately, and a count on each component
 * decides when its pixels are loaded and freed.
 */
#include "engine/gameui/UXichtTyp.h"

#include <cstring>

#include "engine/foundation/EReadException.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"

namespace zk {

// The index is the kind number, with row 0 left empty so that kinds start at 1. The last number is
// the highest phase an ANIM entry may give: OBOCI accepts 1 and 2, while a kind with 0 accepts
// none.
const TFaceKindInfo kFaceKindInfo[kFaceKinds + 1] = {
    {"", "", "", 0},
    {"POZADI", "poz", "Backgrounds", 0},   {"KRKY", "krk", "Necks", 0},
    {"OBLICEJE", "obl", "Faces", 3},       {"TVARE", "lic", "Cheeks", 3},
    {"OCI", "oci", "Eyes", 4},             {"NOSY", "nos", "Noses", 0},
    {"PUSY", "pus", "Mouths", 4},          {"USI", "uch", "Ears", 0},
    {"OBOCI", "obo", "Eyebrows", 2},       {"VLASY", "vla", "Hair", 0},
    {"VOUSY", "vou", "Beards", 4},         {"SATY", "sat", "Clothing", 0},
    {"BRYLE", "bry", "Glasses", 0},        {"POPREDI", "pop", "Foreground", 0},
};

// Returns -1 for an unknown word, and callers must test for it before indexing: the draw order
// falls back to kind 1, the other readers throw.
int FaceKindByKeyword(const std::string& word) {
  // Starts at 1 because row 0 has an empty keyword, which an empty word would match.
  for (int k = 1; k <= kFaceKinds; ++k)
    if (word == kFaceKindInfo[k].keyword) return k;
  return -1;
}

// Both helpers always throw. The readers rely on that and use the checked value right after the
// call, without a return.
void XichtError(const std::string& text) { throw EXichtError("Xicht ERROR: " + text); }
void XichtPlainError(const std::string& text) { throw EXichtError(text); }

namespace {

// A face file's bytes through the mod and the face archive; false when it is not there.
bool LoadFaceBytes(const std::string& name, std::string& bytes) {
  // With no hook set, each file counts as not there.
  auto& load = GetDataFileHooks().LoadFaceFile;
  bytes.clear();
  return load && load(name, bytes);
}

// A readable text of a word for messages: the end of the file reads as an empty word.
std::string Shown(const std::string& w) { return IsEndWord(w) ? std::string() : w; }

// An error that leaves the reader of a face file names the file and the line.
[[noreturn]] void RethrowNamingFile(const tsoubor& f) {
  // Works only inside a catch handler: the bare throw raises the current exception again so that
  // it can be sorted by type. Both types caught here leave as EXichtError, and any other passes
  // through unchanged.
  try {
    throw;
  } catch (const EXichtError& e) {
    throw EXichtError(AtLineText(std::string(e.what()) + " in " + f.FileName, f.WordLine));
  } catch (const EConvertError& e) {
    throw EXichtError(AtLineText(std::string(e.what()) + " in " + f.FileName, f.WordLine));
  }
}

// Keywords may come in any order, except that PICFILE must precede the OREZAT and REF of the same
// number, which are ignored while that sub-picture does not exist.
void ReadComponent(tsoubor& f, TXichtKompKontejner& c, TXichtKomp& k) {
  k.name = ReadDataWord(f);
  for (;;) {
    const std::string w = ReadDataWord(f);
    if (w == "END_OF_COMP") return;
    if (w == "SOURCE") {
      k.source = ReadDataWord(f);
    } else if (w == "ANIMACE") {
      k.animationFrame = true;
    } else if (w == "PICFILE") {
      const int32_t n = ReadDataInt(f);
      const std::string file = ReadDataWord(f);
      // The number and name are already read, so a number outside 1..4 is skipped without losing
      // the place in the text. A repeated number changes only the file name and keeps the crop
      // flag and reference point.
      if (n >= 1 && n <= 4) {
        if (!k.sub[n]) k.sub[n] = std::make_unique<TXichtSubKomp>();
        k.sub[n]->fileName = file;
      }
    } else if (w == "CETNOST") {
      k.frequency = ReadDataInt(f);
    } else if (w == "DRUH") {
      k.druh = ReadDataInt(f);
    } else if (w == "SIG") {
      k.sig = ReadDataWord(f);
    } else if (w == "OREZAT") {
      const int32_t n = ReadDataInt(f);
      if (n >= 1 && n <= 4 && k.sub[n]) k.sub[n]->crop = true;
    } else if (w == "REF") {
      // Declarators in one statement are evaluated left to right, so the values are read in file
      // order. As arguments of one call their order would not be fixed.
      const int32_t n = ReadDataInt(f), x = ReadDataInt(f), y = ReadDataInt(f);
      if (n >= 1 && n <= 4 && k.sub[n]) {
        k.sub[n]->refX = x;
        k.sub[n]->refY = y;
      }
    } else if (w == "VL") {
      const int32_t j = ReadDataInt(f), v = ReadDataInt(f);
      if (j >= 1 && j <= kFaceProperties) k.vl[j] = v;
    } else if (w == "BODY") {
      const int32_t count = ReadDataInt(f);
      // The container's own BODY list sets the number of points, so it has to come before the
      // components that have points. A negative count also fails here, which keeps the size_t
      // conversion below valid.
      if (count != int32_t(c.pointKinds.size())) XichtError("Wrong number of snapping points in " + k.name);
      k.points.assign(size_t(count), {});
      for (auto& p : k.points)
        for (auto& v : p.v) v = ReadDataInt(f);
    } else {
      // The end of the text matches no keyword either, so a truncated file ends here with an error
      // instead of looping.
      XichtError("END_OF_COMP expected instead of " + Shown(w));
    }
  }
}

void ReadContainer(tsoubor& f, TXichtKompKontejner& c) {
  for (;;) {
    const std::string w = ReadDataWord(f);
    if (w == "END_OF_TYP") return;
    if (w == "COMP") {
      if (c.Count() >= kMaxFaceComponents) XichtError("Too many components in " + c.keyword);
      auto k = std::make_unique<TXichtKomp>();
      k->kind = c.kind;
      // The raw pointer stays valid because the type holds each container through a unique_ptr and
      // never moves it.
      k->owner = &c;
      ReadComponent(f, c, *k);
      // Phase 0 is the component itself. The component lives on the heap, so this pointer survives
      // both the move below and later growth of the vector.
      k->phases[0] = k.get();
      c.comps.push_back(std::move(k));
    } else if (w == "PATH") {
      c.path = ReadDataWord(f);
    } else if (w == "SOURCE") {
      c.source = ReadDataWord(f);
    } else if (w == "BITS") {
      c.bits = ReadDataInt(f);
    } else if (w == "USUAL") {
      c.usual = ReadDataInt(f);
    } else if (w == "SMASKOU") {
      c.withMask = true;
    } else if (w == "INVMSK") {
      c.invertMask = true;
    } else if (w == "SCOLMASKOU") {
      c.withColourMask = true;
    } else if (w == "BARVY") {
      // Exactly four numbers follow, one for each sub-picture 1..4; 0 is accepted besides the
      // numbers of the colour kinds.
      for (int n = 1; n <= 4; ++n) {
        const int32_t v = ReadDataInt(f);
        if (v < 0 || v > kColourKinds) XichtError("TYP: Unknown COLOR type " + std::to_string(v));
        c.colourKind[n] = v;
      }
    } else if (w == "SROZESUNEM") {
      c.withSpread = true;
    } else if (w == "BODY") {
      const int32_t n = ReadDataInt(f);
      for (int32_t i = 0; i < n; ++i) {
        const std::string kw = ReadDataWord(f);
        const int kind = FaceKindByKeyword(kw);
        if (kind < 0) XichtError("Unknown component " + Shown(kw));
        if (c.pointKinds.size() >= size_t(kMaxSnapPoints)) XichtError("Too many snapping points in " + c.keyword);
        c.pointKinds.push_back(kind);
        // Positions count from 1: for a list OCI NOSY, kind 5 gets 1 and kind 6 gets 2. The size
        // is taken after the push for that reason.
        c.pointOfKind[kind] = int(c.pointKinds.size());
      }
    } else if (w == "STIN") {
      c.shadow = ReadDataInt(f);
    } else {
      XichtError("END_OF_TYP expected instead of " + Shown(w));
    }
  }
}

}  // namespace

// The checks all come before the first assignment, so a picture that fails to load leaves the
// fields as they were.
void TXichtSubKomp::LoadPicture(const std::string& path) {
  std::string bytes;
  if (!LoadFaceBytes(path, bytes)) XichtPlainError("Face picture not found: " + path);
  if (bytes.size() < 5) XichtPlainError("Face picture damaged: " + path);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t depth = b[0] == 16 ? 16 : 8;
  // Width and height are two bytes each, low byte first. A header 16, 80, 0, 100, 0 gives 80 x 100
  // at 16 bits, so 16000 bytes of pixels must follow; extra bytes at the end are ignored.
  const uint32_t w = b[1] | (b[2] << 8), h = b[3] | (b[4] << 8);
  if (uint64_t(w) * h > uint64_t(kMaxFacePicturePixels))
    XichtPlainError("Picture 4x bigger than size of the window: " + path);
  const size_t size = size_t(w) * h * (depth == 16 ? 2 : 1);
  if (bytes.size() - 5 < size) XichtPlainError("Face picture damaged: " + path);
  pixels.assign(b + 5, b + 5 + size);
  if (size == 0) pixels.assign(1, 0);  // an empty picture still counts as loaded
  width = uint16_t(w);
  height = uint16_t(h);
  bits = depth;
  // 16-bit files hold 565 pixels and are converted once, on loading, for a 555 display. The copy
  // through a uint16_t vector avoids reading the byte buffer as 16-bit words. An empty picture is
  // left out, as it holds just one filler byte.
  if (depth == 16 && !IsDisplay565 && size > 0) {
    std::vector<uint16_t> px(size / 2);
    std::memcpy(px.data(), pixels.data(), size);
    Pixels565To555(px.data(), int(px.size()));
    std::memcpy(pixels.data(), px.data(), size);
  }
}

// Each call must be matched by one ReleasePictures; only the first one reads files.
void TXichtKomp::LoadPictures() {
  if (loadCount != 0) {
    // The count stops at 0xFFFF, since wrapping to 0 would make loaded pictures look unloaded.
    if (loadCount < 0xFFFF) ++loadCount;
    return;
  }
  for (int n = 1; n <= 4; ++n)
    if (sub[n]) sub[n]->LoadPicture(owner->PicturePath(sub[n]->fileName));
  // Set after the loop, so if a picture throws, the count stays 0 and the next call tries them all
  // again.
  loadCount = 1;
}

void TXichtKomp::ReleasePictures() {
  if (loadCount == 0) return;
  // After two loads the first release only lowers the count to 1, and the second frees the pixels.
  if (--loadCount == 0)
    for (int n = 1; n <= 4; ++n)
      if (sub[n]) {
        sub[n]->pixels.clear();
        // Clearing alone would keep the capacity, so the vector is also asked to give the memory
        // back.
        sub[n]->pixels.shrink_to_fit();
      }
}

// Never returns null: a phase out of range or without a linked component gives the component
// itself, so callers can ask for any phase.
TXichtKomp* TXichtKomp::Phase(int p) {
  if (p < 0 || p > 4 || !phases[p]) return this;
  return phases[p];
}

// Adds one load to each component, so the pixels remain when portraits release their own loads.
void TXichtKompKontejner::LoadAllPictures() {
  for (auto& k : comps) k->LoadPictures();
}

TXichtTyp::TXichtTyp(const std::string& typeName) : name(typeName) {
  folder = typeName;
  // Files are found by plain joining, so the folder must end in a backslash: "male" becomes
  // "male\", and its components are read from "male\cmp".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  for (int k = 1; k <= kFaceKinds; ++k) {
    auto c = std::make_unique<TXichtKompKontejner>();
    c->kind = k;
    c->typeFolder = folder;
    c->label = kFaceKindInfo[k].label;
    c->prefix = kFaceKindInfo[k].prefix;
    c->keyword = kFaceKindInfo[k].keyword;
    kinds[k] = std::move(c);
  }
  for (int c = 1; c <= kColourKinds; ++c) colours[c].number = c;
  defaultColour.colour = 0x808080;
  defaultColour.contrast = 85;
  defaultColour.frequency = 100;
}

void TXichtTyp::NactiPoradiKresleni() {
  std::string bytes;
  const std::string file = folder + "dro";
  // The result is not tested: a missing file leaves the text empty, and the check of the first
  // word then reports it. The dep, cmp and col readers do the same.
  LoadFaceBytes(file, bytes);
  tsoubor f;
  OpenDataBuffer(f, bytes, file);
  try {
    if (ReadDataWord(f) != "DRAWORDER") XichtPlainError("TXichtTyp.NactiPoradiKresleni: not draworder " + file);
    for (;;) {
      const std::string w = ReadDataWord(f);
      if (w == "END_OF_DRAWORDER") return;
      // The test for an empty word must come first, because strchr also finds the terminating
      // zero, which is what w[0] of an empty string gives. Only the first letter of the word
      // counts.
      if (w.empty() || !std::strchr("CNOM", w[0]) || IsEndWord(w))
        XichtError("END_OF_DRAWORDER expected instead of " + Shown(w));
      TDrawOrderEntry e;
      e.letter = w[0];
      const int kind = FaceKindByKeyword(ReadDataWord(f));
      // An unknown keyword becomes kind 1 and raises no error. An entry "C OCI 2" gives letter C,
      // kind 5, sub-picture 2.
      e.kind = kind < 0 ? 1 : kind;
      e.sub = ReadDataInt(f);
      if (drawOrder.size() >= size_t(kMaxDrawOrder)) XichtError("Too many draw-order entries in " + file);
      drawOrder.push_back(e);
    }
  } catch (const std::exception&) {
    RethrowNamingFile(f);
  }
}

void TXichtTyp::NactiZavislosti() {
  std::string bytes;
  const std::string file = folder + "dep";
  LoadFaceBytes(file, bytes);
  tsoubor f;
  OpenDataBuffer(f, bytes, file);
  try {
    if (ReadDataWord(f) != "DEPENDENCIES") XichtPlainError("TXichtTyp.NactiZavislosti: not deps " + file);
    for (;;) {
      const std::string a = ReadDataWord(f);
      if (a == "END_OF_DEPENDENCIES") return;
      const std::string b = ReadDataWord(f);
      const int ka = FaceKindByKeyword(a), kb = FaceKindByKeyword(b);
      if (ka < 0 || kb < 0) XichtError("Unknown DEPENDENCY " + Shown(a) + ":" + Shown(b));
      // The first word of a pair is the master and the second depends on it: "VLASY VOUSY" makes
      // kind 10 the master of kind 11. The link is stored on both sides.
      Kind(kb).masterKind = ka;
      Kind(ka).dependents.push_back(kb);
    }
  } catch (const std::exception&) {
    RethrowNamingFile(f);
  }
}

void TXichtTyp::NactiKomp() {
  std::string bytes;
  const std::string file = folder + "cmp";
  LoadFaceBytes(file, bytes);
  tsoubor f;
  OpenDataBuffer(f, bytes, file);
  try {
    if (ReadDataWord(f) != "COMPONENTS") XichtPlainError("TXichtTyp.NactiKomp: no components in " + file + ", giving up");
    for (;;) {
      const std::string w = ReadDataWord(f);
      if (w == "END_OF_COMPONENTS") break;
      if (w != "TYP") XichtError("END_OF_COMPONENTS expected instead of " + Shown(w));
      const std::string kw = ReadDataWord(f);
      const int kind = FaceKindByKeyword(kw);
      if (kind < 0) XichtError("Unknown TYP " + Shown(kw));
      ReadContainer(f, Kind(kind));
    }
    // A kind without components gets a placeholder, so each container has at least one to choose.
    // It has no sub-pictures, so loading it reads no file.
    for (int k = 1; k <= kFaceKinds; ++k) {
      TXichtKompKontejner& c = Kind(k);
      if (c.Count() > 0) continue;
      c.path = c.prefix;
      c.bits = 16;
      auto none = std::make_unique<TXichtKomp>();
      none->kind = k;
      none->owner = &c;
      none->name = "NONE! check color depth";
      none->frequency = 100;
      none->phases[0] = none.get();
      c.comps.push_back(std::move(none));
    }
  } catch (const std::exception&) {
    RethrowNamingFile(f);
  }
}

void TXichtTyp::NactiBarvy() {
  std::string bytes;
  const std::string file = folder + "col";
  LoadFaceBytes(file, bytes);
  tsoubor f;
  OpenDataBuffer(f, bytes, file);
  try {
    if (ReadDataWord(f) != "COLORS") XichtPlainError("TXichtTyp.NactiBarvy: not colors " + file);
    for (;;) {
      const std::string w = ReadDataWord(f);
      if (w == "END_OF_COLORS") return;
      if (w != "COLOR_TYPE") XichtError("END_OF_COLORS expected instead of " + Shown(w));
      const int32_t n = ReadDataInt(f);
      // Must come before colours is indexed with n.
      if (n < 1 || n > kColourKinds) XichtError("COLORS: Unknown COLOR type" + std::to_string(n));
      TDruhBarvy& kind = colours[n];
      kind.name = ReadDataWord(f);
      for (;;) {
        const std::string t = ReadDataWord(f);
        if (t == "END_OF_COLOR_TYPE") break;
        if (t != "COUNT") XichtError("END_OF_COLOR_TYPE expected instead of" + Shown(t));
        // COUNT gives the number of COLOR blocks, then the chosen and kept values. A further COUNT
        // in the same kind adds its colours to the list but replaces those two values.
        const int32_t count = ReadDataInt(f);
        kind.chosen = ReadDataInt(f);
        kind.kept = ReadDataInt(f);
        for (int32_t i = 0; i < count; ++i) {
          const std::string c = ReadDataWord(f);
          if (c != "COLOR") XichtPlainError("COLOR expected instead of " + Shown(c));
          if (kind.entries.size() >= size_t(kMaxColourEntries)) XichtError("Too many colours in " + kind.name);
          TColourEntry e;
          // Holds unless the entry has its own CETN.
          e.frequency = 100;
          e.colour = ReadDataHex(f);
          for (;;) {
            const std::string k = ReadDataWord(f);
            if (k == "END_OF_COLOR") break;
            if (k == "KONT") {
              e.contrast = ReadDataInt(f);
            } else if (k == "CETN") {
              e.frequency = ReadDataInt(f);
            } else if (k == "VL") {
              const int32_t j = ReadDataInt(f), v = ReadDataInt(f);
              if (j >= 1 && j <= kFaceProperties) e.vl[j] = v;
            } else {
              XichtPlainError("END_OF_COLOR expected instead of " + Shown(k));
            }
          }
          kind.entries.push_back(e);
        }
      }
    }
  } catch (const std::exception&) {
    RethrowNamingFile(f);
  }
}

// Takes the bytes rather than reading them, because LoadDefinition has already had to fetch them
// to learn whether the optional file exists.
void TXichtTyp::NactiAnimace(const std::string& bytes) {
  const std::string file = folder + "ani";
  tsoubor f;
  OpenDataBuffer(f, bytes, file);
  try {
    if (ReadDataWord(f) != "ANIMACE") XichtPlainError("TXichtTyp.NactiAnimace: not animations " + file);
    for (;;) {
      const std::string w = ReadDataWord(f);
      if (w == "END_OF_ANIMACE") return;
      if (w != "TYP") XichtError("END_OF_ANIMACE expected instead of " + Shown(w));
      const std::string kw = ReadDataWord(f);
      const int kind = FaceKindByKeyword(kw);
      if (kind < 0) XichtError("NactiAnimace: Unknown TYP " + Shown(kw));
      TXichtKompKontejner& c = Kind(kind);
      for (;;) {
        const std::string t = ReadDataWord(f);
        if (t == "END_OF_TYP") break;
        if (t != "COMP") XichtError("END_OF_TYP expected instead of " + Shown(t));
        const std::string compName = ReadDataWord(f);
        const int index = FindKompByName(c, compName);
        if (index < 0) XichtPlainError("TXichtKompKontejner: NactiAnimace: no kompbyname " + Shown(compName));
        // FindKompByName counts from 1, hence the minus 1 here and for the phase below.
        TXichtKomp& comp = *c.comps[size_t(index - 1)];
        for (;;) {
          const std::string a = ReadDataWord(f);
          if (a == "END_OF_COMP") break;
          if (a != "ANIM") XichtError("END_OF_COMP expected instead of " + Shown(a));
          const int32_t p = ReadDataInt(f);
          const std::string phaseName = ReadDataWord(f);
          // Phase 0 cannot be replaced, so it always remains the component itself.
          if (p < 1 || p > kFaceKindInfo[kind].phases) XichtPlainError("TXichtKompKontejner: NactiAnimace: too many anims");
          const int pi = FindKompByName(c, phaseName);
          if (pi < 0) XichtPlainError("TXichtKompKontejner: NactiAnimace: no kompbyname " + Shown(phaseName));
          // Links to another component of the same container without owning it; both live as long
          // as the type.
          comp.phases[size_t(p)] = c.comps[size_t(pi - 1)].get();
        }
      }
    }
  } catch (const std::exception&) {
    RethrowNamingFile(f);
  }
}

void TXichtTyp::LoadDefinition() {
  // Weighings of what is read again go with it.
  for (int k = 1; k <= kFaceKinds; ++k) Kind(k).weighed.clear();
  for (TDruhBarvy& c : colours) c.weighed.clear();
  NactiPoradiKresleni();
  NactiZavislosti();
  // Must run before NactiAnimace, which looks up components by name and throws if one is not
  // there.
  NactiKomp();
  NactiBarvy();
  std::string ani;
  // Without this file no phases are linked, and Phase returns the component itself each time.
  if (LoadFaceBytes(folder + "ani", ani)) NactiAnimace(ani);
}

void TXichtTyp::LoadAllPictures() {
  for (int k = 1; k <= kFaceKinds; ++k) Kind(k).LoadAllPictures();
}

// Returns a position counted from 1, or -1 if there is none. Of several components with the same
// name the first wins.
int FindKompByName(const TXichtKompKontejner& container, const std::string& name) {
  for (size_t i = 0; i < container.comps.size(); ++i)
    if (container.comps[i]->name == name) return int(i + 1);
  return -1;
}

namespace {
const char* const kFaceTypeNames[4] = {"", "male", "female", "ape"};
std::unique_ptr<TXichtTyp> FaceTypeCache[4];
std::string FaceTypeError;
}  // namespace

// Fails in two ways: an unknown name gives null and sets the error text, while a type whose files
// cannot be read throws. The cache owns the result, which callers must not delete.
TXichtTyp* GetFaceType(const std::string& name) {
  for (int t = 1; t <= 3; ++t) {
    if (name != kFaceTypeNames[t]) continue;
    if (!FaceTypeCache[t]) {
      // A type whose files fail is not kept half-loaded: the next request reads it again.
      auto type = std::make_unique<TXichtTyp>(name);
      type->LoadDefinition();
      FaceTypeCache[t] = std::move(type);
    }
    return FaceTypeCache[t].get();
  }
  FaceTypeError = "XichtPortret: Unavailable facetype " + name;
  return nullptr;
}

// Only looks in the cache and never loads: null means a number outside 1..3 or a type not
// requested yet.
TXichtTyp* LoadedFaceType(int t) { return t >= 1 && t <= 3 ? FaceTypeCache[t].get() : nullptr; }

// Holds the text of the last unknown name; a later successful request does not clear it.
const std::string& FaceTypeErrorText() { return FaceTypeError; }

// Portraits keep plain pointers to the type and its components, so none may be used after this.
// The next GetFaceType reads the files again.
void FreeFaceTypes() {
  for (auto& t : FaceTypeCache) t.reset();
}

}  // namespace zk
