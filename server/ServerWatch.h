// The server's debug window ("Debug Window" of the options, HasWindow in Dedicated.ini): a
// window of the game's own display in which the operator watches the hosted matches. While a
// game runs it shows the game's view of the whole map, as a spectator sees it, whatever the fog
// (the arrow keys move it); between games the
// main menu's picture with the version line. It only reads the world: the game runs the same
// with it or without it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Display.h"

namespace zk {

struct TLayer;

class TServerWatch {
 public:
  static constexpr int32_t kScrollStep = 32;

  explicit TServerWatch(std::unique_ptr<display::Device> device);
  ~TServerWatch();
  TServerWatch(const TServerWatch&) = delete;
  TServerWatch& operator=(const TServerWatch&) = delete;

  // Opens the window and loads the pictures the world is drawn with; false with `error`.
  bool Open(int width, int height, std::string& error);
  // One frame: the window's messages, then the picture. `game` counts the hosted games (0 while
  // none runs); a new number starts the view at the new map. False once the window was closed.
  bool Frame(int32_t game);

  display::Device& Device() { return *device_; }
  int32_t Frames() const { return frames_; }

 private:
  void DrawMenu();
  std::unique_ptr<display::Device> device_;
  std::unique_ptr<display::Surface> back_;
  TLayer* screen_ = nullptr;
  TLayer* menuPicture_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  int32_t shownGame_ = 0;
  int32_t frames_ = 0;
  bool closed_ = false;
};

}  // namespace zk
