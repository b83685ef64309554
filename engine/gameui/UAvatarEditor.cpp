/*
 * Lets a player put together a face from numbered parts and hands it on as a string of those
 * numbers. Showing the form lays it out, builds a portrait from the player's data and fills the
 * lists; a choice in a list or the random command swaps components in that portrait and redraws
 * the preview. Part numbers count from 1, with 0 for none, in the player's data and the string
 * alike, while list selections count from 0. The hook table supplies the player and takes the
 * result, and an empty slot has a fallback or is skipped. A slot that is not the user's own is
 * shown with its lists disabled.
 */
#include "engine/gameui/UAvatarEditor.h"

#include <random>

#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/Layers.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

TAvatarEditorHooks AvatarEditorHooks;

namespace {

// Set by CreateAvatarEditor and cleared by the form's destructor, so AvatarEditor() gives null
// once the form is gone.
TMulti_Avatar* g_avatar = nullptr;

struct TPartCombo {
  const char* word;
  int kind;
};
// Kinds 1 and 12 have no list because ApplyAvatarBase sets them.
constexpr TPartCombo kPartCombos[11] = {{"face", 3},  {"neck", 2},    {"cheek", 4}, {"eye", 5},
                                        {"nose", 6},  {"mouth", 7},   {"ear", 8},   {"eyebrow", 9},
                                        {"hair", 10}, {"beard", 11},  {"glasses", 13}};
struct TAvatarLabel {
  const char* element;
  int32_t text;
  const char16_t* fallback;
};
// Each entry carries its own element name, so the order need not follow that of kPartCombos.
constexpr TAvatarLabel kAvatarLabels[12] = {
    {"sextext", 1101, u"Sex"},       {"necktext", 1102, u"Neck"},     {"eyetext", 1103, u"Eyes"},
    {"cheektext", 1104, u"Cheeks"},  {"nosetext", 1105, u"Nose"},     {"mouthtext", 1106, u"Mouth"},
    {"eartext", 1107, u"Ears"},      {"eyebrowtext", 1108, u"Eyebrows"}, {"hairtext", 1109, u"Hair"},
    {"beardtext", 1110, u"Beard"},   {"glassestext", 1111, u"Glasses"}, {"facetext", 1112, u"Face"}};

// The general-purpose generator: never one of the game's random streams.
std::mt19937& AvatarRandom() {
  static std::mt19937 r{std::random_device{}()};
  return r;
}

int32_t RandomPartNumber(const TXichtPortret& p, int kind) {
  const int count = p.type->Kind(kind).Count();
  // 0 is no valid part number, so ChooseIfOther leaves a kind without components alone.
  if (count <= 0) return 0;
  return std::uniform_int_distribution<int32_t>(1, count)(AvatarRandom());
}

// Part n sits at index n - 1. The result tells whether the portrait changed, so callers can skip
// needless work; a number out of range, such as one from a failed name search, keeps the present
// component. The portrait only points at the component, which the face type owns.
bool ChooseIfOther(TXichtPortret& p, int kind, int32_t n) {
  auto& c = p.type->Kind(kind);
  if (n < 1 || n > c.Count() || p.comp[size_t(kind)] == c.comps[size_t(n - 1)].get()) return false;
  p.comp[size_t(kind)] = c.comps[size_t(n - 1)].get();
  return true;
}

TDXLabel* CreateAvatarLabel(TDXForm* form, const std::string& element, uint16_t alignment, const std::u16string& caption) {
  return StyledLabel(form, "MultiAvatar", element, u"MultiAvatar " + AnsiToWide(element), alignment, caption);
}

}  // namespace

THookSlots AvatarEditorHookSlots() {
  const TAvatarEditorHooks& h = AvatarEditorHooks;
  return {{"localSlot", HookSet(h.localSlot)},
          {"player", HookSet(h.player)},
          {"sendAvatar", HookSet(h.sendAvatar)},
          {"lobbyTick", HookSet(h.lobbyTick)},
          {"lobbyTicksItself", HookSet(h.lobbyTicksItself)}};
}

// 1 is female and every other value male. Earlier choices are lost with the old portrait. When the
// face type is not found, portrait is null, so users of it have to test for that.
void TAvatarType::SetSex(int32_t sex) {
  type = GetFaceType(sex == 1 ? "female" : "male");
  portrait = type ? std::make_unique<TXichtPortret>(type) : nullptr;
  if (!portrait) return;
  // A fresh portrait wears the first component of every kind until the preset or a choice says otherwise.
  for (int k = 1; k <= kFaceKinds; ++k)
    if (type->Kind(k).Count() > 0) portrait->comp[size_t(k)] = type->Kind(k).comps[0].get();
  portrait->ResolveColours();
}

