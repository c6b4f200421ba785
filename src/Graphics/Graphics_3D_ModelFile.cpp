// The model text format: a version line "100", the number of commands, then
// one line per command, its kind and its ten values:
//
//   100
//   2
//   0     4.0000     0.0000     0.0000 ...
//   10     0.0000     0.0000     0.0000    32.0000 ...
//
// Lines end with LF when written; reading takes CR, LF and NUL as line ends
// and skips empty lines.  The file comes from outside, so reading never
// trusts it: the declared count sizes nothing beyond what the data can hold,
// a file that ends early keeps the commands read so far, and a short or
// malformed line gives the values it has with the rest 0.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Graphics/Graphics_3D_Model.h"
#include "Platform/Numbers.h"
#include "Support/Support_Stream.h"

namespace {

// Reads lines from a block of memory.
class LineReader {
 public:
  LineReader(const uint8_t* data, int32_t size) : m_Data(data), m_Size(size) {}

  // The next non-empty line; false at the end of the data.
  bool Next(std::string* line) {
    while (m_Pos < m_Size && IsEnd(m_Data[m_Pos])) ++m_Pos;
    if (m_Pos >= m_Size) return false;
    const int32_t start = m_Pos;
    while (m_Pos < m_Size && !IsEnd(m_Data[m_Pos])) ++m_Pos;
    line->assign(reinterpret_cast<const char*>(m_Data + start), size_t(m_Pos - start));
    if (m_Pos < m_Size) ++m_Pos;  // the terminator
    return true;
  }

  // The most lines the rest of the data can hold: each needs a character
  // and all but the last a line end.
  int64_t MostLinesLeft() const { return (int64_t(m_Size) - m_Pos + 1) / 2; }

 private:
  static bool IsEnd(uint8_t c) { return c == '\r' || c == '\n' || c == '\0'; }

  const uint8_t* m_Data;
  int32_t m_Size;
  int32_t m_Pos = 0;
};

}  // namespace

bool C3DModel::Save(const char* path) const {
  if (path == nullptr || path[0] == '\0') return false;
  FILE* f = std::fopen(path, "w");
  if (f == nullptr) return false;
  std::fprintf(f, "%d\n", 100);
  std::fprintf(f, "%d\n", m_Count);
  for (int32_t i = 0; i < m_Count; ++i) {
    const C3DModelCommand& c = m_Commands[i];
    std::fprintf(f, "%d", c.kind);
    for (float v : c.values) std::fprintf(f, " %10.4f", double(v));
    std::fputc('\n', f);
  }
  const bool written = std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}

bool C3DModel::Load(const char* path) {
  Clear();
  if (path == nullptr) return false;
  CStream stream;
  stream.LoadFromFile(path);
  return LoadFromMemory(stream.GetMemory(), stream.GetSize());
}

bool C3DModel::LoadFromMemory(const uint8_t* data, int32_t size) {
  Clear();
  if (data == nullptr || size <= 0) return false;
  LineReader reader(data, size);
  std::string line;
  if (!reader.Next(&line) || line != "100") return false;
  int32_t declared = 0;
  if (reader.Next(&line)) declared = Num::ClampToInt32(std::strtol(line.c_str(), nullptr, 10));
  if (declared <= 0) return true;

  const int64_t room = std::min<int64_t>(declared, reader.MostLinesLeft());
  if (!Reserve(int32_t(room))) return true;
  for (int32_t i = 0; i < declared && reader.Next(&line); ++i) {
    C3DModelCommand c = {};
    float* v = c.values;
    std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &c.kind, &v[0], &v[1], &v[2], &v[3], &v[4],
                &v[5], &v[6], &v[7], &v[8], &v[9]);
    if (m_Count == m_Capacity && !Reserve(m_Capacity + 1)) break;
    m_Commands[m_Count++] = c;
  }
  return true;
}
