// The game's start-up joins: every hook table of the tree is filled here, by one installer each,
// before the module start-up runs; and the listing of every hook table slot with the owners of the
// slots that stay empty because their subsystem is not built yet.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/media/MMediaJoins.h"
#include "platform/display/Display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk {

using TDisplayDeviceFactory = std::function<std::unique_ptr<display::Device>()>;

// Fills every hook table. `makeDevice` gives the display device the main window is made on
// (the SDL window in the game, the headless device in tools and tests); `makeAudio` the sound
// output (the SDL device in the game; none: sound off). With `manualSoundPasses` no mixing thread
// runs and the caller runs the mixing passes.
void InstallGameHooks(TDisplayDeviceFactory makeDevice, TAudioDeviceFactory makeAudio = nullptr,
                      bool manualSoundPasses = false);

// One hook table as the listing shows it. `pending` names, for a slot that may stay empty, the
// subsystem that will fill it once it is built.
struct THookTableListing {
  std::string table;
  THookSlots slots;
  std::vector<std::pair<std::string, std::string>> pending;  // slot, owner
  const std::string* PendingOwner(const std::string& slot) const;
};
std::vector<THookTableListing> GameHookTables();
// The program's first screen once its screens are made: the main menu, or the developer's demo
// menu in its place when it was asked for. The game's main and the tools that drive the program
// install it alike.
void InstallFirstScreen();
// The intro films at start-up, over the desktop (nothing when the first film is not there).
void ShowIntroFilms();
// The world drawing's joins (GameWorldDrawing.cpp) and the slots of its own hook table.
void InstallWorldDrawingJoins();
// Shows a running mission's world in the main window (made after the desktop).
void InstallWorldWindowJoins();
THookSlots WorldLayerHookSlots();
// The end screens, the campaign screen and the side statistics (GameEndScreens.cpp): their joins,
// and their forms on the desktop.
void InstallEndScreenJoins();
void CreateEndScreenForms();
// The battle's effects (GameEffects.cpp), after the world drawing's joins, and their hook table.
void InstallEffectJoins();
THookSlots EffectHookSlots();
// The remembered images under fog (GameFogImages.cpp), after the effects' joins: the images made
// from the records the map state read when world drawing starts, and put back into them before
// the map state is written (only once they were made: a file read and written again without a
// world drawn keeps its records).
void InstallFogImageJoins();
void TakeSavedFogImages();
void CollectFogImages();
// World drawing ended: the images go and the records are kept as they are from now on.
void ReleaseFogImages();
// The display takes the effects the map state read (when the world drawing starts), and gives
// them back before the map state is written.
void TakeSavedEffects();
void CollectEffects();
// The front end's dialogs joined to the game (GameFrontEnd.cpp).
void InstallFrontEndJoins();
// The credits, the demo menu and outro, the help, the message log and the avatar editor
// (GameExtraScreens.cpp).
void InstallExtraScreenJoins();
// The script's dialogs, the team screens, the dialogue log and the missing-archive prompt
// (GameTeamScreens.cpp).
void InstallTeamScreenJoins();
// The interface's answers to the world, the session and the script, and the speaker caption
// (GameInterfaceJoins.cpp).
void InstallInterfaceStateJoins();
// The view on the middle of the running mission's map.
void CenterViewOnMap();
// The slots that are empty although no unbuilt subsystem owns them ("table.slot").
std::vector<std::string> UnexpectedEmptySlots(const std::vector<THookTableListing>& tables);
// True for a subsystem that is built whole (a slot may not wait for it).
bool OwnerIsBuilt(const std::string& owner);

}  // namespace zk
