// zktool pak build FOLDER ARCHIVE [--label TEXT] [--official] [--no-compression] [--no-scramble]
// zktool pak list ARCHIVE
// zktool pak extract ARCHIVE NAME [-o FILE]
//
// build packs a folder with the archive writer: files are compressed, with --no-compression
// scrambled, with --no-scramble as well stored as they are; an existing archive is updated: its
// entries that FOLDER does not hold stay, and a file whose contents equal its entry's keeps the
// entry's data. list prints kind, full size and name of every entry in file
// order. extract writes the decoded bytes of one entry to FILE or to standard output; its
// ARCHIVE is a file whose name ends in ".zkp".
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "platform/fs/FileSystem.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kUsage =
    "usage: zktool pak build FOLDER ARCHIVE [--label TEXT] [--official] [--no-compression] [--no-scramble]\n"
    "         (writes ARCHIVE, or updates it when it exists)\n"
    "       zktool pak list ARCHIVE\n"
    "       zktool pak extract ARCHIVE NAME [-o FILE]  (writes FILE, or the standard output)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

// The archive name of an archive object: the path without its ".zkp".
std::string ArchiveObjectName(const std::string& path) {
  std::string p = Absolute(path);
  if (p.size() > 4 && zk::fs::SameFileName(p.substr(p.size() - 4), ".zkp")) p.resize(p.size() - 4);
  return "|" + p;
}

int Build(const zktool::Args& args) {
  if (args.size() < 3) return Usage();
  zk::TPakBuildSettings settings;
  const std::string folder = Absolute(args[1]);
  settings.BaseFolder = folder + "/";
  settings.ArchivePath = Absolute(args[2]);
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--label" && i + 1 < args.size()) {
      settings.Label = args[++i];
      if (settings.Label->size() > zk::kPakMaxLabel) {
        std::fprintf(stderr, "Label longer than %zu characters: %s\n", zk::kPakMaxLabel, settings.Label->c_str());
        return 1;
      }
    } else if (args[i] == "--official") {
      settings.OfficialMod = 1;
    } else if (args[i] == "--no-compression") {
      settings.NoCompression = true;
    } else if (args[i] == "--no-scramble") {
      settings.NoScramble = true;
    } else {
      return Usage();
    }
  }
  if (!zk::fs::DirExists(folder + "/")) {
    std::fprintf(stderr, "Folder not found: %s\n", folder.c_str());
    return 1;
  }
  const bool update = zk::fs::FileExists(settings.ArchivePath);
  // An existing archive is updated: its other entries stay, and a file replaces its entry unless
  // their contents are equal (a file changed within the dates' two seconds at the same size is
  // still taken).
  std::unique_ptr<zk::TPak> old;
  if (update) {
    try {
      old = std::make_unique<zk::TPak>("zktool", "", ArchiveObjectName(settings.ArchivePath));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Cannot update %s: %s\n", settings.ArchivePath.c_str(), e.what());
      return 1;
    }
    settings.KeepOtherEntries = true;
    settings.SameContents = [&old](const zk::TPakEntry& entry, const std::string& path) {
      std::vector<uint8_t> was, now;
      return old->ExtractBytes(entry.Name, was) && zk::fs::ReadWholeFile(path, now) && was == now;
    };
  }
  const zk::TPakBuildResult result = zk::BuildArchive(settings, update);
  if (result.Failed) {
    std::fprintf(stderr, "%s\n", result.Error.c_str());
    return 1;
  }
  return 0;
}

int List(const zktool::Args& args) {
  if (args.size() != 2) return Usage();
  const std::string path = Absolute(args[1]);
  zk::fs::File file;
  if (!file.Open(path, zk::fs::File::ReadOnly)) {
    std::fprintf(stderr, "File not found: %s\n", path.c_str());
    return 1;
  }
  const zk::PakDirectory dir = zk::ReadDirectory(
      path, file.Size(), [](void* c, int64_t p, void* b, int64_t n) { return static_cast<zk::fs::File*>(c)->ReadAt(p, b, n); },
      &file);
  for (const auto& e : dir.Entries) std::printf("%u %d %s\n", static_cast<unsigned>(e.Kind), e.FullSize, e.Name.c_str());
  return 0;
}

int Extract(const zktool::Args& args) {
  if (args.size() != 3 && !(args.size() == 5 && args[3] == "-o")) return Usage();
  // The archive object opens "<name>.zkp": any other file name is said to be no archive name.
  const std::string& archive = args[1];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(archive, ec)) {
    std::fprintf(stderr, "Cannot open file %s%s\n", archive.c_str(),
                 std::filesystem::is_directory(archive, ec) ? ": it is a folder" : "");
    return 1;
  }
  if (archive.size() < 4 || !zk::fs::SameFileName(archive.substr(archive.size() - 4), ".zkp")) {
    std::fprintf(stderr, "Cannot open archive %s: an archive's name ends in \".zkp\"\n", archive.c_str());
    return 1;
  }
  zk::TPak pak("zktool", "", ArchiveObjectName(archive));
  const std::string& name = args[2];
  std::vector<uint8_t> data;
  if (args.size() == 5) {
    const std::string output = Absolute(args[4]);
    if (!zktool::OutputIsNoInput(output, {Absolute(args[1])})) return 1;
    zk::TPakEntry record;
    if (!pak.ExtractBytes(name, data, &record)) {
      std::fprintf(stderr, "Cannot open %s\n", name.c_str());
      return 1;
    }
    if (!zktool::WriteOutputFile(output, data.data(), data.size())) return 1;
    zk::fs::SetFileDate(output, record.Date);
    return 0;
  }
  if (!pak.ExtractBytes(name, data)) {
    std::fprintf(stderr, "Cannot open %s\n", name.c_str());
    return 1;
  }
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), stdout) != data.size()) {
    std::fprintf(stderr, "Cannot write %s\n", name.c_str());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Run(const zktool::Args& args) {
  if (args.empty()) return Usage();
  if (args[0] == "build") return Build(args);
  if (args[0] == "list") return List(args);
  if (args[0] == "extract") return Extract(args);
  return Usage();
}

zktool::ZkToolCommand reg("pak",
                          "pak build FOLDER ARCHIVE [--label TEXT] [--official] [--no-compression] [--no-scramble] "
                          "| list ARCHIVE | extract ARCHIVE NAME [-o FILE]  (build writes ARCHIVE, extract -o writes FILE)",
                          Run);

}  // namespace
