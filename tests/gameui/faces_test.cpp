// Faces: the face files and their errors, the choices and their draws, ramps, records and
// galleries, names, pictures of units and the reductions, on the sample face archive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/foundation/SCrc32.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/PngFiles.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UUnitTable.h"
#include "tests/common/ProgramPaths.h"

namespace zk {
namespace {

namespace sfs = std::filesystem;

sfs::path GeneratedRoot() { return sfs::path(test::kSampleGamePath).parent_path() / "generated"; }

// Face files from an in-memory set (a fixture of its own) or from the sample face archive's folder.
std::map<std::string, std::string>& Overrides() {
  static std::map<std::string, std::string> files;
  return files;
}
bool OnlyOverrides = false;  // a type of the test's own: the sample archive is not looked at

class FacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
    IsDisplay565 = true;
    Overrides().clear();
    OnlyOverrides = false;
    FreeFaceTypes();
    FreeGalleries();
    ResetRandomStreams();
    GetDataFileHooks().LoadFaceFile = [](const std::string& name, std::string& bytes) {
      if (auto it = Overrides().find(name); it != Overrides().end()) {
        bytes = it->second;
        return true;
      }
      return !OnlyOverrides && LoadPlainFile((GeneratedRoot() / "Data3" / PlainPath(name)).string(), bytes);
    };
    GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
      return LoadPlainFile((GeneratedRoot() / "Data1" / PlainPath(name)).string(), bytes);
    };
    ResetRuleTables();
    const int32_t types[22] = {0, 1, 2, 3, 4, 1, 0, 1, 1, 1, 0, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    for (int c = 1; c <= 21; ++c) defhuman.classes[c].classType = types[c];
  }
  void TearDown() override {
    FreeFaceTypes();
    FreeGalleries();
    ResetDataFileHooks();
  }
};

// How many numbers stream `index` gave since its seed was `before`.
int DrawsSince(int index, int32_t before) {
  TRuntimeRandom r;
  r.Seed = uint32_t(before);
  for (int n = 0; n <= 1000; ++n) {
    if (int32_t(r.Seed) == RandomSeeds[index]) return n;
    r.Random(1);
  }
  return -1;
}

std::unique_ptr<TXichtPortret> SampleFace(int sex, int nation, int cls, int32_t seed) {
  SetRandomStreamSeed(13, seed);
  SetRandomStreamSeed(21, seed + 7);
  auto p = CreateUnitPortrait(sex, nation, cls, 0x0000FF, false, 1);
  p->LoadAllComponents();
  p->GenerujPortret();
  return p;
}

// An American person of the unit table whose face is still to be made from its seed.
pjednotka NewPerson(TCreationBlock& block, int sex, int cls, int32_t seed) {
  pjednotka u = NewUnitRecord(block, kKindPerson, 0);
  if (!u) return nullptr;
  u->person.sex = uint8_t(sex);
  u->person.class_ = uint8_t(cls);
  u->nation = 1;
  u->person.randomSeed = seed;
  u->person.portraitMode = 0;
  u->person.portrait = nullptr;
  return u;
}

uint32_t PictureCrc(const TFacePicture& p) {
  return BufferCrc32(p.pixels.data(), p.pixels.size() * 2);
}

TEST_F(FacesTest, SampleTypesHaveEveryKindAndColourKind) {
  for (const char* name : {"male", "female", "ape"}) {
    TXichtTyp* t = GetFaceType(name);
    ASSERT_NE(t, nullptr) << name;
    for (int k = 1; k <= kFaceKinds; ++k) {
      EXPECT_GE(t->Kind(k).Count(), 1) << name << " kind " << k;
      EXPECT_NE(t->Kind(k).comps.front()->name, "NONE! check color depth") << name << " kind " << k;
    }
    for (int c = 1; c <= kColourKinds; ++c) EXPECT_GE(t->colours[c].entries.size(), 1u) << name << " colour " << c;
    EXPECT_NE(FindKompByName(t->Kind(10), "noble1"), -1) << name;
    t->LoadAllPictures();  // every picture the files name is there and whole
  }
  EXPECT_EQ(GetFaceType("robot"), nullptr);
  EXPECT_EQ(FaceTypeErrorText(), "XichtPortret: Unavailable facetype robot");
  // The animal faces of the animal classes exist for every look.
  TXichtTyp* ape = GetFaceType("ape");
  for (const char* n : {"vakm-us", "tygr-ru", "phor-ar", "ryba-", "kun-us"}) EXPECT_NE(FindKompByName(ape->Kind(14), n), -1) << n;
}

