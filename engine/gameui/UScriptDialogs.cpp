/*
 * Queues the dialogs a mission script asks for and later shows them one after another. The
 * installed hooks only append to PendingScriptDialogs; ShowPendingScriptDialogs drains that list,
 * runs the matching modal form through ShowOne and sends the result as a command string. While a
 * question is on screen, an idle hook watches whether it is still open and closes the form if it
 * isn't. The objectives window asks nothing, so it has no such watch and sends no answer. The
 * prompt for a missing archive stands apart from the queue and either restarts the program or ends
 * it.
 */
#include "engine/gameui/UScriptDialogs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPakLink.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldEvents.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UGameOptions.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

constexpr int32_t kEndTheMissionAllowed = 57;
// These are language text numbers and also the buttons' commands, so the modal result of the
// objectives window is one of them.
constexpr int32_t kObjectivesContinue = 632, kObjectivesEndMission = 631;
// The modal result of a question another player answered while this machine showed it.
constexpr int32_t kAnsweredElsewhere = 99999;

// Set for as long as the queue is being worked off, so that a call made from within a modal dialog
// returns at once instead of opening a second one on top.
bool g_showing = false;

// Closes the shown dialog once its question has been answered by an order of another machine.
void CloseWhenAnswered(int32_t question) {
  // The question number is captured by value because the hook runs long after this function has
  // returned. Whoever sets the hook must clear it after the modal run, or it would close the next
  // form for a question that is already answered.
  PendingModalIdleHook = [question](TDXForm* form) {
    if (!ScriptQuestionOpen(uint32_t(question))) form->ModalResult = kAnsweredElsewhere;
  };
}

void SendAnswer(const TCommandString& text) { SendCommandString(text, LocalOrderSender()); }

void AnswerQuery(const TPendingScriptDialog& d) {
  std::vector<std::u16string> choices;
  // The choices keep the order of the options, so the index the dialog returns also finds the
  // option.
  for (const auto& o : d.options) choices.push_back(o.second);
  CloseWhenAnswered(d.question);
  const int32_t chosen = ShowQueryDialog(d.text, choices, false);
  // A form closed by the idle hook returns 99999 - 1 = 99998, which fails the size test below, so
  // no second answer is sent for a question already settled.
  PendingModalIdleHook = nullptr;
  // A list the dialog could not show whole is answered within what it showed.
  if (chosen < 0 || size_t(chosen) >= d.options.size()) return;
  TCommandString text;
  // The option's own number goes into the answer, not its place in the list.
  if (WriteQueryAnswer(CurrentGameTick(), d.question, d.options[size_t(chosen)].first, text)) SendAnswer(text);
}

void AnswerSelection(int32_t question, const std::vector<int32_t>& numbers) {
  TCommandString text;
  std::vector<int32_t> sent = numbers;
  // An answer holds at most kCommandUnitCapacity numbers; those beyond it are dropped, not sent in
  // a second text.
  if (sent.size() > size_t(kCommandUnitCapacity)) sent.resize(size_t(kCommandUnitCapacity));
  if (WriteSelectionAnswer(CurrentGameTick(), question, sent, text)) SendAnswer(text);
}

// The classes chosen on the team screen, one text per class, before the answer that takes the team.
void SendSelectionClasses(int32_t question, const std::vector<std::pair<int32_t, int32_t>>& classes) {
  // Grouping first lets each command name one class for many people; the map puts the classes in
  // ascending order.
  std::map<int32_t, std::vector<int32_t>> byClass;
  for (const auto& [unit, cls] : classes) byClass[cls].push_back(unit);
  for (auto& [cls, people] : byClass)
    for (size_t i = 0; i < people.size(); i += size_t(kCommandUnitCapacity)) {
      // Unlike the answer itself, a class list that is too long is split. With a capacity of 10,
      // 25 people would go out as parts of 10, 10 and 5.
      const std::vector<int32_t> part(people.begin() + long(i),
                                      people.begin() + long(std::min(people.size(), i + size_t(kCommandUnitCapacity))));
      TCommandString text;
      if (WriteSelectionClass(CurrentGameTick(), question, cls, part, text)) SendAnswer(text);
    }
}

void SendSelectionCancel(int32_t question) {
  TCommandString text;
  if (WriteSelectionCancel(CurrentGameTick(), question, text)) SendAnswer(text);
}

