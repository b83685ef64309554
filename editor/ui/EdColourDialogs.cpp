/*
 * Edits colour profiles, as rules in TFConfigsInt and as plain text in TFConfigs. TFConfigsInt
 * works on working_, a copy of MissionColourProfile: its buttons change the blocks, with
 * TFEdConfCond and TFEdConfAct editing one rule at a time, and then call Changed, which refills
 * the lists and, during a preview, publishes a fresh copy. SaveAndUse writes the rules to
 * colors.txt and puts them in use. TFConfigs shows a folder's colors.txt in a memo and steps
 * through its stored versions with a slider. Both bring new colours to the map through
 * ReapplyColourProfiles.
 */
#include "editor/ui/EdColourDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPointer>
#include <QTextCursor>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/scripting/EdColourRules.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdMissionCommands.h"
#include "engine/render/UColors.h"
#include "engine/render/UWorldFrame.h"
#include "engine/render/UnitPalettes.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {
namespace {

QString ColourText(const std::string& text) { return QString::fromStdString(text); }

// Ok is the default button, so Enter accepts. The buttons only end the dialog; the Edit methods
// copy the fields back after exec has returned Accepted.
void AddOkCancelRow(QDialog& dialog, QVBoxLayout* layout) {
  auto* row = new QHBoxLayout();
  auto* ok = MakeNamedButton(&dialog, "BtnOk", "Ok");
  ok->setDefault(true);
  auto* cancel = MakeNamedButton(&dialog, "BtnCancel", "Cancel");
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

// The bytes are passed on without any conversion of line ends or encoding. `found` separates a
// failed read from an empty file, which the returned text alone could not do.
std::string ReadFileText(const std::string& path, bool& found) {
  std::vector<uint8_t> bytes;
  found = fs::ReadWholeFile(path, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The search starts at w itself and climbs the parents; null when no main window is among them.
TFEdMain* MainOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* m = qobject_cast<TFEdMain*>(p)) return m;
  return nullptr;
}

template <typename Form>
Form* SharedForm(QWidget* owner, const char* className) {
  if (TFEdMain* main = MainOf(owner))
    if (auto* f = qobject_cast<Form*>(main->Form(className))) return f;
  // One fallback form per Form type, kept between calls. The first owner is its Qt parent and
  // deletes it; QPointer then turns null, and the next call builds a new form instead of using a
  // dead one.
  static QPointer<Form> own;
  if (!own) own = new Form(owner);
  return own;
}

// Cells only display a rule, so typing into them is switched off; changes go through the condition
// and action dialogs. The table takes ownership of the item in setItem.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(ColourText(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

// Callers run this after replacing MissionColourProfile or reloading the profiles. Unit and ground
// palettes are made first and the world view is invalidated last, so that the redraw finds the new
// palettes.
void ReapplyColourProfiles() {
  PrepareAllUnitPalettes();
  RegisterGroundPalettes();
  InvalidateWorldView();
}

// ---- TFEdConfCond ------------------------------------------------------------------------------

TFEdConfCond::TFEdConfCond(QWidget* parent) : QDialog(parent) {
  setObjectName("FEdConfCond");
  setWindowTitle("Condition");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  not_ = new QCheckBox("not", this);
  not_->setObjectName("ChBNot");
  cond_ = new QComboBox(this);
  cond_->setObjectName("CBCond");
  // The order of the items carries meaning: Edit stores the index plus kCondType as the rule's
  // code. The categories below work the same way, their index plus 1 being n1.
  for (const char* c : kConditionItems) cond_->addItem(c);
  row->addWidget(not_);
  row->addWidget(cond_);
  layout->addLayout(row);
  category_ = new QComboBox(this);
  category_->setObjectName("CBValue");
  for (const char* c : kCategoryItems) category_->addItem(c);
  number_ = new QSpinBox(this);
  number_->setObjectName("SEValue");
  number_->setRange(-1000000, 1000000);
  text_ = new QLineEdit(this);
  text_->setObjectName("EdValue");
  layout->addWidget(category_);
  layout->addWidget(number_);
  layout->addWidget(text_);
  layout->addWidget(new QLabel("Possible palette idents:", this));
  idents_ = new QListWidget(this);
  idents_->setObjectName("LBPalIdents");
  idents_->setSortingEnabled(true);
  layout->addWidget(idents_);
  AddOkCancelRow(*this, layout);
  connect(cond_, &QComboBox::currentIndexChanged, this, [this] { FollowChoice(); });
  connect(idents_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { text_->setText(item->text()); });
}

// Shows the one field that fits the chosen condition: the category list for index 0, the number
// for 1 and 2, the text from 3 on. The ident list stays visible but reacts only with the text, as
// a click on it fills that field.
void TFEdConfCond::FollowChoice() {
  const int i = cond_->currentIndex();
  category_->setVisible(i == 0);
  number_->setVisible(i == 1 || i == 2);
  text_->setVisible(i >= 3);
  idents_->setEnabled(i >= 3);
}

// Loads the rule into the fields, runs the dialog and writes back only after Ok; on false, c is
// unchanged. The form is shared between calls, so each field is set anew, also those the present
// code does not use.
bool TFEdConfCond::Edit(tcolorcom& c) {
  idents_->clear();
  QStringList labels;
  for (const auto& r : ProfilePaletteList)
    if (r->label.find("Grass") == std::string::npos && !labels.contains(ColourText(r->label))) labels << ColourText(r->label);
  idents_->addItems(labels);
  not_->setChecked(c.notFlag);
  // A code outside the conditions falls back to the first item. The category is checked in the
  // same way: n1 = 3 selects index 2, while 0 or 9 selects index 0.
  cond_->setCurrentIndex(c.code >= kCondType && c.code <= kCondIdent ? c.code - kCondType : 0);
  category_->setCurrentIndex(c.code == kCondType && c.n1 >= 1 && c.n1 <= 8 ? c.n1 - 1 : 0);
  number_->setValue(c.code == kCondSubtype || c.code == kCondIndex ? c.n1 : 0);
  text_->setText(ColourText(c.text));
  // Called directly because currentIndexChanged is not sent when the index equals the one left by
  // the previous use of the form.
  FollowChoice();
  if (exec() != QDialog::Accepted) return false;
  const int i = cond_->currentIndex();
  c.code = uint8_t(i + kCondType);
  c.notFlag = not_->isChecked();
  // The value that does not belong to the chosen kind is reset, so a rule changed from a number to
  // a text keeps no old n1, and the other way round no old text.
  c.n1 = i == 0 ? category_->currentIndex() + 1 : i <= 2 ? number_->value() : 0;
  c.text = i >= 3 ? text_->text().toStdString() : std::string();
  return true;
}

// ---- TFEdConfAct -------------------------------------------------------------------------------

TFEdConfAct::TFEdConfAct(QWidget* parent) : QDialog(parent) {
  setObjectName("FEdConfAct");
  setWindowTitle("Action");
  auto* layout = new QVBoxLayout(this);
  command_ = new QComboBox(this);
  command_->setObjectName("CBComm");
  for (const char* a : kActionItems) command_->addItem(a);
  layout->addWidget(command_);
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout();
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
    bars_[i] = new QScrollBar(Qt::Horizontal, this);
    bars_[i]->setObjectName(QString("TBValue%1").arg(i + 1));
    values_[i] = new QSpinBox(this);
    values_[i]->setObjectName(QString("SEValue%1").arg(i + 1));
    row->addWidget(labels_[i]);
    row->addWidget(bars_[i], 1);
    row->addWidget(values_[i]);
    layout->addLayout(row);
    // Bar and spin box drive each other. The loop ends by itself, since Qt sends valueChanged only
    // when the value really differs.
    connect(bars_[i], &QScrollBar::valueChanged, values_[i], &QSpinBox::setValue);
    connect(values_[i], &QSpinBox::valueChanged, bars_[i], &QScrollBar::setValue);
  }
  auto* colourRow = new QHBoxLayout();
  auto* colourLabel = new QLabel("Color:", this);
  colourLabel->setObjectName("LabColor");
  colour_ = MakeNamedButton(this, "PanCol", "000000");
  colourRow->addWidget(colourLabel);
  colourRow->addWidget(colour_);
  layout->addLayout(colourRow);
  auto* defaults = MakeNamedButton(this, "BtnDef1", "Default");
  layout->addWidget(defaults);
  AddOkCancelRow(*this, layout);
  connect(command_, &QComboBox::currentIndexChanged, this, [this] { FollowChoice(!editing_); });
  connect(defaults, &QPushButton::clicked, this, [this] { FollowChoice(true); });
  connect(colour_, &QPushButton::clicked, this, [this] {
    // colourValue_ holds red in the lowest byte, then green, then blue. 0xFF8000 therefore reads
    // as red 0x00, green 0x80 and blue 0xFF, the reverse of the usual RRGGBB reading.
    const QColor start(colourValue_ & 0xFF, (colourValue_ >> 8) & 0xFF, (colourValue_ >> 16) & 0xFF);
    QColorDialog dialog(start, this);
    dialog.setObjectName("CDPan");
    if (dialog.exec() != QDialog::Accepted) return;
    const QColor c = dialog.selectedColor();
    colourValue_ = c.red() | (c.green() << 8) | (c.blue() << 16);
    ShowColour();
  });
  // The colour can also be typed as BBGGRR on the panel's own line.
  auto* hex = new QLineEdit(this);
  hex->setObjectName("EdColorHex");
  hex->setPlaceholderText("BBGGRR");
  colourRow->addWidget(hex);
  connect(hex, &QLineEdit::textEdited, this, [this](const QString& t) {
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    // Text that is empty, not hexadecimal or above FFFFFF is ignored and the last valid colour
    // stays, so half-typed input does no harm.
    if (ok && v <= 0xFFFFFF) {
      colourValue_ = int32_t(v);
      ShowColour();
    }
  });
}

void TFEdConfAct::ShowColour() {
  const QString text = ColourText(ColorToHex6(colourValue_));
  const QColor c(colourValue_ & 0xFF, (colourValue_ >> 8) & 0xFF, (colourValue_ >> 16) & 0xFF);
  // The text takes the inverse of the background: on 000000 it is white, on FFFFFF black.
  const QColor inverted(255 - c.red(), 255 - c.green(), 255 - c.blue());
  colour_->setText(text);
  colour_->setStyleSheet(QString("background-color: %1; color: %2").arg(c.name(), inverted.name()));
}

// Lays out the rows, labels and ranges of the current command. With `defaults` the command's
// default numbers are put in as well; without it the numbers stay as far as the new range admits
// them.
void TFEdConfAct::FollowChoice(bool defaults) {
  const TActionRows r = ActionRowsOf(command_->currentIndex());
  for (int i = 0; i < 3; ++i) {
    const bool shown = i < r.rows;
    labels_[i]->setVisible(shown);
    bars_[i]->setVisible(shown);
    values_[i]->setVisible(shown);
    labels_[i]->setText(r.labels[i]);
    // Ranges come before values, because setValue clamps to the range in force at that moment.
    values_[i]->setRange(r.minimum, r.maximum);
    bars_[i]->setRange(r.minimum, r.maximum);
    if (defaults) values_[i]->setValue(r.defaults[i]);
  }
  colour_->setVisible(r.colour);
  // The label and the hexadecimal field are no members and are found by object name, so these
  // strings must match those set in the constructor.
  if (QWidget* l = findChild<QWidget*>("LabColor")) l->setVisible(r.colour);
  if (QWidget* h = findChild<QWidget*>("EdColorHex")) h->setVisible(r.colour);
}

bool TFEdConfAct::Edit(tcolorcom& a) {
  // A code from kActRgb to kActContr is an existing action whose numbers are to be shown; anything
  // else, such as a rule not yet given an action, starts at the first command with its defaults.
  editing_ = a.code >= kActRgb && a.code <= kActContr;
  const QSignalBlocker block(command_);
  command_->setCurrentIndex(editing_ ? a.code - kActRgb : 0);
  FollowChoice(!editing_);
  if (editing_) {
    // The spin boxes clamp to the range FollowChoice has just set, so a stored number beyond it
    // appears, and is saved by Ok, as the nearest bound.
    values_[0]->setValue(a.n1);
    values_[1]->setValue(a.code == kActRgb ? a.n2 : 100);
    values_[2]->setValue(a.code == kActRgb ? a.n3 : 100);
    colourValue_ = a.code == kActAdd ? a.n2 : 0;
  } else {
    colourValue_ = 0;
  }
  ShowColour();
  const bool accepted = exec() == QDialog::Accepted;
  editing_ = false;
  if (!accepted) return false;
  const int i = command_->currentIndex();
  a.code = uint8_t(i + kActRgb);
  a.n1 = values_[0]->value();
  // Index 0 uses all three numbers. Index 4 keeps its colour in n2, the field from which the
  // colour of kActAdd is read above. For the others n2 and n3 become 0, so nothing is left from an
  // earlier kind.
  a.n2 = i == 0 ? values_[1]->value() : i == 4 ? colourValue_ : 0;
  a.n3 = i == 0 ? values_[2]->value() : 0;
  return true;
}

// ---- TFConfigsInt ------------------------------------------------------------------------------

TFConfigsInt::TFConfigsInt(QWidget* parent) : QDialog(parent), working_(std::make_unique<TColourProfile>()) {
  setObjectName("FConfigsInt");
  setWindowTitle(ColourText(LocalConfigsCaption(0, "")));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  commands_ = new QListWidget(this);
  commands_->setObjectName("LBCommands");
  left->addWidget(commands_);
  auto* comButtons = new QHBoxLayout();
  auto* comAdd = MakeNamedButton(this, "BtnComAdd", "Add");
  auto* comDel = MakeNamedButton(this, "BtnComDel", "Delete");
  auto* comUp = MakeNamedButton(this, "BtnComUp", "Up");
  auto* comDown = MakeNamedButton(this, "BtnComDown", "Down");
  comUp->hide();
  comDown->hide();
  for (auto* b : {comAdd, comDel, comUp, comDown}) comButtons->addWidget(b);
  left->addLayout(comButtons);
  lists->addLayout(left);
  auto* right = new QVBoxLayout();
  conditions_ = new QTableWidget(0, 3, this);
  conditions_->setObjectName("SGCond");
  conditions_->setHorizontalHeaderLabels({"", "Condition", "Value"});
  conditions_->setColumnWidth(0, 20);
  conditions_->setColumnWidth(1, 65);
  conditions_->setColumnWidth(2, 100);
  conditions_->verticalHeader()->hide();
  conditions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  right->addWidget(conditions_);
  auto* condButtons = new QHBoxLayout();
  auto* condAdd = MakeNamedButton(this, "BtnCondAdd", "Add");
  auto* condEdit = MakeNamedButton(this, "BtnCondEdit", "Edit");
  auto* condDel = MakeNamedButton(this, "BtnCondDel", "Delete");
  for (auto* b : {condAdd, condEdit, condDel}) condButtons->addWidget(b);
  right->addLayout(condButtons);
  actions_ = new QTableWidget(0, 2, this);
  actions_->setObjectName("SGAction");
  actions_->setHorizontalHeaderLabels({"Action", "Value"});
  actions_->setColumnWidth(0, 65);
  actions_->setColumnWidth(1, 100);
  actions_->verticalHeader()->hide();
  actions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Mouse events over the cells go to the table's viewport, not to the table, so the filter for
  // dragging rows has to sit there.
  actions_->viewport()->installEventFilter(this);
  right->addWidget(actions_);
  auto* actButtons = new QHBoxLayout();
  auto* actAdd = MakeNamedButton(this, "BtnActAdd", "Add");
  auto* actEdit = MakeNamedButton(this, "BtnActEdit", "Edit");
  auto* actDel = MakeNamedButton(this, "BtnActDel", "Delete");
  auto* actUp = MakeNamedButton(this, "BtnActUp", "Up");
  auto* actDown = MakeNamedButton(this, "BtnActDown", "Down");
  for (auto* b : {actAdd, actEdit, actDel, actUp, actDown}) actButtons->addWidget(b);
  right->addLayout(actButtons);
  lists->addLayout(right, 1);
  layout->addLayout(lists, 1);

  auto* slotBox = new QGroupBox(" Saved color profiles ", this);
  slotBox->setObjectName("GBSaveSlots");
  slotBox->setFixedHeight(72);
  slotBox->setMinimumWidth(115 * 5 + 10);
  for (int n = 1; n <= kProfileSlots; ++n) {
    auto* f = new QLineEdit(slotBox);
    f->setObjectName(QString("EdSlot%1").arg(n));
    f->setReadOnly(true);
    f->setToolTip(QString("Profile %1").arg(n));
    // Five fields to a row, 115 pixels apart and 110 wide. Slot 1 gives x = 115 - 107 = 8 and slot
    // 5 gives 468; slot 6 starts the second row, again at 690 - 682 = 8.
    f->setGeometry(n <= 5 ? 115 * n - 107 : 115 * n - 682, n <= 5 ? 16 : 42, 110, 21);
    f->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the field's own coordinates, while the menu opens at a screen
    // position, hence mapToGlobal.
    connect(f, &QLineEdit::customContextMenuRequested, this, [this, n, f](const QPoint& at) {
      TFEdMain::RunGuarded([&] { SlotMenu(n, f->mapToGlobal(at)); }, this);
    });
    slots_[n - 1] = f;
  }
  layout->addWidget(slotBox);

  auto* bottom = new QHBoxLayout();
  previewButton_ = new QToolButton(this);
  previewButton_->setObjectName("SBPreview");
  previewButton_->setText("Preview");
  previewButton_->setCheckable(true);
  auto* save = MakeNamedButton(this, "BtnSave", "Save && use");
  load_ = MakeNamedButton(this, "BtnLoad", "Load");
  delete_ = MakeNamedButton(this, "BtnDelete", "Delete");
  auto* cancel = MakeNamedButton(this, "BtnCancel", "Cancel");
  for (QWidget* b : std::initializer_list<QWidget*>{previewButton_, save, load_, delete_, cancel}) bottom->addWidget(b);
  layout->addLayout(bottom);

  // Wraps a handler so that it runs inside RunGuarded, which lets the handlers below throw to
  // report an error. The result takes no arguments; Qt drops the row and column that
  // cellDoubleClicked sends.
  auto guarded = [this](auto f) {
    return [this, f] { TFEdMain::RunGuarded(f, this); };
  };
  connect(comAdd, &QPushButton::clicked, this, guarded([this] {
            working_->blocks.emplace_back();
            selected_ = int(working_->blocks.size()) - 1;
            Changed();
          }));
  connect(comDel, &QPushButton::clicked, this, guarded([this] {
            if (!SelectedCommand() || !Ask("Really delete ?")) return;
            working_->blocks.erase(working_->blocks.begin() + selected_);
            selected_ = 0;
            Changed();
          }));
  auto moveCommand = [this](int by) {
    return [this, by] {
      const int to = selected_ + by;
      if (!SelectedCommand() || to < 0 || to >= int(working_->blocks.size())) return;
      std::swap(working_->blocks[size_t(selected_)], working_->blocks[size_t(to)]);
      selected_ = to;
      Changed();
    };
  };
  connect(comUp, &QPushButton::clicked, this, guarded(moveCommand(-1)));
  connect(comDown, &QPushButton::clicked, this, guarded(moveCommand(1)));
  // Refill blocks the list's signals while it rebuilds, so its own clear and setCurrentRow do not
  // come back here. A row of -1 means no current item and keeps the selection.
  connect(commands_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || row == selected_) return;
    selected_ = row;
    Refill();
  });
  connect(condAdd, &QPushButton::clicked, this, guarded([this] {
            if (working_->blocks.empty()) throw std::runtime_error("Cannot specify a condition for no commands !");
            TColourProfileBlock* command = SelectedCommand();
            // Without a valid selection the new condition goes to the first command; the check
            // above has made sure there is one.
            if (!command) command = &working_->blocks.front();
            tcolorcom c;
            // The dialog opens on a valid rule, the first condition with the first category. The
            // rule joins the command only after Ok.
            c.code = kCondType;
            c.n1 = 1;
            if (!SharedForm<TFEdConfCond>(this, "TFEdConfCond")->Edit(c)) return;
            command->conditions.push_back(c);
            Changed();
          }));
  auto editCondition = [this] {
    TColourProfileBlock* command = SelectedCommand();
    const int row = conditions_->currentRow();
    if (!command || row < 0 || row >= int(command->conditions.size())) return;
    // The rule is edited inside the vector. Edit writes nothing on Cancel, so the lists and the
    // preview need a refresh only when it returns true.
    if (SharedForm<TFEdConfCond>(this, "TFEdConfCond")->Edit(command->conditions[size_t(row)])) Changed();
  };
  connect(condEdit, &QPushButton::clicked, this, guarded(editCondition));
  connect(conditions_, &QTableWidget::cellDoubleClicked, this, guarded(editCondition));
  connect(condDel, &QPushButton::clicked, this, guarded([this] {
            TColourProfileBlock* command = SelectedCommand();
            const int row = conditions_->currentRow();
            if (!command || row < 0 || row >= int(command->conditions.size()) || !Ask("Really delete ?")) return;
            command->conditions.erase(command->conditions.begin() + row);
            Changed();
          }));
  connect(actAdd, &QPushButton::clicked, this, guarded([this] {
            if (working_->blocks.empty()) throw std::runtime_error("Cannot specify an action for no commands !");
            TColourProfileBlock* command = SelectedCommand();
            if (!command) command = &working_->blocks.front();
            tcolorcom a;
            if (!SharedForm<TFEdConfAct>(this, "TFEdConfAct")->Edit(a)) return;
            command->actions.push_back(a);
            Changed();
          }));
  auto editAction = [this] {
    TColourProfileBlock* command = SelectedCommand();
    const int row = actions_->currentRow();
    if (!command || row < 0 || row >= int(command->actions.size())) return;
    if (SharedForm<TFEdConfAct>(this, "TFEdConfAct")->Edit(command->actions[size_t(row)])) Changed();
  };
  connect(actEdit, &QPushButton::clicked, this, guarded(editAction));
  connect(actions_, &QTableWidget::cellDoubleClicked, this, guarded(editAction));
  connect(actDel, &QPushButton::clicked, this, guarded([this] {
            TColourProfileBlock* command = SelectedCommand();
            const int row = actions_->currentRow();
            if (!command || row < 0 || row >= int(command->actions.size()) || !Ask("Really delete ?")) return;
            command->actions.erase(command->actions.begin() + row);
            Changed();
          }));
  // Builds the handler for one direction. With by = -1 the action in row 2 swaps with row 1; a
  // move beyond either end does nothing.
  auto moveAction = [this](int by) {
    return [this, by] {
      TColourProfileBlock* command = SelectedCommand();
      const int row = actions_->currentRow(), to = row + by;
      if (!command || row < 0 || to < 0 || to >= int(command->actions.size())) return;
      SwapColorRules(command->actions[size_t(row)], command->actions[size_t(to)]);
      Changed();
      // Selected again after the refill, so the highlight travels with the action and a repeated
      // press moves the same one further.
      actions_->setCurrentCell(to, 0);
    };
  };
  connect(actUp, &QPushButton::clicked, this, guarded(moveAction(-1)));
  connect(actDown, &QPushButton::clicked, this, guarded(moveAction(1)));
  connect(previewButton_, &QToolButton::toggled, this, [this](bool on) { TFEdMain::RunGuarded([&] { SetPreview(on); }, this); });
  connect(save, &QPushButton::clicked, this, guarded([this] { SaveAndUse(); }));
  // Slot 0 stands for the mission's own colors.txt instead of a numbered profile; the caption
  // follows from it.
  connect(load_, &QPushButton::clicked, this, guarded([this] { LoadFrom(MissionFile("colors.txt"), 0); }));
  connect(delete_, &QPushButton::clicked, this, guarded([this] {
            if (!Ask("Really delete local color profile ?")) return;
            fs::RemoveFile(MissionFile("colors.txt"));
            // The preview has to end before the reset: switching it off moves the set-aside
            // profile back into MissionColourProfile, and in the other order the deleted profile
            // would return.
            previewButton_->setChecked(false);
            MissionColourProfile.reset();
            working_ = std::make_unique<TColourProfile>();
            ReapplyColourProfiles();
            selected_ = 0;
            Refill();
            FillSlots();
          }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Enter in a grid edits its selected row; it presses no button.
  OnEnterKey(conditions_, guarded(editCondition));
  OnEnterKey(actions_, guarded(editAction));
  KeepEnterFromButtons(*this);
  resize(720, 480);
}

// Throws when no mission is open, which stops a caller before it touches a file. An empty name
// gives the folder itself, as FillSlots uses it.
std::string TFConfigsInt::MissionFile(const std::string& name) const {
  const std::string& mission = EditorState().CurrentMission;
  if (mission.empty()) throw std::runtime_error("No mission is open");
  return MissionFolderPath(CurrentMissionPlace(), mission) + name;
}

// Anything but Yes counts as a refusal.
bool TFConfigsInt::Ask(const QString& question) {
  QMessageBox box(QMessageBox::Question, "Confirm", question, QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("ConfigsQuestion");
  return box.exec() == QMessageBox::Yes;
}

// Null when the index fits no block. The pointer leads into the blocks vector, so it must not be
// kept across adding or erasing a block.
TColourProfileBlock* TFConfigsInt::SelectedCommand() {
  if (selected_ < 0 || selected_ >= int(working_->blocks.size())) return nullptr;
  return &working_->blocks[size_t(selected_)];
}

// Rebuilds all three lists from working_. An index past the end goes back to 0: after a change to
// a profile with 2 blocks, selected_ = 3 shows the first one. With no blocks at all, both tables
// are emptied.
void TFConfigsInt::Refill() {
  const QSignalBlocker block(commands_);
  commands_->clear();
  for (const auto& command : working_->blocks) commands_->addItem(ColourText(CommandLineText(command)));
  if (selected_ >= int(working_->blocks.size())) selected_ = 0;
  if (!working_->blocks.empty()) commands_->setCurrentRow(selected_);
  const TColourProfileBlock* command = SelectedCommand();
  conditions_->setRowCount(command ? int(command->conditions.size()) : 0);
  actions_->setRowCount(command ? int(command->actions.size()) : 0);
  if (!command) return;
  for (size_t i = 0; i < command->conditions.size(); ++i) {
    const tcolorcom& c = command->conditions[i];
    conditions_->setItem(int(i), 0, Cell(c.notFlag ? "not" : ""));
    conditions_->setItem(int(i), 1, Cell(ColourRuleName(c.code)));
    conditions_->setItem(int(i), 2, Cell(ConditionValueText(c)));
  }
  for (size_t i = 0; i < command->actions.size(); ++i) {
    actions_->setItem(int(i), 0, Cell(ColourRuleName(command->actions[i].code)));
    actions_->setItem(int(i), 1, Cell(ActionValueText(command->actions[i])));
  }
}

void TFConfigsInt::FillSlots() {
  names_.clear();
  bool found = false;
  std::string folder;
  // With no mission open MissionFile throws. Here that is no error: the empty folder then shows
  // each slot as unused and disables Load and Delete.
  try {
    folder = MissionFile("");
  } catch (const std::exception&) {
    folder.clear();
  }
  if (!folder.empty()) names_ = ParseProfileNames(ReadFileText(folder + kProfileNamesFile, found));
  for (int n = 1; n <= kProfileSlots; ++n) {
    QLineEdit* f = slots_[n - 1];
    const auto it = names_.find(n);
    f->setText(it == names_.end() ? QString() : ColourText(it->second));
    const bool exists = !folder.empty() && fs::FileExists(folder + ProfileSlotFile(n));
    // SlotMenu reads this property to decide whether Load and Delete apply. It depends on the file
    // alone, so a slot can carry a name and still be unused, drawn with a darker background.
    f->setProperty("slotUsed", exists);
    QPalette p = f->palette();
    p.setColor(QPalette::Base, exists ? palette().color(QPalette::Base) : palette().color(QPalette::Window).darker(110));
    f->setPalette(p);
  }
  const bool current = !folder.empty() && fs::FileExists(folder + "colors.txt");
  load_->setEnabled(current);
  delete_->setEnabled(current);
}

// Has to follow each edit of working_. During a preview the renderer's profile is replaced by a
// new copy, so the two objects stay separate and later edits show only through another call.
void TFConfigsInt::Changed() {
  Refill();
  if (preview_) {
    MissionColourProfile = std::make_unique<TColourProfile>(*working_);
    ReapplyColourProfiles();
  }
}

void TFConfigsInt::SetPreview(bool on) {
  // Matters for more than speed: a second switch-off would move the already emptied setAside_ into
  // MissionColourProfile and lose the mission's profile. hideEvent relies on this when it calls in
  // again.
  if (on == preview_) return;
  preview_ = on;
  if (on) {
    // The real profile waits in setAside_ while a copy of the edited rules takes its place, so
    // ending the preview brings it back unchanged.
    setAside_ = std::move(MissionColourProfile);
    MissionColourProfile = std::make_unique<TColourProfile>(*working_);
  } else {
    MissionColourProfile = std::move(setAside_);
  }
  ReapplyColourProfiles();
}

void TFConfigsInt::LoadFrom(const std::string& file, int slot) {
  bool found = false;
  const std::string text = ReadFileText(file, found);
  // A damaged profile is said and leaves the rules shown as they were (a save then writes
  // nothing less than the file held).
  if (found && !ColourProfileReadable(text))
    throw std::runtime_error("The colour profile " + file + " could not be read; it is left as it is.");
  // Parsed into a local first, so an exception leaves working_ as it was. A missing file gives an
  // empty profile.
  auto loaded = found ? ParseColourProfile(text, file) : std::make_unique<TColourProfile>();
  working_ = std::move(loaded);
  // An empty profile receives one empty command, so that conditions and actions can be added
  // without pressing Add first.
  if (working_->blocks.empty()) working_->blocks.emplace_back();
  selected_ = 0;
  const auto it = names_.find(slot);
  setWindowTitle(ColourText(LocalConfigsCaption(slot, it == names_.end() ? "" : it->second)));
  Changed();
}

void TFConfigsInt::SaveAndUse() {
  if (!Ask("Really save local color profile ?")) return;
  // Written before anything in memory changes: if the write throws, the preview and the profile in
  // use stay as they are.
  WriteFileReplacing(MissionFile("colors.txt"), WriteColourProfile(*working_));
  // The designer's own profile now stands in the file: the mission's saves write it again.
  UnreadMissionFiles.colours = false;
  // Ending the preview restores the older set-aside profile, so this must come before the saved
  // rules are put in its place.
  previewButton_->setChecked(false);
  MissionColourProfile = std::make_unique<TColourProfile>(*working_);
  ReapplyColourProfiles();
  Refill();
  FillSlots();
  setWindowTitle(ColourText(LocalConfigsCaption(0, "")));
}

void TFConfigsInt::SlotMenu(int slot, const QPoint& at) {
  const bool used = slots_[slot - 1]->property("slotUsed").toBool();
  QMenu menu(this);
  menu.setObjectName("PMSaveSlots");
  QAction* load = menu.addAction("Load");
  load->setObjectName("PMILoad");
  QAction* save = menu.addAction("Save");
  save->setObjectName("PMISave");
  QAction* del = menu.addAction("Delete");
  del->setObjectName("PMIDelete");
  QAction* name = menu.addAction("Edit name");
  name->setObjectName("PMIEdName");
  load->setEnabled(used);
  del->setEnabled(used);
  // Null when the menu is closed without a choice; no branch below matches then and only the slots
  // are refreshed.
  QAction* chosen = menu.exec(at);
  const auto it = names_.find(slot);
  const QString named = it == names_.end() || it->second.empty() ? QString() : ColourText(" (" + it->second + ")");
  const std::string file = MissionFile(ProfileSlotFile(slot));
  if (chosen == load) {
    LoadFrom(file, slot);
  } else if (chosen == save) {
    // Stores the rules as they now stand in the window, including edits not yet saved to
    // colors.txt, and does not put them in use.
    if (Ask(QString("Really save to  profile %1 ?").arg(slot))) WriteFileReplacing(file, WriteColourProfile(*working_));
  } else if (chosen == del) {
    if (Ask(QString("Really delete  profile %1%2 ?").arg(slot).arg(named))) fs::RemoveFile(file);
  } else if (chosen == name) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QString("Name of profile %1").arg(slot), "Name:", QLineEdit::Normal,
                                               slots_[slot - 1]->text(), &ok);
    if (!ok) return;
    // An emptied name is accepted and written too; only Cancel in the input box leaves the names
    // alone.
    names_[slot] = text.toStdString();
    WriteFileReplacing(MissionFile(kProfileNamesFile), WriteProfileNames(names_));
  }
  FillSlots();
}

