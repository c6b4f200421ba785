/*
 * Reads the game image only through bounds checks. Each typed accessor first asks Has whether its
 * bytes lie inside m_Bytes, and when they do not it answers false and leaves out as it was;
 * String, StringField and OffsetList clear their output first. Multi-byte values are built byte by
 * byte in little-endian order, so neither host byte order nor alignment matters. Chunks walks the
 * container from offset 8, past the tag and length that IsForm and FormLengthMatches check.
 * StringField and OffsetList turn stored offsets into strings and lists.
 */
#include "Support/Runner_GameImage.h"

#include <cstring>

bool GameImage::ReadU8(uint32_t offset, uint8_t* out) const {
  if (!Has(offset, 1)) return false;
  *out = m_Bytes[offset];
  return true;
}

bool GameImage::ReadI16(uint32_t offset, int16_t* out) const {
  if (!Has(offset, 2)) return false;
  // The bytes 0xFE 0xFF give 0xFFFE, which reads as -2.
  uint16_t value = static_cast<uint16_t>(m_Bytes[offset] | (m_Bytes[offset + 1] << 8));
  *out = static_cast<int16_t>(value);
  return true;
}

bool GameImage::ReadU32(uint32_t offset, uint32_t* out) const {
  if (!Has(offset, 4)) return false;
  const uint8_t* p = &m_Bytes[offset];
  *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
  return true;
}

bool GameImage::ReadI32(uint32_t offset, int32_t* out) const {
  uint32_t value;
  if (!ReadU32(offset, &value)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool GameImage::WriteU32(uint32_t offset, uint32_t value) {
  if (!Has(offset, 4)) return false;
  uint8_t* p = &m_Bytes[offset];
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
  return true;
}

bool GameImage::String(uint32_t offset, const char** out) const {
  *out = nullptr;
  // Offset 0 is answered before any bounds check, so it succeeds even on an empty image.
  if (offset == 0) return true;
  if (offset >= m_Bytes.size()) return false;
  // The search is limited to the bytes left, so a string with no terminator before the end is
  // refused rather than read past.
  const void* end = std::memchr(&m_Bytes[offset], 0, m_Bytes.size() - offset);
  if (end == nullptr) return false;
  *out = reinterpret_cast<const char*>(&m_Bytes[offset]);
  return true;
}

bool GameImage::StringField(uint32_t fieldOffset, const char** out) const {
  uint32_t offset;
  *out = nullptr;
  // When the field word itself lies outside the image, out stays null and the answer is false.
  if (!ReadU32(fieldOffset, &offset)) return false;
  return String(offset, out);
}

bool GameImage::OffsetList(uint32_t begin, uint32_t end, std::vector<uint32_t>* out) const {
  out->clear();
  if (end > m_Bytes.size() || begin > end) return false;
  int32_t count;
  // With begin 100 and end 112, the 8 bytes after the count hold at most 2 offsets, so a count of
  // 3 fails.
  if (end - begin < 4 || !ReadI32(begin, &count) || count < 0) return false;
  // The product is taken in 64 bits so that a large count cannot wrap and slip past the check.
  if (static_cast<uint64_t>(count) * 4 > end - begin - 4) return false;
  out->reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    uint32_t offset;
    ReadU32(begin + 4 + 4 * static_cast<uint32_t>(i), &offset);
    // A failing entry leaves the entries before it in out.
    if (offset != 0 && offset >= m_Bytes.size()) return false;
    out->push_back(offset);
  }
  return true;
}

uint32_t* GameImage::Words(uint32_t offset, uint32_t bytes) {
  if ((offset & 3) != 0 || !Has(offset, bytes)) return nullptr;
  // An empty image passes Has for offset 0 and length 0, so this check is what keeps data() from
  // being handed out.
  if (m_Bytes.empty()) return nullptr;
  // The vector's storage comes from operator new, which aligns for any
  // scalar type, so a 4-aligned offset gives a 4-aligned word pointer.
  return reinterpret_cast<uint32_t*>(m_Bytes.data() + offset);
}

bool GameImage::IsForm() const {
  uint32_t tag;
  if (!ReadU32(0, &tag)) return false;
  // The tag is accepted in either byte order.
  return tag == GameChunkTag("FORM") || tag == GameChunkTag("MROF");
}

bool GameImage::FormLengthMatches() const {
  uint32_t length;
  if (m_Bytes.size() < 8 || !ReadU32(4, &length)) return false;
  // The comparison is done in 64 bits. A 1000-byte file needs a stored length of 992.
  return static_cast<uint64_t>(length) == m_Bytes.size() - 8;
}

bool GameImage::Chunks(std::vector<GameChunk>* out, uint32_t* badOffset) const {
  out->clear();
  uint32_t offset = 8;
  // Chunks are appended in file order. On failure, out keeps the chunks before the bad one, and a
  // trailing gap of fewer than 8 bytes fails at its own offset.
  while (offset < m_Bytes.size()) {
    GameChunk chunk;
    if (!Has(offset, 8)) {
      *badOffset = offset;
      return false;
    }
    ReadU32(offset, &chunk.tag);
    ReadU32(offset + 4, &chunk.size);
    chunk.body = offset + 8;
    // Checking from the body offset means a size larger than the rest of the file fails instead of
    // wrapping.
    if (!Has(chunk.body, chunk.size)) {
      *badOffset = offset;
      return false;
    }
    out->push_back(chunk);
    offset = chunk.body + chunk.size;
  }
  return true;
}

// Byte 0 of the tag is printed first, the same order GameChunkTag packs it in, so the tag of
// "GEN8" prints as GEN8.
void GameChunkTagText(uint32_t tag, char out[5]) {
  for (int i = 0; i < 4; i++) {
    char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
    out[i] = (c >= 32 && c < 127) ? c : '?';
  }
  out[4] = '\0';
}
