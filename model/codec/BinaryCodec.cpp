/*
 * Holds the parts of the pack codec that check lengths, convert texts and build errors. The writer
 * appends to one buffer, while the reader moves a position over bytes it does not own and throws
 * as soon as a claimed length cannot fit. Texts have two forms when read, told apart by the sign
 * of the first int32, but the writer produces only the UTF-8 one. PackPartOfText and
 * DecodeBase64OrThrow turn a received text into the bytes DecodePack takes.
 */
#include "model/codec/BinaryCodec.h"

#include <limits>

#include "engine/crypto/Base64.h"

namespace slugrace::codec {
namespace {

[[noreturn]] void ThrowAt(const char* what, std::size_t position) {
  throw CodecError(std::string(what) + " at byte " + std::to_string(position));
}

// Appends the UTF-8 form of a code point (already known to be valid).
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top four bits go into the first byte, then six bits into each
    // of the next two.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::optional<std::size_t> Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      ++units;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80, so
    // it is refused as overlong.
    std::uint32_t min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the loop below, which would otherwise read past the end of a text cut off
    // inside a character.
    if (len > n - i) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // Values from U+10000 up take a surrogate pair in UTF-16, so "a" followed by U+1F600 counts 1
    // + 2 = 3 units from five bytes.
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return units;
}

void BinaryWriter::WriteCount(std::size_t count) {
  // A larger count would turn negative in the cast and be read back as null or as invalid.
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw CodecError("Count " + std::to_string(count) + " does not fit the encoding");
  }
  WriteInt32(static_cast<std::int32_t>(count));
}

void BinaryWriter::WriteText(const Text& text) {
  if (!text) {
    WriteInt32(-1);
    return;
  }
  WriteText(std::string_view(*text));
}

void BinaryWriter::WriteText(std::string_view text) {
  if (text.empty()) {
    WriteInt32(0);
    return;
  }
  // Both checks come before the first write, so a refused text adds nothing to the buffer.
  const auto units = Utf16Length(text);
  if (!units) throw CodecError("Text is not valid UTF-8");
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw CodecError("Text too long for the encoding");
  }
  // Five bytes are written as -6. The extra 1 keeps a one-byte text, stored as -2, apart from the
  // -1 that marks null.
  WriteInt32(-1 - static_cast<std::int32_t>(text.size()));
  // A text never has more UTF-16 units than UTF-8 bytes, so the size check above covers this cast
  // too.
  WriteInt32(static_cast<std::int32_t>(*units));
  WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void BinaryWriter::WriteByteArray(const ByteArray& bytes) {
  if (!bytes) {
    WriteInt32(-1);
    return;
  }
  WriteCount(bytes->size());
  WriteRaw(*bytes);
}

void BinaryReader::ThrowTruncated() const { ThrowAt("Unexpected end of data", pos_); }

std::int32_t BinaryReader::ReadCount(std::size_t minElementBytes) {
  // Remembered so that the error names where the count starts, not the byte after it.
  const std::size_t at = pos_;
  const std::int32_t count = ReadInt32();
  if (count == -1) return -1;
  // Dividing avoids an overflow that multiplying the count could cause; minElementBytes must not
  // be 0. With 10 bytes left and 4 per element, 2 is the largest count accepted.
  if (count < 0 || static_cast<std::size_t>(count) > remaining() / minElementBytes) {
    throw CodecError("Invalid count " + std::to_string(count) + " at byte " + std::to_string(at));
  }
  return count;
}

Text BinaryReader::ReadText() {
  const std::size_t at = pos_;
  const std::int32_t first = ReadInt32();
  if (first == -1) return std::nullopt;
  if (first == 0) return std::string();
  if (first < 0) {
    // UTF-8 form: complemented byte count, the UTF-16 length (not needed to rebuild the
    // text, so a wrong one cannot make us allocate), then the bytes.
    const std::size_t n = static_cast<std::size_t>(-1 - static_cast<std::int64_t>(first));
    // The bytes left still include the four of the UTF-16 length, so this is a first limit;
    // ReadRaw checks again once they are consumed.
    if (n > remaining()) ThrowAt("Invalid text length", at);
    ReadInt32();
    const auto raw = ReadRaw(n);
    std::string text(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (!Utf16Length(text)) ThrowAt("Text is not valid UTF-8", at);
    return text;
  }
  // UTF-16 form, little-endian code units.
  const std::size_t units = static_cast<std::size_t>(first);
  if (units > remaining() / 2) ThrowAt("Invalid text length", at);
  const auto raw = ReadRaw(units * 2);
  std::string text;
  // Room for one byte per unit, enough for ASCII. Other characters take up to three bytes per
  // unit, and the string then grows.
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = raw[2 * i] | (raw[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) ThrowAt("Text is not valid UTF-16", at);
      const std::uint32_t low = raw[2 * i + 2] | (raw[2 * i + 3] << 8);
      if (low < 0xDC00 || low > 0xDFFF) ThrowAt("Text is not valid UTF-16", at);
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low half, which has just been used.
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      // A low half reached here has no high half before it.
      ThrowAt("Text is not valid UTF-16", at);
    }
    AppendUtf8(text, u);
  }
  return text;
}

ByteArray BinaryReader::ReadByteArray() {
  const std::int32_t count = ReadCount(1);
  if (count < 0) return std::nullopt;
  const auto raw = ReadRaw(static_cast<std::size_t>(count));
  // Copied, because raw is only a view of the reader's input. A count of 0 gives an empty array,
  // not null.
  return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

// The expected number is an upper limit for ReadValue, which calls this only when a record claims
// more members than the pack has.
void ThrowMemberCount(std::string_view packName, int expected, int found) {
  throw CodecError("Invalid member count for " + std::string(packName) + ": expected " + std::to_string(expected) +
                   ", found " + std::to_string(found));
}

// The result is a view into the given text, which has to outlive it. "abc:&:x" gives "abc", and a
// text without the mark comes back whole.
std::string_view PackPartOfText(std::string_view text) {
  const auto cut = text.find(":&:");
  return cut == std::string_view::npos ? text : text.substr(0, cut);
}

std::vector<std::uint8_t> DecodeBase64OrThrow(std::string_view text) {
  auto bytes = engine::Base64Decode(text);
  if (!bytes) throw CodecError("Text is not Base64");
  return std::move(*bytes);
}

}  // namespace slugrace::codec
