/*
 * Implements the editor's smaller dialogs: terraforming preferences, a text query, a question with
 * up to three answers, a memory table, the minimap, the portrait gallery and the about box. The
 * preferences work directly on the editor's global values, read at each show and written only on
 * accept. The memory table and the minimap know nothing of the game themselves; they ask static
 * callbacks and fall back to zeros or a black picture when none is set. The gallery loads its
 * faces into a list, draws them as one picture and turns a click on it back into a face number.
 */
#include "editor/ui/EdDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/map/EdMapOps.h"
#include "editor/map/EdWorld.h"
#include <algorithm>
#include <climits>
#include <cstring>

#include "editor/scripting/EdSmallDialogsLogic.h"
#include "editor/ui/EdModDialogs.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/Colors.h"

namespace zk::ed {

namespace {

// The parent owns the button and the row only places it. The object name is what the button can be
// looked up by, apart from its caption.
QPushButton* AddButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  return s;
}

}  // namespace

TFOptions::TFOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("FOptions");
  setWindowTitle("Editor Preferences");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Editor Preferences", "Terraforming and water"));
  auto* method = new QGroupBox("Terraforming Method", this);
  method->setObjectName("RGTerraformingMethod");
  auto* ml = new QVBoxLayout(method);
  // Radio buttons with the same parent exclude each other, so the group box alone keeps exactly
  // one method chosen once showEvent has ticked one.
  lower_ = new QRadioButton("&Lower High Hexes", method);
  lower_->setObjectName("RGTerraformingMethod0");
  raise_ = new QRadioButton("&Raise Low Hexes", method);
  raise_->setObjectName("RGTerraformingMethod1");
  ml->addWidget(lower_);
  ml->addWidget(raise_);
  layout->addWidget(method);
  auto* form = new QFormLayout();
  maxSelected_ = Spin(this, "SEdMaxSlopeSelected", 1, 6);
  maxUnselected_ = Spin(this, "SEdMaxSlopeUnselected", 1, 6);
  // The whole int range is allowed, so no water limit is cut when it is shown.
  dewDepth_ = Spin(this, "SEdDEWDepth", INT_MIN, INT_MAX);
  form->addRow("Max Slope in Selected Area", maxSelected_);
  form->addRow("Max Slope in Unselected Area", maxUnselected_);
  form->addRow("Dont enter water height:", dewDepth_);
  layout->addLayout(form);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* accept = AddButton(this, row, "ButAccept", "&Accept");
  accept->setDefault(true);
  auto* cancel = AddButton(this, row, "ButCancel", "&Cancel");
  layout->addLayout(row);
  // Accept goes through ButAcceptClick, which stores the values before it closes; Cancel closes
  // without touching them.
  connect(accept, &QPushButton::clicked, this, [this] { ButAcceptClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The preferences are the ones the levelling of heights and the water correction read.
void TFOptions::showEvent(QShowEvent* event) {
  // The controls are filled at every show rather than in the constructor, so edits dropped by
  // Cancel do not reappear. A method other than 0 counts as raising.
  const auto& p = zk::editor::Terraforming();
  (p.method == 0 ? lower_ : raise_)->setChecked(true);
  maxSelected_->setValue(p.maxSlopeSelected);
  maxUnselected_->setValue(p.maxSlopeUnselected);
  dewDepth_->setValue(zk::editor::WaterDepthLimit);
  QDialog::showEvent(event);
}

// The only place where the preferences are written. They take effect in memory at once; nothing is
// stored to a settings key here. The slopes come from boxes limited to 1 to 6, so they stay in
// that range.
void TFOptions::ButAcceptClick() {
  auto& p = zk::editor::Terraforming();
  p.method = lower_->isChecked() ? 0 : 1;
  p.maxSlopeSelected = maxSelected_->value();
  p.maxSlopeUnselected = maxUnselected_->value();
  zk::editor::WaterDepthLimit = dewDepth_->value();
  accept();
}

// Both buttons only set the dialog's result. The typed text stays in the line edit after closing,
// and also after Cancel, so the result has to be checked before the text is used.
TFQuery::TFQuery(QWidget* parent) : QDialog(parent) {
  setObjectName("FQuery");
  auto* layout = new QVBoxLayout(this);
  edQuery_ = new QLineEdit(this);
  edQuery_->setObjectName("EdQuery");
  layout->addWidget(edQuery_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = AddButton(this, row, "ButOk", "&Ok");
  ok->setDefault(true);
  auto* cancel = AddButton(this, row, "ButCancel", "&Cancel");
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The three buttons are made once, without captions, and reused for each question; Prepare sets
// their texts and hides those not needed.
TFEdAsk::TFEdAsk(QWidget* parent) : QDialog(parent) {
  setObjectName("FEdAsk");
  auto* layout = new QVBoxLayout(this);
  question_ = new QLabel(this);
  question_->setObjectName("PanQuestion");
  question_->setWordWrap(true);
  layout->addWidget(question_);
  auto* row = new QHBoxLayout();
  for (int i = 0; i < 3; ++i) {
    answers_[i] = AddButton(this, row, i == 0 ? "ButAnswer1" : i == 1 ? "ButAnswer2" : "ButAnswer3", "");
    answers_[i]->setProperty("tag", i + 1);
    // The index is captured by value, so each button keeps its own number and the answers run from
    // 1 to 3. All of them accept; the choice is told by result_, not by the dialog code.
    connect(answers_[i], &QPushButton::clicked, this, [this, i] {
      result_ = i + 1;
      accept();
    });
  }
  layout->addLayout(row);
}

void TFEdAsk::Prepare(const QString& question, int count, const QString& a1, const QString& a2, const QString& a3) {
  // Reset for each question, so an earlier answer is not carried over. Closing the dialog without
  // a button, as with Escape, therefore counts as answer 1.
  result_ = 1;
  question_->setText(question);
  const QString texts[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i) {
    answers_[i]->setText(texts[i]);
    // With a count of 2 the buttons 0 and 1 are shown and the third is hidden, whatever text it
    // was given.
    answers_[i]->setVisible(i < count);
  }
}

// Blocks in a modal loop until the dialog closes, then returns the answer's number from 1 to 3.
int TFEdAsk::Ask(const QString& question, int count, const QString& a1, const QString& a2, const QString& a3) {
  Prepare(question, count, a1, a2, a3);
  exec();
  return result_;
}

// Static hooks shared by all instances of the dialog. Each is tested before its call, and an unset
// one counts as 0.
std::function<int()> TFMemState::environmentCount;
std::function<int()> TFMemState::unitCount;
std::function<long long(int row)> TFMemState::rowBytes;

TFMemState::TFMemState(QWidget* parent) : QDialog(parent) {
  setObjectName("FMemState");
  setWindowTitle("Memory State");
  auto* layout = new QVBoxLayout(this);
  sg_ = new QTableWidget(35, 3, this);
  sg_->setObjectName("SG");
  sg_->horizontalHeader()->hide();
  sg_->verticalHeader()->hide();
  layout->addWidget(sg_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* calc = AddButton(this, row, "Button2", "Calculate");
  auto* hide = AddButton(this, row, "Button1", "Hide");
  layout->addLayout(row);
  connect(calc, &QPushButton::clicked, this, [this] { Calculate(); });
  connect(hide, &QPushButton::clicked, this, [this] { reject(); });
  resize(360, 520);
}

void TFMemState::showEvent(QShowEvent* event) {
  ShowLabels();
  QDialog::showEvent(event);
}

// Shows the names and counts without measuring any bytes. It runs at each show, so earlier byte
// figures are gone until Calculate is pressed.
void TFMemState::ShowLabels() {
  Show(MemReportLabels(environmentCount ? environmentCount() : 0, unitCount ? unitCount() : 0));
}

// Starts from fresh labels, then fills in the bytes. Rows 3 to 16 are the ones summed, and row 18
// takes their total: with 1000 in row 3, 500 in row 4 and 0 elsewhere it gets 1500.
void TFMemState::Calculate() {
  TMemReport r =
      MemReportLabels(environmentCount ? environmentCount() : 0, unitCount ? unitCount() : 0);
  long long total = 0;
  for (int row = 3; row <= 16; ++row) {
    const long long bytes = rowBytes ? rowBytes(row) : 0;
    MemReportRow(r, row, bytes);
    total += bytes;
  }
  MemReportRow(r, 18, total);
  // These rows are measured too but stay outside the total, which has already been written.
  for (int row : {20, 22, 23}) MemReportRow(r, row, rowBytes ? rowBytes(row) : 0);
  Show(r);
}

void TFMemState::Show(const TMemReport& r) {
  // The scripted driver reads the rows as "NAME=BYTES" lines.
  QStringList shown;
  // The table takes ownership of each new item and deletes the one it replaces, so showing a
  // report again does not pile up items. Rows without a name are left out of the text property.
  for (int y = 0; y < 35; ++y) {
    for (int x = 0; x < 3; ++x) sg_->setItem(y, x, new QTableWidgetItem(QString::fromStdString(r[size_t(y)][size_t(x)])));
    if (!r[size_t(y)][0].empty()) shown << QString::fromStdString(r[size_t(y)][0] + "=" + r[size_t(y)][1]);
  }
  sg_->setProperty("shownText", shown.join('\n'));
}

std::function<QImage()> TFMinimap::minimapImage;
std::function<QRect()> TFMinimap::viewFrame;
std::function<void(int x, int y, bool centre)> TFMinimap::pointToView;

TFMinimap::TFMinimap(QWidget* parent) : TEdForm(parent) {
  setObjectName("FMinimap");
  setWindowTitle("Minimap");
  setWindowFlag(Qt::Tool, true);
  image_ = new QLabel(this);
  image_->setObjectName("Image");
  alwaysOnTop_ = new QAction("Always on top", this);
  alwaysOnTop_->setObjectName("Alwaysontop");
  alwaysOnTop_->setCheckable(true);
  // The window stays on top unless the stored setting says otherwise, also when no settings key is
  // open.
  alwaysOnTop_->setChecked(EditorKey ? EditorKey->ReadBool("IWinMinimapAOT", true) : true);
  connect(alwaysOnTop_, &QAction::triggered, this, [this] { ApplyStayOnTop(); });
  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setInterval(10);
  connect(timer1_, &QTimer::timeout, this, [this] {
    // A QTimer repeats by default; stopping it in its first tick makes it run once for each show.
    timer1_->stop();
    ApplyStayOnTop();
  });
  SetupMinimapWindow();
  Loaded();
}

void TFMinimap::SetupMinimapWindow() {
  setFixedSize(256, 200);
  image_->setGeometry(0, 0, 256, 200);
  QImage blank(256, 200, QImage::Format_RGB16);
  blank.fill(Qt::black);
  image_->setPixmap(QPixmap::fromImage(blank));
}

// Takes a fresh picture from the callback and paints the marks of the visible map area over it. A
// missing callback or a null picture gives a black one of the window's size, so the painter always
// has an image to work on.
void TFMinimap::RedrawMinimap() {
  QImage picture = minimapImage ? minimapImage() : QImage();
  if (picture.isNull()) {
    picture = QImage(256, 200, QImage::Format_RGB16);
    picture.fill(Qt::black);
  }
  if (viewFrame) {
    const QRect f = viewFrame();
    QPainter p(&picture);
    // A mark's right and bottom edges are exclusive, while a QRect made from two points includes
    // both, hence the - 1. A mark of 10, 20, 14, 22 covers x 10 to 13 and y 20 to 21.
    for (const auto& m : MinimapCornerMarks(f.left(), f.top(), f.right(), f.bottom()))
      p.fillRect(QRect(QPoint(m[0], m[1]), QPoint(m[2] - 1, m[3] - 1)), Qt::white);
  }
  image_->setPixmap(QPixmap::fromImage(picture));
}

void TFMinimap::ApplyStayOnTop() {
  // Changing a window flag hides a shown window, so the visibility is noted first and the window
  // shown again after. A hidden minimap stays hidden.
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_->isChecked());
  if (wasVisible) show();
}

void TFMinimap::showEvent(QShowEvent* event) {
  // The stay-on-top flag is applied by the timer, after this event, because changing it here would
  // hide the window in the middle of being shown.
  timer1_->start();
  RedrawMinimap();
  TEdForm::showEvent(event);
}

// The left button passes centre as true and the middle button as false; other buttons, or a
// missing callback, go to the base class. The minimap is redrawn afterwards so that its marks
// follow the moved view.
void TFMinimap::mousePressEvent(QMouseEvent* event) {
  const bool centre = event->button() == Qt::LeftButton;
  if (!pointToView || !(centre || event->button() == Qt::MiddleButton)) return TEdForm::mousePressEvent(event);
  const QPoint at = image_->mapFrom(this, event->position().toPoint());
  pointToView(at.x(), at.y(), centre);
  RedrawMinimap();
}

void TFMinimap::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(alwaysOnTop_);
  menu.exec(event->globalPos());
}

TFGallery::TFGallery(QWidget* parent) : QDialog(parent) {
  setObjectName("FGallery");
  setWindowTitle("Gallery");
  auto* layout = new QVBoxLayout(this);
  combo_ = new QComboBox(this);
  combo_->setObjectName("GalleryCombo");
  layout->addWidget(combo_);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("PortraitsBox");
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  portraits_ = new QLabel();
  portraits_->setObjectName("Portraits");
  portraits_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A plain label sends no click signal, so its mouse presses are caught in eventFilter.
  portraits_->installEventFilter(this);
  scroll->setWidget(portraits_);
  layout->addWidget(scroll, 1);
  error_ = new QLabel("Error Loading Gallery", this);
  error_->setObjectName("GalleryErrorLBL");
  error_->hide();
  layout->addWidget(error_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* close = AddButton(this, row, "ButClose", "Close");
  layout->addLayout(row);
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  // The activated signal comes only from a choice by the user. The setCurrentIndex in
  // FillGalleryList therefore selects a name without loading its gallery.
  connect(combo_, QOverload<int>::of(&QComboBox::activated), this, [this] { GalleryComboChange(); });
  // Five faces a row and two rows in sight.
  resize(5 * 88 + 40, 2 * 108 + 110);
}

// Lists the gallery files without their four-character extension, so "Elves.xgl" becomes "Elves";
// GalleryComboChange adds it again. If no list comes back the box is left empty.
void TFGallery::FillGalleryList() {
  combo_->clear();
  if (auto list = GameListFiles("Gallery\\", "*.xgl", "", nullptr, nullptr))
    for (int i = 0; i < list->Count(); ++i) {
      const std::string& file = list->Name(i);
      combo_->addItem(QString::fromStdString(file.substr(0, file.size() - 4)));
    }
  if (combo_->count() > 0) combo_->setCurrentIndex(0);
}

void TFGallery::GalleryComboChange() {
  const std::string name = combo_->currentText().toStdString();
  // A name without a file leaves the faces shown before as they are.
  if (!GameFileExists("Gallery\\" + name + ".xgl")) return;
  // Both are emptied before loading, and gallery_ is set again only after full success. An empty
  // gallery_ thus tells kresli that there is nothing to draw.
  faces_.clear();
  gallery_.clear();
  std::string error;
  try {
    TXichtGallery* g = GetGallery(name);
    if (g && g->errorFlag) error = g->errorText;
    // Portraits are numbered from 1, while faces_ counts from 0, so portrait n lands in faces_[n -
    // 1].
    for (int n = 1; g && !g->errorFlag && n <= g->Count(); ++n) {
      // Both formats use two bytes a pixel, which the row copy below relies on. The button colour
      // remains wherever a portrait is missing or smaller than 80 by 100; a larger one is cut.
      QImage face(80, 100, IsDisplay565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
      face.fill(palette().color(QPalette::Button));
      if (auto p = g->GetPortrait(n)) {
        p->GenerujPortret();
        if (const TFacePicture* pic = p->portrait.get())
          for (int y = 0; y < std::min(100, pic->height); ++y)
            std::memcpy(face.scanLine(y), pic->Row(y), size_t(std::min(80, pic->width)) * 2);
      }
      // Added even when there was no portrait, because a skipped entry would shift the numbers of
      // all later faces.
      faces_.push_back(face);
    }
    if (g && !g->errorFlag) gallery_ = name;
  } catch (const std::exception& e) {
    // Faces loaded before the failure are dropped, so that no half gallery is kept.
    error = e.what();
    faces_.clear();
  }
  if (!error.empty()) {
    portraits_->hide();
    error_->setText("Error Loading Gallery\n" + QString::fromStdString(error));
    error_->show();
    return;
  }
  error_->hide();
  portraits_->show();
  kresli();
}

void TFGallery::kresli() {
  if (gallery_.empty()) {
    portraits_->setPixmap(QPixmap());
    portraits_->resize(0, 0);
    return;
  }
  // As many faces a row as the window's client width holds (five at its first width).
  columns_ = std::max(1, width() / 88);
  // Rounds up to whole rows. At the first width of 480 there are 480 / 88 = 5 columns, so 12 faces
  // need (12 + 4) / 5 = 3 rows and a picture of 440 by 324.
  const int rows = (int(faces_.size()) + columns_ - 1) / columns_;
  QPixmap picture(std::max(1, columns_ * 88), std::max(1, rows * 108));
  picture.fill(palette().color(QPalette::Button));
  QPainter p(&picture);
  // Each cell is 88 by 108, which leaves 8 pixels beside and below a face. With 5 columns, face
  // index 7 is in column 2 of row 1, at x 176 and y 108.
  for (size_t i = 0; i < faces_.size(); ++i) p.drawImage(int(i) % columns_ * 88, int(i) / columns_ * 108, faces_[i]);
  p.end();
  portraits_->setPixmap(picture);
  portraits_->resize(picture.size());
}

// The reverse of the layout in kresli, giving a number from 1, or 0 for no face. With 5 columns
// the point 180, 110 gives 2 + 5 * 1 + 1 = 8. A point right of the last column is refused, as it
// would otherwise count into the next row. The gap beside a face belongs to that face.
int TFGallery::FaceAt(QPoint at) const {
  if (at.x() < 0 || at.y() < 0 || at.x() >= columns_ * 88) return 0;
  const int n = at.x() / 88 + columns_ * (at.y() / 108) + 1;
  return n >= 1 && n <= FaceCount() ? n : 0;
}

bool TFGallery::eventFilter(QObject* watched, QEvent* event) {
  if (watched == portraits_ && event->type() == QEvent::MouseButtonPress) {
    const int n = FaceAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (n > 0) {
      // The callback gets the gallery's name and the face number before the dialog closes.
      if (onFaceChosen) onFaceChosen(gallery_, n);
      accept();
    }
    // Every press on the picture is consumed, also one that hits no face; that one leaves the
    // dialog open.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmAbout");
  setWindowTitle("About");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "About", "Brenmark Ed"));
  // A placeholder that stands until SetVersion replaces the whole text, prefix included.
  version_ = new QLabel("Version: ?.?", this);
  version_->setObjectName("LabVersion");
  layout->addWidget(version_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* close = AddButton(this, row, "CloseButton", "Close");
  layout->addLayout(row);
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
}

}  // namespace zk::ed

namespace zk::ed {
void TFrmAbout::SetVersion(const QString& text) { version_->setText(text); }
}  // namespace zk::ed
