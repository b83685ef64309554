/*
 * Builds the tabbed script window and carries out its menu, shortcut and file-drop commands. The
 * tab control and the editor list run in parallel, page i belonging to editor i, so AddModuleTab
 * and RemoveModuleTab change both together. New and Open lead to AddModuleTab, which hooks the
 * editor's callbacks and passes on to SetActiveModule, where the active index and block options
 * are applied. While the code itself changes the tab control, switching_ keeps Qt's change signal
 * from re-entering SetActiveModule. The close commands ask through CanCloseModule, which may save,
 * before a tab is removed.
 */
#include "editor/ui/EdScriptWindow.h"

#include "editor/ui/EdForm.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/scripting/EdScriptModules.h"
#include "editor/scripting/RegOpt.h"
#include "editor/ui/EdMyEdit.h"

namespace zk::ed {
namespace {

QString HEditQ(const std::string& s) { return QString::fromStdString(s); }

// Modal: the caller goes on when the box has been closed, so the functions below return false
// after the user has seen the message.
void HEditErrorBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Critical, "Editor", text, QMessageBox::Ok, owner);
  box.setObjectName("ScriptErrorBox");
  box.exec();
}

}  // namespace

TFHEdit::TFHEdit(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FHEdit");
  setWindowTitle("Editor");
  setMinimumSize(200, 150);
  resize(640, 480);
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu_ = new QMenuBar(this);
  menu_->setObjectName("MainMenu");
  layout->setMenuBar(menu_);
  auto* mainPanel = new QHBoxLayout();
  // The includes panel on the left; the main window answers its buttons.
  auto* left = new QWidget(this);
  left->setObjectName("PanIncludes");
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(2, 2, 2, 2);
  leftLayout->addWidget(new QLabel("Includes", left));
  includes_ = new QListWidget(left);
  includes_->setObjectName("IncludesList");
  leftLayout->addWidget(includes_, 1);
  auto* buttons = new QHBoxLayout();
  auto* add = new QPushButton("Add", left);
  add->setObjectName("AddInclude");
  auto* remove = new QPushButton("Remove", left);
  remove->setObjectName("RemoveInclude");
  buttons->addWidget(add);
  buttons->addWidget(remove);
  leftLayout->addLayout(buttons);
  left->setFixedWidth(120);
  mainPanel->addWidget(left);
  // The tab control over the information list (hidden), with the bottom splitter bar between
  // them: 3 pixels high, hidden with the list, and leaving each side at least 20 pixels.
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName("SplitClientBottom");
  split->setHandleWidth(3);
  split->setChildrenCollapsible(false);
  tabs_ = new QTabWidget(split);
  tabs_->setObjectName("TabControl");
  // The tab bar's mouse presses pass through eventFilter first, which is how a right click on a
  // tab is caught.
  tabs_->tabBar()->installEventFilter(this);
  tabs_->setMinimumHeight(20);
  infoList_ = new QListWidget(split);
  infoList_->setObjectName("InfoList");
  infoList_->setMinimumHeight(20);
  split->addWidget(tabs_);
  split->addWidget(infoList_);
  split->setStretchFactor(0, 1);
  // In a QSplitter, handle 1 is the bar between the first and second widget; handle 0 stays
  // hidden.
  split->handle(1)->setCursor(Qt::SplitVCursor);
  infoList_->hide();
  mainPanel->addWidget(split, 1);
  layout->addLayout(mainPanel, 1);
  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setSizeGripEnabled(false);
  // The fourth panel takes the spare width (stretch 1, at least 200 pixels) because it holds the
  // file name; the other three keep to their contents, at least 80 pixels wide.
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
    panels_[i]->setMinimumWidth(i == 3 ? 200 : 80);
    if (i == 0) panels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(panels_[i], i == 3 ? 1 : 0);
  }
  layout->addWidget(status);
  // Brings a tab change made by the user into SetActiveModule. Changes made by the code are
  // skipped through switching_, and index -1, sent when no page is left, is skipped as well.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (!switching_ && index >= 0) SetActiveModule(index);
  });
  // Must run before the first module is made: it reads the saved block options, which
  // SetActiveModule then gives to that module's editor.
  BuildMenus();
  // The script window comes back where it was left, as the editor's other windows do.
  RestoreFormBounds(*this);
  // The window is never without a module unless its owner turns that off.
  if (autoCreateNewFile) NewModule("New", 0);
}

