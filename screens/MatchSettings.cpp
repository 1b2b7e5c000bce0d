/*
 * Holds the rules behind setting up a custom match. The steppers change one setting at a time and
 * stop at its limits, and the text helpers filter what is typed into the room name and join code
 * fields. BuildLocalMatch turns the finished settings into a match with players and coloured
 * slugs, and DrawOnlineSeeds fills in the random seeds of its rounds.
 */
#include "screens/MatchSettings.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "model/GameData.h"
#include "model/SlugData.h"

namespace slugrace {

void MatchSettings::PlayersPlus() { numPlayers = std::min(numPlayers + 1, kMaxPlayers); }
void MatchSettings::PlayersLess() { numPlayers = std::max(numPlayers - 1, kMinPlayers); }
void MatchSettings::LapsPlus() { numLaps = std::min(numLaps + 1, kMaxLaps); }
void MatchSettings::LapsLess() { numLaps = std::max(numLaps - 1, kMinLaps); }

// Values other than 1 and 3 go to 0, so both 5 and unlimited end there.
void MatchSettings::TriesPlus() {
  if (numTries == 1) numTries = 3;
  else if (numTries == 3) numTries = 5;
  else numTries = 0;
}

// The reverse walk: 0 has to be tested for itself, as unlimited is the top step although it is the
// smallest number.
void MatchSettings::TriesLess() {
  if (numTries == 0) numTries = 5;
  else if (numTries == 5) numTries = 3;
  else numTries = 1;
}

char32_t RoomNameCharacter(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
  if ((ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') || ch == U' ') return ch;
  return 0;
}

// Filters first and trims second, so spaces left at the ends by dropped characters go as well: "-
// ab1 " becomes " AB1 " and then "AB1". The default name is returned as given, without filtering.
std::string CleanRoomName(const std::string& typed, const std::string& defaultName) {
  std::string out;
  for (unsigned char c : typed) {
    // Bytes of multi-byte characters are never letters or digits, so they go too.
    const char32_t kept = c < 0x80 ? RoomNameCharacter(c) : 0;
    if (kept) out.push_back(static_cast<char>(kept));
  }
  const auto first = out.find_first_not_of(' ');
  // True for an empty result and for one made of spaces only. Past this point a non-space
  // character exists, so the search for the last one succeeds.
  if (first == std::string::npos) return defaultName;
  const auto last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

std::string DefaultRoomName(const std::string& playerName) {
  if (playerName.empty()) return {};
  std::string upper = playerName;
  // Only a to z change; other bytes, such as those of accented letters in UTF-8, stay as they are.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper + " ROOM";
}

char32_t JoinCodeCharacter(const std::string& text, int caret, char32_t ch, bool& clearField) {
  // Written on each call, so the caller need not reset it. The 4 is the caret position just behind
  // the placeholder's four letters.
  clearField = caret == 4 && text == kJoinCodePlaceholder;
  if (ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
  return ch;
}

std::shared_ptr<RaceMatch> BuildLocalMatch(const MatchSettings& settings, const std::vector<MRound>& rounds,
                                           bool competitive, bool showTutorial) {
  std::vector<PlayerDataRef> players;
  for (int i = 0; i < settings.numPlayers; ++i)
    players.push_back(std::make_shared<PlayerData>(i, i, "PLAYER" + std::to_string(i + 1), i, 0, false));
  auto match = std::make_shared<RaceMatch>(players, rounds, settings.numTries, competitive, showTutorial);
  for (int i = 0; i < settings.numPlayers; ++i) {
    auto slug = std::make_shared<SlugData>(true);
    // The colour number starts at 1 and repeats after four: player index 5 gives 5 % 4 + 1 = 2.
    // Without loaded game data the slugs are white.
    slug->slugColor = GameData::IsLoaded() ? GameData::GetColor((i % 4) + 1) : engine::Color::white();
    match->players[static_cast<std::size_t>(i)]->AssignSlugData(slug);
  }
  return match;
}

void DrawOnlineSeeds(std::vector<MRound>& rounds) {
  for (MRound& r : rounds) {
    // The order of the two draws matters: swapping them would give different seeds from the same
    // generator state.
    r.map_seed = engine::Random::Range(0, 9999);
    r.coins_seed = engine::Random::Range(0, 9999);
  }
}

}  // namespace slugrace
