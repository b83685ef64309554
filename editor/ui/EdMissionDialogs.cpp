/*
 * Builds the editor's dialogs for a new map, the start wizard, the map options, technologies and
 * restrictions, and side attitudes, and makes a new mission on disk. The map options, technology
 * and attitude dialogs fill their controls from the game's global state at each showing, hold the
 * edits in their controls or a working copy, and store them when the user confirms. Ground
 * animations are the exception, as they change the map's list at once. The wizard runs the shared
 * new map window, cleans and clamps its answers and passes them to CreateNewMission, which needs a
 * map view handler set beforehand. Grid cells are changed through key events and double clicks,
 * not through cell editors.
 */
#include "editor/ui/EdMissionDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdUndo.h"
#include "editor/scripting/EdMissionDialogsLogic.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionCommands.h"
#include "editor/ui/EdModDialogs.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UEffects.h"
#include "engine/render/UGroundImage.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {
namespace {

// The handler sits in a function's static, so it exists whenever it is first asked for. It is
// empty until SetNewMapInView fills it, and CreateNewMission tests for that.
TNewMapInView& NewMapInView() {
  static TNewMapInView make;
  return make;
}

QString MissionText(const std::string& text) { return QString::fromStdString(text); }

// The range is set before the value: a fresh QSpinBox ends at 99, and a larger starting value
// would be cut to that.
QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(minimum, maximum);
  s->setValue(value);
  return s;
}

// A key of a grid as the cell rules take it: Enter as '\r', Delete as 127, letters upper case.
int CellKeyOf(const QKeyEvent* e) {
  // A result of 0 means a key without a meaning for the cells; digits and arrows end there.
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return '\r';
    case Qt::Key_Delete: return 127;
    case Qt::Key_Space: return ' ';
    case Qt::Key_PageUp: return kKeyPageUp;
    default: break;
  }
  // The letter comes from the key code and not from the typed text, so Shift and Caps Lock make no
  // difference: the E key gives 'E' either way.
  if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return 'A' + (e->key() - Qt::Key_A);
  return 0;
}

// Sides run from 0 to 8; a number outside gives an empty name instead of reading past the table.
QString SideName(int side) {
  if (side < 0 || side > 8) return {};
  return MissionText(ExtractLangText(defsides.sides[side].name));
}

// The comments file of a mission, resolved in the working folders as the game finds its files:
// the active mod's folder first, then the game folder (a mod writes its own).
std::string CommentsPath(const std::string& mission, bool writing) {
  // The mission's name stays a name below the comments folder.
  if (!StaysInGameFolder(mission)) throw std::runtime_error("The mission name '" + mission + "' leaves its folder");
  // The path is rebuilt from the game folder, so a leading "..\" is dropped and the backslashes
  // are turned: "..\a\b.txt" becomes "a/b.txt". The rfind with position 0 is a test for the start
  // of the text.
  std::string relative = MissionCommentsFile(mission);
  if (relative.rfind("..\\", 0) == 0) relative = relative.substr(3);
  for (char& c : relative)
    if (c == '\\') c = '/';
  const std::string game = fs::AddBackslash(fs::GameFolder());
  // For writing, the mod's path is returned even when no such file exists yet. For reading it must
  // exist, else the game folder's path is the answer. Comments first read from the game folder are
  // therefore saved in the mod's folder while a mod is active.
  if (ModActive && !ModDir.empty()) {
    const std::string inMod = game + "mods/" + ModDir + "/" + relative;
    if (writing || fs::FileExists(inMod)) return inMod;
  }
  return game + relative;
}

}  // namespace

// Must be called before CreateNewMission, which throws when no handler is set.
void SetNewMapInView(TNewMapInView make) { NewMapInView() = std::move(make); }

QPushButton* MakeNamedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Qt makes the push buttons of a dialog auto-default, so Enter in a grid or an edit field could
// press one of them. The search covers the children that exist at the time of the call, those on
// tab pages included, so call this after the last button is made. A button set as default keeps
// its Enter.
void KeepEnterFromButtons(QDialog& dialog) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (!b->isDefault()) b->setAutoDefault(false);
}