// Creates the menus with their actions and, on the way, loads the saved editor options, so the
// check marks and the fields start out equal. Most commands look up the active editor when they
// run, not when the menu is built.
void TFHEdit::BuildMenus() {
  QMenu* file = menu_->addMenu("&File");
  file->setObjectName("File1");
  // Adds one named menu entry and connects it to its function. An empty key text leaves the entry
  // without a shortcut.
  auto item = [this](QMenu* m, const char* name, const char* caption, const char* keys, std::function<void()> run) {
    QAction* a = m->addAction(caption);
    a->setObjectName(name);
    if (*keys) a->setShortcut(QKeySequence(keys));
    connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
  };
  item(file, "mnNew", "&New", "", [this] { NewModule("", 0); });
  item(file, "mnOpen", "&Open", "F3", [this] {
    const QString name = QFileDialog::getOpenFileName(this, "Open", HEditQ(defaultDir_),
                                                      "Text file (*.txt);;Any file (*)", nullptr);
    if (!name.isEmpty()) OpenModule(name.toStdString());
  });
  // Passes the module's own file name, so SaveModule writes straight to it; a module without a
  // name gets the Save As dialog instead.
  item(file, "mnSave", "&Save", "", [this] {
    if (ActiveEditor()) SaveModule(active_, ActiveEditor()->Text().FileName());
  });
  // The empty name is what sends SaveModule to its dialog branch.
  item(file, "mnSaveAs", "Save &As...", "", [this] { SaveModule(active_, ""); });
  item(file, "mnSaveAll", "Sa&ve All", "Shift+F2", [this] { SaveAllModified(); });
  // A refused close leaves the module in place, so the count stays above 0 and no replacement is
  // made.
  item(file, "mnClose", "&Close", "Alt+F3", [this] {
    CloseModule(active_);
    if (ModuleCount() == 0 && autoCreateNewFile) NewModule("New", 0);
  });
  item(file, "mnCloseAll", "C&lose All", "", [this] { CloseAllModules(); });
  // Goes through closeEvent, so while hideOnClose is set this hides the window and keeps its
  // modules.
  item(file, "mnExit", "Exit", "Alt+X", [this] { close(); });
  // The editor control takes these keys itself: the captions show them, the items hold none.
  QMenu* edit = menu_->addMenu("&Edit");
  edit->setObjectName("Edit1");
  // Wraps a text command so that it does nothing without an active editor. The command works on
  // the text object directly, so the control is asked to repaint afterwards.
  auto onText = [this](std::function<void(TEdText&)> run) {
    return [this, run] {
      if (TMyEdit* e = ActiveEditor()) {
        run(e->Text());
        e->viewport()->update();
      }
    };
  };
  item(edit, "mnUndo", "&Undo\tAlt+BkSp", "", onText([](TEdText& t) { t.Undo(); }));
  item(edit, "mnCut", "Cu&t\tShift+Del", "", onText([](TEdText& t) { t.CutToClipboard(); }));
  item(edit, "mnCopy", "&Copy\tCtrl+Ins", "", onText([](TEdText& t) { t.CopyToClipboard(); }));
  item(edit, "mnPaste", "&Paste\tShift+Ins", "", onText([](TEdText& t) { t.PasteFromClipboard(); }));
  item(edit, "mnDelete", "&Delete\tCtrl+Del", "", onText([](TEdText& t) { t.DeleteBlock(); }));
  item(edit, "mnSelectAll", "Se&lect all\tCtrl+A", "", onText([](TEdText& t) { t.SelectAll(); }));
  QMenu* search = menu_->addMenu("&Search");
  search->setObjectName("Search1");
  item(search, "mnFind", "&Find\tCtrl+F", "", [this] {
    TMyEdit* e = ActiveEditor();
    if (!e || !e->Text().AskFind()) return;
    if (!e->Text().options->findInFiles) {
      e->Text().FindFirst();
      return;
    }
    // Searching in files starts at the first tab, not at the active one. Each module is made
    // active before it is searched, so the one with the match stays in front; without a match the
    // last tab does.
    for (int i = 0; i < ModuleCount(); ++i) {
      SetActiveModule(i);
      if (Module(i)->Text().FindFirst()) return;
    }
  });
  item(search, "mnFindNext", "Find &Next\tCtrl+L", "", [this] {
    TMyEdit* e = ActiveEditor();
    if (!e || e->Text().FindNext() || !e->Text().options->findInFiles) return;
    // Goes on from the top of the tabs to the right and does not wrap round: with tab 1 of 4
    // active, tabs 2 and 3 are searched and tab 0 is not.
    for (int i = active_ + 1; i < ModuleCount(); ++i) {
      SetActiveModule(i);
      if (Module(i)->Text().FindFirst()) return;
    }
  });
  item(search, "mnReplace", "&Replace\tCtrl+R", "", onText([](TEdText& t) { t.Replace(); }));
  QMenu* options = menu_->addMenu("&Options");
  options->setObjectName("Options1");
  auto key = TRegTree::CreateEditorKey(kHEditKey);
  // The second argument is the value used when nothing is stored yet.
  persistent_ = key->ReadBool("PersistenBlocks", false);
  overwrite_ = key->ReadBool("OverwriteBlocks", true);
  EditorFontName() = QString::fromStdString(key->ReadString("FontName", EditorFontName().toStdString()));
  EditorFontSize() = key->ReadInt("FontSize", EditorFontSize());
  // Writes all four options together, whichever one changed, so the stored set matches the current
  // values.
  auto store = [this] {
    auto k = TRegTree::CreateEditorKey(kHEditKey);
    k->WriteBool("PersistenBlocks", persistent_);
    k->WriteBool("OverwriteBlocks", overwrite_);
    k->WriteString("FontName", EditorFontName().toStdString());
    k->WriteInt("FontSize", EditorFontSize());
  };
  QAction* p = item(options, "OptionPersistentBlocks", "&Persistent Blocks", "", [] {});
  QAction* o = item(options, "OptionOverwriteBlocks", "&Overwrite Blocks", "", [] {});
  for (QAction* a : {p, o}) a->setCheckable(true);
  // The saved states are set before the toggled signals are connected, so restoring them does not
  // write the settings back.
  p->setChecked(persistent_);
  o->setChecked(overwrite_);
  connect(p, &QAction::toggled, this, [this, store](bool on) {
    persistent_ = on;
    store();
    // Activating the same module again hands the new flag to its editor. The other editors receive
    // it when they are next activated.
    SetActiveModule(active_);
  });
  connect(o, &QAction::toggled, this, [this, store](bool on) {
    overwrite_ = on;
    store();
    SetActiveModule(active_);
  });
  item(options, "SelectFont1", "Select Font", "", [this, store] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(EditorFontName(), EditorFontSize()), this);
    if (!ok) return;
    EditorFontName() = font.family();
    EditorFontSize() = font.pointSize();
    // Unlike the block options, the font goes to all open editors at once.
    for (TMyEdit* e : editors_) e->SetEditorFont(font);
    store();
  });
  QMenu* tools = menu_->addMenu("&Tools");
  tools->setObjectName("Tools1");
  item(tools, "Identify1", "Identify", "", [this] {
    std::string word;
    // Without an active editor the word stays empty, and onIdentify is still called with it.
    if (TMyEdit* e = ActiveEditor()) word = e->Text().GetWordAt(e->Text().Cursor().column, e->Text().Cursor().line);
    if (onIdentify) onIdentify(word);
  });
  // Page switching: only the shortcuts show.
  auto page = [this](int delta) {
    // Steps round the tabs in a ring. Adding n before the second remainder keeps the index from
    // going negative: with 3 modules and tab 0 active, a step of -1 gives (-1 + 3) % 3 = 2. With
    // fewer than two modules nothing happens.
    const int n = ModuleCount();
    if (n >= 2) SetActiveModule(((active_ + delta) % n + n) % n);
  };
  for (const char* keys : {"Ctrl+Tab", "F6"}) {
    auto* s = new QShortcut(QKeySequence(keys), this);
    connect(s, &QShortcut::activated, this, [page] { page(1); });
  }
  for (const char* keys : {"Ctrl+Shift+Tab", "Shift+F6"}) {
    auto* s = new QShortcut(QKeySequence(keys), this);
    connect(s, &QShortcut::activated, this, [page] { page(-1); });
  }
}

