#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decoded sound: interleaved 32-bit float samples in [-1, 1], one or two channels. Clips are
// shared between sources (std::shared_ptr); only SetData changes one after it is made.
class AudioClip {
 public:
  // frames: samples per channel. The data starts silent.
  static std::shared_ptr<AudioClip> Create(std::string name, std::size_t frames, int channels, int frequency);
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                int frequency);

  // WAV through SDL (any format SDL reads, converted to float), Ogg Vorbis through libvorbisfile.
  // On failure: none, and error (when given) names the file and the reason.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> LoadOgg(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> DecodeOgg(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
  // By extension (".wav" or ".ogg", any case).
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Samples per channel.
  std::size_t samples() const { return channels_ > 0 ? data_.size() / static_cast<std::size_t>(channels_) : 0; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f; }

  // Interleaved copies, starting at frame offsetFrames; values past the end are left untouched.
  // Both return how many values they copied.
  std::size_t GetData(std::span<float> out, std::size_t offsetFrames = 0) const;
  std::size_t SetData(std::span<const float> in, std::size_t offsetFrames = 0);

  // Direct view for the mixer (read under the audio lock).
  const std::vector<float>& data() const { return data_; }

 private:
  AudioClip(std::string name, std::vector<float> data, int channels, int frequency);
  std::string name_;
  std::vector<float> data_;
  int channels_;
  int frequency_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
