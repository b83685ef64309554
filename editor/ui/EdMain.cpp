#include "editor/ui/EdMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "editor/ui/EdMapViewSlot.h"

namespace zk::ed {

TFEdMain::TFEdMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FEdMain");
  resize(898, 728);
  menuBar()->setObjectName("EdMenu");
  auto* client = new QWidget(this);
  client->setObjectName("ClientPanel");
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  screenPanel_ = new QWidget(client);
  screenPanel_->setObjectName("ScreenPanel");
  screenLayout_ = new QVBoxLayout(screenPanel_);
  screenLayout_->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new QLabel(screenPanel_);
  placeholder_->setObjectName("GameImage");
  screenLayout_->addWidget(placeholder_);
  layout->addWidget(screenPanel_, 1);
  setCentralWidget(client);
}

TFEdMain::~TFEdMain() = default;

QAction* TFEdMain::Command(const QString& name) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->objectName() == name) return a;
  return nullptr;
}

bool TFEdMain::OnCommand(const QString& name, std::function<void()> handler) {
  QAction* a = Command(name);
  if (!a) return false;
  a->disconnect(this);
  connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  return true;
}

void TFEdMain::SetMapView(IEdMapView* view) {
  if (mapView_ && mapView_->Widget()) {
    screenLayout_->removeWidget(mapView_->Widget());
    mapView_->Widget()->hide();
  }
  mapView_ = view;
  QWidget* w = view ? view->Widget() : nullptr;
  placeholder_->setVisible(!w);
  if (w) {
    w->setParent(screenPanel_);
    screenLayout_->addWidget(w, 1);
    w->show();
  }
}

void TFEdMain::HexUnderCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

void TFEdMain::ShowLastError(const QString&) {}

void TFEdMain::SetScriptWindow(QWidget* window) { scriptWindow_ = window; }

}  // namespace zk::ed
