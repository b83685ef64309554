// Random definition files, building animation files and name tables for the rule-table loader:
// any input either loads or raises an error; nothing may crash or touch memory outside a table.
// The first byte chooses: 1 buildings_anim.bin (the second byte is the highest building),
// 2 a ".wri" name table (the second byte chooses it), anything else a definition file.
#include "engine/world/GameInit.h"
#include "engine/world/GameInitReader.h"

#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    zk::SetGameDataFolder("/nonexistent/zk_fuzz_gameinit");
    return true;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::ResetBioLoadState();
  try {
    if (size >= 2 && data[0] == 1) {
      zk::highestBuilding = data[1] % 101;
      zk::LoadBuildingsAnimData(bytes.substr(2));
    } else if (size >= 2 && data[0] == 2) {
      zk::LoadNameTableData(zk::kNameTables[data[1] % 6], bytes.substr(2));
    } else {
      zk::ParseGameInitData(bytes);
      zk::CheckRuleDivisors();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
