/*
 * Shows a film frame by frame with timed captions over the picture. TUniVideo::Open picks a player
 * by the file's extension and loads the matching caption file; DrawFrame then lets that player
 * paint the target and has TCapVideo paste the due caption on top. A caption is rendered into a
 * layer of its own only when a different one becomes due, and is pasted from there on each frame.
 * Open must come before DrawFrame for a film to appear.
 */
#include "engine/media/MUniVideo.h"

#include <algorithm>
#include <charconv>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakText.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/U_textout.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Outer spaces and a leading plus are allowed: " 12 " gives 12, while "12a", "1 2" and numbers
// beyond int32_t fail. On failure value may already have been written.
bool WholeNumber(const std::u16string& s, int32_t& value) {
  std::string a;
  for (char16_t c : s) {
    if (c > 127) return false;
    a += char(c);
  }
  const auto first = a.find_first_not_of(' '), last = a.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const char* b = a.data() + first;
  const char* e = a.data() + last + 1;
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, value);
  return r.ec == std::errc() && r.ptr == e;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

TCaption ParseCaptionLine(const std::u16string& line) {
  TCaption c;
  const auto colon = line.find(u':');
  const auto comma = line.find(u',');
  // Only the first comma and first colon separate; later ones belong to the text, so "10,25:Wait:
  // now, go" keeps "Wait: now, go".
  if (colon == std::u16string::npos || comma == std::u16string::npos || comma > colon ||
      !WholeNumber(line.substr(0, comma), c.start) || !WholeNumber(line.substr(comma + 1, colon - comma - 1), c.end)) {
    return {0, 0, u"ERROR"};
  }
  c.text = line.substr(colon + 1);
  return c;
}

std::vector<std::u16string> CaptionFileLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::u16string> lines;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string line;
    // Two bytes form one unit, low byte first; an odd byte at the end is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
      if (c == u'\n') {
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
      } else {
        line += c;
      }
    }
    // A last line without a newline still counts, and blank lines inside the file were kept above.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
  }
  size_t at = 0;
  for (std::string line; NextTextLine(bytes, at, line);) lines.push_back(AnsiToWide(line));
  return lines;
}

TCapVideo::TCapVideo() { Layer = NewLayer(kCaptionWidth, kCaptionHeight); }
TCapVideo::~TCapVideo() { FreeLayer(Layer); }

void TCapVideo::Load(const std::string& path) {
  Captions.clear();
  Loaded = false;
  if (!GameFileExists(path)) return;
  std::vector<uint8_t> bytes;
  GameReadFile(path, bytes);
  LoadLines(CaptionFileLines(bytes));
}

void TCapVideo::LoadLines(const std::vector<std::u16string>& lines) {
  Captions.clear();
  for (size_t i = 0; i < lines.size() && i < size_t(kMaxCaptions); ++i) Captions.push_back(ParseCaptionLine(lines[i]));
  Loaded = true;
  // Forces the next Draw to render; otherwise a new caption with the old index would show the old
  // picture.
  Current = -1;
}

// Where times overlap, the caption earlier in the list wins.
int TCapVideo::FindCaption(int frame) const {
  for (size_t i = 0; i < Captions.size(); ++i)
    if (Captions[i].start <= frame && frame < Captions[i].end) return int(i);
  return -1;
}

