/*
 * Pins the binary format byte by byte, in writing, in reading and in the errors for malformed
 * input. Single values go straight through BinaryWriter and BinaryReader, whole records through
 * EncodePack and DecodePack, and tick groups through their own ConvertToByteArray and byte
 * constructor. Expected bytes are spelled out as hex, so a change of layout fails here even if
 * writer and reader still agree with each other.
 */
#include "model/codec/BinaryCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "model/codec/Packs.h"
#include "TestBytes.h"

namespace {

using namespace slugrace::codec;
using codec_test::Hex;
using codec_test::ToHex;

// Each call gets a fresh writer, so a case's bytes start at offset 0 and do not depend on the
// cases before it.
std::string Written(const std::function<void(BinaryWriter&)>& write) {
  BinaryWriter w;
  write(w);
  return ToHex(w.bytes());
}

TEST(BinaryEncoding, ValueKindsAreLittleEndianWithoutPadding) {
  struct Case {
    const char* name;
    std::function<void(BinaryWriter&)> write;
    const char* bytes;
  };
  // A text is written as the complement of its UTF-8 byte count, then its UTF-16 length, then the
  // bytes. "abc" has 3 bytes, ~3 = -4, hence FC FF FF FF, then 3. The character past U+FFFF has 4
  // bytes, ~4 = -5, but a UTF-16 length of 2. A record starts with one byte holding its member
  // count, or FF for null; lists and byte arrays start with a four-byte count, or -1 for null.
  const Case cases[] = {
      {"bool", [](BinaryWriter& w) { w.WriteBool(true), w.WriteBool(false); }, "01 00"},
      {"uint8", [](BinaryWriter& w) { w.WriteUInt8(200); }, "C8"},
      {"int16", [](BinaryWriter& w) { w.WriteInt16(-2); }, "FE FF"},
      {"uint16", [](BinaryWriter& w) { w.WriteUInt16(0xABCD); }, "CD AB"},
      {"int32", [](BinaryWriter& w) { w.WriteInt32(-0x12345678); }, "88 A9 CB ED"},
      {"null text", [](BinaryWriter& w) { w.WriteText(Text{}); }, "FF FF FF FF"},
      // The complemented count of an empty text would be -1, which is null: write 0 instead.
      {"empty text", [](BinaryWriter& w) { w.WriteText(""); }, "00 00 00 00"},
      {"ascii text", [](BinaryWriter& w) { w.WriteText("abc"); }, "FC FF FF FF 03 00 00 00 61 62 63"},
      {"two-byte char", [](BinaryWriter& w) { w.WriteText("\xC3\xA9"); }, "FD FF FF FF 01 00 00 00 C3 A9"},
      {"char past U+FFFF", [](BinaryWriter& w) { w.WriteText("\xF0\x9F\x90\x8C"); },
       "FB FF FF FF 02 00 00 00 F0 9F 90 8C"},
      {"null bytes", [](BinaryWriter& w) { w.WriteByteArray(ByteArray{}); }, "FF FF FF FF"},
      {"bytes", [](BinaryWriter& w) { w.WriteByteArray(std::vector<std::uint8_t>{9, 8}); }, "02 00 00 00 09 08"},
      {"record", [](BinaryWriter& w) { WriteValue(w, SlugDataSerializationPack{3, 2, 1, 4}); }, "04 03 02 01 04"},
      {"null record", [](BinaryWriter& w) { WriteValue(w, Record<SlugDataSerializationPack>{}); }, "FF"},
      {"null list", [](BinaryWriter& w) { WriteValue(w, RecordList<MTrace>{}); }, "FF FF FF FF"},
      {"empty list", [](BinaryWriter& w) { WriteValue(w, RecordList<MTrace>{std::vector<std::optional<MTrace>>{}}); },
       "00 00 00 00"},
      {"list with null", [](BinaryWriter& w) {
         // The count 2 includes the null element, which takes the single byte FF. The other
         // element is header 03 and then 1, -1 and 2 as two bytes each.
         WriteValue(w, RecordList<TracePathSerializationPack>{{std::nullopt, TracePathSerializationPack{1, -1, 2}}});
       },
       "02 00 00 00 FF 03 01 00 FF FF 02 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.name;
}

TEST(BinaryEncoding, ReadsBackEveryKind) {
  // The bytes carry no type marks, so the reads below must follow this order. The sign of a text's
  // first count picks its form: FD FF FF FF is ~2, two UTF-8 bytes, while 03 00 00 00 is three
  // UTF-16 units: 61 00, 3D D8 and 0C DC.
  const auto bytes = Hex("02 FE FF CD AB 88 A9 CB ED FF FF FF FF 00 00 00 00 FD FF FF FF 01 00 00 00 C3 A9"
                         " 03 00 00 00 61 00 3D D8 0C DC 02 00 00 00 09 08");
  BinaryReader r(bytes);
  EXPECT_TRUE(r.ReadBool());  // any non-zero byte is true
  EXPECT_EQ(r.ReadInt16(), -2);
  EXPECT_EQ(r.ReadUInt16(), 0xABCD);
  EXPECT_EQ(r.ReadInt32(), -0x12345678);
  EXPECT_EQ(r.ReadText(), std::nullopt);
  EXPECT_EQ(r.ReadText(), std::optional<std::string>(""));
  EXPECT_EQ(r.ReadText(), std::optional<std::string>("\xC3\xA9"));
  // The UTF-16 form, with a surrogate pair: read, never written.
  EXPECT_EQ(r.ReadText(), std::optional<std::string>("a\xF0\x9F\x90\x8C"));
  EXPECT_EQ(r.ReadByteArray(), ByteArray(std::vector<std::uint8_t>{9, 8}));
  // Nothing left over shows that the reads together consumed exactly the bytes given.
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(BinaryEncoding, NullAndEmptyRootsAndLists) {
  // FF in place of the root's member count means the whole record is null, which is not a failure.
  EXPECT_EQ(DecodePack<SlugDataSerializationPack>(Hex("FF")), std::nullopt);
  const auto pack = DecodePack<MTracesContainer>(Hex("01 00 00 00 00"));
  ASSERT_TRUE(pack && pack->traces);
  EXPECT_TRUE(pack->traces->empty());
  const auto nullList = DecodePack<MTracesContainer>(Hex("01 FF FF FF FF"));
  ASSERT_TRUE(nullList);
  EXPECT_FALSE(nullList->traces.has_value());
  // A null list must go out as -1 again and not as count 0, or it would come back as an empty
  // list.
  EXPECT_EQ(ToHex(EncodePack(*nullList)), "01 FF FF FF FF");
}

TEST(BinaryEncoding, ShortRecordZeroFillsAndTheNextValueFollowsIt) {
  // Two traces: the first record holds only id and player id (header 2), the second is whole.
  const auto pack = DecodePack<MTracesContainer>(
      Hex("01 02 00 00 00  02 07 00 00 00 2A 00 00 00  03 08 00 00 00 2B 00 00 00 FE FF FF FF 01 00 00 00 41"));
  ASSERT_TRUE(pack && pack->traces && pack->traces->size() == 2);
  // Header 2 ends this record after 2A 00 00 00, so the next byte, 03, must be taken as the header
  // of the second trace and not as the start of the missing text.
  const auto& first = *(*pack->traces)[0];
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.player_id, 42);
  EXPECT_FALSE(first.trace.has_value());
  const auto& second = *(*pack->traces)[1];
  EXPECT_EQ(second.id, 8);
  EXPECT_EQ(second.trace, std::optional<std::string>("A"));

  // Unread members are zero even where the constructor default is not: a trace pack of three
  // members has fraction 0 (default 1), a slug record of two has colour id 0 (default 1).
  const auto trace = DecodePack<TraceInfoSerializationPack>(Hex("03 02 05 06 00 00 00 00 88 13 00 00"));
  // Header 3 covers the slug record 02 05 06, a four-byte zero, and 88 13 00 00, which is 0x1388 =
  // 5000. The nested record has its own header and is cut short independently of the outer one.
  ASSERT_TRUE(trace && trace->slugDataPack);
  EXPECT_EQ(*trace->slugDataPack, (SlugDataSerializationPack{5, 6, 0, 0}));
  EXPECT_EQ(trace->tickTime, 5000);
  EXPECT_EQ(trace->lastInputPointArriveNormalizedTime, 0);
  EXPECT_EQ(trace->nearFinishLineIndex, 0);
  // Header 00 is a record that exists with no members stored, unlike FF, which would decode to
  // null.
  const auto match = DecodePack<RaceMatchSerializablePack>(Hex("00"));
  ASSERT_TRUE(match);
  EXPECT_FALSE(match->isProMatch);
  EXPECT_FALSE(match->isPlayerHost);
  EXPECT_FALSE(match->players.has_value());
}

// Passes only if the read throws CodecError with exactly this message, byte offset included. Since
// message is a std::string, the comparison is by content and not by pointer.
void ExpectFails(const std::vector<std::uint8_t>& bytes, const std::function<void(BinaryReader&)>& read,
                 const std::string& message) {
  BinaryReader r(bytes);
  try {
    read(r);
    // Without this, a read that wrongly succeeds would leave the test green.
    ADD_FAILURE() << "no failure for " << ToHex(bytes);
  } catch (const CodecError& e) {
    EXPECT_EQ(e.what(), message) << ToHex(bytes);
  }
}

TEST(BinaryEncoding, HostileCountsAndTextsFailBeforeAllocating) {
  using R = BinaryReader&;
  const auto list = [](R r) {
    RecordList<MTrace> l;
    ReadValue(r, l);
  };
  const auto bytes = [](R r) { r.ReadByteArray(); };
  const auto text = [](R r) { r.ReadText(); };
  // The only negative count allowed is -1, for null. The offset in the message is where the count
  // starts, not where reading stopped.
  ExpectFails(Hex("FE FF FF FF"), list, "Invalid count -2 at byte 0");
  ExpectFails(Hex("FF FF FF 7F 03"), list, "Invalid count 2147483647 at byte 0");
  ExpectFails(Hex("00 00 00 80"), list, "Invalid count -2147483648 at byte 0");
  // A list element takes at least one byte, even when null, so 2 elements cannot fit in the 1 byte
  // left.
  ExpectFails(Hex("02 00 00 00 FF"), list, "Invalid count 2 at byte 0");
  ExpectFails(Hex("FE FF FF FF"), bytes, "Invalid count -2 at byte 0");
  ExpectFails(Hex("FF FF FF 7F 01 02"), bytes, "Invalid count 2147483647 at byte 0");
  ExpectFails(Hex("03 00 00 00 01 02"), bytes, "Invalid count 3 at byte 0");
  // UTF-8 form with a byte count of 2^31 - 1, then of 2 with only 1 byte left.
  ExpectFails(Hex("00 00 00 80 01 00 00 00 41"), text, "Invalid text length at byte 0");
  // The count itself is plausible here, so the failure comes later, at byte 8, where the text
  // starts after its two four-byte fields.
  ExpectFails(Hex("FD FF FF FF 02 00 00 00 41"), text, "Unexpected end of data at byte 8");
  // A wrong UTF-16 length claim allocates nothing and does not matter.
  const auto claimBytes = Hex("FE FF FF FF FF FF FF 7F 41");
  BinaryReader claim(claimBytes);
  EXPECT_EQ(claim.ReadText(), std::optional<std::string>("A"));
  // UTF-16 form with 2^31 - 1 units.
  ExpectFails(Hex("FF FF FF 7F 41 00"), text, "Invalid text length at byte 0");
}

TEST(BinaryEncoding, TextsMustBeValidUnicode) {
  const char* badUtf8[] = {
      "FD FF FF FF 01 00 00 00 C3 28",        // broken continuation
      "FD FF FF FF 01 00 00 00 C0 AF",        // overlong "/"
      "FC FF FF FF 01 00 00 00 ED A0 80",     // surrogate
      "FB FF FF FF 01 00 00 00 F4 90 80 80",  // past U+10FFFF
      "FE FF FF FF 01 00 00 00 80",           // lone continuation
      "FE FF FF FF 01 00 00 00 E2",           // cut sequence
  };
  for (const char* hex : badUtf8) {
    ExpectFails(Hex(hex), [](BinaryReader& r) { r.ReadText(); }, "Text is not valid UTF-8 at byte 0");
  }
  // In order: a high surrogate alone, a low surrogate alone, and a high surrogate followed by "A"
  // instead of a low one.
  const char* badUtf16[] = {"01 00 00 00 3D D8", "01 00 00 00 0C DC", "02 00 00 00 3D D8 41 00"};
  for (const char* hex : badUtf16) {
    ExpectFails(Hex(hex), [](BinaryReader& r) { r.ReadText(); }, "Text is not valid UTF-16 at byte 0");
  }
  BinaryWriter w;
  // The writer applies the check too, so it does not produce a text that the reader would refuse.
  // C3 opens a two-byte sequence that never ends, and FF cannot occur in UTF-8.
  EXPECT_THROW(w.WriteText("\xC3"), CodecError);
  EXPECT_THROW(w.WriteText("a\xFF"), CodecError);
}

// A header below the member count is legal and zero-fills, but one above it announces members this
// type does not have, so decoding must stop.
TEST(BinaryEncoding, HeaderAboveMemberCountFails) {
  try {
    DecodePack<TraceInfoSerializationPack>(Hex("06 04 01 01 01 01"));
    ADD_FAILURE();
  } catch (const CodecError& e) {
    // Both sides are C strings, so EXPECT_EQ would compare addresses here.
    EXPECT_STREQ(e.what(), "Invalid member count for TraceInfoSerializationPack: expected 5, found 6");
  }
  // A nested record too: a slug record claiming 5 members.
  EXPECT_THROW(DecodePack<TraceInfoSerializationPack>(Hex("05 05 01 01 01 01 01")), CodecError);
}

TEST(TickGroup, BothTickWidthsAndPointlessFacts) {
  // 40000 is above 32767, so it tells an unsigned two-byte tick from a signed one, which would
  // read back as -25536.
  const SimulationTickSerializablePack group(
      40000, {{1, 3, 0, NullableSerializablePoint{1500, -250}}, {2, 9, 7, std::nullopt}});
  const auto narrow = group.ConvertToByteArray(true);
  // The tick 40 9C is followed by a one-byte event count and seven bytes per event. 1500 is
  // 0x05DC, stored as DC 05, and -250 is stored as 06 FF. An event without a point still fills
  // those four bytes, with zeros.
  EXPECT_EQ(ToHex(narrow), "40 9C 02 01 03 00 DC 05 06 FF 02 09 07 00 00 00 00");
  EXPECT_EQ(SimulationTickSerializablePack(narrow, true), group);  // 40000 reads back unsigned
  const auto wide = group.ConvertToByteArray(false);
  EXPECT_EQ(ToHex(wide), "40 9C 00 00 02 01 03 00 DC 05 06 FF 02 09 07 00 00 00 00");
  // The bytes do not say how wide the tick is, so the reader must be given the same flag as the
  // writer: true for two bytes, false for four.
  EXPECT_EQ(SimulationTickSerializablePack(wide, false), group);
}

TEST(TickGroup, RefusesWhatTheFormatCannotHold) {
  // The event count is one byte, so 256 events are one too many and 255 still fit.
  SimulationTickSerializablePack big(5, std::vector<SimulationTickEventSerializablePack>(256));
  EXPECT_THROW(big.ConvertToByteArray(false), CodecError);
  big.tickEvents.pop_back();
  // Four bytes of tick and one of count, then seven per event: 5 + 7 * 255 = 1790.
  EXPECT_EQ(big.ConvertToByteArray(false).size(), 5u + 7u * 255u);
  // Two bytes hold 0 to 65535, so the first value past each end must be refused instead of
  // wrapping round.
  EXPECT_THROW(SimulationTickSerializablePack(65536, {}).ConvertToByteArray(true), CodecError);
  EXPECT_THROW(SimulationTickSerializablePack(-1, {}).ConvertToByteArray(true), CodecError);
}

TEST(TickGroup, ShortGroupBytesFail) {
  const auto bytes = Hex("78 00 02 01 03 00 DC 05 06 FF 02 09 00 00 00 00 00");
  // Tries each shorter length from 0 to 16. At 3 and 10 the cut falls between events, and it must
  // still fail because the count promises two.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_THROW(SimulationTickSerializablePack(prefix, true), CodecError) << n;
  }
  // The full 17 bytes do parse, so the failures above come from the cut and not from bad data.
  EXPECT_EQ(SimulationTickSerializablePack(bytes, true).tickEvents.size(), 2u);
}

}  // namespace
