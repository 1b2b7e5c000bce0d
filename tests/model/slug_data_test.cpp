// Slug records: seed and metadata texts, stat totals, upgrade proposals, names.
#include <gtest/gtest.h>

#include <array>

#include "ContentFixture.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/SlugData.h"

using namespace slugrace;
using slugrace::testing::ContentScope;

namespace {

// The order matches the increases in MetaCase, with will standing for determinationLevel and speed
// for maxSpeedLevel, so both kinds of array can be compared place by place.
std::array<int, 6> Totals(const SlugData& s) {
  return {s.powerLevel, s.vigorLevel, s.willLevel, s.speedLevel, s.recoveryLevel, s.enduranceLevel};
}

TEST(SlugSeed, SkinsByIdSumTheirLevels) {
  ContentScope content;
  engine::LogCapture log;
  // The third argument is the server id, which a valid seed keeps and an invalid one loses, as
  // InvalidSeeds shows.
  SlugData s("1:1:1", "0:0:0:0:0:0:0", 55);
  // head 1 (2,1,1,1,1,1) + body 1 (2 each) + scream 1 (1 each)
  EXPECT_EQ(Totals(s), (std::array<int, 6>{5, 4, 4, 4, 4, 4}));
  EXPECT_EQ(s.slugLevel, 0);
  EXPECT_EQ(s.serverID, 55);
  EXPECT_EQ(s.slugName, "GARDEN");
  EXPECT_EQ(s.slugColor, (engine::Color{0, 0, 0, 0}));  // the caller colours it
  EXPECT_TRUE(log.entries().empty());
}

struct BadSeed {
  const char* seed;
};
class InvalidSeeds : public ::testing::TestWithParam<BadSeed> {};

// A seed with the wrong number of pieces is not repaired. The whole slug is drawn at random
// instead, the given server id 55 becomes 0, and the level 1 in the metadata is left out too.
TEST_P(InvalidSeeds, GiveARandomSlugWithoutServerId) {
  ContentScope content;
  engine::LogCapture log;
  // A fixed state makes the drawn head and scream the same on each run.
  engine::Random::InitState(3);
  SlugData s(GetParam().seed, "1:1:1:1:1:1:1", 55);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SlugData: Invalid seed"));
  EXPECT_EQ(s.serverID, 0);
  EXPECT_EQ(s.slugLevel, 0);  // the metadata is not used either
  ASSERT_TRUE(s.slugHeadSkin && s.slugBodySkin && s.slugDefaultScream);
  EXPECT_EQ(s.BodyId(), 1);  // the random body is always the first
  // A random slug gets a colour of its own, unlike one built from a valid seed, whose alpha stays
  // 0 until the caller sets it.
  EXPECT_NE(s.slugColor.a, 0.0f);
}

// A seed needs three pieces between colons; these have two, four, none and one.
INSTANTIATE_TEST_SUITE_P(SlugSeed, InvalidSeeds,
                         ::testing::Values(BadSeed{"1:2"}, BadSeed{"1:1:1:1"}, BadSeed{""}, BadSeed{"123"}));

// Three pieces make a seed valid in form, and then each piece is judged alone. A number that
// matches no skin leaves that skin empty, while a piece that is not a number is replaced by a
// random skin.
TEST(SlugSeed, UnknownIdLeavesSkinMissingAndPieceNotANumberDrawsOne) {
  ContentScope content;
  // The empty metadata adds no increases, so the totals below come from the skins alone.
  SlugData unknown("9:1:1", "", 1);
  EXPECT_FALSE(unknown.slugHeadSkin);
  EXPECT_EQ(unknown.slugName, "");
  // A missing head counts 0: body 2 + scream 1 per stat.
  EXPECT_EQ(Totals(unknown), (std::array<int, 6>{3, 3, 3, 3, 3, 3}));

  // Only the head is random here. Body 2 and scream 7 must come through from the text although the
  // piece before them cannot be read.
  engine::Random::InitState(11);
  SlugData drawn("x:2:7", "", 1);
  ASSERT_TRUE(drawn.slugHeadSkin);
  EXPECT_EQ(drawn.BodyId(), 2);
  EXPECT_EQ(drawn.ScreamId(), 7);
}

// level and increases are what the slug holds after the update. For a refused text they are the
// starting values, level 1 and six increases of 1.
struct MetaCase {
  const char* name;
  const char* text;
  bool applied;
  int level;
  std::array<int, 6> increases;
};

class Metadata : public ::testing::TestWithParam<MetaCase> {};

TEST_P(Metadata, IsReadWholeOrNotAtAll) {
  ContentScope content;
  // The slug starts with ones everywhere so that a half-applied text would show: "3:2:x:0:0:0:0"
  // must not leave level 3 or a power increase of 2 behind.
  SlugData s("1:1:1", "1:1:1:1:1:1:1", 1);
  // Capture starts after the slug is built, so only what UpdateMetadata logs is counted.
  engine::LogCapture log;
  const auto& c = GetParam();
  EXPECT_EQ(s.UpdateMetadata(c.text, true), c.applied);
  EXPECT_EQ(log.Contains(engine::LogLevel::Error, "SlugData: Invalid meta data"), !c.applied);
  EXPECT_EQ(s.slugLevel, c.level);
  const auto& u = s.leveldUpStats;
  EXPECT_EQ((std::array<int, 6>{u.powerLevel, u.vigorLevel, u.determinationLevel, u.maxSpeedLevel, u.recoveryLevel,
                                u.enduranceLevel}),
            c.increases);
  // Totals follow the increases: head 1 + body 1 + scream 1 = (5,4,4,4,4,4) before upgrades.
  EXPECT_EQ(s.powerLevel, 5 + u.powerLevel);
  // For "good" the increases of power and endurance are 0, giving 5 and 4; for a refused text they
  // stay 1, giving 6 and 5.
  EXPECT_EQ(s.enduranceLevel, 4 + u.enduranceLevel);
}

// A text is the level, 0 to 3, followed by six increases that may not be negative. Pieces after
// the seventh are ignored, and an empty text counts as applied but changes nothing. "3:2:2:2:2:2:"
// does have seven pieces, yet the last is empty and so not a number.
INSTANTIATE_TEST_SUITE_P(
    SlugMetadataText, Metadata,
    ::testing::Values(MetaCase{"empty", "", true, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"good", "2:0:1:0:3:0:0", true, 2, {0, 1, 0, 3, 0, 0}},
                      MetaCase{"longReadsSeven", "2:1:0:0:1:0:0:5", true, 2, {1, 0, 0, 1, 0, 0}},
                      MetaCase{"short", "1:0:1", false, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"badPiece", "3:2:x:0:0:0:0", false, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"badLastPiece", "3:2:2:2:2:2:", false, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"negativeLevel", "-1:0:0:0:0:0:0", false, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"levelAboveThree", "4:0:0:0:0:0:0", false, 1, {1, 1, 1, 1, 1, 1}},
                      MetaCase{"negativeIncrease", "1:0:-2:0:0:0:0", false, 1, {1, 1, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlugSeed, SerializedSeedsRoundTrip) {
  ContentScope content;
  // The level and the increases differ from one another in several places, so swapped fields would
  // change the text that comes back.
  SlugData s("2:2:7", "3:1:0:2:0:0:1", 9);
  std::string seed, meta;
  s.GetSerializedSeeds(seed, meta);
  EXPECT_EQ(seed, "2:2:7");
  EXPECT_EQ(meta, "3:1:0:2:0:0:1");
  SlugData back(seed, meta, 9);
  EXPECT_EQ(Totals(back), Totals(s));
}

// The proposal is only written to the two output texts: the same seed, and metadata one level
// higher with a single increase added. Applying it is a separate step through UpdateMetadata.
TEST(SlugUpgrade, ProposesOneIncreaseUntilLevelThree) {
  ContentScope content;
  SlugData s("1:1:1", "2:0:0:0:0:0:0", 1);
  // Which stat is raised depends on the random state, so the test checks the sum of the increases,
  // not a particular stat.
  for (int seed : {1, 2, 3, 4, 5}) {
    engine::Random::InitState(seed);
    std::string outSeed, meta;
    ASSERT_TRUE(s.CreateRandomStatUpdateSeedMetadata(outSeed, meta));
    EXPECT_EQ(outSeed, "1:1:1");
    auto parsed = SlugMetadata::Parse(meta);
    ASSERT_TRUE(parsed) << meta;
    EXPECT_EQ(parsed->slugLevel, 3);
    const auto& st = parsed->stats;
    EXPECT_EQ(st.powerLevel + st.vigorLevel + st.determinationLevel + st.maxSpeedLevel + st.recoveryLevel +
                  st.enduranceLevel,
              1);
  }
  EXPECT_EQ(s.slugLevel, 2);  // the slug itself is unchanged

  s.UpdateMetadata("3:1:0:0:0:0:0", true);
  // Filled beforehand to show that a refusal at level 3 clears both texts and does not leave the
  // caller's old ones.
  std::string outSeed = "old", meta = "old";
  EXPECT_FALSE(s.CreateRandomStatUpdateSeedMetadata(outSeed, meta));
  EXPECT_EQ(outSeed, "");
  EXPECT_EQ(meta, "");
}

TEST(SlugUpgrade, OnlyStatsBelowTheMaximumAreCandidates) {
  ContentScope content;
  content.data().gameSettings.maxStatLevel = 5;
  // Totals (5,4,4,4,4,4): only power is at the maximum.
  SlugData s("1:1:1", "0:0:0:0:0:0:0", 1);
  // One draw could miss power by chance; twenty different states make it likely that a wrongly
  // admitted power would turn up.
  for (int seed = 0; seed < 20; ++seed) {
    engine::Random::InitState(seed);
    std::string outSeed, meta;
    ASSERT_TRUE(s.CreateRandomStatUpdateSeedMetadata(outSeed, meta));
    EXPECT_EQ(SlugMetadata::Parse(meta)->stats.powerLevel, 0) << meta;
  }

  // The limit is read when a proposal is made, so the slug built under 5 now has no stat below the
  // maximum. Unlike the refusal at level 3, this one still writes the seed and leaves only the
  // metadata empty.
  content.data().gameSettings.maxStatLevel = 4;
  engine::LogCapture log;
  std::string outSeed, meta;
  EXPECT_FALSE(s.CreateRandomStatUpdateSeedMetadata(outSeed, meta));
  EXPECT_TRUE(log.Contains("ERROR IN UPDATE SLUG: Slug has max level in all stats"));
  EXPECT_EQ(outSeed, "1:1:1");
  EXPECT_EQ(meta, "");
}

// One letter can become two, as ß becomes SS, so the conversion cannot work by replacing single
// characters in place.
TEST(SlugData, NamesAreUpperCasedBeyondAscii) {
  ContentScope content;
  SlugData s("2:1:1", "", 1);
  EXPECT_EQ(s.slugName, "ÑANDÚ");
  EXPECT_EQ(ToUpperName("straße"), "STRASSE");
}

TEST(SlugData, ConstructorsFromIdsPackAndCopy) {
  ContentScope content;
  auto clip = std::make_shared<SoundClip>();
  // The name text passed in is not used: slugName comes from the head skin, here head 3. The clip
  // passed in is what AssignedScream returns.
  SlugData fromIds(3, 2, 7, "ignored", clip);
  EXPECT_EQ(fromIds.slugName, "SNAIL");
  EXPECT_EQ(fromIds.AssignedScream(), clip);

  // No clip is passed here, so AssignedScream gives the one that belongs to scream 1.
  SlugData fromPack = SlugData::FromPack(1, 1, 1, 6);  // colour id 6 wraps to 2
  EXPECT_EQ(fromPack.slugColor, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(fromPack.AssignedScream()->path, "sounds/screams/scream_1.ogg");

  // Level, increases and server id are changed after construction to show that CopyOf takes the
  // present state, not just the ids. The assigned clip is the exception and stays empty in the
  // copy.
  fromIds.UpdateMetadata("1:0:0:1:0:0:0", true);
  fromIds.serverID = 12;
  SlugData copy = SlugData::CopyOf(fromIds);
  EXPECT_EQ(copy.serverID, 12);
  EXPECT_EQ(copy.leveldUpStats, fromIds.leveldUpStats);
  EXPECT_EQ(Totals(copy), Totals(fromIds));
  EXPECT_FALSE(copy.assignedScream);
}

// The reader returns an optional, and it is empty both for text that is not Base64 and for valid
// Base64 whose contents are too short.
TEST(SlugStats, BinaryTextRoundTrip) {
  SlugStats s(1, 0, 2, 0, 0, 1);
  EXPECT_EQ(s.ToBinayString(), "BgEAAgAAAQ==");
  EXPECT_EQ(SlugStats::FromBinaryString("BgEAAgAAAQ=="), s);
  EXPECT_FALSE(SlugStats::FromBinaryString("BgEAAg==").has_value());  // says six, holds three
  EXPECT_FALSE(SlugStats::FromBinaryString("not base64").has_value());
}

}  // namespace
