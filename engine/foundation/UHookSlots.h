// The slots of a hook table as a listing sees them: each table's module offers a function that
// names every slot of its table and says whether it is filled, so that a developer tool can show
// which slots the program's start-up leaves empty.
#pragma once
#include <string>
#include <vector>

namespace zk {

struct THookSlot {
  std::string name;
  bool set = false;
};
using THookSlots = std::vector<THookSlot>;

// Works for function pointers and std::function alike.
template <typename F>
bool HookSet(const F& f) {
  return static_cast<bool>(f);
}

}  // namespace zk
