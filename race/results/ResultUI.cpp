#include "race/results/ResultUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "model/GameData.h"
#include "model/SlugSkins.h"

namespace slugrace {

namespace {

engine::Text* AddLabel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size, float fontSize) {
  auto* t = parent.Add<engine::Text>(name);
  t->rect.AnchorAt(anchor, pos, size);
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.shadow = true;
  t->raycast = false;
  return t;
}

float LevelFor(int xp) { return GameData::Settings().XPLevelThresholdCurve.Evaluate(static_cast<float>(xp)); }

}  // namespace

ResultUI::ResultUI(std::string name) : engine::Widget(std::move(name)) {
  rect.sizeDelta = {660, kRowHeight - 10};
  auto* plate = Add<engine::Image>("Plate");
  plate->rect.Stretch();
  plate->color = {0.1f, 0.12f, 0.25f, 0.85f};
  plate->raycast = false;
  rankText = AddLabel(*this, "Rank", {0, 0.5f}, {50, 0}, {80, 90}, 44);
  playerUI = Add<engine::Image>("Head");
  playerUI->rect.AnchorAt({0, 0.5f}, {140, 0}, {90, 90});
  playerUI->raycast = false;
  usernameText = AddLabel(*this, "Name", {0, 0.5f}, {340, 0}, {300, 90}, 36);
  scoreObj = Add<engine::Widget>("Score");
  scoreObj->rect.AnchorAt({1, 0.5f}, {-80, 0}, {140, 90});
  scoreText = AddLabel(*scoreObj, "ScoreText", {0.5f, 0.5f}, {0, 0}, {140, 90}, 40);
  additionScoreObj = Add<engine::Widget>("AddedScore");
  additionScoreObj->rect.AnchorAt({1, 0.5f}, {-200, 0}, {120, 90});
  additionScoreText = AddLabel(*additionScoreObj, "AddedScoreText", {0.5f, 0.5f}, {0, 0}, {120, 90}, 34);
  additionScoreText->style.color = {0.5f, 1.0f, 0.4f, 1};
}

void ResultUI::ShowHeadFor(int rank) { headFrame = rank == 1 ? "Screaming" : "Running"; }

void ResultUI::Set(const PlayerData& player, int score, std::optional<int> currentRank, std::optional<int> newRank,
                   float scale, bool expelled, int swapIndex_, bool showScore, bool showSlug) {
  usernameText->text = player.playerName;
  playerUI->color = player.PlayerColor();
  additionScoreObj->SetActive(false);

  hasHead = showSlug;
  if (showSlug) {
    ShowHeadFor(currentRank.value_or(0));
    SlugDataRef slug = player.AssignedSlugData();
    const std::string head = slug && slug->slugHeadSkin ? slug->slugHeadSkin->headName : "";
    // That head is drawn facing the right way already; every other one is turned round.
    headRotation = head == "Tolmek" ? 0.0f : 180.0f;
    playerUI->rect.rotation = headRotation;
    playerUI->SetActive(true);
  } else {
    headFrame.clear();
    playerUI->SetActive(false);
  }

  rankText->text = currentRank && !expelled ? std::to_string(*currentRank) : "";
  if (scale != -1.0f) rect.localScale = {scale, scale};
  swapIndex = swapIndex_;
  if (newRank) swapRank = *newRank;

  scoreObj->SetActive(showScore);
  if (showScore) {
    scoreText->text = std::to_string(score);
    setScore = score;
  }
}

void ResultUI::ScoreAnimation(int addedScore, int totalScore, float delay) {
  additionScoreObj->SetActive(true);
  additionScoreText->text = std::to_string(addedScore);
  if (addedScore <= 0) {
    scoreText->text = std::to_string(totalScore);
    setScore = totalScore;
  } else {
    shownScore_ = static_cast<float>(setScore);
    engine::tweens::To<float>([this] { return shownScore_; },
                              [this](float v) {
                                shownScore_ = v;
                                scoreText->text = std::to_string(static_cast<int>(std::lround(v)));
                              },
                              static_cast<float>(totalScore), 0.5f)
        ->SetDelay(delay + 0.5f)
        .SetTarget(this)
        .OnComplete([this, totalScore] {
          setScore = totalScore;
          scoreText->text = std::to_string(totalScore);
        });
  }
  const float target = additionScoreObj->rect.anchoredPosition.y - 160.0f;
  engine::tweens::To<float>([this] { return additionScoreObj->rect.anchoredPosition.x; },
                            [this](float x) { additionScoreObj->rect.anchoredPosition.x = x; }, target, 0.2f)
      ->SetDelay(delay + 0.2f)
      .SetTarget(this)
      .OnComplete([this] { additionScoreText->text.clear(); });
}

