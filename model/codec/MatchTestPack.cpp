/*
 * Converts a RaceMatch to a pack and Base64 text, and reads both forms back. Writing copies the
 * match into a RaceMatchSerializablePack, encodes it and wraps the bytes in Base64; reading undoes
 * these steps in reverse order. The reader checks each nullable list and record before using it
 * and throws CodecError on a null one, so a caller gets a completed match or an exception.
 */
#include "model/codec/MatchTestPack.h"

#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"

namespace slugrace {
namespace {

using codec::CodecError;

// An empty text written by older writers comes back as null; both are "".
std::string TextOrEmpty(const codec::Text& text) { return text ? *text : std::string(); }

}  // namespace

codec::RaceMatchSerializablePack RaceMatchToTestPack(const RaceMatch& match) {
  codec::RaceMatchSerializablePack pack;
  pack.ID = match.ID;
  // The count comes from the list itself, not from match.playersNum. The reader copies this number
  // as it stands and does not compare it with the list.
  pack.playersNum = static_cast<std::int32_t>(match.players.size());
  // An unset limit travels as -1, and the reader leaves the limit unset for a value below 1. So 3
  // comes back as 3, and unlimited comes back as unlimited.
  pack.attemptsPerPlayer = match.attemptsPerPlayer ? *match.attemptsPerPlayer : -1;
  pack.isProMatch = match.isProMatch;
  pack.showTutorial = match.showTutorial;
  for (const auto& player : match.players) {
    if (!player) throw CodecError("Match with a null participant");
    codec::RaceMatchPlayerInfoSerializablePack out;
    out.id_client = player->id_client;
    out.id_server = player->id_server;
    out.playerName = player->playerName;
    out.profileID = player->profileID;
    out.racePlayerID = player->racePlayerID;
    out.xp = player->xp;
    out.isBot = player->isBot;
    // The pack's player and round lists start as empty vectors rather than null, which is why they
    // can be dereferenced here without a check.
    pack.players->emplace_back(std::move(out));
  }
  for (const auto& round : match.roundsData) {
    codec::RaceMatchRoundInfoSerializablePack out;
    out.mapID = round.roundMap.mapID;
    out.mapSeed = round.roundMap.mapSeed;
    out.coinSeed = round.roundMap.coinSeed;
    if (!round.testRaceTracesBank.traces.empty()) {
      // The bank and its list both start null, so both must be emplaced. A bank with a null list
      // would be refused by the reader, while a missing bank simply means a round without traces.
      auto& traces = out.tracesBank.emplace().traces.emplace();
      for (const auto& trace : round.testRaceTracesBank.traces) {
        traces.emplace_back(codec::MTrace{trace.id, trace.player_id, trace.trace});
      }
    }
    pack.roundsInfo->emplace_back(std::move(out));
  }
  // isPlayerHost and roundsCount keep the pack's defaults (true and 0).
  return pack;
}

std::string SerializeRaceMatchToTestPack(const RaceMatch& match) {
  return engine::Base64Encode(codec::EncodePack(RaceMatchToTestPack(match)));
}

std::optional<std::string> TrySerializeRaceMatchToTestPack(const RaceMatch& match) {
  // Only CodecError becomes an empty result; an exception of another type still reaches the
  // caller.
  try {
    return SerializeRaceMatchToTestPack(match);
  } catch (const CodecError& e) {
    engine::Log::Error(std::string("Match test pack not written: ") + e.what());
    return std::nullopt;
  }
}

RaceMatch RaceMatchFromTestPack(const codec::RaceMatchSerializablePack& pack) {
  if (!pack.players) throw CodecError("Test pack without a player list");
  if (!pack.roundsInfo) throw CodecError("Test pack without a round list");
  RaceMatch match;
  match.matchType = MatchType::Test;
  match.isPlayerHost = pack.isPlayerHost;
  match.ID = pack.ID;
  match.playersNum = pack.playersNum;
  if (pack.attemptsPerPlayer >= 1) match.attemptsPerPlayer = pack.attemptsPerPlayer;

  for (const auto& record : *pack.players) {
    if (!record) throw CodecError("Test pack with a null player");
    auto player = std::make_shared<PlayerData>(record->id_client, record->id_server, TextOrEmpty(record->playerName),
                                               record->profileID, record->xp, record->isBot);
    player->racePlayerID = record->racePlayerID;
    match.players.push_back(std::move(player));
  }
  // A separate pass, so InitMatch runs when racePlayerID is set and the whole player list has been
  // built.
  for (const auto& player : match.players) player->InitMatch();

  // Counted from the list because the writer leaves the pack's own roundsCount at 0.
  match.roundsCount = static_cast<int>(pack.roundsInfo->size());
  for (const auto& record : *pack.roundsInfo) {
    if (!record) throw CodecError("Test pack with a null round");
    Round round(MapInfo(record->mapID, record->mapSeed, record->coinSeed), RoundResultData{}, {});
    if (record->tracesBank) {
      if (!record->tracesBank->traces) throw CodecError("Test pack with a trace bank without a trace list");
      for (const auto& trace : *record->tracesBank->traces) {
        if (!trace) throw CodecError("Test pack with a null trace");
        round.testRaceTracesBank.traces.push_back(MTrace{trace->id, trace->player_id, TextOrEmpty(trace->trace)});
      }
    }
    match.roundsData.push_back(std::move(round));
  }
  match.isProMatch = pack.isProMatch;
  return match;
}

RaceMatch RaceMatchFromTestPackText(std::string_view racePackSerialized) {
  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(racePackSerialized));
  const auto pack = codec::DecodePack<codec::RaceMatchSerializablePack>(bytes);
  if (!pack) throw CodecError("Test pack text holds no match");
  return RaceMatchFromTestPack(*pack);
}

}  // namespace slugrace
