/*
 * Builds a little-endian FORM image in memory: the constructor writes the "FORM" tag and a zero
 * length, and chunk, label and name calls append fields whose final values are recorded for later.
 * Finish places the strings, patches every recorded name and label field and the FORM length, then
 * returns the bytes, so it has to be the last call. Only one chunk start is kept, so each
 * BeginChunk needs its EndChunk before the next BeginChunk.
 */
#include "Runner/Runner_FormWriter.h"

#include <cstring>

GameFileWriter::GameFileWriter() {
  Bytes("FORM", 4);
  U32(0);
}

// Low byte first, like every multi-byte value the writer emits.
void GameFileWriter::I16(int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void GameFileWriter::U32(uint32_t value) {
  for (int i = 0; i < 4; i++) U8(static_cast<uint8_t>(value >> (8 * i)));
}

// The double's raw IEEE bits are copied unchanged and written as two little-endian words, low word
// first.
void GameFileWriter::F64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  U32(static_cast<uint32_t>(bits));
  U32(static_cast<uint32_t>(bits >> 32));
}

void GameFileWriter::Bytes(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_Bytes.insert(m_Bytes.end(), p, p + length);
}

void GameFileWriter::Align4() {
  while (m_Bytes.size() % 4 != 0) U8(0);
}

void GameFileWriter::PatchU32(uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) m_Bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Aligning first makes every tag start on a 4-byte boundary; m_ChunkStart keeps the offset of the
// length field, not of the tag.
void GameFileWriter::BeginChunk(const char* tag) {
  Align4();
  Bytes(tag, 4);
  m_ChunkStart = Here();
  U32(0);
}

// The length covers the body and its padding but not the length field itself: a length field at 8
// with Here() at 20 gives 20 - 8 - 4 = 8.
void GameFileWriter::EndChunk() {
  Align4();
  PatchU32(m_ChunkStart, Here() - m_ChunkStart - 4);
}

int GameFileWriter::NewLabel() {
  m_Labels.push_back(-1);
  return static_cast<int>(m_Labels.size() - 1);
}

void GameFileWriter::Place(int label) { m_Labels[static_cast<size_t>(label)] = Here(); }

// Only the field position is recorded here; Finish writes the label's offset into it, or 0 if the
// label was never placed.
void GameFileWriter::Offset(int label) {
  m_LabelFields.emplace_back(Here(), label);
  U32(0);
}

std::vector<int> GameFileWriter::OffsetList(size_t count) {
  I32(static_cast<int32_t>(count));
  std::vector<int> labels;
  labels.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    labels.push_back(NewLabel());
    Offset(labels.back());
  }
  return labels;
}

// A null text records no field, so its 0 stays in the file.
void GameFileWriter::Name(const char* text) {
  if (text != nullptr) m_NameFields.emplace_back(Here(), text);
  U32(0);
}

// Adding the same text again returns the index it got the first time.
int32_t GameFileWriter::TableString(const std::string& text) {
  auto it = m_TableIndex.find(text);
  if (it != m_TableIndex.end()) return it->second;
  int32_t index = static_cast<int32_t>(m_Table.size());
  m_Table.push_back(text);
  m_TableIndex.emplace(text, index);
  return index;
}

std::vector<uint8_t> GameFileWriter::Finish(bool writeStrings) {
  std::map<std::string, uint32_t> placed;  // text -> offset of its characters
  // Each string is written as a length word, then its characters and a terminator; the returned
  // offset is that of the characters, so the length word sits at at - 4.
  auto place = [&](const std::string& text) {
    Align4();
    U32(static_cast<uint32_t>(text.size()));
    uint32_t at = Here();
    Bytes(text.c_str(), text.size() + 1);
    return at;
  };
  if (writeStrings) {
    BeginChunk("STRG");
    U32(static_cast<uint32_t>(m_Table.size()));
    uint32_t list = Here();
    Zeros(4 * m_Table.size());
    for (size_t i = 0; i < m_Table.size(); i++) {
      uint32_t at = place(m_Table[i]);
      placed.emplace(m_Table[i], at);
      // STRG list entries point at the length word (at - 4), while Name fields point at the
      // characters.
      PatchU32(list + 4 * static_cast<uint32_t>(i), at - 4);
    }
    for (const auto& field : m_NameFields) {
      // A name equal to a table entry reuses that copy, and equal names share one copy.
      if (placed.count(field.second) == 0) placed.emplace(field.second, place(field.second));
    }
    EndChunk();
  } else if (!m_NameFields.empty()) {
    // Names still need a home: a chunk that no loader reads.
    BeginChunk("HELP");
    for (const auto& field : m_NameFields) {
      if (placed.count(field.second) == 0) placed.emplace(field.second, place(field.second));
    }
    EndChunk();
  }
  for (const auto& field : m_NameFields) PatchU32(field.first, placed[field.second]);
  for (const auto& field : m_LabelFields) {
    int64_t offset = m_Labels[static_cast<size_t>(field.second)];
    PatchU32(field.first, offset < 0 ? 0u : static_cast<uint32_t>(offset));
  }
  // The FORM length leaves out the 8 bytes of the "FORM" tag and its own length field.
  PatchU32(4, static_cast<uint32_t>(m_Bytes.size() - 8));
  return m_Bytes;
}
