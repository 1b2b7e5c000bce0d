#pragma once
// The zipper across the first title screen of a run. Once the login has ended a hand shows how
// to drag the pull from one end to the other; dragging muffles and then clears the menu music,
// releasing close to the far end closes the zipper (it slides away and the menu buttons come),
// releasing early sends the pull back.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"
#include "shell/GameManager.h"

namespace engine {
class CameraComponent;
class MeshRenderer;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace slugrace {

class MenuManager;

struct MusicFilters {
  float cutOff = 0.0f;
  float resonance = 0.0f;
  float volume = 0.0f;
  bool operator==(const MusicFilters&) const = default;
};

class ZipperIntro : public engine::Component {
 public:
  enum class State { Waiting, Demonstrating, Dragging, Returning, Closed };

  // Audio.
  float audioMaxCutOff = 5000.0f;
  float audioMaxResonance = 5.0f;
  // Layout (pixels at the reference width, world units between the ends there).
  float ZipSpritePixelsFromBorder = 150.0f;
  float originalScreenWidth = 1920.0f;
  float currentScreenWidth = 0.0f;
  float originalAB_distance = 16.4f;
  float rightVertexXPosOffset = 4.0f;
  // The outline of the open part of the zip and the points that move.
  int vertexZipBindIndex = 1;
  int vertex1ShapeModIndex = 2;
  int vertex2ShapeModIndex = 0;
  float vertexZipBindDistance = -2.0f;
  float zipPointFromZipADistance = 0.3f;
  engine::Vector2 vertexShapeModStartingOffset{0.0f, 1.0f};
  engine::Vector2 vertexShapeModEndOffset{0.0f, 0.1f};
  engine::Vector2 vertexShapeModStartingPos, vertexShapeModEndPos, vertex2ShapeModStartingPos, vertex2ShapeModEndPos;
  std::vector<engine::Vector2> spl = std::vector<engine::Vector2>(5);
  engine::MeshRenderer* shapeRenderer = nullptr;
  engine::Color shapeColor{0.12f, 0.08f, 0.16f, 1.0f};
  // The pull (end A), its start marker, the far end B, the teeth line, the mask, the whole zipper.
  engine::Transform* zipATransform = nullptr;
  engine::Transform* zipAStaticTransform = nullptr;
  engine::Transform* zipBTransform = nullptr;
  engine::Transform* zipLineTransform = nullptr;
  engine::Transform* squareMask = nullptr;
  engine::Transform* zipIntroTransform = nullptr;
  engine::Vector2 pullHalfSize{0.6f, 0.9f};  // the box a touch must begin in
  float ZipAStartingX = 0.0f;
  float startingzipAXPos = 0.0f;
  float startingZipWith = 0.0f;
  float zipA_B_ValidEndDistance = 0.5f;
  float zipAReturnSpeed = 10.0f;  // world units per second
  // The hand that shows the drag.
  engine::Transform* tutorialHand = nullptr;
  engine::SpriteRenderer* handRenderer = nullptr;
  float tutorialHandXOffset = 0.8f;
  float tutorialHandYOffsetLine = -3.8f;
  float tutorialHandYOffsetOut = -10.0f;
  float tutorialHandEnteringTime = 1.0f;
  float tutorialHandLineTime = 4.0f;
  float tutorialHandStopDelay = 1.0f;
  engine::Vector2 tutHandAOutPos, tutHandAInPos, tutHandBInPos, tutHandBOutPos;
  engine::CameraComponent* mainCamera = nullptr;
  MenuManager* menuManager = nullptr;
  // Where the filters go (the beat clock's music by default).
  std::function<void(MusicFilters)> setMusicFilters;
  std::function<void()> disableMusicFilters;

  bool active = false;
  bool dragging = false;
  bool disabled = false;

  void Activate();
  void OnLoginCompleted(LoginState state);

  State state() const;
  float DistanceAB() const;
  // How far the zip is closed: 0 open, 1 closed.
  float Closing() const;
  const MusicFilters& lastFilters() const { return lastFilters_; }
  // The filters for a closing amount while the zip moves.
  static MusicFilters FiltersWhileMoving(float closing, float maxCutOff, float maxResonance);
  // Seconds the pull takes back to its start from x.
  float ReturnTime(float fromX) const;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Step();
  void HandleTouch();
  void Release();
  void SetFilters(MusicFilters f);
  void SetPullX(float x);
  void RebuildShape();
  void StartHandDemonstration();
  void StopHand();
  engine::Routine HandDemonstration();
  engine::Vector2 A() const;
  engine::Vector2 B() const;

  MusicFilters lastFilters_;
  engine::EventSubscription loginSub_;
  engine::RoutineHandle handRoutine_;
  std::shared_ptr<engine::Tween> returnTween_, tutorialHandTween_, fadeTween_, closeTween_;
};

}  // namespace slugrace
