/*
 * Builds and animates the rows of a result table and the panel that counts up a match reward. A
 * row's widgets are created once in its constructor; Set or SetPreview then fills them from a
 * player record, and the animation methods start from what Set left behind: setScore for the
 * count, swapRank for the new rank, slugAudio for the scream. So Set has to come before
 * ScoreAnimation, SwapAnimation and PlayScream. Movements and counts run as tweens registered
 * under the row, while the scream runs as a coroutine on the owner component. The recap panel
 * instead has a single coroutine that runs its counters one after another and then moves the level
 * bar.
 */
#include "race/results/ResultUI.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundAssets.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/TweenManager.h"
#include "model/GameData.h"
#include "model/SlugSkins.h"
#include "race/SlugRaceView.h"
#include "race/widgets/InterfaceUtilities.h"
#include "race/widgets/SlugSkinSheets.h"

namespace slugrace {

namespace {

constexpr engine::Color kInk{0.22f, 0.14f, 0.1f, 1};
constexpr float kNameFont = 32.0f;
constexpr float kHeadSize = 88.0f;
// Row boxes from the row's left edge at scale 1.
constexpr float kBadgeLeft = 12.0f;
constexpr float kBadgeWidth = 70.0f;
// The boxes follow on from each other: the badge ends at 12 + 70 = 82, the head spans 88 to 176
// and the name starts at 186. Without a head the name moves up to 92, just past the badge.
// Changing one width means moving its neighbours too.
constexpr float kHeadLeft = 88.0f;
constexpr float kNameLeftWithHead = 186.0f;
constexpr float kNameLeftBare = 92.0f;
// Right edge of the name when a score is shown, measured from the row's left. The remaining 300
// units hold the added points and the score.
constexpr float kNameRightWithScore = 320.0f;
constexpr float kScoreWidth = 118.0f;
constexpr float kAddedWidth = 96.0f;
constexpr float kAddedStartX = -250.0f;  // from the right edge; slides to -160 as it adds up

engine::Text* AddLabel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size, float fontSize, engine::Color color = kInk) {
  auto* t = parent.Add<engine::Text>(name);
  t->rect.AnchorAt(anchor, pos, size);
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.color = color;
  t->raycast = false;
  return t;
}

// The fallback colour is applied only when no valid sprite was found, so real art keeps its own
// colours. Passing a null atlas therefore gives a plain coloured box, which the head and the
// recap's dividing rule rely on.
engine::Image* AddPicture(engine::Widget& parent, const char* name, const engine::SpriteAtlas* atlas,
                          const char* file, engine::Color fallback, bool sliced) {
  auto* img = parent.Add<engine::Image>(name);
  img->raycast = false;
  if (atlas) img->sprite = atlas->Get(file);
  if (img->sprite.valid()) {
    if (sliced) img->type = engine::Image::Type::Sliced;
  } else {
    img->color = fallback;
  }
  return img;
}

// Moves each channel the given share of its remaining way to 1: 0.2 with 0.7 becomes 0.2 + 0.8 *
// 0.7 = 0.76. The input's alpha is dropped and the result is opaque.
engine::Color Lighter(engine::Color c, float towardsWhite) {
  return {c.r + (1 - c.r) * towardsWhite, c.g + (1 - c.g) * towardsWhite, c.b + (1 - c.b) * towardsWhite, 1};
}

float LevelFor(int xp) { return GameData::Settings().XPLevelThresholdCurve.Evaluate(static_cast<float>(xp)); }

// Samples held in memory win over a file path. Null means a silent row: no match handle, no slug,
// no scream, neither samples nor path, or a file that failed to load, which is the one case that
// is logged.
engine::AudioClipPtr ScreamClipOf(const PlayerData& player) {
  SlugDataRef slug = player.currentMatchHandle ? player.AssignedSlugData() : nullptr;
  const SoundClipRef clip = slug ? slug->AssignedScream() : nullptr;
  if (!clip) return nullptr;
  if (!clip->samples.empty()) return engine::AudioClip::FromSamples("Scream", clip->samples, clip->channels, clip->frequency);
  if (clip->path.empty()) return nullptr;
  std::string error;
  engine::AudioClipPtr audio = engine::LoadSoundAsset(clip->path, &error);
  if (!audio) engine::Log::Warning("Scream not loaded: " + error);
  return audio;
}

}  // namespace

