/*
 * Turns a script scheduler and its runtime into lines of text and applies such text to a loaded
 * script again. WriteScriptStateText emits sections, a keyword line followed by its data, and
 * ReadScriptStateText branches on the keyword, so a reader branch must consume exactly the lines
 * its writer produced. Script values share one encoding, written by WriteValue and parsed by
 * ReadValue, while TLines is the cursor that the reading helpers advance. Variables are matched by
 * name, but threads hold code positions and come back only if the INST checksum, read before
 * THREADS, equals that of the loaded code.
 */
#include "engine/script/SScriptState.h"

#include "engine/foundation/EReadException.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SSpeechBuiltins.h"
#include "engine/script/SWorldBuiltins.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace zk {

const char* const ScriptStateMismatchText =
    "Saved game will load, but mission script will NOT RUN. Reason: this version of the game contains different "
    "mission script, incompatible with your saved game.";

namespace {

// The most people a saved people choice lists (a script's list holds no more units than the map).
constexpr int32_t kMaxChoicePeople = 2000;

// ---------------------------------------------------------------------------------------------
// Writing

void WriteScalarValue(std::string& out, const TScriptValue& v) {
  switch (v.Kind()) {
    case TValueKind::Empty: out += "-\n"; break;
    case TValueKind::Integer: out += "i" + std::to_string(v.IntegerPayload()) + "\n"; break;
    case TValueKind::Real: out += "r" + ScriptRealToText(v.RealPayload()) + "\n"; break;
    case TValueKind::Address:
      out += "a" + std::to_string(v.AddressScope()) + " " + std::to_string(v.AddressIndex()) + "\n";
      break;
    case TValueKind::String: {
      const std::string_view text = v.StringView();
      // The plain form ends at the line's end, so a line feed inside the text would split the
      // value in two, and TLines would strip a carriage return at its end. Only such texts take
      // the escaped form; a backslash in the plain form stays single.
      if (text.find_first_of("\r\n") == std::string_view::npos) {
        out += '"';
        out += text;
      } else {
        // Backslashes are doubled here so that the reader can tell them from escapes. The text a,
        // backslash, line feed, b becomes sa\\\nb on one line, and ReadScalarValue turns the first
        // pair into a backslash and the second into the line feed.
        out += 's';
        for (char c : text) {
          if (c == '\n') out += "\\n";
          else if (c == '\r') out += "\\r";
          else if (c == '\\') out += "\\\\";
          else out += c;
        }
      }
      out += '\n';
      break;
    }
    // WriteValue handles lists itself and never passes one here.
    case TValueKind::List: break;
  }
}

// Lists are walked with a stack of their own: a script can nest them far deeper than the
// program's stack would allow a recursion to go.
void WriteValue(std::string& out, const TScriptValue& root) {
  struct TOpenList {
    const TScriptValue* list;
    int32_t next;
  };
  // Holds pointers into the root value, not copies, with the index of the next element to write.
  // For a list of 1 and an empty list the output lines are l2, i1, l0, ] and ]: the inner list
  // closes at once because its count is 0, then the outer one because its next index has reached
  // 2.
  std::vector<TOpenList> open;
  const TScriptValue* v = &root;
  for (;;) {
    if (v->Kind() == TValueKind::List) {
      out += "l" + std::to_string(v->ListCount()) + "\n";
      open.push_back({v, 0});
    } else {
      WriteScalarValue(out, *v);
    }
    v = nullptr;
    // Finds the next value to write. Each exhausted list on top gets its closing line and is
    // dropped, so several lists ending at the same place close one after the other; an empty stack
    // means that the root is complete.
    while (!v && !open.empty()) {
      TOpenList& top = open.back();
      if (top.next < top.list->ListCount()) {
        v = &top.list->ListElement(top.next++);
      } else {
        out += "]\n";
        open.pop_back();
      }
    }
    if (!v) return;
  }
}

// The variable identifiers of a top scope in list order, as many as the set holds.
std::vector<const TIdentifier*> SetNames(const TScope* scope, int32_t count) {
  // Shared by WriteSet and ReadSet, so that both consider the same identifiers. Other kinds of
  // identifier are passed over without counting towards the limit, and a missing scope gives no
  // names.
  std::vector<const TIdentifier*> names;
  if (!scope) return names;
  for (const auto& id : scope->identifiers) {
    if (static_cast<int32_t>(names.size()) >= count) break;
    if (id->kind == kIdentVariable || id->kind == kIdentVarParameter) names.push_back(id.get());
  }
  return names;
}

// Writes the keyword, the number of names, then a name line and a value for each. The name is what
// ReadSet matches on; the cell index is not stored, so a variable may sit in another cell when the
// file is read.
void WriteSet(std::string& out, const char* keyword, const TScope* scope, const std::vector<TScriptValue>& cells) {
  const auto names = SetNames(scope, static_cast<int32_t>(cells.size()));
  out += std::string(keyword) + "\n" + std::to_string(names.size()) + "\n";
  for (size_t i = 0; i < names.size(); ++i) {
    out += names[i]->name + "\n";
    // Identifier values count cells from 1. An index outside the cells still writes an empty
    // value, because the count is already out and the reader expects a value after every name.
    const int32_t index = names[i]->value;
    WriteValue(out, index >= 1 && index <= static_cast<int32_t>(cells.size()) ? cells[static_cast<size_t>(index - 1)]
                                                                             : TScriptValue{});
  }
}

std::string ChecksumLine(const TCodeChecksum& c) {
  return std::to_string(c.count) + " " + std::to_string(c.sum) + " " + std::to_string(c.weightedSum) + "\n";
}

// Gives a procedure node a number that survives saving, since a pointer would not: -2 for the
// final block, -1 for the starting block, and 1 upwards for the periodic procedures in list order.
// Any other node, an event handler's for instance, gives 0, which ReadThread turns back into no
// procedure.
int32_t TriggerNumber(const TScriptMemory& m, const TProcedureNode* node) {
  if (!node) return 0;
  if (node == m.finalBlock.get()) return -2;
  if (node == m.startingBlock.get()) return -1;
  for (size_t i = 0; i < m.periodicProcedures.size(); ++i)
    if (&m.periodicProcedures[i] == node) return static_cast<int32_t>(i + 1);
  return 0;
}

// The depths under REG must come before the three stacks, because ReadThread takes from them how
// many values to expect. Only cells below a depth are written; those above it are not part of the
// thread's state.
void WriteThread(std::string& out, const TScriptScheduler& s, const TScriptMemory& m, const TScriptThread& t) {
  out += "THREAD\n";
  if (s.breakThread == &t) out += "BREAKED\n";
  out += "REG\n";
  WriteValue(out, t.accumulator);
  out += std::to_string(t.position) + " " + std::to_string(t.paramDepth) + " " + std::to_string(t.valueDepth) + " " +
         std::to_string(t.callDepth) + "\n";
  out += "PSTACK\n";
  for (int32_t i = 0; i < t.paramDepth; ++i) WriteValue(out, t.paramStack[static_cast<size_t>(i)]);
  out += "ESTACK\n";
  for (int32_t i = 0; i < t.valueDepth; ++i) WriteValue(out, t.valueStack[static_cast<size_t>(i)]);
  out += "CSTACK\n";
  // The call stack is a single row of words, unlike the value stacks. At depth 0 the row is left
  // out altogether, and the reader then takes no line for it either.
  if (t.callDepth > 0) {
    for (int32_t i = 0; i < t.callDepth; ++i) out += " " + std::to_string(t.callStack[static_cast<size_t>(i)]);
    out += "\n";
  }
  out += t.sync ? "SYNC\n" : "ASYNC\n";
  out += "TRIGGER\n" + std::to_string(TriggerNumber(m, t.procedure)) + "\n";
  out += "WAITING\n" + std::to_string(t.waitKind) + "\n";
  // A dialogue wait (5) keeps its counter and a wait for a commander (4) the commander; a
  // question (6) keeps its number, the question itself follows the tags.
  if (t.waitKind == 1 || t.waitKind == 5) out += std::to_string(t.waitCounter) + "\n";
  if (t.waitKind == 2 || t.waitKind == 4 || t.waitKind == 6) out += std::to_string(t.waitHandle) + "\n";
  // The wait for a speech's end counts the ticks the sound has still to run.
  if (t.waitKind == 2) out += std::to_string(t.waitCounter) + "\n";
  if (t.waitKind == 3) out += std::to_string(t.waitCounter) + " " + std::to_string(t.waitHandle) + "\n";
}

// ---------------------------------------------------------------------------------------------
// Reading

class TLines {
 public:
  // Splits the whole text up front. A last line without a line feed still counts, a closing line
  // feed adds no empty line, and one carriage return before it is dropped, so files with either
  // line ending read alike.
  explicit TLines(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }
  bool AtEnd() const { return next_ >= lines_.size(); }
  size_t Left() const { return lines_.size() - next_; }
  // Needs a line to be left: callers test AtEnd first. Next makes that test itself and fails
  // instead.
  const std::string& Peek() const { return lines_[next_]; }
  const std::string& Next() {
    if (AtEnd()) Fail("unexpected end of file");
    return lines_[next_++];
  }
  [[noreturn]] void Fail(const std::string& what) const {
    // Next has already moved past the line in question, so the zero-based cursor equals the
    // one-based number of the line last read: after the first line it is 1.
    throw EReadException("vesk.txt: " + what + " at line " + std::to_string(next_));
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// The whole text must be one decimal number within 32 bits. Empty text, spaces, a plus sign,
// trailing characters and overflow all end in Fail, so callers never get a partly parsed number.
int32_t ParseInt(TLines& in, std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty()) in.Fail("number expected but '" + std::string(text) + "' found");
  return value;
}

// Takes numbers separated by any white space, which is why the leading blank that WriteThread puts
// before the call stack words does no harm. An empty line gives no numbers; callers check the
// count they need.
std::vector<int32_t> ParseInts(TLines& in, const std::string& line) {
  std::vector<int32_t> numbers;
  std::istringstream words(line);
  std::string w;
  while (words >> w) numbers.push_back(ParseInt(in, w));
  return numbers;
}

int32_t ReadInt(TLines& in) { return ParseInt(in, in.Next()); }

// Both limits are inclusive. The value is handed back so that a read can be wrapped in its check
// on the spot.
int32_t Bounded(TLines& in, int32_t value, int32_t low, int32_t high, const char* what) {
  if (value < low || value > high) in.Fail(std::string(what) + " " + std::to_string(value) + " out of range");
  return value;
}

// A value that is no list, from its line.
TScriptValue ReadScalarValue(TLines& in, const std::string& line) {
  // The first character is the type mark, the rest the payload. ReadValue has already refused
  // empty lines, so both accesses to the line have a character to work on.
  const std::string_view rest = std::string_view(line).substr(1);
  switch (line[0]) {
    case '-': return {};
    case 'i': return TScriptValue::Integer(ParseInt(in, rest));
    case 'r': {
      double d = 0;
      auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), d);
      if (ec != std::errc() || p != rest.data() + rest.size()) in.Fail("real expected");
      return TScriptValue::Real(d);
    }
    case 'a': {
      const auto n = ParseInts(in, std::string(rest));
      // The scope is stored in a signed byte, so it is held to that range before the cast;
      // otherwise a larger number would turn into a different scope.
      if (n.size() != 2 || n[0] < -128 || n[0] > 127) in.Fail("address expected");
      return TScriptValue::Address(static_cast<int8_t>(n[0]), n[1]);
    }
    case '"': return TScriptValue::String(rest);
    case 's': {
      std::string text;
      for (size_t i = 0; i < rest.size(); ++i) {
        // An escape takes the character after the backslash: n and r become line breaks, anything
        // else stands for itself, which covers the doubled backslash. A lone backslash at the very
        // end is kept as it is.
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          const char c = rest[++i];
          text += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
          text += rest[i];
        }
      }
      return TScriptValue::String(text);
    }
    default: in.Fail("value expected but '" + line + "' found");
  }
}

