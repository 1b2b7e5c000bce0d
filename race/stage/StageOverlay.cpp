/*
 * Draws the stage's HUD and keeps it in step with a set of flags and lists. BuildHud makes the
 * widgets once and must run before the first LateUpdate, because UpdateTags uses the tag layer
 * untested. Changed flags, such as canvasEnabled or photoBordShown, reach the widgets only through
 * Refresh, so it has to be called after setting them. LateUpdate does the work of each frame: it
 * sizes the canvas, feeds new arrivals to the list, runs down the photo time and places the name
 * tags over the slugs.
 */
#include "race/stage/StageOverlay.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/SceneRendering.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "race/RaceScreen.h"
#include "race/ScreenWidgets.h"
#include "race/stage/SlugGauges.h"

namespace slugrace {

using engine::Vector2;

namespace {
constexpr engine::Color kDark{0.12f, 0.1f, 0.16f, 1.0f};
constexpr engine::Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};
// Name tags: a bold capital is about this wide for its size; the tag's box is this much taller.
constexpr float kTagCharWidth = 0.74f;
constexpr float kTagHeight = 1.3f;
// Free space left between two stacked tags, in canvas units.
constexpr float kTagGap = 2.0f;
}  // namespace

StageOverlay::StageOverlay(const engine::SpriteAtlas* pictures) : atlas(pictures), canvas_(std::make_unique<engine::Canvas>("StageOverlay")) {
  // Below SimUI's 9 and RaceScreenOverlay's 11.
  canvas_->sortingOrder = 8;
}

StageOverlay::~StageOverlay() = default;

void StageOverlay::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void StageOverlay::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

// An empty picture name gives an image without a sprite, as used for the flash and the two photo
// bars. Raycast is off so that decoration does not take presses meant for the buttons.
engine::Image* StageOverlay::AddImage(engine::Widget& parent, const std::string& name, const std::string& picture) {
  auto* image = parent.Add<engine::Image>(name);
  if (atlas && !picture.empty()) image->sprite = atlas->Get(picture);
  image->raycast = false;
  return image;
}

// The shadow is added first so that the text is drawn over it. The bounce component lives on a
// GameObject of its own, apart from the widgets; whoever removes the text must destroy both, as
// UpdateTags does.
FontAnimationBounceLocalized* StageOverlay::AddBouncingText(engine::Widget& parent, const std::string& name, float size,
                                                            engine::Text** textOut) {
  auto* shadow = parent.Add<engine::Text>(name + "Shadow");
  shadow->rect.Stretch();
  shadow->style.bold = true;
  shadow->style.color = kShadow;
  auto* text = parent.Add<engine::Text>(name);
  text->rect.Stretch();
  text->style.bold = true;
  engine::GameObject* object = engine::GameObject::Create(name, transform());
  auto* bounce = object->AddComponent<FontAnimationBounceLocalized>();
  bounce->animatedText = text;
  bounce->shadowText = shadow;
  bounce->SetSize(size);
  if (textOut) *textOut = text;
  return bounce;
}

