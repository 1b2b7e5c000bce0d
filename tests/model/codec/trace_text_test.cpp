/*
 * Pins the text form of a drawn trace: tick time, slug skin and input points go through
 * SerializeTrace to Base64 and return through DeserializeTrace. Reading has three outcomes that
 * callers must tell apart: true with a filled result, false with a logged error and reset outputs
 * for an empty or null text, and CodecError for a damaged one. TryDeserializeTrace folds the last
 * into false. Where rounding matters, tests look at the integers in the pack from PackTraceHelper,
 * before they become text.
 */
#include "model/codec/TraceText.h"

#include <gtest/gtest.h>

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
    "05 04 03 02 01 04 02 00 00 00 03 00 00 DC 05 06 FF 03 03 00 D0 07 EE 02 88 13 00 00 FA 00 00 00 00 00 00 00";
constexpr const char* kExampleText = "BQQDAgEEAgAAAAMAANwFBv8DAwDQB+4CiBMAAPoAAAAAAAAA";

class TraceText : public codec_test::CodecContentTest {
 protected:
  static std::vector<PlayerInputPoint> ExamplePoints() {
    return {PlayerInputPoint({1.5f, -0.25f}, 0), PlayerInputPoint({2.0f, 0.75f}, 3)};
  }
  // Fixes the tick time and skin so that tests vary only what they are about. The temporary slug
  // lives until the call ends, long enough for the reference passed in.
  static std::string Write(const std::vector<PlayerInputPoint>& points, float fraction = 0.25f, int near = 0,
                           engine::Color color = codec_test::kYellow) {
    return TraceSerializerHelper::SerializeTrace(0.5f, near, fraction, *Slug(3, 2, 1, color), points, false);
  }
  static DecodedTrace Read(std::string_view text) {
    DecodedTrace decoded;
    EXPECT_TRUE(TraceSerializerHelper::DeserializeTrace(text, decoded)) << text;
    return decoded;
  }
};

TEST_F(TraceText, WorkedExampleBothWays) {
  const std::string text = Write(ExamplePoints());
  EXPECT_EQ(text, kExampleText);
  EXPECT_EQ(ToHex(*engine::Base64Decode(text)), kExampleBytes);

  const DecodedTrace d = Read(kExampleText);
  EXPECT_FLOAT_EQ(d.tickTime, 0.5f);
  EXPECT_FLOAT_EQ(d.lastInputPointArriveNormalizedTime, 0.25f);
  EXPECT_EQ(d.nearFinishLineIndex, 0);
  ASSERT_TRUE(d.slugData);
  EXPECT_EQ(d.slugData->HeadId(), 3);
  EXPECT_EQ(d.slugData->BodyId(), 2);
  EXPECT_EQ(d.slugData->ScreamId(), 1);
  EXPECT_EQ(d.slugData->slugColor, codec_test::kYellow);
  ASSERT_EQ(d.inputPoints.size(), 2u);
  EXPECT_EQ(d.inputPoints[0].targetPosition, (engine::Vector2{1.5f, -0.25f}));
  EXPECT_EQ(d.inputPoints[0].ticksSkipped, 0);
  EXPECT_EQ(d.inputPoints[1].targetPosition, (engine::Vector2{2.0f, 0.75f}));
  EXPECT_EQ(d.inputPoints[1].ticksSkipped, 3);
}

// Starts at one byte, as the empty text returns false without throwing. After both calls the
// result must hold no points from the part that could be read.
TEST_F(TraceText, EveryStrictPrefixFailsCleanly) {
  const auto bytes = Hex(kExampleBytes);
  engine::LogCapture capture;
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    DecodedTrace d;
    EXPECT_THROW(TraceSerializerHelper::DeserializeTrace(engine::Base64Encode(prefix), d), CodecError) << n;
    EXPECT_FALSE(TraceSerializerHelper::TryDeserializeTrace(engine::Base64Encode(prefix), d)) << n;
    EXPECT_TRUE(d.inputPoints.empty());
  }
}

// The fraction is stored in thousandths, so 0.25 becomes 250. A stored 0 means a whole step, so
// the writer raises tiny fractions to 1: both 0.0005 and 0 read back as 0.001.
TEST_F(TraceText, FractionIsThousandthsAndZeroReadsAsWhole) {
  struct Case {
    float fraction;
    std::int32_t member;
    float readBack;
  };
  const Case cases[] = {
      {0.25f, 250, 0.25f}, {1.0f, 1000, 1.0f},
      // Below a thousandth: 1, not 0 (which would read back as a whole step).
      {0.0005f, 1, 0.001f}, {0.0f, 1, 0.001f},
  };
  for (const auto& c : cases) {
    const auto pack = PackTraceHelper::GetSerializedData(0.5f, 0, c.fraction, *Slug(1, 1, 1, codec_test::kRed),
                                                         ExamplePoints(), false);
    EXPECT_EQ(pack.lastInputPointArriveNormalizedTime, c.member) << c.fraction;
    EXPECT_FLOAT_EQ(Read(Write(ExamplePoints(), c.fraction)).lastInputPointArriveNormalizedTime, c.readBack);
  }
  // A member of 0 (as older writers produce) reads as 1.
  auto bytes = Hex(kExampleBytes);
  // 250 fits in one byte, so clearing this byte makes the whole stored fraction 0.
  bytes[28] = 0;
  EXPECT_FLOAT_EQ(Read(engine::Base64Encode(bytes)).lastInputPointArriveNormalizedTime, 1.0f);
}

