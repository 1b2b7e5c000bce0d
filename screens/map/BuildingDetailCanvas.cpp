/*
 * Builds the race panel once, hidden, and refills it each time ShowDetails opens it for a
 * building. The chosen index selects from assignedSlugs, and UpdatePreview passes that slug's
 * looks to a private preview slug. The panel is itself that slug's view, so the skin and colour
 * come back through SetSkin and SetColor into the two preview images. The start button hands the
 * race and the chosen slug to onStartRace.
 */
#include "screens/map/BuildingDetailCanvas.h"

#include "engine/core/Time.h"
#include "engine/platform/Content.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "model/GameData.h"
#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"

namespace slugrace {

using engine::Vector2;

namespace {
const engine::Color kInk{0.24f, 0.16f, 0.2f, 1.0f};
}

BuildingDetailCanvas::BuildingDetailCanvas(engine::Widget& root, MapWorldRef world)
    : world_(std::move(world)), root_(&root) {
  // The parameter has been moved from by now, so the body must read world_.
  const engine::SpriteAtlas* atlas = world_->atlas;
  auto* shade = root.Add<engine::Image>("RaceShade");
  shade->rect.Stretch();
  shade->color = {0.05f, 0.08f, 0.05f, 0.55f};

  auto* panel = shade->Add<engine::Image>("RacePanel");
  panel->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {640, 900});
  panel->sprite = ResolveSprite(atlas, "art/ui/panel.png");
  panel->type = engine::Image::Type::Sliced;

  raceNameText = AddScreenLabel(*panel, "RaceName", {0.5f, 1}, {0, -40}, {520, 70}, 46);
  raceNameText->style.color = kInk;
  raceNameText->style.shadow = false;
  previewImage = panel->Add<engine::Image>("Preview");
  previewImage->rect.AnchorAt({0.5f, 1}, {0, -120}, {560, 300});
  previewImage->preserveAspect = true;
  previewImage->raycast = false;

  slugSelector = panel->Add<engine::Widget>("SlugSelector");
  slugSelector->rect.AnchorAt({0.5f, 0}, {0, 180}, {560, 270});
  previewBody = slugSelector->Add<engine::Image>("PreviewBody");
  previewBody->rect.AnchorAt({0.5f, 0.5f}, {0, -10}, {100, 100});
  previewBody->preserveAspect = true;
  previewBody->raycast = false;
  previewHead = slugSelector->Add<engine::Image>("PreviewHead");
  previewHead->rect.AnchorAt({0.5f, 0.5f}, {0, 60}, {130, 130});
  previewHead->preserveAspect = true;
  previewHead->raycast = false;
  slugName = AddScreenLabel(*slugSelector, "SlugName", {0.5f, 0}, {0, 0}, {400, 56}, 36);
  slugName->style.color = kInk;
  slugName->style.shadow = false;

  slugSelectorArrows = slugSelector->Add<engine::Widget>("Arrows");
  slugSelectorArrows->rect.Stretch();
  previousButton = slugSelectorArrows->Add<engine::Button>("Previous");
  previousButton->rect.AnchorAt({0, 0.5f}, {20, 30}, {96, 96});
  previousButton->sprite = ResolveSprite(atlas, "art/ui/icons/back.png");
  previousButton->preserveAspect = true;
  // The button handlers capture this object, so it must stay at its address and outlive the
  // widgets under root.
  previousButton->onClick.Add([this] { UI_Event_PreviousSlug(); });
  nextButton = slugSelectorArrows->Add<engine::Button>("Next");
  nextButton->rect.AnchorAt({1, 0.5f}, {-20, 30}, {96, 96});
  nextButton->sprite = ResolveSprite(atlas, "art/ui/icons/next.png");
  nextButton->preserveAspect = true;
  nextButton->onClick.Add([this] { UI_Event_NextSlug(); });

  startButton = AddScreenButton(*panel, "Start", "RACE", {0.5f, 0}, {0, 50}, {320, 110});
  startButton->sprite = ResolveSprite(atlas, "art/ui/button.png");
  startButton->type = engine::Image::Type::Sliced;
  startButton->color = engine::Color::white();
  startButton->onClick.Add([this] { UI_Event_StartRace(); });
  closeButton = panel->Add<engine::Button>("Close");
  closeButton->rect.AnchorAt({1, 1}, {-12, -12}, {84, 84});
  closeButton->sprite = ResolveSprite(atlas, "art/ui/icons/close.png");
  closeButton->preserveAspect = true;
  closeButton->onClick.Add([this] { Hide(); });

  // Made after the preview images, because its view calls write to them. The clock is a function,
  // so the slug reads the current time at each use rather than the time of building.
  previewSlug = std::make_unique<SlugControllerMap>(world_->settings, world_->slugTemplate, world_->physics,
                                                    world_->trails, [] { return engine::Time::time(); },
                                                    static_cast<IMapSlugView*>(this));
  root_->SetActive(false);
}

