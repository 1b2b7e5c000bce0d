/*
 * Drives a ScreamRecorder through whole takes without audio hardware: a null capture stands in for
 * the microphone, and time passes as the tests run frames on the fixture's runtime. The usual path
 * is Make, a press, Feed to put samples into the capture, frames that let the hold time grow, then
 * a release. After that the tests read the chosen clip, the buttons and the console text.
 * isRecording and samplesData are static, so recorders share them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Microphone.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "race/scream/ScreamRecorder.h"

namespace slugrace {
namespace {

constexpr int kRate = ScreamRecorder::kFrequency;

class ScreamRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Microphone::UseNullCapture(true);
    // The lambda reads granted when the question is asked, so a test can change the answer between
    // takes.
    engine::Microphone::SetPermissionHandler([this] { return granted; });
    // This is 1.2 s of sound. The playback test depends on that length, since it checks the
    // buttons at 1.1 s and again at 1.3 s.
    defaultScream = engine::AudioClip::FromSamples("default", std::vector<float>(kRate * 6 / 5, 0.3f), 1, kRate);
  }
  void TearDown() override {
    // Stops a capture that a test left running, as StartingATakeStopsAPlayingScream does.
    engine::Microphone::End("");
    // The handler holds a pointer to this fixture, which is destroyed after TearDown, so it must
    // be removed here.
    engine::Microphone::SetPermissionHandler(nullptr);
    engine::Microphone::UseNullCapture(false);
  }
  // Runs the first frame so Start has happened.
  ScreamRecorder* Make() {
    recorder = engine::GameObject::Create("Recorder")->AddComponent<ScreamRecorder>();
    // The clip, the callback and the panel are set before the first frame, because Start runs in
    // that frame and the default scream is expected to be on show right after it.
    recorder->defaultSlugAudioClip = defaultScream;
    recorder->onScreamAnimation = [this](bool on) { screaming = on; };
    recorder->BuildPanel(root);
    // A frame of zero length runs Start without moving time, so the frame counts in the tests
    // measure from zero.
    runtime.Frame(0.0f);
    return recorder;
  }
  void Hold(float seconds, float dt = 0.125f) {
    recorder->UI_Event_OnRecPressed();
    runtime.RunFrames(static_cast<int>(std::lround(seconds / dt)), dt);
  }
  static void Feed(std::size_t count, float value) {
    std::vector<float> v(count, value);
    engine::Microphone::FeedNullCapture(v);
  }
  int LiveBars() const {
    int n = 0;
    // Children marked destroyed are left out, since the list can still hold them after SpawnLine
    // has replaced the bars.
    for (const auto& c : recorder->LineContainer->children()) n += c->destroyed() ? 0 : 1;
    return n;
  }

  engine::Runtime runtime;
  engine::Widget root{"Root"};
  engine::AudioClipPtr defaultScream;
  ScreamRecorder* recorder = nullptr;
  bool granted = true;
  bool screaming = false;
};

TEST_F(ScreamRecorderTest, StartsOnTheDefaultScreamAndLogsTheMicrophone) {
  engine::LogCapture log;
  Make();
  EXPECT_TRUE(log.Contains("Microphone found"));
  EXPECT_EQ(recorder->GetSlugAudio(), defaultScream);
  EXPECT_FALSE(recorder->DeleteRecordButtonObj->activeSelf());
  EXPECT_TRUE(recorder->PlayButtonObj->activeSelf());
  EXPECT_FALSE(recorder->StopButtonObj->activeSelf());
  EXPECT_EQ(LiveBars(), recorder->amnVisual);
}

TEST_F(ScreamRecorderTest, AHeldLoudTakeBecomesTheSlugAudioTrimmedToTheRecordedPart) {
  Make();
  recorder->UI_Event_OnRecPressed();
  EXPECT_TRUE(screaming);
  EXPECT_TRUE(ScreamRecorder::isRecording);
  Feed(30u * kRate, 0.5f);  // the whole buffer holds sound; only the held part is kept
  // 0.125 is exact in binary floating point, so 80 frames add up to exactly 10 s and the sample
  // count below can be compared for equality. A step of 0.1 would not add up exactly.
  runtime.RunFrames(80, 0.125f);  // 10 s
  recorder->UI_Event_OnRecReleased();
  EXPECT_FALSE(screaming);
  EXPECT_FALSE(ScreamRecorder::isRecording);
  EXPECT_FALSE(engine::Microphone::IsRecording(""));
  auto take = recorder->GetSlugAudio();
  ASSERT_NE(take, nullptr);
  // A failed take leaves the default scream in place, so the test stops here rather than check the
  // wrong clip.
  ASSERT_NE(take, defaultScream);
  EXPECT_EQ(take->name(), "Audio");
  EXPECT_EQ(take->frequency(), kRate);
  // A third of the 30 s buffer, less the fixed cut at the start.
  EXPECT_EQ(take->samples(), static_cast<std::size_t>(10 * kRate - 3000));
  EXPECT_EQ(ScreamRecorder::samplesData.size(), take->samples());
  EXPECT_TRUE(recorder->DeleteRecordButtonObj->activeSelf());
  EXPECT_EQ(recorder->RecordButton->rect.localScale.x, 1.0f);
  EXPECT_EQ(recorder->ConsoleText->text, "");

  recorder->UI_Event_OnDeleteRecordedScream();
  EXPECT_EQ(recorder->GetSlugAudio(), defaultScream);
  EXPECT_FALSE(recorder->DeleteRecordButtonObj->activeSelf());
}

TEST_F(ScreamRecorderTest, TheTakeEndsByItselfAtTheLimit) {
  Make();
  recorder->UI_Event_OnRecPressed();
  Feed(30u * kRate, 0.5f);
  // There is no release in this test: 240 * 0.125 s reaches the limit exactly, and the extra frame
  // gives the recorder one more update past it.
  runtime.RunFrames(240, 0.125f);  // 30 s
  runtime.Frame(0.125f);
  EXPECT_FALSE(ScreamRecorder::isRecording);
  auto take = recorder->GetSlugAudio();
  ASSERT_NE(take, defaultScream);
  EXPECT_EQ(take->samples(), static_cast<std::size_t>(30 * kRate - 3000));
  runtime.RunFrames(8, 0.125f);  // to 31 s: nothing more happens
  // This compares clip pointers, so saving the same samples a second time would also fail.
  EXPECT_EQ(recorder->GetSlugAudio(), take);
}

// One recorder serves all the cases, so each later case also shows that the failure before it left
// nothing behind.
TEST_F(ScreamRecorderTest, FailedTakesShowTheirMessageAndKeepTheDefaultScream) {
  struct Case {
    const char* name;
    bool permission;
    float holdSeconds;
    float loudFirstValues;  // how many captured values are loud; the rest are silent
    const char* message;
  };
  // In the last case the 3000 loud values are exactly the samples that the fixed cut removes from
  // the start, so only silence is left. The short press lasts three frames, 0.375 s.
  const Case cases[] = {
      {"short press", true, 0.375f, 30.0f * kRate, "HOLD THE BUTTON TO RECORD"},
      {"no permission", false, 2.0f, 30.0f * kRate, "MICROPHONE NOT READY"},
      {"nothing captured", true, 2.0f, 0.0f, "MICROPHONE NOT READY"},
      {"silent after the start cut", true, 2.0f, 3000.0f, "RECORD NOT VALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    granted = c.permission;
    // Asks again so that the new value of granted takes effect. It comes before Make, so the
    // answer is already in place when Start runs.
    engine::Microphone::RequestUserAuthorization();
    if (!recorder) Make();
    recorder->UI_Event_OnRecPressed();
    if (c.loudFirstValues > 0.0f) {
      Feed(static_cast<std::size_t>(c.loudFirstValues), 0.9f);
      // Tops the capture up to 30 s of values in total. For the fully loud cases the count is 0.
      Feed(static_cast<std::size_t>(30.0f * kRate - c.loudFirstValues), 0.0f);
    }
    runtime.RunFrames(static_cast<int>(std::lround(c.holdSeconds / 0.125f)), 0.125f);
    recorder->UI_Event_OnRecReleased();
    EXPECT_EQ(recorder->ConsoleText->text, c.message);
    EXPECT_EQ(recorder->GetSlugAudio(), defaultScream);
    EXPECT_FALSE(ScreamRecorder::isRecording);
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    EXPECT_FALSE(recorder->DeleteRecordButtonObj->activeSelf());
    EXPECT_EQ(recorder->RecordButton->rect.localScale.x, 1.0f);
    // The console line clears when the next take starts.
    recorder->UI_Event_OnRecPressed();
    runtime.Frame(0.125f);
    EXPECT_EQ(recorder->ConsoleText->text, "");
    recorder->SaveRecording("Audio");  // too short: back to idle for the next case
  }
}

TEST(ScreamTrim, CutsTheUnrecordedTailTheFixedStartAndLeadingQuiet) {
  struct Case {
    const char* name;
    std::vector<float> in;
    float recordingTime;
    std::vector<float> out;
  };
  // In the first case 15 of 30 s keeps four of the eight values, {1, 0.1, 0.9, 0.8}; the fixed cut
  // drops the 1, and 0.1 is under 0.2, which leaves {0.9, 0.8}. In the second, quiet is judged by
  // absolute value and only at the front: -0.3 ends the trimming, so the 0.1 after it stays.
  const Case cases[] = {
      {"half recorded", {1, 0.1f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f}, 15.0f, {0.9f, 0.8f}},
      {"leading quiet of both signs", {9, -0.1f, 0.19f, -0.3f, 0.1f, 1}, 30.0f, {-0.3f, 0.1f, 1}},
      {"all quiet", {9, 0.1f, 0.0f, -0.05f}, 30.0f, {}},
      {"shorter than the start cut", {1}, 30.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // time limit 30 s, one value always cut from the start, quiet under 0.2
    EXPECT_EQ(ScreamRecorder::TrimTake(c.in, c.recordingTime, 30, 1, 0.2f), c.out);
  }
}

TEST_F(ScreamRecorderTest, PlaybackRestoresThePlayButtonWhenTheClipEnds) {
  Make();
  recorder->PlayPauseAudio();
  EXPECT_TRUE(screaming);
  EXPECT_FALSE(recorder->PlayButtonObj->activeSelf());
  EXPECT_TRUE(recorder->StopButtonObj->activeSelf());
  runtime.RunFrames(11, 0.1f);  // 1.1 s of the 1.2 s clip
  EXPECT_TRUE(recorder->StopButtonObj->activeSelf());
  // 1.3 s in total, which clears the 1.2 s end by a margin because steps of 0.1 are not exact.
  runtime.RunFrames(2, 0.1f);
  EXPECT_TRUE(recorder->PlayButtonObj->activeSelf());
  EXPECT_FALSE(recorder->StopButtonObj->activeSelf());
  EXPECT_FALSE(screaming);

  // Stopping by hand cancels the pending end: a replay started later is not cut short by it.
  recorder->PlayPauseAudio();
  runtime.RunFrames(5, 0.1f);
  // The same call stops a scream that is playing and starts one when none is.
  recorder->PlayPauseAudio();
  EXPECT_TRUE(recorder->PlayButtonObj->activeSelf());
  recorder->PlayPauseAudio();
  // The first start was due to end at 1.2 s, which is 0.7 s into the replay. Had that end stayed
  // pending, the stop button would be hidden by now.
  runtime.RunFrames(10, 0.1f);  // 1.5 s after the first start, 1.0 s into the replay
  EXPECT_TRUE(recorder->StopButtonObj->activeSelf());
  EXPECT_TRUE(screaming);
}

TEST_F(ScreamRecorderTest, StartingATakeStopsAPlayingScream) {
  Make();
  recorder->PlayPauseAudio();
  runtime.RunFrames(3, 0.1f);
  recorder->UI_Event_OnRecPressed();
  EXPECT_TRUE(recorder->PlayButtonObj->activeSelf());
  EXPECT_FALSE(recorder->StopButtonObj->activeSelf());
  recorder->Event_AudioSourceEnd();  // ignored while recording
  EXPECT_TRUE(ScreamRecorder::isRecording);
  // Playback began 1.5 s ago by the end of these frames, so a pending end of the 1.2 s clip would
  // have come up during the take.
  runtime.RunFrames(12, 0.1f);
  EXPECT_TRUE(ScreamRecorder::isRecording);
}

TEST_F(ScreamRecorderTest, WaveformBarsFollowTheMeanOfEachBlock) {
  Make();
  recorder->amnVisual = 4;
  recorder->lineMaxAmplitude = 10.0f;
  // Nine values over four bars give blocks of 9 / 4 = 2. The first bar is (0.1 + 0.3) / 2 = 0.2,
  // and the second keeps its sign at -0.5.
  recorder->SpawnLine({0.1f, 0.3f, -0.5f, -0.5f, 1.0f, 0.0f, 0.2f, -0.2f, 0.7f});  // block 2, last value left over
  // The container owns the bars, so these pointers are good only until the next SpawnLine replaces
  // them.
  std::vector<engine::Widget*> bars;
  for (const auto& c : recorder->LineContainer->children())
    if (!c->destroyed()) bars.push_back(c.get());
  ASSERT_EQ(bars.size(), 4u);
  const float means[] = {0.2f, -0.5f, 0.5f, 0.0f};
  const float xs[] = {-4.0f, -2.0f, 0.0f, 2.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(bars[static_cast<std::size_t>(i)]->rect.localScale.y, means[i] * 10.0f, 1e-5f) << i;
    EXPECT_EQ(bars[static_cast<std::size_t>(i)]->rect.anchoredPosition.x, xs[i]) << i;
  }
  // Fewer values than bars gives flat bars, not NaN.
  recorder->SpawnLine({0.5f});
  // One value over four bars makes the block size 0, where a plain mean would be 0 / 0.
  int flat = 0;
  for (const auto& c : recorder->LineContainer->children())
    if (!c->destroyed()) flat += c->rect.localScale.y == 0.0f ? 1 : 0;
  EXPECT_EQ(flat, 4);
}

TEST_F(ScreamRecorderTest, RecordButtonGrowsWhileHeldAndHintFollowsTheTutorialFlag) {
  Make();
  recorder->UI_Event_OnRecPressed();
  runtime.RunFrames(8, 0.125f);
  EXPECT_FLOAT_EQ(recorder->RecordButton->rect.localScale.x, 1.2f);
  // Ends the take directly, without going through the release handler.
  recorder->SaveRecording("Audio");

  recorder->ShowScreamRecordButton(false);
  EXPECT_TRUE(recorder->RecordButton->activeSelf());
  EXPECT_FALSE(recorder->RecordScreamHintImageObj->activeSelf());
  recorder->ShowScreamRecordButton(true);
  EXPECT_TRUE(recorder->RecordScreamHintImageObj->activeSelf());
  recorder->HideScreamRecordButton(true);
  EXPECT_FALSE(recorder->RecordButton->activeSelf());
  EXPECT_FALSE(recorder->RecordScreamHintImageObj->activeSelf());
  EXPECT_FALSE(recorder->PlayButtonObj->activeSelf());
}

}  // namespace
}  // namespace slugrace
