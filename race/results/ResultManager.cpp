/*
 * Shows the outcome of a round and, after the last one, of the whole match. Awake builds the
 * widgets, Start reads the subscribed match into them, and ShowResultRoutine then plays a timed
 * sequence: the round table, a slide to the standings, the rank swaps, and the choice between a
 * Next button and a waiting block. From there the Next button drives NextOrExit, which either
 * starts another round or steps through winner card, recap and exit by means of flags. Socket
 * events arrive in parallel and change the same match, counters and tabs, so the sequence counts
 * players again after its pauses. Calls to the backend and the player's profile go through the
 * replaceable callbacks in services.
 */
#include "race/results/ResultManager.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "engine/render/SpriteAtlas.h"
#include "race/RhythmManager.h"
#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"
#include "race/widgets/FitText.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

// Distance between the two table groups. The standings start 1920 to the right of the round table,
// and moving the parent view to -1920 puts them at 0 and the round table at -1920.
constexpr float kTableOffset = 1920.0f;
constexpr float kTablesTop = 230.0f;  // below the title and the round number
constexpr float kTableWidth = 700.0f;
constexpr float kRowPitch = 112.0f;   // the first row is scaled to 1.1
// Where the tables end above the bottom of the screen: over the Next button, and in an online
// match over the waiting block and the player tabs too.
constexpr float kTablesBottomLocal = 250.0f;
constexpr float kTablesBottomOnline = 594.0f;

// Lets a late answer check that the player is still on the expected scene before it changes
// scenes.
bool ActiveSceneIs(std::string_view name) { return engine::SceneManager::GetActiveScene().name() == name; }

void AbortToWorldMap() {
  if (GameManager* gm = GameManager::Instance()) gm->AbortMatchAndReturnToWorldMap(false);
}

// Without a GameManager no box appears, and none of the button handlers will run.
void ShowBox(std::string_view title, std::string_view message, std::vector<TextBoxButton> buttons, bool priority) {
  if (GameManager* gm = GameManager::Instance()) gm->ShowGlobalErrorBox(title, message, buttons, priority);
}

// Scrolls a list to a normalised height (0: the bottom, 1: the top).
void ScrollTo(engine::ScrollView* view, float y, float time, float delay) {
  // The lambdas keep a raw pointer to the view. SetTarget registers the tween under that widget,
  // which is how KillTweensUnder finds it when the screen is destroyed.
  engine::tweens::To<float>([view] { return view->verticalNormalizedPosition(); },
                            [view](float v) { view->SetVerticalNormalizedPosition(v); }, y, time)
      ->SetDelay(delay)
      .SetEase(engine::Ease::Linear)
      .SetTarget(view);
}

// Rows stand at fixed places from the top of their list; the list is as tall as its rows.
void PlaceRow(engine::Widget* content, engine::Widget* row, std::size_t index) {
  // With a pitch of 112, index 0 is centred at -56 and index 2 at -280, where the content becomes
  // 336 tall. Each call overwrites the height, so rows must be placed in ascending order.
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
  row->rect.anchoredPosition = {0, -kRowPitch * (0.5f + static_cast<float>(index))};
  content->rect.sizeDelta.y = kRowPitch * static_cast<float>(index + 1);
}

// A table runs from under the titles down to `bottom` above the screen's foot, so a taller
// screen shows more rows.
void PlaceTable(engine::ScrollView* table, float bottom) {
  // The anchors span the parent's full height, so the negative height in sizeDelta is what is cut
  // off it. With a bottom of 250 the cut is 480: on a 1280 high layout the table is 800 tall and
  // starts 230 below the top.
  table->rect.anchorMin = {0.5f, 0};
  table->rect.anchorMax = {0.5f, 1};
  table->rect.pivot = {0.5f, 1};
  table->rect.anchoredPosition = {0, -kTablesTop};
  table->rect.sizeDelta = {kTableWidth, -(kTablesTop + bottom)};
}

// Slides a widget's anchored x to `x`.
void SlideX(engine::Widget* w, float x, float time, float delay, engine::Ease ease) {
  // Only x is animated, so the height a row got from PlaceRow is kept. As in ScrollTo, the target
  // must be the widget itself for the cleanup to reach the tween.
  engine::tweens::To<float>([w] { return w->rect.anchoredPosition.x; }, [w](float v) { w->rect.anchoredPosition.x = v; },
                            x, time)
      ->SetDelay(delay)
      .SetEase(ease)
      .SetTarget(w);
}

}  // namespace

// Connects the screen to the live server and profile. The callbacks look up their singleton each
// time they are called, so the struct can be filled before those objects exist, and a missing
// server is reported through the fail callback instead of being ignored.
ResultServices ServerResultServices() {
  ResultServices s;
  s.notifyRoundViewed = [](int matchId, std::function<void()> ok, ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    server->POST_NotifyRoundViewed(matchId, [ok](const auto&) { ok(); },
                                   [fail](const HandledError<>& e) { fail(e.message); });
  };
  s.startRound = [](int matchId, std::optional<std::vector<int>> kick, std::function<void()> ok,
                    ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    // The returned user list is dropped; the caller learns only that the call succeeded. The list
    // of players to kick is passed on as it is, including when it is absent.
    server->POST_StartRound(matchId, kick, [ok](const BUserList&) { ok(); },
                            [fail](const HandledError<>& e) { fail(e.message); });
  };
  // The screen uses this twice: ShowWinnerScreen sends with discreet set to true, and the recap
  // sends again with false if no answer was stored.
  s.sendEventData = [](const SendEventDataHelper& info, bool discreet,
                       std::function<void(const BSendEventDataResponse&)> ok, ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    server->POST_SendEventData(info.eventInstanceID, info.xp, info.coins, info.eventData, discreet, ok,
                               [fail](const HandledError<>& e) { fail(e.message); });
  };
  // The signed-in player's profile: its participant, balance, rewards and tournament rounds.
  auto profile = []() -> PlayerManager* {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->CurrentPlayer() : nullptr;
  };
  s.recordedEventRounds = [profile]() -> std::optional<std::vector<BEventDataToSerialize>> {
    PlayerManager* p = profile();
    return p ? p->EventRoundsToSend() : std::nullopt;
  };
  // Falls back to the local profile's participant when there is no signed-in player or that player
  // has no participant data yet.
  s.localPlayer = [profile]() -> PlayerDataRef {
    PlayerManager* p = profile();
    return p && p->CurrentPlayerData() ? p->CurrentPlayerData() : CurrentLocalProfile().participant;
  };
  s.localCoins = [profile] {
    PlayerManager* p = profile();
    return p ? p->Coins() : 0;
  };
  // The caller passes the new balance and XP, not the amounts gained, so the reward must already
  // be included in them.
  s.grantRewards = [profile](int coins, int xp) {
    if (PlayerManager* p = profile()) {
      p->SetCoins(coins);
      p->UpdateXp(xp);
    }
  };
  return s;
}

