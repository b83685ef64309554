/*
 * Implements the script machine's value cells: counted strings, lists, their conversions,
 * comparisons, and list and set operations. Copying a cell shares its storage and raises a count;
 * list changes go through Unshare, which copies the storage first when another holder exists. A
 * null storage pointer stands for an empty string or list, so readers must accept null as well as
 * storage with no elements. The counts are plain integers without locking, so cells that share
 * storage must not be used from several threads at once. Checks of length, count and nesting throw
 * EScriptLimit, while the set operations build on ValuesEqual rather than CompareValues.
 */
#include "engine/script/SScriptValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace zk {

namespace script_detail {

// Shared storage of a string value. Never changed while shared.
struct StrRep {
  // The creator holds the first reference, so new storage is not counted again when it is put into
  // a string or cell.
  int32_t refs = 1;
  std::string bytes;
};

// Shared storage of a list value. The elements are items[head..]; the free cells in front of
// head make adding at the front cheap. Never changed while shared.
struct ListRep {
  int32_t refs = 1;
  // With cells [free, free, a, b], head is 2 and Count gives 4 - 2 = 2. An index into the list
  // always needs head added before it reaches items.
  uint32_t head = 0;
  std::vector<TScriptValue> items;
  int32_t Count() const { return static_cast<int32_t>(items.size() - head); }
};

}  // namespace script_detail

using script_detail::ListRep;
using script_detail::StrRep;

// Takes 64 bits so that a caller can add two counts and have the sum tested before it could wrap
// in 32 bits.
void CheckScriptListCount(int64_t count) {
  if (count > ScriptValueLimits().maxListCount) throw EScriptLimit{"list too long"};
}

// One set of limits, made on first use and returned by reference: a change through it applies to
// every later check, but values already built are not tested again.
TScriptValueLimits& ScriptValueLimits() {
  static TScriptValueLimits limits;
  return limits;
}