// Lets the user drag an action to another row. Presses and releases return false, so the table
// still selects cells; once a drag has begun, moves return true and the table does not extend its
// selection.
bool TFConfigsInt::eventFilter(QObject* watched, QEvent* event) {
  if (watched != actions_->viewport()) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::LeftButton) {
      dragRow_ = actions_->rowAt(int(e->position().y()));
      dragY_ = int(e->position().y());
      dragging_ = false;
    }
  } else if (event->type() == QEvent::MouseMove) {
    auto* e = static_cast<QMouseEvent*>(event);
    TColourProfileBlock* command = SelectedCommand();
    if (!(e->buttons() & Qt::LeftButton) || dragRow_ < 0 || !command) return false;
    const int y = int(e->position().y());
    // Small shakes still count as a click: after a press at y = 40 a move to 42 is ignored, and 43
    // starts the drag.
    if (!dragging_ && std::abs(y - dragY_) <= 2) return false;
    dragging_ = true;
    // The dragged row swaps with each row the mouse enters on its way.
    const int over = actions_->rowAt(y);
    if (over < 0 || over == dragRow_ || over >= int(command->actions.size())) return true;
    const int step = over > dragRow_ ? 1 : -1;
    // A quick mouse may skip rows, so the action passes through each one between. From row 1 to 4
    // it swaps 1-2, 2-3 and 3-4, which shifts the others by one and keeps their order.
    for (int row = dragRow_; row != over; row += step)
      SwapColorRules(command->actions[size_t(row)], command->actions[size_t(row + step)]);
    // The drag goes on from the row the action now occupies; otherwise the next move would carry
    // off whichever action took its old place.
    dragRow_ = over;
    Changed();
    actions_->setCurrentCell(over, 0);
    return true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    dragRow_ = -1;
    dragging_ = false;
  }
  return false;
}

