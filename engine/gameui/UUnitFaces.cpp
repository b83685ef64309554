/*
 * Turns a unit number into pixels the interface can draw. A set is built on first use: a person's
 * portrait is drawn or a picture file is loaded, a 32-bit copy is made of it, and each requested
 * size is shrunk from that copy once and kept. The portraits belong to the person records, so
 * replacing or freeing one must also empty the set built from it, or the panels would go on
 * showing the old face. InstallFaceJoins hands these functions to the world and campaign code
 * through hooks and has to run before they can use them.
 */
#include "engine/gameui/UUnitFaces.h"
#include "engine/ui/UButtonDefs.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/ULog.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Tga.h"
#include "engine/graphics/WinBuf.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

namespace {
// Indexed directly by unit number, so slot 0 stays unused.
TUnitFaceSet FaceSets[kMaxUnits + 1];
TUnitFaceSet NoFaceSet;
}  // namespace

// A number outside the table gets the shared set, emptied on each such call so that nothing stored
// through an earlier reference shows up for another bad number.
TUnitFaceSet& UnitFaceSet(int32_t id) {
  if (id < 1 || id > kMaxUnits) {
    FreeUnitFaceSet(NoFaceSet);
    return NoFaceSet;
  }
  return FaceSets[id];
}

TUnitFaceHooks& UnitFaceHooks() {
  static TUnitFaceHooks hooks;
  return hooks;
}

THookSlots UnitFaceHookSlots() {
  const auto& h = UnitFaceHooks();
  return {{"nationFolder", HookSet(h.nationFolder)}, {"buildingMenuName", HookSet(h.buildingMenuName)}};
}

