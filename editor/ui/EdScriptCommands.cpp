/*
 * Joins the script window to the open mission: loads and saves its module and library sources,
 * compiles them, and fills the debugger from the result. InstallScriptModuleCommands sets the
 * handlers; most start from the lists in GameSession(), which name the modules with a "+" or "-"
 * mark and the libraries without one. A compile reads the sources from disk, so the commands save
 * the modified modules before they call CompileMission. Source numbers count the mission's modules
 * first and the libraries after them, in compile errors, breakpoints and debugger alike. Errors
 * met while a mission is being opened are kept aside until LoadMissionScripts has opened the tabs,
 * and are shown then.
 */
#include "editor/ui/EdScriptCommands.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QApplication>
#include <QDialog>

#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/scripting/EdMissionDialogsLogic.h"
#include "editor/scripting/EdScriptModules.h"
#include "editor/ui/EdDebugForm.h"
#include "editor/ui/EdIdentifyForm.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionCommands.h"
#include "editor/ui/EdMyEdit.h"
#include "editor/ui/EdScriptWindow.h"
#include "editor/scripting/EdCodeBin.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDebug.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SScriptVM.h"
#include "engine/session/USessionState.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <iterator>
#include <utility>
#include <vector>

namespace zk::ed {
namespace {

QString ScriptQ(const std::string& s) { return QString::fromStdString(s); }

// Modal: returns once the box is closed. The object name tells the boxes apart for code that looks
// widgets up by name, such as the play driver.
void ScriptBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text, const char* name) {
  QMessageBox box(icon, "Brenmark Ed", ScriptQ(text), QMessageBox::Ok, owner);
  box.setObjectName(name);
  box.exec();
}

// Binary mode keeps carriage returns, which the progress window counts as lines. On failure
// `bytes` stays as it was, so callers that ignore the result pass in an empty string.
bool ReadScriptFile(const std::string& path, std::string& bytes) {
  std::ifstream in(fs::NativePath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The folder with "/" only (a mission in a sub-folder is named with a backslash).
std::string ModuleFolder(const std::string& mission) {
  // The result must end in a slash, as callers append file names to it directly.
  std::string folder = MissionFolderPath(CurrentMissionPlace(), mission);
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
}
// Drops one leading mark from a list entry: "+Intro" and "-Intro" both give "Intro.src" in the
// mission's folder, and so does a bare "Intro". The test for an empty entry comes first because
// entry[0] is read after it.
std::string ModuleFile(const std::string& mission, const std::string& entry) {
  return ModuleFolder(mission) + (entry.empty() || (entry[0] != '+' && entry[0] != '-') ? entry : entry.substr(1)) + ".src";
}
// Takes the library's name without mark or extension. With an empty game folder the path stays
// relative and starts at "VESK".
std::string LibraryFile(const std::string& name) {
  std::string folder = fs::GameFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "VESK/Libraries/" + name + ".src";
}

// A new library source in the game's "VESK/Libraries": the typed name cleaned like a mission's
// (so it stays a plain file name in that folder); its file made empty when there is none. The
// library's name, empty when nothing is left of the typed one; a folder or file that cannot be
// made is an error.
std::string NewLibrarySource(const std::string& typed) {
  // The cleaned name is what gets listed and returned, so it may differ from what was typed. An
  // existing source of that name is left untouched and its name returned, which makes "New" with a
  // known name simply choose it.
  const std::string name = CleanMissionName(typed);
  if (name.empty()) return {};
  const std::string path = LibraryFile(name);
  if (!fs::FileExists(path)) {
    if (!fs::ForceDirs(path.substr(0, path.find_last_of('/') + 1)) || !fs::WriteWholeFile(path, "", 0))
      throw EInOutError("Cannot write to file " + path);
  }
  return name;
}

// The library picker "Add Include File": every library source of the game's "VESK/Libraries" by
// its name without ".src", the first chosen; the chosen name, empty when cancelled or none.
std::string PickLibraryInclude(QWidget* owner) {
  // Returns the bare name; putting the library into the mission is left to the caller. The dialog
  // lives on the stack and owns its widgets, so they go with it on return.
  QDialog dialog(owner);
  dialog.setObjectName("FrmAddIncludes");
  dialog.setWindowTitle("Add Include File");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Select a include file to add to the mission", &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("IncludesLB");
  layout->addWidget(list);
  // The folder is cut out of a sample path: "VESK/Libraries/x.src" less the five characters of
  // "x.src" leaves "VESK/Libraries/" with its slash. A change to the form of LibraryFile's paths
  // must be followed here.
  const std::string libraryFolder = LibraryFile("x");
  std::vector<fs::DirItem> items;
  if (fs::ListDir(libraryFolder.substr(0, libraryFolder.size() - 5), items))
    for (const fs::DirItem& item : items) {
      const std::string& n = item.name;
      // A name must be longer than the extension, so a file called just ".src" is not offered as a
      // library without a name. The comparison is exact: "A.SRC" is left out.
      if (!item.info.isDir && n.size() > 4 && n.compare(n.size() - 4, 4, ".src") == 0)
        list->addItem(ScriptQ(n.substr(0, n.size() - 4)));
    }
  if (list->count() > 0) list->setCurrentRow(0);
  auto* buttons = new QHBoxLayout();
  auto* ok = new QPushButton("Add", &dialog);
  ok->setObjectName("ButOpen");
  // A library the game does not have yet: an empty source of that name, listed and chosen.
  auto* create = new QPushButton("&New", &dialog);
  create->setObjectName("ButNew");
  auto* cancel = new QPushButton("&Cancel", &dialog);
  cancel->setObjectName("ButCancel");
  buttons->addWidget(ok);
  buttons->addWidget(create);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(create, &QPushButton::clicked, &dialog, [&dialog, list] {
    QInputDialog ask(&dialog);
    ask.setObjectName("InputQuery");
    ask.setWindowTitle("Input File Name");
    ask.setLabelText("File name");
    if (ask.exec() != QDialog::Accepted) return;
    QString name;
    // An exception must not leave a slot, since Qt does not carry it through the event loop. On
    // failure `name` stays empty and the return below leaves the list alone.
    try {
      name = ScriptQ(NewLibrarySource(ask.textValue().toStdString()));
    } catch (const std::exception& e) {
      ScriptBox(&dialog, QMessageBox::Critical, e.what(), "ScriptNotWritten");
    }
    if (name.isEmpty()) return;
    // The name is added just when the list lacks it; the second search therefore finds an item and
    // front() is valid.
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) list->addItem(name);
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).front());
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // "Add" with an empty list also closes the dialog as accepted, hence the test for a current
  // item.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return {};
  return list->currentItem()->text().toStdString();
}

// Escape or closing the box counts as Cancel, as Qt takes the Cancel button for both.
bool ScriptConfirm(QWidget* owner, const char* text) {
  QMessageBox box(QMessageBox::Question, "Brenmark Ed", text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setObjectName("ConfirmBox");
  return box.exec() != QMessageBox::Cancel;
}

// The module editor of a mission list entry: bound to the entry's file in the open mission's folder,
// or showing the entry as its tab caption.
TMyEdit* MissionModuleEditor(TFHEdit& hedit, const std::string& entry) {
  // The file is compared first, since a tab's caption may differ from the list entry; the caption
  // search comes second, for an editor bound to some other file. The result can be null when the
  // module has no tab.
  const std::string path = ModuleFile(EditorState().CurrentMission, entry);
  for (int i = 0; i < hedit.ModuleCount(); ++i) {
    TMyEdit* e = hedit.Module(i);
    if (fs::SameFileName(e->Text().FileName(), path)) return e;
  }
  return hedit.FindModule(entry);
}

// Modules are written before the list that names them. Without an open mission nothing is saved.
void SaveAll(TFHEdit& hedit) {
  const std::string mission = EditorState().CurrentMission;
  if (mission.empty()) return;
  SaveMissionScripts(hedit, mission);
  WriteSourcesList(ModuleFolder(mission));
}

// Gives the first tab with exactly that caption, marks included ("+Intro", "*Lib*"), or -1 when
// there is none.
int TabOfCaption(TFHEdit& hedit, const std::string& caption) {
  for (int i = 0; i < hedit.ModuleCount(); ++i)
    if (hedit.TabCaption(i) == caption) return i;
  return -1;
}

// True once the scheduler has finished its first tick; the compile commands then restart the
// mission before they compile.
bool ScriptRanInGameMode() { return ScriptScheduler().firstTickDone; }

// Saves the modified modules; the open mission's folder is made first (a mission of the game's
// archives has none until its first save).
void SaveModifiedModules(TFHEdit& hedit) {
  if (!EditorState().CurrentMission.empty()) fs::ForceDirs(ModuleFolder(EditorState().CurrentMission));
  hedit.SaveAllModified();
}

// Shows the source line of the stopped thread.
void ShowStoppedLine(TFHEdit& hedit) {
  const TScriptThread* t = ScriptScheduler().breakThread;
  const TScriptDebugger& d = EditorScriptDebugger();
  // The position indexes the debugger's per-word tables, so it must lie in 0 to kDebugCodeWords -
  // 1. A dead thread may still be referenced here and shows nothing.
  if (!t || !t->alive || t->position < 0 || t->position >= kDebugCodeWords) return;
  const int line = d.lineNumber[size_t(t->position)];
  // Positions without a source line hold no positive number, and the editor then stays where it
  // is.
  if (line > 0) hedit.GotoModuleLine(ScriptSourceFileName(d.lineSource[size_t(t->position)]), line);
}

}  // namespace

void ShowStoppedScriptLine(TFHEdit& hedit) { ShowStoppedLine(hedit); }

// Writes the listed modules into the folder of `target`. Saving in place skips unchanged ones;
// saving elsewhere writes them all, either as a copy, with the editors left on the old files, or,
// with continueOnTarget, as the mission to work on from then on. Modules without a tab are passed
// over, and the first file that cannot be written throws, leaving the earlier ones written.
void SaveMissionScripts(TFHEdit& hedit, const std::string& target, bool continueOnTarget) {
  const std::string current = EditorState().CurrentMission;
  // Folders are compared instead of mission names, so that two spellings of one folder still count
  // as saving in place.
  const bool here = fs::SameFileName(ModuleFolder(target), ModuleFolder(current));
  for (const std::string& entry : GameSession().missionModules) {
    TMyEdit* e = MissionModuleEditor(hedit, entry);
    if (!e) continue;
    const std::string path = ModuleFile(target, entry);
    // Skipped just when nothing would change: same folder, no edits and the editor already bound
    // to this path. An editor bound to another file is still written.
    if (here && !e->Text().Modified() && fs::SameFileName(e->Text().FileName(), path)) continue;
    // Made inside the loop, so a save with nothing to write creates no folder.
    if (!fs::ForceDirs(ModuleFolder(target))) throw EInOutError("Cannot write to file " + path);
    if (!continueOnTarget && !here) {
      // A copy: the module's text goes into the copy; the editor stays on the open mission's file.
      WriteFileReplacing(path, e->Text().Text());
      continue;
    }
    if (!e->Text().SaveToFile(path)) throw EInOutError("Cannot write to file " + path);
  }
  // Modules created later take their folder from these defaults, so they must follow the mission
  // to its new place.
  if (continueOnTarget) {
    hedit.SetDefaultExt(".src");
    hedit.SetDefaultDir(ModuleFolder(target));
  }
  hedit.UpdateStatusBar();
}

// ---------------------------------------------------------------------------------------------
// The progress window

TFProgress::TFProgress(QWidget* parent) : QDialog(parent) {
  setObjectName("FProgress");
  setWindowTitle("VESK Compile Progress");
  setWindowFlag(Qt::Tool, true);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("PCProgress");
  auto* compile = new QWidget(pages_);
  compile->setObjectName("TSCompile");
  auto* c = new QVBoxLayout(compile);
  modules_ = new QListWidget(compile);
  modules_->setObjectName("LBModules");
  c->addWidget(modules_, 1);
  // Builds one row of caption and counter and returns the counter's label, whose text is replaced
  // as the compile runs. The fixed-width font keeps the numbers from jumping.
  auto counter = [compile, c](const char* caption, const char* name) {
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(caption, compile));
    auto* label = new QLabel("     /     ", compile);
    label->setObjectName(name);
    label->setFont(QFont("DejaVu Sans Mono"));
    row->addWidget(label, 1);
    c->addLayout(row);
    return label;
  };
  modLines_ = counter("Module lines:", "LabModLines");
  totLines_ = counter("Total lines:", "LabTotLines");
  bar_ = new QProgressBar(compile);
  bar_->setObjectName("PBComp");
  c->addWidget(bar_);
  auto* linker = new QWidget(pages_);
  linker->setObjectName("TSLinker");
  auto* l = new QVBoxLayout(linker);
  l->addWidget(new QLabel("Linking...", linker));
  // The order of adding fixes the page numbers: StartCompile shows page 0 and SwitchToLinkerPage
  // page 1.
  pages_->addWidget(compile);
  pages_->addWidget(linker);
  layout->addWidget(pages_, 1);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("ButCancel");
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  // Stops nothing by itself: the flag is read by the compile through the observer's `cancelled`
  // function. The click arrives while SetModuleLine handles pending events.
  connect(cancel, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    close();
  });
  resize(300, 260);
}

