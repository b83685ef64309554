// The campaign definition missions.dat.
#include "engine/foundation/EReadException.h"
#include "engine/session/UCampaignDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk {
namespace {

// A UTF-16 file of the text, with its byte-order mark.
std::string MissionsDat(const std::string& text) {
  // The mark FF FE means little-endian, so each character's own byte comes first and a zero byte
  // follows. This holds for ASCII text only.
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Starts from a fresh record, because parsing keeps whatever the file does not mention.
tcampaign Parsed(const std::string& text) {
  tcampaign record;
  ParseCampaignDefinition(MissionsDat(text), "missions.dat", record);
  return record;
}

// One text covers the grammar: words in braces are skipped, entries before the first MISSION
// belong to mission 1, and quotes hold a text of several words together.
TEST(CampaignDefinition, ReadsTheMissionsAndTheirFollowers) {
  const tcampaign c = Parsed(
      "{ made for the tests } CAMPAIGN \"Two Rivers\"\n"
      "NAME \"First light\" MAP 01 NEXT 2\n"
      "MISSION 2 MAP 02 PREV 1 SUBCAMP 3 NEXTM 2 5 6 VIDEO 1 VIDEONAME intro EMAIL 2\n"
      "MISSION 3 NAME \"Fork\" NEXTQ \"Which way?\" 2 \"North\" 4 \"South\" 7\n"
      "MISSION 4 NEXT 9 FINISH VIDEO 2\n"
      "MISSION 5\n"
      "END_OF_CAMPAIGN MISSION 6 NAME \"after the end\"");
  EXPECT_EQ(c.name, u"Two Rivers");
  const auto& m1 = c.missions[1];
  EXPECT_EQ(m1.name, u"First light");
  EXPECT_EQ(m1.map, "01");
  EXPECT_EQ(m1.nextCount, 1);
  EXPECT_EQ(m1.nextMissions[1], 2);

  // NEXTM 2 5 6: outcomes 1 and 2 lead to 5, outcome 3 to 6.
  const auto& m2 = c.missions[2];
  // NEXTM lists missions by outcome, not choices for the player, so the count is 1 although two
  // missions are named. The last one listed comes at outcome 3.
  EXPECT_EQ(m2.nextCount, 1);
  EXPECT_EQ((std::vector<int32_t>{m2.nextMissions[1], m2.nextMissions[2], m2.nextMissions[3]}),
            (std::vector<int32_t>{5, 5, 6}));
  EXPECT_EQ(CampaignNextMission(c, 2, 3), 6);
  EXPECT_EQ(m2.previous, 1);
  EXPECT_EQ(m2.subCampaign, 3);
  EXPECT_TRUE(m2.video);
  EXPECT_EQ(m2.videoName, "intro");
  // EMAIL 2 does not set the flag, just as VIDEO 2 does not for mission 4.
  EXPECT_FALSE(m2.email);
  // A mission without a NAME is called after its number.
  EXPECT_EQ(m2.name, u"Mission 2");

  const auto& m3 = c.missions[3];
  EXPECT_TRUE(m3.questionFlag);
  EXPECT_EQ(m3.question, u"Which way?");
  // After NEXTQ the count is the number of answers, and answer n leads to nextMissions[n]; both
  // arrays are used from 1.
  EXPECT_EQ(m3.nextCount, 2);
  EXPECT_EQ(m3.answers[1], u"North");
  EXPECT_EQ(m3.answers[2], u"South");
  EXPECT_EQ(m3.nextMissions[1], 4);
  EXPECT_EQ(m3.nextMissions[2], 7);

  // FINISH after NEXT keeps the mission but ends the campaign; VIDEO 2 is no video.
  EXPECT_EQ(c.missions[4].nextCount, 0);
  EXPECT_EQ(c.missions[4].nextMissions[1], 9);
  EXPECT_FALSE(c.missions[4].video);
  EXPECT_EQ(c.missions[5].name, u"Mission 5");
  // Everything after END_OF_CAMPAIGN is ignored, so mission 6 does not even get its default name.
  EXPECT_TRUE(c.missions[6].name.empty());
}

// Neither a missing END_OF_CAMPAIGN nor an empty file is an error. Without a proper CAMPAIGN entry
// the name stays empty.
TEST(CampaignDefinition, AFileWithoutItsEndWordsEndsAtItsEnd) {
  EXPECT_EQ(Parsed("CAMPAIGN C MISSION 2 NAME Two").missions[2].name, u"Two");
  EXPECT_TRUE(Parsed("no campaign here at all").name.empty());
  EXPECT_TRUE(Parsed("").name.empty());
}

// Each text begins with a valid CAMPAIGN New, so a parser that wrote straight into the record
// would leave that name behind. The record may change only once the whole file has been read.
TEST(CampaignDefinition, ARecordThatDoesNotFitIsRefusedAndTheOldCampaignStays) {
  tcampaign record = Parsed("CAMPAIGN Old MISSION 1 NAME Kept");
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"CAMPAIGN New MISSION 31", "is not between 0 and 30"},
      {"CAMPAIGN New MISSION -1", "is not between 0 and 30"},
      {"CAMPAIGN New NEXT 31", "NEXT 31 is not between 0 and 30"},
      {"CAMPAIGN New NEXTM 2 4 40", "a NEXTM mission 40"},
      {"CAMPAIGN New PREV 99", "PREV 99"},
      {"CAMPAIGN New NEXTQ \"?\" 4 a 1 b 2 c 3 d 4", "NEXTQ answer count 4"},
      {"CAMPAIGN New NEXTM 4 1 2 3 4", "NEXTM mission count 4"},
      {"CAMPAIGN New NEXT two", "'two'"},
      {"CAMPAIGN New NEXTQ \"?\" 2 a 1 b", "the file ends where"},
      {"CAMPAIGN New PREV", "the file ends where"},
  };
  // The same record serves all the cases and is not restored in between.
  for (const auto& [text, message] : cases) {
    try {
      ParseCampaignDefinition(MissionsDat(text), "Campaigns\\Xx\\missions.dat", record);
      ADD_FAILURE() << text;
    } catch (const EReadException& e) {
      // The message must name both the fault and the file, since a player may have several
      // campaigns installed.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("Campaigns\\Xx\\missions.dat"), std::string::npos) << e.what();
    }
    EXPECT_EQ(record.name, u"Old") << text;
    EXPECT_EQ(record.missions[1].name, u"Kept") << text;
  }
}

