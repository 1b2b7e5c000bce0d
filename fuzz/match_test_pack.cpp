// Match test pack reader against hostile input; what it accepts must write and read back the same.
#include <cstdint>

#include "FuzzSupport.h"
#include "model/codec/MatchTestPack.h"

using namespace slugrace;

// The input passes through two round trips: first the binary pack alone, then the whole path from
// match to text and back. A failed check aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InitContent();
  const std::string text = fuzz_support::InputText(data, size);

  RaceMatch first;
  try {
    // Only a CodecError counts as an orderly refusal. An exception of another type leaves this
    // function and ends the run as a finding.
    first = RaceMatchFromTestPackText(text);
  } catch (const codec::CodecError&) {
    return 0;
  }

  // These calls stand outside the try block, so text the reader accepted must also decode here.
  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(text));
  const auto pack = codec::DecodePack<codec::RaceMatchSerializablePack>(bytes);
  FUZZ_CHECK(pack.has_value());
  const auto encoded = codec::EncodePack(*pack);
  const auto again = codec::DecodePack<codec::RaceMatchSerializablePack>(encoded);
  // Two optionals are compared, so an empty result differs from the filled pack and stops here,
  // before the next line dereferences it.
  FUZZ_CHECK(again == pack);
  // The bytes are compared with the first encoding, not with the input, which may spell the same
  // pack differently.
  FUZZ_CHECK(codec::EncodePack(*again) == encoded);

  const RaceMatch second = RaceMatchFromTestPackText(SerializeRaceMatchToTestPack(first));
  // Type and host flag are tested against fixed values, because the reader is expected to set them
  // whatever the pack holds.
  FUZZ_CHECK(second.matchType == MatchType::Test && second.isPlayerHost);
  FUZZ_CHECK(second.ID == first.ID && second.attemptsPerPlayer == first.attemptsPerPlayer);
  FUZZ_CHECK(second.playersNum == static_cast<int>(first.players.size()));
  FUZZ_CHECK(second.isProMatch == first.isProMatch);
  // Equal sizes must be established first, since the loop indexes both lists with one counter.
  FUZZ_CHECK(second.players.size() == first.players.size());
  for (std::size_t i = 0; i < first.players.size(); ++i) {
    const auto& a = *first.players[i];
    const auto& b = *second.players[i];
    FUZZ_CHECK(a.id_client == b.id_client && a.id_server == b.id_server && a.profileID == b.profileID);
    FUZZ_CHECK(a.racePlayerID == b.racePlayerID && a.xp == b.xp && a.isBot == b.isBot);
    FUZZ_CHECK(a.playerName == b.playerName);
  }
  FUZZ_CHECK(second.roundsCount == first.roundsCount);
  FUZZ_CHECK(second.roundsData.size() == first.roundsData.size());
  for (std::size_t i = 0; i < first.roundsData.size(); ++i) {
    const auto& a = first.roundsData[i];
    const auto& b = second.roundsData[i];
    FUZZ_CHECK(a.roundMap == b.roundMap);
    FUZZ_CHECK(a.testRaceTracesBank.traces.size() == b.testRaceTracesBank.traces.size());
    for (std::size_t k = 0; k < a.testRaceTracesBank.traces.size(); ++k) {
      const auto& ta = a.testRaceTracesBank.traces[k];
      const auto& tb = b.testRaceTracesBank.traces[k];
      FUZZ_CHECK(ta.id == tb.id && ta.player_id == tb.player_id && ta.trace == tb.trace);
    }
  }
  return 0;
}
