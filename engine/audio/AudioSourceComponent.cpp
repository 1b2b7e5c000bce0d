/*
 * Ties a source to its component's enabling and to application pauses, remembering whether it did
 * the pausing, so a clip the caller paused stays paused.
 */
#include "engine/audio/AudioSourceComponent.h"

namespace engine {

void AudioSourceComponent::Awake() {
  if (playOnAwake) source.Play();
}

void AudioSourceComponent::OnEnable() {
  if (pausedByUs_) source.UnPause();
  pausedByUs_ = false;
}

void AudioSourceComponent::OnDisable() {
  if (source.isPlaying()) {
    source.Pause();
    pausedByUs_ = true;
  }
}

void AudioSourceComponent::OnApplicationPause(bool paused) {
  if (paused) {
    OnDisable();
  } else {
    OnEnable();
  }
}

}  // namespace engine
