/*
 * Runs the modal screens that close a mission: the medals, the debriefing with its graphs and the
 * multiplayer debriefing. CreateEndScreens has to run first, because the Show functions return at
 * once while their form pointer is null. A form's OnShow fills the controls from the mission
 * result or the recorded statistics, and does the costly layout again only when the interface look
 * (for the medals also the nation) has changed. Graphs are made in two steps: a list of items is
 * collected, then TGraf::PaintItems draws it. The icons and colours this needs sit in g_resources,
 * loaded before a debriefing opens and released after it closes.
 */
#include "engine/gameui/UEndScreens.h"

#include <algorithm>

#include "engine/foundation/PLang.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Tga.h"
#include "platform/clock/Clock.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/script/SScriptInterface.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

// Indexed like TVictoryForm::Medals, so the order of the two must stay the same.
const char* const kMedalSounds[4] = {"Effects\\medaile\\medL.wav", "Effects\\medaile\\medS.wav",
                                     "Effects\\medaile\\medP.wav", "Effects\\medaile\\medD.wav"};

// A hook may be left empty. The code below tests a hook before calling it and goes on without it:
// a score counts as 0, a side's colour as white, a yes-or-no question as no.
TMultiDebriefHooks MultiDebriefHooks;

// Pairs the name of each hook with whether it is set, so a hook added to the structure needs its
// own row here.
THookSlots MultiDebriefHookSlots() {
  const auto& h = MultiDebriefHooks;
  return {{"score", HookSet(h.score)},
          {"withScore", HookSet(h.withScore)},
          {"syncCheckPending", HookSet(h.syncCheckPending)},
          {"isLadderGame", HookSet(h.isLadderGame)},
          {"reportLadderGameEnd", HookSet(h.reportLadderGameEnd)},
          {"clearDiplomacySelection", HookSet(h.clearDiplomacySelection)},
          {"sideColour", HookSet(h.sideColour)}};
}

namespace {

TVictoryForm* g_victory = nullptr;
TDebrief* g_debrief = nullptr;
TMultiDebrief* g_multi = nullptr;
// A count and not a flag, so that one screen closing does not hide the fact that another is still
// up.
int g_endScreens = 0;  // end screens up

// "Amer" is the value that remains when GetNationFolder leaves its argument alone.
std::string NationName() {
  std::string n = "Amer";
  GetNationFolder(n);
  return n;
}

std::u16string Number(int32_t n) { return AnsiToWide(std::to_string(n)); }

// A label at an element, with the element's font style and the given alignment.
void PlaceLabel(TDXLabel* label, const std::string& section, const char* element, uint16_t alignment) {
  OElement e;
  FindUIElement(section, element, e);
  label->SetBounds(e.X, e.Y, e.Width, e.Height);
  label->StylePrefix = e.FontStyle;
  label->Alignment = alignment;
  label->Invalidate();
}

// Counts a screen for as long as the object lives. The destructor also runs when ShowModal throws,
// so EndScreenShown cannot stay true after a failed show.
struct TScreenCount {
  TScreenCount() { ++g_endScreens; }
  ~TScreenCount() { --g_endScreens; }
};

// The debriefing resources of one show: the icons and the colours.
struct TDebriefResources {
  // Null when the picture is missing. PaintItems then leaves out the icons and still draws the
  // rest.
  TSurf* icons = nullptr;
  TDebriefColours colours;
  void Load() {
    icons = CachedInterfacePicture(NationName() + "\\debriefing\\icons.tga");
    // A colour that the interface definitions lack leaves its field as it was, so the defaults of
    // TDebriefColours stay in force.
    auto colour = [](const char* name, uint32_t& out) {
      if (FindUIColor(name)) out = uint32_t(GetUIColor(name));
    };
    colour("Debriefing SilaLidi", colours.people);
    colour("Debriefing SilaAut", colours.vehicles);
    colour("Debriefing SilaBudov", colours.buildings);
    colour("Debriefing Hlavni minuty", colours.mainGrid);
    colour("Debriefing Minuty", colours.minor);
    colour("Debriefing Pozadi", colours.background);
  }
  // Clears the pointer after the release, so a second call without a Load between does nothing.
  void Free() {
    if (icons) UIPictureCache()->Release(icons);
    icons = nullptr;
  }
};
TDebriefResources g_resources;

// The row layout of the timelines and the heights of the text lines, from a section.
TDebriefLayout ReadDebriefLayout(const std::string& section, const OElement& graph) {
  // The row places come from the "Debriefing" section whatever section is passed; only the text
  // heights follow the argument. Offsets are relative to the graph's top: a row at Y 130 in a
  // graph at Y 100 gets 30. A height of zero or less is ignored, which keeps the default of
  // TDebriefLayout.
  TDebriefLayout l;
  static const char* const kRows[4] = {"lide", "auta", "budovy", "technologie"};
  OElement rows[4];
  for (int i = 0; i < 4; ++i) {
    FindUIElement("Debriefing", kRows[i], rows[i]);
    l.rowOffset[i] = rows[i].Y - graph.Y;
  }
  if (rows[0].Height > 0) l.rowHeight = rows[0].Height;
  OElement text, time;
  FindUIElement(section, "text", text);
  FindUIElement(section, "cas", time);
  if (text.Height > 0) l.titleHeight = text.Height;
  if (time.Height > 0) l.timeHeight = time.Height;
  return l;
}

}  // namespace

bool EndScreenShown() { return g_endScreens > 0; }

TSurf* CachedInterfacePicture(const std::string& file) {
  if (!InterfacePictureThere(file)) return nullptr;
  TSurf* s = UIPictureCache()->Get(file, 255);
  if (s && !s->Activate()) UIPictureCache()->Release(s);
  return s;
}

// ---- victory -------------------------------------------------------------------------------

