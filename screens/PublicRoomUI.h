#pragma once
// One public match in the join tab: a pressable row with the room's name, kind, player count
// and up to five track previews. The row pressed last is shared by every list of the process
// (the multiplayer setup uses the same rows), and the enlarged preview of the pick is a row
// too, turned unpressable.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Sprite.h"
#include "engine/events/Event.h"

namespace engine {
class Button;
class Image;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class PublicRoomUI : public std::enable_shared_from_this<PublicRoomUI> {
 public:
  static constexpr int kMapImages = 5;
  using MapSprites = std::array<std::optional<engine::Sprite>, kMapImages>;

  engine::Widget* root = nullptr;
  engine::Button* button = nullptr;
  engine::Text* roomNameText = nullptr;
  engine::Text* infoText = nullptr;
  engine::Text* playersText = nullptr;
  std::array<engine::Image*, kMapImages> mapImages{};
  engine::Color selectedComponentsColor{0.16f, 0.11f, 0.2f, 1.0f};
  engine::Color unselectedComponentsColor{0.55f, 0.5f, 0.56f, 1.0f};

  const std::string& MatchJoinCode() const { return matchJoinCode; }
  std::string GetJoinCode() const { return matchJoinCode; }

  // Fills the row; a map image is shown only when its picture is given.
  void Init(const std::string& matchCode, const std::string& roomName, const std::string& info, int currentPlayers,
            int totalPlayers, const MapSprites& maps, std::function<void()> OnSelected);
  // Copies what another row shows (not its code nor its colours), for the preview.
  void Init(const PublicRoomUI& publicRoomCopy);
  void ChangeState(bool isSelected);
  // The preview cannot be pressed: no button, shown as picked, without kind and count.
  void TurnIntoPreviewSelection();
  // What a press of the row does.
  void Press();
  // Destroys the row's widgets; the row then counts as no selection.
  void Destroy();
  bool destroyed() const { return destroyed_; }

  // The row pressed last; none when it was destroyed since.
  static std::shared_ptr<PublicRoomUI> GetSelectedRoom();

  // A row under `parent`, `width` wide, anchored at the parent's top centre.
  static std::shared_ptr<PublicRoomUI> Make(engine::Widget& parent, const char* name, engine::Vector2 pos,
                                            float width);
  static constexpr float kRowHeight = 112.0f;

 private:
  std::string matchJoinCode;
  std::function<void()> onSelected_;
  engine::EventSubscription press_;
  bool destroyed_ = false;
  static inline std::weak_ptr<PublicRoomUI> currentlySelected;
};

}  // namespace slugrace