std::string TwoDigitText(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// The folder must end in a backslash, as it is joined directly to "Faces". For folder "Amer\",
// nation 1, chassis 3, engine 12, control 0 and weapon 7 the result is
// interface\Amer\Faces\vehimg-u-03-12-00-07.TGA.
std::string VehicleFaceFile(const std::string& nationFolder, int nation, int chassis, int engine, int control,
                            int weapon) {
  static const char* const kNation[4] = {"vehimg-n-", "vehimg-u-", "vehimg-a-", "vehimg-r-"};
  if (nation < 0 || nation > 3) return std::string();
  return "interface\\" + nationFolder + "Faces\\" + kNation[nation] + TwoDigitText(chassis) + "-" +
         TwoDigitText(engine) + "-" + TwoDigitText(control) + "-" + TwoDigitText(weapon) + ".TGA";
}

namespace {

// Needs the picture, width and height set beforehand. The 16-bit rows are read in the display's
// current pixel format, the one the picture was drawn or converted in.
void MakeCopy32(TUnitFaceSet& set) {
  set.copy32.assign(size_t(set.width) * size_t(set.height) * 4, 0xFF);
  for (int y = 0; y < set.height; ++y) {
    const uint16_t* row = set.picture->Row(y);
    uint8_t* out = set.copy32.data() + size_t(y) * size_t(set.width) * 4;
    if (IsDisplay565) Row565To32(row, out, set.width);
    else Row555To32(row, out, set.width);
  }
}

// On failure the set is left as it was, so the caller can try another file on the same set. Only a
// file that cannot be loaded is noted as missing; one that does not parse just returns false.
bool LoadFacePicture(const std::string& file, TUnitFaceSet& set) {
  const auto bytes = GrLoadFile(file);
  if (!bytes) {
    NoteMissingPicture(file, EPictureAsk::Load);
    return false;
  }
  TTgaImage image;
  if (!ParseTga(bytes->data(), bytes->size(), image)) return false;
  set.picture = std::make_unique<TFacePicture>(image.width, image.height);
  ConvertTgaRows(image, reinterpret_cast<uint8_t*>(set.picture->pixels.data()), image.width * 2, nullptr);
  set.width = image.width;
  set.height = image.height;
  return true;
}

std::string NationFolder() {
  auto& h = UnitFaceHooks().nationFolder;
  return h ? h() : std::string("Amer\\");
}

}  // namespace

std::string UnitFaceFile(const tclovek* u) {
  if (!u) return std::string();
  if (u->kind == kKindVehicle) {
    const TVehicleTail& v = u->vehicle;
    return VehicleFaceFile(NationFolder(), u->nation, v.chassis, v.engine, v.control, v.weapon);
  }
  // Without the hook, or with an empty menu name, a building has no file and so ends up with a set
  // without a picture.
  if (u->kind == kKindBuilding && UnitFaceHooks().buildingMenuName) {
    const std::string menu = UnitFaceHooks().buildingMenuName(const_cast<pjednotka>(u));
    if (!menu.empty()) return "Interface\\" + NationFolder() + "Faces\\" + std::to_string(u->nation) + menu + ".tga";
  }
  return std::string();
}

void BuildUnitFaceSet(int32_t id) {
  pjednotka u = UnitById(id);
  if (!u) return;
  TUnitFaceSet& set = UnitFaceSet(id);
  FreeUnitFaceSet(set);
  // Marked before the work starts, so a unit that turns out to have no picture is not tried again
  // at every paint.
  set.built = true;
  if (u->kind == kKindPerson) {
    TXichtPortret* p = DrawnUnitPortrait(u);
    if (!p) return;
    set.picture = std::make_unique<TFacePicture>(80, 100);
    set.width = 80;
    set.height = 100;
    p->DrawPortrait(ViewOf(*set.picture));
    MakeCopy32(set);
    return;
  }
  const std::string file = UnitFaceFile(u);
  if (file.empty()) return;
  if (!LoadFacePicture(file, set) && !LoadFacePicture("Interface\\MissingFace.TGA", set)) {
    // Freeing clears the built mark as well, so it has to be set again to keep the failure
    // remembered.
    FreeUnitFaceSet(set);
    set.built = true;
    return;
  }
  MakeCopy32(set);
}

TUnitFaceSet& BuiltUnitFaceSet(int32_t id) {
  if (!UnitFaceSet(id).built) BuildUnitFaceSet(id);
  return UnitFaceSet(id);
}

// Only shrinks: a size above the picture's own is refused and leaves the result empty. The pixels
// handed out belong to the set, so they must not be used after it is freed; adding further sizes
// does not move them, because map entries stay in place.
bool GetScaledUnitFace(TUnitFaceSet& set, int width, int height, TScaledFace& out) {
  out = TScaledFace{};
  if (width < 1 || height < 1 || width > set.width || height > set.height || width > kMaxScaledFaceWidth ||
      set.copy32.empty())
    return false;
  auto it = set.scaled.find({width, height});
  if (it == set.scaled.end()) {
    std::vector<uint8_t> work(size_t(width) * size_t(height) * 4);
    // Scaling works on four bytes a pixel; the result is then packed back to the 16-bit display
    // format for keeping.
    ScaleImage32(work.data(), width, height, width * 4, set.copy32.data(), set.width, set.height, set.width * 4);
    TFacePicture pic(width, height);
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = work.data() + size_t(y) * size_t(width) * 4;
      if (IsDisplay565) Row32To565(in, pic.Row(y), width);
      else Row32To555(in, pic.Row(y), width);
    }
    it = set.scaled.emplace(std::make_pair(width, height), std::move(pic)).first;
  }
  out.width = width;
  out.height = height;
  out.pitch = width * 2;
  out.pixels = it->second.pixels.data();
  out.is565 = IsDisplay565;
  return true;
}

void FreeUnitFaceSet(TUnitFaceSet& set) {
  // most sets freed (a person's new face) were never built
  if (!set.built && !set.picture && set.copy32.empty() && set.scaled.empty() && set.width == 0 && set.height == 0) return;
  set = TUnitFaceSet{};
}

// Whatever the target held is dropped. Equal numbers must return early, since the final free would
// otherwise wipe the set just moved.
void MoveUnitFaceSet(int32_t from, int32_t to) {
  if (from < 1 || from > kMaxUnits || to < 1 || to > kMaxUnits || from == to) return;
  FaceSets[to] = std::move(FaceSets[from]);
  // A move empties the containers but leaves the sizes and the built mark behind, so the source is
  // reset explicitly.
  FreeUnitFaceSet(FaceSets[from]);
}

