/*
 * Paints the campaign save tree straight onto the dialog and turns clicks into selecting, opening,
 * deleting or inspecting a save. showEvent lists the saves and hangs a continuation node under the
 * selected one; a new selection drops that node before another is added, and hiding the dialog
 * drops it too. Painting and hit testing use the same grid, so NodeAt has to change together with
 * TTreePainter::Draw. Open leaves the chosen save in GameSession and accepts the dialog, while
 * Inspect hands a state file's path to TFCampSaveInspect, which loads it when shown.
 */
#include "editor/ui/EdCampSaveDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "editor/scripting/EdCampaignReport.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionDialogs.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/USessionState.h"

namespace zk::ed {
namespace {

// The centre of a node at position 0 of mission 0, and the pixels per step both ways: mission 3 at
// position 1.5 lies at x = 150 + 36 = 186, y = 50 + 72 = 122. NodeAt and the names in paintEvent
// hold offsets that follow from these as plain numbers.
constexpr int kTreeX = 150, kTreeY = 50, kGrid = 24;

QColor NodeFill(uint8_t state, const QPalette& palette) {
  switch (state) {
    case 1: return Qt::green;
    case 2: return Qt::yellow;
    case 3: return Qt::red;
    case 255: return Qt::white;
    default: return palette.color(QPalette::Button);
  }
}

struct TTreePainter {
  QPainter& p;
  const QPalette& palette;
  const tcampsave* selected;
  bool rows[31] = {};
  int currentRow = 0;

  void Draw(const tcampsave* node) {
    const int x = kTreeX + int(std::lround(kGrid * node->position)), y = kTreeY + kGrid * node->mission;
    // Difficulty 255 marks the row whose name paintEvent writes in white; with several such nodes
    // the one drawn last wins.
    if (node->difficulty == 255) currentRow = node->mission;
    p.setBrush(NodeFill(node->difficulty, palette));
    p.setPen(QPen(node == selected ? Qt::white : Qt::black, node == selected ? 3 : 1));
    p.drawRect(QRect(QPoint(x - 10, y - 8), QPoint(x + 10, y + 8)));
    p.setPen(QPen(Qt::black, 1));
    const QString label = QString::fromStdString(CampaignNodeLabel(*node));
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    // The label is drawn twice, white and then black one pixel further up and left, which gives it
    // a light edge.
    p.drawText(x - 8, y - 5 + p.fontMetrics().ascent(), label);
    p.setPen(Qt::black);
    p.drawText(x - 9, y - 6 + p.fontMetrics().ascent(), label);
    // A mission outside 0..30 still gets its box but no row name, as rows has 31 entries.
    if (node->mission >= 0 && node->mission <= 30) rows[node->mission] = true;
    if (!node->firstChild) return;
    // The connector drops 4 pixels from the box, runs sideways to the child's column and ends at
    // the top edge of the child's box, 8 pixels above its centre.
    p.drawLine(x, y + 8, x, y + 12);
    for (const tcampsave* c = node->firstChild; c; c = c->nextSibling) {
      const int cx = kTreeX + int(std::lround(kGrid * c->position));
      p.drawLine(x, y + 12, cx, y + 12);
      p.drawLine(cx, y + 12, cx, kTreeY + kGrid * c->mission - 8);
      Draw(c);
    }
  }
};

}  // namespace

// ---- TFCampSaveInspect -------------------------------------------------------------------------

TFCampSaveInspect::TFCampSaveInspect(QWidget* parent) : QDialog(parent) {
  setObjectName("FCampSaveInspect");
  setWindowTitle("Campaign state");
  auto* layout = new QGridLayout(this);
  const char* const headings[] = {"Alive", "Dead", "Groups", "Variables"};
  QListWidget** lists[] = {&alive_, &dead_, &groups_, &variables_};
  QFont fixed("DejaVu Sans Mono");
  for (int i = 0; i < 4; ++i) {
    layout->addWidget(new QLabel(headings[i], this), 0, i);
    *lists[i] = new QListWidget(this);
    (*lists[i])->setObjectName(QString("LB") + headings[i]);
    (*lists[i])->setFont(fixed);
    layout->addWidget(*lists[i], 1, i);
  }
  resize(800, 400);
}

void TFCampSaveInspect::showEvent(QShowEvent* event) {
  // Cleared outside the guarded part, so a load that throws leaves empty lists and not the report
  // of the file shown before.
  for (QListWidget* l : {alive_, dead_, groups_, variables_}) l->clear();
  TFEdMain::RunGuarded(
      [this] {
        LoadCampaignState(file_, 1);
        const TCampaignReport r = CampaignStateReport(1);
        auto fill = [](QListWidget* l, const std::vector<std::string>& lines) {
          for (const auto& line : lines) l->addItem(QString::fromStdString(line));
        };
        fill(alive_, r.alive);
        fill(dead_, r.dead);
        fill(groups_, r.groups);
        fill(variables_, r.variables);
      },
      this);
  QDialog::showEvent(event);
}

// ---- TFCampSave --------------------------------------------------------------------------------

TFCampSave::TFCampSave(QWidget* parent) : QDialog(parent) {
  setObjectName("FCampSave");
  setWindowTitle("Campaign");
  // Without tracking, moves would arrive only while a button is held and the title could not
  // follow the pointer.
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  // The stretch keeps the upper area free of child widgets, since paintEvent draws the tree on the
  // dialog itself.
  layout->addStretch(1);
  auto* row = new QHBoxLayout();
  open_ = MakeNamedButton(this, "ButOpen", "&Open");
  delete_ = MakeNamedButton(this, "ButDelete", "&Delete");
  auto* cancel = MakeNamedButton(this, "ButCancel", "&Cancel");
  auto* inspect = MakeNamedButton(this, "ButInspect", "&Inspect");
  for (QPushButton* b : {open_, delete_, cancel, inspect}) row->addWidget(b);
  layout->addLayout(row);
  connect(open_, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Open(); }, this); });
  connect(delete_, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Delete(); }, this); });
  connect(inspect, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Inspect(); }, this); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 24 * 31 + 120);
}