// The same window may serve one compile after another, so counts, list and the cancel flag of the
// last run are cleared. It is shown without a loop of its own, so the compile goes on in the
// caller.
void TFProgress::StartCompile() {
  cancelled_ = false;
  pages_->setCurrentIndex(0);
  modules_->clear();
  lines_.clear();
  current_ = -1;
  total_ = finished_ = 0;
  modLines_->setText("     /     ");
  totLines_->setText("     /     ");
  show();
}

// Call it for the modules between StartCompile and the compile itself, as the totals are shown
// from the start. At most 100 are listed; the rest compile without a row and add nothing to the
// total.
void TFProgress::AddModule(const std::string& module, const std::string& fileText) {
  if (lines_.size() >= 100) return;
  const int n = CountCarriageReturns(fileText);
  modules_->addItem(ScriptQ(module));
  // Kept in step with the list widget: row i of `modules_` has its line count in lines_[i], which
  // BeginModule relies on.
  lines_.push_back(n);
  total_ += n;
  // The upper end is at least 1, because a Qt progress bar with the range 0 to 0 shows a busy
  // animation instead of a position.
  bar_->setRange(0, std::max(total_, 1));
  bar_->setValue(0);
  // Drawn at once, since the event loop does not run while the files are read.
  repaint();
}