int TFHEdit::ModuleCount() const { return static_cast<int>(editors_.size()); }

// Gives null for an index out of range. ActiveEditor relies on this, since active_ is -1 when no
// module is active.
TMyEdit* TFHEdit::Module(int index) const {
  return index >= 0 && index < ModuleCount() ? editors_[static_cast<size_t>(index)] : nullptr;
}

std::string TFHEdit::TabCaption(int index) const {
  return index >= 0 && index < tabs_->count() ? tabs_->tabText(index).toStdString() : std::string();
}

void TFHEdit::SetTabCaption(int index, const std::string& caption) {
  if (index >= 0 && index < tabs_->count()) tabs_->setTabText(index, HEditQ(caption));
}

std::string TFHEdit::GetActiveModuleName() const { return TabCaption(active_); }

void TFHEdit::SetDefaultExt(const std::string& ext) { defaultExt_ = WithLeadingDot(ext); }

// Changes the caption and the hint alone; the file name kept by the module's text, which Save
// uses, stays as it was.
void TFHEdit::SetActiveTabFileName(const std::string& fileName) {
  if (active_ < 0) return;
  SetTabCaption(active_, ModuleCaption(fileName, defaultExt_));
  tabs_->setTabToolTip(active_, HEditQ(fileName));
}

// Creates an editor, hooks its callbacks, inserts it as a tab, makes it active and returns its
// index. It reads no file: OpenModule loads the text afterwards.
int TFHEdit::AddModuleTab(const std::string& fileName, int position) {
  auto* edit = new TMyEdit(tabs_);
  edit->setObjectName(QString("ScriptEdit%1").arg(++editorNumber_));
  TEdText& text = edit->Text();
  text.SetFileName(fileName);
  auto refresh = [this] { UpdateStatusBar(); };
  text.onChange = refresh;
  text.onCursorMove = refresh;
  text.onAllChangesRemoved = refresh;
  // The insert state is shared by the window: switching it in one editor stores it here, and
  // SetActiveModule gives it to the next editor shown.
  text.onInsertStateChange = [this, edit] {
    insertMode_ = edit->Text().InsertMode();
    UpdateStatusBar();
  };
  // The file name is read when the breakpoint changes, so a module renamed since its creation is
  // reported under its current name.
  text.onBreakPointChanged = [this, edit](int32_t line, bool state) {
    if (onBreakPointChanged) onBreakPointChanged(edit->Text().FileName(), line, state);
  };
  text.SetInsertMode(insertMode_);
  // Position 0 means append, so a new tab cannot be put in front of the first. With 3 modules,
  // position 1 inserts at index 1, while 0, -1 and 5 all give index 3.
  const int at = position <= 0 || position > ModuleCount() ? ModuleCount() : position;
  // The insertion can change the current page before the new editor is in editors_, when page and
  // editor indexes do not match yet; the guard holds the signal back until SetActiveModule runs
  // below.
  switching_ = true;
  tabs_->insertTab(at, edit, HEditQ(ModuleCaption(fileName, defaultExt_)));
  switching_ = false;
  tabs_->setTabToolTip(at, HEditQ(fileName));
  editors_.insert(editors_.begin() + at, edit);
  SetActiveModule(at);
  text.SetCursorPos(1, 1);
  return at;
}