// Has to follow each change of selected_. Inspect stays enabled and returns at once when nothing
// is selected.
void TFCampSave::UpdateButtons() {
  open_->setEnabled(selected_ != nullptr);
  delete_->setEnabled(selected_ != nullptr);
}

// Nulling the pointer makes a second call harmless: after Open has dropped the node, accept hides
// the dialog and hideEvent calls this again.
void TFCampSave::DropContinuation() {
  if (continuation_) RemoveCampaignTreeNode(continuation_);
  continuation_ = nullptr;
}

void TFCampSave::showEvent(QShowEvent* event) {
  // Painting and Open read CampaignRecord, so a session without a prefix loads a definition first;
  // one already set is kept.
  if (GameSession().campaignPrefix.empty()) LoadCampaignDefinition("Am");
  continuation_ = nullptr;
  selected_ = ListCampaignSaves();
  if (selected_) continuation_ = AddCampaignTreeChild(selected_);
  UpdateButtons();
  QDialog::showEvent(event);
}

void TFCampSave::hideEvent(QHideEvent* event) {
  DropContinuation();
  QDialog::hideEvent(event);
}

void TFCampSave::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  TTreePainter t{p, palette(), selected_};
  // Draw has to run before the names are written, because it fills rows and currentRow for the
  // loop below.
  if (tcampsave* root = CampaignTreeRoot()) t.Draw(root);
  QFont bold = p.font();
  bold.setBold(true);
  p.setFont(bold);
  const tcampaign& record = CampaignRecord();
  for (int r = 0; r <= 30; ++r) {
    if (!t.rows[r]) continue;
    const QString name = QString::fromStdU16String(record.missions[size_t(r)].name);
    const QRect box(8, 24 * r + 45 - p.fontMetrics().ascent(), p.fontMetrics().horizontalAdvance(name), p.fontMetrics().height());
    p.fillRect(box, palette().color(QPalette::Button));
    p.setPen(r == t.currentRow ? Qt::white : Qt::black);
    p.drawText(8, 24 * r + 45, name);
  }
}