namespace {

// Runs an action when Enter is pressed in a widget. The object is the widget's child and its event
// filter at once, so it lives exactly as long as the widget needs it.
class TEnterKeyAction : public QObject {
 public:
  TEnterKeyAction(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    action_();
    // True ends the event here; passed on, the same Enter could also press the dialog's default
    // button.
    return true;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// Nobody keeps the pointer: the widget owns the new object as its parent and deletes it.
void OnEnterKey(QWidget* widget, std::function<void()> action) { new TEnterKeyAction(widget, std::move(action)); }

// ---- TFNewMap ----------------------------------------------------------------------------------

TFNewMap::TFNewMap(QWidget* parent) : QDialog(parent) {
  setObjectName("FNewMap");
  setWindowTitle("New Map");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "New Map", "Choose the size of the new map"));
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel("Name:", this));
  edName_ = new QLineEdit(this);
  edName_->setObjectName("EdName");
  // The name box stays disabled unless the wizard turns it on for its own run, and the OK handler
  // takes a disabled box to mean that no name is wanted.
  edName_->setEnabled(false);
  row->addWidget(edName_);
  layout->addLayout(row);
  auto* sizes = new QHBoxLayout();
  sizes->addWidget(new QLabel("Width:", this));
  dx_ = Spin(this, "SEdDX", kNewMapMinWidth, kNewMapMaxWidth, 60);
  // Steps of 2 keep the arrows on even sizes; typed odd numbers are handled by the lambda below.
  dx_->setSingleStep(2);
  sizes->addWidget(dx_);
  sizes->addWidget(new QLabel("Height:", this));
  dy_ = Spin(this, "SEdDY", kNewMapMinHeight, kNewMapMaxHeight, 80);
  dy_->setSingleStep(2);
  sizes->addWidget(dy_);
  layout->addLayout(sizes);
  preview_ = new QLabel(this);
  preview_->setObjectName("ImSize");
  preview_->setFixedSize(160, 160);
  // A QLabel has no click signal, so presses and drags on the preview reach the dialog through its
  // event filter.
  preview_->installEventFilter(this);
  layout->addWidget(preview_);
  auto* buttons = new QHBoxLayout();
  auto* ok = MakeNamedButton(this, "ButOK", "&OK");
  ok->setDefault(true);
  auto* cancel = MakeNamedButton(this, "ButCancel", "&Cancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Makes a handler for one box. The inner lambda holds the box's pointer by value, as it runs
  // long after this constructor has returned. setValue emits valueChanged again, and the nested
  // call stops at the test once the value is even. An odd value equal to the box's maximum is left
  // alone.
  auto even = [](QSpinBox* s) {
    return [s](int v) {
      if (v % 2 != 0 && v < s->maximum()) s->setValue(EvenSize(v));
    };
  };
  connect(dx_, &QSpinBox::valueChanged, this, even(dx_));
  connect(dy_, &QSpinBox::valueChanged, this, even(dy_));
  // Drawing without the clamp only reads the boxes, so a change drawn here sets off no further
  // changes. The clamp, which writes to both boxes, waits until editing of the width is finished.
  connect(dx_, &QSpinBox::valueChanged, this, [this] { DrawPreview(false); });
  connect(dy_, &QSpinBox::valueChanged, this, [this] { DrawPreview(false); });
  connect(dx_, &QSpinBox::editingFinished, this, [this] { DrawPreview(true); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // Returning without accept() keeps the window open for another try. Blanks alone count as no
    // name.
    if (edName_->isEnabled() && edName_->text().trimmed().isEmpty()) {
      QMessageBox box(QMessageBox::Information, "Brenmark Ed", "Please enter a shortname for the map", QMessageBox::Ok, this);
      box.setObjectName("ShortNameMessage");
      box.exec();
      return;
    }
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Draws the size as a green rectangle on black. With clamp set, the size is first brought into the
// limits and written back; each setValue that changes a box runs this method again without the
// clamp, and the outer call then draws the final size last.
void TFNewMap::DrawPreview(bool clamp) {
  TMapSize size{dx_->value(), dy_->value()};
  if (clamp) {
    size = ClampMapSize(size);
    dx_->setValue(size.width);
    dy_->setValue(size.height);
  }
  // The picture has the same 160 by 160 pixels as the fixed size of the label.
  QPixmap picture(160, 160);
  picture.fill(Qt::black);
  QPainter p(&picture);
  int w = 0, h = 0;
  PreviewRect(size, w, h);
  p.fillRect(0, 0, w, h, Qt::green);
  // The painter must let go of the pixmap before the label takes its copy.
  p.end();
  preview_->setPixmap(picture);
}

// A press of a mouse button, or a move with the left button held, picks the size under the
// pointer. Coordinates are relative to the label, since the label is the widget that received the
// event.
bool TFNewMap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == preview_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseMove && !(e->buttons() & Qt::LeftButton)) return false;
    const TMapSize s = PreviewClickResult(int(e->position().x()), int(e->position().y()),
                                          e->modifiers() & Qt::ShiftModifier);
    // Both boxes emit valueChanged on a new value, so the preview redraws without a call from
    // here.
    dx_->setValue(s.width);
    dy_->setValue(s.height);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFNewMap::showEvent(QShowEvent* event) {
  // The window is reused between showings, so the sizes left in the boxes are clamped and drawn
  // before it appears.
  DrawPreview(true);
  QDialog::showEvent(event);
}

// Replaces the open session with a new empty map and saves it as a mission folder. The steps
// depend on each other: the old session is closed first, the map is made, the session's and the
// map's values are set, and only then is the folder written, as the writer takes them from the
// global state. The name must already be clean enough for a folder, which the wizard sees to.
// Failures come out as exceptions.
void CreateNewMission(TFEdMain& main, const std::string& mission, TMapSize size, int campaign, QWidget* owner) {
  CloseGameSession();
  TMissionPlace place = CurrentMissionPlace();
  fs::ForceDirs(MissionFolderPath(place, mission));
  if (MapRatherBig(size)) {
    QMessageBox box(QMessageBox::Warning, "Warning", kBigMapWarning, QMessageBox::Ok, owner);
    box.setObjectName("BigMapWarning");
    box.exec();
  }
  // Without this the new mission would carry on the module and library lists of the one open
  // before.
  GameSession().missionModules.clear();
  GameSession().libraries.clear();
  std::string error;
  // The handler itself is tested first, because calling an empty std::function throws an exception
  // of its own. In that case the error text is still empty and the general message is used.
  if (!NewMapInView() || !NewMapInView()(size.width, size.height, error))
    throw std::runtime_error(error.empty() ? "No map view to make the map in" : error);
  // The mission keeps its fog on; the editor edits with it off.
  MissionFogChoice = 0;
  MapValues.fogType = 0;
  main.CheckFaceRandomSeed(false);
  // A negative number means no choice, and the session keeps the campaign number it has.
  if (campaign >= 0) GameSession().campaignNumber = campaign;
  // A new mission's colours are the global profile's alone.
  LoadColourProfiles("Missions\\" + mission + "\\colors.txt");
  // The mission writers leave files alone that are listed here as unread. A new mission has none,
  // so the list of the former mission must be emptied before the save.
  UnreadMissionFiles = {};
  EditorState().CurrentMission = mission;
  EditorState().OpenMapName = mission;
  {
    // The writer sees the mission's own fog setting in fogOff for the length of the save, and the
    // editor's value is put back afterwards. Both ways out restore it; a failed save would
    // otherwise leave the editor working with the mission's fog.
    const uint8_t kept = fogOff;
    fogOff = MissionFogChoice;
    place = CurrentMissionPlace();
    place.current = mission;
    try {
      SaveMissionFolder(place, mission);
    } catch (...) {
      fogOff = kept;
      throw;
    }
    fogOff = kept;
  }
  // Comes after the save, so an exception from the writer skips it and the map is not marked as
  // saved.
  zk::editor::MarkMapSaved();
  // EditorKey can be null, and then the last map is simply not remembered.
  if (EditorKey) EditorKey->WriteString("last_map", mission);
  MapValues.groundBitmap.clear();
  main.EnableMapCommands();
  main.UpdateModeMenus();
}

// ---- TFrmWizard --------------------------------------------------------------------------------

TFrmWizard::TFrmWizard(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmWizard");
  setWindowTitle("Wizard");
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Welcome to the mission editor", "It makes maps and missions for the game."));
  auto* heading = new QLabel("Select an Action", this);
  heading->setObjectName("LabHeading");
  layout->addWidget(heading);
  // The actions and the nations each have a button group of their own, so picking a nation does
  // not clear the chosen action.
  auto* actions = new QButtonGroup(this);
  const char* const choiceNames[] = {"RBNewSingle", "RBNewMulti", "RBLoadMap"};
  const char* const choiceTexts[] = {"Start a new Singleplayer mission", "Start a new Multiplayer map", "Load a map"};
  for (int i = 0; i < 3; ++i) {
    choice_[i] = new QRadioButton(choiceTexts[i], this);
    choice_[i]->setObjectName(choiceNames[i]);
    actions->addButton(choice_[i]);
    layout->addWidget(choice_[i]);
  }
  auto* nationBox = new QGroupBox("Nation", this);
  auto* nationLayout = new QHBoxLayout(nationBox);
  auto* nations = new QButtonGroup(this);
  const char* const nationNames[] = {"RBAmerican", "RBArabian", "RBRussian"};
  const char* const nationTexts[] = {"American", "Arabian", "Russian"};
  for (int i = 0; i < 3; ++i) {
    nation_[i] = new QRadioButton(nationTexts[i], nationBox);
    nation_[i]->setObjectName(nationNames[i]);
    nations->addButton(nation_[i]);
    nationLayout->addWidget(nation_[i]);
  }
  layout->addWidget(nationBox);
  // One button of each set starts checked, and an exclusive group cannot be emptied by clicking,
  // so Ok finds a choice in both.
  choice_[0]->setChecked(true);
  nation_[0]->setChecked(true);
  auto* buttons = new QHBoxLayout();
  auto* tutorial = MakeNamedButton(this, "Button1", "Tutorial >>");
  tutorial->setEnabled(false);
  auto* ok = MakeNamedButton(this, "Button2", "Ok");
  ok->setDefault(true);
  auto* close = MakeNamedButton(this, "Button4", "Close");
  buttons->addWidget(tutorial);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // main_ is set only while Run is executing. A wizard shown in another way just closes with
    // Accepted.
    if (!main_) return accept();
    TFEdMain::RunGuarded([this] { Ok(*main_); }, this);
    // The wizard also closes after a cancelled new map window, since Ok returns normally in that
    // case.
    accept();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the wizard modally and returns true only when the user chose to load a map, which the
// caller then has to carry out. A new mission is made inside Ok while the wizard is still open, so
// that case returns false, the same as Close.
bool TFrmWizard::Run(TFEdMain& main) {
  main_ = &main;
  result_ = loadMap_ = false;
  exec();
  main_ = nullptr;
  return result_ && loadMap_;
}

void TFrmWizard::Ok(TFEdMain& main) {
  result_ = true;
  if (choice_[2]->isChecked()) {
    loadMap_ = true;
    // Loading is left to the caller of Run; the new map window and the updates at the end are not
    // needed for it.
    return;
  }
  TGameTimerHold hold(main);
  auto* newMap = qobject_cast<TFNewMap*>(main.Form("TFNewMap"));
  if (!newMap) throw std::runtime_error("The new map window is missing");
  std::string current = EditorState().CurrentMission;
  // Proposes the last part of the open mission's name: "a\b" gives "b". A name without a backslash
  // is taken whole.
  if (const size_t cut = current.find_last_of('\\'); cut != std::string::npos) current = current.substr(cut + 1);
  newMap->EdName()->setText(MissionText(current));
  newMap->EdName()->setEnabled(true);
  const bool confirmed = newMap->exec() == QDialog::Accepted;
  // The box is disabled again at once, because the window is fetched by name and may be shown
  // again without a name being wanted.
  newMap->EdName()->setEnabled(false);
  if (confirmed) {
    const int kind = choice_[1]->isChecked() ? 1 : 0;
    int nation = 0;
    for (int i = 0; i < 3; ++i)
      if (nation_[i]->isChecked()) nation = i;
    // The short name names a folder: only the characters of a mission name are kept.
    const std::string shortName = CleanMissionName(newMap->EdName()->text().toStdString());
    // The window's own check lets through any text that is not blank, but cleaning can still
    // remove every character of it.
    if (shortName.empty()) throw std::runtime_error("The map needs a short name");
    // OK accepts the boxes as they stand, so the limits are applied once more before the size is
    // used.
    const TMapSize size = ClampMapSize({newMap->SEdDX()->value(), newMap->SEdDY()->value()});
    CreateNewMission(main, WizardMissionName(kind, nation, shortName), size, WizardCampaign(kind, nation), this);
  }
  // These updates run after a cancel as well.
  main.SyncScrollBars();
  main.UpdateCaption();
  main.UpdateEditCommands();
}

// ---- TFMapOpt ----------------------------------------------------------------------------------

std::array<uint8_t, 9>& MapOptionsSideFlags() {
  // One array for the whole run of the editor, handed out by reference. The index is the side
  // number: entry 0 starts at 0 and is not touched by the map options dialog, which shows and
  // stores entries 1 to 8.
  static std::array<uint8_t, 9> flags = {0, 1, 1, 1, 1, 1, 1, 1, 1};
  return flags;
}

TFMapOpt::TFMapOpt(QWidget* parent) : QDialog(parent) {
  setObjectName("FMapOpt");
  setWindowTitle("Map Preferences");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Map Preferences", "In this section you can set the maps preferences"));
  auto* pages = new QTabWidget(this);
  pages->setObjectName("PageControl");
  layout->addWidget(pages);

  // Miscellaneous.
  auto* misc = new QWidget(pages);
  auto* m = new QGridLayout(misc);
  auto* playerLabel = new QLabel("Player's &Side", misc);
  m->addWidget(playerLabel, 0, 0);
  player_ = new QComboBox(misc);
  // The "&" marks the label's shortcut to its list, not a character to show.
  playerLabel->setBuddy(player_);
  player_->setObjectName("CBPlayer");
  // With this entry at index 0 the list's index equals the side number. The fog side list further
  // down starts at "Side 1", so there the index is the side less one.
  player_->addItem("all sides");
  for (int s = 1; s <= 8; ++s) player_->addItem(QString("Side %1").arg(s));
  m->addWidget(player_, 0, 1);
  auto* fogBox = new QGroupBox("Fog of War", misc);
  fogBox->setObjectName("RGFog");
  auto* fogLayout = new QHBoxLayout(fogBox);
  const char* const fogTexts[] = {"O&n", "&Off", "All &Visible"};
  for (int i = 0; i < 3; ++i) {
    fog_[i] = new QRadioButton(fogTexts[i], fogBox);
    fog_[i]->setObjectName(QString("RGFog%1").arg(i));
    fogLayout->addWidget(fog_[i]);
  }
  m->addWidget(fogBox, 1, 0, 1, 2);
  auto* fogSideLabel = new QLabel("&Fog Side", misc);
  m->addWidget(fogSideLabel, 2, 0);
  fogSide_ = new QComboBox(misc);
  fogSideLabel->setBuddy(fogSide_);
  fogSide_->setObjectName("CBCiFog");
  for (int s = 1; s <= 8; ++s) fogSide_->addItem(QString("Side %1").arg(s));
  m->addWidget(fogSide_, 2, 1);
  // Check boxes and buttons are indexed from 0, while fogGroups_ is indexed by the side number,
  // hence the s + 1 throughout.
  for (int s = 0; s < 8; ++s) {
    sides_[s] = new QCheckBox(QString("Side %1").arg(s + 1), misc);
    sides_[s]->setObjectName(QString("ChBSide%1").arg(s + 1));
    fogButtons_[s] = MakeNamedButton(misc, "", "");
    fogButtons_[s]->setObjectName(QString("ButFog%1").arg(s + 1));
    m->addWidget(sides_[s], 3 + s, 0);
    m->addWidget(fogButtons_[s], 3 + s, 1);
    connect(fogButtons_[s], &QPushButton::clicked, this, [this, s] {
      // Each click moves the side to its next fog group in the dialog's own copy; the map gets it
      // in Accept.
      fogGroups_[s + 1] = NextFogGroup(fogGroups_[s + 1]);
      fogButtons_[s]->setText(QString("fog %1").arg(fogGroups_[s + 1]));
    });
  }
  mouseTexts_ = new QCheckBox("Mouse &Texts", misc);
  mouseTexts_->setObjectName("ChBMouseTexts");
  m->addWidget(mouseTexts_, 11, 0);
  m->addWidget(new QLabel("Birds Requested", misc), 12, 0);
  birds_ = Spin(misc, "SEdEagles", 0, 50, 0);
  m->addWidget(birds_, 12, 1);
  m->addWidget(new QLabel("Small Bird Prob.", misc), 13, 0);
  smallBird_ = Spin(misc, "SEdSmallBird", 0, 100, 50);
  m->addWidget(smallBird_, 13, 1);
  m->addWidget(new QLabel("Waves Requested", misc), 14, 0);
  waves_ = Spin(misc, "SEdWaves", 0, 50, 0);
  m->addWidget(waves_, 14, 1);
  m->addWidget(new QLabel("Waves 1", misc), 15, 0);
  waveCount_ = Spin(misc, "SEdWaveCol1", 1, 1000, 3);
  m->addWidget(waveCount_, 15, 1);
  // Though hidden and disabled, this box still carries a value: showEvent loads the map's
  // waterValue3 into it and Accept writes it back. Removing the box means removing both of those
  // lines too. The third colour panel and its colour work the same way.
  waveCount2_ = Spin(misc, "SEdWaveCol2", 1, 1000, 3);
  waveCount2_->setEnabled(false);
  waveCount2_->hide();
  // The colour panels: a click opens the colour dialog on the panel's colour; Accept stores them.
  const char* const panelNames[] = {"PanWaterCol", "PanWaveCol1", "PanWaveCol2"};
  const char* const panelTexts[] = {"Water", "Waves 1", "Waves 2"};
  for (int i = 0; i < 3; ++i) {
    colourPanels_[i] = MakeNamedButton(misc, panelNames[i], panelTexts[i]);
    connect(colourPanels_[i], &QPushButton::clicked, this, [this, i] {
      // A colour is one integer with red in the lowest byte, then green, then blue. For example
      // 0x737500 gives red 0, green 117 and blue 115. The shifts bind tighter than the &, so no
      // brackets are needed.
      const int32_t c = colours_[i];
      QColorDialog dialog(QColor(c & 255, c >> 8 & 255, c >> 16 & 255), this);
      dialog.setObjectName("CDWaterColors");
      if (dialog.exec() != QDialog::Accepted) return;
      const QColor chosen = dialog.selectedColor();
      colours_[i] = ColourRef(chosen.red(), chosen.green(), chosen.blue());
      ShowPanelColours();
    });
  }
  m->addWidget(colourPanels_[0], 17, 0);
  m->addWidget(colourPanels_[1], 15, 2);
  colourPanels_[2]->setEnabled(false);
  colourPanels_[2]->hide();
  auto* defWater = MakeNamedButton(misc, "Button3", "Def Water Col");
  m->addWidget(defWater, 16, 0);
  // The default colours go to the panels; Accept stores them (Cancel keeps the map's).
  connect(defWater, &QPushButton::clicked, this, [this] {
    // The third colour is left as it was loaded.
    colours_[1] = ColourRef(181, 231, 222);
    colours_[0] = ColourRef(0, 117, 115);
    ShowPanelColours();
  });
  // Lets the digit keys pick a side directly in both lists; see eventFilter.
  player_->installEventFilter(this);
  fogSide_->installEventFilter(this);
  pages->addTab(misc, "&Miscellaneous");

  // Ground animations: edited in the map's own list at once, so Cancel keeps what was done to them.
  auto* ga = new QWidget(pages);
  auto* g = new QGridLayout(ga);
  animations_ = new QListWidget(ga);
  animations_->setObjectName("GA_list");
  g->addWidget(animations_, 0, 0, 5, 1);
  auto* gaNew = MakeNamedButton(ga, "GA_new", "new");
  auto* gaDel = MakeNamedButton(ga, "GA_del", "delete");
  auto* gaBrowse = MakeNamedButton(ga, "GA_browse", "B");
  animSlot_ = new QLabel("-", ga);
  animSlot_->setObjectName("GA_cl");
  animFile_ = new QLabel("no file", ga);
  animFile_->setObjectName("GA_file");
  animX_ = Spin(ga, "GA_X", -100000, 100000, 0);
  animY_ = Spin(ga, "GA_Y", -100000, 100000, 0);
  animFrames_ = Spin(ga, "GA_frames", 0, kAnimGroundFrames, 0);
  g->addWidget(new QLabel("frames", ga), 5, 1);
  g->addWidget(animFrames_, 5, 2);
  // Writes straight into the map's list. With nothing selected selectedSlot_ is -1, which matches
  // none of the slots made here, as those count from 0.
  connect(animFrames_, &QSpinBox::valueChanged, this, [this](int frames) {
    for (auto& a : MapValues.animGround)
      if (a.slot == selectedSlot_) a.frames = frames;
  });
  g->addWidget(gaNew, 0, 1);
  g->addWidget(gaDel, 1, 1);
  g->addWidget(animSlot_, 2, 1);
  g->addWidget(animFile_, 3, 1);
  g->addWidget(gaBrowse, 3, 2);
  g->addWidget(animX_, 4, 1);
  g->addWidget(animY_, 4, 2);
  connect(gaNew, &QPushButton::clicked, this, [this] {
    // Takes the lowest free slot: with 0, 1 and 3 in use the new one is 2. It is still added at
    // the end of the list, so a row's position does not tell its slot and the row's text has to be
    // read for it.
    for (int slot = 0; slot < kAnimGroundSlots; ++slot) {
      const bool used = std::any_of(MapValues.animGround.begin(), MapValues.animGround.end(), [slot](const auto& a) { return a.slot == slot; });
      if (used) continue;
      TAnimGroundItem item;
      item.slot = slot;
      MapValues.animGround.push_back(item);
      animations_->addItem(QString::number(slot));
      return;
    }
    QMessageBox::critical(this, "Error", "too many!");
  });
  connect(gaDel, &QPushButton::clicked, this, [this] {
    if (selectedSlot_ < 0) return;
    // The map's entry goes first, while selectedSlot_ still names it. Taking the row out of the
    // list can change the current row, which runs the handler below and gives selectedSlot_
    // another value.
    std::erase_if(MapValues.animGround, [this](const auto& a) { return a.slot == selectedSlot_; });
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete animations_->takeItem(animations_->currentRow());
    selectedSlot_ = -1;
    ShowGroundAnimation();
  });
  connect(animations_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that no row is current; the slot is then -1 and the fields show their empty
    // state.
    selectedSlot_ = row >= 0 && animations_->item(row) ? animations_->item(row)->text().toInt() : -1;
    ShowGroundAnimation();
  });
  // The boxes show a position shifted by 56 and 96 from the stored one: an X of 156 is stored as
  // 100, and ShowGroundAnimation adds the 56 again. The offsets in both places must stay equal. A
  // change in either box stores both coordinates.
  auto storeXY = [this] {
    for (auto& a : MapValues.animGround)
      if (a.slot == selectedSlot_) {
        a.x = animX_->value() - 56;
        a.y = animY_->value() - 96;
      }
  };
  connect(animX_, &QSpinBox::valueChanged, this, storeXY);
  connect(animY_, &QSpinBox::valueChanged, this, storeXY);
  connect(gaBrowse, &QPushButton::clicked, this, [this] {
    if (selectedSlot_ < 0) return;
    // The animations' folder of the game's data, in the mod's folder when it has one.
    const QString file = QFileDialog::getOpenFileName(this, "Ground animation",
                                                      MissionText(WorkingFolderPath("GameData\\GroundAnim")),
                                                      "BMP (*0000.bmp);;LayerImage (*0000.li)");
    if (file.isEmpty()) return;
    // The map keeps the game's relative name, while the frames below are looked for under the full
    // path on disk.
    const std::string name = GameRelativeName(file.toStdString());
    // The frames are the files numbered on from the chosen one's 0000.
    int frames = 0;
    while (frames < kAnimGroundFrames && fs::FileExists(AnimGroundFrameName(file.toStdString(), frames))) ++frames;
    // The count stops at the first missing number, so files 0000, 0001 and 0003 give 2 frames. It
    // cannot pass kAnimGroundFrames, which is also the limit of the frames box.
    for (auto& a : MapValues.animGround)
      if (a.slot == selectedSlot_) {
        a.pictures = name;
        a.frames = frames;
      }
    ShowGroundAnimation();
  });
  pages->addTab(ga, "Ground Animations");

  // Description.
  auto* desc = new QWidget(pages);
  auto* d = new QGridLayout(desc);
  campaign_ = new QComboBox(desc);
  campaign_->setObjectName("CBCampaign");
  // The index in this list is what Accept stores as the campaign number, so the order of the items
  // matters. The mission number list works the same way.
  for (const char* c : kCampaignItems) campaign_->addItem(c);
  number_ = new QComboBox(desc);
  number_->setObjectName("CBMissionNumber");
  for (const auto& n : MissionNumberItems()) number_->addItem(MissionText(n));
  author_ = new QComboBox(desc);
  author_->setObjectName("CBAuthor");
  for (const auto& a : AuthorPresets()) author_->addItem(MissionText(a));
  workingFiles_ = new QCheckBox("&Working IO Files", desc);
  workingFiles_->setObjectName("ChBUseWorkingIOFiles");
  input_ = new QLineEdit(desc);
  input_->setObjectName("EdInputFile");
  output_ = new QLineEdit(desc);
  output_->setObjectName("EdOutputFile");
  comments_ = new QPlainTextEdit(desc);
  comments_->setObjectName("MemComments");
  missionName_ = new QLabel("Unnamed", desc);
  missionName_->setObjectName("LabMissionName");
  d->addWidget(missionName_, 0, 0);
  briefing_ = new QPlainTextEdit(desc);
  briefing_->setObjectName("MemBriefing");
  briefing_->setReadOnly(true);
  coordinates_ = new QPlainTextEdit(desc);
  coordinates_->setObjectName("MemCoordinates");
  coordinates_->setReadOnly(true);
  coordinates_->setMaximumHeight(40);
  d->addWidget(briefing_, 6, 0, 1, 2);
  d->addWidget(coordinates_, 7, 0, 1, 2);
  d->addWidget(author_, 0, 1);
  d->addWidget(campaign_, 1, 0);
  d->addWidget(number_, 1, 1);
  d->addWidget(comments_, 2, 0, 1, 2);
  d->addWidget(workingFiles_, 3, 0, 1, 2);
  d->addWidget(new QLabel("Input:", desc), 4, 0);
  d->addWidget(input_, 4, 1);
  d->addWidget(new QLabel("Output:", desc), 5, 0);
  d->addWidget(output_, 5, 1);
  pages->addTab(desc, "&Description");

  auto* buttons = new QHBoxLayout();
  auto* cancel = MakeNamedButton(this, "ButCancel", "&Cancel");
  auto* accept = MakeNamedButton(this, "ButAccept", "&Accept");
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(accept);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // An exception inside Accept skips its closing accept(), so the dialog stays open.
  connect(accept, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Accept(); }, this); });
  // Comes last, because it only reaches buttons that already exist.
  KeepEnterFromButtons(*this);
}

