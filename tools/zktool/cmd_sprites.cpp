// zktool sprites encode FOLDER SET: packs the PNG pictures listed in FOLDER/sprites.txt into the
// sprite-set file SET (its extension gives the set type unless sprites.txt names one), with the
// ".fst" and ".p16" companions where the set has them.
// zktool sprites dump SET OUTDIR: writes every picture of SET as PNG, with sprites.txt, back.
#include "engine/graphics/SpriteFolders.h"
#include "tools/zktool/zktool.h"

#include <cstdio>

namespace {

int SpritesCommand(const zktool::Args& args) {
  if (args.size() != 3 || (args[0] != "encode" && args[0] != "dump")) {
    std::fprintf(stderr, "usage: zktool sprites encode FOLDER SET | sprites dump SET OUTDIR  (encode writes SET, dump writes into OUTDIR)\n");
    return 1;
  }
  std::string why;
  zk::TSpriteSetBundle bundle;
  if (args[0] == "encode") {
    if (!zk::EncodeSpriteSetFromFolder(args[1], zk::SpriteTypeOfFileName(args[2]), bundle, why) ||
        !zk::WriteSpriteSetBundle(args[2], bundle, why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
    std::printf("%s: %zu pictures of type %c\n", args[2].c_str(), bundle.set.pictures.size(), bundle.set.type);
    return 0;
  }
  if (!zk::ReadSpriteSetBundle(args[1], bundle, why) || !zk::DumpSpriteSetToFolder(bundle, args[2], why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  std::printf("%s: %zu pictures written to %s\n", args[1].c_str(), bundle.set.pictures.size(), args[2].c_str());
  return 0;
}

zktool::ZkToolCommand spritesRegistration("sprites", "sprites encode FOLDER SET | sprites dump SET OUTDIR  (encode writes SET, dump writes into OUTDIR)",
                                          SpritesCommand);

}  // namespace
