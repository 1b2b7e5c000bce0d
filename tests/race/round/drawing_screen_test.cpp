// The drawing screen as a player sees it, drawn by the software renderer: its key frames (ready,
// a stroke under way, a failed stroke's reason, the grade) pass the layout check on a phone and
// on a wide window, and are written as PNGs to look at (slugrace_drawing_frames in the system's
// temporary folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/SoundAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "race/round/InputManager.h"
#include "race/round/LocalMatchLauncher.h"
#include "race/round/RaceManager.h"

#include "tests/race/round/Strokes.h"

namespace slugrace {
namespace {

// One simulated frame at 60 per second, which turns the frame counts below into time: 40 frames
// are about 0.67 seconds and the limit of 600 is 10 seconds.
constexpr float kDt = 1.0f / 60.0f;
using engine::Vector2;

std::vector<Vector2> Route(const std::string& track) { return testing::StrokeRoute(track); }

struct ScreenSize {
  int width, height;
};

// Each case starts a real two-player match on a headless renderer and plays it by feeding pointer
// events and running frames by hand. An event sent to the input is acted on in the next frame, so
// every pointer call is followed by one. The input, the screen size and the scene registry are
// reached through static calls and outlive the fixture, so SetUp and TearDown put them back in
// order.
class DrawingScreen : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    const ScreenSize s = GetParam();
    engine::Input::Main().Reset();
    // Screen and renderer get the same size, so pointer positions, layout rectangles and the
    // written PNG share one pixel grid.
    engine::Screen::SetSize(s.width, s.height);
    renderer = engine::Renderer::CreateHeadless(s.width, s.height);
    ASSERT_TRUE(renderer);
    std::string error;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(atlas) << error;
    LocalMatchOptions o;
    // Two players, so that a second turn follows the first grade. The track has to match the route
    // the key frame test draws, garden_2.
    o.players = 2;
    o.track = 2;
    ASSERT_TRUE(StartLocalMatch(o, &*atlas, renderer.get(), &error)) << error;
    // The start only takes effect in a frame: without this one the race scene would not be there
    // for the tests to look into.
    runtime.Frame(kDt);
  }
  void TearDown() override {
    // StartLocalMatch was handed raw pointers to the atlas and the renderer, which die with the
    // fixture, so the registered scenes must not stay behind for the next test.
    engine::SceneManager::ClearRegistry();
    engine::Input::Main().Reset();
  }

  // Looked up afresh on each call, since the object comes and goes with its scene. It may be null
  // before the race is loaded; WaitForReady allows for that, while the other helpers expect it to
  // exist.
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }
  Vector2 ToScreen(Vector2 world) const {
    engine::CameraComponent* cam = engine::CameraComponent::main();
    // Brings the camera up to its transform first, or the point would be projected with the
    // position of an earlier sync.
    cam->SyncFromTransform();
    return cam->camera.WorldToScreen(world);
  }
  // Gives up after 600 frames, 10 seconds of game time, so a drawing that never becomes ready
  // fails the test instead of hanging it.
  bool WaitForReady() {
    return runtime.RunUntil([&] { return Input() && Input()->inputState == drawing::InputState::Ready; }, kDt, 600);
  }
  // Draws the frame, writes it and runs the layout check over every canvas on screen.
  void KeyFrame(const std::string& name) {
    // Drawing comes first, because the PNG is saved from what the renderer holds.
    engine::DrawFrame(*renderer);
    const ScreenSize s = GetParam();
    // Outside the source tree: the frames are to look at, never to commit.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_drawing_frames";
    std::filesystem::create_directories(folder);
    // The size is part of the name, for example drawing_ready_720x1280.png, so the two window
    // shapes do not overwrite each other's frames.
    const std::filesystem::path file =
        folder / ("drawing_" + name + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".png");
    std::string error;
    EXPECT_TRUE(renderer->SavePNG(file, &error)) << error;
    const auto problems = engine::CheckLayout(*renderer, engine::UIEventSystem::Main(),
                                              {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)});
    EXPECT_TRUE(problems.empty()) << name << " (" << file.string() << "):\n" << engine::Describe(problems);
  }
  // The text of that name that is on screen now (pages share names), or none.
  const engine::Text* Shown(const char* widget) const {
    engine::Canvas* c = Input()->inputUI.canvas();
    return c ? FindShown(*c, widget) : nullptr;
  }
  // Searches depth first and returns the first match in child order. An inactive widget ends the
  // search of its whole branch, so a text that is itself active but sits on a hidden page is not
  // found.
  static const engine::Text* FindShown(const engine::Widget& w, const char* name) {
    if (!w.activeSelf()) return nullptr;
    if (auto* t = dynamic_cast<const engine::Text*>(&w); t && t->name() == name) return t;
    for (const auto& child : w.children())
      if (const engine::Text* t = FindShown(*child, name)) return t;
    return nullptr;
  }

  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  // Members are destroyed in reverse order: the atlas goes before the renderer it was loaded with,
  // and the runtime goes last.
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
};

