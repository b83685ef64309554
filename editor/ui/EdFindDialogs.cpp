/*
 * Builds the Find and Replace dialogs and runs them for the text editor. Each run copies the
 * caller's options into the widgets, waits for the user, and copies the widgets back only if the
 * dialog was confirmed. The dialogs are created on first use and kept, so their lists of earlier
 * texts grow from run to run. Both share the same block of search choices, and text is converted
 * between the ANSI code page of the options and Qt's Unicode on the way in and out.
 */
#include "editor/ui/EdFindDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/text/CodePage.h"

namespace zk::ed {

namespace {

QString Wide(const std::string& s) { return QString::fromStdU16String(AnsiToWide(s)); }
std::string Ansi(const QString& s) { return WideToAnsi(s.toStdU16String()); }

// The combo must be editable, because showEvent uses its lineEdit(), which is null otherwise.
// NoInsert stops Qt from adding the text on Enter; entries come from Remember after a confirmed
// run.
QComboBox* TextCombo(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(260);
  return combo;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, bool on) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  r->setChecked(on);
  return r;
}

// Each pair gets its own group box as parent. Qt makes radio buttons with the same parent
// exclusive, so the three pairs of a dialog don't disturb each other. The first button starts
// checked, and both pointers are handed back through a and b.
QGroupBox* Pair(QWidget* parent, const char* title, QRadioButton*& a, const char* aName, const char* aCaption,
                QRadioButton*& b, const char* bName, const char* bCaption) {
  auto* box = new QGroupBox(title, parent);
  auto* l = new QVBoxLayout(box);
  a = Radio(box, aName, aCaption, true);
  b = Radio(box, bName, bCaption, false);
  l->addWidget(a);
  l->addWidget(b);
  return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool on) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  c->setChecked(on);
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// The options box (with room for more checks) and the three groups of a dialog.
QVBoxLayout* AddChoices(QWidget* parent, QVBoxLayout* layout, TSearchChoices& c) {
  auto* options = new QGroupBox("Options", parent);
  auto* ol = new QVBoxLayout(options);
  c.chbCaseSensitive = Check(options, "chbCaseSensitive", "&Case sensitive", false);
  c.chbWholeWords = Check(options, "chbWholeWords", "&Whole words only", false);
  ol->addWidget(c.chbCaseSensitive);
  ol->addWidget(c.chbWholeWords);
  layout->addWidget(options);
  auto* groups = new QHBoxLayout;
  groups->addWidget(Pair(parent, "Direction", c.rbForward, "rbForward", "Forwar&d", c.rbBackward, "rbBackward", "&Backward"));
  groups->addWidget(Pair(parent, "Scope", c.rbGlobal, "rbGlobal", "&Global", c.rbSelected, "rbSelected", "&Selected text"));
  groups->addWidget(Pair(parent, "Origin", c.rbFromCursor, "rbFromCursor", "&From cursor", c.rbEntireScope, "rbEntireScope", "&Entire scope"));
  layout->addLayout(groups);
  return ol;
}

void Remember(QComboBox* combo, const std::string& text) {
  combo->addItem(Wide(text));  // every time, also when it is in the list already
}

}  // namespace

// Reads one button of each pair, since exclusivity makes the other its opposite: rbForward
// unchecked means backward.
void TSearchChoices::Get(TFindReplaceOptions& o) const {
  o.caseSensitive = chbCaseSensitive->isChecked();
  o.wholeWords = chbWholeWords->isChecked();
  o.forward = rbForward->isChecked();
  o.global = rbGlobal->isChecked();
  o.fromCursor = rbFromCursor->isChecked();
}

// Checks the button that matches the value and never unchecks one, because Qt ignores
// setChecked(false) on the checked button of an exclusive group. With forward false, rbBackward is
// checked and rbForward goes off by itself.
void TSearchChoices::Set(const TFindReplaceOptions& o) {
  chbCaseSensitive->setChecked(o.caseSensitive);
  chbWholeWords->setChecked(o.wholeWords);
  (o.forward ? rbForward : rbBackward)->setChecked(true);
  (o.global ? rbGlobal : rbSelected)->setChecked(true);
  (o.fromCursor ? rbFromCursor : rbEntireScope)->setChecked(true);
}

TFindDlg::TFindDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDlg");
  setWindowTitle("Find Text");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName("PageControl");
  layout->addWidget(pageControl_);

  auto* find = new QWidget;
  // GetOptions compares the current page with this object name to tell the two tabs apart, so the
  // names must stay in step. The page has no parent here; addTab hands it to the tab widget.
  find->setObjectName("Find");
  auto* fl = new QVBoxLayout(find);
  auto* label = new QLabel("&Text to find:", find);
  fl->addWidget(label);
  cbFindText = TextCombo(find, "cbFindText");
  label->setBuddy(cbFindText);
  fl->addWidget(cbFindText);
  AddChoices(find, fl, choices_);
  pageControl_->addTab(find, "Find");

  auto* files = new QWidget;
  files->setObjectName("FindInFiles");
  auto* il = new QVBoxLayout(files);
  il->addWidget(new QLabel("Text to find:", files));
  auto* where = new QGroupBox("Where", files);
  auto* wl = new QVBoxLayout(where);
  rbAllFilesInProject_ = Radio(where, "rbAllFilesInProject", "Search all files in &project", true);
  wl->addWidget(rbAllFilesInProject_);
  il->addWidget(where);
  il->addStretch(1);
  pageControl_->addTab(files, "Find in Files");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* ok = Button(this, "btOK", "OK");
  ok->setDefault(true);
  QPushButton* cancel = Button(this, "btCancel", "Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on every showing, not just the first, since the dialog is reused. The old text is selected,
// so typing replaces it.
void TFindDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  cbFindText->setFocus();
  cbFindText->lineEdit()->selectAll();
}

