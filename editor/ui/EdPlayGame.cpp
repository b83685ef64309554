// The play lines of game mode: the right click and the drag of the mouse, the orders sent and the
// check values of the running game.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <memory>

#include "editor/ui/EdGameMode.h"
#include "editor/ui/EdPlay.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/session/UGameTick.h"

namespace zk::ed {

namespace {

std::unique_ptr<std::ofstream>& OrdersOut() {
  static std::unique_ptr<std::ofstream> out;
  return out;
}

}  // namespace

bool TEdPlay::RunGameLine(const TPlayLine& line) {
  const auto& w = line.words;
  auto num = [&](size_t i) {
    int v = 0;
    PlayScriptNumber(w[i], v);
    return v;
  };
  if (line.verb == "orders") {
    OrdersOut() = std::make_unique<std::ofstream>(PathOf(w[0]));
    if (!*OrdersOut()) return Fail(line, "cannot write " + w[0]), true;
    // The players' orders: the game's own (the script's, the commanders') it makes again itself.
    CommandQueueHooks.orderSent = [](std::string_view text, int32_t sender) {
      if (OrdersOut() && sender != kOrderFromGame) *OrdersOut() << GameTickCounter() << ' ' << sender << ' ' << text << '\n' << std::flush;
    };
    return true;
  }
  if (line.verb == "checks") {
    PrintGameModeChecks(w[0] == "on");
    return true;
  }
  if (line.verb == "pass-shots") {
    // NAME-1.png ... NAME-N.png: the map view after each of the next N passes; the script waits.
    const std::string name = w[1];
    WatchEditModePasses(std::max(1, num(0)), [this, name](int pass, const QImage& picture) {
      picture.save(QString::fromStdString(PathOf(name + "-" + std::to_string(pass) + ".png").string()), "PNG");
    });
    awaitDeadline_ = QDateTime::currentMSecsSinceEpoch() + 300000;
    awaitLine_ = line.number;
    return true;
  }
  if (line.verb != "rclick" && line.verb != "drag") return false;
  QWidget* target = FindWidget(QString::fromStdString(w[0]));
  if (!target || !target->isVisible()) return Fail(line, "no widget \"" + w[0] + "\""), true;
  QPointer<QWidget> t = target;
  if (line.verb == "rclick") {
    const QPoint at(num(1), num(2));
    QTimer::singleShot(0, [t, at] {
      if (!t) return;
      QTest::mouseMove(t, at);
      if (t) QTest::mouseClick(t, Qt::RightButton, {}, at);
    });
    return true;
  }
  // The pointer comes to the start, the button goes down, the pointer travels in short moves with
  // the button held and the button comes up, each after a frame of the game: the game sees the
  // drag as a hand makes it (what the last line did, such as a minimap click moving the view,
  // is on the screen before the drag starts).
  const QPoint from(num(1), num(2)), to(num(3), num(4));
  const auto move = [t](QPoint p, Qt::MouseButtons held) {
    if (!t) return;
    QMouseEvent e(QEvent::MouseMove, p, t->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(t, &e);
  };
  staged_.push_back([move, from] { move(from, Qt::NoButton); });
  staged_.push_back([t, from] {
    if (t) QTest::mousePress(t, Qt::LeftButton, {}, from);
  });
  for (int i = 1; i <= 4; ++i) staged_.push_back([move, p = from + (to - from) * i / 4] { move(p, Qt::LeftButton); });
  staged_.push_back([t, to] {
    if (t) QTest::mouseRelease(t, Qt::LeftButton, {}, to);
  });
  framesAtStage_ = GameModeFramesPresented();
  stageDeadline_ = QDateTime::currentMSecsSinceEpoch() + 1000L * kAwaitSeconds;
  awaitLine_ = line.number;
  return true;
}

bool TEdPlay::RunStagedInput() {
  if (staged_.empty()) return true;
  // A step waits for a frame the game presented after the last one (edit mode presents none).
  const size_t frames = GameModeFramesPresented();
  if (frames == framesAtStage_ && frames > 0) {
    if (QDateTime::currentMSecsSinceEpoch() < stageDeadline_) return false;
    std::fprintf(stderr, "%s:%d: the game drew no frame within %d seconds\n", script_.c_str(), awaitLine_, kAwaitSeconds);
    staged_.clear();
    failed_ = true;
    Finish();
    return false;
  }
  framesAtStage_ = frames;
  const std::function<void()> step = std::move(staged_.front());
  staged_.pop_front();
  step();
  // What the step did reaches the game before anything else happens.
  return false;
}

}  // namespace zk::ed