TEST_P(DrawingScreen, KeyFramesAreReadableAndSayWhatHappens) {
  ASSERT_TRUE(WaitForReady());
  runtime.RunFrames(40, kDt);  // the band has faded in
  const engine::Text* turn = Shown("Turn");
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->text, "PLAYER1: DRAW!");
  KeyFrame("ready");

  const std::vector<Vector2> route = Route("garden_2");
  auto& in = engine::Input::Main();
  // Half a stroke, held.
  in.PointerDown(0, ToScreen(route.front()));
  runtime.Frame(kDt);
  const std::size_t half = route.size() / 2;
  // Takes every second point to save frames. With 101 points half is 50, so the pointer visits 1,
  // 3 and so on up to 49, and the lift below happens at point 50.
  for (std::size_t i = 1; i <= half; i += 2) {
    in.PointerMove(0, ToScreen(route[i]));
    runtime.Frame(kDt);
  }
  // The stroke must still be alive here, so that the failure that follows can only come from the
  // lift.
  ASSERT_EQ(Input()->inputState, drawing::InputState::DrawingPath);
  KeyFrame("drawing");

  // Lifted half way: the stroke fails and the screen says why.
  in.PointerUp(0, ToScreen(route[half]));
  runtime.Frame(kDt);
  runtime.RunFrames(10, kDt);
  const engine::Text* failure = Shown("Failure");
  ASSERT_NE(failure, nullptr) << "a failed stroke says why";
  EXPECT_EQ(failure->text, "END IN THE FINISH!");
  EXPECT_EQ(Shown("Turn"), nullptr) << "the reason takes the turn's line";
  KeyFrame("failed");
  // Every reason fits the band.
  for (int why = 1; why <= static_cast<int>(drawing::DrawingFailure::TooShort); ++why) {
    // The reason is set straight on the manager instead of being provoked by a stroke; the next
    // frame carries it to the widgets.
    Input()->lastFailure = static_cast<drawing::DrawingFailure>(why);
    Input()->failureShownFor = 1.0f;
    runtime.Frame(kDt);
    ASSERT_NE(Shown("Failure"), nullptr);
    const auto problems = engine::CheckLayout(*renderer, engine::UIEventSystem::Main(),
                                              {0, 0, static_cast<float>(GetParam().width),
                                               static_cast<float>(GetParam().height)});
    EXPECT_TRUE(problems.empty()) << Shown("Failure")->text << "\n" << engine::Describe(problems);
  }

  // Straight from the start into an obstacle: a red flash, a marker where it hit, the reason.
  ASSERT_TRUE(WaitForReady());
  const LevelManager& level = *engine::FindObjectOfType<RaceManager>()->Level();
  std::optional<Vector2> obstacle;
  for (const LevelObject& o : level.objects)
    if (o.kind == LevelObject::Kind::Obstacle && o.activeSelf && !o.destroyed) {
      obstacle = Vector2{o.world.tx, o.world.ty};
      break;
    }
  ASSERT_TRUE(obstacle.has_value()) << "the track has an obstacle";
  in.PointerDown(0, ToScreen(route.front()));
  runtime.Frame(kDt);
  // Walks the straight line in 40 equal steps: step 20 is half way and step 40 the obstacle's own
  // position. The loop ends as soon as the stroke does, which may be well before the last step.
  for (int i = 1; i <= 40 && Input()->inputState == drawing::InputState::DrawingPath; ++i) {
    in.PointerMove(0, ToScreen(route.front() + (*obstacle - route.front()) * (static_cast<float>(i) / 40.0f)));
    runtime.Frame(kDt);
  }
  ASSERT_EQ(Input()->hitFeedbacks.size(), 1u) << "a marker where the stroke hit";
  ASSERT_NE(Shown("Failure"), nullptr);
  EXPECT_EQ(Shown("Failure")->text, "YOU HIT AN OBSTACLE");
  runtime.RunFrames(4, kDt);
  KeyFrame("obstacle");
  // The stroke ended while the pointer was still down, so it is lifted here to let the next
  // attempt begin with a fresh press.
  in.PointerUp(0, ToScreen(*obstacle));
  runtime.Frame(kDt);

  // The whole route: the grade.
  ASSERT_TRUE(WaitForReady());
  in.PointerDown(0, ToScreen(route.front()));
  runtime.Frame(kDt);
  // Every point is visited this time, and a stroke that ends early stops the loop, to be caught by
  // the check for a grade below.
  for (std::size_t i = 1; i < route.size() && Input()->inputState == drawing::InputState::DrawingPath; ++i) {
    in.PointerMove(0, ToScreen(route[i]));
    runtime.Frame(kDt);
  }
  in.PointerUp(0, ToScreen(route.back()));
  runtime.Frame(kDt);
  ASSERT_TRUE(Input()->inputUI.playerResultShown) << "the stroke was graded";
  runtime.RunFrames(30, kDt);  // the ribbon has popped in
  const engine::Text* grade = Shown("GradeText");
  ASSERT_NE(grade, nullptr);
  EXPECT_FALSE(grade->text.empty());
  EXPECT_EQ(Shown("Failure"), nullptr) << "the reason of the earlier failure is gone";
  KeyFrame("grade");
  // Then the second player, in a colour of its own.
  const engine::Color first = turn->style.color;
  // Both conditions are needed: Ready alone could still be the first player's, and the text alone
  // does not say that drawing can start.
  ASSERT_TRUE(runtime.RunUntil(
      [&] {
        const engine::Text* t = Shown("Turn");
        return t && t->text == "PLAYER2: DRAW!" && Input()->inputState == drawing::InputState::Ready;
      },
      kDt, 600));
  runtime.RunFrames(40, kDt);
  EXPECT_EQ(Shown("Turn")->style.color, GameData::GetColor(2));
  EXPECT_NE(Shown("Turn")->style.color, first);
  KeyFrame("player2");
  for (const char* clip : {"sounds/fx/grade_wow.ogg", "sounds/fx/grade_welldone.ogg", "sounds/fx/grade_slow.ogg"})
    EXPECT_NE(engine::LoadSoundAsset(clip), nullptr) << clip << " ships with the game";
}

