#pragma once
// A coin on the track. Its collider (layer "Collectables") is on only while the coins are
// given out after a race; the race itself never touches coins.
#include <cstdint>
#include <functional>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Vector.h"

namespace slugrace {

class Coin {
 public:
  // What a coin shows; none in a headless race.
  struct View {
    std::function<void(int)> setRhythmOffset;
    std::function<void()> show;
    std::function<void()> take;
  };

  Coin(engine::PhysicsWorld2D& world, engine::Vector2 position, float radius, View view = {});
  ~Coin();
  Coin(const Coin&) = delete;
  Coin& operator=(const Coin&) = delete;

  void ActivateCollider(bool active);
  void SetId(std::uint32_t id) { CoinID = id; }
  std::uint32_t GetId() const { return CoinID; }
  // An integer in [0, 4) from the engine's global generator.
  void RandomizeRhytmOffset();
  void ShowCoin();
  void CoinTake();

  engine::Vector2 Position() const { return position_; }
  engine::ColliderId ColliderId() const { return collider_; }
  int RhythmOffset() const { return rhythmOffset_; }

  std::uint32_t CoinID = 0;

 private:
  engine::PhysicsWorld2D& world_;
  engine::Vector2 position_;
  engine::ColliderId collider_ = 0;
  View view_;
  int rhythmOffset_ = 0;
};

}  // namespace slugrace
