// OBJECTS, SIDES, GROUNDS, GRASS and NATIONS.
#include "engine/world/GameInitReader.h"

#include <cmath>

namespace zk {

namespace {

// c + (255 - c) x 0.7 for each colour byte, rounded half to even.
int32_t LightColor(int32_t color) {
  // For example 0x9BFF05 becomes 0xE1FFB4: 5 gives 5 + 175 = 180, 255 stays 255, and 155 gives 155
  // + 70 = 225. Bits above the third byte are dropped.
  int32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t c = (color >> shift) & 0xFF;
    const long double light = static_cast<long double>(c) + static_cast<long double>(255 - c) * 0.7L;
    // The lightened value never exceeds 255, so it cannot spill into the next colour byte.
    result |= static_cast<int32_t>(std::nearbyint(light)) << shift;
  }
  return result;
}

// The list starts with its length, followed by that many words. Each name is cut to its first 16
// bytes, and a second list for the same row overwrites the first from index 0.
void ReadNameList(uint8_t& count, TRowArray<std::string, 0, 15>& names) {
  const int32_t n = ReadIntIn(0, 255);
  count = static_cast<uint8_t>(n);
  for (int32_t i = 0; i < n; ++i) names[i] = ReadWord().substr(0, 16);
}

}  // namespace

void ParseObjects() {
  // Like the other section loops here, this one needs no test for the end of the data: the end
  // mark matches no keyword and is raised as unexpected.
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_OBJECTS") return;
    tdefobjects& o = defobjects;
    if (!ReadTextKey(word, {{"OBJECT_LABEL", &o.objectLabel},
                            {"XCOORD_LABEL", &o.xCoordLabel},
                            {"YCOORD_LABEL", &o.yCoordLabel},
                            {"DIRECTION_LABEL", &o.directionLabel},
                            {"FRAME_LABEL", &o.frameLabel},
                            {"RANDOM_LABEL", &o.randomLabel}}))
      RaiseUnexpected(word, " in OBJECTS");
  }
}

void ParseSides() {
  highestSide = 0;
  // Keys apply to the row chosen last, so those before the first SIDE go to row 0.
  int32_t side = 0;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_SIDES") return;
    if (word == "SIDE_LABEL") {
      defsides.sideLabel = ReadWord();
    } else if (word == "SIDE") {
      side = ReadInt();
      tdefside& row = defsides.sides[side];
      RaiseHighest(highestSide, side);
      row.name.clear();
      // The nation stays -1 until DEFAULT_NATION is read. The colours are not reset, so a row
      // defined again keeps its earlier ones.
      row.defaultNation = -1;
    } else if (word == "NAME") {
      defsides.sides[side].name = ReadWord();
    } else if (word == "DEFAULT_NATION") {
      defsides.sides[side].defaultNation = ReadInt();
    } else if (word == "COLOR") {
      defsides.sides[side].color = ReadHex();
    } else if (word == "MINIMAP_COLOR") {
      tdefside& row = defsides.sides[side];
      row.minimapColor = ReadHex();
      // The light colour is derived here and has to change together with minimapColor.
      row.minimapLightColor = LightColor(row.minimapColor);
    } else {
      RaiseUnexpected(word, " in SIDES");
    }
  }
}

void ParseGrounds() {
  highestGround = 0;
  // Keys before the first GROUND go to row 1.
  int32_t ground = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_GROUNDS") return;
    if (word == "GROUND_LABEL") {
      defgrounds.groundLabel = ReadWord();
    } else if (word == "GROUND") {
      ground = ReadInt();
      tdefground& row = defgrounds.grounds[ground];
      RaiseHighest(highestGround, ground);
      row.name.clear();
      // This is 0x507090, with 144 in the lowest byte; it holds unless DUMMY_COLOR follows.
      row.dummyColor = 144 | (112 << 8) | (80 << 16);
      row.reserved = 0;
    } else if (word == "NAME") {
      defgrounds.grounds[ground].name = ReadWord();
    } else if (word == "DUMMY_COLOR") {
      defgrounds.grounds[ground].dummyColor = ReadHex();
    } else if (word == "ACTIONS") {
      // The words of an ACTIONS block are read and dropped, up to its first END_OF_ACTIONS.
      SkipWordsUntil("END_OF_ACTIONS", "GROUNDS");
    } else {
      RaiseUnexpected(word, " in GROUNDS");
    }
  }
}

void ParseGrass() {
  highestGrass = 0;
  int32_t type = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_GRASS") return;
    if (word == "GRASS_TYPE") {
      type = ReadInt();
      tdefgrasstype& row = defgrass.types[type];
      RaiseHighest(highestGrass, type);
      // Zero counts make both lists empty until their keywords come; names left in the arrays lie
      // beyond the count.
      row.untrampledCount = 0;
      row.trampledCount = 0;
    } else if (word == "NAME") {
      defgrass.types[type].name = ReadWord();
    } else if (word == "UNTRAMPLED") {
      tdefgrasstype& row = defgrass.types[type];
      ReadNameList(row.untrampledCount, row.untrampled);
    } else if (word == "TRAMPLED") {
      tdefgrasstype& row = defgrass.types[type];
      ReadNameList(row.trampledCount, row.trampled);
    } else {
      RaiseUnexpected(word, " in GRASS");
    }
  }
}

void ParseNations() {
  // Besides starting the maximum afresh, this puts ReadNation back on its fixed words until a row
  // above 0 is read.
  highestNation = 0;
  int32_t nation = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_NATIONS") return;
    if (word == "NATION_LABEL") {
      defnations.nationLabel = ReadWord();
    } else if (word == "NATION") {
      nation = ReadInt();
      tdefnation& row = defnations.nations[nation];
      RaiseHighest(highestNation, nation);
      row.name.clear();
    } else if (word == "NAME") {
      // ReadNation drops the first two characters of this text and stops at ")", so a name has to
      // keep the form "E(Name)" to be found.
      defnations.nations[nation].name = ReadWord();
    } else if (word == "SYMBOL") {
      defnations.nations[nation].symbol = ReadWord();
    } else {
      RaiseUnexpected(word, " in NATIONS");
    }
  }
}

}  // namespace zk
