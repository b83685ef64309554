/*
 * Shows the multiplayer lobby and turns clicks and typing into calls on a TLobby, which holds the
 * players and settings. Open binds a session and builds that lobby, OnShow lays out the form, and
 * Tick lets the lobby advance before Refresh copies its state back into the controls. The players,
 * map and settings are filled again only when the lobby's refresh count has moved, while the chat,
 * game list and role-dependent controls are checked on every pass. The flag filling_ is raised
 * during a fill so that change handlers don't send shown values back as new choices. Layout
 * creates most panels, so it must run before anything fills them.
 */
#include "engine/multiplayer/MLobbyForm.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/multiplayer/MGameForms.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/multiplayer/MLobbyScreens.h"
#include "engine/multiplayer/SClanbase.h"
#include "engine/multiplayer/SOnline.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UNameLookup.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace zk::mp {

namespace {

void LayCheck(TDXImageCheckbox* box, const std::string& section, const std::string& element) {
  box->Section = section;
  box->SetElement(LobbyElement(section, element), true);
}

// Only the place comes from the layout; width and height are left as the control already has them.
void PlaceControl(TDXControl* c, const std::string& section, const std::string& element) {
  const OElement e = LobbyElement(section, element);
  c->Left = e.X;
  c->Top = e.Y;
}

std::u16string LobbyNum(int64_t v) { return AnsiToWide(std::to_string(v)); }

std::u16string Translated(const std::string& name) { return LookupTranslatedName(AnsiToWide(name)); }

// The text of a combo box's row, or "?" without one.
void ShowRow(TDXImageComboBox* box, int32_t row) {
  // Selection, ItemIndex and text move together, because the change handlers read the index while
  // the player sees the text. A row of -1, which RowOfObject gives for no match, shows "?" and
  // leaves the earlier selection and index standing.
  if (row >= 0 && row < static_cast<int32_t>(box->List->Items.size())) {
    box->List->Selection = row;
    box->ItemIndex = row;
    box->SetText(box->List->Items[static_cast<size_t>(row)]);
  } else {
    box->SetText(u"?");
  }
}

// Finds the first row that carries this object, for lists whose row numbers differ from the values
// they stand for. The -1 for no match can go straight into ShowRow.
int32_t RowOfObject(const TDXImageListBox* list, intptr_t object) {
  for (size_t i = 0; i < list->Objects.size(); ++i)
    if (list->Objects[i] == object) return static_cast<int32_t>(i);
  return -1;
}

// Refresh calls this for many controls on every tick, so an unchanged state returns early and
// causes no redraw.
void SetEnabled(TDXControl* c, bool enabled) {
  if (c->Enabled == enabled) return;
  c->Enabled = enabled;
  c->Invalidate();
}

// The map team a lobby team plays (0: not chosen).
int32_t TeamDefOf(const TMultiGameInfo& info, int32_t team) {
  // Lobby teams count from 1 and the array from 0, so team 3 reads teamDefs[2]. Team 0, the
  // players in no team, and numbers above 8 give 0.
  return team >= 1 && team <= 8 ? info.teamDefs[static_cast<size_t>(team - 1)] : 0;
}

// Indexed by the lobby's colour number: entry 0 is a filler for "no colour", and 1 to 8 are the
// choices offered in a side's row.
constexpr uint32_t kLobbyColours[9] = {0, 0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF, 0xFFC040, 0xFF80FF, 0x40FF40, 0xEFEFEF};

}  // namespace

OElement LobbyElement(const std::string& section, const std::string& name) {
  OElement e;
  FindUIElement(section, name, e);
  return e;
}

// The parts are shifted by one against the values received: parts[0] keeps its default and
// parts[k] takes avatarValues[k - 1]. A value of 255 becomes 0, so the values 7, 255, 3 give parts
// 1 to 3 as 7, 0, 3. Any sex other than 1 counts as 0.
TAvatarPlayer LobbyAvatarPlayer(const TMultiPlayerInfo& x) {
  TAvatarPlayer p;
  p.name = AnsiToWide(x.name);
  p.nation = x.nation;
  p.sex = x.avatarSex == 1 ? 1 : 0;
  for (size_t k = 1; k < p.parts.size() && k - 1 < x.avatarValues.size(); ++k)
    p.parts[k] = x.avatarValues[k - 1] == 255 ? 0 : x.avatarValues[k - 1];
  return p;
}

// Combines two layout entries: the size and look come from the skin's "window" and the place from
// the section, so the skin's own coordinates are overwritten before the element is used.
void PlaceEdit(TDXImageEdit* edit, const std::string& section, const std::string& place, const std::string& skin) {
  OElement e = LobbyElement(skin, "window");
  const OElement at = LobbyElement(section, place);
  e.X = at.X;
  e.Y = at.Y;
  edit->SetElement(e);
  edit->Left = at.X;
  edit->Top = at.Y;
}

void LayFrame(TDXImageFrame* frame, const std::string& section) {
  OElement w = LobbyElement(section, "window");
  w.X = w.Y = 0;
  frame->SetElement(w, true);
}

// Out of range gives 0, which is itself a colour value. A caller that must tell "none" apart
// checks the number first, as FillSideRow does.
uint32_t LobbyColourRgb(int32_t colour) { return colour >= 1 && colour <= 8 ? kLobbyColours[colour] : 0; }

// ---- rows --------------------------------------------------------------------------------------

void TStatus::Init() {
  TDXControl::Init();
  Image = Create<TDXImage>(this, 0, 0, 0, 0, Name + u" stimg");
  Image->Hide();
}

// Kinds are 1 for the host, 2 for ready and 3 for not ready, as FillSideRow passes them. Anything
// else becomes 0, which hides the image.
void TStatus::SetStatus(int32_t kind) {
  static const char* const pictures[] = {"", "Alien\\edit\\special\\server.tga", "Alien\\edit\\special\\ready.tga",
                                         "Alien\\edit\\special\\notready.tga"};
  Kind = kind >= 1 && kind <= 3 ? kind : 0;
  // A game without the status pictures shows none.
  if (Kind == 0 || !InterfacePictureThere(pictures[Kind])) return Image->Hide();
  Image->SetImage(pictures[Kind], -1);
  // The size can be read only after SetImage. A picture without width or height is hidden, and a
  // usable one sets the image's bounds, which start at zero in Init.
  const int w = Image->PictureWidth(), h = Image->PictureHeight();
  if (w <= 0 || h <= 0) return Image->Hide();
  Image->SetBounds(0, 0, w, h);
  Image->Show();
}

void TMTeam::Init() {
  TDXControl::Init();
  // The number goes into the names of the child controls and keeps the nine team panels' controls
  // apart: "Team3" gives "3". The panel must be created under such a name, since substr throws on
  // one shorter than four characters.
  const std::u16string n = Name.substr(4);  // "Team" + number
  OElement e = LobbyElement("MultiTeam", "window");
  ComputeElementSize(e, true);
  // One vertical repeat to begin with; FitFrame works out the real count once the team's sides are
  // known.
  e.RepeatY = 1;
  e.X = e.Y = 0;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiTeam:|MultiTeamWind" + n);
  Frame->SetElement(e, true);
  FrameHeight = Frame->Height;
  Width = Frame->Width;
  Height = FrameHeight;
  JoinButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"MultiTeam:J/L| $MultiTeamJ/L" + n);
  JoinButton->RedrawGrandparent = false;
  // Kept because SetButtonCaption applies the element again with every change of caption.
  JoinElement = LobbyElement("MultiTeam", "J/L");
  AddComputer = Create<TDXImageButton>(this, 0, 0, 0, 0, u"MultiTeam:AddComputer|Add Comp$MultiTeamAddComputer" + n);
  // A first value only: FillPlayers replaces it with 300000 plus the team number before it shows
  // the panel.
  AddComputer->SetCommand(805);
  NameEdit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"Name edit:window|MultiTeamEdit" + n);
  PlaceControl(NameEdit, "MultiTeam", "TeamName");
  Location = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Location combobox:combobox|MultiTeamPCM" + n);
  PlaceControl(Location, "MultiTeam", "Position");
  Count = StyledLabel(this, "MultiTeam", "TeamNum", u"MultiTeamPlayersnum" + n, 0, u"O1/O2");
}

// Sizes the team's frame to hold the given number of side rows. It starts from the layout's
// element each time and not from the present frame, so a team that lost sides shrinks again.
void TMTeam::FitFrame(int32_t rows) {
  OElement row = LobbyElement("Player", "window");
  ComputeElementSize(row, true);
  OElement e = LobbyElement("MultiTeam", "window");
  ComputeElementSize(e, true);
  // With a layout frame 60 high and rows 30 high, two sides give a target of 120. If a repeat adds
  // 16, the heights tried are 76, 92, 108 and 124, and the loop stops at 124, the first above the
  // target.
  const int32_t target = e.Height + rows * row.Height;
  // At least one repeat is added even for no rows, and the frame ends higher than the target,
  // never equal to it. The limit of 1000 ends the loop for an element that doesn't grow with its
  // repeats.
  do {
    ++e.RepeatY;
    ComputeElementSize(e, true);
  } while (e.Height <= target && e.RepeatY < 1000);
  e.X = e.Y = 0;
  Frame->SetElement(e, true);
  FrameHeight = Frame->Height;
  Height = FrameHeight;
}

void TMTeam::SetButtonCaption(const std::u16string& text) {
  JoinButton->Section = "MultiTeam";
  JoinButton->Text = text;
  JoinButton->SetElement(JoinElement, true);
}

// The hint appears only while the location box is visible and enabled. Such a move counts as
// handled and doesn't reach the base class; other events do.
bool TMTeam::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evMouseMove && Location->Visible && Location->Enabled &&
      PointInBounds(event.X, event.Y, Location->Left, Location->Top, Location->Width, Location->Height)) {
    ShowHint(this, GetText(848));
    return true;
  }
  return TDXControl::HandleEvent(event);
}

