/*
 * Shows the saved campaign positions as a tree with one row per mission, and starts or deletes the
 * selected one. Showing the form reads the saves into the tree, selects a node and hangs a
 * placeholder under it that stands for the next mission. A click selects another node or, on the
 * placeholder, opens the selected one; PlanOpenNode then picks film, game start or return, and
 * OpenNode carries it out. Selection, placeholder and chosen difficulty live in the shared
 * CampaignScreen() state, while the form holds the scroll origin and the last drawing. Films and
 * game starts run through hooks that are tested before each call.
 */
#include "engine/gameui/UCampForm.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/foundation/PLang.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/Tga.h"
#include "platform/clock/Clock.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

TCampaignScreenHooks CampaignScreenHooks;

THookSlots CampaignScreenHookSlots() {
  const auto& h = CampaignScreenHooks;
  return {{"startCampaignSave", HookSet(h.startCampaignSave)}, {"playAvi", HookSet(h.playAvi)},
          {"playSequence", HookSet(h.playSequence)},           {"showDesktopPicture", HookSet(h.showDesktopPicture)},
          {"wait", HookSet(h.wait)},                           {"leaveMenuMusic", HookSet(h.leaveMenuMusic)},
          {"askYesNo", HookSet(h.askYesNo)},                   {"findVideoFile", HookSet(h.findVideoFile)}};
}

// The state is a function static, so it outlives hiding the form, and the free functions below can
// use it without a form.
TCampaignScreenState& CampaignScreen() {
  static TCampaignScreenState s;
  return s;
}

