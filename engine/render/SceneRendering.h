#pragma once
// Components that put a scene's objects on screen: sprites, run-time meshes and world texts
// with sorting layers and orders, and cameras. Each frame SceneRendering::RenderCameras
// collects the enabled renderers of active objects (in the order they were enabled) and draws
// them through every enabled camera, lowest depth first.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"

namespace engine {

class Renderer;

// What every scene renderer shares: where it sorts.
class RendererComponent : public Component {
 public:
  int sortingOrder = 0;
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string_view name) { sortingLayerName_ = std::string(name); }
  // Adds this renderer's drawing to the list.
  virtual void Collect(RenderList& list) = 0;

 protected:
  DrawOrder Order() const;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string sortingLayerName_ = "Default";
};

class SpriteRenderer : public RendererComponent {
 public:
  Sprite sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  void Collect(RenderList& list) override;
};

// A run-time mesh in the object's local space, with vertex colours and an optional texture.
class MeshRenderer : public RendererComponent {
 public:
  Mesh mesh;
  TexturePtr texture;
  Color color = Color::white();
  void Collect(RenderList& list) override;
};

// Text in the world: `rect` and the style's font size are in local world units.
class TextRenderer : public RendererComponent {
 public:
  std::string text;
  TextStyle style;
  Rect rect{-2.0f, -0.5f, 4.0f, 1.0f};
  void Collect(RenderList& list) override;
};

// A ribbon behind a moving object: its positions are sampled after every frame's updates
// (at least `minVertexDistance` apart) and fade out after `time` seconds of game time. The
// style's start is at the object, its end at the oldest point.
class TrailRenderer : public RendererComponent {
 public:
  float time = 0.5f;
  float minVertexDistance = 0.05f;
  RibbonStyle style;
  bool emitting = true;

  void Clear();
  std::size_t positionCount() const { return points_.size(); }
  void Collect(RenderList& list) override;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    Vector2 position;
    float time;
  };
  std::deque<Point> points_;  // oldest first
  std::vector<Vector2> scratch_;
  Mesh mesh_;
};

// An orthographic camera placed by its object's transform (x, y and the turn about z).
class CameraComponent : public Component {
 public:
  Camera camera;
  // The first enabled camera tagged "MainCamera", else the first enabled one.
  static CameraComponent* main();
  // Copies the transform and the screen size into `camera`.
  void SyncFromTransform();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

namespace SceneRendering {
// Enabled renderers of active objects, in the order they were enabled.
const std::vector<RendererComponent*>& Renderers();
const std::vector<CameraComponent*>& Cameras();
void Collect(RenderList& list);
// Draws the scene through every enabled camera (lowest depth first). With no camera the
// frame is cleared to black.
void RenderCameras(Renderer& renderer);
}  // namespace SceneRendering

}  // namespace engine
