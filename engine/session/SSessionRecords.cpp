/*
 * Keeps the session's records and derives the objectives window's lines from the objectives list.
 */
#include "engine/session/SSessionRecords.h"

#include "engine/foundation/PLang.h"

namespace zk {

TSessionRecords SessionRecords;
TCommanderSaveHooks CommanderSaveHooks;

void ResetSessionRecords() { SessionRecords = TSessionRecords{}; }

void RebuildObjectiveLines() {
  auto& r = SessionRecords;
  r.objectiveLines.clear();
  int32_t kind = 0;
  for (TObjective& o : r.objectives) {
    // Headings follow changes of kind, so kinds 1, 3, 1 give three headings.
    if (o.kind != kind) {
      kind = o.kind;
      const int text = kind == 1 ? 625 : kind == 2 ? 627 : 626;
      r.objectiveLines.push_back(u"T" + GetText(text));
    }
    r.objectiveLines.push_back(std::u16string(1, static_cast<char16_t>(o.status)) + o.text);
    // Changed after the line is stored, so 'N' shows for one rebuild only.
    if (o.status == 'N') o.status = 'O';
  }
}

}  // namespace zk
