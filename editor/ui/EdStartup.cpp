#include "editor/ui/EdStartup.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#include "editor/ui/EdMain.h"
#include "editor/ui/EdPlay.h"
#include "editor/ui/EdScriptWindow.h"

namespace zk::ed {

int EditorMain(int& argc, char** argv, const TEditorRun& run) {
  std::vector<TPlayLine> lines;
  if (!run.playScript.empty() && !ParsePlayScript(run.playScript, lines)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brenmark Ed");
  std::unique_ptr<TEdPlay> play;
  if (!run.playScript.empty()) {
    play = std::make_unique<TEdPlay>(run.playScript, std::move(lines), run.playFolder);
    play->Start();
  }
  auto main = std::make_unique<TFEdMain>();
  if (run.width > 0) main->resize(run.width, run.height);
  if (play) play->SetMainWindow(main.get());
  // The script window is made once and only hidden when closed.
  auto scripts = std::make_unique<TFScriptWindow>();
  main->SetScriptWindow(scripts.get());
  main->show();
  const int code = app.exec();
  main.reset();
  scripts.reset();
  if (play) return play->Failed() ? 1 : 0;
  return code;
}

}  // namespace zk::ed
