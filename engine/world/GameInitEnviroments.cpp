// ENVIROMENTS (map objects: trees, bushes, rocks) and SHAPES (the shape table).
#include "engine/world/GameInitReader.h"

namespace zk {

// Reads the map object types and the shape table, each as a loop over keywords up to its own end
// word. ENVIROMENT_TYPE selects the object row and PIC selects the picture slot that SHAPE and
// XY_OFF write to. Loading first clears the defined marks and the set names, but not the other row
// fields, so values from an earlier load stay until a keyword replaces them. In the shape table
// SHAPE_TYPE selects the list that HEXES fills.
void ParseEnviroments() {
  for (auto& e : defenviroments.sets) e.defined = false;
  for (auto& name : defenviroments.setNames) name.clear();
  highestEnviroment = 0;
  // Property lines before the first ENVIROMENT_TYPE go to row 1, without marking it as defined.
  int32_t current = 1;
  int32_t picture = 1;  // not reset by ENVIROMENT_TYPE
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_ENVIROMENTS") return;
    if (word == "ENVIROMENT_LABEL") {
      defenviroments.enviromentLabel = ReadWord();
      continue;
    }
    if (word == "ENVIROMENT_SYMBOL") {
      defenviroments.enviromentSymbolLabel = ReadWord();
      continue;
    }
    if (word == "ENVIROMENT_SET") {
      const int32_t s = ReadInt();
      // Checked before setNames is indexed, so a bad set number is reported with its value and its
      // line.
      if (s < 1 || s > 100) RaiseDefinitionError("EnvSet out of range " + std::to_string(s) + " in ENVIROMENTS");
      defenviroments.setNames[s] = ReadWord();
      continue;
    }
    if (word == "ENVIROMENT_TYPE") {
      current = ReadInt();
      tdefenviroment& e = defenviroments.sets[current];
      RaiseHighest(highestEnviroment, current);
      // Besides the name and the set, the row keeps its contents. Flags such as obstacle therefore
      // hold their old state unless a word or its NO form sets them.
      e.name.clear();
      e.set = 0;
      e.defined = true;
      continue;
    }
    if (word == "PIC") {
      // The slot carries over between types: after PIC 3, a SHAPE line of the next type also goes
      // to slot 3 unless a new PIC comes first.
      picture = ReadInt();
      continue;
    }
    tdefenviroment& e = defenviroments.sets[current];
    if (word == "NAME") e.name = ReadWord();
    else if (word == "IDENT") e.ident = ReadWord();
    else if (word == "SYMBOL") e.symbol = ReadWord();
    else if (word == "SET") e.set = ReadByte();
    else if (word == "ZBUFFER") {
    } else if (word == "OBSTACLE") e.obstacle = true;
    else if (word == "GROUND") e.ground = true;
    else if (word == "CAMERA") e.camera = true;
    else if (word == "DESTROY") e.destroy = true;
    else if (word == "NOOBSTACLE") e.obstacle = false;
    else if (word == "NOGROUND") e.ground = false;
    else if (word == "NOCAMERA") e.camera = false;
    else if (word == "NODESTROY") e.destroy = false;
    else if (word == "TYPE") {
      const std::string type = ReadWord();
      // Object types are stored as numbers, 2 or 3. Another word stops the load, and the end of
      // the data is shown in readable form in the message.
      if (type == "Single_tree") e.type = 2;
      else if (type == "Boulder") e.type = 3;
      else throw EReadException("unknow enviroment type " + (IsEndWord(type) ? std::string("(end of file)") : type));
    } else if (word == "COUNT") e.count = ReadInt();
    else if (word == "ANIM_COUNT") e.animCount = ReadInt();
    else if (word == "SHAPE") ReadHexList(e.pictureShapes[picture]);
    else if (word == "XY_OFF") {
      tpictureoffset& offset = e.pictureOffsets[picture];
      offset.x = ReadInt();
      offset.y = ReadInt();
    } else if (word == "FIRMNESS_RANGE") {
      e.firmnessMin = ReadInt();
      e.firmnessMax = ReadInt();
    } else if (word == "BRANCH_FIRMNESS_RANGE") {
      e.branchFirmnessMin = ReadInt();
      e.branchFirmnessMax = ReadInt();
    } else {
      // The end of the data arrives here as an unexpected word, so a section without its end word
      // cannot loop forever.
      RaiseUnexpected(word, " in ENVIROMENTS");
    }
  }
}

void ParseShapes() {
  // HEXES before the first SHAPE_TYPE fills shape 1.
  int32_t current = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_SHAPES") return;
    if (word == "SHAPE_TYPE") {
      current = ReadInt();
      if (current > 10) RaiseDefinitionError("in SHAPES_TYPE");
    } else if (word == "HEXES") {
      ReadHexList(shapeTable[current]);
    } else {
      RaiseUnexpected(word, " in SHAPES");
    }
  }
}

}  // namespace zk
