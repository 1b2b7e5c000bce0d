/*
 * Builds two developer scenes in code when they are loaded. RegisterDeveloperScreens stores a
 * builder under each scene name, and loading the scene runs it. Each builder creates one object
 * with a DevScreenRoot and a canvas, lays a titled panel over it and connects the buttons. The
 * components that do the work sit on that same object, and the buttons reach them through a Ref or
 * call static functions.
 */
#include "screens/dev/DeveloperScreens.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"
#include "model/GameData.h"
#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"
#include "screens/dev/FpsCounter.h"
#include "screens/dev/RaceTester.h"
#include "screens/dev/SettingsTester.h"
#include "screens/dev/SlugTestLoadMap.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

// Keeps a scene's canvas the size of the screen and holds what the screen built.
class DevScreenRoot : public engine::Component {
 public:
  engine::CanvasComponent* canvas = nullptr;
  // Owned here because SettingsTester is held as a plain object, so it lives as long as the
  // screen's root component.
  std::unique_ptr<SettingsTester> settingsTester;

 protected:
  void LateUpdate() override {
    if (canvas) canvas->canvas.SetScreenSize(engine::Screen::width(), engine::Screen::height());
  }
};

const engine::Color kInk{0.24f, 0.16f, 0.2f, 1.0f};

// `top` keeps the panel clear of the frame-rate read-out in the corner.
engine::Widget* Background(engine::CanvasComponent& canvas, const engine::SpriteAtlas* atlas, float top = 24.0f) {
  auto* bg = canvas.canvas.Add<engine::Image>("Background");
  bg->rect.Stretch();
  bg->color = {0.22f, 0.42f, 0.24f, 1.0f};
  auto* panel = bg->Add<engine::Image>("Panel");
  panel->rect.Stretch(24);
  // With top at 235 the height shrinks by 259 and the centre moves down by 105.5, which leaves 24
  // below and 235 above. With the default of 24 the shift is 0 and both margins are equal.
  panel->rect.sizeDelta.y = -24.0f - top;
  panel->rect.anchoredPosition.y = (24.0f - top) * 0.5f;
  panel->sprite = ResolveSprite(atlas, "art/ui/panel.png");
  panel->type = engine::Image::Type::Sliced;
  // The inner panel is returned, so what callers add is placed within its margins and not against
  // the screen edge.
  return panel;
}

// Hands the same button back so that it can wrap the call that creates one. A button without a
// text child named Caption keeps its own font size.
engine::Button* Styled(engine::Button* b, const engine::SpriteAtlas* atlas) {
  b->sprite = ResolveSprite(atlas, "art/ui/button.png");
  b->type = engine::Image::Type::Sliced;
  b->color = engine::Color::white();
  if (auto* caption = b->FindAs<engine::Text>("Caption")) caption->style.fontSize = 32;
  return b;
}

engine::Text* Title(engine::Widget& panel, const char* text) {
  engine::Text* title = AddScreenLabel(panel, "Title", {0.5f, 1}, {0, -24}, {600, 64}, 50);
  title->text = text;
  title->style.color = kInk;
  title->style.shadow = false;
  return title;
}

// Goes through the GameManager when there is one and otherwise loads the scene directly, so the
// buttons also work in a run without a manager.
void ChangeScene(const char* name) {
  if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneNoTransition(name);
  else engine::SceneManager::LoadScene(name);
}

