/*
 * Holds the diplomacy window, the in-game chat and the per-frame hook that ties them and the wait
 * form to a running multiplayer game. DiplomacyRows decides from the lobby definition which sides
 * appear and in what order, and TDiplomacyForm::OnShow builds the window from that. Attitude
 * changes are queued as commands rather than written directly, and Tick shows what the attitude
 * matrix holds. Message ticks go back into LobbyMultiDef, which the chat form passes along when it
 * sends. MultiGameBegins marks earlier server messages as shown before MultiFrameHook fetches new
 * ones.
 */
#include "engine/multiplayer/MGameForms.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/graphics/FontList.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/multiplayer/MLobbyForm.h"
#include "engine/multiplayer/MLobbyScreens.h"
#include "engine/session/UGameTick.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UCombatValues.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace zk::mp {

// While false, MultiFrameHook does not show the wait form, neither during loading nor for a silent
// player.
bool WaitFormAllowed = false;
// Indexed by side number from 1 to 8. The local side's entry sets the flag box each time the
// diplomacy window opens.
std::array<uint8_t, 9> SideScriptFlags{};

namespace {

TChatForm* g_chat = nullptr;
TDiplomacyForm* g_diplomacy = nullptr;
// The mark of server messages already put on screen, handed to TakeServerMessageLines.
int32_t g_shownMessages = 0;
// Set during loading and at the start of a game, so that the first frame in play hides the wait
// form once.
bool g_firstGameFrame = false;

void CentreHorizontally(TDXControl* c, int formWidth) { c->Left = formWidth / 2 - c->Width / 2; }

// The range test comes first because it guards the index into sides; a local side outside 1 to 8
// simply counts as having no players.
bool SideHasPlayers(const TMultiDef& def, int32_t side) {
  return side >= 1 && side <= 8 && def.sides[static_cast<size_t>(side)].playerCount > 0;
}

constexpr uint32_t kSideColours[9] = {0x909090, 0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF,
                                      0xFFC040, 0xFF80FF, 0x40FF40, 0xEFEFEF};

}  // namespace

uint32_t DiplomacySideColour(int32_t side) { return side >= 0 && side <= 8 ? kSideColours[side] : 0x909090; }

// ---- the rows' order ---------------------------------------------------------------------------

bool DiplomacyHasTeams(const TMultiDef& def) {
  // One side with a team number above 0 is enough to switch the whole window to the team layout.
  for (int32_t s = 1; s <= 8; ++s)
    if (def.sides[static_cast<size_t>(s)].team > 0) return true;
  return false;
}

// Without teams the local side comes first and the others follow by number: local side 2 with
// players on 1, 2 and 4 gives 2, 1, 4. With teams the local team comes first, then the rest by
// team number. Sides without players get no row.
TDiplomacyLayout DiplomacyRows(const TMultiDef& def) {
  TDiplomacyLayout l;
  const int32_t me = def.mySide;
  const bool mine = SideHasPlayers(def, me);
  // Messages to one's own side make sense only with a second player on it, so this also decides
  // whether the local row has a message box.
  l.sideButton = mine && def.sides[static_cast<size_t>(me)].playerCount >= 2;
  auto row = [&](int32_t side, int32_t team, bool heading) {
    TDiplomacyRow r;
    r.side = side;
    r.team = team;
    r.teamHeading = heading;
    r.attitudes = side != me;
    r.messageBox = side != me || l.sideButton;
    return r;
  };
  if (!DiplomacyHasTeams(def)) {
    l.teamButton = false;
    if (mine) l.rows.push_back(row(me, 0, false));
    for (int32_t s = 1; s <= 8; ++s)
      if (s != me && SideHasPlayers(def, s)) l.rows.push_back(row(s, 0, false));
    return l;
  }
  l.flagBox = false;
  // With no players on the local side, -1 matches no team, so no team is treated as the local one.
  const int32_t myTeam = mine ? def.sides[static_cast<size_t>(me)].team : -1;
  auto members = [&](int32_t team) {
    std::vector<int32_t> sides;
    const TMultiTeamInfo& t = def.teams[static_cast<size_t>(team)];
    // The count is clamped to 8 so that it cannot run past the sides considered for a team.
    for (int32_t k = 0; k < std::clamp(t.sideCount, 0, 8); ++k)
      if (SideHasPlayers(def, t.teamSides[static_cast<size_t>(k)])) sides.push_back(t.teamSides[static_cast<size_t>(k)]);
    return sides;
  };
  auto addTeam = [&](int32_t team) {
    std::vector<int32_t> sides = members(team);
    if (sides.empty()) return;
    // Only the local team is reordered. The partition is stable, so members 1, 3, 5 with local
    // side 3 become 3, 1, 5.
    if (team == myTeam) {
      l.teamButton = sides.size() >= 2;
      // The local side leads its team; in it nobody shows attitudes.
      std::stable_partition(sides.begin(), sides.end(), [&](int32_t s) { return s == me; });
    }
    for (size_t i = 0; i < sides.size(); ++i) {
      TDiplomacyRow r = row(sides[i], team, i == 0);
      // Replaces the value set by row(), which hides attitudes for the local side alone; here the
      // allies lose them too.
      r.attitudes = team != myTeam;
      l.rows.push_back(r);
    }
  };
  if (myTeam >= 1 && myTeam <= 8) addTeam(myTeam);
  else l.teamButton = false;
  for (int32_t t = 1; t <= 8; ++t)
    if (t != myTeam) addTeam(t);
  return l;
}

