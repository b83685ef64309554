/*
 * Builds the two start-up windows in which a mod is picked or made, and leaves the outcome in
 * flags that the caller reads once a window has closed. The selection window fills its box from
 * `ModList()`, so a position in the box is also an index into that list, and the preview and the
 * final choice both rely on this. Making a mod runs the creation window modally; if it reports
 * success, the mods are scanned again, the box is refilled and the new mod is found by its short
 * name. Selecting activates the mod with the stored parameters before the window is accepted.
 */
#include "editor/ui/EdModDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/map/EdMods.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {

QWidget* MakeBanner(QWidget* parent, const QString& title, const QString& line) {
  auto* banner = new QWidget(parent);
  banner->setObjectName("Image1");
  // A plain child widget doesn't paint its palette's background by itself; without this the white
  // text would lie on the parent's colour.
  banner->setAutoFillBackground(true);
  QPalette p = banner->palette();
  p.setColor(QPalette::Window, QColor(40, 56, 88));
  p.setColor(QPalette::WindowText, Qt::white);
  banner->setPalette(p);
  auto* l = new QVBoxLayout(banner);
  auto* t = new QLabel("<b>" + title + "</b>", banner);
  t->setObjectName("BannerTitle");
  auto* s = new QLabel(line, banner);
  s->setObjectName("BannerLine");
  l->addWidget(t);
  l->addWidget(s);
  return banner;
}