// Finds the row by its text, the module's name without mark. One that is not listed leaves
// current_ at -1 and counts as having 0 lines; of two equal names the first is taken.
void TFProgress::BeginModule(const std::string& module) {
  current_ = -1;
  for (int i = 0; i < modules_->count(); ++i)
    if (modules_->item(i)->text() == ScriptQ(module)) {
      current_ = i;
      modules_->setCurrentRow(i);
      break;
    }
  SetModuleLine(0);
}

void TFProgress::SetModuleLine(int n) {
  const int of = current_ >= 0 ? lines_[size_t(current_)] : 0;
  modLines_->setText(ScriptQ(ProgressCounterText(n, of)));
  totLines_->setText(ScriptQ(ProgressCounterText(finished_ + n, total_)));
  // Unlisted modules report lines that the total lacks, so the sum can pass the maximum; Qt
  // ignores such a value, and the bar would stop moving.
  bar_->setValue(std::min(finished_ + n, bar_->maximum()));
  // The compile runs in the user interface's thread, so this is where the window redraws and a
  // click on Cancel gets through. Other pending events are handled here too, in the middle of the
  // compile.
  QApplication::processEvents();
}

// Adds the count taken from the file, whatever line was reported last, so that the finished lines
// add up to the total.
void TFProgress::EndModule() {
  const int n = current_ >= 0 ? lines_[size_t(current_)] : 0;
  finished_ += n;
  modLines_->setText(ScriptQ(ProgressCounterText(n, n)));
  totLines_->setText(ScriptQ(ProgressCounterText(finished_, total_)));
  bar_->setValue(std::min(finished_, bar_->maximum()));
}

