// Script values: the 16-byte cell every datum of a running mission script lives in, the counted
// strings that string values hold and the lists of values.
//
// Values behave as plain records: assigning or copying a value gives an independent value, and a
// change to one is never seen through another. Internally strings and lists share their storage
// and copy it only when a shared one is changed, so loading a large list into the accumulator or
// passing it to a built-in costs no copy.
#pragma once
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The few cell operations that the script machine's loop does on every instruction; they stay
// inline there even where the compiler would stop inlining into so large a function.
#if defined(__GNUC__)
#define ZK_CELL_INLINE __attribute__((always_inline))
#else
#define ZK_CELL_INLINE
#endif

namespace zk {

enum class TValueKind : uint8_t { Empty = 0, Integer = 1, Real = 2, Address = 3, String = 4, List = 5 };

// Scopes of a variable address. 0 and above: a local variable that many static levels out.
inline constexpr int8_t kScopeGameVariable = -4;
inline constexpr int8_t kScopeGlobal = -3;
inline constexpr int8_t kScopeExport = -2;
inline constexpr int8_t kScopeModule = -1;
// A cell of the running thread's parameter stack, counted from 1 at the bottom. A local's address
// takes this form when it is handed to a var parameter, so that it keeps naming the caller's
// variable inside the callee and in every call the callee passes it on to.
inline constexpr int8_t kScopeStackCell = -5;

// An error of the script run time that leaves the running script tick (and the compiler's
// emitters when the code grows too long).
struct EScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raised when a script would grow a string or a list past the limits below, or nest lists too
// deep to walk. Deliberately not a std::exception: it passes the built-in error wrapper unchanged
// and the machine turns it into a run-time error of the thread that caused it.
struct EScriptLimit {
  std::string text;
};

// Size limits that keep a hostile script from exhausting memory. Tests and fuzzing lower them.
struct TScriptValueLimits {
  int32_t maxListCount = 1 << 24;
  int32_t maxStringLength = 1 << 26;
  int32_t maxNesting = 10000;  // lists inside lists, for the walks that recurse
};
TScriptValueLimits& ScriptValueLimits();
// Raises EScriptLimit ("list too long") when a list of `count` elements would pass the limit;
// for code that sizes a list before building it.
void CheckScriptListCount(int64_t count);

namespace script_detail {
struct StrRep;
struct ListRep;
}  // namespace script_detail

// A byte string of any bytes (zeros included) with a signed 32-bit length.
class TCountedString {
 public:
  TCountedString() noexcept = default;
  explicit TCountedString(std::string_view bytes);
  TCountedString(const TCountedString& other) noexcept;
  TCountedString(TCountedString&& other) noexcept;
  TCountedString& operator=(const TCountedString& other) noexcept;
  TCountedString& operator=(TCountedString&& other) noexcept;
  ~TCountedString();

  int32_t Length() const noexcept;
  // The bytes; nullptr when the length is 0.
  const char* Bytes() const noexcept;
  std::string_view View() const noexcept;
  void Clear() noexcept;
  void Append(std::string_view bytes);
  // The number of holders of the storage (0 for the empty string).
  int32_t Holders() const noexcept;
  // Appends to the storage itself even when others hold it too: only for a caller that knows
  // every other holder is about to be given the result.
  void AppendShared(std::string_view bytes);

