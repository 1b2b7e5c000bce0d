// Key frames of a local match on a shipped track, at the phone's 720 × 1280 and in a wide
// window: the race, the full view after the first arrival, the replay and the photo finish,
// with what each must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "StageFrames.h"
#include "engine/core/Time.h"
#include "race/FourFrameAnimations.h"
#include "race/RaceScreen.h"
#include "race/round/LevelView.h"
#include "race/round/RaceScreenUI.h"
#include "race/stage/RaceScreenOverlay.h"
#include "race/stage/SimUI.h"
#include "race/stage/StageOverlay.h"
#include "model/RaceEvent.h"

namespace slugrace {
namespace {

using engine::Vector2;

struct WindowSize {
  int width, height;
};

class StageKeyFrames : public ::testing::TestWithParam<WindowSize> {};

// Every visible name tag inside the screen and clear of the others.
void ExpectTagsApartAndInside(StageOverlay& ui, const std::string& frame) {
  std::vector<engine::Rect> rects;
  for (SlugMarker* m : SlugMarker::Live())
    if (engine::Text* t = ui.TagOf(m); t && t->activeInHierarchy()) rects.push_back(t->parent()->canvasRect());
  const Vector2 canvas = ui.canvas()->size();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const engine::Rect& a = rects[i];
    EXPECT_GE(a.x, -0.5f) << frame;
    EXPECT_GE(a.y, -0.5f) << frame;
    EXPECT_LE(a.x + a.width, canvas.x + 0.5f) << frame;
    EXPECT_LE(a.y + a.height, canvas.y + 0.5f) << frame;
    for (std::size_t j = 0; j < i; ++j) {
      const engine::Rect& b = rects[j];
      const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
      EXPECT_FALSE(overlap) << frame << ": tags " << i << " and " << j << " overlap";
    }
  }
}

TEST_P(StageKeyFrames, RaceReplayAndPhotoFinishOnAShippedTrack) {
  const WindowSize size = GetParam();
  testing::StageFrames f(size.width, size.height);
  ASSERT_TRUE(f.Start(4, 1, 2));
  // A long name must fit its tag, its row and the banner as well as the short ones.
  GameManager::Instance()->GetSubscribedMatch()->players[2]->SetName("SIR SLUGALOT III");
  ASSERT_TRUE(f.DrawAllAndPlay(4, "garden_2"));
  StageManager* st = f.Stage();
  auto* ui = dynamic_cast<StageOverlay*>(st->stageUI);
  ASSERT_NE(ui, nullptr) << "the race scene shows the stage on the overlay";
  engine::Camera& cam = *f.MainCamera();
  f.runtime.Frame(testing::StageFrames::kDt);
  f.Snap("intro");
  EXPECT_TRUE(ui->escargotScreen()->wrapper->activeInHierarchy());

  // Through the race, until the first slug is home: every living slug in view, tags apart.
  int sampled = 0;
  bool snappedMid = false;
  ASSERT_TRUE(f.RunUntil([&] {
    if (st->raceTime > 1.0f && engine::Time::frameCount() % 15 == 0) {
      ++sampled;
      cam.SetScreenSize(size.width, size.height);
      for (SlugControllerRace* s : st->raceSlugs) {
        const Vector2 p = cam.WorldToScreen(s->SlugTargetPosition());
        EXPECT_TRUE(p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height)
            << "slug " << s->PlayerClientID() << " out of view at race time " << st->raceTime << ": " << p.x << ","
            << p.y;
      }
      ExpectTagsApartAndInside(*ui, "race");
      if (!snappedMid && st->raceTime > st->raceDuration * 0.5f) {
        snappedMid = true;
        f.Snap("race_mid");
      }
    }
    return !st->stageUI->arrivals.empty();
  }));
  EXPECT_GT(sampled, 20);
  EXPECT_LE(cam.orthographicSize, st->raceCamera->maxZoom + 1e-4f) << "never past the whole board";

  f.runtime.RunFrames(100, testing::StageFrames::kDt);
  f.Snap("finish");
  ASSERT_NE(st->Winner(), nullptr);
  EXPECT_TRUE(ui->winScreen().shown());
  const auto& rows = ui->partialResultView().resultsUI;
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].root->activeInHierarchy());
  EXPECT_EQ(rows[0].usernameText->text, st->Winner()->playerName);
  const engine::Rect row = rows[0].root->canvasRect();
  EXPECT_GE(row.x, 0.0f) << "the arrival list stays inside the screen";
  EXPECT_LE(row.x + row.width, ui->canvas()->size().x + 0.5f);

  ASSERT_TRUE(f.RunUntil([&] { return st->showingReplay; }));
  f.runtime.RunFrames(30, testing::StageFrames::kDt);
  f.Snap("replay");
  EXPECT_TRUE(ui->skipButton()->activeInHierarchy());
  EXPECT_FALSE(ui->backButton()->activeInHierarchy());
  ExpectTagsApartAndInside(*ui, "replay");

  ASSERT_TRUE(f.RunUntil([&] { return st->stageUI->photoBordShown; }));
  f.runtime.RunFrames(30, testing::StageFrames::kDt);
  f.Snap("photo");
  // The winner is drawn over every other slug.
  const SlugRaceView* winner = st->ViewOf(st->SlugOf(st->Winner()->id_client));
  ASSERT_NE(winner, nullptr);
  const int winnerOrder = winner->animator()->torsoSpriteRenderer->sortingOrder;
  for (SlugControllerRace* s : st->raceSlugs) {
    const SlugRaceView* v = st->ViewOf(s);
    if (v == winner) continue;
    EXPECT_GT(winnerOrder, v->animator()->headSpriteRenderer->sortingOrder) << "slug " << s->PlayerClientID();
  }
  EXPECT_EQ(st->stageUI->photoBord->textWidget->text, "1P WINS!");
  EXPECT_LE(st->stageUI->photoBord->textWidget->canvasRect().width, ui->canvas()->size().x);
  EXPECT_TRUE(ui->skipButton()->activeInHierarchy()) << "the photo finish can be skipped too";
  // The bar of the photo's time closes as it runs, in the winner's colour.
  ASSERT_NE(ui->photoTimeBar(), nullptr);
  EXPECT_TRUE(ui->photoTimeBar()->leftBar->activeInHierarchy());
  EXPECT_EQ(ui->photoTimeBar()->leftBar->color, st->Winner()->PlayerColor());
  EXPECT_LT(ui->photoTimeBar()->leftBar->fillAmount, 1.0f);
  EXPECT_GT(ui->photoTimeBar()->leftBar->fillAmount, 0.0f);
  ASSERT_TRUE(f.RunUntil([&] { return st->reproductionEnded; }));
}

