#include "editor/ui/EdStartup.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#include "editor/ui/EdMain.h"
#include "editor/ui/EdMapViewWidget.h"
#include "editor/ui/EdPlay.h"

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
  auto mapView = std::make_unique<TEditorMapView>();
  mapView->onHexUnderCursor = [w = main.get()](int column, int row) { w->HexUnderCursor(column, row); };
  mapView->onError = [w = main.get()](const QString& text) { w->ShowLastError(text); };
  main->SetMapView(mapView.get());
  // "MAP=NAME" on the command line opens that mission's map.
  for (const std::string& p : run.params)
    if (p.rfind("MAP=", 0) == 0) {
      std::string error;
      if (!mapView->OpenMission(p.substr(4), error)) main->ShowLastError(QString::fromStdString(error));
    }
  if (play) play->SetMainWindow(main.get());
  main->show();
  const int code = app.exec();
  main->SetMapView(nullptr);
  mapView.reset();
  main.reset();
  if (play) return play->Failed() ? 1 : 0;
  return code;
}

}  // namespace zk::ed
