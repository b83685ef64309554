/*
 * Plays spoken lines for units and keeps the shared record of who is speaking and with what
 * subtitle. An exclamation starts in PlayExclamation, which tests whether a cry may sound now and
 * turns the situation into an entry number; SayExclamation finds the speaking person, draws a
 * variant and looks up its text; PlayUnitExclamationFile puts the sound into the person's main
 * slot. Mission lines go through PlayDialogLine into the same slot, so a new line replaces the one
 * still playing there. Both routes resolve file names through FindDialogSound.
 */
#include "engine/media/MSpeech.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MUnitSounds.h"
#include "engine/script/SGameVariables.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UWorldHooks.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace zk {

namespace {

constexpr int32_t kIngameVideoVariable = 52;
constexpr int32_t kStopTalkingVariable = 56;

bool GameFlag(int32_t n) { return ValueAsInteger(ReadGameVariable(n)) != 0; }

int32_t Draw(int32_t n) { return SoundRandom().Random(n); }


// A handle other than -1 can belong to a sound that has already ended, so IsPlaying must decide.
bool MainSoundPlaying(const tclovek* u) {
  return u->soundSlots[kMainSoundSlot - 1] != -1 && SoundSystem().IsPlaying(u->soundSlots[kMainSoundSlot - 1]);
}

bool CanSpeak(const tclovek* u) { return !IsPersonUnit(u) || (u->lives > kLivesDying && u->person.stunTicks == 0); }

bool UpperEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::u16string ExclamationText(const std::string& key) {
  for (const auto& [k, t] : exclamationTexts)
    if (UpperEquals(k, key)) return t.text;
  return {};
}

}  // namespace

TSpeechState& SpeechState() {
  static TSpeechState state;
  return state;
}

// Every field goes back to its default, the dialogue block included. No sound is stopped, and its
// handle is lost here.
void ResetSpeechState() { SpeechState() = TSpeechState{}; }

TRuntimeRandom& SoundRandom() {
  static TRuntimeRandom random;
  return random;
}

void SeedSoundRandom(uint32_t seed) { SoundRandom().Seed = seed; }

bool FindDialogSound(std::string& name) {
  TSoundArchives& a = SoundArchives();
  // Each suffix brings its own backslash, since folder, suffix and name are joined directly; an
  // empty TextsLanguageSuffix therefore becomes a plain one. The last suffix turns "X" into
  // "Dialogs\X".
  const std::string suffixes[] = {LanguageFolderSuffix, TextsLanguageSuffix.empty() ? "\\" : TextsLanguageSuffix, "\\"};
  // The extra archive is searched through all folders and suffixes first, so even its plain file
  // beats a localized one in the main archive.
  for (TPak* pak : {a.extra.get(), a.main.get()}) {
    if (!pak) continue;
    for (const char* folder : {"Dialogs", "Sound\\Dialogs"})
      for (const std::string& suffix : suffixes) {
        const std::string candidate = folder + suffix + name;
        if (pak->Vfs().FileExists(candidate + ".wav")) {
          name = candidate;
          return true;
        }
      }
  }
  return false;
}

// Bracketed groups become a space, then each "***" does, then outer spaces go and runs of spaces
// shrink to one: "(calm) Yes [pause (long)] sir" ends as "Yes sir".
void StripDialogMarkup(std::u16string& text) {
  for (;;) {
    const size_t round = text.find(u'('), square = text.find(u'[');
    const size_t open = std::min(round, square);
    if (open == std::u16string::npos) break;
    // The matching close of the group, nested groups of either kind skipped.
    std::vector<char16_t> want;
    size_t close = std::u16string::npos;
    for (size_t i = open; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c == u'(') want.push_back(u')');
      else if (c == u'[') want.push_back(u']');
      else if (!want.empty() && c == want.back()) {
        want.pop_back();
        if (want.empty()) {
          close = i;
          break;
        }
      }
    }
    // An unclosed group ends the loop and stays in the text, as do complete groups after it. In
    // "(a [b) c" the round close is not the awaited square one, so nothing matches.
    if (close == std::u16string::npos) break;
    text.replace(open, close - open + 1, u" ");
  }
  for (size_t at; (at = text.find(u"***")) != std::u16string::npos;) text.replace(at, 3, u" ");
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
  std::u16string out;
  for (char16_t c : text)
    if (!(c == u' ' && !out.empty() && out.back() == u' ')) out += c;
  text = out;
}