void BuildDeveloperScreen(const engine::SpriteAtlas* atlas) {
  engine::GameObject* object = engine::GameObject::Create("DeveloperScreens");
  auto* root = object->AddComponent<DevScreenRoot>();
  root->canvas = object->AddComponent<engine::CanvasComponent>();
  // LateUpdate repeats this later, but the size is needed now so that the canvas does not start
  // with a different one.
  root->canvas->canvas.SetScreenSize(engine::Screen::width(), engine::Screen::height());
  // The larger top margin leaves room for the overlay text that FpsCounter draws in the corner.
  engine::Widget* panel = Background(*root->canvas, atlas, 235.0f);
  Title(*panel, "DEVELOPER");

  auto* sliders = panel->Add<engine::Widget>("Sliders");
  sliders->rect.AnchorAt({0.5f, 1}, {0, -100}, {640, 600});
  // The sliders are built on the object that GameData::Settings() returns, inside the area made
  // just above.
  root->settingsTester = std::make_unique<SettingsTester>(*sliders, GameData::Settings(), atlas);

  auto* fps = object->AddComponent<FpsCounter>();
  engine::Button* quality =
      Styled(AddScreenButton(*panel, "Quality", "QUALITY", {0.5f, 0}, {-150, 270}, {300, 86}), atlas);
  engine::Text* qualityText = AddScreenLabel(*panel, "QualityLevel", {0.5f, 0}, {150, 270}, {260, 80}, 36);
  qualityText->style.color = kInk;
  qualityText->style.shadow = false;
  fps->quality = qualityText;
  // The click handler keeps a Ref, so it does nothing if the counter has been destroyed.
  engine::Ref<FpsCounter> fpsRef(fps);
  quality->onClick.Add([fpsRef] {
    if (FpsCounter* f = fpsRef.get()) f->UI_Event_ChangeQuality();
  });

  engine::Button* testMap =
      Styled(AddScreenButton(*panel, "TestMap", "TEST MAP", {0.5f, 0}, {-155, 160}, {300, 86}), atlas);
  testMap->onClick.Add([] { ChangeScene("SlugTestLoadMap"); });
  engine::Button* replay =
      Styled(AddScreenButton(*panel, "Replay", "REPLAY RACE", {0.5f, 0}, {155, 160}, {300, 86}), atlas);
  // Decided once, while the screen is built. The button is off when the game data is not loaded,
  // no match is stored or the stored text cannot be read.
  replay->interactable = RaceTester::LastRecordedMatch() != nullptr;
  replay->onClick.Add([] { RaceTester::ReplayLastRecordedRace(); });
  engine::Button* back = Styled(AddScreenButton(*panel, "Back", "BACK TO MAP", {0.5f, 0}, {0, 50}, {420, 86}), atlas);
  back->onClick.Add([] { ChangeScene("Map"); });
}

void BuildTestMapScreen(const engine::SpriteAtlas* atlas, engine::Renderer* renderer) {
  engine::GameObject* object = engine::GameObject::Create("SlugTestLoadMap");
  auto* root = object->AddComponent<DevScreenRoot>();
  root->canvas = object->AddComponent<engine::CanvasComponent>();
  root->canvas->canvas.SetScreenSize(engine::Screen::width(), engine::Screen::height());
  engine::Widget* panel = Background(*root->canvas, atlas);
  Title(*panel, "TEST MAP");
  auto* image = panel->Add<engine::Image>("MapImage");
  image->rect.AnchorAt({0.5f, 0.5f}, {0, 60}, {620, 760});
  image->preserveAspect = true;
  // The picture is there to be looked at, so it is left out of pointer hits.
  image->raycast = false;
  // The loader receives the image widget, so the image has to exist before the component is added.
  auto* loader = object->AddComponent<SlugTestLoadMap>(renderer, image);
  engine::Ref<SlugTestLoadMap> loaderRef(loader);
  engine::Button* start =
      Styled(AddScreenButton(*panel, "StartRace", "START RACE", {0.5f, 0}, {-155, 80}, {300, 86}), atlas);
  start->onClick.Add([loaderRef] {
    if (SlugTestLoadMap* l = loaderRef.get()) l->UiEvent_StartRace();
  });
  engine::Button* back = Styled(AddScreenButton(*panel, "Back", "BACK", {0.5f, 0}, {155, 80}, {300, 86}), atlas);
  // Leads back to the developer screen, one step up, while the back button there leads to the map.
  back->onClick.Add([] { ChangeScene("DeveloperScreens"); });
}

}  // namespace

// The builders copy these pointers and use them when a scene loads, so the atlas and the renderer
// must outlive the registrations.
void RegisterDeveloperScreens(const engine::SpriteAtlas* atlas, engine::Renderer* renderer) {
  engine::SceneManager::Register("DeveloperScreens", [atlas](engine::Scene) { BuildDeveloperScreen(atlas); });
  engine::SceneManager::Register("SlugTestLoadMap",
                                 [atlas, renderer](engine::Scene) { BuildTestMapScreen(atlas, renderer); });
}

}  // namespace slugrace
