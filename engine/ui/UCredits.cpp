/*
 * Plays scrolling credits from two binary files, one with fixed-size line records and one with the
 * pixels of their pictures. OnShow starts a set, which loads its files if needed and restarts the
 * clock; each Paint turns the elapsed time into a scroll position, and the lines are drawn row by
 * row, faded, plain or blended between two looks. Once the lines have passed, the position
 * freezes, and with the logo bar the other set follows after five seconds. CreateCreditsForm has
 * to run before ShowCredits, which otherwise does nothing.
 */
#include "engine/ui/UCredits.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SRound.h"
#include "engine/graphics/Colors.h"
#include "engine/ui/UDemoMenu.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UMouseCursor.h"
#include "platform/clock/Clock.h"

namespace zk {

bool CreditsShowing = false;

namespace {

TTitleForm* g_credits = nullptr;

constexpr int32_t kLogoBarHeight = 69;
// The first index is the set number, the second picks the line file (0) or the pixel file (1).
constexpr const char* kSetFiles[2][2] = {{"Titles\\marl\\tit1.bin", "Titles\\marl\\tit2.bin"},
                                         {"Titles\\tit1.bin", "Titles\\tit2.bin"}};

// Puts a little-endian number together byte by byte, so p needs no alignment and the host's byte
// order does not matter.
int32_t ReadInt32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

uint8_t ClampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Channels are int so that a sum may pass 255 until Pack clamps it.
struct TRgb {
  int r = 0, g = 0, b = 0;
};

TRgb Unpack(uint16_t pixel) {
  uint8_t r, g, b;
  Color16ToRGB(pixel, r, g, b);
  return {r, g, b};
}

uint16_t Pack(const TRgb& c) { return RGBToColor16(ClampByte(c.r), ClampByte(c.g), ClampByte(c.b)); }

// factor x colour / 255 per channel, clamped.
TRgb Scaled(const TRgb& c, int factor) {
  return {ClampByte(factor * c.r / 255), ClampByte(factor * c.g / 255), ClampByte(factor * c.b / 255)};
}

TRgb Sum(const TRgb& a, const TRgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// One row of one look of a line, or nothing when the picture does not lie whole in the pixel
// file (a damaged or foreign set draws what it can and never reads past its data).
const uint8_t* PictureRow(const TCreditsView& v, const TCreditLine& line, int look, int row) {
  // In 64 bits even the largest 32-bit width and height, doubled and added to the offset, cannot
  // overflow, so the size check below holds for any values in the file.
  const int64_t w = line.width[look], h = line.height[look], at = line.offset[look];
  if (w <= 0 || h <= 0 || at < 0 || row < 0 || row >= h) return nullptr;
  if (at + w * h * 2 > int64_t(v.pixels->size())) return nullptr;
  return v.pixels->data() + at + int64_t(row) * w * 2;
}

struct TRowTarget {
  const TLayer* target;
  const TLayer* background;
  int y;
  // text and textPixel must stand for the same colour: the pixel is written where the text is
  // solid, the channels are used where it is mixed.
  TRgb text;
  uint16_t textPixel;
  // The columns of a row w wide, centred; those outside the screen are left out.
  int x0(int w) const { return (target->width - w) / 2; }
  bool Inside(int x) const { return x >= 0 && x < target->width; }
  uint16_t& At(int x) const { return target->Row(y)[x]; }
  TRgb Back(int x) const {
    // Outside the background, or without one, the text is mixed with black.
    if (y >= background->height || x >= background->width || !background->pixels) return {};
    return Unpack(background->Row(y)[x]);
  }
};

// Each picture pixel is two bytes: the share b of the background that shows through, then the
// strength c of the text. With white text, c 128 and b 64 over a channel of 200 give 128 + 50 =
// 178. Where c is 0 and b is 255, the screen keeps what it has.
void DrawRow(const TRowTarget& t, const uint8_t* row, int w) {
  const int x0 = t.x0(w);
  for (int i = 0; i < w; ++i) {
    const int x = x0 + i;
    if (!t.Inside(x)) continue;
    const int b = row[2 * i], c = row[2 * i + 1];
    if (c == 255) {
      t.At(x) = t.textPixel;
    } else if (c > 0) {
      TRgb out = Scaled(t.text, c);
      if (b > 0) out = Sum(out, Scaled(t.Back(x), b));
      t.At(x) = Pack(out);
    } else if (b == 0) {
      t.At(x) = 0;
    } else if (b != 255) {
      t.At(x) = Pack(Scaled(t.Back(x), b));
    }
  }
}

// Like DrawRow with the picture at strength a: 0 leaves the screen untouched and 1 gives DrawRow's
// result. The darkening is scaled, not b itself: a = 0.5 with b = 55 and c = 200 gives c = 100,
// dark = 100 and a background share of 155.
void DrawRowFaded(const TRowTarget& t, const uint8_t* row, int w, double a) {
  const int x0 = t.x0(w);
  for (int i = 0; i < w; ++i) {
    const int x = x0 + i;
    if (!t.Inside(x)) continue;
    const int b = row[2 * i], c = RoundHalfEven(a * row[2 * i + 1]);
    const int dark = RoundHalfEven(a * (255 - b)), m = 255 - dark;
    if (c == 255) {
      t.At(x) = t.textPixel;
    } else if (c <= 0) {
      if (dark == 255) t.At(x) = 0;
      else if (m < 255) t.At(x) = Pack(Scaled(t.Back(x), m));
    } else {
      TRgb out = Scaled(t.text, c);
      if (m > 0) out = Sum(out, Scaled(t.Back(x), m));
      t.At(x) = Pack(out);
    }
  }
}

// x is the weight of the first picture and 1 - x that of the second, for the width as well as the
// bytes. Widths 100 and 200 with x = 0.25 give a row 175 wide.
void DrawRowMorph(const TRowTarget& t, const uint8_t* row1, int w1, const uint8_t* row2, int w2, double x) {
  const int w = RoundHalfEven(x * w1 + (1 - x) * w2);
  if (w <= 0) return;
  const int x0 = t.x0(w);
  for (int i = 0; i < w; ++i) {
    const int sx = x0 + i;
    if (!t.Inside(sx)) continue;
    // Each source stepped through at its own rate: the pixel under the middle of output pixel i.
    const int s1 = std::min(w1 - 1, int((2 * int64_t(i) + 1) * w1 / (2 * w)));
    const int s2 = std::min(w2 - 1, int((2 * int64_t(i) + 1) * w2 / (2 * w)));
    const int g = RoundHalfEven(x * row1[2 * s1 + 1] + (1 - x) * row2[2 * s2 + 1]);
    const int h = RoundHalfEven(x * row1[2 * s1] + (1 - x) * row2[2 * s2]);
    if (g == 255) {
      t.At(sx) = t.textPixel;
    } else if (g >= 1) {
      TRgb out = Scaled(t.text, g);
      if (h > 0) out = Sum(out, Scaled(t.Back(sx), h));
      t.At(sx) = Pack(out);
    } else if (h == 0) {
      t.At(sx) = 0;
    } else if (h < 255) {
      t.At(sx) = Pack(Scaled(t.Back(sx), h));
    }
  }
}

// One line with its top at y; false when a row of a line that keeps the credits running was on the screen.
bool DrawCreditLine(const TCreditsView& v, const TLayer& target, const TLayer& background, int n, int y) {
  const TCreditLine& line = (*v.lines)[size_t(n - 1)];
  const int f = v.logoBar ? kLogoBarHeight : 0;
  int rows = line.height[0];
  // Only rows that both looks have are drawn, since the blend needs the same row from each.
  if (!line.singleLook && line.height[1] < rows) rows = line.height[1];
  TRowTarget t{&target, &background, 0, {255, 255, 255}, ColorRefToColor16(0xFFFFFF)};
  // Taken back from the 16-bit pixel, so mixed edges start from the same colour as the solid
  // parts.
  t.text = Unpack(t.textPixel);
  if (!v.modActive && v.currentSet == 1 && n == 18 && y > 380 && y < 420) {
    const double pi = 3.14159265358979323846;
    const int g = RoundHalfEven((1 - std::cos((y - 400) / 25.0 * pi / 2)) * 128 + 127);
    t.textPixel = RGBToColor16(255, ClampByte(g), ClampByte(g));
    t.text = Unpack(t.textPixel);
  }
  bool passed = true;
  // Only the rows that can stand on the screen (a line's height is the file's word).
  const int64_t first = std::max<int64_t>(0, int64_t(std::max(v.topRow, 0)) - y);
  const int64_t last = std::min<int64_t>(rows, int64_t(target.height) - y);
  for (int r = int(first); r < last; ++r) {
    const int Y = y + r;
    if (Y < v.topRow || Y >= target.height - f || Y < 0) continue;
    // A row on the screen keeps the credits running even if its picture cannot be read; lines of
    // kind '/' do not count.
    if (line.kind != '/') passed = false;
    t.y = Y;
    // Lines with two looks wear look 1 in the upper part of the screen, so the fade at the top has
    // to use it; single-look lines have only look 0.
    const int single = line.singleLook ? 0 : 1;
    if (Y - v.topRow < v.fadeRows) {
      if (const uint8_t* p = PictureRow(v, line, single, r))
        DrawRowFaded(t, p, line.width[single], std::max(0.0, double(Y - v.topRow) / v.fadeRows));
    } else if (Y > 550 - f) {
      // The strength falls from 1 at the start of the bottom zone towards 0; without the logo bar,
      // Y = 575 gives 0.5. With the bar the zone starts 69 rows higher.
      if (const uint8_t* p = PictureRow(v, line, 0, r))
        DrawRowFaded(t, p, line.width[0], 1 - double(Y - (550 - f)) / (50 + f));
    } else if (line.singleLook || Y >= v.changeEnd) {
      if (const uint8_t* p = PictureRow(v, line, 0, r)) DrawRow(t, p, line.width[0]);
    } else if (Y <= v.changeStart) {
      if (const uint8_t* p = PictureRow(v, line, 1, r)) DrawRow(t, p, line.width[1]);
    } else {
      // Look 0 fades out on the way up: its weight is 1 at changeEnd and 0 at changeStart. The
      // branches before leave only rows strictly between the two, so the divisor is above zero.
      const uint8_t* p1 = PictureRow(v, line, 0, r);
      const uint8_t* p2 = PictureRow(v, line, 1, r);
      if (p1 && p2)
        DrawRowMorph(t, p1, line.width[0], p2, line.width[1],
                     double(Y - v.changeStart) / (v.changeEnd - v.changeStart));
    }
  }
  return passed;
}

std::unique_ptr<TSurf> PictureSurface(const std::string& name, const std::string& file, bool systemMemory) {
  auto s = std::make_unique<TSurf>(name);
  s->systemMemory = systemMemory;
  s->SetImage(file);
  return s;
}

}  // namespace

// Stops at a record whose kind is 0, at the line limit or before an incomplete record at the end.
// Sizes and offsets are taken unchecked, as PictureRow tests them when drawing.
std::vector<TCreditLine> ParseCreditLines(const std::vector<uint8_t>& bytes) {
  std::vector<TCreditLine> lines;
  for (size_t at = 0; at + kCreditRecordSize <= bytes.size() && lines.size() < kMaxCreditLines;
       at += kCreditRecordSize) {
    const uint8_t* p = bytes.data() + at;
    if (p[0] == 0) break;
    TCreditLine l;
    l.kind = p[0];
    l.singleLook = p[16] != 0;
    for (int i = 0; i < 2; ++i) {
      l.width[i] = ReadInt32(p + 20 + 4 * i);
      l.height[i] = ReadInt32(p + 28 + 4 * i);
      l.offset[i] = ReadInt32(p + 36 + 4 * i);
    }
    lines.push_back(l);
  }
  return lines;
}

// Added above a line, while CreditAdvance is added after it: a '*' line takes 32 + 64 = 96 pixels
// in all. A kind unknown to both takes no room, so the next line starts at the same y.
int32_t CreditSpaceBefore(uint8_t kind) {
  switch (kind) {
    case '*':
    case '+': return 32;
    case '-': return 12;
    default: return 0;
  }
}

int32_t CreditAdvance(uint8_t kind) {
  switch (kind) {
    case '*': return 64;
    case '+': return 48;
    case '-': return 36;
    case 'a':
    case '/': return 24;
    case ' ': return 16;
    default: return 0;
  }
}

// One pixel each 14 ms. It starts at -600, which puts the first line below a screen 600 high, and
// reaches 0 after 8.4 seconds.
int32_t CreditsPosition(uint32_t elapsedMs) { return RoundHalfEven(elapsedMs / 14.0 - 600); }

bool DrawCreditLines(const TCreditsView& v, const TLayer& target, const TLayer& background, int32_t position) {
  // In the loop DrawCreditLine stands to the left of &&, so every line in range is still drawn
  // after passed has become false.
  bool passed = true;
  if (!v.lines || !v.pixels) return passed;
  int64_t y = -int64_t(position);
  for (size_t n = 1; n <= v.lines->size(); ++n) {
    const uint8_t k = (*v.lines)[n - 1].kind;
    y += CreditSpaceBefore(k);
    if (v.modActive) y += 6;
    // Lines far off the screen have no row to draw (their heights are the file's word).
    if (k != ' ' && y > -(int64_t(1) << 30) && y < target.height)
      passed = DrawCreditLine(v, target, background, int(n), int(y)) && passed;
    y += CreditAdvance(k);
  }
  return passed;
}

// ---- the form -------------------------------------------------------------------------------

TTitleForm* CreditsForm() { return g_credits; }

TTitleForm* CreateCreditsForm() {
  g_credits = TDXControl::Create<TTitleForm>(Desktop, 0, 0, 800, 600, u"TitleForm");
  g_credits->Hide();
  return g_credits;
}

void ShowCredits() {
  if (g_credits) g_credits->Show();
}

TTitleForm::~TTitleForm() {
  if (g_credits == this) g_credits = nullptr;
}

// The picture is loaded twice: Background is copied to the screen, while BlendBackground is held
// in system memory and read pixel by pixel when text is mixed over it.
void TTitleForm::FormInit() {
  ScreenMode = 1;
  Background = PictureSurface("CreditBkImage", "CreditsBk.tga", false);
  BlendBackground = PictureSurface("CreditBkImage", "CreditsBk.tga", true);
  if (AnimateCreditWater) WaterMask = PictureSurface("CreditBkMask", "CreditsBkMask.tga", true);
  CurrentSet = 1;
}

void TTitleForm::OnShow() {
  // A mod's value counts only while a mod is active and only if it is above 0; otherwise the
  // standard one is used.
  auto modValue = [](int value, int fallback) { return ModActive && value > 0 ? value : fallback; };
  FadeRows = modValue(CreditsDark1, 50);
  TopRow = modValue(CreditsDark2, 0);
  ChangeStart = modValue(CreditsChange1, 340);
  ChangeEnd = modValue(CreditsChange2, 360);
  // Loaded is still false on the first showing only, so the logo bar is decided and its pictures
  // are made once. StartSet below sets Loaded, so it has to come after.
  if (!Loaded) {
    LogoBar = !ModActive;
    if (LogoBar) {
      Logo1 = PictureSurface("VostekLogoIm", "black_vosteklogo.tga", true);
      Logo1Selected = PictureSurface("VostekLogoSelIm", "black_vosteklogo_sel.tga", true);
      Logo2 = PictureSurface("MARLLogoIm", "black_marllogo.tga", true);
      Logo2Selected = PictureSurface("MARLLogoSelectedIm", "black_marllogo_selected.tga", true);
    }
  }
  StartSet(1);
  CreditsShowing = true;
  // The cursor goes into each frame as it is presented, so it may stay over the credits.
  DrawCursorImage(0);
}

void TTitleForm::StartSet(int32_t set) { StartCredits(kSetFiles[set ? 1 : 0][0], kSetFiles[set ? 1 : 0][1], set ? 1 : 0); }

void TTitleForm::StartCredits(const std::string& lineFile, const std::string& pixelFile, int32_t set) {
  // The files are read again only when the set changes, but the clock restarts on every call, so
  // showing the same set again plays it from the start.
  if (!Loaded || set != CurrentSet) {
    std::vector<uint8_t> bytes;
    Lines = GameReadFile(GameLocalizedName(lineFile), bytes) ? ParseCreditLines(bytes) : std::vector<TCreditLine>{};
    // Emptied first, so that a failed read does not leave the pixels of the other set under the
    // new lines.
    Pixels.clear();
    GameReadFile(GameLocalizedName(pixelFile), Pixels);
    Loaded = true;
    CurrentSet = set;
  }
  // 0 means the credits are running; Paint takes only a position above 0 as frozen.
  FrozenPosition = 0;
  FreezeTime = 0;
  StartTime = TickCountMs();
}

void TTitleForm::Paint() {
  const uint32_t now = TickCountMs();
  // The frame loop paces the screen: each frame draws the position of its moment.
  const int32_t position = CreditsPosition(now - StartTime);
  LastPosition = position;
  // Steps through 0, 1 and 2, so each frame renews one third of the water rows.
  if (AnimateCreditWater) WaterPhase = (std::abs(WaterPhase) + 1) % 3;
  AllPassed = true;
  auto usable = [](TSurf* s) {
    try {
      return s && s->Activate();
    } catch (const std::exception&) {
      return false;  // a missing picture leaves the screen black
    }
  };
  if (usable(Background.get())) Canvas->BltSurface(Background.get(), 0, 0, 0, 0, Width, Height, 0);
  else Canvas->FillRect(0, 0, Width, Height, 0);
  if (Canvas->LockLayer()) {
    TLayer back;
    if (usable(BlendBackground.get()) && BlendBackground->LockAsLayer()) back = BlendBackground->layerView;
    const TCreditsView view{&Lines, &Pixels, FadeRows, TopRow, ChangeStart, ChangeEnd, LogoBar, ModActive, CurrentSet};
    if (FrozenPosition > 0) {
      DrawCreditLines(view, Canvas->Layer, back, FrozenPosition);
      if (LogoBar && now - FreezeTime >= 5000) StartSet(CurrentSet == 1 ? 0 : 1);
    } else {
      AllPassed = DrawCreditLines(view, Canvas->Layer, back, position);
      // Before the first line enters the screen nothing is in the way either, so a position above
      // 1000 is asked for. A mod skips that test, but a negative position stored then does not
      // count as frozen.
      if (AllPassed && (position > 1000 || ModActive)) {
        FrozenPosition = position;
        FreezeTime = now;
      }
    }
    if (AnimateCreditWater && usable(WaterMask.get()) && WaterMask->LockAsLayer() && Background->LockAsLayer()) {
      const TLayer& mask = WaterMask->layerView;
      const double t = position / 5.0;
      for (int i = 100; i < std::min(600, mask.height); ++i) {
        if (i % 3 != WaterPhase) continue;
        const double e = i + t, s = 0.15 * std::sin(e / 13);
        // s stays within 0.15 either way and is multiplied by 0 to 2, so the brightness moves
        // between 0.7 and 1.3.
        const double factor = 1 + s * (1 + std::sin(e / 5));
        for (int x = 0; x < std::min(800, mask.width); ++x) {
          const uint16_t m = mask.Row(i)[x];
          if (m <= 0x8FF) continue;
          // The colour comes from the mask and not from the background, so the changes do not
          // build up from frame to frame.
          const TRgb c = Unpack(m);
          const uint16_t p = RGBToColor16Clamped(RoundHalfEven(c.r * factor), RoundHalfEven(c.g * factor),
                                                 RoundHalfEven(c.b * factor));
          // Written to both copies so that text is mixed with the same water that is shown. The
          // background was already copied to the canvas above, so the new rows appear with the
          // next frame.
          if (i < Background->layerView.height && x < Background->layerView.width) Background->layerView.Row(i)[x] = p;
          if (i < back.height && x < back.width) back.Row(i)[x] = p;
        }
      }
      WaterMask->Unlock();
    }
    if (Background) Background->Unlock();
    if (BlendBackground) BlendBackground->Unlock();
    Canvas->Unlock();
  }
  if (LogoBar) {
    // Painted after the text, so the bar covers whatever lies in its strip.
    Canvas->FillRect(0, Height - kLogoBarHeight, Width, kLogoBarHeight, 0);
    TSurf* first = CurrentSet == 1 ? Logo1Selected.get() : Logo1.get();
    TSurf* second = CurrentSet == 1 ? Logo2.get() : Logo2Selected.get();
    if (usable(first)) DrawLogo(first, 0);
    // The second logo starts where the first one ends, or at the left edge if the first cannot be
    // used.
    if (usable(second)) DrawLogo(second, usable(first) ? first->width : 0);
  }
}

void TTitleForm::DrawLogo(TSurf* logo, int x) {
  Canvas->BltSurface(logo, x, Height - logo->height, 0, 0, logo->width, logo->height, 0);
}

bool TTitleForm::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evLeftDown && event.IsMouse) {
    if (LogoBar && event.Y >= Height - kLogoBarHeight && event.Y <= Height) {
      // X 0 to 101 starts set 1 and 102 to 201 set 0. A click further right on the bar does
      // nothing but is still taken, so it does not close the credits.
      if (event.X >= 0 && event.X <= 101) StartSet(1);
      else if (event.X >= 102 && event.X <= 201) StartSet(0);
      return true;
    }
    Close();
    return true;
  }
  if (event.Kind == evKeyDown && (event.Key == 13 || event.Key == 27)) {
    Close();
    return true;
  }
  return false;
}

void TTitleForm::Close() {
  Hide();
  CreditsShowing = false;
}

void TTitleForm::OnHide() {
  // Cleared here as well as in Close, so hiding the form by another route also ends the showing.
  CreditsShowing = false;
  for (TSurf* s : {Background.get(), BlendBackground.get(), WaterMask.get()})
    if (s) s->Deactivate();
  // The demo menu is shown only when there is no main menu.
  if (TMainMenu_ver2* menu = MainMenu()) menu->Show();
  else if (TDXForm* demo = DemoMenu()) demo->Show();
}

}  // namespace zk
