#include "engine/behaviour/UTaskInterpreter.h"

namespace zk {

// The task codes and their actions come with the task interpreter's rules; until then an idle
// unit keeps its queue and stays idle.
void ExecuteHeadTask(pjednotka) {}

}  // namespace zk
