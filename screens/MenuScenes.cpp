/*
 * Builds the title menu and the credits in code, object by object, when their scenes load.
 * RegisterMenuScenes prepares the walker templates and hands the scene manager one builder for
 * each scene. The menu builder creates the canvas and its MenuManager first, then the buttons, the
 * version label and the zipper, which are wired to that manager, and the walkers come last. The
 * credits builder does the same around a CreditsHandler, on a canvas that sorts above the menu's.
 * Button presses reach both controllers through a Ref, so a press after the controller is gone
 * does nothing.
 */
#include "screens/MenuScenes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "race/FourFrameAnimations.h"
#include "race/widgets/InterfaceUtilities.h"
#include "race/widgets/MenuButtonsEase.h"
#include "race/widgets/MenuCharactherSpawner.h"
#include "race/widgets/ScreenAnchor.h"
#include "screens/CreditsHandler.h"
#include "screens/GardenBackground.h"
#include "screens/MenuManager.h"
#include "screens/ScreenArt.h"
#include "screens/ZipperIntro.h"

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

// One string made of adjacent literals. The tags need richText on the label that shows it, and
// lines break only at the br tags or by wrapping.
const char* const kCreditsText =
    "<size=56><b>SLUGRACE</b></size><br><br>"
    "<b>MADE BY</b><br>THE SLUGRACE TEAM<br><br>"
    "<b>GAME DESIGN AND CODE</b><br>THE SLUGRACE TEAM<br><br>"
    "<b>ART</b><br>DRAWN BY OUR OWN CODE<br>(TOOLS/ART)<br><br>"
    "<b>MUSIC AND SOUNDS</b><br>MADE BY OUR OWN CODE<br>(TOOLS/SOUND)<br><br>"
    "<b>BUILT WITH</b><br>SDL2, SDL2_IMAGE, SDL2_TTF<br>LIBCURL, BOOST, CLIPPER<br>"
    "LIBVORBIS, GOOGLETEST<br>DEJAVU FONTS<br><br>"
    "<b>THANK YOU FOR PLAYING!</b><br><br>"
    "EVERY SLUG IS A WINNER.<br>SOME ARE JUST FASTER.";