void TStrana::FormInit() {
  // The prefix is eleven characters long, so "Team-Player7" gives "7". Layout must keep to this
  // form of name when it creates the rows.
  const std::u16string n = Name.substr(11);  // "Team-Player" + number
  OElement e = LobbyElement("Player", "window");
  e.X = e.Y = 0;
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Player:window|wind" + n);
  Frame->SetElement(e, true);
  Width = Frame->Width;
  Height = FrameHeight = Frame->Height;
  Names = StyledLabel(this, "Player", "Nameteam", u"Player nameteam" + n, 0, u"");
  Colour = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Color combobox:combobox|CC" + n);
  PlaceControl(Colour, "Player", "Color combo");
  Nation = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Nation combobox:combobox|NC" + n);
  PlaceControl(Nation, "Player", "Nation combo");
  Position = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Position combobox:combobox|PC" + n);
  PlaceControl(Position, "Player", "Position combo");
  JoinElement = LobbyElement("Player", "Join/Leave");
  JoinButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Player:Join/Leave| $BT" + n);
  Lock = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Player:Lock|" + GetText(828) + u"$CHL" + n);
  const OElement st = LobbyElement("Player", "status");
  Status = Create<TStatus>(this, st.X, st.Y, st.Width, st.Height, u"Player status image" + n);
  const OElement av = LobbyElement("Player", "avatar");
  Avatar = Create<TDXLayerImage>(this, av.X, av.Y, av.Width, av.Height, u"Player avatar image" + n);
  // A starting value; ShowLeaderAvatar sets the shrink factor that suits each portrait.
  Avatar->ScaleMode = 1;
}

void TStrana::SetButtonCaption(const std::u16string& text) {
  JoinButton->Section = "Player";
  JoinButton->Text = text;
  JoinButton->SetElement(JoinElement, true);
}

// Undoes the packing FillPlayers uses for the join button. 100003 asks for team 3 with slot -1, a
// side of one's own, and 100000 does the same for no team. 200305 asks to join team 3, slot 5: 305
// / 100 is 3 and the remainder is 5. Numbers outside both ranges are ignored.
void TStrana::Command(int32_t id) {
  if (!Lobby || !Lobby->Logic()) return;
  if (id >= 100000 && id < 100100) Lobby->Logic()->SendTeamSlot(id - 100000, -1, false);
  else if (id >= 200000 && id < 300000) Lobby->Logic()->SendTeamSlot((id - 200000) / 100, (id - 200000) % 100, true);
}

bool TStrana::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evMouseMove) {
    auto over = [&](TDXControl* c) {
      return c->Visible && c->Enabled && PointInBounds(event.X, event.Y, c->Left, c->Top, c->Width, c->Height);
    };
    int32_t text = 0;
    // The first control under the pointer decides the hint, and disabled ones are passed over. The
    // join button has two hints: its command number tells whether it now means leaving (100000 to
    // 100099) or joining.
    if (over(Colour)) text = 849;
    else if (over(Position)) text = 850;
    else if (over(Nation)) text = 851;
    else if (over(JoinButton)) text = JoinButton->CommandNumber >= 100000 && JoinButton->CommandNumber < 100100 ? 845 : 842;
    else if (over(Lock)) text = 829;
    if (text) {
      ShowHint(this, GetText(text));
      return true;
    }
  }
  return TDXForm::HandleEvent(event);
}

// ---- panels ------------------------------------------------------------------------------------

bool TMOptions::HandleEvent(const TDXEvent& event) {
  // Other events are reported as unhandled and are not passed to a base class.
  if (event.Kind != evMouseMove) return false;
  for (size_t i = 0; i < Boxes.size(); ++i) {
    TDXImageComboBox* b = Boxes[i];
    if (!b || !b->Visible || !PointInBounds(event.X, event.Y, b->Left, b->Top, b->Width, b->Height)) continue;
    // The hint belongs to the row chosen in the box, not to a row under the pointer, so it
    // explains the setting now in force. A row without a hint shows nothing, yet the move still
    // counts as handled.
    const int32_t row = b->List->Selection;
    if (row >= 0 && row < static_cast<int32_t>(Hints[i].size()) && !Hints[i][static_cast<size_t>(row)].empty())
      ShowHint(this, Hints[i][static_cast<size_t>(row)]);
    return true;
  }
  return false;
}

void TMMapGame::Init() {
  TDXControl::Init();
  Hint1 = StyledLabel(this, "MapGame", "hint1", u"MapGame DescriptionOH1", 2, GetText(821));
  Hint2 = StyledLabel(this, "MapGame", "hint2", u"MapGame DescriptionOH2", 2, GetText(822));
  const OElement m = LobbyElement("MapGame", "map");
  Picture = Create<TDXImage>(this, m.X, m.Y, m.Width, m.Height, u"Obrazek mapy");
  Picture->Hide();
  MapBox = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"MapName combobox:combobox|MP");
  PlaceControl(MapBox, "MapGame", "mapname");
  GameTypeBox = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"GameTyp combobox:combobox|GP");
  PlaceControl(GameTypeBox, "MapGame", "gametyp");
  const OElement c = LobbyElement("MapGame", "content");
  // Twenty pixels less than the layout's width, which leaves room for the scroll bar at the right
  // edge.
  Description = Create<TDXImageText>(this, c.X, c.Y, c.Width - 20, c.Height, u"Obsah");
  Description->Font = StyleFont(c.FontStyle.empty() ? "Label text" : c.FontStyle, Description->TextColour);
  Description->WordWrap = true;
  // Whole rows that fit: a height of 200 with a 14 pixel font gives 14. The inner max prevents a
  // division by zero and the outer one keeps at least one row.
  DescriptionRows = std::max(1, c.Height / std::max(1, FontHeight(Description->Font)));
  OElement bar;
  FindUIElement("Tree", "Vscroll", bar);
  DescriptionBar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, u"Map Description Img tree:|ImageVsc");
  DescriptionBar->SetElement(bar, c.Height);
  DescriptionBar->Left = c.X + c.Width - DescriptionBar->Width;
  DescriptionBar->Top = c.Y;
  DescriptionBar->OnChange = [this](TDXControl*) { ScrollDescription(DescriptionBar->Position); };
  DescriptionBar->Hide();
}

void TMMapGame::SetDescription(const std::u16string& text) {
  // The wrapping below measures with the canvas, so the canvas must have the label's font first,
  // or lines would break at the wrong width.
  Description->Canvas->Font = Description->Font;
  DescriptionLines = WrapTextLines(text, Description->Width - 4,
                                   [this](const std::u16string& s) { return Description->Canvas->TextWidth(s); });
  DescriptionBar->Min = 0;
  DescriptionBar->Max = std::max(0, static_cast<int32_t>(DescriptionLines.size()) - DescriptionRows);
  DescriptionBar->SetPosition(0);
  SetControlVisible(DescriptionBar, DescriptionBar->Max > 0);
  // Called directly so that the new text appears even if the bar already stood at 0 and had no
  // change to report.
  ScrollDescription(0);
}

// Builds the visible page from the wrapped lines, so a scroll needs no new wrapping. A negative
// first line starts at 0, and a page past the end is cut short.
void TMMapGame::ScrollDescription(int32_t firstLine) {
  std::u16string shown;
  const int32_t count = static_cast<int32_t>(DescriptionLines.size());
  // The test looks at i as well as at the text so far: a blank first line leaves the text empty,
  // and the second line must still get its line break.
  for (int32_t i = std::max(0, firstLine); i < std::min(count, firstLine + DescriptionRows); ++i)
    shown += (shown.empty() && i == std::max(0, firstLine) ? u"" : u"\r\n") + DescriptionLines[static_cast<size_t>(i)];
  Description->SetText(shown);
  if (Parent) Parent->Invalidate();
}

// The folder becomes part of a path, so it must be a plain name. An empty folder, any other kind
// of name or a map without mappic.tga hides the picture, so the last map's picture doesn't stay.
void TMMapGame::ShowMapPicture(const std::string& folder) {
  const std::string name = "missions\\_multiplayer\\" + folder + "\\mappic.tga";
  if (folder.empty() || !IsPlainName(folder) || !GameFileExists(name)) return Picture->Hide();
  Picture->SetImage("|" + name, -1);
  Picture->Show();
}

void TMServers::Init() {
  TDXControl::Init();
  Hint1 = StyledLabel(this, "Servers", "hint1", u"Servers hint1", 2, GetText(847));
  Hint2 = StyledLabel(this, "Servers", "hint2", u"Servers hint2", 2, GetText(846));
  // Holds the players of the game selected in the Games list. FillGameList fills both.
  Names = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Servers listbox:|Servery");
  PlaceListBox(Names, "Servers", "msplayers listbox", "playerslst");
  Games = Create<TDXImageColourServerListBox>(this, 0, 0, 0, 0, u"Servers listbox:|Server_Player_Lst");
  PlaceListBox(Games, "Servers", "MSServers listbox", "serverslst");
  Games->ShowServerIcons = true;
  JoinButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Servers:join|" + GetText(839) + u"$servers join button");
  JoinButton->SetCommand(839);
  LayButton(JoinButton, "Servers", "join");
}

void TMKick::Init() {
  TDXControl::Init();
  Hint = StyledLabel(this, "Kick", "hint1", u"Kick hint1", 2, GetText(840));
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Players listbox:window|Kick_Player_Lst");
  PlaceListBox(List, "Kick", "Players listbox", "playerslst");
  KickButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Kick:kick|" + GetText(840) + u"$Kick_button");
  // The command itself names no player: the list's change handler has already stored the chosen
  // player's id in the lobby's kickSelection.
  KickButton->SetCommand(840);
  LayButton(KickButton, "Kick", "kick");
}

