#pragma once
// Plain handles for what the content refers to. Records stay plain data: art, sound and
// object templates are named by their path under assets/ or by their template name, and
// the presentation layer resolves them.
#include <memory>
#include <string>
#include <vector>

namespace slugrace {

// A picture in the content, e.g. "art/slug/head_1.png"; empty = none.
using SpriteRef = std::string;
// An object template by name, e.g. "LevelObjects/StartArea"; empty = none.
using TemplateRef = std::string;
// An animation controller by name; empty = none.
using AnimatorRef = std::string;

// A sound: either a content file (path set, no samples) or audio recorded on the device
// (samples set, path empty). Recorded clips live in memory only.
struct SoundClip {
  std::string path;
  int frequency = 44100;
  int channels = 1;
  std::vector<float> samples;
};
using SoundClipRef = std::shared_ptr<const SoundClip>;

inline SoundClipRef MakeContentClip(std::string path) {
  auto clip = std::make_shared<SoundClip>();
  clip->path = std::move(path);
  return clip;
}

}  // namespace slugrace
