// The intro screen: its music, the wait before the menu, and the silent-switch warning.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/FrameDraw.h"
#include "shell/GameManager.h"
#include "shell/IntroManager.h"

namespace slugrace {
namespace {

// Steps the intro screen frame by frame and checks the order it keeps: the first frame starts
// music and picture, the second runs the work handed to it, and the summed frame time decides when
// "Menu" is asked for. The time stands still while the silent-switch warning shows. A real flow
// object stands beside the intro, because the scene change from intro to menu is what makes it
// call the login service, counted here in logins.
struct IntroWorld : ::testing::Test {
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  IntroManager* intro = nullptr;
  int logins = 0;
  void SetUp() override {
    engine::SceneManager::Register("Intro", [](engine::Scene) {});
    engine::SceneManager::Register("Menu", [](engine::Scene) {});
    engine::SceneManager::LoadScene("Intro");
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->services.Login = [this] { ++logins; };
    intro = engine::GameObject::Create("Intro")->AddComponent<IntroManager>();
  }
  void TearDown() override {
    // The sleep setting belongs to the device layer, not to the fixture, so the value set by the
    // intro is put back for later tests.
    engine::Device::SetSleepTimeout(engine::Device::kSystemSleepSetting);
    engine::SceneManager::ClearRegistry();
  }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name(); }
  // Frames until "Menu" is active, at most `limit`.
  int FramesToMenu(float dt, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      runtime.Frame(dt);
      if (Active() == "Menu") return frame;
    }
    // -1 cannot be mistaken for a result, since frames are counted from 1.
    return -1;
  }
};

TEST_F(IntroWorld, MenuIsRequestedInTheFrameTheSummedTimeReachesTheWait) {
  struct Case { float dt; int frames; };
  // The rows agree with a wait of 1 s: four frames of 0.25 s make exactly 1.0, three of 0.3 s stop
  // at 0.9 so a fourth is needed, and one of 1.5 s overshoots at once.
  for (const Case c : {Case{0.25f, 4}, Case{0.3f, 4}, Case{0.5f, 2}, Case{1.5f, 1}}) {
    SCOPED_TRACE(c.dt);
    engine::SceneManager::LoadScene("Intro");
    intro = engine::GameObject::Create("Intro")->AddComponent<IntroManager>();
    const int before = logins;
    EXPECT_EQ(FramesToMenu(c.dt, 10), c.frames);
    EXPECT_EQ(logins, before + 1) << "the change from the intro to the menu starts the login";
    EXPECT_EQ(gm->GetGameState(), GameState::Menu);
  }
}

TEST_F(IntroWorld, FirstFrameStartsTheMenuMusicWithItsFiltersAndKeepsTheScreenAwake) {
  std::vector<std::tuple<bool, float>> plays;
  std::vector<std::tuple<float, float, float>> filters;
  intro->playMenuMusic = [&](bool play, float t) { plays.emplace_back(play, t); };
  intro->setMusicFilters = [&](float c, float r, float v) { filters.emplace_back(c, r, v); };
  auto* logo = engine::GameObject::Create("Logo");
  // Both objects start in the state opposite to the expected one, so the first frame has to change
  // them.
  logo->SetActive(false);
  auto* warn = engine::GameObject::Create("Warn");
  intro->logo = logo;
  intro->iosWarning = warn;
  engine::Device::SetSleepTimeout(30);
  runtime.Frame(0.02f);
  EXPECT_EQ(plays, (std::vector<std::tuple<bool, float>>{{true, 5.0f}}));
  EXPECT_EQ(filters, (std::vector<std::tuple<float, float, float>>{{5000.0f, 5.0f, 0.4f}}));
  EXPECT_EQ(engine::Device::SleepTimeout(), engine::Device::kNeverSleep);
  EXPECT_TRUE(logo->activeSelf());
  EXPECT_FALSE(warn->activeSelf());
  EXPECT_TRUE(IntroManager::iosSilentSwitchChecked);
}

TEST_F(IntroWorld, ShownWarningHoldsTheIntroUntilSkipped) {
  auto* logo = engine::GameObject::Create("Logo");
  auto* warn = engine::GameObject::Create("Warn");
  intro->logo = logo;
  intro->iosWarning = warn;
  runtime.Frame(0.5f);
  warn->SetActive(true);
  logo->SetActive(false);
  // Five frames add 2.5 s, more than the whole wait, so the intro would be over if the time still
  // counted.
  for (int i = 0; i < 5; ++i) runtime.Frame(0.5f);
  EXPECT_EQ(Active(), "Intro");
  EXPECT_FLOAT_EQ(intro->LogoTimer(), 0.5f) << "no time counts while the warning shows";
  intro->Ui_Event_SkipSilentSwitchWaning();
  EXPECT_FALSE(warn->activeSelf());
  EXPECT_TRUE(logo->activeSelf());
  // The 0.5 s from before the warning is kept: another 0.5 s completes the wait of 1 s.
  runtime.Frame(0.5f);
  EXPECT_EQ(Active(), "Menu");
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// The first frame already shows the game's name on its colour; the work handed to the intro
// runs once, on the second frame, after that picture is on screen.
TEST_F(IntroWorld, FirstFrameShowsTheLogoAndTheNextScreenIsBuiltWhileItShows) {
  auto renderer = engine::Renderer::CreateHeadless(180, 320);
  ASSERT_TRUE(renderer);
  engine::Screen::SetSize(180, 320);
  std::vector<std::uint8_t> px(64 * 20 * 4, 255);  // a white bar
  intro->logoPicture = engine::Sprite::FromTexture(renderer->CreateTexture(64, 20, px.data()));
  intro->backgroundColor = {0.0f, 0.5f, 0.0f, 1.0f};
  std::vector<int> workFrames;
  int frame = 0;
  // The lambda reads frame by reference, which is why the loop below counts with the same variable
  // instead of its own.
  intro->whilePlaying = [&] { workFrames.push_back(frame); };

  frame = 1;
  runtime.Frame(0.02f);
  engine::DrawFrame(*renderer);
  EXPECT_TRUE(workFrames.empty()) << "nothing delays the first picture";
  const engine::Color middle = renderer->ReadPixel(90, 160 + 15), corner = renderer->ReadPixel(5, 5);
  EXPECT_GT(middle.r, 0.9f) << "the logo in the middle";
  EXPECT_NEAR(corner.g, 0.5f, 0.02f) << "the colour around it";
  EXPECT_LT(corner.r, 0.05f);
  for (frame = 2; frame <= 5; ++frame) runtime.Frame(0.02f);
  EXPECT_EQ(workFrames, std::vector<int>{2});
  EXPECT_EQ(Active(), "Intro");
  // About 0.1 s has passed in five frames of 0.02 s, so a few steps of 0.25 s reach the menu; -1
  // would fail the check.
  EXPECT_GT(FramesToMenu(0.25f, 10), 0) << "then the menu as before";
}

}  // namespace
}  // namespace slugrace