TVictoryResult VictoryResultOf(const TMissionResultRecord& record) {
  // The first three medals come from the record and may be fewer, in which case the remaining
  // places keep their defaults. The fourth is not in the list: it is earned when the mission was
  // not saved and loaded, and its explanation is the record's fifth line.
  TVictoryResult r;
  r.title = record.resultText;
  for (size_t i = 0; i < 3 && i < record.medals.size(); ++i) {
    r.earned[i] = record.medals[i].gained;
    r.explanations[i] = record.medals[i].text;
  }
  r.earned[3] = !record.savedAndLoaded;
  r.explanations[3] = record.fifthLine;
  return r;
}

// Gives the medal's place relative to the pad's top left corner. The medal number counts from 1
// and is clamped, so 0 gives the first place and 7 the fourth. Medal 4 lies at (110, 170) for
// "Amer" and at (111, 133) for any other nation.
void MedalOffset(const std::string& nation, int32_t medal, int32_t& x, int32_t& y) {
  static const int32_t kAmer[4][2] = {{0, 0}, {115, 0}, {200, 0}, {110, 170}};
  static const int32_t kOther[4][2] = {{0, 0}, {111, 0}, {228, 0}, {111, 133}};
  const int32_t i = std::clamp(medal, 1, 4) - 1;
  const auto& t = nation == "Amer" ? kAmer : kOther;
  x = t[i][0];
  y = t[i][1];
}

int32_t MedalFrameCount(const std::string& nation) { return nation == "Amer" ? 9 : 12; }

// The controls start without a size, since OnShow places them. The OK button is not made here but
// in OnShow, because its name contains a text that is looked up there.
void TVictoryForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Mission acomp:|window");
  Pad = Create<TDXImage>(this, 0, 0, 0, 0, u"Ped");
  for (int i = 0; i < 4; ++i) Medals[i] = Create<TDXAnimPanel>(this, 0, 0, 0, 0, u"Med" + Number(i + 1));
  LabMain = Create<TDXLabel>(this, 0, 0, 0, 0, u"LabMain");
  LabInfo = Create<TDXLabel>(this, 0, 0, 0, 0, u"LabInfo");
  VicInfo = Create<TDXLabel>(this, 0, 0, 0, 0, u"VicInfo");
}

void TVictoryForm::OnShow() {
  const std::string nation = NationName();
  // Pictures, bounds and the OK button are kept between shows and made again only for a new look
  // or nation. What depends on the mission's result is set below this block on each show.
  if (InterfaceLook != LayoutLook || nation != LayoutNation) {
    const std::string folder = nation + "\\Victory\\";
    Pad->SetImage(folder + "pad.tga", 255);
    for (int i = 0; i < 4; ++i) {
      TDXAnimPanel* m = Medals[i];
      m->FrameCount = MedalFrameCount(nation);
      // A speed of 0 keeps the medal still. Tick starts it by setting a speed, and MedalDone reads
      // a speed of 0 on a later frame as finished.
      m->FramesPerSecond = 0;
      m->PlayOnce = true;
      m->ColourKey = 255;
      m->FilePrefix = folder + "m" + std::to_string(i + 1);
      m->LoadFrames();
      m->Hide();
    }
    OElement window, pad, ok;
    FindUIElement("Mission acomp", "window", window);
    Frame->SetElement(window, true);
    // The form takes the frame's size first, so that centring works with the real width and
    // height.
    Width = Frame->Width;
    Height = Frame->Height;
    CenterForNation(nation);
    FindUIElement("Mission acomp", "pad", pad);
    // The size is that of the picture, so the pad's image has to be set before this.
    Pad->SetBounds(pad.X, pad.Y, Pad->PictureWidth(), Pad->PictureHeight());
    PlaceLabel(LabMain, "Mission acomp", "label", 20);
    PlaceLabel(LabInfo, "Mission acomp", "hint", 20);
    PlaceLabel(VicInfo, "Mission acomp", "victory", 16);
    if (Ok) Ok->Free();
    Ok = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Mission acomp:|" + GetText(485) + u"$1");
    FindUIElement("Mission acomp", "ok", ok);
    ok.Caption = GetText(485);
    Ok->Section = "Mission acomp";
    Ok->SetElement(ok, true);
    Ok->SetCommand(485);
    Ok->IsDefault = true;
    LayoutLook = InterfaceLook;
    LayoutNation = nation;
  }
  VicInfo->SetCaption(GetText(707));
  LabMain->SetCaption(Result.title);
  LabInfo->SetCaption(u"");
  for (int i = 0; i < 4; ++i) {
    TDXAnimPanel* m = Medals[i];
    int32_t x = 0, y = 0;
    MedalOffset(nation, i + 1, x, y);
    m->PrepareFrames();
    m->Left = Pad->Left + x;
    m->Top = Pad->Top + y;
    m->FramesPerSecond = 0;
    // Frame 0 marks an earned medal as still to be played, which is what Tick looks for. One that
    // was not earned goes to its last frame and is hidden, so it counts as done.
    if (Result.earned[i])
      m->Rewind();
    else
      m->GoToLast();
    m->SetVisible(Result.earned[i]);
  }
  // Stays at 1 when nothing was earned. Medal 1 then stands on its last frame at speed 0,
  // MedalDone(1) holds, and the first Tick shows the OK button without any animation.
  LastEarned = 1;
  for (int i = 0; i < 4; ++i)
    if (Result.earned[i]) LastEarned = i + 1;
  Ok->Hide();
}

// Takes a medal number from 1 to 4. Speed 0 alone would not do, as a medal waiting for its turn
// also has it; the frame number tells the two apart.
bool TVictoryForm::MedalDone(int32_t n) const {
  const TDXAnimPanel* m = Medals[n - 1];
  return m->CurrentFrame != 0 && m->FramesPerSecond == 0;
}

