// Short texts drawn straight into 16-bit layers in the screen-text font, with inline colour
// codes ("^" and six hexadecimal digits naming blue, green and red), and text-background darkening.
#pragma once
#include <cstdint>
#include <string>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/PFonts.h"

namespace zk {

extern const TDXFont* ScreenTextFont;
extern uint16_t ScreenTextColor;

void InitScreenTextFont();
TRect MeasureScreenText(int x, int y, const std::u16string& text);
void DrawScreenText(TLayer* layer, int x, int y, const std::u16string& text, uint16_t colour, bool clip);
int FindScreenTextBreak(const std::u16string& text, int width);
void SplitFirstLine(std::u16string& text, std::u16string& rest, int width);
void DarkenLayerRect(TLayer* layer, const TRect& rect);
void DarkenCopyLayerRect(const TLayer* source, TLayer* target, const TRect& sourceRect, int targetX, int targetY);

}  // namespace zk