void TMClanBase::Init() {
  TDXControl::Init();
  GameTypeBox = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"GameType combobox:combobox|MP");
  PlaceControl(GameTypeBox, "Clanbase", "gametype");
  Hint1 = StyledLabel(this, "Clanbase", "hint1", u"Clanbase DescriptionOH1", 2, GetText(1026));
  Hint2 = StyledLabel(this, "Clanbase", "hint2", u"Clanbase DescriptionOH1", 2, GetText(1030) + u" " + GetText(1032));
  // Pointers to the two members let one loop create both fields. The second string serves twice,
  // as the place within "Clanbase" and as the end of the skin's name, for instance "clanbase
  // username".
  const std::pair<TDXImageEdit**, const char*> edits[] = {{&UserEdit, "username"}, {&PasswordEdit, "password"}};
  for (const auto& [edit, element] : edits) {
    const std::string skin = std::string("clanbase ") + element;
    *edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, AnsiToWide(skin) + u":|Lst");
    PlaceEdit(*edit, "Clanbase", element, skin);
    (*edit)->ChangeDelay = 1000;
    (*edit)->Placeholder = GetText(edit == &UserEdit ? 1033 : 1034);
    (*edit)->ClearPlaceholderOnFirstClick = true;
    (*edit)->SetText((*edit)->Placeholder);
  }
  // The password shows masked and is never copied.
  PasswordEdit->IsMasked = true;
  LoginButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"clanbase:login|" + GetText(1029) + u"$clanbase login button");
  LoginButton->SetCommand(1029);
  LayButton(LoginButton, "Clanbase", "login");
  // The order matters: row 0 is the normal game and row 1 the ladder game, and ShowLadderType,
  // Refresh and the lobby work with these row numbers.
  GameTypeBox->List->AddItem(GetText(1028));
  GameTypeBox->List->AddItem(GetText(1027));
}

// ---- the lobby form ----------------------------------------------------------------------------

bool TOPMultiForm::LadderAvailable() { return !LadderDisabled && ModCBMode; }

// Creates the controls that last as long as the form. The panels are left to Layout, which builds
// them anew for each interface look.
void TOPMultiForm::FormInit() {
  ScreenMode = 1;
  Window = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Multi:|Wind");
  KickFrame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Multi:|Listicka");
  // Centred on the desktop: a screen of 800 by 600 puts the window at 240, 200. It belongs to the
  // desktop and not to this form, and Tick decides when it shows.
  Wait = Create<TWaitFor>(Desktop, (ScreenWidth() - 320) / 2, (ScreenHeight() - 200) / 2, 320, 200,
                          u"Multiplayer wait for someone");
  Wait->Hide();
  ChatEntry = Create<TOPChatForm>(Desktop, 0, ScreenHeight() - 40, ScreenWidth(), 40, u"ChatForm");
  ChatEntry->Hide();
  StartButton = CreateCommandButton(this, u"Multi", 804, u"Start");
  LeaveButton = CreateCommandButton(this, u"Multi", 803, u"Leave");
  LockBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Multi:|$MCh1");
  RandomPositionsBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Multi:|" + GetText(831) + u"$MCh2");
  RandomColoursBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Multi:|" + GetText(835) + u"$MCh4");
  MultiSideBox = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Multi:|" + GetText(837) + u"$MCh5");
  // The tags run from 26 to 29. For the last three they are also the indices in gameOptions from
  // which ShowSettings reads the values, so the order of this list must not change.
  int32_t tag = 26;
  for (TDXImageCheckbox* b : {LockBox, RandomPositionsBox, RandomColoursBox, MultiSideBox}) b->Tag = tag++;
  for (TDXImageCheckbox* b : {RandomPositionsBox, RandomColoursBox, MultiSideBox})
    b->OnChange = [this](TDXControl* c) {
      if (!filling_ && lobby_) lobby_->SettingChanged(c->Tag, static_cast<TDXImageCheckbox*>(c)->Checked);
    };
  // One box with two meanings: for the host it closes the game to newcomers, for a client it says
  // that the player is ready. Refresh changes the caption to match.
  LockBox->OnChange = [this](TDXControl*) {
    if (filling_ || !lobby_ || !session_) return;
    if (session_->IsHost()) lobby_->LockChanged(LockBox->Checked);
    else lobby_->ReadyChanged(LockBox->Checked);
  };
  ChatList = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Chat listbox:|$L1");
  NameEdit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"Name edit:|$E1");
  NameEdit->ChangeDelay = 1000;
  NameEdit->OnEnter = [this](TDXControl*) {
    if (lobby_) lobby_->NameEntered(WideToAnsi(NameEdit->Text));
  };
  ChatEdit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"Chat edit:|$E2");
  ChatEdit->Forbidden = u"\r";
  ChatEdit->OnEnter = [this](TDXControl*) {
    if (!lobby_ || ChatEdit->Text.empty()) return;
    const TDXFont* font = ChatList->Canvas->Font;
    // Until the list has a text width of its own, the control's width less 28 is used. The width
    // and the measuring function go to the lobby together, so the text can be fitted to this
    // list's font.
    const int32_t width = ChatList->Strings.Width > 0 ? ChatList->Strings.Width : ChatList->Width - 28;
    lobby_->ChatEntered(WideToAnsi(PlayerName()), WideToAnsi(ChatEdit->Text), width, [this, font](const std::string& s) {
      (void)font;
      return ChatList->Canvas->TextWidth(AnsiToWide(s));
    });
    ChatEdit->SetText(u"");
  };
  // Listed in tab order: players, options, map, kick, servers, ladder. SelectTab's panel table
  // follows the same order.
  static const int32_t tabTexts[6] = {852, 853, 854, 856, 855, 1027};
  for (int32_t t = 1; t <= 6; ++t) {
    // Without the ladder the sixth tab isn't created, which is why other code tests a tab's
    // pointer before it uses it.
    if (t == 6 && !LadderAvailable()) break;
    TDXImageCheckbox* b =
        Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Multi:|" + GetText(tabTexts[t - 1]) + u"$Zal" + LobbyNum(t));
    b->OnChange = [this, t](TDXControl*) { TabClicked(t); };
    Tabs[static_cast<size_t>(t - 1)] = b;
  }
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Caption");
  StatusLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Status");
  JoinResultLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"JoinResult");
  CounterLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"CounterLine");
  CodeLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"ValuesCode");
  for (TDXLabel* l : {CaptionLabel, StatusLabel, JoinResultLabel, CounterLabel, CodeLabel}) l->UseStyle = false;
  StatusLabel->Alignment = 4;
  // Shown once there is a code to show.
  SetControlVisible(CodeLabel, false);
  // A value meant to match no real look, so that the first OnShow runs Layout.
  LayoutLook = -1;
}

std::u16string TOPMultiForm::PlayerName() const {
  return AnsiToWide(CleanPlayerName(WideToAnsi(NameEdit->Text), WideToAnsi(GetProfileName())));
}

