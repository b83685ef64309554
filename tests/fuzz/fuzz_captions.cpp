// Caption files on arbitrary bytes: read in either encoding, parsed line by line, looked up at
// every frame around their times and drawn into a screen-sized layer.
#include <cstdlib>

#include "engine/media/MUniVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::TCapVideo captions;
  static zk::TLayer* screen = zk::NewLayer(640, 480);
  captions.LoadLines(zk::CaptionFileLines(std::vector<uint8_t>(data, data + size)));
  if (captions.Captions.size() > size_t(zk::kMaxCaptions)) abort();
  for (const auto& c : captions.Captions) {
    for (int32_t f : {c.start, c.end - 1, c.end})
      if (const int i = captions.FindCaption(f); i >= 0 && (f < captions.Captions[size_t(i)].start || f >= captions.Captions[size_t(i)].end)) abort();
    captions.Draw(c.start, screen);
  }
  return 0;
}
