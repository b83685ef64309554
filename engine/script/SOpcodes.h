// The instruction set of the VESK script machine: the 81 opcode numbers and their operand layouts.
// The opcode names and the layout string belong to the keyword table (opcode n is keyword
// 326 + n); here the numbers are enumerators.
#pragma once
#include "engine/foundation/KeywordTable.h"

#include <cstdint>

namespace zk {

enum class TOpcode : int32_t {
  IFFALSE = 1, IFTRUE, GO, TICKTEST, ENABLE, DISABLE, ENABLE_MARKED, DISABLE_MARKED, MARK, SYNC,
  ASYNC, PLUS, MINUS, NEG, MUL, DIV, MOD, DIVREAL, INC, DEC,
  EQUAL, LESS, LESSEQUAL, GREATER, GREATEREQUAL, NONEQUAL, AND, OR, XOR, NOT,
  LAND, LOR, LXOR, LNOT, EMPTY, LIST, ADD, STR, ARRAY, TIME,
  IN, UNION, ISECT, DIFF, DOUBLE, PUSH, POP, FOR_IN, FOR_TO, FOR_DOWNTO,
  PPUSH, PPOPN, LD_GLOB, LD_EXP, LD_LOC, LD_ZKVAR, LD_VAR, LD_FROM_GLOB, LD_FROM_EXP, LD_FROM_LOC,
  LD_FROM_ZKVAR, LD_FROM_VAR, LD_ADDR_GLOB, LD_ADDR_EXP, LD_ADDR_LOC, LD_ADDR_ZKVAR, LD_ADDR_VAR,
  ST_TO_ADDR, LD_INT, LD_REAL,
  LD_STRING, CALL_ZK, CALL, RET, END, NOP, NOP2, NOP3, NOP4, NOP5,
  NOP6,
};

inline constexpr int32_t kOpcodeCount = OpcodeCount;
static_assert(static_cast<int32_t>(TOpcode::NOP6) == kOpcodeCount);

inline constexpr int32_t Op(TOpcode op) { return static_cast<int32_t>(op); }

// The layout letter of an opcode word (from the layout string of the keyword table), or 0 for a
// word that is no opcode:
//   '-' no operand, 'i' one integer, 's' one string index, 'r' one double (two words, low first),
//   '#' index + two zero words, '$' scope distance + index + one zero word,
//   '%' target + display depth + argument count, digit d: d ignored words.
inline char OpcodeLayout(int32_t op) {
  return op >= 1 && op <= kOpcodeCount ? OpcodeOperandLayout[op - 1] : 0;
}

// Number of operand words that follow an opcode with the given layout letter.
inline constexpr int32_t OperandWords(char layout) {
  switch (layout) {
    case '#': case '$': case '%': return 3;
    case 'i': case 's': return 1;
    case 'r': return 2;
    default: return layout >= '1' && layout <= '9' ? layout - '0' : 0;
  }
}

}  // namespace zk
