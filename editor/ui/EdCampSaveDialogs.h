// The campaign save tree of the current profile (`TFCampSave`) and the report of one position's
// stored campaign state (`TFCampSaveInspect`).
#pragma once
#include <QDialog>
#include <string>

// Two Qt dialogs: one paints a tree on itself and answers presses on its nodes, the other fills
// four lists from a state file each time it is shown. The second needs SetFile before exec, since
// its show event reads the path.
class QListWidget;
class QPushButton;

namespace zk {
struct tcampsave;
}

namespace zk::ed {

class TFCampSaveInspect : public QDialog {
  Q_OBJECT

 public:
  explicit TFCampSaveInspect(QWidget* parent = nullptr);
  void SetFile(const std::string& path) { file_ = path; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string file_;
  QListWidget *alive_, *dead_, *groups_, *variables_;
};

class TFCampSave : public QDialog {
  Q_OBJECT

 public:
  explicit TFCampSave(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void UpdateButtons();
  void DropContinuation();
  void Open();
  void Delete();
  void Inspect();
  tcampsave* NodeAt(int x, int y) const;
  tcampsave* selected_ = nullptr;
  // The extra child under selected_, null when there is none; DropContinuation removes it from the
  // tree and clears this.
  tcampsave* continuation_ = nullptr;
  QPushButton *open_, *delete_;
};

}  // namespace zk::ed