INSTANTIATE_TEST_SUITE_P(Windows, StageKeyFrames, ::testing::Values(WindowSize{720, 1280}, WindowSize{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A press on the drawn skip button ends the playback at the next frame, in the replay or in
// the photo finish, and the round goes on at normal time.
TEST(StageSkip, TheDrawnSkipButtonEndsTheReplayAndThePhoto) {
  struct Case {
    const char* when;
    bool inPhoto;
  };
  for (const Case& c : {Case{"replay", false}, Case{"photo", true}}) {
    SCOPED_TRACE(c.when);
    testing::StageFrames f(720, 1280);
    ASSERT_TRUE(f.Start(2, 1, 2));
    ASSERT_TRUE(f.DrawAllAndPlay(2, "garden_2"));
    StageManager* st = f.Stage();
    auto* ui = dynamic_cast<StageOverlay*>(st->stageUI);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(f.RunUntil([&] { return c.inPhoto ? st->stageUI->photoBordShown : st->showingReplay; }));
    f.runtime.RunFrames(5, testing::StageFrames::kDt);
    ASSERT_FALSE(st->reproductionEnded);
    const Vector2 button = ui->canvas()->CanvasToScreen(ui->skipButton()->canvasRect().center());
    auto& in = engine::Input::Main();
    in.PointerDown(0, button);
    f.runtime.Frame(testing::StageFrames::kDt);
    in.PointerUp(0, button);
    f.runtime.Frame(testing::StageFrames::kDt);
    f.runtime.Frame(testing::StageFrames::kDt);
    EXPECT_TRUE(st->reproductionEnded);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the slow and frozen clocks end with the playback";
    EXPECT_EQ(st->stageUI->photoBordShown, c.inPhoto) << "a skip in the replay comes before the photo";
  }
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// In a match with coins they show on the track from the playback's start; each one a slug
// picks up pops and is gone, the others stay.
TEST(StageCoins, TheLevelMovesToTheBeatAndCoinsGoWhenTaken) {
  testing::StageFrames f(720, 1280);
  std::shared_ptr<RaceMatch> match;
  ASSERT_TRUE(f.StartTestMatch(102, "garden_2", match));
  StageManager* st = f.Stage();
  LevelView* view = engine::FindObjectOfType<LevelView>();
  ASSERT_NE(view, nullptr);
  const LevelManager* level = f.Race()->Level();
  const auto coins = view->CoinRenderers();
  ASSERT_EQ(coins.size(), 10u) << "ten coins in every match but a local one";
  f.runtime.Frame(testing::StageFrames::kDt);
  for (const auto* c : coins) EXPECT_TRUE(c->isActiveAndEnabled()) << "coins show for the playback";
  for (const engine::MeshRenderer* m : view->ObstaclePatterns())
    EXPECT_FALSE(m->isActiveAndEnabled()) << "the obstacles' stripes are for the drawing only";

  // The track and the decorations change frames with the beat of the race music.
  std::vector<FourFramesAnimations*> animated;
  for (FourFramesAnimations* a : engine::FindObjectsOfType<FourFramesAnimations>())
    if (a->transform()->IsChildOf(view->transform())) animated.push_back(a);
  ASSERT_GT(animated.size(), 10u);
  std::set<int> framesSeen;
  for (int i = 0; i < 60; ++i) {
    f.runtime.Frame(testing::StageFrames::kDt);
    framesSeen.insert(animated.front()->currentSpriteQuart);
  }
  EXPECT_GE(framesSeen.size(), 3u) << "the track picture cycles its frames";

  std::set<int> collected;
  for (const SimulationRecord& r : f.Race()->Simulator()->GetSimulationData().recordedPoints)
    if (r.raceEvent == static_cast<int>(RaceEvent::CoinColleted) && r.refID) collected.insert(*r.refID);
  ASSERT_FALSE(collected.empty()) << "the route crosses coins";
  bool snapped = false;
  ASSERT_TRUE(f.RunUntil([&] {
    if (!snapped && level->Coins().size() < 10) {
      f.runtime.Frame(testing::StageFrames::kDt);
      f.Snap("coin_taken");
      snapped = true;
    }
    return st->raceEnded;
  }));
  f.runtime.RunFrames(40, testing::StageFrames::kDt);
  EXPECT_EQ(level->Coins().size(), 10u - collected.size());
  std::size_t shown = 0;
  for (const auto* c : coins) shown += c->isActiveAndEnabled();
  EXPECT_EQ(shown, 10u - collected.size()) << "taken coins are gone, the others stay";
  std::size_t destroyed = 0;
  for (const LevelObject& o : level->objects) destroyed += o.kind == LevelObject::Kind::Coin && o.destroyed;
  EXPECT_EQ(destroyed, collected.size()) << "a taken coin's object goes after its effect";
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// With the debug setting on, the first participant's gauges show while the race is computed
// and go when the playback starts; with it off they never show.
TEST(StageSimUI, TheDebugGaugesShowWhileTheRaceIsComputed) {
  for (const bool debug : {true, false}) {
    SCOPED_TRACE(debug);
    GameSettings& settings = GameData::Settings();
    const bool before = settings.DEBUG_showSimulation;
    settings.DEBUG_showSimulation = debug;
    testing::StageFrames f(720, 1280);
    ASSERT_TRUE(f.Start(2, 1, 2));
    ASSERT_TRUE(f.DrawAll(2, "garden_2"));
    SimUI* simUI = engine::FindObjectOfType<SimUI>();
    ASSERT_NE(simUI, nullptr);
    bool shown = false;
    std::set<std::string> speeds;
    ASSERT_TRUE(f.RunUntil([&] {
      if (simUI->Shown()) {
        if (!shown) f.Snap("sim_ui");
        shown = true;
        speeds.insert(simUI->SlugStats()->slugSpeed);
      }
      return f.Stage()->raceStarted;
    }));
    EXPECT_EQ(shown, debug);
    if (debug) {
      EXPECT_GT(speeds.size(), 1u) << "the gauges follow the slug as it is computed";
    }
    EXPECT_FALSE(simUI->Shown()) << "hidden once the playback runs";
    settings.DEBUG_showSimulation = before;
  }
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// While the race is computed the waiting panel shows, its text broken into lines inside the
// screen; a round of one finished drawing shows the win-by-forfeit banner with the name.
TEST(StageRaceScreen, WaitingPanelAndForfeitBanner) {
  testing::StageFrames f(720, 1280);
  ASSERT_TRUE(f.Start(2, 1, 2));
  ASSERT_TRUE(f.DrawAll(2, "garden_2"));
  auto* screen = engine::FindObjectOfType<RaceScreenOverlay>();
  ASSERT_NE(screen, nullptr);
  bool waited = false;
  ASSERT_TRUE(f.RunUntil([&] {
    if (!waited && screen->waitingPanel()->activeInHierarchy()) {
      waited = true;
      f.Snap("waiting");
      auto* text = dynamic_cast<engine::Text*>(screen->waitingPanel()->Find("Text"));
      EXPECT_TRUE(text && text->text == "WAITING FOR THE SIMULATION") << "a local match waits for its own computation";
      const engine::Rect r = screen->waitingPanel()->canvasRect();
      EXPECT_GE(r.x, 0.0f);
      EXPECT_LE(r.x + r.width, screen->canvas()->size().x);
    }
    return f.Stage()->raceStarted;
  }));
  EXPECT_TRUE(waited);
  EXPECT_FALSE(screen->waitingPanel()->activeInHierarchy()) << "gone once the playback starts";
}

TEST(StageRaceScreen, OneFinishedDrawingShowsTheForfeitBanner) {
  testing::StageFrames f(720, 1280);
  ASSERT_TRUE(f.Start(2, 1, 2));
  const auto route = testing::ShippedRoute("garden_2");
  ASSERT_TRUE(f.WaitForDrawing(0));
  f.Draw(route, 0.0f, 2.2f);
  // The second player runs out of attempts: three strokes lifted short of the finish (a tap
  // costs none).
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(f.WaitForDrawing(1));
    f.Draw({route[0], route[1], route[2], route[3], route[4], route[5]}, 0.0f, 0.4f);
  }
  auto* screen = engine::FindObjectOfType<RaceScreenOverlay>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(f.RunUntil([&] { return screen->uiManager()->trackResultObj->activeInHierarchy(); }, 3000));
  f.runtime.Frame(testing::StageFrames::kDt);
  f.Snap("forfeit");
  EXPECT_EQ(screen->bannerTitle()->text, "WINS BY FORFEIT");
  EXPECT_EQ(screen->uiManager()->trackResultPlayerNumAnimatedText->text, "PLAYER1");
  // The race screen's back button, shown over the banner, wears the button picture.
  auto* raceScreen = engine::FindObjectOfType<RaceScreenUI>();
  ASSERT_NE(raceScreen, nullptr);
  auto* back = raceScreen->canvas()->FindAs<engine::Button>("Back");
  ASSERT_TRUE(back && back->activeInHierarchy());
  EXPECT_TRUE(back->sprite.valid());
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// On every shipped track, bends included, the camera keeps every living slug in view and
// never shows more than the whole board.
TEST(StageCamera, EveryLivingSlugStaysInViewOnEveryTrack) {
  const std::vector<std::pair<int, std::string>> tracks = {
      {101, "garden_1"}, {102, "garden_2"}, {103, "garden_3"}, {201, "desert_1"}, {202, "desert_2"},
      {203, "desert_3"}, {301, "night_1"},  {302, "night_2"},  {303, "night_3"}};
  for (const auto& [mapId, track] : tracks) {
    SCOPED_TRACE(track);
    testing::StageFrames f(720, 1280);
    std::shared_ptr<RaceMatch> match;
    ASSERT_TRUE(f.StartTestMatch(mapId, track, match, 4, true, true));
    StageManager* st = f.Stage();
    engine::Camera& cam = *f.MainCamera();
    int sampled = 0, outOfView = 0;
    ASSERT_TRUE(f.RunUntil([&] {
      if (st->raceTime > 1.0f && engine::Time::frameCount() % 10 == 0) {
        ++sampled;
        cam.SetScreenSize(720, 1280);
        for (SlugControllerRace* s : st->raceSlugs) {
          const Vector2 p = cam.WorldToScreen(s->SlugTargetPosition());
          outOfView += !(p.x >= 0 && p.x <= 720 && p.y >= 0 && p.y <= 1280);
        }
        EXPECT_LE(cam.orthographicSize, st->raceCamera->maxZoom + 1e-4f);
      }
      return !st->stageUI->arrivals.empty() || st->raceEnded;
    }));
    EXPECT_GT(sampled, 10);
    EXPECT_EQ(outOfView, 0);
  }
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// In a match that is not local the signed-in player's slug drives the gauges: shown on their
// widgets, the stamina bar and needle following the slug; without a signed-in participant
// they stay hidden.
TEST(StageGauges, TheSignedInPlayersSlugDrivesTheGauges) {
  for (const bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn);
    testing::StageFrames f(720, 1280);
    std::shared_ptr<RaceMatch> match;
    LocalProfile& profile = CurrentLocalProfile();
    const PlayerDataRef before = profile.participant;
    ASSERT_TRUE(f.StartTestMatch(102, "garden_2", match, 2, false, false, [&](RaceMatch& m) {
      profile.participant = signedIn ? m.players[0] : nullptr;
    }));
    StageManager* st = f.Stage();
    SlugStatsUI* stats = st->stageUI->slugStatsUI;
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(stats->root, nullptr) << "the gauges have widgets";
    std::set<float> needle, bar;
    ASSERT_TRUE(f.RunUntil([&] {
      needle.insert(stats->tachomerRotatorTransform->rect.rotation);
      bar.insert(stats->staminaSlider->value());
      return st->raceTime > st->raceDuration * 0.6f;
    }));
    EXPECT_EQ(stats->root->activeInHierarchy(), signedIn);
    if (signedIn) {
      f.Snap("gauges");
      EXPECT_GT(needle.size(), 1u) << "the stamina needle moves";
      EXPECT_GT(bar.size(), 1u) << "the stamina bar follows the slug";
      EXPECT_NE(stats->slugSpeedText->text, "0");
    }
    profile.participant = before;
  }
}

}  // namespace
}  // namespace slugrace
