#include "editor/ui/EdScriptWindow.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/ui/EdMyEdit.h"

namespace zk::ed {

TFScriptWindow::TFScriptWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FHEdit");
  setWindowTitle("Script Editor");
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControl1");
  layout->addWidget(tabs_, 1);
  status_ = new QLabel(this);
  status_->setObjectName("StatusBar1");
  layout->addWidget(status_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { ShowState(); });
  AddModule("Unit1");
}

TMyEdit* TFScriptWindow::AddModule(const QString& caption, const QString& path) {
  auto* edit = new TMyEdit(tabs_);
  edit->setObjectName(QString("ScriptEdit%1").arg(tabs_->count() + 1));
  if (!path.isEmpty()) edit->Text().LoadFromFile(path.toStdString());
  auto refresh = [this] { ShowState(); };
  edit->Text().onCursorMove = refresh;
  edit->Text().onChange = refresh;
  edit->Text().onInsertStateChange = refresh;
  edit->Text().onAllChangesRemoved = refresh;
  tabs_->setCurrentIndex(tabs_->addTab(edit, caption));
  edit->setFocus();
  return edit;
}

TMyEdit* TFScriptWindow::ActiveEdit() const { return qobject_cast<TMyEdit*>(tabs_->currentWidget()); }

void TFScriptWindow::ShowState() {
  TMyEdit* edit = ActiveEdit();
  if (!edit) {
    status_->clear();
    return;
  }
  const TEdPos c = edit->Text().Cursor();
  status_->setText(QString("%1: %2    %3    %4")
                       .arg(c.line)
                       .arg(c.column)
                       .arg(edit->Text().InsertMode() ? "Insert" : "Overwrite")
                       .arg(edit->Text().Modified() ? "Modified" : ""));
}

}  // namespace zk::ed
