/*
 * Turns race arrivals into rows that slide into view. Build makes a fixed number of rows, all
 * inactive and shifted right; each SlugArrival takes the row at index `arrived`, has SetPreview
 * fill in name, colour and head, then tweens it to its place. The view keeps plain pointers to
 * widgets that belong to the list given to Build, so that list must live as long as the view uses
 * them. An arrival beyond the last row is counted but not drawn.
 */
#include "race/stage/PartialResultView.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "model/SlugData.h"
#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"

namespace slugrace {

namespace {
constexpr float kNameSize = 26.0f;
}  // namespace

void PartialResultView::Build(engine::Widget& list, int rows, float rowHeight) {
  resultsUI.clear();
  for (int i = 0; i < rows; ++i) {
    auto* panel = list.Add<engine::Image>("Row" + std::to_string(i + 1));
    panel->rect.anchorMin = panel->rect.anchorMax = {0, 1};
    panel->rect.pivot = {0, 1};
    // Zero is the row's resting x, so kHiddenX parks it to the right. With rowHeight 72 the tops
    // lie at 0, -72, -144 and so on, and a height of 64 leaves 8 between rows.
    panel->rect.anchoredPosition = {kHiddenX, -rowHeight * static_cast<float>(i)};
    panel->rect.sizeDelta = {list.rect.sizeDelta.x, rowHeight - 8.0f};
    panel->sprite = atlas ? atlas->Get("ui/pill.png") : engine::Sprite{};
    panel->type = engine::Image::Type::Sliced;
    panel->color = {1, 1, 1, 0.92f};
    panel->raycast = false;
    panel->SetActive(false);
    Row row;
    row.root = panel;
    row.rankText = AddScreenLabel(*panel, "Rank", {0, 0.5f}, {14, 0}, {44, rowHeight - 16}, 30);
    row.head = panel->Add<engine::Image>("Head");
    // The pivot is the middle, so x is the left edge 62 plus half the head: at rowHeight 72 the
    // head is 58 wide, sits at 91 and spans 62 to 120. The name then starts at 128.
    row.head->rect.AnchorAt({0, 0.5f}, {62 + (rowHeight - 14) / 2, 0}, {rowHeight - 14, rowHeight - 14});
    row.head->rect.pivot = {0.5f, 0.5f};  // turned about its middle
    row.head->preserveAspect = true;
    row.head->raycast = false;
    const float nameX = 62 + rowHeight - 6;
    row.usernameText = AddScreenLabel(*panel, "Name", {0, 0.5f}, {nameX, 0},
                                      {list.rect.sizeDelta.x - nameX - 18, rowHeight - 16}, kNameSize);
    row.usernameText->style.alignment = engine::TextAlignment::MiddleLeft;
    resultsUI.push_back(row);
  }
}

void PartialResultView::SetPreview(Row& row, const PlayerDataRef& player, int rank) {
  (void)rank;
  // A null player is allowed and gives a white "?" without a head.
  const engine::Color color = player ? player->PlayerColor() : engine::Color::white();
  if (row.usernameText) {
    row.usernameText->text = player ? player->playerName : std::string("?");
    row.usernameText->style.color = color;
    // A long name gets a smaller size rather than leaving its row.
    const float room = row.usernameText->rect.sizeDelta.x;
    // At least 1, so an empty name does not divide by zero.
    const float chars = static_cast<float>(std::max<std::size_t>(1, row.usernameText->text.size()));
    // With 224 of room, 13 characters still get the full 26, while 20 get 224 / 12.8 = 17.5.
    row.usernameText->style.fontSize = std::min(kNameSize, room / (0.64f * chars));
  }
  if (row.head) {
    const SlugDataRef slug = player && player->currentMatchHandle ? player->AssignedSlugData() : nullptr;
    row.head->color = color;
    row.head->sprite = slug && slug->slugHeadSkin ? ResolveSprite(atlas, slug->slugHeadSkin->slugHeadRunningSprite1)
                                                  : engine::Sprite{};
    row.head->SetActive(row.head->sprite.valid());
    // Heads face up on the track; in a row every head but "Tolmek" is shown turned.
    const bool upright = slug && slug->slugHeadSkin && slug->slugHeadSkin->headName == "Tolmek";
    row.head->rect.rotation = upright ? 0.0f : 180.0f;
  }
}

void PartialResultView::SlugArrival(const PlayerDataRef& player) {
  if (arrived < static_cast<int>(resultsUI.size())) {
    Row& row = resultsUI[static_cast<std::size_t>(arrived)];
    SetPreview(row, player, arrived + 1);
    if (row.rankText) row.rankText->text = std::to_string(arrived + 1);
    row.root->SetActive(true);
    engine::Widget* w = row.root;
    // The tween starts from the current x, so the row must still be at kHiddenX. Its target is the
    // same pointer that Reset passes to Kill.
    engine::tweens::To<float>([w] { return w->rect.anchoredPosition.x; },
                              [w](float x) { w->rect.anchoredPosition.x = x; }, 0.0f, tweenTime)
        ->SetTarget(w);
  }
  ++arrived;
}

void PartialResultView::Reset() {
  for (Row& row : resultsUI) {
    // A tween still running would go on writing x after the row was put back, so it ends first.
    engine::tweens::Kill(row.root);
    row.root->rect.anchoredPosition.x = kHiddenX;
    row.root->SetActive(false);
  }
}

}  // namespace slugrace