// Each group adds ticks and keeps those already there; command 691 alone clears. With side 3
// ticked and side 4 the only friend, command 688 leaves both 3 and 4 ticked. The local side is
// ticked only by 690.
void ApplyDiplomacyGroup(int32_t command, const TMultiDef& def, const std::array<bool, 9>& friends,
                         std::array<bool, 9>& boxes) {
  const int32_t me = def.mySide;
  switch (command) {
    case 687:
      for (int32_t s = 1; s <= 8; ++s)
        if (s != me && SideHasPlayers(def, s)) boxes[static_cast<size_t>(s)] = true;
      break;
    case 688:
      for (int32_t s = 1; s <= 8; ++s)
        if (s != me && SideHasPlayers(def, s) && friends[static_cast<size_t>(s)]) boxes[static_cast<size_t>(s)] = true;
      break;
    case 689:
      for (int32_t t = 1; t <= 8; ++t) {
        const TMultiTeamInfo& team = def.teams[static_cast<size_t>(t)];
        const auto end = team.teamSides.begin() + std::clamp(team.sideCount, 0, 8);
        // Skips teams that do not list the local side, so the ticks go to its teammates.
        if (std::find(team.teamSides.begin(), end, me) == end) continue;
        for (auto it = team.teamSides.begin(); it != end; ++it)
          if (*it != me && *it >= 1 && *it <= 8) boxes[static_cast<size_t>(*it)] = true;
      }
      break;
    case 690:
      if (SideHasPlayers(def, me) && def.sides[static_cast<size_t>(me)].playerCount > 1)
        boxes[static_cast<size_t>(me)] = true;
      break;
    case 691: boxes.fill(false); break;
    default: break;
  }
}

// ---- a diplomacy row ---------------------------------------------------------------------------

void TDiplomacyPlayer::FormInit() {
  // Indexed by attitude value, in the same order as AttitudeColours: 0 neutral, 1 friend, 2 enemy.
  AttitudeTexts = {GetText(675), GetText(674), GetText(676)};
  IconCount = 1;
}