// Any depth the writer wrote is read back, with a stack of open lists in place of a recursion.
TScriptValue ReadValue(TLines& in) {
  // Each open list holds the elements read so far and the count it announced. With l2, i1, l0, ]
  // and ], the 1 goes into the outer list, the empty list follows as its second element, and the
  // last line closes the outer list, which is then returned.
  struct TOpenList {
    std::vector<TScriptValue> items;
    int32_t count;
  };
  std::vector<TOpenList> open;
  for (;;) {
    const std::string line = in.Next();
    if (line.empty()) in.Fail("value expected");
    TScriptValue value;
    if (line[0] == 'l') {
      const int32_t count = ParseInt(in, std::string_view(line).substr(1));
      // Every element takes at least one line, and the list its closing line.
      if (count < 0 || static_cast<size_t>(count) >= in.Left()) in.Fail("list count " + std::to_string(count) + " out of range");
      // Only lists with elements are opened. The loop below tests for completion after adding an
      // element, so an empty list kept open would swallow the next value; it is completed here
      // instead.
      if (count > 0) {
        open.push_back({{}, count});
        // The count is only a claim of the file: storage grows with the elements actually read.
        open.back().items.reserve(static_cast<size_t>(std::min(count, 1024)));
        continue;
      }
      in.Next();  // "]"
      value = TScriptValue::EmptyList();
    } else {
      value = ReadScalarValue(in, line);
    }
    // The value completes every list whose last element it is.
    for (;;) {
      if (open.empty()) return value;
      TOpenList& top = open.back();
      top.items.push_back(std::move(value));
      // The list still lacks elements: back to the outer loop for the next line. Otherwise the
      // finished list becomes the value itself and is offered to the list around it.
      if (static_cast<int32_t>(top.items.size()) < top.count) break;
      in.Next();  // "]"
      value = TScriptValue::List(std::move(top.items));
      open.pop_back();
    }
  }
}