void FreeAllUnitFaceSets() {
  for (auto& s : FaceSets) FreeUnitFaceSet(s);
}

// Tries each column count and keeps the one with the widest face. Three faces in 300 x 200 with
// gaps 42 and 22 and largest size 80 x 100: one column gives 35 x 44, two give 62 x 78, three give
// 58 x 72, so two columns and two rows win. With no faces, or none that fit, the grid stays all
// zero.
TFaceGrid FitFaceGrid(int count, int areaWidth, int areaHeight, int gapX, int gapY, int largestWidth,
                      int largestHeight) {
  TFaceGrid best;
  if (count <= 0 || largestWidth <= 0 || largestHeight <= 0) return best;
  for (int c = 1; c <= count; ++c) {
    // Rounded up: five faces in two columns need three rows.
    const int r = (count + c - 1) / c;
    int w = areaWidth / c - gapX;
    if (w <= 0) continue;
    w = std::min(w, largestWidth);
    const int hmax = std::min(areaHeight / r - gapY, largestHeight);
    int h = int(std::nearbyint(double(w) * largestHeight / largestWidth));
    // Too tall for its row, so the height decides and the width follows from the proportions. A
    // row smaller than its gap makes the width zero or negative, which the test below rejects.
    if (h >= hmax) {
      w = int(std::trunc(double(largestWidth) / largestHeight * hmax));
      h = int(std::nearbyint(double(w) * largestHeight / largestWidth));
    }
    // On equal widths the later try wins, so two faces with ample room stand side by side rather
    // than stacked.
    if (w >= best.width && w > 0 && h > 0) best = TFaceGrid{c, r, w, h};
  }
  return best;
}

// ---- person faces -------------------------------------------------------------------------------

int32_t& PortraitSeedCounter() {
  static int32_t counter = 0;
  return counter;
}

namespace {

int32_t SideColour(int side) {
  return (side >= 0 && side <= 8) ? defsides.sides[side].color : 0x808080;
}

// Streams 13 and 21 serve only the faces: a face is drawn from a state its seed fixes, so every
// peer, and the same person after a load, gets the same face.
void SeedFaceStreams(int32_t seed) {
  SetRandomStreamSeed(13, seed);
  // The unsigned multiplication wraps instead of overflowing. The result always differs from the
  // seed, so the two streams never start from the same one; seed 0 gives 1.
  SetRandomStreamSeed(21, int32_t(uint32_t(seed) * 2654435761u + 1u));
}

// The parts are placed now (which names the face's look, read for the person's colours at once);
// the picture waits for its first showing.
void RenderPortrait(TXichtPortret* p) {
  p->LoadAllComponents();
  p->ComputeOffsets();
  p->pictureDue = true;
}

}  // namespace

// Mode 0 generates the face from the record's seed, mode 1 takes it from the gallery, and any
// other mode adopts the object passed in. The new face is finished before the old one is freed,
// and a failure leaves the person with none.
void BuildUnitPortrait(pjednotka u, TXichtPortret* object) {
  if (!u || u->kind != kKindPerson) return;
  TPersonTail& h = u->person;
  std::unique_ptr<TXichtPortret> made;
  try {
    const bool important = h.importance >= 100;
    if (h.portraitMode == 0) {
      SeedFaceStreams(h.randomSeed);
      made = CreateUnitPortrait(h.sex, u->nation, h.class_, SideColour(u->side), important, InterfaceLook);
      ++PortraitSeedCounter();
      // From here on a rebuild adopts the object it is given instead of generating; called with
      // nullptr, it removes the face.
      h.portraitMode = 2;
    } else if (h.portraitMode == 1) {
      SeedFaceStreams(h.randomSeed);
      made = LoadGalleryPortrait(h.gallery, h.face, u->nation, h.class_, SideColour(u->side), important,
                                 InterfaceLook);
    } else {
      made.reset(object);
      // Ownership has passed to the new face, so the delete below must not see the object.
      object = nullptr;
    }
    if (made) RenderPortrait(made.get());
  } catch (const std::exception& e) {
    // A damaged face file leaves the person without a face; the game goes on.
    LogWrite(LogEngine, std::string("Face of ") + h.name + ": " + e.what());
    if (made) made->ReleaseAll();
    made.reset();
  }
  delete object;
  // Also empties the unit's face set, so the next showing is built from the new portrait.
  FreeUnitPortrait(u);
  h.portrait = made.release();
}

