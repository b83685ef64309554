// The campaign built-ins: named values and people carried from one mission to the next, the
// people-selection screen and the experience handed out after a mission.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/script/SCreationBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USessionState.h"
#include "engine/world/UCreation.h"
#include "engine/world/UExperience.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace zk {
namespace campaignbuiltins {

// The numbers under which scripts call these handlers. Each must agree with the entry of
// BuiltinTable at the number minus one, because the arguments are converted by that entry's
// signature: a handler that reads S(2) or I(3) relies on the letters found there.
enum : int32_t {
  kOpenCampaignFile = 23, kSaveCampaignFile = 24, kNewCharacter = 25, kPrepareNewCharacter = 26,
  kTestVariable = 27, kTestCharacters = 28, kCheckCharacterSet = 29, kLoadVariable = 30,
  kCreateCharacterSet = 31, kCreateOneCharacterFromSet = 32, kCreateOneCharacterFromSetWithClass = 33,
  kCreateCharacter = 34, kCreateCharacterWithClass = 35, kPrepareOneCharacterFromSet = 36,
  kPrepareCharacter = 37, kSaveCharacters = 38, kSaveVariable = 39, kDeleteCharacters = 40,
  kDeleteVariable = 41, kCharacterSelection = 42, kRewardPeople = 43, kLoadCharacter = 527
};

// Indexed by mission number; entry 0 is a filler, since RewardPoints accepts 1 to 20. This is the
// reward without medals and kRewardMost the one with three, both before the factor of 30. From
// mission 16 on the amounts repeat those of missions 12 to 15, then 12 again.
constexpr int32_t kRewardLeast[21] = {0,    400,  500,  600,  800,  1000, 1200, 1500, 1900, 2400, 3000,
                                      3700, 4700, 5800, 7300, 9100, 4700, 5800, 7300, 9100, 4700};
// Must keep the length and order of kRewardLeast and have no entry below its partner there, or
// medals would lower the reward.
constexpr int32_t kRewardMost[21] = {0,    700,  900,   1100,  1400,  1700, 2100,  2700,  3300,  4200, 5200,
                                     6500, 8100, 10200, 12700, 15900, 8100, 10200, 12700, 15900, 8100};

// Creates the n-th stored person of the name (the class replaced when cls is not 0): its
// identifier, or 0.
int32_t CreateStoredPerson(const std::string& name, int32_t n, int32_t cls, int set) {
  // The side is set here because GetCampaignCharacter leaves it untouched: the person joins the
  // side in the script's creation variables, not the one it was stored with.
  thumancreate rec;
  rec.side = static_cast<uint8_t>(ValueAsInteger(ReadGameVariable(gamevar::kUcSide)));
  if (!GetCampaignCharacter(name, rec, n, set)) return 0;
  // Done after the fetch, which writes the stored class into the record and would undo an earlier
  // change.
  if (cls != 0) rec.class_ = static_cast<uint8_t>(cls);
  rec.place = false;
  rec.id = 0;
  // A refusal gives 0, the same answer as a missing person, so callers cannot tell the two apart.
  if (!CanCreateHuman(rec)) return 0;
  pjednotka p = CreateHuman(rec, false);
  return p ? p->id : 0;
}

// GetCampaignCharacter takes 0 and negative numbers for the first entry; this test refuses them
// beforehand. With three living people stored, 1 to 3 pass while 0 and 4 do not.
bool ChosenEntryExists(const std::string& name, int32_t n, int set) {
  return n >= 1 && n <= CountCampaignCharacters(name, set);
}

// The stored person becomes the script's person creation record (the hc_ variables).
void StoreCreationRecord(const thumancreate& r) {
  // Fields that have a script variable go through put; the others are set directly in
  // ScriptGameVars and ScriptCreationState.
  auto put = [](int32_t var, TScriptValue v) { WriteGameVariable(var, v); };
  put(gamevar::kHcName, TScriptValue::String(r.name));
  put(gamevar::kHcSex, TScriptValue::Integer(r.sex));
  put(gamevar::kHcClass, TScriptValue::Integer(r.class_));
  put(gamevar::kHcImportance, TScriptValue::Integer(r.importance));
  put(gamevar::kHcGallery, TScriptValue::String(r.gallery));
  put(gamevar::kHcFaceNumber, TScriptValue::Integer(r.face));
  put(gamevar::kHcAttr, kit::IntList({r.attr[0], r.attr[1]}));
  put(gamevar::kHcBasicSkills, kit::IntList({r.basicSkill[0], r.basicSkill[1], r.basicSkill[2], r.basicSkill[3]}));
  put(gamevar::kHcSkills, kit::IntList({r.skillOrExperience[0], r.skillOrExperience[1], r.skillOrExperience[2],
                                        r.skillOrExperience[3]}));
  // The list of numbers alone does not show whether it holds skill levels or experience, so this
  // flag has to travel with it.
  ScriptGameVars().hcSkillsAreExperience = r.isExperience;
  put(gamevar::kHcLastMission, TScriptValue::Integer(r.lastMission));
  put(gamevar::kHcAgressivity, TScriptValue::Integer(r.aggressivity));
  ScriptCreationState().controlByte = r.crawl ? 1 : 0;
  // '@' stands for a person without a character code.
  ScriptCreationState().characterCode = r.speaker ? r.speaker : '@';
  ScriptCreationState().faceSeed = r.randomSeed;
}

// Fills the creation record and creates no one; the entry stays stored and can be prepared or
// created again.
bool PrepareStoredPerson(const std::string& name, int32_t n, int set) {
  if (!ChosenEntryExists(name, n, set)) return false;
  thumancreate rec = HumanCreationRecord();
  if (!GetCampaignCharacter(name, rec, n, set)) return false;
  StoreCreationRecord(rec);
  return true;
}

// Does nothing, yet has to be registered: a call of a number without a handler would end the
// script's thread with an error. The result stays empty.
void OpenCampaignFileBuiltin(TBuiltinCall&) {}

void SaveCampaignFileBuiltin(TBuiltinCall& call) {
  const std::string& name = call.S(1);
  // The name is joined to a folder below, so one that fails the plain file name test is turned
  // down with a warning and nothing is written.
  if (!kit::PlainFileName(name)) {
    ReportScriptWarning(call.rt, call.thread, "SaveCampaignFile: bad file name \"" + name + "\".");
    return;
  }
  // Beside the mission's folder, in its parent.
  std::string folder = "Missions\\" + GameSession().missionName;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Cuts off the last folder but keeps the backslash before it: Missions\Camp\03 becomes
  // Missions\Camp\. Trailing backslashes are dropped first, or the cut would find the last of them
  // and remove nothing.
  const size_t cut = folder.rfind('\\');
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  try {
    // The request to pack takes effect only for a path inside the player profiles; elsewhere the
    // state is written as plain text.
    SaveCampaignStateFile(folder + name + ".txt", 0, true);
  } catch (const std::exception& e) {
    // A failed save becomes a warning, and the script goes on.
    ReportScriptWarning(call.rt, call.thread, std::string("SaveCampaignFile: ") + e.what());
  }
}

// New people come from set 1, apart from the progress kept in set 0, and the first of the name is
// used. A name without a living person gives 0.
void NewCharacterBuiltin(TBuiltinCall& call) {
  kit::Int(call, ChosenEntryExists(call.S(1), 1, 1) ? CreateStoredPerson(call.S(1), 1, 0, 1) : 0);
}

void PrepareNewCharacterBuiltin(TBuiltinCall& call) { kit::Bool(call, PrepareStoredPerson(call.S(1), 1, 1)); }

void TestVariableBuiltin(TBuiltinCall& call) { kit::Bool(call, CampaignVarExists(call.S(1), 0)); }
// Asks for the name, not for people: a name saved with an empty list still counts as existing,
// while CheckCharacterSet gives 0 for it.
void TestCharactersBuiltin(TBuiltinCall& call) { kit::Bool(call, CampaignCharacterExists(call.S(1), 0)); }
void CheckCharacterSetBuiltin(TBuiltinCall& call) { kit::Int(call, CountCampaignCharacters(call.S(1), 0)); }

void LoadVariableBuiltin(TBuiltinCall& call) {
  TScriptValue v;
  // The second argument is the default for a name that is not stored. A stored empty value counts
  // as found and does not bring the default.
  if (GetCampaignVariable(call.S(1), v, 0)) call.result = v;
  else call.result = call.V(2);
}

TScriptValue CreateWholeSet(const std::string& name) {
  std::vector<int32_t> ids;
  const int32_t n = CountCampaignCharacters(name, 0);
  // A person that cannot be created is left out rather than entered as 0, so the list may be
  // shorter than the set and its positions need not match the stored numbers.
  for (int32_t i = 1; i <= n; ++i)
    if (const int32_t id = CreateStoredPerson(name, i, 0, 0)) ids.push_back(id);
  return kit::IntList(ids);
}

// A class of 0 keeps the stored one; a number outside the set gives 0.
int32_t CreateOne(const std::string& name, int32_t n, int32_t cls) {
  return ChosenEntryExists(name, n, 0) ? CreateStoredPerson(name, n, cls, 0) : 0;
}

void CreateCharacterSetBuiltin(TBuiltinCall& call) { call.result = CreateWholeSet(call.S(1)); }
void CreateOneCharacterFromSetBuiltin(TBuiltinCall& call) { kit::Int(call, CreateOne(call.S(1), call.I(2), 0)); }
void CreateOneCharacterFromSetWithClassBuiltin(TBuiltinCall& call) {
  kit::Int(call, CreateOne(call.S(1), call.I(2), call.I(3)));
}
void CreateCharacterBuiltin(TBuiltinCall& call) { kit::Int(call, CreateOne(call.S(1), 1, 0)); }
void CreateCharacterWithClassBuiltin(TBuiltinCall& call) { kit::Int(call, CreateOne(call.S(1), 1, call.I(2))); }
void PrepareOneCharacterFromSetBuiltin(TBuiltinCall& call) {
  kit::Bool(call, PrepareStoredPerson(call.S(1), call.I(2), 0));
}
void PrepareCharacterBuiltin(TBuiltinCall& call) { kit::Bool(call, PrepareStoredPerson(call.S(1), 1, 0)); }
// The people come first and the name second in the script's call. The result tells whether the
// name already existed and was replaced, so the first save of a name gives false.
void SaveCharactersBuiltin(TBuiltinCall& call) { kit::Bool(call, StoreCampaignCharacter(call.S(2), call.L(1), 0)); }
void SaveVariableBuiltin(TBuiltinCall& call) { kit::Bool(call, StoreCampaignVariable(call.S(2), call.V(1), 0)); }
void DeleteCharactersBuiltin(TBuiltinCall& call) { kit::Bool(call, DeleteCampaignCharacter(call.S(1), 0)); }
void DeleteVariableBuiltin(TBuiltinCall& call) { kit::Bool(call, DeleteCampaignVariable(call.S(1), 0)); }

// What a thread's open people-selection or skills question keeps until its answer order comes
// (the question number is filled in when a saved game asks for it).
using TPendingChoice = TOpenPeopleChoice;
// One choice per thread, keyed by the thread's address; a new question replaces the old one.
// Callers keep a reference to an entry, which std::map leaves valid when other entries are added.
std::map<const TScriptThread*, TPendingChoice>& PendingChoices() {
  static std::map<const TScriptThread*, TPendingChoice> pending;
  return pending;
}

// Removes what it returns, so a choice is settled once. With nothing pending the result is an
// empty choice, over which the callers' loops do nothing.
TPendingChoice TakePendingChoice(const TScriptThread& thread) {
  auto& pending = PendingChoices();
  const auto it = pending.find(&thread);
  if (it == pending.end()) return {};
  TPendingChoice p = std::move(it->second);
  pending.erase(it);
  return p;
}

// The people of a selection that can move between taken and not taken (groups 3 and 4).
std::vector<int32_t> OfferedPeople(const TPendingChoice& c) {
  std::vector<int32_t> offered;
  for (const auto& e : c.entries)
    if (e.group == 3 || e.group == 4) offered.push_back(e.id);
  return offered;
}

// The game's own answer where no screen asks the player: the same order on every machine.
void SendGameAnswer(int32_t question, std::vector<int32_t> numbers) {
  // One order has room for kCommandUnitCapacity numbers; those beyond it are dropped from the end.
  if (numbers.size() > static_cast<size_t>(kCommandUnitCapacity)) numbers.resize(static_cast<size_t>(kCommandUnitCapacity));
  TCommandString text;
  if (WriteSelectionAnswer(ScriptScheduler().gameTick, question, numbers, text)) SendCommandString(text, kOrderFromGame);
}

// The people that groups 4 and 5 hold when the screen closes (those not taken) have their last
// mission lowered by one; the result is the people taken.
void TeamChosen(TScriptThread& thread, const std::vector<int32_t>& offered, const std::vector<int32_t>& chosen) {
  // The people of group 5 are never taken.
  std::vector<int32_t> notTaken;
  // The loop runs over a member of the returned temporary, which therefore lives until the loop
  // ends.
  for (const auto& e : TakePendingChoice(thread).entries)
    if (e.group == 5) notTaken.push_back(e.id);
  // With 7, 8 and 9 offered and 8 chosen, 7 and 9 join those not taken.
  for (int32_t id : offered)
    if (std::find(chosen.begin(), chosen.end(), id) == chosen.end()) notTaken.push_back(id);
  // An identifier that no longer names a person is passed over.
  for (int32_t id : notTaken)
    if (pjednotka p = kit::ArgUnit(id); IsPersonUnit(p)) --p->person.lastMission;
  // The built-in has long returned when the answer comes, so the script's result goes straight
  // into the waiting thread's accumulator.
  thread.accumulator = kit::IntList(chosen);
}

// Dividing by 30 undoes the factor in RewardPoints: 21000 points are shown as 700.
std::string SkillsText(int32_t points) {
  return "You gained " + std::to_string(points / 30) +
         " experience points for each of your characters. \n\n"
         "Select a character and then select skill you want to add experience to. "
         "Even if the skill does not increase (no yellow bar appears), experience isn't lost; "
         "it makes next level-up closer. \n"
         "When you go through all your characters, click OK.";
}

// The screen of an open choice. Without screens the game answers, with the people as given
// (group 3) or skill 1 for everyone: by its order, or at once for a choice a saved game brings
// back (the loading drops the orders made before the game goes on).
void ShowPeopleChoice(const TPendingChoice& c, bool restored) {
  const TWorldBuiltinHooks& h = WorldBuiltinHooks();
  std::vector<int32_t> answer;
  if (c.kind == kPeopleSelection) {
    if (h.showTeamSelection) return h.showTeamSelection(c.question, c.title, c.least, c.most, c.entries, c.classes);
    for (const auto& e : c.entries)
      if (e.group == 3) answer.push_back(e.id);
  } else {
    if (h.showSkillsUp) return h.showSkillsUp(c.question, SkillsText(c.points), c.people, c.points);
    answer.assign(c.people.size(), 1);
  }
  if (!restored) return SendGameAnswer(c.question, std::move(answer));
  // c may be the very entry that the answer's callback erases, so the numbers were gathered in
  // answer first and c is not read after this call.
  AnswerScriptSelection(c.question, answer.data(), static_cast<int32_t>(answer.size()));
}

void CharacterSelectionBuiltin(TBuiltinCall& call) {
  using TEntry = TWorldBuiltinHooks::TTeamEntry;
  std::vector<TEntry> entries;
  // The negative numbers are switches for the people after them. From this start the list 7, -3,
  // 8, -2, 9, -4, 10 puts 7 into group 2, 8 into group 3, 9 into group 4 and 10 into group 5.
  bool hired = true, changeable = false, changeClass = false;
  for (int32_t v : ListIntegers(call.L(4))) {
    switch (v) {
      case -1: hired = true; continue;
      case -2: hired = false; continue;
      case -3: changeable = true; continue;
      case -4: changeable = false; continue;
      case -5: changeClass = true; continue;
      case -6: changeClass = false; continue;
      default: break;
    }
    if (!IsPersonUnit(kit::ArgUnit(v))) continue;
    const int32_t group = hired ? (changeable ? 3 : 2) : (changeable ? 4 : 5);
    entries.push_back(TEntry{v, group, changeable, changeClass});
  }
  TPendingChoice pending;
  pending.kind = kPeopleSelection;
  // A reference into pending, so the limits go along when it is moved below. The 22 places let
  // classes 1 to 21 index directly; place 0 is not used.
  TWorldBuiltinHooks::TClassLimit (&classes)[22] = pending.classes;
  const TScriptValue& list = call.L(5);
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    const TScriptValue& e = list.ListElement(i);
    const std::vector<int32_t> v = ListIntegers(e);
    if (v.empty() || v[0] < 1 || v[0] > 21) continue;
    // An element {4, 1, 3} marks class 4 with at least 1 and at most 3. A bare 4 marks it and
    // leaves the limits at their defaults, as a list too short to name them does.
    TWorldBuiltinHooks::TClassLimit& c = classes[v[0]];
    c.marked = true;
    if (e.Kind() == TValueKind::List) {
      if (v.size() > 1) c.least = v[1];
      if (v.size() > 2) c.most = v[2];
    }
  }
  // Only the changeable people can move between taken (3) and not taken (4); group 5 stays out
  // and group 2 is not read.
  pending.title = call.S(1);
  pending.least = call.I(2);
  pending.most = call.I(3);
  pending.entries = std::move(entries);
  // Gathered before pending is moved from.
  const std::vector<int32_t> offered = OfferedPeople(pending);
  TPendingChoice& kept = PendingChoices()[&call.thread] = std::move(pending);
  // The answer is matched to the choice by this number, so it has to be stored before the screen
  // is shown.
  kept.question = AskScriptSelection(call.thread, offered, TeamChosen);
  ShowPeopleChoice(kept, false);
}

