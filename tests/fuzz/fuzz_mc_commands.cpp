// The commanders' MC_COMMANDS section on arbitrary bytes: the first byte chooses the form (bit 0
// set: binary), the rest is the section with its keyword. A read either fills the commander
// table or raises a load error; a table that was read is written again, read back, and written
// the same way a second time.
#include <cstdlib>
#include <vector>

#include "engine/commanders/UCommanderWiring.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapSideSections.h"

namespace {

void ReadSection(const std::vector<uint8_t>& bytes, bool binary) {
  zk::ClearMcTable();
  zk::SetSaveBinaryMode(binary);
  zk::LoadStreamOpenBuffer(bytes, "mc");
  try {
    if (zk::LoadReadKeyword() != zk::kw::MC_COMMANDS) throw zk::EReadException("not a commander section");
    zk::ReadCommandersSection();
  } catch (...) {
    zk::LoadStreamClose();
    throw;
  }
  zk::LoadStreamClose();
}

std::vector<uint8_t> WriteSection(bool binary) {
  zk::SetSaveBinaryMode(binary);
  zk::SaveStreamCreateInMemory();
  zk::WriteCommandersSection();
  zk::SaveStreamClose();
  return zk::SaveStreamBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    zk::InstallCommanderHooks();
    return true;
  }();
  (void)installed;
  if (size == 0) return 0;
  const bool binary = (data[0] & 1) != 0;
  try {
    ReadSection(std::vector<uint8_t>(data + 1, data + size), binary);
  } catch (const zk::EReadException&) {
    return 0;
  } catch (const zk::EConvertError&) {
    return 0;
  }
  const std::vector<uint8_t> once = WriteSection(binary);
  ReadSection(once, binary);
  if (WriteSection(binary) != once) std::abort();
  zk::ClearMcTable();
  return 0;
}
