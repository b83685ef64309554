// The in-game interface joined to the world, the behaviour, the session and the script, and the
// overlays over the view: the subtitles and talking face, which read the speech of the sound, the
// session's message lines and the performance meters.
#include <algorithm>

#include "engine/foundation/PZerkInit.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/media/MSpeech.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitInfo.h"
#include "programs/game/GameStartup.h"

namespace zk {

namespace {

// The caption is one player's view: its talking face draws from the caption's own generator.
TSpeakerCaption& SpeakerCaption() {
  static TSpeakerCaption caption;
  return caption;
}

// The speaker while its dialogue line plays; none otherwise.
const tclovek* SpeakingUnit() {
  const TSpeechState& sp = SpeechState();
  if (sp.dialogueSpeaker == 0 || sp.speaker != sp.dialogueSpeaker || !SpeechPlaying()) return nullptr;
  return UnitById(sp.dialogueSpeaker);
}

}  // namespace

void InstallInterfaceStateJoins() {
  InstallInterfaceJoins();
  // The talk mark over the speaker on the map.
  ObjDrawHooks.talkingUnit = SpeakingUnit;
  GameFrameHooks.updateOverlays = [] {
    TSpeakerCaption& c = SpeakerCaption();
    UpdateSpeakerCaption(c, SpeakingUnit(), DrawOption(kOptionSubtitles), SpeechState().subtitle,
                         int32_t(ViewScroll().frameClock));
    ShowSubtitles(c.line1, c.line2);
    ShowTalkingFace(c.speaker, c.mood, c.faceState, c.mouth, SpeechState().radio);
    const TGameSessionState& s = GameSession();
    const size_t count = size_t(std::clamp<int32_t>(s.messageLineCount, 0, int32_t(s.messageLines.size())));
    ShowMessageLines(std::span<const std::u16string>(s.messageLines.data(), count));
    ShowPerformanceMeters(!MetersHidden);
  };
}

}  // namespace zk
