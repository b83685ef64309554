/*
 * Gives the main window's handlers for undo, selection, terraforming, resizing, unit removal and
 * the selection panel their work, and shows the dialogs some of them need. InstallMapEditCommands
 * registers each handler by name with the window, which runs it later when its item or button is
 * chosen. The handlers work on the global CurrentMap and the editor's global selection, so most of
 * them test for an open map at the moment they run. The map changes themselves are made by
 * functions of zk::editor; the code here gathers their arguments, and after a change asks the
 * window to refresh its edit commands. The same install step sets global hooks through which the
 * map code can open message boxes and the hex window.
 */
#include "editor/ui/EdMapEditCommands.h"

#include <QCheckBox>
#include <chrono>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdPanelCommands.h"
#include "editor/map/EdResize.h"
#include "editor/map/EdSelection.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "editor/ui/EdMain.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/U_Map.h"

namespace zk::ed {
namespace {

namespace ze = zk::editor;

// A selection command: its undo entry, the operation, the refresh.
void SelectionCommand(TFEdMain& main, const char* handler, const char* description, void (*op)()) {
  // The undo entry has to be pushed before op runs, since it must hold the selection as it was.
  // The description is captured as a bare pointer, so callers must pass text that outlives the
  // handler, such as a string literal.
  main.SetHandler(handler, [&main, description, op] {
    if (!CurrentMap) return;
    ze::PushSelectionUndo(description);
    op();
    main.UpdateEditCommands();
  });
}

// The map's selected-hexes command: nothing without a map; the refresh after it.
void MapCommand(TFEdMain& main, const char* handler, std::function<void()> op) {
  // Unlike SelectionCommand this pushes no undo entry itself, so an operation that needs one
  // pushes it inside op. It takes a std::function so that op may carry captures, and the refresh
  // also follows when op returns early.
  main.SetHandler(handler, [&main, op = std::move(op)] {
    if (!CurrentMap) return;
    op();
    main.UpdateEditCommands();
  });
}

// The resize dialog "TFResize": four margins (step 2) with the rules of TResizeMargins, the
// terraforming's step limit, the old and new size and a preview of both rectangles.
void ShowResizeDialog(TFEdMain& main) {
  if (!CurrentMap) return;
  ze::TResizeMargins m;
  // The width is taken from the first row's column range, both ends included: columns 10 to 59
  // give 50.
  m.width = CurrentMap->lastCol[CurrentMap->firstRow] - CurrentMap->firstCol[CurrentMap->firstRow] + 1;
  m.height = CurrentMap->lastRow - CurrentMap->firstRow + 1;
  QDialog dialog(&main);
  dialog.setObjectName("FResize");
  dialog.setWindowTitle("Resize map");
  auto* grid = new QGridLayout(&dialog);
  grid->addWidget(new QLabel("Enter the new maps dimentions", &dialog), 0, 0, 1, 4);
  auto* oldSize = new QLabel(QString::fromStdString(ze::OldSizeText(m.width, m.height)), &dialog);
  oldSize->setObjectName("LOldSize");
  auto* newSize = new QLabel(&dialog);
  newSize->setObjectName("LNewSize");
  grid->addWidget(new QLabel("Old map size:", &dialog), 1, 0);
  grid->addWidget(oldSize, 1, 1);
  grid->addWidget(new QLabel("New map size:", &dialog), 2, 0);
  grid->addWidget(newSize, 2, 1);
  QSpinBox* spins[4];
  // The order left, right, top, bottom is shared with the array in update and with the index given
  // to m.Change, so all of them must be changed together.
  const char* names[4] = {"SELeft", "SERight", "SETop", "SEBottom"};
  const char* captions[4] = {"Left:", "Right:", "Top:", "Bottom:"};
  for (int i = 0; i < 4; ++i) {
    spins[i] = new QSpinBox(&dialog);
    spins[i]->setObjectName(names[i]);
    spins[i]->setRange(-400, 400);
    // The step governs only the arrows and keys; a typed odd number still reaches m.Change.
    spins[i]->setSingleStep(2);
    grid->addWidget(new QLabel(captions[i], &dialog), 3 + i, 0);
    grid->addWidget(spins[i], 3 + i, 1);
  }
  auto* slope = new QSpinBox(&dialog);
  slope->setObjectName("SETFSlope");
  slope->setRange(0, 6);
  // Starts from the terraforming setting; the value chosen here goes to ResizeMap and is not
  // written back to the setting by this dialog.
  slope->setValue(ze::Terraforming().maxSlopeUnselected);
  grid->addWidget(new QLabel("Maximal TF slope:", &dialog), 7, 0);
  grid->addWidget(slope, 7, 1);
  auto* preview = new QLabel(&dialog);
  preview->setObjectName("ImSize");
  preview->setFixedSize(160, 160);
  grid->addWidget(preview, 1, 2, 7, 2);
  // Writes all four margins back from m, so the boxes show what m.Change made of the input and not
  // merely what was typed.
  auto update = [&] {
    for (int i = 0; i < 4; ++i) {
      const int v[4] = {m.left, m.right, m.top, m.bottom};
      // Without the blocker, setValue would emit valueChanged and call m.Change and update again
      // from inside update.
      const QSignalBlocker block(spins[i]);
      spins[i]->setValue(v[i]);
    }
    newSize->setText(QString::fromStdString(ze::NewSizeText(m)));
    QPixmap picture(160, 160);
    picture.fill(Qt::black);
    QPainter p(&picture);
    // One pixel stands for a column and three quarters of a pixel for a row, so a new size of 100
    // by 120 is drawn as 100 by 90.
    p.fillRect(QRect(0, 0, m.NewWidth(), m.NewHeight() * 3 / 4), Qt::red);
    // This mode inverts the source and XORs it with what is there. Green therefore shows as blue
    // over the red new map and as magenta over black, which marks the parts of the old map that
    // would be cut off.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // The height is the difference of two scaled edges, so that rounding keeps the bottom edge in
    // place: top 2 and height 50 give edges 1 and 39, thus 38, where scaling the height alone
    // would give 37.
    p.fillRect(QRect(m.left, m.top * 3 / 4, m.width, (m.top + m.height) * 3 / 4 - m.top * 3 / 4), Qt::green);
    p.end();
    preview->setPixmap(picture);
  };
  // The index is captured by value because the loop variable is gone when the signal arrives; the
  // other locals can be captured by reference since the dialog runs and ends within this function.
  for (int i = 0; i < 4; ++i)
    QObject::connect(spins[i], &QSpinBox::valueChanged, &dialog, [&, i](int value) {
      m.Change(i, value);
      update();
    });
  update();
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* resize = buttons->addButton("Resize", QDialogButtonBox::AcceptRole);
  resize->setObjectName("BtnResize");
  resize->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  grid->addWidget(buttons, 8, 0, 1, 4);
  // Until here only m has changed, so cancelling leaves the map as it was.
  if (dialog.exec() != QDialog::Accepted) return;
  if (ze::ResizeMap(m.left, m.right, m.top, m.bottom, slope->value())) {
    // The map's pixel rectangle depends on its size, so the scroll bars must follow a successful
    // resize.
    main.SyncScrollBars();
    main.UpdateEditCommands();
  }
}

}  // namespace

void ShowHexInfoWindow(TFEdMain& main, int c, int r) {
  const auto rows = ze::HexInfoRows(c, r);
  if (rows.empty()) return;
  // The two-column grid window at the hex's place in the view.
  QDialog dialog(&main);
  dialog.setObjectName("FSGrid");
  dialog.setWindowTitle("Hex info");
  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QTableWidget(14, 2, &dialog);
  grid->setObjectName("SG");
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setColumnWidth(0, 60);
  grid->setColumnWidth(1, 180);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A new table's cells have no item and item() returns null for them, so each cell gets one
  // before the texts are set. The same holds beyond the table: HexInfoRows must not give more than
  // 14 rows.
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < 2; ++j) grid->setItem(i, j, new QTableWidgetItem());
  // Rows 0 to 2 for the hex, 3 and 4 for its unit and the unit's task.
  for (size_t i = 0; i < rows.size(); ++i) {
    grid->item(int(i), 0)->setText(QString::fromStdString(rows[i].first));
    grid->item(int(i), 1)->setText(QString::fromStdString(rows[i].second));
  }
  layout->addWidget(grid);
  // Wide enough for both columns, but only half the rows high: with a row height of 30 this gives
  // 14 * 30 / 2 + 40 = 250, and the rest is reached by scrolling.
  dialog.resize(60 + 180 + 24, 14 * grid->verticalHeader()->defaultSectionSize() / 2 + 40);
  int sx = 0, sy = 0;
  HexToScreen(c, r, sx, sy);
  // HexToScreen gives a position in the whole map's pixels, and subtracting ViewOrigin makes it
  // relative to the panel: 500,300 with an origin of 400,250 becomes 100,50. A dialog is a
  // top-level window, so move needs this in global coordinates.
  if (QWidget* panel = main.ScreenPanel()) dialog.move(panel->mapToGlobal(QPoint(sx - ViewOrigin.x, sy - ViewOrigin.y)));
  main.ShowModal(dialog);
}