// 0 means no campaign mission, and RewardPeople then does nothing.
int32_t CampaignMission() {
  const TGameSessionState& s = GameSession();
  return s.nonCampaign ? 0 : s.missionNumber;
}

// Each rewarded person gets the points as experience in the skill chosen for it (1 when the
// answer names none); the voices come back.
void SkillsChosen(TScriptThread& thread, const std::vector<int32_t>& skills) {
  const TPendingChoice p = TakePendingChoice(thread);
  for (size_t i = 0; i < p.people.size(); ++i) {
    // With answers {3, 7} for three people, the first gets skill 3, the second skill 1 because 7
    // is out of range, and the third skill 1 because no answer is left for it.
    const int32_t skill = i < skills.size() && skills[i] >= 1 && skills[i] <= 4 ? skills[i] : 1;
    if (pjednotka u = kit::ArgUnit(p.people[i]); IsPersonUnit(u)) AddExperienceSpread(u, skill, p.points);
  }
  SessionRecords.exclamationsOff = false;
}

void RewardPeopleBuiltin(TBuiltinCall& call) {
  const int32_t mission = CampaignMission();
  // Returns before the voices are switched off, as no answer would come to switch them on again.
  if (mission == 0) return;
  SessionRecords.exclamationsOff = true;
  const TScriptValue medalsValue = ReadGameVariable(61);
  // The variable may hold the medals as a list, whose length counts, or as a plain number.
  const int32_t medals = medalsValue.Kind() == TValueKind::List ? medalsValue.ListCount() : ValueAsInteger(medalsValue);
  TPendingChoice pending;
  pending.kind = kSkillsChoice;
  // Filtered before the question is asked, because SkillsChosen pairs answers with people by
  // position.
  for (int32_t id : ListIntegers(call.L(1)))
    if (IsPersonUnit(kit::ArgUnit(id))) pending.people.push_back(id);
  pending.points = RewardPoints(mission, medals);
  TPendingChoice& kept = PendingChoices()[&call.thread] = std::move(pending);
  kept.question = AskScriptNumbers(call.thread, SkillsChosen);
  ShowPeopleChoice(kept, false);
}

