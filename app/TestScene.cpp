/*
 * Builds a small playable scene in one constructor: ground, animated decoration, a bobbing slug, a
 * touch-drawn trail and a canvas with a button. Each picture is asked for first, and an invalid
 * sprite makes the builder use a coloured disc, plain text or a flat colour instead. After that
 * the components animate themselves every frame, while a button press runs OnPress, which changes
 * the caption and the slug's tint. Preload may run earlier to fill the shared sound clips, which
 * the constructor otherwise loads itself. The destructor takes the canvas out of the event system
 * before the members go.
 */
#include "app/TestScene.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Content.h"
#include "engine/render/Mesh.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/SpriteAtlas.h"

namespace slugrace {

using namespace engine;

namespace {

// Shared by every scene built after Preload has run. An empty pointer means the constructor has to
// load the clip itself.
AudioClipPtr preloadedClick, preloadedMusic;

// The art's sprites; shapes drawn by code stand in for what is missing.
class ArtBook {
 public:
  explicit ArtBook(Renderer& renderer) {
    std::string error;
    atlas_ = SpriteAtlas::LoadContent(renderer, &error);
    if (!atlas_) Log::Warning("no art, drawing shapes instead: " + error);
  }
  Sprite Get(const std::string& file, const std::string& frame = {}) {
    // An empty sprite is the callers' signal to draw a shape. The missing atlas was already logged
    // once by the constructor, so it is not repeated for each picture.
    if (!atlas_) return {};
    std::string error;
    Sprite s = atlas_->Get(file, frame, &error);
    if (!s.valid()) Log::Warning(error);
    return s;
  }

 private:
  std::optional<SpriteAtlas> atlas_;
};

// Steps a sprite through its frames.
class FrameCycler : public Component {
 public:
  std::vector<Sprite> frames;
  // Seconds each frame stays up. It must be above zero, because Update divides by it.
  float frameTime = 0.15f;
  // Seconds added to the timer, so that neighbours with the same frames do not move in step.
  float offset = 0.0f;

 protected:
  void Update() override {
    auto* r = GetComponent<SpriteRenderer>();
    // An empty list has to leave here, as the remainder below would divide by zero.
    if (!r || frames.empty()) return;
    timer_ += Time::deltaTime();
    // With 4 frames of 0.25 s, a timer of 1.2 and an offset of 0.1, the quotient is 5.2, its floor
    // 5, and 5 % 4 picks frames[1].
    int i = static_cast<int>(std::floor((timer_ + offset) / frameTime)) % static_cast<int>(frames.size());
    r->sprite = frames[static_cast<std::size_t>(i)];
  }

 private:
  float timer_ = 0.0f;
};

// Bobs an object up and down.
class Bob : public Component {
 public:
  float amplitude = 0.15f;
  float speed = 3.0f;

 protected:
  // The resting place is read once, so the object must be positioned before Start runs. Later
  // moves made by other code are overwritten by Update.
  void Start() override { base_ = transform()->localPosition(); }
  void Update() override {
    Vector3 p = base_;
    // The height is worked out from the resting place each time, not added to the current one, so
    // the motion cannot drift. At speed 3 one full swing takes about 2.1 seconds.
    p.y += std::sin(Time::time() * speed) * amplitude;
    transform()->SetLocalPosition(p);
  }

 private:
  Vector3 base_;
};

// Draws the first touch's path as a ribbon, the way a player draws a slug's route.
class FingerTrail : public Component {
 public:
  Color color{1.0f, 0.85f, 0.2f, 1.0f};