// The canvas is made here and not in Awake, so the destructor has a widget tree to walk even if
// Awake never ran.
ResultManager::ResultManager() : canvas_(std::make_unique<engine::Canvas>("Result")) {}

namespace {
// Tweens are killed by target, one widget at a time. The walk has to go through the children,
// because the rows and scroll views carry tweens of their own.
void KillTweensUnder(engine::Widget* w) {
  engine::tweens::Kill(w);
  for (const auto& child : w->children()) KillTweensUnder(child.get());
}
}  // namespace

// The slides and scrolls hold the widgets they move; none may outlive the screen.
ResultManager::~ResultManager() { KillTweensUnder(canvas_.get()); }

// Builds the widget tree without reading the match. Anything that depends on the match type, the
// host role or the players is set later in Start.
void ResultManager::Awake() {
  canvas_->sortingOrder = 10;
  auto* back = canvas_->Add<engine::Image>("BackGround");
  back->rect.Stretch();
  back->raycast = false;
  back->color = {0.16f, 0.42f, 0.3f, 1};
  if (atlas) back->sprite = atlas->Get("ui/results_back.png");
  if (back->sprite.valid()) back->color = engine::Color::white();
  backGround_ = back;

  // Both tables side by side; sliding the view brings the standings in.
  resultView_ = canvas_->Add<engine::Widget>("ResultView");
  resultView_->rect.Stretch();
  // Each table has its title and the round number above it, so they slide in together.
  for (int table = 0; table < 2; ++table) {
    engine::Widget* group = resultView_->Add<engine::Widget>(table == 0 ? "RoundTable" : "StandingsTable");
    group->rect.Stretch();
    group->rect.anchoredPosition.x = table == 0 ? 0.0f : kTableOffset;
    tableGroups_[table] = group;
    engine::Text* title = AddScreenLabel(*group, "Title", {0.5f, 1}, {0, -90}, {480, 84}, 62);
    title->text = table == 0 ? "RESULTS" : "STANDINGS";
    auto* pill = AddArt(*group, "RoundBack", "ui/pill.png", {0.2f, 0.15f, 0.25f, 1}, true);
    pill->rect.AnchorAt({0.5f, 1}, {0, -170}, {300, 58});
    pill->pixelsPerUnitMultiplier = 2.0f;
    roundTexts_[table] = AddScreenLabel(*pill, "RoundNumber", {0.5f, 0.5f}, {0, 0}, {270, 44}, 32);
  }
  raceResultScrollRect_ = tableGroups_[0]->Add<engine::ScrollView>("RaceResultScrollRect");
  // This bottom is provisional, since the match type is not known yet. Start places both tables
  // again with the bottom that fits the match.
  PlaceTable(raceResultScrollRect_, kTablesBottomLocal);
  raceResultScrollRect_->color = {0, 0, 0, 0};
  raceResultContent_ = raceResultScrollRect_->content;
  tournamentResultScrollRect_ = tableGroups_[1]->Add<engine::ScrollView>("TournamentResultScrollRect");
  PlaceTable(tournamentResultScrollRect_, kTablesBottomLocal);
  tournamentResultScrollRect_->color = {0, 0, 0, 0};
  tournamentResultContent_ = tournamentResultScrollRect_->content;

  endPanel_ = canvas_->Add<engine::Widget>("EndPanel");
  endPanel_->rect.Stretch();
  auto* endBack = AddArt(*endPanel_, "EndBackGround", "ui/results_back.png", {0.16f, 0.42f, 0.3f, 1}, false);
  endBack->rect.Stretch();
  if (endBack->sprite.valid()) endBack->color = {1.0f, 0.93f, 0.7f, 1};
  endPaneSpawnersObject_ = endPanel_->Add<engine::Widget>("EndPanelDecoration");
  endPaneSpawnersObject_->rect.Stretch();
  // Stars turning round the card.
  const engine::Vector2 starPlaces[] = {{-290, 360}, {300, 330}, {-300, -250}, {290, -290}, {-250, 470}, {250, 480}};
  for (std::size_t i = 0; i < std::size(starPlaces); ++i) {
    // The fallback colour has zero alpha, so without the star art nothing is drawn instead of a
    // solid square.
    auto* star = AddArt(*endPaneSpawnersObject_, "Star", "ui/icons/star.png", {1, 0.85f, 0.3f, 0}, false);
    // Even stars are 90 wide and odd ones 64. LateUpdate uses the same parity to turn them in
    // opposite directions.
    const float size = i % 2 == 0 ? 90.0f : 64.0f;
    star->rect.AnchorAt({0.5f, 0.5f}, starPlaces[i], {size, size});
    star->rect.rotation = 17.0f * static_cast<float>(i);
    star->preserveAspect = true;
    winnerStars_.push_back(star);
  }
  auto* card = AddArt(*endPanel_, "WinnerCard", "ui/panel.png", {0.95f, 0.9f, 0.8f, 1}, true);
  winnerCard_ = card;
  card->rect.AnchorAt({0.5f, 0.5f}, {0, 60}, {560, 700});
  auto* crown = AddArt(*card, "Crown", "ui/icons/crown.png", {1, 0.8f, 0.2f, 1}, false);
  crown->rect.AnchorAt({0.5f, 1}, {0, 60}, {150, 150});
  crown->preserveAspect = true;
  auto* caption = AddScreenLabel(*card, "WinnerCaption", {0.5f, 1}, {0, -120}, {440, 84}, 64);
  caption->text = "WINNER";
  caption->style.color = {0.85f, 0.5f, 0.05f, 1};
  endUI_.atlas = atlas;
  endUI_.sprite = AddArt(*card, "WinnerHead", "", engine::Color::white(), false);
  endUI_.sprite->rect.AnchorAt({0.5f, 0.5f}, {0, -20}, {270, 270});
  endUI_.sprite->preserveAspect = true;
  // The eyes are a child stretched over the head and keep their aspect in the same way, so the two
  // pictures stay aligned when the head is resized.
  winnerEyes_ = endUI_.sprite->Add<engine::Image>("Eyes");
  winnerEyes_->rect.Stretch();
  winnerEyes_->preserveAspect = true;
  winnerEyes_->raycast = false;
  auto* winnerName = card->Add<FitText>("WinnerName");
  winnerName->rect.AnchorAt({0.5f, 0}, {0, 110}, {500, 80});
  winnerName->maxFontSize = winnerName->style.fontSize = 52;
  winnerName->minFontSize = 20;
  winnerName->style.bold = true;
  winnerName->style.color = {0.22f, 0.14f, 0.1f, 1};
  endUI_.text = winnerName;
  endPanel_->SetActive(false);

  recap_ = canvas_->Add<ResultMatchRecapPanel>(atlas);
  recap_->SetActive(false);

  // Holds the player tabs of an online match. For other match types Start destroys it and clears
  // the pointer.
  userPanelContent_ = canvas_->Add<engine::Widget>("UserPanelContent");
  userPanelContent_->rect.AnchorAt({0.5f, 0}, {0, 500}, {680, 84});
  waitingBlock_ = canvas_->Add<engine::Widget>("WaitingOtherPlayer");
  // The host's height is used until Start knows whether this player is the host or a client.
  waitingBlock_->rect.AnchorAt({0.5f, 0}, {0, waitingPlayersYAnchoredPosHost}, {680, 130});
  auto* waitingBack = AddArt(*waitingBlock_, "WaitingBack", "ui/pill.png", {0.2f, 0.15f, 0.25f, 0.9f}, true);
  waitingBack->rect.Stretch();
  waitingBack->pixelsPerUnitMultiplier = 1.5f;
  waitingCaption_ = AddScreenLabel(*waitingBlock_, "Caption", {0.5f, 0.5f}, {0, 24}, {620, 54}, 36);
  waitingCaption_->text = "WAITING OTHER PLAYERS";
  waitingCounter_ = AddScreenLabel(*waitingBlock_, "PlayerNum", {0.5f, 0.5f}, {0, -34}, {300, 46}, 32);

  nextButton_ = AddScreenButton(*canvas_, "Next", "NEXT", {0.5f, 0}, {0, 130}, {360, 110});
  SkinButton(nextButton_, "ui/button.png");
  nextButton_->onClick.Add([this] { NextOrExit(); });
  backButton_ = AddScreenButton(*canvas_, "Back", "", {0, 1}, {16, -16}, {84, 84});
  SkinButton(backButton_, "ui/button_round.png");
  if (engine::Widget* c = backButton_->Find("Caption")) c->SetActive(false);
  auto* backIcon = AddArt(*backButton_, "Icon", "ui/icons/back.png", {1, 1, 1, 0}, false);
  backIcon->rect.Stretch(18);
  backIcon->preserveAspect = true;
  backButton_->onClick.Add([this] { UI_Event_Back(); });
}