// The open tab decides findInFiles. Without withText the caller's findText is left alone, and the
// replace fields are not touched in either case.
void TFindDlg::GetOptions(TFindReplaceOptions& o, bool withText) const {
  o.allFilesInProject = true;
  o.findInFiles = pageControl_->currentWidget() && pageControl_->currentWidget()->objectName() == "FindInFiles";
  choices_.Get(o);
  if (withText) o.findText = Ansi(cbFindText->currentText());
}

// The tab is not set from o.findInFiles, so a reused dialog opens on the page it was left on.
void TFindDlg::SetOptions(const TFindReplaceOptions& o) {
  choices_.Set(o);
  rbAllFilesInProject_->setChecked(o.allFilesInProject);
  cbFindText->setEditText(Wide(o.findText));
}

TReplaceDlg::TReplaceDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ReplaceDlg");
  setWindowTitle("Replace Text");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* findLabel = new QLabel("&Text to find:", this);
  cbFindText = TextCombo(this, "cbFindText");
  findLabel->setBuddy(cbFindText);
  auto* replaceLabel = new QLabel("&Replace with:", this);
  cbReplaceText = TextCombo(this, "cbReplaceText");
  replaceLabel->setBuddy(cbReplaceText);
  layout->addWidget(findLabel);
  layout->addWidget(cbFindText);
  layout->addWidget(replaceLabel);
  layout->addWidget(cbReplaceText);
  QVBoxLayout* options = AddChoices(this, layout, choices_);
  // Created as a child of the dialog, then moved into the options box when it is added to that
  // box's layout.
  chbPromptOnReplace_ = Check(this, "chbPromptOnReplace", "&Prompt on replace", true);
  options->addWidget(chbPromptOnReplace_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* ok = Button(this, "btOK", "OK");
  ok->setDefault(true);
  QPushButton* all = Button(this, "btReplaceAll", "All");
  QPushButton* cancel = Button(this, "btCancel", "Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(all);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Closes the dialog with a third result beside Accepted and Rejected. kAll must differ from
  // both, as RunReplaceDialog tells the buttons apart by this value alone.
  connect(all, &QPushButton::clicked, this, [this] { done(kAll); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TReplaceDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  cbFindText->setFocus();
  cbFindText->lineEdit()->selectAll();
}

// withText governs only the text to find; the replacement text is read either way.
void TReplaceDlg::GetOptions(TFindReplaceOptions& o, bool withText) const {
  o.replaceText = Ansi(cbReplaceText->currentText());
  choices_.Get(o);
  o.promptOnReplace = chbPromptOnReplace_->isChecked();
  if (withText) o.findText = Ansi(cbFindText->currentText());
}

void TReplaceDlg::SetOptions(const TFindReplaceOptions& o) {
  cbReplaceText->setEditText(Wide(o.replaceText));
  choices_.Set(o);
  chbPromptOnReplace_->setChecked(o.promptOnReplace);
  cbFindText->setEditText(Wide(o.findText));
}

// The QPointer turns null when the owner deletes the dialog, so the next call builds a new one
// instead of using a dead pointer. The owner matters only in a call that creates the dialog. Such
// a call also loads the design values into options, and they stay there even if the user cancels.
TEdAnswer RunFindDialog(TFindReplaceOptions& options, QWidget* owner) {
  static QPointer<TFindDlg> dialog;
  if (!dialog) {
    dialog = new TFindDlg(owner);
    // The design values, with the scope preset by the editor kept.
    const bool global = options.global;
    ReadFindDesignValues(options, false);
    options.global = global;
  }
  // Set before every run, so choices left over from a cancelled run are overwritten.
  dialog->SetOptions(options);
  if (dialog->exec() != QDialog::Accepted) return TEdAnswer::Cancel;
  dialog->GetOptions(options, true);
  // GetOptions must come first, as it puts the confirmed text into options. Cancelled texts never
  // reach the list.
  Remember(dialog->cbFindText, options.findText);
  options.replaceMode = false;
  return TEdAnswer::Ok;
}

TEdAnswer RunReplaceDialog(TFindReplaceOptions& options, QWidget* owner) {
  static QPointer<TReplaceDlg> dialog;
  if (!dialog) {
    dialog = new TReplaceDlg(owner);
    // The design values, with the scope preset by the editor kept.
    const bool global = options.global;
    ReadFindDesignValues(options, true);
    options.global = global;
  }
  dialog->SetOptions(options);
  const int result = dialog->exec();
  // Both OK and All count as confirmed; Cancel, Esc or closing the window leave through this
  // return, before the widgets are read back.
  if (result != QDialog::Accepted && result != TReplaceDlg::kAll) return TEdAnswer::Cancel;
  dialog->GetOptions(options, true);
  Remember(dialog->cbFindText, options.findText);
  Remember(dialog->cbReplaceText, options.replaceText);
  options.replaceMode = true;
  // Set on each confirmed run, so an earlier All doesn't carry over into a later OK.
  options.replaceAll = result == TReplaceDlg::kAll;
  return options.replaceAll ? TEdAnswer::All : TEdAnswer::Ok;
}

}  // namespace zk::ed