void StageOverlay::BuildHud() {
  engine::Canvas& c = *canvas_;
  // The first child of the canvas, so the panels added after it are drawn over the names.
  tags_ = c.Add<engine::Widget>("NameTags");
  tags_->rect.Stretch();

  // The intro: a dark pill with the bouncing call to get ready.
  {
    auto* root = c.Add<engine::Widget>("Intro");
    root->rect.Stretch();
    auto* pill = AddImage(*root, "IntroPanel", "ui/pill.png");
    pill->type = engine::Image::Type::Sliced;
    pill->rect.AnchorAt({0.5f, 0.5f}, {0, 120}, {520, 150});
    auto* ready = AddBouncingText(*pill, "IntroText", 84);
    ready->SetText("READY?", engine::Color::white());
    engine::GameObject* object = engine::GameObject::Create("EscargotScreen", transform());
    escargotScreen_ = object->AddComponent<AnimatedUI>();
    escargotScreen_->Bind(*root);
  }

  // The winner's banner: the name in the winner's colour under a crown.
  {
    auto* pill = AddImage(c, "WinBanner", "ui/pill.png");
    pill->type = engine::Image::Type::Sliced;
    pill->rect.AnchorAt({0.5f, 1}, {0, -120}, {560, 120});
    auto* crown = AddImage(*pill, "Crown", "ui/icons/crown.png");
    crown->rect.AnchorAt({0.5f, 1}, {0, 44}, {84, 84});
    crown->preserveAspect = true;
    winScreen_.wrapper = pill;
    winScreen_.wrapperImage = pill;
    winScreen_.textAnimationField = AddBouncingText(*pill, "WinnerName", 56);
    winScreen_.Hide();
  }

  // The arrival list, on the right under the banner.
  {
    arrivalList_ = c.Add<engine::Widget>("ArrivalList");
    arrivalList_->rect.anchorMin = arrivalList_->rect.anchorMax = {1, 1};
    arrivalList_->rect.pivot = {1, 1};
    arrivalList_->rect.anchoredPosition = {-16, -270};
    // Four rows of 72 make 288; a fifth arrival has no row to appear in.
    arrivalList_->rect.sizeDelta = {370, 4 * 72.0f};
    partialResultView_.atlas = atlas;
    partialResultView_.Build(*arrivalList_, 4, 72.0f);
  }

  // The watched slug's gauges, bottom left.
  {
    // A SlugStatsUI set before this call is kept and gets the new widgets.
    if (!slugStatsUI) slugStatsUI = gameObject()->AddComponent<SlugStatsUI>();
    gauges_ = BuildSlugGauges(c, atlas, *slugStatsUI);
    slugStatsUI->HideUI();
  }

  // The photo board: bars in the winner's colour above and below a frame that leaves the finish
  // in view.
  {
    photoBoard_ = c.Add<engine::Widget>("PhotoBoard");
    photoBoard_->rect.Stretch();
    auto* frame = AddImage(*photoBoard_, "Frame", "ui/photo_frame.png");
    frame->type = engine::Image::Type::Sliced;
    frame->rect.Stretch(24);
    // Replaces the size that Stretch gave. 380 is twice 190: each bar is 170 high, which leaves 20
    // between it and the frame.
    frame->rect.sizeDelta = {-48, -380};
    auto* up = AddImage(*photoBoard_, "Up", "");
    up->rect.anchorMin = {0, 1};
    up->rect.anchorMax = {1, 1};
    up->rect.pivot = {0.5f, 1};
    up->rect.sizeDelta = {0, 170};
    auto* down = AddImage(*photoBoard_, "Down", "");
    down->rect.anchorMin = {0, 0};
    down->rect.anchorMax = {1, 0};
    down->rect.pivot = {0.5f, 0};
    down->rect.sizeDelta = {0, 170};
    auto* text = AddScreenLabel(*up, "Text", {0.5f, 0.5f}, {0, 10}, {660, 130}, 88);
    // How long the photo stays: a bar that closes from both sides.
    auto* bar = photoBoard_->Add<engine::Widget>("PhotoTime");
    bar->rect.anchorMin = {0, 1};
    bar->rect.anchorMax = {1, 1};
    bar->rect.pivot = {0.5f, 1};
    // The bar spans 146 to 168 below the top edge, so it lies along the lower end of the 170 high
    // upper bar.
    bar->rect.anchoredPosition = {0, -146};
    bar->rect.sizeDelta = {-80, 22};
    auto* trough = AddImage(*bar, "Trough", "ui/bar_back.png");
    trough->type = engine::Image::Type::Sliced;
    trough->pixelsPerUnitMultiplier = 2.0f;
    trough->rect.Stretch(-4);
    // Each half covers half the width, and their opposite fill origins make both shrink towards
    // the middle.
    auto half = [&](const char* name, float anchor, int origin) {
      auto* img = AddImage(*bar, name, "ui/bar_fill.png");
      img->type = engine::Image::Type::Filled;
      img->fillOrigin = origin;
      img->rect.anchorMin = {anchor, 0};
      img->rect.anchorMax = {anchor + 0.5f, 1};
      img->rect.sizeDelta = {};
      return img;
    };
    engine::GameObject* barObject = engine::GameObject::Create("PhotoTimeBar", transform());
    photoTime_ = barObject->AddComponent<TimeBar>();
    photoTime_->wrapper = bar;
    photoTime_->leftBar = half("Left", 0.0f, 1);
    photoTime_->rightBar = half("Right", 0.5f, 0);
    // Made without a parent, unlike the other objects here, so it does not follow the overlay's
    // transform. Refresh switches it on and off together with the board.
    engine::GameObject* object = engine::GameObject::Create("PhotoBord", nullptr);
    photoObject_ = object;
    photoBord = object->AddComponent<PhotoBord>();
    photoBord->upImage = up;
    photoBord->downImage = down;
    photoBord->textWidget = text;
    photoPosition = object->transform()->position();
  }

  // The replay panel: its title at the top and the skip button at the bottom.
  {
    replayPanel_ = c.Add<engine::Widget>("ReplayPanel");
    replayPanel_->rect.Stretch();
    auto* pill = AddImage(*replayPanel_, "ReplayTitle", "ui/pill.png");
    pill->type = engine::Image::Type::Sliced;
    pill->rect.AnchorAt({0.5f, 1}, {0, -40}, {320, 90});
    replayTitle_ = pill;
    auto* title = AddScreenLabel(*pill, "ReplayText", {0.5f, 0.5f}, {0, 0}, {300, 80}, 48);
    title->text = "REPLAY";
    title->style.color = {1.0f, 0.4f, 0.35f, 1};
    skip_ = replayPanel_->Add<engine::Button>("Skip");
    skip_->rect.AnchorAt({1, 0}, {-24, 40}, {230, 100});
    if (atlas) skip_->sprite = atlas->Get("ui/button.png");
    skip_->type = engine::Image::Type::Sliced;
    auto* caption = AddScreenLabel(*skip_, "Caption", {0, 0.5f}, {22, 4}, {130, 80}, 40);
    caption->rect.pivot = {0, 0.5f};
    caption->text = "SKIP";
    auto* icon = AddImage(*skip_, "Icon", "ui/icons/next.png");
    icon->rect.AnchorAt({1, 0.5f}, {-18, 4}, {56, 56});
    icon->preserveAspect = true;
    // The callback is tested at the press, so it may be set after the HUD is built.
    skip_->onClick.Add([this] {
      if (skipReplay) skipReplay();
    });
  }

  back_ = c.Add<engine::Button>("Back");
  back_->rect.AnchorAt({0, 1}, {24, -24}, {96, 96});
  if (atlas) back_->sprite = atlas->Get("ui/button_round.png");
  {
    auto* icon = AddImage(*back_, "Icon", "ui/icons/back.png");
    icon->rect.Stretch(20);
    icon->preserveAspect = true;
  }
  back_->onClick.Add([this] { UI_Event_BackButton(); });

  // Added last to cover everything else; it takes no presses, so the buttons under it still work.
  flash_ = AddImage(c, "Flash", "");
  flash_->rect.Stretch();

  // The HUD starts hidden, and Refresh carries that over to the new widgets.
  canvasEnabled = false;
  replayPanelShown = false;
  Refresh();
}

