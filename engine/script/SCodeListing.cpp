/*
 * Turns compiled script code into readable text by walking the code words from address 0 and
 * decoding each instruction by its layout letter. A second cursor moves through the statement
 * marks in step with the walk, so a statement's source line comes out before the first instruction
 * at or after its position. Operand reads are bounded by the code count, so an instruction cut off
 * at the end prints only the operands that exist.
 */
#include "engine/script/SCodeListing.h"

#include "engine/script/SOpcodes.h"

#include <cstdio>
#include <cstring>

namespace zk {

namespace {

std::string FirstTextLine(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return std::string();
  const size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string WriteCodeListing(const TScriptRuntime& rt) {
  const TScriptCode& code = rt.code;
  const auto& marks = code.StatementMarks();
  size_t nextMark = 0;
  std::string out;
  char buffer[64];
  for (int32_t p = 0; p < code.Count();) {
    // The cursor never goes back, so marks must come in ascending position. Testing <= instead of
    // == still prints a mark that falls among an instruction's operands, just before the next
    // instruction.
    for (; nextMark < marks.size() && marks[nextMark].position <= p; ++nextMark) {
      const std::string line = FirstTextLine(marks[nextMark].text);
      if (!line.empty()) out += "/" + line + "\r\n";
    }
    const int32_t op = code.Word(p);
    const char layout = OpcodeLayout(op);
    std::snprintf(buffer, sizeof buffer, "%4d: ", static_cast<int>(p));
    out += buffer;
    if (layout == 0) {  // a word the compiler left between instructions
      std::snprintf(buffer, sizeof buffer, "DW %d", static_cast<int>(op));
      out += buffer;
      out += "\r\n";
      ++p;
      continue;
    }
    out += OpcodeName(op);
    const int32_t operands = OperandWords(layout);
    if (layout == 'r' && p + 2 < code.Count()) {
      const uint32_t lo = static_cast<uint32_t>(code.Word(p + 1)), hi = static_cast<uint32_t>(code.Word(p + 2));
      // The low word comes first: words 0 and 0x3FF00000 join to 0x3FF0000000000000, printed as 1.
      const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
      double value;
      std::memcpy(&value, &bits, sizeof value);
      std::snprintf(buffer, sizeof buffer, " %.17g", value);
      out += buffer;
    } else {
      for (int32_t k = 1; k <= operands && p + k < code.Count(); ++k) {
        std::snprintf(buffer, sizeof buffer, " %d", static_cast<int>(code.Word(p + k)));
        out += buffer;
      }
      if (layout == 's' && p + 1 < code.Count()) {
        const int32_t index = code.Word(p + 1);
        if (index >= 1 && index <= code.StringCount()) out += " '" + std::string(code.StringConstant(index).View()) + "'";
      }
    }
    out += "\r\n";
    p += 1 + operands;
  }
  return out;
}

}  // namespace zk