// A small face type of its own: only the files a case changes differ from this one.
void MinimalType(const std::string& cmp, const std::string& dro = "DRAWORDER C OCI 1 Nonsense NOSY 2 Mx VLASY 1 END_OF_DRAWORDER",
                 const std::string& col = "COLORS END_OF_COLORS") {
  OnlyOverrides = true;
  Overrides()["male\\dro"] = dro;
  Overrides()["male\\dep"] = "DEPENDENCIES OBLICEJE OCI END_OF_DEPENDENCIES";
  Overrides()["male\\cmp"] = cmp;
  Overrides()["male\\col"] = col;
  Overrides()["male\\ani"] = "";  // present but empty: read as not animations
}

TEST_F(FacesTest, DefinitionGrammar) {
  MinimalType("COMPONENTS TYP OCI COMP a CETNOST 5 PICFILE 7 x.pic VL 9 1 REF 3 1 1 END_OF_COMP END_OF_TYP END_OF_COMPONENTS");
  Overrides().erase("male\\ani");
  TXichtTyp* t = GetFaceType("male");
  ASSERT_NE(t, nullptr);
  // Words starting with C, N, O or M start entries; an unknown kind is kind 1.
  ASSERT_EQ(t->drawOrder.size(), 3u);
  EXPECT_EQ(t->drawOrder[1].letter, 'N');
  EXPECT_EQ(t->drawOrder[1].kind, 6);
  EXPECT_EQ(t->drawOrder[2].letter, 'M');
  // Out-of-range PICFILE, VL and REF numbers are read and ignored; a kind without COMP gets NONE.
  TXichtKomp& eye = *t->Kind(5).comps[0];
  EXPECT_EQ(eye.frequency, 5);
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(eye.sub[n]);
  EXPECT_EQ(t->Kind(6).comps[0]->name, "NONE! check color depth");
  EXPECT_EQ(t->Kind(6).comps[0]->frequency, 100);
  EXPECT_EQ(t->Kind(6).path, "nos");
  EXPECT_EQ(t->Kind(5).masterKind, 3);
  // No animation file: every phase is the component itself.
  EXPECT_EQ(eye.Phase(3), &eye);
}

TEST_F(FacesTest, DefinitionErrors) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
    int line = 1;
  } cases[] = {
      {"col", "COLORS\r\n  COLOR_TYPE 1x2 skin", "'1x2' is not a valid integer value", 2},
      {"dro", "DRAWORDER\r\nC OCI 1\r\nC OCI x\r\n", "'x' is not a valid integer value", 3},
      {"dro", "ORDER", "TXichtTyp.NactiPoradiKresleni: not draworder male\\dro"},
      {"dro", "DRAWORDER C OCI 1 Xylo", "Xicht ERROR: END_OF_DRAWORDER expected instead of Xylo"},
      {"dep", "DEPENDENCIES OCI HANDS END_OF_DEPENDENCIES", "Xicht ERROR: Unknown DEPENDENCY OCI:HANDS"},
      {"cmp", "", "TXichtTyp.NactiKomp: no components in male\\cmp, giving up"},
      {"cmp", "COMPONENTS TYP HANDS", "Xicht ERROR: Unknown TYP HANDS"},
      {"cmp", "COMPONENTS TYP OCI BARVY 1 2 12 0", "Xicht ERROR: TYP: Unknown COLOR type 12"},
      {"cmp", "COMPONENTS TYP OCI BODY 1 HANDS", "Xicht ERROR: Unknown component HANDS"},
      {"cmp", "COMPONENTS TYP OCI BODY 1 NOSY COMP e BODY 2", "Xicht ERROR: Wrong number of snapping points in e"},
      {"cmp", "COMPONENTS TYP OCI COMP e WINK", "Xicht ERROR: END_OF_COMP expected instead of WINK"},
      {"cmp", "COMPONENTS TYP OCI SIZE", "Xicht ERROR: END_OF_TYP expected instead of SIZE"},
      {"cmp", "COMPONENTS HANDS", "Xicht ERROR: END_OF_COMPONENTS expected instead of HANDS"},
      {"col", "PAINTS", "TXichtTyp.NactiBarvy: not colors male\\col"},
      {"col", "COLORS COLOR_TYPE 12 x", "Xicht ERROR: COLORS: Unknown COLOR type12"},
      {"col", "COLORS COLOR_TYPE 1 skin COUNT 1 1 0 PAINT", "COLOR expected instead of PAINT"},
      {"col", "COLORS COLOR_TYPE 1 skin COUNT 1 1 0 COLOR FF KON", "END_OF_COLOR expected instead of KON"},
      {"col", "COLORS COLOR_TYPE 1 skin TOTAL", "Xicht ERROR: END_OF_COLOR_TYPE expected instead ofTOTAL"},
      {"col", "COLORS STOP", "Xicht ERROR: END_OF_COLORS expected instead of STOP"},
      {"ani", "MOVES", "TXichtTyp.NactiAnimace: not animations male\\ani"},
      {"ani", "ANIMACE TYP HANDS", "Xicht ERROR: NactiAnimace: Unknown TYP HANDS"},
      {"ani", "ANIMACE TYP OCI COMP zz", "TXichtKompKontejner: NactiAnimace: no kompbyname zz"},
      {"ani", "ANIMACE TYP OCI COMP a ANIM 5 a", "TXichtKompKontejner: NactiAnimace: too many anims"},
      {"ani", "ANIMACE TYP OCI COMP a JUMP", "Xicht ERROR: END_OF_COMP expected instead of JUMP"},
      {"ani", "ANIMACE TYP OCI LEAP", "Xicht ERROR: END_OF_TYP expected instead of LEAP"},
      {"ani", "ANIMACE STOP", "Xicht ERROR: END_OF_ANIMACE expected instead of STOP"},
  };
  for (const Case& c : cases) {
    FreeFaceTypes();
    MinimalType("COMPONENTS TYP OCI COMP a END_OF_COMP END_OF_TYP END_OF_COMPONENTS");
    Overrides()["male\\ani"] = "ANIMACE END_OF_ANIMACE";
    Overrides()[std::string("male\\") + c.file] = c.text;
    try {
      GetFaceType("male");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EXichtError& e) {
      // The reader's message, then the file and line it stopped at.
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + " in male\\" + c.file + " (at line " + std::to_string(c.line) + ")")
          << c.text;
      EXPECT_TRUE(IsDataError(e));
    }
  }
  // A type whose files failed is not kept: the next request reads the files again.
  Overrides()["male\\ani"] = "ANIMACE END_OF_ANIMACE";
  EXPECT_NE(GetFaceType("male"), nullptr);
}

