// Message boxes and the fatal exit. A backend (the SDL window, the editor's toolkit) may be
// installed at start-up; without one, a box writes its caption and text to stderr and returns
// the configured answer, so headless runs and tests never wait for a person.
#pragma once
#include <functional>
#include <string>

namespace zk {

enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Warning, Error, Question };
// The numbers are those the callers compare against (1 OK ... 7 No).
enum class DialogAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct DialogRequest {
  std::string Caption;  // 8-bit texts in the game's code page
  std::string Text;
  DialogButtons Buttons = DialogButtons::Ok;
  DialogIcon Icon = DialogIcon::None;
};

using DialogBackend = std::function<DialogAnswer(const DialogRequest&)>;

// Show a box and wait for the answer.
DialogAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                            DialogButtons buttons = DialogButtons::Ok,
                            DialogIcon icon = DialogIcon::None);
// The text with its line breaks as a terminal and a window show them: "\r\n" and a lone "\r"
// (the line break of the game's texts) become "\n".
std::string TextWithNewlines(const std::string& text);
// An empty backend restores the headless one.
void SetDialogBackend(DialogBackend backend);
// The answer of headless boxes. When it is not one of the box's buttons, the box's first
// button is the answer. At start it is read from the environment variable ZK_DIALOG_ANSWER
// ("ok", "cancel", "abort", "retry", "ignore", "yes", "no"); without it, the first button.
void SetHeadlessAnswer(DialogAnswer answer);
void ClearHeadlessAnswer();
// The answer a headless box with these buttons gives now.
DialogAnswer HeadlessAnswerFor(DialogButtons buttons);

// The exit code of FatalAppExit: never 0, so a caller never takes a fatal end for success.
constexpr int FatalExitCode = 3;
// Show the text as an error box and end the process at once with FatalExitCode.
[[noreturn]] void FatalAppExit(const std::string& text);

}  // namespace zk