// Plays the earned medals from left to right, one step per call. While a medal reached by the loop
// is moving, the call ends there and later medals wait. Once none is left to start and the last
// earned one is done, the OK button appears.
void TVictoryForm::Tick() {
  int32_t played = 0;
  for (int i = 0; i < 4; ++i) {
    TDXAnimPanel* m = Medals[i];
    if (m->FramesPerSecond > 0) return;
    if (Result.earned[i] && m->CurrentFrame == 0 && i + 1 > played) {
      m->FramesPerSecond = 15;
      // The new animation's time counts from now and not from an earlier show.
      m->LastFrameTime = TickCountMs();
      if (ToolkitHooks.playInterfaceSound) ToolkitHooks.playInterfaceSound(kMedalSounds[i]);
      LabInfo->SetCaption(Result.explanations[i]);
      Invalidate();
      // A medal with its own text holds back the next one, so the text can be read. One without a
      // text lets the next start in the same call: if medals 1 and 2 are earned and only 2 has a
      // text, both play together under the text of medal 2.
      if (!Result.explanations[i].empty()) return;
      continue;
    }
    if (Result.earned[i] && m->CurrentFrame != 0) played = i + 1;
  }
  if (!Ok->Visible && MedalDone(LastEarned)) {
    Ok->Show();
    Invalidate();
  }
}

// Shows explanations under the mouse only after the last earned medal has finished, so that moving
// the mouse does not replace the text Tick has put up.
bool TVictoryForm::HandleEvent(const TDXEvent& event) {
  if (event.IsMouse && event.Kind == evMouseMove && MedalDone(LastEarned)) {
    std::u16string text;
    for (int i = 0; i < 4; ++i) {
      const TDXAnimPanel* m = Medals[i];
      // Tests the bounds and not the visibility, so the place of a hidden medal answers too. Where
      // two medals overlap, the later one wins, because its turn in the loop replaces the text.
      if (event.X < m->Left || event.Y < m->Top || event.X >= m->Left + m->Width || event.Y >= m->Top + m->Height) continue;
      text.clear();
      // A medal without a text borrows the next text that is not empty, which matches Tick, where
      // such medals play together with the following one.
      for (int j = i; j < 4 && text.empty(); ++j) text = Result.explanations[j];
    }
    // Moving off the medals leaves text empty, which clears the label. Comparing first avoids a
    // redraw on each mouse move.
    if (text != LabInfo->Text) {
      LabInfo->SetCaption(text);
      Invalidate();
    }
  }
  return TDXForm::HandleEvent(event);
}

// Escape closes the form with -1, even while medals are still playing.
void TVictoryForm::KeyDown(uint16_t key, uint8_t) {
  if (key == 27) ModalResult = -1;
}

void TVictoryForm::Command(int32_t id) {
  if (id == 485) ModalResult = 485;
}

// Returns 485 for the OK button, -1 for Escape and 0 when the form has not been created. The
// result is stored before ShowModal because OnShow reads it.
int32_t ShowVictoryForm(const TMissionResultRecord& record) {
  if (!g_victory) return 0;
  TScreenCount count;
  g_victory->Result = VictoryResultOf(record);
  return g_victory->ShowModal();
}

// ---- graphs --------------------------------------------------------------------------------

void TGraf::SetSize(int32_t width, int32_t height) {
  // A negative size becomes 0, while the picture behind it is kept at 1 x 1 or more.
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Picture->SetSize(std::max(Width, 1), std::max(Height, 1), false);
  // The same value as the 0x0000FF that Clear fills with, so whatever is not drawn on stays
  // transparent. The two have to change together.
  Picture->colorKey = 255;
  HasImage = true;
  Keyed = true;
  Clear();
}

void TGraf::Clear() {
  Picture->FillRect(0, 0, Picture->width, Picture->height, 0x0000FF);
  Invalidate();
}

// Draws the items in list order, so later ones cover earlier ones. An item's font number picks one
// of three elements of the section: 0 "text", 1 "cas", 2 "text2". An element without a style uses
// "Label text".
void TGraf::PaintItems(const std::vector<TGraphItem>& items, const std::string& section) {
  TSurf* s = Picture;
  const char* fontElements[3] = {"text", "cas", "text2"};
  const TDXFont* fonts[3] = {};
  for (int i = 0; i < 3; ++i) {
    OElement e;
    FindUIElement(section, fontElements[i], e);
    uint32_t ignored = 0;
    fonts[i] = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, ignored);
  }
  TSurf* icons = g_resources.icons;
  // Only the local pointer is dropped; g_resources keeps its own, which Free still has to release.
  if (icons && !icons->Activate()) icons = nullptr;
  for (const TGraphItem& i : items) {
    switch (i.kind) {
      case TGraphItem::kRect: s->FillRect(i.x, i.y, i.w, i.h, i.colour); break;
      // For a line w and h hold the end point and not a size, as the curves in
      // TMultiDebrief::DrawPage fill them.
      case TGraphItem::kLine: s->Line(i.x, i.y, i.w, i.h, ColorTo16(i.colour)); break;
      // The icon sheet has one column per kind, counted from 1, and one row per colour from 0 to
      // 8. Kind 3 in colour 2 is cut from the third column and the third row.
      case TGraphItem::kIcon:
        if (icons)
          s->Draw(i.x, i.y, icons, (i.iconKind - 1) * kDebriefIconWidth, std::clamp(i.iconColour, 0, 8) * kDebriefIconHeight,
                  kDebriefIconWidth, kDebriefIconHeight, 0);
        break;
      case TGraphItem::kText: {
        const TDXFont* font = fonts[std::clamp(i.font, 0, 2)];
        // Without a font or a lock only this text is left out; the break leaves the switch and the
        // loop goes on.
        if (!font || !s->Lock()) break;
        s->font = font;
        int32_t x = i.x, y = i.y;
        const int32_t textWidth = FontTextWidth(font, i.text);
        if (i.centred) x -= textWidth / 2;
        if (i.vcentred) y -= FontHeight(font) / 2;
        // A number at the graph's right end keeps all its digits: it moves left to fit the picture.
        if (x + textWidth > s->width) x = std::max(0, s->width - textWidth);
        // A text that would begin left of or above the picture is not drawn at all. Centring can
        // cause this: a text 30 wide at x 5 would begin at -10.
        if (x >= 0 && y >= 0) s->TextOut(x, y, 0, i.colour, i.colour, i.text, 0, 0, s->width);
        s->Unlock();
        break;
      }
    }
  }
  Invalidate();
}