// Places the lasting controls and builds the panels anew for the current look. The new panels'
// handlers are attached here, since the old ones went with the old controls. OnShow calls it when
// the look has changed.
void TOPMultiForm::Layout() {
  const std::string s = "Multi";
  OElement w = LobbyElement(s, "window");
  w.X = w.Y = 0;
  Window->SetElement(w, true);
  OElement k = LobbyElement(s, "kick-listicka");
  KickFrame->SetElement(k, true);
  LayButton(StartButton, s, "start");
  LayButton(LeaveButton, s, "leave");
  LayCheck(LockBox, s, "lock");
  LayCheck(RandomPositionsBox, s, "rndpositions");
  LayCheck(RandomColoursBox, s, "rndsidecol");
  LayCheck(MultiSideBox, s, "multiside");
  for (int32_t t = 1; t <= 6; ++t)
    if (TDXImageCheckbox* b = Tabs[static_cast<size_t>(t - 1)]) LayCheck(b, s, "zal" + std::to_string(t));
  // The panels, each in the panel's rectangle; the old ones go first.
  const OElement p = LobbyElement(s, "panel");
  // The ladder panel isn't among them: MakeLadderPanel frees and replaces that one itself. The
  // pointers freed here are set again just below, before anything else uses them.
  for (TDXControl* old : std::initializer_list<TDXControl*>{PlayersPanel, OptionsPanel, MapPanel, ServersPanel, KickPanel})
    if (old) old->Free();
  PlayersPanel = Create<TMPlayers>(this, p.X, p.Y, p.Width, p.Height, u"Panel Players");
  OptionsPanel = Create<TMOptions>(this, p.X, p.Y, p.Width, p.Height, u"Panel Options");
  MapPanel = Create<TMMapGame>(this, p.X, p.Y, p.Width, p.Height, u"Panel Map");
  ServersPanel = Create<TMServers>(this, p.X, p.Y, p.Width, p.Height, u"Panel Servers");
  KickPanel = Create<TMKick>(this, p.X, p.Y, p.Width, p.Height, u"Panel Kick");
  // Nine panels, one for each lobby team from 0 to 8, though named "Team1" to "Team9". Panel 0
  // stands for the players without a team, and FillPlayers leaves it hidden.
  for (int32_t t = 0; t <= 8; ++t) {
    TMTeam* team = Create<TMTeam>(PlayersPanel, 0, 5, 0, 0, u"Team" + LobbyNum(t + 1));
    team->Location->Tag = t;
    team->Location->OnChange = [this, t](TDXControl* c) {
      if (!filling_ && lobby_) lobby_->TeamLocationChanged(t, static_cast<TDXImageComboBox*>(c)->ItemIndex);
    };
    team->Hide();
    PlayersPanel->Teams[static_cast<size_t>(t)] = team;
  }
  for (int32_t i = 0; i < 12; ++i) {
    TStrana* row = Create<TStrana>(PlayersPanel, 3, 5, 0, 0, u"Team-Player" + LobbyNum(i + 1));
    // The row's Command reaches the lobby through this pointer; without it the join button would
    // do nothing.
    row->Lobby = this;
    row->Hide();
    row->Colour->OnChange = [this](TDXControl* c) {
      if (!filling_ && lobby_) lobby_->ColourChanged(static_cast<TDXImageComboBox*>(c)->ItemIndex);
    };
    row->Nation->OnChange = [this](TDXControl* c) {
      // The nation is the object stored with the row and not the row number, because FillSideRow
      // leaves out nations the position doesn't admit. With nation 1 left out, row 0 stands for
      // nation 2. The position box works the same way.
      auto* box = static_cast<TDXImageComboBox*>(c);
      if (!filling_ && lobby_ && box->ItemIndex >= 0 && box->ItemIndex < static_cast<int32_t>(box->List->Objects.size()))
        lobby_->NationChanged(static_cast<int32_t>(box->List->Objects[static_cast<size_t>(box->ItemIndex)]));
    };
    row->Position->OnChange = [this](TDXControl* c) {
      auto* box = static_cast<TDXImageComboBox*>(c);
      if (!filling_ && lobby_ && box->ItemIndex >= 0 && box->ItemIndex < static_cast<int32_t>(box->List->Objects.size()))
        lobby_->PositionChanged(static_cast<int32_t>(box->List->Objects[static_cast<size_t>(box->ItemIndex)]));
    };
    // Leader is read at the time of the click, so the handler stays right when FillPlayers gives
    // the row to another side.
    row->Avatar->OnMouse = [this, row](TDXControl*, TDXEvent& e) {
      if (e.Kind == evLeftUp && row->Leader >= 0) AvatarClicked(row->Leader);
    };
    row->Lock->OnChange = [this](TDXControl* c) {
      if (!filling_ && lobby_) lobby_->SideClosedChanged(static_cast<TDXImageCheckbox*>(c)->Checked);
    };
    PlayersPanel->Rows[static_cast<size_t>(i)] = row;
  }
  // Thirty option labels and boxes, hidden until a map description places them.
  const OElement hint = LobbyElement("Servers", "hint1");
  for (int32_t n = 0; n < kGameOptionCount; ++n) {
    // The options stand in three columns, so a label is a third of the panel less 14: a panel 600
    // wide gives 186.
    auto* label = Create<TDXLabel>(OptionsPanel, 0, 0, p.Width / 3 - 14, 20, u"AdvPanelLB" + LobbyNum(n));
    label->UseStyle = false;
    label->Alignment = 2;
    label->Canvas->Font = StyleFont(hint.FontStyle.empty() ? "Label text" : hint.FontStyle, label->TextColour);
    label->Hide();
    auto* box = Create<TDXImageComboBox>(OptionsPanel, 0, 22, 0, 0, u"Options combobox:combobox|combo" + LobbyNum(n));
    // The option's number travels in the tag, since the map description decides which boxes are
    // used and where they stand.
    box->Tag = n;
    box->OnChange = [this](TDXControl* c) {
      if (!filling_ && lobby_) lobby_->OptionChanged(c->Tag, static_cast<TDXImageComboBox*>(c)->ItemIndex);
    };
    box->Hide();
    OptionsPanel->Labels[static_cast<size_t>(n)] = label;
    OptionsPanel->Boxes[static_cast<size_t>(n)] = box;
  }
  // The row number indexes MapFolders, so the box must be filled in that same order, as OnShow and
  // LadderTypeChanged do. The picture changes at once, ahead of the next refresh.
  MapPanel->MapBox->OnChange = [this](TDXControl*) {
    const int32_t i = MapPanel->MapBox->ItemIndex;
    if (filling_ || !lobby_ || i < 0 || i >= static_cast<int32_t>(lobby_->MapFolders().size())) return;
    const std::string& folder = lobby_->MapFolders()[static_cast<size_t>(i)];
    lobby_->MapChanged(folder);
    MapPanel->ShowMapPicture(folder);
  };
  MapPanel->GameTypeBox->OnChange = [this](TDXControl*) {
    const int32_t i = MapPanel->GameTypeBox->ItemIndex;
    if (filling_ || !lobby_ || i < 0 || i >= static_cast<int32_t>(lobby_->GameTypes().size())) return;
    // The type goes with the folder that Refresh last stored in the panel, the map on which the
    // list of types was built.
    lobby_->GameTypeChanged(MapPanel->Folder, lobby_->GameTypes()[static_cast<size_t>(i)]);
  };
  ServersPanel->Games->OnChange = [this](TDXControl*) {
    if (!lobby_) return;
    // The selection is kept in the lobby, from which FillGameList restores it after the rows are
    // rebuilt. A valid choice also asks that server for its players' names.
    lobby_->gameSelection = ServersPanel->Games->Selection;
    const auto& rows = lobby_->GameRows();
    if (session_ && lobby_->gameSelection >= 0 && lobby_->gameSelection < static_cast<int32_t>(rows.size()))
      session_->QueryNames(rows[static_cast<size_t>(lobby_->gameSelection)].server.address);
  };
  KickPanel->List->OnChange = [this](TDXControl*) {
    const int32_t row = KickPanel->List->Selection;
    // This is the player's id from the row's object, not a row number, so it still means the same
    // player after the list is filled again. Without a selection it is -1.
    lobby_->kickSelection = row >= 0 && row < static_cast<int32_t>(KickPanel->List->Objects.size())
                                ? static_cast<int32_t>(KickPanel->List->Objects[static_cast<size_t>(row)])
                                : -1;
  };
  PlaceListBox(ChatList, s, "Chat listbox", "chat");
  PlaceEdit(ChatEdit, s, "chatedit", "Chat edit");
  PlaceEdit(NameEdit, s, "nameedit", "Name edit");
  auto lay = [&](TDXLabel* l, const char* element) {
    const OElement e = LobbyElement(s, element);
    l->Canvas->Font = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, l->TextColour);
    l->SetBounds(e.X, e.Y, e.Width, e.Height);
    l->SetCaption(u"");
  };
  lay(CaptionLabel, "caption");
  lay(CounterLabel, "playernum");
  lay(StatusLabel, "status");
  lay(JoinResultLabel, "joinresult");
  // The code stands where the join result stood: it is shown only once the player is in a game.
  lay(CodeLabel, "joinresult");
  SetBounds(Left, Top, 800, 600);
  // The new panels are empty, so the next Refresh must fill everything. These values make both the
  // refresh count and the map name look changed.
  shownRefresh_ = -1;
  shownMap_.clear();
}

// Ties the form to a session and builds a new lobby around it. The form keeps only a pointer, so
// the session must outlive its use here. The hooks hold this form's address, which works because
// the form owns the lobby.
void TOPMultiForm::Open(TMultiSession& session) {
  session_ = &session;
  if (ChatEntry) ChatEntry->Session = &session;
  TLobbyHooks h;
  h.showDialog = [this](const std::u16string& text) {
    if (JoinResultLabel) JoinResultLabel->SetCaption(text);
    if (StatusLabel) StatusLabel->SetCaption(text);
  };
  // The lobby may call this from within its own Tick, so TOPMultiForm::Tick checks again
  // afterwards whether the form is still visible.
  h.closed = [this] {
    Hide();
    if (ReturnForm) static_cast<TDXForm*>(ReturnForm)->Show();
  };
  h.quitProgram = QuitGame;
  h.startGame = [this] { GameStarts(); };
  h.waitForJoin = [this](const std::u16string& text) { return WaitForJoin(text); };
  // The master server hears of the hosted game and lists the others.
  h.announce = [](bool remove, const std::string& launched) {
    if (OnlineServices().master) OnlineServices().master->AnnounceGame(remove, launched);
  };
  // Gives a copy of the master server's list at this moment, or an empty list without a master
  // server.
  h.internetGames = [] {
    std::vector<TGameServerInfo> games;
    if (OnlineServices().master)
      for (const TMSServerInfo& g : OnlineServices().master->Servers().Snapshot()) games.push_back(g);
    return games;
  };
  h.refreshInternetGames = [] {
    if (OnlineServices().master) OnlineServices().master->StartRefresh();
  };
  // A host that runs a mod installed here: the program switches to it and the entry screen joins
  // the same address again.
  h.modsFolder = fs::GameFolder() + "mods";
  h.switchMod = [this](const std::string& ini) {
    // Takes the mod's folder from the ini's path: "mods\Name.ini" becomes "Name.ini" and then
    // "Name". Without a separator the search gives npos, and adding 1 wraps it to 0, so the whole
    // string is kept. The name must end in a four-character extension.
    std::string folder = ini.substr(ini.find_last_of("\\/") + 1);
    folder = folder.substr(0, folder.size() - 4);
    if (!SwitchModByFolder(folder)) return false;
    // Set only after the switch has succeeded, so a failed one leaves no rejoin waiting.
    if (ReturnForm) ReturnForm->RejoinPending = true;
    return true;
  };
  lobby_ = std::make_unique<TLobby>(session, GameLobbyFiles(), h);
  lobby_->mods = LoadModList(fs::GameFolder() + "mods");
  lobby_->LoadMapList();
  // The new lobby's refresh count or map could equal the last ones shown, so what was shown is
  // forgotten along with the old lobby.
  shownRefresh_ = -1;
  shownMap_.clear();
  shownChat_ = 0;
  if (ChatList) ChatList->Clear();
}

void TOPMultiForm::OnShow() {
  // The layout is costly and drops the panels, so it runs only when the interface look differs
  // from the one laid out.
  if (InterfaceLook != LayoutLook) {
    Layout();
    LayoutLook = InterfaceLook;
  }
  std::string name = ProductKey ? ProductKey->ReadString("MultiPlayerName", "") : std::string();
  name = CleanPlayerName(name, WideToAnsi(GetProfileName()));
  NameEdit->SetText(AnsiToWide(name));
  // The cleaned name is stored again, so the settings hold the name the field shows.
  if (ProductKey) ProductKey->WriteString("MultiPlayerName", name);
  FocusControl = nullptr;
  WaitFormAllowed = true;
  ChatEdit->MaxLines = 2;
  ChatEdit->MaxLength = 375;
  ChatEdit->SetCaptionStyle(true);
  const bool host = session_ && session_->IsHost();
  if (LadderAvailable()) MakeLadderPanel();
  // A host begins at the map tab and a client at the players.
  SelectTab(host ? 3 : 1);
  // SelectTab only unchecks the other tabs, so the current one is checked here. The flag is raised
  // after that call because SelectTab lowers it on its way out. It also keeps the reset of the
  // lock box from being sent as a choice.
  filling_ = true;
  Tabs[static_cast<size_t>(CurrentTab - 1)]->SetChecked(true);
  LockBox->SetChecked(false);
  filling_ = false;
  // The fourth tab is the kick tab, which only a host can use.
  SetControlVisible(Tabs[3], host);
  SetControlVisible(KickFrame, !host);
  if (!lobby_) return;
  lobby_->Show(name);
  // The gallery must exist before the Tick below, whose refresh may put the players' faces into
  // it.
  MakeAvatarGallery();
  SendOwnAvatar();
  MapPanel->MapBox->List->Clear();
  for (const std::string& f : lobby_->MapFolders()) MapPanel->MapBox->List->AddItem(Translated(f));
  MapPanel->MapBox->List->ClampSelection();
  SetEnabled(MapPanel->GameTypeBox, host);
  shownChat_ = 0;
  ChatList->Clear();
  Tick();
}

