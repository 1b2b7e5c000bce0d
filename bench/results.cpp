// One frame of the results screen on the software renderer at 720×1280: eight standings rows
// with the game's art over the backdrop, the Next button and the titles.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/FrameDraw.h"
#include "model/GameData.h"
#include "model/SlugData.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"

namespace {

using namespace slugrace;

// Reaches the results screen through the game's own flow: a local match of eight players, one
// frame, a finished table, then the scene change. Only after the entry sequence has played does
// the timed loop start.
void BM_ResultsFrame(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Runtime runtime;
  auto renderer = engine::Renderer::CreateHeadless(720, 1280);
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer);
  if (!atlas) {
    state.SkipWithError("no art");
    return;
  }
  engine::Screen::SetSize(720, 1280);
  engine::TweenRunner::Ensure();
  // The scene callback copies this raw pointer, so the local atlas must outlive each use of it.
  const engine::SpriteAtlas* art = &*atlas;
  RegisterResultScene([art](ResultManager& r) { r.atlas = art; });
  // The race scene is empty: no race is simulated, and the standings come from the table filled
  // below.
  engine::SceneManager::Register("Race", [](engine::Scene) {});
  auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  auto match = std::make_shared<RaceMatch>();
  match->matchType = MatchType::Local;
  match->roundsCount = 3;
  match->roundsData.resize(3);
  std::vector<BRoundMetaData> table;
  for (int i = 0; i < 8; ++i) {
    auto p = std::make_shared<PlayerData>(i + 1, 0, "PLAYER " + std::to_string(i + 1), 0, 0, false);
    // Race IDs 11 to 18 must match the player_id of the table rows, since they tie a result to its
    // player.
    p->SetRaceID(11 + i);
    p->InitMatch();
    auto slug = std::make_shared<SlugData>(i % 4 + 1, 1, 1, "", nullptr);
    slug->slugColor = GameData::GetColor(i % 4 + 1);
    p->AssignSlugData(slug);
    // Totals run from 8 down to 1 without ties and equal score_total in the same player's row.
    p->MatchRankingHandler()->SetTotalMatchScore(8 - i);
    match->players.push_back(p);
    BRoundMetaData r;
    r.player_id = 11 + i;
    r.score = r.score_total = 8 - i;
    table.push_back(r);
  }
  gm->SetLocalMatchAndPlay(match);
  runtime.Frame(1.0f / 60.0f);
  // Set before the scene change, so the table is in place when the results scene starts.
  match->SetCurrentRoundResults(std::move(table));
  gm->ChangeSceneNoTransition("Result");
  runtime.Frame(1.0f / 60.0f);
  ResultManager* result = engine::FindObjectOfType<ResultManager>();
  // Waits at most 2400 frames, or 40 s of game time.
  runtime.RunUntil([&] { return result->SequenceDone(); }, 1.0f / 60.0f, 60 * 40);
  for (auto _ : state) {
    runtime.Frame(1.0f / 60.0f);
    engine::DrawFrame(*renderer);
  }
  // Drops the registered callback that holds the atlas pointer before the atlas is destroyed on
  // return.
  engine::SceneManager::ClearRegistry();
}
BENCHMARK(BM_ResultsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
