// The editor's small dialogs and report windows: the editor preferences `TFOptions`, the one-line
// query `TFQuery`, the question with up to three answers `TFEdAsk`, the memory report
// `TFMemState`, the minimap window `TFMinimap`, the face gallery `TFGallery` and `TFrmAbout`.
#pragma once
#include <QImage>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "editor/scripting/EdSmallDialogsLogic.h"
#include "editor/ui/EdForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace zk::ed {

class TFOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TFOptions(QWidget* parent = nullptr);
  void ButAcceptClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QRadioButton *lower_, *raise_;
  QSpinBox *maxSelected_, *maxUnselected_, *dewDepth_;
};

class TFQuery : public QDialog {
  Q_OBJECT

 public:
  explicit TFQuery(QWidget* parent = nullptr);
  QLineEdit* EdQuery() const { return edQuery_; }

 private:
  QLineEdit* edQuery_;
};

class TFEdAsk : public QDialog {
  Q_OBJECT

 public:
  explicit TFEdAsk(QWidget* parent = nullptr);
  // Shows the question with `count` answers (1..3) modally; the chosen answer (1 when none).
  int Ask(const QString& question, int count, const QString& a1, const QString& a2 = {}, const QString& a3 = {});
  int Result() const { return result_; }
  // Sets the question and the answers without showing the window.
  void Prepare(const QString& question, int count, const QString& a1, const QString& a2, const QString& a3);

 private:
  QLabel* question_;
  QPushButton* answers_[3];
  int result_ = 1;
};

class TFMemState : public QDialog {
  Q_OBJECT

 public:
  explicit TFMemState(QWidget* parent = nullptr);
  void ShowLabels();
  void Calculate();
  // The counts and sizes the report shows (filled by the map's owner; zero without it).
  static std::function<int()> environmentCount, unitCount;
  static std::function<long long(int row)> rowBytes;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const TMemReport& report);
  QTableWidget* sg_;
};

class TFMinimap : public TEdForm {
  Q_OBJECT

 public:
  explicit TFMinimap(QWidget* parent = nullptr);
  void SetupMinimapWindow();
  void RedrawMinimap();
  void ApplyStayOnTop();
  QAction* AlwaysOnTop() const { return alwaysOnTop_; }
  // The minimap picture and the view frame (left, top, right, bottom), from the map's owner.
  static std::function<QImage()> minimapImage;
  static std::function<QRect()> viewFrame;
  static std::function<void(int x, int y, bool centre)> pointToView;

 protected:
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The left button centres the view on the point, the middle one hands it to the view as a click.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* image_;
  QAction* alwaysOnTop_;
  QTimer* timer1_;
};

class TFGallery : public QDialog {
  Q_OBJECT

 public:
  explicit TFGallery(QWidget* parent = nullptr);
  QComboBox* GalleryCombo() const { return combo_; }
  // The names of every gallery of the game's files ("Gallery\NAME.xgl"), the first chosen.
  void FillGalleryList();
  // Loads the chosen gallery and draws its faces; an error of the gallery shows in place of them.
  void GalleryComboChange();
  // The faces in cells of 88 x 108 pixels, as many a row as the window's width holds.
  void kresli();
  int FaceCount() const { return int(faces_.size()); }
  // The face (1-based) under a point of the picture; 0 for none.
  int FaceAt(QPoint at) const;
  // A click on a face chooses it (the Units page takes it) and closes the window.
  std::function<void(const std::string& gallery, int face)> onFaceChosen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* combo_;
  QLabel* portraits_;
  QLabel* error_;
  std::vector<QImage> faces_;
  std::string gallery_;
  int columns_ = 1;
};

class TFrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmAbout(QWidget* parent = nullptr);
  void SetVersion(const QString& text);

 private:
  QLabel* version_;
};

}  // namespace zk::ed