// ---- debriefing ----------------------------------------------------------------------------

void TDebrief::FormInit() {
  Picture = Create<TDXImage>(this, 0, 0, 0, 0, u"Img");
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Debriefing:|Wind");
  // The frame is made after the picture, so it is moved behind the other controls.
  Frame->SendToBack();
  Graf1 = Create<TGraf>(this, 0, 0, 0, 0, u"Graf1");
  Graf2 = Create<TGraf>(this, 0, 0, 0, 0, u"Graf2");
  // Differs from a real look, so the first OnShow does the full layout.
  LayoutLook = -1;
  Camp = Create<TDXLabel>(this, 0, 0, 0, 0, u"Camp");
  SubCamp = Create<TDXLabel>(this, 0, 0, 0, 0, u"SubCamp");
  Time = Create<TDXLabel>(this, 0, 0, 0, 0, u"Time");
  Leave = CreateCommandButton(this, u"Debriefing", 700, u"2");
}

void TDebrief::OnShow() {
  // 800 x 600, centred on the screen as the other screens over the game are.
  SetBounds(0, 0, 800, 600);
  CenterOnScreen();
  const TGameSessionState& session = GameSession();
  const tcampsave* save = session.currentCampaignSave;
  const tcampaign& campaign = CampaignRecord();
  // The campaign ends here when the saved mission has no next one. The range test comes first
  // because the mission number is used as an index, and without a current save the ordinary button
  // is used.
  const bool ends = save && save->mission >= 0 && save->mission <= kCampaignMaxMission &&
                    campaign.missions[size_t(save->mission)].nextCount == 0;
  const int32_t command = ends ? 702 : 701;
  // Made anew on each show, since the button's name, caption and command depend on whether the
  // campaign goes on. The old one is freed first so that two do not lie on top of each other.
  if (Continue) Continue->Free();
  Continue = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Debriefing:|" + GetText(command) + u"$1");
  OElement cont;
  FindUIElement("Debriefing", "cont", cont);
  cont.Caption = GetText(command);
  Continue->Section = "Debriefing";
  Continue->SetElement(cont, true);
  Continue->SetCommand(command);
  Continue->IsDefault = true;
  if (InterfaceLook != LayoutLook) {
    OElement e;
    FindUIElement("Debriefing", "window", e);
    Frame->SetElement(e, true);
    FindUIElement("Debriefing", "leave", e);
    e.Caption = GetText(700);
    Leave->Section = "Debriefing";
    Leave->SetElement(e, true);
    Leave->SetCommand(700);
    PlaceLabel(Camp, "Debriefing", "campaign", 0);
    PlaceLabel(SubCamp, "Debriefing", "subcampaign", 0);
    PlaceLabel(Time, "Debriefing", "total time", 0);
    FindUIElement("Debriefing", "img", e);
    Picture->SetBounds(e.X, e.Y, e.Width, e.Height);
    OElement g1, g2;
    FindUIElement("Debriefing", "graf1", g1);
    Graf1->Left = g1.X, Graf1->Top = g1.Y;
    Graf1->SetSize(g1.Width, g1.Height);
    // Kept for later shows with the same look, when this block is skipped; DrawGraphs works on a
    // copy and fills in the size of each graph.
    Rows = ReadDebriefLayout("Debriefing", g1);
    FindUIElement("Debriefing", "graf2", g2);
    Graf2->Left = g2.X, Graf2->Top = g2.Y;
    Graf2->SetSize(g2.Width, g2.Height);
    LayoutLook = InterfaceLook;
  }
  // The chapter: its name and its picture.
  int32_t text = 760, picture = 1;
  const int32_t sub = session.subCampaign;
  // Only campaigns 1 and 3 have chapter texts of their own, five each, starting at 760 and 765.
  // Campaign 3 with chapter 2 gives text 766 and picture 2; anything else falls back to text 760
  // and picture 1.
  if (sub >= 1 && sub <= 5 && (session.campaignNumber == 1 || session.campaignNumber == 3)) {
    text = (session.campaignNumber == 1 ? 760 : 765) + sub - 1;
    picture = sub;
  }
  SubCamp->SetCaption(GetText(text));
  Picture->SetImage(NationName() + "\\debriefing\\deb" + std::to_string(picture) + ".tga", -1);
  DrawGraphs();
}