void TFConfigsInt::showEvent(QShowEvent* event) {
  // A copy is edited, so MissionColourProfile changes only through a preview, a save or a delete.
  // Without a mission profile the window starts empty.
  working_ = MissionColourProfile ? std::make_unique<TColourProfile>(*MissionColourProfile)
                                  : std::make_unique<TColourProfile>();
  selected_ = 0;
  Refill();
  FillSlots();
  setWindowTitle(ColourText(LocalConfigsCaption(0, "")));
  QDialog::showEvent(event);
}

void TFConfigsInt::hideEvent(QHideEvent* event) {
  previewButton_->setChecked(false);
  // Unchecking the button normally has done this already through its toggled signal, and the call
  // then returns at once. Closing during a preview thus brings back the profile from before it.
  SetPreview(false);
  // Edits that were not saved are discarded here; an empty object takes their place because
  // working_ must not be null.
  working_ = std::make_unique<TColourProfile>();
  QDialog::hideEvent(event);
}

// ---- TFConfigs ---------------------------------------------------------------------------------

TFConfigs::TFConfigs(QWidget* parent) : TEdForm(parent) {
  setObjectName("FConfigs");
  setWindowTitle("FConfigs");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  auto* global = new QToolButton(this);
  global->setObjectName("EditGlobal");
  global->setText("Edit global profile");
  global->setCheckable(true);
  auto* current = new QToolButton(this);
  current->setObjectName("EditCurrent");
  current->setText("Edit profile for current mission");
  current->setCheckable(true);
  current->setChecked(true);
  auto* group = new QButtonGroup(this);
  group->addButton(global);
  group->addButton(current);
  group->setExclusive(true);
  row->addWidget(global);
  row->addWidget(current);
  layout->addLayout(row);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  layout->addWidget(memo_, 1);
  auto* bottom = new QHBoxLayout();
  auto* save = MakeNamedButton(this, "SaveBt", "&Save");
  history_ = new QSlider(Qt::Horizontal, this);
  history_->setObjectName("Sc");
  auto* del = MakeNamedButton(this, "DeleteBt", "Delete");
  bottom->addWidget(save);
  bottom->addWidget(history_, 1);
  bottom->addWidget(del);
  layout->addLayout(bottom);
  connect(global, &QToolButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { OpenFolder(true); }, this); });
  connect(current, &QToolButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { OpenFolder(false); }, this); });
  connect(save, &QPushButton::clicked, this, [this] {
    TFEdMain::RunGuarded(
        [this] {
          if (folder_.empty()) return;
          const TColourHistory h = SaveColourText(folder_, memo_->toPlainText().toStdString());
          versions_ = h.versions;
          ShowHistory(int(versions_.size()) - 1);
          // Position -1 names no version, so the memo keeps its text and only the profiles are
          // reloaded, which brings the saved colours to the map.
          Restore(-1);
        },
        this);
  });
  connect(history_, &QSlider::valueChanged, this, [this](int position) {
    TFEdMain::RunGuarded([&] { Restore(position); }, this);
  });
  connect(del, &QPushButton::clicked, this, [this] {
    TFEdMain::RunGuarded(
        [this] {
          const int position = history_->value();
          if (folder_.empty() || position < 0 || position >= int(versions_.size())) return;
          fs::RemoveFile(folder_ + HistoryFileName(versions_[size_t(position)]));
          const TColourHistory h = ScanColourHistory(folder_);
          versions_ = h.versions;
          // The slider stays at its place, which now holds the following version, or steps back at
          // the end. Deleting position 2 of three versions leaves min(2, 1) = 1; deleting the only
          // one gives -1, which ShowHistory turns into 0.
          ShowHistory(std::min(position, int(versions_.size()) - 1));
          Restore(history_->value());
        },
        this);
  });
  resize(520, 480);
  Loaded();
}

