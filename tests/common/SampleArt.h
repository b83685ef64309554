// The sample game's rules and generated sprite sets loaded for a render test, and unloaded again
// when the holder goes; `loaded` is false (and nothing is loaded) while the sets are not built.
#pragma once
#include <filesystem>
#include <string>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

namespace zk::test {

struct TSampleArt {
  bool loaded = false;
  explicit TSampleArt(const char* folderInside = "misc") {
    static std::filesystem::path art;
    art = std::filesystem::path(ZK_BINARY_DIR) / "generated" / "Data1";
    if (!std::filesystem::exists(art / folderInside)) return;
    ResetRuleTables();
    SetGameDataFolder(std::filesystem::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    GraphicsHooks.loadFile = [](const std::string& name) { return ReadDiskFile((art / DiskPath(name)).string()); };
    InstallSpritePaletteHooks();
    LoadGameSpriteSets();
    loaded = true;
  }
  ~TSampleArt() {
    if (!loaded) return;
    ClearSpriteSlots();
    ProfilePaletteList.clear();
    GraphicsHooks.loadFile = nullptr;
    SetGameDataFolder(".");
    ResetRuleTables();
  }
  TSampleArt(const TSampleArt&) = delete;
  TSampleArt& operator=(const TSampleArt&) = delete;
};

}  // namespace zk::test
