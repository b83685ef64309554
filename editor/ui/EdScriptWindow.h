// The script window `FHEdit`: one tab per open script module, each holding its own script editor
// control, the includes panel on the left and a status bar of four panels (cursor, modified mark,
// insert state, file name). It opens, creates, renames, saves and closes modules, and answers the
// main window, the compile step and the debugger, which find modules by name, read their lines
// and breakpoints and move the cursor.
#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QMenuBar;
class QTabWidget;

namespace zk::ed {

class TMyEdit;

class TFHEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TFHEdit(QWidget* parent = nullptr);

  // --- modules (index = tab index from 0)
  // With an empty name, asks "Input File Name" with a proposal; a name without folder gets the
  // default folder. The tab goes to the position (appended when it is 0 or less).
  bool NewModule(const std::string& name, int position);
  bool OpenModule(const std::string& fileName);
  bool SaveModule(int index, const std::string& name);
  bool SaveModuleAs(int index, const std::string& proposal);
  bool CanCloseModule(int index);
  bool CloseModule(int index);
  bool CloseAllModules();
  bool SaveAllModified();
  void RenameModule(const std::string& name);
  TMyEdit* FindModule(const std::string& moduleName) const;  // by tab caption, any case
  int ModuleCount() const;
  TMyEdit* Module(int index) const;
  void SetActiveModule(int index);
  int GetActiveIndex() const { return active_; }
  TMyEdit* ActiveEditor() const { return Module(active_); }
  std::string GetActiveModuleName() const;
  std::string TabCaption(int index) const;
  void SetTabCaption(int index, const std::string& caption);
  // The active tab's caption and hint from a file name.
  void SetActiveTabFileName(const std::string& fileName);
  // Every module whose file name without folder matches (any case) shows the line at the top with
  // the cursor at its column 1; false when none matched or the last match has no such line.
  bool GotoModuleLine(const std::string& fileName, int line);
  std::string GetModuleLineText(const std::string& fileName, int line) const;
  // The breakpoint lines of the modules whose bare file name equals the given one exactly.
  std::vector<int> GetBreakpointLines(const std::string& fileName) const;
  void UpdateStatusBar();
  void SetDefaultExt(const std::string& ext);
  void SetDefaultDir(const std::string& dir) { defaultDir_ = dir; }
  const std::string& DefaultExt() const { return defaultExt_; }
  QListWidget* IncludesList() const { return includes_; }
  QListWidget* InfoList() const { return infoList_; }
  QMenuBar* MainMenu() const { return menu_; }

  bool autoCreateNewFile = true;
  bool hideOnClose = true;
  std::function<void()> onEditorActivate, onEditorDeactivate, onPageRightClick;
  std::function<void(const std::string& fileName, int line, bool state)> onBreakPointChanged;
  // Reads a module whose file is not on disk (a mission in the game's archives); false when none.
  std::function<bool(const std::string& fileName, std::string& text)> readPacked;
  // Cleans the name typed for a new module (the editor's start-up gives it); none keeps it as typed.
  std::function<std::string(const std::string& typed)> cleanNewName;
  // Opens the identifier browser for a word (the editor's start-up gives it).
  std::function<void(const std::string& word)> onIdentify;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int AddModuleTab(const std::string& fileName, int position);
  void RemoveModuleTab(int index);
  void BuildMenus();
  std::string WithDefaults(std::string name) const;
  std::string AskName(const char* caption, const std::string& proposal, bool& ok);

  QMenuBar* menu_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QListWidget* includes_ = nullptr;
  QListWidget* infoList_ = nullptr;
  QLabel* panels_[4] = {};
  std::vector<TMyEdit*> editors_;
  int active_ = -1;
  bool insertMode_ = true;
  bool persistent_ = false, overwrite_ = true;
  std::string defaultExt_ = ".PAS";
  std::string defaultDir_;
  int newCounter_ = 1;
  int editorNumber_ = 0;
  bool switching_ = false;
};

// The name the rest of the editor knew the window by.
using TFScriptWindow = TFHEdit;

}  // namespace zk::ed
