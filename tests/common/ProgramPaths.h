// The programs and the sample game folder that some tests run, as the build names them; each is
// empty when the build leaves the programs out (ZK_PROGRAMS=OFF), and those tests are skipped.
#pragma once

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

inline bool ProgramsBuilt() { return *kZkToolPath && *kZerkFullPath && *kSampleGamePath; }

}  // namespace zk::test