namespace {

TCampForm* g_campForm = nullptr;

constexpr int32_t kNodeSpacing = 40, kRowSpacing = 35, kTreeOrigin = 20;

// Gives the upper-case nation prefix of a save name. A shorter name yields just what it has, and
// the cast is needed because toupper is undefined for negative char values.
std::string Upper2(const std::string& name) {
  std::string s = name.substr(0, 2);
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An index outside 0..kCampaignMaxMission gives an empty record instead of reading past the array.
// PlanOpenNode relies on this when it asks for the mission after the last one.
const TCampaignMission& MissionOf(const tcampaign& c, int32_t m) {
  static const TCampaignMission none;
  return m >= 0 && m <= kCampaignMaxMission ? c.missions[size_t(m)] : none;
}

std::string VideoFile(const std::string& name) {
  return CampaignScreenHooks.findVideoFile ? CampaignScreenHooks.findVideoFile(name) : "Videos\\" + name;
}

// Position 0 lies at x 20 and position 1.5 at x 80. Drawing, measuring and hit testing share these
// constants and must change together.
int32_t NodeX(const tcampsave* n) { return int32_t(std::lround(n->position * kNodeSpacing + kTreeOrigin)); }
int32_t NodeY(const tcampsave* n) { return n->positionMission * kRowSpacing + kTreeOrigin; }

// A connector of tiles of 4, 2 and 1 pixels; the shadow pass draws the shadow tiles at the true
// place, the normal pass the normal tiles 2 pixels up and left.
void Connector(TTreeDrawing& d, bool vertical, int32_t x, int32_t y, int32_t length) {
  // Tiles are taken greedily: a length of 7 becomes tiles of 4, 2 and 1 at offsets 0, 4 and 6. A
  // length of zero or less draws nothing.
  const char* axis = vertical ? "V" : "H";
  for (int32_t at = 0; at < length;) {
    const int32_t rest = length - at;
    const int32_t k = rest >= 4 ? 4 : rest >= 2 ? 2 : 1;
    const int32_t tx = vertical ? x : x + at, ty = vertical ? y + at : y;
    d.shadow.push_back({std::string(axis) + std::to_string(k) + "s", tx, ty});
    d.normal.push_back({std::string(axis) + std::to_string(k), tx - 2, ty - 2});
    at += k;
  }
}

// Same two-pass rule as Connector, for a single tile: the shadow at the true place, the picture 2
// pixels up and left.
void Piece(TTreeDrawing& d, const std::string& name, int32_t x, int32_t y) {
  d.shadow.push_back({name + "s", x, y});
  d.normal.push_back({name, x - 2, y - 2});
}

// Adds a node, the lines to its children and then the children themselves, by recursion. It only
// fills the two lists; the surface is painted later by DrawTree.
void DrawNode(TTreeDrawing& d, const tcampsave* n, const tcampsave* selected, const tcampsave* placeholder) {
  // The row indexes rowUsed further down, so a node outside the range is left out, and its whole
  // subtree with it.
  if (n->positionMission < 0 || n->positionMission > kCampaignMaxMission) return;
  const int32_t x = NodeX(n), y = NodeY(n);
  d.shadow.push_back({"Shadow", x - 15, y - 10});
  static const char* const kDifficulty[] = {"First", "Green", "Yellow", "Red"};
  const std::string picture = n->difficulty <= 3 ? kDifficulty[n->difficulty] : "Empty";
  // The selected node and the placeholder are moved 2 pixels up and left while their shadow stays,
  // which makes them look raised.
  const int32_t lift = (n == selected || n == placeholder) ? 2 : 0;
  d.normal.push_back({picture, x - 17 - lift, y - 12 - lift});
  if (n == selected) d.normal.push_back({"Act", x - 17 - lift, y - 12 - lift});
  if (n->difficulty >= 1 && n->difficulty <= 3) {
    // At most three marks are drawn, 9 pixels apart, even when the rating is higher.
    for (int32_t i = 0; i < std::min<int32_t>(n->rating, 3); ++i)
      d.normal.push_back({"M" + std::to_string(i + 1), x + 9 * i - 13, y - 9});
    if (n->unloaded) d.normal.push_back({"Star", x - 6, y + 7});
  }
  d.rowUsed[n->positionMission] = true;
  const tcampsave* first = n->firstChild;
  if (!first) return;
  if (!first->nextSibling) {
    // A single child gets one straight line at the parent's x. With the child one row below, the
    // length is 35 - 12 - 13 = 10, drawn as tiles of 4, 4 and 2.
    Connector(d, true, x, y + 13, NodeY(first) - 12 - (y + 13));
  } else {
    // Several children hang from a crossbar: a 4 pixel stem, a T piece at y + 17, a branch with a
    // corner to each side, and a drop from y + 20 to each child.
    Connector(d, true, x, y + 13, 4);
    Piece(d, "T", x - 2, y + 17);
    for (const tcampsave* c = first; c; c = c->nextSibling) {
      const int32_t cx = NodeX(c);
      // A child right below the parent needs no branch or corner, as the T piece already leads
      // down to it.
      if (cx != x) {
        // The 3 pixels at both ends are left to the T and corner pieces. From x 60 to a child at x
        // 100 the branch runs from 63 to 97, 34 pixels.
        const int32_t from = std::min(cx, x) + 3, to = std::max(cx, x) - 3;
        Connector(d, false, from, y + 17, to - from);
        Piece(d, cx < x ? "LT" : "RT", cx - 2, y + 17);
      }
      Connector(d, true, cx, y + 20, NodeY(c) - 12 - (y + 20));
    }
  }
  for (const tcampsave* c = first; c; c = c->nextSibling) DrawNode(d, c, selected, placeholder);
}

// Raises right and bottom to the largest node centre, walking siblings in the loop and children by
// recursion. The caller sets the starting values, which remain for an empty tree.
void Measure(const tcampsave* n, int32_t& right, int32_t& bottom) {
  for (; n; n = n->nextSibling) {
    right = std::max(right, NodeX(n));
    bottom = std::max(bottom, NodeY(n));
    Measure(n->firstChild, right, bottom);
  }
}

// The node's own name comes first, then those below it. The placeholder is skipped because it
// stands for no save.
void CollectTitles(const tcampsave* n, const tcampsave* placeholder, std::vector<std::string>& out) {
  if (!n || n == placeholder) return;
  out.push_back(n->name);
  for (const tcampsave* c = n->firstChild; c; c = c->nextSibling) CollectTitles(c, placeholder, out);
}

std::u16string Text(int32_t n) { return GetText(n); }

std::string Nation() {
  std::string n = "Amer";
  GetNationFolder(n);
  return n;
}

// The back step, which restores the desktop picture and the form, is handed to the hook and is
// used only there; without the hook the game is started directly.
void StartSave(const std::string& file) {
  auto back = [] {
    if (CampaignScreenHooks.showDesktopPicture) CampaignScreenHooks.showDesktopPicture(true);
    if (TCampForm* f = CampaignForm()) f->Show();
  };
  if (CampaignScreenHooks.startCampaignSave)
    CampaignScreenHooks.startCampaignSave(file, back);
  else
    GameScreenStartGame(kStartCampaign, file);
}

}  // namespace

// Decides what opening a node does, without doing it. The film belongs to the mission after the
// node's own, so the next record is read for it; the order of the tests matters, since the first
// match wins.
TOpenNodePlan PlanOpenNode(const tcampsave& node, const tcampaign& campaign) {
  const int32_t m = node.mission, n = m + 1;
  const TCampaignMission& next = MissionOf(campaign, n);
  const bool hasNext = MissionOf(campaign, m).nextCount > 0;
  const std::string& v = next.videoName;
  std::string lower = v;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  TOpenNodePlan plan;
  // The extension is searched in a lower-case copy, so "Intro.AVI" matches too, while the plan
  // keeps the name as it was written.
  if (!v.empty() && next.video && lower.find(".avi") != std::string::npos) {
    plan.kind = TOpenNodePlan::kAvi;
    plan.file = v;
    plan.startAfter = hasNext;
    return plan;
  }
  // Past this point either the next mission has a video or there is no next mission, so the
  // built-in films below are not reached for a plain mission change.
  if (hasNext && !next.video) {
    plan.kind = TOpenNodePlan::kStart;
    return plan;
  }
  const std::string prefix = Upper2(node.name);
  if (!v.empty()) {
    plan.kind = TOpenNodePlan::kSequence;
    plan.file = v;
    // RU names use screen 2, AR names 3 when the next mission has its email flag and otherwise 2,
    // and all others 1.
    plan.screen = prefix == "RU" ? 2 : prefix == "AR" ? (next.email ? 3 : 2) : 1;
    plan.startAfter = hasNext;
    return plan;
  }
  auto sequence = [&](const std::string& file, int32_t screen, bool startAfter) {
    plan.kind = TOpenNodePlan::kSequence;
    plan.file = file;
    plan.screen = screen;
    plan.startAfter = startAfter;
    return plan;
  };
  // Here the whole name is compared, not the prefix: a node called just "AM" or "RU" plays the
  // first film and then starts, whatever its mission number.
  std::string upperName = node.name;
  for (char& c : upperName) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upperName == "AM") return sequence("AM\\HMV1.seq", 1, true);
  if (upperName == "RU") return sequence("Ru\\HMV1.seq", 2, true);
  if (prefix == "RU") {
    // The mission number selects the film: an RU node at mission 7 gives "Ru\HMV3.seq" on screen
    // 2, and the game starts afterwards only if another mission follows.
    if (m == 4 || m == 7 || m == 11) return sequence("Ru\\HMV" + std::to_string(m == 4 ? 2 : m == 7 ? 3 : 4) + ".seq", 2, hasNext);
    // For missions 15 and 19 nothing is started after the film, so OpenNode's follow-up step goes
    // to CampaignVideoDone and back to the form.
    if (m == 15 || m == 19) return sequence("Ru\\HMV" + std::to_string(m == 15 ? 5 : 6) + ".seq", 2, false);
  }
  if (prefix == "AM") {
    if (m == 3 || m == 8 || m == 11) return sequence("AM\\HMV" + std::to_string(m == 3 ? 2 : m == 8 ? 3 : 4) + ".seq", 1, hasNext);
    if (m == 15 || m == 19) return sequence("AM\\HMV" + std::to_string(m == 15 ? 5 : 6) + ".seq", 1, false);
  }
  plan.kind = hasNext ? TOpenNodePlan::kStart : TOpenNodePlan::kReshow;
  return plan;
}

