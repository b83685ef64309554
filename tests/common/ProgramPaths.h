// The programs and the sample game folder that some tests run, as the build names them; each is
// empty when the build leaves the programs out (ZK_PROGRAMS=OFF), and those tests are skipped.
#pragma once

#include <filesystem>
#include <system_error>

namespace zk::test {

#ifdef ZK_TOOL_PATH
inline constexpr const char* kZkToolPath = ZK_TOOL_PATH;
#else
inline constexpr const char* kZkToolPath = "";
#endif
#ifdef ZK_GAME_PATH
inline constexpr const char* kZerkFullPath = ZK_GAME_PATH;
#else
inline constexpr const char* kZerkFullPath = "";
#endif
#ifdef ZK_SAMPLE_GAME
inline constexpr const char* kSampleGamePath = ZK_SAMPLE_GAME;
#else
inline constexpr const char* kSampleGamePath = "";
#endif

// The sanitizer build checks memory and undefined behaviour. A second identical run, which proves
// that a run repeats, proves nothing more there than in the normal build and costs several times
// as much: tests make it in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif

inline bool ProgramsBuilt() {
  return kZkToolPath[0] != '\0' && kZerkFullPath[0] != '\0' && kSampleGamePath[0] != '\0';
}

// Copies the files of a game folder into another folder. Every running program keeps a lock file in
// its game folder for a moment, and other tests run programs on the shared sample folder meanwhile:
// a file that goes while the folder is copied is left out.
inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    // Locks and the logs of earlier runs in the shared folder are no part of the game.
    if (entry.path().extension() == ".lock" || entry.path().filename().string().rfind("LOG_", 0) == 0) continue;
    std::error_code ignored;
    if (entry.is_directory(ignored))
      std::filesystem::copy(entry.path(), to / entry.path().filename(), std::filesystem::copy_options::recursive,
                            ignored);
    else
      std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace zk::test

