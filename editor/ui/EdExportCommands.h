// The map picture commands of the main window: the exports of the Files menu (height and water
// height maps, the bitmaps with their path dialog "Export BMPs", the ground bitmap, the map visual,
// the water image and the ground environment), the imports (ground bitmap, water height and
// animation maps, water image, prerendered ground), the View menu's ground switches and Modify's
// Compute water zbuffer.
#pragma once
#include <QDialog>
#include <string>

class QLineEdit;

namespace zk::ed {

class TFEdMain;

// The path dialog of Export Bitmaps: "Path:" `EdPath`, "&Browse", "&Export" and "Cancel".
class TFExportBmp : public QDialog {
  Q_OBJECT

 public:
  explicit TFExportBmp(QWidget* parent = nullptr);
  QLineEdit* EdPath() const { return path_; }

 private:
  QLineEdit* path_;
};

void InstallExportCommands(TFEdMain& main);

}  // namespace zk::ed
