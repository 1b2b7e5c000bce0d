#include "engine/platform/Share.h"

#include <SDL.h>

#include <string>

#include "engine/log/Log.h"

namespace engine {

bool ShareText(std::string_view text, std::string_view mimeType, std::string_view chooserTitle) {
  bool copied = false;
  // The clipboard belongs to the video system; a headless run only logs.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    const std::string owned(text);
    copied = SDL_SetClipboardText(owned.c_str()) == 0;
    if (!copied) Log::Warning(std::string("Share: clipboard refused the text: ") + SDL_GetError());
  }
  Log::Info(std::string(chooserTitle) + " (" + std::string(mimeType) + "): " + std::string(text) +
            (copied ? " (copied to the clipboard)" : ""));
  return copied;
}

}  // namespace engine
