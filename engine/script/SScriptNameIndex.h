// A case-insensitive name look-up for the script's fixed vocabularies: names compare by ASCII
// letters without regard to case, and a name added twice keeps the number it was added with first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string AsciiLowerText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = AsciiLower(c);
  return s;
}

// The same into OUT, whose buffer a caller that looks up many names reuses.
inline const std::string& AsciiLowerInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = AsciiLower(text[i]);
  return out;
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The hash of a name as TCaseFreeTable keys it: the same for every spelling of the name.
inline uint32_t CaseFreeHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(AsciiLower(c))) * 16777619u;
  return h;
}

// Names without regard to case, each with a value: open addressing over a power-of-two slot
// array, so that a look-up hashes the name once and makes no copy of it. The first value given
// for a name stays.
template <typename V>
class TCaseFreeTable {
 public:
  // False when the name was there already (its value is kept).
  bool Add(std::string_view name, const V& value) { return AddHashed(name, CaseFreeHash(name), value); }
  bool AddHashed(std::string_view name, uint32_t hash, const V& value) {
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) Grow();
    TSlot& slot = slots_[Probe(name, hash)];
    if (slot.entry >= 0) return false;
    slot.hash = hash;
    slot.entry = static_cast<int32_t>(entries_.size());
    entries_.push_back(TEntry{AsciiLowerText(name), value});
    return true;
  }
  const V* Find(std::string_view name) const { return FindHashed(name, CaseFreeHash(name)); }
  const V* FindHashed(std::string_view name, uint32_t hash) const {
    if (entries_.empty()) return nullptr;
    const TSlot& slot = slots_[Probe(name, hash)];
    return slot.entry >= 0 ? &entries_[static_cast<size_t>(slot.entry)].value : nullptr;
  }
  void Clear() {
    entries_.clear();
    slots_.clear();
  }
  size_t Size() const { return entries_.size(); }

 private:
  struct TSlot {
    uint32_t hash = 0;
    int32_t entry = -1;
  };
  struct TEntry {
    std::string name;  // in lower case
    V value;
  };
  // The slot holding the name, or the empty slot where it would go.
  size_t Probe(std::string_view name, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const TSlot& slot = slots_[i];
      if (slot.entry < 0) return i;
      if (slot.hash == hash && SameNameIgnoringCase(entries_[static_cast<size_t>(slot.entry)].name, name)) return i;
    }
  }
  void Grow() {
    std::vector<TSlot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, TSlot{});
    const size_t mask = slots_.size() - 1;
    for (const TSlot& s : old) {
      if (s.entry < 0) continue;
      size_t i = s.hash & mask;
      while (slots_[i].entry >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<TEntry> entries_;
  std::vector<TSlot> slots_;
};

class TNameIndex {
 public:
  void Add(std::string_view name, int32_t value) { table_.Add(name, value); }
  bool Find(std::string_view name, int32_t& value) const { return FindHashed(name, CaseFreeHash(name), value); }
  // With the name's CaseFreeHash already at hand.
  bool FindHashed(std::string_view name, uint32_t hash, int32_t& value) const {
    const int32_t* found = table_.FindHashed(name, hash);
    if (!found) return false;
    value = *found;
    return true;
  }
  void Clear() { table_.Clear(); }
  size_t Size() const { return table_.Size(); }

 private:
  TCaseFreeTable<int32_t> table_;
};

}  // namespace zk