void TCapVideo::Draw(int frame, TLayer* target) {
  const int i = FindCaption(frame);
  CurrentText = i >= 0 ? Captions[size_t(i)].text : std::u16string();
  if (i != Current) {
    ClearLayer(Layer, Transparent);
    if (i >= 0) {
      const uint16_t outline = RGBToColor16(80, 80, 80);
      std::u16string text = CurrentText, rest;
      TextRect = UnsetBoundsRect;
      for (int k = 0; k < 4 && !text.empty(); ++k) {
        // Each pass takes one line off the text, with 490 as the width limit. The lines sit at y
        // 2, 17, 32 and 47; text beyond the fourth is dropped.
        SplitFirstLine(text, rest, 490);
        const TRect size = MeasureScreenText(0, 0, text);
        const int x = kCaptionWidth / 2 - (size.Right - size.Left) / 2, y = 15 * k + 2;
        const TRect r = MeasureScreenText(x, y, text);
        DrawScreenText(Layer, x, y, text, 65535, false);
        TextRect = {std::min(TextRect.Left, r.Left), std::min(TextRect.Top, r.Top), std::max(TextRect.Right, r.Right),
                    std::max(TextRect.Bottom, r.Bottom)};
        text = rest;
      }
      // Leaves two pixels around the text for the outline, clamped to the layer so that the
      // neighbour reads below stay inside it.
      TextRect = {std::max(TextRect.Left - 2, 0), std::max(TextRect.Top - 2, 0),
                  std::min(TextRect.Right + 2, kCaptionWidth), std::min(TextRect.Bottom + 2, kCaptionHeight)};
      // The outline: transparent pixels strictly inside the box next to a drawn pixel of the text.
      std::vector<uint16_t> before(size_t(kCaptionWidth) * kCaptionHeight);
      // Neighbours are read from this copy, so outline pixels written during the loop cannot
      // spread the outline further.
      for (int y = 0; y < kCaptionHeight; ++y) std::copy_n(Layer->Row(y), kCaptionWidth, &before[size_t(y) * kCaptionWidth]);
      for (int y = TextRect.Top + 1; y < TextRect.Bottom - 1; ++y)
        for (int x = TextRect.Left + 1; x < TextRect.Right - 1; ++x) {
          if (before[size_t(y) * kCaptionWidth + x] != Transparent) continue;
          bool near = false;
          for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) {
              const uint16_t c = before[size_t(y + dy) * kCaptionWidth + x + dx];
              near = (dx || dy) && c != Transparent && c != outline;
            }
          if (near) Layer->Row(y)[x] = outline;
        }
    }
    Current = i;
  }
  if (Current < 0 || !target) return;
  // On a target of 640 by 480 the caption layer starts at x 320 - 250 = 70 and y 480 - 62 - 5 =
  // 413.
  const int bx = target->width / 2 - kCaptionWidth / 2, by = target->height - kCaptionHeight - 5;
  const TRect dest{bx + TextRect.Left, by + TextRect.Top, bx + TextRect.Right, by + TextRect.Bottom};
  PasteLayerRectKeyed(TextRect, Layer, dest, Transparent, target);
}

std::string LocalizedVideoName(const std::string& name) {
  if (LowerAscii(name).rfind("videos\\", 0) != 0) return name;
  // Seven is the length of "videos\". The language suffix must bring its own backslashes, as it is
  // joined directly to both parts.
  const std::string rest = name.substr(7);
  for (const std::string& candidate :
       {"Videos" + PakLanguageValues().LanguageFolderSuffix + rest, "Videos\\" + rest})
    if (GameFileExists(candidate)) return candidate;
  return name;
}

std::string CaptionFileName(const std::string& videoName) {
  std::string name = videoName.size() >= 3 ? videoName.substr(0, videoName.size() - 3) + "wri" : "wri";
  return LocalizedVideoName(name);
}

TUniVideo::TUniVideo() { ShowCaptions = ProfileKey && ProfileKey->ReadBool("EO_VidTit", false); }

// Kind is set only after a successful load, but a player that failed is kept so that Error can
// still read its message. Captions are loaded in either case, also for an unknown extension.
void TUniVideo::Open(const std::string& name) {
  Kind = kUniNothing;
  Ascii.reset();
  Klx.reset();
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".KLX") {
    Klx = std::make_unique<TKelVideo>();
    if (Klx->Load(name)) Kind = kUniKlx;
  } else if (ext == ".FRM") {
    Ascii = std::make_unique<TAsciiVideo>();
    if (Ascii->Load(name)) Kind = kUniAscii;
  }
  Captions = std::make_unique<TCapVideo>();
  Captions->Load(CaptionFileName(name));
}

bool TUniVideo::IsLoaded() const {
  return (Kind == kUniAscii && Ascii && Ascii->Loaded) || (Kind == kUniKlx && Klx && Klx->Loaded);
}

int TUniVideo::FrameCount() const {
  if (Kind == kUniAscii && Ascii) return Ascii->FrameCount();
  if (Kind == kUniKlx && Klx) return Klx->FrameCount();
  return 0;
}

std::string TUniVideo::Error() const {
  if (Klx && !Klx->Error.empty()) return Klx->Error;
  if (Ascii && !Ascii->Player.Error.empty()) return Ascii->Player.Error;
  return {};
}

// Captions come last, or the film would paint over them. Without a loaded film the target is
// cleared to 0 and a due caption can still appear.
void TUniVideo::DrawFrame(int frame, TLayer* target) {
  if (Kind == kUniAscii && Ascii)
    Ascii->DrawFrame(frame, target);
  else if (Kind == kUniKlx && Klx)
    Klx->DrawFrame(frame, target);
  else if (target)
    ClearLayer(target, 0);
  if (ShowCaptions && Captions) Captions->Draw(frame, target);
}

}  // namespace zk