void StageOverlay::Refresh() {
  if (!canvas_) return;
  // The photo needs the canvas even when the rest of the HUD is off, which is why the other parts
  // test canvasEnabled themselves.
  canvas_->SetActive(canvasEnabled || photoBordShown);
  if (escargotScreen_) escargotScreen_->Show(canvasEnabled && introShown);
  if (canvasEnabled && winBanner) {
    // Shown again only when hidden or when the name differs, so repeated calls do not restart the
    // banner. A new colour with the same name is not picked up.
    if (!winScreen_.shown() || winScreen_.textAnimationField->animatedText->text != *winBanner) {
      // A long name gets a smaller size rather than leaving the banner.
      const float chars = static_cast<float>(std::max<std::size_t>(1, winBanner->size()));
      // 520 of the pill's 560 is for the name: 12 characters keep the full 56, while 20 get 520 /
      // 14.8, about 35.
      winScreen_.textAnimationField->SetSize(std::min(56.0f, 520.0f / (0.74f * chars)));
      winScreen_.Show(*winBanner, winBannerColor);
    }
  } else {
    winScreen_.Hide();
  }
  if (arrivals.empty()) {
    if (arrivalsShown_ > 0) partialResultView_.Reset();
    arrivalsShown_ = 0;
  }
  if (arrivalList_) arrivalList_->SetActive(canvasEnabled);
  if (replayPanel_) replayPanel_->SetActive(canvasEnabled && replayPanelShown);
  // The board's own title takes the top during the photo.
  if (replayTitle_) replayTitle_->SetActive(!photoBordShown);
  if (back_) back_->SetActive(canvasEnabled && backButtonShown && !showingPhotoFinish);
  if (flash_) flash_->SetActive(flashShown);
  if (photoBoard_) photoBoard_->SetActive(photoBordShown);
  // Runs only when the board appears or goes, so a Refresh during the photo does not start the
  // time over. Without a winner the bar is white.
  if (photoTime_ && photoBordShown != photoTimeShown_) {
    photoTimeShown_ = photoBordShown;
    photoTimeLeft_ = kPhotoTime;
    if (photoBordShown)
      photoTime_->ShowTimeBar(winner ? winner->PlayerColor() : engine::Color::white());
    else
      photoTime_->HideTimerBar();
  }
  if (photoObject_) photoObject_->SetActive(photoBordShown);
}

