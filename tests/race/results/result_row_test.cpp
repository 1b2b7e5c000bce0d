// One result row on its own: the head frames and turns it shows, and the scream it plays.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenRunner.h"
#include "model/GameData.h"
#include "model/SlugData.h"
#include "race/results/ResultUI.h"

namespace slugrace {
namespace {

// A step of a hundredth of a second keeps the measured scream times fine enough for the tolerances
// used below.
constexpr float kDt = 1.0f / 100.0f;

// An empty component in the scene that a row can take as its owner, which it needs to play a
// scream.
struct Holder : engine::Component {};

std::shared_ptr<PlayerData> PlayerWithScream(float seconds) {
  auto p = std::make_shared<PlayerData>(1, 0, "PLAYER 1", 0, 0, false);
  p->InitMatch();
  auto slug = std::make_shared<SlugData>(2, 1, 1, "", nullptr);
  auto clip = std::make_shared<SoundClip>();
  clip->frequency = 1000;
  clip->samples.assign(static_cast<std::size_t>(seconds * 1000.0f), 0.25f);
  slug->AssignScream(clip);
  p->AssignSlugData(slug);
  return p;
}

TEST(ResultRow, HeadFramesFollowTheRankAndNoHeadIsTurned) {
  engine::Runtime runtime;
  auto p = PlayerWithScream(1.0f);
  const SlugHeadRef head = p->AssignedSlugData()->slugHeadSkin;
  ASSERT_TRUE(head);
  ResultUI row;
  row.Set(*p, 4, 1, std::nullopt, 1.1f, false, -1, false, true);
  EXPECT_EQ(row.headFrame, "Screaming");
  EXPECT_EQ(row.headData, head);
  EXPECT_FLOAT_EQ(row.playerUI->rect.rotation, 0.0f);
  // SwapAnimation takes the new place from swapRank, so it must be set first. The head and the
  // number change within the call, before any frame runs.
  row.swapRank = 3;
  row.SwapAnimation(0.9f, -200.0f, 0.4f, 0.0f);
  EXPECT_EQ(row.headFrame, "Running");
  EXPECT_EQ(row.rankText->text, "3");

  ResultUI preview;
  preview.SetPreview(*p, 1);
  EXPECT_EQ(preview.headFrame, "Running");
  // A preview has no place yet, so the badge is hidden and the head is the running one even though
  // no rank was given.
  EXPECT_FALSE(preview.rankBadge->activeSelf());
  EXPECT_EQ(preview.usernameText->text, "PLAYER 1");
}

TEST(ResultRow, AHeadWithoutPicturesOfItsOwnIsCutFromItsSheet) {
  engine::Runtime runtime;
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(16, 16, &error);
  ASSERT_TRUE(renderer) << error;
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
  ASSERT_TRUE(atlas) << error;
  auto head = std::make_shared<SlugHeadData>();
  // The id picks the sheet: head 3 is cut from slug/head_3.png, as the comparison below shows.
  head->headId = 3;
  head->headName = "Unpictured";
  auto slug = std::make_shared<SlugData>();
  slug->slugHeadSkin = head;
  PlayerData p(1, 0, "PLAYER 1", 0, 0, false);
  p.AssignSlugData(slug);
  // The row keeps using the atlas it is given. The atlas is declared earlier and therefore
  // outlives it.
  ResultUI row(&*atlas);
  row.Set(p, 4, 1, std::nullopt, 1.0f, false, -1, false, true);
  ASSERT_TRUE(row.playerUI->sprite.valid());
  const engine::Sprite screaming = atlas->Get("slug/head_3.png", "screaming1");
  EXPECT_EQ(row.playerUI->sprite.texture, screaming.texture);
  EXPECT_EQ(row.playerUI->sprite.rect.y, screaming.rect.y);
  EXPECT_TRUE(row.headEyes->activeSelf());
}

// What was heard while a row played. A startTime of -1 means that nothing has been heard yet.
struct Scream {
  bool playedBeforeDelay = false;
  float startTime = -1.0f;
  float loudest = 0.0f;
  float playedFor = 0.0f;
};

// Plays one scream and samples it for 300 frames, three simulated seconds, which is longer than
// any delay and duration passed in.
Scream Listen(float clipSeconds, float time, float delay) {
  engine::Runtime runtime;
  engine::TweenRunner::Ensure();
  auto* holder = engine::GameObject::Create("Holder")->AddComponent<Holder>();
  auto p = PlayerWithScream(clipSeconds);
  ResultUI row;
  row.owner = holder;
  row.Set(*p, 4, 2, std::nullopt, 1.0f, false, -1, false, true);
  row.PlayScream(time, delay);
  Scream s;
  float t = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    runtime.Frame(kDt);
    t += kDt;
    if (!row.ScreamPlaying()) continue;
    // The margin of half a frame absorbs the rounding that builds up in t, so a start on the exact
    // frame is not taken for an early one.
    if (t < delay - 0.005f) s.playedBeforeDelay = true;
    // This is the position inside the clip at the first audible frame, not the moment on the
    // clock.
    if (s.startTime < 0) s.startTime = row.slugAudio->time();
    s.loudest = std::max(s.loudest, row.slugAudio->volume());
    s.playedFor += kDt;
  }
  return s;
}

TEST(ResultRow, TheScreamStartsLateFadesInAndStops) {
  const Scream s = Listen(2.0f, 0.6f, 0.4f);
  EXPECT_FALSE(s.playedBeforeDelay);
  // Playback begins about 0.8 seconds into the two-second clip, skipping its lead-in.
  EXPECT_NEAR(s.startTime, 0.8f, 0.05f);
  EXPECT_GT(s.loudest, 0.65f);  // eased up to 0.7 (overshooting on the way)
  EXPECT_NEAR(s.playedFor, 0.6f, 0.03f);
}

// A clip of 0.5 seconds ends before the usual starting point, so it has to play from the beginning
// or nothing would be heard.
TEST(ResultRow, AScreamShorterThanTheLeadInPlaysFromItsStart) {
  const Scream s = Listen(0.5f, 0.3f, 0.0f);
  EXPECT_GT(s.playedFor, 0.2f);
  EXPECT_LT(s.startTime, 0.05f);
}

// Covers two reasons for silence: a row without an owner, and a player without a slug, for whom no
// audio source is created.
TEST(ResultRow, ARowWithoutOwnerOrScreamStaysSilent) {
  engine::Runtime runtime;
  auto p = PlayerWithScream(1.0f);
  ResultUI row;
  row.Set(*p, 4, 2, std::nullopt, 1.0f, false, -1, false, true);
  row.PlayScream(0.6f, 0.0f);
  runtime.RunFrames(10, kDt);
  EXPECT_FALSE(row.ScreamPlaying());
  ResultUI bare;
  PlayerData nobody(2, 0, "P2", 0, 0, false);
  bare.Set(nobody, 0, 2, std::nullopt, 1.0f, false, -1, false, true);
  EXPECT_EQ(bare.slugAudio, nullptr);
}

}  // namespace
}  // namespace slugrace
