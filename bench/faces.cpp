// Face generation on the sample face archive (the build's generated face folder, or the folder
// given as the first argument): faces per second chosen and drawn with the component pictures
// loaded (the portrait alone, and with the talking frames), and the faces of a mission start with
// 300 people (BuildUnitPortrait on 300 person records, the pictures read from the files). Beside them, the reference: memcpy of one 160 x 200 work picture per face.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(argv[0]).parent_path().parent_path() / "generated" / "Data3";
  if (!fs::exists(root / "male" / "cmp")) {
    std::fprintf(stderr, "no sample faces in %s\n", root.string().c_str());
    return 1;
  }
  zk::GetDataFileHooks().LoadFaceFile = [root](const std::string& name, std::string& bytes) {
    return zk::LoadPlainFile((root / zk::PlainPath(name)).string(), bytes);
  };
  for (int c = 1; c <= 21; ++c) zk::defhuman.classes[c].classType = c <= 4 ? c : 1;

  const int kFaces = 400;
  // The pictures of every component stay loaded, as they do while people of a type are on the map.
  for (const char* type : {"male", "female", "ape"}) zk::GetFaceType(type)->LoadAllPictures();
  auto t0 = Clock::now();
  for (int i = 0; i < kFaces; ++i) {
    zk::SetRandomStreamSeed(13, 1000 + i);
    auto p = zk::CreateUnitPortrait(i % 2 + 1, i % 3 + 1, i % 5 + 1, 0xFF, false, 1);
    p->LoadAllComponents();
    p->GenerujPortret();
    p->ReleaseAll();
  }
  auto t1 = Clock::now();
  for (int i = 0; i < kFaces / 4; ++i) {
    zk::SetRandomStreamSeed(13, 1000 + i);
    auto p = zk::CreateUnitPortrait(i % 2 + 1, i % 3 + 1, i % 5 + 1, 0xFF, false, 1);
    p->LoadAllComponents();
    p->LoadAllSubComponents();
    p->GenerujPortret();
    p->GenerateParts();
    p->ReleaseAll();
  }
  auto t2 = Clock::now();

  zk::FreeFaceTypes();
  zk::ResetUnitTable();
  std::vector<zk::pjednotka> people;
  zk::TCreationBlock block;
  for (int i = 0; i < 300; ++i) {
    zk::pjednotka u = zk::NewUnitRecord(block, zk::kKindPerson, 0);
    u->person.sex = uint8_t(i % 2 + 1);
    u->person.class_ = uint8_t(i % 4 + 1);
    u->person.randomSeed = 500 + i;
    u->person.portraitMode = 0;
    u->person.portrait = nullptr;
    u->nation = uint8_t(i % 3 + 1);
    people.push_back(u);
  }
  auto t3 = Clock::now();
  for (zk::pjednotka u : people) zk::BuildUnitPortrait(u, nullptr);
  auto t4 = Clock::now();
  for (zk::pjednotka u : people) zk::FreeUnitPortrait(u);

  std::vector<uint16_t> a(160 * 200, 1), b(160 * 200);
  auto r0 = Clock::now();
  for (int i = 0; i < kFaces * 50; ++i) {
    a[size_t(i) % a.size()] = uint16_t(i);
    std::memcpy(b.data(), a.data(), a.size() * 2);
  }
  auto r1 = Clock::now();
  const double memcpyPerSecond = kFaces * 50 / Seconds(r0, r1);
  const double facesPerSecond = kFaces / Seconds(t0, t1);
  std::printf("faces per second (portrait): %.0f\n", facesPerSecond);
  std::printf("faces per second (portrait and talking frames): %.0f\n", (kFaces / 4) / Seconds(t1, t2));
  std::printf("mission start, 300 people: %.1f ms\n", Seconds(t3, t4) * 1000);
  std::printf("reference: work-picture memcpy per second: %.0f (faces at %.4f of it)\n", memcpyPerSecond,
              facesPerSecond / memcpyPerSecond);
  return 0;
}
