#include <SDL.h>

#include <vector>

#include "platform/dialog/Dialog.h"
#include "platform/dialog/SdlDialog.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

struct Button {
  DialogAnswer Answer;
  const char* Text;
};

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
  return {{DialogAnswer::Ok, "OK"}};
}

Uint32 FlagsOf(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case DialogIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

void InstallSdlDialogBackend(void* window) {
  SetDialogBackend([window](const DialogRequest& request) {
    const std::vector<Button> buttons = ButtonsOf(request.Buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      Uint32 flags = 0;
      if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back({flags, static_cast<int>(i), buttons[i].Text});
    }
    const std::string caption = AnsiToUtf8(request.Caption);
    const std::string text = AnsiToUtf8(TextWithNewlines(request.Text));
    const SDL_MessageBoxData box{FlagsOf(request.Icon), static_cast<SDL_Window*>(window), caption.c_str(),
                                 text.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0 || chosen >= static_cast<int>(buttons.size())) {
      // No box could be shown: answer as a headless run would.
      return HeadlessAnswerFor(request.Buttons);
    }
    return buttons[static_cast<size_t>(chosen)].Answer;
  });
}

}  // namespace zk