TXichtPortret* DrawnUnitPortrait(const tclovek* u) {
  TXichtPortret* p = u && u->kind == kKindPerson ? u->person.portrait : nullptr;
  if (!p) return nullptr;
  if (p->pictureDue) {
    // Cleared before drawing, so a face that fails is logged once and not drawn again on every
    // request.
    p->pictureDue = false;
    try {
      p->GenerujPortret();
    } catch (const std::exception& e) {
      LogWrite(LogEngine, std::string("Face of ") + u->person.name + ": " + e.what());
      p->portrait.reset();
    }
  }
  return p->portrait ? p : nullptr;
}

void FreeUnitPortrait(pjednotka u) {
  if (!u || u->kind != kKindPerson) return;
  if (TXichtPortret* p = u->person.portrait) {
    p->ReleaseAll();
    delete p;
    u->person.portrait = nullptr;
  }
  // The set is emptied only when the table holds this very record; another record carrying the
  // same number must not cost the listed unit its picture.
  if (u->id >= 1 && u->id <= kMaxUnits && UnitTable[u->id] == u) FreeUnitFaceSet(FaceSets[u->id]);
}

namespace {

// Saves the face as text into a memory buffer and reads it back word by word up to the end word;
// PortraitFromWords does the reverse.
std::vector<std::string> PortraitWords(const TXichtPortret* p) {
  tsoubor w;
  CreateDataBuffer(w);
  p->SaveToText(w);
  tsoubor r;
  OpenDataBuffer(r, w.Out, "portrait");
  std::vector<std::string> words;
  for (std::string word = ReadDataWord(r); !IsEndWord(word); word = ReadDataWord(r)) words.push_back(word);
  return words;
}

// The caller owns the result. Words that cannot be read, or that leave the face without a type,
// give nullptr.
TXichtPortret* PortraitFromWords(const std::vector<std::string>& words) {
  tsoubor w;
  CreateDataBuffer(w);
  for (const auto& word : words) WriteDataWord(w, word);
  tsoubor r;
  OpenDataBuffer(r, w.Out, "portrait");
  auto p = std::make_unique<TXichtPortret>(nullptr);
  try {
    p->LoadFromText(r, true);
  } catch (const std::exception& e) {
    LogWrite(LogEngine, std::string("Stored face: ") + e.what());
    return nullptr;
  }
  return p->type ? p.release() : nullptr;
}

}  // namespace

void InstallFaceJoins() {
  CreationHooks.buildPortrait = BuildUnitPortrait;
  CreationHooks.portraitSeedCounter = [] { return &PortraitSeedCounter(); };
  CreationHooks.portraitColours = [](const tclovek* p, int32_t colours[2], std::string& code) {
    const TXichtPortret* f = p->person.portrait;
    // A person without a face leaves the caller's colours and code unchanged.
    if (!f) return;
    colours[0] = f->slot[10][1].colour;
    colours[1] = f->slot[3][1].colour;
    code = f->appearance;
  };
  WorldRuleHooks.randomName = [](int32_t group, int32_t sex, int32_t entry) -> const char16_t* {
    // The returned pointer refers to this one string, so it holds only until the next name is
    // picked.
    static std::u16string name;
    int origin = entry;
    const std::string text = PickBioText(group, sex, origin);
    // Each byte is the code of its letter, in one pass over room the name keeps.
    name.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) name[i] = char16_t(static_cast<unsigned char>(text[i]));
    return name.c_str();
  };
  CampaignPortraitHooks().portraitWords = PortraitWords;
  CampaignPortraitHooks().portraitFromWords = PortraitFromWords;
  // A building's picture is named after its button menu.
  UnitFaceHooks().buildingMenuName = [](pjednotka building) { return BuildingMenuName(building); };
  // The pictures of vehicles and buildings come from the folder of the look the screen wears.
  UnitFaceHooks().nationFolder = [] { return NationFolderOfLook(InterfaceLook) + "\\"; };
}

}  // namespace zk
