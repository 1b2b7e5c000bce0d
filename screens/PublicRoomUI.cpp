/*
 * Builds and drives a row that shows a match and can be pressed to pick it. Make creates the
 * widgets, the long Init fills them and connects the button, and a press ends in Press, which
 * moves the shared selection and then tells the owner. The selection is a static weak pointer, so
 * it does not keep a row alive, and a destroyed row no longer counts. A preview row is made the
 * same way, then stripped of its button and filled from another row by the short Init.
 */
#include "screens/PublicRoomUI.h"

#include "engine/ui/Widgets.h"
#include "screens/ScreenArt.h"

namespace slugrace {

namespace kit = screenkit;

void PublicRoomUI::Init(const std::string& matchCode, const std::string& roomName, const std::string& info,
                        int currentPlayers, int totalPlayers, const MapSprites& maps,
                        std::function<void()> OnSelected) {
  matchJoinCode = matchCode;
  onSelected_ = std::move(OnSelected);
  if (button) {
    // The handler holds the row weakly, because a shared pointer stored in the row's own button
    // would keep the row alive. This needs the row to be owned by a shared_ptr, as Make does;
    // otherwise lock fails and presses do nothing.
    std::weak_ptr<PublicRoomUI> self = weak_from_this();
    press_ = button->onClick.Subscribe([self] {
      if (auto row = self.lock()) row->Press();
    });
  }
  if (roomNameText) roomNameText->text = roomName;
  for (int i = 0; i < kMapImages; ++i) {
    engine::Image* img = mapImages[static_cast<std::size_t>(i)];
    if (!img) continue;
    const auto& sprite = maps[static_cast<std::size_t>(i)];
    if (sprite) img->sprite = *sprite;
    // The image is switched both ways, so filling a row again also hides pictures left from its
    // earlier match.
    img->SetActive(sprite.has_value());
  }
  if (infoText) infoText->text = info;
  if (playersText) playersText->text = std::to_string(currentPlayers) + "/" + std::to_string(totalPlayers);
  ChangeState(false);
}

// Colours stay as they are, so a preview keeps its picked look even if the source row is drawn as
// unpicked.
void PublicRoomUI::Init(const PublicRoomUI& publicRoomCopy) {
  if (roomNameText && publicRoomCopy.roomNameText) roomNameText->text = publicRoomCopy.roomNameText->text;
  for (std::size_t i = 0; i < mapImages.size(); ++i) {
    engine::Image* img = mapImages[i];
    const engine::Image* src = publicRoomCopy.mapImages[i];
    if (!img) continue;
    // A hidden source image may still hold an old sprite, so its active state decides, not its
    // sprite.
    const bool shown = src && src->activeSelf();
    if (shown) img->sprite = src->sprite;
    img->SetActive(shown);
  }
  if (infoText && publicRoomCopy.infoText) infoText->text = publicRoomCopy.infoText->text;
  if (playersText && publicRoomCopy.playersText) playersText->text = publicRoomCopy.playersText->text;
}

void PublicRoomUI::ChangeState(bool isSelected) {
  const engine::Color text = isSelected ? selectedComponentsColor : unselectedComponentsColor;
  for (engine::Text* t : {roomNameText, infoText, playersText})
    if (t) t->style.color = text;
  // White leaves the picture in its own colours, while the unselected colour tints it duller.
  for (engine::Image* img : mapImages)
    if (img) img->color = isSelected ? engine::Color::white() : unselectedComponentsColor;
}

void PublicRoomUI::TurnIntoPreviewSelection() {
  press_.Reset();
  if (button) {
    button->Destroy();
    button = nullptr;
  }
  ChangeState(true);
  if (infoText) infoText->text.clear();
  if (playersText) playersText->text.clear();
}

void PublicRoomUI::Press() {
  if (destroyed_) return;
  // The earlier row may belong to another list, since the selection is shared. Pressing the same
  // row again skips this step but still runs the callback.
  if (auto previous = GetSelectedRoom(); previous && previous.get() != this) previous->ChangeState(false);
  ChangeState(true);
  // Set before the callback, so code called from there already gets this row from GetSelectedRoom.
  currentlySelected = weak_from_this();
  if (onSelected_) onSelected_();
}

void PublicRoomUI::Destroy() {
  press_.Reset();
  if (root) root->Destroy();
  root = nullptr;
  button = nullptr;
  roomNameText = infoText = playersText = nullptr;
  mapImages.fill(nullptr);
  // Others may still share ownership of the row, so this flag makes Press and GetSelectedRoom
  // ignore it while the object lives on.
  destroyed_ = true;
}

std::shared_ptr<PublicRoomUI> PublicRoomUI::GetSelectedRoom() {
  auto row = currentlySelected.lock();
  return row && !row->destroyed() ? row : nullptr;
}

std::shared_ptr<PublicRoomUI> PublicRoomUI::Make(engine::Widget& parent, const char* name, engine::Vector2 pos,
                                                 float width) {
  auto row = std::make_shared<PublicRoomUI>();
  auto* root = parent.Add<engine::Widget>(name);
  root->rect.AnchorAt({0.5f, 1}, pos, {width, kRowHeight});
  row->root = root;
  auto* button = root->Add<engine::Button>("Button");
  button->rect.Stretch();
  button->sprite = ScreenArt::Get("ui/panel.png");
  button->type = engine::Image::Type::Sliced;
  // Without the panel picture the button falls back to a plain cream colour.
  if (!button->sprite.valid()) button->color = kit::kCream;
  row->button = button;

  auto label = [&](const char* n, engine::Vector2 anchor, engine::Vector2 at, engine::Vector2 size, float font,
                   engine::TextAlignment align) {
    engine::Text* t = kit::AddLabel(*root, n, "", anchor, at, size, font);
    t->style.shadow = false;
    t->style.alignment = align;
    return t;
  };
  // Keeps space beside the name for the player count: a width of 640 gives 490.
  const float textWidth = width - 150.0f;
  row->roomNameText = label("RoomName", {0, 1}, {22, -12}, {textWidth, 42}, 30, engine::TextAlignment::MiddleLeft);
  row->playersText = label("Players", {1, 1}, {-22, -12}, {110, 42}, 30, engine::TextAlignment::MiddleRight);
  row->infoText = label("Info", {0, 0}, {22, 12}, {190, 44}, 22, engine::TextAlignment::MiddleLeft);
  // Track previews at the lower right, first on the left.
  constexpr float kMapW = 72, kMapH = 46, kGap = 8;
  for (int i = 0; i < kMapImages; ++i) {
    auto* img = root->Add<engine::Image>("Map" + std::to_string(i + 1));
    // Offsets run from the right edge in steps of 80, the picture plus its gap. The first of five
    // sits at -22 - 4 * 80 = -342 and the last at -22.
    const float right = -22.0f - static_cast<float>(kMapImages - 1 - i) * (kMapW + kGap);
    img->rect.AnchorAt({1, 0}, {right, 12}, {kMapW, kMapH});
    img->SetActive(false);
    row->mapImages[static_cast<std::size_t>(i)] = img;
  }
  row->ChangeState(false);
  return row;
}

}  // namespace slugrace
