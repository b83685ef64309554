/*
 * Shows the edited map as a scrollable 16-bit picture and turns mouse input on it into editor
 * operations. Layout fixes the picture's size, RebuildBuffer makes the pixel buffer and its row
 * buffer, Redraw has the world drawn into it, and TMapImage paints the result. The globals
 * ViewOrigin, ViewSize and CurrentMap tie these steps to the scroll bars, the minimap hooks and
 * the mouse. Real and scripted mouse input both end in one method, Mouse, which adds the view's
 * origin and calls the active tool's operations. A map is entered through EnterEditMode; without
 * one, drawing and mouse input do nothing.
 */
#include "editor/ui/EdMapViewWidget.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdPictograms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstring>
#include <exception>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundView.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdMinimap.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdTextures.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdWorld.h"
#include "engine/session/SMapValues.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/WinBuf.h"
#include "engine/render/UMiniMap.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk::ed {
namespace {

namespace ze = zk::editor;

// Layers count from 1, so slot 0 is empty. The words become part of widget object names, so
// changing the spelling here renames the boxes and eyes.
const char* const kLayerNames[8] = {"", "Height", "Terrain", "Grass", "Enviroment", "Unit", "Info", "Water"};
const char* const kLayerCaptions[8] = {"",
                                       "F1 - Height layer",
                                       "F2 - Terrain layer",
                                       "F3 - Grass layer",
                                       "F4 - Env. layer",
                                       "F5 - Unit layer",
                                       "F6 - Info layer",
                                       "F7 - Water layer"};

// Packs Qt's modifiers and buttons into the one bit mask that the click, drag and release
// operations take.
uint32_t ShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  uint32_t s = 0;
  if (mods & Qt::ShiftModifier) s |= ze::kShiftKey;
  if (mods & Qt::AltModifier) s |= ze::kAltKey;
  if (mods & Qt::ControlModifier) s |= ze::kCtrlKey;
  if (buttons & Qt::LeftButton) s |= ze::kLeftButton;
  if (buttons & Qt::RightButton) s |= ze::kRightButton;
  if (buttons & Qt::MiddleButton) s |= ze::kMiddleButton;
  return s;
}

// The main window's editor state and the map view's own: the view switches of the View menu come
// from the window; the layers, the active layer and the tool go to it.
void TakeWindowSwitches() {
  // Redraw runs this before every frame. Each switch is compared with its last value first, so
  // that only a real change asks for a redraw.
  const TEditorState& st = EditorState();
  ze::EditorView().zBufferViewOn = st.ZBufferView;
  if (ze::EditorView().gridVisible != !st.GridHidden) {
    ze::EditorView().gridVisible = !st.GridHidden;
    ze::RequestViewRedraw();
  }
  // The last value seen, kept between calls. It starts as shown, so a first pass with the outline
  // on requests nothing.
  static bool selectionShown = true;
  if (st.SelectionOutlineShown != selectionShown) {
    selectionShown = st.SelectionOutlineShown;
    ze::RequestViewRedraw();
  }
  // Dummy ground mode draws the whole ground anew.
  static bool dummyGround = false;
  if (st.DummyGroundMode != dummyGround) {
    dummyGround = st.DummyGroundMode;
    ze::InvalidateWorldView();
  }
}

// The opposite direction to TakeWindowSwitches. It must run after each change of layer or tool, or
// the window goes on working with the old ones.
void GiveLayersAndTool() {
  TEditorState& st = EditorState();
  const ze::TEditorViewState& v = ze::EditorView();
  st.ActiveLayer = v.activeLayer;
  // The view counts layers from 1 and the window from 0: layer 1 goes to slot 0, layer 2 to slot
  // 1.
  for (int i = 1; i <= ze::kEditLayerCount; ++i) st.LayerVisible[size_t(i - 1)] = v.layerVisible[size_t(i)];
  st.ActiveTool = ze::ToolPalette().activeTool;
}

}  // namespace

TMapImage::TMapImage(QWidget* parent) : QWidget(parent) {
  setObjectName("GameImage");
  // Without tracking, Qt sends moves only while a button is held, and neither the hex under the
  // cursor nor the tool's cursor would follow a free mouse.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so paintEvent has to fill the widget itself
  // while there is no picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(0, 0, picture);
}

