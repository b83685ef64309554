// The mod dialog and the switch from one mod to another without a restart.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UMainMenu.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

// ---- TMods ---------------------------------------------------------------------------------

void TMods::FillList() {
  int selected = 0;
  const std::vector<std::string> titles = ListModTitles(selected);
  SetRows(titles, selected);
}

// ---- the switch ----------------------------------------------------------------------------

bool SwitchModByTitle(const std::string& title) {
  std::string folder;
  if (!SelectModByTitle(title, folder)) return false;
  if (!ModActive) ModCBMode = true;
  ApplyModData();
  return true;
}

bool SwitchModByFolder(const std::string& folder) {
  if (folder.empty()) {
    ClearModValues();
    ModCBMode = true;
  } else {
    // A folder name from a host goes into paths: it must be a plain name with a definition.
    if (!IsPlainFolderName(folder) || !fs::FileExists(fs::GameFolder() + "mods\\" + folder + ".ini")) return false;
    ReadModIni(fs::NativePath("mods\\" + folder + ".ini"));
    ModDir = folder;
    ModActive = true;
  }
  ApplyModData();
  return true;
}

void ApplyModData() {
  if (FrontEndHooks.releaseSounds) FrontEndHooks.releaseSounds();
  OpenModData();
  ModCBMode = !ModActive || LadderTestMode || OfficialMod;
  SelectTextsLanguage(GameFileExists);
  ApplyLanguageSwitches({});
  LoadTextsBin();
  RegionalWord1 = GetText(996);
  RegionalWord2 = GetText(997);
  // The fonts stay: the controls hold the ones they were laid out with.
  // Each mod has its own profile folder, and so its own current profile.
  if (ProductKey) SetCurrentProfile(ProductKey->ReadWideString(GetProfileDir() + "profile", GetText(419)));
  ReloadUIDefinitions();
  // The forms are laid out again for the new interface.
  if (TMainMenu_ver2* menu = MainMenu()) menu->LayoutLook = -1;
  RecreateSideChoice();
  TFrontEndForms& f = FrontEndForms();
  if (f.profile) f.profile->LayoutLook = -1;
  if (f.skirmish) f.skirmish->LayoutLook = -1;
  if (f.mods) f.mods->LayoutLook = -1;
  if (f.options) f.options->LayoutMode = -1;
  if (f.loadForm) f.loadForm->LayoutMode = -1;
  if (FrontEndHooks.modDataSwitched) FrontEndHooks.modDataSwitched();
  LoadMouseCursorSurfaces();
}

}  // namespace zk
