// The grass of the corner nodes as the editor paints it: the soft elliptic brush (grow, cut, hue,
// grass type) with its mix of grass types, the brush's preview picture, and the grass filters
// that grow grass on the selected hexes from their ground, slope and shape (generator) or clamp
// the grass there (filter), kept as ".egf" text files under "editor\GrassFilters\".
//
// The grass fields of a node: the amount 0..127 (NodeCoverHeight), the grass type 1..15 (the high
// nibble of `cover`), the picture variant (`grassColour`) and the hue -3..3 (`heightOffset`).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::editor {

// What the Grass page gives the grass tool.
struct TGrassBrushSettings {
  int strength = 16;   // value at the centre
  int radius = 20;     // map pixels, 1..1000
  int hardness = 20;   // 1..100000; the fall-off exponent is 10 / hardness
  int grassType = 1;   // 1-based
  int change = 0;      // 0 amount, 1 hue, 2 grass type
};
TGrassBrushSettings& GrassBrush();

// The mix of grass types the brush draws from (at most 50 entries); empty: the settings' type.
struct TGrassMixEntry {
  int type = 1;
  int percent = 0;
};
constexpr size_t kMaxGrassMixEntries = 50;
std::vector<TGrassMixEntry>& GrassBrushComposition();
// Appends a type with 0 percent unless it is already there (or the list is full).
void AddToComposition(std::vector<TGrassMixEntry>& mix, int type);
void RemoveFromComposition(std::vector<TGrassMixEntry>& mix, int index);
// Percents above 100 become 100; an excess over 100 in all is taken from the entries other than
// the chosen one first, in list order, then from the chosen one.
void BalanceComposition(std::vector<TGrassMixEntry>& mix, int chosen);
// A type drawn from the mix (random stream 2): the first entry whose running sum exceeds the draw,
// else type 1.
int DrawCompositionType(const std::vector<TGrassMixEntry>& mix);

// The brush's value at (dx, dy) map pixels from its centre, the vertical distance stretched by
// 1 / 0.866; false outside the ellipse (a point at the radius is outside).
bool GrassBrushValue(const TGrassBrushSettings& s, double dx, double dy, double& value);

// One application of the brush centred at (x, y) map pixels with the shift state of the map view:
// Shift grows (raises the hue, sets the type), Alt cuts (lowers the hue); without them nothing
// changes. While some hex is selected only the nodes of selected hexes change. True when a node
// changed.
bool GrassBrushStroke(int32_t x, int32_t y, uint32_t shift, const TGrassBrushSettings& s,
                      const std::vector<TGrassMixEntry>& mix);
// The node's amount grown (a node without grass takes a random variant, stream 1, and the type)
// and cut, each within 0..127.
void AddNodeGrass(int col, int row, int amount, int type);
void ReduceNodeGrass(int col, int row, int amount);

// The 89 x 89 preview of the brush at map scale: 0xRRGGBB per pixel, row by row. Dark red outside
// the brush, green where it reaches 50 or more.
constexpr int kGrassPreviewSize = 89;
std::vector<uint32_t> GrassBrushPreview(const TGrassBrushSettings& s, int width = kGrassPreviewSize,
                                        int height = kGrassPreviewSize);

// ---- grass filters ----

constexpr int kFilterGrounds = 20;
constexpr int kFilterSlopes = 7;
constexpr int kFilterLimitRows = 102;  // 0 default, 1 buildings, 1 + s environment set s
struct TGrassRange {
  int32_t min = 0, max = 0, flowers = 0;
};
struct TGrassFilter {
  std::string name;
  bool generator = false;
  std::array<std::array<TGrassRange, kFilterSlopes>, kFilterGrounds + 1> table{};  // [ground 1..20][slope]
  int32_t convex = 0, concave = 0;
  std::array<bool, kFilterLimitRows> useDefaults{};                         // rows 1..101
  std::array<std::array<uint8_t, 6>, kFilterLimitRows> limits{};            // ring 0..5, each 0..10
};
// The number of grounds and environment sets the rule tables hold (at most 20 and 100).
int FilterGroundCount();
int FilterEnvironmentCount();
void SetGrassFilterDefaults(TGrassFilter& f);
// The filter window's filter, set to the defaults at its first showing.
TGrassFilter& EditorGrassFilter();

// Grows (generator) or clamps (filter) the grass of the selected hexes, keeping it away from
// buildings and environment elements by the limit rows. Nothing without a selection.
void ApplyGrassFilter(const TGrassFilter& f);
// Called before a filter is applied (the editor's grass undo entry).
extern std::function<void(const std::string& caption)> PushGrassUndoHook;

// The text of a filter file, and the file "editor\GrassFilters\NAME.egf" under the game folder
// (the name made safe for a file name). Raises EInOutError when it cannot be written.
std::string GrassFilterText(const TGrassFilter& f);
std::string GrassFilterFileName(const std::string& filterName);
std::string WriteGrassFilter(const TGrassFilter& f);
void WriteGrassFilter(const TGrassFilter& f, const std::string& path);
// Reads a filter file into f. A file that ends early, holds an unknown word, a row that is not
// there or a limit outside 0..255 stops the read with an error (EReadException naming the file and
// line); what was read before stays. A number that is no integer raises the reader's EConvertError.
void ReadGrassFilter(TGrassFilter& f, const std::string& path);
void ReadGrassFilterText(TGrassFilter& f, const std::string& text, const std::string& name);

}  // namespace zk::editor