namespace {

// The position is local to the parent, so the same numbers land elsewhere when a sprite is moved
// under another object.
engine::SpriteRenderer* AddSprite(const char* name, Vector3 at, const engine::Sprite& sprite, int order,
                                  engine::Transform* parent = nullptr, const char* layer = "Default") {
  engine::GameObject* g = engine::GameObject::Create(name, parent);
  g->transform()->SetLocalPosition(at);
  auto* r = g->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->SetSortingLayerName(layer);
  r->sortingOrder = order;
  return r;
}

// Critters walking across below the title.
void BuildWalkers(std::vector<engine::ObjectTemplate>& templates) {
  engine::GameObject* root = engine::GameObject::Create("Walkers");
  auto* anchor = root->AddComponent<RectTransformToTransformConverterPosition>();
  // Half the screen's width in pixels, the horizontal middle: 360 on a screen 720 wide. It is read
  // once, when the menu is built.
  anchor->screenPositionXToAnchor = static_cast<float>(engine::Screen::width()) * 0.5f;
  auto* spawner = root->AddComponent<MenuCharactherSpawner>();
  // Walkers start and end at equal distances on either side of the centre, 2.6 units each way.
  spawner->startingCharX = -2.6f;
  spawner->endCharX = 2.6f;
  spawner->YPosition = 1.2f;
  spawner->minSpawnTime = 1.0f;
  spawner->maxSpawnTime = 3.0f;
  spawner->minMovementTime = 4.0f;
  spawner->maxMovementTime = 7.0f;
  spawner->preWarm = true;
  spawner->firstSpawnTime = 1.0f;
  spawner->randomizeColor = false;
  // The spawner receives pointers into the vector, so the templates must outlive it and the vector
  // must not grow or move afterwards. The static vector in RegisterMenuScenes meets this.
  for (const engine::ObjectTemplate& t : templates) spawner->characters.push_back(&t);
}

// Places a button at its resting height above the bottom edge and pairs it with an entrance that
// ends at that same height. The entrance is listed in menuButtonEases, from where MenuManager
// plays it once the buttons are shown.
engine::Button* MenuButton(engine::Widget& parent, MenuManager& menu, const char* name, const std::string& caption,
                           const std::string& icon, float y, int index) {
  engine::Button* b = screenkit::AddButton(parent, name, caption, {0.5f, 0}, {0, y}, {460, 108}, 38, icon);
  auto* ease = engine::GameObject::Create(name)->AddComponent<MenuButtonsEase>();
  ease->moveTween = true;
  // The button is anchored to the bottom edge, so a negative height starts it below the screen.
  ease->startingYPos = -160.0f;
  ease->endYPos = y;
  ease->easeMoveType = engine::Ease::OutBack;
  ease->easeMoveTime = 0.6f;
  // Staggers the entrances by place in the list: indexes 0 to 3 wait 0, 0.12, 0.24 and 0.36
  // seconds.
  ease->easeMoveDelay = 0.12f * static_cast<float>(index);
  ease->fontStatic = screenkit::CaptionOf(*b);
  ease->Bind(*b);
  menu.menuButtonEases.push_back(ease);
  return b;
}

// Assembles the intro from world-space parts under one root, so destroying zipIntroObject removes
// the whole of it. Sorting orders within the UI layer stack the parts: fabric 10, open shape 11,
// teeth and faded pull 12, lock 13, moving pull 14, hand 15 and hint 16. Keep that order when
// adding a part, or the fabric may hide it.
void BuildZipper(MenuManager& menu) {
  engine::GameObject* zip = engine::GameObject::Create("ZipIntro");
  auto* z = zip->AddComponent<ZipperIntro>();
  z->menuManager = &menu;
  z->zipIntroTransform = zip->transform();
  menu.zipIntroObject = zip;
  // A third of the way up the view, whatever the window's height (the camera shows 12.8 units).
  const float y = 12.8f / 3.0f - 6.4f;
  // The fabric and its open part.
  engine::GameObject* fabric = engine::GameObject::Create("Fabric", zip->transform());
  auto* band = fabric->AddComponent<engine::MeshRenderer>();
  band->SetSortingLayerName("UI");
  band->sortingOrder = 10;
  // The fabric runs past the sides of any window, as the zip spans its width.
  const float half = 6.4f * std::max(1.0f, static_cast<float>(engine::Screen::aspect())) + 1.0f;
  // The corners already contain y, which is why the fabric object stays at the origin, unlike the
  // shape below.
  engine::BuildFan(std::vector<Vector2>{{-half, y - 1.95f}, {half, y - 1.95f}, {half, y + 1.5f}, {-half, y + 1.5f}},
                   {0.28f, 0.42f, 0.72f, 1}, band->mesh);
  engine::GameObject* shape = engine::GameObject::Create("ZipShape", zip->transform());
  shape->transform()->SetLocalPosition({0, y, 0});
  z->shapeRenderer = shape->AddComponent<engine::MeshRenderer>();
  z->shapeRenderer->SetSortingLayerName("UI");
  z->shapeRenderer->sortingOrder = 11;
  z->vertexShapeModStartingOffset = {0.0f, 1.1f};
  z->vertexShapeModEndOffset = {0.0f, 0.12f};
  // What to do, on the fabric under the zip.
  engine::GameObject* hintObject = engine::GameObject::Create("ZipHint", zip->transform());
  hintObject->transform()->SetLocalPosition({0, y - 1.55f, 0});
  auto* hint = hintObject->AddComponent<engine::TextRenderer>();
  hint->text = "SLIDE THE ZIP TO OPEN";
  // The box is centred on the object: it starts at -3.4 and is 6.8 wide, and starts at -0.22 and
  // is 0.44 high.
  hint->rect = {-3.4f, -0.22f, 6.8f, 0.44f};
  hint->style.fontSize = 0.34f;
  hint->style.bold = true;
  hint->style.color = screenkit::kCream;
  hint->style.shadow = true;
  hint->style.shadowOffset = {0.03f, -0.03f};
  hint->SetSortingLayerName("UI");
  hint->sortingOrder = 16;
  // Ends and teeth live at the zip's height; the shape's points are about its own origin.
  engine::GameObject* line = engine::GameObject::Create("ZipLine", zip->transform());
  line->transform()->SetLocalPosition({0, y, 0});
  const engine::Sprite teeth = ScreenArt::Get("ui/zipper_teeth.png");
  // Gives 26 teeth spaced 0.32 apart. The 0.16 offset makes the row symmetric: the first sits at
  // 0.16 - 4.16 = -4 and the last at 0.16 + 3.84 = 4.
  for (int i = -13; i <= 12; ++i)
    AddSprite("Teeth", {0.16f + 0.32f * static_cast<float>(i), 0, 0}, teeth, 12, line->transform(), "UI");
  z->zipLineTransform = line->transform();
  engine::GameObject* mask = engine::GameObject::Create("SquareMask", zip->transform());
  mask->transform()->SetLocalPosition({0, y, 0});
  z->squareMask = mask->transform();
  auto* pullStatic = AddSprite("ZipAStatic", {0, y, 0}, ScreenArt::Get("ui/zipper_pull.png"), 12, zip->transform(), "UI");
  // Half-grey and partly transparent, this copy stands apart from the pull of the same picture
  // that is drawn over it.
  pullStatic->color = {0.5f, 0.5f, 0.6f, 0.6f};
  z->zipAStaticTransform = pullStatic->transform();
  auto* end = AddSprite("ZipB", {0, y, 0}, ScreenArt::Get("ui/icons/lock.png"), 13, zip->transform(), "UI");
  end->transform()->SetLocalScale({0.45f, 0.45f, 1});
  z->zipBTransform = end->transform();
  auto* pull = AddSprite("ZipA", {0, y, 0}, ScreenArt::Get("ui/zipper_pull.png"), 14, zip->transform(), "UI");
  z->zipATransform = pull->transform();
  // Begins 10 units under the zip, at about -12.1, well below the view's lower edge at -6.4, so
  // the hand is out of sight at first.
  auto* hand = AddSprite("TutorialHand", {0, y - 10, 0}, ScreenArt::Get("ui/hand.png"), 15, zip->transform(), "UI");
  z->tutorialHand = hand->transform();
  z->handRenderer = hand;
  z->tutorialHandXOffset = 0.15f;
  z->tutorialHandYOffsetLine = -0.35f;
  z->tutorialHandYOffsetOut = -4.5f;
  z->tutorialHandLineTime = 2.0f;
  z->tutorialHandStopDelay = 0.5f;
}

void BuildMenu() {
  BuildMenuCamera();
  BuildGardenBackground();

  engine::GameObject* ui = engine::GameObject::Create("MenuCanvas");
  auto* canvasComponent = ui->AddComponent<engine::CanvasComponent>();
  engine::Canvas& canvas = canvasComponent->canvas;
  canvas.sortingOrder = 1;
  // A window wider than the phone's shape matches its height, or the buttons leave it.
  canvas.matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
  auto* menu = ui->AddComponent<MenuManager>();

  auto* title = canvas.Add<engine::Image>("Title");
  title->rect.AnchorAt({0.5f, 1}, {0, -70}, {640, 200});
  title->sprite = ScreenArt::Get("ui/title.png");
  title->preserveAspect = true;
  // The title is only a picture, so it must not take pointer input meant for something else.
  title->raycast = false;

  auto* buttons = canvas.Add<engine::Widget>("MenuButtons");
  buttons->rect.Stretch();
  menu->menuButtonsObject = buttons;
  // The heights fall by 135 for buttons 108 tall, which leaves a gap of 27 between neighbours. A
  // new button needs the next height and the next index.
  menu->singlePlayButton = MenuButton(*buttons, *menu, "SinglePlay", "ADVENTURE", "trophy", 640, 0);
  auto* local = MenuButton(*buttons, *menu, "LocalMatch", "LOCAL MATCH", "people", 505, 1);
  auto* online = MenuButton(*buttons, *menu, "OnlineMatch", "ONLINE MATCH", "online", 370, 2);
  auto* credits = MenuButton(*buttons, *menu, "Credits", "CREDITS", "info", 235, 3);
  engine::Ref<MenuManager> m(menu);
  // The outer lambda may capture by reference because it is used only inside this function. The
  // subscribed one outlives it and therefore copies the Ref and the method pointer. Each
  // subscription is kept in the manager's bindings.
  auto bind = [&](engine::Button* b, void (MenuManager::*press)()) {
    menu->bindings.push_back(b->onClick.Subscribe([m, press] {
      if (MenuManager* x = m.get()) (x->*press)();
    }));
  };
  // The manager stores this button as a plain Widget. The cast is valid because MenuButton
  // returned a Button.
  bind(static_cast<engine::Button*>(menu->singlePlayButton), &MenuManager::UI_Event_SinglePlay);
  bind(local, &MenuManager::UI_Event_LocalMultiPlayer);
  bind(online, &MenuManager::UI_Event_MultiPlayer);
  bind(credits, &MenuManager::UI_Event_ShowCredits);

  // The label starts empty, and SetVersionText is given it to fill in.
  auto* version = screenkit::AddLabel(canvas, "Version", "", {1, 0}, {-20, 20}, {240, 40}, 22);
  // With the pivot in the lower right corner, the offset of -20 and 20 is measured from the
  // label's own corner, which keeps the label inside the screen.
  version->rect.pivot = {1, 0};
  version->style.alignment = engine::TextAlignment::LowerRight;
  ui->AddComponent<SetVersionText>()->versionText = version;

  // Built on later visits too; MenuManager::Awake destroys it when ShowZipIntro is already false.
  BuildZipper(*menu);
}

void BuildCredits() {
  engine::GameObject* ui = engine::GameObject::Create("CreditsCanvas");
  auto* canvasComponent = ui->AddComponent<engine::CanvasComponent>();
  engine::Canvas& canvas = canvasComponent->canvas;
  // Higher than the menu canvas's 1, so the credits cover the menu, which stays loaded underneath.
  canvas.sortingOrder = 20;
  canvas.matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
  auto* handler = ui->AddComponent<CreditsHandler>();

  auto* shade = canvas.Add<engine::Image>("Shade");
  shade->rect.Stretch();
  shade->sprite = ScreenArt::Get("ui/transition.png");
  shade->color = {0.55f, 0.55f, 0.65f, 1};
  auto* panel = screenkit::AddPanel(canvas, "Panel", {0.5f, 0.5f}, {0, -20}, {640, 1040});
  panel->raycast = false;
  auto* view = panel->Add<engine::ScrollView>("Scroll");
  view->rect.Stretch(44);
  // The view's own background is transparent, which lets the panel behind it show.
  view->color = engine::Color::clear();
  // The height is fixed by hand and does not follow the text, so longer credits need a larger
  // value here. At 1700 against a panel of 1040, there is something left to scroll.
  view->content->rect.sizeDelta = {0, 1700};
  auto* text = view->content->Add<engine::Text>("CreditsText");
  text->rect.Stretch(10);
  text->richText = true;
  text->text = kCreditsText;
  text->style.fontSize = 36;
  text->style.color = screenkit::kInk;
  text->style.wrap = true;
  text->style.alignment = engine::TextAlignment::UpperCenter;
  // The scroller sits under the canvas object, so it goes away together with the credits. The
  // handler gets a pointer to it as well.
  auto* scroller = engine::GameObject::Create("CreditsScroll", ui->transform())->AddComponent<ScrollViewAutoscroll>();
  scroller->scrollRect = view;
  scroller->scrollTime = 14.0f;
  handler->scrollViewAutoscroll = scroller;

  auto* back = screenkit::AddIconButton(canvas, "Back", "back", {0, 1}, {20, -16}, 104);
  handler->backButtonObj = back;
  engine::Ref<CreditsHandler> h(handler);
  handler->bindings.push_back(back->onClick.Subscribe([h] {
    if (CreditsHandler* c = h.get()) c->UI_Event_Back();
  }));
}

}  // namespace