// Ten characters give 70 * 10 + 1000 = 1700 ms. PlayDialogLine passes the subtitle before its
// markup is stripped, so bracketed text counts too.
int32_t SilentLineMs(const std::u16string& subtitle) { return 70 * static_cast<int32_t>(subtitle.size()) + 1000; }

int32_t PlayDialogLine(tclovek* unit, std::string name, const std::u16string& subtitle, bool blocks, bool radio) {
  FindDialogSound(name);
  TSoundSystem& s = SoundSystem();
  // Stopped before the slot gets its new handle; afterwards the unit would no longer lead to the
  // old sound.
  if (unit && MainSoundPlaying(unit)) s.Stop(unit->soundSlots[kMainSoundSlot - 1], false);
  int32_t handle = 0;
  if (name != "?" && SoundFileExists(name + ".wav")) {
    handle = s.PlaySound(name + ".wav", false, SoundVolumes().speech, false);
  } else {
    if (name != "?" && !name.empty()) NoteMissingSound("Dialogs\\" + name + ".wav");
    handle = s.AddSilentSound(SilentLineMs(subtitle));
  }
  TSpeechState& sp = SpeechState();
  if (unit) unit->soundSlots[kMainSoundSlot - 1] = handle;
  sp.currentSpeech = handle;
  sp.speaker = unit ? unit->id : 0;
  sp.subtitle = subtitle;
  sp.faceMark = false;
  sp.radio = radio;
  StripDialogMarkup(sp.subtitle);
  // PlayExclamation stays quiet for all units while this one's main slot plays. A line that does
  // not block leaves an earlier value in place.
  if (blocks && unit) sp.dialogueSpeaker = unit->id;
  return handle;
}

// The dialogue file is only a condition: if it is found the radio effect plays, and the current
// speech does not change.
void PlayRadioMessage(const std::string& name) {
  std::string found = name;
  if (FindDialogSound(found))
    SoundSystem().PlaySound("Effects\\People\\Radio.wav", false, SoundVolumes().speech, false);
}

std::string VoiceGroupName(int32_t voice) {
  for (int32_t i = 1; i <= std::min(voiceCount, 35); ++i)
    if (defvoices[i].value == voice) return defvoices[i].name;
  return {};
}

// Draws a group number from 1 up, with the first favoured; 0 means there is none. A draw of 60
// gives group 1 of two but group 2 of three. A single group uses up a draw as well, so the random
// stream moves on.
int32_t ChooseExclamationGroup(int32_t entry) {
  if (entry < 1 || entry > 60) return 0;
  const int32_t groups = defexclamations[entry].groupCount;
  if (groups == 0) return 0;
  const int32_t r = Draw(100);
  if (groups == 1) return 1;
  if (groups == 2) return r <= 66 ? 1 : 2;
  return r < 50 ? 1 : r <= 82 ? 2 : 3;
}

// Joins entry name, voice name and group number with hyphens, or returns an empty string when the
// voice has no variant. A redirect in the table changes entry for the caller too, and
// SayExclamation then reads the flags of that entry.
std::string ExclamationFileCode(int32_t& entry, int32_t voice) {
  const std::string name = VoiceGroupName(voice);
  if (name.empty()) return {};
  int32_t g = ChooseExclamationGroup(entry);
  if (g == 0) return {};
  std::string code;
  for (int32_t i = 1; i <= 35; ++i) {
    const texclamationitem& item = defexclamations[entry].groups[g][i];
    if (item.target != voice) continue;
    if (item.next == 0) {
      code = defexclamations[entry].name;
    } else if (item.next >= 1 && item.next <= exclamationCount) {
      // A redirect is followed one step only: a new group is drawn in the other entry, and the
      // item with the same index there must have next 0, otherwise the code stays empty.
      entry = item.next;
      g = ChooseExclamationGroup(entry);
      if (g == 0) return {};
      if (defexclamations[entry].groups[g][i].next == 0) code = defexclamations[entry].name;
    }
    break;
  }
  if (!code.empty()) code += "-" + name + "-" + std::to_string(g);
  return code;
}