void TFProgress::SwitchToLinkerPage() { pages_->setCurrentIndex(1); }

// ---------------------------------------------------------------------------------------------

TScriptDebugger& EditorScriptDebugger() {
  // One debugger for the whole program, made on first use. The scheduler gets its address after a
  // compile, so it must not be a passing object.
  static TScriptDebugger debugger;
  return debugger;
}

// Maps a source number to its file. With 3 modules and 2 libraries, 0 to 2 are modules, 3 and 4
// libraries; 4 gives libraries[1], while -1 and 5 give an empty string. It reads the present
// lists, so numbers from a compile hold while the lists keep their order.
std::string ScriptSourceFileName(int index) {
  const auto& s = GameSession();
  const int missions = static_cast<int>(s.missionModules.size());
  if (index >= 0 && index < missions) return ModuleFile(EditorState().CurrentMission, s.missionModules[size_t(index)]);
  if (index >= missions && index - missions < static_cast<int>(s.libraries.size()))
    return LibraryFile(s.libraries[size_t(index - missions)]);
  return {};
}

// Rebuilds the debugger's breakpoints from the editor tabs instead of changing single ones, so
// both sides agree after each edit. Lines are resolved against the code now loaded, so it must run
// again after a compile. Breakpoints in library tabs are not taken over.
void RefreshBreakpoints(TFHEdit& hedit) {
  TScriptDebugger& d = EditorScriptDebugger();
  ClearBreakpoints(d);
  const TScriptCode& code = ScriptRuntime().code;
  const int missions = static_cast<int>(GameSession().missionModules.size());
  for (int i = 0; i < missions; ++i)
    for (int line : hedit.GetBreakpointLines(BareFileName(ScriptSourceFileName(i))))
      SetLineBreakpoint(d, code, i, line, 1);
}

namespace {

// One box for every module and library file that could not be opened: the first lines in the
// box, all of them in its details.
void ReportMissingSources(TFHEdit& hedit, const std::vector<std::string>& missing) {
  // With 12 missing files the box lists ten and ends in "... and 2 more not found"; the details
  // hold all twelve. A single missing file gets no details, as they would repeat the text.
  if (missing.empty()) return;
  constexpr size_t kShown = 10;
  std::string text, all;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i < kShown) text += (i ? "\n" : "") + missing[i];
    all += missing[i] + "\n";
  }
  if (missing.size() > kShown) text += "\n... and " + std::to_string(missing.size() - kShown) + " more not found";
  QMessageBox box(QMessageBox::Critical, "Brenmark Ed", ScriptQ(text), QMessageBox::Ok, &hedit);
  box.setObjectName("ScriptNotFound");
  if (missing.size() > 1) box.setDetailedText(ScriptQ(all));
  box.exec();
}

// What went wrong with the script of the mission being opened. The editor opens such a mission
// all the same (it is the one place to mend it) and shows this once the modules are open: a
// damaged code.bin that the sources replaced, and the sources' compile error.
struct TOpenScriptProblem {
  // Either text may be empty, and both can be set when a damaged code.bin is followed by sources
  // that do not compile.
  std::string codeBin, compile;
  // The place of the compile error, numbered as in ScriptSourceFileName; -1 when the error names
  // no source.
  int source = -1, line = 0;
};
// Outlives the loading of the mission: the two hooks below fill it and ShowOpenScriptProblem
// empties it.
TOpenScriptProblem& OpenScriptProblem() {
  static TOpenScriptProblem p;
  return p;
}

// The hooks that were set before GuardMissionScriptLoading replaced them. While they are null, the
// two functions below return false.
bool (*gameLoadMissionCode)() = nullptr;
bool (*gameCompileMissionSources)() = nullptr;

// Clears the record of the mission before, so it has to run ahead of
// CompileMissionSourcesForEditing, which adds to that record. An exception turns into false and a
// kept message.
bool LoadMissionCodeForEditing() {
  OpenScriptProblem() = {};
  try {
    return gameLoadMissionCode && gameLoadMissionCode();
  } catch (const std::exception& e) {
    OpenScriptProblem().codeBin = e.what();
    return false;
  }
}

bool CompileMissionSourcesForEditing() {
  auto& p = OpenScriptProblem();
  try {
    const bool ok = gameCompileMissionSources && gameCompileMissionSources();
    // The file is written anew just when loading it failed and the sources compiled; a mission
    // that merely had no code gets no file here.
    if (ok && !p.codeBin.empty()) {
      // The damaged file is replaced by the script compiled from the sources.
      const std::string path = ModuleFolder(ScriptDriverState().mission) + "code.bin";
      // A failed write is no failed compile: the script is ready in memory, so the reason joins
      // the message and the result stays true.
      try {
        WriteFileReplacing(path, WriteCodeBinBytes(ScriptRuntime()));
        p.codeBin += "\nThe script was compiled again from the mission's sources into " + path + ".";
      } catch (const std::exception& e) {
        p.codeBin += "\n" + std::string(e.what());
      }
    }
    return ok;
  } catch (const ECompileError& e) {
    // Without a map there is no mission to keep open, so the error goes on to the caller.
    if (!CurrentMap) throw;
    p.compile = e.what();
    p.source = e.source;
    p.line = e.line;
  } catch (const std::exception& e) {
    if (!CurrentMap) throw;
    p.compile = e.what();
  }
  // Reached after a caught error only. With the flag cleared, the Run command compiles again
  // instead of entering game mode with a script that failed.
  ScriptDriverState().scriptRunning = false;
  return false;
}