// Gives nullptr for a marker without a tag and also for a tag that is switched off at the moment,
// for example because a panel covers it.
engine::Text* StageOverlay::TagOf(const SlugMarker* marker) const {
  for (const Tag& t : tagList_)
    if (t.marker == marker && t.holder && t.holder->activeSelf()) return t.text;
  return nullptr;
}

void StageOverlay::UpdateTags() {
  // New markers get a tag; gone ones lose theirs.
  const auto& live = SlugMarker::Live();
  // Goes backwards so that erasing does not shift entries still to be visited. The marker may be
  // destroyed already, so its pointer is only compared, not followed.
  for (std::size_t i = tagList_.size(); i-- > 0;) {
    if (std::find(live.begin(), live.end(), tagList_[i].marker) != live.end()) continue;
    if (tagList_[i].holder) tagList_[i].holder->Destroy();
    if (engine::GameObject* o = tagList_[i].object.get()) engine::Destroy(o);
    tagList_.erase(tagList_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (SlugMarker* m : live) {
    if (std::any_of(tagList_.begin(), tagList_.end(), [m](const Tag& t) { return t.marker == m; })) continue;
    Tag tag;
    tag.marker = m;
    tag.holder = tags_->Add<engine::Widget>("Tag " + m->Name());
    // Anchored to the bottom left corner, so the canvas coordinates worked out below can be used
    // as the position directly.
    tag.holder->rect.anchorMin = tag.holder->rect.anchorMax = {0, 0};
    auto* pill = AddImage(*tag.holder, "Pill", "ui/pill.png");
    pill->type = engine::Image::Type::Sliced;
    pill->pixelsPerUnitMultiplier = 2.0f;
    pill->color = {1, 1, 1, 0.85f};
    pill->rect.Stretch();
    FontAnimationBounceLocalized* bounce = AddBouncingText(*tag.holder, "Name", static_cast<float>(m->FontSize()), &tag.text);
    bounce->SetText(m->Name(), m->NameColor());
    tag.shadow = bounce->shadowText;
    tag.object = bounce->gameObject();
    tagList_.push_back(tag);
    // The world text stays for stages without an overlay.
    if (m->text) m->text->SetEnabled(false);
  }

  // The list of tags is brought up to date before this test, so it stays right while the names are
  // hidden.
  engine::CameraComponent* cc = camera ? camera->GetComponent<engine::CameraComponent>() : nullptr;
  const bool show = canvasEnabled && cc && !showingPhotoFinish;
  tags_->SetActive(show);
  if (!show) return;
  engine::Camera& cam = cc->camera;
  // The camera needs the current screen size before it can turn world positions into pixels.
  cam.SetScreenSize(engine::Screen::width(), engine::Screen::height());
  const Vector2 canvasSize = canvas_->size();

  // Each tag's box where its slug is; then, lowest first, pushed up clear of the ones below.
  struct Box {
    // Points into tagList_, which must not grow or shrink from here on.
    Tag* tag;
    Vector2 center, size;
  };
  std::vector<Box> boxes;
  for (Tag& t : tagList_) {
    if (!t.marker->isActiveAndEnabled()) {
      t.holder->SetActive(false);
      continue;
    }
    const float size = static_cast<float>(t.marker->FontSize());
    const Vector2 screen = cam.WorldToScreen(t.marker->TagPosition().xy());
    const Vector2 at = canvas_->ScreenToCanvas(screen);
    // The extra `size` is padding: five letters at size 20 give 74 + 20 = 94 wide and 26 high.
    const float width = size * kTagCharWidth * static_cast<float>(std::max<std::size_t>(1, t.marker->Name().size())) + size;
    boxes.push_back({&t, at, {width, size * kTagHeight}});
  }
  // Stable, so that tags at equal height keep their order instead of swapping places from frame to
  // frame.
  std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.center.y < b.center.y; });
  // A name that would sit under one of the overlay's panels waits until its slug moves on.
  std::vector<engine::Rect> panels;
  // The arrival rows are listed one by one, not as the whole list, so places still empty do not
  // hide a name. Null and inactive widgets are dropped below.
  std::vector<engine::Widget*> blockers = {winScreen_.wrapper, replayTitle_, skip_, back_, gauges_};
  if (escargotScreen_) blockers.push_back(escargotScreen_->wrapper);
  for (const PartialResultView::Row& row : partialResultView_.resultsUI) blockers.push_back(row.root);
  for (engine::Widget* w : blockers)
    if (w && w->activeInHierarchy()) panels.push_back(w->canvasRect());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    Box& b = boxes[i];
    // On a canvas 720 wide a tag of 94 keeps its centre between 47 and 673. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow, when a
    // tag is wider than the canvas.
    b.center.x = std::clamp(b.center.x, b.size.x / 2, std::max(b.size.x / 2, canvasSize.x - b.size.x / 2));
    // A box only ever moves up, past one of those below it; i + 1 passes settle it.
    for (std::size_t pass = 0, moved = 1; moved && pass <= i; ++pass) {
      moved = 0;
      // Only tags before this one are looked at, and those already have their final place.
      for (std::size_t j = 0; j < i; ++j) {
        const Box& o = boxes[j];
        const bool across = std::abs(b.center.x - o.center.x) < (b.size.x + o.size.x) / 2;
        // Half the gap here against the full gap in the move: with heights of 26 and a lower tag
        // at 100, one at 110 goes to 128. That distance of 28 is over the limit of 27, so rounding
        // cannot set off the same move again.
        const bool along = std::abs(b.center.y - o.center.y) < (b.size.y + o.size.y) / 2 + kTagGap * 0.5f;
        if (across && along) {
          b.center.y = o.center.y + (b.size.y + o.size.y) / 2 + kTagGap;
          moved = 1;
        }
      }
    }
    b.center.y = std::clamp(b.center.y, b.size.y / 2, std::max(b.size.y / 2, canvasSize.y - b.size.y / 2));
    Tag& t = *b.tag;
    const engine::Rect box{b.center.x - b.size.x / 2, b.center.y - b.size.y / 2, b.size.x, b.size.y};
    // Edges that merely touch do not count as covered.
    const bool covered = std::any_of(panels.begin(), panels.end(), [&box](const engine::Rect& r) {
      return box.x < r.x + r.width && r.x < box.x + box.width && box.y < r.y + r.height && r.y < box.y + box.height;
    });
    // A covered tag still held its place in the stacking, so those above it do not drop when it
    // disappears.
    t.holder->SetActive(!covered);
    t.holder->rect.anchoredPosition = b.center;
    t.holder->rect.sizeDelta = b.size;
    // The winner's name is drawn last, over the others.
    const bool front = t.marker == winnerMarker;
    if (front) t.holder->SetAsLastSibling();
  }
}

void StageOverlay::LateUpdate() {
  const float aspect = engine::Screen::aspect();
  // The reference screen always fits: match the width on tall screens, the height on wide ones.
  canvas_->matchWidthOrHeight = aspect > 720.0f / 1280.0f ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  // Sizes and layout come before UpdateTags, which reads the canvas size and the panels'
  // rectangles.
  canvas_->UpdateLayout();
  // Catches up with all arrivals since the last frame. One without a matching player is passed as
  // null and appears as "?".
  while (arrivalsShown_ < arrivals.size()) {
    partialResultView_.SlugArrival(arrivalPlayers.size() > arrivalsShown_ ? arrivalPlayers[arrivalsShown_] : nullptr);
    ++arrivalsShown_;
  }
  if (photoTimeShown_) {
    // Unscaled, so the photo's time passes even in slow motion or at a standstill. It stops at
    // zero, but that does not hide the board; photoBordShown decides that.
    photoTimeLeft_ = std::max(0.0f, photoTimeLeft_ - engine::Time::unscaledDeltaTime());
    photoTime_->Refresh(photoTimeLeft_, kPhotoTime);
  }
  UpdateTags();
}

}  // namespace slugrace
