#pragma once
// The garden behind the menu screens: grass, trees and flowers from the art, swaying to the
// beat, under a camera that shows the portrait screen.
#include <string>

namespace engine {
class CameraComponent;
class SpriteRenderer;
}  // namespace engine

namespace slugrace {

engine::CameraComponent* BuildMenuCamera();
void BuildGardenBackground();
// Steps a sprite through the four frames of a sheet with the beat.
void AnimateFourFrames(engine::SpriteRenderer* r, const std::string& file);

}  // namespace slugrace
