// The avatar editor of the multiplayer lobby: one player's face portrait with a combo box per face
// part, the sex, and apply, cancel and random. Only the local player's avatar can be edited;
// applying sends it to the other players and keeps it in the profile ("AVSex", "AVSettings").
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/UHookSlots.h"
#include "engine/gameui/UXichtPortret.h"
#include "engine/ui/USkinControls.h"

namespace zk {

// One slot of the lobby's player table as the editor reads it.
struct TAvatarPlayer {
  std::u16string name;
  int32_t nation = 1;  // 2 Arabian, 3 Russian, else American
  uint8_t sex = 0;     // 0 male, 1 female
  std::array<uint8_t, kFaceKinds + 1> parts{};  // the stored part numbers of kinds 2..13 (0: none)
};

// What the editor needs of the lobby; every slot may stay empty.
struct TAvatarEditorHooks {
  std::function<int32_t()> localSlot;
  std::function<TAvatarPlayer(int32_t slot)> player;
  // Lobby command 17: the sex and the avatar string.
  std::function<void(int32_t sex, const std::string& avatar)> sendAvatar;
  // The lobby's own tick, and whether the lobby ticks by itself this frame (its form is shown).
  std::function<void()> lobbyTick;
  std::function<bool()> lobbyTicksItself;
};
extern TAvatarEditorHooks AvatarEditorHooks;
THookSlots AvatarEditorHookSlots();

// The avatar being edited: the face type of the sex and a portrait of it.
struct TAvatarType {
  TXichtTyp* type = nullptr;
  std::unique_ptr<TXichtPortret> portrait;
  void SetSex(int32_t sex);
};

// The 1-based place of the chosen component of a kind in its container, 0 when none.
int32_t AvatarPartNumber(const TXichtPortret& portrait, int kind);
// For the kinds 1 to 14: the part number and ";".
std::string AvatarToString(const TXichtPortret& portrait);
// The part numbers of an avatar string (index = kind); a missing or bad number reads 0.
std::array<uint8_t, kFaceKinds + 1> AvatarStringParts(const std::string& text);
bool ApplyAvatarBase(TXichtPortret& portrait, const TAvatarPlayer& player);
bool ApplyAvatarPreset(TXichtPortret& portrait, const TAvatarPlayer& player);
void RandomiseAvatar(TXichtPortret& portrait);
// Chooses component n (1-based) of a kind; false when there is none such.
bool ChooseAvatarPart(TXichtPortret& portrait, int kind, int32_t n);

class TMulti_Avatar : public TDXForm {
 public:
  ~TMulti_Avatar() override;
  const char* ClassName() const override { return "TMulti_Avatar"; }
  void Paint() override {}
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void FillCombos();
  void UpdateCombos();
  void PartChanged(TDXImageComboBox* combo);
  void SexChanged();
  void UpdatePreview();
  bool OwnAvatar() const;

  TDXImageFrame* Frame = nullptr;
  TDXImageButton *ApplyButton = nullptr, *CancelButton = nullptr, *RandomButton = nullptr;
  int32_t ApplyX = 0;
  TAvatarType Avatar;
  TDXLayerImage* Preview = nullptr;
  TDXLabel* NameLabel = nullptr;
  TDXImageComboBox* PartCombos[11] = {};
  TDXImageComboBox* SexCombo = nullptr;
  TDXLabel* PartLabels[12] = {};
  int32_t LayoutLook = -1;
  int32_t Slot = 0;
  int32_t Sex = 0;

 private:
  TLayer* layer_ = nullptr;
};

TMulti_Avatar* AvatarEditor();
TMulti_Avatar* CreateAvatarEditor();

}  // namespace zk
