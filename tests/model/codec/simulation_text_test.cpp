/*
 * Follows a simulation record from SimulationData to Base64 text and back, and pins the limits of
 * that format. Facts and Fact build small inputs, SerializeSimulation turns them into text, and
 * DecodeSimulationText or DeserializeSimulation reads them again. PackOf and TextOf open and close
 * the layer between, so a test can inspect the grouped ticks or damage one part. Values that do
 * not fit and damaged texts throw CodecError, whereas an empty record or text gives an empty
 * result and a logged error.
 */
#include "model/codec/SimulationText.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "CodecContent.h"
#include "TestBytes.h"
#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"

namespace {

using namespace slugrace;
using codec::CodecError;
using codec_test::Hex;
using codec_test::ToHex;

constexpr const char* kExampleBytes =
    "07 01 05 00 00 00 D4 30 00 00 07 00 00 00 01 00 00 00 01 11 00 00 00 78 00 02 01 03 00 DC 05 06 FF 02 09 00 "
    "00 00 00 00 01 00 00 00 04 2A 00 00 00 05 0C E2 04 00 00 01 00 00 00 03 04 03 02 01 04 2A 00 00 00 01";
constexpr const char* kExampleText =
    "BwEFAAAA1DAAAAcAAAABAAAAAREAAAB4AAIBAwDcBQb/AgkAAAAAAAEAAAAEKgAAAAUM4gQAAAEAAAADBAMCAQQqAAAAAQ==";

// Fills in a positive converter because the writer refuses zero and NaN; without it a test of some
// other value would fail for the wrong reason.
SimulationData Facts(std::vector<SimulationRecord> records) {
  SimulationData data;
  data.unscaledtimeToTicksConverter = 0.0005f;
  data.simulationUnscaledTime = 1.0f;
  data.recordedPoints = std::move(records);
  return data;
}

// Takes the tick before the id, the reverse of the SimulationRecord constructor, so the two
// leading numbers are swapped in the call below.
SimulationRecord Fact(int tick, int id, int event = 0, std::optional<engine::Vector2> point = std::nullopt,
                      std::optional<int> ref = std::nullopt) {
  return SimulationRecord(id, tick, point, event, ref);
}

class SimulationText : public codec_test::CodecContentTest {
 protected:
  SimulationData Example() {
    SimulationData data;
    data.unscaledtimeToTicksConverter = 0.0005f;
    data.simulationUnscaledTime = 12.5f;
    data.enemiesRandSeed = 7;
    data.recordedPoints = {Fact(120, 1, 3, engine::Vector2{1.5f, -0.25f}), Fact(120, 2, 9)};
    BRoundMetaData row;
    row.player_id = 42;
    row.score = 5;
    row.score_total = 12;
    row.time = 12.5f;
    data.metadata = {row};
    data.selectedSlugsDataWithIDs = {SlugDataWithPlayerID(42, 1, Slug(3, 2, 1, codec_test::kYellow))};
    return data;
  }
  // Dereferences both decoding results without a check, so it is meant for texts known to decode
  // into a pack.
  static codec::SimulationRecordSerializationPack PackOf(const std::string& text) {
    return *codec::DecodePack<codec::SimulationRecordSerializationPack>(*engine::Base64Decode(text));
  }
  static std::string TextOf(const codec::SimulationRecordSerializationPack& pack) {
    return engine::Base64Encode(codec::EncodePack(pack));
  }
};

TEST_F(SimulationText, WorkedExampleBothWays) {
  const std::string text = SimulatorSerializerHelper::SerializeSimulation(Example());
  EXPECT_EQ(text, kExampleText);
  // Repeats the comparison in hex, where a mismatch points at the byte that changed.
  EXPECT_EQ(ToHex(*engine::Base64Decode(text)), kExampleBytes);

  // Starts before the decoding call, because the JSON checked further down is the last entry that
  // call logs.
  engine::LogCapture capture;
  const SimulationData d = SimulatorSerializerHelper::DeserializeSimulation(kExampleText);
  EXPECT_FLOAT_EQ(d.unscaledtimeToTicksConverter, 0.0005f);
  EXPECT_FLOAT_EQ(d.simulationUnscaledTime, 12.5f);
  EXPECT_EQ(d.enemiesRandSeed, 7);
  ASSERT_EQ(d.recordedPoints.size(), 2u);
  // Without a reference a fact reads back with reference 0.
  EXPECT_EQ(d.recordedPoints[0], Fact(120, 1, 3, engine::Vector2{1.5f, -0.25f}, 0));
  EXPECT_EQ(d.recordedPoints[1], Fact(120, 2, 9, std::nullopt, 0));
  ASSERT_EQ(d.metadata.size(), 1u);
  EXPECT_EQ(d.metadata[0].player_id, 42);
  EXPECT_EQ(d.metadata[0].score, 5);
  EXPECT_EQ(d.metadata[0].score_total, 12);
  EXPECT_FLOAT_EQ(d.metadata[0].time, 12.5f);
  ASSERT_EQ(d.selectedSlugsDataWithIDs.size(), 1u);
  const auto& slug = d.selectedSlugsDataWithIDs[0];
  EXPECT_EQ(slug.playerRaceID, 42);
  EXPECT_EQ(slug.playerClientID, 1);
  EXPECT_EQ(slug.slugData->HeadId(), 3);
  EXPECT_EQ(slug.slugData->BodyId(), 2);
  EXPECT_EQ(slug.slugData->ScreamId(), 1);
  EXPECT_EQ(slug.slugData->slugColor, codec_test::kYellow);
  // The decoded record is logged as indented JSON.
  ASSERT_FALSE(capture.entries().empty());
  const std::string& logged = capture.entries().back().text;
  EXPECT_NE(logged.find("\n  \"enemiesRandSeed\": 7,\n"), std::string::npos);
  const auto json = nlohmann::json::parse(logged);
  // JSON numbers are parsed as doubles. Narrowing to float first allows an exact comparison, since
  // 0.0005 as a double differs from 0.0005f.
  EXPECT_EQ(json["unscaledtimeToTicksConverter"].get<float>(), 0.0005f);
  ASSERT_EQ(json["recordedPoints"].size(), 2u);
  EXPECT_EQ(json["recordedPoints"][0]["point"]["y"].get<float>(), -0.25f);
  EXPECT_EQ(json["recordedPoints"][0]["refID"], 0);
  EXPECT_TRUE(json["recordedPoints"][1]["point"].is_null());
  EXPECT_EQ(json["metadata"][0]["player_id"], 42);
  EXPECT_EQ(json["selectedSlugsDataWithIDs"][0]["slugData"]["headId"], 3);
  EXPECT_EQ(json["selectedSlugsDataWithIDs"][0]["slugData"]["slugName"], "HEAD3");
}

// Parsing fails on a bare quote, backslash or control character, so getting the same name back
// proves the escaping. The data goes straight to JSON without passing through the text, which is
// why the missing reference is still null here and not 0. A participant without a slug is also
// accepted here, although SerializeSimulation refuses one.
TEST_F(SimulationText, JsonLogEscapesNamesAndWritesNullsForMissingValues) {
  SimulationData data = Facts({Fact(1, 1, 0, std::nullopt, std::nullopt)});
  auto slug = Slug(1, 1, 1, codec_test::kRed);
  slug->slugName = "a\"b\\c\n\x01";
  data.selectedSlugsDataWithIDs = {SlugDataWithPlayerID(1, 1, slug), SlugDataWithPlayerID(2, 2, nullptr)};
  const auto json = nlohmann::json::parse(SimulationDataToJsonText(data));
  EXPECT_EQ(json["selectedSlugsDataWithIDs"][0]["slugData"]["slugName"], "a\"b\\c\n\x01");
  EXPECT_TRUE(json["selectedSlugsDataWithIDs"][1]["slugData"].is_null());
  EXPECT_TRUE(json["recordedPoints"][0]["refID"].is_null());
  EXPECT_TRUE(json["metadata"].empty());
}

// Starts at one byte because an empty text is logged and returned as an empty record, not thrown.
TEST_F(SimulationText, EveryStrictPrefixFailsCleanly) {
  const auto bytes = Hex(kExampleBytes);
  engine::LogCapture capture;
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_THROW(SimulatorSerializerHelper::DeserializeSimulation(engine::Base64Encode(prefix)), CodecError) << n;
  }
}

