// The built-ins that work on the scheduler itself: exclusive phases and waits.
#pragma once

namespace zk {

// Registers ExclusiveOn, ExclusiveOff, Wait and DWait with the built-in dispatcher.
void RegisterSchedulerBuiltins();

}  // namespace zk