namespace {

[[noreturn]] void RaiseLimit(const char* text) { throw EScriptLimit{text}; }

// Takes the length the text would have, so callers that test before they write leave the old text
// untouched when this throws.
void CheckStringLength(size_t length) {
  if (length > static_cast<size_t>(ScriptValueLimits().maxStringLength)) RaiseLimit("string too long");
}

// Accepts null, the form of an empty string. The caller's pointer still stands afterwards and must
// be overwritten or dropped.
void ReleaseStr(StrRep* rep) noexcept {
  if (rep && --rep->refs == 0) delete rep;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counted strings

TCountedString::TCountedString(std::string_view bytes) {
  // An empty text gets no storage, so Bytes returns null for it while Length gives 0 and View an
  // empty view.
  if (!bytes.empty()) {
    CheckStringLength(bytes.size());
    rep_ = new StrRep{1, std::string(bytes)};
  }
}
TCountedString::TCountedString(const TCountedString& other) noexcept : rep_(other.rep_) {
  if (rep_) ++rep_->refs;
}
TCountedString::TCountedString(TCountedString&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
TCountedString& TCountedString::operator=(const TCountedString& other) noexcept {
  // The other count rises before the own one falls. Assigning a string to itself would otherwise
  // free storage with one holder and then keep a pointer to it.
  if (other.rep_) ++other.rep_->refs;
  ReleaseStr(rep_);
  rep_ = other.rep_;
  return *this;
}
TCountedString& TCountedString::operator=(TCountedString&& other) noexcept {
  // Without this test a self-move would release the storage and then take the same pointer back.
  if (this != &other) {
    ReleaseStr(rep_);
    rep_ = std::exchange(other.rep_, nullptr);
  }
  return *this;
}
TCountedString::~TCountedString() { ReleaseStr(rep_); }

int32_t TCountedString::Length() const noexcept { return rep_ ? static_cast<int32_t>(rep_->bytes.size()) : 0; }
const char* TCountedString::Bytes() const noexcept { return rep_ ? rep_->bytes.data() : nullptr; }
std::string_view TCountedString::View() const noexcept { return rep_ ? std::string_view(rep_->bytes) : std::string_view(); }
void TCountedString::Clear() noexcept {
  ReleaseStr(rep_);
  rep_ = nullptr;
}
// Copies on write: storage with several holders is duplicated, so the others keep the old text,
// while a sole holder grows in place. If the length check throws, nothing has changed.
void TCountedString::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  CheckStringLength(static_cast<size_t>(Length()) + bytes.size());
  if (!rep_) {
    rep_ = new StrRep{1, std::string(bytes)};
  } else if (rep_->refs > 1) {
    auto* copy = new StrRep{1, rep_->bytes};
    copy->bytes.append(bytes);
    // No test for zero is needed: the count was above 1, so another holder remains to free the old
    // storage.
    --rep_->refs;
    rep_ = copy;
  } else {
    rep_->bytes.append(bytes);
  }
}

int32_t TCountedString::Holders() const noexcept { return rep_ ? static_cast<int32_t>(rep_->refs) : 0; }

// Unlike Append, this grows the storage in place even when it has several holders, so each of them
// sees the longer text. Only a string without storage goes through Append, and it then gets
// storage of its own.
void TCountedString::AppendShared(std::string_view bytes) {
  if (!rep_) return Append(bytes);
  CheckStringLength(static_cast<size_t>(Length()) + bytes.size());
  rep_->bytes.append(bytes);
}

TCountedString NewEmptyCountedString() { return TCountedString(); }
TCountedString NewCountedString(std::string_view text) { return TCountedString(text); }
std::string CountedStringToString(const TCountedString& s) { return std::string(s.View()); }
TCountedString IntegerToCountedString(int32_t value) { return TCountedString(std::to_string(value)); }
TCountedString RealToCountedString(double value) { return TCountedString(ScriptRealToText(value)); }
TCountedString CopyCountedString(const TCountedString& s) { return s; }
// Leaves b empty; its storage lives on if others hold it.
void AppendCountedString(TCountedString& a, TCountedString& b) {
  a.Append(b.View());
  b.Clear();
}
bool CountedStringsEqual(const TCountedString& a, const TCountedString& b) { return a.View() == b.View(); }
void FreeCountedString(TCountedString& s) { s.Clear(); }

// Works from the decimal digits and exponent of the "%.14e" form. Zero is handled apart and ends
// as "0.0". For 0.001234 the digits are "1234" and the exponent -3, which gives "0." plus two
// zeros plus "1234".
std::string ScriptRealToText(double value) {
  std::string text;
  if (std::isnan(value)) {
    text = "NAN";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-INF" : "INF";
  } else if (value == 0.0) {
    text = "0";
  } else {
    // 15 significant digits, then trailing zeros dropped.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    // The loop stopped at the 'e', so p + 1 is the signed exponent, such as "-03", which reads as
    // -3.
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (negative) text = "-";
    const int n = static_cast<int>(digits.size());
    // Exponents from -5 to 14 are written in plain form, others with an E: 1.5e20 becomes
    // "1.5E20", while 0.00001 stays "0.00001".
    if (exponent >= -5 && exponent < 15) {
      if (exponent >= 0) {
        // Places before the point that have no digit left are filled with zeros: 1500 has digits
        // "15" and exponent 3, so it gives "1500", and the last step adds ".0".
        for (int i = 0; i <= exponent; ++i) text += i < n ? digits[static_cast<size_t>(i)] : '0';
        if (n > exponent + 1) text += "." + digits.substr(static_cast<size_t>(exponent + 1));
      } else {
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
      }
    } else {
      text += digits[0];
      if (n > 1) text += "." + digits.substr(1);
      text += "E" + std::to_string(exponent);
    }
  }
  // A whole number gets ".0" here, which keeps its text apart from that of an integer: real 7
  // gives "7.0", integer 7 gives "7".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// ---------------------------------------------------------------------------------------------
// Value cells

struct ScriptValueAccess {
  // Returns the pointer itself by reference, so a caller can put new storage into the cell. It
  // neither releases the old storage nor looks at the kind.
  static ListRep*& List(TScriptValue& v) { return v.list_; }
  static ListRep* List(const TScriptValue& v) { return v.list_; }
  static StrRep* Str(const TScriptValue& v) { return v.str_; }
  static void SetKind(TScriptValue& v, TValueKind k) { v.head_ = TScriptValue::Head(static_cast<uint8_t>(k), 0, 0); }
  // Forgets the storage without releasing it (the caller took it over).
  static void Detach(TScriptValue& v) {
    v.head_ = 0;
    v.bits_ = 0;
  }

  // Gives the list cell storage of its own that may be changed.
  static ListRep& Unshare(TScriptValue& v) {
    // The cell must already be a list, since the kind is not tested. References and pointers to
    // storage taken before this call may belong to the old, shared storage afterwards.
    ListRep*& rep = v.list_;
    if (!rep) {
      rep = new ListRep;
    } else if (rep->refs > 1) {
      auto* copy = new ListRep;
      // Only the live elements are copied, so the copy starts with head 0. The elements are copied
      // as cells: strings and inner lists stay shared until they are changed themselves.
      copy->items.assign(rep->items.begin() + rep->head, rep->items.end());
      --rep->refs;
      rep = copy;
    }
    return *rep;
  }
};

namespace {

void CheckListGrowth(int32_t count, int32_t added) { CheckScriptListCount(static_cast<int64_t>(count) + added); }

// Frees lists without recursion, so a list nested a million deep cannot exhaust the stack.
void ReleaseListTree(ListRep* root) noexcept {
  // Holds lists whose count has reached zero and which are still to be freed. Depth of nesting
  // therefore costs heap space here instead of call frames.
  std::vector<ListRep*> pending{root};
  while (!pending.empty()) {
    ListRep* rep = pending.back();
    pending.pop_back();
    for (TScriptValue& item : rep->items) {
      if (item.Kind() == TValueKind::List) {
        ListRep* inner = ScriptValueAccess::List(item);
        // The item must forget its list before rep is deleted. Otherwise the item's destructor
        // would drop the same reference a second time and bring the recursion back.
        ScriptValueAccess::Detach(item);
        if (inner && --inner->refs == 0) pending.push_back(inner);
      }
    }
    delete rep;
  }
}

}  // namespace

// Drops the reference but leaves kind and pointer as they were, so the caller must overwrite the
// cell or be ending it.
void TScriptValue::Release() noexcept {
  if (kind_ == 4) {
    ReleaseStr(str_);
  } else if (kind_ == 5 && list_ && --list_->refs == 0) {
    ReleaseListTree(list_);
  }
}

// Counts the storage the fields already point to, so it belongs after the fields of another cell
// have been taken over.
void TScriptValue::AddReference() noexcept {
  if (kind_ == 4 && str_) ++str_->refs;
  if (kind_ == 5 && list_) ++list_->refs;
}

TScriptValue TScriptValue::String(TCountedString text) noexcept {
  TScriptValue v;
  v.head_ = TScriptValue::Head(4, 0, 0);
  // Takes the reference out of the parameter, so the count stays the same and the parameter's
  // destructor finds null.
  v.str_ = std::exchange(text.rep_, nullptr);
  return v;
}
TScriptValue TScriptValue::EmptyList() noexcept {
  TScriptValue v;
  v.head_ = TScriptValue::Head(5, 0, 0);
  v.list_ = nullptr;
  return v;
}
TScriptValue TScriptValue::List(std::vector<TScriptValue> elements) {
  // The size is clamped before it is narrowed, so a huge vector cannot wrap to a small or negative
  // count and pass the check.
  CheckListGrowth(0, static_cast<int32_t>(std::min<size_t>(elements.size(), INT32_MAX)));
  TScriptValue v = EmptyList();
  if (!elements.empty()) v.list_ = new ListRep{1, 0, std::move(elements)};
  return v;
}

TCountedString TScriptValue::StringPayload() const noexcept {
  if (kind_ != 4 || !str_) return TCountedString();
  // The string made in the next line drops a reference when it ends, so that reference is counted
  // here first.
  ++str_->refs;
  return TCountedString(str_);
}
std::string_view TScriptValue::StringView() const noexcept {
  return kind_ == 4 && str_ ? std::string_view(str_->bytes) : std::string_view();
}
// True also for a string cell without storage, because AppendToOwnString then makes new storage
// for it.
bool TScriptValue::HoldsOwnString() const noexcept { return kind_ == 4 && (!str_ || str_->refs == 1); }
// Neither copies shared storage nor checks the length limit. The caller must first make sure of
// HoldsOwnString and of the room left under the limit.
void TScriptValue::AppendToOwnString(std::string_view bytes) {
  if (bytes.empty()) return;
  if (str_) str_->bytes.append(bytes);
  else str_ = new StrRep{1, std::string(bytes)};
}
int32_t TScriptValue::ListCount() const noexcept { return kind_ == 5 && list_ ? list_->Count() : 0; }
// No bounds or null check: i must lie from 0 to ListCount() - 1, which also rules out an empty
// list without storage.
const TScriptValue& TScriptValue::ListElement(int32_t i) const noexcept {
  return list_->items[list_->head + static_cast<uint32_t>(i)];
}
// Unshares first, so writing to the element does not reach other holders of the list. The
// reference lasts only until the list is next changed in size.
TScriptValue& TScriptValue::MutableListElement(int32_t i) {
  ListRep& rep = ScriptValueAccess::Unshare(*this);
  return rep.items[rep.head + static_cast<uint32_t>(i)];
}

// ---------------------------------------------------------------------------------------------
// Conversions

int32_t RealToScriptInteger(double value) noexcept {
  // Rounds by the current rounding mode; in the default mode halves go to the even neighbour, so
  // 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  // Casting a value outside the 64-bit range would be undefined.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return 0;
  // Keeps the low 32 bits instead of saturating: 4294967297.0 gives 1 and 2147483648.0 gives
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(r))));
}