// Removes a tab without asking, unsaved changes included; callers that must protect the text call
// CanCloseModule first.
void TFHEdit::RemoveModuleTab(int index) {
  if (!Module(index)) return;
  TMyEdit* edit = editors_[static_cast<size_t>(index)];
  editors_.erase(editors_.begin() + index);
  switching_ = true;
  tabs_->removeTab(index);
  switching_ = false;
  // QTabWidget::removeTab does not delete the page, so the editor is deleted here, and only once
  // control is back in the event loop.
  edit->deleteLater();
  // The old index may now belong to a different editor, since those behind the removed one moved
  // down. Clearing it keeps SetActiveModule from hiding the wrong one.
  active_ = -1;
  // The right-hand neighbour takes over, or the new last tab: of 3 modules, removing index 1
  // activates the former index 2, and removing index 2 activates index 1.
  if (ModuleCount() > 0) SetActiveModule(std::min(index, ModuleCount() - 1));
}

// Makes a module active and passes it the window's insert mode and block options. An index out of
// range sets active_ to -1 and leaves the tabs alone. Calling it with the index already active is
// useful: it applies changed options again.
void TFHEdit::SetActiveModule(int index) {
  const int old = active_;
  active_ = Module(index) ? index : -1;
  if (active_ < 0) return;
  switching_ = true;
  tabs_->setCurrentIndex(active_);
  switching_ = false;
  TMyEdit* edit = ActiveEditor();
  edit->Text().SetInsertMode(insertMode_);
  edit->Text().persistentBlocks = persistent_;
  edit->Text().overwriteBlocks = overwrite_;
  edit->show();
  UpdateStatusBar();
  // Focus is given only in a visible window, so callers that want the cursor there show the window
  // first, as GotoModuleLine does.
  if (isVisible()) edit->setFocus();
  if (old != active_ && Module(old)) Module(old)->hide();
}