int32_t AvatarPartNumber(const TXichtPortret& p, int kind) {
  const TXichtKomp* chosen = p.comp[size_t(kind)];
  if (!chosen || !p.type) return 0;
  // Searches by name; a failed search comes out as 0, never as a negative number.
  return std::max(0, FindKompByName(p.type->Kind(kind), chosen->name));
}

// Every kind ends with a semicolon, the last one included, and a kind without a component is
// written as "0;", so a number's place in the string names its kind.
std::string AvatarToString(const TXichtPortret& p) {
  std::string s;
  for (int k = 1; k <= kFaceKinds; ++k) s += std::to_string(AvatarPartNumber(p, k)) + ";";
  return s;
}

// Reads what AvatarToString writes, with index 0 unused. "3;;12" gives 3 for kind 1, 0 for kind 2
// and 12 for kind 3. Words with other characters or more than three digits count as 0, and "300"
// is cut to 255. The length limit also keeps std::stoi from overflowing.
std::array<uint8_t, kFaceKinds + 1> AvatarStringParts(const std::string& text) {
  std::array<uint8_t, kFaceKinds + 1> parts{};
  size_t at = 0;
  for (int k = 1; k <= kFaceKinds && at <= text.size(); ++k) {
    const size_t end = text.find(';', at);
    const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!word.empty() && word.size() <= 3 && word.find_first_not_of("0123456789") == std::string::npos)
      parts[size_t(k)] = uint8_t(std::min(255, std::stoi(word)));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}

bool ChooseAvatarPart(TXichtPortret& p, int kind, int32_t n) { return ChooseIfOther(p, kind, n); }

// Sets what the player cannot pick from a list: the first kind, the clothes of the nation and the
// colours.
bool ApplyAvatarBase(TXichtPortret& p, const TAvatarPlayer& player) {
  bool changed = ChooseIfOther(p, 1, FindKompByName(p.type->Kind(1), "normalni"));
  auto& clothes = p.type->Kind(12);
  int32_t n = FindKompByName(clothes, "USsol1");
  // The second name is a fallback for face types that lack the first. Nations 2 and 3 then replace
  // the result.
  if (n < 1) n = FindKompByName(clothes, "USsol");
  if (player.nation == 2) n = FindKompByName(clothes, "Asol");
  if (player.nation == 3) n = FindKompByName(clothes, "Rusol");
  // The call stands before "|| changed" because the other order would skip it once something had
  // changed.
  changed = ChooseIfOther(p, 12, n) || changed;
  for (int c = 1; c <= kColourKinds; ++c)
    if (p.type->colours[size_t(c)].chosen != 1) {
      // The colour choice is stored in the face type, not in the portrait, so it holds for
      // whatever portrait uses that type.
      p.type->colours[size_t(c)].chosen = 1;
      changed = true;
    }
  if (changed) p.ResolveColours();
  return changed;
}

bool ApplyAvatarPreset(TXichtPortret& p, const TAvatarPlayer& player) {
  bool changed = ApplyAvatarBase(p, player);
  // Kind 12 is left out so that the clothes set by ApplyAvatarBase stay. A part number of 0 keeps
  // the component the portrait already wears.
  for (int k = 2; k <= 13; ++k)
    if (k != 12) changed = ChooseIfOther(p, k, player.parts[size_t(k)]) || changed;
  return changed;
}

// Leaves kinds 1 and 12 as the base set them.
void RandomiseAvatar(TXichtPortret& p) {
  for (int k = 2; k <= 14; ++k)
    if (k != 12) ChooseIfOther(p, k, RandomPartNumber(p, k));
}

// ---- the form -------------------------------------------------------------------------------

TMulti_Avatar* AvatarEditor() { return g_avatar; }

TMulti_Avatar* CreateAvatarEditor() {
  g_avatar = TDXControl::Create<TMulti_Avatar>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"Multi_Avatar");
  g_avatar->Hide();
  return g_avatar;
}

TMulti_Avatar::~TMulti_Avatar() {
  // Compared first, so destroying an older form does not clear the pointer to a newer one.
  if (g_avatar == this) g_avatar = nullptr;
  FreeLayer(layer_);
}

