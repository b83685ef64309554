/*
 * Draws vehicles into small pictures and writes them as bitmap files. RenderVehicleCombination
 * creates a temporary vehicle off the map, has RenderVehiclePreview draw it, and removes it again.
 * ExportVehicleImages runs this over the part tables, encodes each picture and saves it under a
 * name built from its part numbers. The drawing uses the global ViewOrigin and the creation uses
 * the global unit table and error text, so these are put back afterwards.
 */
#include "editor/map/EdVehiclePictures.h"

#include "engine/render/UGroundImage.h"

#include "editor/map/EdMissionFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/URegPic.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/VehicleCombination.h"

namespace zk::editor {

// Two digits are a minimum: 7 gives "07", while 120 keeps all three.
std::string TwoDigitText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Nation 1 with chassis 3, engine 1, control 2 and weapon 14 gives "vehimg-u-03-01-02-14.bmp".
// Nations outside 1 to 3 get no letter.
std::string VehicleImageFileName(int nation, int chassis, int engine, int control, int weapon) {
  const char* letter = nation == 1 ? "u-" : nation == 2 ? "a-" : nation == 3 ? "r-" : "";
  return "vehimg-" + std::string(letter) + TwoDigitText(chassis) + "-" + TwoDigitText(engine) + "-" +
         TwoDigitText(control) + "-" + TwoDigitText(weapon) + ".bmp";
}

std::vector<uint32_t> RenderVehiclePreview(const tclovek* u) {
  std::vector<uint32_t> out(size_t(kVehiclePreviewWidth) * kVehiclePreviewHeight, kVehiclePreviewBackground);
  if (!IsVehicleUnit(u)) return out;
  TLayer* layer = NewLayerZ(kVehiclePreviewWidth, kVehiclePreviewHeight);
  // Marks pixels the vehicle did not cover. It is compared below in its 16-bit form, before
  // conversion, so rounding in the colour conversion cannot hide a match.
  const uint16_t magenta = RGBToColor16(255, 0, 255);
  for (int y = 0; y < layer->height; ++y) {
    std::fill(layer->Row(y), layer->Row(y) + layer->width, magenta);
    std::fill(layer->ZRow(y), layer->ZRow(y) + layer->width, uint16_t(0));
  }
  // The vehicle stands still facing direction 3, its base point in the middle of the picture.
  TUnitDraw d;
  d.unit = u;
  d.fromDir = d.toDir = 3;
  d.fromSX = d.toSX = kVehiclePreviewWidth / 2;
  d.fromSY = d.toSY = kVehiclePreviewHeight / 2 + 20;
  TRegPic picture("vehicle preview");
  // ViewOrigin is global. It is zeroed so the picture's own coordinates apply, and restored on the
  // normal path and on an exception, or the map view would be left shifted.
  const TPointI keep = ViewOrigin;
  ViewOrigin = {0, 0};
  try {
    ComposeVehicle(u, d, picture, 0);
    picture.Draw(layer);
  } catch (...) {
    ViewOrigin = keep;
    FreeLayer(layer);
    throw;
  }
  ViewOrigin = keep;
  for (int y = 0; y < layer->height; ++y)
    for (int x = 0; x < layer->width; ++x) {
      uint8_t r, g, b;
      Color16ToRGB(layer->Row(y)[x], r, g, b);
      out[size_t(y) * kVehiclePreviewWidth + size_t(x)] = layer->Row(y)[x] == magenta ? kVehiclePreviewBackground
                                                                                        : uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
  FreeLayer(layer);
  return out;
}

// An empty result means the parts are out of range, do not fit or were refused. The keep object
// restores the error text on every way out, including exceptions.
std::vector<uint32_t> RenderVehicleCombination(int chassis, int engine, int control, int weapon) {
  if (chassis < 1 || chassis > 100 || engine < 1 || engine > 5 || control < 1 || control > 5 || weapon < 1 || weapon > 200)
    return {};
  if (!CheckVehicleCombination(chassis, engine, control, weapon).fits) return {};
  // The picture leaves the last creation error as it was.
  struct TKeepError {
    std::string text = CreationErrorText;
    ~TKeepError() { CreationErrorText = text; }
  } keep;
  TVehicleCreate rec;
  rec.place = false;
  rec.nation = defvehicles.chassis[chassis].nation;
  rec.chassis = chassis;
  rec.engine = engine;
  rec.control = control;
  rec.weapon = weapon;
  rec.lives = 1000;
  if (!CanCreateVehicle(rec)) return {};
  // The vehicle of the picture leaves no gap at the end of the unit table.
  const int32_t count = UnitCount;
  pjednotka v = CreateVehicle(rec);
  if (!v) return {};
  // The id is read before the unit is destroyed. With 10 slots in use and the vehicle in slot 11,
  // the count goes back to 10. A vehicle that filled an earlier gap leaves the count alone.
  auto remove = [v, count] {
    const int32_t id = v->id;
    destroy_unit(v, false, true);
    if (id > count && id == UnitCount && !UnitTable[id]) {
      UnitCount = count;
      NoteUnitSlot(id);
    }
  };
  std::vector<uint32_t> px;
  try {
    px = RenderVehiclePreview(v);
  } catch (...) {
    remove();
    throw;
  }
  remove();
  return px;
}

std::vector<uint8_t> EncodeBmp24(const std::vector<uint32_t>& px, int width, int height) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> b = NewBmpFile(width, height, 24, 54, stride * uint32_t(height));
  auto put32 = [&b](size_t at, uint32_t v) { PutLe32(b, at, v); };
  // Offset 34 is the image size field of the bitmap header.
  put32(34, stride * uint32_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = px[size_t(y) * size_t(width) + size_t(x)];
      // Bitmap rows run from bottom to top, so the last picture row lands right after the 54
      // header bytes. The bytes of a pixel go blue, green, red.
      uint8_t* o = &b[54 + size_t(height - 1 - y) * stride + size_t(x) * 3];
      o[0] = uint8_t(p);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p >> 16);
    }
  return b;
}

// Returns the number of files written. Combinations that give no picture are skipped and not
// counted.
int ExportVehicleImages(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int files = 0;
  for (int c = 1; c <= std::min<int>(highestChassis, 100); ++c)
    for (int w = 2; w <= std::min<int>(highestWeapon, 200); ++w)
      for (int e = 1; e <= std::min<int>(highestEngine, 5); ++e)
        for (int k = 1; k <= std::min<int>(highestControl, 5); ++k) {
          const std::vector<uint32_t> px = RenderVehicleCombination(c, e, k, w);
          if (px.empty()) continue;
          const std::vector<uint8_t> bmp = EncodeBmp24(px, kVehiclePreviewWidth, kVehiclePreviewHeight);
          const std::string path = (std::filesystem::path(folder) /
                                    VehicleImageFileName(defvehicles.chassis[c].nation, c, e, k, w)).string();
          ed::WriteFileReplacing(path, std::string(bmp.begin(), bmp.end()));
          ++files;
        }
  return files;
}

}  // namespace zk::editor
