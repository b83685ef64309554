// The fixture of the built-in tests: the small unit world, the script's built-ins registered
// and a machine whose thread calls them through the dispatcher as a script does.
#pragma once
#include "engine/behaviour/UCommandQueue.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/world/UAreas.h"
#include "tests/script/script_machine.h"
#include "tests/world/units_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::test {

inline TScriptValue Int(int32_t v) { return TScriptValue::Integer(v); }
// Wraps each number as an integer value, keeping the order, so {3, 5} becomes a two-item list and
// {} an empty one.
inline TScriptValue Ints(std::vector<int32_t> items) {
  std::vector<TScriptValue> values;
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  return TScriptValue::List(std::move(values));
}

class BuiltinsTest : public unitstest::UnitsWorld {
 protected:
  // The base world is set up first; the queue, the variables and the built-in state are then reset
  // so that nothing from an earlier test shows in this one.
  void SetUp() override {
    UnitsWorld::SetUp();
    ClearCommandQueue();
    ResetGameVariables();
    RegisterMissionBuiltins();
    ResetMissionBuiltinState();
    // A fixed non-zero tick with a zero offset gives each test the same known starting time.
    ScriptScheduler().gameTick = 123;
    ScriptScheduler().tickOffset = 0;
  }
  void TearDown() override {
    ClearCommandQueue();
    ResetGameVariables();
    FreeAllAreas();
    ScriptScheduler().gameTick = 0;
    // machine_ is destroyed with the fixture after TearDown, so a pointer left in the scheduler
    // could outlive its target.
    ScriptScheduler().exclusive = nullptr;
    UnitsWorld::TearDown();
  }

  // Calls built-in `name` with the arguments as a script pushes them.
  TScriptValue Call(const char* name, std::vector<TScriptValue> args) {
    int32_t index = 0;
    EXPECT_TRUE(FindBuiltin(name, index)) << name;
    TScriptThread& t = machine_.thread();
    // Arguments go on in list order: for {Int(1), Int(2)} the 1 is pushed first.
    for (auto& a : args) machine_.PushParam(std::move(a));
    TScriptValue result;
    CallBuiltin(machine_.rt(), index, result, t);
    // The thread serves every Call in a test, so parameters still on its stack are finalized from
    // the top down before returning.
    EXPECT_TRUE(t.error.empty()) << name << ": " << t.error;
    while (t.paramDepth > 0) t.paramStack[static_cast<size_t>(--t.paramDepth)].Finalize();
    return result;
  }
  std::string Text(const char* name, std::vector<TScriptValue> args) { return ValueToText(Call(name, std::move(args))); }

  // The order texts queued since the last look.
  static std::vector<std::string> Sent() {
    std::vector<std::string> texts;
    std::string text;
    int32_t sender = -1;
    // Taking a text drains the queue, so a second call returns just what came later, and an empty
    // list if nothing did.
    while (TakeDueCommand(text, 255, sender)) {
      // Each text must carry the game's own sender id, or the test fails.
      EXPECT_EQ(sender, kOrderFromGame);
      texts.push_back(text);
    }
    return texts;
  }

  // Looks the number up by name on each use, so tests needn't hard-code variable indices.
  static int32_t Var(const char* name) {
    int32_t n = 0;
    EXPECT_TRUE(FindGameVariable(name, n)) << name;
    return n;
  }
  static std::string Read(const char* name) { return ValueToText(ReadGameVariable(Var(name))); }
  static void Write(const char* name, TScriptValue v) { WriteGameVariable(Var(name), v); }

  TScriptMachine machine_;
};

}  // namespace zk::test