// The margins leave room for the pictures around the outermost centres: a lone root at 20, 20
// gives a drawing of 70 by 120. A null root gives the same size with empty lists.
TTreeDrawing DrawCampaignTree(const tcampsave* root, const tcampsave* selected, const tcampsave* placeholder) {
  TTreeDrawing d;
  int32_t right = kTreeOrigin, bottom = kTreeOrigin;
  Measure(root, right, bottom);
  d.width = right + 50;
  d.height = bottom + 100;
  if (root) DrawNode(d, root, selected, placeholder);
  return d;
}

// Takes drawing coordinates, so the caller adds the scroll origin first. The node at position 0 in
// row 2 is centred at 20, 90, which gives column 0.5 and row (90 - 3) / 35 = 2.
tcampsave* CampaignTreeHit(int32_t x, int32_t y) {
  const double column = double(x) / kNodeSpacing;
  const int32_t row = (y - 3) / kRowSpacing;
  return CampaignTreeNodeAt(row, column);
}

std::vector<std::string> CampaignSubtreeTitles(const tcampsave* node, const tcampsave* placeholder) {
  std::vector<std::string> out;
  CollectTitles(node, placeholder, out);
  return out;
}

// Reads the second word after CAMPAIGN and strips its quotes, so a line CAMPAIGN = "AM0102" gives
// AM0102. The first line holding the word decides; without one, or with too few words, the result
// is the marker "CHYBA", which the caller tests for.
std::string SavedGameCampaignTitle(const std::string& description) {
  std::istringstream in(description);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("CAMPAIGN");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 8));
    std::string first, second;
    if (words >> first >> second) {
      if (!second.empty() && second.front() == '"') second = second.substr(1);
      if (!second.empty() && second.back() == '"') second.pop_back();
      return second;
    }
    return "CHYBA";
  }
  return "CHYBA";
}