TEST_F(FacesTest, PicturesAreCheckedAgainstTheirFiles) {
  MinimalType("COMPONENTS TYP OCI PATH oci COMP a PICFILE 1 a.pic END_OF_COMP END_OF_TYP END_OF_COMPONENTS");
  Overrides()["male\\ani"] = "ANIMACE END_OF_ANIMACE";
  TXichtTyp* t = GetFaceType("male");
  TXichtKomp& a = *t->Kind(5).comps[0];
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {std::string("\x08\x04\x00\x04\x00", 5) + std::string(15, '\1'), "Face picture damaged: male\\oci\\a.pic"},
      {std::string("\x08\x01\x02", 3), "Face picture damaged: male\\oci\\a.pic"},
      {std::string("\x08\x00\x02\x00\x02", 5), "Picture 4x bigger than size of the window: male\\oci\\a.pic"},
  };
  for (const auto& c : cases) {
    Overrides()["male\\oci\\a.pic"] = c.bytes;
    try {
      a.LoadPictures();
      ADD_FAILURE() << c.message;
    } catch (const EXichtError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(a.loadCount, 0);
  }
  // Reference counting: two holders, freed by the last.
  Overrides()["male\\oci\\a.pic"] = std::string("\x08\x02\x00\x01\x00\x05\x06", 7);
  a.LoadPictures();
  a.LoadPictures();
  a.ReleasePictures();
  EXPECT_TRUE(a.sub[1]->Loaded());
  a.ReleasePictures();
  EXPECT_FALSE(a.sub[1]->Loaded());
}

