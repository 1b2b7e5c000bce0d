#pragma once
// The match test pack: a whole match with every round's map, seeds and received traces, as the
// Base64 form of one RaceMatchSerializablePack (a developer aid that replays a match).
#include <optional>
#include <string>
#include <string_view>

#include "model/RaceMatch.h"
#include "model/SlugData.h"
#include "model/codec/Packs.h"

namespace slugrace {

// The pack of a match: participants in order, rounds in play order with their trace banks
// (a round whose bank holds no trace is written without one). The host flag is always written
// true and the round count 0. Throws codec::CodecError on a null participant or a text that is
// not valid UTF-8.
codec::RaceMatchSerializablePack RaceMatchToTestPack(const RaceMatch& match);
std::string SerializeRaceMatchToTestPack(const RaceMatch& match);
// None when the match cannot be written (the failure is logged); for GameData::SetLastMatchTestData.
std::optional<std::string> TrySerializeRaceMatchToTestPack(const RaceMatch& match);

// A match of type Test. Tries below 1 mean unlimited; names are upper-cased by the participant;
// the tutorial flag is not read. Throws codec::CodecError on a text that is not Base64, bytes
// that do not decode, a null root, a null list or a null record inside one. Reads the text up to
// the first ":&:".
RaceMatch RaceMatchFromTestPack(const codec::RaceMatchSerializablePack& pack);
RaceMatch RaceMatchFromTestPackText(std::string_view racePackSerialized);

}  // namespace slugrace
