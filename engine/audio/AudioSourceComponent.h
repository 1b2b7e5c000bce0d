#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace engine {

// An AudioSource on an object, on the default mixer. Disabling the component (or deactivating
// its object) pauses what it plays and enabling resumes it; playOnAwake starts the clip when the
// component first wakes. Pitch is the caller's: the music follows the time scale by setting it.
class AudioSourceComponent : public Component {
 public:
  AudioSource source;
  bool playOnAwake = false;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  bool pausedByUs_ = false;
};

}  // namespace engine
