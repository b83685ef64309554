// ".klx" films on arbitrary bytes: a film that loads draws every frame, forward and back, without
// touching memory outside its picture; one that does not load names the film in its error.
#include <cstdlib>

#include "engine/media/MKelVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::TKelVideo v;
  if (!v.LoadBytes(std::vector<uint8_t>(data, data + size), "fuzz.klx")) {
    if (v.Error.find("\"fuzz.klx\"") == std::string::npos || v.FrameCount() != 0) abort();
    return 0;
  }
  zk::TLayer* target = zk::NewLayer(v.Width, v.Height);
  for (int i = 0; i < v.FrameCount(); ++i) v.DrawFrame(i, target);
  v.DrawFrame(0, target);
  zk::FreeLayer(target);
  return 0;
}
