// The profile dialog and its name editor; the standard choices and the front end's hooks.
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"

namespace zk {

// Lets the player pick, add, rename and delete profiles in a modal dialog, and gives the front end
// one shared table of hooks. Buttons, double-click and Escape lead to a form's Command, which acts
// by number and sets ModalResult when the form has its answer. Additions, renames and deletions go
// to the profile folders first; RefreshList then rebuilds the rows from them and restores the
// selection by name. The name editor lives only for one question and hands back its text.
TFrontEndHooks FrontEndHooks;

// The rows are kept by hand: a hook added to TFrontEndHooks does not show up here until it gets a
// row of its own.
THookSlots FrontEndHookSlots() {
  const TFrontEndHooks& h = FrontEndHooks;
  return {{"shortenName", HookSet(h.shortenName)},
          {"showQuery", HookSet(h.showQuery)},
          {"startGame", HookSet(h.startGame)},
          {"showCampaignMap", HookSet(h.showCampaignMap)},
          {"menuMusic", HookSet(h.menuMusic)},
          {"volume", HookSet(h.volume)},
          {"setVolume", HookSet(h.setVolume)},
          {"applyMusicVolume", HookSet(h.applyMusicVolume)},
          {"playSample", HookSet(h.playSample)},
          {"gameSpeed", HookSet(h.gameSpeed)},
          {"setGameSpeed", HookSet(h.setGameSpeed)},
          {"drawOption", HookSet(h.drawOption)},
          {"setDrawOption", HookSet(h.setDrawOption)},
          {"saveDrawOptions", HookSet(h.saveDrawOptions)},
          {"storeGameOptions", HookSet(h.storeGameOptions)},
          {"applyGameOptions", HookSet(h.applyGameOptions)},
          {"gameRunning", HookSet(h.gameRunning)},
          {"campaignSavePrefix", HookSet(h.campaignSavePrefix)},
          {"releaseSounds", HookSet(h.releaseSounds)},
          {"modDataSwitched", HookSet(h.modDataSwitched)}};
}

// The order counts: callers compare the answer with an index, and the delete command takes 0, the
// first text, as agreement.
std::vector<std::u16string> ChoicesConfirm() { return {GetText(483), GetText(484)}; }
std::vector<std::u16string> ChoicesAcknowledge() { return {GetText(485)}; }

// Answers 0 without showing anything when there are no choices or no showQuery hook is set.
int32_t AskQuery(const std::u16string& text, const std::vector<std::u16string>& choices, bool cancel) {
  if (choices.empty() || !FrontEndHooks.showQuery) return 0;
  return FrontEndHooks.showQuery(text, choices, cancel);
}

const char16_t kProfileNameForbidden[] = u"\\/:*?\"<>|;@^,.";

// Only X and Y come from the place in the dialog's section; size and the other settings come from
// the list's own "window" element.
void PlaceListBox(TDXImageListBox* list, const std::string& section, const std::string& listSection,
                  const std::string& place) {
  OElement at, e;
  FindUIElement(section, place, at);
  FindUIElement(listSection, "window", e);
  e.X = at.X;
  e.Y = at.Y;
  list->SetElement(e);
}

void LayButton(TDXImageButton* button, const std::string& section, const std::string& element) {
  OElement e;
  FindUIElement(section, element, e);
  button->Section = section;
  button->SetElement(e, true);
}

// ---- TProfile ------------------------------------------------------------------------------

void TProfile::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Profile:|wind");
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Profile listbox:|Lst");
  List->FirstLetterSearch = true;
  List->OnChange = [this](TDXControl*) { ListChanged(); };
  // Leaving the list by double-click or Escape accepts the selected row, just as the OK button
  // does.
  List->OnDblClick = List->OnEscape = [this](TDXControl*) { Command(485); };
  NewButton = CreateCommandButton(this, u"Profile", 496, u"1");
  DeleteButton = CreateCommandButton(this, u"Profile", 498, u"2");
  RenameButton = CreateCommandButton(this, u"Profile", 497, u"5");
  OkButton = CreateCommandButton(this, u"Profile", 485, u"3");
  OkButton->IsCancel = true;
  // Marks the layout as not yet made, so the first OnShow places the controls.
  LayoutLook = -1;
}

void TProfile::OnShow() {
  // With an unchanged look the rows stay as they are too, because RefreshList below is not
  // reached.
  if (InterfaceLook == LayoutLook) return;
  OElement w;
  FindUIElement("Profile", "window", w);
  Left = w.X;
  Top = w.Y;
  // The form has taken the window's position and the frame is its child. For a window at 100,80
  // the frame must sit at 0,0, or it would be drawn at 200,160.
  w.X = w.Y = 0;
  Frame->SetElement(w, true);
  LayButton(OkButton, "Profile", "ok");
  LayButton(NewButton, "Profile", "new");
  LayButton(DeleteButton, "Profile", "erase");
  LayButton(RenameButton, "Profile", "rename");
  PlaceListBox(List, "Profile", "Profile listbox");
  LayoutLook = InterfaceLook;
  Width = Frame->Width;
  Height = Frame->Height;
  // Centring replaces Left and Top and depends on the size, so it follows Width and Height.
  if (!w.NoCenter) CenterOnScreen();
  RefreshList();
}

// Moving the selection switches the current profile at once, without waiting for OK.
void TProfile::ListChanged() {
  if (List->Selection >= 0 && List->Selection < int(List->Items.size()))
    SetCurrentProfile(List->Items[size_t(List->Selection)]);
}

