// The code of a loaded mission script: the buffer of 32-bit code words, the table of string
// constants, and what the compiler needs while it writes them: the emitters, labels for forward
// jumps, statement marks and the two checksums by which a saved game recognises its script.
//
// How the compiler uses it:
//   ResetCode(); FreeStringTable();  ... then per construct:
//     EmitOpOperand(TOpcode::LD_INT, 5);  EmitStringLoad(TOpcode::LD_STRING, "text");
//     TLabel end = NewLabel(); AddLabelReference(end, Count() + 1); EmitOpOperand(TOpcode::IFFALSE, -1);
//     ... PlaceLabel(end, Count());
//     int32_t placeholder = Count(); EmitOpcode(TOpcode::NOP4);    // a use the linker fills in
//   at the end: PatchLabels(); BuildStringArray(); link (PatchInstruction on each placeholder);
//   FreeLabels().
// Every emitter throws ECodeOverflow when the code would pass 65536 words; the compiler reports
// it as its compile error.
#pragma once
#include "engine/script/SOpcodes.h"
#include "engine/script/SScriptValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr int32_t kCodeCapacity = 65536;

struct ECodeOverflow : EScriptError {
  ECodeOverflow() : EScriptError("script code longer than 65536 words") {}
};

struct TCodeChecksum {
  int32_t count = 0;
  int32_t sum = 0;
  int32_t weightedSum = 0;
  bool operator==(const TCodeChecksum&) const = default;
};

struct TStatementMark {
  std::string text;  // the statement text up to the next mark
  int32_t position = 0;
  int32_t source = -1;  // the source (ScriptSourceNames) and the line the statement starts on
  int32_t line = 0;
};

using TLabel = int32_t;  // a handle from NewLabel

class TScriptCode {
 public:
  TScriptCode();

  // The buffer.
  void ResetCode();
  int32_t Count() const { return count_; }
  const int32_t* Words() const { return words_.data(); }
  // Changes with every change of the words; no two states of any code share a revision, so a
  // copy of a code keeps the revision of what it holds.
  uint64_t Revision() const { return revision_ != 0 ? revision_ : NewRevision(); }
  int32_t Word(int32_t position) const { return words_[static_cast<size_t>(position)]; }
  // Overwrites a word below the count (jump patches, linker).
  void SetWord(int32_t position, int32_t word);
  // Overwrites a four-word placeholder at position with op a b c (the linker's final instruction).
  void PatchInstruction(int32_t position, TOpcode op, int32_t a, int32_t b = 0, int32_t c = 0);
  // Replaces the whole code (the compiled-file reader); throws ECodeOverflow above 65536 words.
  void LoadWords(const int32_t* words, int32_t count);

  // Emitters: each appends at the count.
  void EmitWord(int32_t word);
  void EmitOpOperand(TOpcode op, int32_t a);                    // op a
  void EmitOpOperandPadded(TOpcode op, int32_t a);              // op a 0 0
  void EmitOpTwoOperands(TOpcode op, int32_t a, int32_t b);     // op a b 0
  void EmitRealLoad(TOpcode op, int32_t low, int32_t high);     // op low high
  void EmitReal(double value);                                  // LD_REAL with the double's words
  void EmitStringLoad(TOpcode op, std::string_view text);       // op index of a new string constant
  void EmitOpcode(TOpcode op);                                  // op and its ignored zero words
  void EmitCall(int32_t target, int32_t displayDepth, int32_t argumentCount);  // CALL t d n

  // String constants, indexed from 1. Every call adds an entry, equal texts included.
  int32_t AddStringConstant(std::string_view text);
  void AddLoadedString(TCountedString text);  // compiled-file reader
  void BuildStringArray() {}                  // the table is an array throughout
  void FreeStringTable();
  int32_t StringCount() const { return static_cast<int32_t>(strings_.size()); }
  // Entry index (1-based); the caller checks the range.
  const TCountedString& StringConstant(int32_t index) const { return strings_[static_cast<size_t>(index - 1)]; }

  // Labels.
  TLabel NewLabel();
  // The word at position (a jump's operand) receives the label's position.
  void AddLabelReference(TLabel label, int32_t position);
  void PlaceLabel(TLabel label, int32_t position);
  void PatchLabels();
  void FreeLabels();

  // Statement marks. MarkStatement gives the previous mark the lexer's statement text (which it
  // takes and clears) and starts a new mark at the count.
  void MarkStatement(std::string& statementText, int32_t source = -1, int32_t line = 0);
  void FreeStatementMarks();
  const std::vector<TStatementMark>& StatementMarks() const { return marks_; }
  // The mark of the statement whose code holds the position; null when there is none (code read
  // from a compiled file keeps no marks).
  const TStatementMark* StatementAt(int32_t position) const;

  // With walk, only opcode words are summed (operands skipped by their layout).
  TCodeChecksum CodeChecksum(bool walk) const;

 private:
  struct TLabelRecord {
    bool placed = false;
    int32_t position = 0;
    std::vector<int32_t> references;
  };
  void Reserve(int32_t words);
  void Touch() { revision_ = 0; }  // a new revision is drawn when next asked for
  uint64_t NewRevision() const;

  std::vector<int32_t> words_;
  int32_t count_ = 0;
  mutable uint64_t revision_ = 0;
  std::vector<TCountedString> strings_;
  std::vector<TLabelRecord> labels_;
  std::vector<TStatementMark> marks_;
};

}  // namespace zk
