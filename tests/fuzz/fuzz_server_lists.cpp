// Random bytes as a server game list and as a game type's description: reading never crashes. A
// list that reads is written again, and that write reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/GameList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::TGames games;
  if (games.Deserialize(bytes).empty()) {
    const std::string once = games.Serialize();
    zk::TGames again;
    if (!again.Deserialize(once).empty() || again.Serialize() != once) abort();
  }
  std::string error;
  for (const zk::TGameOption& o : zk::ReadGameOptions(bytes, error))
    if (o.Index < 0 || o.Index >= zk::TGame::kSettings) abort();
  return 0;
}