TEditorMapView::TEditorMapView(QWidget* parent) : QWidget(parent) {
  setObjectName("MapView");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);

  // The tool palette: sixteen flat buttons of one group; the hand is down at start.
  tools_ = new QWidget(this);
  tools_->setObjectName("Tools");
  auto* toolLayout = new QVBoxLayout(tools_);
  toolLayout->setContentsMargins(1, 1, 1, 1);
  toolLayout->setSpacing(1);
  toolGroup_ = new QButtonGroup(this);
  toolGroup_->setExclusive(true);
  // Tool codes start at 1 and serve as the button ids, so idClicked hands the code straight to
  // Press.
  for (int code = 1; code <= ze::kToolCount; ++code) {
    const ze::TEdTool& tool = ze::EditorTool(code);
    auto* b = new QToolButton(tools_);
    b->setObjectName(tool.Button());
    b->setToolTip(tool.Hint());
    b->setText(QString::number(code));
    b->setAutoRaise(true);
    b->setCheckable(true);
    b->setFixedSize(26, 22);
    // Buttons 8 and 9 exist but stay hidden, so toolButtons_ has an entry for every code and can
    // be indexed without gaps.
    b->setVisible(code != 8 && code != 9);
    toolGroup_->addButton(b, code);
    toolLayout->addWidget(b);
    toolButtons_[size_t(code)] = b;
  }
  toolLayout->addStretch(1);
  // Checking a button from code doesn't send idClicked, so this shows the palette's tool without
  // pressing it again.
  toolButtons_[size_t(ze::ToolPalette().activeTool)]->setChecked(true);
  connect(toolGroup_, &QButtonGroup::idClicked, this, [](int code) {
    ze::ToolPalette().Press(code);
    GiveLayersAndTool();
  });
  outer->addWidget(tools_);

  // The screen: the picture and the two scroll bars.
  auto* middle = new QVBoxLayout;
  middle->setSpacing(2);
  screen_ = new QWidget(this);
  screen_->setObjectName("ScreenArea");
  image_ = new TMapImage(screen_);
  // The kind is 0 for a press, 1 for a move and 2 for a release, as Mouse reads it. The position
  // is relative to the picture, not to the map.
  image_->onMouse = [this](QMouseEvent* e, int kind) {
    Mouse(kind, e->button(), e->buttons(), e->modifiers(), e->position().toPoint());
  };
  image_->onLeave = [this] {
    if (HasMap() && ze::EditMode) ReportHexUnderCursor(-1, -1);
  };
  scrollH_ = new QScrollBar(Qt::Horizontal, screen_);
  scrollH_->setObjectName("ScreenScroll_H");
  scrollV_ = new QScrollBar(Qt::Vertical, screen_);
  scrollV_->setObjectName("ScreenScroll_V");
  for (QScrollBar* bar : {scrollH_, scrollV_}) ConnectScrollBar(bar);
  gapFiller_ = new QWidget(screen_);
  gapFiller_->setObjectName("ScrollGapFiller");
  middle->addWidget(screen_, 1);
  // The screen changes size also when the panels beside it come and go.
  screen_->installEventFilter(this);

  // The layer panel: a box per layer with its eye; the marker shows the active layer.
  layers_ = new QWidget(this);
  layers_->setObjectName("LayerPanel");
  auto* layerLayout = new QHBoxLayout(layers_);
  layerLayout->setContentsMargins(0, 0, 0, 0);
  layerLayout->setSpacing(2);
  for (int i = 1; i <= ze::kEditLayerCount; ++i) {
    auto* box = new QGroupBox(kLayerCaptions[i], layers_);
    box->setObjectName(QString("GB%1Layer").arg(kLayerNames[i]));
    box->installEventFilter(this);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(4, 2, 4, 2);
    auto* eye = new QToolButton(box);
    eye->setObjectName(QString("ImVis%1Layer").arg(kLayerNames[i]));
    eye->setText("eye");
    eye->setCheckable(true);
    eye->setAutoRaise(true);
    // The clicked signal carries no modifiers, so Alt is asked of the application. The button has
    // already toggled itself by now; SetActiveLayer sets its check mark again from the real layer
    // state.
    connect(eye, &QToolButton::clicked, this, [this, i] {
      ze::PressLayerEye(i, (QApplication::keyboardModifiers() & Qt::AltModifier) != 0);
      SetActiveLayer();
      Redraw();
    });
    boxLayout->addWidget(eye);
    boxLayout->addStretch(1);
    layerBoxes_[size_t(i)] = box;
    layerEyes_[size_t(i)] = eye;
    layerLayout->addWidget(box);
  }
  // One marker serves all the boxes; SetActiveLayer moves it into the active one.
  activeMark_ = new QLabel("active", layers_);
  activeMark_->setObjectName("ImActive");
  middle->addWidget(layers_);
  outer->addLayout(middle, 1);

  // The edit-mode timer: the world's frame while the map is shown.
  editTimer_ = new QTimer(this);
  editTimer_->setObjectName("EditTimer");
  editTimer_->setInterval(100);
  connect(editTimer_, &QTimer::timeout, this, [this] { DrawNow(); });
  editTimer_->start();
  // Needs the boxes, eyes and marker made above, since it writes to them without checking the eyes
  // or the marker for null.
  SetActiveLayer();
  JoinMinimapWindow();
}