// Neither remove button closes the dialog, so several removals with different filters can be made
// in a row until it is cancelled or closed.
void ShowRemoveUnitsDialog(TFEdMain& main) {
  QDialog dialog(&main);
  dialog.setObjectName("FRemoveUnits");
  dialog.setWindowTitle("Remove units");
  auto* grid = new QGridLayout(&dialog);
  // Entries 0 to 3 become the filter's nations by index, 4 is oil and 5 siberite; the order must
  // match the reading of the checks below.
  const char* names[6] = {"CBApe", "CBAmerican", "CBArabian", "CBRussian", "CBOil", "CBSiberit"};
  const char* captions[6] = {"A&pes", "&American", "Ara&bian", "&Russian", "&Oil sources", "&Siberit sources"};
  QCheckBox* checks[6];
  for (int i = 0; i < 6; ++i) {
    checks[i] = new QCheckBox(captions[i], &dialog);
    checks[i]->setObjectName(names[i]);
    // The first four boxes fill column 0 from top to bottom, and the last two start column 1.
    grid->addWidget(checks[i], i % 4, i / 4);
  }
  // Item 0 all sides, item k side k - 1 (sides 0 to 8); item 0 all types, item k the unit kind k.
  auto* side = new QComboBox(&dialog);
  side->setObjectName("CBSide");
  side->addItem("all sides");
  // The sides by their colours (the side table's own), a block over the item's width; side 0 also
  // by its name.
  side->setIconSize(QSize(64, 12));
  for (int k = 0; k <= 8; ++k) {
    const int32_t c = defsides.sides[k].color;
    // The colour keeps red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
    // 128, blue 255.
    const QColor colour(c & 255, c >> 8 & 255, c >> 16 & 255);
    QPixmap swatch(64, 12);
    swatch.fill(colour);
    side->addItem(QIcon(swatch), k == 0 ? "neutral" : "");
    // Shifted by one because item 0 is "all sides".
    side->setItemData(k + 1, colour, Qt::BackgroundRole);
  }
  auto* type = new QComboBox(&dialog);
  type->setObjectName("CBTyp");
  for (const char* t : {"all types", "Human", "Vehicle", "Building", "Crates"}) type->addItem(t);
  grid->addWidget(new QLabel("Side:", &dialog), 4, 0);
  grid->addWidget(side, 4, 1);
  grid->addWidget(new QLabel("Type:", &dialog), 5, 0);
  grid->addWidget(type, 5, 1);
  auto* all = new QPushButton("Remove ALL", &dialog);
  all->setObjectName("BtnRemoveAll");
  auto* selected = new QPushButton("Remove selected", &dialog);
  selected->setObjectName("BtnRemoveSel");
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("BtnCancel");
  grid->addWidget(all, 6, 0);
  grid->addWidget(selected, 6, 1);
  grid->addWidget(cancel, 6, 2);
  auto ask = [&dialog](const char* question) {
    // No is the default button, so pressing Enter by reflex removes nothing.
    return QMessageBox::question(&dialog, "Question", question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  };
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // Ignores the side, type and check boxes altogether.
  QObject::connect(all, &QPushButton::clicked, &dialog, [&] {
    if (!ask("Really remove ALL units?")) return;
    ze::RemoveAllUnits();
    main.UpdateEditCommands();
  });
  QObject::connect(selected, &QPushButton::clicked, &dialog, [&] {
    if (!ask("Really remove selected units and sources?")) return;
    ze::TRemoveUnitsFilter f;
    // The raw item numbers are passed on, with 0 for no restriction: side 2 and "Building" give
    // sideItem 3 and typeItem 3.
    f.sideItem = side->currentIndex();
    f.typeItem = type->currentIndex();
    for (int i = 0; i < 4; ++i) f.nations[i] = checks[i]->isChecked();
    f.oil = checks[4]->isChecked();
    f.siberite = checks[5]->isChecked();
    ze::RemoveUnitsMatching(f);
    main.UpdateEditCommands();
  });
  dialog.exec();
}

void InstallMapEditCommands(TFEdMain& main) {
  // The hooks are global and hold the window by reference, so the window must outlive every call
  // made through them.
  ze::ShowErrorMessageHook = [&main](const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString(text), QMessageBox::Ok, &main);
    box.exec();
  };
  ze::EditCommandsChangedHook = [&main] { main.UpdateEditCommands(); };
  ze::ShowHexInfoHook = [&main](int c, int r) { ShowHexInfoWindow(main, c, r); };
  // Undo and redo do not go through SelectionCommand, which would push a new entry before each of
  // them.
  main.SetHandler("IUndoClick", [&main] {
    ze::UndoLast();
    main.UpdateEditCommands();
  });
  main.SetHandler("IRedoClick", [&main] {
    ze::RedoLast();
    main.UpdateEditCommands();
  });
  SelectionCommand(main, "ISelectAllClick", "Select All", [] { ze::SetSelectionForAllHexes(ze::kSelectAdd); });
  SelectionCommand(main, "ISelectNoneClick", "Select None", [] { ze::SetSelectionForAllHexes(ze::kSelectRemove); });
  SelectionCommand(main, "IInvertSelectionClick", "Invert Selection", [] { ze::SetSelectionForAllHexes(ze::kSelectToggle); });
  SelectionCommand(main, "IExpandSelectionClick", "Expand Selection", ze::ExpandSelection);
  SelectionCommand(main, "IContractSelectionClick", "Contract Selection", ze::ContractSelection);
  MapCommand(main, "IApplyTerraformingClick", [] {
    // Pushed before the heights change, so that the entry holds the old ones.
    ze::PushHeightsUndo("Apply Terraforming");
    ze::ApplyTerraforming();
  });
  main.SetHandler("IWinResizeClick", [&main] { ShowResizeDialog(main); });
  main.SetHandler("IRemoveUnitsClick", [&main] { ShowRemoveUnitsDialog(main); });
  MapCommand(main, "IWinCorrWaterClick", ze::CorrectWaterAndTerrain);
  // New faces differ from run to run: their generator is seeded from the clock.
  MapCommand(main, "IWinRandomFacesClick",
             [] { ze::GiveRandomFaces(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())); });
  MapCommand(main, "IWinBorderGrassClick", ze::RemoveBorderGrass);
  MapCommand(main, "ISetUnreachableClick", [] { ze::SetSelectionUnreachable(true); });
  MapCommand(main, "IUnsetUnreachableClick", [] { ze::SetSelectionUnreachable(false); });
  // The selection panel: the chosen ground for the selected hexes, then the deletes.
  MapCommand(main, "SpeedButton1Click", [&main] {
    // The list is looked up by object name at each click; if it is absent or has nothing chosen
    // (index -1), the ground stays unchanged.
    auto* terrain = main.findChild<QComboBox*>("CBInfoTerrain");
    if (!terrain || terrain->currentIndex() < 0) return;
    // Ground types count from 1 and list rows from 0, so row 4 is ground 5, the one tested below.
    const int ground = terrain->currentIndex() + 1;
    ze::SetSelectionTerrain(ground);
    // Shallow water raises the water level of the hexes, which no file of the mission keeps: the
    // designer learns it now, not after the next save.
    bool selected = false;
    // Looks for at least one selected hex, so that the message is not shown when there was nothing
    // to change.
    ForEachMapHex([&selected](int c, int r) { selected = selected || ze::IsHexSelected(c, r); });
    if (ground == 5 && selected)
      main.ShowLastError("The water level of the selected hexes was raised by 1; no file of the mission keeps water "
                         "levels, so a save does not keep it");
  });
  MapCommand(main, "SpeedButton2Click", ze::DeleteUnitsOfSelection);
  MapCommand(main, "SpeedButton3Click", ze::DeleteEnvironmentOfSelection);
  MapCommand(main, "SpeedButton4Click", ze::RemoveGrassOfSelection);
  MapCommand(main, "SpeedButton5Click", ze::DeleteWaterOfSelection);
}

}  // namespace zk::ed
