/*
 * Turns the bytes of a compiled script into the code, scopes and event handlers of a script run
 * time. ReadCodeBinBytes takes the sections in one fixed order through a single reader, whose
 * bounds checks turn short data into ECodeBinError. The result is built in local objects, moved
 * into a scratch run time and verified there, and only then moved into the caller's, so a rejected
 * file leaves the caller's script as it was. LoadCodeBin fetches the bytes through the game-file
 * hook and puts the path before the error text.
 */
#include "engine/script/SCodeBin.h"

#include "engine/foundation/tsoubor.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptVerify.h"

#include <cstring>
#include <vector>

namespace zk {

namespace {

// Five 4-byte numbers, the flag byte, three skipped bytes and the line byte: 20 + 1 + 3 + 1 = 25.
// It must follow what Node() reads.
constexpr int32_t kNodeBytes = 25;
constexpr int32_t kMaxNameLength = 100;

class TReader {
 public:
  explicit TReader(std::string_view bytes) : bytes_(bytes) {}

  void ReadCodeBytes(void* destination, size_t count) {
    // pos_ never passes the size, so this subtraction cannot wrap, while pos_ + count could for a
    // huge count.
    if (bytes_.size() - pos_ < count) throw ECodeBinError("Unexpected end of file (VESK_load_bin)");
    if (count) std::memcpy(destination, bytes_.data() + pos_, count);
    pos_ += count;
  }
  int32_t Int() {
    uint8_t b[4];
    ReadCodeBytes(b, 4);
    // Low byte first, whatever the machine's own order: the bytes 44, 1, 0, 0 give 300.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
  }
  uint8_t Byte() {
    uint8_t b;
    ReadCodeBytes(&b, 1);
    return b;
  }
  // A count of items of at least `itemBytes` bytes each that the rest of the file can hold.
  int32_t Count(const char* what, int32_t itemBytes) {
    // Checked before the caller allocates, so a damaged count cannot ask for huge memory. The
    // product is taken in 64 bits: 1000 words with 3000 bytes left need 4000 and fail.
    const int32_t n = Int();
    if (n < 0) Damaged(std::string("negative ") + what);
    if (static_cast<uint64_t>(n) * static_cast<uint64_t>(itemBytes) > bytes_.size() - pos_)
      throw ECodeBinError("Unexpected end of file (VESK_load_bin)");
    return n;
  }
  void Node(TProcedureNode& node) {
    node.entry = Int();
    node.mark = Int();
    node.period = Int();
    node.startOffset = Int();
    Byte();  // the enabled flag: every node is enabled when the script starts
    uint8_t pad[3];
    ReadCodeBytes(pad, 3);
    node.sourceFile = Int();
    node.sourceLine = Byte();
    node.enabled = false;
    node.scope = nullptr;
  }
  [[noreturn]] static void Damaged(const std::string& what) {
    throw ECodeBinError("Damaged compiled script file (VESK_load_bin): " + what);
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

void ReadNames(TReader& r, TScope* scope, int32_t headerCount, const char* what) {
  // At least one byte per name, as an empty name still has its length byte.
  const int32_t c = r.Count(what, 1);
  if (c != headerCount) TReader::Damaged(std::string(what) + " count differs from the header");
  for (int32_t k = 1; k <= c; ++k) {
    const uint8_t n = r.Byte();
    if (n > kMaxNameLength) TReader::Damaged("variable name longer than 100 characters");
    std::string name(n, '\0');
    r.ReadCodeBytes(name.data(), n);
    auto id = std::make_unique<TIdentifier>();
    id->name = std::move(name);
    id->kind = kIdentVariable;
    // Variables are numbered from 1 in file order within their scope.
    id->value = k;
    id->scope = scope;
    scope->identifiers.push_back(std::move(id));
  }
  scope->count = c;
}

// Hands the loaded structures to the run time's memory; the old ones are freed.
void Adopt(TScriptMemory& to, TScriptMemory& from) {
  // The old structures go first, since the assignments below overwrite the pointers to them.
  to.FreeScriptVariables();
  to.FreeProcedureNodes();
  to.FreeScopeTree(to.globalScope);
  to.FreeScopeList();
  to.startingBlock = std::move(from.startingBlock);
  to.finalBlock = std::move(from.finalBlock);
  to.campaignBlock = std::move(from.campaignBlock);
  to.periodicProcedures = std::move(from.periodicProcedures);
  to.eventHandlers = std::move(from.eventHandlers);
  to.globalScope = from.globalScope;
  to.exportScope = from.exportScope;
  to.moduleScope = from.moduleScope;
  // The scopes are plain pointers now held by the target; clearing them here keeps a single owner.
  from.globalScope = from.exportScope = from.moduleScope = nullptr;
  to.globalCount = from.globalCount;
  to.exportCount = from.exportCount;
  to.moduleCount = from.moduleCount;
}

}  // namespace

void ReadCodeBinBytes(TScriptRuntime& rt, std::string_view bytes) {
  TReader r(bytes);
  TScriptMemory memory;
  TScriptCode code;
  memory.globalCount = r.Int();
  memory.exportCount = r.Int();
  memory.moduleCount = r.Int();
  if (memory.globalCount < 0 || memory.exportCount < 0 || memory.moduleCount < 0) TReader::Damaged("negative variable count");

  for (uint8_t tag = r.Byte(); tag != 0; tag = r.Byte()) {
    // 1 is the starting block, 2 the final block, 0 ends the list; another tag is a lone byte
    // without a node.
    if (tag != 1 && tag != 2) continue;
    auto node = std::make_unique<TProcedureNode>();
    r.Node(*node);
    (tag == 1 ? memory.startingBlock : memory.finalBlock) = std::move(node);
  }

  const int32_t n = r.Count("periodic procedure count", kNodeBytes);
  for (int32_t i = 0; i < n; ++i) r.Node(*memory.NewPeriodicProcedure(nullptr, 0));

  // Event number 0 ends the list. A slot already filled is an error rather than a silent
  // replacement.
  for (int32_t event = r.Int(); event != 0; event = r.Int()) {
    auto* slot = memory.HandlerSlot(event);
    if (!slot) TReader::Damaged("event number " + std::to_string(event) + " outside 1 to 62");
    if (*slot) TReader::Damaged("second handler of event " + std::to_string(event));
    *slot = std::make_unique<TProcedureNode>();
    r.Node(**slot);
  }

  const int32_t w = r.Count("code count", 4);
  if (w > kCodeCapacity) TReader::Damaged("code longer than 65536 words");
  std::vector<int32_t> words(static_cast<size_t>(w));
  for (int32_t& word : words) word = r.Int();
  code.LoadWords(words.data(), w);

  const int32_t s = r.Count("string count", 4);
  for (int32_t i = 0; i < s; ++i) {
    const int32_t length = r.Count("string length", 1);
    std::string text(static_cast<size_t>(length), '\0');
    r.ReadCodeBytes(text.data(), static_cast<size_t>(length));
    code.AddLoadedString(TCountedString(text));
  }

  memory.CreateTopScopes();
  ReadNames(r, memory.globalScope, memory.globalCount, "GLOBAL variable");
  ReadNames(r, memory.exportScope, memory.exportCount, "EXPORT variable");
  ReadNames(r, memory.moduleScope, memory.moduleCount, "MODULE variable");

  // The code must be sound before it may run.
  TScriptRuntime check;
  check.code = code;
  Adopt(check.memory, memory);
  const TCodeVerification v = VerifyLoadedScript(check, kScriptGameVariableCount, kBuiltinCount);
  if (!v.ok) throw ECodeBinError(v.error);

  rt.code = std::move(check.code);
  rt.code.FreeStatementMarks();
  Adopt(rt.memory, check.memory);
}

void LoadCodeBin(TScriptRuntime& rt, const std::string& path) {
  std::string bytes;
  auto& load = GetDataFileHooks().LoadGameFile;
  // An unset hook and a failed read end in the same error.
  if (!load || !load(path, bytes)) throw ECodeBinError("Cannot read " + path);
  try {
    ReadCodeBinBytes(rt, bytes);
  } catch (const ECodeBinError& e) {
    throw ECodeBinError(path + ": " + e.what());
  }
}

}  // namespace zk
