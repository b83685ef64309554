// The sections of the map-state file that carry the sides and the session: attitudes,
// technologies, restrictions, mission objectives, material pools and bases, sight sources, the
// player's interface, the group AI commanders and the debriefing statistics. Each writer writes
// its section with its keyword; each reader is called after its keyword was read.
#pragma once
#include <string>

namespace zk {

void WriteAttitudesSection();
void ReadAttitudesSection();
void WriteTechsSection();
void ReadTechsSection();
void WriteRestrictsSection();
void ReadRestrictsSection();
void WriteObjectivesSection();
void ReadObjectivesSection();
void ReadOldObjectivesSection();
void WriteBasesSection();
void ReadBasesSection();
void WriteSightSourcesSection();
void ReadSightSourcesSection();
void WriteUserInterfaceSection();
void ReadUserInterfaceSection();
void WriteCommandersSection();
void ReadCommandersSection();
void WriteDebriefingSection();
void ReadDebriefingSection();

// The highest side number in use, 1 to 8.
int MapMaxSide();

// An objective text as a saved string: Windows-1252 when every character has an 8-bit form,
// otherwise UTF-8 behind a byte-order mark, so that no character is lost.
std::string ObjectiveTextToSaved(const std::u16string& text);
std::u16string ObjectiveTextFromSaved(const std::string& saved);

}  // namespace zk
