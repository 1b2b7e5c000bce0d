#pragma once
// The front door's scenes: "Menu" (title screen with the zipper, the walkers and the buttons)
// and "CreditsCanvasAdditive" (the credits loaded on top of it). Their pictures come from
// ScreenArt.
namespace slugrace {

void RegisterMenuScenes();

// The credits text.
extern const char* const kCreditsText;

}  // namespace slugrace