 protected:
  void Update() override {
    auto* mesh = GetComponent<MeshRenderer>();
    CameraComponent* cam = CameraComponent::main();
    auto touch = Input::Main().FirstTouch();
    // Leaving early keeps the mesh as it was, so a finished line stays visible after the finger
    // lifts, until a new touch begins. A finger the interface has taken draws nothing.
    if (!mesh || !cam || !touch || UIEventSystem::Main().IsPointerTaken(touch->fingerId)) return;
    Vector2 world = cam->camera.ScreenToWorld(touch->position);
    switch (touch->phase) {
      case TouchPhase::Began:
        // A new touch replaces the old path with a single point.
        points_.assign(1, world);
        break;
      case TouchPhase::Moved:
        // The distance is measured from the last kept point, which thins out slow movement without
        // losing it: two moves of 0.03 in one direction add nothing at first, then one point at
        // 0.06.
        if (points_.empty() || Vector2::Distance(points_.back(), world) > 0.05f) points_.push_back(world);
        break;
      case TouchPhase::Canceled:
        points_.clear();
        break;
      default:
        break;
    }
    BuildRibbon(points_, {0.12f, 0.35f, color.withAlpha(0.3f), color}, mesh->mesh);
  }

 private:
  std::vector<Vector2> points_;
};

SpriteRenderer* AddSprite(const char* name, Vector3 at, const Sprite& sprite, const char* layer, int order,
                          Transform* parent = nullptr) {
  GameObject* g = GameObject::Create(name, parent);
  // The position is relative to the parent when there is one, which is how the slug's parts follow
  // its bobbing root.
  g->transform()->SetLocalPosition(at);
  auto* r = g->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->SetSortingLayerName(layer);
  r->sortingOrder = order;
  return r;
}

// A disc drawn by code when a picture is missing.
MeshRenderer* AddDisc(const char* name, Vector3 at, float radius, Color color, const char* layer, int order,
                      Transform* parent = nullptr) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->SetLocalPosition(at);
  auto* m = g->AddComponent<MeshRenderer>();
  // The circle is built around the object's own origin; the transform alone puts it in place.
  BuildCircle({0, 0}, radius, 32, color, m->mesh);
  m->SetSortingLayerName(layer);
  m->sortingOrder = order;
  return m;
}

// OnPress indexes this table with a remainder of 4, so it must keep at least four entries.
const Color kSlugColors[] = {{0.95f, 0.35f, 0.3f, 1}, {0.3f, 0.6f, 0.95f, 1}, {0.35f, 0.8f, 0.35f, 1},
                             {0.95f, 0.8f, 0.25f, 1}};

}  // namespace

// The slug's parts, tinted together.
class SlugLook {
 public:
  // These lists borrow components that belong to their game objects; deleting the SlugLook leaves
  // the components alone.
  std::vector<SpriteRenderer*> sprites;
  std::vector<MeshRenderer*> shapes;
  void SetColor(Color c) {
    for (auto* s : sprites) s->color = c;
    for (auto* m : shapes) m->color = c;
  }
};

