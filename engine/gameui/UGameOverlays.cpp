/*
 * Draws the game window's overlays and keeps one shared record of pointers to them.
 * CreateGameOverlayLayers has to run first: it fills the record, and the later calls find the
 * controls there and skip empty slots. Callers change an overlay's content, such as a line's text
 * or the face picture, and the next Paint hands the locked canvas to the class's PaintLayer. A
 * control that is done clears its own slot, so the record holds no pointer to it afterwards.
 */
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtPortret.h"

#include "engine/foundation/ULog.h"
#include "engine/world/UUnitTable.h"

#include "engine/graphics/U_textout.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/render/UWorldFrame.h"

namespace zk {

TGameOverlays& GameOverlays() {
  static TGameOverlays overlays;
  return overlays;
}

namespace {

// An overlay that goes leaves no pointer to it behind (the joins write the lines between games).
void ForgetOverlay(const TDXControl* c) {
  // The comparison is by address, so a control from an earlier window that ends after the record
  // was refilled clears nothing of the new one.
  TGameOverlays& o = GameOverlays();
  if (o.face == c) o.face = nullptr;
  for (auto& m : o.meters)
    if (m == c) m = nullptr;
  for (auto& l : o.leftLines)
    if (l == c) l = nullptr;
  for (auto& l : o.rightLines)
    if (l == c) l = nullptr;
}

}  // namespace

void TMeterLayer::Done() { ForgetOverlay(this); }
void TTextLayer::Done() { ForgetOverlay(this); }

void TTopLayer::Init() {
  TDXControl::Init();
  Overlay = true;
}

void TTopLayer::Paint() {
  if (Canvas && Canvas->LockLayer()) {
    PaintLayer(&Canvas->Layer);
    Canvas->Unlock();
  }
  // Asking for a repaint from within Paint keeps the overlay redrawn frame after frame; it stands
  // outside the lock test so that one failed lock does not end the cycle.
  Invalidate();
}

void TMeterLayer::Init() {
  TTopLayer::Init();
  meter = nullptr;
}

void TMeterLayer::PaintLayer(TLayer* target) {
  if (!meter) return;
  if (TLayer* graph = meter->Draw()) PasteLayerToLayer(graph, target);
}

void TTextLayer::Init() {
  TTopLayer::Init();
  text.clear();
  rightAligned = false;
}

void TTextLayer::SetText(const std::u16string& value) {
  // An unchanged text leaves early, so setting the same text again does not show a line that was
  // hidden meanwhile.
  if (value == text) return;
  text = value;
  measured = MeasureScreenText(0, 0, text);
  Hide();
  const int w = measured.Right - measured.Left, h = measured.Bottom - measured.Top;
  if (w > 1 && h > 1) {
    // The 10 extra pixels leave 5 on each side of the text, which PaintLayer draws at x = 5. A
    // right-aligned text 90 wide in a parent 800 wide gets Width 100 and Left 690, ending 10
    // pixels before the edge.
    Width = w + 10;
    if (rightAligned && Parent) Left = Parent->Width - Width - 10;
    Show();
  }
}

void TTextLayer::PaintLayer(TLayer* target) {
  if (const TLayer* world = GetObjectLayer())
    DarkenCopyLayerRect(world, target, {Left, Top, Left + Width, Top + Height}, 0, 0);
  DrawScreenText(target, 5, 0, text, ScreenTextColor, false);
}

void TXichtLayer::Init() {
  TTopLayer::Init();
  layer = NewLayer(80, 100);
}

void TXichtLayer::Done() {
  ForgetOverlay(this);
  FreeLayer(layer);
}

void TXichtLayer::PaintLayer(TLayer* target) {
  if (layer) PasteLayerToLayer(layer, target);
}

void AddRadioNoise(const TPixelView& v, TRuntimeRandom& r) {
  if (!v.pixels || v.width <= 0) return;
  // With Random(n) giving 0 to n-1, about one picture in a hundred jumps by 2 to 4 pixels; the
  // jump is drawn once, so all rows share it.
  const int32_t jump = r.Random(100) < 1 ? 2 + r.Random(3) : 0;
  // Each row is built in a buffer because shifting in place would overwrite pixels still to be
  // read. At width 80 and shift 7, x = 0 reads pixel 7 and x = 79 reads pixel 6.
  std::vector<uint16_t> row(size_t(v.width));
  for (int y = 0; y < v.height; ++y) {
    uint16_t* line = v.Row(y);
    const int32_t shift = (jump + r.Random(4)) % v.width;
    for (int x = 0; x < v.width; ++x) row[size_t(x)] = line[(x + shift) % v.width];
    for (int x = 0; x < v.width;) {
      if (r.Random(100) >= 5) {
        ++x;
        continue;
      }
      const int32_t run = r.Random(4) + r.Random(4);
      for (int k = 0; k < run && x + k < v.width; ++k) {
        // The grey base of 80 to 143 plus up to 15 per channel peaks at 158, so the sums fit in a
        // byte.
        const int32_t e = 80 + r.Random(64);
        const int32_t f = r.Random(16), g = r.Random(16), h = r.Random(16);
        row[size_t(x + k)] = RGBToDisplayColor(uint8_t(h + e), uint8_t(g + e), uint8_t(f + e));
      }
      // A run can be 0 long; stepping at least one pixel keeps the loop moving.
      x += std::max(run, 1);
    }
    std::copy(row.begin(), row.end(), line);
  }
}

void ShowTalkingFace(const tclovek* speaker, int32_t row, int32_t column, int32_t mouth, bool radio) {
  TXichtLayer* face = GameOverlays().face;
  if (!face) return;
  TXichtPortret* p = IsPersonUnit(speaker) ? DrawnUnitPortrait(speaker) : nullptr;
  if (!p || !face->layer) {
    face->Hide();
    return;
  }
  if (!p->partsMade) {
    try {
      p->LoadAllSubComponents();
      p->GenerateParts();
    } catch (const std::exception& e) {
      // A damaged phase picture: the face talks with the frames it has.
      LogWrite(LogEngine, std::string("Talking face of ") + speaker->person.name + ": " + e.what());
    }
    // Set after a failure too, so a damaged picture is tried and logged once, not on every frame.
    p->partsMade = true;
  }
  const TPixelView v = ViewOf(face->layer);
  p->DrawPortrait(v);
  p->DrawAnimRow(row, v);
  p->DrawAnimColumn(column, v);
  p->DrawAnimOverlay(mouth, v);
  if (radio) AddRadioNoise(v, face->noise);
  face->Show();
}

void CreateGameOverlayLayers(TDXControl* window) {
  TGameOverlays& o = GameOverlays();
  // The fresh record also resets lastTop and lastScreenWidth, so the next LayoutStatusTextLines
  // places the new lines anew.
  o = TGameOverlays{};
  o.face = TDXControl::Create<TXichtLayer>(window, 10, 65, 80, 100, u"Xicht");
  for (int i = 0; i < kPerformanceMeterCount; ++i) {
    const std::string name = "Meter cislo " + std::to_string(i + 1);
    const TRect b = PerformanceMeterBounds(i);
    o.meters[size_t(i)] = TDXControl::Create<TMeterLayer>(window, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top,
                                                          std::u16string(name.begin(), name.end()));
    o.meters[size_t(i)]->Hide();
    o.meters[size_t(i)]->meter = &PerformanceMeter(i);
  }
  for (int n = 1; n <= 7; ++n) {
    const std::string name = "LTextLayer " + std::to_string(n);
    o.leftLines[size_t(n)] = TDXControl::Create<TTextLayer>(window, 10, 150 + 15 * n, 100, 15, std::u16string(name.begin(), name.end()));
    o.leftLines[size_t(n)]->Hide();
  }
  for (int n = 1; n <= 15; ++n) {
    const std::string name = "RTextLayer " + std::to_string(n);
    TTextLayer* line = TDXControl::Create<TTextLayer>(window, 0, 50 + 15 * n, 100, 15, std::u16string(name.begin(), name.end()));
    line->rightAligned = true;
    line->Hide();
    o.rightLines[size_t(n)] = line;
  }
}

void LayoutStatusTextLines(int32_t top) {
  TGameOverlays& o = GameOverlays();
  const int32_t width = ScreenWidth();
  for (int n = 1; n <= 15; ++n) {
    TTextLayer* line = o.rightLines[size_t(n)];
    if (!line) continue;
    const bool visible = line->Visible;
    if (top + 10 != o.lastTop) {
      line->Hide();
      line->Top = 15 * n + top - 5;
      line->Show();
    }
    if (width != o.lastScreenWidth) {
      const std::u16string text = line->text;
      // The placeholder gets the line's usual text past SetText's early exit, so Left is worked
      // out again.
      line->text = u"?";
      line->SetText(text);
    }
    // Both steps above can show the line, so its earlier visibility is put back last.
    line->SetVisible(visible);
  }
  o.lastTop = top + 10;
  o.lastScreenWidth = width;
}

size_t WrapIntoTextLines(std::span<TTextLayer* const> lines, std::span<const std::u16string> texts, int width) {
  size_t filled = 0;
  for (const std::u16string& text : texts) {
    std::u16string line = text, rest;
    while (!line.empty() && filled < lines.size()) {
      SplitFirstLine(line, rest, width);
      // A line that began with blanks before a word too wide for it gives only the word.
      if (!line.empty()) {
        if (TTextLayer* l = lines[filled]) l->SetText(line);
        ++filled;
      }
      line = std::move(rest);
    }
  }
  return filled;
}

void ShowMessageLines(std::span<const std::u16string> texts) {
  std::vector<std::u16string> white;
  white.reserve(texts.size());
  for (const std::u16string& t : texts) white.push_back(u"^FFFFFF" + t);
  // Slot 0 of the array is unused, so the span starts at slot 1.
  const std::span<TTextLayer* const> lines(GameOverlays().rightLines.data() + 1, 15);
  // Starts at the first unfilled line; the empty text hides it and clears what an earlier message
  // left there.
  for (size_t n = WrapIntoTextLines(lines, white, kMessageWrapWidth); n < lines.size(); ++n)
    if (lines[n]) lines[n]->SetText(u"");
}

TMeter& PerformanceMeter(int index) {
  switch (index) {
    case 0: return DrawingMeter();
    case 1: return GameTickMeter();
    default: return PresentationMeter();
  }
}

TRect PerformanceMeterBounds(int index) {
  // Meters are 150 wide with a gap of 5: index 1 spans 165 to 315.
  const int left = 10 + 155 * index;
  return TRect{left, 30, left + 150, 80};
}

void ShowPerformanceMeters(bool on) {
  for (TMeterLayer* m : GameOverlays().meters)
    if (m) m->SetVisible(on);
}

}  // namespace zk