ResultUI::ResultUI(const engine::SpriteAtlas* atlas, std::string name)
    : engine::Widget(std::move(name)), atlas_(atlas) {
  rect.sizeDelta = {kRowWidth, kRowHeight};
  plate = AddPicture(*this, "Plate", atlas, "ui/panel.png", {0.95f, 0.9f, 0.8f, 1}, true);
  plate->rect.Stretch();
  plate->pixelsPerUnitMultiplier = 1.6f;

  rankBadge = AddPicture(*this, "RankBadge", atlas, "ui/pill.png", {0.3f, 0.25f, 0.35f, 1}, false);
  rankBadge->rect.AnchorAt({0, 0.5f}, {kBadgeLeft, 0}, {kBadgeWidth, 40});
  rankText = AddLabel(*rankBadge, "Rank", {0.5f, 0.5f}, {0, 1}, {kBadgeWidth - 16, 36}, 28, engine::Color::white());

  playerUI = AddPicture(*this, "Head", nullptr, "", engine::Color::white(), false);
  playerUI->rect.AnchorAt({0, 0.5f}, {kHeadLeft, 0}, {kHeadSize, kHeadSize});
  // The pivot goes to the middle so that headRotation turns the head on the spot. The x position
  // then has to name the centre, 88 + 44 = 132, to keep the left edge at 88.
  playerUI->rect.pivot = {0.5f, 0.5f};
  playerUI->rect.anchoredPosition.x = kHeadLeft + kHeadSize / 2;
  playerUI->preserveAspect = true;
  // A child of the head, so it follows the head's place and turn while keeping its own untinted
  // colour. It stays hidden until ShowHead finds a picture for it.
  headEyes = playerUI->Add<engine::Image>("Eyes");
  headEyes->rect.Stretch();
  headEyes->preserveAspect = true;
  headEyes->raycast = false;
  headEyes->SetActive(false);

  usernameText = AddLabel(*this, "Name", {0, 0.5f}, {kNameLeftWithHead, 0}, {kRowWidth - kNameLeftWithHead - 14, 60},
                          kNameFont);
  usernameText->style.alignment = engine::TextAlignment::MiddleLeft;

  scoreObj = Add<engine::Widget>("Score");
  scoreObj->rect.AnchorAt({1, 0.5f}, {-14, 0}, {kScoreWidth, 70});
  scoreText = AddLabel(*scoreObj, "ScoreText", {0.5f, 0.5f}, {0, 0}, {kScoreWidth, 70}, 42);
  scoreText->style.alignment = engine::TextAlignment::MiddleRight;

  additionScoreObj = Add<engine::Widget>("AddedScore");
  additionScoreObj->rect.anchorMin = additionScoreObj->rect.anchorMax = {1, 0.5f};
  additionScoreObj->rect.anchoredPosition = {kAddedStartX, 0};
  additionScoreObj->rect.sizeDelta = {kAddedWidth, 48};
  auto* pill = AddPicture(*additionScoreObj, "AddedBack", atlas, "ui/pill.png", {0.2f, 0.45f, 0.2f, 1}, false);
  pill->rect.Stretch();
  // AddPicture leaves a valid sprite uncoloured, so the green tint for the drawn pill is set here;
  // the plain box already has its fallback green.
  if (pill->sprite.valid()) pill->color = {0.55f, 1.0f, 0.5f, 1};
  additionScoreText = AddLabel(*additionScoreObj, "AddedScoreText", {0.5f, 0.5f}, {0, 1}, {kAddedWidth - 14, 36}, 27,
                               {0.85f, 1.0f, 0.75f, 1});
  additionScoreObj->SetActive(false);
}

