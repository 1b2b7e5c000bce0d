// The box that tells the player a save was kept aside, as the game draws it: every text inside
// the screen and the box, none over another, on a tall and a wide window, for the longest
// notices (a repaired save with a high copy number, and one that could not be copied at all).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/MessageBox.h"
#include "shell/GameManager.h"
#include "shell/MessageBoxCanvas.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

// One window size in pixels. It sets the renderer, the Screen and the bounds the texts are checked
// against, so the three agree within a test.
struct Window {
  int width, height;
};

// The fixture holds nothing: each test builds its own objects, and the parameter is just the
// window to draw in.
class SaveNoticeScreen : public ::testing::TestWithParam<Window> {};

TEST_P(SaveNoticeScreen, TheNoticeIsReadable) {
  const Window w = GetParam();
  // The copy number 999 makes the first file name long; the second text has no file name but is
  // about as long.
  const char* notices[] = {
      "PART OF YOUR SAVE DATA COULD NOT BE READ. A COPY WAS KEPT AS SaveData01.dat.damaged-999",
      "YOUR SAVE DATA COULD NOT BE READ OR COPIED. NOTHING WILL BE SAVED UNTIL IT IS MOVED AWAY",
  };
  for (const char* notice : notices) {
    SCOPED_TRACE(notice);
    // Both notices open a box with the same title, so each pass gets its own runtime, renderer and
    // canvas, and the lookup by title is about this pass's box.
    engine::Runtime runtime;
    engine::Screen::SetSize(w.width, w.height);
    auto renderer = engine::Renderer::CreateHeadless(w.width, w.height);
    ASSERT_TRUE(renderer);
    engine::GameObject* flow = engine::GameObject::Create("GameManager");
    auto* layer = flow->AddComponent<MessageBoxCanvas>();
    auto* gm = flow->AddComponent<GameManager>();
    // The layer component must exist first, because it owns the canvas; the game manager gets a
    // plain pointer to it.
    gm->textBoxContent = layer->canvas.get();
    gm->ShowGlobalErrorBox("SAVE DATA", notice, {TextBoxButton("OK")}, false);
    // 30 frames of 0.02 s let 0.6 s of game time pass before the box is looked up and measured.
    runtime.RunFrames(30, 0.02f);
    TextBox* box = TextBox::FindOpen("SAVE DATA");
    // These two stop the test on null, since the pointers are followed further down.
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->panel(), nullptr);
    // The check below only means something when the notice is drawn at all.
    EXPECT_GT(engine::TextScreenBox(*renderer, *layer->canvas, *box->panel()->message()).width, 100.0f);
    // The allowed area is the whole window, from 0,0 to its width and height. An empty list means
    // no problem was found, and a failure prints the list in words.
    const auto problems =
        engine::CheckLayout(*renderer, {layer->canvas.get()}, engine::Rect{0, 0, float(w.width), float(w.height)});
    EXPECT_TRUE(problems.empty()) << engine::Describe(problems);
  }
}

// The game's other boxes drawn with its pictures and written as PNG (slugrace_box_frames in the
// system's temporary folder): the longest titles, messages and button rows the game shows.
class MessageBoxFrames : public ::testing::TestWithParam<Window> {};