void RegisterMenuScenes() {
  // Static, because the registered builder runs long after this function returns and the spawners
  // point into the vector. The lambda can use it without a capture for the same reason.
  static std::vector<engine::ObjectTemplate> walkers;
  // Fills the list only once: adding templates on a second call could move the elements that a
  // spawner still points to.
  if (walkers.empty()) {
    for (const char* file : {"deco/critter_1.png", "deco/critter_2.png", "deco/critter_3.png"}) {
      std::string f = file;
      // The picture faces up; the walker goes right, so it is turned inside the clone.
      walkers.push_back({"Walker", [f](engine::GameObject& g) {
                           // The turn and the scale go on a child, so the clone's own transform
                           // stays free for the walk across the screen.
                           engine::GameObject* body = engine::GameObject::Create("Body", g.transform());
                           body->transform()->SetLocalEulerAngles({0, 0, -90});
                           body->transform()->SetLocalScale({0.5f, 0.5f, 1});
                           auto* r = body->AddComponent<engine::SpriteRenderer>();
                           r->sprite = ScreenArt::Get(f, "frame1");
                           r->SetSortingLayerName("OverSlugs");
                           r->sortingOrder = 20;
                           AnimateFourFrames(r, f);
                         }});
    }
  }
  // Nothing is built here; the builder runs each time the scene is loaded, so every visit gets a
  // new menu.
  engine::SceneManager::Register("Menu", [](engine::Scene) {
    BuildMenu();
    BuildWalkers(walkers);
  });
  engine::SceneManager::Register(MenuManager::kCreditsScene, [](engine::Scene) { BuildCredits(); });
}

}  // namespace slugrace
