// zktool texts build SOURCE TEXTS_BIN: writes the texts file from the text form of the dump.
// zktool texts dump TEXTS_BIN OUTPUT: writes the dump (UTF-16) of a texts file.
#include "engine/foundation/PLang.h"
#include "platform/fs/FileSystem.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>

namespace {

int Run(const zktool::Args& args) {
  if (args.size() != 3 || (args[0] != "build" && args[0] != "dump")) {
    std::fprintf(stderr, "usage: zktool texts build SOURCE TEXTS_BIN | texts dump TEXTS_BIN OUTPUT  (writes TEXTS_BIN, OUTPUT)\n");
    return 1;
  }
  if (!zktool::OutputIsNoInput(args[2], {args[1]})) return 1;
  std::vector<uint8_t> in;
  if (std::filesystem::is_directory(args[1]) || !zk::fs::ReadWholeFile(args[1], in)) {
    std::fprintf(stderr, "%s\n", zk::TextsCannotOpenMessage(args[1]).c_str());
    return 1;
  }
  std::vector<uint8_t> out;
  if (args[0] == "build") {
    out = zk::BuildTextsBin(zk::ParseTextsDump(in), zk::IdentListVersion);
  } else {
    if (zk::LoadTextsFromBytes(std::move(in)) == zk::TextsLoadResult::Corrupted) {
      std::fprintf(stderr, "%s\n", zk::TextsCorruptedMessage(args[1]).c_str());
      return 1;
    }
    out = zk::DumpTextsBytes();
  }
  return zktool::WriteOutputFile(args[2], out.data(), out.size()) ? 0 : 1;
}

zktool::ZkToolCommand reg("texts", "texts build SOURCE TEXTS_BIN | texts dump TEXTS_BIN OUTPUT  (writes TEXTS_BIN, OUTPUT)", Run);

}  // namespace