TestScene::TestScene(Renderer& renderer, bool playMusic) : renderer_(renderer) {
  ArtBook art(renderer);

  GameObject* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform()->SetPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<CameraComponent>();
  cam->camera.orthographicSize = 6.4f;
  cam->camera.backgroundColor = {0.36f, 0.62f, 0.3f, 1};

  // Ground.
  Sprite grass = art.Get("track/grass.png", "frame1");
  if (grass.valid()) {
    // The width serves as the spacing in both directions, so the tile is taken to be square. The
    // loops run from four steps below zero to four above, and order -100 keeps the ground behind
    // the rest of its layer.
    float step = grass.size().x;
    for (float x = -4 * step; x <= 4 * step; x += step)
      for (float y = -4 * step; y <= 4 * step; y += step) AddSprite("grass", {x, y, 0}, grass, "Default", -100);
  }
  // Trees and coins, animated.
  const Vector3 trees[] = {{-2.4f, 4.0f, 0}, {2.6f, 3.2f, 0}, {-2.2f, -4.2f, 0}, {2.3f, -3.6f, 0}};
  for (int i = 0; i < 4; ++i) {
    std::vector<Sprite> frames;
    // Four trees share three pictures: i % 3 + 1 gives 1, 2, 3 and then 1 again.
    for (int f = 1; f <= 4; ++f) frames.push_back(art.Get("deco/tree_" + std::to_string(i % 3 + 1) + ".png", "frame" + std::to_string(f)));
    // The first frame alone decides between picture and disc for this tree.
    if (!frames[0].valid()) {
      AddDisc("tree", trees[i], 0.8f, {0.15f, 0.4f, 0.15f, 1}, "OverSlugs", 0);
      continue;
    }
    auto* r = AddSprite("tree", trees[i], frames[0], "OverSlugs", 0);
    auto* cycle = r->gameObject()->AddComponent<FrameCycler>();
    cycle->frames = frames;
    cycle->frameTime = 0.25f;
    cycle->offset = i * 0.1f;
  }
  for (int i = 0; i < 5; ++i) {
    Vector3 at{-2.0f + i * 1.0f, -1.6f, 0};
    std::vector<Sprite> frames;
    for (int f = 1; f <= 4; ++f) frames.push_back(art.Get("coin.png", "frame" + std::to_string(f)));
    if (!frames[0].valid()) {
      AddDisc("coin", at, 0.25f, {1, 0.85f, 0.2f, 1}, "Default", 10);
      continue;
    }
    auto* r = AddSprite("coin", at, frames[0], "Default", 10);
    auto* cycle = r->gameObject()->AddComponent<FrameCycler>();
    cycle->frames = frames;
    // The default frame time is 0.15 s, so each coin runs a third of a frame ahead of the one
    // before, and the fourth coin leads the first by exactly one frame.
    cycle->offset = i * 0.05f;
  }

  // The slug: tail, hip, torso and a running head, the head in front.
  slug_ = new SlugLook();
  GameObject* slugRoot = GameObject::Create("slug");
  slugRoot->transform()->SetPosition({0, 0.4f, 0});
  slugRoot->AddComponent<Bob>();
  const char* parts[] = {"tail", "hip", "torso"};
  for (int i = 0; i < 3; ++i) {
    // The parts sit at -0.9, -0.45 and 0 below the head, with orders 20, 21 and 22, so each
    // overlaps the one behind it and the head at 30 covers them all.
    Vector3 at{0, -0.9f + i * 0.45f, 0};
    Sprite s = art.Get("slug/body_1.png", std::string(parts[i]) + "1");
    if (s.valid()) {
      auto* r = AddSprite(parts[i], at, s, "Default", 20 + i, slugRoot->transform());
      std::vector<Sprite> frames;
      for (int f = 1; f <= 4; ++f) frames.push_back(art.Get("slug/body_1.png", std::string(parts[i]) + std::to_string(f)));
      r->gameObject()->AddComponent<FrameCycler>()->frames = frames;
      slug_->sprites.push_back(r);
    } else {
      slug_->shapes.push_back(AddDisc(parts[i], at, 0.3f - i * 0.02f, Color::white(), "Default", 20 + i, slugRoot->transform()));
    }
  }
  Sprite head = art.Get("slug/head_1.png", "running1");
  if (head.valid()) {
    auto* r = AddSprite("head", {0, 0.55f, 0}, head, "Default", 30, slugRoot->transform());
    std::vector<Sprite> frames;
    for (int f = 1; f <= 4; ++f) frames.push_back(art.Get("slug/head_1.png", "running" + std::to_string(f)));
    r->gameObject()->AddComponent<FrameCycler>()->frames = frames;
    slug_->sprites.push_back(r);
  } else {
    slug_->shapes.push_back(AddDisc("head", {0, 0.55f, 0}, 0.32f, Color::white(), "Default", 30, slugRoot->transform()));
  }
  // Entry 0 matches a press count of zero, so the first press moves on to entry 1.
  slug_->SetColor(kSlugColors[0]);

  // The trail's points are world coordinates used directly as mesh coordinates, so this object has
  // to stay at the origin.
  GameObject* trail = GameObject::Create("finger trail");
  trail->AddComponent<MeshRenderer>()->SetSortingLayerName("Trails");
  trail->AddComponent<FingerTrail>();

  // Interface: title and a button.
  canvas_.referenceResolution = {720, 1280};
  canvas_.matchWidthOrHeight = 0.5f;
  Sprite titleArt = art.Get("ui/title.png");
  if (titleArt.valid()) {
    Image* title = canvas_.Add<Image>("Title");
    title->sprite = titleArt;
    title->raycast = false;
    title->rect.AnchorAt({0.5f, 1}, {0, -60}, {640, 200});
  } else {
    Text* title = canvas_.Add<Text>("Title");
    title->text = "SLUGRACE";
    title->rect.AnchorAt({0.5f, 1}, {0, -80}, {640, 120});
    title->style.fontSize = 96;
    title->style.bold = true;
    title->style.shadow = true;
    title->style.shadowOffset = {4, -4};
  }
  Text* hint = canvas_.Add<Text>("Hint");
  hint->text = "Draw on the grass";
  hint->rect.AnchorAt({0.5f, 1}, {0, -280}, {640, 60});
  hint->style.fontSize = 36;
  hint->style.shadow = true;

  button_ = canvas_.Add<Button>("PlayButton");
  button_->rect.AnchorAt({0.5f, 0}, {0, 120}, {360, 130});
  Sprite buttonArt = art.Get("ui/button.png");
  if (buttonArt.valid()) {
    button_->sprite = buttonArt;
    button_->type = Image::Type::Sliced;
  } else {
    button_->color = {0.93f, 0.55f, 0.2f, 1};
  }
  caption_ = button_->Add<Text>("Caption");
  caption_->rect.Stretch(10);
  caption_->text = "TAP ME";
  caption_->style.fontSize = 48;
  caption_->style.bold = true;
  caption_->style.shadow = true;
  button_->onClick.Add([this] { OnPress(); });
  UIEventSystem::Main().Add(&canvas_);

  // Sound: the menu music, and a click for the button.
  std::string error;
  // A click that fails to load stays empty, and OnPress checks for that before playing it.
  click_ = preloadedClick ? preloadedClick : AudioClip::Load(AssetsDir() / "sounds/fx/click.ogg", &error);
  if (playMusic) {
    if (auto clip = preloadedMusic ? preloadedMusic : AudioClip::Load(AssetsDir() / "sounds/music/menu.ogg", &error)) {
      music_.SetClip(clip);
      music_.SetLoop(true);
      music_.SetVolume(0.4f);
      music_.Play();
    } else {
      Log::Warning("no menu music: " + error);
    }
  }
}

