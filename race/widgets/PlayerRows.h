#pragma once
// The player rows other screens fill: the lobby's (name and level) and the trace waiting
// screen's (who has drawn, who failed, who left; the online results' tabs are `UserTabUI`). The
// waiting row reads the round seed every online player sends with a trace
// ("head:colour[:level]") to show that player's slug head in its colour before any race record
// exists.
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/ui/Widgets.h"
#include "model/SlugData.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

// The head and colour a round seed names; none when its first two parts are not integers.
struct RoundSeed {
  SlugHeadRef head;  // none when the game has no head with that id
  engine::Color color;
};
std::optional<RoundSeed> ReadRoundSeed(std::string_view seed);
// `name` cut with an ellipsis so that it fits `width` at `fontSize` (long names from the service).
std::string FitName(const std::string& name, float width, float fontSize);

// A slug head picture (running frame 1 with its eyes drawn untinted on top) inside a row; our
// head pictures are drawn upright, so no head needs turning.
class HeadPicture : public engine::Widget {
 public:
  explicit HeadPicture(const engine::SpriteAtlas* atlas, std::string name = "Head");
  void Show(const SlugHeadData* head, engine::Color color);
  void SetTint(engine::Color color);
  engine::Color tint() const { return head_->color; }
  bool ShowsHead() const { return head_->sprite.valid(); }

 private:
  const engine::SpriteAtlas* atlas_;
  engine::Image* head_;
  engine::Image* eyes_;
};

// A lobby row: the name and "LV" with the player's level.
class LobbyUserUI : public engine::Widget {
 public:
  static constexpr float kWidth = 600.0f;
  static constexpr float kHeight = 92.0f;
  explicit LobbyUserUI(const engine::SpriteAtlas* atlas, std::string name = "LobbyUser");
  void Init(int racePlayerID, const std::string& username, int level);
  // Widens the row (in its own units) and fits the name again to the room it gets: a full
  // room's rows are scaled down and widened back, so names keep the board's width.
  void SetWidth(float width);
  int RacePlayerID() const { return racePlayerID; }

  engine::Text* userNameText = nullptr;
  engine::Text* userLevelText = nullptr;

 private:
  int racePlayerID = 0;
  std::string username_;
};

enum class TraceWaitingUserUIState { NotReady = 0, Ready = 1, Disconnected = 2, NotQualified = 3 };

// A trace waiting row: waiting, ready with the slug's head, not qualified, or gone.
class TraceWaitingUserUI : public engine::Widget {
 public:
  static constexpr float kWidth = 560.0f;
  static constexpr float kHeight = 84.0f;
  explicit TraceWaitingUserUI(const engine::SpriteAtlas* atlas, std::string name = "TraceWaitingUser");
  void Init(int racePlayerID, const std::string& username, bool isDisconnected);
  void SetReady(const std::string& slug_seed);
  void SetDisconnected();
  void SetNotQualified();
  int RacePlayerID() const { return racePlayerID; }
  TraceWaitingUserUIState currentState = TraceWaitingUserUIState::NotReady;

  engine::Text* userNameText = nullptr;
  engine::Image* panelImage = nullptr;
  engine::Image* userStateBackGorundImage = nullptr;
  engine::Widget* userStateNotReadyObj = nullptr;
  engine::Widget* userStateReadyObj = nullptr;
  engine::Widget* userStateNotQualifedObj = nullptr;
  HeadPicture* userStateReadyImage = nullptr;
  engine::Color disconnectedColor{0.55f, 0.55f, 0.6f, 1};

 private:
  void WhiteAgainIfDisconnected();
  void ShowOnly(engine::Widget* state);
  int racePlayerID = 0;
};

}  // namespace slugrace
