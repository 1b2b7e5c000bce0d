#include "race/round/RaceScreenUI.h"

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "race/round/RaceManager.h"
#include "race/ScreenWidgets.h"

namespace slugrace {

RaceScreenUI::RaceScreenUI() : canvas_(std::make_unique<engine::Canvas>("RaceScreen")) {}
RaceScreenUI::~RaceScreenUI() = default;

const std::string& RaceScreenUI::statusText() const { return status_->text; }

void RaceScreenUI::Awake() {
  canvas_->sortingOrder = 10;
  turn_ = AddScreenLabel(*canvas_, "Turn", {0.5f, 1}, {-80, -60}, {540, 90}, 30);
  status_ = AddScreenLabel(*canvas_, "Status", {0.5f, 0.5f}, {0, 0}, {660, 150}, 48);
  status_->style.wrap = true;  // long states break into lines inside the screen
  timeBar_ = canvas_->Add<engine::Image>("TimeBar");
  timeBar_->rect.AnchorAt({0, 1}, {142.5f, -150}, {245, 20});
  timeBar_->raycast = false;
  resultsPanel_ = canvas_->Add<engine::Image>("ResultsPanel");
  resultsPanel_->rect.Stretch();
  resultsPanel_->color = {0.08f, 0.1f, 0.2f, 0.85f};
  resultsPanel_->raycast = false;
  results_ = AddScreenLabel(*canvas_, "Results", {0.5f, 0.5f}, {0, 120}, {680, 520}, 34);
  continue_ = AddScreenButton(*canvas_, "Continue", "CONTINUE", {0.5f, 0}, {0, 160}, {360, 110});
  continue_->onClick.Add([this] {
    if (race) race->UI_Event_Continue();
  });
  back_ = AddScreenButton(*canvas_, "Back", "BACK", {1, 1}, {-90, -60}, {150, 70});
  back_->onClick.Add([this] {
    if (race) race->UI_Event_BackButton();
  });
}

void RaceScreenUI::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void RaceScreenUI::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

void RaceScreenUI::LateUpdate() {
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  if (!race) return;
  const drawing::InputManager* input = race->input;
  const PlayerDataRef drawing = race->DrawingPlayer();
  // Once the stroke is graded the turn is over, whatever the overlay still shows.
  const bool drawingNow = drawing && input && input->inputUI.canvasEnabled &&
                          input->inputState != drawing::InputState::Completed &&
                          input->inputState != drawing::InputState::Failed;
  turn_->SetActive(drawingNow);
  timeBar_->SetActive(drawingNow);
  if (drawingNow) {
    std::string attempts;
    if (input->drawingAttempts)
      attempts = "\n" + std::to_string(input->inputUI.attemptsShown) + " ATTEMPTS LEFT";
    turn_->text = drawing->playerName + ": DRAW!" + attempts;
    turn_->style.color = input->slugColor;
    timeBar_->rect.sizeDelta.x = input->timeBarWidth;
    timeBar_->rect.anchoredPosition.x = 20 + input->timeBarWidth / 2;
    timeBar_->color = input->timeBarColor;
  }

  std::string status;
  if (input && input->inputUI.playerResultShown && input->inputUI.playerResult) {
    switch (*input->inputUI.playerResult) {
      case drawing::PlayerResultType::Slow: status = "SLOW"; break;
      case drawing::PlayerResultType::WellDone: status = "WELL DONE"; break;
      case drawing::PlayerResultType::Wow: status = "WOW!"; break;
      case drawing::PlayerResultType::YoureOut: status = "YOU'RE OUT"; break;
    }
  }
  // The waiting panel and the track-result banner are the race screen's overlay (UIManager).
  status_->text = status;

  const bool end = race->EndScreenShown();
  resultsPanel_->SetActive(end);
  results_->SetActive(end);
  continue_->SetActive(end);
  back_->SetActive(!end && race->GetRaceState() == RaceState::Drawing);
  if (end && race->MatchToPlay()) {
    const RaceMatch& m = *race->MatchToPlay();
    std::string text = "ROUND " + std::to_string(m.currentRoundIndex + 1) + " OF " + std::to_string(m.roundsCount);
    const RoundResultData* r = const_cast<RaceMatch&>(m).GetCurrentRoundResults();
    int rank = 1;
    if (r && !r->playerRoundResult.empty()) {
      for (const BRoundMetaData& row : r->playerRoundResult) {
        std::string name = "PLAYER " + std::to_string(row.player_id);
        for (const PlayerDataRef& p : m.players)
          if (p->racePlayerID == row.player_id) name = p->playerName;
        text += "\n" + std::to_string(rank++) + ". " + name + "   " + std::to_string(row.score) + " PTS (" +
                std::to_string(row.score_total) + ")";
      }
    } else {
      text += "\nNO ONE FINISHED";
    }
    results_->text = text;
  }
}

}  // namespace slugrace