TEST_P(DrawingScreen, InfoButtonOpensTheTutorialAndItsPagesPassTheCheck) {
  ASSERT_TRUE(WaitForReady());
  drawing::InputManager* input = Input();
  // Calls the button's handler directly, so this covers what the press leads to and not the hit
  // test of the button.
  input->UI_Event_InfoButton();
  runtime.RunFrames(20, kDt);
  ASSERT_NE(Shown("Title"), nullptr);
  EXPECT_EQ(Shown("Title")->text, "DRAW THE PATH");
  KeyFrame("tutorial1");
  // Pages count from 0, so page 1 is the second one, saved as tutorial2. Both pages have a Title,
  // and Shown finds the one on the active page.
  input->inputUI.ShowTutorialPage(1);
  runtime.Frame(kDt);
  ASSERT_NE(Shown("Title"), nullptr);
  EXPECT_EQ(Shown("Title")->text, "CHECKPOINTS");
  KeyFrame("tutorial2");
}

// On every shipped track the band leaves the start and the finish in sight.
TEST_P(DrawingScreen, TheBandNeverHidesTheStartOrTheFinish) {
  // SetUp has already started a match; its scenes are unregistered before the loop starts its own.
  engine::SceneManager::ClearRegistry();
  for (const GameWorldData& world : GameData::GetAllWorlds())
    for (std::size_t t = 0; t < world.maps.size(); ++t) {
      SCOPED_TRACE("world " + std::to_string(world.id) + " track " + std::to_string(t + 1));
      LocalMatchOptions o;
      o.world = world.id;
      // Tracks are numbered from 1 while the maps are indexed from 0: index 0 is track 1.
      o.track = static_cast<int>(t) + 1;
      std::string error;
      ASSERT_TRUE(StartLocalMatch(o, &*atlas, renderer.get(), &error)) << error;
      runtime.Frame(kDt);
      ASSERT_TRUE(WaitForReady());
      runtime.Frame(kDt);
      const engine::Rect band = Input()->inputUI.BandScreenRect();
      const std::vector<engine::Rect> targets = Input()->targetScreenRects();
      // The count also keeps the loop below from passing with nothing to compare.
      ASSERT_EQ(targets.size(), 2u) << "one start and one finish";
      for (const engine::Rect& r : targets)
        EXPECT_FALSE(r.Overlaps(band)) << "target [" << r.x << "," << r.y << " " << r.width << "x" << r.height
                                       << "] under the band [" << band.x << "," << band.y << " " << band.width
                                       << "x" << band.height << "]";
      engine::SceneManager::ClearRegistry();
      engine::GameObject* flow = engine::GameObject::Find("GameManager");
      // The flow object is removed by hand, so that the next track does not start beside the one
      // of the match before.
      if (flow) engine::Destroy(flow);
      runtime.Frame(kDt);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawingScreen, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1280, 720}),
                         [](const auto& info) {
                           // Names the cases 720x1280 and 1280x720; the test framework accepts
                           // only letters, digits and underscores here, which is why the sizes are
                           // joined with an x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
