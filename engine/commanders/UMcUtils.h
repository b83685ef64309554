// What several commander kinds share: the area parameter of the commander built-ins and the test
// whether a unit stands in such an area, fixed arrays of unit numbers, the save and load forms of
// these, and the estimate of combat strength with which the commanders weigh forces.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

// A script argument as the commanders read it: an integer or a list of such arguments. The
// built-ins turn script values into this form.
struct TMcArg {
  bool isList = false;
  int32_t value = 0;  // the integer view (a list: its count)
  std::vector<TMcArg> items;
  static TMcArg Int(int32_t v) { return TMcArg{false, v, {}}; }
  static TMcArg List(std::vector<TMcArg> items) {
    TMcArg a{true, static_cast<int32_t>(items.size()), std::move(items)};
    return a;
  }
};

// ---- areas ---------------------------------------------------------------------------------
struct TMcArea {
  uint8_t form = 0;  // 0 none, 1 map area, 2 circle
  int32_t index = 0;
  int32_t x = 0, y = 0, radius = 0;
  bool operator==(const TMcArea&) const = default;
};

TMcArea ParseAreaParameter(const TMcArg& value);
bool UnitInMcArea(const tclovek* u, const TMcArea& area);

// ---- unit-number arrays --------------------------------------------------------------------
constexpr int kUnitIdArrayCapacity = 200;
struct TUnitIdArray {
  int32_t count = 0;
  std::array<int32_t, kUnitIdArrayCapacity + 1> ids{};  // 1..count
  bool operator==(const TUnitIdArray&) const = default;
};

void IntArrayAdd(TUnitIdArray& a, int32_t v);
bool IntArrayContains(const TUnitIdArray& a, int32_t v);
bool IntArrayRemove(TUnitIdArray& a, int32_t v);
bool IntArrayAddUnique(TUnitIdArray& a, int32_t v);
bool IntArrayAddUniqueChecked(TUnitIdArray& a, int32_t v);
bool IntArrayDeleteAt(TUnitIdArray& a, int32_t n);
void IntArrayClear(TUnitIdArray& a);

// ---- save and load forms -------------------------------------------------------------------
// The count (a line break after it when above 4), the values with a line break before every
// 20th, then a line break. Loading refuses a count outside 0..200.
void SaveIntList(const std::vector<int32_t>& values);
std::vector<int32_t> LoadIntList();
void SaveIntArray(const TUnitIdArray& a);
void LoadIntArray(TUnitIdArray& a);
void SaveOptionalCoord(int16_t v);
int16_t LoadOptionalCoord();
void SaveMcArea(const TMcArea& area);
TMcArea LoadMcArea();
void SaveMcAreaKeyword(int keyword, const TMcArea& area);

// ---- strength ------------------------------------------------------------------------------
struct TStrengthBalance {
  int32_t matrix[3][3] = {};  // row: the unit's category, column: the target's
  int32_t rowSums[3] = {};
  int32_t total = 0;
  bool operator==(const TStrengthBalance&) const = default;
};
struct TStrengthTriple {
  int32_t vs[3] = {};
};

TStrengthTriple UnitStrength(const tclovek* u);
struct TCombatValues;
// The strength of a unit with those combat values and hit points.
TStrengthTriple CombatStrength(const TCombatValues& c, int32_t lives);
void AddStrengthToBalance(TStrengthBalance& b, int32_t category, const TStrengthTriple& s);
void AddUnitToBalance(TStrengthBalance& b, const tclovek* u);
void ClearBalance(TStrengthBalance& b);
// How strong a is against b; leaves the two weight vectors in McBalanceWeights.
double CompareBalances(const TStrengthBalance& a, const TStrengthBalance& b);
struct TBalanceWeights {
  double w1[3] = {};
  double w2[3] = {};
};
extern TBalanceWeights McBalanceWeights;

void SaveStrengthBalance(const TStrengthBalance& b);
void LoadStrengthBalance(TStrengthBalance& b);

}  // namespace zk