// Clears both graphs before any test, so that an early return leaves them empty and not with the
// curves of an earlier mission.
void TDebrief::DrawGraphs() {
  Graf1->Clear();
  Graf2->Clear();
  const int32_t side = LocalPlayerSide;
  if (side < 0 || side > 8) return;
  const std::vector<TStatSnapshot>& list = SessionRecords.statistics[side];
  if (list.empty()) return;
  const int32_t count = int32_t(list.size());
  // The time is the number of steps between the snapshots: 31 snapshots make 30.
  Time->SetCaption(GetText(703) + u" " + FormatDebriefTime(count - 1));
  const TTimeAxisSteps steps = ChooseTimeAxisSteps(count - 1);
  TDebriefLayout l = Rows;
  l.width = DebriefGraphWidth(Graf1->Width);
  l.imageHeight = Graf1->Height;
  std::vector<TGraphItem> items;
  const TDebriefColours& c = g_resources.colours;
  // The three timelines share one picture, a third of its height each: at a height of 300 they
  // start at 0, 100 and 200.
  DrawTimeline(items, kGainsTimeline, 10, 0, list, side, l, steps, c, GetText(696));
  DrawTimeline(items, kLossesTimeline, 10, Graf1->Height / 3, list, side, l, steps, c, GetText(697));
  DrawTimeline(items, kKillsTimeline, 10, Graf1->Height * 2 / 3, list, side, l, steps, c, GetText(698));
  Graf1->PaintItems(items, "Debriefing");
  // The list is used again for the second graph. Without this, the timelines would be painted
  // there too.
  items.clear();
  // The layout still holds the first graph's size, so width and height are replaced before the
  // second is drawn.
  l.width = DebriefGraphWidth(Graf2->Width);
  l.imageHeight = Graf2->Height;
  DrawStrengthGraph(items, 10, 0, list, -1, l, steps, c, GetText(699));
  Graf2->PaintItems(items, "Debriefing");
}

void TDebrief::Command(int32_t id) {
  if (id == 700 || id == 701 || id == 702) ModalResult = id;
}

// Returns the command that closed the form (700, 701 or 702), or 0 when there is no form. The
// resources have to be loaded before ShowModal, because OnShow draws the graphs with them.
int32_t ShowDebrief() {
  if (!g_debrief) return 0;
  TScreenCount count;
  g_resources.Load();
  if (MissionEndHooks().hideGameScreen) MissionEndHooks().hideGameScreen();
  int32_t result = 0;
  // Releases the icons on both ways out and passes the exception on.
  try {
    result = g_debrief->ShowModal();
  } catch (...) {
    g_resources.Free();
    throw;
  }
  g_resources.Free();
  return result;
}

// ---- multiplayer debriefing -----------------------------------------------------------------

void TMultiDebrief::FormInit() {
  Frames[0] = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiDebriefing:|Wind");
  for (int i = 1; i <= 3; ++i)
    Frames[i] = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiDebriefing:|Window" + Number(i));
  Ok = CreateCommandButton(this, u"MultiDebriefing", 485, u"1");
  GrafUp1 = Create<TGraf>(this, 0, 0, 0, 0, u"GrafUp1");
  GrafUp2 = Create<TGraf>(this, 0, 0, 0, 0, u"GrafUp2");
  GrafDown1 = Create<TGraf>(this, 0, 0, 0, 0, u"GrafDown1");
  GrafDown2 = Create<TGraf>(this, 0, 0, 0, 0, u"GrafDown2");
  GrafSum = Create<TGraf>(this, 0, 0, 0, 0, u"GrafSumace");
  for (int i = 0; i < 8; ++i) {
    Up[i] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"MultiDebriefing:|$UpCh" + Number(i + 1));
    Down[i] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"MultiDebriefing:|$DownCh" + Number(i + 1));
    // One handler serves both groups. It makes each row of eight act like radio buttons, with
    // UpperSide or LowerSide holding the chosen side from 1 to 8.
    for (TDXImageCheckbox** group : {Up, Down}) {
      TDXImageCheckbox* box = group[i];
      const bool upper = group == Up;
      box->OnChange = [this, box, upper, i](TDXControl*) {
        int32_t& chosen = upper ? UpperSide : LowerSide;
        if (!box->Checked) {
          // The chosen box cannot be switched off by clicking it again, so a row keeps its choice.
          if (chosen == i + 1) box->SetChecked(true);
          return;
        }
        // Set before the other boxes are cleared: should clearing one run its handler, that
        // handler finds another side chosen and does not check its box again.
        chosen = i + 1;
        for (int j = 0; j < 8; ++j)
          if (j != i && (upper ? Up : Down)[j]->Checked) (upper ? Up : Down)[j]->SetChecked(false);
        DrawPage();
      };
    }
  }
  for (int i = 0; i < 4; ++i) {
    Tabs[i] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"MultiDebriefing:|$Zal" + Number(i + 1));
    // Works as the side boxes do: the tab of the current page checks itself again when it is
    // switched off.
    Tabs[i]->OnChange = [this, i](TDXControl*) {
      if (Tabs[i]->Checked)
        SelectPage(i + 1);
      else if (Page == i + 1)
        Tabs[i]->SetChecked(true);
    };
  }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c)
      Scores[r][c] = Create<TDXLabel>(this, 0, 0, 0, 0, u"Score " + Number(r + 1) + u"x" + Number(c + 1));
  Map = Create<TDXLabel>(this, 0, 0, 0, 0, u"Map");
  Game = Create<TDXLabel>(this, 0, 0, 0, 0, u"Game");
  Time = Create<TDXLabel>(this, 0, 0, 0, 0, u"Time");
}