// Strings and lists count as their length, so the text "12" gives 2, not 12. An empty cell gives
// 0.
int32_t ValueAsInteger(const TScriptValue& cell) noexcept {
  switch (cell.Kind()) {
    case TValueKind::Integer: return cell.IntegerPayload();
    case TValueKind::Real: return RealToScriptInteger(cell.RealPayload());
    case TValueKind::Address: return cell.AddressIndex();
    case TValueKind::String: return static_cast<int32_t>(cell.StringView().size());
    case TValueKind::List: return cell.ListCount();
    default: return 0;
  }
}

double ValueAsReal(const TScriptValue& cell) noexcept {
  if (cell.Kind() == TValueKind::Real) return cell.RealPayload();
  return static_cast<double>(ValueAsInteger(cell));
}

// Reals are tested directly because rounding would make 0.4 false. Strings and lists are true when
// they are not empty, and an address when its index is not 0.
bool ValueIsTrue(const TScriptValue& cell) noexcept {
  if (cell.Kind() == TValueKind::Real) return cell.RealPayload() != 0.0;
  return ValueAsInteger(cell) != 0;
}

std::string ScopeName(int8_t scope) {
  switch (scope) {
    case kScopeGameVariable: return "ZK";
    case kScopeGlobal: return "GLOBAL";
    case kScopeExport: return "EXPORT";
    case kScopeModule: return "MODULE";
    case kScopeStackCell: return "STACK";
    default: return "VAR[" + std::to_string(scope) + "]";
  }
}

