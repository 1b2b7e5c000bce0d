/*
 * Draws a slug as a card with stars and a frame, draws the small round button that follows the
 * picked slug, and keeps the one selection they share. A press runs SelectSlug, which clears the
 * old card, records the new one and then raises the event that makes the round button redraw. The
 * static functions reach the selected card through SelectedButton, so a card already marked as
 * destroyed is treated as no selection.
 */
#include "screens/SlugSelectorButtonUI.h"

#include "model/GameData.h"
#include "screens/ScreenArt.h"
#include "screens/SlugFigureUI.h"

namespace slugrace {

namespace {

// The database's frames when the content is loaded; else our own pictures of the same things.
void ShowAsset(FourFrameImage& img, const CatalogBaseAsset AnimationsDatabase::*entry, const char* fallback) {
  // Loaded content may still have no usable picture for this entry, so the sprite is checked after
  // the frames are set and the fallback file takes over.
  if (GameData::IsLoaded()) {
    img.SetFrames(GameData::mData().animationsDatabase.*entry);
    if (img.sprite.valid()) return;
  }
  std::array<engine::Sprite, 4> frames;
  for (std::size_t i = 0; i < 4; ++i) frames[i] = ScreenArt::Get(fallback, "frame" + std::to_string(i + 1));
  // The first frame alone decides: a file without a "frame1" piece is used whole for all four
  // frames.
  if (!frames[0].valid()) frames.fill(ScreenArt::Get(fallback));  // a single picture
  img.SetFrames(frames);
}

}  // namespace

SlugSelectorButtonUI::SlugSelectorButtonUI(std::string name) : engine::Button(std::move(name)) {
  rect.sizeDelta = {kWidth, kHeight};
  color = engine::Color::clear();  // the frame below is what shows
  buttonAnimator = Add<FourFrameImage>("Frame");
  buttonAnimator->rect.Stretch();
  buttonAnimator->type = engine::Image::Type::Sliced;
  buttonAnimator->pixelsPerUnitMultiplier = 2.0f;
  buttonAnimator->raycast = false;
  targetGraphic = buttonAnimator;
  ShowAsset(*buttonAnimator, &AnimationsDatabase::slugSelectorSlugButtonUnselected, "ui/slug_button_unselected.png");
  slug = Add<SlugFigureUI>();
  slug->rect.AnchorAt({0.5f, 1}, {0, -10}, {140, 196});
  for (std::size_t i = 0; i < 3; ++i) {
    auto* star = Add<FourFrameImage>("Star" + std::to_string(i + 1));
    // The offsets come out as -48, 0 and 48, so the middle star sits on the card's centre line.
    star->rect.AnchorAt({0.5f, 0}, {(static_cast<float>(i) - 1.0f) * 48.0f, 10}, {44, 44});
    star->preserveAspect = true;
    star->raycast = false;
    starAnimators[i] = star;
  }
  // No slug is assigned yet, so this counts as level 0 and all three stars start unlit.
  RefreshLevel();
  onClick.Add([this] { UI_Event_OnButtonPressed(); });
}

SlugSelectorButtonUI::~SlugSelectorButtonUI() {
  // Stops the shared pointer from outliving the card, and leaves it alone when another card holds
  // the selection.
  if (selectedButton_ == this) selectedButton_ = nullptr;
}

int SlugSelectorButtonUI::LitStars(int slugLevel) { return slugLevel >= 3 ? 3 : slugLevel > 1 ? 2 : slugLevel > 0 ? 1 : 0; }

// With null data the figure keeps what it showed, the stars go out and a request to select is
// ignored by SelectSlug.
void SlugSelectorButtonUI::Init(SlugDataRef data, bool isSelected, bool animatedColors) {
  slugData = std::move(data);
  animatedColorsOnSelection = animatedColors;
  isScreaming = false;
  if (slugData) slug->Show(*slugData);
  RefreshLevel();
  ShowAsset(*buttonAnimator, &AnimationsDatabase::slugSelectorSlugButtonUnselected, "ui/slug_button_unselected.png");
  if (isSelected) SelectSlug();
}

void SlugSelectorButtonUI::RefreshLevel() {
  const int lit = LitStars(slugData ? slugData->slugLevel : 0);
  for (int i = 0; i < 3; ++i) {
    if (i < lit) ShowAsset(*starAnimators[static_cast<std::size_t>(i)], &AnimationsDatabase::starTurnedOn, "ui/star_on.png");
    else ShowAsset(*starAnimators[static_cast<std::size_t>(i)], &AnimationsDatabase::starTurnedOff, "ui/star_off.png");
  }
}

// A second press on the selected card returns early and raises no event. The old card must be
// cleared before selectedButton_ is set, because Static_DeselectSlug empties that pointer.
void SlugSelectorButtonUI::SelectSlug() {
  if (!slugData || IsSelected()) return;
  Static_DeselectSlug();
  ShowAsset(*buttonAnimator, &AnimationsDatabase::slugSelectorSlugButtonSelected, "ui/slug_button_selected.png");
  selectedButton_ = this;
  // A listener may rebuild the list this button is in; the slug is held for the call.
  SlugDataRef picked = slugData;
  // Done before the event, since a listener may destroy this card and no member may be touched
  // after the call.
  if (animatedColorsOnSelection) buttonAnimator->changeColor = true;
  OnSlugSelectedInSlugSelector.Invoke(picked);
}

void SlugSelectorButtonUI::SetScreaming(bool screaming) {
  isScreaming = screaming;
  slug->SetScreaming(screaming);
}

SlugSelectorButtonUI* SlugSelectorButtonUI::SelectedButton() {
  return selectedButton_ && !selectedButton_->destroyed() ? selectedButton_ : nullptr;
}

void SlugSelectorButtonUI::Static_DeselectSlug() {
  SlugSelectorButtonUI* b = SelectedButton();
  selectedButton_ = nullptr;
  if (!b) return;
  ShowAsset(*b->buttonAnimator, &AnimationsDatabase::slugSelectorSlugButtonUnselected, "ui/slug_button_unselected.png");
  // The colour animation can leave the frame tinted, so white is put back once it stops.
  if (b->animatedColorsOnSelection) {
    b->buttonAnimator->changeColor = false;
    b->buttonAnimator->color = engine::Color::white();
  }
  // A scream belongs to the selected slug, so losing the selection ends it.
  if (b->isScreaming) b->SetScreaming(false);
}

SlugDataRef SlugSelectorButtonUI::Static_GetSelectedSlugData() {
  SlugSelectorButtonUI* b = SelectedButton();
  return b ? b->slugData : nullptr;
}

void SlugSelectorButtonUI::Static_SetScreaming(bool screaming) {
  if (SlugSelectorButtonUI* b = SelectedButton()) b->SetScreaming(screaming);
}

void SlugSelectorButtonUI::Static_RefreshSelected() {
  if (SlugSelectorButtonUI* b = SelectedButton()) b->RefreshLevel();
}

// ---- the small roster button ----

SlugSelectionRoasterButtonUI::SlugSelectionRoasterButtonUI(std::string name) : engine::Button(std::move(name)) {
  rect.sizeDelta = {kSize, kSize};
  sprite = ScreenArt::Get("ui/button_round.png");
  slug = Add<SlugFigureUI>();
  slug->rect.AnchorAt({0.5f, 0.5f}, {0, 4}, {kSize * 0.6f, kSize * 0.82f});
  slug->SetActive(false);
  emptyImage = Add<engine::Image>("Egg");
  emptyImage->rect.AnchorAt({0.5f, 0.5f}, {0, 2}, {kSize * 0.5f, kSize * 0.6f});
  emptyImage->sprite = ScreenArt::Get("eggs/egg_1.png", "idle1");
  if (!emptyImage->sprite.valid()) emptyImage->sprite = ScreenArt::Get("eggs/egg_1.png");
  emptyImage->preserveAspect = true;
  emptyImage->raycast = false;
  emptyImage->SetActive(emptyImage->sprite.valid());
  listener_ = SlugSelectorButtonUI::OnSlugSelectedInSlugSelector.Subscribe([this](SlugDataRef s) { ForceUpdate(s); });
}

// Null is ignored and the last slug stays visible; after the first slug the egg does not come
// back.
void SlugSelectionRoasterButtonUI::ForceUpdate(SlugDataRef data) {
  if (!data) return;
  shown_ = std::move(data);
  slug->Show(*shown_);
  slug->SetActive(true);
  emptyImage->SetActive(false);
}

}  // namespace slugrace