// Ticks up to 65534 use the 16-bit form; 65535 would fit in 16 bits but already takes the wide
// one. The size of a group shows the choice: the tick takes 2 or 4 bytes, the fact count 1 and
// each fact 7, so a group with one fact has 10 or 12 bytes.
TEST_F(SimulationText, TickWidthFollowsTheLastTick) {
  struct Case {
    int lastTick;
    bool use16;
  };
  for (const Case c : {Case{65534, true}, Case{65535, false}, Case{40000, true}, Case{70000, false}}) {
    const std::string text = SimulatorSerializerHelper::SerializeSimulation(Facts({Fact(3, 1), Fact(c.lastTick, 2)}));
    const auto pack = PackOf(text);
    EXPECT_EQ(pack.use16BitForSimTick, c.use16) << c.lastTick;
    EXPECT_EQ((*pack.ticks)[1]->simRecordBytes->size(), c.use16 ? 3u + 7u : 5u + 7u);
    const auto d = SimulatorSerializerHelper::DecodeSimulationText(text);
    ASSERT_EQ(d.recordedPoints.size(), 2u);
    EXPECT_EQ(d.recordedPoints[1].simTick, c.lastTick);
  }
}

// The last tick, 10, would allow the narrow form by itself, so the width must depend on the lowest
// tick as well.
TEST_F(SimulationText, NegativeTickUsesTheWideForm) {
  const std::string text = SimulatorSerializerHelper::SerializeSimulation(Facts({Fact(-5, 1), Fact(10, 2)}));
  EXPECT_FALSE(PackOf(text).use16BitForSimTick);
  const auto d = SimulatorSerializerHelper::DecodeSimulationText(text);
  ASSERT_EQ(d.recordedPoints.size(), 2u);
  EXPECT_EQ(d.recordedPoints[0].simTick, -5);
}