// ---- the difficulty choice --------------------------------------------------------------------

void TDiffPanel::Paint() {
  // The value is clamped to 1..3 below because the texts 508 to 510 are the three difficulty
  // names.
  const int32_t d = Form ? Form->Difficulty : 2;
  uint32_t ignored = 0;
  Canvas->Font = StyleFont("Label text", ignored);
  // Text reaches the surface only while the canvas holds it.
  if (!Canvas->Lock()) return;
  Canvas->TextOut(0, 0, Width, 0, 0, u"New difficulty:", 0xFFFFFF);
  Canvas->TextOut(0, 15, Width, 0, 0, Text(507 + std::clamp(d, 1, 3)), 0xFFFFFF);
  Canvas->Unlock();
}

void TRad::Build(TCampForm* form) {
  Form = form;
  Picture = Create<TDXImage>(this, 0, 0, 0, 0, u"Radio picture");
  for (int k = 1; k <= 3; ++k) {
    Boxes[k - 1] = TDXImageCheckbox::CreateWithCaption(this, u"CampaignRadio:|", Text(507 + k),
                                                      u"$" + AnsiToWide(std::to_string(k)), 0, 0, 0, 0);
    // Keeps exactly one box checked: checking a box makes it the choice, and unchecking the
    // current one checks it again. A box that Check clears is left alone, because Current has
    // already moved on.
    Boxes[k - 1]->OnChange = [this, k](TDXControl*) {
      if (Boxes[k - 1]->Checked) {
        Check(k);
      } else if (Current == k) {
        Boxes[k - 1]->SetChecked(true);
      }
    };
  }
  // This start value is temporary: FormInit sets Difficulty to 2 afterwards, and OnShow brings the
  // boxes into line with it.
  Boxes[2]->SetChecked(true);
}

// Current must be set before the boxes change, since their OnChange handlers compare with it. Only
// boxes in the wrong state are touched, which also ends the recursion when a handler calls Check
// again.
void TRad::Check(int32_t k) {
  k = std::clamp(k, 1, 3);
  Current = k;
  for (int i = 1; i <= 3; ++i)
    if (Boxes[i - 1] && Boxes[i - 1]->Checked != (i == k)) Boxes[i - 1]->SetChecked(i == k);
  static const char* const kPictures[] = {"RectGreen", "RectYellow", "RectRed"};
  Picture->SetImage(Nation() + "\\Tree\\" + kPictures[k - 1] + ".tga", 255);
  Picture->Width = Picture->PictureWidth();
  Picture->Height = Picture->PictureHeight();
  OElement check;
  FindUIElement("CampaignRadio", "check", check);
  Picture->Left = check.X + (Horizontal ? (k - 1) * check.Width : 0);
  // The coloured rectangle is placed by the height of the first box, so Layout has to run before
  // this, as it does in OnShow.
  Picture->Top = check.Y + (Horizontal ? 0 : (k - 1) * Boxes[0]->Height);
  if (Form) Form->SetDifficulty(k);
}

void TRad::Layout() {
  OElement check, back;
  FindUIElement("CampaignRadio", "check", check);
  FindUIElement("CampaignRadio", "podklad", back);
  int32_t widest = 0;
  // The row step comes from the background element, or is 20 when that has no height; the group is
  // then three steps high.
  const int32_t step = back.Height > 0 ? back.Height : 20;
  for (int i = 1; i <= 3; ++i) {
    TDXImageCheckbox* b = Boxes[i - 1];
    OElement e = check;
    e.Caption = b->Text;
    b->SetElement(e, true);
    b->Left = check.X;
    b->Top = check.Y + (i - 1) * step;
    widest = std::max(widest, b->Left + b->Width);
  }
  Width = std::max(widest, back.Width);
  Height = 3 * step;
}

// ---- the tree ----------------------------------------------------------------------------------

void TCampTree::Paint() {
  if (!HasImage || !Picture || !Picture->Activate() || !Form) return;
  // The mission list follows only the vertical scroll, so its rows stay level with the tree's
  // while the names keep their place sideways.
  const int32_t sx = ListOnly ? 0 : Form->ScrollX, sy = Form->ScrollY;
  Canvas->BltSurface(Picture, 0, 0, sx, sy, std::min(Width, Picture->width - sx), std::min(Height, Picture->height - sy), 0);
}

bool TCampTree::HandleEvent(const TDXEvent& event) {
  // Only the tree takes clicks; the list passes them on to the base class.
  if (!ListOnly && event.IsMouse && event.Kind == evLeftDown && Form) {
    Form->ClickTree(event.X, event.Y);
    return true;
  }
  return TDXImage::HandleEvent(event);
}

