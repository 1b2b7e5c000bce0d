#pragma once
// The widgets of the results screen: one row of a result table and the end-of-match panel that
// counts up place, coins and experience.
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "model/RaceMatch.h"

namespace slugrace {

// One table row: head, name, rank, score and the points the round adds.
class ResultUI : public engine::Widget {
 public:
  static constexpr float kRowHeight = 120.0f;

  explicit ResultUI(std::string name = "ResultRow");

  void Set(const PlayerData& player, int score, std::optional<int> currentRank, std::optional<int> newRank,
           float scale, bool expelled, int swapIndex, bool showScore, bool showSlug);
  // Shows the added points, counts the score up to the total and slides the added label away.
  void ScoreAnimation(int addedScore, int totalScore, float delay);
  // Moves the row to another row's place and scale and shows the rank after the swap.
  void SwapAnimation(float dynamicSortSize, float dynamicSortYPosition, float time, float delay);
  // The row has no audio source of its own, so there is nothing to play; kept for the sequence.
  void PlayScream(float time, float delay);

  engine::Image* playerUI = nullptr;
  engine::Text* usernameText = nullptr;
  engine::Text* rankText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Text* additionScoreText = nullptr;
  engine::Widget* scoreObj = nullptr;
  engine::Widget* additionScoreObj = nullptr;

  int swapIndex = -1;
  int swapRank = 0;
  int setScore = 0;
  // The head frame shown ("Screaming" for the leader, "Running" otherwise) and its turn.
  std::string headFrame;
  float headRotation = 0.0f;
  bool hasHead = false;

 private:
  void ShowHeadFor(int rank);
  float shownScore_ = 0.0f;
};

// The panel that counts up the local player's match reward.
class ResultMatchRecapPanel : public engine::Widget {
 public:
  explicit ResultMatchRecapPanel(std::string name = "ResultMatchRecapPanel");

  // A routine to run from a component; ends when every counter has arrived.
  engine::Routine InitPanelRoutine(PlayerDataRef playerdata, std::string rankingOrdinal, int collectedCoins,
                                   int rankingCoins, int collectedXp, int totalXp);

  engine::Text* playerNameText = nullptr;
  engine::Text* playerRankingText = nullptr;
  engine::Text* matchRankingCoinsText = nullptr;
  engine::Text* matchCollectedCoinsText = nullptr;
  engine::Text* matchTotalCoinsText = nullptr;
  engine::Text* matchXpText = nullptr;
  engine::Text* levelText = nullptr;

  // Seconds each counter takes to count up.
  float countTime = 0.5f;
};

}  // namespace slugrace