bool TMulti_Avatar::OwnAvatar() const {
  // Without the hook, slot 0 counts as the user's own.
  return Slot == (AvatarEditorHooks.localSlot ? AvatarEditorHooks.localSlot() : 0);
}

void TMulti_Avatar::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiAvatar:|Wind");
  // Makes the first OnShow see a changed look and do the layout.
  LayoutLook = -1;
  ApplyButton = CreateCommandButton(this, u"Multi", 485, u"Apply");
  CancelButton = CreateCommandButton(this, u"Multi", 486, u"Cancel");
  CancelButton->IsCancel = true;
  RandomButton = CreateCommandButton(this, u"Multi", 1100, u"Random");
  Avatar.SetSex(0);
}

void TMulti_Avatar::OnShow() {
  // Runs again only when the interface look has changed. The controls are created once, behind
  // null checks, and later passes just move them.
  if (InterfaceLook != LayoutLook) {
    OElement w;
    FindUIElement("MultiAvatar", "window", w);
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    Width = Frame->Width;
    Height = Frame->Height;
    CenterOnScreen();
    LayButton(ApplyButton, "MultiAvatar", "apply");
    LayButton(CancelButton, "MultiAvatar", "cancel");
    LayButton(RandomButton, "MultiAvatar", "random");
    // Kept because the button is centred for other players' slots and has to find its way back.
    ApplyX = ApplyButton->Left;
    OElement pe;
    FindUIElement("MultiAvatar", "AvatarPreview", pe);
    if (!Preview) {
      Preview = Create<TDXLayerImage>(this, 0, 0, 0, 0, u"MultiAvatar Preview");
      Preview->ScaleMode = 1;
    }
    Preview->SetBounds(pe.X, pe.Y, pe.Width, pe.Height);
    if (!NameLabel) NameLabel = CreateAvatarLabel(this, "username", 16, u"");
    for (int i = 0; i < 12; ++i) {
      // Index 11 stands for the sex list, which shares the layout steps with the eleven part
      // lists.
      const std::string word = i < 11 ? kPartCombos[i].word : "sex";
      TDXImageComboBox*& combo = i < 11 ? PartCombos[i] : SexCombo;
      if (!combo) combo = Create<TDXImageComboBox>(this, 0, 0, 0, 0, AnsiToWide(word + " combobox:combobox|" + word));
      OElement e;
      FindUIElement("MultiAvatar", word + " combo", e);
      combo->Left = e.X;
      combo->Top = e.Y;
      if (!PartLabels[i]) {
        std::u16string caption = GetText(kAvatarLabels[i].text);
        if (caption.empty()) caption = kAvatarLabels[i].fallback;
        PartLabels[i] = CreateAvatarLabel(this, kAvatarLabels[i].element, 0, caption);
      }
    }
    SexCombo->List->Clear();
    // The order matters: SexChanged passes the index on as the sex, 0 for male and 1 for female.
    SexCombo->List->AddItem(u"male");
    SexCombo->List->AddItem(u"female");
    SexCombo->OnChange = [this](TDXControl*) { SexChanged(); };
    LayoutLook = InterfaceLook;
  }
  const TAvatarPlayer player = AvatarEditorHooks.player ? AvatarEditorHooks.player(Slot) : TAvatarPlayer{};
  NameLabel->SetCaption(player.name);
  // Discards the previous portrait, so part choices that were not applied do not survive a
  // reopening.
  Avatar.SetSex(Sex);
  if (Avatar.portrait) {
    ApplyAvatarPreset(*Avatar.portrait, player);
    UpdatePreview();
  }
  // Has to come before UpdateCombos, which relies on the tags and items set here.
  FillCombos();
  UpdateCombos();
  SexCombo->Enabled = OwnAvatar();
  SexCombo->List->Selection = Sex == 1 ? 1 : 0;
  SexCombo->SetText(Sex == 1 ? u"female" : u"male");
  if (OwnAvatar()) {
    ApplyButton->Left = ApplyX;
    CancelButton->Show();
    RandomButton->Show();
  } else {
    // Apply is the only button left for another player's slot, where it merely closes the form, so
    // it takes the middle.
    ApplyButton->Left = Width / 2 - ApplyButton->Width / 2;
    CancelButton->Hide();
    RandomButton->Hide();
  }
  RandomButton->Left = Width / 2 - RandomButton->Width / 2;
}