void TMultiDebrief::OnShow() {
  // No tab has page 5. A DrawPage that runs while the boxes are being set up therefore hides the
  // graphs and scores and draws nothing.
  Page = 5;
  SetBounds(0, 0, 800, 600);
  CenterOnScreen();
  if (MultiDebriefHooks.clearDiplomacySelection) MultiDebriefHooks.clearDiplomacySelection();
  AutoClose = false;
  const int32_t side = LocalPlayerSide;
  // Fewer than three snapshots give nothing to plot, as the curves use two fewer than there are.
  // The form skips its setup and Tick closes it.
  if (side >= 1 && side <= 8 && SessionRecords.statistics[side].size() < 3) {
    AutoClose = true;
    ModalResult = 1;
    return;
  }
  const std::string section = "MultiDebriefing";
  OElement g1, g2, g3;
  // Read on each show and not only for a new look, because the lower check boxes are placed by the
  // distance between g1 and g2.
  FindUIElement(section, "graf1", g1);
  FindUIElement(section, "graf2", g2);
  FindUIElement(section, "graf3", g3);
  if (InterfaceLook != LayoutLook) {
    OElement e;
    FindUIElement(section, "window", e);
    Frames[0]->SetElement(e, true);
    for (int i = 1; i <= 3; ++i) {
      FindUIElement(section, "window" + std::to_string(i), e);
      Frames[i]->SetElement(e, true);
    }
    FindUIElement(section, "ok", e);
    e.Caption = GetText(485);
    Ok->Section = section;
    Ok->SetElement(e, true);
    Ok->SetCommand(485);
    PlaceLabel(Map, section, "map", 16);
    PlaceLabel(Time, section, "total time", 16);
    PlaceLabel(Game, section, "game", 16);
    // Stacks two graphs in one element: an element at Y 100 with height 200 gives graphs at 100
    // and 200, each 100 high.
    auto halves = [](TGraf* a, TGraf* b, const OElement& g) {
      a->Left = b->Left = g.X;
      a->Top = g.Y;
      b->Top = g.Y + g.Height / 2;
      a->SetSize(g.Width, g.Height / 2);
      b->SetSize(g.Width, g.Height / 2);
    };
    halves(GrafUp1, GrafUp2, g1);
    halves(GrafDown1, GrafDown2, g2);
    GrafSum->Left = g3.X, GrafSum->Top = g3.Y;
    GrafSum->SetSize(g3.Width, g3.Height);
    for (int i = 0; i < 4; ++i) {
      FindUIElement(section, "zalozka" + std::to_string(i + 1), e);
      Tabs[i]->SetElement(e, true);
    }
    OElement cells[3];
    const char* names[3] = {"poradi", "jmeno", "score"};
    int32_t tallest = 0;
    for (int c = 0; c < 3; ++c) {
      FindUIElement(section, names[c], cells[c]);
      uint32_t ignored = 0;
      tallest = std::max(tallest, FontHeight(StyleFont(cells[c].FontStyle.empty() ? "Label text" : cells[c].FontStyle, ignored)));
    }
    // The tallest of the three fonts plus a fifth, rounded: 14 gives 16.8 and so 17. All columns
    // share this step, which keeps rank, name and score on one line.
    const int32_t line = int32_t(tallest * 1.2 + 0.5);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 3; ++c) {
        Scores[r][c]->SetBounds(cells[c].X, cells[c].Y + r * line, cells[c].Width, std::max(cells[c].Height, line));
        Scores[r][c]->StylePrefix = cells[c].FontStyle;
      }
    Rows = ReadDebriefLayout("Debriefing", g1);
    LayoutLook = InterfaceLook;
  }
  // The check boxes of the sides that take part, in side order at the places of slots 1, 2, ...
  UpdateShownSides();
  // Counts only the sides taking part, so the boxes close up without gaps. If sides 1 and 3 play,
  // side 3 uses element "s2".
  int32_t slot = 0;
  for (int n = 1; n <= 8; ++n) {
    const bool part = ShownSides[n];
    Up[n - 1]->SetVisible(part);
    Down[n - 1]->SetVisible(part);
    Up[n - 1]->SetChecked(false);
    Down[n - 1]->SetChecked(false);
    if (!part) continue;
    OElement e;
    FindUIElement(section, "s" + std::to_string(++slot), e);
    Up[n - 1]->SetElement(e, true);
    Down[n - 1]->SetElement(e, true);
    // Both rows take their place from the same element; the lower one is moved down by the
    // distance between the two graphs.
    Down[n - 1]->Top += g2.Y - g1.Y;
  }
  UpperSide = LowerSide = 0;
  if (side >= 1 && side <= 8) {
    Up[side - 1]->SetChecked(true);
    UpperSide = side;
    Time->SetCaption(GetText(703) + u" " + FormatDebriefTime(int32_t(SessionRecords.statistics[side].size()) - 2));
  } else {
    // Without a local side from 1 to 8 there are no statistics to show, so the form asks to close
    // at once.
    ModalResult = 485;
    return;
  }
  for (int n = 1; n <= 8; ++n)
    if (ShownSides[n] && n != side) {
      Down[n - 1]->SetChecked(true);
      // The first other side becomes the lower one. If there is none, LowerSide stays 0 and
      // DrawPage leaves the graphs of pages 1 and 2 empty.
      LowerSide = n;
      break;
    }
  const bool pending = MultiDebriefHooks.syncCheckPending && MultiDebriefHooks.syncCheckPending();
  // A pending check takes precedence over the outcome: text 900 then replaces both 892 for a win
  // and 893 for a loss.
  Game->SetCaption(GetText(pending ? 900 : Won ? 892 : 893));
  const bool withScore = MultiDebriefHooks.withScore && MultiDebriefHooks.withScore();
  Tabs[3]->SetVisible(withScore);
  // Opens the score page when there are scores, otherwise the summary, since the fourth tab is
  // then hidden.
  Tabs[withScore ? 3 : 2]->SetChecked(true);
  DrawPage();
  if (MultiDebriefHooks.isLadderGame && MultiDebriefHooks.isLadderGame() && MultiDebriefHooks.reportLadderGameEnd) {
    // Reports 1 for a win and 2 otherwise. An answer other than "OK" replaces the text of the map
    // label.
    const std::string reply = MultiDebriefHooks.reportLadderGameEnd(Won ? 1 : 2, pending);
    // A refused report is shown on the form; it does not end the program.
    if (reply != "OK") Map->SetCaption(AnsiToWide("CLANBASE ERROR RETURNED: " + reply));
  }
}

