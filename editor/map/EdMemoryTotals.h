// The totals of the editor's memory report: the bytes of the live picture sets and layers, and
// the report's rows (the loaded sprite sets by the kind of object they draw, the areas, the heap).
#pragma once
#include <cstdint>

namespace zk::editor {

// The sum of the memory sizes of every picture set in the picture-set log.
int64_t PicSetMemoryTotal();
// The byte sizes of every live 16-bit layer plus those of every 256-colour layer.
int64_t LayerMemoryTotal();
// Every named area's bitmap: width x height + 52 each.
int64_t AreasMemoryTotal();
// The bytes of a row of the memory report (rows 3 "People" ... 16 "Areas", 20 "Heap", 22 "All
// PICSETs", 23 "All LAYERs"); 0 for another row.
int64_t MemoryReportBytes(int row);
// The counts of the report's first two rows.
int PlacedEnvironmentCount();
int LiveUnitCount();

}  // namespace zk::editor
