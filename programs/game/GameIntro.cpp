// The intro form: the chain of intro films played over the whole screen at start-up, before the
// main loop hands the desktop to the player. A key or a mouse button ends the film that runs; a
// film that does not open is skipped with a log line; at the end of the chain the form hides.
#include "programs/game/GameStartup.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/media/MFilmPlayers.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <vector>

namespace zk {

namespace {

// The films play in the display size the start-up chose for them; the screens after them get the
// size of the screen mode the program records (the menu's), as a change of screen mode gives it.
void FitDisplayToScreenMode() {
  const TScreenMode& mode = ScreenModes[std::clamp(CurrentScreenMode, 1, 3)];
  if (ScreenWidth() != mode.Width || ScreenHeight() != mode.Height) SetScreenMode(std::clamp(CurrentScreenMode, 1, 3));
}

class TVideoForm : public TDXForm {
 public:
  void Tick() override {
    if (!Chain.Tick()) {
      // The screens that follow are shown on the display they are laid out for.
      FitDisplayToScreenMode();
      FreeWhenHidden = true;
      Hide();
      for (TDXControl* screen : Following) screen->Show();
      return;
    }
    Invalidate();
  }
  void Paint() override {
    if (!Canvas || !Canvas->LockLayer()) return;
    Player.Paint(&Canvas->Layer);
    Canvas->Unlock();
  }
  bool HandleEvent(const TDXEvent& e) override {
    if (e.Kind == evLeftDown || e.Kind == evRightDown || e.Kind == evKeyDown) {
      Chain.Skip();
      return true;
    }
    return TDXForm::HandleEvent(e);
  }
  const char* ClassName() const override { return "TVideoForm"; }

  TAviPlayer Player;
  TIntroChain Chain{Player};
  // The screens shown when the chain has ended (the program's first screen).
  std::vector<TDXControl*> Following;
};

}  // namespace

void ShowIntroFilms() {
  // "SKIP" (and a game hosted or joined from the command line) starts without the films.
  if (SkipIntro || HostGame || JoinGame || LinkJoin) return;
  if (!Desktop) return;
  if (!fs::FileExists(fs::GameFolder() + "data4.zkp")) return FitDisplayToScreenMode();
  // The first screen waits behind the films, hidden: it comes after them.
  std::vector<TDXControl*> following;
  for (TDXControl* c : Desktop->Children)
    if (c->Visible && c->IsForm()) following.push_back(c);
  for (TDXControl* c : following) c->Hide();
  auto* form = TDXControl::Create<TVideoForm>(Desktop, 0, 0, Desktop->Width, Desktop->Height, u"VideoForm");
  form->Following = std::move(following);
  form->Chain.Start("data4.zkp", ModActive && !ModVideo.empty());
  form->Show();
}

}  // namespace zk
