#include "engine/script/SSessionJoins.h"

#include "engine/script/SGameVariables.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UMessageLines.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace sessionjoins {

enum : int32_t { kDisplayStrings = 47, kInterfaceHidden = 54, kMissionResult = 60, kGameSpeed = 65 };
constexpr int32_t kLostInMultiplayer = 10;

void DisplayStrings(std::vector<TMessageElement>& out) {
  out.clear();
  TScriptValue value = ReadGameVariable(kDisplayStrings);
  const TScriptValue& list = ValueAsList(value);
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    const TScriptValue& e = list.ListElement(i);
    out.push_back({AnsiToWide(ValueToText(e)), ValueAsInteger(e)});
  }
}

void LostInMultiplayer() {
  WriteGameVariable(kMissionResult,
                    TScriptValue::List({TScriptValue::Integer(kLostInMultiplayer), TScriptValue::String("")}));
}

bool InterfaceHidden() { return ValueIsTrue(ReadGameVariable(kInterfaceHidden)); }
int32_t GameSpeed() { return ValueAsInteger(ReadGameVariable(kGameSpeed)); }

}  // namespace sessionjoins

void InstallSessionScriptHooks() {
  MessageLineHooks.displayStrings = sessionjoins::DisplayStrings;
  MessageLineHooks.lostInMultiplayer = sessionjoins::LostInMultiplayer;
  GameFrameHooks.interfaceHidden = sessionjoins::InterfaceHidden;
  GameFrameHooks.gameSpeed = sessionjoins::GameSpeed;
}

}  // namespace zk
