/*
 * Reads PNG files into RGBA pixels and writes them back, reporting failure by a false result and a
 * text in why. Reading uses libpng's simplified interface in two steps, so the size in the header
 * can be checked before the pixels are allocated. Writing leaves the encoding and the file output
 * to the display layer.
 */
#include "engine/graphics/PngFiles.h"

#include "platform/display/Display.h"

#include <png.h>

#include <string>

namespace zk {

bool ReadPngFile(const std::string& path, TRgbaImage& image, std::string& why) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    why = "cannot read \"" + path + "\": " + img.message;
    return false;
  }
  // The declared size is checked before anything is made for it.
  if (img.width > kLargestPngSide || img.height > kLargestPngSide ||
      uint64_t(img.width) * img.height > kLargestPngPixels) {
    why = "cannot read \"" + path + "\": it is " + std::to_string(img.width) + " x " + std::to_string(img.height) +
          " pixels, more than a picture may have (at most " + std::to_string(kLargestPngSide) + " on a side and " +
          std::to_string(kLargestPngPixels) + " pixels)";
    // After a successful begin the image holds libpng's own memory, which must be released when
    // reading stops early.
    png_image_free(&img);
    return false;
  }
  // Set after the begin step, which fills in the file's own format; the finish step converts to
  // this one.
  img.format = PNG_FORMAT_RGBA;
  image.width = int(img.width);
  image.height = int(img.height);
  image.rgba.assign(size_t(4) * img.width * img.height, 0);
  // On failure here image already has its new size but perhaps not its pixels, so use it only
  // after a true result.
  if (!png_image_finish_read(&img, nullptr, image.rgba.data(), 0, nullptr)) {
    why = "cannot read \"" + path + "\": " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}

bool WritePngFile(const std::string& path, const TRgbaImage& image, std::string& why) {
  // A 2 x 2 picture needs 16 bytes; extra bytes are accepted.
  if (image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
    why = "cannot write \"" + path + "\": the picture holds fewer pixels than its size";
    return false;
  }
  const std::vector<uint8_t> data = display::EncodePngRgba(image.rgba.data(), image.width, image.height, true, &why);
  if (data.empty()) {
    why = "cannot write \"" + path + "\": " + why;
    return false;
  }
  if (!display::WritePngBytes(path, data)) {
    why = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace zk