void TMulti_Avatar::FillCombos() {
  for (int i = 0; i < 11; ++i) {
    TDXImageComboBox* combo = PartCombos[i];
    // The tag ties the list to its component kind; PartChanged and UpdateCombos read it back.
    combo->Tag = kPartCombos[i].kind;
    combo->List->Clear();
    if (Avatar.type) {
      auto& c = Avatar.type->Kind(combo->Tag);
      for (int n = 1; n <= c.Count(); ++n) combo->List->AddItem(AnsiToWide(c.comps[size_t(n - 1)]->name), n);
    }
    // The combo pointer is captured by value because the handler outlives the loop variable.
    combo->OnChange = [this, combo](TDXControl*) { PartChanged(combo); };
  }
}

void TMulti_Avatar::UpdateCombos() {
  for (TDXImageComboBox* combo : PartCombos) {
    if (!OwnAvatar()) {
      combo->Enabled = false;
      combo->SetText(u"Disabled");
      continue;
    }
    combo->Enabled = true;
    const int32_t n = Avatar.portrait ? AvatarPartNumber(*Avatar.portrait, combo->Tag) : 0;
    // A part number of 0, or one beyond the list, leaves the selection and text untouched.
    if (n > 0 && n <= int32_t(combo->List->Items.size())) {
      combo->List->Selection = n - 1;
      combo->SetText(combo->List->Items[size_t(n - 1)]);
    }
  }
}

void TMulti_Avatar::PartChanged(TDXImageComboBox* combo) {
  const int32_t s = combo->List->Selection;
  if (s < 0 || !Avatar.portrait) return;
  // The selection counts from 0 and the parts from 1, so the third entry chooses part 3.
  ChooseAvatarPart(*Avatar.portrait, combo->Tag, s + 1);
  UpdatePreview();
}

void TMulti_Avatar::SexChanged() {
  const int32_t s = SexCombo->List->Selection;
  if (s < 0) return;
  // The other sex has its own face type with its own components, so the parts start over and the
  // lists are refilled from the new type afterwards.
  Avatar.SetSex(s);
  const TAvatarPlayer player = AvatarEditorHooks.player ? AvatarEditorHooks.player(Slot) : TAvatarPlayer{};
  if (Avatar.portrait) ApplyAvatarBase(*Avatar.portrait, player);
  FillCombos();
  UpdateCombos();
  Sex = s;
  UpdatePreview();
}

void TMulti_Avatar::UpdatePreview() {
  if (!Avatar.portrait || !Preview) return;
  TXichtPortret& p = *Avatar.portrait;
  try {
    p.LoadAllComponents();
    p.GenerujPortret();
  } catch (const std::exception&) {
    return;  // a face type that cannot make this portrait leaves the preview as it was
  }
  if (!p.portrait) return;
  // Freed only once the new portrait exists; the early returns above leave the preview with a
  // layer that is still alive.
  FreeLayer(layer_);
  layer_ = NewLayer(p.portrait->width, p.portrait->height);
  // Copied row by row into a layer of the form's own, so the preview does not depend on the
  // portrait's image, which SetSex discards.
  for (int y = 0; y < p.portrait->height; ++y)
    std::copy_n(p.portrait->Row(y), p.portrait->width, layer_->Row(y));
  Preview->SetLayer(layer_);
}

void TMulti_Avatar::Command(int32_t id) {
  if (id == 485) {
    if (OwnAvatar() && Avatar.portrait) {
      const std::string avatar = AvatarToString(*Avatar.portrait);
      // The string that is sent is cut to 255 characters; the profile below gets it whole.
      if (AvatarEditorHooks.sendAvatar) AvatarEditorHooks.sendAvatar(Sex, avatar.substr(0, 255));
      if (ProfileKey) {
        ProfileKey->WriteInt("AVSex", Sex);
        ProfileKey->WriteString("AVSettings", avatar);
      }
    }
    Hide();
  } else if (id == 486) {
    Hide();
  } else if (id == 1100 && Avatar.portrait) {
    // Changes the portrait only. Nothing is sent or stored until the apply command.
    RandomiseAvatar(*Avatar.portrait);
    UpdateCombos();
    UpdatePreview();
  }
}

void TMulti_Avatar::Tick() {
  // The lobby goes on beneath the editor, once a frame: only when it does not tick by itself.
  if (AvatarEditorHooks.lobbyTick && !(AvatarEditorHooks.lobbyTicksItself && AvatarEditorHooks.lobbyTicksItself()))
    AvatarEditorHooks.lobbyTick();
}

}  // namespace zk
