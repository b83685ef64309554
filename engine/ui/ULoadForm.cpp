// The in-game file menu and the saved-game browser.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/foundation/URegTree.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace zk {

namespace {
// The mark of a save that cannot be read, after its row's text.
constexpr const char16_t* kDamagedMark = u"  (damaged)";
}  // namespace

// ---- TMenuFile -----------------------------------------------------------------------------

std::vector<int32_t> FileMenuCommands(bool multiplayer, bool restartPoint) {
  // The order here is the order of kButtons in OnShow, so the rows on the screen follow it. Single
  // player gets 590, 591, 594, 596, then 595 if there is a restart point, then 592, 593, 597:
  // eight commands, or seven without 595. Multiplayer gets the last three alone.
  std::vector<int32_t> shown;
  for (int32_t c : {590, 591, 594, 596}) if (!multiplayer) shown.push_back(c);
  if (!multiplayer && restartPoint) shown.push_back(595);
  for (int32_t c : {592, 593, 597}) shown.push_back(c);
  return shown;
}

void TMenuFile::OnShow() {
  static constexpr int32_t kButtons[8] = {590, 591, 594, 596, 595, 592, 593, 597};
  const bool multiplayer = ToolkitHooks.isMultiplayer && ToolkitHooks.isMultiplayer();
  const std::vector<int32_t> shown = FileMenuCommands(multiplayer, RestartPointSaved);
  // The menu is rebuilt at every show, because the set of commands depends on the game's state at
  // that moment. Clearing each pointer keeps a freed control from being freed again next time.
  for (TDXControl*& c : Controls)
    if (c) {
      c->Free();
      c = nullptr;
    }
  OElement w;
  FindUIElement("FileMenu", "window", w);
  // The frame grows by one tile row for each visible button. This has to come before
  // ComputeElementSize, which works on the new count.
  w.RepeatY += int32_t(shown.size());
  ComputeElementSize(w, true);
  std::string nation;
  GetNationFolder(nation);
  if (nation == "Rus") --w.RepeatY;
  auto* frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"FileMenu:");
  frame->Section = "FileMenu";
  frame->SetElement(w, false);
  Controls[0] = frame;
  Width = frame->Width;
  Height = frame->Height;
  OElement b;
  FindUIElement("FileMenu", "button", b);
  ComputeElementSize(b, true);
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    const int32_t command = kButtons[i];
    auto* button = Create<TDXImageButton>(this, 0, 0, 0, 0,
                                          u"FileMenu:|" + GetText(command) + u"$" + AnsiToWide(std::to_string(i + 1)));
    button->SetCommand(command);
    Controls[i + 1] = button;
    if (command == 597) button->IsCancel = true;
    // A command that is not offered still gets its button, hidden, so that Controls[i + 1] and the
    // number in the caption stay tied to the same command. Only visible buttons advance k, which
    // leaves no gaps: in multiplayer 592 sits at b.Y, 593 one TileHeight lower and 597 two.
    if (std::find(shown.begin(), shown.end(), command) == shown.end()) {
      button->Hide();
      continue;
    }
    OElement at = b;
    at.Y += k++ * w.TileHeight;
    button->Section = "FileMenu";
    button->SetElement(at, true);
  }
  CenterForNation();
}

// ---- TLoadForm -----------------------------------------------------------------------------

void TLoadForm::FormInit() {
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Load caption");
  CaptionLabel->UseStyle = false;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"LoadForm:|Win");
  // The frame lies under every control of the form, the title above it included.
  Frame->SendToBack();
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Load listbox:|Lst");
  // Selecting a row runs UpdatePreview, which writes the save's name into the edit and refreshes
  // the OK button; typing reaches UpdateOkButton directly. A double click does the same as the OK
  // button, command 485.
  List->OnChange = [this](TDXControl*) { UpdatePreview(); };
  List->OnDblClick = [this](TDXControl*) { Command(485); };
  Edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"Load edit:|Edit");
  Edit->OnChange = [this](TDXControl*) { UpdateOkButton(); };
  Edit->OnEnter = [this](TDXControl*) {
    if (OkButton->Visible) Command(485);
  };
  // The edit's text becomes a file name, so path separators, the dot, the drive colon and
  // wildcards are kept out while typing. Command still checks the finished name.
  Edit->Forbidden = u".\\/:*?\"<>|";
  OkButton = CreateCommandButton(this, u"LoadForm", 485, u"1");
  CancelButton = CreateCommandButton(this, u"LoadForm", 486, u"2");
  DeleteButton = CreateCommandButton(this, u"LoadForm", 616, u"3");
  Preview = Create<TDXImage>(this, 0, 0, 0, 0, u"Load Preview");
  // The order matches kSortElements in OnShow, and box i stands for Sort value i + 1.
  static constexpr int32_t kSortTexts[3] = {611, 613, 612};
  for (int i = 0; i < 3; ++i) {
    SortBoxes[i] = TDXImageCheckbox::CreateWithCaption(this, u"LoadForm:|", GetText(kSortTexts[i]),
                                                       u"$S" + AnsiToWide(std::to_string(i + 1)), 0, 0, 0, 0);
    SortBoxes[i]->OnChange = [this, i](TDXControl*) { SortBoxChanged(i); };
  }
}

