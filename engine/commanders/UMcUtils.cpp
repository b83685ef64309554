/*
 * Gives commanders plain helpers: script arguments become areas that units are tested against,
 * unit numbers live in one-based arrays of fixed capacity, and both have a form in the save
 * stream. Lists and areas carry no field names there, so loaders must read in exactly the order
 * the savers write; the strength balance is keyed by keywords instead. Strength flows from a
 * unit's combat values and lives into a triple, from triples into a 3x3 balance, and from two
 * balances into one ratio. That last step also overwrites the shared McBalanceWeights.
 */
#include "engine/commanders/UMcUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCombatValues.h"
#include "engine/world/UHexGeometry.h"

namespace zk {

TBalanceWeights McBalanceWeights;

// ---- areas ---------------------------------------------------------------------------------

TMcArea ParseAreaParameter(const TMcArg& value) {
  TMcArea a;
  if (!value.isList) {
    a.form = 1;
    a.index = value.value;
    return a;
  }
  // Fewer than three items leave form 0, which UnitInMcArea answers with false. The list (10, 20,
  // 5) becomes a circle of radius 5 around 10,20; items after the third are ignored.
  if (value.items.size() < 3) return a;
  a.form = 2;
  a.x = value.items[0].value;
  a.y = value.items[1].value;
  a.radius = value.items[2].value;
  return a;
}

bool UnitInMcArea(const tclovek* u, const TMcArea& area) {
  if (!u) return false;
  // A person inside a container is located by the container's coordinates, not by their own.
  const tclovek* at = IsPersonUnit(u) && u->person.container ? u->person.container : u;
  switch (area.form) {
    case 2: return HexDistance(area.x, area.y, at->x, at->y) <= area.radius;
    case 1:
      if (area.index < 1 || area.index > AreaCount || !Areas[area.index] || !Areas[area.index]->cells) return false;
      return Areas[area.index]->cells->Contains(at->x, at->y);
    default: return false;
  }
}

// ---- unit-number arrays --------------------------------------------------------------------

void IntArrayAdd(TUnitIdArray& a, int32_t v) {
  // The count goes up before the store, so the first number lands in ids[1] and ids[0] stays
  // unused. A full array drops the number without telling the caller.
  if (a.count >= 0 && a.count < kUnitIdArrayCapacity) a.ids[static_cast<size_t>(++a.count)] = v;
}

bool IntArrayContains(const TUnitIdArray& a, int32_t v) {
  for (int32_t i = 1; i <= a.count && i <= kUnitIdArrayCapacity; ++i)
    if (a.ids[static_cast<size_t>(i)] == v) return true;
  return false;
}

bool IntArrayDeleteAt(TUnitIdArray& a, int32_t n) {
  if (n < 1 || n > a.count || n > kUnitIdArrayCapacity) return false;
  // Closing the gap keeps the order of the rest: deleting place 2 of 7, 8, 9 leaves 7, 9. Loops
  // that delete while they walk should therefore run from the end.
  for (int32_t i = n; i < a.count; ++i) a.ids[static_cast<size_t>(i)] = a.ids[static_cast<size_t>(i + 1)];
  --a.count;
  return true;
}

// Takes out the first match only; a second copy of v further on stays.
bool IntArrayRemove(TUnitIdArray& a, int32_t v) {
  for (int32_t i = 1; i <= a.count && i <= kUnitIdArrayCapacity; ++i)
    if (a.ids[static_cast<size_t>(i)] == v) return IntArrayDeleteAt(a, i);
  return false;
}

// True means v was there before. False means it was not, also when a full array then dropped it.
bool IntArrayAddUnique(TUnitIdArray& a, int32_t v) {
  if (IntArrayContains(a, v)) return true;
  IntArrayAdd(a, v);
  return false;
}

bool IntArrayAddUniqueChecked(TUnitIdArray& a, int32_t v) {
  if (a.count > kUnitIdArrayCapacity) return false;
  return IntArrayAddUnique(a, v);
}

void IntArrayClear(TUnitIdArray& a) { a.count = 0; }

// ---- save and load forms -------------------------------------------------------------------

void SaveIntList(const std::vector<int32_t>& values) {
  SaveWriteInt(static_cast<int32_t>(values.size()));
  if (values.size() > 4) SaveNewLine();
  for (size_t i = 0; i < values.size(); ++i) {
    // The test counts from one, so the first line of a long list holds 19 values and later full
    // lines hold 20: 25 values are split into 19 and 6.
    if ((i + 1) % 20 == 0) SaveNewLine();
    SaveWriteInt(values[i]);
  }
  SaveNewLine();
}

std::vector<int32_t> LoadIntList() {
  const int32_t n = ReadBoundedInt(0, kUnitIdArrayCapacity);
  std::vector<int32_t> values(static_cast<size_t>(n));
  for (int32_t& v : values) v = LoadReadInt();
  return values;
}

void SaveIntArray(const TUnitIdArray& a) {
  const int32_t n = std::clamp(a.count, 0, kUnitIdArrayCapacity);
  // Slot 0 is skipped because the numbers start at ids[1].
  SaveIntList(std::vector<int32_t>(a.ids.begin() + 1, a.ids.begin() + 1 + n));
}

void LoadIntArray(TUnitIdArray& a) {
  const std::vector<int32_t> values = LoadIntList();
  a = TUnitIdArray{};
  for (int32_t v : values) IntArrayAdd(a, v);
}

void SaveOptionalCoord(int16_t v) {
  // Every negative value is saved as the single flag 0 and comes back as -1. Coordinate 0 is a
  // real value and is written as 1 followed by 0.
  if (v < 0) {
    SaveWriteInt(0);
    return;
  }
  SaveWriteInt(1);
  SaveWriteInt(v);
}

int16_t LoadOptionalCoord() {
  if (LoadReadInt() == 0) return -1;
  return static_cast<int16_t>(ReadBoundedInt(-32768, 32767));
}

void SaveMcArea(const TMcArea& area) {
  // The form goes first because LoadMcArea needs it to know how many numbers follow: none for 0,
  // one for 1, three for 2.
  SaveWriteInt(area.form);
  if (area.form == 1) SaveWriteInt(area.index);
  if (area.form == 2) {
    SaveWriteInt(area.x);
    SaveWriteInt(area.y);
    SaveWriteInt(area.radius);
  }
}

TMcArea LoadMcArea() {
  TMcArea a;
  a.form = static_cast<uint8_t>(ReadBoundedInt(0, 2));
  if (a.form == 1) a.index = LoadReadInt();
  if (a.form == 2) {
    a.x = LoadReadInt();
    a.y = LoadReadInt();
    a.radius = LoadReadInt();
  }
  return a;
}

void SaveMcAreaKeyword(int keyword, const TMcArea& area) {
  SaveWriteKeyword(keyword);
  SaveMcArea(area);
  SaveNewLine();
}

// ---- strength ------------------------------------------------------------------------------

TStrengthTriple UnitStrength(const tclovek* u) {
  if (!u) return {};
  return CombatStrength(GetUnitCombatValues(u), u->lives);
}

// With sight 10, speed 20 and range 10 the inner product is 1, so armour 50 gives s = 50. At 1000
// lives k is 820 * 50 / 820 = 50, at 590 lives it is 25; effects 2, 1, 0 then turn 50 into 100,
// 50, 0. The floors of 5 keep a zero sight, speed or range from wiping out the whole strength.
TStrengthTriple CombatStrength(const TCombatValues& c, int32_t lives) {
  TStrengthTriple t;
  if (lives <= kLivesDying) return t;
  const double inner = std::sqrt(std::max(c.sight, 5) / 10.0) * (std::max(c.speed, 5) / 20.0) *
                       (std::max(c.range, 5) / 10.0);
  const auto s = static_cast<int64_t>(std::nearbyint(c.armour * std::sqrt(inner)));
  const auto k = static_cast<int32_t>((static_cast<int64_t>(lives) - 180) * s / 820);
  for (int i = 0; i < 3; ++i) t.vs[i] = k * c.eff[i];
  return t;
}

void AddStrengthToBalance(TStrengthBalance& b, int32_t category, const TStrengthTriple& s) {
  // Categories 1 to 3 map to rows 0 to 2; others are ignored. The matrix, row sums and total must
  // grow together, since CompareBalances tests total before it looks at the matrix.
  if (category < 1 || category > 3) return;
  const int32_t sum = s.vs[0] + s.vs[1] + s.vs[2];
  for (int j = 0; j < 3; ++j) b.matrix[category - 1][j] += s.vs[j];
  b.rowSums[category - 1] += sum;
  b.total += sum;
}

void AddUnitToBalance(TStrengthBalance& b, const tclovek* u) {
  AddStrengthToBalance(b, GetUnitCategory(u), UnitStrength(u));
}

void ClearBalance(TStrengthBalance& b) { b = TStrengthBalance{}; }

namespace mcutils {

// Wy from Wx through the matrix of Y, normalised to a sum of 1.
void WeighBalance(const TStrengthBalance& y, const double (&wx)[3], double (&wy)[3]) {
  double sum = 0;
  for (int r = 0; r < 3; ++r) {
    wy[r] = 0;
    for (int j = 0; j < 3; ++j) wy[r] += y.matrix[r][j] * wx[j];
    sum += wy[r];
  }
  // A sum of zero gives three zero weights instead of a division by zero.
  for (double& w : wy) w = sum != 0 ? w / sum : 0.0;
}

double ColumnWeighted(const TStrengthBalance& b, const double (&w)[3]) {
  double e = 0;
  for (int j = 0; j < 3; ++j) e += (b.matrix[0][j] + b.matrix[1][j] + b.matrix[2][j]) * w[j];
  return e;
}

}  // namespace mcutils

// Rates a against b by letting each side's weights settle on the other's. Odd passes derive w2
// from b and w1, even passes w1 from a and w2, three times each. If a holds only 30, 30, 30 in row
// 0 and b only 10, 10, 10 there, both weights become 1, 0, 0 and the result is 30 / 10 = 3.
double CompareBalances(const TStrengthBalance& a, const TStrengthBalance& b) {
  if (a.total == 0 && b.total == 0) return 1.0;
  if (a.total == 0) return 0.0;
  if (b.total == 0) return 99999.0;
  TBalanceWeights& w = McBalanceWeights;
  // Starting from equal thirds keeps the weights of an earlier call out of this result.
  for (double& x : w.w1) x = 1.0 / 3.0;
  for (int pass = 1; pass <= 6; ++pass) {
    if (pass % 2 == 1)
      mcutils::WeighBalance(b, w.w1, w.w2);
    else
      mcutils::WeighBalance(a, w.w2, w.w1);
  }
  const double ea = mcutils::ColumnWeighted(a, w.w2);
  const double eb = mcutils::ColumnWeighted(b, w.w1);
  return eb == 0 ? 0.0 : ea / eb;
}

void SaveStrengthBalance(const TStrengthBalance& b) {
  SaveWriteKeywordLine(kw::STRENGTH);
  SaveIndent();
  SaveWriteKeyword(kw::REFF);
  SaveIndent();
  SaveNewLine();
  for (const auto& row : b.matrix) {
    for (int32_t v : row) SaveWriteInt(v);
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeyword(kw::CEFF);
  SaveIndent();
  for (int32_t v : b.rowSums) SaveWriteInt(v);
  SaveUnindent();
  SaveNewLine();
  SaveWriteKeyword(kw::SUM);
  SaveWriteInt(b.total);
  SaveNewLine();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_DEFINITION);
}

// Expects the STRENGTH keyword to have been read by the caller. The sections may come in any
// order, and one that is absent leaves its old values in b; sums are taken as stored, not
// recomputed from the matrix.
void LoadStrengthBalance(TStrengthBalance& b) {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_DEFINITION: return;
      case kw::CEFF:
        for (int32_t& v : b.rowSums) v = LoadReadInt();
        break;
      case kw::REFF:
        for (auto& row : b.matrix)
          for (int32_t& v : row) v = LoadReadInt();
        break;
      case kw::SUM: b.total = LoadReadInt(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace zk
