// A text picture of the control tree for tests and headless runs: one line per control with its
// name, class, bounds, visibility, enabled state and caption, children indented below it.
#pragma once
#include <string>

namespace zk {

class TDXControl;

std::string DumpControlTree(const TDXControl* root);

}  // namespace zk
