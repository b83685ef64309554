// The campaign definition "Campaigns\<prefix>\missions.dat": the missions of one campaign, what
// comes before each and what follows it by outcome or by the player's answer.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zk {

inline constexpr int32_t kCampaignMaxMission = 30;
inline constexpr int32_t kCampaignMaxAnswers = 3;

struct TCampaignMission {
  std::u16string name;
  std::string map;
  int32_t subCampaign = 0;
  int32_t previous = 0;
  int32_t nextCount = 0;  // 0: the campaign ends after this mission
  std::u16string question;
  std::array<int32_t, 5> nextMissions{};    // 1..4 used
  std::array<std::u16string, 4> answers;    // 1..3 used
  bool video = false;
  bool email = false;
  std::string videoName;
  bool questionFlag = false;
};

struct tcampaign {
  std::u16string name;
  std::array<TCampaignMission, kCampaignMaxMission + 1> missions;  // numbers 0 to 30
};

// The one loaded campaign.
tcampaign& CampaignRecord();

// Reads the UTF-16 bytes of a missions.dat into the record. Missions the file does not mention
// keep their values. A number where none is, a mission number (its own, the one before or one
// that follows) outside 0 to 30, more than three answers or following missions raise EReadException naming the file; the record is then unchanged.
void ParseCampaignDefinition(const std::string& bytes, const std::string& fileName, tcampaign& record);

// The prefix becomes the session's campaign prefix; its missions.dat (language variant first) is
// read into the record and, when a profile is current, the campaign-save tree is rebuilt.
void LoadCampaignDefinition(const std::string& prefix);

// "Mp", "Am", "Ar", "Ru", "Ap" for the campaign numbers 0 to 4; empty for any other.
std::string CampaignPrefixOfNumber(int32_t campaign);

// The following mission for outcome i of the mission (0 outside the record).
int32_t CampaignNextMission(const tcampaign& record, int32_t mission, int32_t outcome);

}  // namespace zk
