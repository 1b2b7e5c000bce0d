#pragma once
// The matches the results tests play: numbered players with race ids 11.., and one player's row
// of a round's table as the race stores it.
#include <memory>
#include <string>

#include "model/GameData.h"
#include "model/RaceMatch.h"
#include "model/SlugData.h"

namespace slugrace::testing {

inline BRoundMetaData ResultRecord(int id, int score, int total, int coins = 0) {
  BRoundMetaData r;
  r.player_id = id;
  r.score = score;
  r.score_total = total;
  r.round_coins = coins;
  return r;
}

// Match 41 of `players` players named `namePrefix` + 1.. with race ids 11..; `withSlugs` puts
// player i on a slug with head ((i - 1) mod 4) + 1 in palette colour ((i - 1) mod 4) + 1, as a
// local match gives them.
inline std::shared_ptr<RaceMatch> ResultTestMatch(MatchType type, int players, int rounds,
                                                  const std::string& namePrefix, bool withSlugs) {
  auto match = std::make_shared<RaceMatch>();
  match->ID = 41;
  match->matchType = type;
  match->roundsCount = rounds;
  match->roundsData.resize(static_cast<std::size_t>(rounds));
  for (int i = 1; i <= players; ++i) {
    auto p = std::make_shared<PlayerData>(i, 0, namePrefix + std::to_string(i), 0, 0, false);
    p->SetRaceID(10 + i);
    p->InitMatch();
    if (withSlugs) {
      auto slug = std::make_shared<SlugData>((i - 1) % 4 + 1, 1, 1, "", nullptr);
      slug->slugColor = GameData::GetColor((i - 1) % 4 + 1);
      p->AssignSlugData(slug);
    }
    match->players.push_back(p);
  }
  return match;
}

}  // namespace slugrace::testing
