/*
 * Records a scream while a button is held, trims it, plays it back and draws it as a row of bars.
 * A press starts the microphone, Update counts the time, and release or the time limit leads to
 * SaveRecording, which turns the capture into a clip or falls back to the default one. The audio
 * source, samples and recording flag are static and so shared by every recorder. The source
 * belongs to whichever recorder claimed it first, and that one must clear the pointer when it
 * goes.
 */
#include "race/scream/ScreamRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/Microphone.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace slugrace {

// Borrowed from one recorder's ownSource_. Null means nobody has claimed it, and the next default
// load or recording does so.
engine::AudioSource* ScreamRecorder::audioSource = nullptr;
std::vector<float> ScreamRecorder::samplesData;
bool ScreamRecorder::isRecording = false;

namespace {
constexpr std::string_view kFirstDevice = "";
// Shorter presses count as taps and bring up the hint to hold the button.
constexpr float kMinHoldSeconds = 0.5f;
// Upper bound on the position checks in SaveRecording, so a microphone that delivers nothing
// cannot hang the loop.
constexpr int kPositionPolls = 100;
}  // namespace

ScreamRecorder::ScreamRecorder() : ownSource_(std::make_unique<engine::AudioSource>()) {}

// Repeats the check from OnDestroy because ownSource_ dies with this object, and the static
// pointer must not outlive it.
ScreamRecorder::~ScreamRecorder() {
  if (audioSource == ownSource_.get()) audioSource = nullptr;
}

void ScreamRecorder::OnDestroy() {
  // Another recorder may still be on screen: it takes over with its own source.
  if (audioSource == ownSource_.get()) {
    ownSource_->Stop();
    audioSource = nullptr;
  }
}

// The panel owns the widgets through Adopt; the members only borrow them. Methods that may run
// without a panel test those pointers first.
void ScreamRecorder::BuildPanel(engine::Widget& parent) {
  auto* panel = parent.Adopt(std::make_unique<engine::Widget>("ScreamRecorderPanel"));
  panel->rect.AnchorAt({0.5f, 0.0f}, {0.0f, 40.0f}, {420.0f, 260.0f});

  auto makeButton = [&](const char* name, const char* label, engine::Vector2 at) {
    auto* b = static_cast<engine::Button*>(panel->Adopt(std::make_unique<engine::Button>(name)));
    b->rect.AnchorAt({0.5f, 0.5f}, at, {110.0f, 70.0f});
    auto* t = static_cast<engine::Text*>(b->Adopt(std::make_unique<engine::Text>("Label")));
    t->rect.Stretch();
    t->text = label;
    return b;
  };
  RecordButton = makeButton("RecordButton", "REC", {0.0f, -40.0f});
  DeleteRecordButtonObj = makeButton("DeleteButton", "DELETE", {130.0f, -40.0f});
  PlayButtonObj = makeButton("PlayButton", "PLAY", {-130.0f, -40.0f});
  // Sits exactly on the play button, so the two form a toggle and only one should be shown at a
  // time.
  StopButtonObj = makeButton("StopButton", "STOP", {-130.0f, -40.0f});

  RecordScreamHintImage = static_cast<engine::Image*>(panel->Adopt(std::make_unique<engine::Image>("RecordHint")));
  RecordScreamHintImage->rect.AnchorAt({0.5f, 0.5f}, {0.0f, 20.0f}, {90.0f, 40.0f});
  RecordScreamHintImage->raycast = false;
  RecordScreamHintImageObj = RecordScreamHintImage;

  LineContainer = panel->Adopt(std::make_unique<engine::Widget>("LineContainer"));
  LineContainer->rect.AnchorAt({0.5f, 1.0f}, {0.0f, -50.0f}, {1.0f, 1.0f});

  ConsoleText = static_cast<engine::Text*>(panel->Adopt(std::make_unique<engine::Text>("Console")));
  ConsoleText->rect.AnchorAt({0.5f, 0.0f}, {0.0f, 0.0f}, {420.0f, 30.0f});

  // Recording needs separate press and release events, while the other buttons act on a finished
  // click. Play and stop share one handler, which decides by whether the source is playing.
  subscriptions_.push_back(RecordButton->onPointerDown.Subscribe([this] { UI_Event_OnRecPressed(); }));
  subscriptions_.push_back(RecordButton->onPointerUp.Subscribe([this] { UI_Event_OnRecReleased(); }));
  subscriptions_.push_back(DeleteRecordButtonObj->onClick.Subscribe([this] { UI_Event_OnDeleteRecordedScream(); }));
  subscriptions_.push_back(PlayButtonObj->onClick.Subscribe([this] { PlayPauseAudio(); }));
  subscriptions_.push_back(StopButtonObj->onClick.Subscribe([this] { PlayPauseAudio(); }));
}

