#pragma once
// The settings of a custom match on the world map (players, laps, tries) with their steppers,
// the rules of the room name and join code fields, and the players of a local match.
#include <string>
#include <vector>

#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"

namespace slugrace {

struct MatchSettings {
  int numPlayers = 4;
  int numLaps = 1;
  int numTries = 5;  // 1, 3, 5, or 0 for unlimited

  static constexpr int kMinPlayers = 2, kMaxPlayers = 100, kMinLaps = 1, kMaxLaps = 10;

  void PlayersPlus();
  void PlayersLess();
  void LapsPlus();
  void LapsLess();
  // 1 → 3 → 5 → unlimited, which stays.
  void TriesPlus();
  // unlimited → 5 → 3 → 1, which stays.
  void TriesLess();
  bool UnlimitedTries() const { return numTries <= 0; }
  // What the tries text shows: the number, or an "8" that is turned on its side.
  std::string TriesText() const { return UnlimitedTries() ? "8" : std::to_string(numTries); }
  float TriesTextRotation() const { return UnlimitedTries() ? -90.0f : 0.0f; }
};

// A typed character of the room name: a–z become A–Z; A–Z, 0–9 and space pass; anything
// else is dropped (0).
char32_t RoomNameCharacter(char32_t ch);
// The room name as it is sent and shown: only the allowed characters, upper case, trimmed;
// empty gives the default name.
std::string CleanRoomName(const std::string& typed, const std::string& defaultName);
// The default room name: the player's name in upper case and " ROOM" (empty without a name).
std::string DefaultRoomName(const std::string& playerName);
// A typed character of the join code field: typing behind the untouched "CODE" empties the
// field first (clearField), and a–z become upper case.
char32_t JoinCodeCharacter(const std::string& text, int caret, char32_t ch, bool& clearField);
inline constexpr const char* kJoinCodePlaceholder = "CODE";

// A local match of `settings.numPlayers` participants "PLAYER1".., each racing a slug in
// palette colour 1, 2, 3, 4, 1, ... (the match's own start clears what players carried before).
std::shared_ptr<RaceMatch> BuildLocalMatch(const MatchSettings& settings, const std::vector<MRound>& rounds,
                                           bool competitive, bool showTutorial);
// Gives each round a fresh map seed and then coin seed from the engine's generator, 0 to 9998.
void DrawOnlineSeeds(std::vector<MRound>& rounds);

}  // namespace slugrace
