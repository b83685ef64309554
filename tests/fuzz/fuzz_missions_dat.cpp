// Random bytes as a campaign definition (missions.dat): reading never crashes nor reads past the
// record; a definition that does not fit is refused with EReadException and changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/session/UCampaignDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::tcampaign record;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const zk::tcampaign before = record;
  try {
    zk::ParseCampaignDefinition(bytes, "missions.dat", record);
  } catch (const zk::EReadException&) {
    if (record.name != before.name) abort();
    for (size_t i = 0; i < record.missions.size(); ++i)
      if (record.missions[i].name != before.missions[i].name || record.missions[i].nextCount != before.missions[i].nextCount)
        abort();
    return 0;
  }
  for (const auto& m : record.missions)
    if (m.nextCount < 0 || m.nextCount > zk::kCampaignMaxAnswers) abort();
  return 0;
}
