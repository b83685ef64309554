/*
 * Packs the plain pixels of a sprite into the stream form of its set type, checks and unpacks such
 * streams, and reads and writes the set files and alias tables around them. A, X and S streams are
 * runs that carry on across row ends, Z and T streams begin with a table of row offsets, and E is
 * one byte per pixel. ParseSpriteSetFile has a picture's stream checked before keeping it, and the
 * decoder counts on that check. A change to a code therefore has to be made in encoder, checker
 * and decoder alike.
 */
#include "engine/graphics/SpriteStreams.h"

#include <algorithm>
#include <cstring>

namespace zk {

namespace spritestreams {

// Numbers are stored low byte first and handled as single bytes, so neither alignment nor the
// machine's byte order matters.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The casts come before the shifts, since a byte of 128 or more shifted by 24 would not fit a
// signed int.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Length of the run of pixels from i (within [i, end)) whose presence equals `want`, at most cap.
size_t RunLength(const TSpritePixels& px, size_t i, size_t end, uint8_t want, size_t cap) {
  size_t n = 0;
  while (i + n < end && n < cap && (px.present[i + n] != 0) == (want != 0)) ++n;
  return n;
}

// Byte 0 stands for an absent pixel, so a present one needs an index from 1 to 255 to come back as
// present.
std::vector<uint8_t> EncodeE(const TSpritePixels& px) {
  std::vector<uint8_t> out(px.present.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = px.present[i] ? uint8_t(px.value[i]) : 0;
  return out;
}

// Codes 1 to 127 skip that many pixels and 0 skips 128, so 300 absent pixels become 0, 0, 44. A
// present pixel takes three bytes: 0x80 with the low seven bits of `aux`, then the 16-bit value.
std::vector<uint8_t> EncodeA(const TSpritePixels& px) {
  std::vector<uint8_t> out;
  const size_t total = px.present.size();
  for (size_t i = 0; i < total;) {
    if (!px.present[i]) {
      const size_t n = RunLength(px, i, total, 0, 128);
      out.push_back(n == 128 ? 0 : uint8_t(n));
      i += n;
    } else {
      out.push_back(uint8_t(0x80 | (px.aux[i] & 0x7F)));
      Put16(out, px.value[i]);
      ++i;
    }
  }
  return out;
}

// Codes below 0x80 skip, 0x80 + n repeats the next byte n times, and 0xC0 + n is followed by n
// separate bytes. The last two have six bits for the count, hence the limit of 63. The indices 5 5
// 5 7 8 become 83 05 C2 07 08 in hex.
std::vector<uint8_t> EncodeX(const TSpritePixels& px) {
  std::vector<uint8_t> out;
  const size_t total = px.present.size();
  // Pixel i is counted without a test, so callers have to know that it is present.
  auto sameRun = [&](size_t i) {
    size_t n = 1;
    while (i + n < total && n < 63 && px.present[i + n] && uint8_t(px.value[i + n]) == uint8_t(px.value[i])) ++n;
    return n;
  };
  for (size_t i = 0; i < total;) {
    if (!px.present[i]) {
      const size_t n = RunLength(px, i, total, 0, 127);
      out.push_back(uint8_t(n));
      i += n;
      continue;
    }
    const size_t same = sameRun(i);
    // A repeat costs two bytes whatever its length, so it is used from three equal pixels on.
    if (same >= 3) {
      out.push_back(uint8_t(0x80 | same));
      out.push_back(uint8_t(px.value[i]));
      i += same;
      continue;
    }
    // a literal run up to the next stretch of three equal pixels
    size_t n = 0;
    while (i + n < total && n < 63 && px.present[i + n] && sameRun(i + n) < 3) ++n;
    if (n == 0) n = 1;
    out.push_back(uint8_t(0xC0 | n));
    for (size_t k = 0; k < n; ++k) out.push_back(uint8_t(px.value[i + k]));
    i += n;
  }
  return out;
}

// Bit 7 tells whether the run is present and the low seven bits give its length, so 200 present
// pixels become FF (127) and C9 (73).
std::vector<uint8_t> EncodeS(const TSpritePixels& px) {
  std::vector<uint8_t> out;
  const size_t total = px.present.size();
  for (size_t i = 0; i < total;) {
    const uint8_t on = px.present[i] ? 1 : 0;
    const size_t n = RunLength(px, i, total, on, 127);
    out.push_back(uint8_t((on ? 0x80 : 0) | n));
    i += n;
  }
  return out;
}

// Codes are byte pairs: an index with its `aux`, or 0 with a skip count of up to 255. Runs stop at
// the row's end, so that a row can be entered through its offset. The offsets count from the end
// of the table, so the first row has offset 0.
std::vector<uint8_t> EncodeZ(const TSpritePixels& px) {
  std::vector<uint8_t> codes;
  std::vector<uint32_t> rows;
  for (size_t y = 0; y < px.height; ++y) {
    rows.push_back(uint32_t(codes.size()));
    const size_t begin = y * px.width, end = begin + px.width;
    for (size_t i = begin; i < end;) {
      // Index 0 is the skip mark, so a present pixel with that index is written as absent.
      if (!px.present[i] || uint8_t(px.value[i]) == 0) {
        size_t n = 0;
        while (i + n < end && n < 255 && (!px.present[i + n] || uint8_t(px.value[i + n]) == 0)) ++n;
        codes.push_back(0);
        codes.push_back(uint8_t(n));
        i += n;
      } else {
        codes.push_back(uint8_t(px.value[i]));
        codes.push_back(px.aux[i]);
        ++i;
      }
    }
  }
  std::vector<uint8_t> out;
  for (uint32_t r : rows) Put32(out, r);
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

// Codes are 16-bit tokens: FF in the high byte skips the count in the low byte, so FF05 skips
// five, and another token is the pixel's value itself. A present value therefore has to lie below
// 0xFF00.
std::vector<uint8_t> EncodeT(const TSpritePixels& px) {
  std::vector<uint8_t> tokens;
  std::vector<uint32_t> rows;
  // Unlike Z, the offsets count from the start of the stream and include the table: with two rows
  // the first offset is 8.
  const uint32_t table = 4u * px.height;
  for (size_t y = 0; y < px.height; ++y) {
    rows.push_back(table + uint32_t(tokens.size()));
    const size_t begin = y * px.width, end = begin + px.width;
    for (size_t i = begin; i < end;) {
      if (!px.present[i]) {
        const size_t n = RunLength(px, i, end, 0, 255);
        Put16(tokens, uint16_t(0xFF00 | n));
        i += n;
      } else {
        Put16(tokens, px.value[i]);
        ++i;
      }
    }
  }
  std::vector<uint8_t> out;
  for (uint32_t r : rows) Put32(out, r);
  out.insert(out.end(), tokens.begin(), tokens.end());
  return out;
}

// ---- checking: walks a stream exactly as the blitters will, inside its data ----

bool CheckRunStream(char type, const uint8_t* d, size_t size, size_t total, std::string& why) {
  size_t pos = 0, covered = 0;
  // The last run may reach past the picture's end, and bytes after it are ignored. A code of
  // length 0 covers nothing but still uses up a byte, so the walk comes to an end.
  while (covered < total) {
    if (pos >= size) {
      why = "pixel data ends after " + std::to_string(covered) + " of " + std::to_string(total) + " pixels";
      return false;
    }
    const uint8_t c = d[pos++];
    size_t need = 0, pixels = 0;
    if (type == 'A') {
      if (c < 0x80) {
        pixels = c == 0 ? 128 : c;
      } else {
        need = 2;
        pixels = 1;
      }
    } else if (type == 'X') {
      if (c < 0x80) {
        pixels = c;
      } else if (c < 0xC0) {
        pixels = c & 0x3F;
        need = 1;
      } else {
        pixels = c & 0x3F;
        need = pixels;
      }
    } else {  // S
      pixels = c & 0x7F;
    }
    // `pos` never exceeds `size` here, so the subtraction cannot wrap.
    if (size - pos < need) {
      why = "pixel data ends inside a run";
      return false;
    }
    pos += need;
    covered += pixels;
  }
  return true;
}

// `base` is the point the offsets count from: the end of the table for Z, the start of the stream
// for T. An offset equal to `size` passes here and is refused by the row walk, which finds no code
// there.
bool CheckRowTable(const uint8_t* d, size_t size, uint16_t h, size_t base, std::string& why) {
  if (size < 4u * h) {
    why = "pixel data shorter than its row table";
    return false;
  }
  for (uint16_t r = 0; r < h; ++r) {
    if (size_t(Get32(d + 4 * r)) + base > size) {
      why = "row " + std::to_string(r) + " starts outside the pixel data";
      return false;
    }
  }
  return true;
}

// Walks each row from its own offset, so rows may share data or lie in another order. A skip past
// the width ends the row, and a pair of two zeros covers nothing yet moves on by two bytes.
bool CheckZ(const uint8_t* d, size_t size, uint16_t w, uint16_t h, std::string& why) {
  if (!CheckRowTable(d, size, h, 4u * h, why)) return false;
  for (uint16_t r = 0; r < h; ++r) {
    size_t pos = 4u * h + Get32(d + 4 * r), covered = 0;
    while (covered < w) {
      if (pos > size || size - pos < 2) {
        why = "row " + std::to_string(r) + " ends before the picture's width";
        return false;
      }
      covered += d[pos] == 0 ? d[pos + 1] : 1;
      pos += 2;
    }
  }
  return true;
}

bool CheckT(const uint8_t* d, size_t size, uint16_t w, uint16_t h, std::string& why) {
  if (!CheckRowTable(d, size, h, 0, why)) return false;
  // The largest product, 65535 * 65535 = 4294836225, still fits 32 unsigned bits.
  const uint32_t pixels = uint32_t(w) * h;
  for (uint16_t r = 0; r < h; ++r) {
    size_t pos = Get32(d + 4 * r), covered = 0;
    while (covered < w) {
      if (pos > size || size - pos < 2) {
        why = "row " + std::to_string(r) + " ends before the picture's width";
        return false;
      }
      const uint16_t token = Get16(d + pos);
      pos += 2;
      if ((token >> 8) == 0xFF) {
        covered += token & 0xFF;
      } else {
        // A token is a pixel number counted from 0: in a 10 x 10 picture 99 is the last one
        // accepted.
        if (token >= pixels) {
          why = "token " + std::to_string(token) + " of row " + std::to_string(r) + " lies outside the picture";
          return false;
        }
        ++covered;
      }
    }
  }
  return true;
}

}  // namespace spritestreams

// An unknown type gives an empty stream and no error, so the type has to be tested beforehand, as
// EncodeSpriteSetFromFolder does.
std::vector<uint8_t> EncodeSpriteStream(char type, const TSpritePixels& px) {
  namespace ss = spritestreams;
  switch (type) {
    case 'E': return ss::EncodeE(px);
    case 'A': return ss::EncodeA(px);
    case 'X': return ss::EncodeX(px);
    case 'S': return ss::EncodeS(px);
    case 'Z': return ss::EncodeZ(px);
    case 'T': return ss::EncodeT(px);
    default: return {};
  }
}

bool CheckSpriteStream(char type, const uint8_t* data, size_t size, uint16_t w, uint16_t h, std::string& why) {
  namespace ss = spritestreams;
  const size_t total = size_t(w) * h;
  // A picture without pixels needs no stream; its data is not looked at.
  if (total == 0) return true;
  switch (type) {
    case 'E':
      if (size < total) {
        why = "pixel data holds " + std::to_string(size) + " of " + std::to_string(total) + " bytes";
        return false;
      }
      return true;
    case 'A':
    case 'X':
    case 'S': return ss::CheckRunStream(type, data, size, total, why);
    case 'Z': return ss::CheckZ(data, size, w, h, why);
    case 'T': return ss::CheckT(data, size, w, h, why);
    default: why = std::string("unknown set type ") + type; return false;
  }
}

// Expects a stream that CheckSpriteStream accepted for the same type and size: the bytes that
// belong to a code, and the row table, are read without a bounds test of their own. Skipped pixels
// stay as Resize left them.
TSpritePixels DecodeSpriteStream(char type, const uint8_t* d, size_t size, uint16_t w, uint16_t h) {
  namespace ss = spritestreams;
  TSpritePixels px;
  px.Resize(w, h);
  const size_t total = size_t(w) * h;
  if (total == 0) return px;
  if (type == 'E') {
    for (size_t i = 0; i < total && i < size; ++i) {
      px.present[i] = d[i] != 0;
      px.value[i] = d[i];
    }
  } else if (type == 'A' || type == 'X' || type == 'S') {
    size_t pos = 0, i = 0;
    while (i < total && pos < size) {
      const uint8_t c = d[pos++];
      if (type == 'A') {
        if (c < 0x80) {
          i += c == 0 ? 128 : c;
        } else {
          px.present[i] = 1;
          px.aux[i] = c & 0x7F;
          px.value[i] = ss::Get16(d + pos);
          pos += 2;
          ++i;
        }
      } else if (type == 'X') {
        const size_t n = c < 0x80 ? c : c & 0x3F;
        if (c < 0x80) {
          i += n;
        } else if (c < 0xC0) {
          const uint8_t idx = d[pos++];
          for (size_t k = 0; k < n && i < total; ++k, ++i) {
            px.present[i] = 1;
            px.value[i] = idx;
          }
        } else {
          // `pos` moves over all n bytes even when the picture is already full and the remaining
          // ones are not stored.
          for (size_t k = 0; k < n; ++k, ++pos)
            if (i < total) {
              px.present[i] = 1;
              px.value[i++] = d[pos];
            }
        }
      } else {
        const size_t n = c & 0x7F;
        for (size_t k = 0; k < n && i < total; ++k, ++i) px.present[i] = c >= 0x80;
      }
    }
  } else if (type == 'Z' || type == 'T') {
    const size_t base = type == 'Z' ? 4u * h : 0;
    for (uint16_t r = 0; r < h; ++r) {
      size_t pos = base + ss::Get32(d + 4 * r), x = 0;
      // A skip may carry x past the width, which ends the row before another pixel is written, so
      // nothing lands in the next row.
      while (x < w && pos + 2 <= size) {
        const size_t i = size_t(r) * w + x;
        if (type == 'Z') {
          const uint8_t idx = d[pos], v = d[pos + 1];
          if (idx == 0) {
            x += v;
          } else {
            px.present[i] = 1;
            px.value[i] = idx;
            px.aux[i] = v;
            ++x;
          }
        } else {
          const uint16_t token = ss::Get16(d + pos);
          if ((token >> 8) == 0xFF) {
            x += token & 0xFF;
          } else {
            px.present[i] = 1;
            px.value[i] = token;
            ++x;
          }
        }
        pos += 2;
      }
    }
  }
  return px;
}

// Gives two numbers per row, so that drawing can begin at any row although A runs cross row ends:
// the position of the next code, and how many pixels of an earlier skip are still to pass. With a
// width of 4, a skip of 6 and then two present pixels, row 0 has (0, 0) and row 1 has (1, 2).
std::vector<uint32_t> ARowStarts(const uint8_t* d, size_t size, uint16_t w, uint16_t h) {
  std::vector<uint32_t> rows(2 * size_t(h));
  size_t pos = 0, pending = 0;
  for (size_t r = 0; r < h; ++r) {
    rows[2 * r] = uint32_t(pos);
    rows[2 * r + 1] = uint32_t(pending);
    for (size_t n = w; n > 0;) {
      if (pending > 0) {
        const size_t m = std::min(pending, n);
        pending -= m;
        n -= m;
      } else if (pos >= size) {
        return rows;  // cannot be for a checked stream
      } else if (d[pos] < 0x80) {
        pending = d[pos] == 0 ? 128 : d[pos];
        ++pos;
      } else {
        // A present pixel is one code byte and two value bytes.
        pos += 3;
        --n;
      }
    }
  }
  return rows;
}

// Name length and picture count are written in 16 bits, so both must be at most 65535, and a
// picture can have at most 32767 extra values, whose length is given in bytes.
std::vector<uint8_t> WriteSpriteSetFile(const TSpriteSetFile& set) {
  namespace ss = spritestreams;
  std::vector<uint8_t> out;
  out.push_back('Z');
  out.push_back(set.gFlag ? 'g' : ' ');
  out.push_back(set.dotFlag ? '.' : ' ');
  out.push_back(0);
  ss::Put16(out, uint16_t(set.name.size()));
  out.insert(out.end(), set.name.begin(), set.name.end());
  out.push_back(uint8_t(set.type));
  ss::Put16(out, uint16_t(set.pictures.size()));
  for (const auto& p : set.pictures) {
    ss::Put16(out, uint16_t(p.extra.size() * 2));
    for (int16_t v : p.extra) ss::Put16(out, uint16_t(v));
    ss::Put16(out, p.width);
    ss::Put16(out, p.height);
    const bool empty = p.width == 0 || p.height == 0;
    // An empty picture gets size 0 and no bytes, whatever its record holds, because the reader
    // expects no data after it.
    ss::Put32(out, empty ? 0 : uint32_t(p.data.size()));
    if (!empty) out.insert(out.end(), p.data.begin(), p.data.end());
  }
  return out;
}

// Keeps `pos` within `size` throughout: each length is compared with the bytes left before it is
// used, so `size - pos` cannot wrap. After a false return `set` may hold the pictures read so far.
bool ParseSpriteSetFile(const uint8_t* d, size_t size, TSpriteSetFile& set, std::string& why) {
  namespace ss = spritestreams;
  set = TSpriteSetFile{};
  if (size < 6) {
    why = "the file is too short for its header";
    return false;
  }
  set.gFlag = d[1] == 'g';
  set.dotFlag = d[2] == '.';
  const size_t nameLength = ss::Get16(d + 4);
  // The 9 bytes are the 6 before the name and, after it, one for the type and two for the picture
  // count.
  if (size < 9 + nameLength) {
    why = "the file ends inside its header";
    return false;
  }
  set.name.assign(reinterpret_cast<const char*>(d + 6), nameLength);
  set.type = char(std::toupper(d[6 + nameLength]));
  if (std::string("AESXZT").find(set.type) == std::string::npos) {
    why = std::string("unknown set type \"") + char(d[6 + nameLength]) + "\"";
    return false;
  }
  const size_t count = ss::Get16(d + 7 + nameLength);
  size_t pos = 9 + nameLength;
  // A record takes at least 10 bytes, 2 for the extra length and 8 for the sizes, so the file's
  // length bounds the reservation when the count promises too much.
  set.pictures.reserve(std::min(count, size / 10));
  for (size_t n = 1; n <= count; ++n) {
    const std::string at = "picture " + std::to_string(n) + ": ";
    if (size - pos < 2) {
      why = at + "the file ends before its record";
      return false;
    }
    const size_t extraBytes = ss::Get16(d + pos);
    pos += 2;
    // Extra data consists of 16-bit values, so an odd length is refused. The 8 further bytes are
    // width, height and data size.
    if ((extraBytes & 1) != 0 || size - pos < extraBytes + 8) {
      why = at + "the file ends inside its extra data or size fields";
      return false;
    }
    TSpriteRecord rec;
    for (size_t i = 0; i < extraBytes; i += 2) rec.extra.push_back(int16_t(ss::Get16(d + pos + i)));
    pos += extraBytes;
    rec.width = ss::Get16(d + pos);
    rec.height = ss::Get16(d + pos + 2);
    const int32_t dataSize = int32_t(ss::Get32(d + pos + 4));
    pos += 8;
    // For an empty picture the size field is read but not used, and the next record follows at
    // once.
    if (rec.width != 0 && rec.height != 0) {
      if (dataSize < 0 || size_t(dataSize) > size - pos) {
        why = at + "its data size " + std::to_string(dataSize) + " runs past the end of the file";
        return false;
      }
      if (!CheckSpriteStream(set.type, d + pos, size_t(dataSize), rec.width, rec.height, why)) {
        why = at + why;
        return false;
      }
      rec.data.assign(d + pos, d + pos + dataSize);
      pos += size_t(dataSize);
    }
    set.pictures.push_back(std::move(rec));
  }
  return true;
}

// ParseAliasTable takes the count as a signed number, so a table it can read back has at most
// 32767 entries.
std::vector<uint8_t> WriteAliasTable(const std::vector<int16_t>& entries) {
  std::vector<uint8_t> out;
  spritestreams::Put16(out, uint16_t(entries.size()));
  for (int16_t e : entries) spritestreams::Put16(out, uint16_t(e));
  return out;
}

bool ParseAliasTable(const uint8_t* d, size_t size, std::vector<int16_t>& entries, std::string& why) {
  entries.clear();
  if (size < 2) {
    why = "the alias table is too short for its count";
    return false;
  }
  const int16_t count = int16_t(spritestreams::Get16(d));
  if (count < 0 || size < 2 + 2 * size_t(count)) {
    why = "the alias table holds fewer entries than its count " + std::to_string(count);
    return false;
  }
  // Entry i sits at byte 2 * i, the first one right after the count; bytes beyond the last entry
  // are ignored.
  for (int i = 1; i <= count; ++i) entries.push_back(int16_t(spritestreams::Get16(d + 2 * i)));
  return true;
}

}  // namespace zk