tcampsave* TFCampSave::NodeAt(int x, int y) const {
  // The offsets lie half a grid step, 12 pixels, above and left of a node's centre. A press on the
  // centre of mission 2 at position 1.5, (186, 98), asks for row 60 / 24 = 2 and column 48 / 24 =
  // 2.0, the position plus one half.
  return CampaignTreeNodeAt((y - 38) / kGrid, double(x - 138) / kGrid);
}

void TFCampSave::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  TFEdMain::RunGuarded(
      [&] {
        tcampsave* node = NodeAt(int(event->position().x()), int(event->position().y()));
        // A press on the continuation opens the save it hangs from, which is still selected_.
        if (node && node == continuation_) {
          DropContinuation();
          Open();
          return;
        }
        DropContinuation();
        selected_ = node;
        if (selected_) continuation_ = AddCampaignTreeChild(selected_);
        update();
        UpdateButtons();
      },
      this);
}

void TFCampSave::mouseMoveEvent(QMouseEvent* event) {
  if (const tcampsave* node = NodeAt(int(event->position().x()), int(event->position().y())))
    setWindowTitle(QString::fromStdString(node->name));
  QDialog::mouseMoveEvent(event);
}

void TFCampSave::Open() {
  if (!selected_) return;
  DropContinuation();
  const TCampaignMission& m = CampaignRecord().missions[size_t(std::clamp(selected_->mission, 0, 30))];
  if (m.nextCount <= 0) return;
  // With a single follower nothing is asked and nextMissionChoice stays untouched. At most three
  // answers are offered, taken from answers[1] on.
  if (m.nextCount > 1) {
    TFEdAsk ask(this);
    const int count = std::min(m.nextCount, 3);
    const int answer = ask.Ask(QString::fromStdU16String(m.question), count, QString::fromStdU16String(m.answers[1]),
                               QString::fromStdU16String(m.answers[2]), QString::fromStdU16String(m.answers[3]));
    GameSession().nextMissionChosen = true;
    GameSession().nextMissionChoice = answer;
  }
  GameSession().currentCampaignSave = selected_;
  GameSession().currentCampaignSaveName = selected_->name;
  accept();
}

void TFCampSave::Delete() {
  if (!selected_) return;
  const auto titles = CollectBranchTitles(selected_, continuation_);
  QMessageBox box(QMessageBox::Question, "Confirm", QString::fromStdString(DeleteBranchQuestion(titles.size())),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setObjectName("DeleteBranchQuestion");
  // The continuation is dropped only after this point, so Cancel leaves the tree and the selection
  // as they were.
  if (box.exec() == QMessageBox::Cancel) return;
  DropContinuation();
  FreeCampaignTreeNode(selected_);
  selected_ = nullptr;
  update();
  UpdateButtons();
}

void TFCampSave::Inspect() {
  if (!selected_) return;
  TFCampSaveInspect* inspector = nullptr;
  for (QWidget* p = parentWidget(); p && !inspector; p = p->parentWidget())
    if (auto* main = qobject_cast<TFEdMain*>(p)) inspector = qobject_cast<TFCampSaveInspect*>(main->Form("TFCampSaveInspect"));
  // Serves only when no main window above supplies the form; it may die with this call because
  // exec is modal.
  TFCampSaveInspect own(this);
  if (!inspector) inspector = &own;
  inspector->SetFile(CampaignSavesFolder() + selected_->name + ".txt");
  inspector->exec();
}

}  // namespace zk::ed
