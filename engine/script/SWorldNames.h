// The names the script lexer takes from the world: the identifier texts of the units and the
// names of the map areas.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// (identifier text, unit number) of every unit 1 to the unit count that has an identifier text.
std::vector<std::pair<std::string, int32_t>> WorldUnitIdentifiers();
// The areas' names in area order.
std::vector<std::string> WorldAreaNames();
// Points the lexer's empty name sources at these two; sources set by others are kept.
void InstallWorldNameSources();

}  // namespace zk