void LoadCharacterBuiltin(TBuiltinCall& call) {
  const std::string& name = call.S(1);
  const int32_t cls = call.I(2), index = call.I(3);
  // A name missing from the progress falls back to the first person of that name in set 1; class
  // and index have no effect there.
  if (!CampaignCharacterExists(name, 0)) {
    kit::Int(call, ChosenEntryExists(name, 1, 1) ? CreateStoredPerson(name, 1, 0, 1) : 0);
  } else if (CountCampaignCharacters(name, 0) < 2) {
    // With one living person the index is ignored. A name stored without living people also comes
    // here and gives 0.
    kit::Int(call, CreateOne(name, 1, cls <= 0 ? 0 : cls));
  } else if (index <= 0) {
    // An index of 0 or less asks for the whole set as a list, with the stored classes kept; the
    // other branches give a single identifier.
    call.result = CreateWholeSet(name);
  } else {
    kit::Int(call, CreateOne(name, index, cls <= 0 ? 0 : cls));
  }
}

}  // namespace campaignbuiltins

// Multiplying before dividing keeps three medals exact: mission 5 has 1000 and 1700, so 3 * 700 /
// 3 + 1000 = 1700, times 30 is 51000, where dividing first would reach 1699. Two medals give 466 +
// 1000 = 1466, or 43980 points.
int32_t RewardPoints(int32_t mission, int32_t medals) {
  if (mission < 1 || mission > 20) return 0;
  medals = std::clamp(medals, 0, 3);
  const int32_t least = campaignbuiltins::kRewardLeast[mission], most = campaignbuiltins::kRewardMost[mission];
  return (medals * (most - least) / 3 + least) * 30;
}

