/*
 * Builds the developer panel and the wind graph window, and turns their controls into shared
 * state. Most controls write straight into DevelopState(), EditorState() or the wind model and,
 * where a settings key is open, store the value at once, so there is no Ok step. Values are put
 * into the boxes before their signals are connected, which keeps construction from writing
 * settings back. The info layer runs through two chained handlers, one that computes the hex
 * values and one that sets how they are shown. From outside, TickRefresh and DrawWindGraph are
 * called repeatedly to keep the minimap, the hex values and the graph current.
 */
#include "editor/ui/EdDevelopDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "editor/map/EdState.h"
#include "editor/scripting/EdMissionDialogsLogic.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexInfo.h"
#include "editor/map/EdTextures.h"
#include "editor/map/EdWorld.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdMapViewSlot.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/render/UEffects.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"

namespace zk::ed {
namespace {

// Size of the graph in pixels. NewPage measures its guide lines from the bottom edge, so with
// height 105 they lie at y = 105 - 101 = 4 and y = 105 - 51 = 54.
constexpr int kWindWidth = 665, kWindHeight = 105;

// The range is set before the value because a spin box starts with the range 0 to 99 and would cut
// a larger value: an autosave time of 300 would become 99. The parent owns the box.
QSpinBox* DevelopSpin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(minimum, maximum);
  s->setValue(value);
  return s;
}

}  // namespace

// One instance for the whole program, made at the first call. The panel's handlers and the
// periodic refresh share it, so the settings outlast any one panel.
TDevelopState& DevelopState() {
  static TDevelopState s;
  return s;
}

// ---- TFWind ------------------------------------------------------------------------------------

TFWind::TFWind(QWidget* parent) : QDialog(parent), graph_(kWindWidth, kWindHeight, QImage::Format_RGB32) {
  setObjectName("FWind");
  setWindowTitle("Wind");
  auto* layout = new QVBoxLayout(this);
  image_ = new QLabel(this);
  image_->setObjectName("ImGraph");
  image_->setFixedSize(kWindWidth, kWindHeight);
  layout->addWidget(image_);
  value_ = new QLabel(this);
  value_->setObjectName("LabValue");
  layout->addWidget(value_);
  auto* row = new QHBoxLayout();
  auto* speed = DevelopSpin(this, "SEdRychlost", 1, 600, 1);
  auto* calm = DevelopSpin(this, "SEdKlid", 1, 1000, 4);
  row->addWidget(new QLabel("Speed", this));
  row->addWidget(speed);
  row->addWidget(new QLabel("Calm", this));
  row->addWidget(calm);
  layout->addLayout(row);
  // Connected after the start values 1 and 4 are in the boxes, so the wind model gets a value from
  // here only when a box is changed.
  connect(speed, &QSpinBox::valueChanged, this, [](int v) { Wind().stepsPerTick = v; });
  connect(calm, &QSpinBox::valueChanged, this, [](int v) { Wind().drawsPerKey = v; });
  ResetWind();
  // A QImage made from a size alone has undefined pixels, so the first page must be cleared before
  // any point is drawn.
  NewPage();
  // A point of the graph comes after each game step of game mode while the window is shown.
}

// Clears the image to black and draws the two guide lines again, wiping all points drawn so far.
// The label holds a pixmap copy, so it has to be set again after each change of the image.
void TFWind::NewPage() {
  graph_.fill(Qt::black);
  QPainter p(&graph_);
  p.setPen(QColor(192, 192, 192));
  p.drawLine(0, kWindHeight - 101, kWindWidth, kWindHeight - 101);
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.drawLine(0, kWindHeight - 51, kWindWidth, kWindHeight - 51);
  // The painter is ended before the image is read, so that nothing is still painting on it when
  // the pixmap is made.
  p.end();
  image_->setPixmap(QPixmap::fromImage(graph_));
}