// ---- the screen --------------------------------------------------------------------------------

TCampForm* CampaignForm() { return g_campForm; }

TCampForm* CreateCampaignForm() {
  g_campForm = TDXControl::Create<TCampForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"CampForm");
  g_campForm->Hide();
  return g_campForm;
}

void TCampForm::FormInit() {
  ScreenMode = 1;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Campaign:|wind");
  DifficultyGroup = Create<TRad>(this, 0, 0, 0, 0, u"Radioplace");
  DifficultyGroup->Build(this);
  OpenButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Campaign:|" + Text(506) + u"$1");
  OpenButton->SetCommand(506);
  DeleteButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Campaign:|" + Text(517) + u"$2");
  DeleteButton->SetCommand(517);
  CancelButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Campaign:|" + Text(486) + u"$3");
  CancelButton->SetCommand(486);
  CancelButton->IsCancel = true;
  Explanation = Create<TDXLabel>(this, 0, 0, 0, 0, u"Campaign");
  Explanation->Alignment = 4;
  Explanation->SetCaption(Text(514) + u"\r\n\r\n" + Text(515) + u"\r\n\r\n" + Text(516));
  DiffPanel = Create<TDiffPanel>(this, 0, 0, 0, 0, u"CampFormDiffPanel");
  DiffPanel->Form = this;
  Tree = Create<TCampTree>(this, 0, 0, 0, 0, u"Campaign Box  Control");
  Tree->Form = this;
  // The tree's two scroll bars set its scroll origin; the list follows the tree's rows.
  Tree->EnableScrollBars(true, true);
  auto scrolled = [this](TDXControl*) { ScrollTree(Tree->HBar->Position, Tree->VBar->Position); };
  Tree->HBar->OnChange = scrolled;
  Tree->VBar->OnChange = scrolled;
  ListImage = Create<TCampTree>(this, 0, 0, 0, 0, u"Campaign Text Control");
  ListImage->Form = this;
  ListImage->ListOnly = true;
  Difficulty = 2;
  // No look has this value, so the first OnShow always does the layout.
  LayoutLook = -1;
  LoadCampaignDefinition("Am");
}

// The order matters: the boxes are laid out before Check places their picture, and a pending
// campaign is loaded before the saves are listed and the placeholder is added.
void TCampForm::OnShow() {
  ScrollX = ScrollY = 0;
  const int32_t look = InterfaceLook;
  // The elements are looked up and placed again only when the interface look has changed since the
  // last showing.
  if (look != LayoutLook) {
    OElement window, e;
    FindUIElement("Campaign", "window", window);
    Frame->SetElement(window, true);
    auto place = [](TDXImageButton* b, const char* name) {
      OElement el;
      FindUIElement("Campaign", name, el);
      el.Caption = b->Text;
      b->Section = "Campaign";
      b->SetElement(el, true);
    };
    place(OpenButton, "open");
    place(DeleteButton, "delete");
    place(CancelButton, "cancel");
    FindUIElement("Campaign", "radio", e);
    DifficultyGroup->Left = e.X;
    DifficultyGroup->Top = e.Y;
    DifficultyGroup->Layout();
    FindUIElement("Campaign", "kecy", e);
    Explanation->SetBounds(e.X, e.Y, e.Width, e.Height);
    DiffPanel->SetBounds(e.X, e.Y + e.Height + 8, e.Width, 36);
    FindUIElement("Campaign", "texttree", e);
    ListImage->SetBounds(e.X, e.Y, e.Width, e.Height);
    FindUIElement("Campaign", "tree", e);
    Tree->SetBounds(e.X, e.Y, e.Width, e.Height);
    Width = Frame->Width;
    Height = Frame->Height;
    CenterOnScreen();
    LayoutLook = look;
  }
  DifficultyGroup->Check(Difficulty);
  if (!PendingCampaign.empty()) {
    LoadCampaignDefinition(PendingCampaign);
    PendingCampaign.clear();
  }
  TCampaignScreenState& s = CampaignScreen();
  // The old placeholder is dropped before the saves are listed anew, so nothing below works with a
  // node of the earlier tree.
  s.placeholder = nullptr;
  s.selected = ListCampaignSaves();
  if (s.selected && s.selected->difficulty >= 1 && s.selected->difficulty <= 3) DifficultyGroup->Check(s.selected->difficulty);
  // Without a listed save to select, the node at position 0 of the top row is taken; its centre
  // lies at column 0.5.
  if (!s.selected) s.selected = CampaignTreeNodeAt(0, 0.5);
  if (s.selected) s.placeholder = AddCampaignTreeChild(s.selected);
  UpdateButtons();
  const bool playable = s.selected && s.selected->firstChild && s.selected->firstChild->mission != 0;
  OpenButton->Text = Text(playable ? 506 : 505);
  OpenButton->Invalidate();
  DrawTree();
}

