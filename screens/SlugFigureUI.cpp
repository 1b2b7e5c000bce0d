/*
 * Draws a slug as a stack of tinted images and a four-frame head with eyes on top. The constructor
 * makes the parts once, Show fills them from a slug's skins, and ArrangeChildren places them for
 * the current size. The head skin is kept in `head_`, so SetScreaming can rebuild the frames
 * through ShowHead without being given the slug again.
 */
#include "screens/SlugFigureUI.h"

#include "race/SlugRaceView.h"
#include "screens/ScreenArt.h"

namespace slugrace {

namespace {

engine::Image* Part(engine::Widget& parent, const char* name) {
  auto* img = parent.Add<engine::Image>(name);
  img->preserveAspect = true;
  img->raycast = false;
  return img;
}

// Parts in the figure's own layout (kWidth x kHeight, origin at the top centre): centre y, size.
struct Slot {
  float y, size;
};
constexpr Slot kTrail{-200, 44}, kTail{-178, 72}, kHip{-146, 78}, kTorso{-112, 86}, kHead{-52, 104};

}  // namespace

SlugFigureUI::SlugFigureUI(std::string name) : engine::Widget(std::move(name)) {
  rect.sizeDelta = {kWidth, kHeight};
  // Drawn back to front: the trail under the tail, the head over the torso.
  trailImage = Part(*this, "Trail");
  // The trail's picture is the same for each slug, so it is set once here and Show only tints it
  // or hides it.
  trailImage->sprite = ScreenArt::Get("slug/trail.png");
  tailImage = Part(*this, "Tail");
  hipImage = Part(*this, "Hip");
  torsoImage = Part(*this, "Torso");
  headAnimator = Add<FourFrameImage>("Head");
  headAnimator->preserveAspect = true;
  headAnimator->raycast = false;
  // The eyes are a child of the head and stretch over it, so ArrangeChildren has no need to place
  // them.
  eyesAnimator = headAnimator->Add<FourFrameImage>("Eyes");
  eyesAnimator->rect.Stretch();
  eyesAnimator->preserveAspect = true;
  eyesAnimator->raycast = false;
}

void SlugFigureUI::ArrangeChildren() {
  // The parts keep their places as the figure is sized: everything scales with the smaller side.
  const float k = std::min(size().x / kWidth, size().y / kHeight);
  const auto place = [k](engine::Image* img, Slot s) {
    img->rect.AnchorAt({0.5f, 1}, {0, s.y * k}, {s.size * k, s.size * k});
    // The slots give centres, so the pivot has to be the middle of the part.
    img->rect.pivot = {0.5f, 0.5f};
  };
  place(trailImage, kTrail);
  place(tailImage, kTail);
  place(hipImage, kHip);
  place(torsoImage, kTorso);
  place(headAnimator, kHead);
}

void SlugFigureUI::Show(const SlugData& slug) {
  head_ = slug.slugHeadSkin;
  // A new slug starts with its running head, even if the one before was screaming.
  screaming_ = false;
  ShowHead();
  const engine::SpriteAtlas* atlas = ScreenArt::atlas();
  const SlugBodyData* body = slug.slugBodySkin.get();
  torsoImage->sprite = ResolveSprite(atlas, body ? body->torsoSprite1 : std::string());
  hipImage->sprite = ResolveSprite(atlas, body ? body->hipSprite1 : std::string());
  tailImage->sprite = ResolveSprite(atlas, body ? body->tailSprite1 : std::string());
  // A slug that never got a colour (a clear one) is drawn in its pictures' own colours.
  const engine::Color tint = slug.slugColor.a > 0.0f ? engine::Color{slug.slugColor.r, slug.slugColor.g, slug.slugColor.b, 1.0f}
                                                     : engine::Color::white();
  // The cast gives the list a single element type, which the loop needs. The eyes are left out and
  // keep their own colours.
  for (engine::Image* img : {static_cast<engine::Image*>(headAnimator), torsoImage, hipImage, tailImage, trailImage})
    img->color = tint;
  for (engine::Image* img : {torsoImage, hipImage, tailImage}) img->SetActive(img->sprite.valid());
  // The trail has a picture even when the slug has none, so it is tied to the torso; otherwise it
  // would lie there alone.
  trailImage->SetActive(torsoImage->sprite.valid() && trailImage->sprite.valid());
}

void SlugFigureUI::SetScreaming(bool screaming) {
  screaming_ = screaming;
  ShowHead();
}

// Without a head skin the references stay empty, and head and eyes are hidden below unless their
// first frame is valid.
void SlugFigureUI::ShowHead() {
  const SlugHeadData* h = head_.get();
  std::array<std::string, 4> refs;
  if (h)
    refs = screaming_ ? std::array<std::string, 4>{h->slugHeadScreamingSprite1, h->slugHeadScreamingSprite2,
                                                  h->slugHeadScreamingSprite3, h->slugHeadScreamingSprite4}
                      : std::array<std::string, 4>{h->slugHeadRunningSprite1, h->slugHeadRunningSprite2,
                                                  h->slugHeadRunningSprite3, h->slugHeadRunningSprite4};
  const engine::SpriteAtlas* atlas = ScreenArt::atlas();
  std::array<engine::Sprite, 4> head, eyes;
  for (std::size_t i = 0; i < 4; ++i) {
    head[i] = ResolveSprite(atlas, refs[i]);
    // Each eye frame is derived from the head reference of the same index, which keeps the eyes in
    // step with the head. An empty reference gets an empty sprite directly.
    eyes[i] = refs[i].empty() ? engine::Sprite() : ResolveSprite(atlas, HeadEyesRef(refs[i]));
  }
  headAnimator->SetFrames(head);
  eyesAnimator->SetFrames(eyes);
  headAnimator->SetActive(head[0].valid());
  eyesAnimator->SetActive(eyes[0].valid());
}

}  // namespace slugrace
