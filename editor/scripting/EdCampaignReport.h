// The campaign save windows' texts without Qt: a node's label, the question of a branch's
// deletion and the inspector's report of a stored campaign state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {
struct tcampsave;
}

namespace zk::ed {

// "!" once per medal and "*" for a position won without loading a save; the root has none.
std::string CampaignNodeLabel(const tcampsave& node);
std::string DeleteBranchQuestion(size_t titles);
// The titles of a node's subtree, leaving out `skip` (the continuation node) and its subtree.
std::vector<std::string> CollectBranchTitles(const tcampsave* node, const tcampsave* skip);

// The inspector's four lists of a campaign state set.
struct TCampaignReport {
  std::vector<std::string> alive, dead, groups, variables;
};
TCampaignReport CampaignStateReport(int set);

}  // namespace zk::ed