 private:
  friend class TScriptValue;
  explicit TCountedString(script_detail::StrRep* rep) noexcept : rep_(rep) {}
  script_detail::StrRep* rep_ = nullptr;  // nullptr for the empty string
};

TCountedString NewEmptyCountedString();
TCountedString NewCountedString(std::string_view text);
std::string CountedStringToString(const TCountedString& s);
TCountedString IntegerToCountedString(int32_t value);
TCountedString RealToCountedString(double value);
TCountedString CopyCountedString(const TCountedString& s);
// a becomes a followed by b; b is left empty.
void AppendCountedString(TCountedString& a, TCountedString& b);
bool CountedStringsEqual(const TCountedString& a, const TCountedString& b);
void FreeCountedString(TCountedString& s);

// The text of a script real: the general format with up to 15 significant digits, "." as decimal
// separator and ".0" appended when the text has no "." (so 2 gives "2.0", 1e20 gives "1E20.0").
std::string ScriptRealToText(double value);

class TScriptValue {
 public:
  TScriptValue() noexcept : head_(0), bits_(0) {}
  TScriptValue(const TScriptValue& other) noexcept {
    CopyCell(other);
    if (kind_ >= 4) AddReference();
  }
  TScriptValue(TScriptValue&& other) noexcept {
    CopyCell(other);
    other.head_ = 0;
  }
  ZK_CELL_INLINE TScriptValue& operator=(const TScriptValue& other) noexcept {
    if (kind_ < 4 && other.kind_ < 4) {  // nothing shared on either side: a plain copy
      CopyCell(other);
      return *this;
    }
    if (this != &other) {
      TScriptValue copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  ZK_CELL_INLINE TScriptValue& operator=(TScriptValue&& other) noexcept {
    if (kind_ < 4 && this != &other) {  // nothing to release here
      CopyCell(other);
      other.head_ = 0;
      return *this;
    }
    if (this != &other) {
      // Take the source first: it may live inside what this cell releases.
      const uint64_t head = other.head_;
      const uint64_t bits = other.bits_;
      other.head_ = 0;
      if (kind_ >= 4) Release();
      head_ = head;
      bits_ = bits;
    }
    return *this;
  }
  ~TScriptValue() { if (kind_ >= 4) Release(); }

  static TScriptValue Integer(int32_t value) noexcept {
    TScriptValue v;
    v.head_ = Head(1, 0, value);
    return v;
  }
  static TScriptValue Boolean(bool value) noexcept { return Integer(value ? 1 : 0); }
  static TScriptValue Real(double value) noexcept {
    TScriptValue v;
    v.head_ = Head(2, 0, 0);
    v.real_ = value;
    return v;
  }
  static TScriptValue Address(int8_t scope, int32_t index) noexcept {
    TScriptValue v;
    v.head_ = Head(3, scope, index);
    return v;
  }
  static TScriptValue String(TCountedString text) noexcept;
  static TScriptValue String(std::string_view text) { return String(TCountedString(text)); }
  static TScriptValue EmptyList() noexcept;
  // A list of the given elements, in order.
  static TScriptValue List(std::vector<TScriptValue> elements);

  TValueKind Kind() const noexcept { return static_cast<TValueKind>(kind_); }
  bool IsEmpty() const noexcept { return kind_ == 0; }
  int32_t IntegerPayload() const noexcept { return word_; }   // integer kind
  double RealPayload() const noexcept { return kind_ == 2 ? real_ : 0.0; }
  int8_t AddressScope() const noexcept { return scope_; }     // address kind
  int32_t AddressIndex() const noexcept { return word_; }     // address kind
  // String kind: the string (a shared reference; the value keeps its own).
  TCountedString StringPayload() const noexcept;
  std::string_view StringView() const noexcept;

  // List kind (0 elements for any other kind). Elements count from 0 here.
  int32_t ListCount() const noexcept;
  const TScriptValue& ListElement(int32_t i) const noexcept;
  // A changeable element; the list is unshared first.
  TScriptValue& MutableListElement(int32_t i);

  // Whether both are strings or lists that hold the same storage (so changing one would copy it).
  bool SharesStorageWith(const TScriptValue& other) const noexcept {
    return kind_ >= 4 && kind_ == other.kind_ && bits_ != 0 && bits_ == other.bits_;
  }

  // Whether the cell holds a string that no other value shares (the empty string too): a text that
  // may grow in place without anything else seeing it change.
  bool HoldsOwnString() const noexcept;
  // Appends to the text of a cell that HoldsOwnString; the caller has kept the length within the
  // limit.
  void AppendToOwnString(std::string_view bytes);

  // The cell becomes Integer(value), releasing what it held (the same as assigning that value;
  // the payload means nothing to an integer and is left as it is).
  ZK_CELL_INLINE void SetInteger(int32_t value) noexcept {
    if (kind_ >= 4) Release();
    head_ = Head(1, 0, value);
  }
  ZK_CELL_INLINE void SetBoolean(bool value) noexcept { SetInteger(value ? 1 : 0); }
  // The same with Address(scope, index): no value made and destroyed on the way.
  ZK_CELL_INLINE void SetAddress(int8_t scope, int32_t index) noexcept {
    if (kind_ >= 4) Release();
    head_ = Head(3, scope, index);
  }

  // Finalizes the cell: it becomes empty and releases what it held.
  // (Word and payload mean nothing to an empty cell and are left as they are.)
  ZK_CELL_INLINE void Finalize() noexcept {
    if (kind_ >= 4) Release();
    head_ = 0;
  }

  // Whether the cell holds a string or a list (storage it shares, that a change releases).
  bool HoldsStorage() const noexcept { return kind_ >= 4; }
  // The same as SetInteger, SetAddress and Finalize for a cell known to hold no storage: nothing to
  // release, and no call that a caller's loop would have to keep its registers across. The copy
  // takes no share of the source's storage: for a source that holds none, or one that is
  // overwritten right after (what it held passes over to this cell).
  ZK_CELL_INLINE void OverwriteInteger(int32_t value) noexcept { head_ = Head(1, 0, value); }
  ZK_CELL_INLINE void OverwriteAddress(int8_t scope, int32_t index) noexcept { head_ = Head(3, scope, index); }
  ZK_CELL_INLINE void OverwriteEmpty() noexcept { head_ = 0; }
  ZK_CELL_INLINE void OverwriteCopy(const TScriptValue& other) noexcept { CopyCell(other); }

 private:
  friend struct ScriptValueAccess;
  void Release() noexcept;
  void AddReference() noexcept;
  // The fields of the cell as they are; reference counts are the caller's affair.
  void CopyCell(const TScriptValue& other) noexcept {
    head_ = other.head_;
    bits_ = other.bits_;
  }
  // Kind, scope and word as the one 64-bit head word they share.
  static constexpr uint64_t Head(uint8_t kind, int8_t scope, int32_t word) noexcept {
    return kind | (uint64_t{static_cast<uint8_t>(scope)} << 8) | (uint64_t{static_cast<uint32_t>(word)} << 32);
  }

  // Kind and scope as enumerations rather than plain bytes: a store to a byte may alias anything,
  // and every one would make the compiler read the machine's stacks and depths again.
  enum TKindField : uint8_t {};
  enum TScopeField : int8_t {};
  // The head is only ever written whole (head_), and read by its fields: a read that takes in more
  // than one earlier narrow write cannot be served from the processor's store buffer and stalls.
  union {
    struct {
      TKindField kind_;
      TScopeField scope_;
      uint16_t unused_;
      int32_t word_;
    };
    uint64_t head_;
  };
  union {
    uint64_t bits_;  // the payload as a whole, for copying
    double real_;
    script_detail::StrRep* str_;
    script_detail::ListRep* list_;  // nullptr for an empty list
  };
};
static_assert(sizeof(TScriptValue) == 16);
static_assert(std::endian::native == std::endian::little, "the head word of a script value is laid out little-endian");

// Cell operations.
inline void FinalizeValue(TScriptValue& cell) noexcept { cell.Finalize(); }
inline void CopyValue(TScriptValue& destination, const TScriptValue& source) noexcept { destination = source; }
inline void CopyValueRaw(TScriptValue& destination, const TScriptValue& source) noexcept { destination = source; }
inline void SetValueInteger(TScriptValue& cell, int32_t value) noexcept { cell = TScriptValue::Integer(value); }
inline void SetValueBoolean(TScriptValue& cell, bool value) noexcept { cell = TScriptValue::Boolean(value); }
inline void SetValueReal(TScriptValue& cell, double value) noexcept { cell = TScriptValue::Real(value); }
inline void SetValueString(TScriptValue& cell, TCountedString text) noexcept { cell = TScriptValue::String(std::move(text)); }
inline void SetValueEmptyList(TScriptValue& cell) noexcept { cell = TScriptValue::EmptyList(); }

// Conversions. A real converts to the nearest integer, ties to even; reals beyond the 64-bit range
// and NaN give 0, other large reals keep the low 32 bits of the rounded number.
int32_t RealToScriptInteger(double value) noexcept;
int32_t ValueAsInteger(const TScriptValue& cell) noexcept;
double ValueAsReal(const TScriptValue& cell) noexcept;
bool ValueIsTrue(const TScriptValue& cell) noexcept;
TCountedString ValueToCountedString(const TScriptValue& cell);
std::string ValueToText(const TScriptValue& cell);
// The scope part of an address's text: "ZK", "GLOBAL", "EXPORT", "MODULE" or "VAR[k]".
std::string ScopeName(int8_t scope);

// Ordering and equality.
bool TypesComparable(TValueKind a, TValueKind b) noexcept;
int CompareValues(const TScriptValue& left, const TScriptValue& right);
bool ValuesEqual(const TScriptValue& a, const TScriptValue& b);
bool ValueInList(const TScriptValue& element, const TScriptValue& collection);

// List building. "Made a list" means: an empty cell becomes an empty list, a list stays, and any
// other value becomes a one-element list holding it.
void WrapValueInList(TScriptValue& cell);
TScriptValue& ValueAsList(TScriptValue& cell);
// target := source's elements followed by target's; source is left an empty list.
void PrependList(TScriptValue& target, TScriptValue& source);
// target := target's elements followed by source's; source is left an empty list.
void AppendListToList(TScriptValue& target, TScriptValue& source);
void PrependListValue(TScriptValue& list, TScriptValue value);
void PrependListInteger(TScriptValue& list, int32_t value);
void AppendListValue(TScriptValue& list, TScriptValue value);
void AppendListInteger(TScriptValue& list, int32_t value);
// Takes the first element out of a list cell; false when it has none.
bool TakeFirstListElement(TScriptValue& list, TScriptValue& element);
// The set operations leave their result in right, a list without duplicates in first-occurrence order.
void ListIntersection(TScriptValue& left, TScriptValue& right);
void ListDifference(TScriptValue& left, TScriptValue& right);
void ListUnion(TScriptValue& left, TScriptValue& right);

}  // namespace zk