// Matches the name exactly; without a match the old selection goes on to ClampSelection.
void TProfile::SelectRow(const std::u16string& name) {
  for (size_t i = 0; i < List->Items.size(); ++i)
    if (List->Items[i] == name) List->Selection = int32_t(i);
  List->ClampSelection();
}

void TProfile::RefreshList() {
  List->Clear();
  for (const std::u16string& name : ListProfileFolders()) List->AddItem(name);
  List->Selection = -1;
  // Clearing left the selection at none: the current profile's row counts as a change.
  List->LastSelection = -1;
  SelectRow(GetProfileName());
  // Renaming and deleting work on a selected row, so their buttons disappear with the last one.
  const bool rows = !List->Items.empty();
  SetControlVisible(RenameButton, rows);
  SetControlVisible(DeleteButton, rows);
  Invalidate();
}

void TProfile::DeleteCurrentProfile() {
  if (List->Selection < 0 || List->Selection >= int(List->Items.size())) return;
  DeleteProfileFolder(List->Items[size_t(List->Selection)]);
  List->Items.erase(List->Items.begin() + List->Selection);
  // Items and Objects run in parallel: both must lose the same index before the selection changes.
  List->Objects.erase(List->Objects.begin() + List->Selection);
  // Deleting the last of three rows leaves Selection at 2 with only rows 0 and 1 left.
  List->ClampSelection();
  List->ApplyLook();
}

namespace {

// Shows the name editor modally; the edited name, or nothing when it was left empty.
std::u16string AskProfileName(const std::u16string& formName, const std::u16string& start) {
  auto* editor = TDXControl::Create<TEditor>(Desktop, 0, 0, 0, 0, formName);
  editor->Hide();
  editor->Edit->SetText(start);
  editor->ShowModal();
  // Copied before Free, since the edit belongs to the editor.
  const std::u16string name = editor->Edit->Text;
  editor->Free();
  return name;
}

}  // namespace

void TProfile::Command(int32_t id) {
  switch (id) {
    case 485:
      if (!List->Items.empty() && List->Selection >= 0) SetCurrentProfile(List->Items[size_t(List->Selection)]);
      ModalResult = 485;
      break;
    case 486: ModalResult = 486; break;
    case 496: {
      const std::u16string name = AskProfileName(u"Add player", u"");
      // A name that is not a plain folder name creates nothing (it cannot be typed, but it can
      // come with a paste).
      if (name.empty() || !AddProfileFolder(name)) break;
      RefreshList();
      // RefreshList selects the current profile's row, so the new one is selected by name
      // afterwards.
      SelectRow(name);
      ModalResult = 496;
      break;
    }
    case 497: {
      if (List->Selection < 0 || List->Selection >= int(List->Items.size())) break;
      const std::u16string old = List->Items[size_t(List->Selection)];
      const std::u16string name = AskProfileName(u"Rename player", old);
      // The unchanged name has to stop here: its own row would match in the loop below and be
      // reported as taken.
      if (name.empty() || name == old) break;
      bool refused = false;
      for (const std::u16string& row : List->Items)
        if (row == name) {
          AskQuery(GetText(501), ChoicesAcknowledge(), true);
          refused = true;
        }
      // A break inside the loop would leave only the loop, so the flag carries the refusal out to
      // the switch.
      if (refused) break;
      RenameProfileFolder(old, name);
      RefreshList();
      SelectRow(name);
      List->ClampSelection();
      break;
    }
    case 498:
      if (AskQuery(GetText(499), ChoicesConfirm(), true) == 0) {
        // Has to run before RefreshList, which resets the selection that names the folder.
        DeleteCurrentProfile();
        RefreshList();
      }
      break;
    default: break;
  }
}

// ---- TEditor -------------------------------------------------------------------------------

void TEditor::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Add_or_Rename:|Wind");
  Edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"Profile edit:|Ed");
  Edit->MaxLength = 10;
  Edit->OnEnter = [this](TDXControl*) { Command(485); };
  OkButton = CreateCommandButton(this, u"Add_or_Rename", 485, u"1");
  OkButton->IsDefault = true;
  LayoutLook = -1;
}

void TEditor::OnShow() {
  OElement w;
  FindUIElement("Add_or_Rename", "window", w);
  w.X = w.Y = 0;
  Frame->SetElement(w, true);
  LayButton(OkButton, "Add_or_Rename", "ok");
  OElement e, at;
  FindUIElement("Profile edit", "window", e);
  // Held across SetElement and put back below, so the name given by AskProfileName survives the
  // layout.
  const std::u16string text = Edit->Text;
  Edit->SetElement(e);
  FindUIElement("Add_or_Rename", "edit", at);
  // Comes after SetElement so that the dialog's own "edit" rectangle replaces the one of the
  // edit's section.
  Edit->SetBounds(at.X, at.Y, at.Width, at.Height);
  Edit->Forbidden = kProfileNameForbidden;
  // Takes the place of the limit of 10 set in FormInit.
  Edit->MaxLength = 9;
  Edit->Enabled = true;
  Edit->SetText(text);
  Width = Frame->Width;
  Height = Frame->Height;
  CenterOnScreen();
  LayoutLook = InterfaceLook;
  Edit->SetFocus();
}

void TEditor::Command(int32_t id) {
  if (id == 485) ModalResult = 485;
}

}  // namespace zk
