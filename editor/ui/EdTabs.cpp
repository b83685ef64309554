/*
 * Builds the editor's tab pages for grass, environment, areas, units and the unit list, plus the
 * grass brush and grass filter windows, and ties their controls to the editor's state.
 * InstallEditorTabs finds the pages by object name in the main window, and the builders keep their
 * widgets in one static TTabs that the free functions and signal handlers share. On the Units page
 * a change runs in a circle: PageToValues copies the controls into the state, a rule may adjust
 * it, and ValuesToPage writes it back. The filling flag breaks that circle while code writes the
 * controls. Tabs().main is null until InstallEditorTabs has run, so the handlers and refreshes
 * depend on that call coming first.
 */
#include "editor/ui/EdTabs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdEnvironment.h"
#include "editor/map/EdGrass.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdState.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdForm.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdPictograms.h"
#include "editor/ui/EdModDialogs.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/Colors.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk::ed {

namespace ze = zk::editor;

namespace {

// The bytes are taken as UTF-8, which is what QString::fromStdString expects; text in another code
// page has to be converted before it comes here.
QString Q(const std::string& s) { return QString::fromStdString(s); }

template <typename W>
W* Named(W* w, const char* name) {
  // Object names are more than labels: InstallEditorTabs and the filter window look widgets up by
  // them with findChild. The widget is handed back so that it can be created, named and stored in
  // one expression.
  w->setObjectName(name);
  return w;
}

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int step, int value) {
  auto* s = Named(new QSpinBox(parent), name);
  // The range has to come first. A new QSpinBox spans 0 to 99, so the hit points' start value of
  // 1000 would be cut to 99 if it were set before the range.
  s->setRange(lo, hi);
  s->setSingleStep(step);
  s->setValue(value);
  return s;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  // The parent given here owns the button, so callers keep the pointer for access only and never
  // delete it.
  return Named(new QPushButton(caption, parent), name);
}

// A caption and its field side by side in a grid row.
void Field(QGridLayout* grid, int row, int column, const char* caption, QWidget* field) {
  // The label takes the field's parent, so both belong to the same page. It occupies the given
  // column and the field the next one; BuildUnitsPage relies on that when it fetches two of these
  // labels back with itemAtPosition.
  grid->addWidget(new QLabel(caption, field->parentWidget()), row, column);
  grid->addWidget(field, row, column + 1);
}

// Expects at least w * h pixels, row after row from the top: in a picture 10 wide, the pixel at x
// 2, y 1 is px[12]. The top byte is forced to full opacity, whatever the source holds there.
QImage ImageOf(const std::vector<uint32_t>& px, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, 0xFF000000u | px[size_t(y) * size_t(w) + size_t(x)]);
  return img;
}

// Refills a list and selects the entry whose number is chosen. Each item carries its number as
// item data, so the position in the list need not match it. When the number is absent the first
// entry is shown, but the caller's value is not changed; it follows the list only at the next
// PageToValues. An empty list is hidden.
void FillChoices(QComboBox* box, const ze::TChoices& choices, int chosen) {
  // Clearing and refilling would raise currentIndexChanged, and many of these boxes answer that by
  // refilling the page again.
  const QSignalBlocker block(box);
  box->clear();
  for (const auto& c : choices) box->addItem(Q(c.second), c.first);
  const int at = box->findData(chosen);
  box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
  box->setVisible(box->count() > 0);
}

// The number stored with the chosen entry, or 0 when the list is empty or nothing is selected.
int Chosen(const QComboBox* box) { return box->currentIndex() >= 0 ? box->currentData().toInt() : 0; }

// ---- the pages ----

struct TTabs {
  // Not owned. Null until InstallEditorTabs stores it, which RefreshEditorTabs uses as its sign
  // that the pages exist.
  TFEdMain* main = nullptr;
  TEditorTabsView view;
  // True while code writes the controls. Handlers that would copy a half-written page back into
  // the state test it and return. Functions that may run inside another filling must restore the
  // earlier value, as ShowGalleryFace does.
  bool filling = false;
  // Grass.
  QSpinBox *grassStr = nullptr, *grassRan = nullptr, *grassFun = nullptr;
  // Position 0 stands for grass type 1, so the stored type is the position plus one.
  QComboBox* grassType = nullptr;
  QLabel *grassPrev = nullptr, *brushState = nullptr;
  QButtonGroup* grassChange = nullptr;
  // Environment.
  QListWidget* envSets = nullptr;
  QLabel *envPreview = nullptr, *envGround = nullptr, *envObstacle = nullptr, *envDestroy = nullptr, *envCamera = nullptr;
  QCheckBox *envRandom = nullptr, *envZ = nullptr;
  // The layout of the preview drawn last. TEnvPreviewFilter needs it to turn a click's x into an
  // element, so it must be replaced together with the picture.
  ze::TEnvironmentPreview envLayout;
  // Areas.
  QTableWidget* areaGrid = nullptr;
  // Holds the fields for the active area and is hidden while there is none.
  QWidget* areaPanel = nullptr;
  QLabel* areaEye = nullptr;
  QLineEdit* areaName = nullptr;
  QPushButton* areaColour = nullptr;
  QComboBox *areaShortcut = nullptr, *areaMap = nullptr;
  // The Units page's face from a gallery.
  QPushButton* browse = nullptr;
  QLabel* unitImage = nullptr;
  // The captions of the voice and aggressivity boxes, kept because they have to be hidden along
  // with their fields.
  QWidget *voiceLabel = nullptr, *aggrLabel = nullptr;
  // Units.
  QButtonGroup *nation = nullptr, *sex = nullptr, *source = nullptr, *crate = nullptr;
  QComboBox *side = nullptr, *klass = nullptr, *chassis = nullptr, *control = nullptr, *engine = nullptr,
            *weapon = nullptr, *btype = nullptr, *lab1 = nullptr, *lab2 = nullptr, *bweapon = nullptr;
  QSpinBox *x = nullptr, *y = nullptr, *dir = nullptr, *hp = nullptr, *imp = nullptr, *strength = nullptr,
           *speed = nullptr, *aggr = nullptr, *voice = nullptr, *face = nullptr, *fuel = nullptr, *level = nullptr,
           *cans = nullptr, *oil = nullptr, *sib = nullptr, *amount = nullptr;
  // The four skills share one index throughout: 0 Combat, 1 Engineering, 2 Mechanical, 3 Science.
  // The base, gained and shown arrays and the state's arrays must keep this order.
  QSpinBox *base[4] = {}, *gained[4] = {};
  QLabel* shown[4] = {};
  QCheckBox *randomDir = nullptr, *setExp = nullptr, *gallery = nullptr, *allDirs = nullptr, *materialize = nullptr;
  QLineEdit *ident = nullptr, *name = nullptr, *speaker = nullptr, *galleryName = nullptr;
  QTabWidget* props = nullptr;
  QLabel *status = nullptr, *vehicleImage = nullptr;
  QPushButton *modify = nullptr, *cancel = nullptr, *sideColour = nullptr, *hideSources = nullptr, *deleteSources = nullptr;
  QLabel* levelCaption = nullptr;
  // Unit list.
  QTableWidget* unitGrid = nullptr;
  QPushButton* place = nullptr;
};

// One instance for the whole process, made at the first call. The widgets it points to belong to
// their Qt parents, and the pointers are null until the page in question is built.
TTabs& Tabs() {
  static TTabs t;
  return t;
}

// ---- grass ----

void UpdateGrassBrushPreview() {
  // Copies all controls of the page into the shared brush settings and draws the preview from
  // them. Because it runs at each change of a control, the settings follow the page without a
  // separate apply step.
  TTabs& t = Tabs();
  ze::TGrassBrushSettings& s = ze::GrassBrush();
  s.strength = t.grassStr->value();
  s.radius = t.grassRan->value();
  s.hardness = t.grassFun->value();
  // With nothing selected the position is -1, which max raises to 0, giving type 1; position 3
  // gives type 4.
  s.grassType = std::max(0, t.grassType->currentIndex()) + 1;
  // checkedId is -1 when no button is checked; that falls back to 0, the height.
  s.change = std::max(0, t.grassChange->checkedId());
  t.grassPrev->setPixmap(QPixmap::fromImage(ImageOf(ze::GrassBrushPreview(s), ze::kGrassPreviewSize, ze::kGrassPreviewSize)));
}

// The label depends only on whether the mixed brush has entries, so it must be called again after
// each place that edits or clears the composition.
void ShowBrushState() { Tabs().brushState->setText(ze::GrassBrushComposition().empty() ? "" : "Brush active"); }

void BuildGrassPage(QWidget* page) {
  TTabs& t = Tabs();
  auto* row = new QHBoxLayout(page);
  auto* form = new QGridLayout();
  form->addWidget(new QLabel("Height", page), 0, 0);
  t.grassStr = Spin(page, "SEdGrassStr", -100000, 100000, 2, 16);
  form->addWidget(t.grassStr, 0, 1);
  form->addWidget(new QLabel("Hue", page), 1, 0);
  t.grassRan = Spin(page, "SEdGrassRan", 1, 1000, 5, 20);
  form->addWidget(t.grassRan, 1, 1);
  t.grassFun = Spin(page, "SEdGrassFun", 1, 100000, 1, 20);
  // Hidden from the user, but still read by UpdateGrassBrushPreview: its start value of 20 is the
  // hardness the brush gets.
  t.grassFun->hide();
  form->addWidget(new QLabel("Grass Type", page), 2, 0);
  t.grassType = Named(new QComboBox(page), "CBGrassType");
  form->addWidget(t.grassType, 2, 1);
  auto* brushEdit = Button(page, "BtnBrushEdit", "Edit brush");
  auto* brushClear = Button(page, "BtnBrushClear", "Clear brush");
  form->addWidget(brushEdit, 3, 0);
  form->addWidget(brushClear, 3, 1);
  auto* filter = Button(page, "BtnGrassFilter", "Filter...");
  form->addWidget(filter, 4, 0);
  row->addLayout(form);
  auto* previewColumn = new QVBoxLayout();
  t.grassPrev = Named(new QLabel(page), "ImGrassPrev");
  t.grassPrev->setFixedSize(ze::kGrassPreviewSize, ze::kGrassPreviewSize);
  previewColumn->addWidget(t.grassPrev);
  t.brushState = Named(new QLabel(page), "LBBrush");
  previewColumn->addWidget(t.brushState);
  previewColumn->addStretch(1);
  row->addLayout(previewColumn);
  auto* group = Named(new QGroupBox("Change:", page), "RGGrassToolType");
  auto* gl = new QVBoxLayout(group);
  t.grassChange = new QButtonGroup(group);
  const char* const kChange[] = {"&Height", "H&ue", "&Grass Type"};
  const char* const kNames[] = {"RBGrassHeight", "RBGrassHue", "RBGrassType"};
  for (int i = 0; i < 3; ++i) {
    auto* rb = Named(new QRadioButton(kChange[i], group), kNames[i]);
    // The ids 0, 1 and 2 go straight into the brush settings as what to change, so the order of
    // the two name arrays matters.
    t.grassChange->addButton(rb, i);
    gl->addWidget(rb);
  }
  t.grassChange->button(0)->setChecked(true);
  row->addWidget(group);
  row->addStretch(1);
  for (QSpinBox* s : {t.grassStr, t.grassRan, t.grassFun})
    QObject::connect(s, &QSpinBox::valueChanged, page, [] { UpdateGrassBrushPreview(); });
  QObject::connect(t.grassType, &QComboBox::currentIndexChanged, page, [] { UpdateGrassBrushPreview(); });
  QObject::connect(t.grassChange, &QButtonGroup::idClicked, page, [] { UpdateGrassBrushPreview(); });
  QObject::connect(brushEdit, &QPushButton::clicked, page, [] {
    TTabs& tt = Tabs();
    // A form that is not found, or is no dialog, is skipped. The label is refreshed after the
    // modal call because the window edits the composition in place.
    if (auto* d = qobject_cast<QDialog*>(tt.main->Form("TFGrassBrush"))) tt.main->ShowModal(*d);
    ShowBrushState();
  });
  QObject::connect(brushClear, &QPushButton::clicked, page, [] {
    ze::GrassBrushComposition().clear();
    ShowBrushState();
  });
  QObject::connect(filter, &QPushButton::clicked, page, [] { Tabs().main->RunHandler("IWinGrassClick"); });
  // The grass types of the rule tables.
  for (int i = 1; i <= std::min<int>(highestGrass, 10); ++i) t.grassType->addItem(Q(ExtractLangText(defgrass.types[i].name)));
  t.grassType->setCurrentIndex(0);
  // An empty type list raises no signal, so the settings and the picture are brought up to date
  // here in any case.
  UpdateGrassBrushPreview();
}