void TEditorMapView::JoinMinimapWindow() {
  // The minimap window shows the engine's minimap picture with the view's frame, and moves the view.
  TFMinimap::minimapImage = [] {
    const TLayer* mini = MiniMapLayer();
    if (!mini || !CurrentMap) return QImage();
    // The picture's format has to match the engine's 16-bit pixels, because the rows are copied
    // without conversion.
    QImage picture(mini->width, mini->height, IsDisplay565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
    // Copied row by row because QImage pads its lines to four bytes: a width of 101 takes 202
    // bytes in a line of 204, and one block copy would slant the picture.
    for (int y = 0; y < mini->height; ++y) std::memcpy(picture.scanLine(y), mini->Row(y), size_t(mini->width) * 2);
    return picture;
  };
  TFMinimap::viewFrame = [] {
    const ze::TMinimapFrame f = ze::MinimapViewFrame();
    // A QRect made from two points includes both corners: left 10 and right 20 give a width of 11.
    return QRect(QPoint(f.left, f.top), QPoint(f.right, f.bottom));
  };
  // The only hook that holds this view, which is why the destructor clears it. The bars are set
  // from the new origin before the frame is drawn.
  TFMinimap::pointToView = [this](int x, int y, bool centre) {
    if (!HasMap() || !ze::MinimapPointToView(x, y, centre)) return;
    SyncScrollBars();
    Redraw();
  };
}

TEditorMapView::~TEditorMapView() {
  TFMinimap::pointToView = nullptr;
  FreeWinBuf(rows_);
}

// Used for the view's own bars and for the window's adopted ones, so both kinds behave alike.
void TEditorMapView::ConnectScrollBar(QScrollBar* bar) {
  bar->setSingleStep(64);
  bar->setFocusPolicy(Qt::NoFocus);
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    // SyncScrollBars is writing the bars from ViewOrigin; taking the value back here would
    // overwrite the origin it is still reading.
    if (syncing_) return;
    // After adoption the view's own bars are still connected but match neither pointer, so their
    // changes are ignored.
    if (bar == scrollH_)
      ViewOrigin.x = value;
    else if (bar == scrollV_)
      ViewOrigin.y = value;
    else
      return;
    ClampViewport();
    Redraw();
  });
}

// Lets the window's own controls replace the view's. Bars, palette and layer boxes are handled
// separately, and a group that the window lacks stays with the view.
void TEditorMapView::AdoptWindowControls(QWidget* window) {
  // The view's own bars carry the same object names, so the search may return them; the comparison
  // below keeps the view from adopting itself.
  auto* h = window->findChild<QScrollBar*>("ScreenScroll_H");
  auto* v = window->findChild<QScrollBar*>("ScreenScroll_V");
  if (h && v && h != scrollH_ && v != scrollV_) {
    for (QWidget* own : {static_cast<QWidget*>(scrollH_), static_cast<QWidget*>(scrollV_), gapFiller_}) own->hide();
    scrollH_ = h;
    scrollV_ = v;
    ConnectScrollBar(h);
    ConnectScrollBar(v);
    adopted_ = true;
  }
  // The window's palette sets the active tool in the editor state; its layer boxes and eyes come
  // here.
  for (QWidget* w : window->findChildren<QWidget*>("ToolHand"))
    if (w != toolButtons_[1]) tools_->hide();
  bool boxes = true;
  for (int i = 1; i <= ze::kEditLayerCount; ++i) {
    // The window's fourth layer goes by "Env" in its object names, unlike the view's own box.
    const QString name = i == 4 ? QString("Env") : QString(kLayerNames[i]);
    QWidget* box = nullptr;
    QWidget* eye = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>("GB" + name + "Layer"))
      if (w != layerBoxes_[size_t(i)]) box = w;
    for (QWidget* w : window->findChildren<QWidget*>("ImVis" + name + "Layer"))
      if (w != layerEyes_[size_t(i)]) eye = w;
    // Layer boxes are taken all or none: a single missing box or eye keeps the view's own panel in
    // use.
    if (!box || !eye) {
      boxes = false;
      break;
    }
    windowBoxes_[size_t(i)] = box;
    windowEyes_[size_t(i)] = eye;
  }
  if (boxes) {
    for (int i = 1; i <= ze::kEditLayerCount; ++i) {
      // The filters go in only once the whole set is found, so a partial set never has its clicks
      // intercepted.
      windowBoxes_[size_t(i)]->installEventFilter(this);
      windowEyes_[size_t(i)]->installEventFilter(this);
    }
    for (QWidget* w : window->findChildren<QWidget*>("ImActive"))
      if (w != activeMark_) windowActive_ = w;
    layers_->hide();
  } else {
    // The loop may have stored some layers before it met the gap; clearing them keeps eventFilter
    // and SetActiveLayer away from a partial set.
    windowBoxes_.fill(nullptr);
    windowEyes_.fill(nullptr);
  }
  // Adopted bars free the strip that the view's own took, so the picture's size has to be worked
  // out again.
  LayOut();
  SetActiveLayer();
}