// With an index of 0, more than five points give the count minus 4: 6 points give 2 and 10 give 6,
// while 5 or fewer give 0. A non-zero index is kept even past the end of the list, as 7 with 2
// points shows.
TEST_F(TraceText, NearFinishIndexIsDerivedWhenZero) {
  struct Case {
    int points, member, expected;
  };
  const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {6, 0, 2}, {10, 0, 6}, {10, 3, 3}, {2, 7, 7}};
  for (const auto& c : cases) {
    std::vector<PlayerInputPoint> points;
    for (int i = 0; i < c.points; ++i) points.emplace_back(engine::Vector2{0.1f * static_cast<float>(i + 1), 1.0f}, 0);
    EXPECT_EQ(Read(Write(points, 1.0f, c.member)).nearFinishLineIndex, c.expected) << c.points << "/" << c.member;
  }
}

// Coordinates are scaled by 1000, and halves go to the even neighbour: 0.5 becomes 0, 1.5 becomes
// 2 and -2.5 becomes -2.
TEST_F(TraceText, CoordinatesRoundHalfToEvenAndOutOfRangeIsRefused) {
  const auto posX = [&](float x) {
    const auto pack = PackTraceHelper::GetSerializedData(0.5f, 0, 1.0f, *Slug(1, 1, 1, codec_test::kRed),
                                                         {PlayerInputPoint({x, 0.0f}, 0)}, false);
    return (*pack.tracePoints)[0]->posX;
  };
  EXPECT_EQ(posX(0.0005f), 0);
  EXPECT_EQ(posX(0.0015f), 2);
  EXPECT_EQ(posX(-0.0025f), -2);
  EXPECT_EQ(posX(32.767f), 32767);
  EXPECT_EQ(posX(-32.768f), -32768);
  // The bad values go in through y, while the lambda above covers x. Infinity and NaN have no
  // 16-bit form and must be refused as well.
  for (float bad : {32.768f, -32.769f, 100.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_THROW(Write({PlayerInputPoint({0.0f, bad}, 0)}), CodecError) << bad;
  }
}

TEST_F(TraceText, TailAfterMarkerIsIgnored) {
  const DecodedTrace d = Read(std::string(kExampleText) + ":&:anything:&:else");
  EXPECT_EQ(d.inputPoints.size(), 2u);
  EXPECT_EQ(d.slugData->HeadId(), 3);
}

TEST_F(TraceText, EmptyNullAndNonBase64Texts) {
  for (const char* text : {"", "/w=="}) {
    engine::LogCapture capture;
    // The outputs start with values a failed read must replace, so leaving one untouched is
    // noticed. The fraction resets to 1, not 0.
    int near = 9;
    float fraction = 9, tick = 9;
    SlugDataRef slug = Slug(1, 1, 1, codec_test::kRed);
    std::vector<PlayerInputPoint> points(3);
    EXPECT_FALSE(TraceSerializerHelper::DeserializeTrace(text, near, fraction, tick, slug, points));
    EXPECT_TRUE(capture.Contains("ERROR DESERIALIZING TRACE DATA")) << text;
    EXPECT_EQ(near, 0);
    EXPECT_EQ(fraction, 1.0f);
    EXPECT_EQ(tick, 0.0f);
    EXPECT_EQ(slug, nullptr);
    EXPECT_TRUE(points.empty());
  }
  // "0" stands in for a failed drawing: not Base64.
  DecodedTrace d;
  EXPECT_THROW(TraceSerializerHelper::DeserializeTrace("0", d), CodecError);
  engine::LogCapture capture;
  EXPECT_FALSE(TraceSerializerHelper::TryDeserializeTrace("0", d));
  EXPECT_TRUE(d.inputPoints.empty());
  EXPECT_EQ(d.slugData, nullptr);
}

TEST_F(TraceText, NullPartsFail) {
  codec::TraceInfoSerializationPack base;
  base.slugDataPack = codec::SlugDataSerializationPack{};
  // emplace on the optional returns the new list, so the point is added to it in the same
  // statement.
  base.tracePoints.emplace().emplace_back(codec::TracePathSerializationPack{0, 1, 1});
  auto noSlug = base, noList = base, nullPoint = base;
  noSlug.slugDataPack.reset();
  noList.tracePoints.reset();
  nullPoint.tracePoints->emplace_back(std::nullopt);
  for (const auto& pack : {noSlug, noList, nullPoint}) {
    DecodedTrace d;
    EXPECT_THROW(TraceSerializerHelper::DeserializeTrace(engine::Base64Encode(codec::EncodePack(pack)), d), CodecError);
  }
}

// Byte 5 of the decoded text holds the colour. A colour outside the palette is written as 1 and
// therefore comes back as red, so the original shade is lost.
TEST_F(TraceText, ColourIsThePalettePositionAndUnknownIsOne) {
  EXPECT_EQ((*engine::Base64Decode(Write(ExamplePoints(), 1, 0, codec_test::kGreen)))[5], 2);
  engine::LogCapture capture;
  const std::string text = Write(ExamplePoints(), 1, 0, engine::Color{0.3f, 0.3f, 0.3f, 1});
  EXPECT_EQ((*engine::Base64Decode(text))[5], 1);
  EXPECT_EQ(Read(text).slugData->slugColor, codec_test::kRed);
}

TEST_F(TraceText, SkinIdBeyondAByteIsRefused) {
  const auto slug = Slug(300, 1, 1, codec_test::kRed);
  // Makes sure the slug really carries 300; if the helper had changed the id, the refusal below
  // would be testing something else.
  ASSERT_EQ(slug->HeadId(), 300);
  EXPECT_THROW(TraceSerializerHelper::SerializeTrace(0.5f, 0, 1, *slug, ExamplePoints(), false), CodecError);
}

}  // namespace