// Creates the row's controls afresh, so it can run at every showing. NameColour and IconCount must
// be set beforehand because the label and the icon panel take them here.
void TDiplomacyPlayer::Build(int32_t side) {
  Side = side;
  // A look without the attitude colours shows the attitudes on grey, green and red.
  auto colour = [](const char* name, int32_t fallback) { return FindUIColor(name) ? GetUIColor(name) : fallback; };
  AttitudeColours = {colour("Neutral", 0x606060), colour("Friend", 0x2E7D32), colour("Enemy", 0xA02020)};
  // Frees the controls of the previous showing; they would otherwise stay under the row beside the
  // new ones.
  for (TDXControl* old : std::initializer_list<TDXControl*>{Frame, Yours, Theirs, Icons, MessageBox, NameLabel})
    if (old) old->Free();
  const std::string s = "Diplomacie player";
  const std::u16string n = AnsiToWide(std::to_string(side));
  OElement w = LobbyElement(s, "window");
  w.X = w.Y = 0;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Diplomacie player:|wind" + n);
  Frame->SetElement(w, true);
  Yours = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Diplomacie combobox:combobox|DCC1 " + n);
  const OElement d1 = LobbyElement(s, "dip1");
  Yours->Left = d1.X, Yours->Top = d1.Y;
  // Listed as friend, neutral, enemy, which differs from the order of the values. The "#2 " prefix
  // is part of the item text, so YourAttitudeChanged strips it before comparing.
  for (int32_t v : {1, 0, 2}) Yours->List->AddItem(u"#2 " + AttitudeTexts[static_cast<size_t>(v)], v);
  Yours->OnChange = [this](TDXControl*) { YourAttitudeChanged(); };
  NameLabel = StyledLabel(this, s, "name", u"DName" + n, 0, u"");
  NameLabel->TextColour = NameColour;
  const OElement c = LobbyElement(s, "color");
  // Takes 14 pixels per player but no more than the element's width: 3 players give 42. A count of
  // 0 still gets one icon's width.
  Icons = Create<TDXColorPanel>(this, c.X, c.Y, std::min(c.Width, 14 * std::max(IconCount, 1)), c.Height,
                                u"Diplomacie players img" + n);
  Icons->Colour = NameColour;
  Theirs = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Diplomacie combobox:combobox|DCC2 " + n);
  const OElement d2 = LobbyElement(s, "dip2");
  Theirs->Left = d2.X, Theirs->Top = d2.Y;
  // The other side's attitude is display only.
  Theirs->SetLocked(true);
  MessageBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Diplomacie player:|$DPCH" + n);
  MessageBox->Section = s;
  MessageBox->SetElement(LobbyElement(s, "msgto"), true);
  Width = w.Width > 0 ? Frame->Width + 25 : Frame->Width;
  Height = Frame->Height;
}

void TDiplomacyPlayer::Tick() {
  if (NameLabel && NameLabel->TextColour != NameColour) {
    NameLabel->TextColour = NameColour;
    NameLabel->Invalidate();
  }
}

// A value outside 0 to 2 leaves its box alone, so callers pass -1 to change just one of the two.
void TDiplomacyPlayer::SetAttitudeDisplay(int32_t yours, int32_t theirs) {
  auto show = [this](TDXImageComboBox* box, int32_t v) {
    if (!box || v < 0 || v > 2) return;
    box->SetBackColor(AttitudeColours[static_cast<size_t>(v)]);
    box->SetText(AttitudeTexts[static_cast<size_t>(v)]);
  };
  show(Yours, yours);
  show(Theirs, theirs);
}

void TDiplomacyPlayer::YourAttitudeChanged() {
  // Guard ignores a change that arrives while this handler is itself setting the box's text.
  if (Guard || !Yours) return;
  Guard = true;
  std::u16string text = Yours->ShownText;
  if (text.rfind(u"#2 ", 0) == 0) text = text.substr(3);
  // The choice is recognised by its text. If nothing matches, the value stays -1 and no command is
  // queued.
  int32_t value = -1;
  for (int32_t v = 0; v < 3; ++v)
    if (text == AttitudeTexts[static_cast<size_t>(v)]) value = v;
  if (value >= 0) {
    SetAttitudeDisplay(value, -1);
    // Every machine applies the order at the same tick (and tells the scripts there).
    QueueAttitudeCommand(LobbyMultiDef.mySide, Side, value);
  }
  Guard = false;
}

// ---- the diplomacy form ------------------------------------------------------------------------

void TDiplomacyForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Diplomacie:|Wind");
  OkButton = CreateCommandButton(this, u"Diplomacie", 678, u"Ok");
  FlagBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Diplomacie:|" + GetText(680) + u"$Check");
  FlagBox->OnChange = [this](TDXControl*) {
    // Filling is set while OnShow puts the stored flag into the box, so that only a player's own
    // change is queued.
    if (!Filling) QueueAttitudeCommand(LobbyMultiDef.mySide, LobbyMultiDef.mySide, FlagBox->Checked ? 1 : 0);
  };
  for (int32_t i = 0; i < 5; ++i) {
    // Button i takes both its text and its command from 687 + i, so index 2 is the team button
    // (689) and index 3 the side button (690).
    GroupButtons[static_cast<size_t>(i)] = Create<TDXImageButton>(
        this, 0, 0, 0, 0, u"Diplomacie:|" + GetText(687 + i) + u"$Bt" + AnsiToWide(std::to_string(i + 1)));
    GroupButtons[static_cast<size_t>(i)]->SetCommand(687 + i);
  }
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Diplomacie nadpis");
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Diplomacie hint");
  SendLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Diplomacie send");
  YoursLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Diplomacie YE");
  TheirsLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Diplomacie TA");
  for (int32_t side = 1; side <= 8; ++side) {
    auto* row = Create<TDiplomacyPlayer>(this, 0, 0, 0, 0, u"DPlayer" + AnsiToWide(std::to_string(side)));
    row->Hide();
    Rows[static_cast<size_t>(side)] = row;
  }
  LayoutLook = -1;
}

