// The info panel of the game screen and its data: once a tick the unit the panel describes is
// chosen and its texts refreshed (marking what changed), and the panel draws a page about it (a
// person, a vehicle or a building) with hot spots that explain a value or select a unit.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/USkinControls.h"
#include "engine/world/UUnitInfo.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// What the info panel shows of its unit, refreshed once a tick.
struct TInfoPanelData {
  int32_t unitNumber = 0;
  int32_t kind = 0;  // 0 none, 1 person, 2 vehicle, 3 building
  bool inVehicle = false;
  TInfoPair lines[5][4];   // rows speed, armour, three damages; columns base, two modifiers, result
  TInfoPair skills[4][4];  // a person's four skills: level, experience, next level, limit
  int32_t counters[6] = {};
  std::u16string name, classText;          // a person
  std::u16string chassis, engine, weapon;  // a vehicle
  std::u16string control, controlStatus, driver;
  std::u16string buildingKind, turretWeapon;  // a building (its driver in `driver`)
  std::vector<TQueueEntry> productionQueue;
  std::vector<int32_t> researchQueue;
  int32_t classType = 0;
  double lifeRatio = 0;
  int32_t buildingProgress = 0, buildingAction = 0;
  int32_t menu = 0;  // the unit's button menu
  bool forceRefresh = false;
  bool infoChanged = false;       // the panel redraws
  bool selectionChanged = false;  // read and cleared by the game screen
};
TInfoPanelData& InfoPanelData();
void ResetInfoPanelData();

// The unit the panel describes: the selection leader, else among the selected units the first
// that is not a person, else the last person; nullptr for none.
pjednotka ChooseInfoPanelUnit();
// Once a tick: the unit chosen and its texts refreshed.
void UpdateInfoPanelData();

// A hot spot of the page: a rectangle of the panel with what it stands for.
enum TInfoHotSpotKind : uint8_t { kHotPicture = 0, kHotSkill = 1, kHotParameter = 2, kHotUnit = 3, kHotText = 4 };
struct TInfoHotSpot {
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint8_t kind = 0;
  int32_t value = 0;
  std::u16string text;
};
constexpr int32_t kMaxInfoHotSpots = 21;

// The hot spots of a page, at most 21 (more are left out).
struct TInfoHotSpots {
  std::array<TInfoHotSpot, kMaxInfoHotSpots> spots{};
  int32_t count = 0;
  void Clear() { count = 0; }
  bool Add(const TInfoHotSpot& spot);
  // The first spot that holds the point; -1 for none.
  int32_t At(int32_t x, int32_t y) const;
};

// The unit's portrait scaled into a rectangle of a control (false: the unit has none).
bool PasteUnitPortrait(TDXControl* control, const tclovek* unit, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint8_t flags);
// The health bar's colour for a lives ratio: green above a half, yellow above a quarter, else red.
uint32_t HealthColour(double ratio);

class TInfoPanel : public TDXImage {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TInfoPanel"; }
  void FreePictures() { pictures_.clear(); }
  void ClickHotSpot(uint8_t shift);

  TInfoHotSpots HotSpots;
  int32_t Hovered = -1;  // the hot spot under the mouse
  uint8_t HoveredKind = 0;
  int32_t HoveredValue = 0;
  std::u16string HoveredText;
  pjednotka DriverUnit = nullptr;

 private:
  TSurf* PagePicture(const std::string& name);
  // `wrap`: a text wider than the field goes on in further lines, as many as the field's height
  // holds (the queued vehicle's names).
  // narrow: below 1024 in the narrow font of "InfoPanel Narrow Text".
  void DrawTextField(const char* field, const std::u16string& text, const std::u16string& right, bool wrap = false,
                     bool narrow = false);
  void DrawPortrait(const char* field, const tclovek* unit, uint8_t kind, const std::u16string& text, int32_t value);
  void DrawIcon(const char* name, uint8_t kind, int32_t value, const std::u16string& text);
  void DrawProgressBar(const char* name, int32_t caption, double fraction);
  void DrawDescription(const tclovek* unit, const char* prefix);
  void DrawHuman(const tclovek* unit);
  void DrawVehicle(const tclovek* unit);
  void DrawBuilding(const tclovek* unit);
  void DrawFactory(const tclovek* unit, double fraction);
  void DrawLab(const tclovek* unit, double fraction);
  void DrawSmallButton(const char* field, int32_t code, const std::u16string& text);
  void DrawVehiclePicture(const char* field, int32_t nation, const int32_t parts[4], const std::u16string& text);
  std::map<std::string, std::unique_ptr<TSurf>> pictures_;
};

// The small button of a queue entry's kind: 9 the basic laboratory (60), 10..15 the laboratory
// modules (160..165), else 0.
int32_t QueueIconCode(int32_t kind);
// The picture of a queued vehicle under InfoPanelFaces: "vehimg-" + the nation's letter (n, u, a, r)
// + chassis, engine, control and weapon as two digits, joined by "-", + ".tga".
std::string VehiclePictureName(int32_t nation, const int32_t parts[4]);
// The names a queued vehicle shows: chassis (with its engine), control and weapon, as the language
// texts give them, else as the rule tables do.
struct TQueuedVehicleNames {
  std::u16string chassis, control, weapon;
};
TQueuedVehicleNames QueuedVehicleNames(const int32_t parts[4]);
// The lines a text takes in a field `width` x `height` of the page: broken where a line would be
// wider than the field, as many as the height holds (one at least); a word wider than the field
// is cut.
std::vector<std::u16string> FieldLines(const TDXFont* font, const std::u16string& text, int32_t width, int32_t height);

// Selects the own person with the best value of a skill, scanning on from the current one.
void SelectBestBySkill(int32_t skill);

}  // namespace zk