void TFWind::DrawWindGraph() {
  const TWindState& w = Wind();
  const TWindGraphStep s = WindGraphStep(pageOffset_, kWindWidth, kWindHeight, w.t, w.wind, w.gust, w.t1);
  // The page is cleared before the new points are set; the other way round the first points of a
  // page would be lost.
  if (s.newPage) NewPage();
  // Points outside the image are dropped, since setPixel needs valid coordinates. The calls below
  // go from sum to gust to wind, so where points meet on one pixel the wind's colour stays.
  auto set = [this](int x, int y, QRgb c) {
    if (x >= 0 && x < kWindWidth && y >= 0 && y < kWindHeight) graph_.setPixel(x, y, c);
  };
  set(s.x, s.ySum, qRgb(0x80, 0x80, 0));
  set(s.x, s.yGust, qRgb(0, 0x80, 0x80));
  set(s.x, s.yWind, s.windStep ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
  image_->setPixmap(QPixmap::fromImage(graph_));
  value_->setText(QString::fromStdString(s.value));
}

// ---- TFDevelop ---------------------------------------------------------------------------------

TFDevelop::TFDevelop(QWidget* parent) : TEdForm(parent) {
  setObjectName("FDevelop");
  setWindowTitle("Develop Info");
  auto* g = new QGridLayout(this);
  auto& st = DevelopState();
  info_ = new QComboBox(this);
  info_->setObjectName("CBInfo");
  for (const char* k : kHexInfoKinds) info_->addItem(k);
  auto* refreshInfo = new QToolButton(this);
  refreshInfo->setObjectName("SBRefresh");
  refreshInfo->setText("R");
  direction_ = DevelopSpin(this, "SEdSmerInfo", -1000000, 1000000, 6);
  g->addWidget(info_, 0, 0, 1, 2);
  g->addWidget(refreshInfo, 0, 2);
  g->addWidget(new QLabel("direction", this), 1, 0);
  g->addWidget(direction_, 1, 1);
  shown_ = new QCheckBox("&Zobrazit", this);
  shown_->setObjectName("ChBInfo");
  zeros_ = new QCheckBox("I &nulové", this);
  zeros_->setObjectName("ChBInfoNuly");
  hexa_ = new QCheckBox("&Hexa", this);
  hexa_->setObjectName("ChBInfoHexa");
  g->addWidget(shown_, 2, 0);
  g->addWidget(zeros_, 2, 1);
  g->addWidget(hexa_, 2, 2);
  g->addWidget(new QLabel("Ingame shortcuts:", this), 3, 0);
  const char* const keyLabels[] = {"Shift+I", "Ctrl+I", "Alt+I"};
  for (int i = 0; i < 3; ++i) {
    keys_[i] = new QComboBox(this);
    keys_[i]->setObjectName(QString("DXILCB%1").arg(i + 1));
    for (const char* k : kHexInfoKinds) keys_[i]->addItem(k);
    // Without an open profile key all three boxes fall back to entry 0. A stored number is clamped
    // to 0 to 18, so 25 selects entry 18 and -1 selects entry 0.
    const int stored = ProfileKey ? ProfileKey->ReadInt(QString("DXILCB%1").arg(i + 1).toStdString(), 0) : 0;
    keys_[i]->setCurrentIndex(std::clamp(stored, 0, 18));
    g->addWidget(new QLabel(keyLabels[i], this), 4 + i, 0);
    g->addWidget(keys_[i], 4 + i, 1, 1, 2);
    // Connected after the stored choice is selected, so restoring it writes nothing. A change of
    // one box writes all three, by index; the entry names are the boxes' own object names.
    connect(keys_[i], &QComboBox::currentIndexChanged, this, [this] {
      if (!ProfileKey) return;
      for (int k = 0; k < 3; ++k) ProfileKey->WriteInt(QString("DXILCB%1").arg(k + 1).toStdString(), keys_[k]->currentIndex());
    });
  }
  st.refresh = ProfileKey ? ProfileKey->ReadInt("DXILRF", 1) : 1;
  refresh_ = DevelopSpin(this, "SEdRefresh", 0, 99, std::clamp(st.refresh, 0, 99));
  autosave_ = DevelopSpin(this, "SEdAutoSave", 0, 1200, std::clamp(EditorState().AutosaveTime, 0, 1200));
  autosave_->setSingleStep(30);
  g->addWidget(new QLabel("Refresh everyth", this), 7, 0);
  g->addWidget(refresh_, 7, 1);
  g->addWidget(new QLabel("Autosave everyth", this), 8, 0);
  g->addWidget(autosave_, 8, 1);
  g->addWidget(new QLabel("s", this), 8, 2);
  measureGame_ = new QCheckBox("Measure in game", this);
  measureGame_->setObjectName("ChBMereniHra");
  measureGame_->setChecked(EditorState().ShowMeasureGame);
  measureEditor_ = new QCheckBox("Measure in editor", this);
  measureEditor_->setObjectName("ChBMereniEditor");
  measureEditor_->setChecked(EditorState().ShowMeasureEditor);
  g->addWidget(measureGame_, 9, 0);
  g->addWidget(measureEditor_, 9, 1);
  grass_ = DevelopSpin(this, "SEdGrassType", -1000000, 1000000, 0);
  g->addWidget(new QLabel("Grass Number", this), 10, 0);
  g->addWidget(grass_, 10, 1);
  auto* grassUp = new QToolButton(this);
  grassUp->setObjectName("SBGrassUp");
  grassUp->setText("+");
  auto* grassDown = new QToolButton(this);
  grassDown->setObjectName("SBGrassDown");
  grassDown->setText("-");
  auto* grassSteps = new QHBoxLayout();
  grassSteps->addWidget(grassUp);
  grassSteps->addWidget(grassDown);
  g->addLayout(grassSteps, 10, 2);
  auto* reloadGround = MakeNamedButton(this, "ButReloadTeren", "Reload ground");
  g->addWidget(reloadGround, 13, 0, 1, 2);
  auto* windButton = MakeNamedButton(this, "ButWind", "&Wind Graph");
  auto* fogTest = MakeNamedButton(this, "BtnFogTest", "&Fog test");
  g->addWidget(windButton, 11, 0);
  g->addWidget(fogTest, 11, 1);
  recStatus_ = new QToolButton(this);
  recStatus_->setObjectName("SBRecStatus");
  recName_ = new QLabel(this);
  recName_->setObjectName("LabRecName");
  g->addWidget(recStatus_, 12, 0);
  g->addWidget(recName_, 12, 1, 1, 2);

  // Carries the three check boxes into the shared state and into the map view's own copy, then
  // asks for a redraw. The two options can be set only while the layer is shown.
  auto infoClick = [this] {
    const bool on = shown_->isChecked();
    zeros_->setEnabled(on);
    hexa_->setEnabled(on);
    DevelopState().infoNumberMode = InfoNumberMode(on, zeros_->isChecked(), hexa_->isChecked());
    editor::HexInfoNumberMode = DevelopState().infoNumberMode;
    editor::RequestViewRedraw();
  };
  // The signal is clicked, which setChecked does not send; code that ticks a box must call
  // infoClick itself.
  for (QCheckBox* b : {shown_, zeros_, hexa_}) connect(b, &QCheckBox::clicked, this, infoClick);
  // Choosing a kind or direction, or pressing R, also switches the layer on. The values are
  // computed first, so the redraw requested by infoClick finds the new ones.
  auto infoChange = [this, infoClick] {
    DevelopState().infoKind = info_->currentIndex();
    DevelopState().direction = direction_->value();
    editor::ComputeHexInfoValues(DevelopState().infoKind, DevelopState().direction);
    shown_->setChecked(true);
    infoClick();
  };
  connect(info_, &QComboBox::currentIndexChanged, this, infoChange);
  connect(refreshInfo, &QToolButton::clicked, this, infoChange);
  connect(direction_, &QSpinBox::valueChanged, this, infoChange);
  connect(refresh_, &QSpinBox::valueChanged, this, [](int v) {
    DevelopState().refresh = v;
    if (ProfileKey) ProfileKey->WriteInt("DXILRF", v);
  });
  connect(autosave_, &QSpinBox::valueChanged, this, [](int v) {
    EditorState().AutosaveTime = v;
    if (EditorKey) EditorKey->WriteInt("autosavetime", v);
  });
  connect(measureGame_, &QCheckBox::clicked, this, [](bool on) {
    EditorState().ShowMeasureGame = on;
    if (EditorKey) EditorKey->WriteBool("show_measure_game", on);
  });
  connect(measureEditor_, &QCheckBox::clicked, this, [this](bool on) {
    EditorState().ShowMeasureEditor = on;
    if (EditorKey) EditorKey->WriteBool("show_measure_editor", on);
    // Edit mode's meters come and go at once.
    if (!editor::EditMode) return;
    // The meters are hidden exactly when the box is off, and the view is drawn at once. In game
    // mode the handler has already returned, with only the setting changed and stored.
    MetersHidden = !on;
    if (TFEdMain* main = Main(); main && main->MapView()) main->MapView()->DrawNow();
  });
  connect(grass_, &QSpinBox::valueChanged, this, [](int v) {
    DevelopState().grassType = v;
    InvalidateWorldView();
  });
  // The grass density of the whole map, a step up or down for every other node by chance (the
  // panel's own generator: the game's streams are not touched).
  auto grassStep = [this](bool up) {
    // grassStep returns the real click handler with its direction bound, which is why it is called
    // in the connect lines below. The direction is captured by value because the handler outlives
    // this constructor.
    return [this, up] {
      if (!CurrentMap) return;
      StepMapGrassDensity(up, [this] { return grassRandom_.Random(2); });
      // The hex values are computed again from the changed map before the view is redrawn.
      editor::ComputeHexInfoValues(DevelopState().infoKind, DevelopState().direction);
      InvalidateWorldView();
    };
  };
  connect(grassUp, &QToolButton::clicked, this, grassStep(true));
  connect(grassDown, &QToolButton::clicked, this, grassStep(false));
  connect(reloadGround, &QPushButton::clicked, this, [this] {
    TFEdMain::RunGuarded(
        [] {
          LoadGameInit();
          editor::TerrainTextures().LoadTerrainTextures();
          InvalidateWorldView();
          // The exchange takes the error text and empties it in one go, so a later reload does not
          // report the same damage again. Throwing ends the guarded step with that text.
          if (const std::string damaged = std::exchange(editor::TerrainTextures().LastError, {}); !damaged.empty())
            throw std::runtime_error(damaged);
        },
        this);
  });
  connect(windButton, &QPushButton::clicked, this, [this] {
    if (TFEdMain* main = Main())
      if (QWidget* wind = main->Form("TFWind")) {
        wind->show();
        wind->raise();
      }
  });
  connect(recStatus_, &QToolButton::clicked, this, [this] { UpdateRecordStatus(); });
  // The layer's box starts unticked, so its two options start disabled; infoClick enables them.
  zeros_->setEnabled(false);
  hexa_->setEnabled(false);
  UpdateRecordStatus();
  // The refresh comes with each pass of edit mode and each game step of game mode.
  resize(320, 420);
  Loaded();
}

// Climbs the chain of parents to the nearest main window. The result is null when there is none,
// so each caller tests it first.
TFEdMain* TFDevelop::Main() const {
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* main = qobject_cast<TFEdMain*>(p)) return main;
  return nullptr;
}