// ---- environment ----

void UpdateEnvironmentPreview() {
  // Reads the two check boxes, shows the flags of the chosen set and draws its picture. The set
  // number itself comes from the state, where the list's handler puts it.
  TTabs& t = Tabs();
  ze::TEnvironmentSettings& s = ze::EnvironmentTab();
  s.random = t.envRandom->isChecked();
  const int set = s.set;
  // Sets are numbered 1 to 100. The range is tested before the table is read, because an empty
  // selection arrives here as set 0; for that or an undefined set, def stays null and the four
  // flags are blank.
  const bool defined = set >= 1 && set <= 100 && defenviroments.sets[set].defined;
  const tdefenviroment* def = defined ? &defenviroments.sets[set] : nullptr;
  t.envGround->setText(def && def->ground ? "Yes" : "");
  t.envObstacle->setText(def && def->obstacle ? "Yes" : "");
  t.envDestroy->setText(def && def->destroy ? "Yes" : "");
  t.envCamera->setText(def && def->camera ? "Yes" : "");
  // The preview is drawn on the label's own window colour, so that its empty parts blend with the
  // page. The mask drops the alpha byte that QColor::rgb adds.
  const QColor bg = t.envPreview->palette().color(QPalette::Window);
  t.envLayout = ze::RenderEnvironmentPreview(set, s.Chosen(set), t.envZ->isChecked(), bg.rgb() & 0xFFFFFF);
  // The scroll area shows the label at the label's own size, so it is fixed to the picture's. That
  // also makes a click's position in the label equal to its position in the picture.
  t.envPreview->setFixedSize(t.envLayout.width, t.envLayout.height);
  t.envPreview->setPixmap(QPixmap::fromImage(ImageOf(t.envLayout.pixels, t.envLayout.width, t.envLayout.height)));
}

// Turns a mouse press on the environment preview into a choice of element. It is created with the
// preview label as its parent, so it lives exactly as long as the label it watches.
class TEnvPreviewFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return QObject::eventFilter(o, e);
    // The position is relative to the label. Only x matters, since the layout is searched from
    // left to right positions alone.
    const int x = int(static_cast<QMouseEvent*>(e)->position().x());
    const int element = ze::EnvironmentElementAt(Tabs().envLayout, x);
    ze::TEnvironmentSettings& s = ze::EnvironmentTab();
    // The choice is kept per set, so going back to a set finds its element again. A press that
    // hits no element keeps the earlier choice, and a set outside 1 to 100 must not be used as an
    // index.
    if (element > 0 && s.set >= 1 && s.set <= 100) s.element[size_t(s.set)] = element;
    // The alias MainWindow is declared further down in the class; that works because member
    // function bodies are compiled as if after the whole class.
    MainWindow::RunGuarded([] { UpdateEnvironmentPreview(); });
    // Returning true ends the handling of the press, so the label itself does not see it.
    return true;
  }
  using MainWindow = TFEdMain;
};

// Builds the list of sets on the left and the scrolled preview with its flags on the right. The
// picture is not drawn here; that waits for a change of the set or the z-buffer box, or for the
// tab to be opened.
void BuildEnvironmentPage(QWidget* page) {
  TTabs& t = Tabs();
  auto* row = new QHBoxLayout(page);
  t.envSets = Named(new QListWidget(page), "LBEnvSet");
  t.envSets->setFixedWidth(130);
  row->addWidget(t.envSets);
  auto* column = new QVBoxLayout();
  auto* scroll = Named(new QScrollArea(page), "SBEnvPreview");
  t.envPreview = Named(new QLabel(scroll), "ImEnvPreview");
  t.envPreview->setAutoFillBackground(true);
  scroll->setWidget(t.envPreview);
  t.envPreview->installEventFilter(new TEnvPreviewFilter(t.envPreview));
  column->addWidget(scroll, 1);
  auto* flags = new QHBoxLayout();
  // Adds a caption and an empty value label to the row and returns the value label, which
  // UpdateEnvironmentPreview later fills with "Yes" or nothing. The minimum width keeps the row
  // from jumping as the text comes and goes.
  auto flag = [&](const char* caption, const char* name) {
    flags->addWidget(new QLabel(caption, page));
    auto* l = Named(new QLabel(page), name);
    l->setMinimumWidth(24);
    flags->addWidget(l);
    return l;
  };
  t.envGround = flag("GroundType:", "LBGroundType");
  t.envObstacle = flag("Obstacle:", "LBObstacle");
  t.envDestroy = flag("Destroy:", "LBDestroy");
  t.envCamera = flag("Camera:", "LBCamera");
  t.envRandom = Named(new QCheckBox("&Random", page), "ChBRandomCrown");
  t.envZ = Named(new QCheckBox("View z-Buffer", page), "ChBViewZBuffer");
  flags->addWidget(t.envRandom);
  flags->addWidget(t.envZ);
  flags->addStretch(1);
  column->addLayout(flags);
  row->addLayout(column, 1);
  for (int s = 1; s <= ze::EnvironmentSetCount(); ++s) {
    const tdefenviroment& d = defenviroments.sets[s];
    // A set without a name is listed by its number: set 7 appears as "Set 7".
    t.envSets->addItem(Q(ExtractLangText(d.name.empty() ? "Set " + std::to_string(s) : d.name)));
  }
  ze::EnvironmentTab().set = 1;
  // Selected before the handler is connected, so building the page renders no preview. The state
  // is set to 1 by hand for the same reason: no signal does it here.
  if (t.envSets->count() > 0) t.envSets->setCurrentRow(0);
  QObject::connect(t.envSets, &QListWidget::currentRowChanged, page, [](int r) {
    // Rows count from 0 and sets from 1. A cleared selection gives row -1 and so set 0, which the
    // preview treats as undefined.
    ze::EnvironmentTab().set = r + 1;
    TFEdMain::RunGuarded([] { UpdateEnvironmentPreview(); });
  });
  QObject::connect(t.envZ, &QCheckBox::toggled, page, [] { TFEdMain::RunGuarded([] { UpdateEnvironmentPreview(); }); });
  // Only the setting changes; the preview is not drawn again for it.
  QObject::connect(t.envRandom, &QCheckBox::toggled, page, [](bool on) { ze::EnvironmentTab().random = on; });
}

// ---- areas ----

void DisplayAreaInPanel(int n) {
  // Shows area n in the panel's fields. Numbers outside 1 to AreaCount are ignored, since Areas
  // would be read out of range.
  TTabs& t = Tabs();
  if (n < 1 || n > AreaCount) return;
  const tarea& a = *Areas[n];
  // The name, shortcut and minimap fields write to the area when they change. Without the flag,
  // showing an area would store its half-shown values again.
  t.filling = true;
  t.areaEye->setPixmap(EyePicture(a.visible));
  t.areaName->setText(Q(a.name));
  t.areaMap->setCurrentIndex(a.mapColour);
  // The list holds "1" to "9", then "0", then "No". So '1' becomes position 0, '9' position 8, '0'
  // position 9 and a blank, meaning no shortcut, position 10.
  t.areaShortcut->setCurrentIndex(a.shortcut == ' ' ? 10 : a.shortcut == '0' ? 9 : a.shortcut - '1');
  // Colours are stored with red in the lowest byte: 255 is pure red and 65280 pure green. The
  // shift binds tighter than the mask, so each channel is shifted down first and then cut to 8
  // bits.
  const QColor c(a.colour & 255, a.colour >> 8 & 255, a.colour >> 16 & 255);
  t.areaColour->setStyleSheet("background: " + c.name());
  t.filling = false;
}

// Rewrites the grid row of area n, which is row n - 1. The number is not checked here, so callers
// must pass 1 to AreaCount.
void UpdateAreaRow(int n) {
  TTabs& t = Tabs();
  const tarea& a = *Areas[n];
  auto cell = [&](int col, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // The table takes ownership of the new item and deletes the one it replaces, so rewriting a
    // row again and again leaks nothing.
    t.areaGrid->setItem(n - 1, col, item);
    return item;
  };
  cell(0, a.visible ? "Yes" : "");
  cell(1, Q(a.name));
  cell(2, "")->setBackground(QColor(a.colour & 255, a.colour >> 8 & 255, a.colour >> 16 & 255));
  cell(3, QString(QChar(a.shortcut)));
  cell(4, QString::number(a.mapColour));
}

// Rebuilds the grid from the areas and brings the selected row and the panel in line with the
// active area. It must be called whenever the number of areas or the active one changes.
void RefreshAreaGrid() {
  TTabs& t = Tabs();
  t.filling = true;
  // At least one row is kept; with no areas it is blank, and AreaRow and the row handler both
  // refuse it.
  t.areaGrid->setRowCount(std::max<int>(AreaCount, 1));
  if (AreaCount == 0)
    for (int c = 0; c < 5; ++c) t.areaGrid->setItem(0, c, new QTableWidgetItem(""));
  for (int n = 1; n <= AreaCount; ++n) UpdateAreaRow(n);
  const int active = ze::AreaTab().activeArea;
  const bool has = active >= 1 && active <= AreaCount;
  t.areaPanel->setVisible(has);
  // With no active area the first row is still selected. The flag set above keeps
  // currentCellChanged from taking that as the user's choice and making area 1 active.
  t.areaGrid->selectRow(has ? active - 1 : 0);
  // Cleared before the panel is filled, since DisplayAreaInPanel sets the flag and clears it again
  // by itself.
  t.filling = false;
  if (has) DisplayAreaInPanel(active);
  ze::RemarkAreas();
}

// The area number of the current grid row, or 0 for none. No current row gives -1 + 1 = 0; with no
// areas the blank row gives 1, which is above AreaCount and also becomes 0.
int AreaRow() {
  const int r = Tabs().areaGrid->currentRow() + 1;
  return r >= 1 && r <= AreaCount ? r : 0;
}

// Translates Qt's modifiers into the flag bits that SelectionModeFromShift takes. Qt reports the
// keys as of the latest input event, so the value belongs to the press being handled.
uint32_t ShiftOfKeyboard() {
  const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
  uint32_t shift = 0;
  if (m & Qt::ShiftModifier) shift |= ze::kShiftKey;
  if (m & Qt::AltModifier) shift |= ze::kAltKey;
  if (m & Qt::ControlModifier) shift |= ze::kCtrlKey;
  return shift;
}

// The common ending for actions that change areas: first the grid and panel, then the edit
// commands, then the map. The redraw callback may be unset, hence the test.
void AreaChanged() {
  RefreshAreaGrid();
  Tabs().main->UpdateEditCommands();
  if (Tabs().view.redraw) Tabs().view.redraw();
}

