#pragma once
// The widgets of the results screen: one row of a result table (rank, slug head, name, score,
// the points a round adds, the slug's scream) and the end-of-match panel that counts up place,
// coins and experience.
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "model/RaceMatch.h"
#include "race/SlugRaceView.h"
#include "race/widgets/XpProgressBar.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

// One table row. Rows are laid out at scale 1 in a kRowWidth × kRowHeight box; the tables scale
// them between 1.1 and 0.8, so the widest still fits a 720-unit screen.
class ResultUI : public engine::Widget {
 public:
  static constexpr float kRowWidth = 620.0f;
  static constexpr float kRowHeight = 100.0f;

  // Without an atlas every piece is a plain colour (tests that draw nothing).
  explicit ResultUI(const engine::SpriteAtlas* atlas = nullptr, std::string name = "ResultRow");
  ~ResultUI() override;

  void Set(const PlayerData& player, int score, std::optional<int> currentRank, std::optional<int> newRank,
           float scale, bool expelled, int swapIndex, bool showScore, bool showSlug);
  // The arrival list's form of a row: name and running head, no rank.
  void SetPreview(const PlayerData& player, int rank);
  // Shows the added points, counts the score up to the total and slides the added label away.
  void ScoreAnimation(int addedScore, int totalScore, float delay);
  // Moves the row to another row's place and scale and shows the rank after the swap.
  void SwapAnimation(float dynamicSortSize, float dynamicSortYPosition, float time, float delay);
  // After `delay`, plays the slug's scream from 0.8 s in, fading up to 0.7 over `time`, then
  // stops it. Needs `owner` to run the wait; a row without a scream stays silent.
  void PlayScream(float time, float delay);
  bool ScreamPlaying() const;

  engine::Image* playerUI = nullptr;  // the head, tinted with the player's colour
  engine::Image* headEyes = nullptr;  // the head's eyes and mouth, drawn untinted over it
  engine::Text* usernameText = nullptr;
  engine::Text* rankText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Text* additionScoreText = nullptr;
  engine::Widget* scoreObj = nullptr;
  engine::Widget* additionScoreObj = nullptr;
  engine::Image* plate = nullptr;
  engine::Image* rankBadge = nullptr;

  // The component whose lifetime the scream playback follows.
  engine::Component* owner = nullptr;
  std::unique_ptr<engine::AudioSource> slugAudio;
  SlugHeadRef headData;
  int swapIndex = -1;
  int swapRank = 0;
  int setScore = 0;
  // The head frame shown ("Screaming" for the leader, "Running" otherwise) and its turn.
  std::string headFrame;
  float headRotation = 0.0f;
  bool hasHead = false;
  // The turn of every head picture but the "Tolmek" one. Our sheets draw every head upright,
  // facing the top of the picture as the race draws it, so none is needed.
  float headTurn = 0.0f;

 private:
  void ShowHeadFor(int rank);
  void ShowHead(const std::string& ref, const std::string& frame);
  void TakeHead(const PlayerData& player);
  void FitName();
  engine::Routine ScreamRoutine(float time, float delay);

  const engine::SpriteAtlas* atlas_;
  engine::RoutineHandle screamRoutine_;
  float shownScore_ = 0.0f;
};

// The panel that counts up the local player's match reward.
class ResultMatchRecapPanel : public engine::Widget {
 public:
  explicit ResultMatchRecapPanel(const engine::SpriteAtlas* atlas = nullptr,
                                 std::string name = "ResultMatchRecapPanel");

  // A routine to run from a component; ends when every counter and the bar have arrived.
  engine::Routine InitPanelRoutine(PlayerDataRef playerdata, std::string rankingOrdinal, int collectedCoins,
                                   int rankingCoins, int collectedXp, int totalXp);

  engine::Text* playerNameText = nullptr;
  engine::Text* playerRankingText = nullptr;
  engine::Text* matchRankingCoinsText = nullptr;
  engine::Text* matchCollectedCoinsText = nullptr;
  engine::Text* matchTotalCoinsText = nullptr;
  engine::Text* matchXpText = nullptr;
  XpProgressBar* xpProgressBar = nullptr;
};

}  // namespace slugrace