// Coordinates are stored in thousandths and a stored pair of zeros means no point. 0.0004 becomes
// 0.4 and rounds to 0 on both axes, so the point disappears; with y at 0.001 the pair is 0 and 1
// and survives.
TEST_F(SimulationText, PointThatRoundsToZeroReadsAsNone) {
  const auto d = SimulatorSerializerHelper::DecodeSimulationText(SimulatorSerializerHelper::SerializeSimulation(
      Facts({Fact(1, 1, 0, engine::Vector2{0.0004f, -0.0004f}), Fact(1, 2, 0, engine::Vector2{0.0f, 0.001f})})));
  ASSERT_EQ(d.recordedPoints.size(), 2u);
  EXPECT_FALSE(d.recordedPoints[0].point.has_value());
  EXPECT_EQ(d.recordedPoints[1].point, (engine::Vector2{0.0f, 0.001f}));
}

// Facts of one tick must keep the order they were given in: ids 1, 3 and 5 at tick 5 stay in that
// order although the facts of tick 3 move ahead of them.
TEST_F(SimulationText, SortsACopyStablyAndGroupsByTick) {
  const SimulationData data = Facts({Fact(5, 1), Fact(3, 2), Fact(5, 3), Fact(3, 4), Fact(5, 5), Fact(9, 6)});
  const auto before = data.recordedPoints;
  const std::string text = SimulatorSerializerHelper::SerializeSimulation(data);
  EXPECT_EQ(data.recordedPoints, before);  // the caller's list is untouched

  EXPECT_EQ(PackOf(text).ticks->size(), 3u);  // one group per tick that has facts
  std::vector<std::pair<int, int>> order;
  for (const auto& r : SimulatorSerializerHelper::DecodeSimulationText(text).recordedPoints) {
    order.emplace_back(r.simTick, r.playerID_client);
  }
  const std::vector<std::pair<int, int>> expected{{3, 2}, {3, 4}, {5, 1}, {5, 3}, {5, 5}, {9, 6}};
  EXPECT_EQ(order, expected);
}