// Builds the area grid, the panel for the active area and the six action buttons, then connects
// them. The panel's fields act on the grid's current row, while the Select and Modify buttons act
// on the stored active area; followRow keeps the two in step.
void BuildAreasPage(QWidget* page) {
  TTabs& t = Tabs();
  auto* row = new QHBoxLayout(page);
  t.areaGrid = Named(new QTableWidget(1, 5, page), "SG");
  t.areaGrid->setHorizontalHeaderLabels({"Visible", "Name", "Color", "Shortcut", "Minimap"});
  // Each column at least as wide as its caption.
  const int widths[] = {40, 135, 30, 50, 50};
  const QFontMetrics captions(t.areaGrid->horizontalHeader()->font());
  // The larger of the fixed width and the caption plus 16 pixels is used: a caption 40 pixels wide
  // in the 30 pixel colour column gives 56.
  for (int i = 0; i < 5; ++i)
    t.areaGrid->setColumnWidth(
        i, std::max(widths[i], captions.horizontalAdvance(t.areaGrid->horizontalHeaderItem(i)->text()) + 16));
  t.areaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  t.areaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // The cells are for display only; changes go through the panel, so the grid never holds text
  // that the area lacks.
  t.areaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t.areaGrid->verticalHeader()->setDefaultSectionSize(15);
  t.areaGrid->verticalHeader()->hide();
  row->addWidget(t.areaGrid, 1);
  auto* right = new QVBoxLayout();
  t.areaPanel = Named(new QWidget(page), "PanArea");
  auto* pl = new QHBoxLayout(t.areaPanel);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* eyeButton = Named(new QPushButton(t.areaPanel), "PanVisArea");
  eyeButton->setFixedWidth(34);
  t.areaEye = Named(new QLabel(eyeButton), "ImVisArea");
  t.areaEye->setPixmap(EyePicture(true));
  t.areaEye->move(6, 4);
  // The picture lies on top of the button and would catch the mouse there; this lets presses
  // through to the button below.
  t.areaEye->setAttribute(Qt::WA_TransparentForMouseEvents);
  pl->addWidget(eyeButton);
  t.areaName = Named(new QLineEdit(t.areaPanel), "EdAreaName");
  pl->addWidget(t.areaName);
  t.areaColour = Button(t.areaPanel, "PanColorArea", "");
  t.areaColour->setToolTip("Color of the area in EDITOR");
  t.areaColour->setFixedWidth(30);
  pl->addWidget(t.areaColour);
  t.areaShortcut = Named(new QComboBox(t.areaPanel), "CBAreaShortcut");
  t.areaShortcut->setToolTip("Shortcut");
  // The order is part of the mapping in DisplayAreaInPanel and in the handler below; a changed
  // list needs both changed.
  t.areaShortcut->addItems({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "No"});
  pl->addWidget(t.areaShortcut);
  t.areaMap = Named(new QComboBox(t.areaPanel), "CBAreaMMap");
  t.areaMap->setToolTip("Area on minimap");
  // Position and minimap colour number are the same, 0 to 10, so the index is stored and restored
  // without conversion.
  for (int i = 0; i <= 10; ++i) t.areaMap->addItem(QString::number(i));
  pl->addWidget(t.areaMap);
  right->addWidget(t.areaPanel);
  auto* buttons = new QGridLayout();
  const struct {
    const char* name;
    const char* caption;
  } kButtons[] = {{"ButSelectArea", "Select"}, {"ButModifyArea", "Modify"},      {"ButCreateArea", "Create"},
                  {"ButDeleteArea", "Delete"}, {"ButShowAllAreas", "Show All"}, {"ButHideAllAreas", "Hide All"}};
  // The connections below address the buttons by position: 0 Select, 1 Modify, 2 Create, 3 Delete,
  // 4 Show All, 5 Hide All.
  QPushButton* b[6];
  for (int i = 0; i < 6; ++i) {
    b[i] = Button(page, kButtons[i].name, kButtons[i].caption);
    // Two buttons to a row: number 3 goes to row 1, column 1.
    buttons->addWidget(b[i], i / 2, i % 2);
  }
  right->addLayout(buttons);
  right->addStretch(1);
  row->addLayout(right);
  t.areaPanel->hide();

  // The active area is the grid's row, whether a click or the keys moved it there.
  const auto followRow = [](int r) {
    // Refuses row -1, which the table reports when nothing is current, and the blank row shown
    // when there are no areas.
    if (r + 1 >= 1 && r + 1 <= AreaCount) {
      ze::AreaTab().activeArea = r + 1;
      Tabs().areaPanel->show();
      DisplayAreaInPanel(r + 1);
    }
  };
  // A click on the row that is already current raises no currentCellChanged. After a refresh
  // without an active area the first row is in that state, and only this connection lets a click
  // choose it.
  QObject::connect(t.areaGrid, &QTableWidget::cellClicked, page, [followRow](int r, int) { followRow(r); });
  QObject::connect(t.areaGrid, &QTableWidget::currentCellChanged, page, [followRow](int r, int, int, int) {
    if (!Tabs().filling) followRow(r);
  });
  QObject::connect(b[2], &QPushButton::clicked, page, [] {
    // A result of 0 means that no area was added, so there is nothing to refresh.
    if (ze::AddNewArea() == 0) return;
    AreaChanged();
  });
  QObject::connect(b[3], &QPushButton::clicked, page, [] {
    ze::DeleteActiveArea();
    AreaChanged();
  });
  QObject::connect(b[4], &QPushButton::clicked, page, [] {
    ze::ShowAllAreas(true);
    AreaChanged();
  });
  QObject::connect(b[5], &QPushButton::clicked, page, [] {
    ze::ShowAllAreas(false);
    AreaChanged();
  });
  // The press is used instead of the finished click, so that the modifier keys are read as they
  // were when the mouse button went down.
  QObject::connect(b[0], &QPushButton::pressed, page, [] {
    const int n = ze::AreaTab().activeArea;
    if (!CurrentMap || n < 1 || n > AreaCount) return;
    // The undo entry has to be pushed before the selection changes, or it would record the new
    // state.
    ze::PushSelectionUndo("Select Area");
    ze::SelectActiveArea(ze::SelectionModeFromShift(ShiftOfKeyboard()));
    AreaChanged();
    if (Tabs().main) Tabs().main->UpdateEditCommands();
  });
  QObject::connect(b[1], &QPushButton::pressed, page, [] {
    ze::ModifyActiveArea(ze::SelectionModeFromShift(ShiftOfKeyboard()));
    AreaChanged();
  });
  QObject::connect(t.areaName, &QLineEdit::textChanged, page, [](const QString& text) {
    const int r = AreaRow();
    // DisplayAreaInPanel also raises textChanged when it shows another area; only typing may
    // rename one.
    if (Tabs().filling || !r) return;
    Areas[r]->name = text.toStdString();
    // Only the grid row is rewritten. A full refresh would set the name field's text again and
    // move the cursor to its end after each typed letter.
    UpdateAreaRow(r);
  });
  QObject::connect(eyeButton, &QPushButton::pressed, page, [] {
    const int r = AreaRow();
    if (!r) return;
    ze::ToggleAreaVisible(r, (QApplication::keyboardModifiers() & Qt::AltModifier) != 0);
    AreaChanged();
  });
  QObject::connect(t.areaColour, &QPushButton::clicked, page, [] {
    const int r = AreaRow();
    if (!r) return;
    const int32_t c = Areas[r]->colour;
    const QColor chosen = QColorDialog::getColor(QColor(c & 255, c >> 8 & 255, c >> 16 & 255), Tabs().main);
    // Cancelling the colour dialog returns an invalid colour and keeps the old one. Otherwise the
    // channels are packed with red lowest: red 255, green 128, blue 0 becomes 255 + 128 * 256 =
    // 33023.
    if (chosen.isValid()) Areas[r]->colour = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
    AreaChanged();
  });
  QObject::connect(t.areaShortcut, &QComboBox::currentIndexChanged, page, [](int i) {
    const int r = AreaRow();
    if (Tabs().filling || !r || i < 0) return;
    // The reverse of the mapping in DisplayAreaInPanel: position 0 gives '1', position 8 gives
    // '9', position 9 gives '0' and position 10 a blank for no shortcut.
    ze::SetAreaShortcut(r, i <= 8 ? char('1' + i) : i == 9 ? '0' : ' ');
    RefreshAreaGrid();
  });
  QObject::connect(t.areaMap, &QComboBox::currentIndexChanged, page, [](int i) {
    const int r = AreaRow();
    if (Tabs().filling || !r || i < 0) return;
    Areas[r]->mapColour = uint8_t(i);
    RefreshAreaGrid();
  });
}

// ---- units ----

void ValuesToPage();

// Copies the whole Units page into the state, including fields that are hidden at the moment. The
// "Set Experience" box is left out on purpose of order: its own handler passes the new setting to
// SwitchSetExperience.
void PageToValues() {
  TTabs& t = Tabs();
  // While ValuesToPage is writing, some controls still hold old values; copying them now would
  // overwrite state that has not been shown yet.
  if (t.filling) return;
  ze::TUnitTabValues& v = ze::UnitTab();
  v.nation = std::max(0, t.nation->checkedId());
  v.side = std::max(0, t.side->currentIndex());
  v.x = t.x->value();
  v.y = t.y->value();
  v.direction = t.dir->value();
  v.randomDirection = t.randomDir->isChecked();
  v.hitPoints = t.hp->value();
  v.ident = t.ident->text().toStdString();
  // The state numbers the property pages 1 to 4 and the tab widget 0 to 3.
  v.page = t.props->currentIndex() + 1;
  v.classNumber = Chosen(t.klass);
  v.name = t.name->text().toStdString();
  // Anything other than id 2, also no checked button at all, counts as 1.
  v.sex = t.sex->checkedId() == 2 ? 2 : 1;
  v.speaker = t.speaker->text().toStdString();
  v.importance = t.imp->value();
  v.strength = t.strength->value();
  v.speed = t.speed->value();
  for (int i = 0; i < 4; ++i) {
    v.baseSkill[size_t(i)] = t.base[i]->value();
    v.gained[size_t(i)] = t.gained[i]->value();
  }
  v.aggressivity = t.aggr->value();
  v.voice = t.voice->value();
  v.gallery = t.gallery->isChecked();
  v.galleryName = t.galleryName->text().toStdString();
  v.face = t.face->value();
  v.chassis = Chosen(t.chassis);
  // Control and engine take the position plus one and not the item's number, while ValuesToPage
  // selects them by number. The two agree only as long as ControlChoices and EngineChoices list 1,
  // 2, 3 and so on in order.
  v.control = t.control->currentIndex() + 1;
  v.engine = t.engine->currentIndex() + 1;
  v.weapon = Chosen(t.weapon);
  v.fuel = t.fuel->value();
  v.buildingType = Chosen(t.btype);
  v.level = t.level->value();
  v.lab1 = Chosen(t.lab1);
  v.lab2 = Chosen(t.lab2);
  v.buildingWeapon = Chosen(t.bweapon);
  v.cans = t.cans->value();
  v.oil = t.oil->value();
  v.siberium = t.sib->value();
  v.allDirections = t.allDirs->isChecked();
  v.source = std::max(0, t.source->checkedId());
  // Crate types count from 1 in the state and button ids from 0, so the first button, id 0, is
  // stored as 1.
  v.crateType = std::max(0, t.crate->checkedId()) + 1;
  v.amount = t.amount->value();
  v.materialize = t.materialize->isChecked();
}

// Shows whether the chosen parts form a vehicle, with a status text and a red background when they
// do not, and the picture when they do.
void ShowVehicle() {
  TTabs& t = Tabs();
  const ze::TUnitTabValues& v = ze::UnitTab();
  int32_t text = 0;
  const bool fits = ze::VehicleCombinationFits(v, &text);
  // A text number of 0 means there is no message to look up, and the fixed words are shown
  // instead.
  t.status->setText(text > 0 ? Q(WideToUtf8(GetText(text))) : QString("No vehicle"));
  t.status->setStyleSheet(fits ? "" : "background: #ff4040");
  // The picture is drawn again only for another combination.
  static std::array<int, 4> shownParts{};
  const std::array<int, 4> parts = {v.chassis, v.engine, v.control, v.weapon};
  // The remembered parts are cleared as well as the picture. Otherwise a return to the combination
  // drawn before would be taken as already shown.
  if (!fits) {
    shownParts = {};
    t.vehicleImage->hide();
    return;
  }
  // isVisibleTo asks whether the picture is shown within its page, even if the page's tab is not
  // in front. isVisible would be false then, and the same picture would be rendered again and
  // again.
  if (parts == shownParts && t.vehicleImage->isVisibleTo(t.vehicleImage->parentWidget())) return;
  const std::vector<uint32_t> px = ze::RenderVehicleCombination(v.chassis, v.engine, v.control, v.weapon);
  shownParts = parts;
  // An empty result hides the label. The test above then fails next time, so rendering is tried
  // again even for the same parts.
  t.vehicleImage->setVisible(!px.empty());
  if (!px.empty())
    t.vehicleImage->setPixmap(QPixmap::fromImage(ImageOf(px, ze::kVehiclePreviewWidth, ze::kVehiclePreviewHeight)));
}

