// zktool texts build SOURCE TEXTS_BIN: writes the texts file from the text form of the dump.
// zktool texts dump TEXTS_BIN OUTPUT: writes the dump (UTF-16) of a texts file.
#include "engine/foundation/PLang.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

bool ReadAll(const std::string& name, std::vector<uint8_t>& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteAll(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Run(const zktool::Args& args) {
  if (args.size() != 3 || (args[0] != "build" && args[0] != "dump")) {
    std::fprintf(stderr, "usage: zktool texts build SOURCE TEXTS_BIN | texts dump TEXTS_BIN OUTPUT\n");
    return 1;
  }
  std::vector<uint8_t> in;
  if (!ReadAll(args[1], in)) {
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
  if (!WriteAll(args[2], out)) {
    std::fprintf(stderr, "Cannot create file %s\n", args[2].c_str());
    return 1;
  }
  return 0;
}

zktool::ZkToolCommand reg("texts", "texts build SOURCE TEXTS_BIN | texts dump TEXTS_BIN OUTPUT", Run);

}  // namespace