// Adds a picture that never takes clicks, so decoration cannot block the buttons. With valid art
// the colour is left alone and the image may be sliced; without it the fallback tint is used. An
// empty file name skips the lookup, as for the winner's head, whose sprite is set later.
engine::Image* ResultManager::AddArt(engine::Widget& parent, const char* name, const char* file,
                                     engine::Color fallback, bool sliced) const {
  auto* img = parent.Add<engine::Image>(name);
  img->raycast = false;
  if (atlas && file[0]) img->sprite = atlas->Get(file);
  if (img->sprite.valid()) {
    if (sliced) img->type = engine::Image::Type::Sliced;
  } else {
    img->color = fallback;
  }
  return img;
}

// If the atlas or the art is missing, the button keeps the plain look AddScreenButton gave it.
void ResultManager::SkinButton(engine::Button* button, const char* file) const {
  if (!atlas) return;
  engine::Sprite art = atlas->Get(file);
  if (!art.valid()) return;
  button->sprite = art;
  button->type = engine::Image::Type::Sliced;
  button->color = engine::Color::white();
}

// The handlers capture this, so they are held only while the component is enabled. Clearing the
// list first keeps a second enable from subscribing twice and handling each event two times.
void ResultManager::OnEnable() {
  engine::UIEventSystem::Main().Add(canvas_.get());
  engine::Log::Info("LoadResultEnable");
  subscriptions_.clear();
  subscriptions_.push_back(SocketServer::OnRoundViewed.Subscribe([this](const BCurrentStateInfo& i) { OnRoundViewed(i); }));
  subscriptions_.push_back(
      SocketServer::OnMatchStatusChange.Subscribe([this](const MMatchState& s) { OnMatchStatusChange(s); }));
  subscriptions_.push_back(
      SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); }));
}

