// Writes game data files: the "FORM" container, chunks, file-offset fields
// that are resolved when the file is finished, and the string area.  The
// game builder makes whole games with it; tests and the fuzz seeds make
// small and deliberately broken images with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameFileWriter {
 public:
  GameFileWriter();

  // A chunk: the tag's four letters, then the body written until EndChunk,
  // which fills in the length.
  void BeginChunk(const char* tag);
  void EndChunk();

  uint32_t Here() const { return static_cast<uint32_t>(m_Bytes.size()); }
  void U8(uint8_t value) { m_Bytes.push_back(value); }
  void I16(int16_t value);
  void U32(uint32_t value);
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void F64(double value);
  void Bytes(const void* data, size_t length);
  void Zeros(size_t count) { m_Bytes.insert(m_Bytes.end(), count, 0); }
  void Align4();
  void PatchU32(uint32_t at, uint32_t value);

  // Labels stand for file offsets that are known only later: Offset writes
  // a field that will hold the label's offset, Place fixes it here.
  int NewLabel();
  void Place(int label);
  void Offset(int label);
  // A list of records: the count, then an offset field per record; the
  // labels to Place at each record.
  std::vector<int> OffsetList(size_t count);

  // A field holding the file offset of a zero-terminated copy of the text,
  // placed in the string area when the file is finished; null writes 0.
  void Name(const char* text);
  void Name(const std::string& text) { Name(text.c_str()); }
  // A string of the code's string table ("STRG"): its index.
  int32_t TableString(const std::string& text);
  int32_t TableStringCount() const { return static_cast<int32_t>(m_Table.size()); }

  // Writes the STRG chunk (when asked: the table's offset list, then every
  // table entry and name), resolves every field and sets the FORM length.
  std::vector<uint8_t> Finish(bool writeStrings = true);

 private:
  std::vector<uint8_t> m_Bytes;
  uint32_t m_ChunkStart = 0;
  std::vector<int64_t> m_Labels;  // offset, or -1 while not placed
  std::vector<std::pair<uint32_t, int>> m_LabelFields;
  std::vector<std::pair<uint32_t, std::string>> m_NameFields;
  std::vector<std::string> m_Table;
  std::map<std::string, int32_t> m_TableIndex;
};