// Lays the window out anew at each showing, since sides, teams and player counts may differ. Rows
// are placed first, then the frame grows to hold them, and the buttons and hint are positioned
// last because they hang from the final height.
void TDiplomacyForm::OnShow() {
  const std::string s = "Diplomacie";
  auto lay = [&](TDXLabel* l, const char* element, int32_t text) {
    const OElement e = LobbyElement(s, element);
    l->UseStyle = false;
    l->Canvas->Font = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, l->TextColour);
    l->SetBounds(e.X, e.Y, e.Width, e.Height);
    l->SetCaption(GetText(text));
  };
  lay(SendLabel, "send", 685);
  lay(YoursLabel, "your attitude", 683);
  lay(TheirsLabel, "their attitude", 684);
  OElement w = LobbyElement(s, "window");
  const TMultiDef& def = LobbyMultiDef;
  const TDiplomacyLayout l = DiplomacyRows(def);
  for (TDiplomacyPlayer* r : Rows)
    if (r) r->Hide();
  // Team labels are made per showing, so the old ones are freed and their pointers cleared for
  // teams that no longer appear.
  for (TDXLabel*& t : TeamLabels)
    if (t) {
      t->Free();
      t = nullptr;
    }
  // The rows (under their teams' names), from the "player" element down.
  const int32_t top = LobbyElement(s, "player").Y;
  const OElement team = LobbyElement(s, "team");
  int32_t offset = 0, bottom = top;
  for (const TDiplomacyRow& r : l.rows) {
    if (r.teamHeading && r.team >= 1 && r.team <= 8) {
      if (&r != &l.rows.front()) offset += 5;  // between two teams
      TDXLabel* label = StyledLabel(this, s, "team", u"Team Name" + AnsiToWide(std::to_string(r.team)), 0,
                                     def.teamNames[static_cast<size_t>(r.team)]);
      label->Top = top + offset;
      offset += team.Height > 0 ? team.Height : 18;
      TeamLabels[static_cast<size_t>(r.team)] = label;
    }
    TDiplomacyPlayer* row = Rows[static_cast<size_t>(r.side)];
    // Colour and icon count go in before Build, which uses them; the caption, ticks and visibility
    // follow because Build has just created those controls.
    row->NameColour = DiplomacySideColour(r.side);
    row->IconCount = def.sides[static_cast<size_t>(r.side)].playerCount;
    row->Build(r.side);
    row->NameLabel->SetCaption(AnsiToWide(def.sides[static_cast<size_t>(r.side)].names));
    SetControlVisible(row->Yours, r.attitudes);
    SetControlVisible(row->Theirs, r.attitudes);
    SetControlVisible(row->MessageBox, r.messageBox);
    // Restores the choice that the Ok command stored in LobbyMultiDef.
    row->MessageBox->SetChecked(def.sides[static_cast<size_t>(r.side)].messageTo != 0);
    row->Top = top + offset;
    offset += row->Height;
    bottom = row->Top + row->Height;
    row->Show();
  }
  // The window grows by whole tiles below the rows, keeping the room of its hint and buttons.
  ComputeElementSize(w, true);
  const OElement hint = LobbyElement(s, "hint");
  // The space from the hint's top to the window's lower edge in the plain layout. With an edge at
  // 300 and the hint at 240, 60 pixels are kept below the rows.
  const int32_t gap = (w.Y + w.Height) - hint.Y;
  const TDiplomacyPlayer* first = Rows[1];
  const int32_t need = bottom + (first && first->Visible ? first->Height : 0) + gap;
  // Adds one tile row at a time until the height exceeds the need. The limit of 200 ends the loop
  // even if a repeat adds no height.
  for (int32_t k = 0; w.Height <= need && k < 200; ++k) {
    ++w.RepeatY;
    ComputeElementSize(w, true);
  }
  w.X = w.Y = 0;
  Frame->SetElement(w, true);
  Width = Frame->Width;
  Height = Frame->Height;
  for (TDiplomacyPlayer* r : Rows)
    if (r && r->Visible) CentreHorizontally(r, Width);
  // Read again because w has grown. fromBottom keeps an element's distance to the lower edge: with
  // a base edge of 300, an element at 270 and a final height of 400, it lands at 370.
  OElement base = LobbyElement(s, "window");
  ComputeElementSize(base, true);
  auto fromBottom = [&](const OElement& e) { return Height - ((base.Y + base.Height) - e.Y); };
  for (int32_t i = 0; i < 5; ++i) {
    TDXImageButton* b = GroupButtons[static_cast<size_t>(i)];
    LayButton(b, s, "b" + std::to_string(i + 1));
    b->Top = fromBottom(LobbyElement(s, "b" + std::to_string(i + 1)));
  }
  SetControlVisible(GroupButtons[2], l.teamButton);
  SetControlVisible(GroupButtons[3], l.sideButton);
  LayButton(OkButton, s, "ok");
  OkButton->Top = fromBottom(LobbyElement(s, "ok"));
  const OElement check = LobbyElement(s, "check");
  FlagBox->Section = s;
  FlagBox->SetElement(check, true);
  FlagBox->Top = fromBottom(check);
  lay(CaptionLabel, "caption", 673);
  CentreHorizontally(CaptionLabel, Width);
  lay(HintLabel, "hint", 686);
  HintLabel->Alignment = 4;
  CentreHorizontally(HintLabel, Width);
  HintLabel->Top = fromBottom(hint) - HintLabel->Height / 4;
  CenterOnScreen();
  // Each showing: the script flag without teams, the attitudes as the matrix holds them.
  Filling = true;
  // Done under Filling, so that setting the box does not queue a command.
  SetControlVisible(FlagBox, l.flagBox);
  if (l.flagBox && def.mySide >= 1 && def.mySide <= 8) FlagBox->SetChecked(SideScriptFlags[static_cast<size_t>(def.mySide)] != 0);
  Filling = false;
  // Shows the attitudes at once instead of waiting for the next tick.
  Tick();
}

// Compares the shown texts with the matrix and touches only boxes that differ. A choice that has
// been queued but not yet applied is therefore set back to the matrix value until the command
// takes effect.
void TDiplomacyForm::Tick() {
  const int32_t me = LobbyMultiDef.mySide;
  if (me < 1 || me > 8) return;
  for (int32_t s = 1; s <= 8; ++s) {
    TDiplomacyPlayer* r = Rows[static_cast<size_t>(s)];
    if (!r || !r->Visible || s == me || !r->Yours) continue;
    const int32_t yours = SideAttitudes[me][s], theirs = SideAttitudes[s][me];
    // An attitude outside 0 to 2 becomes "?", which never matches a box, but SetAttitudeDisplay
    // then ignores the value.
    const auto text = [&](int32_t v) { return v >= 0 && v <= 2 ? r->AttitudeTexts[static_cast<size_t>(v)] : u"?"; };
    r->SetAttitudeDisplay(r->Yours->ShownText != text(yours) ? yours : -1, r->Theirs->ShownText != text(theirs) ? theirs : -1);
  }
}

