// 10,000 mouse moves dispatched through a form of 200 controls (20 panels of 9 buttons each,
// plus the panels' own labels), with hover tracking on every button.
#include <benchmark/benchmark.h>

#include "engine/ui/UDXControls.h"
#include "platform/display/Display.h"

namespace {

using namespace zk;

class TBenchButton : public TDXControl {};

void BM_MouseMovesThroughTree(benchmark::State& state) {
  SetDisplayDevice(std::make_unique<display::HeadlessDevice>());
  DisplaySettings.screenWidth = 1024;
  DisplaySettings.screenHeight = 768;
  CreateDesktop();
  auto* form = TDXControl::Create<TDXForm>(Desktop, 0, 0, 1024, 768, u"BenchForm");
  int count = 0, hovers = 0;
  for (int p = 0; p < 20; ++p) {
    auto* panel = TDXControl::Create<TDXControl>(form, (p % 5) * 200, (p / 5) * 190, 190, 180, u"Panel");
    ++count;
    for (int b = 0; b < 9; ++b, ++count) {
      auto* button = TDXControl::Create<TBenchButton>(panel, (b % 3) * 60, (b / 3) * 60, 55, 55, u"Button");
      button->OnMouse = [&hovers](TDXControl*, TDXEvent& e) { hovers += e.Kind == evMouseEnter; };
    }
  }
  while (count < 199) {  // the form and 199 controls below it
    TDXControl::Create<TDXControl>(form, 1000, 760, 2, 2, u"Label");
    ++count;
  }
  form->Show();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const int x = (i * 37) % 1024, y = (i * 53) % 768;
      benchmark::DoNotOptimize(Desktop->DispatchMessage(display::WM_MOUSEMOVE, 0, intptr_t(y << 16 | x)));
    }
  }
  state.counters["hovers"] = hovers;
  DestroyDesktop();
}
BENCHMARK(BM_MouseMovesThroughTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
