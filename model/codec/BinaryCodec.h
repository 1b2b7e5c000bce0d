#pragma once
// The compact binary encoding of the game's packs: a record is one header byte holding its
// member count (255 for a null record) followed by its members back to back, little-endian,
// without padding; lists and byte arrays sit behind an int32 count (-1 for null); texts are
// UTF-8 behind the complemented byte count. Every byte is shared with other devices and the
// game service, so nothing here may change.
//
// Reading is hardened against hostile or damaged input: every count is checked against the
// bytes that remain before anything is allocated, texts must be valid UTF-8, and any fault
// throws CodecError. Nothing read can allocate more than a small multiple of the input size.
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace slugrace::codec {

class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint8_t kNullRecord = 255;

// Member kinds besides the fixed-width integers and bool.
using Text = std::optional<std::string>;
using ByteArray = std::optional<std::vector<std::uint8_t>>;
template <class P>
using Record = std::optional<P>;
template <class P>
using RecordList = std::optional<std::vector<std::optional<P>>>;

// A pack declares its member count and name and visits its members in declaration order:
//   template <class Self, class V> static void VisitMembers(Self& self, V&& visit) { visit(self.a); ... }
template <class T>
concept SerializationPack = requires {
  { T::kMemberCount } -> std::convertible_to<std::uint8_t>;
  { T::kName } -> std::convertible_to<std::string_view>;
};

// Number of UTF-16 code units of a UTF-8 text; none when the text is not valid UTF-8.
std::optional<std::size_t> Utf16Length(std::string_view utf8);

class BinaryWriter {
 public:
  void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
  void WriteUInt8(std::uint8_t v) { bytes_.push_back(v); }
  void WriteInt16(std::int16_t v) { WriteLittleEndian(static_cast<std::uint16_t>(v), 2); }
  void WriteUInt16(std::uint16_t v) { WriteLittleEndian(v, 2); }
  void WriteInt32(std::int32_t v) { WriteLittleEndian(static_cast<std::uint32_t>(v), 4); }
  void WriteRaw(std::span<const std::uint8_t> raw) { bytes_.insert(bytes_.end(), raw.begin(), raw.end()); }
  // The count before a list or byte array; throws when it does not fit an int32.
  void WriteCount(std::size_t count);
  // Null as -1, the empty text as 0 (its complemented count would read back as null), any
  // other text in the UTF-8 form. Throws on a text that is not valid UTF-8.
  void WriteText(const Text& text);
  void WriteText(std::string_view text);
  void WriteText(const char* text) { WriteText(std::string_view(text)); }
  void WriteText(const std::string& text) { WriteText(std::string_view(text)); }
  void WriteByteArray(const ByteArray& bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }
  // Room for n more bytes, for a writer that knows its size ahead (one allocation).
  void Reserve(std::size_t n) { bytes_.reserve(bytes_.size() + n); }

 private:
  void WriteLittleEndian(std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool ReadBool() { return ReadUInt8() != 0; }
  std::uint8_t ReadUInt8() {
    Need(1);
    return data_[pos_++];
  }
  std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
  std::uint16_t ReadUInt16() {
    Need(2);
    const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::int32_t ReadInt32() {
    Need(4);
    const std::uint32_t v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
                            (std::uint32_t{data_[pos_ + 2]} << 16) | (std::uint32_t{data_[pos_ + 3]} << 24);
    pos_ += 4;
    return static_cast<std::int32_t>(v);
  }
  // An element count: -1 (null) or a count of elements of at least minElementBytes each that
  // the remaining bytes can hold. Anything else throws.
  std::int32_t ReadCount(std::size_t minElementBytes);
  Text ReadText();
  ByteArray ReadByteArray();
  std::span<const std::uint8_t> ReadRaw(std::size_t n) {
    Need(n);
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

 private:
  void Need(std::size_t n) const {
    if (n > remaining()) ThrowTruncated();
  }
  [[noreturn]] void ThrowTruncated() const;
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// ---- members by kind -------------------------------------------------------------------------

inline void WriteValue(BinaryWriter& w, bool v) { w.WriteBool(v); }
inline void WriteValue(BinaryWriter& w, std::uint8_t v) { w.WriteUInt8(v); }
inline void WriteValue(BinaryWriter& w, std::int16_t v) { w.WriteInt16(v); }
inline void WriteValue(BinaryWriter& w, std::uint16_t v) { w.WriteUInt16(v); }
inline void WriteValue(BinaryWriter& w, std::int32_t v) { w.WriteInt32(v); }
inline void WriteValue(BinaryWriter& w, const Text& v) { w.WriteText(v); }
inline void WriteValue(BinaryWriter& w, const ByteArray& v) { w.WriteByteArray(v); }

template <SerializationPack P>
void WriteValue(BinaryWriter& w, const P& pack) {
  w.WriteUInt8(static_cast<std::uint8_t>(P::kMemberCount));
  P::VisitMembers(pack, [&w](const auto& member) { WriteValue(w, member); });
}
template <SerializationPack P>
void WriteValue(BinaryWriter& w, const std::optional<P>& record) {
  if (record) {
    WriteValue(w, *record);
  } else {
    w.WriteUInt8(kNullRecord);
  }
}
template <SerializationPack P>
void WriteValue(BinaryWriter& w, const RecordList<P>& list) {
  if (!list) {
    w.WriteInt32(-1);
    return;
  }
  w.WriteCount(list->size());
  for (const auto& element : *list) WriteValue(w, element);
}

inline void ReadValue(BinaryReader& r, bool& v) { v = r.ReadBool(); }
inline void ReadValue(BinaryReader& r, std::uint8_t& v) { v = r.ReadUInt8(); }
inline void ReadValue(BinaryReader& r, std::int16_t& v) { v = r.ReadInt16(); }
inline void ReadValue(BinaryReader& r, std::uint16_t& v) { v = r.ReadUInt16(); }
inline void ReadValue(BinaryReader& r, std::int32_t& v) { v = r.ReadInt32(); }
inline void ReadValue(BinaryReader& r, Text& v) { v = r.ReadText(); }
inline void ReadValue(BinaryReader& r, ByteArray& v) { v = r.ReadByteArray(); }

[[noreturn]] void ThrowMemberCount(std::string_view packName, int expected, int found);

template <SerializationPack P>
void ReadValue(BinaryReader& r, std::optional<P>& record) {
  const std::uint8_t header = r.ReadUInt8();
  if (header == kNullRecord) {
    record.reset();
    return;
  }
  if (header > P::kMemberCount) ThrowMemberCount(P::kName, P::kMemberCount, header);
  P& pack = record.emplace();
  int index = 0;
  // Members a shorter record does not hold are zero, false or null, never their defaults.
  P::VisitMembers(pack, [&](auto& member) {
    if (index++ < header) {
      ReadValue(r, member);
    } else {
      member = std::remove_reference_t<decltype(member)>{};
    }
  });
}
template <SerializationPack P>
void ReadValue(BinaryReader& r, RecordList<P>& list) {
  const std::int32_t count = r.ReadCount(1);
  if (count < 0) {
    list.reset();
    return;
  }
  // No reserve: the count is only a claim; the vector grows with records actually read.
  auto& elements = list.emplace();
  for (std::int32_t i = 0; i < count; ++i) ReadValue(r, elements.emplace_back());
}

// ---- root packs ------------------------------------------------------------------------------

template <SerializationPack P>
std::vector<std::uint8_t> EncodePack(const P& pack) {
  BinaryWriter w;
  WriteValue(w, pack);
  return w.Take();
}

// The root record, or none when it is null (first byte 255). Bytes after it are not read.
template <SerializationPack P>
std::optional<P> DecodePack(std::span<const std::uint8_t> bytes) {
  BinaryReader r(bytes);
  std::optional<P> pack;
  ReadValue(r, pack);
  return pack;
}

// ---- the texts -------------------------------------------------------------------------------

// The part of a received text that holds the pack: everything before the first ":&:".
std::string_view PackPartOfText(std::string_view text);

// Base64 text to bytes; throws CodecError when the text is not Base64.
std::vector<std::uint8_t> DecodeBase64OrThrow(std::string_view text);

}  // namespace slugrace::codec