TEST_F(SimulationText, CrowdedTickIsSplitIntoGroupsOfTheSameTick) {
  std::vector<SimulationRecord> records;
  // The id and event pair repeats only after 1800 facts, so among these 600 a lost or swapped fact
  // shows up.
  for (int i = 0; i < 600; ++i) records.push_back(Fact(77, i % 200, i % 18));
  records.push_back(Fact(78, 1));
  const std::string text = SimulatorSerializerHelper::SerializeSimulation(Facts(records));
  const auto pack = PackOf(text);
  // The fact count of a group is one byte, so 600 facts become 255 + 255 + 90 in three groups with
  // the same tick, and tick 78 adds the fourth. In the narrow form the count sits at index 2,
  // behind the two tick bytes.
  ASSERT_EQ(pack.ticks->size(), 4u);
  EXPECT_EQ((*pack.ticks)[0]->simRecordBytes->at(2), 255);
  EXPECT_EQ((*pack.ticks)[1]->simRecordBytes->at(2), 255);
  EXPECT_EQ((*pack.ticks)[2]->simRecordBytes->at(2), 90);
  const auto d = SimulatorSerializerHelper::DecodeSimulationText(text);
  ASSERT_EQ(d.recordedPoints.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(d.recordedPoints[i].simTick, records[i].simTick);
    EXPECT_EQ(d.recordedPoints[i].playerID_client, records[i].playerID_client) << i;
    EXPECT_EQ(d.recordedPoints[i].raceEvent, records[i].raceEvent) << i;
  }
}

// Ids, events and references must lie in 0 to 255. Coordinates times 1000 must fit a signed 16-bit
// number, so 32.768 gives 32768, one above the top, and -32.769 gives -32769, one below the
// bottom.
TEST_F(SimulationText, ValuesThatDoNotFitAreRefusedAtWriting) {
  struct Case {
    const char* name;
    SimulationData data;
  };
  SimulationData badConverter = Facts({Fact(1, 1)});
  badConverter.unscaledtimeToTicksConverter = 0.0f;
  SimulationData nanConverter = Facts({Fact(1, 1)});
  nanConverter.unscaledtimeToTicksConverter = std::nanf("");
  SimulationData badClient = Facts({Fact(1, 1)});
  badClient.selectedSlugsDataWithIDs = {SlugDataWithPlayerID(1, 256, Slug(1, 1, 1, codec_test::kRed))};
  SimulationData noSlug = Facts({Fact(1, 1)});
  noSlug.selectedSlugsDataWithIDs = {SlugDataWithPlayerID(1, 1, nullptr)};
  const Case cases[] = {
      {"id", Facts({Fact(1, 256)})},
      {"participant without a slug", noSlug},
      {"negative id", Facts({Fact(1, -1)})},
      {"event", Facts({Fact(1, 1, 256)})},
      {"reference", Facts({Fact(1, 1, 0, std::nullopt, 256)})},
      {"x", Facts({Fact(1, 1, 0, engine::Vector2{32.768f, 0.0f})})},
      {"y", Facts({Fact(1, 1, 0, engine::Vector2{0.0f, -32.769f})})},
      {"zero converter", badConverter},
      {"nan converter", nanConverter},
      {"client id", badClient},
  };
  for (const auto& c : cases) EXPECT_THROW(SimulatorSerializerHelper::SerializeSimulation(c.data), CodecError) << c.name;
  // The outermost values that still fit must pass, so the limits cannot be tightened unnoticed.
  EXPECT_NO_THROW(SimulatorSerializerHelper::SerializeSimulation(
      Facts({Fact(1, 255, 255, engine::Vector2{32.767f, -32.768f}, 255)})));
}

