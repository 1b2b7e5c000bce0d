/*
 * Checks that switching a game object off and on pauses and resumes its sound at the same sample,
 * using the null output so that audio advances only when pulled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

TEST(AudioSourceComponent, DeactivationPausesAndReactivationResumes) {
  ASSERT_TRUE(AudioOutput::Open(AudioBackend::Null));
  Runtime runtime;
  GameObject* go = GameObject::Create("music");
  auto* music = go->AddComponent<AudioSourceComponent>();
  // A constant level, so a zero in the output can only mean silence.
  music->source.SetClip(AudioClip::FromSamples("dc", std::vector<float>(44100, 0.5f), 1, 44100));
  music->source.Play();
  AudioOutput::Pull(441);
  go->SetActive(false);
  EXPECT_TRUE(music->source.isPaused());
  EXPECT_EQ(AudioOutput::Pull(10)[0], 0.0f);
  go->SetActive(true);
  EXPECT_TRUE(music->source.isPlaying());
  // The ten frames pulled during the pause did not move the position.
  EXPECT_EQ(music->source.timeSamples(), 441);
  // A source stopped on purpose stays stopped through a deactivation.
  music->source.Stop();
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_FALSE(music->source.isPlaying());
  AudioOutput::Close();
}

}  // namespace
}  // namespace engine