void ResultManager::OnDisable() {
  subscriptions_.clear();
  engine::UIEventSystem::Main().Remove(canvas_.get());
}

// Runs after the frame's other updates, so the scale, the visibility of the tables and the star
// rotation follow the positions the tweens have reached.
void ResultManager::LateUpdate() {
  // The whole 720 x 1280 layout stays on screen: a window wider than that shape matches its
  // height, a narrower one its width.
  const int w = engine::Screen::width();
  const int h = engine::Screen::height();
  // The reference shape is 720 / 1280 = 0.5625. A 1920 x 1080 window gives about 1.78 and matches
  // the height, while 1080 x 1920 is exactly 0.5625, not greater, and matches the width. The test
  // on h avoids a division by zero.
  const bool wide = h > 0 && static_cast<float>(w) / static_cast<float>(h) > canvas_->referenceResolution.x / canvas_->referenceResolution.y;
  canvas_->matchWidthOrHeight = wide ? 1.0f : 0.0f;
  canvas_->SetScreenSize(w, h);
  // A caption without a counter sits in the middle of its block.
  waitingCaption_->rect.anchoredPosition.y = waitingCounter_->text.empty() ? 0.0f : 24.0f;
  // A table slid out of sight is switched off, not drawn off the screen.
  const float halfScreen = canvas_->screenRect().width / canvas_->scaleFactor() / 2;
  for (engine::Widget* group : tableGroups_) {
    // A group's place is its own offset plus the sliding parent's. On a 1920 x 1080 window half
    // the screen is about 1138 units, and the waiting standings begin at 1920 - 350 = 1570, so
    // they are off. Once the parent is at -1920 they stand at 0 and are on.
    const float x = resultView_->rect.anchoredPosition.x + group->rect.anchoredPosition.x;
    group->SetActive(x - kTableWidth / 2 < halfScreen && x + kTableWidth / 2 > -halfScreen);
  }
  // Multiplying by the frame time keeps the spin at 30 and -45 degrees per second at any frame
  // rate.
  if (endPanel_->activeSelf())
    for (std::size_t i = 0; i < winnerStars_.size(); ++i)
      winnerStars_[i]->rect.rotation += (i % 2 == 0 ? 30.0f : -45.0f) * engine::Time::deltaTime();
}

bool ResultManager::NextShown() const { return nextButton_->activeSelf(); }
bool ResultManager::WaitingShown() const { return waitingBlock_->activeSelf(); }
const std::string& ResultManager::WaitingCaption() const { return waitingCaption_->text; }
const std::string& ResultManager::WaitingCounter() const { return waitingCounter_->text; }
// Stays true during the recap as well, because the recap hides the card and the stars but leaves
// the end panel active as its backdrop.
bool ResultManager::WinnerShown() const { return endPanel_->activeSelf(); }
const std::string& ResultManager::WinnerText() const { return endUI_.text->text; }
bool ResultManager::RecapShown() const { return recap_->activeSelf(); }

void ResultManager::ShowNext(bool shown) { nextButton_->SetActive(shown); }

// The strings are taken by value on purpose: ShowResultRoutine passes the caption's current text
// back in to keep it, and the copy makes it harmless to move that text into its own source.
void ResultManager::SetWaiting(bool shown, std::string caption, std::string counter) {
  waitingBlock_->SetActive(shown);
  waitingCaption_->text = std::move(caption);
  waitingCounter_->text = std::move(counter);
}

// The services callback has priority, so a configured screen can stand in another participant for
// the local one.
PlayerDataRef ResultManager::LocalPlayer() const {
  if (services.localPlayer) return services.localPlayer();
  return CurrentLocalProfile().participant;
}

// Gives the race ids of the players who have already seen this round, as GameManager records them,
// or an empty list without a GameManager.
std::vector<int> ResultManager::Viewers() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetPlayersWhoViewed() : std::vector<int>{};
}

int ResultManager::ViewerCount() const { return match_ ? CountViewers(match_->players, Viewers()) : 0; }