void ResultUI::SwapAnimation(float dynamicSortSize, float dynamicSortYPosition, float time, float delay) {
  engine::tweens::To<float>([this] { return rect.anchoredPosition.y; },
                            [this](float y) { rect.anchoredPosition.y = y; }, dynamicSortYPosition, time)
      ->SetDelay(delay)
      .SetEase(engine::Ease::OutQuad)
      .SetTarget(this);
  engine::tweens::To<float>([this] { return rect.localScale.x; },
                            [this](float s) { rect.localScale = {s, s}; }, dynamicSortSize, time)
      ->SetDelay(delay)
      .SetEase(engine::Ease::OutQuad)
      .SetTarget(this);
  rankText->text = std::to_string(swapRank);
  if (hasHead) ShowHeadFor(swapRank);
}

void ResultUI::PlayScream(float, float) {}

ResultMatchRecapPanel::ResultMatchRecapPanel(std::string name) : engine::Widget(std::move(name)) {
  rect.Stretch(40);
  auto* plate = Add<engine::Image>("Plate");
  plate->rect.Stretch();
  plate->color = {0.08f, 0.1f, 0.2f, 0.95f};
  playerNameText = AddLabel(*this, "Name", {0.5f, 1}, {0, -120}, {600, 80}, 48);
  playerRankingText = AddLabel(*this, "Place", {0.5f, 1}, {0, -220}, {600, 80}, 44);
  AddLabel(*this, "RankingCaption", {0.5f, 1}, {-120, -340}, {340, 70}, 30)->text = "PLACE COINS";
  matchRankingCoinsText = AddLabel(*this, "RankingCoins", {0.5f, 1}, {200, -340}, {200, 70}, 36);
  AddLabel(*this, "CollectedCaption", {0.5f, 1}, {-120, -420}, {340, 70}, 30)->text = "TRACK COINS";
  matchCollectedCoinsText = AddLabel(*this, "CollectedCoins", {0.5f, 1}, {200, -420}, {200, 70}, 36);
  AddLabel(*this, "TotalCaption", {0.5f, 1}, {-120, -500}, {340, 70}, 30)->text = "TOTAL COINS";
  matchTotalCoinsText = AddLabel(*this, "TotalCoins", {0.5f, 1}, {200, -500}, {200, 70}, 36);
  AddLabel(*this, "XpCaption", {0.5f, 1}, {-120, -600}, {340, 70}, 30)->text = "XP";
  matchXpText = AddLabel(*this, "Xp", {0.5f, 1}, {200, -600}, {200, 70}, 36);
  levelText = AddLabel(*this, "Level", {0.5f, 1}, {0, -700}, {600, 70}, 34);
}

namespace {

// Counts a label from 0 to `to` over `seconds`; a count to 0 or below leaves "0".
engine::Routine CountText(engine::Text* text, int to, float seconds) {
  if (to <= 0) co_return;
  float t = 0.0f;
  while (t < seconds) {
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
    const float f = std::min(1.0f, t / seconds);
    text->text = std::to_string(static_cast<int>(std::lround(f * static_cast<float>(to))));
  }
  text->text = std::to_string(to);
}


}  // namespace

engine::Routine ResultMatchRecapPanel::InitPanelRoutine(PlayerDataRef playerdata, std::string rankingOrdinal,
                                                        int collectedCoins, int rankingCoins, int collectedXp,
                                                        int totalXp) {
  playerNameText->text = playerdata ? playerdata->playerName : "";
  playerRankingText->text = ToUpperName(rankingOrdinal) + " PLACE";
  for (engine::Text* t : {matchRankingCoinsText, matchCollectedCoinsText, matchTotalCoinsText, matchXpText})
    t->text = "0";
  const float startLevel = playerdata ? playerdata->PlayerLevel() : 0.0f;
  levelText->text = "LEVEL " + std::to_string(static_cast<int>(startLevel));

  engine::Routine ranking = CountText(matchRankingCoinsText, rankingCoins, countTime);
  co_await ranking;
  co_await engine::WaitForSeconds(0.1f);
  engine::Routine collected = CountText(matchCollectedCoinsText, collectedCoins, countTime);
  co_await collected;
  co_await engine::WaitForSeconds(0.1f);
  engine::Routine total = CountText(matchTotalCoinsText, rankingCoins + collectedCoins, countTime);
  co_await total;
  co_await engine::WaitForSeconds(0.1f);
  engine::Routine xp = CountText(matchXpText, collectedXp, countTime);
  co_await xp;
  levelText->text = "LEVEL " + std::to_string(static_cast<int>(LevelFor(totalXp)));
}

}  // namespace slugrace
