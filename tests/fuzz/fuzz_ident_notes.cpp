// Random bytes as the identifier browser's two files (the first byte splits the input): reading
// never crashes; a file that reads is written again to the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/scripting/EdIdentDescripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cut = data[0] % size;
  const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string descriptions = all.substr(0, cut), notes = all.substr(cut < all.size() ? cut : all.size());
  zk::ed::TIdentDescripts store;
  std::string error;
  if (!store.ParseImages(descriptions, notes, &error)) {
    // Damaged descriptions leave nothing held; damaged notes the descriptions without notes.
    if (error.find("IdentDescripts.dat") != std::string::npos && !store.Entries().empty()) abort();
    for (const auto& e : store.Entries())
      if (!e.notes.empty()) abort();
    return 0;
  }
  zk::ed::TIdentDescripts again;
  if (!again.ParseImages(store.DescriptionsImage(), store.NotesImage(), nullptr)) abort();
  if (again.DescriptionsImage() != store.DescriptionsImage() || again.NotesImage() != store.NotesImage()) abort();
  return 0;
}
