/*
 * Installs the handlers behind the editor's map picture commands. An export asks for a path or a
 * file, draws or collects the data and writes it. An import reads the chosen file into memory,
 * lets a parser accept or refuse it, then records the file's name in MapValues where the map keeps
 * one and has the view redrawn. Failures leave a handler as std::runtime_error, so the steps after
 * a failed check don't run. The handlers share the export path and the dummy ground flag in
 * EditorState, and two of the bitmap exports turn the dummy ground off while they draw.
 */
#include "editor/ui/EdExportCommands.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdWaterImage.h"
#include "editor/map/EdExports.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionCommands.h"
#include "editor/ui/EdMissionDialogs.h"
#include "engine/foundation/tsoubor.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UTerrainSections.h"
#include "engine/session/SMapValues.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {
namespace {

namespace ze = zk::editor;

QString ExportText(const std::string& text) { return QString::fromStdString(text); }

// Copies the picture pixel by pixel into a Qt image. The OR fills the top byte with FF, as
// Format_RGB32 expects, so the colour 0x102030 is stored as 0xFF102030.
QImage ExportImage(const TRgbPicture& p) {
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) image.setPixel(x, y, 0xFF000000u | p.At(x, y));
  return image;
}

// Takes the part after the last backslash: "Campaign\First" gives "First", and a name without a
// backslash is used whole. An empty result, from no mission or a trailing backslash, becomes
// "map", so a proposed file name has a stem before its suffix.
std::string MissionShortName() {
  std::string name = EditorState().CurrentMission;
  if (const size_t cut = name.find_last_of('\\'); cut != std::string::npos) name = name.substr(cut + 1);
  return name.empty() ? "map" : name;
}