// Shows the text and history of the chosen folder without restoring or reloading anything. Without
// an open mission folder_ is empty, which empties the memo and makes Save, Delete and Restore
// return early.
void TFConfigs::OpenFolder(bool global) {
  if (global) {
    folder_ = fs::AddBackslash(fs::GameFolder()) + "data/GlobalColorProfile/";
  } else {
    const std::string& mission = EditorState().CurrentMission;
    folder_ = mission.empty() ? std::string() : MissionFolderPath(CurrentMissionPlace(), mission);
  }
  bool found = false;
  memo_->setPlainText(folder_.empty() ? QString() : ColourText(ReadFileText(folder_ + "colors.txt", found)));
  const TColourHistory h = folder_.empty() ? TColourHistory() : ScanColourHistory(folder_);
  versions_ = h.versions;
  // Without a known current version the slider goes to the last entry: four versions give position
  // 3.
  ShowHistory(h.current >= 0 ? h.current : int(versions_.size()) - 1);
}

void TFConfigs::ShowHistory(int position) {
  // setRange and setValue would send valueChanged, and its handler would restore a version merely
  // because the slider was being set up.
  const QSignalBlocker block(history_);
  history_->setVisible(!versions_.empty());
  history_->setEnabled(versions_.size() >= 2);
  history_->setRange(0, std::max(0, int(versions_.size()) - 1));
  history_->setValue(std::max(0, position));
}

