// Sprite-set files are outside input: reading one must refuse every damaged file, and every
// picture of a set that was read must draw through each entry point inside the layer.
#include <cstdint>
#include <vector>

#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/U_pic2.h"

// Serves the input through the loadFile hook under any name asked for, so the picture set and,
// when the size divides by three, fuzz.fst are read from the same bytes. Each picture is then
// drawn at three x positions on a plain and a floating layer, which are static and so carry over
// between inputs. Pictures of at most 65536 pixels that have data also go straight through the
// stream decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::TLayer* layer = zk::NewLayerZ(61, 43);
  static zk::TLayer* floating = zk::NewFloatLayerZ(61, 43);
  static std::vector<uint16_t> table(512, 0x1234);
  const zk::TFileBytes bytes(data, data + size);
  zk::GraphicsHooks.loadFile = [&bytes](const std::string&) -> std::optional<zk::TFileBytes> { return bytes; };
  zk::GraphicsHooks.log = [](int, const std::string&) {};
  floating->originX = int32_t(size % 61);
  floating->originY = int32_t(size % 43);
  {
    zk::TPicSet set("fuzz.gmz", size % 3 == 0 ? "fuzz.fst" : "");
    // Runs one past Count(), and pic is used unchecked, so GetPic must give a picture for that
    // number too.
    for (int32_t n = 0; n <= set.Count() + 1; ++n) {
      const zk::TPic* pic = set.GetPic(uint32_t(n));
      for (int32_t x : {-20, 5, 30}) {
        int32_t a = 0, b = 0;
        pic->draw_pic(layer, x, 20, table.data());
        pic->draw_picz(layer, x, 20, table.data(), 40);
        pic->draw_picz(layer, x, 20, table.data(), -40);
        pic->draw_picz(floating, x, 20, table.data(), 40);
        pic->draw_piczup(layer, x, 20, table.data(), 40, 3, 1 + n % 3);
        pic->draw_picz_v(layer, x, 20, table.data(), 40, a, b);
        pic->draw_pichalf(layer, x, 20, table.data());
        zk::draw_tr(pic, layer, x, 20);
        zk::DrawFloatZPic(pic, floating, x, 20, table.data(), 40);
      }
      if (size_t(pic->width) * pic->height <= (1u << 16) && !pic->data.empty())
        zk::DecodeSpriteStream(pic->type, pic->data.data(), pic->data.size(), pic->width, pic->height);
    }
  }
  // The hook refers to the local bytes and must not outlive them.
  zk::GraphicsHooks.loadFile = nullptr;
  return 0;
}