BuildingDetailCanvas::~BuildingDetailCanvas() = default;

bool BuildingDetailCanvas::IsShown() const { return root_->activeSelf(); }

void BuildingDetailCanvas::Hide() { root_->SetActive(false); }

// Must run before the arrows or the start button can do anything, as it supplies the race and the
// slugs. The slugs are borrowed pointers and have to stay alive while the panel can use them.
void BuildingDetailCanvas::ShowDetails(const SinglePlayerRaceData& race, const std::string& raceName,
                                       const std::vector<SlugControllerMap*>& slugs) {
  raceData = race;
  assignedSlugs = slugs;
  // Each opening starts from the first slug: a kept index can point past a shorter list.
  selectedSlugIndex = 0;
  raceNameText->text = raceName;
  // Without loaded game data, or for an unknown level, the preview stays blank and the panel still
  // opens.
  const MLevelRef level = GameData::IsLoaded() ? GameData::GetMap(race.levelID) : nullptr;
  previewImage->sprite = level ? PreviewSprite(level->bgPreview) : engine::Sprite{};
  if (!slugs.empty()) {
    slugSelector->SetActive(true);
    UpdatePreview();
    // With a single slug there is nothing to page through, so the arrows are hidden.
    slugSelectorArrows->SetActive(slugs.size() > 1);
  } else {
    // An empty list hides the whole selector, and UpdatePreview is skipped because index 0 would
    // point at nothing.
    slugSelector->SetActive(false);
    slugName->text.clear();
  }
  // No slug inside: nothing can race.
  startButton->interactable = !slugs.empty();
  // Shown last, when texts, pictures and buttons already fit the new race.
  root_->SetActive(true);
}

// Tries the atlas first and a picture file in the assets folder second. An empty sprite means that
// neither worked.
engine::Sprite BuildingDetailCanvas::PreviewSprite(const std::string& ref) const {
  if (ref.empty()) return {};
  if (engine::Sprite s = ResolveSprite(world_->atlas, ref); s.valid()) return s;
  // The reference comes from level data and is joined to the assets folder below. An absolute path
  // would replace that folder in the join, so the check has to come before the load.
  if (!world_->renderer || !engine::IsSafeContentPath(ref)) return {};
  engine::TexturePtr texture = world_->renderer->LoadTexture(engine::AssetsDir() / ref);
  return texture ? engine::Sprite::FromTexture(texture) : engine::Sprite{};
}

void BuildingDetailCanvas::UpdatePreview() {
  if (assignedSlugs.empty()) return;
  SlugControllerMap* slug = assignedSlugs[static_cast<std::size_t>(selectedSlugIndex)];
  slugName->text = slug->Name();
  // The skin is tested first because the call takes the object itself, not the reference that may
  // be null.
  if (const SlugDataRef& skin = slug->GetSkin()) previewSlug->DummySlugSetSkin(*skin);
  previewSlug->PreviewSlug_ChangeColor(slug->SlugColor());
}

void BuildingDetailCanvas::UI_Event_NextSlug() {
  if (assignedSlugs.empty()) return;
  // Goes round at the end: three slugs give 0, 1, 2 and then 0 again.
  selectedSlugIndex = selectedSlugIndex + 1 >= static_cast<int>(assignedSlugs.size()) ? 0 : selectedSlugIndex + 1;
  UpdatePreview();
}

void BuildingDetailCanvas::UI_Event_PreviousSlug() {
  if (assignedSlugs.empty()) return;
  // Stops at the first slug instead of going round: from 2 it gives 1, 0 and then stays at 0.
  selectedSlugIndex = selectedSlugIndex > 0 ? selectedSlugIndex - 1 : 0;
  UpdatePreview();
}

void BuildingDetailCanvas::UI_Event_StartRace() {
  // Needs both a slug and a listener; without either the press does nothing.
  if (assignedSlugs.empty() || !onStartRace) return;
  // Passes the building's own slug, not the preview copy, which exists only to be drawn.
  onStartRace(raceData, assignedSlugs[static_cast<std::size_t>(selectedSlugIndex)]);
}

// Called through the view interface of the preview slug. A missing head or body skin empties that
// image, so the part of the slug shown before does not remain.
void BuildingDetailCanvas::SetSkin(const SlugData& slug) {
  previewHead->sprite = slug.slugHeadSkin ? ResolveSprite(world_->atlas, slug.slugHeadSkin->slugHeadRunningSprite1)
                                          : engine::Sprite{};
  previewBody->sprite =
      slug.slugBodySkin ? ResolveSprite(world_->atlas, slug.slugBodySkin->torsoSprite1) : engine::Sprite{};
}

// Head and body take the same tint, so the preview is one colour throughout.
void BuildingDetailCanvas::SetColor(engine::Color color) {
  previewHead->color = color;
  previewBody->color = color;
}

}  // namespace slugrace