void ReadSet(TLines& in, const TScope* scope, std::vector<TScriptValue>& cells) {
  // Cells that the file does not name keep the value they have. A name the scope does not know has
  // its value read and dropped, which keeps the following lines in step.
  const auto names = SetNames(scope, static_cast<int32_t>(cells.size()));
  const int32_t n = ReadInt(in);
  if (n < 0 || static_cast<size_t>(n) > in.Left()) in.Fail("variable count out of range");
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = in.Next();
    TScriptValue value = ReadValue(in);
    for (const auto* id : names) {
      // Names are compared without regard to case, after a cheap check of their lengths. The first
      // match takes the value, which is moved, so the search must stop there.
      if (id->name.size() != name.size() || !std::equal(name.begin(), name.end(), id->name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        continue;
      if (id->value >= 1 && id->value <= static_cast<int32_t>(cells.size()))
        cells[static_cast<size_t>(id->value - 1)] = std::move(value);
      break;
    }
  }
}

// The call stack is a row of frames, each the return position, d display entries, the frame's
// parameter base and d, from the bottom. Walked from the top, every word is held to the limit of
// its kind: positions to the code, bases and display entries to the parameter stack.
void CheckCallFrames(TLines& in, const TScriptThread& t, int32_t codeCount) {
  // With two display entries a frame is five words: return position, entry, entry, base, 2. At
  // depth 5 the top word gives d = 2, words 1 to 3 are held to the parameter depth, word 0 to the
  // code, and the depth falls by d + 3 to 0. The limit of top - 3 on d keeps every index at or
  // above 0.
  auto word = [&](int32_t i) { return t.callStack[static_cast<size_t>(i)]; };
  for (int32_t top = t.callDepth; top > 0;) {
    if (top < 3) in.Fail("call stack frame incomplete");
    const int32_t d = Bounded(in, word(top - 1), 0, top - 3, "display depth");
    for (int32_t i = top - 2 - d; i <= top - 2; ++i) Bounded(in, word(i), 0, t.paramDepth, "parameter base");
    Bounded(in, word(top - 3 - d), 0, codeCount > 0 ? codeCount - 1 : 0, "return position");
    top -= d + 3;
  }
}

// Tests a peeked line without consuming it or failing. ReadThread uses it to tell an optional wait
// number from the next keyword, which starts with a letter.
bool IsNumberLine(const std::string& line) {
  int32_t value = 0;
  const auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  return !line.empty() && ec == std::errc() && p == line.data() + line.size();
}

// Appends a thread to the scheduler and fills it until the next THREAD or END_OF_THREADS, which it
// only peeks at: the caller's loop consumes that line to decide whether another thread follows.
void ReadThread(TLines& in, TScriptScheduler& s, TScriptRuntime& rt) {
  TScriptThread& t = NewScriptThread(s);
  // The record may be a spare one from an ended thread, so its state is cleared first. The wait
  // fields are zeroed separately because not every wait kind sets both of them.
  ResetThread(t);
  t.waitCounter = 0;
  t.waitHandle = 0;
  const int32_t codeCount = rt.code.Count();
  while (!in.AtEnd() && in.Peek() != "THREAD" && in.Peek() != "END_OF_THREADS") {
    const std::string key = in.Next();
    if (key == "BREAKED") {
      s.breakThread = &t;
    } else if (key == "REG") {
      t.accumulator = ReadValue(in);
      const auto n = ParseInts(in, in.Next());
      if (n.size() != 4) in.Fail("position and three depths expected");
      t.position = Bounded(in, n[0], 0, codeCount > 0 ? codeCount - 1 : 0, "position");
      t.paramDepth = Bounded(in, n[1], 0, kThreadStackSize, "parameter stack depth");
      t.valueDepth = Bounded(in, n[2], 0, kThreadStackSize, "value stack depth");
      t.callDepth = Bounded(in, n[3], 0, kThreadStackSize, "call stack depth");
      // Room is made before the stacks are filled, since the branches below write straight to the
      // cells by index. They rely on REG having come first: until then the depths are those left
      // by ResetThread.
      t.paramStack.Reserve(t.paramDepth);
      t.valueStack.Reserve(t.valueDepth);
      t.callStack.Reserve(t.callDepth);
      // A record used before keeps what its cells above the depth last held (a machine leaves cells
      // that share nothing as they are when it drops them): the cells now below start empty, so that
      // a file without the stacks' values gives empty ones.
      for (int32_t i = 0; i < t.paramDepth; ++i) t.paramStack[static_cast<size_t>(i)].Finalize();
      for (int32_t i = 0; i < t.valueDepth; ++i) t.valueStack[static_cast<size_t>(i)].Finalize();
    } else if (key == "PSTACK") {
      for (int32_t i = 0; i < t.paramDepth; ++i) t.paramStack[static_cast<size_t>(i)] = ReadValue(in);
    } else if (key == "ESTACK") {
      for (int32_t i = 0; i < t.valueDepth; ++i) t.valueStack[static_cast<size_t>(i)] = ReadValue(in);
    } else if (key == "CSTACK") {
      if (t.callDepth > 0) {
        const auto n = ParseInts(in, in.Next());
        if (static_cast<int32_t>(n.size()) != t.callDepth) in.Fail("call stack words expected");
        for (int32_t i = 0; i < t.callDepth; ++i) t.callStack[static_cast<size_t>(i)] = n[static_cast<size_t>(i)];
      }
    } else if (key == "SYNC" || key == "ASYNC") {
      t.sync = key == "SYNC";
    } else if (key == "TRIGGER") {
      const int32_t n = ReadInt(in);
      auto& m = rt.memory;
      // A number that fits none of the blocks, including 0 and one past the last periodic
      // procedure, gives no procedure.
      t.procedure = n == -2 ? m.finalBlock.get()
                    : n == -1 ? m.startingBlock.get()
                    : n >= 1 && static_cast<size_t>(n) <= m.periodicProcedures.size()
                        ? &m.periodicProcedures[static_cast<size_t>(n - 1)]
                        : nullptr;
    } else if (key == "WAITING") {
      // UpdateScriptWaits switches on these kinds, 0 being a thread that waits for nothing. A new
      // kind needs this upper limit raised, together with matching lines in WriteThread.
      t.waitKind = static_cast<uint8_t>(Bounded(in, ReadInt(in), 0, 6, "wait kind"));
      if (t.waitKind == 1) t.waitCounter = ReadInt(in);
      if (t.waitKind == 2 || t.waitKind == 6) t.waitHandle = static_cast<uint32_t>(ReadInt(in));
      // A speech's ticks still to run follow its handle (files of an older version end the wait).
      if (t.waitKind == 2 && !in.AtEnd() && IsNumberLine(in.Peek())) t.waitCounter = ReadInt(in);
      // Files of an older version give waits 4 and 5 nothing: a number is theirs when one follows.
      if ((t.waitKind == 4 || t.waitKind == 5) && !in.AtEnd() && IsNumberLine(in.Peek())) {
        if (t.waitKind == 4) t.waitHandle = static_cast<uint32_t>(ReadInt(in));
        else t.waitCounter = ReadInt(in);
      }
      if (t.waitKind == 3) {
        const auto n = ParseInts(in, in.Next());
        if (n.size() != 2) in.Fail("counter and handle expected");
        t.waitCounter = n[0];
        t.waitHandle = static_cast<uint32_t>(n[1]);
      }
    }
  }
  // Runs after all keys, because the check needs both the call stack words and the parameter
  // depth. The thread becomes alive only when it has passed.
  CheckCallFrames(in, t, codeCount);
  t.alive = true;
}

}  // namespace

