// Random texts as a campaign state file: reading never crashes; a wrong number is refused with
// EReadException. Whatever was read is written, read and written again, and both writes agree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/script/SCampaignVariables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    zk::ScriptValueLimits().maxListCount = 1 << 12;
    zk::ScriptValueLimits().maxNesting = 200;
    return true;
  }();
  (void)limited;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    zk::ReadCampaignStateText(text, "state.txt", 0);
  } catch (const zk::EReadException&) {
    return 0;
  }
  const std::string once = zk::WriteCampaignStateText(0);
  try {
    zk::ReadCampaignStateText(once, "again.txt", 1);
  } catch (const zk::EReadException&) {
    abort();  // what the writer wrote must read back
  }
  if (zk::WriteCampaignStateText(1) != once) abort();
  return 0;
}
