// A fixed array indexed by the row numbers the rules use (for example classes 1 to 21, sides
// 0 to 8). Every access is checked: a row outside Lo..Hi raises ERangeError, so a bad number in
// a definition file or a stale reference can never reach memory outside the table.
#pragma once
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace zk {

// A value outside the bounds of its table, byte or 16-bit field.
class ERangeError : public std::out_of_range {
 public:
  ERangeError() : std::out_of_range("Range check error") {}
  explicit ERangeError(const std::string& what) : std::out_of_range(what) {}
};

// Checks that value lies in lo..hi and returns it; raises ERangeError otherwise.
[[noreturn]] inline void RaiseRangeError(long long value, long long lo, long long hi) {
  throw ERangeError("Range check error: " + std::to_string(value) + " is outside " + std::to_string(lo) +
                    " to " + std::to_string(hi));
}

template <typename T = int>
inline T CheckRange(long long value, long long lo, long long hi) {
  if (value < lo || value > hi) RaiseRangeError(value, lo, hi);
  return static_cast<T>(value);
}

template <typename T, int Lo, int Hi>
class TRowArray {
 public:
  static_assert(Hi >= Lo);
  static constexpr int low = Lo;
  static constexpr int high = Hi;

  T& operator[](long long row) { return items_[Slot(row)]; }
  const T& operator[](long long row) const { return items_[Slot(row)]; }

  static bool Contains(long long row) { return row >= Lo && row <= Hi; }
  static constexpr std::size_t size() { return Hi - Lo + 1; }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Fill(const T& value) { items_.fill(value); }

  bool operator==(const TRowArray&) const = default;

 private:
  static std::size_t Slot(long long row) {
    if (row < Lo || row > Hi) RaiseRangeError(row, Lo, Hi);
    return static_cast<std::size_t>(row - Lo);
  }
  std::array<T, Hi - Lo + 1> items_{};
};

}  // namespace zk