// The tweens and the scream routine both refer to this row but are run from outside it, so they
// must end before its members go. The routine also holds a raw pointer to the audio source, which
// is why it is stopped while slugAudio still exists.
ResultUI::~ResultUI() {
  engine::tweens::Kill(this);
  engine::StopRoutine(screamRoutine_);
  if (slugAudio) slugAudio->Stop();
}

void ResultUI::ShowHead(const std::string& ref, const std::string& frame) {
  headFrame = frame;
  playerUI->sprite = ResolveSprite(atlas_, ref);
  headEyes->sprite = ResolveSprite(atlas_, HeadEyesRef(ref));
  headEyes->SetActive(headEyes->sprite.valid());
}

// Rank 1 screams and every other value runs, including the 0 that Set passes for a missing rank.
// Reads headData, so TakeHead must have run first.
void ResultUI::ShowHeadFor(int rank) {
  const bool screaming = rank == 1;
  if (screaming)
    ShowHead(headData ? headData->slugHeadScreamingSprite1 : std::string{}, "Screaming");
  else
    ShowHead(headData ? headData->slugHeadRunningSprite1 : std::string{}, "Running");
  // A head whose record names no picture is cut from its sheet.
  if (playerUI->sprite.valid() || !headData || !atlas_) return;
  // Reached only when the record's own reference gave no sprite. If the sheet cannot be loaded
  // either, the head stays without a picture.
  SlugSkinSprites sheet;
  if (!LoadHeadSheet(*atlas_, headData->headId, sheet)) return;
  const std::string frame = screaming ? "#screaming1" : "#running1";
  // This call is made for the eyes, which are looked up from the sheet reference; the head sprite
  // it sets is replaced on the next line by the one cut from the sheet. Passing headFrame back in
  // assigns the string to itself and so keeps the frame name.
  ShowHead("art/" + SheetPicture(HeadSheetPath(headData->headId)) + frame, headFrame);
  playerUI->sprite = screaming ? sheet.headScreaming[0] : sheet.headRunning[0];
}

// Copies the turn into headRotation at this moment, so a change to headTurn shows only after the
// next Set or SetPreview.
void ResultUI::TakeHead(const PlayerData& player) {
  SlugDataRef slug = player.currentMatchHandle ? player.AssignedSlugData() : nullptr;
  headData = slug ? slug->slugHeadSkin : nullptr;
  headRotation = headData && headData->headName == "Tolmek" ? 0.0f : headTurn;
  playerUI->rect.rotation = headRotation;
}

void ResultUI::FitName() {
  // Long names shrink rather than run into the score: bold capitals take about 0.8 em each.
  const float chars = static_cast<float>(std::max<std::size_t>(usernameText->text.size(), 1));
  // An empty name counts as one character, which avoids dividing by zero. With head and score the
  // box is 134 wide: 5 characters would allow 33.5 and are capped at 32, 7 get about 23.9, and 10
  // would get 16.75 but are held at 18. The size is counted in bytes, so letters stored as several
  // bytes shrink the name more.
  const float fits = usernameText->rect.sizeDelta.x / (0.8f * chars);
  usernameText->style.fontSize = std::clamp(fits, 18.0f, kNameFont);
}

