/*
 * Shows a message box through the installed backend or, without one, prints it to stderr and picks
 * an answer by itself. That answer is the configured one if the box has such a button, otherwise
 * the box's first button. DialogLock guards the backend, the configured answer and the flag that
 * says the environment has been dealt with.
 */
#include "platform/dialog/Dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <strings.h>

namespace zk {

namespace {

std::mutex DialogLock;
DialogBackend ActiveDialogBackend;
std::optional<DialogAnswer> ConfiguredAnswer;
bool EnvironmentRead = false;

std::optional<DialogAnswer> AnswerFromName(const char* name) {
  static const struct {
    const char* Name;
    DialogAnswer Answer;
  } names[] = {{"ok", DialogAnswer::Ok},       {"cancel", DialogAnswer::Cancel},
               {"abort", DialogAnswer::Abort}, {"retry", DialogAnswer::Retry},
               {"ignore", DialogAnswer::Ignore}, {"yes", DialogAnswer::Yes},
               {"no", DialogAnswer::No}};
  // Case does not matter; an unknown name gives no answer, so the first button is used later.
  for (const auto& n : names)
    if (strcasecmp(n.Name, name) == 0) return n.Answer;
  return std::nullopt;
}

// Call with DialogLock held. The variable is looked up once at most, and the flag is set even when
// it is missing.
void ReadEnvironment() {
  if (EnvironmentRead) return;
  EnvironmentRead = true;
  if (const char* value = std::getenv("ZK_DIALOG_ANSWER")) ConfiguredAnswer = AnswerFromName(value);
}

bool HasButton(DialogButtons buttons, DialogAnswer answer) {
  switch (buttons) {
    case DialogButtons::Ok: return answer == DialogAnswer::Ok;
    case DialogButtons::OkCancel: return answer == DialogAnswer::Ok || answer == DialogAnswer::Cancel;
    case DialogButtons::YesNo: return answer == DialogAnswer::Yes || answer == DialogAnswer::No;
    case DialogButtons::YesNoCancel:
      return answer == DialogAnswer::Yes || answer == DialogAnswer::No || answer == DialogAnswer::Cancel;
    case DialogButtons::RetryCancel: return answer == DialogAnswer::Retry || answer == DialogAnswer::Cancel;
    case DialogButtons::AbortRetryIgnore:
      return answer == DialogAnswer::Abort || answer == DialogAnswer::Retry || answer == DialogAnswer::Ignore;
  }
  return false;
}

DialogAnswer FirstButton(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::Ok:
    case DialogButtons::OkCancel: return DialogAnswer::Ok;
    case DialogButtons::YesNo:
    case DialogButtons::YesNoCancel: return DialogAnswer::Yes;
    case DialogButtons::RetryCancel: return DialogAnswer::Retry;
    case DialogButtons::AbortRetryIgnore: return DialogAnswer::Abort;
  }
  return DialogAnswer::Ok;
}

// The caller holds DialogLock. With Cancel configured, an OkCancel box answers Cancel, but a YesNo
// box has no such button and answers Yes.
DialogAnswer HeadlessAnswerLocked(DialogButtons buttons) {
  ReadEnvironment();
  if (ConfiguredAnswer && HasButton(buttons, *ConfiguredAnswer)) return *ConfiguredAnswer;
  return FirstButton(buttons);
}

}  // namespace

// Turns both CR LF and a lone CR into one LF: "a\r\nb\rc" becomes "a\nb\nc". A bare LF passes
// unchanged.
std::string TextWithNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a pair, which would otherwise give a second line break.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

DialogAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                            DialogButtons buttons, DialogIcon icon) {
  DialogBackend backend;
  {
    std::lock_guard<std::mutex> hold(DialogLock);
    // The backend is copied so that it runs without the lock; a box may stay open for long, and
    // its code may call the functions here.
    backend = ActiveDialogBackend;
  }
  if (backend) return backend(DialogRequest{caption, text, buttons, icon});
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), TextWithNewlines(text).c_str());
  std::fflush(stderr);
  std::lock_guard<std::mutex> hold(DialogLock);
  // Uses the Locked form because HeadlessAnswerFor would take the same non-recursive mutex again.
  return HeadlessAnswerLocked(buttons);
}

void SetDialogBackend(DialogBackend backend) {
  std::lock_guard<std::mutex> hold(DialogLock);
  ActiveDialogBackend = std::move(backend);
}

void SetHeadlessAnswer(DialogAnswer answer) {
  std::lock_guard<std::mutex> hold(DialogLock);
  // Marks the environment as read, so that a later box cannot replace this answer with the
  // variable's.
  EnvironmentRead = true;
  ConfiguredAnswer = answer;
}

void ClearHeadlessAnswer() {
  std::lock_guard<std::mutex> hold(DialogLock);
  // Keeps the variable from bringing an answer back; boxes then fall to their first button.
  EnvironmentRead = true;
  ConfiguredAnswer.reset();
}

DialogAnswer HeadlessAnswerFor(DialogButtons buttons) {
  std::lock_guard<std::mutex> hold(DialogLock);
  return HeadlessAnswerLocked(buttons);
}

void FatalAppExit(const std::string& text) {
  ShowMessageBox("Fatal Application Exit", text, DialogButtons::Ok, DialogIcon::Error);
  // _Exit runs no exit handlers or static destructors and need not flush streams, so all open
  // output is flushed first.
  std::fflush(nullptr);
  std::_Exit(FatalExitCode);
}

}  // namespace zk