// Makes the gallery with an entry for each player slot. Slots without a face get an empty entry,
// so that positions keep matching player numbers. An existing gallery is kept as it is.
void TOPMultiForm::MakeAvatarGallery() {
  if (FindGallery(kAvatarGallery)) return;
  auto gallery = std::make_unique<TXichtGallery>(kAvatarGallery, kAvatarGallery);
  for (const TLeaderAvatar& a : avatars_) {
    if (a.avatar && a.avatar->portrait) gallery->Add(a.avatar->portrait->Clone());
    else gallery->AddEmpty();
  }
  RegisterGallery(kAvatarGallery, std::move(gallery));
}

// Sends the profile's avatar to the session. It needs session_, which Open sets together with the
// lobby; OnShow returns before this call when there is no lobby.
void TOPMultiForm::SendOwnAvatar() {
  int32_t sex = ProfileKey ? ProfileKey->ReadInt("AVSex", 0) : 0;
  std::string parts = ProfileKey ? ProfileKey->ReadString("AVSettings", "") : std::string();
  // The lowest bit of the clock picks the sex, 0 or 1. The new avatar is only sent and is not
  // written to the profile, so the next show makes another one while the setting stays empty.
  if (parts.empty()) {
    // No avatar yet: a fresh one of a random sex.
    sex = static_cast<int32_t>(MonotonicMs() & 1);
    try {
      TAvatarType avatar;
      avatar.SetSex(sex);
      if (avatar.portrait) parts = AvatarToString(*avatar.portrait);
    } catch (const std::exception&) {
      parts.clear();  // a game without faces sends the sex alone
    }
  }
  // The text is cut to 255 characters; an empty one still sends the sex.
  session_->SendLobbyCommand(17, sex, 0, 0, parts.substr(0, 255));
}

void TOPMultiForm::AvatarClicked(int32_t player) {
  TMulti_Avatar* editor = AvatarEditor();
  if (!editor || !lobby_ || player < 0 || player >= kMaxPlayers) return;
  editor->Slot = player;
  editor->Sex = lobby_->Info().players[static_cast<size_t>(player)].avatarSex == 1 ? 1 : 0;
  // A client who edits the face is no longer ready. filling_ is not raised here, so the box's
  // handler can pass the change on to the lobby.
  if (!session_->IsHost() && LockBox->Checked) LockBox->SetChecked(false);
  editor->Show();
}

// Unchecks the other tabs and shows the one panel. It doesn't check its own tab: after a click it
// is already checked, and OnShow does it otherwise. It leaves filling_ lowered, so a caller in the
// middle of a fill must raise it again.
void TOPMultiForm::SelectTab(int32_t tab) {
  if (tab < 1 || tab > 6 || (tab == 6 && !LadderAvailable())) return;
  CurrentTab = tab;
  filling_ = true;
  for (int32_t t = 1; t <= 6; ++t)
    if (TDXImageCheckbox* b = Tabs[static_cast<size_t>(t - 1)]; b && t != tab) b->SetChecked(false);
  filling_ = false;
  // In the order of the tabs, with kick before servers, which differs from the order of creation.
  // The ladder panel may be null and is then skipped.
  TDXControl* panels[] = {PlayersPanel, OptionsPanel, MapPanel, KickPanel, ServersPanel, LadderPanel};
  for (int32_t t = 1; t <= 6; ++t)
    if (panels[t - 1]) SetControlVisible(panels[t - 1], t == tab);
  Invalidate();
}

// Makes the check boxes act as tabs. Checking one selects it; a click that unchecks the current
// one is undone under filling_, which keeps that correction from coming back here.
void TOPMultiForm::TabClicked(int32_t tab) {
  if (filling_) return;
  TDXImageCheckbox* b = Tabs[static_cast<size_t>(tab - 1)];
  if (!b) return;
  if (b->Checked) return SelectTab(tab);
  // Exactly one tab stays checked.
  if (tab == CurrentTab) {
    filling_ = true;
    b->SetChecked(true);
    filling_ = false;
  }
}

// Gives the number of the hint text for a point, or 0 for none; the first match wins. It asks only
// for visibility, so a client also gets hints for settings only the host may change.
int32_t TOPMultiForm::HintTextAt(int32_t x, int32_t y) const {
  auto over = [&](const TDXControl* c) {
    return c && c->Visible && PointInBounds(x, y, c->Left, c->Top, c->Width, c->Height);
  };
  if (over(ChatList)) return 862;
  if (over(RandomPositionsBox)) return 832;
  if (over(MultiSideBox)) return 834;
  if (over(RandomColoursBox)) return 836;
  if (over(LockBox)) return session_ && session_->IsHost() ? 827 : 863;
  if (over(ChatEdit)) return 861;
  // The tabs 1 to 5 (the ladder's has none).
  static const int32_t tabTexts[5] = {852, 853, 854, 856, 855};
  for (size_t t = 0; t < 5; ++t)
    if (over(Tabs[t])) return tabTexts[t];
  return 0;
}

bool TOPMultiForm::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evLeftDown || event.Kind == evRightDown) {
    // A name typed and left by a click is taken as entered.
    if (FocusControl == NameEdit && lobby_) lobby_->NameEntered(WideToAnsi(NameEdit->Text));
    // Forgetting the field lets a click end the typing. KeepFocus would otherwise return the focus
    // to it on the next tick.
    FocusControl = nullptr;
  }
  if (event.Kind == evMouseMove) {
    // A hint stays while the pointer stays over its control; elsewhere it goes first.
    const int32_t text = HintTextAt(event.X, event.Y);
    if (text != hintShown_) {
      if (hintShown_ != 0) HideHint();
      hintShown_ = text;
      if (text != 0) ShowHint(this, GetText(text));
    }
  }
  return TDXForm::HandleEvent(event);
}

void TOPMultiForm::Tick() {
  if (!lobby_ || !Visible || !session_) return;
  lobby_->Tick(MonotonicMs());
  // The lobby's Tick can run the hooks that close the lobby or start the game, and both hide this
  // form. Going on would fill a lobby that is no longer shown.
  if (!lobby_ || !Visible) return;
  // Mode 1 while the host is not heard, mode 2 while the host waits for the players' team choice.
  const uint8_t mode = lobby_->WaitingForHost() ? 1 : 2;
  // WaitFormAllowed holds back only the wait for teams; a host that isn't heard brings up the
  // window in any case.
  const bool show = lobby_->WaitingForHost() || (lobby_->WaitingForTeams() && WaitFormAllowed);
  // Touched only when the visibility or the mode changes, so the window isn't set up again on
  // every tick.
  if (show != Wait->Visible || (show && Wait->Mode != mode)) {
    Wait->Session = session_;
    Wait->Mode = mode;
    Wait->SetVisible(show);
  }
  Refresh();
  KeepFocus();
}

// The form's own FocusControl remembers the last text field, while zk::FocusControl is what has
// the focus now. A move to another field is followed; when anything else took the focus, the
// remembered field gets it back if it is visible.
void TOPMultiForm::KeepFocus() {
  TDXControl* focused = zk::FocusControl;
  const bool ours = focused == ChatEdit || focused == NameEdit ||
                    (LadderPanel && (focused == LadderPanel->UserEdit || focused == LadderPanel->PasswordEdit));
  if (!FocusControl) {
    if (ours) FocusControl = focused;
  } else if (focused != FocusControl) {
    if (ours) FocusControl = focused;
    else if (FocusControl->Visible) FocusControl->SetFocus();
  }
}