// Without a running script the single keyword is the whole text, and the reader then stops the
// scheduler and returns true without asking for further sections.
std::string WriteScriptStateText(TScriptScheduler& s) {
  if (!s.running) return "NOT_COMPILED\n";
  TScriptRuntime& rt = s.Runtime();
  auto& m = rt.memory;
  std::string out;
  WriteSet(out, "GLOBAL", m.globalScope, m.globals);
  WriteSet(out, "EXPORT", m.exportScope, m.exports);
  WriteSet(out, "LOCAL", m.moduleScope, m.modules);
  out += "ZK_VAR\n";
  // The values carry no names or numbers: the order of the writable variables alone ties them to
  // their places. Writer and reader must therefore skip the same read-only ones, and a change to
  // that set shifts the values of existing files.
  for (int32_t n = 1; n <= kScriptGameVariableCount; ++n)
    if (!IsGameVariableReadOnly(n)) WriteValue(out, ReadGameVariable(n));
  out += "INST\n" + ChecksumLine(rt.code.CodeChecksum(true));
  out += "CODE\n" + ChecksumLine(rt.code.CodeChecksum(false));
  out += "TRIGGERS\n";
  // One character per procedure, in list order. For event handlers an X marks an empty slot, so
  // that the position still tells the event.
  for (const auto& node : m.periodicProcedures) out += node.enabled ? '+' : '-';
  out += "\nEVENT_TRIGGERS\n";
  for (const auto& slot : m.eventHandlers) out += !slot ? 'X' : slot->enabled ? '+' : '-';
  out += "\nTHREADS\n";
  // List order is kept, because RunScriptThreads runs the threads in that order. Ended threads
  // that still await removal are left out.
  for (const auto& t : s.threads)
    if (t->alive) WriteThread(out, s, m, *t);
  out += "END_OF_THREADS\nTAGS\n";
  // Each tag is written value first, then key. A leading 0 closes the section, so tags of value 0
  // have to be left out, and the reader clears all tags beforehand.
  for (const auto& [key, value] : ScriptGameVars().tags)
    if (value != 0) out += std::to_string(value) + "\n" + std::to_string(key) + "\n";
  out += "0\n";
  // The questions of Query that wait for their answers: number, text, options (number, text).
  out += "QUESTIONS\n" + std::to_string(NextScriptQuestionNumber()) + "\n";
  for (const auto& [number, q] : OpenScriptQuestions()) {
    out += std::to_string(number) + "\n" + std::to_string(q.options.size()) + "\n";
    WriteValue(out, TScriptValue::String(WideToUtf8(q.text)));
    for (const auto& [option, text] : q.options) {
      out += std::to_string(option) + "\n";
      WriteValue(out, TScriptValue::String(WideToUtf8(text)));
    }
  }
  out += "0\n";
  // The people selections and skills screens that wait for their answers: number, kind, then
  // the title, least, most, the people (identifier, group, two flags) and the class limits (class,
  // least, most) of a selection, or the points and the people of a skills screen.
  out += "PEOPLE_CHOICES\n";
  for (const TOpenPeopleChoice& c : OpenPeopleChoices()) {
    // One number to a line, since ReadInt takes a whole line.
    auto line = [&out](std::initializer_list<int32_t> values) {
      for (const int32_t v : values) out += std::to_string(v) + "\n";
    };
    line({c.question, c.kind});
    if (c.kind == kPeopleSelection) {
      WriteValue(out, TScriptValue::String(c.title));
      line({c.least, c.most, static_cast<int32_t>(c.entries.size())});
      for (const auto& e : c.entries) line({e.id, e.group, e.changeable, e.changeClass});
      // Only the marked classes are written, each led by its number from 1 to 21; the 0 after them
      // ends the row, so 0 cannot serve as a class.
      for (int32_t k = 1; k < 22; ++k)
        if (c.classes[k].marked) line({k, c.classes[k].least, c.classes[k].most});
      line({0});
    } else {
      line({c.points, static_cast<int32_t>(c.people.size())});
      for (const int32_t id : c.people) line({id});
    }
  }
  out += "0\n";
  // The speeches: the next handle, the last speech's, then every speech known (handle, length,
  // start tick) closed by 0.
  const TScriptSpeechState speeches = SavedScriptSpeeches();
  out += "SPEECHES\n" + std::to_string(speeches.next) + "\n" + std::to_string(speeches.current) + "\n";
  for (const TScriptSpeechRecord& r : speeches.speeches)
    out += std::to_string(r.handle) + "\n" + std::to_string(r.ticks) + "\n" + std::to_string(r.startTick) + "\n";
  out += "0\n";
  return out;
}