std::string ExclamationFolder(int32_t nation) {
  if (nation == 1 || nation == 2) return "AM\\Exclamations\\";
  if (nation == 3) return "RU\\Exclamations\\";
  return "Nature\\";
}

namespace {

// The archives' answers for exclamation sounds, valid while the archives, the mod and the
// language folders stay what they were when the names were looked up.
struct TExclamationFiles {
  uint32_t generation = 0;
  const TPak* main = nullptr;
  const TPak* extra = nullptr;
  bool modActive = false;
  std::string modDir, languageSuffix, textsSuffix;
  std::unordered_map<std::string, std::string> files;  // path -> file name, "" when none
};

TExclamationFiles& ExclamationFiles() {
  static TExclamationFiles cache;
  return cache;
}

}  // namespace

// The reference points into the cache and lasts until the cache is cleared; adding other names
// does not move it. Misses are kept as empty strings, so they cost one search.
const std::string& ExclamationSoundFile(const std::string& path) {
  TExclamationFiles& c = ExclamationFiles();
  const TSoundArchives& a = SoundArchives();
  if (c.generation != SoundArchivesGeneration() || c.main != a.main.get() || c.extra != a.extra.get() ||
      c.modActive != ModActive || c.modDir != ModDir || c.languageSuffix != LanguageFolderSuffix ||
      c.textsSuffix != TextsLanguageSuffix) {
    c.files.clear();
    c.generation = SoundArchivesGeneration();
    c.main = a.main.get();
    c.extra = a.extra.get();
    c.modActive = ModActive;
    c.modDir = ModDir;
    c.languageSuffix = LanguageFolderSuffix;
    c.textsSuffix = TextsLanguageSuffix;
  }
  const auto found = c.files.find(path);
  if (found != c.files.end()) return found->second;
  std::string name = path;
  FindDialogSound(name);
  std::string file;
  if (name != "?" && SoundFileExists(name + ".wav")) file = name + ".wav";
  return c.files.emplace(path, std::move(file)).first->second;
}

void PlayUnitExclamationFile(tclovek* u, const std::string& code, const std::u16string& subtitle, bool becomesCurrent) {
  if (GameFlag(kStopTalkingVariable) || !IsPersonUnit(u)) return;
  TSoundSystem& s = SoundSystem();
  int32_t& slot = u->soundSlots[kMainSoundSlot - 1];
  if (MainSoundPlaying(u)) s.Stop(slot, false);
  const std::string& file = ExclamationSoundFile(ExclamationFolder(u->nation) + code);
  // A silent sound keeps the slot busy for as long as the text needs. With a file, units of the
  // local side are heard at speech volume without a position, others from their place on the map
  // at effects volume.
  if (file.empty()) slot = s.AddSilentSound(SilentLineMs(subtitle));
  else if (u->side == RuleLocalSide()) slot = s.PlaySound(file, false, SoundVolumes().speech, false);
  else slot = s.PlayAt(file, UnitSoundX(u), UnitSoundY(u), false, SoundVolumes().effects, false);
  TSpeechState& sp = SpeechState();
  if (becomesCurrent) {
    sp.currentSpeech = slot;
    sp.faceMark = false;
    sp.speaker = u->id;
    sp.subtitle = subtitle;
    sp.radio = false;
    StripDialogMarkup(sp.subtitle);
  }
  sp.dialogueSpeaker = 0;
}

