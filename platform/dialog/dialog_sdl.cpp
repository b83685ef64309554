/*
 * Turns a dialog request into an SDL message box and SDL's reply back into a DialogAnswer.
 * InstallSdlDialogBackend registers a handler, which builds the button list, copies the message to
 * stderr, wraps and converts the text, and shows the box over the parent window. The position of a
 * button in the list doubles as its SDL id, so the reply indexes the same list. When SDL cannot
 * show the box, the headless answer is used.
 */
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dialog/Dialog.h"
#include "platform/dialog/SdlDialog.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Not owned here: the display device sets it after making its window and clears it before
// destroying that window. Null gives a box without a parent.
std::atomic<SDL_Window*> ParentWindow{nullptr};

struct Button {
  DialogAnswer Answer;
  const char* Text;
};

// The order carries meaning: the first button is the Return default and the last the Escape
// default, so YesNo answers No on Escape. A lone OK button gets both.
std::vector<Button> ButtonsOf(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::Ok: return {{DialogAnswer::Ok, "OK"}};
    case DialogButtons::OkCancel: return {{DialogAnswer::Ok, "OK"}, {DialogAnswer::Cancel, "Cancel"}};
    case DialogButtons::YesNo: return {{DialogAnswer::Yes, "Yes"}, {DialogAnswer::No, "No"}};
    case DialogButtons::YesNoCancel:
      return {{DialogAnswer::Yes, "Yes"}, {DialogAnswer::No, "No"}, {DialogAnswer::Cancel, "Cancel"}};
    case DialogButtons::RetryCancel: return {{DialogAnswer::Retry, "Retry"}, {DialogAnswer::Cancel, "Cancel"}};
    case DialogButtons::AbortRetryIgnore:
      return {{DialogAnswer::Abort, "Abort"}, {DialogAnswer::Retry, "Retry"}, {DialogAnswer::Ignore, "Ignore"}};
  }
  // Reached for a value outside the enumeration; the list is then still not empty, which
  // buttons.back() in the handler relies on.
  return {{DialogAnswer::Ok, "OK"}};
}

// The box does not wrap its text: lines longer than this are broken at their last blank before it.
constexpr size_t kBoxLineLength = 72;

// Breaks a line once it holds 73 characters. With the last blank at index 70, that blank becomes
// the line break and the new line starts with the two characters after it. A word without a blank
// before it on its line stays whole and is broken at the next blank.
std::string Wrapped(const std::string& text) {
  std::string out;
  size_t lineStart = 0;
  for (char c : text) {
    out += c;
    if (c == '\n') {
      lineStart = out.size();
      continue;
    }
    if (out.size() - lineStart <= kBoxLineLength) continue;
    const size_t blank = out.rfind(' ', out.size() - 1);
    if (blank == std::string::npos || blank < lineStart) continue;
    out[blank] = '\n';
    lineStart = blank + 1;
  }
  return out;
}

// SDL has three kinds of box, so Question and None share the information one.
Uint32 FlagsOf(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case DialogIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

bool MessageBoxesCanShow() {
  // Being set is enough here, even to an empty value, while an empty DISPLAY or WAYLAND_DISPLAY
  // counts as not named.
  if (std::getenv("ZK_DIALOG_ANSWER")) return false;
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
  const auto named = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

void SetSdlDialogParent(void* window) { ParentWindow = static_cast<SDL_Window*>(window); }

void InstallSdlDialogBackend() {
  SetDialogBackend([](const DialogRequest& request) {
    const std::vector<Button> buttons = ButtonsOf(request.Buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      Uint32 flags = 0;
      if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back({flags, static_cast<int>(i), buttons[i].Text});
    }
    // The terminal keeps a copy of every message.
    std::fprintf(stderr, "[%s] %s\n", request.Caption.c_str(), TextWithNewlines(request.Text).c_str());
    std::fflush(stderr);
    const std::string caption = AnsiToUtf8(request.Caption);
    // Wrapping comes before the conversion, while one byte is still one character, so the limit
    // counts characters and no UTF-8 sequence is cut. Both strings are named locals because the
    // box keeps pointers into them.
    const std::string text = AnsiToUtf8(Wrapped(TextWithNewlines(request.Text)));
    const SDL_MessageBoxData box{FlagsOf(request.Icon), ParentWindow.load(), caption.c_str(),
                                 text.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
    int chosen = -1;
    // No box could be shown: answer as a headless run would.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return HeadlessAnswerFor(request.Buttons);
    // A box closed by its window's close button gives the answer of Escape, its last button.
    if (chosen < 0 || chosen >= static_cast<int>(buttons.size())) return buttons.back().Answer;
    return buttons[static_cast<size_t>(chosen)].Answer;
  });
}

}  // namespace zk