// Sections take effect as they are read, so an EReadException leaves the earlier ones applied.
// Threads already in the scheduler are not removed: restored ones are added behind them. Questions
// and people choices are gathered first and handed on only after the whole text has been read.
bool ReadScriptStateText(const std::string& text, TScriptScheduler& s) {
  TScriptRuntime& rt = s.Runtime();
  auto& m = rt.memory;
  TLines in(text);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) in.Fail("the file is empty");
  s.breakThread = nullptr;
  bool matched = false;
  bool restored = true;
  bool tagsRead = false;
  std::vector<std::pair<int32_t, TScriptQuestion>> questions;
  std::vector<TOpenPeopleChoice> choices;
  while (!in.AtEnd()) {
    const std::string key = in.Next();
    if (key == "NOT_COMPILED") {
      s.running = false;
      return true;
    } else if (key == "GLOBAL") {
      ReadSet(in, m.globalScope, m.globals);
    } else if (key == "EXPORT") {
      ReadSet(in, m.exportScope, m.exports);
    } else if (key == "LOCAL") {
      ReadSet(in, m.moduleScope, m.modules);
    } else if (key == "ZK_VAR") {
      for (int32_t n = 1; n <= kScriptGameVariableCount; ++n)
        if (!IsGameVariableReadOnly(n)) WriteGameVariable(n, ReadValue(in));
    } else if (key == "INST" || key == "CODE") {
      const auto n = ParseInts(in, in.Next());
      if (n.size() != 3) in.Fail("three checksum numbers expected");
      // Both checksums must have three numbers, but only INST decides whether the threads fit. The
      // match starts out false, so threads that come before INST are skipped.
      if (key == "INST") matched = TCodeChecksum{n[0], n[1], n[2]} == rt.code.CodeChecksum(true);
    } else if (key == "TRIGGERS") {
      const std::string line = in.Next();
      // A row of another length cannot be assigned to the procedures, and all of them are then
      // enabled. For event handlers the rule differs: a missing character leaves that handler
      // disabled.
      const bool fits = line.size() == m.periodicProcedures.size();
      for (size_t i = 0; i < m.periodicProcedures.size(); ++i) m.periodicProcedures[i].enabled = !fits || line[i] == '+';
    } else if (key == "EVENT_TRIGGERS") {
      const std::string line = in.Next();
      for (size_t i = 0; i < m.eventHandlers.size(); ++i)
        if (m.eventHandlers[i]) m.eventHandlers[i]->enabled = i < line.size() && line[i] == '+';
    } else if (key == "THREADS") {
      if (matched) {
        while (!in.AtEnd() && in.Next() == "THREAD") ReadThread(in, s, rt);
      } else {
        restored = false;
        // Skips the threads unread. Value lines begin with a type mark, so no script text in them
        // can pass for the closing keyword.
        while (!in.AtEnd() && in.Next() != "END_OF_THREADS") {
        }
      }
    } else if (key == "TAGS") {
      ClearTags();
      for (;;) {
        const int32_t value = ReadInt(in);
        // The value comes first, so a 0 ends the list before a key is asked for.
        if (value == 0) break;
        SetTagValue(ReadInt(in), value);
      }
      tagsRead = true;
    } else if (key == "PEOPLE_CHOICES") {
      for (;;) {
        TOpenPeopleChoice c;
        c.question = ReadInt(in);
        // The range check follows this test because 0 is the end mark, not a question number.
        if (c.question == 0) break;
        Bounded(in, c.question, 1, 9999, "question number");
        c.kind = Bounded(in, ReadInt(in), kPeopleSelection, kSkillsChoice, "people choice kind");
        if (c.kind == kPeopleSelection) {
          c.title = std::string(ReadValue(in).StringView());
          c.least = ReadInt(in);
          c.most = ReadInt(in);
          const int32_t n = Bounded(in, ReadInt(in), 0, kMaxChoicePeople, "people count");
          for (int32_t i = 0; i < n; ++i) {
            TWorldBuiltinHooks::TTeamEntry e;
            e.id = ReadInt(in);
            e.group = Bounded(in, ReadInt(in), 2, 5, "people group");
            e.changeable = Bounded(in, ReadInt(in), 0, 1, "flag") != 0;
            e.changeClass = Bounded(in, ReadInt(in), 0, 1, "flag") != 0;
            c.entries.push_back(e);
          }
          // Reads class rows up to the closing 0. The limit of 21 also keeps k within the classes
          // that the writer goes through.
          for (int32_t k; (k = Bounded(in, ReadInt(in), 0, 21, "class")) != 0;) {
            c.classes[k].marked = true;
            c.classes[k].least = ReadInt(in);
            c.classes[k].most = ReadInt(in);
          }
        } else {
          c.points = ReadInt(in);
          const int32_t n = Bounded(in, ReadInt(in), 0, kMaxChoicePeople, "people count");
          for (int32_t i = 0; i < n; ++i) c.people.push_back(ReadInt(in));
        }
        if (choices.size() >= 9999) in.Fail("more people choices than questions");
        choices.push_back(std::move(c));
      }
    } else if (key == "SPEECHES") {
      TScriptSpeechState speeches;
      speeches.next = static_cast<uint32_t>(Bounded(in, ReadInt(in), 1, INT32_MAX, "speech handle"));
      speeches.current = static_cast<uint32_t>(Bounded(in, ReadInt(in), 0, INT32_MAX, "speech handle"));
      for (;;) {
        const int32_t handle = Bounded(in, ReadInt(in), 0, INT32_MAX, "speech handle");
        if (handle == 0) break;
        // Held in a variable so that the length is read before the start tick, in file order.
        const int32_t ticks = ReadInt(in);
        speeches.speeches.push_back({static_cast<uint32_t>(handle), ticks, ReadInt(in)});
      }
      RestoreScriptSpeeches(speeches);
    } else if (key == "QUESTIONS") {
      SetNextScriptQuestionNumber(ReadInt(in));
      for (;;) {
        const int32_t number = ReadInt(in);
        if (number == 0) break;
        // As in the other lists, 0 has already ended the section here, so this refuses negative
        // numbers and those above 9999.
        if (number < 1 || number > 9999) in.Fail("question number " + std::to_string(number) + " is out of range");
        const int32_t options = Bounded(in, ReadInt(in), 1, 9999, "option count");
        TScriptQuestion q;
        q.text = Utf8ToWide(ReadValue(in).StringView());
        for (int32_t i = 0; i < options; ++i) {
          const int32_t option = ReadInt(in);
          q.options.emplace_back(option, Utf8ToWide(ReadValue(in).StringView()));
        }
        questions.emplace_back(number, std::move(q));
      }
    } else {
      in.Fail("'" + key + "' is no part of a script state");
    }
  }
  // The writer ends with the tags: a file without them was cut short.
  if (!tagsRead) in.Fail("the file ends before its TAGS");
  if (m.startingBlock) m.startingBlock->enabled = false;
  // A question comes back only for the thread that waits for it.
  for (auto& [number, q] : questions)
    for (const auto& t : s.threads)
      if (t->alive && t->waitKind == kWaitForAnswer && t->waitHandle == static_cast<uint32_t>(number)) {
        // The question is moved away here, so the search ends at the first waiting thread; a
        // second one with the same number must not hand it on again.
        RestoreQueryQuestion(number, std::move(q));
        break;
      }
  for (const TOpenPeopleChoice& c : choices) RestorePeopleChoice(c);
  return restored;
}

void WriteScriptState(const std::string& path, TScriptScheduler& s) {
  // The text is complete before the file is opened, so a failure while building it does not
  // truncate an existing file.
  const std::string text = WriteScriptStateText(s);
  // Binary mode keeps line feeds as they are on every platform, and the reader opens the file the
  // same way.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size()))) throw EInOutError("Cannot write " + path);
}

// Loads the whole file into memory and passes on the result of ReadScriptStateText. A file that
// cannot be opened raises EInOutError, while faulty contents raise EReadException from the
// parsing.
bool ReadScriptState(const std::string& path, TScriptScheduler& s) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw EInOutError("Cannot open " + path);
  std::ostringstream text;
  text << f.rdbuf();
  return ReadScriptStateText(text.str(), s);
}

}  // namespace zk