// Each question is bracketed by setting and clearing the idle hook. An objectives entry carries no
// question number and shows the current session lines, not text stored when it was queued.
void ShowOne(const TPendingScriptDialog& d) {
  switch (d.kind) {
    case TPendingScriptDialog::kQuery: return AnswerQuery(d);
    case TPendingScriptDialog::kObjectives: return ShowMissionObjectives(SessionRecords.objectiveLines);
    case TPendingScriptDialog::kTeam: {
      bool cancelled = false;
      std::vector<std::pair<int32_t, int32_t>> classes;
      CloseWhenAnswered(d.question);
      const std::vector<int32_t> team = RunTeamSelection(d, cancelled, &classes);
      PendingModalIdleHook = nullptr;
      // The form may have closed because another player answered. In that case neither a cancel
      // nor classes nor a team may follow, so the check comes before all three.
      if (!ScriptQuestionOpen(uint32_t(d.question))) return;
      if (cancelled) return SendSelectionCancel(d.question);
      // The classes go first, while the question is still open; the team answer after them settles
      // it.
      SendSelectionClasses(d.question, classes);
      AnswerSelection(d.question, team);
      return;
    }
    case TPendingScriptDialog::kSkills: {
      CloseWhenAnswered(d.question);
      const std::vector<int32_t> skills = RunSkillsUp(d);
      PendingModalIdleHook = nullptr;
      if (ScriptQuestionOpen(uint32_t(d.question))) AnswerSelection(d.question, skills);
      return;
    }
  }
}

// A query's one line, a mark and a text of the objectives window.
void LayObjectiveLine(TDXLabel* label, const std::u16string& line) {
  // The first character of a line picks the style. A line with another mark keeps the label's own
  // font, but its first character is still cut off.
  static const struct {
    char16_t mark;
    const char* style;
  } kStyles[] = {{u'N', "Mis. obj. new text"},
                 {u'O', "Mis. obj. old text"},
                 {u'T', "Mis. obj. caption text"},
                 {u'X', "Mis. obj. outstriked text"}};
  label->Alignment = 4;
  for (const auto& s : kStyles)
    if (!line.empty() && line[0] == s.mark) {
      label->Canvas->Font = StyleFont(s.style, label->TextColour);
      if (s.mark == u'X') label->Alignment = 4 | 256;
    }
  // The caption comes last because the wrapped height depends on the font and alignment set above,
  // and the caller stacks the labels by that height. The text is cut at 2000 characters, and a
  // line of only a mark becomes an empty label.
  label->SetCaption(line.size() > 1 ? line.substr(1, 2000) : std::u16string());
}

}  // namespace

std::vector<TPendingScriptDialog>& PendingScriptDialogs() {
  // Built at the first call and then shared by the hooks that fill it and the loop that empties
  // it.
  static std::vector<TPendingScriptDialog> pending;
  return pending;
}

void ShowPendingScriptDialogs() {
  if (g_showing) return;
  g_showing = true;
  // Clears the flag on every way out of the function, also when an exception leaves the loop.
  struct TDone {
    ~TDone() { g_showing = false; }
  } done;
  auto& pending = PendingScriptDialogs();
  while (!pending.empty()) {
    // The entry is copied and removed before it is shown: hooks can append to the list while the
    // dialog is open, which may move its elements and leave a reference dangling.
    const TPendingScriptDialog d = pending.front();
    pending.erase(pending.begin());
    if (d.kind != TPendingScriptDialog::kObjectives && !ScriptQuestionOpen(uint32_t(d.question))) continue;
    ShowOne(d);
  }
}

void ShowMissionObjectives(const std::vector<std::u16string>& lines) {
  auto* form = TDXControl::Create<TDialogForm>(Desktop, 0, 0, 0, 0, u"DialogForm");
  form->Hide();
  // Esc ends the form with -1, which matches neither button command and so just closes the window.
  form->CancelAllowed = true;
  form->Frame = TDXControl::Create<TDXImageFrame>(form, 0, 0, 0, 0, u"Mission objectives");
  OElement w, t, c, e;
  FindUIElement("Mission objectives", "window", w);
  ComputeElementSize(w, true);
  FindUIElement("Mission objectives", "textbox", t);
  FindUIElement("Mission objectives", "continue", c);
  ComputeElementSize(c, true);
  FindUIElement("Mission objectives", "endmission", e);
  ComputeElementSize(e, true);
  TDXImageButton* buttons[2] = {
      TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"Mission objectives:|" + GetText(kObjectivesContinue) + u"$0"),
      TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0,
                                         u"Mission objectives:|" + GetText(kObjectivesEndMission) + u"$1")};
  // TDialogForm::Command stores the command as the modal result, which is how the press reaches
  // the test at the end.
  buttons[0]->SetCommand(kObjectivesContinue);
  buttons[1]->SetCommand(kObjectivesEndMission);
  buttons[0]->Accelerator = UpperHotkey(GetText(kObjectivesContinue));
  buttons[1]->Accelerator = UpperHotkey(GetText(kObjectivesEndMission));
  form->Buttons[0] = buttons[0];
  form->Buttons[1] = buttons[1];
  int32_t y = t.Y;
  // Lines beyond kMaxChoices are left out, which also keeps the index inside the form's Lines
  // array.
  const size_t count = std::min(lines.size(), size_t(TDialogForm::kMaxChoices));
  for (size_t i = 0; i < count; ++i) {
    auto* label = TDXControl::Create<TDXLabel>(form, t.X, y, t.Width, 0,
                                               u"DialogLabel" + AnsiToWide(std::to_string(i)));
    label->UseStyle = false;
    // The width is set before the caption so that the text wraps to the text box, and again
    // afterwards so the label keeps the full column.
    label->Width = t.Width;
    LayObjectiveLine(label, lines[i]);
    label->Width = t.Width;
    form->Lines[i] = label;
    y += label->Height + 10;
  }
  // The space above and below the buttons is measured from the skin before the window grows. With
  // t.Y 40, t.Height 200, c.Y 260, c.Height 30 and w.Height 310, both gap and bottom are 20.
  const int32_t gap = c.Y - t.Y - t.Height, bottom = w.Height - c.Y - c.Height;
  const int32_t need = y + gap + c.Height + bottom;
  // The window only grows, in whole tiles, until it is higher than needed. Continuing the numbers
  // above with y = 300, need is 370; tiles of 25 give 335, 360 and 385, so k is 3. A tile height
  // of 0 is left out because the loop would never end.
  if (w.Height < need && w.TileHeight != 0) {
    int k = 1;
    while (w.Height + k * w.TileHeight <= need) ++k;
    w.RepeatY += k;
    w.Height += k * w.TileHeight;
  }
  // Both buttons move down with the lower edge: in the example to 385 - 30 - 20 = 335.
  c.Y = e.Y = w.Height - c.Height - bottom;
  form->Frame->SetElement(w, true);
  buttons[0]->Section = buttons[1]->Section = "Mission objectives";
  // When the script variable is 0, the end button is freed, its pointer in the form is cleared,
  // and the continue button takes the middle.
  const bool endAllowed = ValueAsInteger(ReadGameVariable(kEndTheMissionAllowed)) != 0;
  if (!endAllowed) c.X = (form->Frame->Width - c.Width) / 2;
  buttons[0]->SetElement(c, false);
  if (endAllowed) buttons[1]->SetElement(e, false);
  else buttons[1]->Free(), form->Buttons[1] = nullptr;
  form->Width = form->Frame->Width;
  form->Height = form->Frame->Height;
  form->CenterForNation();
  form->BackColor = -1;
  const int32_t result = form->ShowModal();
  form->Free();
  // Raised only after the form is freed and only for the end button.
  if (result == kObjectivesEndMission) RaiseScriptEvent0(kEventEndTheMissionRaised);
}

