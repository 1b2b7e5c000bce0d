/*
 * Opens the link inbox on waking; a failure is logged and the game goes on.
 */
#include "shell/LinkListener.h"

#include "engine/log/Log.h"

namespace slugrace {

void LinkListener::Awake() {
  std::string error;
  if (!inbox_.Listen(&error)) engine::Log::Warning("Links of later launches will not reach this game: " + error);
}

}  // namespace slugrace