// Shows the animation of selectedSlot_, or the empty state when no entry has that slot. The
// pointer into the map's list is used only inside this call, since adding or deleting entries
// would make it invalid.
void TFMapOpt::ShowGroundAnimation() {
  const TAnimGroundItem* item = nullptr;
  for (const auto& a : MapValues.animGround)
    if (a.slot == selectedSlot_) item = &a;
  animSlot_->setText(item ? QString::number(item->slot) : "-");
  animFile_->setText(item && !item->pictures.empty() ? MissionText(item->pictures) : "no file");
  // The boxes store into the map on every change. Unblocked, setting X for a new selection would
  // at once store it together with the Y still shown for the former one.
  const QSignalBlocker bx(animX_), by(animY_);
  // An entry without pictures shows 0 in both boxes, not its stored position.
  animX_->setValue(item && !item->pictures.empty() ? item->x + 56 : 0);
  animY_->setValue(item && !item->pictures.empty() ? item->y + 96 : 0);
  const QSignalBlocker bf(animFrames_);
  animFrames_->setValue(item ? item->frames : 0);
}

void TFMapOpt::ShowPanelColours() {
  for (int i = 0; i < 3; ++i) {
    const int32_t c = colours_[i];
    const QColor colour(c & 255, c >> 8 & 255, c >> 16 & 255);
    // The caption turns white on dark colours and black on light ones. For red 0, green 117, blue
    // 115 the lightness is about 58, below 128, so the text is white.
    colourPanels_[i]->setStyleSheet(QString("background: %1; color: %2; border: 1px solid gray; padding: 3px").arg(colour.name(), colour.lightness() < 128 ? "white" : "black"));
  }
}

