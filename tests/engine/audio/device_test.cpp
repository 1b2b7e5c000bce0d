/*
 * Exercises clip loading, audio output and microphone capture without sound hardware. Clip tests
 * write or damage files in a temporary directory; output and capture run either on null devices,
 * which move only when a test pulls or feeds samples, or on SDL's disk driver, which runs in real
 * time on its own thread. Output, microphone and environment settings are shared by the whole
 * process, so tests and fixtures put them back when they end. Known tones and constant levels make
 * the expected samples easy to compute.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, as WAV requires, whatever the byte order of the host.
void Put16(std::ofstream& o, std::uint16_t v) { o.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& o, std::uint32_t v) {
  Put16(o, static_cast<std::uint16_t>(v & 0xffff));
  Put16(o, static_cast<std::uint16_t>(v >> 16));
}

// Writes a minimal 16-bit PCM file. The samples are interleaved, so their count should be a
// multiple of the channel count.
fs::path WriteWav(const fs::path& path, const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::ofstream o(path, std::ios::binary);
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  o << "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file: 44 bytes of header less 8 gives 36,
  // plus the data.
  Put32(o, 36 + bytes);
  o << "WAVEfmt ";
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, static_cast<std::uint16_t>(channels));
  Put32(o, static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4.
  Put32(o, static_cast<std::uint32_t>(rate * channels * 2));
  Put16(o, static_cast<std::uint16_t>(channels * 2));
  Put16(o, 16);
  o << "data";
  Put32(o, bytes);
  for (auto s : samples) Put16(o, static_cast<std::uint16_t>(s));
  return path;
}

class ClipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of this run's own: the same test runs at once in other builds on the machine,
    // and a shared name let one run read or delete the other's device files.
    std::string name = (fs::temp_directory_path() / "slugrace_audio_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the final name is read
    // back from it.
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ClipFiles, WavIsConvertedToFloat) {
  // Six values on two channels make three frames, which is what samples() counts. Full scale is
  // 32768, so 16384 becomes 0.5 and -32768 becomes exactly -1. The upper-case extension must be
  // recognised as well.
  const auto path = WriteWav(dir / "blip.WAV", {0, 16384, -16384, 32767, -32768, 0}, 2, 22050);
  std::string error;
  auto clip = AudioClip::Load(path, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "blip");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  ASSERT_EQ(clip->samples(), 3u);
  EXPECT_FLOAT_EQ(clip->data()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->data()[2], -0.5f);
  EXPECT_FLOAT_EQ(clip->data()[4], -1.0f);
}

TEST_F(ClipFiles, BrokenOrMissingFilesGiveAnErrorNamingThem) {
  {
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // they are loaded.
    std::ofstream(dir / "junk.ogg") << "not a sound at all";
    std::ofstream(dir / "junk.wav") << "RIFF....nope";
  }
  for (const char* name : {"junk.ogg", "junk.wav", "missing.ogg", "song.mp3"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(AudioClip::Load(dir / name, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST_F(ClipFiles, DamagedOggDecodesWhatItCanOrFailsCleanly) {
  std::ifstream in(std::string(SLUGRACE_SOURCE_DIR) + "/assets/sounds/fx/splash.ogg", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Stops here if the asset could not be read, and leaves enough bytes for the 200 overwritten
  // below, which start at a third of the size.
  ASSERT_GT(bytes.size(), 4000u);
  const auto whole = AudioClip::DecodeOgg(bytes, "whole");
  ASSERT_TRUE(whole);
  // Cut short: a shorter clip (or a clean failure), never more samples than the whole.
  const std::vector<std::uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  if (const auto cut = AudioClip::DecodeOgg(half, "half")) {
    EXPECT_LT(cut->samples(), whole->samples());
  }
  // Scribbled over in the middle: decodes or fails, and every sample stays in range.
  auto scribbled = bytes;
  // XOR with a non-zero value guarantees that every byte in the range really changes.
  for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 200; ++i) scribbled[i] ^= 0x5a;
  if (const auto hurt = AudioClip::DecodeOgg(scribbled, "scribbled")) {
    for (float v : hurt->data()) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
  }
  std::string error;
  EXPECT_FALSE(AudioClip::DecodeOgg({}, "empty", &error));
  EXPECT_NE(error.find("empty"), std::string::npos);
}

TEST(AudioOutputTest, NullDeviceMixesTheDefaultMixerOnDemand) {
  ASSERT_TRUE(AudioOutput::Open(AudioBackend::Null, {48000, 512}));
  EXPECT_TRUE(AudioOutput::IsNull());
  EXPECT_EQ(AudioMixer::Default().sampleRate(), 48000);
  AudioSource source;
  source.SetClip(AudioClip::FromSamples("dc", std::vector<float>(48000, 0.5f), 1, 48000));
  source.Play();
  const auto out = AudioOutput::Pull(480);
  // 480 frames of interleaved stereo are 960 floats; at 48000 Hz they last 0.01 s, which is how
  // far the source moves.
  ASSERT_EQ(out.size(), 960u);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_NEAR(source.time(), 0.01f, 1e-6f);
  AudioOutput::Close();
  // A closed output yields no samples at all, rather than silence.
  EXPECT_TRUE(AudioOutput::Pull(10).empty());
}

TEST(AudioOutputTest, ResetTakesTheNewBufferSizeAndRaisesTheNotice) {
  ASSERT_TRUE(AudioOutput::Open(AudioBackend::Null, {44100, 1024}));
  std::vector<bool> notices;
  auto sub = AudioOutput::OnConfigurationChanged().Subscribe([&](bool deviceChanged) { notices.push_back(deviceChanged); });
  AudioSource source;
  source.SetClip(AudioClip::FromSamples("dc", std::vector<float>(44100, 0.25f), 1, 44100));
  source.Play();
  AudioOutput::Pull(441);
  AudioOutput::HandleDeviceListChanged();
  EXPECT_EQ(notices, std::vector<bool>{false});  // the null device never changes
  auto config = AudioOutput::GetConfiguration();
  config.dspBufferSize = 64;
  ASSERT_TRUE(AudioOutput::Reset(config));
  EXPECT_EQ(AudioOutput::GetConfiguration().dspBufferSize, 64);
  EXPECT_EQ(notices, (std::vector<bool>{false, false}));  // the reset is a change of its own
  EXPECT_TRUE(source.isPlaying());  // the sources survive the reopen
  // Nothing has been pulled since the 441 frames above, so the position must be unchanged.
  EXPECT_EQ(source.timeSamples(), 441);
  AudioOutput::Close();
}

// SDL's disk driver stands in for a sound card: it writes what the device plays to a file and
// records from another, at the pace of a real device.
class SdlDiskDevice : public ClipFiles {
 protected:
  void SetUp() override {
    // The base fixture comes first because the paths below need its directory. The variables must
    // be set before a device is opened, since SDL reads them then.
    ClipFiles::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override {
    // The device is closed before its directory is deleted, and the variables are cleared so that
    // later tests do not get the disk driver.
    AudioOutput::Close();
    for (const char* v : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIODELAY"}) unsetenv(v);
    ClipFiles::TearDown();
  }
  // Polls until `done`; the device thread runs meanwhile. The bound only stops a device that
  // never plays: on a loaded machine the thread may get its turns late.
  template <class Pred>
  static bool WaitFor(Pred done) {
    // 6000 waits of 10 ms give a limit of about a minute. The condition is asked once more after
    // the loop, so a success on the last wait still counts.
    for (int i = 0; i < 6000 && !done(); ++i) SDL_Delay(10);
    return done();
  }
};

// A sine of amplitude 0.5 at 44100 Hz, the same in every channel; n counts frames, not floats.
std::vector<float> Tone440(std::size_t n, int channels) {
  std::vector<float> s(n * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
  return s;
}

// Measures the strength of the 440 Hz part in the first channel. Using both cosine and sine makes
// the result independent of where the tone starts, and the factor 2 / n turns the sum into an
// amplitude, so a sine of 0.5 gives about 0.5. An empty input gives 0.
double Correlation440(const std::vector<float>& x, int stride) {
  double c = 0, s = 0;
  const std::size_t n = x.size() / static_cast<std::size_t>(stride);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = x[i * static_cast<std::size_t>(stride)];
    c += v * std::cos(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0);
    s += v * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0);
  }
  return n ? 2.0 * std::sqrt(c * c + s * s) / static_cast<double>(n) : 0.0;
}

TEST_F(SdlDiskDevice, SdlOutputPlaysTheMixThroughTheDevice) {
  // Playing before the device opens: its very first buffer holds the tone.
  AudioSource source;
  source.SetClip(AudioClip::FromSamples("tone", Tone440(44100, 1), 1, 44100));
  // One second holds 440 whole periods, so the loop has no jump at its seam.
  source.SetLoop(true);
  source.Play();
  ASSERT_TRUE(AudioOutput::Open(AudioBackend::Sdl, {44100, 512}));
  EXPECT_FALSE(AudioOutput::IsNull());
  ASSERT_TRUE(WaitFor([&] { return source.time() > 0.2f; }));
  // Closing ends playback before the file is read back.
  AudioOutput::Close();
  std::ifstream in(dir / "out.raw", std::ios::binary);
  // 4410 stereo frames are 0.1 s, or 44 whole periods of the tone. The wait above asked for more
  // than 0.2 s, so the file should hold enough.
  std::vector<float> played(4410 * 2);
  in.read(reinterpret_cast<char*>(played.data()), static_cast<std::streamsize>(played.size() * sizeof(float)));
  ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(played.size() * sizeof(float)));
  EXPECT_NEAR(Correlation440(played, 2), 0.5, 0.02);
}

TEST_F(SdlDiskDevice, SdlCaptureRecordsWhatTheDeviceHears) {
  {
    const auto heard = Tone440(44100, 1);
    std::ofstream(dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(heard.data()), static_cast<std::streamsize>(heard.size() * sizeof(float)));
  }
  ASSERT_FALSE(Microphone::devices().empty());
  auto clip = Microphone::Start("", false, 1, 44100);
  ASSERT_TRUE(clip);
  // Waits for 0.2 s of sound, twice what is examined below. The clip does not loop, so the
  // position cannot wrap back under the limit.
  ASSERT_TRUE(WaitFor([] { return Microphone::GetPosition("") >= 8820; }));
  Microphone::End("");
  std::vector<float> recorded(4410);
  clip->GetData(recorded);
  EXPECT_NEAR(Correlation440(recorded, 1), 0.5, 0.02);
}

// Replaces the capture device with one that hears only what a test feeds it. The recording,
// permission handler and capture mode are global, so each is reset after every test.
class MicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override { Microphone::UseNullCapture(true); }
  void TearDown() override {
    Microphone::End("");
    Microphone::SetPermissionHandler(nullptr);
    Microphone::UseNullCapture(false);
  }
};

TEST_F(MicrophoneTest, RecordsIntoAClipAndStopsWhenFull) {
  EXPECT_TRUE(Microphone::RequestUserAuthorization());  // desktop: granted
  ASSERT_EQ(Microphone::devices().size(), 1u);
  auto clip = Microphone::Start("", false, 1, 1000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 1000);
  EXPECT_EQ(clip->samples(), 1000u);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  std::vector<float> heard(600, 0.5f);
  Microphone::FeedNullCapture(heard);
  EXPECT_EQ(Microphone::GetPosition(""), 600);
  // Only 400 of these 600 samples fit after the first 600, so sample 599 is the last of the first
  // feed and 999 comes from the second.
  Microphone::FeedNullCapture(std::vector<float>(600, -0.25f));
  EXPECT_EQ(Microphone::GetPosition(""), 1000);  // full: the rest is dropped
  EXPECT_FLOAT_EQ(clip->data()[599], 0.5f);
  EXPECT_FLOAT_EQ(clip->data()[999], -0.25f);
  Microphone::End("");
  EXPECT_FALSE(Microphone::IsRecording(""));
  Microphone::FeedNullCapture(heard);  // nothing records after the end
  EXPECT_FLOAT_EQ(clip->data()[0], 0.5f);
  EXPECT_FLOAT_EQ(clip->data()[999], -0.25f);
}

TEST_F(MicrophoneTest, LoopingCaptureWrapsTheWriteHead) {
  auto clip = Microphone::Start("", true, 1, 100);
  ASSERT_TRUE(clip);
  // One second at 100 Hz gives a 100-sample clip: 130 samples fill it once and leave the write
  // position at 30.
  Microphone::FeedNullCapture(std::vector<float>(130, 0.1f));
  EXPECT_EQ(Microphone::GetPosition(""), 30);
}

TEST_F(MicrophoneTest, DeniedPermissionAndBadArgumentsRecordNothing) {
  LogCapture log;
  Microphone::SetPermissionHandler([] { return false; });
  EXPECT_FALSE(Microphone::HasUserAuthorization());
  EXPECT_FALSE(Microphone::RequestUserAuthorization());
  EXPECT_FALSE(Microphone::Start("", false, 30, 44100));
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_TRUE(log.Contains("Microphone: no permission to record"));
  Microphone::SetPermissionHandler([] { return true; });
  EXPECT_TRUE(Microphone::RequestUserAuthorization());
  // With permission now granted, these two fail because of the zero length and the negative rate;
  // the last call, with valid values, succeeds.
  EXPECT_FALSE(Microphone::Start("", false, 0, 44100));
  EXPECT_FALSE(Microphone::Start("", false, 30, -1));
  EXPECT_TRUE(Microphone::Start("", false, 30, 44100));
}

}  // namespace
}  // namespace engine
