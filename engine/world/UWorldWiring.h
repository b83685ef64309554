// The links between the world model's own rule modules: hits wound through the wound model, the
// wound model grants experience and schedules bursts, the creators take levels from experience,
// sight answers the unit rules. The modules reach each other through their hook tables so that
// each can be tested alone; this joins them for a real game.
#pragma once

namespace zk {

// Fills the world modules' hooks with each other. Done once at start-up (tests that want the
// joined world call it after resetting the hooks).
void InstallWorldModelHooks();

}  // namespace zk
