/*
 * Fills the script variables that describe the next person (sex, class, attributes, skills) and
 * maps twelve built-in numbers onto four public functions. PrepareHuman settles sex and class,
 * then runs PrepareAttributes and PrepareClassSkills; both skill functions end in StoreSkills.
 * Every draw goes through R on one stream, so the number and order of the calls are part of the
 * result: adding, dropping or moving one shifts all draws after it.
 */
#include "engine/script/SPersonTemplate.h"

#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/world/RuleTables.h"

#include <cstdlib>

namespace zk {
namespace {

// The gaps are covered by ranges: 376 and 377 are class skills for classes 2 and 3, 382 and 383
// whole persons of those classes.
enum : int32_t {
  kPrepareAttr = 373, kPrepareClassSkills = 374, kPrepareSoldierSkills = 375, kPrepareScientistSkills = 378,
  kPrepareCustomSkills = 379, kPrepareHuman = 380, kPrepareSoldier = 381, kPrepareScientist = 384
};

int32_t R(int32_t n) { return RandomStream14(n); }

// (draw + 70) * a / 100 or a * draw / 100, rounded halves to even.
int32_t Percent(int64_t p) { return static_cast<int32_t>(RoundedQuotient(p, 100)); }

// The skill list holds only what exceeds the basic skill, never below 0: basic 2 with value 5
// stores 3, basic 2 with value 1 stores 0.
void StoreSkills(const int32_t (&basic)[4], const int32_t (&value)[4]) {
  int32_t stored[4];
  for (int32_t i = 0; i < 4; ++i) stored[i] = value[i] - basic[i] < 0 ? 0 : value[i] - basic[i];
  auto& g = ScriptGameVars();
  SetIntegerList(g.values[gamevar::kHcBasicSkills], {basic[0], basic[1], basic[2], basic[3]});
  SetIntegerList(g.values[gamevar::kHcSkills], {stored[0], stored[1], stored[2], stored[3]});
  g.hcSkillsAreExperience = false;
}

void PrepareAttrBuiltin(TBuiltinCall& call) { PrepareAttributes(call.I(1)); }

// 374 takes class and level; 375 to 378 carry the class in their number (377 is class 3) and take
// the level alone.
void PrepareClassSkillsBuiltin(TBuiltinCall& call) {
  if (call.index == kPrepareClassSkills) PrepareClassSkills(call.I(1), call.I(2));
  else PrepareClassSkills(call.index - kPrepareSoldierSkills + 1, call.I(1));
}

void PrepareCustomSkillsBuiltin(TBuiltinCall& call) { PrepareCustomSkills(ListIntegers(call.L(1))); }

void PrepareHumanBuiltin(TBuiltinCall& call) {
  if (call.index == kPrepareHuman) PrepareHuman(call.I(1), call.I(2), call.I(3));
  else PrepareHuman(call.I(1), call.index - kPrepareSoldier + 1, call.I(2));
}

}  // namespace

// Row numbers outside 1 to 21 must not reach the table. With a result of 0, PrepareClassSkills
// treats no skill as the main one.
int32_t ClassMainSkill(int32_t cls) {
  if (cls < 1 || cls > 21) return 0;
  const int32_t type = defhuman.classes[cls].classType;
  return type >= 1 && type <= 4 ? type : 0;
}

// Both attributes start at 10. The favoured one gets one draw down and two up, the other two down
// and one up; with 0 both get one wider draw each way.
void PrepareAttributes(int32_t favoured) {
  int32_t attr[2];
  for (int32_t a = 1; a <= 2; ++a) {
    int32_t v = 10;
    if (favoured == 0) {
      v -= R(3);
      v += R(3);
    } else if (favoured == a) {
      v -= R(2);
      v += R(2);
      v += R(2);
    } else {
      v -= R(2);
      v += R(2);
      v -= R(2);
    }
    attr[a - 1] = v;
  }
  SetIntegerList(ScriptGameVars().values[gamevar::kHcAttr], {attr[0], attr[1]});
}

void PrepareClassSkills(int32_t cls, int32_t level) {
  const int32_t main = ClassMainSkill(cls);
  // Widened to 64 bits first, so that even the lowest 32-bit level has an absolute value.
  const int64_t a = std::llabs(static_cast<int64_t>(level));
  int32_t basic[4], value[4];
  for (int32_t skill = 1; skill <= 4; ++skill) {
    const bool isMain = skill == main;
    // Drawn even when a level above 10 discards the basic skill below.
    const int32_t d = R(100);
    int32_t b;
    if (isMain) b = level < 0 ? (d < 10 ? 3 : d < 80 ? 2 : 1) : (d < 10 ? 2 : d < 80 ? 1 : 0);
    else b = level < 0 ? (d < 10 ? 1 : 0) : (d < 10 ? 2 : d < 40 ? 1 : 0);
    int32_t v;
    if (level > 10) {
      v = level;
      b = 0;
    } else if (isMain) {
      // Level 5 with a draw of 30 gives 100 * 5 / 100 = 5 for the main skill; another skill gets 5
      // * 30 / 100 = 1.5, rounded to 2.
      v = Percent((R(70) + 70) * a);
    } else {
      v = Percent(a * R(70));
    }
    basic[skill - 1] = b;
    value[skill - 1] = v;
  }
  StoreSkills(basic, value);
}

// Missing entries count as level 0 and entries past the fourth are ignored. A level of 0 skips the
// basic draw but still makes the value draw.
void PrepareCustomSkills(const std::vector<int32_t>& levels) {
  int32_t basic[4], value[4];
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t l = i < static_cast<int32_t>(levels.size()) ? levels[static_cast<size_t>(i)] : 0;
    int32_t b = 0;
    if (l < 0) b = R(100) < 70 ? 2 : 1;
    else if (l > 0) b = R(100) < 30 ? 1 : 0;
    basic[i] = b;
    value[i] = Percent((R(70) + 70) * std::llabs(static_cast<int64_t>(l)));
  }
  StoreSkills(basic, value);
}

void PrepareHuman(int32_t sex, int32_t cls, int32_t level) {
  if (sex == 0) sex = R(100) < 30 ? 2 : 1;
  if (cls == 0) cls = 1 + R(4);
  auto& g = ScriptGameVars();
  g.values[gamevar::kHcSex] = TScriptValue::Integer(sex);
  g.values[gamevar::kHcClass] = TScriptValue::Integer(cls);
  // The sex doubles as the favoured attribute: 1 favours the first, 2 the second.
  PrepareAttributes(sex);
  PrepareClassSkills(cls, level);
}

void RegisterPersonTemplateBuiltins() {
  RegisterBuiltinHandler(kPrepareAttr, PrepareAttrBuiltin);
  RegisterBuiltinHandler(kPrepareClassSkills, PrepareClassSkillsBuiltin);
  for (int32_t i = kPrepareSoldierSkills; i <= kPrepareScientistSkills; ++i)
    RegisterBuiltinHandler(i, PrepareClassSkillsBuiltin);
  RegisterBuiltinHandler(kPrepareCustomSkills, PrepareCustomSkillsBuiltin);
  RegisterBuiltinHandler(kPrepareHuman, PrepareHumanBuiltin);
  for (int32_t i = kPrepareSoldier; i <= kPrepareScientist; ++i) RegisterBuiltinHandler(i, PrepareHumanBuiltin);
}

}  // namespace zk