// Cuts at the last separator of either kind, since Qt's dialogs return forward slashes on Windows
// too: "C:/maps/a.gbi" gives "a.gbi". The imports put this bare name into MapValues, without the
// folder the file was picked from.
std::string FileNameOnly(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The export path is kept and the mission's folder below it made; the stem of its files.
std::string PrepareExport(TFEdMain& main, const std::string& path) {
  // The path is stored before it is checked, so the next path dialog proposes the typed text again
  // even when the steps below throw.
  EditorState().ExportPath = path;
  main.StoreExportPath();
  if (path.empty()) throw std::runtime_error("ForceDirectories failed");
  // A relative path is taken from the working folder (the mod's while one is active).
  const std::string base = fs::IsAbsolute(path) ? path : CurrentMissionPlace().root + path;
  // Folder and stem come from the same base and the same mission. The folder is made only when it
  // is missing, and a failure throws here, before the caller has written a file.
  const std::string folder = ExportFolder(base, EditorState().CurrentMission);
  if (!fs::DirExists(folder) && !fs::ForceDirs(folder)) throw std::runtime_error("Can't create " + folder);
  return ExportStem(base, EditorState().CurrentMission);
}

// The dummy ground switch: the map view draws the map's generated ground image of dummy
// colours in place of the textured terrain while it is on.
bool DummyGroundWasShown = false;
// Passing false turns the ground image on, and DummyGroundWasShown records that this switch did
// it. Passing true turns the image off only if that record is set, so a ground image enabled
// elsewhere stays on. Repeated calls with the same value change nothing more, but each one still
// asks for a repaint.
void SetTexturedGround(bool on) {
  if (!on) {
    if (!GroundImageEnabled()) {
      EnableGroundImage(true);
      DummyGroundWasShown = true;
    }
  } else if (DummyGroundWasShown) {
    EnableGroundImage(false);
    DummyGroundWasShown = false;
  }
  ze::InvalidateWorldView();
}

// The textured ground for the exports while Dummy Ground Mode is checked.
class TTexturedForExport {
 public:
  // The flag is copied here so that the destructor undoes exactly what this constructor did, even
  // if EditorState changes in between. With the mode off, both do nothing.
  TTexturedForExport() : dummy_(EditorState().DummyGroundMode) {
    if (dummy_) SetTexturedGround(true);
  }
  // Runs also when an export throws, so the dummy ground comes back after a failed write.
  ~TTexturedForExport() {
    if (dummy_) SetTexturedGround(false);
  }
  // A copy would have its own destructor and switch the dummy ground back on while the original
  // still needs the textured one.
  TTexturedForExport(const TTexturedForExport&) = delete;
  TTexturedForExport& operator=(const TTexturedForExport&) = delete;

 private:
  bool dummy_;
};

// Runs Qt's own file dialog through the main window's ShowModal and returns the first chosen file.
// An empty string means cancelled, and callers must test for it before they use the name.
QString ChooseFile(TFEdMain& main, bool save, const QString& title, const std::string& folder, const QString& proposal,
                   const QString& filter) {
  // A folder the game does not have yet: the dialog starts in the working folder.
  const std::string start = fs::DirExists(folder) ? folder : CurrentMissionPlace().root;
  QFileDialog dialog(&main, title, ExportText(start), filter);
  dialog.setObjectName(save ? "SaveDialog" : "OpenDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that doesn't exist yet, while opening insists on a file that does.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!proposal.isEmpty()) dialog.selectFile(proposal);
  if (main.ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// Reads the whole file before a parser sees it. A read failure throws here, so it is reported as
// unreadable and not as a bad format.
std::vector<uint8_t> ReadChosenFile(const std::string& file) {
  std::vector<uint8_t> bytes;
  if (!fs::ReadWholeFile(file, bytes)) throw std::runtime_error(file + ": cannot be read");
  return bytes;
}

// Turns the bool and error text of the readers and writers into an exception, which skips the rest
// of the calling handler. The error is bound by reference, so a call written in the first argument
// can fill the string passed as the second.
void Check(bool ok, const std::string& error) {
  if (!ok) throw std::runtime_error(error);
}

// A picture the reader refuses: the file and the reader's reason (asked after the read, which
// fills it).
void CheckRead(const std::string& file, const std::function<bool(std::string& error)>& read) {
  std::string error;
  const bool ok = read(error);
  Check(ok, file + ": " + error);
}

// The picture window of the height and water exports (`TFExpHeight`): the height panel with the
// path, Browse, Export and Cancel, or the water panel with Cancel alone.
class TFExpHeight : public QDialog {
 public:
  // Only shows the picture and collects a path; the caller writes the file after the dialog
  // returns Accepted. The widgets are children of the dialog and are deleted with it.
  TFExpHeight(QWidget* parent, const QImage& image, bool water) : QDialog(parent) {
    setObjectName("FExpHeight");
    setWindowTitle(water ? "Export Water Height Map" : "Export Height Map");
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    // The preview fits a 320 x 320 square without distortion: a 640 x 320 picture is shown as 320
    // x 160. The caller's picture keeps its full size for the file.
    picture->setPixmap(QPixmap::fromImage(image.scaled(320, 320, Qt::KeepAspectRatio)));
    layout->addWidget(picture);
    auto* buttons = new QHBoxLayout();
    // Created for the water panel too, where it is only hidden, so path_ is valid and Path() can
    // be called in either form.
    path_ = new QLineEdit(ExportText(EditorState().ExportPath), this);
    path_->setObjectName("EdPath");
    if (!water) {
      auto* row = new QHBoxLayout();
      row->addWidget(new QLabel("Path:", this));
      row->addWidget(path_, 1);
      auto* browse = MakeNamedButton(this, "BtnBrowse", "&Browse");
      row->addWidget(browse);
      layout->addLayout(row);
      auto* exportButton = MakeNamedButton(this, "BtnExport", "&Export");
      exportButton->setDefault(true);
      buttons->addStretch(1);
      buttons->addWidget(exportButton);
      connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, "Browse", path_->text());
        if (!folder.isEmpty()) path_->setText(folder);
      });
      connect(exportButton, &QPushButton::clicked, this, &QDialog::accept);
    } else {
      path_->hide();
      buttons->addStretch(1);
    }
    auto* cancel = MakeNamedButton(this, "BtnCancel", "Cancel");
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  std::string Path() const { return path_->text().trimmed().toStdString(); }

 private:
  QLineEdit* path_;
};

// Export Bitmaps, Export Ground Bitmap and Export map visual ask for the path alike: the stem of
// their files, empty when there is no map or the dialog was cancelled.
std::string AskExportStem(TFEdMain& main) {
  // Without a map no dialog appears, and the empty stem makes the callers return at once.
  if (!CurrentMap) return {};
  std::unique_ptr<TFExportBmp> own;
  // The form held by the main window is used when there is one of this type. Otherwise a temporary
  // dialog is built, and `own` deletes it when the function returns, so the pointer must not be
  // kept.
  auto* dialog = qobject_cast<TFExportBmp*>(main.Form("TFExportBmp"));
  if (!dialog) {
    own = std::make_unique<TFExportBmp>(&main);
    dialog = own.get();
  }
  dialog->EdPath()->setText(ExportText(EditorState().ExportPath));
  if (main.ShowModal(*dialog) != QDialog::Accepted) return {};
  // The text is trimmed first, so a path of blanks counts as empty and PrepareExport throws. An
  // empty stem therefore means cancelled or no map, while an unusable path surfaces as an
  // exception.
  return PrepareExport(main, dialog->EdPath()->text().trimmed().toStdString());
}

}  // namespace

// The path field starts empty; AskExportStem fills it before the dialog is shown and reads it
// after Accepted. Export and Cancel only set the dialog's result, and Browse replaces the text
// unless its folder dialog is cancelled.
TFExportBmp::TFExportBmp(QWidget* parent) : QDialog(parent) {
  setObjectName("FExportBmp");
  setWindowTitle("Export BMPs");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel("Path:", this));
  path_ = new QLineEdit(this);
  path_->setObjectName("EdPath");
  row->addWidget(path_, 1);
  auto* browse = MakeNamedButton(this, "Button1", "&Browse");
  row->addWidget(browse);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout();
  auto* ok = MakeNamedButton(this, "BtnExport", "&Export");
  ok->setDefault(true);
  auto* cancel = MakeNamedButton(this, "BtnCancel", "Cancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, "Browse", path_->text());
    if (!folder.isEmpty()) path_->setText(folder);
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(460, 100);
}

// The handlers keep a reference to `main`, so the window must live as long as they can be called.
// None of them catches exceptions; that is left to whoever runs the handler.
void InstallExportCommands(TFEdMain& main) {
  main.SetHandler("IExportHeightMapClick", [&main] {
    if (!CurrentMap) return;
    // Drawn once, before the dialog, so the preview and the written bitmap show the same state of
    // the map.
    const TRgbPicture picture = DrawHeightMap();
    TFExpHeight dialog(&main, ExportImage(picture), false);
    if (main.ShowModal(dialog) != QDialog::Accepted) return;
    WriteRgbBitmap(PrepareExport(main, dialog.Path()) + "_vysky.bmp", picture);
  });
  main.SetHandler("ExportWaterHeightMap1Click", [&main] {
    if (!CurrentMap) return;
    const QString file = ChooseFile(main, true, "Export WaterImage", WorkingFolderPath("^WaterBmp"),
                                    ExportText(MissionShortName() + "_water.bmp"), "Bitmaps (*.bmp)");
    if (file.isEmpty()) return;
    const TRgbPicture picture = DrawWaterDepthMap([](int c, int r) { return int(ze::HexWaterLevel(c, r)); });
    // The file is written before the window opens. That window is a preview with Cancel alone, so
    // its result is ignored and closing it doesn't undo the export.
    WriteRgbBitmap(file.toStdString(), picture);
    TFExpHeight dialog(&main, ExportImage(picture), true);
    main.ShowModal(dialog);
  });
  main.SetHandler("IExportBitmapsClick", [&main] {
    const std::string stem = AskExportStem(main);
    if (stem.empty()) return;
    {
      // The inner block ends the textured state before the repaint is asked for, so the view is
      // redrawn with the dummy ground already restored. The repaint is also requested when the
      // mode was off and the guard did nothing.
      TTexturedForExport textured;
      ExportGroundPictureBitmap(stem + ".bmp");
      ExportObjectsBitmap(stem + "_obj.bmp");
      ExportInfoBitmap(stem + "_info.bmp");
    }
    ze::InvalidateWorldView();
  });
  main.SetHandler("ExportGroundBitmap1Click", [&main] {
    const std::string stem = AskExportStem(main);
    if (stem.empty()) return;
    TTexturedForExport textured;
    ExportGroundBitmap(stem + ".bmp");
  });
  main.SetHandler("xxxx1Click", [&main] {
    const std::string stem = AskExportStem(main);
    if (!stem.empty()) ExportAllLayersBitmap(stem + "_all_layers.bmp");
  });
  main.SetHandler("ExportWaterImageBinClick", [&main] {
    const QString file = ChooseFile(main, true, "Dump Water Image as BIN", WorkingFolderPath("^WaterBmp"), ".wi",
                                    "Water Image (*.wi)");
    if (file.isEmpty()) return;
    std::string name = file.toStdString(), error;
    // Looks for a dot only after the last slash, so dots in folder names don't count: "a.b/lake"
    // becomes "a.b/lake.wi", while "lake.bin" keeps its ending. Without a slash, npos + 1 wraps to
    // 0 and the whole name is searched.
    if (name.find('.', name.find_last_of('/') + 1) == std::string::npos) name += ".wi";
    if (ze::WaterImage().bytes.empty()) throw std::runtime_error("The map has no water image");
    Check(ze::WriteWaterImageFile(name, error), error);
  });
  main.SetHandler("ExportGroundEnvClick", [&main] {
    if (!CurrentMap) return;
    const QString file = ChooseFile(main, true, {}, {}, {}, {});
    if (!file.isEmpty()) ExportGroundEnv(file.toStdString());
  });
  main.SetHandler("IImportBitmapsClick", [&main] {
    const QString file = ChooseFile(main, false, "Import Ground BMP", WorkingFolderPath("^GroundBmp"), {},
                                    "Bitmaps, LayerImage (*.bmp *.li)");
    if (file.isEmpty() || !CurrentMap) return;
    // A picture the map can't take is refused and the map keeps the name it had.
    const std::string name = file.toStdString();
    CheckRead(name, [&](std::string& error) { return ze::LoadGroundImageBytes(ReadChosenFile(name), error); });
    MapValues.groundBitmap = FileNameOnly(file.toStdString());
    ze::InvalidateWorldView();
  });
  main.SetHandler("IImportWaterHeightMapClick", [&main] {
    const QString file = ChooseFile(main, false, "Import Water Height Map", WorkingFolderPath("^WaterBmp"), {},
                                    "Bitmaps, LayerImage (*.bmp *.li)");
    if (file.isEmpty()) return;
    const std::string name = file.toStdString();
    CheckRead(name, [&](std::string& error) { return ze::ImportWaterAnimMap(ReadChosenFile(name), ze::WaterImage(), error); });
    // The z-buffer is worked out again from the image just imported, before the water is shown.
    // The animation map import below has no such step.
    ComputeWaterZBuffer(ze::WaterImage());
    ze::ShowWaterImageInGround();
  });
  main.SetHandler("IImportWaterAnimMapClick", [&main] {
    const QString file =
        ChooseFile(main, false, "Import Water Anim Map", WorkingFolderPath("^WaterBmp"), {}, "Bitmaps, LayerImage (*.bmp *.li)");
    // Placed before the test for a cancelled dialog, so the view is repainted in that case as
    // well.
    ze::InvalidateWorldView();
    if (file.isEmpty()) return;
    const std::string name = file.toStdString();
    CheckRead(name, [&](std::string& error) { return LoadWaterAnimMapBytes(ReadChosenFile(name), ze::WaterImage(), error); });
    ze::ShowWaterImageInGround();
  });
  main.SetHandler("ImportWaterImageasbin1Click", [&main] {
    const QString file = ChooseFile(main, false, "Import Water Image as BIN", WorkingFolderPath("^WaterBmp"), ".wi",
                                    "Water Image (*.wi)");
    if (file.isEmpty()) return;
    const std::vector<uint8_t> bytes = ReadChosenFile(file.toStdString());
    std::string error;
    Check(ze::ParseWaterImageFile(std::string(bytes.begin(), bytes.end()), file.toStdString(), ze::WaterImage(), error), error);
    // Reached only when the parser took the file, so a refused one leaves the recorded name as it
    // was.
    MapValues.waterImage = FileNameOnly(file.toStdString());
    ze::ShowWaterImageInGround();
  });
  main.SetHandler("ImportGBI1Click", [&main] {
    const QString file = ChooseFile(main, false, "Import GBI", WorkingFolderPath("groundbi"), {}, "Ground Bitmap Image (*.gbi)");
    if (file.isEmpty()) return;
    std::string error;
    const std::string name = FileNameOnly(file.toStdString());
    // Parsing comes first and throws on failure; only then do the sections file and MapValues take
    // the name. Both get the same bare file name.
    Check(ParseTerrainSections(name, ReadChosenFile(file.toStdString()), error), error);
    SetTerrainSectionsFile(name);
    MapValues.groundImage = name;
    ze::InvalidateWorldView();
  });
  main.SetHandler("DisableG1Click", [] {
    // The counterpart of the GBI import: it drops the loaded sections and clears the recorded name
    // together, so the map no longer refers to a file whose sections are gone.
    ForgetTerrainSections();
    MapValues.groundImage.clear();
    ze::InvalidateWorldView();
  });
  main.SetHandler("IDummyGroundModeClick", [&main] {
    // The flag is flipped first, then the menu check and the ground follow it. SetTexturedGround
    // takes the opposite sense: dummy mode on means textured ground off.
    EditorState().DummyGroundMode = !EditorState().DummyGroundMode;
    main.Command("IDummyGroundMode")->setChecked(EditorState().DummyGroundMode);
    SetTexturedGround(!EditorState().DummyGroundMode);
  });
  main.SetHandler("RenderTerrain1Click", [] {
    if (!CurrentMap) return;
    CreateGroundImage();
    ze::InvalidateWorldView();
  });
  main.SetHandler("Computewaterzbuffer1Click", [&main] {
    // On success the water is shown and the handler ends. A false result leads to the message that
    // there is no water animation map.
    if (ComputeWaterZBuffer(ze::WaterImage())) return ze::ShowWaterImageInGround();
    QMessageBox box(QMessageBox::Critical, "Error", kNoWaterAnimMap, QMessageBox::Ok, &main);
    box.setObjectName("NoWaterAnimMap");
    main.ShowModal(box);
  });
}

}  // namespace zk::ed
