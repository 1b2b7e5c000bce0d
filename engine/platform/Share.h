#pragma once
// Sharing a text with other applications. A phone offers its share chooser; on a desktop the
// text goes to the clipboard (when a video system is up) and to the log.
#include <string_view>

namespace engine {

// Returns true when the text reached the clipboard.
bool ShareText(std::string_view text, std::string_view mimeType = "text/plain", std::string_view chooserTitle = "Share");

}  // namespace engine
