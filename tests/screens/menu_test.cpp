/*
 * Plays the menu scene in fixed 0.02 s frames and checks the zipper intro, the delay before the
 * menu buttons and the credits. The fixture sets the login state, loads the scene and records the
 * music filter calls and world map loads. The tests then send login events, scripted touches or
 * button events, run enough frames and read the resulting state. Whether the intro appears depends
 * on the static ShowZipIntro, which outlives a test, so the fixture sets it each time before the
 * menu loads.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/Widgets.h"
#include "screens/CreditsHandler.h"
#include "screens/MenuManager.h"
#include "screens/MenuScenes.h"
#include "screens/MultiplayerManager.h"
#include "screens/ZipperIntro.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

using engine::Vector2;

// The runtime is the first member, so it exists before the constructor creates objects and is
// destroyed after the other members. The pointers do not own what they point to. zip is null on
// later visits and is not cleared when the intro goes away, which is why the tests search for the
// intro again after it has closed.
struct MenuFixture {
  engine::Runtime runtime;
  engine::FrameInputHook input;
  GameManager* gm = nullptr;
  MenuManager* menu = nullptr;
  ZipperIntro* zip = nullptr;
  std::vector<MusicFilters> filters;
  // A counter instead of a flag, so that switching the filters off twice would show.
  int filtersOff = 0;
  std::vector<std::string> loaded;
  // Time run so far, used as the starting point of a touch stroke.
  float t = 0;

  // The flag and the login state must be set before the menu loads, because the intro picks its
  // first state from them. The GameManager sits on an object that survives scene loads, otherwise
  // loading "Menu" would remove it.
  explicit MenuFixture(bool firstVisit, LoginState login = LoginState::NotLogged) {
    engine::Screen::SetSize(720, 1280);
    MenuManager::ShowZipIntro = firstVisit;
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(login);
    RegisterMenuScenes();
    engine::SceneManager::Register("WorldMap", [this](engine::Scene) { loaded.push_back("WorldMap"); });
    engine::SceneManager::LoadScene("Menu");
    menu = engine::FindObjectOfType<MenuManager>();
    zip = engine::FindObjectOfType<ZipperIntro>();
    if (zip) {
      zip->setMusicFilters = [this](MusicFilters f) { filters.push_back(f); };
      zip->disableMusicFilters = [this] { ++filtersOff; };
    }
    Run(0.1f);
  }
  // Adding 0.5 rounds to the nearest frame count: 0.1 s gives 5 frames even if the division lands
  // just under 5. Touches are fed before each frame, at the time since `start`, so that frame
  // already sees them.
  void Run(float seconds, engine::TouchScript* touches = nullptr, float start = 0) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
      if (touches) touches->Feed(engine::Input::Main(), t - start);
      runtime.Frame(0.02f);
      t += 0.02f;
    }
  }
  Vector2 Screen(Vector2 world) const { return engine::CameraComponent::main()->camera.WorldToScreen(world); }
  Vector2 A() const { return zip->zipATransform->position().xy(); }
  Vector2 B() const { return zip->zipBTransform->position().xy(); }
  // A drag of the pull from `from` to the world x `toX`, released there.
  void Drag(Vector2 from, float toX) {
    const Vector2 to{toX, from.y};
    std::vector<engine::ScriptedTouch> stroke = {{0.0f, engine::TouchPhase::Began, Screen(from)}};
    // Ten moves 0.04 s apart end at 0.40 s and the release follows at 0.46 s. The run of 0.6 s
    // thus leaves about 0.14 s of frames after the release.
    for (int i = 1; i <= 10; ++i)
      stroke.push_back({0.04f * static_cast<float>(i), engine::TouchPhase::Moved,
                        Screen(from + (to - from) * (static_cast<float>(i) / 10.0f))});
    stroke.push_back({0.46f, engine::TouchPhase::Ended, Screen(to)});
    engine::TouchScript script(stroke);
    Run(0.6f, &script, t);
  }
};

TEST(ZipperIntro, WaitsForTheLoginThenClosesWhenReleasedCloseToTheEnd) {
  MenuFixture f(true);
  ASSERT_TRUE(f.zip);
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Waiting);
  EXPECT_FALSE(f.menu->MenuButtonsShown());
  // A login that completes without a logged-in player must not start the demonstration.
  GameManager::OnLoginCompleted.Invoke(LoginState::NotLogged);
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Waiting);
  f.gm->SetLoginState(LoginState::PlayingOffline);
  GameManager::OnLoginCompleted.Invoke(LoginState::PlayingOffline);
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Demonstrating);
  f.Run(1.0f);
  EXPECT_GT(f.zip->handRenderer->color.a, 0.9f);  // the hand shows the drag
  // A touch that begins outside the pull moves nothing.
  const Vector2 start = f.A();
  f.Drag(start + Vector2{2.0f, 2.0f}, f.B().x);
  EXPECT_FLOAT_EQ(f.A().x, start.x);
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Demonstrating);
  // Dragging muffles the music less and less; released 0.49 from the end it closes.
  f.Drag(start, f.B().x - 0.49f);
  // The end counts as reached when the pull is less than 0.5 away, so 0.49 is just enough.
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Closed);
  EXPECT_LT(f.zip->lastFilters().cutOff, 2000.0f);
  f.Run(0.5f);
  EXPECT_EQ(f.filtersOff, 1);
  EXPECT_EQ(engine::FindObjectOfType<ZipperIntro>(), nullptr);
  // The 4 s count from the release: 0.14 s left in the drag, 0.5 s and these 3.2 s make 3.84 s,
  // still too early. The next 0.6 s bring it to 4.44 s.
  f.Run(3.2f);
  EXPECT_FALSE(f.menu->MenuButtonsShown());  // 4 s after the close
  f.Run(0.6f);
  EXPECT_TRUE(f.menu->MenuButtonsShown());
}

TEST(ZipperIntro, ReleasedHalfWayThePullGoesBackQuicklyAndTheHandShowsAgain) {
  MenuFixture f(true, LoginState::ConnectedAnonymously);  // the login ended before the menu
  ASSERT_EQ(f.zip->state(), ZipperIntro::State::Demonstrating);
  const Vector2 start = f.A();
  f.Drag(start, f.B().x - 0.5f);  // 0.5 is not closer than 0.5
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Returning);
  const float moved = f.B().x - 0.5f - start.x;
  // The return runs at constant speed, so its time is the distance back to the start divided by
  // that speed.
  EXPECT_NEAR(f.zip->ReturnTime(f.B().x - 0.5f), moved / f.zip->zipAReturnSpeed, 1e-4f);
  EXPECT_LT(moved / f.zip->zipAReturnSpeed, 1.0f);  // a quick return, not minutes
  f.Run(moved / f.zip->zipAReturnSpeed + 0.1f);
  EXPECT_FLOAT_EQ(f.A().x, start.x);
  EXPECT_EQ(f.zip->state(), ZipperIntro::State::Demonstrating);
  EXPECT_FALSE(f.menu->MenuButtonsShown());
  // Longer than the 4 s delay of the buttons, which shows that a pull that went back never started
  // that delay.
  f.Run(5.0f);
  EXPECT_FALSE(f.menu->MenuButtonsShown());
}

TEST(ZipperIntro, FiltersFollowTheClosing) {
  struct Case {
    float closing;
    MusicFilters expected;
  };
  // Cut-off and resonance shrink with the open share, 1 - closing, down to floors of 20 and 0.2.
  // The volume is 1 - 0.6 * closing. At 0.9 this gives 5000 * 0.1 = 500, 5 * 0.1 = 0.5 and 1 -
  // 0.54 = 0.46. At 0.999 the cut-off would be 5, so the floor of 20 holds.
  const Case cases[] = {{0.5f, {2500, 2.5f, 0.7f}}, {0.0f, {5000, 5, 1.0f}}, {0.9f, {500, 0.5f, 0.46f}},
                        {1.0f, {20, 0.2f, 0.4f}},   {0.999f, {20, 0.2f, 0.4006f}}};
  for (const Case& c : cases) {
    const MusicFilters f = ZipperIntro::FiltersWhileMoving(c.closing, 5000, 5);
    EXPECT_NEAR(f.cutOff, c.expected.cutOff, 1e-2f) << c.closing;
    EXPECT_NEAR(f.resonance, c.expected.resonance, 1e-4f) << c.closing;
    EXPECT_NEAR(f.volume, c.expected.volume, 1e-4f) << c.closing;
  }
  // At rest, before any drag, the music is muffled at the full cut-off and low volume.
  MenuFixture f(true, LoginState::PlayingOffline);
  ASSERT_FALSE(f.filters.empty());
  // The volume at rest is 0.4, not the 1.0 that a drag with closing 0 gives, so the resting
  // filters are a case of their own.
  EXPECT_EQ(f.filters.back(), (MusicFilters{5000, 5, 0.4f}));
}

TEST(MenuManager, LaterVisitsShowNoZipperAndTheButtonsAfterFourSeconds) {
  MenuFixture f(false);
  EXPECT_EQ(f.zip, nullptr);
  f.Run(0.1f);
  EXPECT_EQ(engine::FindObjectOfType<ZipperIntro>(), nullptr);
  EXPECT_FALSE(f.menu->MenuButtonsShown());
  // With the 0.1 s in the fixture and the 0.1 s above, this makes 4.1 s, just past the delay.
  f.Run(3.9f);
  EXPECT_TRUE(f.menu->MenuButtonsShown());
  EXPECT_FALSE(MenuManager::ShowZipIntro);
  EXPECT_FALSE(f.menu->singlePlayButton->activeSelf());  // no "Map" scene in this game yet
  // The two match buttons choose the setup face and open the world map behind the panel.
  f.menu->UI_Event_LocalMultiPlayer();
  f.Run(1.0f);
  EXPECT_TRUE(MultiplayerManager::isLocalGame);
  EXPECT_EQ(f.loaded, std::vector<std::string>{"WorldMap"});
}

TEST(CreditsHandler, LoadOnceCloseOnceWhateverIsPressed) {
  MenuFixture f(false);
  engine::LogCapture log;
  f.menu->UI_Event_ShowCredits();
  f.menu->UI_Event_ShowCredits();  // before it has loaded
  f.Run(0.1f);
  EXPECT_EQ(log.Count("CREDITS LOADED"), 1);
  EXPECT_EQ(engine::FindObjectsOfType<CreditsHandler>().size(), 1u);
  CreditsHandler* credits = engine::FindObjectOfType<CreditsHandler>();
  EXPECT_FALSE(credits->ScrollViewShown());
  f.Run(1.5f);  // the panel covered the menu and left again
  EXPECT_TRUE(credits->ScrollViewShown());
  EXPECT_TRUE(credits->backButtonObj->activeSelf());
  int unloaded = 0;
  auto sub = engine::SceneManager::sceneUnloaded().Subscribe([&](engine::Scene s) {
    // Other scenes may unload too, so the count takes the credits alone.
    if (s.name() == MenuManager::kCreditsScene) ++unloaded;
  });
  credits->UI_Event_Back();
  credits->UI_Event_Back();
  // The end of the scroll is a third request to close after two presses of Back; together they may
  // unload the scene once.
  credits->scrollViewAutoscroll->OnScrollViewAutoscrollEnd.Invoke();
  EXPECT_FALSE(credits->backButtonObj->activeSelf());
  f.Run(2.0f);
  EXPECT_EQ(unloaded, 1);
  EXPECT_EQ(engine::FindObjectOfType<CreditsHandler>(), nullptr);
  f.menu->UI_Event_ShowCredits();  // and they open again
  f.Run(0.1f);
  EXPECT_EQ(log.Count("CREDITS LOADED"), 2);
}

TEST(CreditsHandler, TheEndOfTheScrollClosesThem) {
  MenuFixture f(false);
  f.menu->UI_Event_ShowCredits();
  f.Run(1.6f);
  CreditsHandler* credits = engine::FindObjectOfType<CreditsHandler>();
  ASSERT_TRUE(credits);
  // By now 1.6 s + scrollTime - 1.0 s have passed since the press, and the credits must still be
  // open. After 3 s more they must be gone.
  f.Run(credits->scrollViewAutoscroll->scrollTime - 1.0f);
  EXPECT_TRUE(engine::FindObjectOfType<CreditsHandler>());
  f.Run(3.0f);
  EXPECT_EQ(engine::FindObjectOfType<CreditsHandler>(), nullptr);
}

}  // namespace
}  // namespace slugrace
