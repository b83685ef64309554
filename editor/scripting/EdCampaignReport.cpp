/*
 * Builds the campaign windows' texts from the save tree and from a stored campaign set. The
 * functions keep no state and return fresh strings, so the caller can display them without holding
 * on to the tree.
 */
#include "editor/scripting/EdCampaignReport.h"

#include "engine/script/SCampaignVariables.h"
#include "engine/session/UCampaignSaves.h"

namespace zk::ed {

std::string CampaignNodeLabel(const tcampsave& node) {
  if (!node.parent) return {};
  // A rating of 3 on an unloaded node gives "!!!*".
  std::string label(node.rating, '!');
  if (node.unloaded) label += '*';
  return label;
}

std::string DeleteBranchQuestion(size_t titles) {
  if (titles == 1) return "Saved branch of the story be deleted.";
  return "Branch of story containing " + std::to_string(titles) + " items will be deleted.";
}

// Parents come before their children, siblings in list order. `skip` is matched by address, and
// null leaves nothing out.
std::vector<std::string> CollectBranchTitles(const tcampsave* node, const tcampsave* skip) {
  std::vector<std::string> titles;
  if (!node || node == skip) return titles;
  titles.push_back(CampaignSaveTitle(node));
  for (const tcampsave* c = node->firstChild; c; c = c->nextSibling) {
    const auto below = CollectBranchTitles(c, skip);
    titles.insert(titles.end(), below.begin(), below.end());
  }
  return titles;
}

TCampaignReport CampaignStateReport(int set) {
  TCampaignReport report;
  const TCampaignSet& s = CampaignSet(set);
  for (const auto& [key, v] : s.variables) report.variables.push_back(v.name + ": " + ValueToText(v.value));
  for (const auto& [key, c] : s.characters) {
    std::vector<const tcharacterlist*> living;
    for (const auto& e : c.entries)
      if (e.alive) living.push_back(&e);
    // A character without entries lands here too, just like one whose entries are all dead.
    if (living.empty()) {
      report.dead.push_back(c.name);
    } else if (living.size() == 1) {
      report.alive.push_back(c.name + ": " + c.entries.front().person.name);
    } else {
      report.groups.push_back(c.name + "(" + std::to_string(living.size()) + ")");
      for (const auto& e : c.entries) report.groups.push_back("   " + e.person.name);
    }
  }
  return report;
}

}  // namespace zk::ed
