/*
 * Maps picture names to archive paths, checks TGA headers against the file's size, and converts
 * between bottom-up TGA rows and top-down 16-bit rows. ParseTga fills a view that points into the
 * caller's bytes, so the file must outlive it. ConvertTgaRows reads through that view without
 * bounds checks and may run only after ParseTga returned true. LoadLayerFromImage runs the whole
 * chain from name to layer, and EncodeTga555 goes the opposite way.
 */
#include "engine/graphics/Tga.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/graphics/Colors.h"
#include "engine/graphics/MissingPictures.h"

namespace zk {

bool IsAbsolutePath(const std::string& p) {
  if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\') return true;
  return p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
}

std::string ImagePath(const std::string& name) {
  // A leading bar marks a name that is already an archive path: the bar is dropped and no folder
  // is added, so "|misc\a.tga" gives "misc\a.tga". At most 255 characters are kept.
  if (!name.empty() && name[0] == '|') return name.substr(1, 255);
  if (IsAbsolutePath(name)) return name;
  return "interface\\" + name;
}

bool ParseTga(const uint8_t* data, size_t size, TTgaImage& img, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  if (!data || size < 18) return fail("Damaged TGA image: no header");
  img = TTgaImage{};
  img.data = data;
  img.size = size;
  img.width = data[12] | (data[13] << 8);
  img.height = data[14] | (data[15] << 8);
  img.bitsPerPixel = data[16];
  img.pixelOffset = 18;
  if (img.width == 0 || img.height == 0) return fail("Damaged TGA image: invalid dimensions");
  size_t bytesPerPixel = 0;
  switch (img.bitsPerPixel) {
    case 8:
      if (size < 18 + 768) return fail("Damaged TGA image: palette missing");
      img.palette = data + 18;
      img.pixelOffset = 18 + 768;
      bytesPerPixel = 1;
      break;
    case 16: bytesPerPixel = 2; break;
    case 24: bytesPerPixel = 3; break;
    case 32: bytesPerPixel = 4; break;
    default: return true;  // other depths convert to black rows and read nothing
  }
  size_t need = size_t(img.width) * img.height * bytesPerPixel;
  // The subtraction cannot wrap: size is at least 18 here, and at least 786 when a palette moved
  // the offset.
  if (size - img.pixelOffset < need) return fail("Damaged TGA image: pixel data shorter than its header says");
  return true;
}

void ConvertTgaRows(const TTgaImage& img, uint8_t* target, int pitch, uint8_t* alpha) {
  const int w = img.width;
  const int bpp = img.bitsPerPixel;
  const size_t rowBytes = size_t(w) * size_t(bpp / 8);
  for (int i = 0; i < img.height; ++i) {
    uint8_t* out = target + size_t(i) * pitch;
    std::memset(out, 0, size_t(pitch));
    auto* px = reinterpret_cast<uint16_t*>(out);
    // The file stores the bottom row first: with height 3, target row 0 reads stored row 2.
    const uint8_t* src = img.data + img.pixelOffset + size_t(img.height - 1 - i) * rowBytes;
    switch (bpp) {
      case 8:
        (IsDisplay565 ? Row8To565 : Row8To555)(src, px, img.palette, w);
        break;
      case 16: {
        // Pixels go through an aligned buffer in runs of up to 1024, so a width of 2500 takes runs
        // of 1024, 1024 and 452. Row555To565 takes its length in bytes, hence n * 2.
        uint16_t tmp[1024];
        for (int x = 0; x < w; x += 1024) {
          int n = std::min(1024, w - x);
          std::memcpy(tmp, src + size_t(x) * 2, size_t(n) * 2);
          if (IsDisplay565)
            Row555To565(tmp, px + x, n * 2);
          else
            std::memcpy(px + x, tmp, size_t(n) * 2);
        }
        break;
      }
      case 24:
        (IsDisplay565 ? Row24To565 : Row24To555)(src, px, w);
        break;
      case 32:
        if (alpha)
          (IsDisplay565 ? Row32To565Alpha : Row32To555Alpha)(src, px, w, alpha + size_t(i) * w);
        else
          (IsDisplay565 ? Row32To565 : Row32To555)(src, px, w);
        break;
      default:
        break;
    }
    for (int x = 0; x < w; ++x) ApplySoftwareGamma(px[x]);
  }
}

TLayer* LoadLayerFromImage(const std::string& name) {
  auto file = GrLoadFile(ImagePath(name));
  if (!file) {
    NoteMissingPicture(ImagePath(name), EPictureAsk::Load);
    return nullptr;
  }
  TTgaImage img;
  std::string error;
  if (!ParseTga(file->data(), file->size(), img, &error)) {
    GraphicsLog(13, error + ": " + ImagePath(name));
    return nullptr;
  }
  TLayer* layer = NewImageLayer(img.width, img.height);
  ConvertTgaRows(img, layer->pixels, layer->pitch, nullptr);
  return layer;
}

TFileBytes EncodeTga555(const uint16_t* pixels, int width, int height, int pitchPixels, bool source565) {
  // Type 2 is uncompressed true colour, and header bytes left at zero mean no palette and a
  // bottom-left origin. A 4 x 2 picture takes 18 + 16 = 34 bytes; its top row is written last, at
  // offset 26. pitchPixels counts pixels, not bytes.
  TFileBytes out(18 + size_t(width) * height * 2, 0);
  out[2] = 2;
  out[12] = uint8_t(width), out[13] = uint8_t(width >> 8);
  out[14] = uint8_t(height), out[15] = uint8_t(height >> 8);
  out[16] = 16;
  for (int i = 0; i < height; ++i) {
    auto* dst = reinterpret_cast<uint16_t*>(out.data() + 18 + size_t(width) * 2 * (height - 1 - i));
    const uint16_t* src = pixels + size_t(i) * pitchPixels;
    if (source565)
      Row565To555(src, dst, width * 2);
    else
      std::memcpy(dst, src, size_t(width) * 2);
  }
  return out;
}

}  // namespace zk