void ScreamRecorder::Start() {
  Show(DeleteRecordButtonObj, false);
  Show(PlayButtonObj, true);
  Show(StopButtonObj, false);
  // The answer is only logged. A missing microphone shows up later, when SaveRecording finds no
  // captured position.
  if (engine::Microphone::RequestUserAuthorization())
    engine::Log::Info("Microphone found");
  else
    engine::Log::Info("Microphone not found");
  LoadDefaultSlugAudioClip();
  isRecording = false;
  SetConsole("");
}

void ScreamRecorder::OnEnable() { SetConsole(""); }

void ScreamRecorder::SetConsole(std::string_view text) {
  if (ConsoleText) ConsoleText->text = std::string(text);
}

// Also the way back after a deleted or failed take: it replaces the source's clip, redraws the
// bars and hides the delete button. Without a default clip the bars are flat.
void ScreamRecorder::LoadDefaultSlugAudioClip() {
  if (!audioSource) audioSource = ownSource_.get();
  audioSource->SetClip(defaultSlugAudioClip);
  std::vector<float> values;
  if (defaultSlugAudioClip) values = defaultSlugAudioClip->data();
  SpawnLine(values);
  Show(DeleteRecordButtonObj, false);
}

// During a take this is the raw capture clip, afterwards the trimmed take or the default clip. It
// is null when no source is claimed or no clip is set.
engine::AudioClipPtr ScreamRecorder::GetSlugAudio() const { return audioSource ? audioSource->clip() : nullptr; }

// Press and release both check holdToRecord, so with it off the button neither starts nor saves a
// take.
void ScreamRecorder::UI_Event_OnRecPressed() {
  if (!holdToRecord) return;
  StartRecording();
  if (onScreamAnimation) onScreamAnimation(true);
}

void ScreamRecorder::UI_Event_OnRecReleased() {
  if (!holdToRecord) return;
  SaveRecording("Audio");
  if (onScreamAnimation) onScreamAnimation(false);
}

void ScreamRecorder::StartRecording() {
  if (!audioSource) audioSource = ownSource_.get();
  // A scream still playing would be heard in the take.
  if (audioSource->isPlaying()) StopScream();
  recordingTime = 0.0f;
  isRecording = true;
  if (RecordButton) {
    StopCoroutine(scaleRoutine_);
    scaleRoutine_ = StartCoroutine(ScaleOverTime(RecordButton, 1.2f));
  }
  // Ends a capture that may still be running before a new one starts on the same device.
  engine::Microphone::End(kFirstDevice);
  captureClip_ = engine::Microphone::Start(kFirstDevice, false, timeToRecord, kFrequency);
  audioSource->SetClip(captureClip_);
}

// Cuts the unused tail, then a fixed number of values from the front, then the quiet lead-in. With
// 1000 values, a limit of 4 seconds and 1 second recorded, 250 remain; removing 50 from the start
// leaves 200, and leading values below the threshold go last. Quiet stretches after the first loud
// value stay.
std::vector<float> ScreamRecorder::TrimTake(std::vector<float> values, float recordingTime, int timeToRecord,
                                            int removeFromStart, float silenceUnder) {
  const std::size_t length = values.size();
  // The checks avoid a division by zero and keep length - 1 below from wrapping around on an empty
  // take.
  if (timeToRecord > 0 && length > 0) {
    const double cut = std::trunc(static_cast<double>(recordingTime / static_cast<float>(timeToRecord) *
                                                      static_cast<float>(length)));
    // A cut at or past the last value leaves the take whole, so resize can only shrink it.
    if (cut >= 0.0 && cut < static_cast<double>(length - 1)) values.resize(static_cast<std::size_t>(cut));
  }
  const std::size_t head = std::min(values.size(), static_cast<std::size_t>(std::max(removeFromStart, 0)));
  values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(head));
  // Compares magnitudes, so a strong negative swing counts as loud. If nothing reaches the
  // threshold the result is empty, and SaveRecording then checks its size.
  const auto loud = std::find_if(values.begin(), values.end(), [&](float v) { return std::fabs(v) >= silenceUnder; });
  values.erase(values.begin(), loud);
  return values;
}

