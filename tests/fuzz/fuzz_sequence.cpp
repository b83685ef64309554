// Sequence scripts on arbitrary bytes, read into lines as the game reads them: the script runs
// for a number of steps with keys between them (Escape among them) on a test clock and a sound
// that plays for a while; every step ends, the line index stays within the script and the error
// list stays bounded.
#include <cstdlib>

#include "engine/foundation/PPakText.h"
#include "engine/media/MKelXSeq.h"
#include "platform/clock/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::TTestClock clock(1000);
  zk::SetClock(&clock);
  int32_t handle = 0, playing = 0;
  zk::TSequenceSound sound{[&](const std::string&) {
                             playing = 3;
                             return ++handle;
                           },
                           [&](int32_t h) { return h == handle && playing-- > 0; }, [](int32_t) {}};
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<std::string> lines;
  size_t position = 0;
  std::string line;
  while (zk::NextTextLine(bytes, position, line)) lines.push_back(line);
  zk::TKelXSeq s(-1, sound);
  s.SetLines(lines);
  static const int kKeys[] = {13, 27, 35, 37, 38, 39, 40, 65};
  for (size_t i = 0; i < 64 && !s.Ended; ++i) {
    s.Step();
    if (s.Line < 0 || size_t(s.Line) > lines.size() || s.Errors.size() > zk::kMaxSequenceErrors) abort();
    if (size > 0) s.KeyPress(kKeys[data[i % size] % 8]);
    clock.Advance(40);
  }
  s.Stop();
  zk::SetClock(nullptr);
  return 0;
}