// Only persons have a voice, so a vehicle speaks through its driver, or else its remote driver.
// Voices 101 and 201 stay quiet unless always is set.
void SayExclamation(int32_t entry, tclovek* unit, bool always) {
  tclovek* speaker = unit;
  if (IsVehicleUnit(unit)) speaker = unit->vehicle.driver ? unit->vehicle.driver : unit->vehicle.remoteDriver;
  if (!IsPersonUnit(speaker)) return;
  const int32_t voice = speaker->person.voice;
  if ((voice == 101 || voice == 201) && !always) return;
  std::string code = ExclamationFileCode(entry, voice);
  // Must come after ExclamationFileCode, which may have moved entry to a redirect target; the
  // clamp keeps the index within 1 to 60.
  const tdefexclamation& e = defexclamations[std::clamp(entry, 1, 60)];
  const bool heard = (speaker->side != 0 && speaker->side == RuleLocalSide()) || e.enemy;
  if (!heard) return;
  // This tests for a recorded handle, not for a sound that is still playing.
  const bool becomesCurrent = e.display && SpeechState().currentSpeech == -1;
  if (code.empty()) return;
  code = "EX_" + code;
  const std::u16string subtitle = ExclamationText(code);
  PlayUnitExclamationFile(speaker, code, subtitle, becomesCurrent);
  if (!subtitle.empty() && e.log && SoundInterfaceHooks().addLogLine)
    SoundInterfaceHooks().addLogLine(AnsiToWide(speaker->person.name) + u": " + subtitle);
}