// Walks the threads and not the map, whose order follows memory addresses and can differ from run
// to run.
std::vector<TOpenPeopleChoice> OpenPeopleChoices() {
  std::vector<TOpenPeopleChoice> open;
  // In the order of the threads; a choice whose thread no longer waits for it is gone.
  for (const auto& t : ScriptScheduler().threads) {
    const auto it = campaignbuiltins::PendingChoices().find(t.get());
    // An entry can outlast its question when the thread has died or waits for something else; it
    // is left out here but not erased.
    if (it == campaignbuiltins::PendingChoices().end() || !t->alive || t->waitKind != kWaitForAnswer ||
        t->waitHandle != static_cast<uint32_t>(it->second.question) || !ScriptQuestionOpen(t->waitHandle))
      continue;
    open.push_back(it->second);
  }
  return open;
}

namespace campaignbuiltins {
// The people selection that waits under the question number, none when there is none.
TPendingChoice* OpenSelection(int32_t question) {
  // The pointer leads into PendingChoices and holds until the choice is taken.
  for (auto& [thread, choice] : PendingChoices())
    if (choice.kind == kPeopleSelection && choice.question == question &&
        ScriptQuestionOpen(static_cast<uint32_t>(question)))
      return &choice;
  return nullptr;
}
}  // namespace campaignbuiltins