// Ok stores the ticked recipients and closes the window. The group commands read the ticks into an
// array, let ApplyDiplomacyGroup change it and write it back.
void TDiplomacyForm::Command(int32_t id) {
  if (id == 678) {
    ModalResult = 678;
    for (int32_t s = 1; s <= 8; ++s) {
      TDiplomacyPlayer* r = Rows[static_cast<size_t>(s)];
      // Hidden rows and hidden boxes count as not ticked, so a tick left from an earlier layout is
      // cleared.
      LobbyMultiDef.sides[static_cast<size_t>(s)].messageTo =
          r && r->Visible && r->MessageBox && r->MessageBox->Visible && r->MessageBox->Checked ? 1 : 0;
    }
    return;
  }
  if (id < 687 || id > 691) return;
  std::array<bool, 9> boxes{}, friends{};
  const int32_t me = LobbyMultiDef.mySide;
  for (int32_t s = 1; s <= 8; ++s) {
    TDiplomacyPlayer* r = Rows[static_cast<size_t>(s)];
    if (!r || !r->Visible) continue;
    boxes[static_cast<size_t>(s)] = r->MessageBox->Checked;
    // Friendship is judged by the local side's own attitude, not by what the other side shows.
    friends[static_cast<size_t>(s)] = me >= 1 && me <= 8 && SideAttitudes[me][s] == 1;
  }
  ApplyDiplomacyGroup(id, LobbyMultiDef, friends, boxes);
  // The group rules may tick a side whose row or box is hidden; those are left out here.
  for (int32_t s = 1; s <= 8; ++s)
    if (TDiplomacyPlayer* r = Rows[static_cast<size_t>(s)]; r && r->Visible && r->MessageBox->Visible)
      r->MessageBox->SetChecked(boxes[static_cast<size_t>(s)]);
}

// ---- the in-game chat --------------------------------------------------------------------------

void TChatForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiChat:|wind");
  SendButton = CreateCommandButton(this, u"MultiChat", 693, u"1");
  ChangeButton = CreateCommandButton(this, u"MultiChat", 694, u"2");
  CancelButton = CreateCommandButton(this, u"MultiChat", 695, u"3");
  CancelButton->IsCancel = true;
  Edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"MultiChat edit:|ed");
  // Keeps the carriage return out of the text, while OnEnter sends the message.
  Edit->Forbidden = u"\r";
  Edit->OnEnter = [this](TDXControl*) { Command(693); };
  Edit->OnEscape = [this](TDXControl*) { Command(695); };
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"MultiChat nadpis");
  LayoutLook = -1;
}

void TChatForm::OnShow() {
  // The layout is redone only when the interface look has changed; LayoutLook starts at -1 so that
  // the first showing does it.
  if (InterfaceLook != LayoutLook) {
    const std::string s = "MultiChat";
    OElement w = LobbyElement(s, "window");
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    Width = Frame->Width;
    Height = Frame->Height;
    const OElement c = LobbyElement(s, "caption");
    CaptionLabel->UseStyle = false;
    CaptionLabel->Canvas->Font = StyleFont(c.FontStyle.empty() ? "Caption text" : c.FontStyle, CaptionLabel->TextColour);
    CaptionLabel->SetCaption(GetText(692));
    // The width is measured from the text, so the font and caption must be set before this and the
    // centring after it.
    CaptionLabel->SetBounds(0, c.Y, CaptionLabel->Canvas->TextWidth(CaptionLabel->Text), c.Height);
    CentreHorizontally(CaptionLabel, Width);
    LayButton(SendButton, s, "send");
    LayButton(ChangeButton, s, "change");
    LayButton(CancelButton, s, "cancel");
    OElement e = LobbyElement("MultiChat edit", "window");
    e.X = e.Y = 0;
    Edit->SetElement(e);
    CentreHorizontally(Edit, Width);
    Edit->Top = LobbyElement(s, "edit").Y;
    Edit->MaxLength = 175;
    Edit->MaxLines = 5;
    Edit->SetCaptionStyle(true);
    LayoutLook = InterfaceLook;
  }
  CenterOnScreen();
  Edit->SetFocus();
}