// Completes a name with the default folder and extension, each only where it is missing. With
// folder "scripts" and extension ".PAS", "abc" becomes "scripts/abc.PAS", while "sub/abc.txt"
// stays as it is.
std::string TFHEdit::WithDefaults(std::string name) const {
  if (BareFileName(name) == name && !defaultDir_.empty()) {
    std::string dir = defaultDir_;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    name = dir + name;
  }
  // The dot is looked for in the bare name, so one in a folder name does not count: "v1.2/abc"
  // still gets the extension.
  const std::string bare = BareFileName(name);
  if (bare.find('.') == std::string::npos) name += defaultExt_;
  return name;
}

// The text comes back trimmed even after Cancel, so the caller must check ok before using it.
std::string TFHEdit::AskName(const char* caption, const std::string& proposal, bool& ok) {
  QInputDialog dialog(this);
  dialog.setObjectName("InputQuery");
  dialog.setWindowTitle(caption);
  dialog.setLabelText("File name");
  dialog.setTextValue(HEditQ(proposal));
  ok = dialog.exec() == QDialog::Accepted;
  return dialog.textValue().trimmed().toStdString();
}

// Adds an empty module in a tab; nothing is written to disk until it is saved. A given name is
// used without asking, and cleanNewName is applied to typed names alone.
bool TFHEdit::NewModule(const std::string& name, int position) {
  std::string chosen = name;
  if (chosen.empty()) {
    bool ok = false;
    chosen = AskName("Input File Name", "New" + std::to_string(newCounter_), ok);
    if (ok && cleanNewName) chosen = cleanNewName(chosen);
    if (!ok || chosen.empty()) return false;
    // Counts accepted names, so after a cancelled dialog the same proposal, such as "New1", is
    // offered again.
    ++newCounter_;
  }
  // The extension is added here only together with the default folder: without one, "New" stays
  // "New", and SaveModule adds the extension later.
  if (BareFileName(chosen) == chosen && !defaultDir_.empty()) chosen = WithDefaults(chosen);
  return AddModuleTab(chosen, position) >= 0;
}

bool TFHEdit::OpenModule(const std::string& fileName) {
  try {
    // An untouched "New" module is only a placeholder, so it makes way for the opened file.
    if (TMyEdit* e = ActiveEditor(); e && GetActiveModuleName() == "New" && !e->Text().Modified()) RemoveModuleTab(active_);
    const int at = AddModuleTab(fileName, 0);
    std::string packed;
    // The file on disk comes first and readPacked is asked only when that fails. If neither gives
    // a text, the tab just added is taken away again.
    if (!Module(at)->Text().LoadFromFile(fileName)) {
      if (!readPacked || !readPacked(fileName, packed)) {
        RemoveModuleTab(at);
        return false;
      }
      Module(at)->Text().LoadText(packed, fileName);
    }
    Module(at)->Text().SetFileName(fileName);
    Module(at)->Text().SetCursorPos(1, 1);
    Module(at)->viewport()->update();
    UpdateStatusBar();
    return true;
  } catch (const std::exception&) {
    HEditErrorBox(this, "Critical Error during Load File in function LoadFile.");
    return false;
  }
}