void ChangeSelectionClass(int32_t question, int32_t cls, const int32_t* ids, int32_t count) {
  using namespace campaignbuiltins;
  // The classes the screen's class buttons give.
  static constexpr int32_t kChoosable[] = {1, 2, 3, 4, 5, 8, 9};
  const TPendingChoice* choice = OpenSelection(question);
  // The class is looked up in the list first, which also keeps the index into classes within
  // bounds. A class the script did not mark is refused.
  if (!choice || std::find(std::begin(kChoosable), std::end(kChoosable), cls) == std::end(kChoosable) ||
      !choice->classes[cls].marked)
    return;
  for (int32_t i = 0; i < count; ++i) {
    const auto entry = std::find_if(choice->entries.begin(), choice->entries.end(),
                                    [&](const TWorldBuiltinHooks::TTeamEntry& e) { return e.id == ids[i]; });
    // Skips identifiers outside this selection and people listed without the class-change switch
    // (-5).
    if (entry == choice->entries.end() || !entry->changeClass) continue;
    // Takes effect at once, before the selection is answered.
    if (pjednotka p = kit::ArgUnit(ids[i]); IsPersonUnit(p)) SetHumanClass(p, cls);
  }
}

// An end code already set is kept, and a number with no open selection does nothing.
void CancelSelection(int32_t question) {
  // The player leaves the campaign's mission rather than choose.
  if (campaignbuiltins::OpenSelection(question) && GameSession().missionEndCode == 0) GameSession().missionEndCode = -4;
}

