// The end screens and the campaign screen joined to the session: the victory form for the
// script's medals, the debriefing and the campaign node for the mission end, the side statistics,
// and the campaign screen's start of a mission with the procedure the game returns through.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USideStats.h"
#include "engine/multiplayer/MGameForms.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/media/MMusic.h"
#include "engine/render/UColors.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SObjectiveBuiltins.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptValue.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/session/UMessageLines.h"
#include "engine/session/UMissionEnd.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "programs/game/GameStartup.h"

namespace zk {
namespace {

// The game variable mp_with_score.
constexpr int32_t kMpWithScoreVariable = 14;

// The procedure the running game returns through when it ends without an end screen.
std::function<void()> g_returnTo;

// The view starts on the player's first unit on the map, else on the middle of the map.
void CentreViewOnPlayer() {
  if (!CurrentMap || !BackSurf) return;
  const TMapRect& b = CurrentMap->pixelBounds;
  ViewSize = {uint16_t(BackSurf->width & ~1), uint16_t(BackSurf->height & ~1)};
  int32_t x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || !u->placed || u->side != LocalPlayerSide) continue;
    HexToScreen(u->x, u->y, x, y);
    break;
  }
  ViewOrigin = {x - ViewSize.width / 2, y - ViewSize.height / 2};
  ClampViewport();
}

}  // namespace

void InstallEndScreenJoins() {
  InstallSideStatsJoins();
  // The multiplayer debriefing's scores (the script's), the score page (the game variable
  // mp_with_score), a synchronisation check still open, and the sides' colours.
  MultiDebriefHooks.score = MultiScore;
  MultiDebriefHooks.withScore = [] { return ValueAsInteger(ReadGameVariable(kMpWithScoreVariable)) != 0; };
  MultiDebriefHooks.syncCheckPending = [] { return SyncLogWritten(); };
  MultiDebriefHooks.sideColour = [](int32_t side) { return UnitSideColour(side, true, false); };
  // The diplomacy form is laid out anew for the next game.
  MultiDebriefHooks.clearDiplomacySelection = [] {
    if (mp::TDiplomacyForm* f = mp::DiplomacyForm()) f->LayoutLook = -1;
  };
  ScriptInterfaceHooks().showVictory = [](const TMissionResultRecord& record) { return ShowVictoryForm(record); };
  // The loading form names the mission it loads on the debriefing's mission label.
  LoadingFormHooks.setDebriefMissionLabel = [](const std::u16string& name) {
    if (TDebrief* d = DebriefForm(); d && d->Camp) d->Camp->SetCaption(name);
  };
  auto& end = MissionEndHooks();
  end.showDebrief = ShowDebrief;
  end.openCampaignNode = [](tcampsave* node) {
    if (TCampForm* f = CampaignForm()) f->OpenNode(node);
  };
  end.setCampaignRejected = [] { CampaignScreen().rejected = true; };
  // The defeat's question, without cancelling.
  end.showQueryDialog = [](const std::u16string& text, const std::vector<std::u16string>& choices) {
    return ShowQueryDialog(text, choices, false);
  };
  CampaignScreenHooks.leaveMenuMusic = LeaveMenuMusic;
  CampaignScreenHooks.askYesNo = [](const std::u16string& text) { return ShowQueryDialog(text, ChoicesConfirm(), false) == 0; };
  if (!end.callReturnProcedure)
    end.callReturnProcedure = [] {
      auto back = std::move(g_returnTo);
      g_returnTo = nullptr;
      if (back) back();
    };
  // The campaign's mission plays on the game screen, which returns to the campaign screen when
  // it is left; a mission that does not start goes back there at once.
  CampaignScreenHooks.startCampaignSave = [](const std::string& file, std::function<void()> returnTo) {
    TGameScreen* screen = GameScreen();
    if (!screen) {
      g_returnTo = std::move(returnTo);
      GameScreenStartGame(kStartCampaign, file, 1);
      CentreViewOnPlayer();
      return;
    }
    screen->ReturnProc = returnTo;
    if (!screen->StartGame(kStartCampaign, file)) {
      if (returnTo) returnTo();
      return;
    }
    screen->Show();
    CentreViewOnPlayer();
  };
  CampaignScreenHooks.findVideoFile = [](const std::string& name) {
    const std::string local = "Videos" + LanguageFolderSuffix + name;
    return GameFileExists(local) ? local : "Videos\\" + name;
  };
}

void CreateEndScreenForms() {
  CreateEndScreens();
  CreateCampaignForm();
}

}  // namespace zk
