#include "editor/ui/EdForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QVariant>

#include "engine/foundation/URegTree.h"

namespace zk::ed {

namespace {
constexpr int kNeverStored = -10000;
constexpr const char* kEdFormMark = "zkEdForm";
// The piece of a window's top that must lie on a screen for the window to stay where it is.
constexpr int kHoldWidth = 100, kHoldHeight = 30;
}  // namespace

TEdForm::TEdForm(QWidget* parent) : QDialog(parent) { setProperty(kEdFormMark, true); }

void TEdForm::Loaded() { RestoreFormBounds(*this); }

QRect OnSomeScreen(const QRect& bounds) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return bounds;
  // Enough of the window's top (its caption) on a screen to take hold of it: it stays there.
  const QRect top(bounds.x(), bounds.y(), bounds.width(), std::min(bounds.height(), kHoldHeight));
  for (const QScreen* screen : screens) {
    const QRect seen = screen->availableGeometry().intersected(top);
    if (seen.width() >= std::min(kHoldWidth, bounds.width()) && seen.height() >= std::min(kHoldHeight, bounds.height()))
      return bounds;
  }
  const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : screens.front()->availableGeometry();
  const int x = std::max(area.left(), std::min(bounds.x(), area.right() + 1 - bounds.width()));
  const int y = std::max(area.top(), std::min(bounds.y(), area.bottom() + 1 - bounds.height()));
  return QRect(x, y, bounds.width(), bounds.height());
}

void RestoreFormBounds(QWidget& form) {
  form.setProperty(kEdFormMark, true);
  const std::string name = form.objectName().toStdString();
  if (name.empty() || !EditorKey) return;
  const int left = EditorKey->ReadInt(name + "Left", kNeverStored);
  if (left == kNeverStored) return;
  // Left and Top are the window's outer corner (its frame), Width and Height its inside: stored
  // the same way, a window comes back exactly where it was left.
  const int top = EditorKey->ReadInt(name + "Top", form.y());
  const int width = EditorKey->ReadInt(name + "Width", form.width());
  const int height = EditorKey->ReadInt(name + "Height", form.height());
  const QRect placed = OnSomeScreen(QRect(left, top, width, height));
  form.move(placed.topLeft());
  form.resize(placed.size());
}

bool IsEdForm(const QWidget& widget) { return widget.property(kEdFormMark).toBool(); }

void StoreFormBounds() {
  if (!EditorKey) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const std::string name = w->objectName().toStdString();
    if (name.empty() || !IsEdForm(*w)) continue;
    EditorKey->WriteInt(name + "Left", w->x());
    EditorKey->WriteInt(name + "Top", w->y());
    EditorKey->WriteInt(name + "Width", w->width());
    EditorKey->WriteInt(name + "Height", w->height());
  }
}

}  // namespace zk::ed
