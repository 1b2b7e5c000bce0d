// The global message box: its open-box list, the priority rule, and the loading overlay's own
// error box.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "shell/GameManager.h"
#include "shell/LoadingCanvas.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

// The tests open message boxes through the game manager, the overlay or CreateTextBox, close them
// in different ways, and compare the shared open-box list and priority flag with what should be
// left. Both are static members of TextBox, so boxes from any source meet there. The usual pattern
// is to act, run one frame with EndFrame, then check, because effects of closing are only expected
// once a frame has passed. gtest builds a new fixture for each test, so the runtime, manager and
// overlay are fresh every time.
struct ShellWorld : ::testing::Test {
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  LoadingCanvas* overlay = nullptr;
  void SetUp() override {
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    overlay = engine::GameObject::Create("Loading")->AddComponent<LoadingCanvas>();
  }
  void EndFrame() { runtime.Frame(0.016f); }
};

TEST_F(ShellWorld, PriorityBoxClosesEveryOpenBoxIncludingTheOverlaysOwn) {
  overlay->ShowLoader("LOADING");
  overlay->ShowError("boom", [] {});
  TextBox* ordinary = gm->ShowGlobalErrorBox("ABORT MATCH", "sure?", {TextBoxButton("NO")}, false);
  // -1 cannot be mistaken for a reported count, so a listener that is not called fails the checks
  // below.
  int resolvedOrdinary = -1, resolvedOverlay = -1;
  ordinary->OnTextBoxResolved.Add([&](int left) { resolvedOrdinary = left; });
  overlay->errorTextBox()->OnTextBoxResolved.Add([&](int left) { resolvedOverlay = left; });
  ASSERT_EQ(TextBox::errorQueue().size(), 2u);
  ASSERT_TRUE(overlay->wrapperShown());

  // A third, unrelated box (not the game-flow object's current one) is closed too.
  TextBox* priority = CreateTextBox(nullptr, nullptr);
  priority->InitTextBox("CONNECTION LOST", "You are not connected", {TextBoxButton("CANCEL")}, true);
  EXPECT_TRUE(TextBox::IsShowingPriorityTextBox());
  // The list drops from three boxes to one inside InitTextBox, before any frame has run. The
  // listeners' results are read only after the frame.
  ASSERT_EQ(TextBox::errorQueue().size(), 1u);
  EXPECT_EQ(TextBox::errorQueue()[0], priority);

  EndFrame();
  // Both closed boxes report 1, the priority box alone, and not 2 and then 1 as a count taken box
  // by box would give.
  EXPECT_EQ(resolvedOrdinary, 1);
  EXPECT_EQ(resolvedOverlay, 1);
  EXPECT_FALSE(overlay->wrapperShown()) << "the overlay hides when its box goes";
  EXPECT_TRUE(TextBox::IsShowingPriorityTextBox());
}