// Recording wins if both flags are set. With neither set the text reads REPLAYING, but button and
// name are hidden, so it is not seen.
void TFDevelop::UpdateRecordStatus() {
  const TDevelopState& st = DevelopState();
  recName_->setText(QString::fromStdString(ShownRecordName(st.recordName)));
  const bool on = st.recording || st.replaying;
  recStatus_->setText(st.recording ? "RECORDING" : "REPLAYING");
  recStatus_->setStyleSheet(st.recording ? "color: #C00000" : "color: #0000C0");
  recStatus_->setVisible(on);
  recName_->setVisible(on);
}

void TFDevelop::TickRefresh(int frame, int tick) {
  const int n = DevelopState().refresh;
  // A zero interval turns both refreshes off, and must leave here because it would divide by zero
  // below.
  if (n <= 0) return;
  if (editor::EditMode && frame % n == 0)
    if (TFEdMain* main = Main())
      if (auto* minimap = qobject_cast<TFMinimap*>(main->Form("TFMinimap"))) minimap->RedrawMinimap();
  // With n = 5 this runs at ticks 0, 5, 10 and so on. A negative number mode means the layer is
  // hidden, so nothing is computed for it. The minimap above counts frames instead and is redrawn
  // in edit mode only.
  if (tick % n == 0 && editor::HexInfoNumberMode >= 0) {
    editor::ComputeHexInfoValues(-1, DevelopState().direction);
    editor::RequestViewRedraw();
  }
}

}  // namespace zk::ed
