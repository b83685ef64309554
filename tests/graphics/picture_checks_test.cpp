// The checked picture operations the editor switches on, against the game's lenient ones.
#include <gtest/gtest.h>

#include <map>

#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/U_pic2.h"
#include "engine/graphics/U_pic_c.h"

namespace zk {
namespace {

// Makes the same wrong picture calls with the picture checks off and then on, and compares what is
// reported and what is drawn. SetUp builds a two-picture sprite set in memory, serves it through
// the load hook and makes one layer without a depth plane and one with it. Checked() sends each
// report into a list whose length the tests compare. The hook and the check switch outlive a
// single test, so TearDown resets both.
struct CheckedPictures : ::testing::Test {
  std::map<std::string, TFileBytes> files;
  std::vector<std::string> reports;
  std::unique_ptr<TPicSet> set;
  TPalette16 table = TPalette16(kPaletteEntries, 0x1234);
  TLayer* flat = nullptr;
  TLayer* depth = nullptr;

  void SetUp() override {
    GraphicsHooks.loadFile = [this](const std::string& name) -> std::optional<TFileBytes> {
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    TSpriteSetFile s;
    s.type = 'X';
    for (int i = 0; i < 2; ++i) {
      TSpritePixels px;
      px.Resize(2, 2);
      // The commas keep all three assignments inside the loop, so the whole 2 x 2 picture is
      // present with index 3.
      for (size_t k = 0; k < px.present.size(); ++k) px.present[k] = 1, px.value[k] = 3, px.aux[k] = 8;
      s.pictures.push_back(TSpriteRecord{{0, 0}, 2, 2, EncodeSpriteStream('X', px)});
    }
    // The file has to be in the map before the set is constructed, because the constructor loads
    // it through the hook.
    files["misc\\t.gmx"] = WriteSpriteSetFile(s);
    set = std::make_unique<TPicSet>("misc\\t.gmx");
    ASSERT_TRUE(set->loaded) << set->error;
    flat = NewLayer(8, 8);
    depth = NewLayerZ(8, 8);
  }
  void TearDown() override {
    SetPictureChecks(false);
    GraphicsHooks.loadFile = nullptr;
    FreeLayer(flat);
    FreeLayer(depth);
  }
  void Checked() {
    SetPictureChecks(true, [this](const std::string& text) { reports.push_back(text); });
  }
  bool Drawn(const TLayer* layer) const { return layer->Row(1)[1] == 0x1234; }
};

// Each misuse: what the game does (nothing reported) and the editor's internal error.
TEST_F(CheckedPictures, EveryMisuseIsReportedOnceByTheEditorAndIgnoredByTheGame) {
  TPic* pic = set->GetPic(1);
  // A copy takes the wrong type, so the set's own picture stays valid for the other cases.
  TPic unknown = *pic;
  unknown.type = 'Q';
  struct Case {
    const char* error;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"TPicSet.GetPic in misc\\t.gmx index>count!", [&] { EXPECT_EQ(set->GetPic(3), set->GetPic(0)); }},
      {"TPic.draw_pic: dest_layer=nil!", [&] { pic->draw_pic(nullptr, 1, 1, table.data()); }},
      {"TPic.draw_pic: dest_layer is float!", [&] { pic->draw_pic(flat, 1, 1, table.data()); }},
      {"TPic.draw_pic: unknow typ=Q", [&] { unknown.draw_pic(depth, 1, 1, table.data()); }},
      {"TPic.draw_picz: dest_layer=nil!", [&] { pic->draw_picz(nullptr, 1, 1, table.data(), 5); }},
      {"TPic.draw_picz: dest_layer no zbuffer", [&] { pic->draw_picz(flat, 1, 1, table.data(), 5); }},
      {"TPic.draw_picz:  float mode, unknow typ=X", [&] { pic->draw_picz(depth, 1, 1, table.data(), 5); }},
      {"TPic.draw_picz: no float, unknow typ=Q", [&] { unknown.draw_picz(depth, 1, 1, table.data(), 5); }},
  };
  for (bool checked : {false, true}) {
    reports.clear();
    if (checked) Checked();
    else SetPictureChecks(false);
    for (const Case& c : cases) {
      // The message text decides the layer state: "float!" and "float mode" ask for floating
      // layers, while "no float," matches neither and runs on plain ones.
      flat->floating = std::string(c.error).find("float!") != std::string::npos ||
                       std::string(c.error).find("float mode") != std::string::npos;
      depth->floating = flat->floating;
      // Reports pile up across the cases, so each case is measured from the count before it: two
      // runs must add exactly one.
      const size_t before = reports.size();
      c.run();
      c.run();  // drawn again on the next frame: not reported again
      flat->floating = depth->floating = false;
      if (!checked) {
        EXPECT_TRUE(reports.empty()) << c.error;
        continue;
      }
      ASSERT_EQ(reports.size(), before + 1) << c.error;
      // Finding the text at position 0 makes this a prefix test; the line number that follows is
      // not compared.
      EXPECT_EQ(reports.back().rfind(std::string(c.error) + " (U_pic2, line ", 0), 0u) << reports.back();
    }
  }
}

TEST_F(CheckedPictures, TheGameDrawsOnAFloatingLayerTheEditorStops) {
  flat->floating = true;
  set->DrawPic(flat, 1, 1, 1, table.data());
  EXPECT_TRUE(Drawn(flat));
  // Wipes the colour left by the first draw; otherwise Drawn would still be true after the stopped
  // one.
  ClearLayer(flat, 0);
  Checked();
  set->DrawPic(flat, 1, 1, 1, table.data());
  EXPECT_FALSE(Drawn(flat));
  // a sound call draws as in the game, and an empty picture draws nothing without an error
  flat->floating = false;
  set->DrawPic(flat, 1, 1, 1, table.data());
  EXPECT_TRUE(Drawn(flat));
  TPic empty;
  empty.draw_pic(flat, 1, 1, table.data());
  // The one report comes from the floating draw.
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace zk
