// The overlays of the game window: small controls that repaint themselves every frame from a
// software layer: three performance meters, fifteen right-aligned and seven left-aligned one-line
// texts over a darkened copy of the world picture, and the face portrait, which shows the face of
// the person talking now.
#pragma once
#include <array>
#include <span>
#include <string>

#include "engine/foundation/URandom.h"
#include "engine/gameui/UFacePictures.h"
#include "engine/graphics/Meter.h"
#include "engine/ui/UDXControls.h"

namespace zk {

struct tclovek;

class TTopLayer : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  virtual void PaintLayer(TLayer* target) { (void)target; }
  const char* ClassName() const override { return "TTopLayer"; }
};

class TMeterLayer : public TTopLayer {
 public:
  void Init() override;
  void Done() override;
  void PaintLayer(TLayer* target) override;
  const char* ClassName() const override { return "TMeterLayer"; }
  TMeter* meter = nullptr;
};

class TTextLayer : public TTopLayer {
 public:
  void Init() override;
  void Done() override;
  void PaintLayer(TLayer* target) override;
  const char* ClassName() const override { return "TTextLayer"; }
  std::u16string Caption() const override { return text; }
  // Stores, measures and shows the text (an empty text hides the line).
  void SetText(const std::u16string& value);

  bool rightAligned = false;
  std::u16string text;
  TRect measured{0, 0, 0, 0};
};

class TXichtLayer : public TTopLayer {
 public:
  void Init() override;
  void Done() override;
  void PaintLayer(TLayer* target) override;
  const char* ClassName() const override { return "TXichtLayer"; }
  TLayer* layer = nullptr;
  // The radio noise is one player's view: it draws from a generator of its own, never from the
  // numbered streams, which are lock-step state.
  TRuntimeRandom noise{0x4AD10u};
};

struct TGameOverlays {
  TXichtLayer* face = nullptr;
  std::array<TMeterLayer*, 3> meters{};
  std::array<TTextLayer*, 8> leftLines{};    // 1 to 7
  std::array<TTextLayer*, 16> rightLines{};  // 1 to 15
  int32_t lastTop = -1000000, lastScreenWidth = -1;
};
TGameOverlays& GameOverlays();

// Makes the overlays on the game window and attaches the drawing, game-tick and presentation
// meters to the three meter overlays.
void CreateGameOverlayLayers(TDXControl* gameWindow);
// Moves the right-aligned lines under a top offset and re-aligns them to the screen's width.
void LayoutStatusTextLines(int32_t top);

// The widths, in pixels, at which the subtitles and the message lines are wrapped.
constexpr int kSubtitleWrapWidth = 550;
constexpr int kMessageWrapWidth = 400;

// Wraps the texts, in order, at `width` pixels into the lines, a long text taking several lines,
// until the lines run out; returns how many lines it filled. The lines left over are not touched.
size_t WrapIntoTextLines(std::span<TTextLayer* const> lines, std::span<const std::u16string> texts, int width);
// The session's message lines, in white, wrapped into the fifteen right-aligned lines; the lines
// left over are hidden.
void ShowMessageLines(std::span<const std::u16string> texts);
// The three meters are shown while the performance display is on.
void ShowPerformanceMeters(bool on);
// The performance meters in their overlays' order (drawing, game tick, presentation) and the place
// of each on the game window; the editor's map view shows them at the same places.
constexpr int kPerformanceMeterCount = 3;
TMeter& PerformanceMeter(int index);
TRect PerformanceMeterBounds(int index);

// One frame of the talking face: the speaker's portrait with the eyebrow row of its mood (0..2),
// the eye column of its second face state (0..2) and its mouth frame (0 closed, 1..4 talking)
// drawn in, and radio noise over it while the line comes over the radio. The talking frames of a
// portrait are made the first time it talks. No speaker, or one without a face, hides the overlay.
void ShowTalkingFace(const tclovek* speaker, int32_t row, int32_t column, int32_t mouth, bool radio);
// Radio noise: now and then the whole picture jumps, every row is shifted left by a few pixels
// (the pixels shifted out come in on the right) and short runs of grey-white specks cross it.
void AddRadioNoise(const TPixelView& picture, TRuntimeRandom& random);

}  // namespace zk