void TMultiDebrief::SelectPage(int32_t page) {
  // Has to come before the loop. A tab that is switched off while Page still names it would check
  // itself again.
  Page = page;
  for (int i = 0; i < 4; ++i)
    if (i + 1 != page && Tabs[i]->Checked) Tabs[i]->SetChecked(false);
  DrawPage();
}

// Shows one page and hides the controls of the others. Page 1 has losses and kills, page 2 gains
// and strength, page 3 the summary curves and page 4 the score table. The graphs are cleared
// first, so a page that lacks its data stays blank.
void TMultiDebrief::DrawPage() {
  for (TGraf* g : {GrafUp1, GrafUp2, GrafDown1, GrafDown2, GrafSum}) g->Clear();
  const bool sides = Page == 1 || Page == 2;
  for (int i = 0; i < 8; ++i) {
    Up[i]->SetVisible(sides && ShownSides[i + 1]);
    Down[i]->SetVisible(sides && ShownSides[i + 1]);
    for (int c = 0; c < 3; ++c) Scores[i][c]->SetVisible(Page == 4);
  }
  for (int i = 1; i <= 3; ++i) Frames[i]->SetVisible((Page <= 2 && i == 1) || (Page == 3 && i == 2) || (Page == 4 && i == 3));
  for (TGraf* g : {GrafUp1, GrafUp2, GrafDown1, GrafDown2}) g->SetVisible(sides);
  GrafSum->SetVisible(Page == 3);
  const TDebriefColours& c = g_resources.colours;
  const std::string section = "MultiDebriefing";
  if (sides && UpperSide && LowerSide) {
    const auto& up = SessionRecords.statistics[UpperSide];
    const auto& down = SessionRecords.statistics[LowerSide];
    // Taken from the upper side's list and used for both, so the two halves have the same time
    // marks.
    const TTimeAxisSteps steps = ChooseTimeAxisSteps(int32_t(up.size()) - 1);
    TDebriefLayout l = Rows;
    l.width = DebriefGraphWidth(GrafUp1->Width);
    l.imageHeight = GrafUp1->Height;
    // One scale for both sides, so that equal heights in the two strength graphs mean equal
    // strength.
    const int32_t scale = std::max(LargestStrength(up), LargestStrength(down));
    auto draw = [&](TGraf* first, TGraf* second, const std::vector<TStatSnapshot>& list, int32_t side) {
      std::vector<TGraphItem> items;
      if (Page == 1)
        DrawTimeline(items, kLossesTimeline, 10, 0, list, side, l, steps, c, GetText(697));
      else
        DrawTimeline(items, kGainsTimeline, 10, 0, list, side, l, steps, c, GetText(696));
      first->PaintItems(items, section);
      items.clear();
      if (Page == 1)
        DrawTimeline(items, kKillsTimeline, 10, 0, list, side, l, steps, c, GetText(698));
      else
        DrawStrengthGraph(items, 10, 0, list, scale, l, steps, c, GetText(699));
      second->PaintItems(items, section);
    };
    draw(GrafUp1, GrafUp2, up, UpperSide);
    draw(GrafDown1, GrafDown2, down, LowerSide);
  }
  const int32_t side = LocalPlayerSide;
  if (Page == 3 && side >= 1 && side <= 8 && SessionRecords.statistics[side].size() >= 3) {
    // With the three snapshots required above, n is at least 1, which matters because the
    // positions below are divided by it. At most 3600 steps are drawn.
    const int32_t n = std::min<int32_t>(int32_t(SessionRecords.statistics[side].size()) - 2, 3600);
    // The order sets the place: the first five go down the left column, the last five down the
    // right.
    static const struct {
      TSummaryValue value;
      int32_t text;
    } kGraphs[10] = {{kSumStrength, 743}, {kSumPeople, 744},  {kSumVehicles, 745}, {kSumBuildings, 746},
                     {kSumResearch, 747}, {kSumKills, 751},   {kSumLosses, 752},   {kSumCrates, 748},
                     {kSumOil, 749},      {kSumSiberite, 750}};
    std::vector<TGraphItem> items;
    // The width of one column's curves: a graph 600 wide gives 280. The right column starts at
    // 320, so its curves end exactly at 600.
    const int32_t w = std::abs(GrafSum->Width / 2 - 10) - 10;
    const TTimeAxisSteps steps = ChooseTimeAxisSteps(n);
    const int32_t shift = NationName() == "Amer" ? 0 : 10;
    for (int g = 0; g < 10; ++g) {
      const int32_t x0 = g < 5 ? 0 : GrafSum->Width / 2 + 20;
      const int32_t y0 = (g % 5) * GrafSum->Height / 5;
      TGraphItem title;
      title.kind = TGraphItem::kText, title.x = x0, title.y = y0 + shift, title.text = GetText(kGraphs[g].text);
      title.colour = c.mainGrid, title.font = 2;
      items.push_back(title);
      // Leaves 16 pixels for the title and 50 for the curve. The 50 is also the factor that scales
      // the values below, so both have to change together.
      const int32_t bottom = y0 + shift + 16 + 50;
      std::vector<std::vector<int32_t>> series;
      // Starts at 1 so that a graph whose values are all 0 does not divide by zero.
      int32_t maximum = 1;
      for (int s = 1; s <= 8; ++s) {
        // A side that does not take part still adds an empty series, which keeps side s at index s
        // - 1.
        series.push_back(ShownSides[s] ? SummarySeries(SessionRecords.statistics[s], kGraphs[g].value, n)
                                       : std::vector<int32_t>());
        for (int32_t v : series.back()) maximum = std::max(maximum, v);
      }
      for (int s = 1; s <= 8; ++s) {
        const uint32_t colour = MultiDebriefHooks.sideColour ? MultiDebriefHooks.sideColour(s) : 0xFFFFFF;
        // The curve begins on the base line at the left edge, and each point is joined to the one
        // before.
        int32_t px = x0, py = bottom;
        const auto& points = series[size_t(s - 1)];
        for (size_t i = 0; i < points.size(); ++i) {
          // Scales to the largest value of all shown sides: 30 with a maximum of 120 lies 12
          // pixels above the base line. Negative values are drawn on it.
          const int32_t x = x0 + int32_t(i + 1) * w / n, y = bottom - std::max(points[i], 0) * 50 / maximum;
          TGraphItem line;
          line.kind = TGraphItem::kLine, line.x = px, line.y = py, line.w = x, line.h = y, line.colour = colour;
          items.push_back(line);
          px = x, py = y;
        }
      }
      for (int32_t i = 1; i <= n; ++i) {
        const int32_t x = x0 + i * w / n;
        // The tests for a step above 0 guard the remainder. A mark is one pixel wide, and 4 high
        // instead of 2 where a label step falls.
        if (steps.tick > 0 && i % steps.tick == 0) {
          TGraphItem t;
          t.x = x, t.y = bottom, t.w = 1, t.h = steps.label > 0 && i % steps.label == 0 ? 4 : 2, t.colour = c.minor;
          items.push_back(t);
        }
      }
    }
    GrafSum->PaintItems(items, section);
  }
  if (Page == 4) {
    int32_t scores[8];
    bool part[8];
    for (int s = 0; s < 8; ++s) {
      // The arrays count from 0 and the sides from 1, hence the s + 1 here and in ShownSides.
      scores[s] = MultiDebriefHooks.score ? MultiDebriefHooks.score(s + 1) : 0;
      part[s] = ShownSides[s + 1];
    }
    const std::vector<TScoreRow> rows = RankScores(scores, part);
    for (int r = 0; r < 8; ++r) {
      // There can be fewer rows than labels. The rest are emptied so that no names or scores of an
      // earlier game remain.
      const bool used = size_t(r) < rows.size();
      Scores[r][0]->SetCaption(used ? rows[size_t(r)].rank : u"");
      Scores[r][1]->SetCaption(used ? AnsiToWide(GetPlayerNamesOfSide(rows[size_t(r)].side)) : u"");
      if (used && MultiDebriefHooks.sideColour) {
        Scores[r][1]->UseStyle = false;
        Scores[r][1]->TextColour = MultiDebriefHooks.sideColour(rows[size_t(r)].side);
      }
      Scores[r][2]->SetCaption(used ? Number(rows[size_t(r)].score) : u"");
    }
  }
  Invalidate();
}

