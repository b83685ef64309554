/*
 * Turns the words of a missions.dat into the one shared campaign record and answers which mission
 * follows another. LoadCampaignDefinition checks the prefix, gets the bytes through the game-file
 * hook and passes them to the parser, which fills a copy of the record word by word through
 * TReader. The session takes the new prefix only after parsing has succeeded, and the save tree is
 * rebuilt last, because node titles are made from both the prefix and the record.
 */
#include "engine/session/UCampaignDefinition.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/USessionState.h"
#include "platform/text/CodePage.h"

namespace zk {

tcampaign& CampaignRecord() {
  static tcampaign record;
  return record;
}

namespace campaign_definition {

struct TReader {
  TUniSoubor file;
  const std::string& fileName;

  [[noreturn]] void Fail(const std::string& message) const {
    throw EReadException("Campaign definition " + fileName + ": " + message);
  }
  std::u16string Word() { return ReadUniDataWord(file); }
  // A word that must be there: the data ending here is an error.
  std::u16string Value(const char* what) {
    std::u16string w = Word();
    if (IsEndWord(w)) Fail(std::string("the file ends where ") + what + " should stand");
    return w;
  }
  int32_t Number(const char* what) {
    const std::string w = UniToSingleByte(Value(what));
    // A word that is no number is reported through Fail, so the caller sees one kind of error and
    // it names the file.
    try {
      return DataStrToInt(w);
    } catch (const EConvertError& e) {
      Fail(e.what());
    }
  }
  // The result serves as a loop bound over fixed arrays, so the limit given here must fit the
  // slots the caller fills.
  int32_t Count(const char* what, int32_t most) {
    const int32_t k = Number(what);
    if (k < 0 || k > most)
      Fail(std::string(what) + " " + std::to_string(k) + " is not between 0 and " + std::to_string(most));
    return k;
  }
  int32_t Mission(const char* what) {
    const int32_t n = Number(what);
    if (n < 0 || n > kCampaignMaxMission)
      Fail(std::string(what) + " " + std::to_string(n) + " is not between 0 and " + std::to_string(kCampaignMaxMission));
    return n;
  }
};

}  // namespace campaign_definition

void ParseCampaignDefinition(const std::string& bytes, const std::string& fileName, tcampaign& record) {
  campaign_definition::TReader r{{}, fileName};
  OpenUniDataBuffer(r.file, bytes);
  tcampaign next = record;  // taken over only when the whole file was read
  std::u16string w;
  do w = r.Word();
  while (w != u"CAMPAIGN" && !IsEndWord(w));
  if (IsEndWord(w)) {  // no campaign in the file: nothing to apply
    record = next;
    return;
  }
  next.name = r.Value("the campaign name");
  // Entries that come before the first MISSION word go to mission 1.
  TCampaignMission* m = &next.missions[1];
  // Unknown words are skipped, and data that ends without END_OF_CAMPAIGN is accepted like a
  // closed campaign.
  for (w = r.Word(); w != u"END_OF_CAMPAIGN" && !IsEndWord(w); w = r.Word()) {
    if (w == u"MISSION") {
      const int32_t n = r.Mission("MISSION");
      m = &next.missions[static_cast<size_t>(n)];
      // Only these fields start afresh with a MISSION entry. The map, the links and the
      // sub-campaign keep what the copied record held unless the entry sets them.
      m->video = m->email = m->questionFlag = false;
      m->videoName.clear();
      m->name = u"Mission " + AnsiToWide(std::to_string(n));
    } else if (w == u"NAME") {
      m->name = r.Value("NAME");
    } else if (w == u"MAP") {
      m->map = UniToSingleByte(r.Value("MAP"));
    } else if (w == u"PREV") {
      m->previous = r.Mission("PREV");
    } else if (w == u"SUBCAMP") {
      m->subCampaign = r.Number("SUBCAMP");
    } else if (w == u"NEXT") {
      m->nextMissions[1] = r.Mission("NEXT");
      m->nextCount = 1;
    } else if (w == u"FINISH") {
      m->nextCount = 0;
    } else if (w == u"VIDEO") {
      m->video = r.Number("VIDEO") == 1;
    } else if (w == u"VIDEONAME") {
      m->videoName = UniToSingleByte(r.Value("VIDEONAME"));
    } else if (w == u"EMAIL") {
      m->email = r.Number("EMAIL") == 1;
    } else if (w == u"NEXTQ") {
      m->questionFlag = true;
      m->question = r.Value("the NEXTQ question");
      const int32_t k = r.Count("NEXTQ answer count", kCampaignMaxAnswers);
      m->nextCount = k;
      for (size_t i = 1; i <= static_cast<size_t>(k); ++i) {
        m->answers[i] = r.Value("a NEXTQ answer");
        m->nextMissions[i] = r.Mission("a NEXTQ mission");
      }
    } else if (w == u"NEXTM") {
      // The missions read go to slots 2 to 4 and slot 1 repeats the first of them: a count of 3
      // followed by 5 6 7 gives slots 1 to 4 the values 5, 5, 6, 7. The limit of 3 keeps the last
      // index at 4, the end of the array.
      const int32_t k = r.Count("NEXTM mission count", 3);
      for (size_t i = 2; i <= static_cast<size_t>(k) + 1; ++i) m->nextMissions[i] = r.Mission("a NEXTM mission");
      if (k > 0) m->nextMissions[1] = m->nextMissions[2];
      m->nextCount = 1;
    }
  }
  record = std::move(next);
}

void LoadCampaignDefinition(const std::string& prefix) {
  CheckCampaignPrefix(prefix);
  const std::string name = GameLocalizedName("Campaigns\\" + prefix + "\\missions.dat");
  std::string bytes;
  // An unset hook or a failed load counts as an empty file and raises no error here.
  if (const auto& load = GetDataFileHooks().LoadGameFile; !load || !load(name, bytes)) bytes.clear();
  ParseCampaignDefinition(bytes, name, CampaignRecord());
  // A refused definition leaves the campaign that was loaded, with its prefix.
  GameSession().campaignPrefix = prefix;
  if (!CurrentProfileName.empty()) ListCampaignSaves();
}

std::string CampaignPrefixOfNumber(int32_t campaign) {
  static const char* const kPrefixes[] = {"Mp", "Am", "Ar", "Ru", "Ap"};
  return campaign >= 0 && campaign <= 4 ? kPrefixes[campaign] : "";
}

int32_t CampaignNextMission(const tcampaign& record, int32_t mission, int32_t outcome) {
  // Outcomes 1 to 4 are the used slots. The count nextCount is not consulted, so the slots NEXTM
  // fills beyond the first can be reached although it sets the count to 1.
  if (mission < 0 || mission > kCampaignMaxMission || outcome < 1 || outcome > 4) return 0;
  return record.missions[static_cast<size_t>(mission)].nextMissions[static_cast<size_t>(outcome)];
}

}  // namespace zk
