/*
 * Turns the 16-bit pixels of the locked back surface into a picture file in memory and writes it
 * under a number not yet in use. The BMP path pastes the layer into a buffer of its own and builds
 * the file from scratch; the TGA path overwrites the pixels of a loaded template and keeps its
 * header. Both release the surface before they write and end in the same writer, which takes its
 * first number from a scan of the folder.
 */
#include "engine/graphics/Screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Tga.h"
#include "engine/graphics/WinBuf.h"

namespace zk {

namespace stdfs = std::filesystem;

namespace {

// The result ends in a slash, so callers append a name directly; an unset program folder means the
// current one.
std::string ProgramFolder() {
  std::string f = DisplaySettings.programFolder.empty() ? std::string(".") : DiskPath(DisplaySettings.programFolder);
  if (f.back() != '/') f += '/';
  return f;
}

// Pads to three digits without cutting longer numbers: 7 gives "007", 1000 gives "1000".
std::string Numbered(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 16-bit device-independent bitmap: 555 as plain RGB, 565 with its three bit masks.
std::vector<uint8_t> EncodeBmp16(const std::vector<uint16_t>& px, int w, int h, bool is565) {
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 6 bytes and become 8, since (6
  // + 3) & ~3 is 8.
  const uint32_t stride = (uint32_t(w) * 2 + 3) & ~3u;
  // 14 bytes of file header, 40 of info header and, for 565, three 4-byte masks, so the pixels
  // start at byte 54 or 66.
  const uint32_t headers = 14 + 40 + (is565 ? 12 : 0);
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, headers + stride * uint32_t(h));
  Put32(b, 0);
  Put32(b, headers);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, 16);
  // Compression 3 announces the bit masks after the header; 0 means plain RGB, which at 16 bits is
  // read as 555.
  Put32(b, is565 ? 3 : 0);
  Put32(b, stride * uint32_t(h));
  Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0);
  if (is565) Put32(b, 0xF800), Put32(b, 0x07E0), Put32(b, 0x001F);
  // A positive height in the header means that the bottom row comes first, so the rows are walked
  // backwards.
  for (int y = h - 1; y >= 0; --y) {
    size_t start = b.size();
    for (int x = 0; x < w; ++x) Put16(b, px[size_t(y) * w + x]);
    b.resize(start + stride, 0);
  }
  return b;
}

// Writes the picture under the next free number: a file that is there already is never
// replaced. A file that cannot be written whole is removed; `why` says what went wrong.
bool WriteNumberedShot(const std::string& stem, const std::string& ext, const uint8_t* data, size_t size,
                       std::string& fileName, std::string* why) {
  const std::string folder = stem.substr(0, stem.rfind('/') + 1);
  int number = NextScreenshotNumber(folder, ext);
  for (int attempt = 0; attempt < 100; ++attempt, ++number) {
    const std::string name = stem + Numbered(number) + ext;
    // O_EXCL makes the test for an existing file and its creation one step, so a name taken since
    // the folder scan gives EEXIST and the next number is tried.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      if (why) *why = name + ": " + std::strerror(errno);
      return false;
    }
    size_t done = 0;
    int error = 0;
    // A write may take part of the bytes, so the loop goes on from `done`. An interrupted call is
    // repeated, and a write of zero bytes counts as a full disk, as the loop would otherwise not
    // end.
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : ENOSPC;
        break;
      }
      done += size_t(n);
    }
    // Some write errors are reported only at close, so its result counts too, unless an earlier
    // error is already held.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      ::unlink(name.c_str());
      if (why) *why = name + ": " + std::strerror(error);
      return false;
    }
    fileName = name;
    return true;
  }
  if (why) *why = stem + "*" + ext + ": no free number";
  return false;
}

}  // namespace

// Names are compared without regard to case. Other extensions do not count, so BMP and TGA shots
// are numbered apart. A folder that cannot be opened sets `ec` and yields no entries, which gives
// 1.
int NextScreenshotNumber(const std::string& folder, const std::string& ext) {
  int best = 0;
  bool any = false;
  std::error_code ec;
  for (const auto& e : stdfs::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    std::string lower = n;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string lext = ext;
    std::transform(lext.begin(), lext.end(), lext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.rfind("screenshot", 0) != 0 || lower.size() < lext.size() + 10 ||
        lower.compare(lower.size() - lext.size(), lext.size(), lext) != 0)
      continue;
    // The whole number between "ScreenShot" and the extension: past 999 it has more digits.
    const std::string digits = n.substr(10, n.size() - 10 - lext.size());
    // Nine digits still fit an int, so stoi cannot overflow.
    int v = -1;
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      v = std::stoi(digits);
    // The first match sets `best` as it is: if the sole name is "ScreenShotOld.bmp", `best` is -1
    // and the next number is 0, not 1.
    best = any ? std::max(best, v) : v;
    any = true;
  }
  return any ? best + 1 : 1;
}

