// JSON of the service records: keys in order, defaults for missing, null and wrongly typed
// values, unknown keys ignored.
#include <gtest/gtest.h>

#include <string>

#include "model/Json.h"
#include "model/ContentToolRecords.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "model/SimulationData.h"

using namespace slugrace;
using json_io::FromJsonText;
using json_io::ToJsonText;

namespace {

// The name becomes part of the generated test name, so it has to be unique and made of letters,
// digits or underscores.
struct DefaultCase {
  const char* name;
  const char* text;
};

class WorldDefaults : public ::testing::TestWithParam<DefaultCase> {};

// Text that is valid JSON yields a record even when its root is an array. Each field falls back by
// itself: 1.5 is not cut to 1, and "no" does not turn the default true of is_unlocked into false.
TEST_P(WorldDefaults, MissingNullOrWrongTypeGivesRecordDefaults) {
  auto w = FromJsonText<BWorldData>(GetParam().text);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->id, 0);
  EXPECT_EQ(w->name, "");
  EXPECT_TRUE(w->is_unlocked);
  EXPECT_TRUE(w->maps.empty());
  EXPECT_TRUE(w->eggs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Json, WorldDefaults,
    ::testing::Values(DefaultCase{"missing", R"({})"},
                      DefaultCase{"null", R"({"id":null,"name":null,"is_unlocked":null,"maps":null,"eggs":null})"},
                      DefaultCase{"wrongType", R"({"id":"7","name":3,"is_unlocked":"no","maps":{},"eggs":5})"},
                      DefaultCase{"fractionalId", R"({"id":1.5})"},
                      DefaultCase{"notAnObject", R"([1,2,3])"},
                      DefaultCase{"unknownKeysOnly", R"({"colour":"red","extra":{"id":9}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Some fields have defaults other than zero or empty, and these must survive when the reply leaves
// the key out.
TEST(JsonRecords, NonZeroDefaultsWhenKeysAreMissing) {
  auto slug = FromJsonText<BSlugUnlockedData>(R"({"id":4})");
  ASSERT_TRUE(slug);
  EXPECT_EQ(slug->id, 4);
  EXPECT_EQ(slug->seed, "1:1:1");
  EXPECT_EQ(slug->meta_data, "");

  auto table = FromJsonText<BRoundMetaDataList>(R"({"round_metadata":[{"player_id":3}]})");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->round_outcome, "Regular");
  ASSERT_EQ(table->round_metadata.size(), 1u);
  EXPECT_EQ(table->round_metadata[0].player_id, 3);
  // Read from a reply, a missing time is 0; a row the game makes starts at 1.
  EXPECT_EQ(table->round_metadata[0].time, 0.0f);
  EXPECT_EQ(BRoundMetaData().time, 1.0f);
}

TEST(JsonRecords, WritesKeysInOrderCompactly) {
  EXPECT_EQ(ToJsonText(BRoundMetaDataList()), R"({"round_outcome":"Regular","round_metadata":[]})");

  // The constructor order differs from the key order. The fourth argument, 400, is total_xp and is
  // written last, while the last argument, 1.25, is the time and is written fourth.
  BRoundMetaData row(5, 10, 30, 400, 2, 7, 1.25f);
  EXPECT_EQ(ToJsonText(row),
            R"({"player_id":5,"score":10,"score_total":30,"time":1.25,"round_coins":2,"total_coins":7,"total_xp":400})");

  BSendEventData send;
  send.maps.emplace_back(12, "AAAA", "1:2:0", "0:0:0:0:0:0:0");
  EXPECT_EQ(ToJsonText(send), R"({"maps":[{"id":12,"track_data":"AAAA","slug_seed":"1:2:0","meta_data":"0:0:0:0:0:0:0"}]})");
}

TEST(JsonRecords, FloatsAreWrittenShortest) {
  BRoundMetaData row;
  row.time = 0.1f;
  // Widened to double, 0.1f would print as 0.10000000149011612. The comma in the searched text
  // makes sure that the number ends right after 0.1.
  EXPECT_NE(ToJsonText(row).find(R"("time":0.1,)"), std::string::npos) << ToJsonText(row);
}

// One match reply covers nested records, a null admin, which stays empty, and an unknown key,
// which is skipped.
TEST(JsonRecords, NestedRecordsAndOptionalAdmin) {
  const char* text = R"({"id":77,"status":"waiting","is_competitive":true,"tries_per_player":1,
    "maps_ids":"4,7","players":[{"id":10,"profile":{"id":100,"name":"ana","xp":50}},null,{"id":"bad"}],
    "rounds":[{"id":1,"map_id":4,"map_seed":12,"coins_seed":34,"metadata":[{"player_id":10,"time":2.5}]}],
    "admin":null,"future_field":[1]})";
  auto m = FromJsonText<BMatch>(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 77);
  EXPECT_TRUE(m->is_competitive);
  EXPECT_FALSE(m->admin.has_value());
  // Later code can match players by index only if bad elements do not shift the list, so the count
  // stays 3.
  ASSERT_EQ(m->players.size(), 3u);
  EXPECT_EQ(m->players[0].profile.name, "ana");
  EXPECT_EQ(m->players[0].profile.xp, 50);
  // A null or unreadable element keeps its place with default values.
  EXPECT_EQ(m->players[1].id, 0);
  EXPECT_EQ(m->players[2].id, 0);
  ASSERT_EQ(m->rounds.size(), 1u);
  EXPECT_EQ(m->rounds[0].coins_seed, 34);
  EXPECT_EQ(m->rounds[0].metadata[0].time, 2.5f);

  auto withAdmin = FromJsonText<BMatch>(R"({"admin":{"id":9}})");
  // Both the match and its admin are optional, and each has to be present before the id is read.
  ASSERT_TRUE(withAdmin && withAdmin->admin);
  EXPECT_EQ(withAdmin->admin->id, 9);
}

// A number that does not fit its field affects that field alone. 4294967296 is two to the power of
// 32, too large for a 32-bit integer, so roundNum stays 0 while status is still read.
TEST(JsonRecords, NumbersOutOfRangeKeepDefaults) {
  auto s = FromJsonText<MMatchState>(R"({"roundNum":4294967296,"status":"playing"})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->roundNum, 0);
  EXPECT_EQ(s->status, "playing");

  // Beyond single precision a time would become infinite and could not be written back.
  auto row = FromJsonText<BRoundMetaData>(R"({"time":1e39,"score":3})");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->time, 0.0f);
  EXPECT_EQ(row->score, 3);
  // A sign and an exponent are accepted as long as the value fits: -2.5e3 is -2500.
  EXPECT_EQ(FromJsonText<BRoundMetaData>(R"({"time":-2.5e3})")->time, -2500.0f);
}

// Broken text is treated differently from JSON of the wrong shape: it gives no record at all, and
// the reason goes into the string passed in. Other calls here leave that argument out.
TEST(JsonRecords, TextThatIsNotJsonGivesNoneWithAMessage) {
  std::string error;
  EXPECT_FALSE(FromJsonText<BUser>("{\"id\":", &error).has_value());
  EXPECT_FALSE(error.empty());
}

// The failure payload has no fixed shape, so it is kept as raw JSON and can be written out
// unchanged. The null payload beside it becomes a default record.
TEST(JsonRecords, EnvelopeKeepsOpaqueFailurePayload) {
  auto msg = FromJsonText<ServerMessage<BProfileContiner>>(
      R"({"status":"KO","code":"401","message":"no","payload":null,"failurePayload":{"why":[1,2]}})");
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->status, "KO");
  EXPECT_EQ(msg->payload.profile.id, 0);
  EXPECT_EQ(msg->failurePayload.dump(), R"({"why":[1,2]})");
}

// An object without an outline must come back with none, which is not the same as an empty list of
// points.
TEST(JsonRecords, LevelObjectRoundTripKeepsMissingOutline) {
  MSerializedTransform t({1.5f, -2.0f, 0.0f}, {2.0f, 3.0f}, 4);
  auto back = FromJsonText<MSerializedTransform>(ToJsonText(t));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->position, t.position);
  EXPECT_EQ(back->size, t.size);
  EXPECT_FALSE(back->collderBounds.has_value());

  // The obstacle data is itself JSON held in a string, so its quotes have to be escaped on writing
  // and restored on reading. The outline's three points must survive as well.
  MSerializedObstacle o({0, 0, 0}, {1, 1}, 2, {{0, 0}, {1, 0}, {0, 1}}, ObstacleType::Stomp, R"({"period":2})");
  auto ob = FromJsonText<MSerializedObstacle>(ToJsonText(o));
  ASSERT_TRUE(ob && ob->collderBounds);
  EXPECT_EQ(ob->collderBounds->size(), 3u);
  EXPECT_EQ(ob->obstacleType, ObstacleType::Stomp);
  EXPECT_EQ(ob->obstacleData, R"({"period":2})");
}

}  // namespace
