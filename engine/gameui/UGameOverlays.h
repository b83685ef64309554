// The overlays of the game window: small controls that repaint themselves every frame from a
// software layer: three performance meters, fifteen right-aligned and seven left-aligned one-line
// texts over a darkened copy of the world picture, and the face portrait.
#pragma once
#include <array>
#include <string>

#include "engine/graphics/Meter.h"
#include "engine/ui/UDXControls.h"

namespace zk {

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
};

struct TGameOverlays {
  TXichtLayer* face = nullptr;
  std::array<TMeterLayer*, 3> meters{};
  std::array<TTextLayer*, 8> leftLines{};    // 1 to 7
  std::array<TTextLayer*, 16> rightLines{};  // 1 to 15
  int32_t lastTop = -1000000, lastScreenWidth = -1;
};
TGameOverlays& GameOverlays();

void CreateGameOverlayLayers(TDXControl* gameWindow);
// Moves the right-aligned lines under a top offset and re-aligns them to the screen's width.
void LayoutStatusTextLines(int32_t top);

}  // namespace zk
