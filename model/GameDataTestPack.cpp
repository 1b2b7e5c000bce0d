// The last match kept as a test pack, through the match test pack codec.
#include "model/GameData.h"
#include "model/RaceMatch.h"
#include "model/codec/MatchTestPack.h"

namespace slugrace {

void GameData::SetLastMatchTestData(const RaceMatch& match) {
  SetLastMatchTestData(TrySerializeRaceMatchToTestPack(match));
}

}  // namespace slugrace