// Without a match it logs and returns before the sequence starts. match_ then stays null, and the
// button and socket handlers test for that themselves.
void ResultManager::Start() {
  GameManager* gm = GameManager::Instance();
  match_ = gm ? gm->GetSubscribedMatch() : nullptr;
  if (!match_) {
    engine::Log::Error("RESULT SCREEN ERROR: NO MATCH");
    return;
  }
  // This must be worked out before ShowResultRoutine advances currentRoundIndex. With three rounds
  // and index 2, 3 == 2 + 1 is true; after the advance the same test would fail.
  IsLastRound = static_cast<int>(match_->roundsData.size()) == match_->currentRoundIndex + 1;
  engine::Log::Info("LoadResultStart");
  endPanel_->SetActive(false);
  recap_->SetActive(false);
  if (RhythmManager* rhythm = RhythmManager::Instance(); rhythm && !rhythm->IsPlayingRaceMusic())
    rhythm->PlayRaceMusic(true);
  waitingBlock_->SetActive(false);
  ShowNext(false);
  // Dragging is off while the sequence scrolls the lists itself. Only the standings get it back,
  // at the end of ShowResultRoutine.
  raceResultScrollRect_->vertical = false;
  tournamentResultScrollRect_->vertical = false;
  const float bottom = match_->matchType == MatchType::Online ? kTablesBottomOnline : kTablesBottomLocal;
  PlaceTable(raceResultScrollRect_, bottom);
  PlaceTable(tournamentResultScrollRect_, bottom);
  // The index is zero-based, so 0 reads as round 1. The lower limit of 1 keeps the total from
  // reading 0 when there is no round data.
  for (engine::Text* t : roundTexts_)
    t->text = "ROUND " + std::to_string(match_->currentRoundIndex + 1) + " OF " +
              std::to_string(std::max<std::size_t>(match_->roundsData.size(), 1));

  if (match_->matchType == MatchType::Online) {
    waitingBlock_->rect.anchoredPosition.y =
        match_->isPlayerHost ? waitingPlayersYAnchoredPosHost : waitingPlayersYAnchoredPosClient;
    // Players may have reported in before this screen opened, and no event will come for them
    // here, so their tabs are marked from the stored list.
    const std::vector<int> viewed = Viewers();
    // The tabs share the panel's width, however many players there are.
    const float width = 680.0f / static_cast<float>(std::max<std::size_t>(match_->players.size(), 1));
    // The first tab's centre is half a share in from the left edge of the 680 wide panel. With
    // four players the share is 170 and the centres are -255, -85, 85 and 255; the tabs are capped
    // at 110 wide. With eight, the share is 85 and each tab is 77.
    float x = -340.0f + width / 2;
    for (const PlayerDataRef& p : match_->players) {
      auto* tab = userPanelContent_->Add<UserTabUI>(atlas, "UserTab" + std::to_string(p->racePlayerID));
      tab->rect.anchoredPosition = {x, 0};
      tab->rect.sizeDelta = {std::min(width - 8.0f, 110.0f), 84};
      x += width;
      tab->Init(p->racePlayerID, ToUpperName(p->playerName), p->currentMatchHandle ? p->AssignedSlugData() : nullptr,
                true);
      if (!p->isConnected) tab->SetLeavedMatch();
      if (std::find(viewed.begin(), viewed.end(), p->racePlayerID) != viewed.end()) tab->SetConnected(true, {});
      usersTabs.push_back(tab);
    }
  } else {
    // usersTabs is emptied together with the panel, so OnRoundViewed finds no pointer to a
    // destroyed tab.
    userPanelContent_->Destroy();
    userPanelContent_ = nullptr;
    usersTabs.clear();
  }
  StartCoroutine(ShowResultRoutine());
}

