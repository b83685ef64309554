/*
 * Checks the script code buffer and the script memory directly, with no source compiled. The code
 * tests emit instructions by hand and compare the raw words, so they fix the word layout,
 * checksums, string numbers, label patching and statement marks. The memory tests build
 * procedures, handlers, scopes and variables, then take them down again. Order matters in both:
 * label references are noted before the instruction is emitted and patched once the labels are
 * placed, and variable counts are taken from the scopes before storage is allocated.
 */
#include "engine/script/SScriptCode.h"
#include "engine/script/SScriptMemory.h"

#include <gtest/gtest.h>

#include <memory>

namespace zk {
namespace {

class ScriptCode : public ::testing::Test {
 protected:
  std::unique_ptr<TScriptCode> code = std::make_unique<TScriptCode>();
  // Copies just the words emitted so far, not the whole buffer, so comparisons also check the
  // count.
  std::vector<int32_t> Words() const { return std::vector<int32_t>(code->Words(), code->Words() + code->Count()); }
};

TEST(ScriptOpcodes, NumbersMatchTheKeywordTable) {
  EXPECT_EQ(OpcodeName(Op(TOpcode::IFFALSE)), "IFFALSE");
  EXPECT_EQ(OpcodeName(Op(TOpcode::DIVREAL)), "DIVREAL");
  EXPECT_EQ(OpcodeName(Op(TOpcode::LD_FROM_ZKVAR)), "LD_FROM_ZKVAR");
  EXPECT_EQ(OpcodeName(Op(TOpcode::CALL_ZK)), "CALL_ZK");
  EXPECT_EQ(OpcodeName(Op(TOpcode::NOP6)), "NOP6");
  EXPECT_EQ(OpcodeLayout(Op(TOpcode::CALL)), '%');
  EXPECT_EQ(OpcodeLayout(0), 0);
  // NOP6 is number 81, so 82 lies just past it; like 0 it has no layout.
  EXPECT_EQ(OpcodeLayout(82), 0);
}

TEST_F(ScriptCode, ChecksumsOfTheExample) {
  EXPECT_EQ(code->CodeChecksum(true), (TCodeChecksum{0, 0, 0}));
  EXPECT_EQ(code->CodeChecksum(false), (TCodeChecksum{0, 0, 0}));
  code->EmitOpOperand(TOpcode::LD_INT, 5);
  code->EmitOpcode(TOpcode::END);
  EXPECT_EQ(Words(), (std::vector<int32_t>{69, 5, 75}));
  // With true only opcodes count, each weighted by its word position from 1: 69 + 75 = 144 and
  // 69*1 + 75*3 = 294. With false the operand joins in: 149, and 69*1 + 5*2 + 75*3 = 304.
  EXPECT_EQ(code->CodeChecksum(true), (TCodeChecksum{2, 144, 294}));
  EXPECT_EQ(code->CodeChecksum(false), (TCodeChecksum{3, 149, 304}));
}

TEST_F(ScriptCode, WalkingChecksumSkipsOperandsByLayout) {
  code->EmitReal(1.5);                                 // 3 words
  code->EmitStringLoad(TOpcode::LD_STRING, "a");       // 2
  code->EmitOpTwoOperands(TOpcode::LD_VAR, 1, 2);      // 4
  code->EmitCall(0, 0, 0);                             // 4
  code->EmitOpcode(TOpcode::NOP6);                     // 6
  code->EmitOpcode(TOpcode::RET);                      // 1
  const TCodeChecksum walk = code->CodeChecksum(true);
  EXPECT_EQ(walk.count, 6);
  EXPECT_EQ(walk.sum, 70 + 71 + 57 + 73 + 81 + 74);
  // The weights are the positions where the instructions start. The real takes words 1 to 3, so
  // the string load starts at 4, and so on up to RET at 20. A wrong layout for one opcode would
  // shift all weights after it.
  EXPECT_EQ(walk.weightedSum, 70 * 1 + 71 * 4 + 57 * 6 + 73 * 10 + 81 * 14 + 74 * 20);
  EXPECT_EQ(code->CodeChecksum(false).count, 20);
}

TEST_F(ScriptCode, ChecksumWrapsAround) {
  code->EmitWord(INT32_MAX);
  code->EmitWord(INT32_MAX);
  const TCodeChecksum plain = code->CodeChecksum(false);
  EXPECT_EQ(plain.sum, -2);
  // The sum is 1*INT32_MAX + 2*INT32_MAX modulo 2^32. It is computed unsigned here because signed
  // overflow is undefined in C++.
  EXPECT_EQ(plain.weightedSum, static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 3u));
}

TEST_F(ScriptCode, OperandLayouts) {
  code->EmitOpOperandPadded(TOpcode::LD_ADDR_ZKVAR, 7);
  code->EmitOpTwoOperands(TOpcode::LD_VAR, 0, 3);
  code->EmitOpcode(TOpcode::NOP4);
  code->EmitOpcode(TOpcode::NOP2);
  code->EmitOpcode(TOpcode::PLUS);
  code->EmitReal(2.0);  // 0x4000000000000000, low word first
  // The one-operand and two-operand forms both fill four words with zeros, and the NOPs reserve as
  // many words as their number says.
  EXPECT_EQ(Words(), (std::vector<int32_t>{66, 7, 0, 0, 57, 0, 3, 0, 79, 0, 0, 0, 77, 0, 12, 70, 0, 0x40000000}));
  // Word 8 is where the NOP4 began. Patching overwrites the opcode and the first operand in place,
  // so later addresses do not move.
  code->PatchInstruction(8, TOpcode::CALL_ZK, 12);
  EXPECT_EQ(Words()[8], 72);
  EXPECT_EQ(Words()[9], 12);
}

TEST_F(ScriptCode, EqualStringLiteralsGetTheirOwnEntries) {
  code->EmitStringLoad(TOpcode::LD_STRING, "same");
  code->EmitStringLoad(TOpcode::LD_STRING, "same");
  EXPECT_EQ(code->StringCount(), 2);
  // String numbers start at 1, and equal texts are not merged.
  EXPECT_EQ(Words(), (std::vector<int32_t>{71, 1, 71, 2}));
  EXPECT_EQ(code->StringConstant(2).View(), "same");
  code->FreeStringTable();
  EXPECT_EQ(code->StringCount(), 0);
}

TEST_F(ScriptCode, LabelsPatchForwardJumps) {
  const TLabel end = code->NewLabel();
  const TLabel never = code->NewLabel();
  // The reference is the operand's address, one past the opcode about to be emitted, so it has to
  // be noted before the emit call changes Count().
  code->AddLabelReference(end, code->Count() + 1);
  code->EmitOpOperand(TOpcode::IFFALSE, -1);
  code->AddLabelReference(never, code->Count() + 1);
  code->EmitOpOperand(TOpcode::GO, -1);
  code->AddLabelReference(end, code->Count() + 1);
  code->EmitOpOperand(TOpcode::GO, -1);
  // Three jumps of two words each put END at 6, and both references to this label receive that
  // address.
  code->PlaceLabel(end, code->Count());
  code->EmitOpcode(TOpcode::END);
  code->PatchLabels();
  code->FreeLabels();
  EXPECT_EQ(Words(), (std::vector<int32_t>{1, 6, 3, -1, 3, 6, 75}));  // an unplaced label keeps -1
}

TEST_F(ScriptCode, StatementMarksTakeTheTextUpToTheNextMark) {
  std::string text = "ignored before the first mark";
  // The call takes the text over and leaves the string empty. Text belongs to the mark before it,
  // so at the first mark there is nothing to attach it to and it is dropped.
  code->MarkStatement(text);
  EXPECT_TRUE(text.empty());
  code->EmitOpOperand(TOpcode::LD_INT, 1);
  text = "a := 1";
  code->MarkStatement(text);
  ASSERT_EQ(code->StatementMarks().size(), 2u);
  EXPECT_EQ(code->StatementMarks()[0].text, "a := 1");
  EXPECT_EQ(code->StatementMarks()[0].position, 0);
  EXPECT_EQ(code->StatementMarks()[1].position, 2);
  EXPECT_EQ(code->StatementMarks()[1].text, "");
  code->ResetCode();
  EXPECT_TRUE(code->StatementMarks().empty());
}

TEST_F(ScriptCode, CodeStopsAtTheBufferEnd) {
  for (int32_t i = 0; i < kCodeCapacity - 1; ++i) code->EmitWord(i);
  // An instruction that does not fit is refused as a whole: the count stays, and the one free word
  // can still be used.
  EXPECT_THROW(code->EmitOpOperand(TOpcode::LD_INT, 1), ECodeOverflow);  // two words do not fit
  EXPECT_EQ(code->Count(), kCodeCapacity - 1);
  code->EmitWord(1);
  EXPECT_THROW(code->EmitWord(1), ECodeOverflow);
  EXPECT_EQ(code->Count(), kCodeCapacity);
  code->ResetCode();
  EXPECT_EQ(code->Count(), 0);
  // This word held 100 from the loop above, so the 0 comes from the reset.
  EXPECT_EQ(code->Words()[100], 0);  // reset zeroes the buffer
  std::vector<int32_t> tooLong(kCodeCapacity + 1);
  EXPECT_THROW(code->LoadWords(tooLong.data(), kCodeCapacity + 1), ECodeOverflow);
}

TEST(ScriptMemory, ProceduresAndHandlers) {
  TScriptMemory m;
  m.startingBlock = std::make_unique<TProcedureNode>();
  TProcedureNode* p1 = m.NewPeriodicProcedure(nullptr, 10);
  // p1 is used again after this second insertion, so the container must not move its nodes when it
  // grows.
  TProcedureNode* p2 = m.NewPeriodicProcedure(nullptr, 20);
  EXPECT_EQ(p1->period, 1);
  EXPECT_EQ(p1->startOffset, 0);
  EXPECT_EQ(p2->entry, 20);
  *m.HandlerSlot(5) = std::make_unique<TProcedureNode>();
  // Valid event numbers are 1 to 62; the numbers on either side give null instead of a slot.
  EXPECT_EQ(m.HandlerSlot(0), nullptr);
  EXPECT_EQ(m.HandlerSlot(63), nullptr);
  m.EnableAllProcedures();
  EXPECT_TRUE(p1->enabled && p2->enabled && (*m.HandlerSlot(5))->enabled);
  int filled = 0;
  for (auto& slot : m.eventHandlers) filled += slot != nullptr;
  EXPECT_EQ(filled, 1);  // empty slots stay empty

  p2->mark = 3;
  (*m.HandlerSlot(5))->mark = 3;
  // Marks work across kinds: the periodic procedure and the handler marked 3 are switched off
  // together, while p1 keeps running.
  m.SetMarkedEnabled(3, false);
  EXPECT_TRUE(p1->enabled);
  EXPECT_FALSE(p2->enabled);
  EXPECT_FALSE((*m.HandlerSlot(5))->enabled);

  m.FreeProcedureNodes();
  EXPECT_FALSE(m.startingBlock || m.finalBlock || m.campaignBlock);
  EXPECT_TRUE(m.periodicProcedures.empty());
  for (auto& slot : m.eventHandlers) EXPECT_EQ(slot, nullptr);
}

TEST(ScriptMemory, ScopesAndVariableSets) {
  TScriptMemory m;
  m.CreateTopScopes();
  EXPECT_EQ(m.globalScope->depth, 0);
  EXPECT_EQ(m.exportScope->parent, m.globalScope);
  EXPECT_EQ(m.moduleScope->depth, 2);
  // The top scopes form a chain of global 0, export 1 and module 2, so a local scope lands at
  // depth 3. Only this one also enters the scope list; b hangs in the tree alone.
  TScope* a = m.AppendScopeToList(TScriptMemory::NewScope(kScopeKindLocal, m.moduleScope));
  TScope* b = TScriptMemory::NewScope(kScopeKindLocal, m.moduleScope);
  EXPECT_EQ(m.moduleScope->firstChild, b);  // newest first
  EXPECT_EQ(b->nextSibling, a);
  EXPECT_EQ(a->depth, 3);
  a->identifiers.push_back(std::make_unique<TIdentifier>());

  m.globalScope->count = 0;  // no GLOBAL variables
  m.exportScope->count = 2;
  m.moduleScope->count = 1;
  // Copies the counts out of the scopes; the allocation after it sizes the variable sets from
  // them.
  m.TakeVariableCounts();
  m.AllocateScriptVariables();
  EXPECT_TRUE(m.globals.empty());
  EXPECT_EQ(m.exports.size(), 2u);
  EXPECT_EQ(m.Variable(kScopeGlobal, 1), nullptr);
  ASSERT_NE(m.Variable(kScopeExport, 2), nullptr);
  // Variables are numbered from 1 to the count, so with two exports 3 gives null, as does 0 in the
  // module set below.
  EXPECT_EQ(m.Variable(kScopeExport, 3), nullptr);
  EXPECT_EQ(m.Variable(kScopeModule, 0), nullptr);
  *m.Variable(kScopeModule, 1) = TScriptValue::List({TScriptValue::Integer(1)});
  EXPECT_TRUE(m.Variable(kScopeExport, 1)->IsEmpty());
  // Finalizing empties the values but keeps the slots, so the pointer stays valid; only
  // FreeScriptVariables removes them and sets the count to 0.
  m.FinalizeScriptVariables();
  EXPECT_TRUE(m.Variable(kScopeModule, 1)->IsEmpty());
  m.FreeScriptVariables();
  EXPECT_EQ(m.moduleCount, 0);
  EXPECT_EQ(m.Variable(kScopeModule, 1), nullptr);

  m.FreeScopeTree(m.globalScope);  // reaches every scope
  EXPECT_EQ(m.globalScope, nullptr);
  EXPECT_EQ(m.moduleScope, nullptr);
  m.FreeScopeList();
  EXPECT_TRUE(m.scopeList.empty());
}

}  // namespace
}  // namespace zk