// Refreshes the four computed skill values, which are read from the state and never typed in. Call
// it after PageToValues, or it shows the skills of the old values.
void ShowSkills() {
  TTabs& t = Tabs();
  for (int i = 0; i < 4; ++i) {
    // With "Set Experience" on, the box may need room for long numbers, as it accepts up to
    // 10000000.
    t.gained[i]->setFixedWidth(ze::UnitTab().setExperience ? 65 : 41);
    t.shown[i]->setText(QString::number(ze::ShownSkill(ze::UnitTab(), i)));
  }
}

// The page's gallery face in its picture, as the unit made from the page will have it: portrait
// n of the gallery for the page's nation, class, side colour and importance. The face number
// reaches at most the gallery's count, and steps back to a number that has a portrait; the sex
// follows the portrait. A gallery that can't be loaded leaves the number and the picture alone.
void ShowGalleryFace() {
  TTabs& t = Tabs();
  ze::TUnitTabValues& v = ze::UnitTab();
  // Declared outside the try block so that the catch can still release the components of a
  // portrait that was only partly built.
  std::unique_ptr<TXichtPortret> p;
  try {
    // The file is looked for before the gallery is asked for, so a name still being typed simply
    // gives no gallery.
    TXichtGallery* g = v.galleryName.empty() || !GameFileExists("Gallery\\" + v.galleryName + ".xgl")
                           ? nullptr
                           : GetGallery(v.galleryName);
    if (!g || g->errorFlag || g->Count() < 1) return;
    // The earlier value is kept because ValuesToPage calls in here with the flag already set;
    // clearing it would let the rest of that filling trigger the handlers.
    const bool filling = t.filling;
    t.filling = true;
    // Lowering the maximum can change the box's value by itself, which is why the flag is set
    // first. With 12 faces, a number of 40 becomes 12 here and in the state.
    t.face->setMaximum(g->Count());
    v.face = std::clamp(v.face, 1, g->Count());
    // A side outside the table's 0 to 8 gets a neutral grey in place of a side colour.
    const int32_t colour = v.side >= 0 && v.side <= 8 ? defsides.sides[v.side].color : 0x808080;
    // Tries the face number and steps down until a portrait loads. With portraits only at 1 and 4,
    // number 6 tries 6, 5 and 4 and stops at 4. If not even 1 loads, p stays null with the number
    // at 1.
    while (!(p = LoadGalleryPortrait(v.galleryName, v.face, v.nation, v.classNumber, colour, v.importance >= 100,
                                     InterfaceLook)) &&
           v.face > 1)
      --v.face;
    t.face->setValue(v.face);
    if (p) {
      // The sex is read from the name of the portrait's component 1: a name starting with "female"
      // gives 2, anything else, or no such component, gives 1.
      v.sex = p->comp[1] && p->comp[1]->name.rfind("female", 0) == 0 ? 2 : 1;
      // Checking a button from code does not raise idClicked, so PageToValues is not started by
      // this.
      t.sex->button(v.sex)->setChecked(true);
    }
    t.filling = filling;
    if (!p) return;
    p->LoadAllComponents();
    p->ComputeOffsets();
    p->GenerujPortret();
  } catch (const std::exception&) {
    // A gallery that can't be read shows no face.
    if (p) p->ReleaseAll();
    return;
  }
  // The portrait's rows are copied as raw 16-bit pixels, so the image must have the same layout as
  // the display: 5-6-5 or 5-5-5 bits.
  QImage face(80, 100, IsDisplay565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
  // A portrait smaller than 80 by 100 leaves the rest in the button colour.
  face.fill(t.unitImage->palette().color(QPalette::Button));
  // Copied row by row, as the two pictures may differ in row length. Two bytes make a pixel: a
  // portrait 60 wide fills 120 of the 160 bytes in a row, and one that is larger is cut at 80 by
  // 100.
  if (const TFacePicture* pic = p->portrait.get())
    for (int y = 0; y < std::min(100, pic->height); ++y)
      std::memcpy(face.scanLine(y), pic->Row(y), size_t(std::min(80, pic->width)) * 2);
  // The image has its own copy of the pixels by now, so the portrait's components can go before
  // the label is set.
  p->ReleaseAll();
  t.unitImage->setPixmap(QPixmap::fromImage(face));
}

// The face panel by the page's rules: a gallery face shows "Browse" and the face's picture in
// place of the voice.
void ShowFacePanel() {
  TTabs& t = Tabs();
  const ze::TUnitTabValues& v = ze::UnitTab();
  // Classes of type 7 have no gallery face, even if the gallery flag is still set from an earlier
  // class.
  const bool galleryFace = ze::ClassTypeOfClass(v.classNumber) != 7 && v.gallery;
  t.browse->setVisible(galleryFace);
  t.unitImage->setVisible(galleryFace);
  t.voice->setVisible(!v.gallery);
  t.voiceLabel->setVisible(!v.gallery);
  // The face is loaded only when its picture is shown. That call may change the face number and
  // the sex in the state, not just the picture.
  if (galleryFace) ShowGalleryFace();
}

// "Browse": the face gallery window; a face chosen there becomes the page's gallery face.
void BrowseGallery() {
  TTabs& t = Tabs();
  auto* gallery = qobject_cast<TFGallery*>(t.main->Form("TFGallery"));
  if (!gallery) return;
  const QString current = t.galleryName->text();
  if (!current.isEmpty()) gallery->GalleryCombo()->setCurrentText(current);
  // Called by hand because setting the combo box to the text it already shows raises no signal,
  // and the window would then keep its earlier contents.
  gallery->GalleryComboChange();
  gallery->onFaceChosen = [](const std::string& name, int face) {
    TTabs& tabs = Tabs();
    // The three fields are written as one change. Without the flag, the name's handler would put
    // the face back to 1 and the page would be copied after each step.
    tabs.filling = true;
    tabs.gallery->setChecked(true);
    tabs.galleryName->setText(Q(name));
    tabs.face->setValue(face);
    tabs.filling = false;
    PageToValues();
    ValuesToPage();
  };
  t.main->ShowModal(*gallery);
  // The window is fetched by name and outlives this call, so the callback is taken out again and
  // cannot fire for another use of the window.
  gallery->onFaceChosen = nullptr;
}

// Writes the state to the whole Units page: first the values, then which fields the class,
// building and source need, and last the derived displays. Lists that depend on the nation are
// refilled on each run, so a changed nation needs no extra step.
void ValuesToPage() {
  TTabs& t = Tabs();
  const ze::TUnitTabValues& v = ze::UnitTab();
  t.filling = true;
  // button() returns null for an id that the group does not have; a nation without a button leaves
  // the checked one as it is.
  if (auto* b = t.nation->button(v.nation)) b->setChecked(true);
  t.side->setCurrentIndex(std::clamp(v.side, 0, t.side->count() - 1));
  t.x->setValue(v.x);
  t.y->setValue(v.y);
  t.dir->setValue(v.direction);
  t.randomDir->setChecked(v.randomDirection);
  t.hp->setValue(v.hitPoints);
  t.ident->setText(Q(v.ident));
  // Pages outside 1 to 4 are brought to the nearest valid one before being turned into a tab
  // position.
  t.props->setCurrentIndex(std::clamp(v.page, 1, 4) - 1);
  FillChoices(t.klass, ze::ClassChoices(v.nation), v.classNumber);
  t.name->setText(Q(v.name));
  if (auto* b = t.sex->button(v.sex)) b->setChecked(true);
  t.speaker->setText(Q(v.speaker));
  t.imp->setValue(v.importance);
  t.strength->setValue(v.strength);
  t.speed->setValue(v.speed);
  t.setExp->setChecked(v.setExperience);
  for (int i = 0; i < 4; ++i) {
    t.base[i]->setValue(v.baseSkill[size_t(i)]);
    t.gained[i]->setValue(v.gained[size_t(i)]);
  }
  t.aggr->setValue(v.aggressivity);
  t.voice->setValue(v.voice);
  t.gallery->setChecked(v.gallery);
  t.galleryName->setText(Q(v.galleryName));
  t.face->setValue(v.face);
  FillChoices(t.chassis, ze::ChassisChoices(v.nation), v.chassis);
  // Only a chassis with vehicleType 1 takes separate control, engine and weapon parts. The range
  // test covers number 0, which stands for no choice.
  const bool parts = v.chassis >= 1 && v.chassis <= 100 && defvehicles.chassis[v.chassis].vehicleType == 1;
  FillChoices(t.control, ze::ControlChoices(), v.control);
  FillChoices(t.engine, ze::EngineChoices(), v.engine);
  FillChoices(t.weapon, ze::WeaponChoices(v.nation), v.weapon);
  // Comes after the three FillChoices calls, since each of them shows its list again whenever it
  // has entries.
  for (QComboBox* c : {t.control, t.engine, t.weapon}) c->setVisible(parts && c->count() > 0);
  t.fuel->setValue(v.fuel);
  FillChoices(t.btype, ze::BuildingChoices(v.nation), v.buildingType);
  t.level->setValue(v.level);
  FillChoices(t.lab1, ze::LabChoices(v.nation), v.lab1);
  FillChoices(t.lab2, ze::LabChoices(v.nation), v.lab2);
  FillChoices(t.bweapon, ze::BuildingWeaponChoices(v.nation), v.buildingWeapon);
  // The building kind decides which fields appear: labs for 6 to 8, the weapon for 32 and 33, the
  // stocks for kinds below 2 and for 35, and the level for all but 9 to 15.
  const int kind = ze::BuildingKindOf(v.buildingType);
  t.lab1->setVisible(kind >= 6 && kind <= 8);
  t.lab2->setVisible(kind >= 6 && kind <= 8);
  t.bweapon->setVisible(kind == 32 || kind == 33);
  for (QSpinBox* s : {t.cans, t.oil, t.sib}) s->setVisible(kind < 2 || kind == 35);
  t.level->setVisible(!(kind >= 9 && kind <= 15));
  t.cans->setValue(v.cans);
  t.oil->setValue(v.oil);
  t.sib->setValue(v.siberium);
  t.allDirs->setChecked(v.allDirections);
  if (auto* b = t.source->button(v.source)) b->setChecked(true);
  if (auto* b = t.crate->button(v.crateType - 1)) b->setChecked(true);
  t.amount->setValue(v.amount);
  t.materialize->setChecked(v.materialize);
  // What the chosen class, building and source need.
  const int classType = ze::ClassTypeOfClass(v.classNumber);
  // Class types 1 to 4 have skills and experience. Other classes show the aggressivity instead,
  // except for class 0, which shows neither.
  const bool skills = classType >= 1 && classType <= 4;
  for (int i = 0; i < 4; ++i)
    for (QWidget* w : std::initializer_list<QWidget*>{t.base[i], t.gained[i], t.shown[i]}) w->setVisible(skills);
  t.setExp->setVisible(skills);
  t.aggr->setVisible(v.classNumber != 0 && !skills);
  // isVisibleTo is used because the page itself may be hidden at this moment; isVisible would then
  // wrongly hide the caption.
  t.aggrLabel->setVisible(t.aggr->isVisibleTo(t.aggr->parentWidget()));
  for (QWidget* w : std::initializer_list<QWidget*>{t.gallery, t.galleryName, t.face}) w->setVisible(classType != 7);
  // Runs while the flag is still set, so the face number it may correct does not start a new
  // round. It also overrides the voice field's visibility.
  ShowFacePanel();
  const bool extension = kind >= 9 && kind <= 15;
  t.levelCaption->setText(extension ? "Not constructable" : "Level");
  t.levelCaption->setStyleSheet(extension ? "background: #ff4040" : "");
  // Crate type, amount and materializing apply only to source 0, the crates. The parent of the
  // crate buttons is their group box, so the frame goes with them.
  for (QWidget* w : std::initializer_list<QWidget*>{t.amount, t.crate->buttons().front()->parentWidget(), t.materialize})
    w->setVisible(v.source == 0);
  t.hideSources->setVisible(v.source != 0);
  t.deleteSources->setVisible(v.source != 0);
  if (v.side >= 0 && v.side <= 8) {
    const int32_t c = defsides.sides[v.side].color;
    t.sideColour->setStyleSheet("background: " + QColor(c & 255, c >> 8 & 255, c >> 16 & 255).name());
  }
  // "Modify" and "Cancel" are offered only while an existing unit is being edited, that is, while
  // editedId is not 0.
  const bool editing = ze::UnitEdit().editedId != 0;
  t.modify->setVisible(editing);
  t.cancel->setVisible(editing);
  t.filling = false;
  // Both only display what is in the state and write no input field, so they can run after the
  // flag is cleared.
  ShowSkills();
  ShowVehicle();
}

// A change of a control that refills other lists: the values first, the rule, then the page.
template <typename F>
void Rechoose(F&& rule) {
  // The guard ends the recursion, as ValuesToPage changes the very controls whose handlers call
  // here. For a click on nation 2: all fields are stored, ChooseNation(v, 2) adapts them, and the
  // page is refilled. An empty rule still brings the dependent lists and pictures up to date.
  if (Tabs().filling) return;
  PageToValues();
  rule(ze::UnitTab());
  ValuesToPage();
}

void FillUnitList();

// Makes a framed column of radio buttons and returns the frame, with the button group handed out
// through group. Ids count up from first and also end the object names: "RGPohlavi" with first 1
// gives RGPohlavi1 and RGPohlavi2, whose ids match the stored sex 1 and 2.
QGroupBox* Radios(QWidget* parent, const char* name, const QString& title, std::initializer_list<const char*> items,
                  QButtonGroup*& group, int first = 0) {
  auto* box = Named(new QGroupBox(title, parent), name);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(2, 2, 2, 2);
  l->setSpacing(0);
  group = new QButtonGroup(box);
  int i = first;
  for (const char* item : items) {
    auto* rb = new QRadioButton(item, box);
    rb->setObjectName(QString(name) + QString::number(i));
    group->addButton(rb, i++);
    l->addWidget(rb);
  }
  return box;
}

// Builds the basic data, the four property tabs and the edit buttons, then connects them and fills
// the page. The start values given to the controls last only until the ValuesToPage call at the
// end replaces them with the state's.
void BuildUnitsPage(QWidget* page) {
  TTabs& t = Tabs();
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(2, 2, 2, 2);
  // Basic info.
  auto* basic = Named(new QGroupBox("Basic Info", page), "GBBasicInfo");
  auto* bl = new QGridLayout(basic);
  bl->setSpacing(1);
  bl->addWidget(Radios(basic, "RGNarod", "Nation", {"&Nature", "Am&erican ", "&Arabian", "&Russian"}, t.nation), 0, 0, 5, 1);
  t.side = Named(new QComboBox(basic), "CBStrana");
  // The sides go in by number from 0, so the list position is the side number. Nothing above 8 is
  // listed, in line with the range tested before the side table is read elsewhere.
  for (int s = 0; s <= std::min<int>(highestSide, 8); ++s) t.side->addItem(Q(ExtractLangText(defsides.sides[s].name)));
  Field(bl, 0, 1, "Side", t.side);
  t.sideColour = Button(basic, "PanColor", "");
  t.sideColour->setFixedWidth(20);
  bl->addWidget(t.sideColour, 0, 3);
  t.x = Spin(basic, "SEdXS", 0, 255, 1, 20);
  t.y = Spin(basic, "SEdYS", 0, 255, 1, 20);
  Field(bl, 1, 1, "x coord", t.x);
  Field(bl, 2, 1, "y coord", t.y);
  t.dir = Spin(basic, "SEdSmer", 0, 5, 1, 0);
  Field(bl, 3, 1, "Direction", t.dir);
  t.randomDir = Named(new QCheckBox("Ran&dom Direction", basic), "ChBNahodnySmer");
  t.randomDir->setChecked(true);
  bl->addWidget(t.randomDir, 4, 1, 1, 2);
  t.hp = Spin(basic, "SEdHitpoints", 1, 1000, 10, 1000);
  Field(bl, 5, 1, "HP", t.hp);
  t.ident = Named(new QLineEdit(basic), "EdIdent");
  bl->addWidget(t.ident, 5, 0);
  row->addWidget(basic);
  // The four property pages.
  t.props = Named(new QTabWidget(page), "PCVlastnosti");
  auto* human = Named(new QWidget(t.props), "TSClovek");
  auto* hl = new QGridLayout(human);
  hl->setSpacing(1);
  t.klass = Named(new QComboBox(human), "CBPovolani");
  hl->addWidget(new QLabel("Class", human), 0, 0);
  hl->addWidget(t.klass, 0, 1, 1, 2);
  t.name = Named(new QLineEdit(human), "EdJmeno");
  hl->addWidget(new QLabel("Name", human), 1, 0);
  hl->addWidget(t.name, 1, 1, 1, 2);
  hl->addWidget(Radios(human, "RGPohlavi", "Sex", {"Male", "Female"}, t.sex, 1), 2, 0, 2, 1);
  t.sex->button(1)->setChecked(true);
  t.speaker = Named(new QLineEdit("A", human), "EdHerec");
  // The speaker is a single character.
  t.speaker->setMaxLength(1);
  Field(hl, 2, 1, "Speaker", t.speaker);
  t.imp = Spin(human, "SEdImp", 0, 255, 1, 0);
  Field(hl, 3, 1, "Imp", t.imp);
  t.strength = Spin(human, "SEdSila", 0, 100, 1, 10);
  t.speed = Spin(human, "SEdRychlost", 0, 100, 1, 10);
  Field(hl, 0, 3, "Strength", t.strength);
  Field(hl, 1, 3, "Speed", t.speed);
  const char* const kSkills[] = {"Combat", "Engineering", "Mechanical", "Science"};
  const char* const kBase[] = {"SEdBSkillCombat", "SEdBSkillEngineering", "SEdBSkillMechanical", "SEdBSkillScience"};
  const char* const kGained[] = {"SEdCombat", "SEdEngineering", "SEdMechanical", "SEdScience"};
  const char* const kShown[] = {"EdSkillCombat", "EdSkillEngineering", "EdSkillMechanical", "EdSkillScience"};
  for (int i = 0; i < 4; ++i) {
    hl->addWidget(new QLabel(kSkills[i], human), i, 5);
    t.base[i] = Spin(human, kBase[i], 0, 10, 1, 0);
    t.gained[i] = Spin(human, kGained[i], 0, 10000000, 1, 0);
    t.shown[i] = Named(new QLabel("0", human), kShown[i]);
    hl->addWidget(t.base[i], i, 6);
    hl->addWidget(t.gained[i], i, 7);
    hl->addWidget(t.shown[i], i, 8);
  }
  t.setExp = Named(new QCheckBox("Set &Experience", human), "ChBSetExperience");
  hl->addWidget(t.setExp, 4, 5, 1, 3);
  t.aggr = Spin(human, "SEdAgresivity", -50, 50, 1, 0);
  Field(hl, 4, 0, "Agresivity:", t.aggr);
  // Field does not return the label it makes, so it is fetched from its grid cell. The position
  // has to match the row and column in the call above.
  t.aggrLabel = hl->itemAtPosition(4, 0)->widget();
  t.voice = Spin(human, "SEdVoice", 0, 255, 1, 0);
  Field(hl, 2, 3, "Voice", t.voice);
  // Same as for the aggressivity: row 2, column 3 is where Field has just put the caption.
  t.voiceLabel = hl->itemAtPosition(2, 3)->widget();
  t.gallery = Named(new QCheckBox("&Gallery", human), "ChBFaceGalery");
  t.galleryName = Named(new QLineEdit(human), "EdGalery");
  t.face = Spin(human, "SEdXichtNum", 1, 100000, 1, 1);
  hl->addWidget(t.gallery, 3, 3);
  hl->addWidget(t.galleryName, 3, 4);
  hl->addWidget(t.face, 4, 4);
  t.browse = Button(human, "ButBrowse", "Browse");
  hl->addWidget(t.browse, 5, 4);
  t.unitImage = Named(new QLabel(human), "UnitImage");
  t.unitImage->setFixedSize(80, 100);
  hl->addWidget(t.unitImage, 0, 9, 5, 1);
  QObject::connect(t.browse, &QPushButton::clicked, human, [] { BrowseGallery(); });
  t.props->addTab(human, "&Human");
  auto* vehicle = Named(new QWidget(t.props), "TSVozidlo");
  auto* vl = new QGridLayout(vehicle);
  vl->setSpacing(1);
  t.chassis = Named(new QComboBox(vehicle), "CBPodvozek");
  t.control = Named(new QComboBox(vehicle), "CBRizeni");
  t.engine = Named(new QComboBox(vehicle), "CBMotor");
  t.weapon = Named(new QComboBox(vehicle), "CBZbran");
  const char* const kParts[] = {"Chassis:", "Control:", "Engine:", "Weapon:"};
  QComboBox* parts[] = {t.chassis, t.control, t.engine, t.weapon};
  for (int i = 0; i < 4; ++i) {
    vl->addWidget(new QLabel(kParts[i], vehicle), i, 0);
    vl->addWidget(parts[i], i, 1);
  }
  t.fuel = Spin(vehicle, "SEdFuel", 0, 100, 5, 80);
  Field(vl, 4, 0, "&Fuel/Battery", t.fuel);
  vl->addWidget(new QLabel("Status:", vehicle), 5, 0);
  t.status = Named(new QLabel(vehicle), "Label37");
  vl->addWidget(t.status, 5, 1);
  t.vehicleImage = Named(new QLabel(vehicle), "VehicleImage");
  t.vehicleImage->setFixedSize(ze::kVehiclePreviewWidth, ze::kVehiclePreviewHeight);
  vl->addWidget(t.vehicleImage, 0, 2, 6, 1);
  t.props->addTab(vehicle, "&Vehicle");
  auto* building = Named(new QWidget(t.props), "TSBudova");
  auto* gl = new QGridLayout(building);
  gl->setSpacing(1);
  t.btype = Named(new QComboBox(building), "CBTypBud");
  gl->addWidget(t.btype, 0, 0, 1, 2);
  t.level = Spin(building, "SEdLevel", 0, 20, 1, 1);
  t.levelCaption = new QLabel("Level", building);
  gl->addWidget(t.levelCaption, 1, 0);
  gl->addWidget(t.level, 1, 1);
  t.lab1 = Named(new QComboBox(building), "CBLab1");
  t.lab2 = Named(new QComboBox(building), "CBLab2");
  Field(gl, 2, 0, "Lab1:", t.lab1);
  Field(gl, 3, 0, "Lab2:", t.lab2);
  t.bweapon = Named(new QComboBox(building), "CBWeapon");
  Field(gl, 4, 0, "Weapon:", t.bweapon);
  t.cans = Spin(building, "SEdCans", 0, 100000, 50, 0);
  t.oil = Spin(building, "SEdOil", 0, 100000, 10, 0);
  t.sib = Spin(building, "SEdSiberium", 0, 100000, 5, 0);
  Field(gl, 0, 2, "Cans", t.cans);
  Field(gl, 1, 2, "Oil", t.oil);
  Field(gl, 2, 2, "Siberium", t.sib);
  t.allDirs = Named(new QCheckBox("All directions", building), "ChBVsechny");
  gl->addWidget(t.allDirs, 3, 2);
  t.props->addTab(building, "&Building");
  auto* sources = Named(new QWidget(t.props), "TSBedny");
  auto* sl = new QHBoxLayout(sources);
  sl->addWidget(Radios(sources, "RGSource", "", {"&Crates (cans)", "&Oil source", "&Siberium source"}, t.source));
  t.source->button(0)->setChecked(true);
  sl->addWidget(Radios(sources, "RGMat", "", {"Crates (cans)", "Oil cans", "Siberium cans", "Artefact"}, t.crate));
  t.crate->button(0)->setChecked(true);
  auto* sc = new QVBoxLayout();
  t.amount = Spin(sources, "SEdKolik", 1, 5, 1, 5);
  auto* amountLabel = new QLabel("Amoun&t", sources);
  amountLabel->setBuddy(t.amount);
  sc->addWidget(amountLabel);
  sc->addWidget(t.amount);
  t.materialize = Named(new QCheckBox("&Materialize", sources), "ChBMaterializovat");
  sc->addWidget(t.materialize);
  // The local names hide and del are for the connections below; the stored pointers let
  // ValuesToPage show the buttons only for a source other than 0.
  auto* hide = t.hideSources = Button(sources, "ButSHide", "Hide all sources");
  auto* del = t.deleteSources = Button(sources, "ButSDel", "Delete all sources");
  sc->addWidget(hide);
  sc->addWidget(del);
  sl->addLayout(sc);
  t.props->addTab(sources, "&Sources");
  row->addWidget(t.props, 1);
  auto* ends = new QVBoxLayout();
  t.modify = Button(page, "ButOk", "Modify");
  t.cancel = Button(page, "ButCancel", "Cancel");
  ends->addWidget(t.modify);
  ends->addWidget(t.cancel);
  ends->addStretch(1);
  row->addLayout(ends);

  // Every control writes the page's values; those that refill lists run their rule.
  auto plain = [page](auto* w, auto signal) { QObject::connect(w, signal, page, [] { PageToValues(); }); };
  // A change in any of these affects no other list or display, so copying the page is enough. The
  // direction, face, base and gained boxes are missing here since they have handlers of their own.
  for (QSpinBox* s : {t.x, t.y, t.hp, t.imp, t.strength, t.speed, t.aggr, t.voice, t.fuel, t.level, t.cans, t.oil,
                      t.sib, t.amount})
    plain(s, &QSpinBox::valueChanged);
  for (QLineEdit* e : {t.ident, t.name, t.speaker}) plain(e, &QLineEdit::textChanged);
  for (QCheckBox* c : {t.randomDir, t.allDirs, t.materialize}) plain(c, &QCheckBox::toggled);
  // The face: ticking "Gallery" takes the gallery window's gallery when no name is given; a
  // gallery named anew starts at its first face; the picture follows the number.
  QObject::connect(t.gallery, &QCheckBox::toggled, page, [](bool on) {
    TTabs& tt = Tabs();
    if (tt.filling) return;
    if (on && tt.galleryName->text().isEmpty())
      if (auto* window = qobject_cast<TFGallery*>(tt.main->Form("TFGallery"))) {
        // The flag keeps the name's handler quiet, which would set the face to 1 and load it; the
        // page is copied and the face shown once, just below.
        tt.filling = true;
        tt.galleryName->setText(window->GalleryCombo()->currentText());
        tt.filling = false;
      }
    PageToValues();
    ShowFacePanel();
  });
  QObject::connect(t.galleryName, &QLineEdit::textChanged, page, [] {
    if (Tabs().filling) return;
    PageToValues();
    // Must follow PageToValues, which has just stored the old number from the box. ShowFacePanel
    // then carries the 1 into the box, provided the gallery can be loaded.
    ze::UnitTab().face = 1;
    ShowFacePanel();
  });
  QObject::connect(t.face, &QSpinBox::valueChanged, page, [] {
    if (Tabs().filling) return;
    PageToValues();
    ShowFacePanel();
  });
  // Left with no name, the gallery's fields go (the page shows them again when it is filled).
  QObject::connect(t.galleryName, &QLineEdit::editingFinished, page, [] {
    TTabs& tt = Tabs();
    if (tt.filling || !tt.galleryName->text().isEmpty()) return;
    tt.galleryName->hide();
    tt.face->hide();
  });
  for (QButtonGroup* g : {t.sex, t.crate}) plain(g, &QButtonGroup::idClicked);
  plain(t.props, &QTabWidget::currentChanged);
  plain(t.bweapon, &QComboBox::currentIndexChanged);
  QObject::connect(t.dir, &QSpinBox::valueChanged, page, [] {
    if (Tabs().filling) return;
    // Choosing a direction by hand switches the random one off. The flag is tested first, so
    // merely showing a unit's direction does not do this.
    Tabs().randomDir->setChecked(false);
    PageToValues();
  });
  for (int i = 0; i < 4; ++i)
    for (QSpinBox* s : {t.base[i], t.gained[i]})
      QObject::connect(s, &QSpinBox::valueChanged, page, [] {
        if (Tabs().filling) return;
        // Copied first, because ShowSkills computes from the state and not from the boxes.
        PageToValues();
        ShowSkills();
      });
  QObject::connect(t.setExp, &QCheckBox::toggled, page, [](bool on) { Rechoose([on](ze::TUnitTabValues& v) { ze::SwitchSetExperience(v, on); }); });
  QObject::connect(t.nation, &QButtonGroup::idClicked, page, [](int n) { Rechoose([n](ze::TUnitTabValues& v) { ze::ChooseNation(v, n); }); });
  QObject::connect(t.chassis, &QComboBox::currentIndexChanged, page, [] {
    // Rechoose has already copied the page, so v.chassis is the new choice; the rule gets it again
    // to adapt whatever depends on it.
    Rechoose([](ze::TUnitTabValues& v) { ze::ChooseChassis(v, v.chassis); });
  });
  // No rule is needed for these parts; the round trip is there for ShowVehicle, which checks and
  // draws the new combination.
  for (QComboBox* c : {t.control, t.engine, t.weapon})
    QObject::connect(c, &QComboBox::currentIndexChanged, page, [] { Rechoose([](ze::TUnitTabValues&) {}); });
  QObject::connect(t.btype, &QComboBox::currentIndexChanged, page, [] {
    Rechoose([](ze::TUnitTabValues& v) { ze::ChooseBuildingType(v, v.buildingType); });
  });
  QObject::connect(t.lab1, &QComboBox::currentIndexChanged, page, [] { Rechoose([](ze::TUnitTabValues& v) { ze::ChooseLab(v, 1, v.lab1); }); });
  QObject::connect(t.lab2, &QComboBox::currentIndexChanged, page, [] { Rechoose([](ze::TUnitTabValues& v) { ze::ChooseLab(v, 2, v.lab2); }); });
  QObject::connect(hide, &QPushButton::clicked, page, [] { ze::HideAllSources(); });
  QObject::connect(t.source, &QButtonGroup::idClicked, page, [] { Rechoose([](ze::TUnitTabValues&) {}); });
  QObject::connect(t.side, &QComboBox::currentIndexChanged, page, [] { Rechoose([](ze::TUnitTabValues&) {}); });
  QObject::connect(t.klass, &QComboBox::currentIndexChanged, page, [] { Rechoose([](ze::TUnitTabValues&) {}); });
  // The side's colour is the side table's own: every later drawing of the side uses it.
  QObject::connect(t.sideColour, &QPushButton::clicked, page, [] {
    // Taken from the state and tested against the table's range, 0 to 8, before the colour is read
    // or written.
    const int side = ze::UnitTab().side;
    if (side < 0 || side > 8) return;
    const int32_t c = defsides.sides[side].color;
    const QColor chosen = QColorDialog::getColor(QColor(c & 255, c >> 8 & 255, c >> 16 & 255), Tabs().main);
    if (chosen.isValid()) defsides.sides[side].color = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
    // Refreshes the colour button and, for a gallery face, the portrait, which is drawn in the
    // side's colour.
    ValuesToPage();
  });
  QObject::connect(del, &QPushButton::clicked, page, [] {
    ze::DeleteAllSources();
    if (Tabs().view.redraw) Tabs().view.redraw();
  });
  QObject::connect(t.modify, &QPushButton::clicked, page, [] {
    TFEdMain::RunGuarded([] {
      // Collects the page once more before the unit is changed, so that the unit gets exactly what
      // is shown.
      PageToValues();
      // The error is shown only if a text was left; a failure without one passes silently. The
      // page and the list are refreshed in either case.
      if (!ze::ModifyEditedUnit() && !CreationErrorText.empty()) Tabs().main->ShowLastError(Q(CreationErrorText));
      ValuesToPage();
      FillUnitList();
      if (Tabs().view.redraw) Tabs().view.redraw();
    });
  });
  QObject::connect(t.cancel, &QPushButton::clicked, page, [] {
    ze::CancelUnitEdit();
    ValuesToPage();
  });
  // The page starts from default values adapted to nation 1. All handlers are connected by now,
  // and the flag in ValuesToPage keeps them quiet while the page is first filled.
  ze::TUnitTabValues& v = ze::UnitTab();
  v = {};
  ze::ChooseNation(v, 1);
  ValuesToPage();
}

// ---- unit list ----

void FillUnitList() {
  // Rebuilds the whole list. Row i of the list, counted from 1, goes to table row i - 1, and the
  // buttons depend on this when they turn the current row back into a unit number.
  TTabs& t = Tabs();
  const int rows = ze::UnitListRowCount();
  t.unitGrid->setRowCount(rows);
  for (int i = 1; i <= rows; ++i) {
    const ze::TUnitListRow r = ze::UnitListRow(i);
    for (int c = 0; c < ze::kUnitListColumns; ++c) {
      // The list may have more rows than there are units; those past UnitCount are left blank.
      auto* item = new QTableWidgetItem(i <= UnitCount ? Q(r.cells[size_t(c)]) : QString());
      // Column 7 is "Side", shown in the side's colour. A negative side means there is none, and
      // the table must not be read for it.
      if (c == 7 && r.side >= 0) {
        const int32_t col = defsides.sides[r.side].color;
        item->setBackground(QColor(col & 255, col >> 8 & 255, col >> 16 & 255));
      }
      t.unitGrid->setItem(i - 1, c, item);
    }
  }
}

// The unit of the current row, whose id is the row counted from 1. No current row asks for id 0.
// Callers test the result for null.
tclovek* ChosenUnit() {
  const int r = Tabs().unitGrid->currentRow() + 1;
  return UnitById(r);
}

// The caption depends on the current unit, so it is renewed when the row changes and also after
// "Place", which alters the unit without moving the row.
void UpdatePlaceButton() { Tabs().place->setText(ze::PlaceCaption(Tabs().unitGrid->currentRow() + 1)); }

void FocusUnit() {
  // Centres the map on the chosen unit if there is one and the view has supplied the callback.
  if (tclovek* u = ChosenUnit(); u && Tabs().view.centreOn) Tabs().view.centreOn(u->x, u->y);
}

// Loads the chosen unit into the Units page for editing. The focus argument tells whether the map
// should also move to it.
void EditChosen(bool focus) {
  tclovek* u = ChosenUnit();
  if (!u) return;
  if (focus) FocusUnit();
  // Has to come before ValuesToPage, which shows the state and makes "Modify" and "Cancel" visible
  // by the edited unit's id.
  ze::BeginUnitEdit(u);
  ValuesToPage();
}

// The file for "Write": asked for, beside the game folder by default; an existing file only with
// the designer's yes.
void WriteList() {
  TFEdMain* main = Tabs().main;
  bool ok = false;
  const QString path = QInputDialog::getText(main, "Write", "Write the unit list to:", QLineEdit::Normal,
                                             Q(fs::GameFolder() + "units.txt"), &ok);
  // Covers both a cancelled dialog and an accepted but empty name.
  if (!ok || path.isEmpty()) return;
  // "No" is the default button, so pressing Enter by mistake does not replace the file.
  if (QFileInfo::exists(path) &&
      QMessageBox::question(main, "Question", path + " exists. Replace it?", QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  ze::WriteUnitList(path.toStdString());
}

void BuildUnitListPage(QWidget* page) {
  TTabs& t = Tabs();
  auto* row = new QHBoxLayout(page);
  t.unitGrid = Named(new QTableWidget(1, ze::kUnitListColumns, page), "SGUnit");
  t.unitGrid->setHorizontalHeaderLabels({"No.", "Status", "hx", "hy", "Type", "Detail", "Ident", "Side", "Nation"});
  // One width and one caption for each column; with fewer than kUnitListColumns widths the loop
  // below would read past the array.
  const int widths[] = {30, 35, 30, 30, 50, 350, 50, 50, 50};
  for (int i = 0; i < ze::kUnitListColumns; ++i) t.unitGrid->setColumnWidth(i, widths[i]);
  t.unitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  t.unitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  t.unitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t.unitGrid->verticalHeader()->hide();
  t.unitGrid->verticalHeader()->setDefaultSectionSize(15);
  row->addWidget(t.unitGrid, 1);
  auto* buttons = new QVBoxLayout();
  buttons->setSpacing(1);
  auto* focus = Button(page, "BtnFocus", "Focus");
  auto* edit = Button(page, "BtnEdit", "Edit");
  t.place = Button(page, "BtnPlace", "Place");
  auto* del = Button(page, "BtnDel", "Remove");
  auto* delAll = Button(page, "BtnDelAll", "Remove all");
  auto* zap = Button(page, "BtnZap", "Zap");
  auto* write = Button(page, "ButWri", "Write");
  for (QPushButton* b : {focus, edit, t.place, del, delAll, zap, write}) buttons->addWidget(b);
  buttons->addStretch(1);
  row->addLayout(buttons);
  // Connects a button so that its action runs through RunGuarded with the main window. The
  // function is moved into the handler, which therefore keeps it for as long as the connection
  // lasts.
  auto guarded = [page](QPushButton* b, std::function<void()> f) {
    QObject::connect(b, &QPushButton::clicked, page, [f = std::move(f)] { TFEdMain::RunGuarded(f, Tabs().main); });
  };
  guarded(focus, [] { FocusUnit(); });
  guarded(edit, [] { EditChosen(true); });
  QObject::connect(t.unitGrid, &QTableWidget::cellDoubleClicked, page, [] { FocusUnit(); });
  QObject::connect(t.unitGrid, &QTableWidget::currentCellChanged, page, [] { UpdatePlaceButton(); });
  guarded(t.place, [] {
    tclovek* u = ChosenUnit();
    if (!u) return;
    // The button does one of two things. When UnplaceUnit succeeds, the list and map are
    // refreshed. When it returns false, the unit is loaded for editing instead, without moving the
    // map to it.
    if (ze::UnplaceUnit(u)) {
      FillUnitList();
      if (Tabs().view.redraw) Tabs().view.redraw();
    } else {
      EditChosen(false);
    }
    // The current row stays where it is, so no signal would renew the caption.
    UpdatePlaceButton();
  });
  guarded(del, [] {
    tclovek* u = ChosenUnit();
    if (!u) return;
    // The map moves to the unit before the question, so the user sees what is about to be removed.
    FocusUnit();
    if (QMessageBox::question(Tabs().main, "Confirm", "Really remove ?", QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
      return;
    // An edit of this very unit is ended before the unit is destroyed, so that no edit is left
    // pointing at it. Edits of other units go on.
    if (u->id == ze::UnitEdit().editedId) ze::CancelUnitEdit();
    destroy_unit(u, false, true);
    FillUnitList();
    if (Tabs().view.redraw) Tabs().view.redraw();
  });
  guarded(delAll, [] {
    // The remove-units dialog of the Modify menu.
    Tabs().main->RunHandler("IRemoveUnitsClick");
    // Refreshed without asking whether the dialog removed anything; after a cancel it only shows
    // the same units again.
    FillUnitList();
    if (Tabs().view.redraw) Tabs().view.redraw();
  });
  guarded(zap, [] {
    if (QMessageBox::question(Tabs().main, "Question", "Really zap all?", QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
      return;
    ze::ZapUnits();
    FillUnitList();
    if (Tabs().view.redraw) Tabs().view.redraw();
  });
  guarded(write, [] { WriteList(); });
  FillUnitList();
}

}  // namespace

// ---- the grass brush window ----

TFGrassBrush::TFGrassBrush(QWidget* parent) : QDialog(parent) {
  setObjectName("FGrassBrush");
  setWindowTitle("Grass brush");
  auto* row = new QHBoxLayout(this);
  // The left list offers the grass types and the right one shows the mixture. The mixture itself
  // lives in GrassBrushComposition; the window only displays and edits it.
  left_ = Named(new QListWidget(this), "LBLeft");
  right_ = Named(new QListWidget(this), "LBRight");
  auto* middle = new QVBoxLayout();
  auto* toRight = Button(this, "BtnLeftToRight", "->");
  auto* toLeft = Button(this, "BtnRightToLeft", "<-");
  auto* clear = Button(this, "BtnClear", "Clear");
  percent_ = Spin(this, "SEPercent", 0, 100, 1, 0);
  auto* close = Button(this, "Button3", "Close");
  for (QWidget* w : std::initializer_list<QWidget*>{toRight, toLeft, clear, percent_, close}) middle->addWidget(w);
  row->addWidget(left_);
  row->addLayout(middle);
  row->addWidget(right_);
  auto add = [this] {
    // The left list starts with grass type 2, so row 0 adds type 2 and row 3 adds type 5.
    if (left_->currentRow() >= 0) ze::AddToComposition(ze::GrassBrushComposition(), left_->currentRow() + 2);
    UpdateComposition();
  };
  auto remove = [this] {
    ze::RemoveFromComposition(ze::GrassBrushComposition(), right_->currentRow());
    UpdateComposition();
  };
  connect(toRight, &QPushButton::clicked, this, add);
  connect(left_, &QListWidget::itemDoubleClicked, this, add);
  connect(toLeft, &QPushButton::clicked, this, remove);
  connect(right_, &QListWidget::itemDoubleClicked, this, remove);
  connect(clear, &QPushButton::clicked, this, [this] {
    ze::GrassBrushComposition().clear();
    UpdateComposition();
  });
  connect(right_, &QListWidget::currentRowChanged, this, [this](int r) {
    const auto& mix = ze::GrassBrushComposition();
    // Clearing and refilling the list also moves its current row; the flag and the range test keep
    // such moments from reading an entry that is not there.
    if (filling_ || r < 0 || size_t(r) >= mix.size()) return;
    // Showing the percentage of another entry must not count as editing it, which would balance
    // the mixture anew.
    const QSignalBlocker b(percent_);
    percent_->setValue(mix[size_t(r)].percent);
  });
  connect(percent_, &QSpinBox::valueChanged, this, [this](int v) {
    auto& mix = ze::GrassBrushComposition();
    const int r = right_->currentRow();
    if (filling_ || r < 0 || size_t(r) >= mix.size()) return;
    // Stored first, since UpdateComposition then balances the mixture around the entry being
    // edited and rewrites the list.
    mix[size_t(r)].percent = v;
    UpdateComposition();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Refills the type list at each showing and rebuilds the mixture, which the page's "Clear brush"
// button may have emptied since the window was last open.
void TFGrassBrush::showEvent(QShowEvent* e) {
  left_->clear();
  // Type 1 is left out, which is where the offset of 2 in the add step comes from. No more than
  // type 10 is listed.
  for (int i = 2; i <= std::min<int>(highestGrass, 10); ++i) left_->addItem(Q(ExtractLangText(defgrass.types[i].name)));
  if (left_->count() > 0) left_->setCurrentRow(0);
  UpdateComposition();
  QDialog::showEvent(e);
}

// The step after each change of the mixture: balance it, write the right-hand list anew and
// restore the selection and the percentage box.
void TFGrassBrush::UpdateComposition() {
  auto& mix = ze::GrassBrushComposition();
  // Read before the list is cleared, as clearing loses the row. BalanceComposition is told which
  // entry the user is working on.
  const int chosen = right_->currentRow();
  ze::BalanceComposition(mix, chosen);
  filling_ = true;
  right_->clear();
  for (const ze::TGrassMixEntry& m : mix)
    right_->addItem(QString::number(m.percent) + "% " +
                    Q(m.type >= 1 && m.type <= 10 ? ExtractLangText(defgrass.types[m.type].name) : std::string()));
  // The same row is kept if it still exists. When row 2 was chosen and only two entries remain,
  // the choice goes to row 0, and to none when the list is empty.
  right_->setCurrentRow(chosen >= 0 && chosen < right_->count() ? chosen : (right_->count() > 0 ? 0 : -1));
  // Balancing may have altered the chosen entry's share, so the box takes the value from the
  // mixture, with its signal blocked to avoid another round.
  if (right_->currentRow() >= 0) {
    const QSignalBlocker b(percent_);
    percent_->setValue(mix[size_t(right_->currentRow())].percent);
  }
  percent_->setEnabled(right_->count() > 0);
  filling_ = false;
}

// ---- the grass filter window ----

namespace {

// The window for EditorGrassFilter, the one shared filter. Edits go straight into it, and
// ShowFilter displays it for the selected terrains, slopes and object type. Amounts belong to each
// pair of terrain and slope, limits to each object type, and the remaining fields to the filter as
// a whole.
class TFGrassFilter : public TEdForm {
 public:
  explicit TFGrassFilter(TFEdMain& main) : TEdForm(&main), main_(main) {
    setObjectName("FGrassFilter");
    setWindowTitle(" ");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(MakeBanner(this, "Grass Filter", "Here you can create and edit the grass filters"));
    auto* row = new QHBoxLayout();
    terrains_ = Named(new QListWidget(this), "LBTerrains");
    slopes_ = Named(new QListWidget(this), "LBSlopes");
    // Several rows may be selected in both lists; an edit then applies to every pair of a selected
    // terrain and a selected slope.
    for (QListWidget* l : {terrains_, slopes_}) l->setSelectionMode(QAbstractItemView::MultiSelection);
    row->addWidget(terrains_);
    row->addWidget(slopes_);
    auto* fields = new QGridLayout();
    name_ = Named(new QLineEdit(this), "EdName");
    fields->addWidget(new QLabel("Name", this), 0, 0);
    fields->addWidget(name_, 0, 1);
    generator_ = Named(new QRadioButton("Generator", this), "RBGenerator");
    filter_ = Named(new QRadioButton("Filter", this), "RBFilter");
    fields->addWidget(generator_, 1, 0);
    fields->addWidget(filter_, 1, 1);
    const char* const kNames[] = {"EdFrom", "EdTo", "EdFlowers", "EdConvex", "EdConcave"};
    const char* const kCaptions[] = {"From", "To", "Flowers", "Convex", "Concave"};
    // Fields 0 to 2 (From, To, Flowers) belong to the selected pairs, fields 3 and 4 (Convex,
    // Concave) to the whole filter. The handler below tells them apart by this index.
    for (int i = 0; i < 5; ++i) {
      edits_[i] = Named(new QLineEdit(this), kNames[i]);
      fields->addWidget(new QLabel(kCaptions[i], this), 2 + i, 0);
      fields->addWidget(edits_[i], 2 + i, 1);
    }
    row->addLayout(fields);
    auto* limits = new QVBoxLayout();
    objectType_ = Named(new QComboBox(this), "CBObjectType");
    limits->addWidget(objectType_);
    useDefault_ = Named(new QCheckBox("&Use Default Settings", this), "ChBDefault");
    limits->addWidget(useDefault_);
    auto* bars = new QHBoxLayout();
    for (int k = 0; k < 6; ++k) {
      tracks_[k] = new QSlider(Qt::Vertical, this);
      tracks_[k]->setObjectName(QString("TB%1").arg(k));
      tracks_[k]->setRange(0, 10);
      bars->addWidget(tracks_[k]);
    }
    limits->addLayout(bars);
    row->addLayout(limits);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout();
    auto* apply = Button(this, "ButApply", "&Apply");
    auto* save = Button(this, "ButSave", "&Save");
    auto* load = Button(this, "ButLoad", "&Load");
    for (QPushButton* b : {apply, save, load}) buttons->addWidget(b);
    outer->addLayout(buttons);

    // Another selection means other values to show; nothing is stored by it.
    for (QListWidget* l : {terrains_, slopes_}) connect(l, &QListWidget::itemSelectionChanged, this, [this] { ShowFilter(); });
    connect(objectType_, &QComboBox::currentIndexChanged, this, [this] { ShowFilter(); });
    // textEdited is raised only by typing and not by setText, so these fields need no guard while
    // ShowFilter fills them.
    connect(name_, &QLineEdit::textEdited, this, [](const QString& s) { ze::EditorGrassFilter().name = s.toStdString(); });
    connect(generator_, &QRadioButton::clicked, this, [] { ze::EditorGrassFilter().generator = true; });
    connect(filter_, &QRadioButton::clicked, this, [] { ze::EditorGrassFilter().generator = false; });
    for (int i = 0; i < 5; ++i)
      connect(edits_[i], &QLineEdit::textEdited, this, [this, i](const QString& s) {
        bool ok = false;
        const int v = s.toInt(&ok);
        // Grass amounts are 0..15 (the low 4 bits of a node's grass byte): others are not taken.
        if (!ok || (i < 2 && (v < 0 || v > 15))) return;
        ze::TGrassFilter& f = ze::EditorGrassFilter();
        if (i == 3) f.convex = v;
        if (i == 4) f.concave = v;
        // Writes the one number into each selected pair, choosing the member by the field's index.
        if (i < 3)
          ForSelected([&](ze::TGrassRange& c) { (i == 0 ? c.min : i == 1 ? c.max : c.flowers) = v; });
      });
    for (int k = 0; k < 6; ++k)
      connect(tracks_[k], &QSlider::valueChanged, this, [this, k](int pos) {
        // Unlike the text fields, a slider raises valueChanged also when ShowFilter moves it, so
        // the flag is needed here.
        if (filling_) return;
        // The scale is stored upside down: a slider at the top, 10, stores 0, and one at 3 stores
        // 7. ShowFilter reverses it in the same way.
        ze::EditorGrassFilter().limits[size_t(Row())][size_t(k)] = uint8_t(10 - pos);
      });
    connect(useDefault_, &QCheckBox::clicked, this, [this](bool on) {
      // Row 0 holds the default limits themselves, so only the rows from 1 on can refer to them.
      if (Row() >= 1) ze::EditorGrassFilter().useDefaults[size_t(Row())] = on;
      ShowFilter();
    });
    connect(apply, &QPushButton::clicked, this, [] {
      TFEdMain::RunGuarded([] {
        // The undo entry is recorded before the filter alters the map. The hook may be unset, and
        // the filter is then applied without one.
        if (ze::PushGrassUndoHook) ze::PushGrassUndoHook("Apply Grass Filter");
        ze::ApplyGrassFilter(ze::EditorGrassFilter());
        if (Tabs().view.redraw) Tabs().view.redraw();
      });
    });
    connect(save, &QPushButton::clicked, this, [this] {
      TFEdMain::RunGuarded([] { ze::WriteGrassFilter(ze::EditorGrassFilter()); }, this);
    });
    connect(load, &QPushButton::clicked, this, [this] {
      const QString folder = Q(fs::GameFolder() + "editor/GrassFilters/");
      // Makes sure the folder exists, so that the file dialog can open in it even before a filter
      // was ever saved.
      fs::ForceDirs(folder.toStdString());
      const QString path = QFileDialog::getOpenFileName(this, "Load", folder + Q(ze::EditorGrassFilter().name) + ".egf",
                                                        "editor grass filters (*.egf)");
      if (path.isEmpty()) return;
      TFEdMain::RunGuarded([this, path] {
        // A damaged file changes nothing.
        ze::TGrassFilter f = ze::EditorGrassFilter();
        // Reads into the copy f. An error raised here skips the assignment below, so the shared
        // filter stays as it was.
        ze::ReadGrassFilter(f, path.toStdString());
        ze::EditorGrassFilter() = f;
        ShowFilter();
      }, this);
    });
    resize(620, 300);
    Loaded();
  }

 protected:
  void showEvent(QShowEvent* e) override {
    // An empty terrain list marks the first showing. Only then are the lists filled from the rule
    // tables and the filter set to its defaults; later showings keep what was edited.
    if (terrains_->count() == 0) {
      for (int g = 1; g <= ze::FilterGroundCount(); ++g) terrains_->addItem(Q(ExtractLangText(defgrounds.grounds[g].name)));
      terrains_->selectAll();
      slopes_->addItem("Flat");
      for (int s = 1; s <= 6; ++s) slopes_->addItem(QString("Slope %1").arg(s));
      // At least one terrain and one slope are selected from the start, so that the amount fields
      // have something to show.
      slopes_->item(0)->setSelected(true);
      objectType_->addItem("Default");
      objectType_->addItem("Buildings");
      for (int s = 1; s <= ze::FilterEnvironmentCount(); ++s)
        objectType_->addItem(Q(ExtractLangText(defenviroments.sets[s].name)));
      ze::SetGrassFilterDefaults(ze::EditorGrassFilter());
    }
    ShowFilter();
    // The filter works with the grass tool.
    if (auto* grass = main_.findChild<QToolButton*>("ToolGrass")) main_.ToolHandClick(grass);
    TEdForm::showEvent(e);
  }
  // Escape only hides the window, so it can be shown again with its selections intact. Other keys
  // take the form's normal way.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) hide();
    else TEdForm::keyPressEvent(e);
  }

 private:
  // The limits row for the chosen object type. No choice, -1, becomes row 0, and entries beyond
  // the table share its last row, so the result can be used as an index unchecked.
  int Row() const { return std::clamp(objectType_->currentIndex(), 0, ze::kFilterLimitRows - 1); }

  template <typename F>
  void ForSelected(F&& f) {
    // Terrains count from 1 in the table and slopes from 0, which is flat: the terrain in list row
    // 2 with the slope in row 0 is table[3][0]. With nothing selected in either list, f is not
    // called at all.
    for (int g = 0; g < terrains_->count(); ++g)
      for (int s = 0; s < slopes_->count(); ++s)
        if (terrains_->item(g)->isSelected() && slopes_->item(s)->isSelected())
          f(ze::EditorGrassFilter().table[size_t(g + 1)][size_t(s)]);
  }

  // Shows the shared filter for the current selection and stores nothing. The flag is on during
  // the work, because moving the sliders would otherwise write into the filter.
  void ShowFilter() {
    const ze::TGrassFilter& f = ze::EditorGrassFilter();
    filling_ = true;
    name_->setText(Q(f.name));
    generator_->setChecked(f.generator);
    filter_->setChecked(!f.generator);
    bool any = false;
    // A field shows a number only when all selected pairs agree on it. With From at 2 and 2 and To
    // at 5 and 7, From shows 2 and To stays empty.
    bool same[3] = {true, true, true};
    int first[3] = {0, 0, 0};
    ForSelected([&](ze::TGrassRange& c) {
      const int v[3] = {c.min, c.max, c.flowers};
      for (int i = 0; i < 3; ++i) {
        if (!any) first[i] = v[i];
        else if (first[i] != v[i]) same[i] = false;
      }
      any = true;
    });
    for (int i = 0; i < 3; ++i) {
      // With no pair selected the first three fields are disabled, as typing there would have
      // nothing to change.
      edits_[i]->setEnabled(any);
      edits_[i]->setText(any && same[i] ? QString::number(first[i]) : QString());
    }
    edits_[3]->setText(QString::number(f.convex));
    edits_[4]->setText(QString::number(f.concave));
    const int row = Row();
    useDefault_->setVisible(row >= 1);
    useDefault_->setChecked(row >= 1 && f.useDefaults[size_t(row)]);
    // An object type that uses the default settings hides its sliders; its own limits stay stored
    // and reappear when the box is cleared.
    const bool hidden = row >= 1 && f.useDefaults[size_t(row)];
    for (int k = 0; k < 6; ++k) {
      tracks_[k]->setVisible(!hidden);
      // The reverse of the slider's handler: a limit of 7 puts the slider at 3. Limits above 10
      // are shown as 10, at the bottom, without changing the stored value.
      tracks_[k]->setValue(10 - std::min<int>(f.limits[size_t(row)][size_t(k)], 10));
    }
    filling_ = false;
  }

  TFEdMain& main_;
  QListWidget *terrains_ = nullptr, *slopes_ = nullptr;
  QLineEdit* name_ = nullptr;
  QRadioButton *generator_ = nullptr, *filter_ = nullptr;
  QLineEdit* edits_[5] = {};
  QComboBox* objectType_ = nullptr;
  QCheckBox* useDefault_ = nullptr;
  QSlider* tracks_[6] = {};
  // On while ShowFilter writes the controls; the sliders' handler is the one that tests it.
  bool filling_ = false;
};

}  // namespace

// The class is local to this source file, so other code gets the window through this function, as
// a plain QDialog.
QDialog* MakeGrassFilterWindow(TFEdMain& main) { return new TFGrassFilter(main); }

// ---- joining ----

void RefreshEditorTabs() {
  TTabs& t = Tabs();
  // Before the pages are installed the widget pointers are null, so there is nothing to refresh
  // yet.
  if (!t.main) return;
  ValuesToPage();
  FillUnitList();
  RefreshAreaGrid();
}

void EditorTabsMapOpened() {
  // The active area and a running unit edit belong to the map before, so both are dropped first;
  // the refresh after them then shows the new map's data.
  ze::ResetAreaTab();
  ze::CancelUnitEdit();
  RefreshEditorTabs();
}

void InstallEditorTabs(TFEdMain& main, TEditorTabsView view) {
  TTabs& t = Tabs();
  // The window and the callbacks are stored before any page is built, because the handlers reach
  // them through Tabs() from then on.
  t.main = &main;
  t.view = std::move(view);
  // A page that the main window does not have comes back as null and is not built.
  auto page = [&main](const char* name) { return main.findChild<QWidget*>(name); };
  if (QWidget* p = page("TabGrass")) BuildGrassPage(p);
  if (QWidget* p = page("TabEnv")) BuildEnvironmentPage(p);
  if (QWidget* p = page("TabSheet3")) BuildAreasPage(p);
  if (QWidget* p = page("TabUnit")) BuildUnitsPage(p);
  if (QWidget* p = page("TabSheet8")) BuildUnitListPage(p);
  // These pages are brought up to date when their tab is opened, so data that changed behind a
  // closed page is right again once it is seen. The Units page is not among them.
  if (auto* pages = main.findChild<QTabWidget*>("PageControl"))
    QObject::connect(pages, &QTabWidget::currentChanged, pages, [](int index) {
      TFEdMain::RunGuarded([index] {
        if (index == ze::kPageGrass) UpdateGrassBrushPreview();
        if (index == ze::kPageEnvironment) UpdateEnvironmentPreview();
        if (index == ze::kPageUnitList) FillUnitList();
        if (index == ze::kPageAreas) RefreshAreaGrid();
      });
    });
  // The Areas menu: the active area into the selection (with its undo entry) and the selection into
  // the active area, each by the item's mode.
  main.SetHandler("ISelectAreaClick", [&main] {
    const int n = ze::AreaTab().activeArea;
    // The selection mode is read from the menu item's "tag" property, so the handler does nothing
    // without a sender. It also needs a map and a valid active area, tested before an undo entry
    // is made.
    if (!CurrentMap || n < 1 || n > AreaCount || !main.Sender()) return;
    ze::PushSelectionUndo("Select Area");
    ze::SelectActiveArea(main.Sender()->property("tag").toInt());
    AreaChanged();
    main.UpdateEditCommands();
  });
  main.SetHandler("ICombineWithAreaClick", [&main] {
    const int n = ze::AreaTab().activeArea;
    if (!CurrentMap || n < 1 || n > AreaCount || !main.Sender()) return;
    // The tag of the menu item takes the place of the modifier keys that the page's "Modify"
    // button reads for the same step.
    ze::ModifyActiveArea(main.Sender()->property("tag").toInt());
    AreaChanged();
  });
  main.SetHandler("exportvehicles1Click", [] {
    const int n = ze::ExportVehicleImages(fs::GameFolder() + "img");
    // The error line of the main window serves here to report the number of pictures written.
    Tabs().main->ShowLastError(QString("%1 vehicle pictures written to img").arg(n));
  });
}

}  // namespace zk::ed