// In the player list the digits 0 to 8 are the index itself. In the fog side list 5 selects index
// 4, which is "Side 5", and 0 has no entry and goes on to the list. A handled key returns true, so
// the list's own search by typing does not see it.
bool TFMapOpt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == player_ || watched == fogSide_)) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '8') {
      const int digit = text[0].toLatin1() - '0';
      if (watched == player_) {
        player_->setCurrentIndex(digit);
        return true;
      }
      if (digit >= 1) {
        fogSide_->setCurrentIndex(digit - 1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFMapOpt::showEvent(QShowEvent* event) {
  const auto& s = GameSession();
  // Editable from its first showing on (an editable box makes its popup at once).
  author_->setEditable(true);
  // A value outside the list has no entry to select, so it is brought into the range. Accept then
  // stores the clamped value.
  campaign_->setCurrentIndex(std::clamp(s.campaignNumber, 0, 4));
  number_->setCurrentIndex(std::clamp(s.missionNumber, 0, 20));
  // The text stands for an empty author and must match the one Accept turns back into an empty
  // string.
  author_->setEditText(s.author.empty() ? "(autor)" : MissionText(s.author));
  workingFiles_->setChecked(s.inputOutput);
  input_->setText(MissionText(s.inputName));
  output_->setText(MissionText(s.outputName));
  comments_->clear();
  // CommentsPath throws for a name that leaves the folder, so such a mission is shown without
  // comments instead.
  if (!EditorState().CurrentMission.empty() && StaysInGameFolder(EditorState().CurrentMission)) {
    std::vector<uint8_t> bytes;
    if (fs::ReadWholeFile(CommentsPath(EditorState().CurrentMission, false), bytes))
      comments_->setPlainText(QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  }
  // Accept writes the comments file only when this flag is set, so filling the box must not count
  // as an edit.
  comments_->document()->setModified(false);
  missionName_->setText("Unnamed");
  briefing_->setPlainText("No briefing");
  coordinates_->clear();
  colours_[0] = MapValues.waterColour;
  colours_[1] = MapValues.waterColour2;
  colours_[2] = MapValues.waterColour3;
  ShowPanelColours();
  waveCount2_->setValue(std::clamp(MapValues.waterValue3, 1, 1000));
  player_->setCurrentIndex(std::clamp(int(LocalPlayerSide), 0, 8));
  fog_[std::clamp(int(MapValues.fogType), 0, 2)]->setChecked(true);
  animations_->clear();
  for (const auto& a : MapValues.animGround) animations_->addItem(QString::number(a.slot));
  // Comes after the list is refilled, because clearing it can run the row handler, which sets the
  // slot too.
  selectedSlot_ = -1;
  ShowGroundAnimation();
  waves_->setValue(MapValues.waves);
  waveCount_->setValue(std::clamp(MapValues.waterValue2, 1, 1000));
  mouseTexts_->setChecked(MapValues.mouseTexts);
  int32_t wanted = 0, percentage = 50;
  GetBirdSettings(wanted, percentage);
  birds_->setValue(wanted);
  smallBird_->setValue(percentage);
  for (int s = 1; s <= 8; ++s) {
    // A group outside 1 to 8 falls back to the side's own number: a stored 0 for side 3 shows as
    // "fog 3", and Accept then stores the 3.
    fogGroups_[s] = MapValues.fogSides[s] >= 1 && MapValues.fogSides[s] <= 8 ? MapValues.fogSides[s] : s;
    fogButtons_[s - 1]->setText(QString("fog %1").arg(fogGroups_[s]));
    // The side's colour, a bold font and the side's flag.
    const int32_t c = defsides.sides[s].color;
    sides_[s - 1]->setStyleSheet(QString("background: %1; font-weight: bold").arg(QColor(c & 255, c >> 8 & 255, c >> 16 & 255).name()));
    sides_[s - 1]->setChecked(MapOptionsSideFlags()[size_t(s)] != 0);
  }
  // A stored side of 0 gives -1, which the clamp turns into index 0, "Side 1".
  fogSide_->setCurrentIndex(std::clamp(int(MapValues.playerFogSide) - 1, 0, 7));
  QDialog::showEvent(event);
}

void TFMapOpt::Accept() {
  const std::string author = author_->currentText().toStdString();
  // All checks come before the first assignment, so a refused input leaves the session and the map
  // as they were, with the dialog still open.
  const std::string error = MapOptionsAcceptError(campaign_->currentIndex(), author, workingFiles_->isChecked(),
                                                  input_->text().toStdString(), output_->text().toStdString());
  if (!error.empty()) {
    QMessageBox box(QMessageBox::Critical, "Error", MissionText(error), QMessageBox::Ok, this);
    box.setObjectName("MapOptError");
    box.exec();
    return;
  }
  auto& s = GameSession();
  s.campaignNumber = campaign_->currentIndex();
  s.missionNumber = number_->currentIndex();
  s.author = author == "(autor)" ? std::string() : author;
  s.inputOutput = workingFiles_->isChecked();
  s.inputName = input_->text().toStdString();
  s.outputName = output_->text().toStdString();
  // An unchanged text is not written, so opening the dialog and accepting it does not create a
  // comments file.
  if (comments_->document()->isModified() && !EditorState().CurrentMission.empty()) {
    const std::string path = CommentsPath(EditorState().CurrentMission, true);
    // The cut keeps everything up to and including the last slash, so the folder is made and not a
    // folder with the file's name.
    fs::ForceDirs(path.substr(0, path.find_last_of('/') + 1));
    const std::string text = comments_->toPlainText().toStdString();
    WriteFileReplacing(path, text);
  }
  LocalPlayerSide = uint8_t(player_->currentIndex());
  MapValues.waves = waves_->value();
  MapValues.waterValue2 = waveCount_->value();
  MapValues.waterValue3 = waveCount2_->value();
  MapValues.waterColour = colours_[0];
  MapValues.waterColour2 = colours_[1];
  MapValues.waterColour3 = colours_[2];
  MapValues.mouseTexts = mouseTexts_->isChecked();
  SetBirdSettings(birds_->value(), smallBird_->value());
  // The mission's fog of war (on, off or all visible); the editor itself goes on with it off.
  MapValues.fogType = fog_[1]->isChecked() ? 1 : fog_[2]->isChecked() ? 2 : 0;
  // This is the value CreateNewMission puts into fogOff during its save. fogOff itself is not
  // touched here, so the view goes on as before.
  MissionFogChoice = FogModeOfType(MapValues.fogType);
  MapValues.playerFogSide = fogSide_->currentIndex() + 1;
  for (int side = 1; side <= 8; ++side) {
    MapValues.fogSides[side] = fogGroups_[side];
    MapOptionsSideFlags()[size_t(side)] = sides_[side - 1]->isChecked() ? 1 : 0;
  }
  // Has to follow the assignments above, since sight depends on the fog groups just stored.
  RecomputeAllSight();
  accept();
}

// ---- TFTech ------------------------------------------------------------------------------------

TFTech::TFTech(QWidget* parent) : QDialog(parent) {
  setObjectName("FTech");
  setWindowTitle("Technologies && Restrictions");
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("TabControl");
  tabs_->addTab("Technologies");
  tabs_->addTab("Restrictions");
  layout->addWidget(tabs_);
  grid_ = new QTableWidget(this);
  grid_->setObjectName("StringGrid");
  // Column 0 holds the row captions, so column c of the working copy is column c + 1 of the grid
  // here, in ShowPage and in ReadPage.
  grid_->setColumnCount(kTechColumns + 1);
  QStringList headers{""};
  headers << " Default";
  for (int s = 1; s <= 8; ++s) headers << QString(" Side %1").arg(s);
  grid_->setHorizontalHeaderLabels(headers);
  grid_->setColumnWidth(0, 155);
  grid_->verticalHeader()->hide();
  // Cells have no text editor. Their text changes through the event filter and double clicks,
  // which keeps it to what TechKeyText allows.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->installEventFilter(this);
  layout->addWidget(grid_, 1);
  auto* row = new QHBoxLayout();
  const char* const nationTexts[] = {"Americans", "Arabians", "Russians"};
  for (int n = 0; n < 3; ++n) {
    nations_[n] = new QCheckBox(nationTexts[n], this);
    nations_[n]->setObjectName(QString("CheckBox%1").arg(n + 1));
    nations_[n]->setChecked(true);
    row->addWidget(nations_[n]);
    // The clicked signal comes from the user only, so the setChecked calls in the buttons below do
    // not run this. The cells must be read first, because ShowPage replaces every row and edits
    // not yet in work_ would be lost.
    connect(nations_[n], &QCheckBox::clicked, this, [this] {
      ReadPage();
      ShowPage();
    });
  }
  crossGrade_ = new QCheckBox("Cross-grade", this);
  crossGrade_->setObjectName("CheckBox4");
  crossGrade_->setChecked(true);
  row->addWidget(crossGrade_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout();
  const char* const allNames[] = {"ButDisableAll", "ButEnableAll", "ButInventAll"};
  const char* const allTexts[] = {"Disable All", "Enable All", "Invent All"};
  for (int tag = 1; tag <= 3; ++tag) {
    auto* b = MakeNamedButton(this, allNames[tag - 1], allTexts[tag - 1]);
    if (tag == 3) inventAll_ = b;
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, tag] {
      // All nations are turned on so that the page shows every row the button changes.
      for (auto* n : nations_) n->setChecked(true);
      SetAllCells(work_, tag, TechnologiesPage());
      // No ReadPage may come between the change and this call: it would copy the old cell texts
      // back over the new values.
      ShowPage();
    });
  }
  auto* up = MakeNamedButton(this, "ButConU", "Consistent upgrade");
  auto* down = MakeNamedButton(this, "ButConD", "Consistent downgrade");
  buttons->addWidget(up);
  buttons->addWidget(down);
  auto consistent = [this](bool upgrade) {
    return [this, upgrade] {
      for (auto* n : nations_) n->setChecked(true);
      // Checking the nations has not altered the grid, so this still reads the rows as shown
      // before. The edits are then in work_ when the rules are applied to it.
      ReadPage();
      if (upgrade) ConsistentUpgrade(work_, rules_, crossGrade_->isChecked(), TechnologiesPage());
      else ConsistentDowngrade(work_, rules_, crossGrade_->isChecked(), TechnologiesPage());
      ShowPage();
    };
  };
  connect(up, &QPushButton::clicked, this, consistent(true));
  connect(down, &QPushButton::clicked, this, consistent(false));
  auto* ok = MakeNamedButton(this, "ButOK", "&OK");
  auto* cancel = MakeNamedButton(this, "ButCancel", "&Cancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // Picks up the last edits of the visible page, then stores both pages at once. Until here the
    // mission is unchanged, which is why Cancel needs no undoing.
    ReadPage();
    StoreTechWork(work_);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    // Before the first showing the rules and the working copy are not loaded, so there is nothing
    // to read or show.
    if (!isVisible()) return;
    // The tab has already changed when this signal comes, but the grid still holds the old page.
    // ReadPage goes by rowsOfTechnologies_, which ShowPage sets, and so stores the cells to the
    // right page.
    ReadPage();
    ShowPage();
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) {
    // Only the captions of the technologies page open the description; the row must also have an
    // id, as rowIds_ is what names the technology.
    if (c != 0 || !TechnologiesPage() || r < 0 || r >= int(rowIds_.size())) return;
    QMessageBox box(QMessageBox::Information, "Information", MissionText(TechnologyInfo(rules_, rowIds_[size_t(r)])),
                    QMessageBox::Ok, this);
    box.setObjectName("TechInfo");
    box.exec();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
    // A double click counts as Enter on the cell.
    if (c > 0) CellKey('\r');
  });
  KeepEnterFromButtons(*this);
  resize(900, 600);
}

bool TFTech::TechnologiesPage() const { return tabs_->currentIndex() == 0; }
bool TFTech::Checked(int n) const { return nations_[n]->isChecked(); }

void TFTech::showEvent(QShowEvent* event) {
  // The rules are loaded first because the working copy is built from them. Loading both at each
  // showing drops whatever a cancelled run had left.
  rules_ = TechRulesFromGame();
  work_ = TechWorkFromMission(rules_);
  ShowPage();
  QDialog::showEvent(event);
}

// Fills the grid from work_ for the current tab and the checked nations, and remembers in rowIds_
// and rowsOfTechnologies_ what the rows stand for. ReadPage relies on those two, so they must
// change together with the grid's content.
void TFTech::ShowPage() {
  const bool checked[3] = {Checked(0), Checked(1), Checked(2)};
  rowsOfTechnologies_ = TechnologiesPage();
  const auto rows = rowsOfTechnologies_ ? TechnologyRows(rules_, checked) : RestrictionRows(rules_, checked);
  grid_->setRowCount(int(rows.size()));
  rowIds_.clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    rowIds_.push_back(rows[r].id);
    // The grid owns its items and deletes the one it held in this cell before.
    grid_->setItem(int(r), 0, new QTableWidgetItem(MissionText(rows[r].caption)));
    for (int c = 0; c < kTechColumns; ++c) {
      // Technology ids count from 1 and the table from 0, so id 5 is read at index 4. Restrictions
      // are looked up by the id as it is.
      const std::string text = rowsOfTechnologies_ ? TechCellText(work_.tech[size_t(rows[r].id - 1)][size_t(c)])
                                                   : RestrictCellText(work_, rows[r].id, c);
      grid_->setItem(int(r), c + 1, new QTableWidgetItem(MissionText(text)));
    }
  }
  inventAll_->setEnabled(TechnologiesPage());
}

void TFTech::ReadPage() {
  // Rows are matched to what they stand for, not to their captions.
  for (int r = 0; r < grid_->rowCount() && r < int(rowIds_.size()); ++r)
    for (int c = 0; c < kTechColumns; ++c) {
      // A missing item reads as empty text. Rows hidden by the nation boxes are not in the grid at
      // all, so their values in work_ stay as they are.
      const QTableWidgetItem* item = grid_->item(r, c + 1);
      const std::string text = item ? item->text().toStdString() : std::string();
      if (rowsOfTechnologies_) ReadTechCell(work_, rowIds_[size_t(r)], c, text);
      else ReadRestrictCell(work_, rowIds_[size_t(r)], c, text);
    }
}

// Applies a key to the current cell, used for double clicks. An empty answer from TechKeyText
// means that the key does nothing there, and the text is kept.
void TFTech::CellKey(int key) {
  const int r = grid_->currentRow(), c = grid_->currentColumn();
  if (r < 0 || c < 1) return;
  QTableWidgetItem* item = grid_->item(r, c);
  if (!item) return;
  const std::string text = TechKeyText(item->text().toStdString(), key, TechnologiesPage(), c);
  if (!text.empty()) item->setText(MissionText(text));
}

bool TFTech::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = CellKeyOf(static_cast<QKeyEvent*>(event));
    // Keys without a meaning, Page Up and keys on the caption column go on to the grid, which uses
    // them for moving about.
    if (key == 0 || key == kKeyPageUp || grid_->currentColumn() < 1) return false;
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    QTableWidgetItem* item = r >= 0 ? grid_->item(r, c) : nullptr;
    if (!item) return false;
    const std::string text = TechKeyText(item->text().toStdString(), key, TechnologiesPage(), c);
    if (text.empty()) return false;
    item->setText(MissionText(text));
    // A key that changed the cell stops here, so the grid does not also treat a letter as a
    // search.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- TFAttitudes -------------------------------------------------------------------------------

namespace {

// The attitude grid's cells: drawn as usual, then framed 2 pixels wide, 1 pixel inside the cell,
// red for enemy, lime for friend and yellow for neutral.
class TAttitudeCellFrames : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The usual drawing comes first, as it would otherwise cover the frame.
    QStyledItemDelegate::paint(painter, option, index);
    const QString t = index.data().toString();
    // The second character decides, so the word must follow one leading character: " neutral"
    // gives 'n', while a bare "neutral" would give 'e' and pass for enemy. The dialog's Paint and
    // OK handler read the text in the same way.
    const QChar second = t.size() > 1 ? t[1] : QChar();
    if (second != 'e' && second != 'f' && second != 'n') return;
    const QColor colour = second == 'e' ? QColor(255, 0, 0) : second == 'f' ? QColor(0, 255, 0) : QColor(255, 255, 0);
    // QRect's bottom() and right() name the last pixel inside. In a cell 20 pixels high starting
    // at 0 the inset rectangle spans 1 to 18, and the lower bar covers 17 and 18.
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), colour);
    painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colour);
    painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), colour);
    painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), colour);
  }
};

}  // namespace