void TLoadForm::SortBoxChanged(int index) {
  // SetChecked can report a change of its own and so call this method again from within the loop
  // below. The flag makes such nested calls return at once, so only the outer call decides the
  // order.
  if (settingSort_) return;
  settingSort_ = true;
  // The three boxes are one choice: the ticked one stays ticked.
  for (int i = 0; i < 3; ++i) SortBoxes[i]->SetChecked(i == index);
  settingSort_ = false;
  if (Sort != index + 1) {
    Sort = index + 1;
    FillList();
  }
}

void TLoadForm::OnShow() {
  Edit->SetText(u"");
  Preview->Hide();
  const int32_t mode = ScreenWidth();
  // Element lookup and placing run only when the screen width differs from the one last laid out.
  // The list, the caption's style and the preview are refreshed at every show, since they depend
  // on the saves and on the mode.
  if (mode != LayoutMode) {
    OElement w;
    FindUIElement("Load", "window", w);
    w.X = w.Y = 0;
    Frame->Section = "LoadForm";
    Frame->SetElement(w, true);
    for (auto [button, element] :
         {std::pair{OkButton, "load"}, std::pair{DeleteButton, "delete"}, std::pair{CancelButton, "back"}}) {
      OElement b;
      FindUIElement("Load", element, b);
      button->Section = "LoadForm";
      button->SetElement(b, true);
    }
    static constexpr const char* kSortElements[3] = {"sort by description", "sort by campaign&mission", "sort by date"};
    for (int i = 0; i < 3; ++i) {
      OElement e;
      FindUIElement("Load", kSortElements[i], e);
      SortBoxes[i]->SetElement(e, true);
    }
    // Index 2 is "sort by date", so a new layout starts with Sort 3.
    SortBoxChanged(2);
    OElement at, e;
    FindUIElement("Load", "listbox", at);
    FindUIElement("Load listbox", "window", e);
    // The list's look and size come from its own window element, but its position comes from the
    // form's "listbox" element.
    e.X = at.X;
    e.Y = at.Y;
    List->SetElement(e);
    OElement picture;
    FindUIElement("Load", "picture", picture);
    Preview->SetBounds(picture.X, picture.Y, picture.Width, picture.Height);
    OElement caption;
    FindUIElement("Load", "caption", caption);
    CaptionLabel->SetBounds(caption.X, caption.Y, caption.Width, caption.Height);
    CaptionLabel->Alignment = 20;
    OElement edit, editAt;
    FindUIElement("Load edit", "window", edit);
    FindUIElement("Load", "edit", editAt);
    // Whether the edit takes input is not for the layout to decide, so the state from before
    // SetElement is put back after it.
    const bool enabled = Edit->Enabled;
    Edit->SetElement(edit);
    Edit->Left = editAt.X;
    Edit->Top = editAt.Y;
    Edit->Enabled = enabled;
    LayoutMode = mode;
  }
  FillList();
  // With nothing selected the first row is taken, so that UpdatePreview below has a save to show.
  // In an empty list the selection stays negative and the preview and the delete button are
  // hidden.
  if (!List->Items.empty() && List->Selection < 0) {
    List->Selection = 0;
    List->ClampSelection();
  }
  Width = Frame->Width;
  Height = Frame->Height;
  CenterForNation();
  OElement caption;
  FindUIElement("Load", "caption", caption);
  const std::string style = SaveMode() ? caption.FontStyle : "nadpis loadu-zelenej text";
  CaptionLabel->Canvas->Font = StyleFont(style, CaptionLabel->TextColour);
  CaptionLabel->SetCaption(GetText(SaveMode() ? 591 : 590));
  UpdatePreview();
  UpdateOkButton();
  if (SaveMode()) Edit->SetFocus();
}

