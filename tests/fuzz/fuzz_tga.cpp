// TGA pictures and font files are outside input: parsing and converting them must stay in bounds.
#include <cstdint>
#include <vector>

#include "engine/graphics/PFonts.h"
#include "engine/graphics/Tga.h"

// Tries the bytes as a TGA picture and then, independently, as a font, with the same bytes also
// supplying the text to measure and wrap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::TTgaImage img;
  if (zk::ParseTga(data, size, img) && size_t(img.width) * img.height <= (1u << 20)) {
    // Two bytes per pixel, matching the row pitch of width * 2 passed below.
    std::vector<uint8_t> target(size_t(img.width) * 2 * img.height + 2);
    std::vector<uint8_t> alpha(size_t(img.width) * img.height);
    zk::ConvertTgaRows(img, target.data(), img.width * 2, alpha.data());
  }
  zk::TDXFont font;
  if (font.LoadFromBytes(zk::TFileBytes(data, data + size))) {
    std::u16string text;
    // Pairs are little-endian, so 0x41, 0x04 gives U+0441; at most 32 characters are taken.
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    zk::FontTextWidth(&font, text);
    try {
      zk::FontWrapLines(&font, text, 40);
    } catch (const std::out_of_range&) {
    }
  }
  return 0;
}
