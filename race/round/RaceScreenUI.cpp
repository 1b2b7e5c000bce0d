#include "race/round/RaceScreenUI.h"

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "race/round/RaceManager.h"
#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"

namespace slugrace {

RaceScreenUI::RaceScreenUI(const engine::SpriteAtlas* atlas)
    : canvas_(std::make_unique<engine::Canvas>("RaceScreen")), atlas_(atlas) {}
RaceScreenUI::~RaceScreenUI() = default;


void RaceScreenUI::Awake() {
  canvas_->sortingOrder = 10;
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
  for (engine::Button* b : {continue_, back_}) {
    const engine::Sprite art = ResolveSprite(atlas_, "art/ui/button.png");
    if (!art.valid()) continue;
    b->sprite = art;
    b->type = engine::Image::Type::Sliced;
    b->color = engine::Color::white();
  }
}

void RaceScreenUI::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void RaceScreenUI::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

void RaceScreenUI::LateUpdate() {
  // Wide windows lay out by height, so the buttons keep their size.
  canvas_->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  if (!race) return;
  // The drawing's band, time bar, attempts and grade are the drawing overlay's (InputUI); the
  // waiting panel and the track-result banner are the race screen's overlay (UIManager).
  const bool end = race->EndScreenShown();
  resultsPanel_->SetActive(end);
  results_->SetActive(end);
  continue_->SetActive(end);
  // While a player draws, the back button sits in the drawing overlay's band; while a slug is
  // picked it would only peek out from under the picker.
  back_->SetActive(!end && race->GetRaceState() == RaceState::Drawing && !race->PickingSlug() &&
                   !(race->input && race->input->inputUI.onBackButton && race->input->inputUI.canvasEnabled));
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