// The flag is held by the open priority box: whoever closes it, it ends.
TEST_F(ShellWorld, PriorityFlagEndsWithItsBoxHoweverItCloses) {
  // The world and the box arrive as arguments, so the table's lambdas need no captures and each
  // pass can hand over its own new box.
  struct Case {
    const char* how;
    std::function<void(ShellWorld&, TextBox*)> close;
  };
  const std::vector<Case> cases = {
      {"button pressed", [](ShellWorld&, TextBox* b) { b->PressButton(0); }},
      {"owner drops it", [](ShellWorld& w, TextBox*) { w.gm->DestroyTextBox(); }},
      {"replaced by an ordinary box",
       [](ShellWorld& w, TextBox*) { w.gm->ShowGlobalErrorBox("MINOR UPDATE", "m", {TextBoxButton("OK")}, false); }},
      {"connection back", [](ShellWorld& w, TextBox*) { w.gm->SetConnectionLost(ConnectionState::Connected); }},
      {"object destroyed", [](ShellWorld&, TextBox* b) { engine::Destroy(b->gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Passing through Reconnecting makes the next call a real change of state on every pass,
    // including those where the previous pass left it at NotConnected.
    gm->SetConnectionLost(ConnectionState::Reconnecting);  // the state starts as NotConnected
    gm->SetConnectionLost(ConnectionState::NotConnected);
    TextBox* box = gm->CurrentTextBox();
    // A failed ASSERT leaves the whole test, not just this pass, so later cases do not run on a
    // null box.
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->title(), "CONNECTION LOST");
    ASSERT_TRUE(TextBox::IsShowingPriorityTextBox());
    c.close(*this, box);
    EndFrame();
    EXPECT_FALSE(TextBox::IsShowingPriorityTextBox());
    // With no priority box open the overlay may show its error box again.
    overlay->ShowError("server said no", nullptr);
    ASSERT_NE(overlay->errorTextBox(), nullptr);
    overlay->errorTextBox()->PressButton(0);
    // The replacement case leaves its ordinary box open, and this removes it before the next pass.
    // In other cases the manager's box has already gone, so the call must also cope with having
    // nothing to drop.
    gm->DestroyTextBox();
    EndFrame();
  }
}

TEST_F(ShellWorld, PressClearsTheFlagBeforeTheActionSoANewPriorityBoxKeepsIt) {
  // Starts as true so that the test also fails if the action never runs.
  bool flagDuringAction = true;
  TextBox* first = gm->ShowGlobalErrorBox(
      "RACE ABORTED", "x",
      {TextBoxButton("BACK TO MAP", [&] {
        flagDuringAction = TextBox::IsShowingPriorityTextBox();
        // This box opens while the first one is still handling its press. If the press cleared the
        // flag after the action instead of before it, the new box would lose the flag it had just
        // set.
        gm->ShowGlobalErrorBox("CONNECTION LOST", "y", {TextBoxButton("CANCEL")}, true);
      })},
      true);
  first->PressButton(0);
  EXPECT_FALSE(flagDuringAction);
  EndFrame();
  EXPECT_TRUE(TextBox::IsShowingPriorityTextBox());
  ASSERT_EQ(TextBox::errorQueue().size(), 1u);
  EXPECT_EQ(TextBox::errorQueue()[0]->title(), "CONNECTION LOST");
}

TEST_F(ShellWorld, ButtonWithoutActionStillClosesAndOrdinaryBoxClosesNothing) {
  TextBox* a = CreateTextBox(nullptr, nullptr);
  a->InitTextBox("A", "a", {TextBoxButton("OK")}, false);
  TextBox* b = CreateTextBox(nullptr, nullptr);
  b->InitTextBox("B", "b", {TextBoxButton("OK")}, false);
  // Opening B with false as the last argument leaves A in the list, hence two boxes.
  EXPECT_EQ(TextBox::errorQueue().size(), 2u);
  a->PressButton(0);
  EndFrame();
  ASSERT_EQ(TextBox::errorQueue().size(), 1u);
  EXPECT_EQ(TextBox::errorQueue()[0], b);
  EXPECT_EQ(b->currentButtons(), std::vector<std::string>{"OK"});
}

TEST_F(ShellWorld, ShowGlobalErrorBoxReplacesTheCurrentBox) {
  // An empty button list is accepted. The returned pointer is dropped because the next call
  // replaces this box.
  gm->ShowGlobalErrorBox("ONE", "1", {}, false);
  TextBox* second = gm->ShowGlobalErrorBox("TWO", "2", {TextBoxButton("OK"), TextBoxButton("NO")}, false);
  EndFrame();
  ASSERT_EQ(TextBox::errorQueue().size(), 1u);
  EXPECT_EQ(gm->CurrentTextBox(), second);
  EXPECT_EQ(second->currentButtons(), (std::vector<std::string>{"OK", "NO"}));
}

TEST_F(ShellWorld, OverlayErrorBoxWhilePriorityBoxOpenOnlyHidesTheOverlay) {
  gm->ShowGlobalErrorBox("CONNECTION LOST", "x", {TextBoxButton("CANCEL")}, true);
  overlay->ShowLoader("");
  bool retried = false;
  // With a priority box open, the error box is not created and its action is not run. The loader
  // shown just before is taken down as well.
  overlay->ShowError("boom", [&] { retried = true; });
  EXPECT_EQ(overlay->errorTextBox(), nullptr);
  EXPECT_FALSE(overlay->wrapperShown());
  EXPECT_EQ(TextBox::errorQueue().size(), 1u);
  EXPECT_FALSE(retried);
}

TEST_F(ShellWorld, OverlayRetryRunsTheActionAndTheOverlayEndsHidden) {
  int retries = 0;
  overlay->ShowError("UNHANDLED", [&] {
    ++retries;
    overlay->ShowLoader("again");
  });
  TextBox* box = overlay->errorTextBox();
  ASSERT_NE(box, nullptr);
  // The argument "UNHANDLED" is only part of the final title, and the overlay supplies both
  // buttons itself.
  EXPECT_EQ(box->title(), "UNHANDLED SERVER ERROR");
  EXPECT_EQ(box->currentButtons(), (std::vector<std::string>{"RETRY", "BACK"}));
  EXPECT_TRUE(overlay->retryButtonShown());
  EXPECT_FALSE(overlay->loadingShown());
  box->PressButton(0);
  EXPECT_EQ(retries, 1);
  // The action's ShowLoader keeps the wrapper up right after the press, but the closing of the box
  // hides it by the end of the frame.
  EXPECT_TRUE(overlay->wrapperShown());
  EndFrame();
  EXPECT_FALSE(overlay->wrapperShown());
}

TEST_F(ShellWorld, LoaderTextLineAndFailFeedbackTiming) {
  overlay->ShowLoader("FIRST");
  overlay->ShowLoader("");
  EXPECT_TRUE(overlay->loadingShown());
  // An empty text hides the text line but leaves the stored string as it was.
  EXPECT_FALSE(overlay->loadingTextShown());
  EXPECT_EQ(overlay->loadingText(), "FIRST");

  overlay->HideLoaderWithFailFeedback();
  EXPECT_FALSE(overlay->loadingShown());
  EXPECT_TRUE(overlay->wrapperShown());
  runtime.RunFrames(30, 0.02f);  // 0.6 s
  overlay->ShowLoader("SECOND");
  EXPECT_TRUE(overlay->wrapperShown());
  // 30 + 19 steps of 0.02 s make 0.98 s, just short of the limit. The two further steps reach 1.02
  // s, so rounding in the summed floats cannot decide the result. ShowLoader at 0.6 s neither
  // cancels nor restarts the wait.
  runtime.RunFrames(19, 0.02f);  // 0.98 s
  EXPECT_TRUE(overlay->wrapperShown());
  runtime.RunFrames(2, 0.02f);
  EXPECT_FALSE(overlay->wrapperShown()) << "the pending step still hides the overlay at 1 s";
}

}  // namespace
}  // namespace slugrace
