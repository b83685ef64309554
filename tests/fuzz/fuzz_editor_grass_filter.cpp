// A grass filter file (".egf") is outside input: reading it either ends with the reader's error
// or gives a filter whose written text reads back to the same filter.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/map/EdGrass.h"
#include "engine/foundation/EReadException.h"
#include "engine/world/RuleTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::highestGround = 5;
  zk::highestEnviroment = 3;
  const std::string text(reinterpret_cast<const char*>(data), size);
  zk::editor::TGrassFilter f;
  zk::editor::SetGrassFilterDefaults(f);
  try {
    zk::editor::ReadGrassFilterText(f, text, "fuzz.egf");
  } catch (const zk::EReadException&) {
    return 0;
  } catch (const zk::EConvertError&) {
    return 0;
  }
  zk::editor::TGrassFilter again;
  zk::editor::SetGrassFilterDefaults(again);
  zk::editor::ReadGrassFilterText(again, zk::editor::GrassFilterText(f), "again.egf");
  if (again.name != f.name || again.generator != f.generator || again.convex != f.convex ||
      again.concave != f.concave)
    abort();
  for (int g = 1; g <= 5; ++g)
    for (int d = 0; d < zk::editor::kFilterSlopes; ++d)
      if (again.table[size_t(g)][size_t(d)].max != f.table[size_t(g)][size_t(d)].max) abort();
  for (int r = 0; r <= 4; ++r)
    if (again.limits[size_t(r)] != f.limits[size_t(r)] || (r >= 1 && again.useDefaults[size_t(r)] != f.useDefaults[size_t(r)]))
      abort();
  return 0;
}
