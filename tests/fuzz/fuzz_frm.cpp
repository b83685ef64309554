// ".frm" ASCII films on arbitrary bytes: a film that loads draws every frame into a small and a
// screen-sized layer; one that does not load is left empty and names the film in its error.
#include <cstdlib>

#include "engine/media/MAsciiVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::TAsciiPlayer player;
  if (!player.LoadBytes(std::vector<uint8_t>(data, data + size), "fuzz.frm")) {
    if (player.Error.find("\"fuzz.frm\"") == std::string::npos || player.FrameCount() != 0) abort();
  } else {
    zk::TLayer* small = zk::NewLayer(20, 20);
    zk::TLayer* screen = zk::NewLayer(640, 480);
    for (int i = 0; i < player.FrameCount() && i < 64; ++i) {
      player.DrawFrame(i, small);
      player.DrawFrame(i, screen);
    }
    zk::FreeLayer(small);
    zk::FreeLayer(screen);
  }
  if (zk::TLayer* bitmap = zk::DecodeBitmapFile(std::vector<uint8_t>(data, data + size))) zk::FreeLayer(bitmap);
  return 0;
}
