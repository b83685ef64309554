#include "editor/ui/EdStartup.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "editor/map/EdMods.h"
#include "editor/map/EdState.h"
#include "editor/map/EdWorld.h"
#include "engine/commanders/UMcSkirmish.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdForms.h"
#include "editor/ui/EdIdentifyForm.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdModDialogs.h"
#include "editor/ui/EdPlay.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/media/MFilmPlayers.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {

namespace {
// The program's folder with a trailing "/" (the identifier browser's files lie there).
std::string ProgramFolder() {
  std::string folder = fs::GameFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

bool AnyThreadErrorRecorded() {
  for (const std::string& text : ThreadErrorTexts)
    if (!text.empty()) return true;
  return false;
}

int EditorMain(int& argc, char** argv, const TEditorRun& run) {
  std::vector<TPlayLine> lines;
  if (!run.playScript.empty() && !ParsePlayScript(run.playScript, lines)) return 1;
  // 1. Number format, meters hidden until the developer option shows them, everything visible.
  DecimalSeparator = '.';
  MetersHidden = true;
  // 2. The application.
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brenmark Ed");
  // Only the main window's closing ends the message loop (Qt would also end it when the last
  // dialog before the main window closes).
  QApplication::setQuitOnLastWindowClosed(false);
  std::unique_ptr<TEdPlay> play;
  if (!run.playScript.empty()) {
    play = std::make_unique<TEdPlay>(run.playScript, std::move(lines), run.playFolder);
    play->Start();
  }
  auto finish = [&](int code) {
    if (!play) return code;
    play->ProgramEnded();
    return play->Failed() ? 1 : code;
  };
  // 3. The mods folder.
  fs::ForceDirs(ModsFolder());
  // 4. The windows before the main window; creating the selection window scans the mods.
  auto createMod = std::make_unique<TFrmCreateMod>();
  auto selectMod = std::make_unique<TFrmSelectMod>(*createMod, run.params);
  auto wizard = std::make_unique<TFrmWizard>();
  auto identify = std::unique_ptr<QWidget>(new TFrmIdentify(ProgramFolder()));
  for (QWidget* w : {static_cast<QWidget*>(selectMod.get()), static_cast<QWidget*>(createMod.get()), static_cast<QWidget*>(wizard.get()),
                     identify.get()})
    NoteCreatedWindow(w);
  // 6. Without any mod the creation window comes first; the selection window follows either way.
  // A script that ended before the editor was up ends the program there.
  auto ended = [&] { return play && play->Done(); };
  if (!ModsExist() && !ended()) {
    createMod->exec();
    ScanMods();
    selectMod->FillModBox();
  }
  // 7. "Close Editor" ends the program before anything else changes.
  if (!ended()) selectMod->exec();
  if (!selectMod->ModChosen()) {
    if (play) play->Stop();
    return finish(0);
  }
  // 8. The selection window goes.
  selectMod.reset();
  // 9. The display depth switch of the desktop has no counterpart on Linux: nothing to do.
  // 10.-12. The main window, the gallery and the secondary windows in their order.
  auto main = std::make_unique<TFEdMain>();
  NoteCreatedWindow(main.get());
  if (play) play->SetMainWindow(main.get());
  main->Forms()["TFrmWizard"] = wizard.get();
  main->showWizard = [w = wizard.get(), m = main.get()] { return w->Run(*m); };
  main->Forms()["TFrmIdentify"] = identify.get();
  main->Forms()["TFrmCreateMod"] = createMod.get();
  main->Forms()["TFGallery"] = new TFGallery(main.get());
  main->Forms()["TFGallery"]->setWindowFlag(Qt::Window, true);
  NoteCreatedWindow(main->Forms()["TFGallery"]);
  CreateEditorForms(*main);
  // The skirmish commander's main-list errors come to the designer in a box with OK and Ignore.
  zk::editor::SkirmishListErrorBox = [m = main.get()](const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Brenmark Ed", QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Ignore, m);
    box.setObjectName("SkirmishListError");
    return m->ShowModal(box) == QMessageBox::Ignore;
  };
  zk::McsReportErrorHook = zk::editor::ReportSkirmishListError;
  // 13. The main window's start-up step.
  if (run.width > 0) main->resize(run.width, run.height);
  main->show();
  main->activateWindow();
  // A failure of the start-up step ends the program with the error log (nothing is relaunched).
  try {
    if (run.joinWindows) run.joinWindows(*main);
    // Every command the window shows has its handler: a dead one stops the program here.
    if (run.joinWindows) {
      std::string dead;
      for (const std::string& d : main->DeadCommands()) dead += (dead.empty() ? "" : ", ") + d;
      if (!dead.empty()) throw std::logic_error("Commands without a handler: " + dead);
    }
    main->InitEditor(run.params);
  } catch (const std::exception& e) {
    if (play) std::fprintf(stderr, "The editor's start-up failed: %s\n", e.what());
    try {
      WriteErrorLog(e.what(), !play);
    } catch (const std::exception& log) {
      std::fprintf(stderr, "The error log could not be written: %s\n", log.what());
    }
    return CrashExitCode;
  }
  // 14. The message loop, until the main window closes.
  const int code = ended() ? 0 : app.exec();
  if (main->isVisible()) main->close();
  // Shutdown: the films still open stop; the errors of background threads go to the error log.
  StopAllAVIControls();
  zk::editor::SkirmishListErrorBox = nullptr;
  main.reset();
  if (AnyThreadErrorRecorded()) {
    try {
      WriteErrorLog("Unknown Error", !play);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "The error log could not be written: %s\n", e.what());
    }
  }
  return finish(code);
}

}  // namespace zk::ed