TFrmCreateMod::TFrmCreateMod(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmCreateMod");
  setWindowTitle("Create Mod");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Create Mod", "Please fill in the following form"));
  auto* form = new QFormLayout();
  modNameEdit_ = new QLineEdit("MyMod", this);
  modNameEdit_->setObjectName("ModNameEdit");
  dirEdit_ = new QLineEdit("MyMod", this);
  dirEdit_->setObjectName("DirEdit");
  // The limit also holds for text set by code, so a cleaned name put back here is cut at 20
  // characters too.
  dirEdit_->setMaxLength(20);
  versionEdit_ = new QLineEdit("1.0", this);
  versionEdit_->setObjectName("VersionEdit");
  menuMusicEdit_ = new QLineEdit(this);
  menuMusicEdit_->setObjectName("MenuMusicEdit");
  form->addRow("Mod Name", modNameEdit_);
  form->addRow("Short Name (Without !\"\u00a3$%^&*()@#~) etc", dirEdit_);
  form->addRow("Version", versionEdit_);
  form->addRow("Menu Music", menuMusicEdit_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  auto* create = new QPushButton("Create", this);
  create->setObjectName("Button1");
  create->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  buttons->addStretch(1);
  buttons->addWidget(create);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(create, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The same window object can be run again, so the flag is cleared at each showing. Otherwise a
// cancelled second run would still report the success of the first.
void TFrmCreateMod::showEvent(QShowEvent* event) {
  created_ = false;
  QDialog::showEvent(event);
}

// Only the `Created` result closes the window. After either failure it stays open with `created_`
// still false, so the fields can be corrected and Create pressed again.
void TFrmCreateMod::Button1Click() {
  TNewMod mod{modNameEdit_->text().toStdString(), dirEdit_->text().toStdString(), versionEdit_->text().toStdString(),
              menuMusicEdit_->text().toStdString()};
  std::string cleaned;
  switch (CreateMod(mod, cleaned)) {
    case TCreateModResult::BadCharacters: {
      // The cleaned name replaces the typed one before the warning appears, but nothing is
      // retried: the user sees the new name and must confirm it with another press.
      dirEdit_->setText(QString::fromStdString(cleaned));
      QMessageBox box(QMessageBox::Warning, "Error", "Short Name contained bad characters. Bad characters removed.",
                      QMessageBox::Ok, this);
      box.exec();
      return;
    }
    case TCreateModResult::InvalidShortName: {
      QMessageBox box(QMessageBox::Warning, "Error", "Invalid Short Name", QMessageBox::Ok, this);
      box.exec();
      return;
    }
    case TCreateModResult::Created:
      created_ = true;
      createdShortName_ = mod.shortName;
      accept();
      return;
  }
}

// `create` is kept by reference and must outlive this window.
TFrmSelectMod::TFrmSelectMod(TFrmCreateMod& create, std::vector<std::string> params, QWidget* parent)
    : QDialog(parent), create_(create), params_(std::move(params)) {
  setObjectName("FrmSelectMod");
  setWindowTitle("Select Mod");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Select Mod", "Select a mod to edit or create a new mod"));
  modBox_ = new QComboBox(this);
  modBox_->setObjectName("ModBox");
  layout->addWidget(modBox_);
  auto* preview = new QWidget(this);
  preview->setFixedSize(256, 160);
  backImage_ = new QLabel(preview);
  backImage_->setObjectName("BackImage");
  backImage_->setGeometry(0, 0, 256, 160);
  backImage_->setStyleSheet("background: #283858");
  // Both labels cover the same 256 by 160 area without a layout. This one is made later and so
  // lies on top; hiding it uncovers the plain backing.
  modImage_ = new QLabel(preview);
  modImage_->setObjectName("ModImage");
  modImage_->setGeometry(0, 0, 256, 160);
  // The picture is stretched to the label without keeping its proportions: a 512 by 512 image is
  // shown as 256 by 160.
  modImage_->setScaledContents(true);
  modImage_->hide();
  layout->addWidget(preview, 0, Qt::AlignHCenter);
  auto* buttons = new QHBoxLayout();
  auto* launch = new QPushButton("Select Mod", this);
  launch->setObjectName("LaunchButton");
  launch->setDefault(true);
  auto* createButton = new QPushButton("Create Mod", this);
  createButton->setObjectName("CreateModButton");
  auto* close = new QPushButton("Close Editor", this);
  close->setObjectName("Button1");
  buttons->addWidget(launch);
  buttons->addWidget(createButton);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(launch, &QPushButton::clicked, this, [this] { LaunchButtonClick(); });
  connect(createButton, &QPushButton::clicked, this, [this] { CreateModButtonClick(); });
  connect(close, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(modBox_, QOverload<int>::of(&QComboBox::activated), this, [this] { ModBoxChange(); });
  quit_ = false;
  ScanMods();
  FillModBox();
}

void TFrmSelectMod::FillModBox() {
  modBox_->clear();
  for (const auto& m : ModList()) modBox_->addItem(QString::fromStdString(m.title));
  if (modBox_->count()) modBox_->setCurrentIndex(0);
}

// An empty box gives index -1, which the range check catches before the cast to `size_t`.
void TFrmSelectMod::ModBoxChange() {
  const int i = modBox_->currentIndex();
  if (i < 0 || size_t(i) >= ModList().size()) {
    modImage_->hide();
    return;
  }
  // The parts are joined without adding a separator after the folder: for "MyMod" the path is
  // `ModsFolder()` followed by "MyMod/modimage.jpg".
  const std::string file = ModsFolder() + ModList()[size_t(i)].shortName + "/modimage.jpg";
  QImageReader reader(QString::fromStdString(fs::NativePath(file)), "jpg");
  const QImage image = fs::FileExists(file) ? reader.read() : QImage();
  // A missing file and one that can't be decoded as JPEG both end here as a null image.
  if (image.isNull()) {
    modImage_->hide();
    return;
  }
  modImage_->setPixmap(QPixmap::fromImage(image));
  modImage_->show();
}

void TFrmSelectMod::CreateModButtonClick() {
  create_.exec();
  if (create_.Created()) {
    // The scan must come before the refill, which only copies what `ModList()` holds.
    ScanMods();
    FillModBox();
    // The mod just made is the one chosen, ready for Select Mod.
    const auto& mods = ModList();
    for (size_t i = 0; i < mods.size(); ++i)
      if (mods[i].shortName == create_.CreatedShortName()) modBox_->setCurrentIndex(int(i));
  }
}

// `quit_` tells this button from Escape, which also rejects the window but leaves the flag false.
void TFrmSelectMod::Button1Click() {
  quit_ = true;
  reject();
}

void TFrmSelectMod::LaunchButtonClick() {
  const int i = modBox_->currentIndex();
  // With no mod in the list there is nothing to choose: the window stays.
  if (i < 0 || size_t(i) >= ModList().size()) {
    QMessageBox box(QMessageBox::Information, "Select Mod", "There is no mod to select: create a mod first.",
                    QMessageBox::Ok, this);
    box.exec();
    return;
  }
  ActivateMod(ModList()[size_t(i)].shortName, params_);
  chosen_ = true;
  accept();
}

}  // namespace zk::ed