TEST_F(FacesTest, AFaceTakesItsDrawsInOrder) {
  // 14 numbers of stream 13 for the components, one of stream 21 for the clothing, 11 of stream 13
  // for the colours.
  SetRandomStreamSeed(13, 1234);
  SetRandomStreamSeed(21, 99);
  auto p = CreateUnitPortrait(1, 1, 1, 0xFF, false, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(DrawsSince(13, 1234), 25);
  EXPECT_EQ(DrawsSince(21, 99), 1);
  EXPECT_NE(p->comp[12]->name.find("sol"), std::string::npos);
  EXPECT_EQ(p->comp[1]->name, "us-pozadi");
  EXPECT_EQ(p->slot[12][4].colour, 0xFF);  // the side's colour on the clothing
  // A class without a clothing filter chooses by frequency from stream 13 instead.
  SetRandomStreamSeed(13, 1234);
  SetRandomStreamSeed(21, 99);
  CreateUnitPortrait(1, 1, 13, 0xFF, false, 1);
  EXPECT_EQ(DrawsSince(21, 99), 0);
  EXPECT_EQ(DrawsSince(13, 1234), 26);
  // A noble's hair; an animal class's foreground on the ape type.
  auto noble = CreateUnitPortrait(1, 1, 11, 0x00FF00, true, 1);
  EXPECT_EQ(noble->comp[10]->name, "noble1");
  EXPECT_EQ(noble->slot[10][1].colour, 0);
  EXPECT_EQ(noble->slot[10][4].colour, 0x00FF00);
  EXPECT_EQ(noble->comp[1]->name, "us-pozadibr");
  auto tiger = CreateUnitPortrait(1, 1, 14, 0xFF, false, 2);
  EXPECT_EQ(tiger->type->name, "ape");
  EXPECT_EQ(tiger->comp[14]->name, "tygr-ru");
  EXPECT_EQ(tiger->comp[1]->name, "pokus2-3");
}

TEST_F(FacesTest, ChoicesAndColours) {
  TXichtTyp* t = GetFaceType("male");
  TXichtPortret p(t);
  p.SetMoodChoice(4);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(p.weight[j], 50);
  p.SetMoodChoice(2);
  EXPECT_EQ(p.weight[1], 0);
  EXPECT_EQ(p.weight[2], 100);
  EXPECT_DOUBLE_EQ(PropertyFactor(0.25, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(PropertyFactor(0.3, 0), 1.0);
  EXPECT_DOUBLE_EQ(PropertyFactor(0.25, -1.0), 0.75);
  // Every candidate of weight 0 falls back to the frequency choice, still one number.
  p.weight.fill(100);
  for (auto& k : t->Kind(6).comps) k->vl[1] = 0;
  SetRandomStreamSeed(13, 5);
  p.ChooseByProperties(6);
  EXPECT_EQ(DrawsSince(13, 5), 1);
  EXPECT_NE(p.comp[6], nullptr);
  // Frequencies summing to 0 leave the colour unchanged and take no number.
  TDruhBarvy& eyes = t->colours[2];
  for (auto& e : eyes.entries) e.frequency = 0;
  eyes.chosen = 2;
  SetRandomStreamSeed(13, 5);
  p.ChooseColourByFrequency(2);
  EXPECT_EQ(DrawsSince(13, 5), 0);
  EXPECT_EQ(eyes.chosen, 2);
  // An empty colour kind takes its number and chooses nothing.
  t->colours[8].entries.clear();
  t->colours[8].chosen = 0;
  p.ChooseColourByProperties(8);
  EXPECT_EQ(t->colours[8].chosen, 0);
  // Colour kind 10 only fills the clothing when resolved, and every kind when applied.
  t->Kind(11).colourKind[1] = 10;
  t->colours[10].chosen = 1;
  p.slot[11][1].colour = 0x123456;
  p.baseColour.colour = 0x00AA00;
  p.ResolveColours();
  EXPECT_EQ(p.slot[11][1].colour, 0x123456);
  EXPECT_EQ(p.slot[12][4].colour, 0x00AA00);
  p.ApplyChosenColours();
  EXPECT_EQ(p.slot[11][1].colour, t->colours[10].entries[0].colour);
}

TEST_F(FacesTest, RampShades) {
  struct Case {
    int32_t colour, contrast;
    int shade;
    uint32_t expected;
  } cases[] = {
      {0x808080, 85, 0, 0x000000},  {0x808080, 85, 16, 0x404040}, {0x808080, 85, 32, 0x808080},
      {0x808080, 85, 63, 0xD5D5D5}, {0x808080, 0, 63, 0x818181},  {0x0000FF, 85, 32, 0x0000FF},
      {0xFFFFFF, 85, 63, 0xFFFFFF},  // no room above white: the upper half stays the colour
      {0xFFFFFF, 85, 48, 0xFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourShade(c.colour, c.contrast, c.shade), c.expected) << std::hex << c.colour << " " << std::dec << c.shade;
}

// The faces of a mixed army pick from kinds weighed before for the same weights: every face,
// its draws of both streams included, is the one weighed anew, also with more sets of weights
// than are kept (the oldest give way) and on both face types.
TEST_F(FacesTest, FacesFromKeptWeighingsAreTheFacesWeighedAnew) {
  const auto army = [](bool kept) {
    FaceWeighingsKept = kept;
    std::vector<std::string> faces;
    for (int i = 0; i < 48; ++i) {
      SetRandomStreamSeed(13, 1000 + i);
      SetRandomStreamSeed(21, 77 * i);
      const int cls = i % 9 == 4 ? 14 : 1 + i % 5;
      auto p = CreateUnitPortrait(1 + i % 2, 1 + i % 4, cls, 0x0000FF + i, i % 7 == 0, 1 + i % 2);
      if (!p) return std::vector<std::string>{};
      // Now and then weights of the face's own, more sets than are kept.
      if (i % 3 == 2) {
        for (int j = 1; j <= 5; ++j) p->weight[size_t(j)] = (i * 37 + j * 11) % 101;
        p->PickComponentsByProperties();
        p->ChooseColours();
      }
      tsoubor w;
      CreateDataBuffer(w);
      p->SaveToText(w);
      faces.push_back(w.Out + " " + std::to_string(RandomSeeds[13]) + " " + std::to_string(RandomSeeds[21]));
    }
    FaceWeighingsKept = true;
    return faces;
  };
  const std::vector<std::string> anew = army(false);
  ASSERT_EQ(anew.size(), 48u);
  EXPECT_EQ(army(true), anew);
  EXPECT_EQ(army(true), anew);  // all weighed before now
  EXPECT_GT(std::set<std::string>(anew.begin(), anew.end()).size(), 40u);
}

TEST_F(FacesTest, RecordsRoundTripAndGalleries) {
  auto face = SampleFace(1, 3, 5, 77);
  face->name = "Tester";
  face->voice = 4;
  tsoubor w;
  CreateDataBuffer(w);
  face->SaveToText(w);
  const std::string text = w.Out;
  EXPECT_NE(text.find("  PAK male"), std::string::npos);
  tsoubor r;
  OpenDataBuffer(r, text, "record");
  TXichtPortret back(nullptr);
  back.LoadFromText(r, true);
  tsoubor w2;
  CreateDataBuffer(w2);
  back.SaveToText(w2);
  EXPECT_EQ(w2.Out, text);
  EXPECT_EQ(back.voice, 4);
  // A record naming an unknown component gets one by frequency; a kind never named, the first.
  tsoubor r2;
  OpenDataBuffer(r2, "PORTRET PAK male PORT_COMPONENTS TYP VLASY COMP wig BARVY 102030 5 0 0 0 0 0 0 END_OF_TYP "
                     "END_OF_PORT_COMPONENTS END_OF_PORTRET", "record");
  TXichtPortret odd(nullptr);
  odd.LoadFromText(r2, true);
  EXPECT_NE(odd.comp[10], nullptr);
  EXPECT_EQ(odd.slot[10][1].colour, 0x102030);
  EXPECT_EQ(odd.comp[5], odd.type->Kind(5).comps.front().get());
  EXPECT_EQ(odd.voice, 0);
  // The sample gallery; a clone is owned by the caller; out of range gives nothing.
  TXichtGallery* g = GetGallery("sample");
  ASSERT_TRUE(g->loaded) << g->errorText;
  EXPECT_EQ(g->Count(), 3);
  EXPECT_EQ(GetGallery("sample"), g);
  EXPECT_EQ(g->GetPortrait(2)->name, "Doctor");
  EXPECT_EQ(g->GetPortrait(4), nullptr);
  EXPECT_EQ(LoadGalleryPortrait("sample", 9, 1, 1, 0, false, 1), nullptr);
  auto captain = LoadGalleryPortrait("sample", 1, 1, 1, 0xFF0000, false, 1);
  ASSERT_TRUE(captain);
  EXPECT_EQ(captain->comp[10]->name, "short2");
  // An unknown face type in a gallery stops its reading with the type's error.
  Overrides().clear();
  GetDataFileHooks().LoadGameFile = [](const std::string&, std::string& bytes) {
    bytes = "GALLERY PORTRET PAK robot PORT_COMPONENTS END_OF_PORT_COMPONENTS END_OF_PORTRET END_OF_GALLERY END";
    return true;
  };
  TXichtGallery* bad = GetGallery("robots");
  EXPECT_FALSE(bad->loaded);
  EXPECT_EQ(bad->errorText, "XichtPortret: Unavailable facetype robot");
}

TEST_F(FacesTest, GoldenFaceAndSheet) {
  auto face = SampleFace(1, 1, 1, 4242);
  ASSERT_TRUE(face->portrait);
  EXPECT_EQ(face->portrait->width, 80);
  EXPECT_EQ(face->portrait->height, 100);
  const uint32_t golden = PictureCrc(*face->portrait);
  EXPECT_EQ(PictureCrc(*SampleFace(1, 1, 1, 4242)->portrait), golden);  // the seed fixes the face
  EXPECT_EQ(golden, 0xfe5351c2u) << std::hex << golden;
  // The talking frames lie within the portrait; the lower box starts at row 50 or below.
  face->LoadAllSubComponents();
  face->GenerateParts();
  ASSERT_TRUE(face->lower[4].picture);
  EXPECT_GE(face->lower[4].y, 50);
  EXPECT_LE(face->lower[4].y + face->lower[4].picture->height, 100);
  ASSERT_TRUE(face->upper[2][4].picture);
  // A sheet of 6 x 4 faces of both sexes, three nations and several classes.
  TFacePicture sheet(6 * 80, 4 * 100);
  for (int i = 0; i < 24; ++i) {
    auto f = SampleFace(i % 2 + 1, i % 3 + 1, i % 12 + 1, 1000 + i);
    TPixelView view = ViewOf(sheet);
    view.pixels = sheet.Row((i / 6) * 100) + (i % 6) * 80;
    f->DrawPortrait(view);
  }
  const sfs::path out = sfs::path(test::kSampleGamePath).parent_path() / "faces_sheet.png";
  TRgbaImage png;
  png.width = sheet.width;
  png.height = sheet.height;
  png.rgba.resize(size_t(sheet.width) * size_t(sheet.height) * 4);
  for (size_t i = 0; i < sheet.pixels.size(); ++i) {
    uint8_t r, g, b;
    Color565ToRGB(sheet.pixels[i], r, g, b);
    png.rgba[4 * i] = r;
    png.rgba[4 * i + 1] = g;
    png.rgba[4 * i + 2] = b;
    png.rgba[4 * i + 3] = 255;
  }
  std::string why;
  EXPECT_TRUE(WritePngFile(out.string(), png, why)) << why;
  EXPECT_EQ(PictureCrc(sheet), 0x2a47a1u) << std::hex << PictureCrc(sheet);
}

TEST_F(FacesTest, ShortNames) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Aaa Bbb Ccc", u"A. B. Ccc"}, {u"  Single  ", u"Single"},  {u"Aaa \"Nick\" Ccc", u"Aaa Ccc"},
      {u"A. Ccc", u"Ccc"},            {u"John Baker", u"J. Baker"}, {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ShortPersonName(in), out);
  EXPECT_EQ(ShortPersonName(u"\u30A2\u30FB\u30D9", true), u"\u30D9");
}

TEST_F(FacesTest, RandomNamesEndEvenWithoutNames) {
  // Origins 1 and 2 share table 1; only origin 2 has male first names, nobody has surnames.
  nationalities[1].cumulative[1] = 50;
  for (int a = 2; a <= 28; ++a) nationalities[a].cumulative[1] = 100;
  bandProbability[1] = 10;
  bandProbability[2] = 20;
  bandProbability[3] = 30;
  bandProbability[4] = 40;
  bioNames[1] = "Ivan";
  nameIndex[1] = 1;
  for (int d = 1; d <= 28; ++d)
    for (int c = 1; c <= 3; ++c)
      for (int b = 1; b <= 5; ++b) nameBucketEnds[d][c][b] = (d > 2 || (d == 2 && (c > 2 || (c == 2 && b >= 3)))) ? 1 : 0;
  SetRandomStreamSeed(15, 3);
  int origin = 0;
  for (int i = 0; i < 50; ++i) {
    const std::string name = PickBioText(1, 1, origin);
    EXPECT_TRUE(name.empty() || name == "Ivan") << name;
  }
  origin = 28;
  EXPECT_EQ(PickBioText(1, 1, origin), "");
  EXPECT_EQ(origin, 28);
}

TEST_F(FacesTest, UnitPicturesAndGrids) {
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(12), "12");
  EXPECT_EQ(TwoDigitText(123), "123");
  EXPECT_EQ(VehicleFaceFile("Amer\\", 1, 3, 2, 1, 12), "interface\\Amer\\Faces\\vehimg-u-03-02-01-12.TGA");
  EXPECT_EQ(VehicleFaceFile("Amer\\", 4, 3, 2, 1, 12), "");
  const TFaceGrid none = FitFaceGrid(0, 300, 200, 2, 2, 80, 100);
  EXPECT_EQ(none.columns + none.rows + none.width + none.height, 0);
  const TFaceGrid g = FitFaceGrid(12, 300, 200, 2, 2, 80, 100);
  EXPECT_EQ(g.columns * g.rows >= 12, true);
  EXPECT_LE(g.columns * (g.width + 2), 300);
  EXPECT_LE(g.rows * (g.height + 2), 200);
  // A person's face set, scaled by width and height (the same width at another height is another picture).
  ResetUnitTable();
  TCreationBlock block;
  pjednotka u = NewPerson(block, 2, 4, 31);
  ASSERT_TRUE(u);
  const int32_t counter = PortraitSeedCounter();
  BuildUnitPortrait(u, nullptr);
  ASSERT_NE(u->person.portrait, nullptr);
  EXPECT_EQ(u->person.portraitMode, 2);
  EXPECT_EQ(PortraitSeedCounter(), counter + 1);
  // The picture waits for its first showing, which draws it once; the look that the person's
  // colours are read from is named before, and drawing leaves it as it was.
  EXPECT_EQ(u->person.portrait->portrait, nullptr);
  EXPECT_TRUE(u->person.portrait->pictureDue);
  const std::string look = u->person.portrait->appearance;
  EXPECT_FALSE(look.empty());
  BuildUnitFaceSet(u->id);
  ASSERT_NE(u->person.portrait->portrait, nullptr);
  EXPECT_FALSE(u->person.portrait->pictureDue);
  EXPECT_EQ(u->person.portrait->appearance, look);
  EXPECT_EQ(DrawnUnitPortrait(u), u->person.portrait);
  TUnitFaceSet& set = UnitFaceSet(u->id);
  TScaledFace a, b, big;
  ASSERT_TRUE(GetScaledUnitFace(set, 40, 50, a));
  ASSERT_TRUE(GetScaledUnitFace(set, 40, 20, b));
  EXPECT_EQ(b.height, 20);
  EXPECT_NE(a.pixels, b.pixels);
  EXPECT_FALSE(GetScaledUnitFace(set, 81, 50, big));
  EXPECT_EQ(big.pixels, nullptr);
  // A class change frees the set: its next use builds it again, each time.
  for (int change = 0; change < 2; ++change) {
    FreeUnitFaceSet(UnitFaceSet(u->id));
    EXPECT_FALSE(UnitFaceSet(u->id).built);
    EXPECT_TRUE(GetScaledUnitFace(BuiltUnitFaceSet(u->id), 40, 50, a)) << change;
  }
  FreeUnitPortrait(u);
  EXPECT_EQ(u->person.portrait, nullptr);
  EXPECT_FALSE(GetScaledUnitFace(UnitFaceSet(u->id), 40, 50, a));
  ResetUnitTable();
}

// The face overlay while a person talks: the portrait with the eyebrow row of the mood, the eye
// column and the mouth frame pasted over it; the talking frames are made once; radio noise comes
// from the overlay's own generator; no speaker, a vehicle or a person without a face hide it.
TEST_F(FacesTest, TheTalkingFaceShowsTheSpeakersRowColumnAndMouth) {
  ResetUnitTable();
  TCreationBlock block;
  pjednotka u = NewPerson(block, 1, 1, 57);
  ASSERT_TRUE(u);
  std::strcpy(u->person.name, "Sergeant");
  BuildUnitPortrait(u, nullptr);
  TXichtPortret* p = DrawnUnitPortrait(u);
  ASSERT_TRUE(p && p->portrait);
  TDXControl* window = TDXControl::Create<TDXControl>(nullptr, 0, 0, 800, 600, u"game window");
  CreateGameOverlayLayers(window);
  TXichtLayer* face = GameOverlays().face;
  ASSERT_TRUE(face && face->layer);
  face->Hide();

  // Each pixel of the overlay: from the frame whose box holds it, else from the portrait.
  const auto expect = [&](int row, int column, int mouth) {
    const TPixelView v = ViewOf(face->layer);
    const TFaceFrame& up = p->upper[size_t(row)][size_t(column)];
    const TFaceFrame& low = p->lower[size_t(mouth)];
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 80; ++x) {
        const auto inside = [&](const TFaceFrame& f) {
          return f.picture && x >= f.x && x < f.x + f.picture->width && y >= f.y && y < f.y + f.picture->height;
        };
        const uint16_t want = inside(low)  ? low.picture->Row(y - low.y)[x - low.x]
                              : inside(up) ? up.picture->Row(y - up.y)[x - up.x]
                                           : p->portrait->Row(y)[x];
        wrong += v.Row(y)[x] != want;
      }
    return wrong;
  };
  struct Case {
    int row, column, mouth;
  } cases[] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 1}, {2, 2, 4}, {0, 1, 2}};
  // Making the frames and the noise leave the numbered streams alone.
  int32_t seeds[RandomStreamCount + 1];
  std::memcpy(seeds, RandomSeeds, sizeof seeds);
  ShowTalkingFace(u, 0, 0, 0, false);
  ASSERT_TRUE(p->partsMade);
  const TFacePicture* firstMouth = p->lower[1].picture.get();
  ASSERT_TRUE(firstMouth && p->upper[2][2].picture);
  std::set<uint32_t> looks;
  for (const Case& c : cases) {
    ShowTalkingFace(u, c.row, c.column, c.mouth, false);
    EXPECT_TRUE(face->Visible);
    EXPECT_EQ(expect(c.row, c.column, c.mouth), 0) << c.row << " " << c.column << " " << c.mouth;
    looks.insert(BufferCrc32(face->layer->pixels, size_t(face->layer->pitch) * 100));
  }
  EXPECT_EQ(looks.size(), std::size(cases)) << "every mood, eye and mouth frame looks different";
  EXPECT_EQ(p->lower[1].picture.get(), firstMouth) << "the frames are made once";

  // Over the radio the picture is noisy.
  ShowTalkingFace(u, 0, 1, 2, true);
  EXPECT_GT(expect(0, 1, 2), 400);
  EXPECT_EQ(std::memcmp(seeds, RandomSeeds, sizeof seeds), 0);
  // The noise on a black picture: grey specks of 80..158 in each channel, rows shifted in place.
  TFacePicture black(80, 100), again(80, 100);
  TRuntimeRandom r1{7}, r2{7};
  AddRadioNoise(ViewOf(black), r1);
  AddRadioNoise(ViewOf(again), r2);
  EXPECT_EQ(black.pixels, again.pixels);
  int specks = 0;
  for (uint16_t px : black.pixels) {
    if (px == 0) continue;
    ++specks;
    uint8_t r, g, b;
    Color565ToRGB(px, r, g, b);
    EXPECT_TRUE(r >= 72 && r <= 158 && g >= 76 && g <= 158 && b >= 72 && b <= 158) << int(r) << " " << int(g) << " " << int(b);
  }
  EXPECT_GT(specks, 500);
  EXPECT_LT(specks, 4000);

  // Nobody, a vehicle, a person without a face: the overlay is hidden.
  ShowTalkingFace(nullptr, 0, 0, 1, false);
  EXPECT_FALSE(face->Visible);
  pjednotka car = NewUnitRecord(block, kKindVehicle, 0);
  ASSERT_TRUE(car);
  ShowTalkingFace(u, 0, 0, 1, false);
  ShowTalkingFace(car, 0, 0, 1, false);
  EXPECT_FALSE(face->Visible);
  FreeUnitPortrait(u);
  ShowTalkingFace(u, 0, 0, 1, false);
  EXPECT_FALSE(face->Visible);
  window->Free();
  GameOverlays() = TGameOverlays{};
  ResetUnitTable();
}