// The playback from the first row to the choice of what comes next. Its pauses are matched to the
// tween times, so changing a duration in one place means checking the wait that follows it. On an
// online host it keeps running afterwards to watch for missing players.
engine::Routine ResultManager::ShowResultRoutine() {
  RaceMatch& match = *match_;
  if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, 0.0f);
  co_await engine::WaitForSeconds(0.2f);

  // Parks both tables far off the screen, where LateUpdate switches them off, so the rows can be
  // built and laid out unseen.
  resultView_->rect.anchoredPosition.x = 10000.0f;
  const bool online = match.matchType == MatchType::Online;
  // Gives the table reference below something to bind to when the round has no results. It lives
  // in the coroutine's frame, so it stays valid across the waits until BuildStandings reads it.
  std::vector<BRoundMetaData> none;
  RoundResultData* results = match.GetCurrentRoundResults();
  std::vector<BRoundMetaData>& table = results ? results->playerRoundResult : none;

  const std::vector<RoundRow> rows = ApplyRoundTable(match.players, table, online, rowScale);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = raceResultContent_->Add<ResultUI>(atlas);
    row->owner = this;
    PlaceRow(raceResultContent_, row, i);
    row->Set(*rows[i].player, rows[i].score, rows[i].rank, std::nullopt, rows[i].scale, false, -1, false, true);
    roundRows_.push_back(row);
  }
  co_await engine::WaitForSeconds(0.4f);

  resultView_->rect.anchoredPosition.x = 0.0f;
  const RowEntrySchedule entry = ScheduleRowEntries(static_cast<int>(roundRows_.size()));
  for (std::size_t k = 0; k < roundRows_.size(); ++k) {
    ResultUI* row = roundRows_[k];
    // Remembers the row's final x, moves the row 2000 to the right and lets the tween bring it
    // back. The scream is timed 0.1 seconds before the row's own delay.
    const float x = row->rect.anchoredPosition.x;
    row->rect.anchoredPosition.x = x + 2000.0f;
    SlideX(row, x, 0.4f, entry.delays[k], engine::Ease::OutBack);
    row->PlayScream(0.6f, entry.delays[k] - 0.1f);
  }
  if (entry.scrolls) ScrollTo(raceResultScrollRect_, 0.0f, entry.scrollDuration, entry.scrollDelay);
  // The old index is kept because BuildStandings needs the round just shown, while the code after
  // it needs the number of rounds played. After the first round these are 0 and 1. The results
  // were fetched before the increment for the same reason.
  const int roundIndex = match.currentRoundIndex;
  match.currentRoundIndex += 1;
  co_await engine::WaitForSeconds(entry.waitAfter);
  if (entry.scrolls) ScrollTo(raceResultScrollRect_, 1.0f, 0.5f, 0.0f);
  co_await engine::WaitForSeconds(2.0f);

  const std::vector<StandingsRow> standings = BuildStandings(match.players, table, roundIndex, rowScale);
  bool swap = false;
  for (std::size_t j = 0; j < standings.size(); ++j) {
    const StandingsRow& s = standings[j];
    auto* row = tournamentResultContent_->Add<ResultUI>(atlas);
    row->owner = this;
    PlaceRow(tournamentResultContent_, row, j);
    // The row is built in its old position with its old score and rank. ScoreAnimation and the
    // swap below bring it to the new ones.
    row->Set(*s.player, s.shownScore, s.currentRank, s.newRank, s.scale, false, s.swapIndex, true, false);
    if (s.animate) {
      row->ScoreAnimation(s.addedScore, s.totalScore, s.scoreDelay);
      swap = true;
    }
    standingsRows_.push_back(row);
  }

  // After the last round the index equals roundsCount and nothing is sent, since no next round has
  // to wait for the viewers.
  if (online && match.currentRoundIndex != match.roundsCount) {
    if (services.notifyRoundViewed)
      services.notifyRoundViewed(match.ID, [] {},
                                 [](const std::string& m) { engine::Log::Info("Cannot notify viewed: " + m); });
    else
      engine::Log::Info("Cannot notify viewed: no service");
  }
  SlideX(resultView_, -kTableOffset, 0.8f, 0.0f, engine::Ease::OutQuad);
  co_await engine::WaitForSeconds(3.0f);

  if (swap) {
    std::vector<std::pair<float, float>> places;  // the scale and height of every row before anything moves
    for (ResultUI* r : standingsRows_) places.emplace_back(r->rect.localScale.x, r->rect.anchoredPosition.y);
    for (ResultUI* r : standingsRows_) {
      // swapIndex is a position in the list of places, and a value outside it means the row does
      // not move. A row with swapIndex 0 takes the scale of the first row and its height of -56.
      if (r->swapIndex < 0 || r->swapIndex >= static_cast<int>(places.size())) continue;
      const auto& [scale, y] = places[static_cast<std::size_t>(r->swapIndex)];
      r->SwapAnimation(scale, y, 0.4f, 0.0f);
    }
    co_await engine::WaitForSeconds(3.0f);
  }

  // The index now counts the rounds played, so it equals the number of rounds exactly when the
  // last one has been shown.
  if (match.currentRoundIndex == static_cast<int>(match.roundsData.size())) nextIsWinnerScreen = true;
  waitingForPlayers = false;
  const int connected = ConnectedParticipants(match.players);
  const int viewers = ViewerCount();
  // The last round comes first because nobody has to wait for the winner screen. After that, if
  // the match is offline or everyone has viewed, the host gets Next and a client waits for the
  // host. Otherwise everyone waits for the missing viewers.
  if (nextIsWinnerScreen) {
    ShowNext(true);
  } else if (!online || connected == viewers) {
    if (match.isPlayerHost) {
      ShowNext(true);
    } else {
      SetWaiting(true, "WAITING ROUND START", "");
      ShowNext(false);
    }
  } else {
    // Besides leading the host into the loop below, this flag lets
    // WaitGameManagerRoundViewAndUpdate refresh the counter.
    waitingForPlayers = true;
    SetWaiting(true, waitingCaption_->text, ViewersCounter(viewers, connected));
    ShowNext(false);
  }
  // The scroll takes 0.4 seconds per player, so five players give 2 seconds, and the wait below
  // uses the same value to let it finish before the way back starts.
  const float down = 0.4f * static_cast<float>(match.players.size());
  ScrollTo(tournamentResultScrollRect_, 0.0f, down, 0.0f);
  co_await engine::WaitForSeconds(down);
  ScrollTo(tournamentResultScrollRect_, 1.0f, 0.5f, 0.0f);
  co_await engine::WaitForSeconds(0.5f);
  tournamentResultScrollRect_->vertical = true;
  sequenceDone_ = true;
  if (!match.isPlayerHost || !waitingForPlayers) co_return;

  // Counted again because players may have left during the scrolls. A count of one or less leaves
  // nobody to play against, so the match is aborted.
  waitingPlayersNum = ConnectedParticipants(match.players);
  if (waitingPlayersNum <= 1) {
    AbortMatch();
    waitingForPlayers = false;
    co_return;
  }
  float timer = GameData::Settings().resultScreenMinTimeToWaitMissingPlayers;
  // Checks once a frame. When the time runs out, Next appears but the loop goes on: if the missing
  // players still arrive, the flag is cleared and Next starts the round without asking.
  // OnPlayerLeaveMatch lowers waitingPlayersNum, so a departure can also end the wait.
  while (true) {
    if (ViewerCount() >= waitingPlayersNum) {
      isProceedingWithMissingPlayers = false;
      waitingBlock_->SetActive(false);
      ShowNext(true);
      break;
    }
    timer -= engine::Time::deltaTime();
    if (timer <= 0.0f) {
      ShowNext(true);
      isProceedingWithMissingPlayers = true;
    }
    co_await engine::NextFrame();
  }
}

void ResultManager::OnRoundViewed(const BCurrentStateInfo& info) {
  for (UserTabUI* tab : usersTabs)
    if (tab->RacePlayerID() == info.id_player) tab->SetConnected(true, {});
  StartCoroutine(WaitGameManagerRoundViewAndUpdate());
}

// The counts come from GameManager's list and not from the event itself, so the short pause gives
// that list time to take in the new viewer. match_ is tested only after it.
engine::Routine ResultManager::WaitGameManagerRoundViewAndUpdate() {
  co_await engine::WaitForSeconds(0.2f);
  if (!match_) co_return;
  const int viewers = ViewerCount();
  const int connected = ConnectedParticipants(match_->players);
  if (waitingForPlayers) waitingCounter_->text = ViewersCounter(viewers, connected);
  // Only clients change their caption here. The host's switch from waiting to Next is made by the
  // loop in ShowResultRoutine.
  if (!match_->isPlayerHost && viewers == connected) {
    waitingCaption_->text = "WAITING ROUND START";
    waitingCounter_->text.clear();
  }
}

// Every change of status is stored, but only the two round states below move the game on to the
// next round. This is how clients leave the screen without a Next button.
void ResultManager::OnMatchStatusChange(const MMatchState& state) {
  if (!match_) return;
  match_->currentMatchBackendStatus = state.status;
  match_->currentMatchBackendRoundStatus = state.roundStatus;
  if (state.roundStatus != "tracing" && state.roundStatus != "computing") return;
  // The service's round number names the round to play, whether or not this screen's sequence
  // got as far as counting the round just shown.
  if (state.roundNum > 0) match_->currentRoundIndex = state.roundNum;
  if (GameManager* gm = GameManager::Instance()) gm->Event_StartRound();
}