void ResultUI::Set(const PlayerData& player, int score, std::optional<int> currentRank, std::optional<int> newRank,
                   float scale, bool expelled, int swapIndex_, bool showScore, bool showSlug) {
  usernameText->text = player.playerName;
  const engine::Color color = player.PlayerColor();
  playerUI->color = color;
  // Only a drawn plate takes the player's pale tint; the plain box keeps its fallback colour.
  if (plate->sprite.valid()) plate->color = Lighter(color, 0.7f);
  additionScoreObj->SetActive(false);

  hasHead = showSlug;
  if (showSlug) {
    TakeHead(player);
    // The head follows currentRank alone, so an expelled player ranked first still gets the
    // screaming head although the badge below is hidden.
    ShowHeadFor(currentRank.value_or(0));
    playerUI->SetActive(true);
    slugAudio.reset();
    if (engine::AudioClipPtr clip = ScreamClipOf(player)) {
      slugAudio = std::make_unique<engine::AudioSource>();
      slugAudio->SetClip(clip);
    }
  } else {
    headFrame.clear();
    playerUI->SetActive(false);
  }

  rankText->text = currentRank && !expelled ? std::to_string(*currentRank) : "";
  rankBadge->SetActive(!rankText->text.empty());
  // A scale of -1 means "leave the row at its present scale".
  if (scale != -1.0f) rect.localScale = {scale, scale};
  swapIndex = swapIndex_;
  // Only stored here; the badge goes on showing currentRank until SwapAnimation runs. Without a
  // new rank the value from an earlier call remains.
  if (newRank) swapRank = *newRank;

  scoreObj->SetActive(showScore);
  if (showScore) {
    scoreText->text = std::to_string(score);
    // ScoreAnimation counts up from this value, and it is updated only when the score is shown.
    setScore = score;
  }
  const float left = showSlug ? kNameLeftWithHead : kNameLeftBare;
  const float right = showScore ? kRowWidth - kNameRightWithScore : 14.0f;
  usernameText->rect.anchoredPosition.x = left;
  // With head and score this gives 620 - 186 - 300 = 134, with the head alone 620 - 186 - 14 =
  // 420. FitName divides this width by the name's length, so it has to be called afterwards.
  usernameText->rect.sizeDelta.x = kRowWidth - left - right;
  FitName();
}

// The rank argument is ignored. Scale, setScore, swapRank and slugAudio keep whatever an earlier
// Set gave them.
void ResultUI::SetPreview(const PlayerData& player, int) {
  usernameText->text = player.playerName;
  playerUI->color = player.PlayerColor();
  if (plate->sprite.valid()) plate->color = Lighter(player.PlayerColor(), 0.7f);
  TakeHead(player);
  ShowHead(headData ? headData->slugHeadRunningSprite1 : std::string{}, "Running");
  hasHead = true;
  playerUI->SetActive(true);
  rankBadge->SetActive(false);
  scoreObj->SetActive(false);
  additionScoreObj->SetActive(false);
  usernameText->rect.anchoredPosition.x = kNameLeftWithHead;
  usernameText->rect.sizeDelta.x = kRowWidth - kNameLeftWithHead - 14.0f;
  FitName();
}

void ResultUI::ScoreAnimation(int addedScore, int totalScore, float delay) {
  additionScoreObj->SetActive(true);
  additionScoreText->text = addedScore > 0 ? "+" + std::to_string(addedScore) : std::to_string(addedScore);
  // Nothing to count up for zero or negative points: the total appears at once, without waiting
  // for the delay. The added label still shows, as "0" or "-3", and slides away on the usual
  // timing.
  if (addedScore <= 0) {
    scoreText->text = std::to_string(totalScore);
    setScore = totalScore;
  } else {
    // The tween needs a float to work on, since setScore is whole. Each step is rounded to the
    // nearest point, so 10.5 shows as 11, and the completion callback writes the exact total.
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
  // The label's y is 0, so the target x is -160. With a delay of 1 s the label slides from 1.2 to
  // 1.4 s and is then hidden, and the score counts from 1.5 to 2.0 s.
  const float target = additionScoreObj->rect.anchoredPosition.y - 160.0f;
  engine::tweens::To<float>([this] { return additionScoreObj->rect.anchoredPosition.x; },
                            [this](float x) { additionScoreObj->rect.anchoredPosition.x = x; }, target, 0.2f)
      ->SetDelay(delay + 0.2f)
      .SetTarget(this)
      .OnComplete([this] {
        additionScoreText->text.clear();
        additionScoreObj->SetActive(false);
      });
}

// Only the movement and the scaling wait for the delay. The rank text, the badge and the head
// change as soon as this is called, using the swapRank that Set stored, and the badge appears even
// if Set had hidden it.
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
  rankBadge->SetActive(true);
  // A row that was set without a slug has no head to update; for the others, gaining or losing
  // first place switches between the screaming and running pictures.
  if (hasHead) ShowHeadFor(swapRank);
}

