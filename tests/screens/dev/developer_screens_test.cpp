// The developer screens: the tuning sliders, the frame-rate overlay and quality switch, the
// test map picture, and both scenes built and reachable by name.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Content.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"
#include "screens/dev/DeveloperScreens.h"
#include "screens/dev/FpsCounter.h"
#include "screens/dev/SettingsTester.h"
#include "screens/dev/SlugTestLoadMap.h"

namespace slugrace {
namespace {

// Every row goes both ways: ApplySlider writes the slider's value into the settings, and
// SliderValue must turn that setting back into the same slider value.
TEST(SettingsTester, EachSliderTunesItsSettingAndTheSixthItsReciprocal) {
  struct Case {
    int slider;
    float value;
    // A pointer to member lets each row name the field its slider must change, read below as
    // s.*c.field.
    float GameSettings::*field;
    float expected;
  };
  // Slider numbers count from 1 here, while the tester's sliders and valueTexts arrays count from
  // 0. The last row is the reciprocal: 1 / 50 = 0.02.
  const Case cases[] = {{1, 12.5f, &GameSettings::slugTraceSpeedCapRuntime, 12.5f},
                        {2, 3.0f, &GameSettings::rawSpeedHealtLossCap, 3.0f},
                        {4, 450.0f, &GameSettings::staminaRecoverUnscaledMin, 450.0f},
                        {5, 2.5f, &GameSettings::healtRecoverTime, 2.5f},
                        {6, 50.0f, &GameSettings::raceSpeedMultiplier, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    // Fresh settings for each row, so a value written by an earlier slider can't make a later row
    // pass.
    GameSettings s;
    SettingsTester::ApplySlider(s, c.slider, c.value);
    EXPECT_FLOAT_EQ(s.*c.field, c.expected);
    EXPECT_NEAR(SettingsTester::SliderValue(s, c.slider), c.value, 1e-3f) << "the slider reads it back";
  }
  // The third slider has no setting; a sixth at 0 would divide by zero and is ignored.
  GameSettings s, untouched;
  SettingsTester::ApplySlider(s, 3, 9.0f);
  SettingsTester::ApplySlider(s, 6, 0.0f);
  EXPECT_FLOAT_EQ(s.raceSpeedMultiplier, untouched.raceSpeedMultiplier);
  EXPECT_TRUE(std::isfinite(s.raceSpeedMultiplier));
  // Texts keep one decimal, so a multiplier of 0.02 would read as 0.0, while its reciprocal shows
  // as 50.0.
  EXPECT_EQ(SettingsTester::ValueText(0.02f), "0.0");
  EXPECT_EQ(SettingsTester::ValueText(66.666f), "66.7");
}

TEST(SettingsTester, TheSlidersStartFromTheSettingsAndMovingOneChangesItsTextAndSetting) {
  engine::Runtime runtime;
  engine::Canvas canvas;
  GameSettings s;
  SettingsTester tester(canvas, s, nullptr);
  EXPECT_EQ(tester.valueTexts[0]->text, "7.0");
  EXPECT_NEAR(tester.sliders[5]->value(), 1.0f / s.raceSpeedMultiplier, 1e-3f);
  // The tester works on the caller's settings: moving the slider must show up in s itself, as 1 /
  // 50 = 0.02.
  tester.sliders[5]->SetValue(50.0f);
  EXPECT_EQ(tester.valueTexts[5]->text, "50.0");
  EXPECT_FLOAT_EQ(s.raceSpeedMultiplier, 0.02f);
  // Index 2 is the third slider, the one without a setting; its text must still follow the handle.
  tester.sliders[2]->SetValue(4.0f);
  EXPECT_EQ(tester.valueTexts[2]->text, "4.0");
}

TEST(FpsCounter, QualityStepsThroughItsThreeLevelsAndTheRateChangesOncePerRefresh) {
  engine::Runtime runtime;
  engine::Canvas canvas;
  auto* quality = canvas.Add<engine::Text>("Quality");
  auto* fps = engine::GameObject::Create("Fps")->AddComponent<FpsCounter>();
  fps->quality = quality;
  // A single frame of 0.02 s gives the first rate, 1 / 0.02 = 50, which is checked further down.
  runtime.Frame(0.02f);
  EXPECT_EQ(quality->text, std::to_string(engine::Device::QualityLevel())) << "the level number at first";
  std::vector<std::string> shown;
  // Three presses go once round the levels, so the last one wraps to VeryLow, which is device
  // level 1. The expected order depends on the level the test starts from.
  for (int i = 0; i < 3; ++i) {
    fps->UI_Event_ChangeQuality();
    shown.push_back(quality->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Low", "Medium", "VeryLow"}));
  EXPECT_EQ(engine::Device::QualityLevel(), 1);

  // A copy, because currFps is compared with it after more frames have run.
  const std::string first = fps->currFps;
  EXPECT_EQ(first, "FPS: 50");
  runtime.RunFrames(20, 0.04f);  // 0.8 s at 25 frames a second: not refreshed yet
  EXPECT_EQ(fps->currFps, first);
  // Six more frames bring the time since the first reading to 26 * 0.04 = 1.04 s, past the
  // refresh, and the rate becomes 1 / 0.04 = 25.
  runtime.RunFrames(6, 0.04f);
  EXPECT_EQ(fps->currFps, "FPS: 25");
  EXPECT_NE(fps->Label().find("\n MEM: "), std::string::npos);
  EXPECT_EQ(fps->FontSizeFor(1688), 20);
  EXPECT_EQ(fps->FontSizeFor(1280), 15);
}

TEST(SlugTestLoadMap, ShowsTheRawMapPictureFromTheContentFolder) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(64, 64, &error);
  ASSERT_NE(renderer, nullptr) << error;
  const engine::Sprite map =
      SlugTestLoadMap::LoadMapSprite(*renderer, engine::AssetsDir() / SlugTestLoadMap::kMapFile, &error);
  ASSERT_TRUE(map.valid()) << error;
  EXPECT_FLOAT_EQ(map.pixelsPerUnit, 100.0f);
  EXPECT_EQ(map.pivot, (engine::Vector2{0.5f, 0.5f}));
  EXPECT_GT(map.size().x, 1.0f);
  // A missing picture must come back as an invalid sprite that the caller can test.
  EXPECT_FALSE(SlugTestLoadMap::LoadMapSprite(*renderer, engine::AssetsDir() / "Map/none.png", &error).valid());
}

TEST(DeveloperScreens, BothScenesBuildTheirScreens) {
  engine::Runtime runtime;
  engine::Screen::SetSize(720, 1280);
  // No renderer is handed over, so the map scene still has to build its loader, which then reports
  // "no renderer" below.
  RegisterDeveloperScreens(nullptr, nullptr);
  engine::SceneManager::LoadScene("DeveloperScreens");
  runtime.Frame(0.02f);
  EXPECT_NE(engine::FindObjectOfType<FpsCounter>(), nullptr);
  EXPECT_NE(engine::FindObjectOfType<engine::CanvasComponent>(), nullptr);
  engine::SceneManager::LoadScene("SlugTestLoadMap");
  runtime.Frame(0.02f);
  SlugTestLoadMap* loader = engine::FindObjectOfType<SlugTestLoadMap>();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->error(), "no renderer");
  // The scene registry is shared by the whole process, so it is emptied to keep these scenes out
  // of later tests.
  engine::SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace slugrace
