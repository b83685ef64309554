// Containers that threads hand to each other: a list whose elements never move, a ring of the
// last N history records, and a lock that refuses to be taken twice.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread/Thread.h"

namespace zk {

// A list of fixed-size elements in slots. An element keeps its address from Add until it is
// deleted or the list is cleared, also when the list grows: growing adds a new block of slots
// and never moves the old ones.
class TStaticList {
 public:
  // Capacity 0 gives 16 slots.
  TStaticList(std::string name, int32_t elementSize, int32_t initialCapacity);
  virtual ~TStaticList() = default;
  TStaticList(const TStaticList&) = delete;
  TStaticList& operator=(const TStaticList&) = delete;

  // Copy the element into the lowest free slot; it takes the last list position.
  void Add(const void* element);
  TStaticList& Append(const void* element) {
    Add(element);
    return *this;
  }
  // Position 0 to Count() - 1; otherwise std::out_of_range "<name>: Invalid index : <p> in GET".
  void* Get(int32_t position) const;
  void* Items(int32_t position) const { return Get(position); }
  // Free the element's slot; later elements move down one position but keep their addresses.
  void Delete(int32_t position);
  void Clear();
  // Make room for newCapacity slots (a smaller capacity leaves the list as it is).
  void Grow(int32_t newCapacity);

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t ElementSize() const { return elementSize_; }
  const std::string& Name() const { return name_; }
  // The slot an element at a list position lives in.
  int32_t SlotOf(int32_t position) const;

 private:
  std::string name_;
  int32_t elementSize_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<uint8_t*> slots_;  // slot -> its bytes in a block
  std::vector<int32_t> order_;   // list position -> slot
  std::vector<uint8_t> used_;    // slot -> 1 in use, 0 free
};

class TTickList : public TStaticList {
 public:
  using TStaticList::TStaticList;
};

struct TickHistRecord {
  int32_t First = 0;
  int32_t Second = 0;
  int32_t Third = 0;
  uint8_t Flag = 0;
  std::string Text;  // at most 255 characters
};

// A ring that keeps the last `capacity` records.
class TTickHist {
 public:
  TTickHist(int32_t capacity, std::string name);
  // True when the ring was full and the oldest record was overwritten.
  bool Add(int32_t first, int32_t second, int32_t third, const std::string& text);
  // Index 0 is the oldest; otherwise std::out_of_range "<name>: Invalid GetItem index."
  TickHistRecord* GetItem(int32_t index);
  void Clear();
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }

 private:
  int32_t start_ = 0;
  std::vector<TickHistRecord> ring_;
  std::string name_;
  int32_t capacity_;
  int32_t count_ = 0;
};

// A lock that must not be taken twice: locking it again from the holding thread, or unlocking
// it without holding it, raises EAssertionFailed.
class TMutex {
 public:
  void Lock();
  void Unlock();
  bool Held() const { return held_.load(); }

 private:
  TCriticalSection section_;
  std::atomic<bool> held_{false};
  std::atomic<uint64_t> owner_{0};
};

}  // namespace zk
