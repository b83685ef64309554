#include "engine/session/UGameOptions.h"

namespace zk {

void LoadGameOptions() {}
void StoreGameOptions() {}
void ApplyGameOptions() {}

}  // namespace zk
