#pragma once
// The slug collection's panels act for the signed-in player, and change nothing offline; both
// questions go to the game-flow object, which a test may not have made.
namespace slugrace {

class PlayerManager;

namespace roster {

PlayerManager* Player();
bool Offline();

}  // namespace roster
}  // namespace slugrace
