// Order texts from another machine: the reader must never crash, and every text it accepts must be
// the exact text the writer makes from the decoded fields.
#include "engine/behaviour/TCommandString.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > zk::TCommandString::kCapacity) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zk::TCommandRecord record;
  std::string error;
  if (!zk::DecodeCommandString(text, record, &error)) {
    if (error.empty()) abort();
    return 0;
  }
  if (record.flag == zk::kCommandIgnore || zk::CommandLayoutOf(record.code) == zk::TCommandLayout::Unknown) return 0;
  zk::TCommandString again;
  if (!zk::WriteCommandString(record, again) || again.View() != text) abort();
  return 0;
}
