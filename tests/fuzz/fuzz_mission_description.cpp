// The mission description reader on arbitrary bytes, without the map: every file the description
// names holds the same bytes. A damaged description gives its error and nothing else.
#include <string>

#include "engine/foundation/tsoubor.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string* bytes = nullptr;
  const std::string input(reinterpret_cast<const char*>(data), size);
  bytes = &input;
  zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& out) {
    if (name.rfind("Missions\\F\\", 0) != 0) return false;
    out = *bytes;
    return true;
  };
  try {
    zk::ReadMissionDescription("F", false);
  } catch (const zk::EMissionError&) {
  } catch (const zk::EConvertError&) {
  }
  zk::ResetGameSessionState();
  return 0;
}