TFAttitudes::TFAttitudes(QWidget* parent) : QDialog(parent) {
  setObjectName("FAttitudes");
  setWindowTitle("Attitudes");
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(9, 9, this);
  grid_->setObjectName("StringGrid");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A view does not own its delegate, so the grid is given as the parent to have it deleted.
  grid_->setItemDelegate(new TAttitudeCellFrames(grid_));
  // Every cell exists from the start (showing fills them), so that no button meets a missing one.
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) grid_->setItem(r, c, new QTableWidgetItem());
  grid_->installEventFilter(this);
  // The whole table fits the dialog: nine columns wide enough for "neutral" and the side names.
  grid_->horizontalHeader()->setDefaultSectionSize(QFontMetrics(grid_->font()).horizontalAdvance("neutral") + 24);
  grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid_->font()).height() + 8);
  // No scroll bars are needed, because showEvent makes the grid at least as large as the whole
  // table.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(grid_, 1);
  auto* row = new QHBoxLayout();
  auto* reset = MakeNamedButton(this, "ButReset", "&Reset");
  symmetrical_ = new QCheckBox("Symmetrical attitudes", this);
  symmetrical_->setObjectName("CheckBox1");
  symmetrical_->setChecked(true);
  auto* ok = MakeNamedButton(this, "ButOK", "&OK");
  auto* cancel = MakeNamedButton(this, "ButCancel", "&Cancel");
  row->addWidget(reset);
  row->addWidget(symmetrical_);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(reset, &QPushButton::clicked, this, [this] {
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) {
        // Reset changes the cells alone; the attitudes themselves change with OK, so a reset can
        // still be cancelled.
        grid_->item(r, c)->setText(MissionText(AttitudeCellText(ResetAttitude(r, c))));
        Paint(r, c);
      }
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) {
        const QString t = grid_->item(r, c)->text();
        const QChar second = t.size() > 1 ? t[1] : QChar();
        // The stored codes are 2 for enemy, 1 for friend and 0 for neutral. A cell with any other
        // second character leaves its attitude unchanged.
        if (second == 'e') SideAttitudes[r][c] = 2;
        else if (second == 'f') SideAttitudes[r][c] = 1;
        else if (second == 'n') SideAttitudes[r][c] = 0;
      }
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
    QTableWidgetItem* item = grid_->item(r, c);
    item->setText(MissionText(AttitudeKeyText(item->text().toStdString(), '\r', r, c)));
    // The mirrored cell takes the finished text instead of having the key applied to it, so both
    // end up equal even if they differed before.
    if (symmetrical_->isChecked()) grid_->item(c, r)->setText(item->text());
    Paint(r, c);
    Paint(c, r);
  });
  KeepEnterFromButtons(*this);
  resize(820, 360);
}

