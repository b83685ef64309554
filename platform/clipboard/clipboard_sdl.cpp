/*
 * Builds a clipboard backend from two lambdas that convert between SDL's UTF-8 and wide text, then
 * installs it.
 */
#include <SDL.h>

#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/SdlClipboard.h"
#include "platform/text/CodePage.h"

namespace zk {

void InstallSdlClipboard() {
  ClipboardBackend backend;
  backend.Get = [] {
    std::u16string text;
    if (SDL_HasClipboardText()) {
      if (char* utf8 = SDL_GetClipboardText()) {
        text = Utf8ToWide(utf8);
        // SDL allocated this copy, so SDL_free must release it after the conversion.
        SDL_free(utf8);
      }
    }
    return text;
  };
  backend.Set = [](const std::u16string& text) {
    // With no zero character find gives npos, and substr then copies the whole text.
    const std::u16string upToZero = text.substr(0, text.find(u'\0'));
    SDL_SetClipboardText(WideToUtf8(upToZero).c_str());
  };
  SetClipboardBackend(std::move(backend));
}

}  // namespace zk
