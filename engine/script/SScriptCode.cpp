/*
 * Holds code words in a buffer allocated once at full capacity, so appending never moves them.
 * Multi-word emitters reserve room for the whole instruction first, so an overflow leaves no
 * half-written one. Jumps are emitted with a dummy operand whose position is kept under a label
 * until PatchLabels writes the target. Changing a word clears the revision, and the next request
 * for it draws a new one.
 */
#include "engine/script/SScriptCode.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zk {

TScriptCode::TScriptCode() : words_(kCodeCapacity, 0) {}

// The counter is shared by all code objects. Numbers start at 1 because 0 means that none has been
// drawn yet.
uint64_t TScriptCode::NewRevision() const {
  static std::atomic<uint64_t> revisions{0};
  revision_ = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
  return revision_;
}

// Statement marks go too, as their positions refer to the old words; strings and labels stay until
// their own Free calls.
void TScriptCode::ResetCode() {
  std::fill(words_.begin(), words_.end(), 0);
  count_ = 0;
  marks_.clear();
  Touch();
}

void TScriptCode::SetWord(int32_t position, int32_t word) {
  if (position >= 0 && position < count_) {
    words_[static_cast<size_t>(position)] = word;
    Touch();
  }
}

void TScriptCode::PatchInstruction(int32_t position, TOpcode op, int32_t a, int32_t b, int32_t c) {
  SetWord(position, Op(op));
  SetWord(position + 1, a);
  SetWord(position + 2, b);
  SetWord(position + 3, c);
}

void TScriptCode::LoadWords(const int32_t* words, int32_t count) {
  // Checked before the reset, so a refused load leaves the old code in place.
  if (count < 0 || count > kCodeCapacity) throw ECodeOverflow();
  ResetCode();
  if (count > 0) std::memcpy(words_.data(), words, static_cast<size_t>(count) * sizeof(int32_t));
  count_ = count;
  Touch();
}

void TScriptCode::Reserve(int32_t words) {
  // Written as a subtraction so that a large request cannot overflow the sum.
  if (words > kCodeCapacity - count_) throw ECodeOverflow();
}

void TScriptCode::EmitWord(int32_t word) {
  Reserve(1);
  words_[static_cast<size_t>(count_++)] = word;
  Touch();
}

void TScriptCode::EmitOpOperand(TOpcode op, int32_t a) {
  Reserve(2);
  EmitWord(Op(op));
  EmitWord(a);
}

void TScriptCode::EmitOpOperandPadded(TOpcode op, int32_t a) { EmitOpTwoOperands(op, a, 0); }

void TScriptCode::EmitOpTwoOperands(TOpcode op, int32_t a, int32_t b) {
  Reserve(4);
  EmitWord(Op(op));
  EmitWord(a);
  EmitWord(b);
  EmitWord(0);
}

void TScriptCode::EmitRealLoad(TOpcode op, int32_t low, int32_t high) {
  Reserve(3);
  EmitWord(Op(op));
  EmitWord(low);
  EmitWord(high);
}

void TScriptCode::EmitReal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The low half goes first, then the high half.
  EmitRealLoad(TOpcode::LD_REAL, static_cast<int32_t>(static_cast<uint32_t>(bits)),
               static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void TScriptCode::EmitStringLoad(TOpcode op, std::string_view text) {
  Reserve(2);
  EmitWord(Op(op));
  EmitWord(AddStringConstant(text));
}

void TScriptCode::EmitOpcode(TOpcode op) {
  const char layout = OpcodeLayout(Op(op));
  // A layout digit is the number of operand words: '3' appends three zeros.
  const int32_t zeros = layout >= '1' && layout <= '9' ? layout - '0' : 0;
  Reserve(1 + zeros);
  EmitWord(Op(op));
  for (int32_t i = 0; i < zeros; ++i) EmitWord(0);
}

void TScriptCode::EmitCall(int32_t target, int32_t displayDepth, int32_t argumentCount) {
  Reserve(4);
  EmitWord(Op(TOpcode::CALL));
  EmitWord(target);
  EmitWord(displayDepth);
  EmitWord(argumentCount);
}

int32_t TScriptCode::AddStringConstant(std::string_view text) {
  strings_.emplace_back(text);
  // The size after the append is the new entry's index, counted from 1.
  return static_cast<int32_t>(strings_.size());
}

void TScriptCode::AddLoadedString(TCountedString text) { strings_.push_back(std::move(text)); }

void TScriptCode::FreeStringTable() { strings_.clear(); }

TLabel TScriptCode::NewLabel() {
  labels_.emplace_back();
  return static_cast<TLabel>(labels_.size() - 1);
}

void TScriptCode::AddLabelReference(TLabel label, int32_t position) {
  labels_[static_cast<size_t>(label)].references.push_back(position);
}

void TScriptCode::PlaceLabel(TLabel label, int32_t position) {
  TLabelRecord& record = labels_[static_cast<size_t>(label)];
  record.placed = true;
  record.position = position;
}

void TScriptCode::PatchLabels() {
  for (const TLabelRecord& label : labels_) {
    // A label never placed leaves its jumps with the operand they were emitted with.
    if (!label.placed) continue;
    for (int32_t reference : label.references) SetWord(reference, label.position);
  }
}

void TScriptCode::FreeLabels() { labels_.clear(); }

// The text gathered so far belongs to the statement before, so it goes to the previous mark; text
// ahead of the first mark is dropped.
void TScriptCode::MarkStatement(std::string& statementText, int32_t source, int32_t line) {
  // Copied, not moved: the lexer's buffer keeps its room for the next statement's text.
  if (!marks_.empty()) marks_.back().text.assign(statementText);
  marks_.push_back(TStatementMark{std::string(), count_, source, line});
  statementText.clear();
}

// With marks at 0, 4 and 10, position 7 yields the mark at 4. Where several marks share a
// position, the last one wins.
const TStatementMark* TScriptCode::StatementAt(int32_t position) const {
  // The marks come in code order: the last one at or before the position.
  auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                [](int32_t p, const TStatementMark& m) { return p < m.position; });
  return after == marks_.begin() ? nullptr : &*std::prev(after);
}

void TScriptCode::FreeStatementMarks() { marks_.clear(); }

// Sums are unsigned so that they wrap instead of overflowing. Each word is weighted by its
// position plus one, which makes order count: words 5, 7 give 5 * 1 + 7 * 2 = 19, but 7, 5 give
// 17.
TCodeChecksum TScriptCode::CodeChecksum(bool walk) const {
  uint32_t count = 0, sum = 0, weighted = 0;
  int64_t b = 0;
  while (b < count_) {
    const int32_t w = words_[static_cast<size_t>(b)];
    sum += static_cast<uint32_t>(w);
    weighted += static_cast<uint32_t>(w) * static_cast<uint32_t>(b + 1);
    ++count;
    ++b;
    if (walk) b += OperandWords(OpcodeLayout(w));
  }
  return TCodeChecksum{static_cast<int32_t>(count), static_cast<int32_t>(sum), static_cast<int32_t>(weighted)};
}

}  // namespace zk