void TCampForm::SetDifficulty(int32_t d) {
  Difficulty = std::clamp(d, 1, 3);
  Invalidate();
}

void TCampForm::UpdateButtons() {
  const bool any = CampaignScreen().selected != nullptr;
  OpenButton->SetVisible(any);
  DeleteButton->SetVisible(any);
}

// Rebuilds both pictures from the tree and must follow every change of selection, placeholder or
// nodes. LastDrawing is kept because ScrollTree takes its limits from it.
void TCampForm::DrawTree() {
  TCampaignScreenState& s = CampaignScreen();
  LastDrawing = DrawCampaignTree(CampaignTreeRoot(), s.selected, s.placeholder);
  const std::string folder = Nation() + "\\Tree\\";
  auto paint = [](TDXImage* image, int32_t w, int32_t h) {
    image->Picture->SetSize(w, h, false);
    // The key 255 equals the fill colour 0x0000FF, so whatever is not painted over stays
    // transparent.
    image->Picture->colorKey = 255;
    image->Picture->FillRect(0, 0, w, h, 0x0000FF);
    image->HasImage = true;
    image->Keyed = true;
  };
  paint(Tree, LastDrawing.width, LastDrawing.height);
  paint(ListImage, std::max(ListImage->Width, 1), LastDrawing.height);
  TSurfCache* cache = UIPictureCache();
  auto blit = [&](TSurf* target, const std::vector<TTreePicture>& items) {
    for (const TTreePicture& p : items) {
      // A picture that cannot be had is skipped; one that was fetched is released right after
      // drawing.
      TSurf* pic = CachedInterfacePicture(folder + p.picture + ".tga");
      if (!pic) continue;
      target->Draw(p.x, p.y, pic, 0, 0, pic->width, pic->height, 0);
      cache->Release(pic);
    }
  };
  // All shadows go first, so that no shadow falls over a node or line drawn before it.
  blit(Tree->Picture, LastDrawing.shadow);
  blit(Tree->Picture, LastDrawing.normal);
  // The bars show where the picture is larger than its place.
  Tree->ApplyLook();
  // The new drawing may be smaller than the last one, so the old origin is passed through the
  // limits again.
  ScrollTree(ScrollX, ScrollY);
  // The mission list: a camera or a question mark and the mission's name on every used row.
  const tcampaign& c = CampaignRecord();
  TSurf* camera = CachedInterfacePicture(folder + "camera.tga");
  TSurf* question = CachedInterfacePicture(folder + "question.tga");
  // The fallback of 20 keeps the names in their column when the camera picture is missing.
  const int32_t cw = camera ? camera->width : 20, ch = camera ? camera->height : 20;
  uint32_t colour = TextColour;
  const TDXFont* font = StyleFont("Campaign Map List Text", colour);
  TSurf* list = ListImage->Picture;
  for (int r = 0; r <= kCampaignMaxMission; ++r) {
    if (!LastDrawing.rowUsed[r]) continue;
    const TCampaignMission& mission = c.missions[size_t(r)];
    if (mission.video && camera) list->Draw(10, r * kRowSpacing + 5, camera, 0, 0, camera->width, camera->height, 0);
    if (mission.questionFlag && question)
      list->Draw(10, r * kRowSpacing + 5, question, 0, 0, question->width, question->height, 0);
    if (!font || !list->Lock()) continue;
    list->font = font;
    // Centres the text on the camera picture: with a picture 20 high and a font of 12, the text
    // begins 10 - 6 + 5 = 9 pixels below the row's top.
    const int32_t y = r * kRowSpacing + ch / 2 - FontHeight(font) / 2 + 5;
    list->TextOut(int32_t(std::lround(cw * 1.25)) + 10, y, 0, colour, colour, mission.name, 0, 0, list->width);
    list->Unlock();
  }
  if (camera) cache->Release(camera);
  if (question) cache->Release(question);
  Tree->Invalidate();
  ListImage->Invalidate();
  Invalidate();
}

// The single place where the origin changes during scrolling. A drawing 500 wide in a 300 wide
// view allows 0 to 200; one that fits gives 0, and the inner max keeps the upper limit from
// falling below the lower.
void TCampForm::ScrollTree(int32_t x, int32_t y) {
  ScrollX = std::clamp(x, 0, std::max(0, LastDrawing.width - Tree->Width));
  ScrollY = std::clamp(y, 0, std::max(0, LastDrawing.height - Tree->Height));
  Tree->HBar->SetPosition(ScrollX);
  Tree->VBar->SetPosition(ScrollY);
  Tree->Invalidate();
  ListImage->Invalidate();
  Invalidate();
}