bool RestorePeopleChoice(const TOpenPeopleChoice& choice) {
  using namespace campaignbuiltins;
  if (choice.kind != kPeopleSelection && choice.kind != kSkillsChoice) return false;
  // The choice finds its thread by the question number waited for, since the map's key is an
  // address that a saved game cannot carry. The threads must be loaded before this is called.
  for (const auto& t : ScriptScheduler().threads)
    if (t->alive && t->waitKind == kWaitForAnswer && t->waitHandle == static_cast<uint32_t>(choice.question)) {
      // Kept before ShowPeopleChoice, which without screens answers at once, and the callback then
      // takes the entry from here.
      TPendingChoice& kept = PendingChoices()[t.get()] = choice;
      if (kept.kind == kPeopleSelection)
        RestoreScriptSelection(kept.question, OfferedPeople(kept), TeamChosen);
      else
        RestoreScriptNumbers(kept.question, SkillsChosen);
      ShowPeopleChoice(kept, true);
      return true;
    }
  return false;
}

void RegisterCampaignBuiltins() {
  using namespace campaignbuiltins;
  RegisterBuiltinHandler(kOpenCampaignFile, OpenCampaignFileBuiltin);
  RegisterBuiltinHandler(kSaveCampaignFile, SaveCampaignFileBuiltin);
  RegisterBuiltinHandler(kNewCharacter, NewCharacterBuiltin);
  RegisterBuiltinHandler(kPrepareNewCharacter, PrepareNewCharacterBuiltin);
  RegisterBuiltinHandler(kTestVariable, TestVariableBuiltin);
  RegisterBuiltinHandler(kTestCharacters, TestCharactersBuiltin);
  RegisterBuiltinHandler(kCheckCharacterSet, CheckCharacterSetBuiltin);
  RegisterBuiltinHandler(kLoadVariable, LoadVariableBuiltin);
  RegisterBuiltinHandler(kCreateCharacterSet, CreateCharacterSetBuiltin);
  RegisterBuiltinHandler(kCreateOneCharacterFromSet, CreateOneCharacterFromSetBuiltin);
  RegisterBuiltinHandler(kCreateOneCharacterFromSetWithClass, CreateOneCharacterFromSetWithClassBuiltin);
  RegisterBuiltinHandler(kCreateCharacter, CreateCharacterBuiltin);
  RegisterBuiltinHandler(kCreateCharacterWithClass, CreateCharacterWithClassBuiltin);
  RegisterBuiltinHandler(kPrepareOneCharacterFromSet, PrepareOneCharacterFromSetBuiltin);
  RegisterBuiltinHandler(kPrepareCharacter, PrepareCharacterBuiltin);
  RegisterBuiltinHandler(kSaveCharacters, SaveCharactersBuiltin);
  RegisterBuiltinHandler(kSaveVariable, SaveVariableBuiltin);
  RegisterBuiltinHandler(kDeleteCharacters, DeleteCharactersBuiltin);
  RegisterBuiltinHandler(kDeleteVariable, DeleteVariableBuiltin);
  // Choices left from an earlier game are keyed by threads that may be gone, and a new thread
  // could get the same address.
  PendingChoices().clear();
  RegisterBuiltinHandler(kCharacterSelection, CharacterSelectionBuiltin);
  RegisterBuiltinHandler(kRewardPeople, RewardPeopleBuiltin);
  RegisterBuiltinHandler(kLoadCharacter, LoadCharacterBuiltin);
}

}  // namespace zk
