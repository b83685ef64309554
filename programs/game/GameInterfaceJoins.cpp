// The in-game interface joined to the world, the behaviour, the session and the script, and the
// speaker caption and talking face, which read the speech of the sound.
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/media/MSpeech.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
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
  GameFrameHooks.updateSpeakerCaption = [] {
    TSpeakerCaption& c = SpeakerCaption();
    UpdateSpeakerCaption(c, SpeakingUnit(), DrawOption(kOptionSubtitles), SpeechState().subtitle,
                         int32_t(ViewScroll().frameClock));
    ShowSpeakerCaption(c.line1, c.line2);
    ShowTalkingFace(c.speaker, c.mood, c.faceState, c.mouth, SpeechState().radio);
  };
}

}  // namespace zk