TEST_F(SimulationText, EmptyRecordAndEmptyTextAreLogged) {
  engine::LogCapture capture;
  EXPECT_EQ(SimulatorSerializerHelper::SerializeSimulation(SimulationData()), "");
  EXPECT_TRUE(capture.Contains("ERROR SERIALIZING SIMULATION DATA"));
  for (const char* text : {"", "/w==", "BwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}) {
    // Without clearing, the message from the previous text would satisfy the check for this one.
    capture.Clear();
    const auto d = SimulatorSerializerHelper::DeserializeSimulation(text);
    EXPECT_TRUE(d.recordedPoints.empty()) << text;
    EXPECT_EQ(d.unscaledtimeToTicksConverter, 0.0f);
    EXPECT_TRUE(capture.Contains("ERROR DESERIALIZING SIMULATION DATA")) << text;
  }
}

// Every case starts again from the valid pack, so it carries a single fault. A missing list and a
// null entry inside a present list are separate cases, as the reader has to refuse both.
TEST_F(SimulationText, BadTextsFailOnReading) {
  auto valid = PackOf(kExampleText);
  std::vector<std::pair<const char*, codec::SimulationRecordSerializationPack>> cases;
  auto p = valid;
  p.unscaledtimeToTicksConverter = 0;
  cases.emplace_back("zero converter", p);
  p = valid;
  p.unscaledtimeToTicksConverter = -5;
  cases.emplace_back("negative converter", p);
  p = valid;
  p.metadata.reset();
  cases.emplace_back("null round table", p);
  p = valid;
  p.slugsDataPacks.reset();
  cases.emplace_back("null slugs", p);
  p = valid;
  p.metadata->emplace_back(std::nullopt);
  cases.emplace_back("null row", p);
  p = valid;
  p.slugsDataPacks->emplace_back(std::nullopt);
  cases.emplace_back("null slug", p);
  p = valid;
  p.ticks->emplace_back(std::nullopt);
  cases.emplace_back("null group", p);
  p = valid;
  p.ticks->emplace_back(codec::SimulationTickSerializableBytesPack{});
  cases.emplace_back("null group bytes", p);
  p = valid;
  (*p.ticks)[0]->simRecordBytes->pop_back();
  // The example has two facts at one tick, so its group is 3 + 2 * 7 = 17 bytes long. With the
  // last byte gone the count still promises two facts.
  cases.emplace_back("short group", p);
  for (const auto& [name, pack] : cases) {
    EXPECT_THROW(SimulatorSerializerHelper::DeserializeSimulation(TextOf(pack)), CodecError) << name;
  }
  EXPECT_THROW(SimulatorSerializerHelper::DeserializeSimulation("not base64!"), CodecError);
}

TEST_F(SimulationText, TailAfterMarkerIsIgnored) {
  engine::LogCapture capture;
  EXPECT_EQ(SimulatorSerializerHelper::DeserializeSimulation(std::string(kExampleText) + ":&:extra").recordedPoints.size(),
            2u);
}

// Scores are cut to their low byte instead of being refused like ids: 300 - 256 = 44, and 511
// leaves 255. Time is kept in hundredths, so 31.416 reads as 31.42. The coin and xp figures are
// not carried and read as 0.
TEST_F(SimulationText, RoundTableKeepsLowScoreBitsAndDropsCoins) {
  SimulationData data = Facts({Fact(1, 1)});
  BRoundMetaData row(9, 300, 511, 77, 3, 40, 31.416f);
  data.metadata = {row};
  const auto d = SimulatorSerializerHelper::DecodeSimulationText(SimulatorSerializerHelper::SerializeSimulation(data));
  ASSERT_EQ(d.metadata.size(), 1u);
  EXPECT_EQ(d.metadata[0].score, 44);
  EXPECT_EQ(d.metadata[0].score_total, 255);
  EXPECT_FLOAT_EQ(d.metadata[0].time, 31.42f);
  EXPECT_EQ(d.metadata[0].round_coins, 0);
  EXPECT_EQ(d.metadata[0].total_coins, 0);
  EXPECT_EQ(d.metadata[0].total_xp, 0);
}

}  // namespace