void TOPMultiForm::Refresh() {
  const TLobbySessionState s = session_->LobbyState();
  const bool host = s.isHost;
  // The lobby raises its count when something changes, so the costly fill of players and options
  // is skipped on quiet ticks.
  if (lobby_->RefreshCount() != shownRefresh_) {
    shownRefresh_ = lobby_->RefreshCount();
    filling_ = true;
    const TMultiGameInfo& info = lobby_->Info();
    std::string folder, type;
    SplitMapName(info.mapName, folder, type);
    // The map part runs only for a new map: it rebuilds the option boxes and sends the description
    // back to its top, which would disturb the player if done on every refresh.
    if (info.mapName != shownMap_) {
      shownMap_ = info.mapName;
      MapPanel->Folder = folder;
      MapPanel->GameType = type;
      MapPanel->MapBox->SetText(Translated(folder));
      const auto& folders = lobby_->MapFolders();
      for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i] == folder) MapPanel->MapBox->List->Selection = MapPanel->MapBox->ItemIndex = static_cast<int32_t>(i);
      MapPanel->GameTypeBox->List->Clear();
      for (const std::string& t : lobby_->GameTypes()) MapPanel->GameTypeBox->List->AddItem(Translated(t));
      MapPanel->GameTypeBox->SetText(Translated(type));
      MapPanel->ShowMapPicture(folder);
      CaptionLabel->SetCaption(Translated(folder) + u" - " + Translated(type));
      const TMultiMapDesc& d = lobby_->Desc();
      MapPanel->SetDescription(d.description + u"\n" + d.rules);
      // Must come before ShowSettings, which skips boxes that are hidden and relies on the rows
      // filled here.
      LayOptions();
    }
    ShowSettings();
    // The host's choice of a ladder game reaches the ladder tab; a client is no longer ready.
    if (LadderPanel && LadderPanel->GameTypeBox->ItemIndex != (info.ladderGame ? 1 : 0)) {
      ShowRow(LadderPanel->GameTypeBox, info.ladderGame ? 1 : 0);
      ShowLadderType(info.ladderGame ? 1 : 0);
      // Sent directly because filling_ is raised: the change to the lock box below won't reach its
      // handler.
      session_->SendLobbyCommand(8, 0, 0, 0, "");
      LockBox->SetChecked(false);
      LadderPanel->Invalidate();
    }
    FillPlayers();
    // The kick list: every player but the host.
    KickPanel->List->Clear();
    // Player 0 is the host, so the count starts at 1. The id goes along as the row's object for
    // the kick handler.
    for (int32_t i = 1; i < std::min(info.playerCount, kMaxPlayers); ++i)
      KickPanel->List->AddItem(AnsiToWide(info.players[static_cast<size_t>(i)].name), info.players[static_cast<size_t>(i)].playerId);
    KickPanel->List->ClampSelection();
    filling_ = false;
  }
  // Server messages into the chat.
  const auto& chat = lobby_->ChatLines();
  // Fewer lines than already shown means the lobby's chat began anew, so the list starts over too.
  if (chat.size() < shownChat_) {
    ChatList->Clear();
    shownChat_ = 0;
  }
  if (shownChat_ < chat.size()) {
    for (; shownChat_ < chat.size(); ++shownChat_) ChatList->AddItem(chat[shownChat_]);
    // The oldest rows go first, and items and objects are erased together to stay in step.
    // shownChat_ counts the lobby's lines and not the rows, so erased rows aren't added again.
    while (ChatList->Items.size() > static_cast<size_t>(kMaxChatLines)) {
      ChatList->Items.erase(ChatList->Items.begin());
      ChatList->Objects.erase(ChatList->Objects.begin());
    }
    // Scrolls to the newest lines: 50 rows with 12 visible make row 38 the first.
    ChatList->TopRow = std::max(0, static_cast<int32_t>(ChatList->Items.size()) - std::max(1, ChatList->VisibleRows));
    ChatList->Invalidate();
  }
  FillGameList();
  SetControlVisible(JoinResultLabel, !s.connected);
  // Controls by role.
  SetControlVisible(StartButton, host && !s.startRequested);
  SetControlVisible(KickPanel->KickButton, host && lobby_->Info().playerCount > 1);
  for (TDXImageComboBox* b : OptionsPanel->Boxes) SetEnabled(b, host);
  for (TDXImageCheckbox* b : {RandomPositionsBox, RandomColoursBox, MultiSideBox}) SetEnabled(b, host);
  SetEnabled(MapPanel->MapBox, host);
  SetEnabled(MapPanel->GameTypeBox, host);
  // From here on captions are set only when they differ, since this runs on every tick.
  const std::u16string lockCaption = GetText(host ? 817 : 818);
  if (LockBox->Text != lockCaption) LockBox->SetCaption(lockCaption);
  const std::u16string status = lobby_->StartBlocked() ? lobby_->StartBlockReason() : lobby_->Check().StatusText();
  // The code the players compare to see that nobody relays their exchange of values.
  const std::string code = s.connected ? lobby_->ValuesCode() : std::string();
  const std::u16string codeText = code.empty() ? std::u16string() : u"Code: " + AnsiToWide(code);
  if (CodeLabel->Text != codeText) CodeLabel->SetCaption(codeText);
  SetControlVisible(CodeLabel, !codeText.empty());
  if (StatusLabel->Text != status) StatusLabel->SetCaption(status);
}

void TOPMultiForm::FillGameList() {
  const auto& rows = lobby_->GameRows();
  TDXImageColourServerListBox* list = ServersPanel->Games;
  // Rows are compared by their text, so the list is rebuilt only when something visible changed.
  bool same = list->Items.size() == rows.size();
  for (size_t i = 0; same && i < rows.size(); ++i) same = list->Items[i] == AnsiToWide(rows[i].text);
  if (!same) {
    list->ClearRows();
    // The list's rows point into this vector. They are cleared before it is, and the vector is
    // filled completely before any address is taken, since push_back may move its elements.
    shownGames_.clear();
    for (const TGameRow& r : rows) shownGames_.push_back(r.server);
    for (size_t i = 0; i < rows.size(); ++i)
      list->AddServerRow(AnsiToWide(rows[i].text), static_cast<uint32_t>(rows[i].colour), &shownGames_[i]);
  }
  list->Selection = lobby_->gameSelection;
  list->ClampSelection();
  // The names of the selected game's players.
  std::vector<std::u16string> names;
  for (const std::string& n : SplitNamesText(session_->Names())) names.push_back(AnsiToWide(n));
  // Compared first, so the list of names is rebuilt only when an answer brought new ones.
  if (names != ServersPanel->Names->Items) {
    ServersPanel->Names->Clear();
    for (const auto& n : names) ServersPanel->Names->AddItem(n);
    ServersPanel->Names->Invalidate();
  }
}

void TOPMultiForm::LayOptions() {
  const TMultiMapDesc& d = lobby_->Desc();
  // Everything from the last map is hidden and its hints cleared before the new places are known.
  // A map without a loaded description thus shows no options.
  for (int32_t n = 0; n < kGameOptionCount; ++n) {
    OptionsPanel->Labels[static_cast<size_t>(n)]->Hide();
    OptionsPanel->Boxes[static_cast<size_t>(n)]->Hide();
    OptionsPanel->Hints[static_cast<size_t>(n)].clear();
  }
  if (!d.loaded) return;
  const OElement hint = LobbyElement("Servers", "hint1");
  TDXImageComboBox* first = OptionsPanel->Boxes[0];
  // A third of the panel less twice the hint's left margin: 600 wide with a margin of 10 gives
  // 180.
  const int32_t column = OptionsPanel->Width / 3 - 2 * hint.X;
  for (const TOptionPlace& p : PlaceOptionControls(d, hint.X, hint.Y, column, OptionsPanel->Height, first->Height)) {
    // A place carries only the option's index, so its control is looked up here. If two share an
    // index the last one counts, and a place without a match or outside the range is skipped.
    const TMultiDescControl* c = nullptr;
    for (const TMultiDescControl& x : d.controls)
      if (x.index == p.index) c = &x;
    if (!c || p.index < 0 || p.index >= kGameOptionCount) continue;
    TDXLabel* label = OptionsPanel->Labels[static_cast<size_t>(p.index)];
    TDXImageComboBox* box = OptionsPanel->Boxes[static_cast<size_t>(p.index)];
    label->SetBounds(p.labelX, p.labelY, label->Width, label->Height);
    label->SetCaption(c->caption);
    label->Show();
    box->Left = p.boxX;
    box->Top = p.boxY;
    box->List->Clear();
    // An on/off option becomes a two-row list with "on" first, so the hints stand as text1 and
    // then text0. ShowSettings turns the value round to match.
    if (c->kind == TMultiDescControl::Check) {
      box->List->AddItem(GetText(483));
      box->List->AddItem(GetText(484));
      const TMultiOption& o = d.options[static_cast<size_t>(p.index)];
      OptionsPanel->Hints[static_cast<size_t>(p.index)] = {o.text1, o.text0};
    } else {
      for (const auto& item : c->items) box->List->AddItem(item);
      OptionsPanel->Hints[static_cast<size_t>(p.index)] = c->hints;
    }
    // Only the map's default; Refresh calls ShowSettings afterwards, which puts in the game's
    // actual value.
    ShowRow(box, c->DefaultRow());
    box->Show();
  }
}

// Copies the game's values into the option boxes and check boxes. Refresh calls it with filling_
// raised, or each value set here would go back to the lobby as a choice.
void TOPMultiForm::ShowSettings() {
  const TMultiGameInfo& info = lobby_->Info();
  const TMultiMapDesc& d = lobby_->Desc();
  for (const TMultiDescControl& c : d.controls) {
    if (c.index < 0 || c.index >= kGameOptionCount) continue;
    TDXImageComboBox* box = OptionsPanel->Boxes[static_cast<size_t>(c.index)];
    if (!box->Visible) continue;
    const int32_t v = info.gameOptions[static_cast<size_t>(c.index)];
    // For an on/off option any value but 0 gives row 0 and the value 0 gives row 1. For a list the
    // value is the row itself.
    ShowRow(box, c.kind == TMultiDescControl::Check ? 1 - (v ? 1 : 0) : v);
  }
  RandomPositionsBox->SetChecked(info.gameOptions[27] > 0);
  RandomColoursBox->SetChecked(info.gameOptions[28] > 0);
  MultiSideBox->SetChecked(info.gameOptions[29] > 0);
  // Only for the host: a client's box holds the player's own readiness, which the game's closed
  // state must not overwrite.
  if (session_->IsHost()) LockBox->SetChecked(session_->LobbyState().gameClosed);
}