namespace {

// The outermost list has depth 0. The limit also bounds the recursion of AppendText, Compare and
// Equal.
void CheckNesting(int depth) {
  if (depth > ScriptValueLimits().maxNesting) RaiseLimit("lists nested too deep");
}

// Strings are written without quotes and empty cells as nothing: a list of 1 and a list of 2.5 and
// "ab" gives "[1,[2.5,ab]]".
void AppendText(std::string& out, const TScriptValue& v, int depth) {
  switch (v.Kind()) {
    case TValueKind::Empty: break;
    case TValueKind::Integer: out += std::to_string(v.IntegerPayload()); break;
    case TValueKind::Real: out += ScriptRealToText(v.RealPayload()); break;
    case TValueKind::Address:
      out += ScopeName(v.AddressScope()) + ": " + std::to_string(v.AddressIndex());
      break;
    case TValueKind::String: out += v.StringView(); break;
    case TValueKind::List:
      CheckNesting(depth);
      out += '[';
      for (int32_t i = 0; i < v.ListCount(); ++i) {
        if (i) out += ',';
        AppendText(out, v.ListElement(i), depth + 1);
        // Checked after each element, so a list that shares the same large value many times stops
        // near the limit instead of first building the whole text.
        CheckStringLength(out.size());
      }
      out += ']';
      break;
  }
  CheckStringLength(out.size());
}

template <class T>
int Order(T a, T b) {
  // Gives 0 when neither side is smaller, which includes a NaN on either side.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Returns -1, 0 or 1, with the left kind choosing the rule. An Integer on the left needs an
// Integer or Real on the right, because any other kind would be read as a real; TypesComparable
// lets a caller test the pair.
int Compare(const TScriptValue& left, const TScriptValue& right, int depth) {
  switch (left.Kind()) {
    case TValueKind::Integer:
      if (right.Kind() == TValueKind::Integer) return Order(left.IntegerPayload(), right.IntegerPayload());
      // A double holds every 32-bit integer exactly, so no precision is lost in the mixed
      // comparison.
      return Order(static_cast<double>(left.IntegerPayload()), right.RealPayload());
    case TValueKind::Real:
      if (right.Kind() == TValueKind::Real) return Order(left.RealPayload(), right.RealPayload());
      return Order(left.RealPayload(), static_cast<double>(ValueAsInteger(right)));
    case TValueKind::Address:
      if (left.AddressScope() != right.AddressScope()) return Order(left.AddressScope(), right.AddressScope());
      return Order(left.AddressIndex(), ValueAsInteger(right));
    case TValueKind::String: {
      // A right side that is no string is compared by its text, so "10" against integer 9 compares
      // "10" with "9" and gives -1. The text has a local of its own because b is only a view of
      // it.
      const std::string other = right.Kind() == TValueKind::String ? std::string() : ValueToText(right);
      const std::string_view a = left.StringView(), b = right.Kind() == TValueKind::String ? right.StringView() : other;
      const int c = a.compare(b);  // bytes compared as unsigned, a proper prefix first
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case TValueKind::List: {
      // Against a value that is no list, its integer stands for the count.
      const int32_t n = left.ListCount(), m = ValueAsInteger(right);
      // The count decides before any element is looked at: [9] is less than [1,2]. Against integer
      // 2, a list of two elements gives 0.
      if (n != m) return n < m ? -1 : 1;
      // Two cells that share storage hold the same elements, so the walk through them can be left
      // out.
      if (right.Kind() != TValueKind::List || ScriptValueAccess::List(left) == ScriptValueAccess::List(right))
        return 0;
      CheckNesting(depth);
      for (int32_t i = 0; i < n; ++i) {
        const int c = Compare(left.ListElement(i), right.ListElement(i), depth + 1);
        if (c != 0) return c;
      }
      return 0;
    }
    case TValueKind::Empty: return 0;
  }
  return 0;
}

// Stricter than Compare: kinds must match, so integer 1 and real 1.0 differ here though Compare
// gives 0. A real NaN is not equal even to itself.
bool Equal(const TScriptValue& a, const TScriptValue& b, int depth) {
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case TValueKind::Empty: return true;
    case TValueKind::Integer: return a.IntegerPayload() == b.IntegerPayload();
    case TValueKind::Real: return a.RealPayload() == b.RealPayload();
    case TValueKind::Address: return a.AddressScope() == b.AddressScope() && a.AddressIndex() == b.AddressIndex();
    case TValueKind::String: return a.StringView() == b.StringView();
    case TValueKind::List: {
      const int32_t n = a.ListCount();
      if (n != b.ListCount()) return false;
      CheckNesting(depth);
      for (int32_t i = 0; i < n; ++i)
        if (!Equal(a.ListElement(i), b.ListElement(i), depth + 1)) return false;
      return true;
    }
  }
  return false;
}

}  // namespace

// A string cell hands out its own storage, shared, without copying bytes; other kinds get new
// storage with their text.
TCountedString ValueToCountedString(const TScriptValue& cell) {
  if (cell.Kind() == TValueKind::String) return cell.StringPayload();
  return TCountedString(ValueToText(cell));
}

std::string ValueToText(const TScriptValue& cell) {
  std::string out;
  AppendText(out, cell, 0);
  return out;
}

bool TypesComparable(TValueKind a, TValueKind b) noexcept {
  if (a == b) return true;
  const bool an = a == TValueKind::Integer || a == TValueKind::Real;
  const bool bn = b == TValueKind::Integer || b == TValueKind::Real;
  return an && bn;
}

int CompareValues(const TScriptValue& left, const TScriptValue& right) { return Compare(left, right, 0); }
bool ValuesEqual(const TScriptValue& a, const TScriptValue& b) { return Equal(a, b, 0); }

// A collection that is no list is treated as one single value. Matching is by ValuesEqual, so
// integer 1 is not found in [1.0].
bool ValueInList(const TScriptValue& element, const TScriptValue& collection) {
  if (collection.Kind() != TValueKind::List) return ValuesEqual(element, collection);
  for (int32_t i = 0; i < collection.ListCount(); ++i)
    if (ValuesEqual(element, collection.ListElement(i))) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Lists

void WrapValueInList(TScriptValue& cell) {
  // The value has to leave the cell before the cell is made a list, or the assignment would
  // release it.
  TScriptValue former = std::move(cell);
  cell = TScriptValue::EmptyList();
  ScriptValueAccess::List(cell) = new ListRep;
  ScriptValueAccess::List(cell)->items.push_back(std::move(former));
}

// Changes the cell itself: an empty cell becomes [], 7 becomes [7], and a list stays as it is.
// WrapValueInList alone would turn an empty cell into a list with one empty element.
TScriptValue& ValueAsList(TScriptValue& cell) {
  if (cell.IsEmpty()) cell = TScriptValue::EmptyList();
  else if (cell.Kind() != TValueKind::List) WrapValueInList(cell);
  return cell;
}

void PrependList(TScriptValue& target, TScriptValue& source) {
  ValueAsList(target);
  ValueAsList(source);
  // The joining is done in source and the result moved over: target [3,4] and source [1,2] make
  // source [1,2,3,4], which then becomes target.
  AppendListToList(source, target);
  target = std::move(source);
  source = TScriptValue::EmptyList();
}

// Source ends as an empty list on each path that returns, except that a list appended to itself
// ends doubled. Both cells are made lists first, so single values can be joined too.
void AppendListToList(TScriptValue& target, TScriptValue& source) {
  if (&target == &source) {
    // The second cell keeps the old elements alive while the target gets storage of its own and
    // grows; [1,2] becomes [1,2,1,2].
    TScriptValue copy = source;
    AppendListToList(target, copy);
    return;
  }
  ValueAsList(target);
  ValueAsList(source);
  const int32_t added = source.ListCount();
  if (added == 0) {
    source = TScriptValue::EmptyList();
    return;
  }
  if (target.ListCount() == 0) {
    // An empty target takes over the source's storage whole, without touching the elements.
    target = std::move(source);
    source = TScriptValue::EmptyList();
    return;
  }
  CheckListGrowth(target.ListCount(), added);
  ListRep* from = ScriptValueAccess::List(source);
  ListRep& to = ScriptValueAccess::Unshare(target);
  // The count is read after Unshare, which may just have dropped target's share in it. Elements
  // may be moved out only if source is the last holder; otherwise they are copied, since others
  // still read them.
  if (from == &to || from->refs > 1) {
    to.items.insert(to.items.end(), from->items.begin() + from->head, from->items.end());
  } else {
    for (uint32_t i = from->head; i < from->items.size(); ++i) to.items.push_back(std::move(from->items[i]));
  }
  source = TScriptValue::EmptyList();
}

// The value comes in as a cell of its own, so it stays good when the elements are moved to new
// storage below.
void PrependListValue(TScriptValue& list, TScriptValue value) {
  ValueAsList(list);
  CheckListGrowth(list.ListCount(), 1);
  ListRep& rep = ScriptValueAccess::Unshare(list);
  if (rep.head == 0) {
    // Make room in front: as many free cells as there are elements (at least 4).
    const uint32_t room = std::max<uint32_t>(4, static_cast<uint32_t>(rep.items.size()));
    std::vector<TScriptValue> grown;
    grown.reserve(room + rep.items.size());
    grown.resize(room);
    for (TScriptValue& v : rep.items) grown.push_back(std::move(v));
    rep.items = std::move(grown);
    rep.head = room;
  }
  rep.items[--rep.head] = std::move(value);
}

void PrependListInteger(TScriptValue& list, int32_t value) { PrependListValue(list, TScriptValue::Integer(value)); }

void AppendListValue(TScriptValue& list, TScriptValue value) {
  ValueAsList(list);
  CheckListGrowth(list.ListCount(), 1);
  ScriptValueAccess::Unshare(list).items.push_back(std::move(value));
}

void AppendListInteger(TScriptValue& list, int32_t value) { AppendListValue(list, TScriptValue::Integer(value)); }

// Moves the element out and steps head past it, so the rest need not shift. Returns false and
// leaves element alone when there is nothing to take, though a cell that was empty has then become
// an empty list.
bool TakeFirstListElement(TScriptValue& list, TScriptValue& element) {
  ValueAsList(list);
  if (list.ListCount() == 0) return false;
  ListRep& rep = ScriptValueAccess::Unshare(list);
  element = std::move(rep.items[rep.head]);
  ++rep.head;
  // After the last element no live cell is left, so the used cells are dropped and the list starts
  // again at head 0.
  if (rep.head == rep.items.size()) {
    rep.items.clear();
    rep.head = 0;
  }
  return true;
}

namespace {

// A set of values by ValuesEqual. Integers, the usual content (unit numbers), are hashed; other
// values are searched in order. Integers equal only integers, so the split keeps the rule.
class TValueSet {
 public:
  bool Contains(const TScriptValue& v) const {
    if (v.Kind() == TValueKind::Integer) return integers_.count(v.IntegerPayload()) != 0;
    // A linear search, so sets with many strings, reals or lists cost time in proportion to the
    // square of their size.
    for (const TScriptValue* o : others_)
      if (ValuesEqual(v, *o)) return true;
    return false;
  }
  void Insert(const TScriptValue& v) {
    if (v.Kind() == TValueKind::Integer) integers_.insert(v.IntegerPayload());
    else others_.push_back(&v);
  }
  // All elements of a list value, or the single value.
  void InsertAll(const TScriptValue& collection) {
    if (collection.Kind() != TValueKind::List) {
      Insert(collection);
      return;
    }
    for (int32_t i = 0; i < collection.ListCount(); ++i) Insert(collection.ListElement(i));
  }

 private:
  std::unordered_set<int32_t> integers_;
  std::vector<const TScriptValue*> others_;
};

// Builds the result of a set operation without duplicates; elements stay valid in their source.
class TSetBuilder {
 public:
  // The first of several equal values is kept, and the result follows the order of the calls.
  void Add(const TScriptValue& v) {
    if (seen_.Contains(v)) return;
    seen_.Insert(v);
    elements_.push_back(&v);
  }
  TScriptValue Build() const {
    std::vector<TScriptValue> out;
    out.reserve(elements_.size());
    // The values are copied here, so the result no longer depends on the sources and may be
    // assigned over one of them.
    for (const TScriptValue* v : elements_) out.push_back(*v);
    return TScriptValue::List(std::move(out));
  }

 private:
  TValueSet seen_;
  std::vector<const TScriptValue*> elements_;
};

// The result goes into right, in the order of left and without duplicates: left [3,1,3,2] and
// right [3,2] give [3,2] when members are kept and [1] when they are dropped. Only left is made a
// list; a right that is no list, even an empty cell, counts as one member.
void FilterLeft(TScriptValue& left, TScriptValue& right, bool keepMembers) {
  ValueAsList(left);
  TValueSet members;
  members.InsertAll(right);
  TSetBuilder result;
  for (int32_t i = 0; i < left.ListCount(); ++i) {
    const TScriptValue& e = left.ListElement(i);
    if (members.Contains(e) == keepMembers) result.Add(e);
  }
  right = result.Build();
}

}  // namespace

void ListIntersection(TScriptValue& left, TScriptValue& right) { FilterLeft(left, right, true); }
void ListDifference(TScriptValue& left, TScriptValue& right) { FilterLeft(left, right, false); }

// Puts the result into right, left's elements first: left [1,2,2] and right [2,3] give [1,2,3].
// Both sides are made lists here, so an empty cell adds no element.
void ListUnion(TScriptValue& left, TScriptValue& right) {
  ValueAsList(right);
  ValueAsList(left);
  TSetBuilder result;
  for (int32_t i = 0; i < left.ListCount(); ++i) result.Add(left.ListElement(i));
  for (int32_t i = 0; i < right.ListCount(); ++i) result.Add(right.ListElement(i));
  // Build has finished copying before the old content of right, to which the builder still points,
  // is released.
  right = result.Build();
}

}  // namespace zk
