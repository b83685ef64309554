/*
 * Reads and writes the packed animation items of building phases and answers which sprite sets a
 * building type draws. The two type queries walk the items of a type through ForEachAnimEntry,
 * which decodes each one and hands it to a callback that keeps or drops its set number. Nothing is
 * cached, so each call scans the rule tables again and needs them loaded.
 */
#include "engine/graphics/BuildingAnims.h"

#include <algorithm>

namespace zk {

namespace buildinganims {

// The low byte comes first, and the last cast restores the sign: bytes FD FF give 0xFFFD, which is
// -3.
int16_t ItemInt16(const TBuildingAnimItem& item, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(item[at] | (item[at + 1] << 8)));
}
void PutItemInt16(TBuildingAnimItem& item, size_t at, int16_t v) {
  item[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
  item[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Every entry of every phase and direction of a type.
template <typename F>
void ForEachAnimEntry(int32_t type, F&& f) {
  if (!decltype(defbuildings.buildings)::Contains(type)) return;
  const tdefbuilding& b = defbuildings.buildings[type];
  // Index 20 is the last phase read even when phaseCount is larger, and phases without data are
  // skipped.
  for (int32_t j = 0; j < b.phaseCount && j <= 20; ++j) {
    if (!b.phases[j]) continue;
    for (int d = 0; d <= 5; ++d)
      for (const auto& item : b.phases[j]->directions[d].items) f(DecodeBuildingAnimItem(item));
  }
}

}  // namespace buildinganims

TBuildingAnimEntry DecodeBuildingAnimItem(const TBuildingAnimItem& item) {
  using buildinganims::ItemInt16;
  TBuildingAnimEntry e;
  e.x = ItemInt16(item, 0);
  e.y = ItemInt16(item, 2);
  e.depth = ItemInt16(item, 4);
  e.set = ItemInt16(item, 6);
  e.style = ItemInt16(item, 8);
  e.needsWork = item[10] != 0;
  e.speed = ItemInt16(item, 11);
  e.phaseOffset = ItemInt16(item, 13);
  e.pause = ItemInt16(item, 15);
  e.pause2 = ItemInt16(item, 17);
  return e;
}

TBuildingAnimItem EncodeBuildingAnimItem(const TBuildingAnimEntry& e) {
  using buildinganims::PutItemInt16;
  // Bytes 19 to 29 stay zero, so decoding and encoding an item does not preserve what they held.
  TBuildingAnimItem item{};
  PutItemInt16(item, 0, e.x);
  PutItemInt16(item, 2, e.y);
  PutItemInt16(item, 4, e.depth);
  PutItemInt16(item, 6, e.set);
  PutItemInt16(item, 8, e.style);
  item[10] = e.needsWork ? 1 : 0;
  PutItemInt16(item, 11, e.speed);
  PutItemInt16(item, 13, e.phaseOffset);
  PutItemInt16(item, 15, e.pause);
  PutItemInt16(item, 17, e.pause2);
  return item;
}

std::vector<int32_t> BuildingAnimatedParts(int32_t type) {
  std::vector<int32_t> parts;
  buildinganims::ForEachAnimEntry(type, [&](const TBuildingAnimEntry& e) {
    if (e.set >= -3 && e.set <= -1) parts.push_back(-e.set);
  });
  // std::unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

std::vector<int32_t> BuildingEffectsOfType(int32_t type) {
  std::vector<int32_t> effects;
  buildinganims::ForEachAnimEntry(type, [&](const TBuildingAnimEntry& e) {
    if (!BuildingEffectFile(e.set).empty()) effects.push_back(e.set);
  });
  std::sort(effects.begin(), effects.end());
  effects.erase(std::unique(effects.begin(), effects.end()), effects.end());
  return effects;
}

std::string BuildingEffectFile(int32_t effect) {
  if (!decltype(defbuildings.effects)::Contains(effect)) return {};
  const tdefbuildingeffect& e = defbuildings.effects[effect];
  if (e.kind == 0 || e.name.empty()) return {};
  // A dot anywhere in the name counts as an extension: "smoke" becomes "smoke.gma", while
  // "smoke.v2" stays as it is.
  const bool hasExtension = e.name.find('.') != std::string::npos;
  return "buildings\\efects\\" + e.name + (hasExtension ? "" : ".gma");
}

}  // namespace zk
