// The developer panel "Develop Info" (`TFDevelop`: the info layer's kind and number options, the
// game-mode keys' kinds, refresh and autosave intervals, the meters, the record state and the
// grass type drawn) and the wind graph (`TFWind`).
#pragma once
#include <QDialog>
#include <QImage>
#include <string>

#include "editor/ui/EdForm.h"
#include "engine/foundation/URandom.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace zk::ed {

class TFEdMain;

// What the panel shows and sets outside the editor's settings.
struct TDevelopState {
  int infoKind = 0, direction = 6;
  int infoNumberMode = -1;  // -1 hidden, else zeros (1) plus hexadecimal (2)
  int refresh = 1;
  int grassType = 0;
  bool recording = false, replaying = false;
  std::string recordName;
};
TDevelopState& DevelopState();

class TFWind : public QDialog {
  Q_OBJECT

 public:
  explicit TFWind(QWidget* parent = nullptr);
  // One step of the graph from the wind model.
  void DrawWindGraph();
  const QImage& Graph() const { return graph_; }

 private:
  void NewPage();
  QImage graph_;
  QLabel *image_, *value_;
  int pageOffset_ = 0;
};

class TFDevelop : public TEdForm {
  Q_OBJECT

 public:
  explicit TFDevelop(QWidget* parent = nullptr);
  void UpdateRecordStatus();
  // After each game step.
  void TickRefresh(int frame, int tick);

 private:
  QComboBox* info_;
  QSpinBox* direction_;
  QCheckBox *shown_, *zeros_, *hexa_;
  QComboBox* keys_[3];
  QSpinBox *refresh_, *autosave_, *grass_;
  QCheckBox *measureGame_, *measureEditor_;
  QToolButton* recStatus_;
  QLabel* recName_;
  // The main window the panel belongs to (none outside the editor's window).
  TFEdMain* Main() const;
  TRuntimeRandom grassRandom_{uint32_t(reinterpret_cast<uintptr_t>(this))};
};

}  // namespace zk::ed