TEST_P(MessageBoxFrames, EveryBoxIsReadableWithItsArt) {
  const Window w = GetParam();
  // The file member is the start of the picture's name. The title also serves to find the open
  // box, so it must match what was shown.
  struct Box {
    const char* file;
    const char* title;
    const char* message;
    std::vector<const char*> buttons;
  };
  // The line break and the stray spaces at the ends of some messages are part of the texts under
  // test, as they affect how a line is measured and wrapped.
  const std::vector<Box> boxes = {
      {"race_aborted", "RACE ABORTED", "Host moved forward without you", {"BACK TO WORLDMAP"}},
      {"login_failed", "LOGIN FAILED", "CANNOT CONNECT TO SERVER:\n In offline mode you can only play local matches",
       {"PLAY OFFLINE", "RETRY"}},
      {"not_logged_in", "NOT LOGGED IN", " YOU MUST BE LOGGED IN TO JOIN AN ONLINE MATCH", {"CANCEL", "LOGIN"}},
      {"connection_error", "CONNECTION ERROR", "Cannot connect to server", {"BACK TO LOGIN", "RETRY"}},
      {"join_match", "JOIN MATCH", "DO YOU WANT TO LEAVE CURRENT MATCH AND JOIN INVITATION?", {"NO", "YES"}},
      {"start_error", "ERROR IN STARTING MATCH", "Cannot get definitive match players list ", {"BACK TO WORLDMAP"}},
  };
  // Creating a folder that already exists is no error, so repeated runs can share it.
  const auto folder = std::filesystem::temp_directory_path() / "slugrace_box_frames";
  std::filesystem::create_directories(folder);
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.title);
    engine::Runtime runtime;
    engine::Screen::SetSize(w.width, w.height);
    std::string error;
    auto renderer = engine::Renderer::CreateHeadless(w.width, w.height, &error);
    ASSERT_TRUE(renderer) << error;
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(atlas) << error;
    // The skin is one pointer shared by the text boxes, so it is set before the box is built. It
    // points into this pass's atlas and does not own it.
    TextBox::Skin() = &*atlas;
    engine::GameObject* flow = engine::GameObject::Create("GameManager");
    auto* layer = flow->AddComponent<MessageBoxCanvas>();
    auto* gm = flow->AddComponent<GameManager>();
    gm->textBoxContent = layer->canvas.get();
    std::vector<TextBoxButton> buttons;
    for (const char* caption : b.buttons) buttons.emplace_back(caption);
    gm->ShowGlobalErrorBox(b.title, b.message, buttons, false);
    runtime.RunFrames(30, 0.02f);
    TextBox* box = TextBox::FindOpen(b.title);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->panel(), nullptr);
    // A box can be built without its picture and still pass the text checks, so the sprite is
    // tested by itself.
    EXPECT_TRUE(box->panel()->panel() && box->panel()->panel()->sprite.valid()) << "the box wears the panel art";
    // Clearing comes first because it would wipe what the canvas drew; the layout then has to be
    // done for this size before rendering, and the picture is saved last.
    renderer->Clear({0.2f, 0.45f, 0.25f, 1});
    layer->canvas->SetScreenSize(w.width, w.height);
    layer->canvas->Layout();
    layer->canvas->Render(*renderer);
    // The size is part of the name, so the two windows write different files, such as
    // race_aborted_720x1280.png and race_aborted_1280x720.png.
    const auto file = folder / (std::string(b.file) + "_" + std::to_string(w.width) + "x" + std::to_string(w.height) + ".png");
    // A failed save is reported without ending the test, so the layout checks below still run.
    EXPECT_TRUE(renderer->SavePNG(file, &error)) << error;
    const auto problems =
        engine::CheckLayout(*renderer, {layer->canvas.get()}, engine::Rect{0, 0, float(w.width), float(w.height)});
    EXPECT_TRUE(problems.empty()) << file << ":\n" << engine::Describe(problems);
    // The panel itself, not only its texts, stays on the window.
    const engine::Rect panel = box->panel()->panel()->canvasRect();
    // The panel's rectangle is in canvas units, so both corners are turned into screen pixels
    // before they are compared with the window. A panel that just touches an edge passes.
    const engine::Vector2 low = layer->canvas->CanvasToScreen(panel.min());
    const engine::Vector2 high = layer->canvas->CanvasToScreen(panel.max());
    EXPECT_GE(low.x, 0.0f);
    EXPECT_GE(low.y, 0.0f);
    EXPECT_LE(high.x, float(w.width));
    EXPECT_LE(high.y, float(w.height));
    // The atlas is destroyed at the end of this pass, so the shared pointer is cleared while it
    // still points at a live object.
    TextBox::Skin() = nullptr;
  }
}

// The name function gives each case a readable ending such as 720x1280. Test names must be unique
// and made of letters, digits or underscores, which this form meets.
INSTANTIATE_TEST_SUITE_P(Windows, MessageBoxFrames, ::testing::Values(Window{720, 1280}, Window{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(Windows, SaveNoticeScreen, ::testing::Values(Window{720, 1280}, Window{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
