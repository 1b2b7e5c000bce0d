/*
 * Holds the tuning values as plain public fields with in-class defaults, and turns them to and
 * from JSON through the field list at the end of the struct. GameData::Settings() hands out the
 * record inside MData as a mutable reference, so an edit made there is seen by later calls until
 * the content is replaced. Some fields depend on each other, and the fields themselves do not
 * enforce that: MData::Validate checks ranges and relations when content is loaded, and code that
 * edits a field afterwards has to keep them itself.
 */
#pragma once
// Every tunable number of the game. The constructor values are the defaults of a fresh record;
// the shipped content (assets/GameData.json) sets every field.
#include <string>
#include <vector>

#include "engine/math/Curve.h"
#include "model/Json.h"
#include "model/ModelTypes.h"

namespace slugrace {

// A default-built record does not pass MData::Validate, because songBPM and
// trailLifeTimeInTracksRace start at 0 and must be above 0.
struct GameSettings {
  engine::AnimationCurve roundPointsCurve;
  engine::AnimationCurve matchCoinsCurve;
  engine::AnimationCurve matchXPCurve;
  engine::AnimationCurve XPLevelThresholdCurve;
  // A JSON list replaces these three costs as a whole and is not merged with them. Validation
  // wants at least one cost and accepts 0 but no negative number.
  std::vector<int> slugsUpgradeLevelsCost{200, 500, 1000};
  // Tied to simulationSpeedDivisor: tick / divisor must come to a whole number of 0.0001 s. The
  // defaults give 0.01 / 20 = 0.0005, which is 5 units; a divisor of 30 would give about 3.33
  // units and be rejected.
  float simulationFixedDeltaTimeTick = 0.01f;
  float simulationPosSampleTickFreqOnline = 10.0f;
  float simulationPosSampleTickFreqLocal = 10.0f;
  float simulationWaitLosersAmount = 25.0f;
  float simulationWaitLosersMinTime = 3.0f;
  float simulationWaitLosersMaxTime = 5.0f;
  float simulationSpeedDivisor = 20.0f;
  float traceSpeedMobileMultiplier = 1.0f;
  float traceSpeedPCMultiplier = 1.0f;
  // Zero is valid, a negative number is not.
  float distanceConsideredSleep = 0.01f;
  // Must stay above 0, and raceSpeedMultiplier must be its reciprocal: their product may differ
  // from 1 by at most 0.00001, so a divisor of 6 needs about 0.1666667.
  float raceSpeedDivisor = 6.0f;
  float raceSpeedMultiplier = 0.015f;
  float raceRepruductionTimeAfterWinner = 5.0f;
  float minRaceRepruductionTimeAfterWinner = 4.0f;
  float endZoomOutTime = 1.5f;
  // Name of the ease ("InSine", "OutCubic", ...); the tween layer maps it.
  std::string endZoomOutEase = "InSine";
  float replayDuration = 2.0f;
  float replayTimeScale = 0.3f;
  float photofinishTime = 4.0f;
  float tracksGhostSentToServerSuccessNormalizedThreshold = 0.75f;
  float coinsWinGainOnlineMultiplier = 0.5f;
  float xpWinGainOnlineMultiplier = 0.5f;
  bool check_obstaclesDuringDrawing = false;
  bool check_obstaclesDuringRace = true;
  int maxLevelInMultiplayer = 0;
  int maxStatLevel = 8;
  float puddleSpeedMultiplier = 1.0f;
  float roadMinSpeedMultiplier = 0.6f;
  float roadMaxSpeedMultiplier = 0.8f;
  float offroadMinSpeedMultiplier = 0.4f;
  float offroadMaxSpeedMultiplier = 0.6f;
  float trailMinSpeedMultiplier = 1.4f;
  float trailMaxSpeedMultiplier = 1.6f;
  float staminaRecoverUnscaledMin = 200.0f;
  float staminaRecoverUnscaledMax = 400.0f;
  int maxStamina = 120;
  int minStamina = 80;
  float minTraceSpeedMultPower = 0.8f;
  float maxTraceSpeedMultPower = 1.2f;
  int maxNameSize = 50;
  int minNameSize = 25;
  float maxScreamVolume = 1.0f;
  float minScreamVolume = 0.6f;
  float minSlugAnimationSpeed = 0.25f;
  float slugBodyAnimationSpeedMult = 3.0f;
  float lerpRotationSpeed = 0.03f;
  float trailLifeTimeInTracksRace = 0.0f;
  engine::AnimationCurve slugTraceSpeedModifierCurve;
  float slugTraceSpeedCapRuntime = 7.0f;
  float rawSpeedHealtLossCap = 5.0f;
  float healtLossOverCapSpeedMultiplier = 10.0f;
  float staminaLowConsumeUnscaled = 3.0f;
  float staminaMediumConsumeUnscaled = 8.0f;
  float staminaHighConsumeUnscaled = 20.0f;
  float healtRecoverTime = 1.0f;
  float heavySweatNormThreshold = 0.15f;
  float mediumSweatNormThreshold = 0.3f;
  float littleSweatNormThreshold = 0.45f;
  float resultScreenMinTimeToWaitMissingPlayers = 8.0f;
  // Must be above 0, like maxTrailComputingPerFrame below.
  int posFloatToIntConvertPrecision = 1000;
  int maxTrailComputingPerFrame = 3;
  float inputAccuracy = 1.0f;
  bool activateInputPathOptiomization = true;
  bool activateRacePathOptiomization = false;
  float raceMusicVolume = 0.75f;
  int songBPM = 0;
  int menuBPM_Multiplier = 1;
  int gameBPM_Multiplier = 1;
  // Each path in these three lists must lie under sounds/. This list may be empty, while
  // coinsAudioClips and buttonsPressAudioClips need at least one clip each.
  std::vector<std::string> errorsAudioClips;
  std::vector<std::string> coinsAudioClips;
  std::vector<std::string> buttonsPressAudioClips;
  SpriteRef randomCharactherVisualizerSprite;
  bool DEVELOP_AskAdminsToSaveTraces = false;
  bool DEBUG_showSimulation = false;
  bool DEBUG_saveBotsForLocalGame = false;
  bool DEBUG_useBotsForLocalGame = false;