bool TMultiDebrief::HandleEvent(const TDXEvent& event) {
  // Enter closes the form from any page and is not passed on.
  if (event.Kind == evKeyDown && event.Key == 13) {
    ModalResult = 485;
    return true;
  }
  if (event.IsMouse && event.Kind == evMouseMove) {
    // In tab order. The text numbers do not rise with the tabs, so an index cannot simply be added
    // to a base.
    static const int32_t kTabHints[4] = {859, 858, 857, 860};
    auto over = [&](const TDXControl* c) {
      return c->Visible && event.X >= c->Left && event.Y >= c->Top && event.X < c->Right() && event.Y < c->Bottom();
    };
    for (int i = 0; i < 4; ++i)
      if (over(Tabs[i])) {
        ShowHint(Tabs[i], GetText(kTabHints[i]));
        return true;
      }
    // Over a side's box in either row the hint gives the names of that side's players. Both rows
    // are shown and hidden together, so testing the upper box is enough.
    for (int n = 1; n <= 8; ++n)
      if (Up[n - 1]->Visible && (over(Up[n - 1]) || over(Down[n - 1]))) {
        ShowHint(over(Up[n - 1]) ? Up[n - 1] : Down[n - 1], AnsiToWide(GetPlayerNamesOfSide(n)));
        return true;
      }
  }
  return TDXForm::HandleEvent(event);
}

// Carries out the closing that OnShow asked for when there were too few snapshots.
void TMultiDebrief::Tick() {
  if (AutoClose) Command(485);
}

void TMultiDebrief::Command(int32_t id) {
  if (id == 485) ModalResult = 485;
}

// Won is set before ShowModal because OnShow chooses the outcome's text and the reported result by
// it. The resources are loaded and released as in ShowDebrief.
void ShowMultiDebrief(bool won) {
  if (!g_multi) return;
  TScreenCount count;
  g_resources.Load();
  if (MissionEndHooks().hideGameScreen) MissionEndHooks().hideGameScreen();
  g_multi->Won = won;
  try {
    g_multi->ShowModal();
  } catch (...) {
    g_resources.Free();
    throw;
  }
  g_resources.Free();
}

// ---- the forms -----------------------------------------------------------------------------

void CreateEndScreens() {
  // The forms are made once, hidden, and used again for each show, which is why they remember the
  // look they were laid out for.
  g_victory = TDXControl::Create<TVictoryForm>(Desktop, 0, 0, 0, 0, u"Victory");
  g_victory->Hide();
  g_debrief = TDXControl::Create<TDebrief>(Desktop, 0, 0, 800, 600, u"Debriefing");
  g_debrief->Hide();
  g_multi = TDXControl::Create<TMultiDebrief>(Desktop, 0, 0, 800, 600, u"MultiDebriefing");
  g_multi->Hide();
}

// This and the two below return null until CreateEndScreens has run.
TVictoryForm* VictoryForm() { return g_victory; }
TDebrief* DebriefForm() { return g_debrief; }
TMultiDebrief* MultiDebriefForm() { return g_multi; }

}  // namespace zk
