// The script editor's text on a 1 MB source of 20,000 lines: loading and highlighting it beside a
// plain read and line split of the same file (the ratio is printed, aim 3 or less); one key typed
// while a "{" stands open at the top of the file, alone and with the editor control's repaint (the
// 99th percentile, aim under 1 ms with the repaint, beside the same rows drawn as plain text);
// Replace All of 10,000 hits and its Undo (aim under 50 ms each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "editor/scripting/EdScriptText.h"
#include "platform/fs/FileSystem.h"

// Without Qt the control is not built, and the key is timed without its repaint only.
#if ZK_BENCH_EDITOR_CONTROL
#include <QApplication>
#include <QImage>
#include <QPainter>

#include "editor/ui/EdMyEdit.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 20000;

// About 1 MB: 20,000 lines of declarations, code, strings and comments, "unit" standing in every
// other line (10,000 hits).
std::string MakeSource() {
  std::string s;
  s.reserve(1u << 20);
  for (int i = 0; i < kLines; ++i) {
    switch (i % 4) {
      case 0: s += "  unit := AddComAttackUnit(side, " + std::to_string(i) + ", " + std::to_string(i * 7) + ");   // unit made here\r\n"; break;
      case 1: s += "  if Count(list) > 10 then SetText('a text of the mission, line " + std::to_string(i) + "');\r\n"; break;
      case 2: s += "  for k := 1 to 20 do unit := unit + k * 3 div 2 mod 7; { a little comment }\r\n"; break;
      default: s += "  every 0$5 do begin Wait(35); Display(k, 'done'); end;  // keep it going\r\n"; break;
    }
  }
  return s;
}

const std::string& SourcePath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zk_bench_script_editor.src").string();
    const std::string s = MakeSource();
    zk::fs::WriteWholeFile(p, s.data(), s.size());
    return p;
  }();
  return path;
}

