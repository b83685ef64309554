// Face galleries (files of portrait records, or collections built in memory and registered by
// name), the face recipes of persons (a random face from sex, nation, class, side colour and
// importance, or a gallery face) and the person-name operations.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gameui/UXichtPortret.h"

namespace zk {

constexpr int kMaxGalleryPortraits = 200;

struct TXichtGallery {
  uint8_t errorFlag = 0;
  std::string errorText;
  std::vector<std::unique_ptr<TXichtPortret>> portraits;  // an entry may be empty
  bool loaded = false;
  std::string fileName, galleryName;

  TXichtGallery(std::string file, std::string name) : fileName(std::move(file)), galleryName(std::move(name)) {}
  void Load();
  int Count() const { return int(portraits.size()); }
  std::unique_ptr<TXichtPortret> GetPortrait(int n) const;  // a clone of portrait n (1..count)
  void Add(std::unique_ptr<TXichtPortret> portrait);
  void AddEmpty();
};

TXichtGallery* FindGallery(const std::string& name);
TXichtGallery* GetGallery(const std::string& name);
TXichtGallery* RegisterGallery(const std::string& name, std::unique_ptr<TXichtGallery> gallery);
void FreeGalleries();

// The class's clothing filter (classes 1..21; empty for the others).
std::string ClothingFilter(int cls);
void SetPortraitBackground(TXichtPortret* portrait, bool important, int look, bool reload);
void SetAnimalFace(TXichtPortret* portrait, int cls, int look, bool reload);
// A new random face; nullptr when the face type cannot be had (its error text is left).
std::unique_ptr<TXichtPortret> CreateUnitPortrait(int sex, int nation, int cls, int32_t sideColour,
                                                  bool important, int look);
std::unique_ptr<TXichtPortret> LoadGalleryPortrait(const std::string& gallery, int n, int nation, int cls,
                                                   int32_t sideColour, bool important, int look);

// A random name of selection table 1..4 (stream 15). origin: 28 keeps origin 28 (surname only);
// otherwise the chosen origin is handed back.
std::string PickBioText(int table, int sex, int& origin);
std::u16string ShortPersonName(const std::u16string& name, bool japanese = false);

}  // namespace zk