bool SaveScreenshotBmp(std::string& fileName, std::string* why) {
  if (!BackSurf || !BackSurf->LockAsLayer()) {
    if (why) *why = "the screen cannot be read";
    return false;
  }
  const int w = BackSurf->width, h = BackSurf->height;
  std::vector<uint16_t> pixels(size_t(w) * h, 0);
  std::vector<uint16_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = pixels.data() + size_t(y) * w;
  TWinBuf* win = WinBufFromRows(rows.data(), w, h);
  // An ELayerException ends the paste but not the shot: the buffer and the lock are still released
  // below.
  try {
    PasteLayerToWin(&BackSurf->layerView, win);
  } catch (const ELayerException&) {
  }
  FreeWinBuf(win);
  BackSurf->Unlock();
  const std::string folder = ProgramFolder() + "Screenshots/";
  std::error_code ec;
  // A failure is not tested here, because opening the file in that folder then fails and gives the
  // reason.
  stdfs::create_directories(folder, ec);
  auto data = EncodeBmp16(pixels, w, h, IsDisplay565);
  return WriteNumberedShot(folder + "ScreenShot", ".bmp", data.data(), data.size(), fileName, why);
}

bool SaveScreenshotTga(bool forSavedGame, std::string& fileName, std::string* why) {
  const int sw = DisplaySettings.screenWidth;
  const char* templ = forSavedGame ? "Interface\\SaveTemplate.tga"
                      : sw == 640  ? "Interface\\SaveTemplate640.tga"
                      : sw == 800  ? "Interface\\SaveTemplate800.tga"
                                   : "Interface\\SaveTemplate1024.tga";
  auto file = GrLoadFile(templ);
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (!file) return fail(std::string("the template ") + templ + " is missing");
  if (!BackSurf) return fail("the screen cannot be read");
  TTgaImage t;
  // The template must be a 16-bit picture whose pixel area holds its whole size.
  if (!ParseTga(file->data(), file->size(), t) || t.bitsPerPixel != 16)
    return fail(std::string("the template ") + templ + " is not a 16-bit picture");
  // Locked after the template checks, so the failures above have no lock to release.
  if (!BackSurf->Lock()) return fail("the screen cannot be read");
  const int w = BackSurf->width, h = BackSurf->height, pitchPx = BackSurf->pitch / 2;
  const auto* screen = reinterpret_cast<const uint16_t*>(BackSurf->lockPointer);
  // Row i counts from the top, while the file stores the bottom row first after an 18-byte header:
  // in a 640 x 480 template row 0 starts at 18 + 1280 * 479 = 613138.
  auto templateRow = [&](int i) {
    return reinterpret_cast<uint16_t*>(file->data() + 18 + size_t(2) * t.width * (t.height - 1 - i));
  };
  // With another width the whole screen goes through 32 bits, is scaled to the template's size and
  // stored as 555. With equal widths the rows are taken unscaled from the top, as many as both
  // pictures have, and further template rows stay as they were.
  if (t.width != w) {
    std::vector<uint8_t> big(size_t(w) * h * 4), small(size_t(t.width) * t.height * 4);
    for (int y = 0; y < h; ++y)
      (IsDisplay565 ? Row565To32 : Row555To32)(screen + size_t(y) * pitchPx, big.data() + size_t(y) * w * 4, w);
    ScaleImage32(small.data(), t.width, t.height, t.width * 4, big.data(), w, h, w * 4);
    for (int i = 0; i < t.height; ++i) Row32To555(small.data() + size_t(i) * t.width * 4, templateRow(i), t.width);
  } else {
    for (int i = 0; i < std::min(h, t.height); ++i) {
      if (IsDisplay565)
        Row565To555(screen + size_t(i) * pitchPx, templateRow(i), w * 2);
      else
        std::memcpy(templateRow(i), screen + size_t(i) * pitchPx, size_t(w) * 2);
    }
  }
  BackSurf->Unlock();
  const std::string folder = ProgramFolder();
  return WriteNumberedShot(folder + "ScreenShot", ".tga", file->data(), file->size(), fileName, why);
}

}  // namespace zk
