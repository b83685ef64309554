// Random bytes as a face type's files, its component pictures and a portrait record: reading never
// crashes and never hangs; a bad file is refused with an error. The first byte chooses which file
// the rest replaces; the other files are a small valid type.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UXichtPortret.h"

namespace {

// One map for the whole process, shared by BaseType, the replaced target and the LoadFaceFile
// hook, which all work on the same entries.
std::map<std::string, std::string>& Files() {
  static std::map<std::string, std::string> files;
  return files;
}

// Clears before filling, so a file replaced by an earlier input cannot carry over. It has to run
// before the target entry is overwritten.
void BaseType() {
  auto& f = Files();
  f.clear();
  f["male\\dro"] = "DRAWORDER C POZADI 1 M OBLICEJE 2 O OCI 1 N NOSY 2 C OCI 2 END_OF_DRAWORDER";
  f["male\\dep"] = "DEPENDENCIES OBLICEJE OCI END_OF_DEPENDENCIES";
  f["male\\cmp"] =
      "COMPONENTS TYP POZADI PATH p BODY 1 OBLICEJE COMP bg PICFILE 1 bg CETNOST 5 BODY 1 40 50 0 0 0 0 0 0 0 0 "
      "END_OF_COMP END_OF_TYP TYP OBLICEJE PATH f BARVY 1 1 0 0 BODY 1 OCI COMP face PICFILE 1 face PICFILE 2 face "
      "BODY 1 0 0 0 0 0 0 9 0 0 0 END_OF_COMP END_OF_TYP TYP OCI PATH e SROZESUNEM STIN 2 COMP eye PICFILE 1 eye "
      "PICFILE 2 eye OREZAT 1 REF 1 -3 -3 END_OF_COMP COMP eye2 ANIMACE PICFILE 1 eye END_OF_COMP END_OF_TYP "
      "END_OF_COMPONENTS";
  f["male\\col"] = "COLORS COLOR_TYPE 1 skin COUNT 1 1 0 COLOR 80A0C0 KONT 70 CETN 10 VL 1 40 END_OF_COLOR "
                   "END_OF_COLOR_TYPE END_OF_COLORS";
  f["male\\ani"] = "ANIMACE TYP OCI COMP eye ANIM 1 eye2 END_OF_COMP END_OF_TYP END_OF_ANIMACE";
  // The lengths are passed explicitly because the literals contain NUL bytes; without the 5 this
  // string would end after its first two bytes.
  f["male\\p\\bg"] = std::string("\x08\x04\x00\x04\x00", 5) + std::string(16, '\x41');
  f["male\\f\\face"] = std::string("\x08\x03\x00\x02\x00", 5) + std::string(6, '\x50');
  f["male\\e\\eye"] = std::string("\x10\x01\x00\x01\x00\xE0\x07", 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kTargets[] = {"male\\dro", "male\\dep", "male\\cmp", "male\\col", "male\\ani",
                                         "male\\p\\bg", "male\\f\\face", "male\\e\\eye", "record"};
  // The remainder keeps any first byte inside the nine entries: 10 gives 1, "male\\dep", and 8
  // gives "record", which replaces no file.
  const std::string target = kTargets[data[0] % 9];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  BaseType();
  if (target != "record") Files()[target] = bytes;
  // Captures nothing and reads the static map, so the hook stays valid after this call returns. An
  // unknown name gives false and leaves out untouched.
  zk::GetDataFileHooks().LoadFaceFile = [](const std::string& name, std::string& out) {
    auto it = Files().find(name);
    if (it == Files().end()) return false;
    out = it->second;
    return true;
  };
  // Comes before GetFaceType so that the type is built from this input's files, not kept from an
  // earlier one.
  zk::FreeFaceTypes();
  try {
    zk::TXichtTyp* type = zk::GetFaceType("male");
    if (!type) return 0;
    zk::TXichtPortret p(type);
    if (target == "record") {
      zk::tsoubor f;
      zk::OpenDataBuffer(f, bytes, "record");
      p.LoadFromText(f, true);
      // A record can leave the portrait without a type, and the steps below are then skipped.
      if (!p.type) return 0;
    } else {
      // With no record to read, the portrait gets its components and colours from the type itself.
      p.PickComponentsByProperties();
      p.ChooseColours();
    }
    p.LoadAllComponents();
    p.LoadAllSubComponents();
    p.GenerujPortret();
    p.GenerateParts();
    p.ReleaseAll();
  } catch (const std::exception&) {
  }
  return 0;
}
