// The message and query built-ins that show nothing: Msg and BuildQuery.
#pragma once

namespace zk {

// Registers Msg (its result is 1) and BuildQuery (its result stays empty) with the dispatcher.
void RegisterQueryBuiltins();

}  // namespace zk
