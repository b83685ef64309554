// The face boxes of the game screen's face panel: a small face for every unit of the player that
// can be commanded (people in the first box, vehicles in the second, buildings in the third) with
// its health, a second gauge, its selection and short flashes; a click selects the unit.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UDXControls.h"
#include "engine/world/UUnitTable.h"

namespace zk {

class TDXFace;

struct TFaceBoxEntry {
  int32_t unit = 0;
  int32_t box = 0;  // 1 person, 2 vehicle, 3 building
  TDXFace* face = nullptr;
};

class TFaceBox : public TDXControl {
 public:
  void ApplyLook() override;
  void Paint() override;
  const char* ClassName() const override { return "TFaceBox"; }

  int32_t Number = 0;              // 0, 1, 2
  std::vector<int32_t> Faces;      // face indices in display order
};

class TDXFace : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void CaptureLost() override;
  // A face freed with its screen leaves the face table: the next screen's first update must not
  // free it again.
  void Done() override;
  const char* ClassName() const override { return "TDXFace"; }

  int32_t FaceIndex = -1;
  double LivesRatio = 0;
  double SecondGauge = 0;
  int32_t SelectionState = 0;  // 0 not selected, 1 selected, 2 the current unit
  std::string CountText;
  bool SingleGauge = true;
  bool CanControlMore = false, Teleport = false, ShowCount = false;
  int32_t OrderTarget = 0;
  std::array<bool, 4> Flashes{};
  std::array<uint32_t, 4> FlashStarts{};
  std::array<int32_t, 2> Icons{-1, -1};
  bool Inside = false;
};

// The face order of people: an important person (importance 100 or more) first, then by sort
// stamp ascending, at equal stamps by the number of the vehicle or building they are in, descending.
bool CompareFaces(const tclovek* a, const tclovek* b);
// The box of a unit's face: 1 person, 2 vehicle, 3 building; 0 for a unit without a face.
int32_t FaceBoxOfUnit(const tclovek* u);
// Face k of n in a box of w x h: its place and size (the spare width spread between the columns).
struct TFacePlace {
  int32_t left, top, width, height;
};
TFacePlace FacePlaceInBox(int32_t k, int32_t n, int32_t box, int32_t boxWidth, int32_t boxHeight);
// The second gauge of a unit: progress of a working building, the fuel or power of a vehicle
// (raised by 10 for a solar engine); `single` when only the health bar is drawn.
double FaceSecondGauge(const tclovek* u, bool& single);

// A person's face shows how many vehicles it controls and its limit while it controls some, or while
// an order linking a vehicle (pending order kind 9) waits and it could take one more.
bool FaceShowsCount(const tclovek* u);

// The face table and its upkeep, every frame from the game screen.
struct TFaceTable {
  std::vector<TFaceBoxEntry> entries;
  bool rebuild = true;
  std::vector<int32_t> signature;  // the units with faces at the last rebuild
};
TFaceTable& FaceTable();
void ClearFaces(std::array<TFaceBox*, 3>& boxes);
void UpdateFaces(std::array<TFaceBox*, 3>& boxes, TDXControl* facePanel, bool logShown);

}  // namespace zk