TEST_F(FacesTest, Downscales) {
  TFacePicture src(4, 4), dst(2, 2);
  // Red 8 and 24 (of 31) in one block: the mean is 16; green 2 and 4 in the next.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.Row(y)[x] = x < 2 ? uint16_t(((x + y) % 2 ? 24 : 8) << 11) : uint16_t(((x + y) % 2 ? 4 : 2) << 5);
  ASSERT_TRUE(DownscalePictureBox16(2, ViewOf(src), ViewOf(dst)));
  EXPECT_EQ(dst.Row(0)[0], uint16_t(16 << 11));
  EXPECT_EQ(dst.Row(0)[1], uint16_t(3 << 5));
  // k = 3 divides the sum by 8.
  TFacePicture three(3, 3), one(1, 1);
  for (auto& p : three.pixels) p = 8;
  ASSERT_TRUE(DownscalePicture16(3, ViewOf(three), ViewOf(one)));
  EXPECT_EQ(one.pixels[0], 9);
  // A target too small, and a rectangle outside its source, draw nothing.
  TFacePicture tiny(1, 1);
  EXPECT_FALSE(DownscalePicture16(2, ViewOf(src), ViewOf(tiny)));
  EXPECT_FALSE(DownscaleRect16(2, TFaceRect{2, 2, 8, 8}, ViewOf(src), ViewOf(dst)));
  EXPECT_TRUE(DownscaleRect16(2, TFaceRect{2, 0, 4, 4}, ViewOf(src), ViewOf(dst)));
  EXPECT_EQ(dst.Row(0)[0], uint16_t(3 << 5));
}

}  // namespace
}  // namespace zk
