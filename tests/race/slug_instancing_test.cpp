// A participant's race and simulation slugs come from the scene's makers; a slug that cannot
// be made shows the "FATAL ERROR" box, whose button leaves the match for the world map.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "PlaybackFixture.h"
#include "race/round/RaceScene.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

// Covers a maker that throws, one that is not installed and one that returns null. Each time the
// participant hands back null and keeps no slug, while the reason appears in upper case after a
// prefix naming the kind of slug.
TEST(SlugInstancing, AFailedSlugShowsTheFatalErrorBoxAndLeavesForTheWorldMap) {
  struct Case {
    bool simulation;
    std::function<void()> maker;  // installs the maker under test
    std::string message;
  };
  const std::vector<Case> cases = {
      {false, [] { CurrentSlugInstancing().makeRaceSlug = [](PlayerData&, engine::Transform*, float) -> SlugControllerRace* {
                     throw std::runtime_error("Out of pictures");
                   }; },
       "FAIL INSTANCING RACING SLUG:\nOUT OF PICTURES"},
      {false, [] { CurrentSlugInstancing().makeRaceSlug = nullptr; }, "FAIL INSTANCING RACING SLUG:\nNO RACE SLUG TEMPLATE"},
      {true, [] { CurrentSlugInstancing().makeSimSlug = [](PlayerData&, engine::Transform*) -> SlugControllerSim* {
                    return nullptr;
                  }; },
       "FAIL INSTANCING SIMULATION SLUG:\nTHE SIMULATION SLUG TEMPLATE MADE NO SLUG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    engine::Runtime runtime;
    bool worldMap = false;
    // Replaces the scene with a flag. The lambda refers to this iteration's worldMap, so the
    // registry has to be cleared before the loop body ends.
    engine::SceneManager::Register("WorldMap", [&worldMap](engine::Scene) { worldMap = true; });
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    auto match = std::make_shared<RaceMatch>();
    match->matchType = MatchType::Local;
    gm->SetLocalMatchAndPlay(match);
    ShowSlugFailuresInTheMessageBox();
    c.maker();
    auto player = std::make_shared<PlayerData>(1, 0, "ANNA", 0, 0, false);
    if (c.simulation) {
      EXPECT_EQ(player->AssignSimSlug(nullptr), nullptr);
      EXPECT_EQ(player->SimSlug(), nullptr);
    } else {
      EXPECT_EQ(player->AssignRaceSlug(nullptr, 0.0005f), nullptr);
      EXPECT_EQ(player->RaceSlug(), nullptr);
    }
    TextBox* box = TextBox::FindOpen("FATAL ERROR");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->message(), c.message);
    box->PressButton(0);
    // Gives the scene change 2 s of frames to go through before the flag is read.
    runtime.RunFrames(120, 1.0f / 60.0f);
    EXPECT_TRUE(worldMap) << "BACK TO WORLDMAP leaves the match";
    // The makers are shared state reached by reference, so the ones installed here are dropped
    // before another case or test runs.
    CurrentSlugInstancing() = {};
    engine::SceneManager::ClearRegistry();
  }
}

// The stage makes each participant's race slug through the participant, which keeps it.
TEST(SlugInstancing, TheStagesSlugsAreTheParticipantsRaceSlugs) {
  testing::RecordedRace r;
  // The stage plays back the data of this run, so nothing below makes sense unless it succeeds.
  ASSERT_TRUE(r.Run());
  ASSERT_EQ(r.Data().selectedSlugsDataWithIDs.size(), 2u) << "the simulation made both slugs through the participants";
  testing::Stage st(r.race.settings);
  st.Play({r.red, r.blue}, r.Data());
  ASSERT_EQ(st.stage->raceSlugs.size(), 2u);
  // These compare pointers: participant and stage must hold the same slug object, not two that
  // look alike.
  EXPECT_EQ(r.red->RaceSlug(), st.stage->SlugOf(1));
  EXPECT_EQ(r.blue->RaceSlug(), st.stage->SlugOf(2));
}

}  // namespace
}  // namespace slugrace