void RestartGamePrompt(const std::string&) {
  // Buffered output is written out first, since neither _Exit nor a successful execv would do it.
  std::fflush(nullptr);
  if (ShowQueryDialog(GetText(492), {GetText(485), GetText(486)}, false) != 0) std::_Exit(1);
  // The program's own image, whatever the search path holds.
  char self[] = "ZerkFull", skip[] = "skip";
  // The argument list must end with a null pointer. execv returns only when it fails, and then
  // this function simply returns to its caller.
  char* const args[] = {self, skip, nullptr};
  ::execv(kOwnProgramImage, args);
  // Without a new image the archive is looked for again.
}

void InstallRestartPrompt() { SetMissingArchiveHandler(RestartGamePrompt); }

void InstallScriptDialogJoins() {
  // The hooks below run while the script is being executed, so they only store what the dialog
  // needs. This one leaves kind at its default, kQuery.
  ScriptInterfaceHooks().showQuery = [](int32_t question, const std::u16string& text,
                                        const std::vector<std::pair<int32_t, std::u16string>>& options) {
    TPendingScriptDialog d;
    d.question = question;
    d.text = text;
    d.options = options;
    PendingScriptDialogs().push_back(std::move(d));
  };
  ScriptInterfaceHooks().showMissionObjectives = [] {
    TPendingScriptDialog d;
    d.kind = TPendingScriptDialog::kObjectives;
    PendingScriptDialogs().push_back(std::move(d));
  };
  WorldBuiltinHooks().showTeamSelection = [](int32_t question, const std::string& title, int32_t least, int32_t most,
                                             const std::vector<TWorldBuiltinHooks::TTeamEntry>& entries,
                                             const TWorldBuiltinHooks::TClassLimit(&classes)[22]) {
    TPendingScriptDialog d;
    d.kind = TPendingScriptDialog::kTeam;
    d.question = question;
    d.choice.title = title;
    d.choice.least = least;
    d.choice.most = most;
    d.choice.entries = entries;
    // The limits arrive as a reference to the caller's array and are copied element by element, so
    // the queued entry stays valid after the call.
    std::copy(std::begin(classes), std::end(classes), std::begin(d.choice.classes));
    PendingScriptDialogs().push_back(std::move(d));
  };
  WorldBuiltinHooks().showSkillsUp = [](int32_t question, const std::string& text, const std::vector<int32_t>& people,
                                        int32_t points) {
    TPendingScriptDialog d;
    d.kind = TPendingScriptDialog::kSkills;
    d.question = question;
    d.text = AnsiToWide(text);
    d.choice.people = people;
    d.choice.points = points;
    PendingScriptDialogs().push_back(std::move(d));
  };
  ScriptInterfaceHooks().viewJumped = [](int32_t, int32_t) {
    if (TGameScreen* screen = GameScreen()) screen->View->FullPaste = 2;
  };
}

}  // namespace zk