// Each tick with the mouse at position 0, Width - 1 or Height - 1 scrolls by 10 pixels in that
// direction; ScrollTree stops it at the limits.
void TCampForm::Tick() {
  const int32_t mx = DesktopMousePosX, my = DesktopMousePosY;
  int32_t dx = 0, dy = 0;
  if (mx == 0) dx = -10;
  if (mx == Width - 1) dx = 10;
  if (my == 0) dy = -10;
  if (my == Height - 1) dy = 10;
  if (dx || dy) ScrollTree(ScrollX + dx, ScrollY + dy);
}

void TCampForm::ClickTree(int32_t x, int32_t y) {
  TCampaignScreenState& s = CampaignScreen();
  tcampsave* hit = CampaignTreeHit(ScrollX + x, ScrollY + y);
  // The placeholder stands for playing on, so its parent, the selected node, is opened with the
  // difficulty now chosen.
  if (hit && hit == s.placeholder) {
    s.gameDifficulty = Difficulty;
    OpenNode(s.selected);
    return;
  }
  RemoveCampaignTreeNode(s.placeholder);
  // The click's node may have been the placeholder's place: it is found again.
  hit = CampaignTreeHit(ScrollX + x, ScrollY + y);
  // A click beside all nodes leaves nothing selected, and UpdateButtons then hides Open and
  // Delete.
  s.selected = hit;
  const bool next = hit && MissionOf(CampaignRecord(), hit->mission).nextCount > 0;
  if (next) s.placeholder = AddCampaignTreeChild(hit);
  OpenButton->Text = Text(next ? 506 : 505);
  OpenButton->Invalidate();
  DrawTree();
  // Selecting a node that has a difficulty also makes it the current choice for the next game.
  if (hit && hit->difficulty >= 1 && hit->difficulty <= 3) DifficultyGroup->Check(hit->difficulty);
  Invalidate();
  UpdateButtons();
}

// The numbers 486, 506 and 517 are the commands FormInit gives to the buttons; 508 to 510 become
// the difficulties 1 to 3.
void TCampForm::Command(int32_t id) {
  TCampaignScreenState& s = CampaignScreen();
  switch (id) {
    case 486:
      Hide();
      if (ReturnForm) ReturnForm->Show();
      break;
    case 506:
      s.gameDifficulty = Difficulty;
      // The profile path is part of the value's name, so each profile has its own entry.
      if (Nation() == "Amer" && ProductKey) ProductKey->WriteString("RussianQuestion" + WideToAnsi(GetProfilePath()), "Ano");
      OpenNode(s.selected);
      break;
    case 508:
    case 509:
    case 510: SetDifficulty(id - 507); break;
    case 517: DeleteSelectedSaves(); break;
    default: break;
  }
}

// The node's state file has to be loaded before the characters are looked up, as the answers come
// from it. With no node, or before the first mission, all three count as present.
void LoadCampaignCharacterFlags(const tcampsave* node) {
  int32_t* flags = CampaignScreen().characterFlags;
  if (!node || node->mission <= 0) {
    flags[0] = flags[1] = flags[2] = 1;
    return;
  }
  LoadCampaignStateFile(CampaignSavesFolder() + node->name + ".txt", 0);
  static const char* const kNames[] = {"Korvin", "Radomir", "Maren"};
  for (int k = 0; k < 3; ++k) flags[k] = CampaignCharacterExists(kNames[k], 0) ? 1 : 0;
}

// Returns true when it has taken over showing the form, so the caller must not do that itself. The
// flag is cleared first, so one rejection plays the film once.
bool PlayCampaignRejectVideo(TDXControl* form) {
  TCampaignScreenState& s = CampaignScreen();
  if (!s.rejected) return false;
  s.rejected = false;
  s.characterFlags[0] = s.characterFlags[1] = s.characterFlags[2] = 1;
  auto back = [form] {
    if (form) form->Show();
  };
  if (CampaignScreenHooks.playSequence)
    CampaignScreenHooks.playSequence(1, VideoFile("AM\\reject.seq"), false, back);
  else
    back();
  if (CampaignScreenHooks.wait) CampaignScreenHooks.wait(2000);
  return true;
}

void CampaignVideoDone() {
  if (PlayCampaignRejectVideo(CampaignForm())) return;
  if (CampaignScreenHooks.showDesktopPicture) CampaignScreenHooks.showDesktopPicture(true);
  if (TCampForm* f = CampaignForm()) f->Show();
}