// The mission loader's script step in the editor: a damaged code.bin or a script that does not
// compile leaves the mission open without a running script, the reason kept for the script window.
void GuardMissionScriptLoading() {
  auto& h = SessionHooks();
  // A second call must stop here: it would store the guard as the hook to call, and the guard
  // would then call itself without end.
  if (h.loadMissionCode == LoadMissionCodeForEditing) return;
  gameLoadMissionCode = h.loadMissionCode;
  gameCompileMissionSources = h.compileMissionSources;
  h.loadMissionCode = LoadMissionCodeForEditing;
  h.compileMissionSources = CompileMissionSourcesForEditing;
}

void ShowOpenScriptProblem(TFHEdit& hedit, const std::string& mission) {
  // Taken out and cleared in one step, so a problem is shown once and does not come back with the
  // next mission.
  TOpenScriptProblem p = std::exchange(OpenScriptProblem(), {});
  if (!p.codeBin.empty()) ScriptBox(&hedit, QMessageBox::Critical, p.codeBin, "CodeBinDamaged");
  if (p.compile.empty()) return;
  const auto& s = GameSession();
  const int missions = static_cast<int>(s.missionModules.size());
  std::string file;
  // Same numbering as ScriptSourceFileName, but with the mission passed in, so it does not depend
  // on the editor's current mission being set yet.
  if (p.source >= 0 && p.source < missions) file = ModuleFile(mission, s.missionModules[size_t(p.source)]);
  else if (p.source >= missions && p.source - missions < static_cast<int>(s.libraries.size()))
    file = LibraryFile(s.libraries[size_t(p.source - missions)]);
  // The jump comes before the modal box, so the faulty line is already in view behind it.
  if (!file.empty()) hedit.GotoModuleLine(file, p.line);
  ScriptBox(&hedit, QMessageBox::Critical, p.compile, "CompileErrorBox");
}

}  // namespace

// Needs the session's lists of the mission to be filled already. The old tabs are closed first;
// then modules and libraries open in list order, and a file that is not found is noted while the
// rest go on.
void LoadMissionScripts(TFHEdit& hedit, const std::string& mission) {
  hedit.CloseAllModules();
  hedit.SetDefaultExt(".src");
  hedit.SetDefaultDir(ModuleFolder(mission));
  const auto& s = GameSession();
  std::vector<std::string> missing;
  // A file that is neither on disk nor in the game's archives gets no tab at all (a list may
  // name a great many).
  auto readable = [&hedit](const std::string& path) {
    // The text is thrown away: reading it is just the test whether the archives hold the file.
    std::string text;
    return fs::FileExists(path) || (hedit.readPacked && hedit.readPacked(path, text));
  };
  for (const std::string& entry : s.missionModules) {
    const std::string path = ModuleFile(mission, entry);
    if (readable(path) && hedit.OpenModule(path)) hedit.SetActiveTabFileName(entry);
    else missing.push_back("Mission source code '" + path + "' not found");
  }
  hedit.IncludesList()->clear();
  for (const std::string& name : s.libraries) {
    // Listed even when its source is missing, so that it can still be chosen and removed from the
    // mission.
    hedit.IncludesList()->addItem(ScriptQ(name));
    const std::string path = LibraryFile(name);
    // The stars mark a library's tab. The Remove button searches for exactly this caption, so both
    // places must change together.
    if (readable(path) && hedit.OpenModule(path)) hedit.SetTabCaption(hedit.ModuleCount() - 1, "*" + name + "*");
    else missing.push_back("Library source code '" + path + "' not found");
  }
  if (!s.missionModules.empty() && hedit.ModuleCount() > 0) hedit.SetActiveModule(0);
  // Boxes come last, when the tabs exist: the jump to a compile error needs its module open.
  ReportMissingSources(hedit, missing);
  ShowOpenScriptProblem(hedit, mission);
}