// Any scream still running is stopped first, so a repeated call restarts it. Without an owner the
// call does no more than silence the row.
void ResultUI::PlayScream(float time, float delay) {
  engine::StopRoutine(screamRoutine_);
  if (slugAudio) slugAudio->Stop();
  if (!owner) return;
  screamRoutine_ = owner->StartCoroutine(ScreamRoutine(time, delay));
}

bool ResultUI::ScreamPlaying() const { return slugAudio && slugAudio->isPlaying(); }

engine::Routine ResultUI::ScreamRoutine(float time, float delay) {
  if (!slugAudio) co_return;
  co_await engine::WaitForSeconds(delay);
  engine::AudioSource* source = slugAudio.get();
  // A take shorter than the usual lead-in plays from its start instead of not at all.
  const float length = source->clip() ? source->clip()->length() : 0.0f;
  // A 3 s clip starts at 0.8 s, while one of 0.8 s or less starts at 0.
  source->SetTime(length > 0.8f ? 0.8f : 0.0f);
  source->SetVolume(0.0f);
  source->Play();
  // The fade lasts exactly as long as the wait below, so the sound is cut when the fade ends.
  // OutBack overshoots its target, so the volume rises briefly above 0.7 before settling there.
  engine::tweens::To<float>([source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, 0.7f,
                            time)
      ->SetEase(engine::Ease::OutBack)
      .SetTarget(this);
  co_await engine::WaitForSeconds(time);
  source->Stop();
}

ResultMatchRecapPanel::ResultMatchRecapPanel(const engine::SpriteAtlas* atlas, std::string name)
    : engine::Widget(std::move(name)) {
  rect.AnchorAt({0.5f, 0.5f}, {0, 70}, {640, 800});
  auto* plate = AddPicture(*this, "Plate", atlas, "ui/panel.png", {0.95f, 0.9f, 0.8f, 1}, true);
  plate->rect.Stretch();
  plate->raycast = true;  // the recap takes the touches meant for what lies under it
  playerNameText = AddLabel(*this, "Name", {0.5f, 1}, {0, -70}, {560, 64}, 46);
  playerRankingText = AddLabel(*this, "Place", {0.5f, 1}, {0, -136}, {560, 56}, 40, {0.85f, 0.5f, 0.05f, 1});

  // Describes one counter line. The value field points at the panel's own member pointer, so the
  // loop below both creates each label and stores it where InitPanelRoutine will look for it.
  struct Line {
    const char* caption;
    const char* name;
    const char* icon;
    float y;
    engine::Text** value;
  };
  // Lines are 90 apart, except that the total sits 110 below the track coins to leave room for the
  // dividing rule at -392.
  const Line lines[] = {{"PLACE COINS", "RankingCoins", "ui/icons/trophy.png", -240, &matchRankingCoinsText},
                        {"TRACK COINS", "CollectedCoins", "ui/icons/coin.png", -330, &matchCollectedCoinsText},
                        {"TOTAL COINS", "TotalCoins", "ui/icons/coin.png", -440, &matchTotalCoinsText},
                        {"EXPERIENCE", "Xp", "ui/icons/star.png", -550, &matchXpText}};
  for (const Line& l : lines) {
    auto* icon = AddPicture(*this, (std::string(l.name) + "Icon").c_str(), atlas, l.icon, {1, 0.8f, 0.2f, 1}, false);
    icon->rect.AnchorAt({0, 1}, {50, l.y + 32}, {64, 64});
    icon->preserveAspect = true;
    engine::Text* caption =
        AddLabel(*this, (std::string(l.name) + "Caption").c_str(), {0, 1}, {130, l.y + 28}, {300, 56}, 32);
    caption->text = l.caption;
    caption->style.alignment = engine::TextAlignment::MiddleLeft;
    *l.value = AddLabel(*this, l.name, {1, 1}, {-50, l.y + 30}, {180, 60}, 40);
    (*l.value)->style.alignment = engine::TextAlignment::MiddleRight;
  }
  auto* rule = AddPicture(*this, "TotalRule", nullptr, "", {0.55f, 0.4f, 0.3f, 0.6f}, false);
  rule->rect.AnchorAt({0.5f, 1}, {0, -392}, {540, 4});

  xpProgressBar = Add<XpProgressBar>(atlas);
  xpProgressBar->rect.anchorMin = xpProgressBar->rect.anchorMax = xpProgressBar->rect.pivot = {0.5f, 1};
  xpProgressBar->rect.anchoredPosition = {0, -650};
}

// Parameters are taken by value because the coroutine goes on using them after its caller has
// returned. A null player gives an empty name and a bar that starts from level 0.
engine::Routine ResultMatchRecapPanel::InitPanelRoutine(PlayerDataRef playerdata, std::string rankingOrdinal,
                                                        int collectedCoins, int rankingCoins, int collectedXp,
                                                        int totalXp) {
  using UsefulScripts::Utilities;
  playerNameText->text = playerdata ? playerdata->playerName : "";
  // Same fitting as a row's name, in a box 560 wide: 10 characters stay at the full 46, 20 shrink
  // to 35, and 22 is the smallest size.
  const float chars = static_cast<float>(std::max<std::size_t>(playerNameText->text.size(), 1));
  playerNameText->style.fontSize = std::clamp(playerNameText->rect.sizeDelta.x / (0.8f * chars), 22.0f, 46.0f);
  playerRankingText->text = ToUpperName(rankingOrdinal) + " PLACE";
  for (engine::Text* t : {matchRankingCoinsText, matchCollectedCoinsText, matchTotalCoinsText, matchXpText})
    t->text = "0";
  // Read once, before any waiting, so a player record that changes while the counters run does not
  // shift the bar's starting point.
  const float startLevel = playerdata ? playerdata->PlayerLevel() : 0.0f;
  xpProgressBar->SetLevel(startLevel);

  engine::Routine ranking = Utilities::CountTextRoutine(matchRankingCoinsText, 0, rankingCoins, "");
  co_await ranking;
  co_await engine::WaitForSeconds(0.1f);
  engine::Routine collected = Utilities::CountTextRoutine(matchCollectedCoinsText, 0, collectedCoins, "");
  co_await collected;
  co_await engine::WaitForSeconds(0.1f);
  // The total counts from 0 to the sum of the two lines above it, for example 30 + 12 = 42, and
  // starts only after both have finished and a 0.1 s pause has passed.
  engine::Routine total = Utilities::CountTextRoutine(matchTotalCoinsText, 0, rankingCoins + collectedCoins, "");
  co_await total;
  co_await engine::WaitForSeconds(0.1f);
  engine::Routine xp = Utilities::CountTextRoutine(matchXpText, 0, collectedXp, "");
  co_await xp;
  // The bar's end comes from totalXp through the level curve, not from the player record, while
  // the counter above shows only the experience passed as collectedXp.
  engine::Routine bar = xpProgressBar->SetLevelAnimationRoutine(startLevel, LevelFor(totalXp));
  co_await bar;
}

}  // namespace slugrace
