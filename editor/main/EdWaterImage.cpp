/*
 * Reads and writes the binary water image: width, height and row length as little-endian 32-bit
 * numbers, the pixel rows, the wave count, then a header and chain per wave. The parser fills a
 * local image and moves it to the caller after the last check. The encoder writes the same layout
 * with unpadded rows.
 */
#include "editor/main/EdWaterImage.h"

#include <algorithm>

namespace zk::editor {
namespace {

// The length test comes first because the unsigned subtraction would wrap on a file under 4 bytes.
// Failure leaves the position and value alone. Bytes 01 02 00 00 read as 513.
bool ReadI32(const std::string& b, size_t& at, int32_t& v) {
  if (b.size() < 4 || at > b.size() - 4) return false;
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | uint8_t(b[at + size_t(i)]);
  v = int32_t(u);
  at += 4;
  return true;
}

void PutI32(std::string& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

}  // namespace

bool ParseWaterImageFile(const std::string& b, const std::string& fileName, TWaterImage& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = fileName + ": " + why;
    return false;
  };
  TWaterImage w;
  size_t at = 0;
  int32_t storedRow = 0;
  if (!ReadI32(b, at, w.width) || !ReadI32(b, at, w.height) || !ReadI32(b, at, storedRow)) return fail("too short for its header");
  // The upper limit also keeps the row arithmetic below within 32 bits.
  if (w.width <= 0 || w.height <= 0 || w.width > 32768 || w.height > 32768)
    return fail("a water image of " + std::to_string(w.width) + " x " + std::to_string(w.height));
  w.rowBytes = 2 * w.width;
  // Stored rows may carry padding, which the copy drops: at 100 pixels, 200 to 864 bytes are
  // accepted.
  if (storedRow < w.rowBytes || storedRow > 4 * w.rowBytes + 64)
    return fail("rows of " + std::to_string(storedRow) + " bytes for " + std::to_string(w.width) + " pixels");
  // The product needs 64 bits: 32768 rows of 262208 bytes are far beyond a 32-bit number.
  const uint64_t rowsSize = uint64_t(storedRow) * uint64_t(w.height);
  if (rowsSize > b.size() - at) return fail("ends inside its rows");
  w.bytes.resize(size_t(w.rowBytes) * size_t(w.height));
  for (int32_t r = 0; r < w.height; ++r)
    std::copy_n(b.begin() + std::ptrdiff_t(at + size_t(r) * size_t(storedRow)), w.rowBytes,
                w.bytes.begin() + std::ptrdiff_t(size_t(r) * size_t(w.rowBytes)));
  at += size_t(rowsSize);
  int32_t count = 0;
  if (!ReadI32(b, at, count)) return fail("ends before its wave count");
  if (count < 0 || count > kMaxWaves) return fail("prilis mnoho vlnek!! (" + std::to_string(count) + " waves)");
  for (int32_t i = 0; i < count; ++i) {
    TWave wave;
    int32_t n = 0;
    const std::string which = "wave " + std::to_string(i + 1);
    if (!ReadI32(b, at, wave.x) || !ReadI32(b, at, wave.y) || !ReadI32(b, at, n) || !ReadI32(b, at, wave.kind))
      return fail(which + " ends inside its header");
    if (n < 0 || n > kMaxWaveChain) return fail(which + " has a chain of " + std::to_string(n) + " steps");
    if (wave.kind < 0 || wave.kind > 7) return fail(which + " is of kind " + std::to_string(wave.kind));
    // The remaining length is checked before the iterators are formed, so a chain cannot be copied
    // from beyond the end. An empty chain is accepted.
    if (size_t(n) > b.size() - at) return fail(which + " ends inside its chain");
    wave.chain.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + size_t(n)));
    at += size_t(n);
    w.waves.push_back(std::move(wave));
  }
  out = std::move(w);
  return true;
}

// The pixel bytes must number exactly height x rowBytes, since the parser uses that product to
// find the wave count.
std::string EncodeWaterImageFile(const TWaterImage& w) {
  std::string b;
  PutI32(b, w.width);
  PutI32(b, w.height);
  PutI32(b, w.rowBytes);
  b.append(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
  PutI32(b, int32_t(w.waves.size()));
  for (const TWave& wave : w.waves) {
    PutI32(b, wave.x);
    PutI32(b, wave.y);
    PutI32(b, int32_t(wave.chain.size()));
    PutI32(b, wave.kind);
    b.append(reinterpret_cast<const char*>(wave.chain.data()), wave.chain.size());
  }
  return b;
}

}  // namespace zk::editor
