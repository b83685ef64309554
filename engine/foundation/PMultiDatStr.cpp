/*
 * Implements the slot list, the record ring and the strict lock. The list keeps its slot
 * addresses, used marks and position order in step, so a deletion shifts slot numbers and no
 * element bytes. The ring finds a record from its start and count alone. Neither container takes a
 * lock itself, so callers that share one between threads must guard it.
 */
#include "engine/foundation/PMultiDatStr.h"

#include <cstring>
#include <stdexcept>

#include "engine/foundation/SAssert.h"

namespace zk {

TStaticList::TStaticList(std::string name, int32_t elementSize, int32_t initialCapacity)
    : name_(std::move(name)), elementSize_(elementSize > 0 ? elementSize : 1) {
  Grow(initialCapacity > 0 ? initialCapacity : 16);
}

void TStaticList::Grow(int32_t newCapacity) {
  if (newCapacity <= capacity_) return;
  const int32_t added = newCapacity - capacity_;
  blocks_.emplace_back(new uint8_t[static_cast<size_t>(added) * static_cast<size_t>(elementSize_)]());
  uint8_t* block = blocks_.back().get();
  slots_.reserve(newCapacity);
  for (int32_t i = 0; i < added; ++i)
    slots_.push_back(block + static_cast<size_t>(i) * static_cast<size_t>(elementSize_));
  order_.resize(newCapacity, 0);
  used_.resize(newCapacity, 0);
  capacity_ = newCapacity;
}

void TStaticList::Add(const void* element) {
  // The used marks always number count_, so once a full list has doubled, the scan below must find
  // a free slot.
  if (count_ == capacity_) Grow(capacity_ * 2);
  int32_t slot = 0;
  while (slot < capacity_ && used_[slot] == 1) ++slot;
  ZK_ASSERT(slot < capacity_);
  used_[slot] = 1;
  order_[count_] = slot;
  std::memcpy(slots_[slot], element, static_cast<size_t>(elementSize_));
  ++count_;
}

void* TStaticList::Get(int32_t position) const {
  if (position < 0 || position >= count_)
    throw std::out_of_range(name_ + ": Invalid index : " + std::to_string(position) + " in GET");
  return slots_[order_[position]];
}

int32_t TStaticList::SlotOf(int32_t position) const {
  Get(position);
  return order_[position];
}

void TStaticList::Delete(int32_t position) {
  if (position < 0 || position >= count_)
    throw std::out_of_range(name_ + ": Invalid index : " + std::to_string(position) + " in DELETE");
  const int32_t slot = order_[position];
  ZK_ASSERT(used_[slot] == 1);
  // With slots 0, 1, 2 in order, deleting position 0 leaves 1, 2; the next Add reuses slot 0 as
  // position 2.
  used_[slot] = 0;
  for (int32_t i = position; i + 1 < count_; ++i) order_[i] = order_[i + 1];
  --count_;
}

void TStaticList::Clear() {
  count_ = 0;
  std::fill(used_.begin(), used_.end(), 0);
}

TTickHist::TTickHist(int32_t capacity, std::string name)
    : name_(std::move(name)), capacity_(capacity > 0 ? capacity : 0) {
  if (name_.size() > 255) name_.resize(255);
  ring_.resize(static_cast<size_t>(capacity_));
}

bool TTickHist::Add(int32_t first, int32_t second, int32_t third, const std::string& text) {
  if (capacity_ == 0) return true;  // nothing can be kept
  const bool full = count_ == capacity_;
  // With capacity 4, start 3 and count 4, 7 wraps to 3: the oldest record is overwritten and
  // start_ then wraps to 0.
  int32_t i = start_ + count_;
  if (i >= capacity_) i -= capacity_;
  TickHistRecord& r = ring_[i];
  r.First = first;
  r.Second = second;
  r.Third = third;
  r.Flag = 0;
  r.Text = text.size() > 255 ? text.substr(0, 255) : text;
  if (!full) {
    ++count_;
  } else if (++start_ == capacity_) {
    start_ = 0;
  }
  return full;
}

TickHistRecord* TTickHist::GetItem(int32_t index) {
  if (index < 0 || index >= count_) throw std::out_of_range(name_ + ": Invalid GetItem index.");
  int32_t i = start_ + index;
  if (i >= capacity_) i -= capacity_;
  return &ring_[i];
}

void TTickHist::Clear() {
  start_ = 0;
  count_ = 0;
}

void TMutex::Lock() {
  section_.Enter();
  // A set flag here means the holding thread came in again. The Leave undoes only this second
  // Enter, so the first lock stays held.
  if (held_.load()) {
    section_.Leave();
    ZK_ASSERT(!"TMutex locked twice");
  }
  held_ = true;
  owner_ = CurrentThreadId();
}

void TMutex::Unlock() {
  ZK_ASSERT(held_.load() && owner_.load() == CurrentThreadId());
  // Cleared before Leave; otherwise the next thread could enter and still find the flag set.
  held_ = false;
  owner_ = 0;
  section_.Leave();
}

}  // namespace zk