void ScreamRecorder::SaveRecording(std::string_view fileName) {
  // When the time limit has already saved the take, the later button release ends here and does
  // not save twice.
  if (!isRecording) return;
  if (recordingTime < kMinHoldSeconds) {
    Fail("HOLD THE BUTTON TO RECORD");
    return;
  }
  if (RecordButton) {
    StopCoroutine(scaleRoutine_);
    RecordButton->rect.localScale = {1.0f, 1.0f};
  }
  bool captured = false;
  // Asks repeatedly within the same frame, without waiting between calls, until the device reports
  // a position above zero.
  for (int i = 0; i < kPositionPolls && !captured; ++i) captured = engine::Microphone::GetPosition(kFirstDevice) > 0;
  if (!captured || !captureClip_) {
    Fail("MICROPHONE NOT READY");
    return;
  }
  samplesData = captureClip_->data();
  // Tests the raw capture first; the same limit is applied again after trimming, which can shorten
  // a long capture below it.
  if (static_cast<float>(samplesData.size()) < minSamples) {
    Fail("RECORD NOT VALID");
    return;
  }
  samplesData = TrimTake(std::move(samplesData), recordingTime, timeToRecord, removeSamplesAmountFromStart,
                         removeSampledSoundUnderAmount);
  // Does the clean-up of Fail without touching the button, whose scale was already reset above.
  if (static_cast<float>(samplesData.size()) < minSamples) {
    SetConsole("RECORD NOT VALID");
    UI_Event_OnDeleteRecordedScream();
    isRecording = false;
    engine::Microphone::End(kFirstDevice);
    captureClip_.reset();
    return;
  }
  const int channels = std::max(captureClip_->channels(), 1);
  // Uses the rate the capture was started with, so the take plays at its recorded speed.
  auto take = engine::AudioClip::FromSamples(std::string(fileName), samplesData, channels, kFrequency);
  audioSource->SetClip(take);
  // The hint fades only if the last ShowScreamRecordButton call asked for the tutorial.
  if (hintRecordVisible && RecordScreamHintImage) {
    StopCoroutine(fadeRoutine_);
    fadeRoutine_ = StartCoroutine(FadeHint());
  }
  isRecording = false;
  engine::Microphone::End(kFirstDevice);
  captureClip_.reset();
  SpawnLine(samplesData);
  Show(DeleteRecordButtonObj, true);
}

// Common exit for takes rejected before trimming. Loading the default clip at the end also takes
// the abandoned capture off the audio source.
void ScreamRecorder::Fail(std::string_view message) {
  SetConsole(message);
  // The button would stay swollen after a failed take otherwise.
  if (RecordButton) {
    StopCoroutine(scaleRoutine_);
    RecordButton->rect.localScale = {1.0f, 1.0f};
  }
  isRecording = false;
  engine::Microphone::End(kFirstDevice);
  captureClip_.reset();
  UI_Event_OnDeleteRecordedScream();
}

void ScreamRecorder::UI_Event_OnDeleteRecordedScream() {
  LoadDefaultSlugAudioClip();
  Show(DeleteRecordButtonObj, false);
}

void ScreamRecorder::StopPlaybackUi() {
  if (onScreamAnimation) onScreamAnimation(false);
  Show(PlayButtonObj, true);
  Show(StopButtonObj, false);
}

// Toggles playback. Stopping also cancels the pending end timer, which would otherwise fire during
// a later playback.
void ScreamRecorder::PlayPauseAudio() {
  if (!audioSource) return;
  if (audioSource->isPlaying()) {
    audioSource->Stop();
    StopPlaybackUi();
    StopCoroutine(endCall_);
    endCall_.reset();
    return;
  }
  // Playing the capture clip mid-take would only echo the microphone.
  if (isRecording || !audioSource->clip()) return;
  audioSource->Play();
  StopCoroutine(endCall_);
  // The end is timed from the clip's length rather than reported by the source, so each start
  // needs a fresh timer.
  endCall_ = StartCoroutine(CallAudioEnd(audioSource->clip()->length()));
  Show(PlayButtonObj, false);
  Show(StopButtonObj, true);
  if (onScreamAnimation) onScreamAnimation(true);
}

engine::Routine ScreamRecorder::CallAudioEnd(float seconds) {
  co_await engine::WaitForSeconds(seconds);
  Event_AudioSourceEnd();
}

void ScreamRecorder::Event_AudioSourceEnd() {
  // A take may have begun since the timer started, and its source and animation must be left
  // alone.
  if (isRecording) return;
  // The clip has run out; stopping keeps the toggle in step when the mixer lags behind.
  if (audioSource) audioSource->Stop();
  endCall_.reset();
  StopPlaybackUi();
}

