// The player's progress through a campaign: a tree of campaign saves (`tcampsave`) whose root is
// the start of the campaign and whose every other node is a won mission, built from the files of
// the profile's campaign-saves folder, laid out for the campaign screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

inline constexpr size_t kCampaignPathMax = 120;

struct tcampsave {
  std::string name;           // the title; the root's is the campaign prefix
  int32_t mission = 0;        // 0 for the root
  int32_t nextOverride = 0;   // above 0: the mission that follows, whatever the outcome
  std::vector<uint8_t> path;  // branch numbers from the root, one per level
  uint8_t rating = 0;         // 0 to 3
  uint8_t unloaded = 0;       // 1: won without loading a saved game
  uint8_t difficulty = 0;     // 1 to 3
  double position = 0;        // in leaf units
  int32_t positionMission = 0;
  tcampsave* parent = nullptr;
  tcampsave* firstChild = nullptr;
  tcampsave* nextSibling = nullptr;
};

// The root of the tree; none before the first ListCampaignSaves or NewCampaignTreeRoot.
tcampsave* CampaignTreeRoot();

// "UserProfiles\<profile path>\CampaignSaves\" below the game folder.
std::string CampaignSavesFolder();
// A campaign save name must be a plain file name: not empty, no "..", no folder separators, no
// drive. Raises EReadException otherwise.
void CheckCampaignSaveName(const std::string& name);
// The same for a campaign prefix, which names the folder "Campaigns\<prefix>\".
void CheckCampaignPrefix(const std::string& prefix);

// Rebuilds the tree from the campaign-saves folder; the node of the newest file, or none. The
// session's current campaign save moves to the new node of the same name (none when it is gone).
tcampsave* ListCampaignSaves();
// Frees the old tree and makes a new root (name = campaign prefix).
tcampsave* NewCampaignTreeRoot();
// Sets the positions of the subtree from position a; the number of its leaves (at least 1).
int32_t LayoutCampaignTree(tcampsave* node, double a);
tcampsave* AddCampaignTreeNode(tcampsave* parent, int32_t outcome, int32_t difficulty, int32_t nextOverride,
                               bool unloaded, int32_t rating);
tcampsave* AddCampaignTreeChild(tcampsave* parent);
std::string CampaignSaveTitle(const tcampsave* node);
// One letter "A".."X" for the flag, rating and difficulty, and back.
char CampaignSaveLetter(bool unloaded, int32_t rating, int32_t difficulty);
bool DecodeCampaignSaveLetter(char letter, uint8_t& unloaded, uint8_t& rating, uint8_t& difficulty);
// Removes one node; its children take its place. The reference becomes none.
void RemoveCampaignTreeNode(tcampsave*& node);
// Removes a node and its subtree (the root keeps itself and loses its children).
void FreeCampaignTreeNode(tcampsave* node);
// Deletes the node's state (name + ".txt", ".zkp") and its next-mission file (".snm").
void DeleteCampaignSaveFiles(const std::string& name);
tcampsave* InsertCampaignSaveNode(int32_t mission, const std::vector<uint8_t>& path, char letter);
int32_t CompareCampaignPaths(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
tcampsave* FindCampaignSave(const std::string& name, tcampsave* node);
// The name without extension, searched from the root.
tcampsave* LoadCampaignSaveByName(const std::string& name);
tcampsave* FindCampaignTreeNodeAt(int32_t mission, tcampsave* node, double x);
tcampsave* CampaignTreeNodeAt(int32_t mission, double x);
// The mission a node leads to by an outcome (0 for none); the tree's root leads to the first one.
int32_t NextCampaignMission(const tcampsave* node, int32_t outcome);

// The title of a save file parsed: false when the name does not have the title's form (such a
// file is left out of the tree).
struct TCampaignSaveName {
  int32_t mission = 0;
  std::vector<uint8_t> path;
  char letter = 'A';
};
bool ParseCampaignSaveTitle(const std::string& rest, TCampaignSaveName& out);

// The session's data start-up: the campaign "Am" and the tree of its saves.
void LoadCampaignData();
// After a map change: the save of that name (without ".txt") becomes the current one, and the
// sub-campaign value is that of the mission its mission's NEXT entry names.
void ContinueCampaignSave(const std::string& name);
// For the saved games: a node's name, and the node of a saved name of a campaign (that
// campaign's definition is loaded first when another one is loaded).
std::string CampaignSaveName(const tcampsave* node);
tcampsave* LoadCampaignSaveOf(const std::string& prefix, const std::string& name);
// The SUBCAMP value of the mission the NEXT entry of the save's mission names (0 for none).
int32_t NextMissionSubCampaign(const tcampsave* save);

int32_t ReadCampaignSnm(const std::string& path);
// EInOutError when the file cannot be written.
void WriteCampaignSnm(const std::string& path, int32_t value);

}  // namespace zk