// Clips already loaded are kept, so repeated calls are cheap and a failed one is tried again.
// Errors are not reported here; a clip still missing is loaded again by the constructor.
void TestScene::Preload(Renderer& renderer, bool playMusic) {
  std::string error;
  SpriteAtlas::LoadContent(renderer, &error);  // the renderer keeps every picture it loaded
  if (!preloadedClick) preloadedClick = AudioClip::Load(AssetsDir() / "sounds/fx/click.ogg", &error);
  if (playMusic && !preloadedMusic) preloadedMusic = AudioClip::Load(AssetsDir() / "sounds/music/menu.ogg", &error);
}

TestScene::~TestScene() {
  // The event system was given the address of a member, so the canvas must be removed before the
  // members are destroyed.
  UIEventSystem::Main().Remove(&canvas_);
  music_.Stop();
  // The header only declares SlugLook, so it is held by a plain pointer that this scene owns.
  delete slug_;
}

Vector2 TestScene::ButtonScreenCenter() {
  // The layout is computed on the spot, so the answer fits the renderer's present size even if no
  // frame has been drawn since it changed.
  canvas_.SetScreenSize(renderer_.width(), renderer_.height());
  canvas_.Layout();
  return canvas_.CanvasToScreen(button_->canvasRect().center());
}

void TestScene::OnPress() {
  ++presses_;
  caption_->text = "TAPS: " + std::to_string(presses_);
  // The fourth press gives 4 % 4 = 0, which brings back the starting colour while the caption
  // reads "TAPS: 4".
  slug_->SetColor(kSlugColors[presses_ % 4]);
  // Clicks have their own source, apart from the one that loops the music.
  if (click_) fx_.PlayOneShot(click_);
  Log::Info("BUTTON PRESSED " + std::to_string(presses_));
}

}  // namespace slugrace