// Unlike PlayPauseAudio this only stops, so callers can use it without risk of starting playback.
void ScreamRecorder::StopScream() {
  if (audioSource && audioSource->isPlaying()) {
    audioSource->Stop();
    StopPlaybackUi();
    StopCoroutine(endCall_);
    endCall_.reset();
  }
}

void ScreamRecorder::ShowScreamRecordButton(bool showTutorial) {
  // FadeHint leaves the image transparent, so its colour has to be restored before it can be seen
  // again.
  if (RecordScreamHintImage) RecordScreamHintImage->color = engine::Color::white();
  Show(RecordButton, true);
  hintRecordVisible = showTutorial;
  Show(RecordScreamHintImageObj, showTutorial);
}

void ScreamRecorder::HideScreamRecordButton(bool hidePlay) {
  if (RecordScreamHintImage) RecordScreamHintImage->color = engine::Color::white();
  Show(RecordButton, false);
  Show(RecordScreamHintImageObj, false);
  if (hidePlay) Show(PlayButtonObj, false);
}

void ScreamRecorder::SetRecordScreenActive() { Show(RecordScreamHintImageObj, true); }

void ScreamRecorder::Update() {
  // Tested before this frame's time is added, so a take that reaches the limit is saved on the
  // next update.
  if (isRecording && static_cast<float>(timeToRecord) <= recordingTime) SaveRecording("Audio");
  if (isRecording) {
    // Clears the message of an earlier failed attempt as soon as a new take is running.
    SetConsole("");
    recordingTime += engine::Time::deltaTime();
  }
}

// Grows during the first half second, then holds the size until one second has passed. From 1.0 to
// 1.2 the scale is 1.1 after 0.25 seconds. It starts from the current scale, so a restarted
// routine does not jump.
engine::Routine ScreamRecorder::ScaleOverTime(engine::Widget* button, float scaleFactor) {
  const engine::Vector2 from = button->rect.localScale;
  const engine::Vector2 to{scaleFactor, scaleFactor};
  constexpr float kGrow = 0.5f;
  constexpr float kTotal = 1.0f;
  float elapsed = 0.0f;
  while (elapsed < kTotal) {
    const float t = std::min(elapsed / kGrow, 1.0f);
    button->rect.localScale = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    co_await engine::NextFrame();
    elapsed += engine::Time::deltaTime();
  }
  button->rect.localScale = to;
}

engine::Routine ScreamRecorder::FadeHint() {
  constexpr float kFade = 1.0f;
  const engine::Color from = RecordScreamHintImage->color;
  const engine::Color to = engine::Color::clear();
  float elapsed = 0.0f;
  while (elapsed < kFade) {
    const float t = elapsed / kFade;
    RecordScreamHintImage->color = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                    from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    co_await engine::NextFrame();
    elapsed += engine::Time::deltaTime();
  }
  RecordScreamHintImage->color = to;
  Show(RecordScreamHintImageObj, false);
}

// Replaces the old bars with amnVisual new ones, each showing the mean of one block of samples.
// The container's scale is reset first and enlarged at the end.
void ScreamRecorder::SpawnLine(const std::vector<float>& samples) {
  if (!LineContainer) return;
  LineContainer->DestroyChildren();
  LineContainer->rect.rotation = 0.0f;
  LineContainer->rect.localScale = {1.0f, 1.0f};
  if (amnVisual <= 0) return;
  // Fewer values than bars: flat bars rather than a division by zero.
  const std::size_t block = samples.size() / static_cast<std::size_t>(amnVisual);
  for (int i = 0; i < amnVisual; ++i) {
    float mean = 0.0f;
    if (block > 0) {
      float sum = 0.0f;
      const std::size_t first = static_cast<std::size_t>(i) * block;
      for (std::size_t k = first; k < first + block; ++k) sum += samples[k];
      mean = sum / static_cast<float>(block);
    }
    auto* bar = static_cast<engine::Image*>(LineContainer->Adopt(std::make_unique<engine::Image>("Line")));
    bar->color = spectrumLineColor;
    bar->raycast = false;
    bar->rect.sizeDelta = {1.0f, 1.0f};
    // Centres the row with a step of 2: with 50 bars the first sits at -50, the 26th at 0 and the
    // last at 48.
    bar->rect.anchoredPosition = {static_cast<float>((i - amnVisual / 2) * 2), 0.0f};
    // The mean keeps its sign, so the vertical scale can be negative as well as positive.
    bar->rect.localScale = {0.2f, mean * lineMaxAmplitude};
  }
  LineContainer->rect.localScale = {2.0f, 4.0f};
}

}  // namespace slugrace
