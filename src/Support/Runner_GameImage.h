// The game data file in memory and the one bounds-checked view every chunk
// loader reads it through.
//
// The file is read whole into an owned byte vector that stays for the run.
// Nothing is relocated in place: loaders ask for typed little-endian values
// at file offsets, for zero-terminated strings that must end inside the
// image, and for offset lists, and every read answers false when it would
// leave the image (or the range the caller allows).  The only writes are the
// 32-bit ids that binding puts into bytecode operands.
#pragma once

#include <cstdint>
#include <vector>

// One chunk of the container: its tag word (the four letters as read), the
// file offset of its body and the body's length.
struct GameChunk {
  uint32_t tag;
  uint32_t body;
  uint32_t size;
};

// Tag words as the file stores them ("GEN8" reads as 'G','E','N','8').
constexpr uint32_t GameChunkTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

class GameImage {
 public:
  GameImage() = default;
  explicit GameImage(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

  void Assign(std::vector<uint8_t> bytes) { m_Bytes = std::move(bytes); }
  void Clear() { m_Bytes.clear(); }

  uint32_t Size() const { return static_cast<uint32_t>(m_Bytes.size()); }
  bool Empty() const { return m_Bytes.empty(); }
  const uint8_t* Data() const { return m_Bytes.data(); }

  // True when [offset, offset + length) lies inside the image.
  bool Has(uint32_t offset, uint32_t length) const {
    return offset <= m_Bytes.size() && length <= m_Bytes.size() - offset;
  }

  bool ReadU8(uint32_t offset, uint8_t* out) const;
  bool ReadI16(uint32_t offset, int16_t* out) const;
  bool ReadU32(uint32_t offset, uint32_t* out) const;
  bool ReadI32(uint32_t offset, int32_t* out) const;
  // Writes one operand word of bytecode (binding); false outside the image.
  bool WriteU32(uint32_t offset, uint32_t value);

  // The zero-terminated string at a file offset; false when the offset is
  // outside the image or no zero byte follows before its end.  Offset 0
  // names no string: the result is null and the answer true.
  bool String(uint32_t offset, const char** out) const;
  // The same for a string field at fieldOffset (read the word, then the
  // string it names).
  bool StringField(uint32_t fieldOffset, const char** out) const;

  // An offset list inside [begin, end): int32 count and count file offsets.
  // Each non-zero entry must lie inside the image; zero entries stay 0.
  bool OffsetList(uint32_t begin, uint32_t end, std::vector<uint32_t>* out) const;

  // A pointer to 32-bit words at a 4-aligned offset, for code and debug
  // lines that the virtual machine reads in place; null when the range
  // [offset, offset + bytes) leaves the image or the offset is unaligned.
  uint32_t* Words(uint32_t offset, uint32_t bytes);

  // The container: "FORM", the length (file size minus 8), then chunks back
  // to back.  FormLengthMatches checks the first two; Chunks splits the rest
  // and fails (with the offset of the bad chunk) when a chunk header or body
  // runs past the end.
  bool IsForm() const;
  bool FormLengthMatches() const;
  bool Chunks(std::vector<GameChunk>* out, uint32_t* badOffset) const;

 private:
  std::vector<uint8_t> m_Bytes;
};

// The tag word as four printable characters (others shown as '?').
void GameChunkTagText(uint32_t tag, char out[5]);