  // 1 / simulationSpeedDivisor.
  float simulationSpeed() const { return 1.0f / simulationSpeedDivisor; }
  // Uses the multiplier, not a division by raceSpeedDivisor, so after an edit of the divisor the
  // result is stale until OnRaceDivisorChange has run. A lifetime of 3 with a multiplier of 1/6
  // gives 0.5.
  float GetTrailLifeTimeInTracksSimulation() const { return trailLifeTimeInTracksRace * raceSpeedMultiplier; }
  float GetTraceSpeedMultiplier() const { return traceSpeedMobileMultiplier; }
  // Keeps playback in step: the multiplier must be the divisor's reciprocal. Content loading
  // checks the relation; tools that edit the divisor call this.
  void OnRaceDivisorChange() { raceSpeedMultiplier = 1.0f / raceSpeedDivisor; }

  // JF(songBPM) expands to v("songBPM", s.songBPM), so renaming a field also renames its key in
  // the content file. A field left out of this list is neither read nor written, and its key in
  // the content file then counts as unknown and fails the load.
  SLUGRACE_JSON_RECORD(
      JF(roundPointsCurve) JF(matchCoinsCurve) JF(matchXPCurve) JF(XPLevelThresholdCurve) JF(slugsUpgradeLevelsCost)
      JF(simulationFixedDeltaTimeTick) JF(simulationPosSampleTickFreqOnline) JF(simulationPosSampleTickFreqLocal)
      JF(simulationWaitLosersAmount) JF(simulationWaitLosersMinTime) JF(simulationWaitLosersMaxTime)
      JF(simulationSpeedDivisor) JF(traceSpeedMobileMultiplier) JF(traceSpeedPCMultiplier)
      JF(distanceConsideredSleep) JF(raceSpeedDivisor) JF(raceSpeedMultiplier) JF(raceRepruductionTimeAfterWinner)
      JF(minRaceRepruductionTimeAfterWinner) JF(endZoomOutTime) JF(endZoomOutEase) JF(replayDuration)
      JF(replayTimeScale) JF(photofinishTime) JF(tracksGhostSentToServerSuccessNormalizedThreshold)
      JF(coinsWinGainOnlineMultiplier) JF(xpWinGainOnlineMultiplier) JF(check_obstaclesDuringDrawing)
      JF(check_obstaclesDuringRace) JF(maxLevelInMultiplayer) JF(maxStatLevel) JF(puddleSpeedMultiplier)
      JF(roadMinSpeedMultiplier) JF(roadMaxSpeedMultiplier) JF(offroadMinSpeedMultiplier)
      JF(offroadMaxSpeedMultiplier) JF(trailMinSpeedMultiplier) JF(trailMaxSpeedMultiplier)
      JF(staminaRecoverUnscaledMin) JF(staminaRecoverUnscaledMax) JF(maxStamina) JF(minStamina)
      JF(minTraceSpeedMultPower) JF(maxTraceSpeedMultPower) JF(maxNameSize) JF(minNameSize) JF(maxScreamVolume)
      JF(minScreamVolume) JF(minSlugAnimationSpeed) JF(slugBodyAnimationSpeedMult) JF(lerpRotationSpeed)
      JF(trailLifeTimeInTracksRace) JF(slugTraceSpeedModifierCurve) JF(slugTraceSpeedCapRuntime)
      JF(rawSpeedHealtLossCap) JF(healtLossOverCapSpeedMultiplier) JF(staminaLowConsumeUnscaled)
      JF(staminaMediumConsumeUnscaled) JF(staminaHighConsumeUnscaled) JF(healtRecoverTime)
      JF(heavySweatNormThreshold) JF(mediumSweatNormThreshold) JF(littleSweatNormThreshold)
      JF(resultScreenMinTimeToWaitMissingPlayers) JF(posFloatToIntConvertPrecision) JF(maxTrailComputingPerFrame)
      JF(inputAccuracy) JF(activateInputPathOptiomization) JF(activateRacePathOptiomization) JF(raceMusicVolume)
      JF(songBPM) JF(menuBPM_Multiplier) JF(gameBPM_Multiplier) JF(errorsAudioClips) JF(coinsAudioClips)
      JF(buttonsPressAudioClips) JF(randomCharactherVisualizerSprite) JF(DEVELOP_AskAdminsToSaveTraces)
      JF(DEBUG_showSimulation) JF(DEBUG_saveBotsForLocalGame) JF(DEBUG_useBotsForLocalGame))
};

}  // namespace slugrace
