// The packed pixel streams of sprite pictures in plain form: encoding a picture into the stream
// of its set type, decoding a stream back, and checking that a stream read from a file stays
// inside its data. Also the layout of a whole sprite-set file, written and parsed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// One picture, pixel by pixel (row after row). `present` marks a coded pixel: E, X and Z any
// pixel outside a transparent run (E and Z: index not 0), A an alpha pixel, S a shadow pixel,
// T a pixel taken from the background. `value` is the colour index (E, X, Z), the colour word
// (A) or the background index (T); `aux` the code byte's low seven bits (A: opacity in bits 0-3)
// or the relative depth (Z).
struct TSpritePixels {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> present;
  std::vector<uint16_t> value;
  std::vector<uint8_t> aux;
  void Resize(uint16_t w, uint16_t h) {
    width = w;
    height = h;
    present.assign(size_t(w) * h, 0);
    value.assign(size_t(w) * h, 0);
    aux.assign(size_t(w) * h, 0);
  }
};

// The stream of set type `type` (A, E, S, X, Z or T) for a picture.
std::vector<uint8_t> EncodeSpriteStream(char type, const TSpritePixels& pixels);
// False with `why` set when the stream of a w x h picture would read beyond `size` bytes, misses
// pixels, or (T) names a background pixel outside the picture.
bool CheckSpriteStream(char type, const uint8_t* data, size_t size, uint16_t w, uint16_t h, std::string& why);
// The plain form of a checked stream.
TSpritePixels DecodeSpriteStream(char type, const uint8_t* data, size_t size, uint16_t w, uint16_t h);

// Where each row of a checked A stream of a w x h picture starts: for row r, entry 2r is the
// offset of the next code to read and entry 2r + 1 the pixels of an earlier transparent run still
// to come. The A blitters start any row from it at once.
std::vector<uint32_t> ARowStarts(const uint8_t* data, size_t size, uint16_t w, uint16_t h);

// One picture record of a sprite-set file.
struct TSpriteRecord {
  std::vector<int16_t> extra;  // first two values: hot-spot x and y
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> data;   // the packed stream
};
struct TSpriteSetFile {
  bool gFlag = true, dotFlag = true;
  std::string name;
  char type = 'Z';
  std::vector<TSpriteRecord> pictures;  // pictures 1 to N
};

// The set must hold at most 65535 pictures, a name of at most 65535 bytes and pictures whose
// extra data fits in 65535 bytes.
std::vector<uint8_t> WriteSpriteSetFile(const TSpriteSetFile& set);
// Parses and checks a whole file: every length, count and stream stays inside the file.
// False with `why` set otherwise.
bool ParseSpriteSetFile(const uint8_t* data, size_t size, TSpriteSetFile& set, std::string& why);

// The ".fst" alias table: entry i (1-based) names the picture used in place of picture i.
std::vector<uint8_t> WriteAliasTable(const std::vector<int16_t>& entries);
bool ParseAliasTable(const uint8_t* data, size_t size, std::vector<int16_t>& entries, std::string& why);

}  // namespace zk