void ResultManager::OnPlayerLeaveMatch(const BUser& user) {
  // After the last round a departure no longer matters, because the remaining steps need no other
  // player.
  if (!match_ || match_->matchType != MatchType::Online || IsLastRound) return;
  PlayerDataRef local = LocalPlayer();
  for (const PlayerDataRef& p : match_->players) {
    if (p->racePlayerID != user.id) continue;
    // The player must be marked before the recount below, or the totals would still include them.
    p->SetDisconnected();
    if (p == local)
      ShowBox("RACE ABORTED", "Host moved forward without you", {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)},
              true);
  }
  waitingPlayersNum = ConnectedParticipants(match_->players);
  if (waitingPlayersNum < 2)
    AbortMatch();
  else
    waitingCounter_->text = ViewersCounter(ViewerCount(), waitingPlayersNum);
}

void ResultManager::AbortMatch() {
  ShowBox("RACE ABORTED", "All players left the match", {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)}, true);
}

// NO has no handler, so it leaves the screen as it was; only YES abandons the match.
void ResultManager::UI_Event_Back() {
  ShowBox("ABORT MATCH", "Are you sure you want to abandon current match?",
          {TextBoxButton("NO"), TextBoxButton("YES", AbortToWorldMap)}, false);
}

// Both outcomes lead to the world map, so a failed request does not hold the player here. The
// callbacks capture nothing from this object and check the active scene first, so they can run
// after the screen is gone. The argument is ignored.
void ResultManager::UnsuscribeMatch(bool) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->Event_UnsuscribeMatch(
      [] {
        if (ActiveSceneIs("Result"))
          if (GameManager* g = GameManager::Instance()) g->ChangeSceneWhitTransition("WorldMap");
      },
      [] {
        engine::Log::Info("CANNOT UNSUSCRIBE MATCH");
        if (!ActiveSceneIs("WorldMap"))
          if (GameManager* g = GameManager::Instance()) g->ChangeSceneWhitTransition("WorldMap");
      });
}

// The stage flags are set one after another and never cleared, so the latest stage must be tested
// first. A local match goes from winner to exit; the others go from winner to recap to exit. With
// no flag set, the button starts the next round.
void ResultManager::NextOrExit() {
  if (!match_) return;
  if (nextIsExit) {
    if (match_->matchType == MatchType::Online) {
      UnsuscribeMatch(false);
    } else if (ActiveSceneIs("Result")) {
      // A race from a building of the single-player map goes back to that map.
      if (GameManager* gm = GameManager::Instance()) {
        gm->UnloadPreservedRecordedAudio();
        gm->ChangeSceneWhitTransition(gm->GetGameState() == GameState::SinglePlayerGame &&
                                              engine::SceneManager::IsRegistered("Map")
                                          ? "Map"
                                          : "WorldMap");
      }
    }
    return;
  }
  if (nextIsMatchRecap) {
    // Next is hidden while the recap plays, and the recap routine shows it again at its end.
    // nextIsExit is set now so that the next press leaves.
    ShowPlayerResultRecap();
    ShowNext(false);
    nextIsExit = true;
    return;
  }
  if (nextIsWinnerScreen) {
    ShowWinnerScreen();
    return;
  }
  if (match_->matchType == MatchType::Online) {
    // Once the waiting time has run out with players missing, the host has to confirm, because
    // proceeding kicks them. Otherwise the round starts at once.
    if (!isProceedingWithMissingPlayers) return StartRoundStep();
    const int missing = ConnectedParticipants(match_->players) - ViewerCount();
    ShowBox("MISSING PLAYERS", MissingPlayersMessage(missing),
            {TextBoxButton("WAIT"), TextBoxButton("PROCEED", [this] { StartRoundStep(); })}, false);
    return;
  }
  // Offline matches need no request: the match already points to the next round, so the race scene
  // is simply loaded.
  if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneNoTransition("Race");
}

// The button is disabled for as long as the request runs and becomes usable again only on failure.
// After success it stays disabled and roundStarted blocks a second start.
void ResultManager::StartRoundStep() {
  if (roundStarted || !match_) return;
  nextButton_->interactable = false;
  std::optional<std::vector<int>> kick;
  const std::vector<int> viewed = Viewers();
  // Counted afresh, since a missing player may have arrived while the box was open. If nobody is
  // missing any more, kick stays empty.
  if (isProceedingWithMissingPlayers && ConnectedParticipants(match_->players) - ViewerCount() > 0)
    kick = PlayersToKick(match_->players, viewed);
  auto fail = [this](const std::string& m) {
    engine::Log::Info("Cannot start round: " + m);
    nextButton_->interactable = true;
  };
  if (!services.startRound) return fail("no service");
  services.startRound(
      match_->ID, kick,
      [this] {
        engine::Log::Info("ROUND STARTED");
        roundStarted = true;
      },
      fail);
}