// Removes the placeholder, then hides the form and hands over to a film or the game. Without a
// film hook the follow-up step runs at once, so the course stays the same.
void TCampForm::OpenNode(tcampsave* node) {
  if (!node) return;
  TCampaignScreenState& s = CampaignScreen();
  if (CampaignScreenHooks.leaveMenuMusic) CampaignScreenHooks.leaveMenuMusic();
  s.selected = node;
  s.started = true;
  RemoveCampaignTreeNode(s.placeholder);
  if (CampaignScreenHooks.showDesktopPicture) CampaignScreenHooks.showDesktopPicture(false);
  const TOpenNodePlan plan = PlanOpenNode(*node, CampaignRecord());
  const std::string save = node->name + ".txt";
  const bool startAfter = plan.startAfter;
  // Captures copies of the save name and the flag, so it can run after the film without touching
  // the node or the plan.
  auto after = [save, startAfter] {
    if (startAfter)
      StartSave(save);
    else
      CampaignVideoDone();
  };
  switch (plan.kind) {
    case TOpenNodePlan::kAvi:
      Hide();
      if (CampaignScreenHooks.playAvi)
        CampaignScreenHooks.playAvi(VideoFile(plan.file), after);
      else
        after();
      break;
    case TOpenNodePlan::kStart:
      Hide();
      StartSave(save);
      break;
    case TOpenNodePlan::kSequence:
      // The flags are set before the film begins, so that they describe this node's save while it
      // plays.
      LoadCampaignCharacterFlags(node);
      Hide();
      if (CampaignScreenHooks.playSequence)
        CampaignScreenHooks.playSequence(plan.screen, VideoFile(plan.file), startAfter, after);
      else
        after();
      if (plan.screen == 1 && CampaignScreenHooks.wait) CampaignScreenHooks.wait(2000);
      break;
    case TOpenNodePlan::kReshow:
      // There is neither a film nor a next mission, so the form simply comes back.
      Hide();
      Show();
      if (CampaignScreenHooks.wait) CampaignScreenHooks.wait(2000);
      break;
  }
}

// Asks twice, first about the tree nodes and then about the saved games made in them. Nothing is
// deleted until the answers are in, so a refusal at either question leaves everything as it was.
void TCampForm::DeleteSelectedSaves() {
  TCampaignScreenState& s = CampaignScreen();
  if (!s.selected) return;
  const std::vector<std::string> titles = CampaignSubtreeTitles(s.selected, s.placeholder);
  std::u16string question = titles.size() == 1 ? Text(511) : Text(512);
  if (titles.size() != 1) {
    const size_t at = question.find(u"%s");
    if (at != std::u16string::npos) question.replace(at, 2, AnsiToWide(std::to_string(titles.size())));
  }
  // Without the hook every question counts as answered with yes.
  auto ask = [](const std::u16string& text) { return !CampaignScreenHooks.askYesNo || CampaignScreenHooks.askYesNo(text); };
  if (!ask(question)) return;
  std::vector<std::string> marked;
  const TSaveFileAccess files = GameSaveFileAccess();
  for (const TSaveEntry& save : ListSaves()) {
    std::string description;
    try {
      const std::string archive = "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\GameSaves\\" + save.name;
      // A linked archive is read by the bare file name and unlinked again; otherwise the
      // description is read by its path below the save's name.
      const bool linked = files.link(archive);
      if (!files.read(linked ? std::string("description.txt") : archive + "\\description.txt", description))
        description.clear();
      if (linked) files.unlink(archive);
    } catch (const std::exception&) {
      // An unreadable description ends up as "CHYBA" below, so such a save is never marked for
      // deletion.
      description.clear();
    }
    const std::string title = SavedGameCampaignTitle(description);
    // The title must equal a node name exactly, including upper and lower case.
    if (title != "CHYBA" && std::find(titles.begin(), titles.end(), title) != titles.end()) marked.push_back(save.name);
  }
  if (!marked.empty()) {
    std::u16string q = Text(513);
    const size_t at = q.find(u"%s");
    if (at != std::u16string::npos) q.replace(at, 2, AnsiToWide(std::to_string(marked.size())));
    if (!ask(q)) return;
    for (const std::string& name : marked) DeleteSave(name);
  }
  // The placeholder hangs below the selected node, so it is removed before that node is freed.
  // Both pointers are then cleared ahead of DrawTree, which reads them.
  RemoveCampaignTreeNode(s.placeholder);
  FreeCampaignTreeNode(s.selected);
  s.selected = nullptr;
  s.placeholder = nullptr;
  ScrollX = ScrollY = 0;
  UpdateButtons();
  DrawTree();
}

}  // namespace zk