// Lays out the teams from the top down, each with a row for every side in it. Players who share a
// team and a slot form one side and one row. Rows come from a common pool of twelve, so all are
// hidden first and then handed out in order.
void TOPMultiForm::FillPlayers() {
  const TMultiGameInfo& info = lobby_->Info();
  const TMultiMapDesc& d = lobby_->Desc();
  const bool host = session_->IsHost();
  const int32_t count = std::clamp(info.playerCount, 0, kMaxPlayers);
  const int32_t me = info.myIndex;
  const bool meSpectator = me >= 0 && me < count && info.players[static_cast<size_t>(me)].spectator;
  for (TMTeam* t : PlayersPanel->Teams) t->Hide();
  for (TStrana* r : PlayersPanel->Rows) r->Hide();
  size_t nextRow = 0;
  int32_t y = 5, sides = 0;
  const bool randomPositions = info.gameOptions[27] > 0;
  for (int32_t t = 0; t <= 8; ++t) {
    // Teams without a name in the map's description are left out. Team 0, the players without a
    // team, is always gone through.
    if (d.teamDefs[static_cast<size_t>(t)].name.empty() && t != 0) continue;
    TMTeam* team = PlayersPanel->Teams[static_cast<size_t>(t)];
    const bool inTeam = me >= 0 && me < count && info.players[static_cast<size_t>(me)].team == t;
    if (t > 0) {
      SetControlVisible(team->JoinButton, !meSpectator);
      // Command numbers that TStrana::Command also understands: 100000 leaves the team and 100000
      // plus the number goes to it, so 100003 means team 3.
      team->JoinButton->SetCommand(inTeam ? 100000 : 100000 + t);
      team->SetButtonCaption(GetText(inTeam ? 825 : 824));
      team->AddComputer->SetCommand(300000 + t);
      SetControlVisible(team->AddComputer, d.addComputerButton && host && !info.ladderGame);
      team->NameEdit->SetText(GetText(830) + u" " + LobbyNum(t));
      team->NameEdit->Enabled = false;
      team->NameEdit->Hide();
      team->Location->List->Clear();
      for (int32_t e = 0; e < kTeamDefCount; ++e)
        if (!d.teamDefs[static_cast<size_t>(e)].name.empty() || e == 0)
          team->Location->List->AddItem(d.teamDefs[static_cast<size_t>(e)].name, e);
      const int32_t def = randomPositions ? 0 : TeamDefOf(info, t);
      ShowRow(team->Location, RowOfObject(team->Location->List, def));
      // Locked at first, and unlocked below if one of the team's sides has this player in it, so
      // only members can change their team's location.
      team->Location->SetLocked(true);
      SetControlVisible(team->Location, !randomPositions && d.HasTeamDefs());
    }
    // The team's top is kept because its frame can be sized only after its sides are counted. The
    // 24 pixels leave room for the team's own controls above the rows.
    const int32_t teamTop = y;
    if (t > 0) y += 24;
    int32_t teamSides = 0;
    for (int32_t slot = 0; slot < 12; ++slot) {
      std::vector<int32_t> members;
      for (int32_t i = 0; i < count; ++i)
        if (info.players[static_cast<size_t>(i)].team == t && info.players[static_cast<size_t>(i)].sideSlot == slot)
          members.push_back(i);
      // Empty slots take no room. Once the rows run out, further sides are not shown and not
      // counted.
      if (members.empty() || nextRow >= PlayersPanel->Rows.size()) continue;
      const bool own = std::find(members.begin(), members.end(), me) != members.end();
      if (own && t > 0) team->Location->SetLocked(false);
      TStrana* row = PlayersPanel->Rows[nextRow++];
      FillSideRow(row, t, members, own);
      // Leaving a shared side in team 2 gives 100002, while joining slot 4 of team 2 gives 200204.
      // A row's button thus carries both numbers in one command, which TStrana::Command takes
      // apart.
      row->JoinButton->SetCommand(own && members.size() > 1 ? 100000 + t : 200000 + t * 100 + slot);
      row->SetBounds(18, y, row->Width, row->Height);
      row->Show();
      y += row->Height;
      ++teamSides;
      ++sides;
    }
    if (t > 0) {
      team->FitFrame(teamSides);
      team->SetBounds(0, teamTop, team->Width, team->FrameHeight);
      // The next team starts at the frame's bottom and not at the last row's, since FitFrame makes
      // the frame higher than its rows.
      y = teamTop + team->FrameHeight;
      team->Show();
      // The rows are children of the same panel and not of the team, so the team goes behind them,
      // or it would cover its own sides.
      team->SendToBack();
      const int32_t def = TeamDefOf(info, t);
      // A team that hasn't chosen a definition uses entry 0.
      const TTeamDef& td = d.teamDefs[static_cast<size_t>(def >= 0 && def < kTeamDefCount ? def : 0)];
      std::u16string countText;
      // Sides against the limit, such as "2/4". The player limit serves when a definition is
      // chosen or in a ladder game, otherwise the number of positions does, and without either the
      // text stays empty.
      if ((def > 0 || info.ladderGame) && td.maxPlayers > 0) countText = LobbyNum(teamSides) + u"/" + LobbyNum(td.maxPlayers);
      else if (td.positionCount != 0) countText = LobbyNum(teamSides) + u"/" + LobbyNum(td.positionCount);
      team->Count->SetCaption(countText);
    }
  }
  // Counts sides and not players: two players who share a side count once.
  CounterLabel->SetCaption(LobbyNum(sides) + u"/" + LobbyNum(d.positionCount));
  PlayersPanel->Invalidate();
}

// Fills one side's row. members must not be empty; its first entry, the lowest player number, is
// the leader, whose colour, position and nation stand for the side. Choices are listed only in the
// player's own row.
void TOPMultiForm::FillSideRow(TStrana* row, int32_t team, const std::vector<int32_t>& members, bool own) {
  const TMultiGameInfo& info = lobby_->Info();
  const TMultiMapDesc& d = lobby_->Desc();
  const TMultiPlayerInfo& leader = info.players[static_cast<size_t>(members.front())];
  const int32_t me = info.myIndex;
  const bool meSpectator = me >= 0 && me < kMaxPlayers && info.players[static_cast<size_t>(me)].spectator;
  const bool spectator = leader.spectator != 0;
  std::u16string names;
  bool allReady = true, hasHost = false;
  for (int32_t i : members) {
    names += AnsiToWide(info.players[static_cast<size_t>(i)].name) + u" ";
    allReady = allReady && info.players[static_cast<size_t>(i)].ready;
    // Player 0 is the host.
    hasHost = hasHost || i == 0;
  }
  row->Names->SetCaption(names);
  // Colour.
  row->Colour->List->Clear();
  // The leading "?" makes the row number equal to the colour number, which is why the change
  // handler can send ItemIndex as it is.
  if (own) {
    row->Colour->List->AddItem(u"?");
    for (int32_t c = 1; c <= 8; ++c) row->Colour->List->AddItem(LobbyNum(c), LobbyColourRgb(c));
  }
  SetEnabled(row->Colour, own);
  row->Colour->SetLocked(!(own && !spectator));
  if (leader.colour >= 1 && leader.colour <= 8) {
    row->Colour->SetBackColor(static_cast<int32_t>(LobbyColourRgb(leader.colour)));
    row->Colour->SetShowText(false);
    row->Colour->SetText(LobbyNum(leader.colour));
  } else {
    row->Colour->SetBackColor(-1);
    row->Colour->SetShowText(true);
    row->Colour->SetText(u"?");
  }
  // Hidden when option 28 gives out random colours, and for spectators, who have none.
  SetControlVisible(row->Colour, info.gameOptions[28] <= 0 && !spectator);
  // Position: the positions the side's team definition allows.
  row->Position->List->Clear();
  if (own) {
    row->Position->List->AddItem(u"?", 0);
    // On a map with team definitions, a side in a team uses that team's definition, and one in no
    // team gets -1 and no positions. On a map without them, definition 0 applies to all.
    // Definition 0 on a map that has definitions means nothing is chosen yet, so the test below
    // leaves only "?".
    const int32_t def = d.HasTeamDefs() ? (team > 0 ? TeamDefOf(info, team) : -1) : 0;
    if (def >= 0 && def < kTeamDefCount && (def > 0 || !d.HasTeamDefs()))
      for (int32_t p = 1; p <= kStartPositions; ++p)
        if (d.teamDefs[static_cast<size_t>(def)].allowed[static_cast<size_t>(p)])
          row->Position->List->AddItem(d.positions[static_cast<size_t>(p)].name, p);
  }
  const int32_t pos = leader.position;
  row->Position->SetText(pos >= 1 && pos <= kStartPositions ? d.positions[static_cast<size_t>(pos)].name : u"?");
  // A position of 0 finds the "?" row, which carries 0 as its object.
  if (own) row->Position->List->Selection = RowOfObject(row->Position->List, pos);
  SetEnabled(row->Position, own);
  row->Position->SetLocked(!(own && !spectator));
  SetControlVisible(row->Position, !spectator);
  // Nation: those the leader's position admits, and the spectator entry.
  row->Nation->List->Clear();
  if (own) {
    // Until a position is chosen all nations are offered; afterwards only those it admits. The
    // object keeps the nation's number even when rows are missing.
    for (int32_t n = 1; n <= kNationCount; ++n)
      if (pos < 1 || pos > kStartPositions || d.positions[static_cast<size_t>(pos)].Admits(n))
        row->Nation->List->AddItem(GetText(809 + n), n);
    // Object 4 stands for the spectator, after the nations 1 to 3.
    if (d.canSpectate) row->Nation->List->AddItem(GetText(1113), 4);
  }
  row->Nation->SetText(spectator ? GetText(1113) : leader.nation >= 1 && leader.nation <= 3 ? GetText(809 + leader.nation) : u"?");
  SetEnabled(row->Nation, own);
  row->Nation->SetLocked(!own);
  SetControlVisible(row->Nation, !d.randomNations);
  // Join: leave into a new side, or join this one.
  row->SetButtonCaption(GetText(own ? 844 : 841));
  // Sharing a side needs option 29 and is never offered in a ladder game. The button then shows in
  // the player's own side if others are in it, or in another side that its leader hasn't closed.
  // Spectators don't get it, and their sides don't offer it.
  const bool several = info.gameOptions[29] > 0 && !info.ladderGame;
  SetControlVisible(row->JoinButton, several && !meSpectator && !spectator &&
                                         ((own && members.size() > 1) || (!own && !leader.sideClosed)));
  // Closed to joiners: only the leader changes it.
  row->Lock->SetChecked(leader.sideClosed != 0);
  SetEnabled(row->Lock, own && members.front() == me);
  SetControlVisible(row->Lock, !spectator);
  // The host's sign goes before readiness; otherwise one member who isn't ready makes the whole
  // side not ready.
  row->Status->SetStatus(hasHost ? 1 : allReady ? 2 : 3);
  // The portrait comes before the row's Leader is set: ShowLeaderAvatar compares the old value
  // with the new leader to see whether the row needs another face.
  ShowLeaderAvatar(row, members.front());
  row->Leader = members.front();
}