// Compiles the files on disk, not the text in the tabs, so save first. True when the script
// compiled; the debugger is then bound to the new code. Compile errors are shown here and do not
// reach the caller. False also when no mission is open.
bool CompileMission(TFEdMain& main, TFHEdit& hedit) {
  const std::string mission = EditorState().CurrentMission;
  if (mission.empty()) return false;
  auto& state = ScriptDriverState();
  const auto& session = GameSession();
  state.mission = mission;
  state.missionSources = session.missionModules;
  state.librarySources = session.libraries;
  state.baseFolder.clear();
  state.programFolder = fs::GameFolder();
  state.editorBuild = true;
  auto* progress = qobject_cast<TFProgress*>(main.Form("TFProgress"));
  // A window of its own when the main form has none. Declared before `restore`, it is destroyed
  // after it, so the callbacks holding its pointer are gone by then.
  std::unique_ptr<TFProgress> own;
  if (!progress) progress = (own = std::make_unique<TFProgress>(&main)).get();
  progress->StartCompile();
  // Entries marked "-" get no row, though they stay in missionSources and keep their number there.
  for (const std::string& entry : session.missionModules)
    if (!entry.empty() && entry[0] == '+') {
      std::string text;
      // A file that cannot be read leaves the text empty and is listed with no lines; reporting it
      // is left to the compile.
      ReadScriptFile(ModuleFile(mission, entry), text);
      progress->AddModule(entry.substr(1), text);
    }
  for (const std::string& name : session.libraries) {
    std::string text;
    ReadScriptFile(LibraryFile(name), text);
    progress->AddModule(name, text);
  }
  auto& observer = CompileObserver();
  observer.beginModule = [progress](int32_t, const std::string& module) { progress->BeginModule(module); };
  observer.endModule = [progress] { progress->EndModule(); };
  observer.linking = [progress] { progress->SwitchToLinkerPage(); };
  observer.cancelled = [progress] { return progress->Cancelled(); };
  LexerProgress() = [progress](int32_t line) { progress->SetModuleLine(line); };
  // The compiled files go beside the mission's sources.
  auto& hooks = ScriptDriverHooks();
  const auto keptWrite = hooks.writeFile;
  const std::string prefix = "Missions\\" + mission + "\\";
  // Takes over the writes below the mission's own prefix and sends them to its real folder. For
  // mission "Foo", "Missions\Foo\code.bin" loses "Missions\Foo\" and becomes "code.bin" in
  // ModuleFolder("Foo"). Other paths are refused with false.
  hooks.writeFile = [prefix, mission](const std::string& path, const std::string& bytes) {
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    fs::ForceDirs(ModuleFolder(mission));
    WriteFileReplacing(ModuleFolder(mission) + path.substr(prefix.size()), bytes);
    return true;
  };
  // Puts the shared hooks back on every way out of the function, exceptions included. The
  // callbacks hold pointers to the progress window and must not stay set after this compile.
  struct TRestore {
    std::function<bool(const std::string&, const std::string&)> write;
    ~TRestore() {
      ScriptDriverHooks().writeFile = write;
      ScriptDriverState().editorBuild = false;
      CompileObserver() = TCompileObserver{};
      LexerProgress() = nullptr;
    }
  } restore{keptWrite};
  bool ok = false;
  try {
    ok = CompileMissionSources(ScriptRuntime());
    // The compile can also stop without an exception, leaving its place in the state. When that
    // source is negative, no box is shown.
    if (!ok && state.silentStopSource >= 0) {
      hedit.GotoModuleLine(ScriptSourceFileName(state.silentStopSource), state.silentStopLine);
      ScriptBox(&hedit, QMessageBox::Critical,
          "Compiling error at " + ScriptSourceNames().Name(state.silentStopSource) + " line " +
              std::to_string(state.silentStopLine) + ": syntax error!",
          "CompileErrorBox");
    }
  } catch (const ECompileError& e) {
    if (e.source >= 0) hedit.GotoModuleLine(ScriptSourceFileName(e.source), e.line);
    ScriptBox(&hedit, QMessageBox::Critical, e.what(), "CompileErrorBox");
  } catch (const std::exception& e) {
    ScriptBox(&hedit, QMessageBox::Critical, e.what(), "CompileErrorBox");
  }
  // The order matters: breakpoints are kept by code position, so the tables must be reset for the
  // new code before the breakpoints are placed, and the scheduler gets the debugger once both are
  // done.
  if (ok) {
    progress->Finish();
    TScriptDebugger& d = EditorScriptDebugger();
    ResetDebugTables(d, ScriptRuntime().code);
    RefreshBreakpoints(hedit);
    AttachScriptDebugger(ScriptScheduler(), &d);
  }
  main.ShowLastError(ok ? "Compiled." : "");
  return ok;
}

