/*
 * Checks the verification of script code without running it: decoding, jump targets, operand
 * ranges and the depth of the value stack along each path. Two tests pass raw code words through
 * Verify with small fixed limits, and the error text is compared whole, position included. The
 * last test lets VerifyLoadedScript take the limits and procedure entries from a runtime instead.
 */
#include "engine/script/SScriptVerify.h"

#include "engine/script/SScriptVM.h"

#include <gtest/gtest.h>

#include <memory>

namespace zk {
namespace {

// Variables are numbered from 1, so a count is also the highest valid number: with two globals
// GLOBAL 1 passes and GLOBAL 3 is refused, and EXPORT 0 is refused although one export exists.
TCodeLimits Limits() {
  TCodeLimits limits;
  limits.globals = 2;
  limits.exports = 1;
  limits.modules = 1;
  limits.strings = 1;
  return limits;
}

TCodeVerification Verify(const std::vector<int32_t>& code, std::vector<int32_t> entries = {0}) {
  return VerifyScriptCode(code, Limits(), entries);
}

TEST(ScriptVerifier, AcceptsBalancedCode) {
  // for i := 1 to 3 do x := f(i) with a case on the value, ending in END.
  const std::vector<int32_t> code = {
      3, 11,                     // 0  GO past f
      57, 0, 1, 0, 46, 69, 1, 12, 74,  // 2  f(p) = p + 1
      69, 0, 51,                 // 11 LD_INT 0; PPUSH (local 1)
      63, 1, 0, 0, 46,           // 14 LD_ADDR_GLOB 1; PUSH
      45,                        // 19 DOUBLE
      69, 1, 20, 68,             // 20 LD_INT 1; DEC; ST_TO_ADDR
      69, 3, 46,                 // 24 LD_INT 3; PUSH
      49,                        // 27 T: FOR_TO
      1, 52,                     // 28 IFFALSE E
      53, 1, 0, 0, 51,           // 30 LD_GLOB 1; PPUSH
      73, 2, 0, 1,               // 35 CALL f 0 1
      46,                        // 39 PUSH (case selector)
      69, 2, 45, 21,             // 40 LD_INT 2; DOUBLE; EQUAL
      2, 48,                     // 44 IFTRUE M
      3, 48,                     // 46 GO N
      47,                        // 48 M/N: POP
      3, 27,                     // 49 GO T
      76,                        // 51 NOP (never reached)
      47, 47,                    // 52 E: POP; POP
      52, 1, 75,                 // 54 PPOPN 1; END
  };
  // The loop head at 27 is reached from 26 and from the GO at 49, and both ways must bring the
  // same stack depth. The loop variable's address and the limit stay on the stack throughout, the
  // case selector pushed at 39 is popped at 48, and the two POPs at 52 clear the rest.
  const TCodeVerification v = Verify(code);
  EXPECT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.instructionStart.size(), code.size());
  EXPECT_TRUE(v.instructionStart[27]);
  // There is one flag per code word. Word 29 is the target operand of the IFFALSE at 28, so no
  // jump may land there.
  EXPECT_FALSE(v.instructionStart[28 + 1]);
  // Empty code has no instruction that the default entry 0 could name, so the entries are empty
  // too.
  EXPECT_TRUE(Verify({}, {}).ok);  // an empty script
}

TEST(ScriptVerifier, RejectsDamagedCode) {
  struct Case {
    std::vector<int32_t> code;
    std::vector<int32_t> entries;
    const char* error;
  };
  // Some codes break more than one rule, and the text fixes which is reported: {0} also lacks an
  // END, yet the unknown instruction is named. In {3, 1, 75} the jump lands on its own operand; in
  // {1, 3, 75} it lands just past the last word. A parameter count of 2049 is one more than a
  // thread's stack holds.
  const Case cases[] = {
      {{0}, {0}, "Damaged script code: unknown instruction code 0 at position 0"},
      {{76, 82}, {0}, "Damaged script code: unknown instruction code 82 at position 1"},
      {{53, 1, 0}, {0}, "Damaged script code: instruction cut off by the end of the code at position 0"},
      {{3, 1, 75}, {0}, "Damaged script code: jump target 1 is no instruction at position 0"},
      {{1, 3, 75}, {0}, "Damaged script code: jump target 3 is no instruction at position 0"},
      {{3, -1, 75}, {0}, "Damaged script code: jump target -1 is no instruction at position 0"},
      {{73, 9, 0, 0, 75}, {0}, "Damaged script code: jump target 9 is no instruction at position 0"},
      {{73, 4, -1, 0, 75}, {0}, "Damaged script code: call with a damaged frame at position 0"},
      {{75}, {1}, "Damaged script code: procedure entry 1 is no instruction"},
      {{53, 3, 0, 0, 75}, {0}, "Damaged script code: GLOBAL variable 3 does not exist at position 0"},
      {{64, 0, 0, 0, 75}, {0}, "Damaged script code: EXPORT variable 0 does not exist at position 0"},
      {{60, 2, 0, 0, 75}, {0}, "Damaged script code: MODULE variable 2 does not exist at position 0"},
      {{56, 77, 0, 0, 75}, {0}, "Damaged script code: game variable 77 does not exist at position 0"},
      {{72, 541, 0, 0, 75}, {0}, "Damaged script code: built-in function 541 does not exist at position 0"},
      {{71, 2, 75}, {0}, "Damaged script code: string constant 2 does not exist at position 0"},
      {{57, -1, 1, 0, 75}, {0}, "Damaged script code: local variable VAR[-1]: 1 does not exist at position 0"},
      {{67, 0, 0, 0, 75}, {0}, "Damaged script code: local variable VAR[0]: 0 does not exist at position 0"},
      {{52, 2049, 75}, {0}, "Damaged script code: parameter count 2049 out of range at position 0"},
      {{47, 75}, {0}, "Damaged script code: value stack underflow at position 0"},
      {{46, 48, 75}, {0}, "Damaged script code: value stack underflow at position 1"},
      {{46, 74}, {0}, "Damaged script code: function returns with values left on the value stack at position 1"},
      {{69, 1}, {0}, "Damaged script code: code runs past its end at position 0"},
      // IFTRUE to 5 with one value pushed; the other path pops it first.
      {{46, 2, 5, 47, 76, 75}, {0}, "Damaged script code: value stack depth differs where paths meet at position 5"},
  };
  for (const Case& k : cases) {
    const TCodeVerification v = Verify(k.code, k.entries);
    EXPECT_FALSE(v.ok) << k.error;
    EXPECT_EQ(v.error, k.error);
  }
  // One word over the capacity. NOPs alone would also run past their end, so this shows that the
  // length is reported first.
  std::vector<int32_t> tooLong(kCodeCapacity + 1, 76);
  EXPECT_EQ(Verify(tooLong).error, "Damaged script code: the code is longer than 65536 words");
}

TEST(ScriptVerifier, TakesLimitsAndEntriesFromTheLoadedScript) {
  auto rt = std::make_unique<TScriptRuntime>();
  rt->memory.globalCount = 1;
  // LD_GLOB 1 fills words 0 to 3 and END is word 4; a second piece, PUSH and END, starts at 5. An
  // entry of 2 thus falls inside an instruction, while 5 starts one.
  const std::vector<int32_t> code = {53, 1, 0, 0, 75, 46, 75};
  rt->code.LoadWords(code.data(), static_cast<int32_t>(code.size()));
  EXPECT_TRUE(VerifyLoadedScript(*rt).ok);
  rt->memory.NewPeriodicProcedure(nullptr, 2);
  EXPECT_EQ(VerifyLoadedScript(*rt).error, "Damaged script code: procedure entry 2 is no instruction");
  rt->memory.periodicProcedures[0].entry = 5;
  EXPECT_TRUE(VerifyLoadedScript(*rt).ok);
  // The code is unchanged, but GLOBAL 1 no longer exists. The limits are read anew at each call,
  // so an earlier pass says nothing once the variable counts or entries change.
  rt->memory.globalCount = 0;
  EXPECT_FALSE(VerifyLoadedScript(*rt).ok);
}

}  // namespace
}  // namespace zk