// Asks for a file and writes the module there; Cancel gives false. The module takes the new name
// only after a successful write. The tab caption is left to SaveModule.
bool TFHEdit::SaveModuleAs(int index, const std::string& proposal) {
  TMyEdit* e = Module(index);
  if (!e) return false;
  try {
    const QString name = QFileDialog::getSaveFileName(this, "Save As", HEditQ(proposal), "Text file (*.txt);;Any file (*)");
    if (name.isEmpty()) return false;
    const bool saved = e->Text().SaveToFile(name.toStdString());
    if (saved) e->Text().SetFileName(name.toStdString());
    return saved;
  } catch (const std::exception&) {
    HEditErrorBox(this, "Critical Error during Save File As in function SavedFileAs.");
    return false;
  }
}

// Writes directly when both the module and the call have a name, and otherwise asks through
// SaveModuleAs. True means the text was written, which CanCloseModule relies on before a module is
// dropped.
bool TFHEdit::SaveModule(int index, const std::string& name) {
  TMyEdit* e = Module(index);
  if (!e) return false;
  try {
    // Kept to tell afterwards whether saving changed the name. A module named "New" is written to
    // "New.PAS", so its tab caption and hint have to be renewed.
    const std::string before = e->Text().FileName();
    bool saved = false;
    if (!before.empty() && !name.empty()) {
      const std::string target = BareFileName(name).find('.') == std::string::npos ? name + defaultExt_ : name;
      saved = e->Text().SaveToFile(target);
      // Leads to the error box below. The name is set only after this point, so a failed write
      // leaves the module with its old one.
      if (!saved) throw std::runtime_error("Cannot write to file " + target);
      e->Text().SetFileName(target);
    } else {
      // The dialog proposes the module's own name, else the given one, else the tab caption.
      std::string proposal = !before.empty() ? before : !name.empty() ? name : TabCaption(index);
      saved = SaveModuleAs(index, WithDefaults(proposal));
    }
    if (saved && e->Text().FileName() != before) {
      SetTabCaption(index, ModuleCaption(e->Text().FileName(), defaultExt_));
      tabs_->setTabToolTip(index, HEditQ(e->Text().FileName()));
    }
    UpdateStatusBar();
    return saved;
  } catch (const std::exception&) {
    HEditErrorBox(this, "Critical Error during Save File in function SavedFile.");
    return false;
  }
}

