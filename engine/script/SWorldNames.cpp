/*
 * Collects unit identifiers and area names from the world tables and offers both collectors to the
 * script lexer.
 */
#include "engine/script/SWorldNames.h"

#include "engine/script/SScriptLexer.h"
#include "engine/world/UAreas.h"
#include "engine/world/UUnitTable.h"

#include <cstring>

namespace zk {

std::vector<std::pair<std::string, int32_t>> WorldUnitIdentifiers() {
  std::vector<std::pair<std::string, int32_t>> pairs;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u) continue;
    // The length is capped at the array's size, so an identifier without a closing zero is not
    // read past its end.
    const std::string text(u->ident, strnlen(u->ident, sizeof u->ident));
    if (!text.empty()) pairs.emplace_back(text, id);
  }
  return pairs;
}

std::vector<std::string> WorldAreaNames() {
  std::vector<std::string> names;
  // A missing area adds an empty name, which keeps entry i at area i + 1.
  for (int32_t n = 1; n <= AreaCount && n <= kMaxAreas; ++n) names.push_back(Areas[n] ? Areas[n]->name : std::string());
  return names;
}

void InstallWorldNameSources() {
  auto& names = ScriptWorldNames();
  if (!names.unitIdentifiers) names.unitIdentifiers = WorldUnitIdentifiers;
  if (!names.areaNames) names.areaNames = WorldAreaNames;
}

}  // namespace zk
