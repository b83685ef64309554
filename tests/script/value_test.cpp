/*
 * Pins the rules of script values: how kinds convert, print, compare and combine, and that copies
 * stay independent. Many checks build values, run one operation and compare ValueToText of the
 * result, so a change to the text form shows up far beyond the text tests. List and set operations
 * write into their arguments, which is why variables are refilled between steps. The last test
 * changes limits that other code shares and puts them back at its end.
 */
#include "engine/script/SScriptValue.h"

#include "engine/script/SBuiltinSupport.h"

#include "tests/script/script_machine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zk {
namespace {

using test::I;
using test::L;
using test::R;
using test::S;

TEST(ScriptValue, ConversionsOfEveryKind) {
  struct Case {
    TScriptValue v;
    int32_t asInteger;
    double asReal;
    bool isTrue;
  };
  // Reals round to the nearest integer, with ties going to the even one: 2.5 gives 2, 3.5 gives 4
  // and -2.5 gives -2. An address counts as its index, a string as its length and a list as its
  // number of elements. Truth is taken from the value itself, not from the converted integer.
  const Case cases[] = {
      {TScriptValue(), 0, 0.0, false},
      {I(-7), -7, -7.0, true},
      {R(2.5), 2, 2.5, true},
      {R(3.5), 4, 3.5, true},
      {R(-2.5), -2, -2.5, true},
      {R(0.4), 0, 0.4, true},  // true although it converts to 0
      {R(-0.0), 0, -0.0, false},
      {TScriptValue::Address(kScopeGlobal, 3), 3, 3.0, true},
      {S("abc"), 3, 3.0, true},
      {S(""), 0, 0.0, false},
      {L({I(1), I(2), I(3), I(4)}), 4, 4.0, true},
      {TScriptValue::EmptyList(), 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ValueToText(c.v));
    EXPECT_EQ(ValueAsInteger(c.v), c.asInteger);
    EXPECT_EQ(ValueAsReal(c.v), c.asReal);
    EXPECT_EQ(ValueIsTrue(c.v), c.isTrue);
  }
}

TEST(ScriptValue, RealsBeyondTheIntegerRangeConvertWithoutFault) {
  EXPECT_EQ(RealToScriptInteger(4294967296.0 + 5.0), 5);  // low 32 bits of the rounded number
  EXPECT_EQ(RealToScriptInteger(-2147483648.0), INT32_MIN);
  // 1e300 is a multiple of 2^32, so 0 also agrees with the low-bits rule. NaN and infinity have no
  // integer value and are pinned to 0.
  EXPECT_EQ(RealToScriptInteger(1e300), 0);
  EXPECT_EQ(RealToScriptInteger(std::nan("")), 0);
  EXPECT_EQ(RealToScriptInteger(-INFINITY), 0);
}

TEST(ScriptValue, TextForms) {
  // Strings print without quotes even inside a list, while a real keeps its fraction so that 2.0
  // stays distinct from 2.
  EXPECT_EQ(ValueToText(L({I(1), L({I(2), S("a")}), R(2.0)})), "[1,[2,a],2.0]");
  EXPECT_EQ(ValueToText(TScriptValue()), "");
  EXPECT_EQ(ValueToText(TScriptValue::EmptyList()), "[]");
  EXPECT_EQ(ValueToText(TScriptValue::Address(kScopeGameVariable, 1)), "ZK: 1");
  EXPECT_EQ(ValueToText(TScriptValue::Address(kScopeGlobal, 3)), "GLOBAL: 3");
  EXPECT_EQ(ValueToText(TScriptValue::Address(kScopeExport, 4)), "EXPORT: 4");
  EXPECT_EQ(ValueToText(TScriptValue::Address(kScopeModule, 5)), "MODULE: 5");
  EXPECT_EQ(ValueToText(TScriptValue::Address(0, 2)), "VAR[0]: 2");
  EXPECT_EQ(ValueToText(I(-12)), "-12");
  EXPECT_EQ(CountedStringToString(ValueToCountedString(S("x y"))), "x y");
}

TEST(ScriptValue, RealTexts) {
  // Texts carry at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. 123456789012345.0
  // still prints plainly, but 1e15 needs a sixteenth digit and switches to an exponent. A text
  // without a point gets ".0" at its very end, even after an exponent, hence 1E-7.0, while -2.5E20
  // already has its point.
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},         {0.5, "0.5"},          {-1.25, "-1.25"},
      {0.1 + 0.2, "0.3"},   {1.0 / 3.0, "0.333333333333333"},
      {0.00001, "0.00001"}, {1e-7, "1E-7.0"},      {123456789012345.0, "123456789012345.0"},
      {1e15, "1E15.0"},     {-2.5e20, "-2.5E20"}, {0.0, "0.0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ScriptRealToText(value), text) << value;
}

// ValuesEqual wants the same kind on both sides, down to the elements of lists, while
// CompareValues weighs integers and reals by amount. Using one in place of the other changes the
// answer for 1 and 1.0.
TEST(ScriptValue, EqualityAgainstComparison) {
  EXPECT_FALSE(ValuesEqual(I(1), R(1.0)));
  EXPECT_EQ(CompareValues(I(1), R(1.0)), 0);
  EXPECT_EQ(CompareValues(R(1.5), I(1)), 1);
  EXPECT_EQ(CompareValues(I(1), R(1.5)), -1);
  EXPECT_TRUE(ValuesEqual(TScriptValue(), TScriptValue()));
  EXPECT_TRUE(ValuesEqual(L({I(1), L({S("a")})}), L({I(1), L({S("a")})})));
  EXPECT_FALSE(ValuesEqual(L({I(1)}), L({R(1.0)})));
  EXPECT_FALSE(ValuesEqual(TScriptValue::Address(-3, 1), TScriptValue::Address(-2, 1)));
  EXPECT_TRUE(TypesComparable(TValueKind::Integer, TValueKind::Real));
  EXPECT_FALSE(TypesComparable(TValueKind::Integer, TValueKind::List));
}

TEST(ScriptValue, Ordering) {
  EXPECT_EQ(CompareValues(L({I(5)}), L({I(1), I(2)})), -1);  // count first
  // With equal counts the first differing pair decides: 1 ties with 1, then 3 beats 2.
  EXPECT_EQ(CompareValues(L({I(1), I(3)}), L({I(1), I(2)})), 1);
  EXPECT_EQ(CompareValues(TScriptValue::EmptyList(), TScriptValue::EmptyList()), 0);
  EXPECT_EQ(CompareValues(S("ab"), S("abc")), -1);  // a proper prefix is smaller
  // Strings, unlike lists, are not ordered by length first: the first byte decides here.
  EXPECT_EQ(CompareValues(S("b"), S("abc")), 1);
  EXPECT_EQ(CompareValues(S("B"), S("a")), -1);     // case-sensitive byte order
  EXPECT_EQ(CompareValues(S("\xff"), S("a")), 1);   // bytes are unsigned
  // The scope ranks before the index, so 9 against 1 plays no part.
  EXPECT_EQ(CompareValues(TScriptValue::Address(kScopeGameVariable, 9), TScriptValue::Address(kScopeGlobal, 1)), -1);
  EXPECT_EQ(CompareValues(TScriptValue::Address(0, 2), TScriptValue::Address(0, 1)), 1);
  EXPECT_EQ(CompareValues(TScriptValue(), TScriptValue()), 0);
  // Across kinds that the machine never compares (built-ins may): a defined, stable order.
  EXPECT_EQ(CompareValues(S("5"), I(5)), 0);        // the text of the right value
  // Compared as texts, "10" comes before "9" because '1' sorts before '9'.
  EXPECT_EQ(CompareValues(S("10"), I(9)), -1);
  EXPECT_EQ(CompareValues(L({I(1), I(2)}), I(2)), 0);  // count against the integer
  EXPECT_EQ(CompareValues(L({I(1), I(2)}), I(3)), -1);
  EXPECT_EQ(CompareValues(R(2.0), L({I(1), I(2)})), 0);
  // The string is not measured by its length here; ValueAsReal would give 1.0 for "x" and make
  // this a tie.
  EXPECT_EQ(CompareValues(I(1), S("x")), 1);        // a value that is no real counts as 0.0
}

// The result replaces the second argument. Elements of the left operand come first in their own
// order, and duplicates collapse: [1,1,2] joined with [2,3] gives [1,2,3].
TEST(ScriptValue, SetOperations) {
  TScriptValue left = L({I(1), I(1), I(2)}), right = L({I(2), I(3)});
  ListUnion(left, right);
  EXPECT_EQ(ValueToText(right), "[1,2,3]");

  left = L({I(3), I(1), I(3)});
  // A right operand that is no list also acts as a list of one element.
  right = I(3);
  ListIntersection(left, right);
  EXPECT_EQ(ValueToText(right), "[3]");

  left = L({I(1), I(2), I(2), I(4)});
  right = L({I(2)});
  ListDifference(left, right);
  EXPECT_EQ(ValueToText(right), "[1,4]");

  // Kinds matter: 1 and 1.0 are different elements; equal strings and lists are one.
  left = L({I(1), R(1.0), S("a"), L({I(1)})});
  // Only 7 has no equal on the left, so it alone is added, after the left operand's elements.
  right = L({S("a"), I(1), L({I(1)}), I(7)});
  ListUnion(left, right);
  EXPECT_EQ(ValueToText(right), "[1,1.0,a,[1],7]");

  left = I(5);  // a non-list left operand is a one-element list
  // An empty value stands for no elements, so nothing is taken away from 5.
  right = TScriptValue();
  ListDifference(left, right);
  EXPECT_EQ(ValueToText(right), "[5]");
}

TEST(ScriptValue, MakingLists) {
  TScriptValue v = I(7);
  ValueAsList(v);
  EXPECT_EQ(ValueToText(v), "[7]");
  // An empty value becomes a list of no elements, not a list holding one empty value.
  TScriptValue e;
  ValueAsList(e);
  EXPECT_EQ(e.Kind(), TValueKind::List);
  EXPECT_EQ(e.ListCount(), 0);
  TScriptValue w = L({I(1)});
  // Unlike ValueAsList, this adds a level even when the value is a list already.
  WrapValueInList(w);
  EXPECT_EQ(ValueToText(w), "[[1]]");

  TScriptValue target = L({I(3), I(4)}), source = I(1);
  // The source is joined element by element, a plain value counting as one element, and is left
  // without elements. It therefore has to be filled again before the next call.
  PrependList(target, source);
  EXPECT_EQ(ValueToText(target), "[1,3,4]");
  EXPECT_EQ(source.ListCount(), 0);
  source = L({I(5), I(6)});
  AppendListToList(target, source);
  EXPECT_EQ(ValueToText(target), "[1,3,4,5,6]");
  EXPECT_EQ(target.ListCount(), 5);
  PrependListInteger(target, 0);
  AppendListInteger(target, 7);
  EXPECT_EQ(ValueToText(target), "[0,1,3,4,5,6,7]");
  TScriptValue first;
  ASSERT_TRUE(TakeFirstListElement(target, first));
  EXPECT_EQ(ValueAsInteger(first), 0);
  EXPECT_EQ(target.ListCount(), 6);
}

TEST(ScriptValue, CopiesAreIndependent) {
  TScriptValue source = L({I(1), L({I(2)}), S("abc")});
  TScriptValue copy = source;
  // The write goes two levels down, so both the outer and the inner list must be separated from
  // the source before 99 is stored.
  copy.MutableListElement(1).MutableListElement(0) = I(99);
  AppendListInteger(copy, 4);
  EXPECT_EQ(ValueToText(source), "[1,[2],abc]");
  EXPECT_EQ(ValueToText(copy), "[1,[99],abc,4]");
  copy.Finalize();
  EXPECT_EQ(copy.Kind(), TValueKind::Empty);
  EXPECT_EQ(ValueToText(source), "[1,[2],abc]");

  // A list holding a copy of itself.
  TScriptValue self = L({I(1)});
  // Target and argument are the same variable. The appended element must be the list as it was
  // before the call, [1], or the list would contain itself.
  AppendListValue(self, self);
  EXPECT_EQ(ValueToText(self), "[1,[1]]");
  TScriptValue other = self;
  AppendListToList(self, other);
  EXPECT_EQ(ValueToText(self), "[1,[1],1,[1]]");
  // The four elements present at the start are appended once. A walk that followed the growing
  // list would not end.
  AppendListToList(self, self);
  EXPECT_EQ(self.ListCount(), 8);
}

// A list filled in place reads as a new one would, and a list it shared stays as it was.
TEST(ScriptValue, IntegerListsFilledInPlace) {
  TScriptValue cell = L({I(1), L({I(2)}), S("abc")});
  const TScriptValue shared = cell;
  SetIntegerList(cell, {7, 8, 9});
  EXPECT_EQ(ValueToText(cell), "[7,8,9]");
  EXPECT_EQ(ValueToText(shared), "[1,[2],abc]");
  TScriptValue first;
  ASSERT_TRUE(TakeFirstListElement(cell, first));  // a list whose first element was taken
  SetIntegerList(cell, {4, 5});
  EXPECT_EQ(ValueToText(cell), "[4,5]");
  for (TScriptValue other : {TScriptValue(), I(3), S("x"), L({})}) {
    SetIntegerList(other, {10, 10});
    EXPECT_EQ(ValueToText(other), "[10,10]");
  }
  // Filling with nothing still yields a list, not an empty value.
  SetIntegerList(cell, {});
  EXPECT_EQ(cell.Kind(), TValueKind::List);
  EXPECT_EQ(cell.ListCount(), 0);
}

TEST(ScriptValue, CountedStringsHoldAnyBytes) {
  // The explicit length keeps the zero byte; without it the constructor would stop at "a". The
  // strings differ only after that byte, so a comparison that stops at zero would call them equal.
  const std::string withZero("a\0b", 3);
  TCountedString a = NewCountedString(withZero), b = NewCountedString(std::string("a\0c", 3));
  EXPECT_EQ(a.Length(), 3);
  EXPECT_FALSE(CountedStringsEqual(a, b));
  EXPECT_TRUE(CountedStringsEqual(a, CopyCountedString(a)));
  TCountedString empty = NewEmptyCountedString();
  EXPECT_EQ(empty.Length(), 0);
  // An empty string has no buffer, so callers must go by Length before reading Bytes.
  EXPECT_EQ(empty.Bytes(), nullptr);
  TCountedString shared = a;
  // The bytes of b move to the end of a, 3 + 3 = 6, and b is left empty.
  AppendCountedString(a, b);
  EXPECT_EQ(a.Length(), 6);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(CountedStringToString(shared), withZero);  // the copy did not change
  EXPECT_EQ(CountedStringToString(IntegerToCountedString(-45)), "-45");
  EXPECT_EQ(CountedStringToString(RealToCountedString(3.0)), "3.0");
  FreeCountedString(a);
  EXPECT_EQ(a.Length(), 0);
}

TEST(ScriptValue, DeepAndLargeValuesStayWithinLimits) {
  TScriptValue deep = I(0);
  for (int i = 0; i < 200000; ++i) WrapValueInList(deep);
  EXPECT_THROW(ValueToText(deep), EScriptLimit);
  EXPECT_THROW(ValuesEqual(deep, deep), EScriptLimit);
  deep.Finalize();  // freeing does not recurse

  // At the bound the walks that recurse still work; one list more is refused.
  TScriptValue atBound = I(0), twin = I(0);
  // The loop includes the bound, so it makes maxNesting + 1 lists. With a bound of 2 the text
  // would be [[[0]]]: six brackets and one digit, as the size check below computes.
  for (int i = 0; i <= ScriptValueLimits().maxNesting; ++i) {
    WrapValueInList(atBound);
    WrapValueInList(twin);
  }
  EXPECT_EQ(ValueToText(atBound).size(), 2u * (ScriptValueLimits().maxNesting + 1) + 1);
  EXPECT_TRUE(ValuesEqual(atBound, twin));
  EXPECT_EQ(CompareValues(atBound, twin), 0);
  WrapValueInList(atBound);
  WrapValueInList(twin);
  EXPECT_THROW(CompareValues(atBound, twin), EScriptLimit);

  // The limits are reached by reference and outlive this test. The checks up to the restore use
  // EXPECT, which carries on after a failure; a failing ASSERT would return before the old limits
  // are back.
  const TScriptValueLimits saved = ScriptValueLimits();
  ScriptValueLimits().maxListCount = 3;
  ScriptValueLimits().maxStringLength = 4;
  TScriptValue list = L({I(1), I(2), I(3)});
  // Three elements are just allowed. The refused fourth must leave the list as it was.
  EXPECT_THROW(AppendListInteger(list, 4), EScriptLimit);
  EXPECT_EQ(list.ListCount(), 3);
  // Two elements fit the list limit, but the text [100,200] has nine characters against the four
  // allowed.
  EXPECT_THROW(ValueToText(L({I(100), I(200)})), EScriptLimit);
  ScriptValueLimits() = saved;
}

}  // namespace
}  // namespace zk
