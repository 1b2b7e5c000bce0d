#pragma once
// Records a scream with the microphone while the record button is held. The take is trimmed,
// checked, kept in memory as a 44100 Hz clip, drawn as a row of bars and can be played back;
// the picker gives it to the slug as its assigned scream. Nothing goes to storage.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

class ScreamRecorder : public engine::Component {
 public:
  static constexpr int kFrequency = 44100;

  // Shared by every recorder: the source holding the current clip (default scream or take),
  // the samples of the current take, and whether a take is being recorded.
  static engine::AudioSource* audioSource;
  static std::vector<float> samplesData;
  static bool isRecording;

  int timeToRecord = 30;
  bool holdToRecord = true;
  float minSamples = 10000.0f;
  int removeSamplesAmountFromStart = 3000;
  float removeSampledSoundUnderAmount = 0.2f;
  int amnVisual = 30;
  float lineMaxAmplitude = 30.0f;
  bool hintRecordVisible = true;
  float recordingTime = 0.0f;

  // Scene widgets; BuildPanel makes a set of its own. Any of them may be missing.
  engine::Text* ConsoleText = nullptr;
  engine::Button* RecordButton = nullptr;
  engine::Button* DeleteRecordButtonObj = nullptr;
  engine::Button* PlayButtonObj = nullptr;
  engine::Button* StopButtonObj = nullptr;
  engine::Image* RecordScreamHintImage = nullptr;
  engine::Widget* RecordScreamHintImageObj = nullptr;
  engine::Widget* LineContainer = nullptr;
  engine::Color spectrumLineColor = engine::Color::white();

  // What the picker supplies: the selected slug's default scream and its scream animation.
  engine::AudioClipPtr defaultSlugAudioClip;
  std::function<void(bool screaming)> onScreamAnimation;

  ScreamRecorder();
  ~ScreamRecorder() override;

  // A small panel under `parent`: record (hold), delete, play, stop, console line, hint, bars.
  void BuildPanel(engine::Widget& parent);

  void LoadDefaultSlugAudioClip();
  engine::AudioClipPtr GetSlugAudio() const;

  void UI_Event_OnRecPressed();
  void UI_Event_OnRecReleased();
  void StartRecording();
  void SaveRecording(std::string_view fileName);
  void UI_Event_OnDeleteRecordedScream();
  void PlayPauseAudio();
  void Event_AudioSourceEnd();
  void StopScream();

  void ShowScreamRecordButton(bool showTutorial);
  void HideScreamRecordButton(bool hidePlay);
  void SetRecordScreenActive();

  // Rebuilds the waveform bars of LineContainer from interleaved values.
  void SpawnLine(const std::vector<float>& samples);
  // Scales the widget from its scale to scaleFactor over 0.5 s; the routine ends after 1 s.
  engine::Routine ScaleOverTime(engine::Widget* button, float scaleFactor);

  // The cut of a finished take (see SaveRecording): recorded part, fixed start cut, leading
  // quiet values.
  static std::vector<float> TrimTake(std::vector<float> values, float recordingTime, int timeToRecord,
                                     int removeFromStart, float silenceUnder);

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetConsole(std::string_view text);
  void Fail(std::string_view message);
  void StopPlaybackUi();
  static void Show(engine::Widget* w, bool on) {
    if (w) w->SetActive(on);
  }
  engine::Routine CallAudioEnd(float seconds);
  engine::Routine FadeHint();

  std::unique_ptr<engine::AudioSource> ownSource_;
  engine::AudioClipPtr captureClip_;
  engine::RoutineHandle endCall_;
  engine::RoutineHandle scaleRoutine_;
  engine::RoutineHandle fadeRoutine_;
  std::vector<engine::EventSubscription> subscriptions_;
};

}  // namespace slugrace