// The checks run from general to special, and the first that fails ends the call without a cry.
// Then type picks the case, kind and code refine it, and forced skips the CanSpeak test of type 7
// and the timing and chance tests of type 9.
void PlayExclamation(int32_t type, tclovek* u, int32_t kind, char code, bool forced, bool wounded) {
  const TSpeechState& sp = SpeechState();
  if (MapLoadingFlag) return;
  if (sp.silentEvaluation && !wounded && !sp.reactionHeld) return;
  if (SessionRecords.exclamationsOff) return;
  if ((GameFlag(kIngameVideoVariable) || GameFlag(kStopTalkingVariable)) && !SessionRecords.exclamationsInSpecialStates)
    return;
  if (GameSession().tick < 10) return;
  // The recorded id can outlast its line, so the block holds only while the unit is found and its
  // main sound plays.
  if (sp.dialogueSpeaker != 0) {
    const tclovek* d = UnitById(sp.dialogueSpeaker);
    if (d && MainSoundPlaying(d)) return;
  }
  if (!u) return;
  if (IsPersonUnit(u)) {
    const int32_t t = GetHumanClassType(u);
    if (t < 1 || t > 6) return;
    // A person is not interrupted, except by type 8. For a vehicle the driver's slot is not tested
    // here.
    if (type != 8 && MainSoundPlaying(u)) return;
  }
  const bool can = CanSpeak(u);
  const int32_t tick = GameSession().tick;
  const int32_t id = u->id;
  auto say = [u](int32_t entry, bool always, tclovek* who = nullptr) { SayExclamation(entry, who ? who : u, always); };
  switch (type) {
    case 0:
      if (IsPersonUnit(u)) {
        if (!can) return;
        // The first task outranks the place: with one of these four codes entry 2 is said even
        // inside a container.
        const uint8_t first = u->tasks ? u->tasks->code : 0;
        if (first == '%' || first == '&' || first == 'A' || first == '|') say(2, false);
        else if (!u->person.container) say(1, false);
        else say(IsVehicleUnit(u->person.container) ? 3 : 5, false);
      } else if (IsVehicleUnit(u)) {
        if (u->vehicle.control == 2 && u->vehicle.remoteDriver) say(4, false, u->vehicle.remoteDriver);
        else if (u->vehicle.control == 1 && u->vehicle.driver) say(3, false, u->vehicle.driver);
      } else if (IsBuildingUnit(u) && u->building.insideCount > 0) {
        const int32_t n = std::min<int32_t>(u->building.insideCount, 16);
        if (tclovek* p = u->building.inside[Draw(n)]) say(5, false, p);
      }
      return;
    case 1: {
      // CanSpeak matters only for a unit without tasks; exactly one task, or kind 2, passes
      // without it.
      if (!u->planActive || !((can && !u->tasks) || TaskCount(u) == 1 || kind == 2)) return;
      switch (code) {
        case '*': case 'A': case 'p': case '|': say(9, true); return;
        case 'B': say(10, false); return;
        case 'M': case 'a': say(7, false); return;
        case 'T': say(13, false); return;
        case 'i': say(12, false); return;
        case 'l': say(11, false); return;
        default: say(6, false); return;
      }
    }
    case 2: {
      if (!can) return;
      if (kind == 3) {
        if (!u->tasks && Draw(100) < 30) say(16, false);
        return;
      }
      // These are said with always set, so voices 101 and 201 utter them too, unlike kinds 3, 15
      // and 16.
      static const std::pair<int32_t, int32_t> byKind[] = {{4, 24}, {5, 26}, {6, 25}, {8, 28}, {9, 27},
                                                           {10, 20}, {11, 20}, {12, 23}, {13, 21}, {14, 22}};
      for (const auto& [k, entry] : byKind)
        if (k == kind) {
          say(entry, true);
          return;
        }
      if (kind == 15) say(18, false);
      else if (kind == 16 && Draw(100) < 30) say(17, false);
      return;
    }
    case 3:
      if (can) say(8, false);
      return;
    case 4:
      if (IsPersonUnit(u) && can) {
        const int32_t cls = u->person.class_;
        say(cls == 1 ? 30 : cls == 5 ? 31 : cls == 8 ? 33 : cls == 9 ? 32 : 29, true);
      }
      return;
    case 5:
      if (IsPersonUnit(u) && can && kind >= 20 && kind <= 23) say(kind == 20 ? 44 : kind == 21 ? 46 : kind == 22 ? 45 : 47, true);
      return;
    case 6:
      if (can && kind >= 24 && kind <= 28) say(kind == 24 ? 41 : kind == 25 ? 40 : kind == 26 ? 39 : kind == 27 ? 43 : 42, true);
      return;
    case 7:
      if (!(can || forced)) return;
      if (IsPersonUnit(u)) {
        if (kind == 3) say(34, true);
        else if (kind >= 17 && kind <= 19) say(kind == 17 ? 35 : kind == 18 ? 36 : 37, true);
      } else if (kind == 3) {
        say(34, true);
      }
      return;
    case 8:
      // Adding the id spreads units over different ticks: unit 7 is due at ticks 23, 53 and 83. A
      // call that skips the due tick misses the chance.
      if (can && u->planActive && (tick + id) % 30 == 0 && Draw(100) < 50) say(15, false);
      return;
    case 9:
      if (!can) return;
      switch (kind) {
        case 29:
          // Since 34 is one less than 35, a unit is due when tick and id leave the same remainder:
          // unit 3 at tick 38, as 38 + 102 = 140. A forced cry makes no chance draw here.
          if (forced || ((tick + 34 * id) % 35 == 0 && Draw(100) < 10)) say(48, true);
          return;
        case 30: say(49, true); return;
        case 31:
          if (forced || ((tick + id) % 140 == 0 && Draw(100) < 40)) say(50, true);
          return;
        case 32:
        case 33:
          if (forced || ((tick + 34 * id) % 350 == 0 && Draw(100) < 40)) say(kind == 32 ? 51 : 52, true);
          return;
        case 34:
          if (forced || ((tick + 34 * id) % 525 == 0 && Draw(100) < 2)) say(38, false);
          return;
        case 35: say(53, true); return;
        default: return;
      }
    default:
      return;
  }
}

bool SpeechPlaying() {
  const int32_t h = SpeechState().currentSpeech;
  return h != -1 && SoundSystem().IsPlaying(h);
}

// Handle, speaker and subtitle stay recorded, so SpeechPlaying, not currentSpeech alone, tells
// whether the line still sounds.
void StopSpeech() {
  TSpeechState& sp = SpeechState();
  if (sp.currentSpeech != -1) SoundSystem().Stop(sp.currentSpeech, false);
}

}  // namespace zk