void TFConfigs::Restore(int position) {
  if (folder_.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (position >= 0 && position < int(versions_.size())) {
    // setPlainText resets both caret and scrolling, so they are put back afterwards to let
    // versions be compared at the same spot. The caret is limited to the length of the new text,
    // which may be shorter.
    const int caret = memo_->textCursor().position();
    const int top = memo_->verticalScrollBar()->value();
    memo_->setPlainText(ColourText(RestoreColourVersion(folder_, versions_[size_t(position)])));
    QTextCursor c = memo_->textCursor();
    c.setPosition(std::min(caret, int(memo_->toPlainText().size())));
    memo_->setTextCursor(c);
    memo_->verticalScrollBar()->setValue(top);
  }
  const std::string& mission = EditorState().CurrentMission;
  try {
    // The path is the current mission's, whichever folder is being edited. Palettes are rebuilt
    // only when the load has not thrown.
    LoadColourProfiles("Missions\\" + mission + "\\colors.txt");
    ReapplyColourProfiles();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TFConfigs::showEvent(QShowEvent* event) {
  // A folder is opened only while none is set, so showing the window again keeps the memo's text.
  // If no mission was open, folder_ is still empty and the next show tries again.
  if (folder_.empty()) TFEdMain::RunGuarded([this] { OpenFolder(findChild<QToolButton*>("EditGlobal")->isChecked()); }, this);
  TEdForm::showEvent(event);
}

}  // namespace zk::ed
