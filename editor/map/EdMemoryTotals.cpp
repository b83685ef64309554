#include "editor/map/EdMemoryTotals.h"

#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ZK_HEAP_FROM_SANITIZER 1
#endif
#endif

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/gameui/UXichtTyp.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/U_pic2.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UGroundLayer.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitTable.h"

namespace zk::editor {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The report's rows of sprite sets by the start of the set's base name (its folder, and for the
// effects and the crates the set's own name): every set of a row counts, with 1024 more each for
// the rows of objects.
struct TSpriteRow {
  int row;
  const char* prefixes[3];
  bool perSet1024;
};
const TSpriteRow kSpriteRows[] = {
    {3, {"people\\", nullptr, nullptr}, true},
    {4, {"vehicles\\", nullptr, nullptr}, true},
    {5, {"buildings\\", nullptr, nullptr}, true},
    {6, {"misc\\box", "misc\\art", nullptr}, true},
    {7, {"enviroment\\", "environment\\", nullptr}, true},
    {8, {"grass\\", nullptr, nullptr}, false},
    {9, {"cursors\\", "cursor\\", nullptr}, false},
    {10, {"efects\\explosions", nullptr, nullptr}, false},
    {11, {"efects\\sib", nullptr, nullptr}, false},
    {12, {"efects\\craters", nullptr, nullptr}, false},
};

int64_t SpriteRowBytes(const TSpriteRow& r) {
  int64_t total = 0;
  for (const auto& [base, slot] : SpriteSlots) {
    std::string key = Lower(base);
    std::replace(key.begin(), key.end(), '/', '\\');
    bool match = false;
    for (const char* f : r.prefixes) match = match || (f && key.rfind(f, 0) == 0);
    if (!match) continue;
    for (const TPicSet* set : {slot.set.get(), slot.companion.get()})
      if (set && set->loaded) total += set->MemorySize() + (r.perSet1024 ? 1024 : 0);
  }
  // The cursor row holds the hundred cursor slots too.
  if (r.row == 9) total += 100 * 4096;
  return total;
}

}  // namespace

int64_t PicSetMemoryTotal() {
  int64_t total = 0;
  for (const void* o : PicSetLog().Objects()) total += static_cast<const TPicSet*>(o)->MemorySize();
  return total;
}

int64_t LayerMemoryTotal() {
  int64_t total = 0;
  for (const void* o : LayerLog().Objects()) total += static_cast<const TLayer*>(o)->byteSize;
  for (const void* o : Layer256Log().Objects()) total += static_cast<const TLayer256*>(o)->byteSize;
  return total;
}

int64_t AreasMemoryTotal() {
  int64_t total = 0;
  for (int n = 1; n <= AreaCount; ++n)
    if (const TAreaBitmap* c = Areas[n]->cells) total += int64_t(c->width) * c->height + 52;
  return total;
}

int64_t MemoryReportBytes(int row) {
  for (const TSpriteRow& r : kSpriteRows)
    if (r.row == row) return SpriteRowBytes(r);
  switch (row) {
    case 13: {
      // The ground: the layer the world's ground is drawn in; -1 when there is none.
      const TLayer* ground = GroundLayer();
      return ground ? ground->byteSize : -1;
    }
    case 14: {
      // The loaded pictures of the face types' components: width x height each, twice for the
      // 16-bit ones.
      int64_t faces = 0;
      for (int t = 1; t <= 3; ++t)
        if (const TXichtTyp* type = LoadedFaceType(t))
          for (const auto& kind : type->kinds)
            for (size_t c = 0; kind && c < kind->comps.size(); ++c)
              for (const auto& sub : kind->comps[c]->sub)
                if (sub && sub->Loaded()) faces += int64_t(sub->width) * sub->height * (sub->bits == 16 ? 2 : 1);
      return faces;
    }
    case 15: return gameInitHeapUsed;
    case 16: return AreasMemoryTotal();
    case 20: {
#ifdef ZK_HEAP_FROM_SANITIZER
      // Under the address sanitizer the C library's heap is not the one in use: ask the sanitizer's.
      return int64_t(__sanitizer_get_current_allocated_bytes());
#endif
      const struct mallinfo2 info = mallinfo2();
      return int64_t(info.uordblks) + int64_t(info.hblkhd);
    }
    case 22: return PicSetMemoryTotal();
    case 23: return LayerMemoryTotal();
    default: return 0;
  }
}

int PlacedEnvironmentCount() { return MapObjectCount; }

int LiveUnitCount() {
  int n = 0;
  for (int id = 1; id <= zk::UnitCount; ++id) n += UnitById(id) != nullptr;
  return n;
}

}  // namespace zk::editor

#undef ZK_HEAP_FROM_SANITIZER
