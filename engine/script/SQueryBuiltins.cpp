/*
 * Binds two built-in numbers to handlers that satisfy the dispatcher and nothing more: neither
 * reads an argument, waits or changes game state.
 */
#include "engine/script/SQueryBuiltins.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptValue.h"

namespace zk {
namespace {

constexpr int32_t kBuildQuery = 99, kMsg = 100;

void Msg(TBuiltinCall& call) { SetValueInteger(call.result, 1); }
void BuildQuery(TBuiltinCall&) {}

}  // namespace

void RegisterQueryBuiltins() {
  RegisterBuiltinHandler(kBuildQuery, BuildQuery);
  RegisterBuiltinHandler(kMsg, Msg);
}

}  // namespace zk
