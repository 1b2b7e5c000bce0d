/*
 * Builds the panel, head and name once, then repaints those same widgets as the player's state
 * changes. Init fills in the player and the assigned slug and ends in SetConnected, which may take
 * another head and colour from a round seed before choosing the bright or greyed look. slugColor
 * keeps the head's tint between calls, because the greyed and left looks overwrite the image's own
 * colour.
 */
#include "race/widgets/UserTabUI.h"

#include <algorithm>
#include <charconv>

#include "engine/render/SpriteAtlas.h"
#include "model/GameData.h"
#include "race/SlugRaceView.h"

namespace slugrace {

namespace {

bool ReadInt(std::string_view text, int* out) {
  // The whole text must be a number. "12a" returns false but has already written 12, so a caller
  // may use the output only after true.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool ReadRoundSeed(std::string_view slug_seed, int* headId, int* colorId) {
  const std::size_t first = slug_seed.find(':');
  // "3:7:2" gives head 3 and colour 7, and the part after the second colon is dropped; "3:7" reads
  // the same. Text without a colon is refused.
  if (slug_seed.empty() || first == std::string_view::npos) return false;
  std::string_view rest = slug_seed.substr(first + 1);
  const std::size_t second = rest.find(':');
  if (second != std::string_view::npos) rest = rest.substr(0, second);
  return ReadInt(slug_seed.substr(0, first), headId) && ReadInt(rest, colorId);
}

UserTabUI::UserTabUI(const engine::SpriteAtlas* atlas, std::string name)
    : engine::Widget(std::move(name)), atlas_(atlas) {
  rect.sizeDelta = {84, 84};
  panelImage = Add<engine::Image>("Panel");
  panelImage->rect.Stretch();
  panelImage->raycast = false;
  if (atlas) panelImage->sprite = atlas->Get("ui/panel.png");
  if (panelImage->sprite.valid()) {
    panelImage->type = engine::Image::Type::Sliced;
    panelImage->pixelsPerUnitMultiplier = 2.5f;
  }
  slugImage = Add<engine::Image>("Slug");
  slugImage->rect.anchorMin = slugImage->rect.anchorMax = {0.5f, 1};
  slugImage->rect.pivot = {0.5f, 1};
  slugImage->rect.anchoredPosition = {0, -4};
  slugImage->rect.sizeDelta = {46, 46};
  slugImage->preserveAspect = true;
  slugImage->raycast = false;
  userNameText = Add<engine::Text>("Name");
  // Anchored across the tab's full width, so the negative width below is a margin: 84 - 10 leaves
  // 74 units for the name.
  userNameText->rect.anchorMin = {0, 0};
  userNameText->rect.anchorMax = {1, 0};
  userNameText->rect.pivot = {0.5f, 0};
  userNameText->rect.anchoredPosition = {0, 6};
  userNameText->rect.sizeDelta = {-10, 26};
  userNameText->style.fontSize = 18;
  userNameText->style.bold = true;
  userNameText->style.color = engine::Color::black();
}

void UserTabUI::ShowHead(const SlugHeadRef& head) {
  slugImage->sprite = head ? ResolveSprite(atlas_, head->slugHeadRunningSprite1) : engine::Sprite{};
}

void UserTabUI::Init(int racePlayerID_, std::string_view username, const SlugDataRef& assignedSlugData,
                     bool setConnected) {
  racePlayerID = racePlayerID_;
  userNameText->text = std::string(username);
  // A tab is as wide as its share of the list; the name shrinks to stay inside it.
  const float chars = static_cast<float>(std::max<std::size_t>(username.size(), 1));
  // Counts a character as 0.75 of the font size wide. In a tab 84 wide, 4 characters would allow
  // 24.7 and are held to 18, 8 give 12.3, and 11 or more stay at 9. The width is read only here,
  // so size the tab before calling Init.
  userNameText->style.fontSize = std::clamp((rect.sizeDelta.x - 10.0f) / (0.75f * chars), 9.0f, 18.0f);
  // Without slug data the head is hidden and setConnected has no effect.
  if (!assignedSlugData) {
    slugImage->SetActive(false);
    return;
  }
  slugImage->SetActive(true);
  ShowHead(assignedSlugData->slugHeadSkin);
  slugColor = assignedSlugData->slugColor;
  SetConnected(setConnected, {});
}

void UserTabUI::SetConnected(bool connected, std::string_view slug_seed) {
  slugImage->SetActive(true);
  if (!slug_seed.empty()) {
    int headId = 0;
    int colorId = 0;
    if (ReadRoundSeed(slug_seed, &headId, &colorId)) {
      ShowHead(GameData::GetHeadSkinWithServerId(headId));
      slugColor = GameData::GetColor(colorId);
    } else {
      // An unreadable seed keeps the head already shown but drops its tint.
      slugColor = engine::Color::white();
    }
  }
  if (connected) {
    panelImage->color = engine::Color::white();
    // The head comes back in its colour, also after the player was greyed out.
    slugImage->color = slugColor;
    userNameText->style.color = {0, 0, 0, 1};
  } else {
    panelImage->color = {0.5f, 0.5f, 0.5f, 0.5f};
    // Alpha 0 hides the head while its object stays active; slugColor is left alone for the next
    // connected call.
    slugImage->color = {1, 1, 1, 0};
    userNameText->style.color = {0, 0, 0, 0.4f};
  }
}

void UserTabUI::SetLeavedMatch() {
  panelImage->color = {0.8f, 0.1f, 0.1f, 0.5f};
  slugImage->color = {1, 1, 1, 0.4f};
  userNameText->style.color = {0.5f, 0.5f, 0.5f, 0.4f};
}

}  // namespace slugrace
