/*
 * Keeps one shared tree of campaign saves, whose nodes are owned through the firstChild and
 * nextSibling links. ListCampaignSaves rebuilds it from file names: each is parsed, sorted and
 * inserted by its path, then the whole tree is laid out. AddCampaignTreeNode grows the tree in
 * memory, while removing or freeing a node also deletes its files. Sibling lists run from the
 * highest branch number to the lowest, and both ways of adding rely on that. The session points at
 * a node of this tree, so that pointer has to be cleared before its node is deleted.
 */
#include "engine/session/UCampaignSaves.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstring>

namespace zk {

namespace campaign_saves {

tcampsave*& Root() {
  static tcampsave* root = nullptr;
  return root;
}

// Frees a subtree without touching files or links outside it; siblings are walked in a loop and
// the depth is bounded by the path length.
void DeleteSubtree(tcampsave* node) {
  // The siblings after the given node are freed too, so this suits the root or a whole child list
  // but not a single branch.
  while (node) {
    tcampsave* next = node->nextSibling;
    DeleteSubtree(node->firstChild);
    delete node;
    node = next;
  }
}

void Unlink(tcampsave* node) {
  tcampsave* parent = node->parent;
  if (!parent) return;
  // Walking the links rather than the nodes lets the first child and a later sibling be taken out
  // by the same assignment.
  tcampsave** link = &parent->firstChild;
  while (*link && *link != node) link = &(*link)->nextSibling;
  if (*link) *link = node->nextSibling;
  node->nextSibling = nullptr;
  node->parent = nullptr;
}

void LayoutFromRoot() {
  if (Root()) LayoutCampaignTree(Root(), 0);
}

bool SameText(const std::string& a, const std::string& b) { return fs::SameFileName(a, b) && a.size() == b.size(); }

// The session may hold a node of a tree being replaced: it is forgotten or moved to its namesake.
void ForgetCurrentIfIn(tcampsave* node) {
  tcampsave*& current = GameSession().currentCampaignSave;
  // The walk goes from the session's node up through its parents, so it finds the given node when
  // that is the current save or an ancestor of it.
  for (tcampsave* n = current; n; n = n->parent)
    if (n == node) {
      current = nullptr;
      GameSession().currentCampaignSaveName.clear();
      return;
    }
}

// The name becomes part of a path. Two dots are refused anywhere, even inside a longer name, and
// the cast keeps bytes above 0x7F from counting as negative and so as control characters.
bool IsPlainCampaignName(const std::string& name) {
  bool plain = !name.empty() && name != "." && name.find("..") == std::string::npos && !fs::IsAbsolute(name);
  for (const char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) plain = false;
  return plain;
}

}  // namespace campaign_saves

tcampsave* CampaignTreeRoot() { return campaign_saves::Root(); }

std::string CampaignSavesFolder() {
  return fs::GameFolder() + "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\CampaignSaves\\";
}

void CheckCampaignSaveName(const std::string& name) {
  if (!campaign_saves::IsPlainCampaignName(name)) throw EReadException("Campaign save name \"" + name + "\" is not a plain file name");
}

void CheckCampaignPrefix(const std::string& prefix) {
  if (!campaign_saves::IsPlainCampaignName(prefix))
    throw EReadException("Campaign prefix \"" + prefix + "\" is not a plain folder name");
}

// The title is also the file name without extension, and ParseCampaignSaveTitle reads back the
// part after the prefix. With prefix Am, map 03, path 0 and 1, no unloaded flag, rating 2 and
// difficulty 3 it is Am03-0$1$I. The root has the bare prefix.
std::string CampaignSaveTitle(const tcampsave* node) {
  const std::string& prefix = GameSession().campaignPrefix;
  if (!node->parent) return prefix;
  std::string title = prefix;
  if (node->mission >= 0 && node->mission <= kCampaignMaxMission)
    title += CampaignRecord().missions[static_cast<size_t>(node->mission)].map;
  title += "-";
  for (const uint8_t e : node->path) title += std::to_string(e) + "$";
  title += CampaignSaveLetter(node->unloaded != 0, node->rating, node->difficulty);
  return title;
}

// The clamps keep the sum between 0 and 23, so the letter stays within A to X. Rating 2 and
// difficulty 3 without the flag give 6 + 2 = 8, the letter I.
char CampaignSaveLetter(bool unloaded, int32_t rating, int32_t difficulty) {
  rating = std::clamp(rating, 0, 3);
  difficulty = std::clamp(difficulty, 1, 3);
  return static_cast<char>('A' + 12 * (unloaded ? 1 : 0) + 3 * rating + difficulty - 1);
}

bool DecodeCampaignSaveLetter(char letter, uint8_t& unloaded, uint8_t& rating, uint8_t& difficulty) {
  int v = letter - 'A';
  if (v < 0 || v >= 24) return false;
  unloaded = v / 12 == 1 ? 1 : 0;
  v %= 12;
  difficulty = static_cast<uint8_t>(v % 3 + 1);
  rating = static_cast<uint8_t>(v / 3);
  return true;
}

tcampsave* NewCampaignTreeRoot() {
  tcampsave*& root = campaign_saves::Root();
  if (root) {
    // This must come before the deletion, because it follows parent links through the old nodes.
    campaign_saves::ForgetCurrentIfIn(root);
    campaign_saves::DeleteSubtree(root);
  }
  root = new tcampsave;
  root->name = GameSession().campaignPrefix;
  return root;
}

// A leaf sits at the position it is given and a parent midway between its first and last child.
// For a root with a leaf and then a node with two leaves, the leaves get 0, 1 and 2, the inner
// node 1.5 and the root (0 + 1.5) / 2 = 0.75, and the result is 3.
int32_t LayoutCampaignTree(tcampsave* node, double a) {
  int32_t leaves = 0;
  double first = a, last = a;
  bool any = false;
  for (tcampsave* c = node->firstChild; c; c = c->nextSibling) {
    const int32_t n = LayoutCampaignTree(c, a + leaves);
    if (!any) first = c->position;
    last = c->position;
    any = true;
    leaves += n;
  }
  node->position = any ? (first + last) / 2 : a;
  node->positionMission = node->mission;
  return std::max(leaves, 1);
}

tcampsave* AddCampaignTreeNode(tcampsave* parent, int32_t outcome, int32_t difficulty, int32_t nextOverride,
                               bool unloaded, int32_t rating) {
  if (!parent) return nullptr;
  // The parent's override decides the mission first. Without one, a parent of mission 0 leads to
  // mission 1, and any other parent is asked by outcome.
  auto* node = new tcampsave;
  if (parent->nextOverride > 0)
    node->mission = parent->nextOverride;
  else if (parent->mission == 0)
    node->mission = 1;
  else
    node->mission = NextCampaignMission(parent, outcome);
  node->nextOverride = nextOverride;
  node->difficulty = static_cast<uint8_t>(difficulty);
  node->rating = static_cast<uint8_t>(std::clamp(rating, 0, 255));
  node->unloaded = unloaded ? 1 : 0;
  node->parent = parent;
  node->path = parent->path;
  // A parent path already at the limit loses its last element, so the path with the new branch
  // number holds at most kCampaignPathMax elements, which is also the most the title parser
  // accepts.
  if (node->path.size() >= kCampaignPathMax) node->path.resize(kCampaignPathMax - 1);
  uint8_t element = 0;
  const size_t level = node->path.size();
  // The first child has the highest branch number, so one more than that is free: after a first
  // child with path 0, 2 the new node gets 0, 3. The number stops at 255 instead of wrapping to 0.
  if (parent->firstChild && parent->firstChild->path.size() > level) {
    const uint8_t last = parent->firstChild->path[level];
    element = last == 255 ? last : static_cast<uint8_t>(last + 1);
  }
  node->path.push_back(element);
  node->nextSibling = parent->firstChild;
  parent->firstChild = node;
  // The title is made last because it reads the mission, path, rating and difficulty, and without
  // a parent it would be only the prefix.
  node->name = CampaignSaveTitle(node);
  campaign_saves::LayoutFromRoot();
  return node;
}

tcampsave* AddCampaignTreeChild(tcampsave* parent) {
  // The node stores difficulty 255, but its title shows 3 because the letter clamps it. With
  // rating 0 and no flag that letter is C.
  tcampsave* node = AddCampaignTreeNode(parent, 1, 255, 0, false, 0);
  campaign_saves::LayoutFromRoot();
  return node;
}

void DeleteCampaignSaveFiles(const std::string& name) {
  // Checked before a path is built, so a name with folder parts deletes nothing.
  CheckCampaignSaveName(name);
  const std::string folder = CampaignSavesFolder();
  fs::RemoveFile(folder + name + ".txt");
  fs::RemoveFile(folder + name + ".zkp");
  // A later node of the same title must not inherit this node's next mission.
  fs::RemoveFile(folder + name + ".snm");
}

// The children are spliced in where the node stood: siblings X, N, Y become X, P, Q, Y when N has
// the children P and Q. They keep their paths and titles, so their files still match. For none or
// the root nothing happens.
void RemoveCampaignTreeNode(tcampsave*& node) {
  if (!node || !node->parent) return;
  tcampsave* parent = node->parent;
  tcampsave** link = &parent->firstChild;
  while (*link && *link != node) link = &(*link)->nextSibling;
  if (!*link) return;
  tcampsave* after = node->nextSibling;
  if (node->firstChild) {
    *link = node->firstChild;
    tcampsave* c = node->firstChild;
    // Gives each child its new parent and stops at the last one, which is then linked to the
    // sibling after the removed node.
    for (;; c = c->nextSibling) {
      c->parent = parent;
      if (!c->nextSibling) break;
    }
    c->nextSibling = after;
  } else {
    *link = after;
  }
  // By now the children hang on the new parent, so a current save below the removed node stays
  // current and only the node itself is forgotten.
  campaign_saves::ForgetCurrentIfIn(node);
  DeleteCampaignSaveFiles(node->name);
  delete node;
  node = nullptr;
  campaign_saves::LayoutFromRoot();
}

// Works from the leaves up. Each call for a first child also unlinks that child, which is what
// ends the loop.
void FreeCampaignTreeNode(tcampsave* node) {
  if (!node) return;
  while (node->firstChild) FreeCampaignTreeNode(node->firstChild);
  if (!node->parent) return;  // the root stays
  campaign_saves::Unlink(node);
  campaign_saves::ForgetCurrentIfIn(node);
  DeleteCampaignSaveFiles(node->name);
  delete node;
  campaign_saves::LayoutFromRoot();
}

// Only the common length is compared, so a path equals any extension of itself: 0, 1 against 0, 1,
// 2 gives 0. InsertCampaignSaveNode recognises ancestors by this.
int32_t CompareCampaignPaths(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

// Goes down while a node's path matches the start of the new one, then finds the place in
// descending order: path 0, 1 lands between siblings 0, 2 and 0, 0. An ancestor must be inserted
// before its descendants, or it would end up below them. Positions are not set here, so the caller
// lays the tree out afterwards.
tcampsave* InsertCampaignSaveNode(int32_t mission, const std::vector<uint8_t>& path, char letter) {
  tcampsave* root = campaign_saves::Root();
  if (!root) root = NewCampaignTreeRoot();
  tcampsave* parent = root;
  tcampsave* current = parent->firstChild;
  tcampsave* previous = nullptr;
  while (current) {
    const int32_t c = CompareCampaignPaths(path, current->path);
    if (c < 0) {
      previous = current;
      current = current->nextSibling;
    } else if (c == 0) {
      parent = current;
      current = current->firstChild;
      // The previous sibling belonged to the list above. Keeping it would link the new node into
      // the wrong level.
      previous = nullptr;
    } else {
      break;
    }
  }
  auto* node = new tcampsave;
  node->mission = mission;
  node->path = path;
  DecodeCampaignSaveLetter(letter, node->unloaded, node->rating, node->difficulty);
  node->parent = parent;
  if (previous) {
    node->nextSibling = previous->nextSibling;
    previous->nextSibling = node;
  } else {
    node->nextSibling = parent->firstChild;
    parent->firstChild = node;
  }
  node->name = CampaignSaveTitle(node);
  return node;
}

bool ParseCampaignSaveTitle(const std::string& rest, TCampaignSaveName& out) {
  if (rest.size() < 4 || !isdigit(static_cast<unsigned char>(rest[0])) || !isdigit(static_cast<unsigned char>(rest[1])))
    return false;
  out.mission = (rest[0] - '0') * 10 + (rest[1] - '0');
  std::string s = rest.substr(2);
  if (!s.empty() && (s[0] == 'a' || s[0] == 'b')) {
    out.mission += s[0] == 'a' ? 4 : 8;
    s.erase(0, 1);
  }
  if (out.mission < 1 || out.mission > kCampaignMaxMission || s.size() < 2 || s[0] != '-') return false;
  out.letter = s.back();
  uint8_t u, r, d;
  if (!DecodeCampaignSaveLetter(out.letter, u, r, d)) return false;
  const std::string pathText = s.substr(1, s.size() - 2);
  out.path.clear();
  // Here -1 means that no digit has come since the last $. It makes an empty element fail, and at
  // the end it shows that the last number was closed by a $.
  int value = -1;
  for (const char c : pathText) {
    if (c == '$') {
      if (value < 0 || out.path.size() >= kCampaignPathMax) return false;
      out.path.push_back(static_cast<uint8_t>(value));
      value = -1;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // Tested after each digit, so the value fits a byte and cannot overflow on a long row of
      // digits.
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return value < 0 && !out.path.empty();
}

tcampsave* ListCampaignSaves() {
  // The name is copied before NewCampaignTreeRoot frees the node and clears the session's pointer
  // to it.
  const std::string currentName =
      GameSession().currentCampaignSave ? GameSession().currentCampaignSave->name : std::string();
  NewCampaignTreeRoot();
  const std::string prefix = GameSession().campaignPrefix;
  const std::string folder = CampaignSavesFolder();
  std::vector<fs::DirItem> items;
  fs::ListDir(folder, items);
  struct TFound {
    std::string rest;
    uint32_t date;
  };
  std::vector<TFound> found;
  for (const auto& item : items) {
    if (item.info.isDir || !fs::FileNameStartsWith(item.name, prefix)) continue;
    const std::string upper = fs::UpperCase(item.name);
    const bool zkp = upper.size() > 4 && upper.ends_with(".ZKP");
    const bool txt = upper.size() > 4 && upper.ends_with(".TXT");
    if (!zkp && !txt) continue;
    std::string rest = item.name.substr(prefix.size());
    const std::string restUpper = fs::UpperCase(rest);
    size_t ext = restUpper.find(".ZKP");
    if (ext == std::string::npos) ext = restUpper.find(".TXT");
    rest.erase(ext, 4);
    if (const size_t demo = rest.find("DEMO"); demo != std::string::npos) rest.erase(demo, 4);
    found.push_back({rest, item.info.dosDate});
  }
  // The order matters twice: equal titles become neighbours, which the lastTitle test needs, and
  // lower map numbers come first, so earlier missions are in the tree before those that follow
  // them. The exact text decides between names that differ only in case.
  std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
    const std::string ua = fs::UpperCase(a.rest), ub = fs::UpperCase(b.rest);
    return ua != ub ? ua < ub : a.rest < b.rest;
  });
  tcampsave* newest = nullptr;
  uint32_t newestDate = 0;
  std::string lastTitle;
  for (const auto& f : found) {
    TCampaignSaveName parsed;
    // A state file and its packed form name the same node once; names of another form are left out.
    if (f.rest == lastTitle || !ParseCampaignSaveTitle(f.rest, parsed)) continue;
    lastTitle = f.rest;
    tcampsave* node = InsertCampaignSaveNode(parsed.mission, parsed.path, parsed.letter);
    const std::string snm = folder + prefix + f.rest + ".snm";
    // An override that names no mission of the record is no override.
    const int32_t override = fs::FileExists(snm) ? (ReadCampaignSnm(snm) & 0xFF) : 0;
    // Only the low byte of the file's value counts: 0x0105 gives 5, while 31 is above the limit
    // and becomes 0.
    node->nextOverride = override <= kCampaignMaxMission ? override : 0;
    if (!newest || f.date > newestDate) {
      newest = node;
      newestDate = f.date;
    }
  }
  campaign_saves::LayoutFromRoot();
  if (!currentName.empty()) {
    GameSession().currentCampaignSave = LoadCampaignSaveByName(currentName);
    if (GameSession().currentCampaignSave) GameSession().currentCampaignSaveName = currentName;
  }
  return newest;
}

tcampsave* FindCampaignSave(const std::string& name, tcampsave* node) {
  for (; node; node = node->nextSibling) {
    if (campaign_saves::SameText(node->name, name)) return node;
    if (tcampsave* found = FindCampaignSave(name, node->firstChild)) return found;
  }
  return nullptr;
}

tcampsave* LoadCampaignSaveByName(const std::string& name) {
  std::string base = name;
  // Whatever follows the last dot is dropped, so a title is found with or without its extension.
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return FindCampaignSave(base, campaign_saves::Root());
}

tcampsave* FindCampaignTreeNodeAt(int32_t mission, tcampsave* node, double x) {
  for (; node; node = node->nextSibling) {
    // A node covers one unit from its position, with the upper end left out: at 1.5 it is hit from
    // 1.5 to just below 2.5.
    if (node->position <= x && x < node->position + 1 && node->positionMission == mission) return node;
    if (tcampsave* found = FindCampaignTreeNodeAt(mission, node->firstChild, x)) return found;
  }
  return nullptr;
}

tcampsave* CampaignTreeNodeAt(int32_t mission, double x) {
  return FindCampaignTreeNodeAt(mission, campaign_saves::Root(), x);
}

int32_t NextCampaignMission(const tcampsave* node, int32_t outcome) {
  if (!node) return 0;
  if (node->nextOverride > 0) return node->nextOverride;
  const int32_t next = CampaignNextMission(CampaignRecord(), node->mission, outcome);
  return next == 0 && !node->parent ? 1 : next;  // the start of the campaign leads to its first mission
}

void LoadCampaignData() {
  LoadCampaignDefinition("Am");
  // Without a current profile the definition is loaded but no tree is listed, so a bare root is
  // made here.
  if (!campaign_saves::Root()) NewCampaignTreeRoot();
}

std::string CampaignSaveName(const tcampsave* node) { return node ? node->name : std::string(); }

tcampsave* LoadCampaignSaveOf(const std::string& prefix, const std::string& name) {
  if (!fs::SameFileName(prefix, GameSession().campaignPrefix) || !campaign_saves::Root()) LoadCampaignDefinition(prefix);
  return LoadCampaignSaveByName(name);
}

int32_t NextMissionSubCampaign(const tcampsave* save) {
  if (!save) return 0;
  const tcampaign& c = CampaignRecord();
  const int32_t next = CampaignNextMission(c, save->mission, 1);
  return next >= 0 && next <= kCampaignMaxMission ? c.missions[static_cast<size_t>(next)].subCampaign : 0;
}

void ContinueCampaignSave(const std::string& name) {
  TGameSessionState& s = GameSession();
  // The added extension is what the lookup strips again, so a dot inside the name itself does no
  // harm.
  s.currentCampaignSave = LoadCampaignSaveByName(name + ".txt");
  s.currentCampaignSaveName = s.currentCampaignSave ? name : std::string();
  s.subCampaign = NextMissionSubCampaign(s.currentCampaignSave);
}

// A missing or empty file gives 0, which means no override. A shorter file is filled up with zero
// bytes, and the lowest byte comes first on every platform: 5, 1 reads as 261.
int32_t ReadCampaignSnm(const std::string& path) {
  std::vector<uint8_t> data;
  int32_t value = 0;
  if (fs::ReadWholeFile(path, data) && !data.empty()) {
    uint8_t bytes[4] = {};
    std::memcpy(bytes, data.data(), std::min<size_t>(4, data.size()));
    value = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                 uint32_t(bytes[3]) << 24);
  }
  return value;
}

void WriteCampaignSnm(const std::string& path, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  fs::RemoveFile(path);
  if (!fs::WriteWholeFile(path, bytes, 4)) throw EInOutError("Cannot create file " + path);
}

}  // namespace zk
