/*
 * Copies text to and from the desktop clipboard through SDL, logging failed writes.
 */
#include "platform/sdl/clipboard_sdl.h"

#include <SDL.h>

#include "platform/log.h"

namespace platform {

bool SdlClipboard::SetText(std::string_view text) {
  // The string copy adds the terminating zero that a string_view may lack.
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Log("clipboard: {}", SDL_GetError());
    return false;
  }
  return true;
}

std::string SdlClipboard::GetText() {
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

}  // namespace platform
