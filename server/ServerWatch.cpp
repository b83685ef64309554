#include "server/ServerWatch.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/Tga.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_textout.h"
#include "engine/render/UFogView.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UPlainControls.h"
#include "server/ServerMainMenu.h"

namespace zk {

TServerWatch::TServerWatch(std::unique_ptr<display::Device> device) : device_(std::move(device)) {}

TServerWatch::~TServerWatch() {
  WholeMapView = false;
  FreeLayer(screen_);
  FreeLayer(menuPicture_);
  back_.reset();
  if (device_) device_->Close();
}

bool TServerWatch::Open(int width, int height, std::string& error) {
  display::WindowConfig config;
  config.title = "Brenmark Dedicated Server (v1.10) - Debug Window";
  config.width = width;
  config.height = height;
  if (!device_->OpenWindow(config, error)) return false;
  if (device_->SetMode(true, width, height) != display::DD_OK) {
    error = "the window's mode " + std::to_string(width) + "x" + std::to_string(height) + " is not available";
    return false;
  }
  width_ = width;
  height_ = height;
  back_ = device_->CreateSurface(width, height, true);
  screen_ = NewLayer(width, height);
  LoadGameSpriteSets();
  InitScreenTextFont();
  menuPicture_ = LoadLayerFromImage("Menu\\Pelt\\menu-main.tga");
  return true;
}

void TServerWatch::DrawMenu() {
  for (int y = 0; y < height_; ++y) std::fill_n(screen_->Row(y), width_, uint16_t(0));
  if (menuPicture_) {
    // The picture centred, cut where it is larger than the window.
    const int ox = (width_ - menuPicture_->width) / 2, oy = (height_ - menuPicture_->height) / 2;
    for (int y = std::max(0, oy); y < std::min(height_, oy + menuPicture_->height); ++y) {
      const int x0 = std::max(0, ox), x1 = std::min(width_, ox + menuPicture_->width);
      if (x1 > x0) std::memcpy(screen_->Row(y) + x0, menuPicture_->Row(y - oy) + (x0 - ox), size_t(x1 - x0) * 2);
    }
  }
  // The version line in the bottom right corner, or the bottom left for a mod that asks.
  // The server's menu form holds the line once it has been shown.
  const TServerMainMenu* menu = ServerMainMenu();
  const std::u16string caption = menu && menu->VersionLabel && !menu->VersionLabel->Text.empty()
                                     ? menu->VersionLabel->Text
                                     : MainMenuVersionCaption(GetText(1024), ModActive, ModVer);
  const TRect r = MeasureScreenText(0, 0, caption);
  const int textWidth = r.Right - r.Left;
  const int x = ModActive && ModVerAlign == 1 ? 10 : width_ - textWidth - 10;
  DrawScreenText(screen_, x, height_ - 20, caption, 0xFFFF, true);
}

bool TServerWatch::Frame(int32_t game) {
  if (closed_) return false;
  display::Message m;
  while (device_->PollMessage(m)) {
    if (m.msg == display::WM_CLOSE || m.msg == display::WM_DESTROY) {
      closed_ = true;
      return false;
    }
    if (m.msg == display::WM_KEYDOWN && game != 0) {
      if (m.wParam == display::VK_LEFT) ViewOrigin.x -= kScrollStep;
      if (m.wParam == display::VK_RIGHT) ViewOrigin.x += kScrollStep;
      if (m.wParam == display::VK_UP) ViewOrigin.y -= kScrollStep;
      if (m.wParam == display::VK_DOWN) ViewOrigin.y += kScrollStep;
      ClampViewport();
    }
  }
  // The server plays no side: while a game runs its operator watches the whole map, fog or
  // none, shots and explosions in the dark included. Only the drawing sees it so; the world
  // keeps the fog every player's machine has.
  WholeMapView = game != 0;
  if (game != 0) {
    if (game != shownGame_) {
      // A new game: the view of the window's size where the mission put it.
      shownGame_ = game;
      ViewSize = {uint16_t(width_), uint16_t(height_)};
      ClampViewport();
      InvalidateWorldView();
    }
    GameFrameUpdate();
    PresentWorldLayer(screen_);
  } else {
    shownGame_ = 0;
    DrawMenu();
  }
  // The layer's 5-6-5 pixels to the back surface in the display's own format.
  uint8_t* pixels = nullptr;
  int pitch = 0;
  if (back_->Lock(pixels, pitch) != display::DD_OK) return true;
  const display::PixelMasks masks = device_->PrimaryMasks();
  const bool same = masks.red == 0xF800 && masks.green == 0x07E0 && masks.blue == 0x001F;
  for (int y = 0; y < height_; ++y) {
    auto* to = reinterpret_cast<uint16_t*>(pixels + size_t(y) * size_t(pitch));
    const uint16_t* from = screen_->Row(y);
    if (same) {
      std::memcpy(to, from, size_t(width_) * 2);
    } else {
      // 5-5-5: green loses its lowest bit.
      for (int x = 0; x < width_; ++x) to[x] = uint16_t(((from[x] >> 1) & 0x7FE0) | (from[x] & 0x001F));
    }
  }
  back_->Unlock();
  device_->Present(*back_, false);
  ++frames_;
  return true;
}

}  // namespace zk
