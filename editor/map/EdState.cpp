/*
 * Keeps the editor's single state record and turns plain values into start settings, the window
 * caption, the ground names and the undo menu text.
 */
#include "editor/map/EdState.h"

#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

namespace zk::ed {

TEditorState& EditorState() {
  static TEditorState state;
  return state;
}

// Assigns into the same object, so references handed out by EditorState stay valid and see the
// defaults.
void ResetEditorState() { EditorState() = TEditorState{}; }

TEditorSwitches ParseEditorSwitches(const std::vector<std::string>& params) {
  TEditorSwitches s;
  for (const std::string& p : params) {
    if (p.size() < 2 || p[0] != '-') continue;
    // Letters combine and later ones win: -2fs gives 1024 by 768, not windowed and without sound,
    // while -fw ends up windowed. Unknown letters are passed over.
    for (size_t i = 1; i < p.size(); ++i) switch (p[i]) {
        case '1': s.width = 800, s.height = 600; break;
        case '2': s.width = 1024, s.height = 768; break;
        case 'F': case 'f': s.windowed = false; break;
        case 'W': case 'w': s.windowed = true; break;
        case 'S': case 's': s.soundOff = true; break;
        default: break;
      }
  }
  return s;
}

std::string EditorCaption(bool modActive, const std::string& modName, const std::string& profilePath,
                          const std::string& campaign, int difficulty, const std::string& gameFolder,
                          const std::string& openMap) {
  std::string c = " Brenmark Ed v2.3";
  c += " - [";
  c += modActive ? "Mod: " + modName + " " : std::string("Mod: None ");
  c += "Profile: " + profilePath + " - " + campaign + " ";
  if (difficulty == 1) c += "easy";
  else if (difficulty == 2) c += "medium";
  else if (difficulty == 3) c += "hard";
  if (openMap.empty()) c += ": No Map Loaded]";
  else c += ": " + gameFolder + "Missions\\" + openMap + "]";
  return c;
}

std::vector<std::string> GroundTypeNames() {
  std::vector<std::string> names;
  // The table holds the ground types 1 to 20.
  for (int32_t g = 1; g <= highestGround && g <= 20; ++g) names.push_back(ExtractLangText(defgrounds.grounds[g].name));
  return names;
}

std::string UndoCaption(const std::string& prefix, bool empty, const std::string& description) {
  if (empty) return prefix;
  std::string c = prefix + " " + description;
  // The prefix counts too: "Undo" and the space leave 21 characters for the description.
  if (c.size() > 26) c.resize(26);
  return c;
}

}  // namespace zk::ed