// Sets the text colour to match the word; the frame is drawn by the delegate. It must follow each
// change of a cell's text, as nothing else updates the colour. The item has to exist, which the
// constructor sees to.
void TFAttitudes::Paint(int row, int column) {
  QTableWidgetItem* item = grid_->item(row, column);
  const QString t = item->text();
  const QChar second = t.size() > 1 ? t[1] : QChar();
  item->setForeground(second == 'e' ? Qt::red : second == 'f' ? Qt::darkGreen : Qt::darkYellow);
}

void TFAttitudes::showEvent(QShowEvent* event) {
  QStringList rows, columns;
  for (int s = 0; s <= 8; ++s) {
    rows << QString("Side %1 (%2)").arg(s).arg(SideName(s));
    columns << QString("Side %1").arg(s);
  }
  // The labels are set before the sizes are measured below, since the side names decide how wide
  // the row header is.
  grid_->setVerticalHeaderLabels(rows);
  grid_->setHorizontalHeaderLabels(columns);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      // New items replace those of the constructor or the last showing, so cancelled edits do not
      // come back.
      grid_->setItem(r, c, new QTableWidgetItem(MissionText(AttitudeCellText(SideAttitudes[r][c]))));
      Paint(r, c);
    }
  // The grid as large as its nine rows and columns with the side names beside them.
  const int w = grid_->verticalHeader()->sizeHint().width() + grid_->horizontalHeader()->length() + 2 * grid_->frameWidth();
  const int h = grid_->horizontalHeader()->sizeHint().height() + grid_->verticalHeader()->length() + 2 * grid_->frameWidth();
  grid_->setMinimumSize(w, h);
  QDialog::showEvent(event);
}

bool TFAttitudes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    // The filter runs before the grid sees the key, so the cell changed is the one that was
    // current before an arrow key moves on.
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    QTableWidgetItem* item = r >= 0 && c >= 0 ? grid_->item(r, c) : nullptr;
    if (item) {
      // Every key is passed on, also those for which CellKeyOf gives 0, and the answer is stored
      // as it comes. AttitudeKeyText must therefore return the full text for the cell each time.
      item->setText(MissionText(AttitudeKeyText(item->text().toStdString(), CellKeyOf(static_cast<QKeyEvent*>(event)), r, c)));
      if (symmetrical_->isChecked()) grid_->item(c, r)->setText(item->text());
      Paint(r, c);
      Paint(c, r);
    }
    // The grid's own handling of the key follows.
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zk::ed
