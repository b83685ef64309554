#include "editor/ui/EdForm.h"

#include <QApplication>
#include <QVariant>

#include "engine/foundation/URegTree.h"

namespace zk::ed {

namespace {
constexpr int kNeverStored = -10000;
constexpr const char* kEdFormMark = "zkEdForm";
}  // namespace

TEdForm::TEdForm(QWidget* parent) : QDialog(parent) { setProperty(kEdFormMark, true); }

void TEdForm::Loaded() { RestoreFormBounds(*this); }

void RestoreFormBounds(QWidget& form) {
  form.setProperty(kEdFormMark, true);
  const std::string name = form.objectName().toStdString();
  if (name.empty() || !EditorKey) return;
  const int left = EditorKey->ReadInt(name + "Left", kNeverStored);
  if (left == kNeverStored) return;
  const QRect g = form.geometry();
  const int top = EditorKey->ReadInt(name + "Top", g.y());
  const int width = EditorKey->ReadInt(name + "Width", g.width());
  const int height = EditorKey->ReadInt(name + "Height", g.height());
  form.move(left, top);
  form.resize(width, height);
}

bool IsEdForm(const QWidget& widget) { return widget.property(kEdFormMark).toBool(); }

void StoreFormBounds() {
  if (!EditorKey) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const std::string name = w->objectName().toStdString();
    if (name.empty() || !IsEdForm(*w)) continue;
    const QRect g = w->geometry();
    EditorKey->WriteInt(name + "Left", g.x());
    EditorKey->WriteInt(name + "Top", g.y());
    EditorKey->WriteInt(name + "Width", g.width());
    EditorKey->WriteInt(name + "Height", g.height());
  }
}

}  // namespace zk::ed