// Shows the side leader's face. One avatar for each player is kept in avatars_, so a portrait is
// generated only when the sex, a part or the row's leader changed.
void TOPMultiForm::ShowLeaderAvatar(TStrana* row, int32_t leader) {
  if (leader < 0 || leader >= kMaxPlayers) return;
  const TAvatarPlayer player = LobbyAvatarPlayer(lobby_->Info().players[static_cast<size_t>(leader)]);
  TLeaderAvatar& a = avatars_[static_cast<size_t>(leader)];
  try {
    bool changed = !row->Avatar->HasLayer || row->Leader != leader;
    // Another sex needs a new avatar and not just other parts, so the old one is replaced.
    if (!a.avatar || a.sex != player.sex) {
      a.avatar = std::make_unique<TAvatarType>();
      a.avatar->SetSex(player.sex);
      a.sex = player.sex;
      changed = true;
    }
    if (!a.avatar->portrait) return;
    TXichtPortret& p = *a.avatar->portrait;
    // The call stands on the left of the || on purpose: on the right it would be skipped whenever
    // changed is already true, and the new parts would never be applied.
    changed = ApplyAvatarPreset(p, player) || changed;
    if (!changed) return;
    // The face goes to the players' gallery (entry leader + 1, where a mission finds it), is
    // generated there and shown.
    TXichtPortret* shown = &p;
    if (TXichtGallery* g = FindGallery(kAvatarGallery); g && leader < g->Count()) {
      // The gallery gets its own clone, and that clone is the one generated and shown. The
      // portrait in avatars_ stays as the record against which the next refresh compares.
      std::unique_ptr<TXichtPortret>& entry = g->portraits[static_cast<size_t>(leader)];
      if (entry) entry->ReleaseAll();
      entry = p.Clone();
      shown = entry.get();
    }
    shown->LoadAllComponents();
    shown->GenerujPortret();
    const TFacePicture* picture = shown->portrait.get();
    if (!picture) return;
    TLayer* layer = NewLayer(picture->width, picture->height);
    for (int y = 0; y < picture->height; ++y) std::copy_n(picture->Row(y), picture->width, layer->Row(y));
    // The portrait shrinks by whole steps to fit the row's picture.
    const int32_t w = std::max(row->Avatar->Width, 1), h = std::max(row->Avatar->Height, 1);
    // The divisions round up, so the picture fits in both directions: 128 pixels into 40 give (128
    // + 39) / 40 = 4, which makes it 32 wide. A picture that already fits keeps the factor 1.
    row->Avatar->ScaleMode = std::max({1, (picture->width + w - 1) / w, (picture->height + h - 1) / h});
    row->Avatar->SetLayer(layer);
    FreeLayer(layer);
    row->Avatar->Invalidate();
  } catch (const std::exception&) {
    // A game without the faces shows no portraits.
  }
}

// Builds the ladder tab afresh on each show, so an earlier login's disabled fields and messages
// don't remain. The game type goes back to normal, and the ladder's state decides whether the box
// is offered.
void TOPMultiForm::MakeLadderPanel() {
  const OElement p = LobbyElement("Multi", "panel");
  if (LadderPanel) LadderPanel->Free();
  LadderPanel = Create<TMClanBase>(this, p.X, p.Y, p.Width, p.Height, u"Panel ClanBase");
  LadderPanel->Hide();
  TDXImageComboBox* box = LadderPanel->GameTypeBox;
  box->OnChange = [this](TDXControl*) {
    if (!filling_) LadderTypeChanged(LadderPanel->GameTypeBox->ItemIndex);
  };
  // Only the host chooses; a client's box shows the host's choice.
  const bool host = session_ && session_->IsHost();
  SetEnabled(box, host);
  box->SetLocked(!host);
  ShowRow(box, 0);
  // ShowRow only shows the row. This call hides the login fields, and for a host it also tells the
  // lobby that the game is a normal one.
  LadderTypeChanged(0);
  if (lobby_) lobby_->ResetLadderLogin();
  // The ladder service's state: a service that is down (or not set up) offers no ladder game.
  if (LadderConfig().address.empty()) {
    // Without an address there is no service to ask, so it counts as down. The text is cleared so
    // that the standard message below is used instead of an older one.
    LadderServiceState = 1;
    LadderStatusText.clear();
  } else {
    LadderStatus();
  }
  LadderPanel->Hint2->Hide();
  if (LadderServiceState == 1) {
    if (LadderStatusText.empty()) {
      const std::string site = ProductKey ? ProductKey->ReadString("WebSiteAddress", "") : std::string();
      LadderStatusText = "The ladder service is currently down; " +
                         (site.empty() ? std::string("the game's web site tells more.") : "see " + site + " for more.");
    }
    box->Hide();
    // The label grows to its text.
    TDXLabel* hint = LadderPanel->Hint1;
    hint->Alignment |= 4;
    hint->SetCaption(GetText(1030) + u" " + AnsiToWide(LadderStatusText));
    // Three times the height, since the message needs more than the hint's single line.
    hint->SetBounds(hint->Left, hint->Top, hint->Width, hint->Height * 3);
  } else {
    box->Show();
    LadderPanel->Hint1->SetCaption(GetText(1026));
  }
}

// Changes only what is visible and sends nothing, so Refresh can use it on a client to follow the
// host's choice.
void TOPMultiForm::ShowLadderType(int32_t row) {
  const bool ladder = row == 1;
  for (TDXControl* c : std::initializer_list<TDXControl*>{LadderPanel->UserEdit, LadderPanel->PasswordEdit,
                                                          LadderPanel->LoginButton, LadderPanel->Hint2})
    SetControlVisible(c, ladder);
  Invalidate();
}

void TOPMultiForm::LadderTypeChanged(int32_t row) {
  if (!LadderPanel) return;
  ShowLadderType(row);
  // A client stops here: it shows the host's choice but doesn't make one.
  if (!lobby_ || !session_ || !session_->IsHost()) return;
  // The host's lobby sends the choice, the list of the ladder's maps (or the normal ones) and its
  // first map; the map tab lists them.
  lobby_->LadderTypeChanged(row);
  // The lobby has just exchanged its folder list, so the map box is filled again in the new order.
  // filling_ keeps this from being taken as a choice of map; the lobby has already dealt with the
  // first one.
  filling_ = true;
  MapPanel->MapBox->List->Clear();
  for (const std::string& f : lobby_->MapFolders()) MapPanel->MapBox->List->AddItem(Translated(f));
  // An empty list gives row -1, which shows "?".
  ShowRow(MapPanel->MapBox, lobby_->MapFolders().empty() ? -1 : 0);
  filling_ = false;
  if (!lobby_->MapFolders().empty()) MapPanel->ShowMapPicture(lobby_->MapFolders().front());
}

// Logs in to the ladder with the typed name and password and the player's name. The lobby answers
// "OK" or a message, which is shown to the player as it is.
void TOPMultiForm::LadderLogin() {
  if (!LadderPanel || !lobby_) return;
  const std::string result = lobby_->LadderLogin(WideToAnsi(LadderPanel->UserEdit->Text),
                                                 WideToAnsi(LadderPanel->PasswordEdit->Text), WideToAnsi(PlayerName()));
  if (result != "OK") {
    LadderPanel->Hint2->SetCaption(GetText(1030) + u" " + AnsiToWide(result));
  } else {
    LadderPanel->Hint2->SetCaption(GetText(1030) + u" " + GetText(1031));
    // After a login the fields stay disabled until MakeLadderPanel builds a new panel on the next
    // show.
    for (TDXControl* c : std::initializer_list<TDXControl*>{LadderPanel->LoginButton, LadderPanel->UserEdit,
                                                            LadderPanel->PasswordEdit})
      SetEnabled(c, false);
  }
  Invalidate();
}

// Takes the form's part in a command and then hands it to the lobby. The ladder login (1029) is
// dealt with here alone and isn't passed on.
void TOPMultiForm::Command(int32_t id) {
  if (!lobby_) return;
  if (id == 1029) return LadderLogin();
  if (id == 839) lobby_->gameSelection = ServersPanel->Games->Selection;
  if (id == 839 && lobby_->gameSelection >= 0 && lobby_->gameSelection < static_cast<int32_t>(lobby_->GameRows().size())) {
    // A password from an earlier attempt must not go to another server. The dialog is modal, so
    // the player has finished with it before the lobby gets the join command below.
    GamePassword.clear();
    if (lobby_->GameRows()[static_cast<size_t>(lobby_->gameSelection)].server.hasPassword && ReturnForm &&
        ReturnForm->Password) {
      ReturnForm->Password->HostMode = 0;
      ReturnForm->Password->ShowModal();
    }
    // The joined game's state replaces what is shown, so the next Refresh fills everything, even
    // if its map has the same name.
    shownRefresh_ = -1;
    shownMap_.clear();
  }
  lobby_->Command(id);
}

bool TOPMultiForm::WaitForJoin(const std::u16string& text) {
  // The modal dialog draws every frame while the join's attempts go out on the session's own
  // thread; it closes once the join has ended, and Esc or its button gives the join up.
  TMultiSession* session = session_;
  bool ended = false;
  // The hook refers to a local variable, so it must be cleared before this method returns, as is
  // done right after the dialog. It keeps the dialog open while the join runs and closes it
  // afterwards.
  PendingModalIdleHook = [session, &ended](TDXForm* form) {
    if (session && session->Joining()) return;
    ended = true;
    form->ModalResult = 1;
  };
  ShowQueryDialog(text, {GetText(486)}, true);
  PendingModalIdleHook = nullptr;
  // True when the join came to an end by itself, whether it succeeded or not. False means the
  // player closed the dialog while the join was still going on.
  return ended || !session || !session->Joining();
}

// Goes from the lobby to the game. The settings and the multiplayer hooks must be in place before
// the mission starts, since the start already runs as a multiplayer game.
void TOPMultiForm::GameStarts() {
  Hide();
  // A player in a game is no longer looking for one: the IRC lobby is left.
  if (ReturnForm && ReturnForm->Irc()) ReturnForm->Irc()->Disconnect();
  const TMultiGameInfo info = session_->GameInfo();
  ApplyMultiDefToGame(info, LobbyMultiDef);
  InstallMultiplayerGameHooks(session_);
  MultiGameBegins(*session_);
  // The game screen starts the map's mission and shows; a start that fails returns to the menu.
  if (!StartGameFromMenu(kStartMultiplayer, "")) {
    // Undoes the preparation after a failed start: the hooks are removed, the session is left, and
    // the form from which the lobby was opened shows again.
    InstallMultiplayerGameHooks(nullptr);
    session_->SendLeave();
    if (ReturnForm) static_cast<TDXForm*>(ReturnForm)->Show();
    return;
  }
  // The game's end comes back through the debriefing to the menu.
  if (TGameScreen* screen = GameScreen()) screen->ReturnProc = [] { MultiGameExit(); };
  MultiLoadingStep();
}

}  // namespace zk::mp