// Asks whether a module may go, but does not remove it. Missing and unmodified modules pass
// without a question; after Yes the answer depends on the save, so a cancelled or failed save also
// stops the closing.
bool TFHEdit::CanCloseModule(int index) {
  TMyEdit* e = Module(index);
  if (!e || !e->Text().Modified()) return true;
  QMessageBox box(QMessageBox::Warning, "Editor",
                  HEditQ("File '" + e->Text().FileName() + "' was modified. Save changes ?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setObjectName("SaveChangesBox");
  const int answer = box.exec();
  if (answer == QMessageBox::Yes) return SaveModule(index, e->Text().FileName());
  return answer == QMessageBox::No;
}

// Creates no replacement when the last module goes; the Close menu command does that itself.
bool TFHEdit::CloseModule(int index) {
  if (!Module(index) || !CanCloseModule(index)) return false;
  RemoveModuleTab(index);
  return true;
}

bool TFHEdit::CloseAllModules() {
  // Asks about all modules before any is removed, so a Cancel at the third leaves every tab open,
  // though modules answered with Yes are saved by then.
  for (int i = 0; i < ModuleCount(); ++i)
    if (!CanCloseModule(i)) return false;
  while (ModuleCount() > 0) RemoveModuleTab(ModuleCount() - 1);
  // Proposals for new names start at "New1" again.
  newCounter_ = 1;
  if (autoCreateNewFile) NewModule("New", 0);
  return true;
}

// Stops at the first save that fails or is cancelled and then returns false; the modules after it
// stay modified. With nothing to save the result is true.
bool TFHEdit::SaveAllModified() {
  bool ok = true;
  for (int i = 0; i < ModuleCount() && ok; ++i)
    if (Module(i)->Text().Modified()) ok = SaveModule(i, Module(i)->Text().FileName());
  UpdateStatusBar();
  return ok;
}

// Gives the active module another name without touching the disk; the next save writes to the new
// name. The caption becomes the name exactly as given.
void TFHEdit::RenameModule(const std::string& name) {
  TMyEdit* e = ActiveEditor();
  if (!e) return;
  std::string chosen = name;
  if (chosen.empty()) {
    bool ok = false;
    chosen = AskName("Input new File Name", BareFileName(e->Text().FileName()), ok);
    if (!ok) return;
  }
  if (chosen.empty()) return;
  SetTabCaption(active_, chosen);
  e->Text().SetFileName(chosen);
  UpdateStatusBar();
}

TMyEdit* TFHEdit::FindModule(const std::string& moduleName) const {
  for (int i = 0; i < ModuleCount(); ++i)
    if (SameTextIgnoringCase(TabCaption(i), moduleName)) return Module(i);
  return nullptr;
}

bool TFHEdit::GotoModuleLine(const std::string& fileName, int line) {
  bool result = false;
  const std::string bare = BareFileName(fileName);
  for (int i = 0; i < ModuleCount(); ++i) {
    TEdText& text = Module(i)->Text();
    if (!SameTextIgnoringCase(BareFileName(text.FileName()), bare)) continue;
    if (!isVisible()) show();
    SetActiveModule(i);
    result = line >= 1 && line <= text.LineCount();
    if (result) {
      // The line is shown in the marked-line colours (a compile error, the debugger's place)
      // until the next change.
      text.GotoAndMarkLine(line);
      text.SetTopLine(line);
      Module(i)->viewport()->update();
    }
  }
  return result;
}

// Takes the first matching module that has the line, passing over shorter ones. An empty result
// can mean an empty line as well as no match.
std::string TFHEdit::GetModuleLineText(const std::string& fileName, int line) const {
  const std::string bare = BareFileName(fileName);
  for (TMyEdit* e : editors_)
    if (SameTextIgnoringCase(BareFileName(e->Text().FileName()), bare) && line >= 1 && line <= e->Text().LineCount())
      return e->Text().GetLineText(line);
  return {};
}

std::vector<int> TFHEdit::GetBreakpointLines(const std::string& fileName) const {
  std::vector<int> lines;
  const std::string bare = BareFileName(fileName);
  // Matching modules add their lines one after another, so the list ascends within each module and
  // a number can occur twice.
  for (TMyEdit* e : editors_) {
    if (BareFileName(e->Text().FileName()) != bare) continue;
    for (int32_t l = 1; l <= e->Text().LineCount(); ++l)
      if (e->Text().GetBreakPoint(l)) lines.push_back(l);
  }
  return lines;
}

void TFHEdit::UpdateStatusBar() {
  TMyEdit* e = ActiveEditor();
  if (!e) return;
  const TEdText& t = e->Text();
  panels_[0]->setText(QString("%1:  %2   ").arg(t.Cursor().column).arg(t.Cursor().line));
  panels_[1]->setText(t.Modified() ? "Modified" : "");
  panels_[2]->setText(t.InsertMode() ? "Insert" : "Overwrite ");
  panels_[3]->setText(HEditQ(t.FileName()));
}

// ActivationChange arrives both when the window gains and when it loses activation; isActiveWindow
// tells which. The event goes on to QWidget in either case.
void TFHEdit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      if (TMyEdit* e = ActiveEditor(); e && isVisible()) e->setFocus();
      UpdateStatusBar();
      if (onEditorActivate) onEditorActivate();
    } else if (onEditorDeactivate) {
      onEditorDeactivate();
    }
  }
  QWidget::changeEvent(event);
}

void TFHEdit::closeEvent(QCloseEvent* event) {
  // Hiding keeps the modules and their unsaved text, so no question is asked. The event must be
  // ignored, or Qt would go on to close the window.
  if (hideOnClose) {
    hide();
    event->ignore();
    return;
  }
  if (CloseAllModules()) event->accept();
  else event->ignore();
}

void TFHEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance Qt would not deliver the drop to dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFHEdit::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Looks at no more than the first 51 entries (0 to 50); those that are not local files are
  // skipped but count. A file that fails to open does not stop the rest.
  for (int i = 0; i < urls.size() && i <= 50; ++i)
    if (urls[i].isLocalFile()) OpenModule(urls[i].toLocalFile().toStdString());
  event->acceptProposedAction();
}

bool TFHEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const int at = tabs_->tabBar()->tabAt(mouse->position().toPoint());
      // The clicked module becomes active before the callback runs, so the callback finds it as
      // the active one. A click beside the tabs keeps the current module and still calls it.
      if (at >= 0) SetActiveModule(at);
      if (onPageRightClick) onPageRightClick();
      // Returning true ends the event here, so the tab bar does not handle the right press itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zk::ed
