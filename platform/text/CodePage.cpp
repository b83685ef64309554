/*
 * Converts text between a one-byte code page, UTF-16 and UTF-8, with UTF-16 as the middle form
 * between the other two. No conversion reports an error: what the code page cannot hold becomes a
 * question mark, and malformed UTF-8 or UTF-16 becomes U+FFFD. Going from the code page to UTF-16
 * loses nothing.
 */
#include "platform/text/CodePage.h"

#include <cstdint>

namespace zk {

namespace {

// Code points of the bytes 0x80 to 0x9F; the others equal their byte value.
const char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t FromAnsi(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? High[c - 0x80] : static_cast<char16_t>(c);
}

// Each byte behind the first carries six bits: 0x20AC becomes E2 82 AC. Callers replace surrogates
// beforehand, as they have no valid UTF-8 form.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void PutUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The 20 bits left after the subtraction are split in two halves: 0x1F600 leaves 0xF600, which
    // gives D83D and DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

}  // namespace

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (unsigned char c : text) out += FromAnsi(c);
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t w : text) {
    if (w < 0x80 || (w >= 0xA0 && w < 0x100)) {
      out += static_cast<char>(w);
      continue;
    }
    // Units are looked up one by one, so 0x20AC gives byte 0x80, and a surrogate pair gives two
    // question marks.
    char found = '?';
    for (int i = 0; i < 32; ++i)
      if (High[i] == w) found = static_cast<char>(0x80 + i);
    out += found;
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // Only a high surrogate directly followed by a low one forms a pair; D83D DE00 gives 0x1F600.
    // The bounds test comes before the look at the next unit, so a high surrogate at the end
    // counts as lone.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    PutUtf8(out, cp);
  }
  return out;
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
    // to 0, below 0x80, and is refused.
    uint32_t minimum = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
      // A stray continuation byte or an impossible first byte costs one replacement character, and
      // decoding resumes at the next byte.
      out += u'\xFFFD';
      ++i;
      continue;
    }
    // Counts the bytes used, starting with the first one, so the outer loop always moves on. The
    // byte that breaks a sequence is not counted and is read again as a start: E2 41 gives U+FFFD
    // and then "A".
    size_t j = 1;
    bool bad = false;
    for (; j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    }
    if (bad || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      out += u'\xFFFD';
      i += j;
      continue;
    }
    PutUtf16(out, cp);
    i += j;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view text) { return WideToUtf8(AnsiToWide(text)); }

}  // namespace zk