// The returned buffer draws directly into the picture's memory. Whoever gives the picture new
// pixels must make a new buffer with it.
TWinBuf* NewViewPicture(QImage& picture, int width, int height) {
  picture = QImage(width, height, IsDisplay565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
  picture.fill(0);
  std::vector<uint16_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[size_t(y)] = reinterpret_cast<uint16_t*>(picture.scanLine(y));
  return WinBufFromRows(rows.data(), width, height);
}

bool TEditorMapView::HasMap() const { return CurrentMap != nullptr && GetWorldLayer() != nullptr; }

QImage TEditorMapView::Picture() const { return image_->picture; }

bool TEditorMapView::OpenMission(const std::string& name, std::string& error) {
  return OpenLoadedMission([&] { StartMission(name); }, error);
}

// The load runs inside EnterEditMode, after the session data and sprite sets are ready, so an
// exception it throws comes back as false with its text in error.
bool TEditorMapView::OpenLoadedMission(const std::function<void()>& load, std::string& error) {
  return EnterEditMode(
      [&] {
        load();
        // While the designer edits, the fog is off; a save gives the mission its own fog back (the
        // map's fog type: on, off or all visible).
        MissionFogChoice = FogModeOfType(MapValues.fogType);
        EditorState().OpenMapName = GameSession().missionName;
      },
      error);
}

bool TEditorMapView::NewMap(int width, int height, std::string& error) {
  return EnterEditMode([&] { ze::CreateEmptyMap(width, height); }, error);
}

bool TEditorMapView::EnterEditMode(const std::function<void()>& makeMap, std::string& error) {
  try {
    ze::EditMode = true;
    InitGameSessionData();
    LoadGameSpriteSets();
    // Without a current map this only sets ViewSize, so that the size is known while the map is
    // made. The second call below makes the buffer for the new map.
    RebuildBuffer();
    makeMap();
    ze::RememberMapGround();
    ze::JoinEditedGroundDrawing();
    // A damaged texture set or pattern file leaves the plain ground without its patterns: the
    // error bar says which file and why.
    if (std::string& damaged = ze::TerrainTextures().LastError; !damaged.empty()) {
      if (onError) onError(QString::fromStdString(damaged));
      // The name refers to the texture set's own error text, so clearing it keeps the same message
      // from being shown at the next map.
      damaged.clear();
    }
    RebuildBuffer();
    fogOff = 2;
    EditorState().EditMode = true;
    ze::PrepareEditorWorldDrawing();
    // The view starts at the map's top left corner. The bars follow from ViewOrigin, so it has to
    // be set before they are synced.
    ViewOrigin = {CurrentMap->pixelBounds.Left, CurrentMap->pixelBounds.Top};
    SyncScrollBars();
    Redraw();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void TEditorMapView::resizeEvent(QResizeEvent*) { LayOut(); }

// The order matters: the picture's geometry comes first, RebuildBuffer derives ViewSize from it,
// and SyncScrollBars needs ViewSize for the ranges.
void TEditorMapView::LayOut() {
  const int W = screen_->width(), H = screen_->height();
  // The window's own bars lie outside the view: the picture takes the whole panel.
  const int bw = adopted_ ? 0 : scrollV_->sizeHint().width(), bh = adopted_ ? 0 : scrollH_->sizeHint().height();
  int w = 0, h = 0;
  ze::MapViewImageSize(W + (adopted_ ? 2 : 0), H + (adopted_ ? 2 : 0), bw, bh, w, h);
  image_->setGeometry(0, 0, std::max(w, 2), std::max(h, 2));
  if (!adopted_) {
    scrollH_->setGeometry(0, H - bh, W - bw, bh);
    scrollV_->setGeometry(W - bw, 0, bw, H - bh);
    gapFiller_->setGeometry(W - bw, H - bh, bw, bh);
  }
  // A page is a quarter of the view, 150 pixels for a height of 600, and at least 1 when the view
  // has no size yet.
  scrollV_->setPageStep(std::max(1, h / 4));
  scrollH_->setPageStep(std::max(1, w / 4));
  RebuildBuffer();
  SyncScrollBars();
  if (HasMap()) Redraw();
}

void TEditorMapView::RebuildBuffer() {
  // Both sizes are rounded down to even numbers and kept at 2 or more: 801 becomes 800.
  const int w = std::max(2, image_->width() & ~1), h = std::max(2, image_->height() & ~1);
  ViewSize = {uint16_t(w), uint16_t(h)};
  if (!CurrentMap) return;
  // An unchanged size keeps the buffer, so repeated layouts cost no new picture.
  if (image_->picture.width() == w && image_->picture.height() == h && rows_) return;
  FreeWinBuf(rows_);
  rows_ = NewViewPicture(image_->picture, w, h);
  // A view that has grown could reach past the map's edge at the old origin. The new picture is
  // blank, so the whole world view has to be drawn again.
  ClampViewport();
  ze::InvalidateWorldView();
}

void TEditorMapView::SyncScrollBars() {
  if (!CurrentMap) return;
  const TMapRect& b = CurrentMap->pixelBounds;
  // Setting a range can move a bar's value and send valueChanged, which would put that clamped
  // value into ViewOrigin before setValue reads it.
  syncing_ = true;
  // The end of the range leaves out the view: a map from 0 to 2000 in a view 800 wide scrolls from
  // 0 to 1200. A map smaller than the view gets a single position.
  scrollH_->setRange(b.Left, std::max(b.Left, b.Right - int(ViewSize.width)));
  scrollV_->setRange(b.Top, std::max(b.Top, b.Bottom - int(ViewSize.height)));
  scrollH_->setValue(ViewOrigin.x);
  scrollV_->setValue(ViewOrigin.y);
  syncing_ = false;
}

void TEditorMapView::DrawNow() {
  if (isVisible() && HasMap()) Redraw();
}

// Draws one frame: the window's switches first, then the world, the meters over it and the blink
// ring last, so that each lies on top of the one before.
void TEditorMapView::Redraw() {
  if (!HasMap() && !CurrentMap) return;
  TakeWindowSwitches();
  try {
    ze::DrawEditorWorldFrame();
    ze::PasteWorldToView(rows_);
    // Edit mode's meters ("Measure in editor"); game mode shows its own on the game screen.
    if (ze::EditMode) ze::PasteMetersToView(rows_);
  } catch (const std::exception& e) {
    // Redraw runs from timers and event handlers, and Qt doesn't support exceptions passing
    // through those, so the text goes to the error callback.
    if (onError) onError(QString::fromStdString(e.what()));
  }
  // The focused hex's ring of this pass over the frame, on whichever path the frame was drawn.
  if (blinkRing_ && ze::EditMode) DrawBlinkRing();
  // Brings the bars in line when something has moved ViewOrigin without going through them.
  SyncScrollBars();
  image_->update();
}

void TEditorMapView::BlinkHex(int column, int row) {
  // Starts the count again for the new hex. Nothing is drawn until the next BlinkStep.
  blinkCounter_ = 30;
  blinkColumn_ = column;
  blinkRow_ = row;
}

// Counting from 30, the first step shows no ring, the second (29) does, and so on down to 1, which
// makes 15 rings. The step at 0 redraws once to remove the last ring, and later steps return
// early.
void TEditorMapView::BlinkStep() {
  if (!HasMap()) return;
  // The ring on odd counter values; the pass after the last ring takes it away.
  const bool shown = blinkRing_;
  blinkRing_ = blinkCounter_ % 2 == 1;
  if (blinkCounter_ > 0) --blinkCounter_;
  else if (!shown) return;
  Redraw();
}

void TEditorMapView::DrawBlinkRing() {
  // The hex was stored earlier, and the map may have been replaced by a smaller one since.
  if (IsHexOutsideMap(blinkColumn_, blinkRow_)) return;
  int x = 0, y = 0;
  // HexToScreen gives a point in the map's pixels; taking off ViewOrigin turns it into a point of
  // the picture.
  HexToScreen(blinkColumn_, blinkRow_, x, y);
  x -= ViewOrigin.x;
  y -= ViewOrigin.y;
  QPainter p(&image_->picture);
  p.setPen(QPen(QColor(0, 255, 0), 3));
  p.drawEllipse(QRect(QPoint(x - 3, y - 3), QPoint(x + 3, y + 3)));
}

void TEditorMapView::ReturnToEditView() {
  ze::EditMode = true;
  FreeWinBuf(rows_);
  RebuildBuffer();
  if (!CurrentMap) return;
  ze::PrepareEditorWorldDrawing();
  Redraw();
}

void TEditorMapView::ScrollViewByPercent(int direction, int percent) {
  // Directions 0 and 1 move the vertical bar, 2 and 3 the horizontal one.
  QScrollBar* bar = direction < 2 ? scrollV_ : scrollH_;
  // The bar's range already leaves out the view; its extent is its end.
  ze::TScrollBarState s{bar->minimum(), bar->maximum(), bar->value()};
  // Setting the bar is enough: its valueChanged handler moves ViewOrigin and redraws.
  if (ze::ScrollBarByPercent(s, direction, percent, 0)) bar->setValue(s.position);
}

void TEditorMapView::CenterViewOnHex(int column, int row) {
  if (IsHexOutsideMap(column, row)) return;
  int sx = 0, sy = 0;
  HexToScreen(column, row, sx, sy);
  // The bar clamps the value to its range, so a hex near the edge is shown but not centred: at x
  // 100 in a view 800 wide the value would be -300, and a map starting at 0 stays at 0.
  scrollH_->setValue(sx - image_->width() / 2);
  scrollV_->setValue(sy - image_->height() / 2);
}

void TEditorMapView::wheelEvent(QWheelEvent* e) {
  const bool down = e->angleDelta().y() < 0;
  const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  // Shift turns the wheel sideways. Each wheel event moves by 5 percent, whatever the size of the
  // turn.
  ScrollViewByPercent(shift ? (down ? 3 : 2) : (down ? 1 : 0), 5);
  e->accept();
}

bool TEditorMapView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == screen_ && event->type() == QEvent::Resize) {
    LayOut();
    // Returning false lets the screen area handle its own resize as well. The layer clicks below
    // return true, which ends the event here.
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress)
    for (int i = 1; i <= ze::kEditLayerCount; ++i) {
      // The window's entries are null until AdoptWindowControls has found the full set, so before
      // that no widget matches.
      if (watched && watched == windowEyes_[size_t(i)]) {
        const bool alt = (static_cast<QMouseEvent*>(event)->modifiers() & Qt::AltModifier) != 0;
        ze::PressLayerEye(i, alt);
      } else if (watched && watched == windowBoxes_[size_t(i)]) {
        ze::ClickLayerBox(i);
      } else {
        continue;
      }
      SetActiveLayer();
      Redraw();
      return true;
    }
  if (event->type() == QEvent::MouseButtonPress)
    for (int i = 1; i <= ze::kEditLayerCount; ++i)
      if (watched == layerBoxes_[size_t(i)]) {
        ze::ClickLayerBox(i);
        SetActiveLayer();
        Redraw();
        return true;
      }
  return QWidget::eventFilter(watched, event);
}

// Chooses no layer itself: it carries the view state's layers to the eyes, the markers, the editor
// state and the drawing. Call it after every change of layers.
void TEditorMapView::SetActiveLayer() {
  const ze::TEditorViewState& v = ze::EditorView();
  for (int i = 1; i <= ze::kEditLayerCount; ++i) {
    layerEyes_[size_t(i)]->setChecked(v.layerVisible[size_t(i)]);
    layerEyes_[size_t(i)]->setText(v.layerVisible[size_t(i)] ? "eye" : "-");
  }
  GiveLayersAndTool();
  // The active layer is clamped to the valid range, so the index stays within the boxes.
  if (QGroupBox* box = layerBoxes_[size_t(std::clamp(v.activeLayer, 1, ze::kEditLayerCount))]) {
    activeMark_->setParent(box);
    activeMark_->move(box->width() - activeMark_->sizeHint().width() - 4, box->height() / 2 - 6);
    // Qt hides a widget when its parent changes, so the marker has to be shown again.
    activeMark_->show();
  }
  // The cast gives null for a missing eye and for one that is not a label; both are skipped.
  for (int i = 1; i <= ze::kEditLayerCount; ++i)
    if (auto* eye = qobject_cast<QLabel*>(windowEyes_[size_t(i)])) eye->setPixmap(EyePicture(v.layerVisible[size_t(i)]));
  if (QWidget* box = windowBoxes_[size_t(std::clamp(v.activeLayer, 1, ze::kEditLayerCount))]; box && windowActive_) {
    // The marker stands at the box's right, in its row of the box's layout.
    if (QWidget* from = windowActive_->parentWidget(); from != box) {
      // The marker leaves its old layout before it joins the new box, and only when the box has
      // changed, so that it isn't added to the same row twice.
      if (from && from->layout()) from->layout()->removeWidget(windowActive_);
      windowActive_->setParent(box);
      if (auto* row = qobject_cast<QBoxLayout*>(box->layout())) row->addWidget(windowActive_);
    }
    windowActive_->show();
  }
  ze::ApplyLayerVisibility();
  if (onLayersChanged) onLayersChanged();
}

// The single way in for presses (0), moves (1) and releases (2), real or scripted. Nothing reaches
// the tools without a map or outside edit mode.
void TEditorMapView::Mouse(int kind, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at) {
  if (!HasMap() || !ze::EditMode) return;
  // From the picture's point to the map's pixels: a click at 10 with the view's origin at 500 is
  // map pixel 510.
  const int32_t x = at.x() + ViewOrigin.x, y = at.y() + ViewOrigin.y;
  // On a release Qt has already taken the button out of the held ones, so it is added back for the
  // tool to see which one it was.
  const uint32_t shift = ShiftState(mods, buttons | button);
  // The window's palette keeps the active tool in the editor state.
  if (tools_->isHidden() && ze::ToolPalette().activeTool != EditorState().ActiveTool) ze::ToolPalette().Press(EditorState().ActiveTool);
  ShowToolCursor();
  try {
    if (kind == 0 || kind == 1) {
      // Beyond the map's picture the mouse is over no hex: (-1, -1), "out of map".
      int32_t c = -1, r = -1;
      const TMapRect& b = CurrentMap->pixelBounds;
      if (!ze::ScreenPointToHex(x, y, c, r) || x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom ||
          IsHexOutsideMap(c, r))
        c = r = -1;
      // Reported before the click is handled, so the window already knows the hex when the tool
      // acts on it.
      ReportHexUnderCursor(c, r);
    }
    if (kind == 0) {
      // Only a left press starts a drag; a press of another button during one ends it, and later
      // moves no longer reach the tool.
      dragging_ = button == Qt::LeftButton;
      // The right button counts as 2, and both the left and the middle as 1; the mask still tells
      // those two apart.
      const bool changed = ze::EditorMapClick(button == Qt::RightButton ? 2 : 1, shift, x, y);
      // Called even when the map hasn't changed, since a click may have altered something else,
      // such as the selection.
      if (onToolClick) onToolClick();
      if (changed) Redraw();
    } else if (kind == 1) {
      if (dragging_ && (buttons & Qt::LeftButton) && ze::EditorMouseDrag(shift, x, y)) Redraw();
    } else {
      if (dragging_ && ze::EditorMapMouseUp(button == Qt::RightButton ? 2 : 1, shift, x, y)) Redraw();
      // A right release has no drag behind it but still reaches the tool. A middle release without
      // a drag is dropped.
      if (!dragging_ && button == Qt::RightButton && ze::EditorMapMouseUp(2, shift, x, y)) Redraw();
      dragging_ = false;
    }
  } catch (const std::exception& e) {
    if (onError) onError(QString::fromStdString(e.what()));
  }
}

void TEditorMapView::ShowToolCursor() {
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (ze::ActiveEditorTool().Cursor()) {
    case ze::TToolCursor::Arrow: shape = Qt::ArrowCursor; break;
    case ze::TToolCursor::Cross: shape = Qt::CrossCursor; break;
    case ze::TToolCursor::PointingHand: shape = Qt::PointingHandCursor; break;
    case ze::TToolCursor::SizeAll: shape = Qt::SizeAllCursor; break;
    case ze::TToolCursor::UpArrow: shape = Qt::UpArrowCursor; break;
    case ze::TToolCursor::Forbidden: shape = Qt::ForbiddenCursor; break;
  }
  // Runs on every mouse move, so the cursor is set only when its shape differs.
  if (image_->cursor().shape() != shape) image_->setCursor(shape);
}

void TEditorMapView::ReportHexUnderCursor(int column, int row) {
  // Moves within one hex are reported once; (-1, -1) counts as a place of its own.
  if (column == lastColumn_ && row == lastRow_) return;
  lastColumn_ = column;
  lastRow_ = row;
  if (onHexUnderCursor) onHexUnderCursor(column, row);
}

// Gives the hex's point in the picture for the scripted mouse, scrolling only when the hex is out
// of view.
bool TEditorMapView::HexPoint(int column, int row, QPoint& at) {
  if (!HasMap() || IsHexOutsideMap(column, row)) return false;
  int sx = 0, sy = 0;
  HexToScreen(column, row, sx, sy);
  if (sx < ViewOrigin.x || sy < ViewOrigin.y || sx >= ViewOrigin.x + image_->width() || sy >= ViewOrigin.y + image_->height()) {
    CenterViewOnHex(column, row);
    Redraw();
  }
  // Worked out after the scroll, because centring moves ViewOrigin; sx and sy are map pixels and
  // stay the same.
  at = QPoint(sx - ViewOrigin.x, sy - ViewOrigin.y);
  return true;
}

bool TEditorMapView::ClickHex(int column, int row, Qt::KeyboardModifiers modifiers) {
  QPoint at;
  if (!HexPoint(column, row, at)) return false;
  // A move comes first, as with a real mouse, so the hex is reported and the cursor set before the
  // press. True means that the hex was reached, not that the tool changed the map.
  Mouse(1, Qt::NoButton, Qt::NoButton, modifiers, at);
  Mouse(0, Qt::LeftButton, Qt::LeftButton, modifiers, at);
  Mouse(2, Qt::LeftButton, Qt::NoButton, modifiers, at);
  return true;
}

bool TEditorMapView::PressHex(int column, int row, bool down, Qt::KeyboardModifiers modifiers) {
  QPoint at;
  // The point is worked out anew for press and release, since the view may have scrolled between
  // the two calls.
  if (!HexPoint(column, row, at)) return false;
  if (down) {
    Mouse(1, Qt::NoButton, Qt::NoButton, modifiers, at);
    Mouse(0, Qt::LeftButton, Qt::LeftButton, modifiers, at);
  } else {
    Mouse(2, Qt::LeftButton, Qt::NoButton, modifiers, at);
  }
  return true;
}

bool TEditorMapView::DragHexWith(int column1, int row1, int column2, int row2, Qt::KeyboardModifiers modifiers) {
  if (!HasMap() || IsHexOutsideMap(column1, row1) || IsHexOutsideMap(column2, row2)) return false;
  // The mouse drags within the view: both hexes are brought into it (the view centred between
  // them when either lies outside), and a drag longer than the view can't be made.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  HexToScreen(column1, row1, x1, y1);
  HexToScreen(column2, row2, x2, y2);
  const auto shown = [this](int sx, int sy) {
    return sx >= ViewOrigin.x && sy >= ViewOrigin.y && sx < ViewOrigin.x + image_->width() &&
           sy < ViewOrigin.y + image_->height();
  };
  if (!shown(x1, y1) || !shown(x2, y2)) {
    // Hexes at x 1000 and 1600 in a view 800 wide put the origin at 900, so they stand at 100 and
    // 700. At 1000 and 1900 the origin is 1050, the first hex stays outside, and the drag is
    // refused.
    scrollH_->setValue((x1 + x2) / 2 - image_->width() / 2);
    scrollV_->setValue((y1 + y2) / 2 - image_->height() / 2);
    Redraw();
    if (!shown(x1, y1) || !shown(x2, y2)) return false;
  }
  const QPoint from(x1 - ViewOrigin.x, y1 - ViewOrigin.y), to(x2 - ViewOrigin.x, y2 - ViewOrigin.y);
  Mouse(0, Qt::LeftButton, Qt::LeftButton, modifiers, from);
  const int steps = 8;
  // The drag passes through points between the ends, so the tool also meets the hexes along the
  // way. Over 80 pixels the moves land at 10, 20 and so on, the eighth exactly on the target. The
  // left button is given as held, or Mouse would ignore them.
  for (int i = 1; i <= steps; ++i)
    Mouse(1, Qt::NoButton, Qt::LeftButton, modifiers, from + (to - from) * i / steps);
  Mouse(2, Qt::LeftButton, Qt::NoButton, modifiers, to);
  return true;
}

}  // namespace zk::ed