// Rebuilds the rows from MapList.txt or from the saves folder. Names runs parallel to List->Items:
// a row's text is for display, and Names[row] is the name used to load or delete. Whatever adds or
// reorders rows must treat both alike.
void TLoadForm::FillList() {
  // The selected row's text is copied before Clear drops it, so that the same save can be found
  // again after a new sort. The text includes the damaged mark, if there is one.
  const std::u16string kept =
      List->Selection >= 0 && List->Selection < int(List->Items.size()) ? List->Items[size_t(List->Selection)] : u"";
  List->Clear();
  Names.clear();
  Damaged.clear();
  if (MapListMode) {
    std::vector<uint8_t> bytes;
    if (fs::ReadWholeFile(fs::GameFolder() + "MapList.txt", bytes)) {
      for (const std::u16string& line : WideTextLines(bytes)) {
        List->AddItem(line);
        Names.push_back(WideToAnsi(line));
      }
    }
  } else {
    std::vector<TSaveEntry> saves = ListSaves();
    SortSaves(saves, Sort);
    for (const TSaveEntry& save : saves) {
      const bool damaged = !SaveReadable(save.name);
      List->AddItem(SaveListRow(save) + (damaged ? kDamagedMark : u""));
      Names.push_back(save.name);
      Damaged.resize(Names.size(), false);
      Damaged.back() = damaged;
      if (List->Items.back() == kept) List->Selection = int32_t(List->Items.size()) - 1;
    }
  }
  // A name just saved wins over the row selected before, because it is applied later. It is
  // cleared after one use, so later refills keep the user's own selection.
  if (!RememberedName.empty()) {
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == RememberedName) List->Selection = int32_t(i);
    RememberedName.clear();
  }
  List->LastSelection = -2;
  List->ClampSelection();
  List->ApplyLook();
}

// Reads a save's preview picture: from its archive, linked for the time of the read, or from its
// folder. `found` false when the save holds none; throws when the save is damaged.
bool TLoadForm::WithSavePreview(const std::string& name, const std::function<void(const std::string&)>& use) {
  const std::string folder = GameSavesFolder();
  const bool archive = fs::FileExists(folder + name + ".zkp");
  const std::string archiveName = "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\GameSaves\\" + name;
  if (!archive) {
    const std::string picture = folder + name + "\\preview.tga";
    if (!fs::FileExists(picture)) return false;
    // The bar in front is a mark and not part of the path; SaveReadable strips it with substr(1)
    // before opening the file.
    use("|" + fs::NativePath(picture));
    return true;
  }
  if (!GameArchive) return false;
  bool linked = false;
  try {
    // Each save's picture has the same name, preview.tga, so an archive left linked could supply
    // its picture for another save. That is why `use` must finish its reading inside the call, and
    // why the archive is unlinked on the normal path and again when an exception passes through.
    linked = AddPakFile(*GameArchive, archiveName, true);
    const bool exists = linked && GameFileExists("preview.tga");
    if (exists) use("|preview.tga");
    if (linked) RemovePakFile(*GameArchive, archiveName);
    return exists;
  } catch (...) {
    if (linked) RemovePakFile(*GameArchive, archiveName);
    throw;
  }
}

namespace {

// A save whose archive, or a file of whose folder, is no regular file (a FIFO, a device) is
// damaged: reading it could wait for ever.
void CheckSaveFilesRegular(const std::string& folder, const std::string& name) {
  namespace sfs = std::filesystem;
  std::error_code ec;
  const sfs::path archive = fs::NativePath(folder + name + ".zkp");
  // symlink_status looks at the link itself, while is_regular_file follows it. A link to an
  // ordinary file therefore passes, and a link that leads nowhere counts as damaged.
  if (sfs::exists(sfs::symlink_status(archive, ec)) && !sfs::is_regular_file(archive, ec))
    throw std::runtime_error(name + ".zkp is not a regular file");
  const sfs::path dir = fs::NativePath(folder + name);
  if (!sfs::is_directory(dir, ec)) return;
  // Only the folder's direct entries are checked; subfolders are accepted without being entered.
  for (const auto& entry : sfs::directory_iterator(dir, ec))
    if (!entry.is_directory(ec) && !entry.is_regular_file(ec))
      throw std::runtime_error(entry.path().filename().string() + " is not a regular file");
}

}  // namespace

// Turns the outcome of a trial read into a yes or no for FillList, with the reason for a no in the
// log. A save without a preview counts as readable, because the false result of WithSavePreview is
// ignored. The file types are checked first, before anything is opened.
bool TLoadForm::SaveReadable(const std::string& name) {
  try {
    CheckSaveFilesRegular(GameSavesFolder(), name);
    // The archive's directory and its picture are read whole: a save whose header, preview or
    // picture size is damaged is found here, before it is shown or loaded.
    WithSavePreview(name, [](const std::string& picture) {
      std::vector<uint8_t> bytes;
      TTgaImage image;
      // The first call finds a picture inside the linked archive; the second reads one from a
      // save's folder by its disk path.
      if (!GameLoadFile(picture.substr(1), bytes) && !fs::ReadWholeFile(picture.substr(1), bytes))
        throw std::runtime_error("no preview");
      if (!ParseTga(bytes.data(), bytes.size(), image) || image.width <= 0 || image.height <= 0)
        throw std::runtime_error("damaged preview");
    });
    return true;
  } catch (const std::exception& e) {
    GraphicsLog(13, "The saved game " + name + " is damaged: " + e.what());
    return false;
  }
}