// Call it once, as a second call would connect the Add and Remove buttons twice. The handlers keep
// references to `main` and `hedit`, which must outlive them; `joins` is copied.
void InstallScriptModuleCommands(TFEdMain& main, TFHEdit& hedit, TScriptCommandJoins joins) {
  hedit.autoCreateNewFile = false;
  GuardMissionScriptLoading();
  // A module is a file of the mission's folder: its typed name can name no other folder.
  hedit.cleanNewName = CleanModuleName;
  // A mission of the game's archives: its modules are read from there and saved into its folder.
  hedit.readPacked = [](const std::string& fileName, std::string& text) {
    // Turns a file path into an archive name: with the root "/g/", "/g/Missions/Foo/A.src" becomes
    // "Missions\Foo\A.src". Paths outside the missions folder, such as the libraries', give false.
    std::string missions = CurrentMissionPlace().root + "Missions/";
    for (char& c : missions)
      if (c == '\\') c = '/';
    if (fileName.compare(0, missions.size(), missions) != 0) return false;
    std::string inside = fileName.substr(missions.size());
    for (char& c : inside)
      if (c == '/') c = '\\';
    auto& load = GetDataFileHooks().LoadGameFile;
    return load && load("Missions\\" + inside, text);
  };
  hedit.onIdentify = [&main](const std::string& word) {
    if (auto* browser = qobject_cast<TFrmIdentify*>(main.Form("TFrmIdentify"))) {
      browser->SetLookupWord(word);
      main.ShowModal(*browser);
    }
  };
  if (auto* debug = qobject_cast<TFDebug*>(main.Form("TFDebug"))) {
    // The handler is run by name at the click, so it may be set further down.
    debug->onRun = [&main] { main.RunHandler("IRunClick"); };
    debug->sourceLineText = [&hedit](int32_t source, int32_t line) {
      return hedit.GetModuleLineText(ScriptSourceFileName(source), line);
    };
    debug->listingPath = [] { return ModuleFolder(EditorState().CurrentMission) + "output.txt"; };
  }
  // While the script window is active the game timer is held: disabled, but still marked running,
  // so that the window's deactivation starts it again.
  hedit.onEditorActivate = [&main] { main.GameTimer()->stop(); };
  hedit.onEditorDeactivate = [&main] { main.ResumeGameTimer(); };
  // A change in one module sets the breakpoints of all mission modules again; the arguments are
  // not needed.
  hedit.onBreakPointChanged = [&hedit](const std::string&, int, bool) { RefreshBreakpoints(hedit); };
  hedit.onPageRightClick = [&hedit] {
    const std::string c = hedit.GetActiveModuleName();
    if (c.empty()) return;
    hedit.SetTabCaption(hedit.GetActiveIndex(), ToggleModuleMark(c, GameSession().missionModules, GameSession().libraries));
  };
  main.SetHandler("mnNewModuleClick", [&hedit] {
    const std::string mission = EditorState().CurrentMission;
    if (mission.empty()) return;
    hedit.SetDefaultExt(".src");
    hedit.SetDefaultDir(ModuleFolder(mission));
    // False when no module was made; nothing has joined the mission's list by then.
    if (!hedit.NewModule("", static_cast<int>(GameSession().missionModules.size()))) return;
    const std::string name = ModuleCaption(hedit.ActiveEditor()->Text().FileName(), ".src");
    // The caption and the list entry must be the same text, since rename and remove find the entry
    // from the tab's caption.
    hedit.SetTabCaption(hedit.GetActiveIndex(), "+" + name);
    GameSession().missionModules.push_back("+" + name);
    // A mission that has no map.txt on disk yet is not written here; the new module then stands
    // just in the session's list.
    if (fs::FileExists(ModuleFolder(mission) + "map.txt")) WriteMissionFolder(CurrentMissionPlace(), mission, true);
  });
  main.SetHandler("mnRenameModuleClick", [&hedit] {
    if (!hedit.ActiveEditor()) return;
    auto& modules = GameSession().missionModules;
    // Gives -1 for a tab that is no mission module, such as a library; the command then merely
    // saves.
    const int at = FindModuleEntry(modules, hedit.GetActiveModuleName());
    if (at >= 0) {
      // The mark is kept apart, so the dialog shows the bare name and a renamed "-Old" becomes
      // "-New".
      const char mark = modules[size_t(at)][0];
      QInputDialog dialog(&hedit);
      dialog.setObjectName("InputQuery");
      dialog.setWindowTitle("Input new File Name");
      dialog.setLabelText("File name");
      dialog.setTextValue(ScriptQ(modules[size_t(at)].substr(1)));
      if (dialog.exec() != QDialog::Accepted) return;
      const std::string name = CleanModuleName(dialog.textValue().trimmed().toStdString());
      if (name.empty()) return;
      // The module's file is bound in the mission's folder, never relative to the current one, and
      // written there at once (the file under the old name stays).
      const std::string path = ModuleFile(EditorState().CurrentMission, name);
      fs::ForceDirs(ModuleFolder(EditorState().CurrentMission));
      // Saved before the list and caption change, so a failed write throws with the module still
      // under its old name.
      if (!hedit.ActiveEditor()->Text().SaveToFile(path)) throw EInOutError("Cannot write to file " + path);
      hedit.ActiveEditor()->Text().SetFileName(path);
      modules[size_t(at)] = std::string(1, mark) + name;
      hedit.SetTabCaption(hedit.GetActiveIndex(), modules[size_t(at)]);
    }
    SaveAll(hedit);
  });
  // A script that reads past the end of a list: the editor asks whether to go on asking.
  ListReadPastEndQuestion = [](const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Brenmark Ed", ScriptQ(text), QMessageBox::Yes | QMessageBox::No);
    box.setObjectName("ListReadPastEnd");
    return box.exec() == QMessageBox::Yes;
  };
  // The includes panel's Add: a library of the game's "VESK/Libraries" chosen in the picker joins
  // the mission (once) with a tab of its own, and the mission's list on disk follows.
  if (auto* add = hedit.findChild<QPushButton*>("AddInclude")) {
    QObject::connect(add, &QPushButton::clicked, &hedit, [&hedit] {
      const std::string name = PickLibraryInclude(&hedit);
      if (name.empty()) return;
      auto& libraries = GameSession().libraries;
      // A library already in the mission is left as it is, with no second entry or tab.
      if (std::find(libraries.begin(), libraries.end(), name) != libraries.end()) return;
      hedit.IncludesList()->addItem(ScriptQ(name));
      libraries.push_back(name);
      const std::string path = LibraryFile(name);
      if (hedit.OpenModule(path)) {
        hedit.SetActiveTabFileName(path);
        hedit.SetTabCaption(hedit.ModuleCount() - 1, "*" + name + "*");
      } else {
        ScriptBox(&hedit, QMessageBox::Critical, "Library source code '" + path + "' not found", "ScriptNotFound");
      }
      // Written even when the source could not be opened, as the library has joined the session's
      // list by then.
      if (!EditorState().CurrentMission.empty()) WriteLibrarySourcesList(ModuleFolder(EditorState().CurrentMission));
    });
  }
  // The includes panel's Remove: the chosen library leaves the mission and its tab (found by its
  // caption, so a library whose file was missing closes no other tab).
  if (auto* remove = hedit.findChild<QPushButton*>("RemoveInclude")) {
    QObject::connect(remove, &QPushButton::clicked, &hedit, [&hedit] {
      QListWidgetItem* item = hedit.IncludesList()->currentItem();
      if (!item) return;
      // Copied out, because the item is deleted before the name is last used. Deleting a list item
      // also takes it out of its list.
      const std::string name = item->text().toStdString();
      auto& libraries = GameSession().libraries;
      libraries.erase(std::remove(libraries.begin(), libraries.end(), name), libraries.end());
      delete item;
      if (const int tab = TabOfCaption(hedit, "*" + name + "*"); tab >= 0) hedit.CloseModule(tab);
      if (!EditorState().CurrentMission.empty()) WriteLibrarySourcesList(ModuleFolder(EditorState().CurrentMission));
    });
  }
  main.SetHandler("mnSaveModuleClick", [&hedit] {
    if (TMyEdit* e = hedit.ActiveEditor()) hedit.SaveModule(hedit.GetActiveIndex(), e->Text().FileName());
  });
  main.SetHandler("mnSaveAllClick", [&hedit] { SaveAll(hedit); });
  main.SetHandler("mnRemoveModuleClick", [&hedit] {
    auto& modules = GameSession().missionModules;
    const std::string caption = hedit.GetActiveModuleName();
    // The entry leaves the list before SaveAll runs, so the removed module is not saved again. Its
    // file is not deleted here.
    const int at = FindModuleEntry(modules, caption);
    if (at >= 0) {
      modules.erase(modules.begin() + at);
      // The tab of that caption: a module that failed to open has no tab, so indexes differ.
      hedit.CloseModule(TabOfCaption(hedit, caption));
    }
    SaveAll(hedit);
  });
  // The mission goes back to its start before the new code is made. The result is the compile's,
  // not the restart's.
  auto restartAndCompile = [&main, &hedit] {
    main.RunHandler("IRestartMissionClick");
    return CompileMission(main, hedit);
  };
  main.SetHandler("ICompileClick", [&main, &hedit, restartAndCompile] {
    // Comes before the question, so edits are on disk even when the user cancels the restart.
    SaveModifiedModules(hedit);
    if (!ScriptRanInGameMode()) CompileMission(main, hedit);
    else if (ScriptConfirm(&main, "Mission will be restarted before running")) restartAndCompile();
  });
  main.SetHandler("IRunClick", [&main, &hedit, restartAndCompile, joins] {
    SaveModifiedModules(hedit);
    auto& state = ScriptDriverState();
    // Compiles just when there is no running script or its code is out of date; otherwise Run goes
    // straight on to game mode.
    if (!state.scriptRunning || !IsCompiledCodeCurrent()) {
      if (ScriptRanInGameMode()) {
        if (!ScriptConfirm(&main, "Mission will be restarted before running")) return;
        restartAndCompile();
      } else {
        CompileMission(main, hedit);
      }
    }
    // `state` is a reference, so this sees what the compile above left. A failed compile stays in
    // edit mode.
    if (state.scriptRunning && joins.enterGameMode) joins.enterGameMode();
  });
  main.SetHandler("IProgramResetClick", [&hedit, restartAndCompile, joins] {
    // Unlike Run, this restarts and compiles each time and asks no question.
    SaveModifiedModules(hedit);
    if (restartAndCompile() && joins.enterGameMode) joins.enterGameMode();
  });
  main.SetHandler("ITraceClick", [&main, &hedit] {
    auto& s = ScriptScheduler();
    if (s.breakThread && s.breakThread->alive) {
      TraceStep(s);
      if (auto* debug = qobject_cast<TFDebug*>(main.Form("TFDebug"))) debug->UpdateThreadTabs();
      ShowStoppedLine(hedit);
    }
    // Reads the thread again, since the step may have changed or ended it. The value 2 goes just
    // where no breakpoint stands, so a line breakpoint, set as 1, is not overwritten.
    if (TScriptThread* t = s.breakThread; t && t->alive && EditorScriptDebugger().BreakAt(t->position) == 0 &&
                                          t->position >= 0 && t->position < kDebugCodeWords)
      EditorScriptDebugger().breakpoints[size_t(t->position)] = 2;
  });
  main.SetHandler("IFocusHexClick", [&hedit, joins] {
    TMyEdit* e = hedit.ActiveEditor();
    if (!e || !joins.focusHex) return;
    // Both start at -1, so a cursor without two numbers moves nothing, while hex 0, 0 still counts
    // as a place.
    int32_t column = -1, row = -1;
    e->Text().GetNumbersAtCursor(column, row);
    if (column >= 0 && row >= 0) joins.focusHex(column, row);
  });
}

}  // namespace zk::ed
