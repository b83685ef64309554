// The picture of one vehicle that the Units page shows and the export of the pictures of every
// vehicle combination that fits ("img\vehimg-...bmp" beside the program).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk::editor {

constexpr int kVehiclePreviewWidth = 200, kVehiclePreviewHeight = 150;
constexpr uint32_t kVehiclePreviewBackground = 0xFF00FF;  // magenta

// The number in decimal, with a leading "0" below 10.
std::string TwoDigitText(int n);
// "vehimg-" + the nation's letter ("u-", "a-", "r-", none for others) + chassis, engine, control,
// weapon as TwoDigitText joined by "-" + ".bmp".
std::string VehicleImageFileName(int nation, int chassis, int engine, int control, int weapon);

// The vehicle drawn facing one fixed direction on magenta: 0xRRGGBB per pixel, row by row.
std::vector<uint32_t> RenderVehiclePreview(const tclovek* vehicle);
// A vehicle of the four parts (side 0, the chassis's nation, not placed) drawn and removed again;
// empty when the combination does not fit or cannot be made.
std::vector<uint32_t> RenderVehicleCombination(int chassis, int engine, int control, int weapon);

// The pixels as a 24-bit bitmap file.
std::vector<uint8_t> EncodeBmp24(const std::vector<uint32_t>& pixels, int width, int height);
// Every chassis, every weapon from 2, every engine and control, in that nesting, that fits: its
// picture into `folder` (made when missing; files there are replaced). The number of files.
int ExportVehicleImages(const std::string& folder);

}  // namespace zk::editor