// The second file is parsed over the record of the first. MISSION resets the video entries of its
// mission but leaves the map and the followers, so a caller who wants nothing carried over must
// pass a fresh record.
TEST(CampaignDefinition, MissionsTheFileDoesNotMentionKeepTheirValues) {
  tcampaign record = Parsed("CAMPAIGN A MISSION 3 MAP 03 NEXT 4 VIDEO 1 VIDEONAME v");
  ParseCampaignDefinition(MissionsDat("CAMPAIGN B MISSION 3"), "missions.dat", record);
  EXPECT_EQ(record.name, u"B");
  EXPECT_EQ(record.missions[3].map, "03");  // kept
  EXPECT_EQ(record.missions[3].nextMissions[1], 4);
  EXPECT_FALSE(record.missions[3].video);  // reset by MISSION
  EXPECT_TRUE(record.missions[3].videoName.empty());
}

// Number 5 has no campaign and gives an empty prefix instead of an error.
TEST(CampaignDefinition, PrefixesByCampaignNumber) {
  EXPECT_EQ(CampaignPrefixOfNumber(0), "Mp");
  EXPECT_EQ(CampaignPrefixOfNumber(1), "Am");
  EXPECT_EQ(CampaignPrefixOfNumber(4), "Ap");
  EXPECT_EQ(CampaignPrefixOfNumber(5), "");
}

}  // namespace
}  // namespace zk
