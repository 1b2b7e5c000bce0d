// The box that tells the player a save was kept aside, as the game draws it: every text inside
// the screen and the box, none over another, on a tall and a wide window, for the longest
// notices (a repaired save with a high copy number, and one that could not be copied at all).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/MessageBox.h"
#include "shell/GameManager.h"
#include "shell/MessageBoxCanvas.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

struct Window {
  int width, height;
};

class SaveNoticeScreen : public ::testing::TestWithParam<Window> {};

TEST_P(SaveNoticeScreen, TheNoticeIsReadable) {
  const Window w = GetParam();
  const char* notices[] = {
      "PART OF YOUR SAVE DATA COULD NOT BE READ. A COPY WAS KEPT AS SaveData01.dat.damaged-999",
      "YOUR SAVE DATA COULD NOT BE READ OR COPIED. NOTHING WILL BE SAVED UNTIL IT IS MOVED AWAY",
  };
  for (const char* notice : notices) {
    SCOPED_TRACE(notice);
    engine::Runtime runtime;
    engine::Screen::SetSize(w.width, w.height);
    auto renderer = engine::Renderer::CreateHeadless(w.width, w.height);
    ASSERT_TRUE(renderer);
    engine::GameObject* flow = engine::GameObject::Create("GameManager");
    auto* layer = flow->AddComponent<MessageBoxCanvas>();
    auto* gm = flow->AddComponent<GameManager>();
    gm->textBoxContent = layer->canvas.get();
    gm->ShowGlobalErrorBox("SAVE DATA", notice, {TextBoxButton("OK")}, false);
    runtime.RunFrames(30, 0.02f);
    TextBox* box = TextBox::FindOpen("SAVE DATA");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->panel(), nullptr);
    // The check below only means something when the notice is drawn at all.
    EXPECT_GT(engine::TextScreenBox(*renderer, *layer->canvas, *box->panel()->message()).width, 100.0f);
    const auto problems =
        engine::CheckLayout(*renderer, {layer->canvas.get()}, engine::Rect{0, 0, float(w.width), float(w.height)});
    EXPECT_TRUE(problems.empty()) << engine::Describe(problems);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SaveNoticeScreen, ::testing::Values(Window{720, 1280}, Window{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
