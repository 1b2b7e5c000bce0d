/*
 * Decodes the sound files of the assets folder and checks their form: music loops of whole bars
 * that join without a jump, short effects that can be heard, and a small total size. One test goes
 * through LoadSoundAsset instead, to check how clips are shared and which paths are refused. The
 * tests read real files, so they need the folder that SoundsDir resolves to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundAssets.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The environment variable wins when set and not empty; it names the assets folder itself, since
// sounds is appended in both cases.
fs::path SoundsDir() {
  const char* assets = std::getenv("SLUGRACE_ASSETS_DIR");
  return fs::path(assets && *assets ? assets : std::string(SLUGRACE_SOURCE_DIR) + "/assets") / "sounds";
}

// A failed load is reported here but does not end the test: the caller gets null and must assert
// on it before use.
AudioClipPtr LoadSound(const std::string& name) {
  std::string error;
  auto clip = AudioClip::LoadOgg(SoundsDir() / name, &error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

double Rms(const AudioClip& c) {
  double s = 0;
  for (float v : c.data()) s += static_cast<double>(v) * v;
  return c.data().empty() ? 0.0 : std::sqrt(s / static_cast<double>(c.data().size()));
}

TEST(GeneratedSounds, MusicLoopsAreWholeBarsAtTheirTempo) {
  struct Case {
    const char* file;
    int bpm;
  };
  for (const Case& c : {Case{"music/menu.ogg", 110}, Case{"music/drawing.ogg", 100}, Case{"music/race.ogg", 128},
                        Case{"music/credits.ogg", 120}}) {
    SCOPED_TRACE(c.file);
    auto clip = LoadSound(c.file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    const double bar = 4.0 * 60.0 / c.bpm;
    const double seconds = static_cast<double>(clip->samples()) / clip->frequency();
    const double bars = seconds / bar;
    // The tolerance is one sample measured in bars. At 120 bpm a bar of four beats lasts 2 s or
    // 88200 samples, so it is 1 / 88200.
    EXPECT_NEAR(bars, std::round(bars), 1.0 / (bar * clip->frequency()));  // within one sample
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    EXPECT_GT(Rms(*clip), 0.05);
  }
}

TEST(GeneratedSounds, LoopPointIsNoLouderAJumpThanTheMusicItself) {
  for (const char* file : {"music/menu.ogg", "music/drawing.ogg", "music/race.ogg", "music/credits.ogg"}) {
    SCOPED_TRACE(file);
    auto clip = LoadSound(file);
    ASSERT_TRUE(clip);
    const auto& d = clip->data();
    const std::size_t n = clip->samples();
    float biggest = 0.0f;
    // Largest step between neighbouring left samples, used below as the limit for the wrap from
    // last frame to first on both channels.
    for (std::size_t i = 1; i < n; ++i) biggest = std::max(biggest, std::fabs(d[i * 2] - d[(i - 1) * 2]));
    EXPECT_LE(std::fabs(d[0] - d[(n - 1) * 2]), biggest);
    EXPECT_LE(std::fabs(d[1] - d[(n - 1) * 2 + 1]), biggest);
  }
}

TEST(GeneratedSounds, ScreamsAndEffectsAreShortAudibleAndDistinct) {
  std::vector<AudioClipPtr> screams;
  for (const char* file : {"screams/scream_1.ogg", "screams/scream_2.ogg", "screams/scream_3.ogg", "fx/coin.ogg",
                           "fx/click.ogg", "fx/splash.ogg", "fx/stun.ogg", "fx/eaten.ogg", "fx/finish.ogg",
                           "fx/countdown.ogg", "fx/whoosh.ogg"}) {
    SCOPED_TRACE(file);
    auto clip = LoadSound(file);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 3.0f);
    EXPECT_GT(Rms(*clip), 0.02);
    if (std::string(file).starts_with("screams/")) screams.push_back(clip);
  }
  // No two screams are the same take: they differ in length or in their samples.
  for (std::size_t a = 0; a < screams.size(); ++a)
    for (std::size_t b = a + 1; b < screams.size(); ++b) EXPECT_NE(screams[a]->data(), screams[b]->data());
}

TEST(GeneratedSounds, ContentLoadsShareLiveClipsAndRefuseUnsafePaths) {
  std::string error;
  auto a = LoadSoundAsset("sounds/fx/coin.ogg", &error);
  ASSERT_TRUE(a) << error;
  // The same pointer comes back while a still holds the clip. The weak_ptr below watches it
  // without keeping it alive.
  EXPECT_EQ(LoadSoundAsset("sounds/fx/coin.ogg"), a);
  std::weak_ptr<AudioClip> weak = a;
  a.reset();
  EXPECT_TRUE(weak.expired());  // nothing held it: unloaded
  for (const char* bad : {"../assets/sounds/fx/coin.ogg", "/etc/passwd", ""}) {
    EXPECT_FALSE(LoadSoundAsset(bad, &error)) << bad;
    EXPECT_NE(error.find("Unsafe content path"), std::string::npos);
  }
  EXPECT_FALSE(LoadSoundAsset("sounds/fx/none.ogg", &error));
  EXPECT_NE(error.find("none.ogg"), std::string::npos);
}

TEST(GeneratedSounds, AllTogetherStaySmall) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(SoundsDir()))
    if (e.is_regular_file()) total += e.file_size();
  // An empty folder would pass the size limit, so the total must be above zero.
  EXPECT_GT(total, 0u);
  EXPECT_LT(total, 3u * 1024u * 1024u);
}

}  // namespace
}  // namespace engine
