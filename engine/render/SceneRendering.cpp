/*
 * Keeps the lists of enabled scene renderers and cameras and draws a frame from them. Components
 * enter and leave the lists through their enable and disable hooks, so the lists hold plain
 * pointers and own nothing. For a frame, the renderers fill one RenderList, which is then rendered
 * once per enabled camera.
 */
#include "engine/render/SceneRendering.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

std::vector<RendererComponent*>& RendererList() {
  static std::vector<RendererComponent*> list;
  return list;
}
std::vector<CameraComponent*>& CameraList() {
  static std::vector<CameraComponent*> list;
  return list;
}
template <class T>
void Erase(std::vector<T*>& v, T* p) {
  // Keeps the order of the remaining entries, which the drawing and camera choice rely on; a
  // pointer that is not in the list changes nothing.
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

}  // namespace

DrawOrder RendererComponent::Order() const {
  return {SortingLayers::Global().OrderOf(sortingLayerName_), sortingOrder, gameObject() ? gameObject()->layer() : 0};
}

void RendererComponent::OnEnable() { RendererList().push_back(this); }
void RendererComponent::OnDisable() { Erase(RendererList(), this); }

void SpriteRenderer::Collect(RenderList& list) {
  if (!sprite.valid()) return;
  list.AddSprite(sprite, transform()->localToWorldMatrix(), color, Order(), flipX, flipY);
}

void MeshRenderer::Collect(RenderList& list) {
  if (mesh.empty()) return;
  list.AddMesh(&mesh, transform()->localToWorldMatrix(), Order(), texture, color);
}

void TextRenderer::Collect(RenderList& list) {
  if (text.empty()) return;
  list.AddText(text, style, rect, transform()->localToWorldMatrix(), Order());
}

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::LateUpdate() {
  // Old points expire before the emitting test, so a trail that has stopped emitting still shrinks
  // away. Points are stored in time order, so the loop can stop at the first one young enough.
  float now = Time::time();
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  if (!emitting) return;
  Vector2 p = transform()->position().xy();
  // Distance is measured from the last stored point, not the last frame, so slow movement adds up:
  // at 0.02 a frame in a straight line and a minimum of 0.05, a point is stored on the third
  // frame.
  if (points_.empty() || Vector2::Distance(points_.back().position, p) >= minVertexDistance) {
    points_.push_back({p, now});
  }
}

void TrailRenderer::Collect(RenderList& list) {
  if (points_.empty()) return;
  scratch_.clear();
  // Newest first, so the style's start sits at the object; the object's own position leads.
  if (emitting) scratch_.push_back(transform()->position().xy());
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) scratch_.push_back(it->position);
  BuildRibbon(scratch_, style, mesh_);
  // The points are already world positions, so the object's matrix must not be applied again.
  if (!mesh_.empty()) list.AddMesh(&mesh_, Affine2::Identity(), Order());
}

void CameraComponent::OnEnable() { CameraList().push_back(this); }
void CameraComponent::OnDisable() { Erase(CameraList(), this); }

void CameraComponent::SyncFromTransform() {
  Vector3 p = transform()->position();
  camera.position = p;
  camera.rotation = transform()->eulerAngles().z;
  camera.SetScreenSize(Screen::width(), Screen::height());
}

// Two passes let a tagged camera win over an untagged one enabled earlier. The result is null when
// no camera is enabled, so callers must check.
CameraComponent* CameraComponent::main() {
  for (CameraComponent* c : CameraList()) {
    if (c->gameObject()->CompareTag("MainCamera") && c->camera.enabled) return c;
  }
  for (CameraComponent* c : CameraList()) {
    if (c->camera.enabled) return c;
  }
  return nullptr;
}

namespace SceneRendering {

const std::vector<RendererComponent*>& Renderers() { return RendererList(); }
const std::vector<CameraComponent*>& Cameras() { return CameraList(); }

void Collect(RenderList& list) {
  for (RendererComponent* r : RendererList()) r->Collect(list);
}

void RenderCameras(Renderer& renderer) {
  std::vector<CameraComponent*> cams;
  for (CameraComponent* c : CameraList()) {
    if (c->camera.enabled) cams.push_back(c);
  }
  // A stable sort keeps cameras of equal depth in the order they were enabled.
  std::stable_sort(cams.begin(), cams.end(),
                   [](const CameraComponent* a, const CameraComponent* b) { return a->camera.depth < b->camera.depth; });
  if (cams.empty()) {
    renderer.Clear(Color::black());
    return;
  }
  RenderList list;
  Collect(list);
  for (CameraComponent* c : cams) {
    // Must come before Render, or the view would use the position and screen size from an earlier
    // sync.
    c->SyncFromTransform();
    list.Render(renderer, c->camera);
  }
}

}  // namespace SceneRendering

}  // namespace engine