void TLoadForm::UpdatePreview() {
  // The list is created before the delete button, so a change reported during FormInit could
  // arrive too early. Such a call is ignored.
  if (!DeleteButton) return;
  const int row = List->Selection;
  if (row < 0 || row >= int(Names.size())) {
    DeleteButton->Hide();
    Preview->Hide();
    return;
  }
  DeleteButton->Show();
  FullName = Names[size_t(row)];
  bool shown = false;
  // A row already marked as damaged is not opened again; its name still goes into the edit, and it
  // can still be deleted.
  if (!Damaged[size_t(row)]) {
    try {
      // The picture is read now, while the save's archive is linked.
      WithSavePreview(FullName, [&](const std::string& picture) {
        Preview->SetImage(picture, -1);
        shown = Preview->PictureWidth() > 0;
      });
    } catch (const std::exception& e) {
      // Damaged since the list was read: it is listed so now, and the game goes on.
      GraphicsLog(13, "The saved game " + FullName + " is damaged: " + e.what());
      Damaged[size_t(row)] = true;
      List->Items[size_t(row)] += kDamagedMark;
      List->ApplyLook();
    }
  }
  SetControlVisible(Preview, shown);
  // The edit shows a campaign save without its five leading characters, so a prefixed name of 12
  // characters appears as its last 7. FullName keeps the whole name, which Command needs for
  // loading.
  Edit->SetText(AnsiToWide(HasCampaignPrefix(FullName) ? FullName.substr(5) : FullName));
  UpdateOkButton();
}

void TLoadForm::UpdateOkButton() {
  // A damaged save is not loaded (it may still be overwritten or deleted).
  const int row = List->Selection;
  const bool damaged = !SaveMode() && row >= 0 && row < int(Damaged.size()) && Damaged[size_t(row)];
  SetControlVisible(OkButton, IsAcceptableSaveName(WideToAnsi(Edit->Text)) && !damaged);
}

std::string TLoadForm::ChosenName() const { return WideToAnsi(Edit->Text); }

void TLoadForm::KeyDown(uint16_t key, uint8_t) {
  if (key == 13 && OkButton->Visible) {
    Command(485);
    KeyHandled = true;
  } else if (key == 27) {
    Command(486);
    KeyHandled = true;
  }
}

void TLoadForm::Command(int32_t id) {
  if (id == 485) {
    if (!SaveMode()) {
      // Loading goes by FullName, since the edit may lack the campaign prefix. The full name is
      // then written to the edit, because ChosenName reads its result from there.
      if (!IsAcceptableSaveName(FullName) || !OkButton->Visible) return;
      Edit->SetText(AnsiToWide(FullName));
      ModalResult = 485;
      return;
    }
    const std::string prefix = FrontEndHooks.campaignSavePrefix ? FrontEndHooks.campaignSavePrefix() : "";
    // For a save the prefix goes the other way: the edit's text and the current campaign's prefix,
    // empty without a hook, give the file name. The checks below are made on that final name, not
    // on what was typed.
    const std::string name = SaveNameFromEdit(WideToAnsi(Edit->Text), prefix);
    // A name that would leave the saves folder is refused where it is used.
    if (!IsAcceptableSaveName(name)) return;
    bool taken = false;
    for (const std::string& row : Names)
      if (IsSaveNameTaken(name, {TSaveEntry{"", row, row, 0}})) taken = true;
    // The old save stays until the new one is written whole: the caller's save replaces it.
    if (taken && AskQuery(GetText(619), ChoicesConfirm(), true) != 0) return;
    Edit->SetText(AnsiToWide(name));
    RememberedName = name;
    ModalResult = 485;
  } else if (id == 486) {
    OkButton->Down = CancelButton->Down = DeleteButton->Down = false;
    ModalResult = 486;
  } else if (id == 616) {
    const int row = List->Selection;
    if (row < 0 || row >= int(Names.size())) return;
    if (AskQuery(GetText(618), ChoicesConfirm(), true) != 0) return;
    // The name comes from Names and not from the row's text, which may carry the damaged mark. The
    // refill must follow the deletion, and the preview must follow the refill, as it reads the new
    // selection.
    DeleteSave(Names[size_t(row)]);
    FillList();
    UpdatePreview();
    AskQuery(GetText(620), ChoicesAcknowledge(), true);
  }
}

}  // namespace zk