// Sending clears and hides the form even when the text is empty or no session is active. Opening
// diplomacy leaves the typed text in place, so recipients can be changed halfway through a
// message.
void TChatForm::Command(int32_t id) {
  if (id == 693) {
    if (!Edit->Text.empty())
      if (TMultiSession* session = ActiveGameSession()) SendTeamChatWrapped(*session, LobbyMultiDef, WideToAnsi(Edit->Text));
    Edit->SetText(u"");
    Hide();
  } else if (id == 694) {
    ShowDiplomacy();
  } else if (id == 695) {
    Edit->SetText(u"");
    Hide();
  }
}

// ---- the forms and the running game ------------------------------------------------------------

TChatForm::~TChatForm() {
  // The pointer is cleared only by the form it refers to, so destroying another instance does not
  // lose the current one. CreateMultiplayerGameForms can then make a new form.
  if (g_chat == this) g_chat = nullptr;
}

TDiplomacyForm::~TDiplomacyForm() {
  if (g_diplomacy == this) g_diplomacy = nullptr;
}

TChatForm* InGameChatForm() { return g_chat; }
TDiplomacyForm* DiplomacyForm() { return g_diplomacy; }

// Creates whichever form is missing, hidden, so repeated calls do no harm.
void CreateMultiplayerGameForms() {
  if (!g_chat) {
    g_chat = TDXControl::Create<TChatForm>(Desktop, 0, 0, 400, 150, u"ChatForm");
    g_chat->Hide();
  }
  if (!g_diplomacy) {
    g_diplomacy = TDXControl::Create<TDiplomacyForm>(Desktop, 0, 0, 552, 200, u"DiplomacyForm");
    g_diplomacy->Hide();
  }
}

void ShowDiplomacy() {
  CreateMultiplayerGameForms();
  g_diplomacy->ShowModal();
}

bool MultiGameStarting() {
  TMultiSession* session = ActiveGameSession();
  return session && session->HostState() == hsLoading;
}

// Called per frame with an optional wait form. While loading it advances the loading step and
// shows the form in mode 3; in play it uses mode 4 and shows the form only while a silent player
// is awaited. Other session states do nothing.
void MultiFrameHook(TWaitFor* wait) {
  TMultiSession* session = ActiveGameSession();
  if (!session) return;
  const uint8_t state = session->HostState();
  if (state == hsLoading) {
    MultiLoadingStep();
    if (wait) {
      wait->Session = session;
      wait->Mode = 3;
      if (WaitFormAllowed && !wait->Visible) wait->Show();
    }
    g_firstGameFrame = true;
    return;
  }
  if (state != hsGame) return;
  if (g_firstGameFrame) {
    g_firstGameFrame = false;
    if (wait) wait->Hide();
  }
  if (wait) {
    wait->Session = session;
    wait->Mode = 4;
    const bool show = session->WaitingForSilentPlayer() && WaitFormAllowed;
    if (show != wait->Visible) wait->SetVisible(show);
  }
  // Lines are taken from the session even without a game screen, in which case their text is
  // dropped.
  for (const TServerMessageLine& line : TakeServerMessageLines(*session, g_shownMessages)) {
    std::u16string text = AnsiToWide(line.text);
    // A numbered line is a translated text with the line's own text filled in. If formatting
    // throws, the text is shown unformatted.
    if (line.textNumber) try {
        text = FormatText(line.textNumber, {line.text});
      } catch (const std::exception&) {
        text = GetText(line.textNumber);
      }
    if (TGameScreen* screen = GameScreen()) screen->AddChatLine(text, line.colour);
  }
}

void MultiGameBegins(TMultiSession& session) {
  // Messages that arrived before the game are counted as shown, so they do not appear in it.
  g_shownMessages = session.ServerMessageCount();
  g_firstGameFrame = true;
}

}  // namespace zk::mp
