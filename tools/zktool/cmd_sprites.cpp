// zktool sprites encode FOLDER SET: packs the PNG pictures listed in FOLDER/sprites.txt into the
// sprite-set file SET, with the ".fst" and ".p16" companions where the set has them. SET's
// extension gives the set type; sprites.txt's "set" line gives it for other extensions and must
// agree with it otherwise. No output may be a file of FOLDER.
// zktool sprites dump SET OUTDIR: writes every picture of SET as PNG, with sprites.txt, back.
#include "engine/graphics/SpriteFolders.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The set file and its companions never replace a file of the folder the set is made from.
bool OutputsAreNoInputs(const std::string& folder, const std::string& set) {
  std::vector<std::string> inputs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    inputs.push_back(it->path().string());
  const std::string base = (std::filesystem::path(set).parent_path() / std::filesystem::path(set).stem()).string();
  for (const std::string& output : {set, base + ".fst", base + ".p16"})
    if (!zktool::OutputIsNoInput(output, inputs)) return false;
  return true;
}

int SpritesCommand(const zktool::Args& args) {
  if (args.size() != 3 || (args[0] != "encode" && args[0] != "dump")) {
    std::fprintf(stderr, "usage: zktool sprites encode FOLDER SET | sprites dump SET OUTDIR  (encode writes SET, dump writes into OUTDIR)\n");
    return 1;
  }
  std::string why;
  zk::TSpriteSetBundle bundle;
  if (args[0] == "encode") {
    if (!OutputsAreNoInputs(args[1], args[2])) return 1;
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