// Shows the winner card and, except in local matches, works out the rewards the recap will use.
// Event matches also start sending their result here, in the background, so that the answer may be
// ready by the time the recap opens.
void ResultManager::ShowWinnerScreen() {
  const bool local = match_->matchType == MatchType::Local;
  if (local)
    nextIsExit = true;
  else
    nextIsMatchRecap = true;
  resultView_->SetActive(false);
  backGround_->SetActive(false);
  const PlayerDataRef winner = FindWinner(match_->players);
  endUI_.Set(winner);
  if (winner) {
    // The winner may have no slug for this match, or the slug no head skin. The eyes are shown
    // only if a sprite is found for them.
    const SlugDataRef slug = winner->currentMatchHandle ? winner->AssignedSlugData() : nullptr;
    const std::string head = slug && slug->slugHeadSkin ? slug->slugHeadSkin->slugHeadScreamingSprite4 : "";
    winnerEyes_->sprite = ResolveSprite(atlas, HeadEyesRef(head));
    winnerEyes_->SetActive(winnerEyes_->sprite.valid());
  } else {
    winnerEyes_->SetActive(false);
  }
  endPanel_->SetActive(true);
  if (local) return;

  // The match is over: players on the same total share their place, and its reward, even when
  // the match had a single round, whose standings list ties one after the other.
  RankStandings(match_->players, false);
  PlayerDataRef player = LocalPlayer();
  std::optional<SendEventDataHelper> info =
      player ? ComputeMatchRewards(*match_, *player, GameData::Settings()) : std::nullopt;
  if (!info) {
    engine::Log::Info("ERROR: Player ranking not found");
    return;
  }
  matchRecapInfo = *info;
  // Marks matchRecapInfo as filled. Without it, ShowPlayerResultRecap treats even an event match
  // as one with nothing to send.
  rewardsKnown_ = true;
  if (match_->matchType != MatchType::Event) return;

  std::optional<std::vector<BEventDataToSerialize>> recorded =
      services.recordedEventRounds ? services.recordedEventRounds() : std::nullopt;
  if (!recorded) {
    engine::Log::Info("ERROR: Player round data not found");
    return;
  }
  sendingEventData = true;
  matchRecapInfo.eventData = EventDataToSend(
      *recorded, match_->roundsCount, GameData::Settings().tracksGhostSentToServerSuccessNormalizedThreshold);
  if (raceDataSent) return;
  nextButton_->interactable = false;
  // A failure here is only logged, with no box. The button is released, and the recap makes a
  // second attempt because no answer was stored.
  auto fail = [this](const std::string& m) {
    engine::Log::Info("Cannot send event Data: " + m);
    sendingEventData = false;
    nextButton_->interactable = true;
  };
  if (!services.sendEventData) return fail("no service");
  services.sendEventData(
      matchRecapInfo, true,
      [this](const BSendEventDataResponse& answer) {
        sendingEventData = false;
        eventDataConfimedResponse = answer;
        nextButton_->interactable = true;
        raceDataSent = true;
      },
      fail);
}

void ResultManager::ShowPlayerResultRecap() {
  if (processingresultRecap || !match_) return;
  // Without a ranking there is no reward to report: the recap shows zeros and sends nothing,
  // rather than a result for no tournament at all.
  StartCoroutine(ShowPlayerResultRecapRoutine(match_->matchType == MatchType::Event && rewardsKnown_));
}

// Gets the new totals, from the service for an event match and by addition otherwise, then plays
// the recap panel, and only after that writes the totals to the profile.
engine::Routine ResultManager::ShowPlayerResultRecapRoutine(bool eventMatch) {
  co_await engine::WaitForSeconds(0.2f);
  PlayerDataRef player = LocalPlayer();
  int newXp = 0;
  int newCoins = 0;
  if (eventMatch) {
    processingresultRecap = true;
    // The send begun by ShowWinnerScreen may still be running. Waiting for it to end either way
    // avoids sending the same result twice at once.
    co_await engine::WaitWhile([this] { return sendingEventData; });
    // No answer means the first send failed or never took place, so it is made again, this time
    // with a box for the player if it fails.
    if (!eventDataConfimedResponse) {
      sendingEventData = true;
      auto fail = [this](const std::string& m) {
        ShowBox("ERROR IN PARSING RACE RECAP", m, {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)}, false);
        engine::Log::Info("Cannot send event Data: " + m);
      };
      if (services.sendEventData)
        services.sendEventData(
            matchRecapInfo, false,
            [this](const BSendEventDataResponse& answer) {
              eventDataConfimedResponse = answer;
              sendingEventData = false;
            },
            fail);
      else
        fail("no service");
    }
    // A failed send leaves the recap here; the box takes the player back to the map.
    co_await engine::WaitUntil([this] { return eventDataConfimedResponse && !sendingEventData; });
    newXp = eventDataConfimedResponse->xp;
    newCoins = eventDataConfimedResponse->coins;
  } else {
    // Adds the reward to what the player already has: 120 XP with a reward of 30 gives 150.
    // Without a ranking the reward is zero and the totals stay the same.
    newXp = (player ? player->xp : 0) + matchRecapInfo.xp;
    newCoins = (services.localCoins ? services.localCoins() : 0) + matchRecapInfo.coins;
  }

  const int collected = player ? CollectedMatchCoins(*match_, player->racePlayerID) : 0;
  // This text remains if there is no local player or no ranking for them.
  std::string place = "???";
  if (player)
    if (auto h = player->MatchRankingHandler(); h && h->currentMatchRanking)
      place = ConvertNumberToOrdinalString(*h->currentMatchRanking);
  // The recap takes the winner card's place on the same backdrop.
  winnerCard_->SetActive(false);
  endPaneSpawnersObject_->SetActive(false);
  recap_->SetActive(true);
  // The match reward already includes the coins picked up on the track, so the panel gets them as
  // two parts: a reward of 50 with 20 collected is shown as 20 and 30.
  engine::Routine panel = recap_->InitPanelRoutine(player, place, collected, matchRecapInfo.coins - collected,
                                                   matchRecapInfo.xp, newXp);
  co_await panel;

  // The profile and the match participant each hold their own XP, so both are updated. This comes
  // after the panel, which therefore starts from the old values.
  if (services.grantRewards) services.grantRewards(newCoins, newXp);
  if (player) player->UpdateXp(newXp);
  co_await engine::WaitForSeconds(1.0f);
  ShowNext(true);
}

// Registers how the scene is built, which happens on each load. The server services are put in
// place before configure runs, so configure can replace any of them.
void RegisterResultScene(std::function<void(ResultManager&)> configure) {
  engine::SceneManager::Register("Result", [configure](engine::Scene) {
    auto* result = engine::GameObject::Create("ResultManager")->AddComponent<ResultManager>();
    result->services = ServerResultServices();
    if (configure) configure(*result);
  });
}

}  // namespace slugrace