void BM_PlainReadAndSplit(benchmark::State& state) {
  const std::string& path = SourcePath();
  for (auto _ : state) {
    std::vector<uint8_t> data;
    zk::fs::ReadWholeFile(path, data);
    std::vector<std::string> lines;
    const char* p = reinterpret_cast<const char*>(data.data());
    const char* end = p + data.size();
    while (p < end) {
      const char* e = std::find(p, end, '\n');
      const char* cut = (e > p && e[-1] == '\r') ? e - 1 : e;
      lines.emplace_back(p, cut);
      p = e + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_LoadAndHighlight(benchmark::State& state) {
  const std::string& path = SourcePath();
  for (auto _ : state) {
    zk::ed::TEdText text;
    text.LoadFromFile(path);
    benchmark::DoNotOptimize(text.LineCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadAndHighlight)->Unit(benchmark::kMillisecond);

// The load with the tokens of every line made, as when the user has scrolled through the whole
// module: what loading costs once each line's colours have been asked for.
void BM_LoadAndHighlightEveryLine(benchmark::State& state) {
  const std::string& path = SourcePath();
  size_t tokens = 0;
  for (auto _ : state) {
    zk::ed::TEdText text;
    text.LoadFromFile(path);
    tokens = 0;
    for (int32_t line = 1; line <= text.LineCount(); ++line) tokens += text.GetLine(line)->tokens.size();
    benchmark::DoNotOptimize(tokens);
  }
  if (tokens == 0) state.SkipWithError("no line got its tokens");
  state.counters["tokens"] = double(tokens);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadAndHighlightEveryLine)->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Keys typed at the top (behind the open "{"), in the middle and at the bottom, and Backspace,
// each timed alone.
void BM_KeyWithBraceOpenAtTop(benchmark::State& state) {
  zk::ed::TEdText text;
  text.LoadFromFile(SourcePath());
  text.SetCursorPos(1, 1);
  text.KeyPress('{');
  std::vector<double> micros;
  int32_t lines[] = {1, kLines / 2, kLines - 1};
  size_t n = 0;
  for (auto _ : state) {
    const int32_t line = lines[n % 3];
    text.SetCursorPos(4, line);
    const auto t0 = Clock::now();
    if (n % 2 == 0) text.KeyPress('x');
    else text.KeyDown(zk::ed::ekBackspace, {});
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++n;
  }
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["max_us"] = micros.empty() ? 0.0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_KeyWithBraceOpenAtTop)->Iterations(6000);

#if ZK_BENCH_EDITOR_CONTROL
// The same keys with the control's repaint, as the window shows them: the text's change, the
// highlight of the changed lines, then the rows the control asks to draw again (the view
// scrolled to the line beforehand and drawn once, so that only the key's own repaint is timed),
// into an image of the view's size. The reference: every row of the same view drawn as plain
// text, one colour and one call a row.
void BM_KeyWithRepaint(benchmark::State& state) {
  zk::ed::TMyEdit edit;
  edit.resize(900, 700);
  edit.show();
  zk::ed::TEdText& text = edit.Text();
  text.LoadFromFile(SourcePath());
  text.SetCursorPos(1, 1);
  text.KeyPress('{');
  QWidget* view = edit.viewport();
  QImage shown(view->size(), QImage::Format_RGB32), plain(view->size(), QImage::Format_RGB32);
  const int rowHeight = edit.CellHeight();
  QFont font(zk::ed::EditorFontName(), zk::ed::EditorFontSize());  // the control's own font
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  std::vector<double> micros, reference;
  double drawnRows = 0;
  const int32_t lines[] = {1, kLines / 2, kLines - 1};
  size_t n = 0;
  for (auto _ : state) {
    const int32_t line = lines[n % 3];
    text.SetCursorPos(4, line);
    view->render(&shown);
    const std::string before = text.GetLineText(line);
    const auto t0 = Clock::now();
    if (n % 2 == 0) text.KeyPress('x');
    else text.KeyDown(zk::ed::ekBackspace, {});
    const QRegion changed = edit.PendingRegion();
    if (!changed.isEmpty()) view->render(&shown, changed.boundingRect().topLeft(), changed);
    const auto t1 = Clock::now();
    if (changed.isEmpty() || text.GetLineText(line) == before) {
      state.SkipWithError("the key changed nothing on the screen");
      break;
    }
    drawnRows += changed.boundingRect().height() / rowHeight;
    {
      QPainter p(&plain);
      p.setFont(font);
      p.fillRect(plain.rect(), Qt::darkBlue);
      p.setPen(Qt::yellow);
      for (int32_t l = text.TopLine(), y = 0; l <= text.TopLine() + text.visibleRows; ++l, y += rowHeight)
        if (const zk::ed::TEdLine* row = text.GetLine(l))
          p.drawText(QRect(0, y, plain.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     QString::fromLatin1(row->text.data(), qsizetype(row->text.size())));
    }
    const auto t2 = Clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    reference.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    ++n;
  }
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["plain_p99_us"] = Percentile(reference, 0.99);
  state.counters["rows"] = double(text.visibleRows + 1);
  state.counters["rows_drawn"] = n ? drawnRows / double(n) : 0.0;
}
BENCHMARK(BM_KeyWithRepaint)->Iterations(std::getenv("ZK_BENCH_SHORT") ? 60 : 3000);
#endif

// The "{" itself typed at the top and taken away again: every line below changes its comment state.
void BM_BraceToggleAtTop(benchmark::State& state) {
  zk::ed::TEdText text;
  text.LoadFromFile(SourcePath());
  std::vector<double> micros;
  size_t n = 0;
  for (auto _ : state) {
    text.SetCursorPos(1, 1);
    const auto t0 = Clock::now();
    if (n % 2 == 0) text.KeyPress('{');
    else text.KeyDown(zk::ed::ekDelete, {});
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++n;
  }
  state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(BM_BraceToggleAtTop)->Iterations(400);

void BM_ReplaceAllAndUndo(benchmark::State& state) {
  const std::string source = MakeSource();
  double replaceMs = 0, undoMs = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    zk::ed::TEdText text;
    zk::ed::TFindReplaceOptions options;
    text.options = &options;
    text.SetText(source);
    options.findText = "unit :=";
    options.replaceText = "troop :=";
    options.replaceMode = options.replaceAll = true;
    options.forward = options.global = options.caseSensitive = true;
    options.fromCursor = false;
    const auto t0 = Clock::now();
    text.InitSearchStart();
    text.FindNext();
    const auto t1 = Clock::now();
    hits = text.UndoCount() / 2;
    text.Undo();
    const auto t2 = Clock::now();
    replaceMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    undoMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    if (text.UndoCount() != 0) state.SkipWithError("undo left records");
  }
  state.counters["hits"] = double(hits);
  state.counters["replace_ms"] = replaceMs;
  state.counters["undo_ms"] = undoMs;
}
BENCHMARK(BM_ReplaceAllAndUndo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Every load keeps the memory the allocator took from one round to the next: the figures are the
  // work, not the price of giving a megabyte back to the system and faulting it in again, which
  // on one machine varies tenfold from hour to hour and fell on the plain read alone.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#if ZK_BENCH_EDITOR_CONTROL
  // The control is drawn off screen, as on a build machine without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
#endif
  return zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& t) {
    const double plain = t["BM_PlainReadAndSplit"], load = t["BM_LoadAndHighlight"];
    if (plain > 0) std::printf("load and highlight / plain read and split: %.2f (aim 3 or less)\n", load / plain);
    const double every = t["BM_LoadAndHighlightEveryLine"];
    if (plain > 0 && every > 0)
      std::printf("load with every line's tokens / plain read and split: %.2f\n", every / plain);
  });
}
