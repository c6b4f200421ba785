// The input record file: one 2939-byte frame per step, little-endian, field
// by field in the order of the input state, then the mouse position.
#include <cstring>

#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"

// Null while no record or playback file is open; reading, writing and closing then do nothing.
FILE* g_InputRecordFile = nullptr;

namespace {

// Writes values at a moving cursor, low byte first, with no bounds check: the caller's buffer must
// hold every write, which for a frame is kInputFrameSize bytes.
class FrameWriter {
 public:
  explicit FrameWriter(uint8_t* p) : m_P(p) {}
  void U8(const uint8_t* v, int n) {
    memcpy(m_P, v, static_cast<size_t>(n));
    m_P += n;
  }
  void U16(uint16_t v) {
    *m_P++ = static_cast<uint8_t>(v);
    *m_P++ = static_cast<uint8_t>(v >> 8);
  }
  void S32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Shifting the unsigned copy keeps negative values well defined: -1 writes FF FF FF FF, and
    // FrameReader::S32 turns those bytes back into -1.
    for (int i = 0; i < 4; ++i) *m_P++ = static_cast<uint8_t>(u >> (8 * i));
  }

 private:
  uint8_t* m_P;
};

class FrameReader {
 public:
  explicit FrameReader(const uint8_t* p) : m_P(p) {}
  void U8(uint8_t* v, int n) {
    memcpy(v, m_P, static_cast<size_t>(n));
    m_P += n;
  }
  uint16_t U16() {
    // Little-endian, the inverse of FrameWriter::U16: the bytes 0x41 0x00 give 0x0041.
    const uint16_t v = static_cast<uint16_t>(m_P[0] | (m_P[1] << 8));
    m_P += 2;
    return v;
  }
  int32_t S32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(m_P[i]) << (8 * i);
    m_P += 4;
    return static_cast<int32_t>(u);
  }

 private:
  const uint8_t* m_P;
};

}  // namespace

// The writes add up to exactly kInputFrameSize: 2 + 2050 text + 8 keys + 768 key flags + 40
// buttons + 45 mouse flags + 10 wheel + 8 reserved + 8 position = 2939. A new field must change
// the constant and IO_DecodeFrame in the same order.
void IO_EncodeFrame(uint8_t frame[kInputFrameSize]) {
  const InputState& s = g_InputState;
  FrameWriter w(frame);
  w.U16(s.lastChar);
  for (uint16_t c : s.keyboardString) w.U16(c);
  w.S32(s.lastKey);
  w.S32(s.currentKey);
  w.U8(s.keyDown, 256);
  w.U8(s.keyReleased, 256);
  w.U8(s.keyPressed, 256);
  for (int32_t b : s.mouseLastButton) w.S32(b);
  for (int32_t b : s.mouseButton) w.S32(b);
  w.U8(s.mouseDown, 15);
  w.U8(s.mouseReleased, 15);
  w.U8(s.mousePressed, 15);
  w.U8(s.wheelUp, 5);
  w.U8(s.wheelDown, 5);
  // Reserved bytes are written as zeros; IO_DecodeFrame reads them and throws them away, so both
  // sides keep the same offsets.
  const uint8_t reserved[8] = {};
  w.U8(reserved, 8);
  w.S32(g_MouseWindowX);
  w.S32(g_MouseWindowY);
}

void IO_DecodeFrame(const uint8_t frame[kInputFrameSize]) {
  InputState& s = g_InputState;
  FrameReader r(frame);
  s.lastChar = r.U16();
  for (uint16_t& c : s.keyboardString) c = r.U16();
  // The text ends inside its array whatever the file says.
  s.keyboardString[1024] = 0;
  // Length is the count of units before the first 0: a recorded text "ab" followed by zeros gives
  // 2.
  int n = 0;
  while (n < 1024 && s.keyboardString[n] != 0) ++n;
  keyboardStringLength = n;
  s.lastKey = r.S32();
  s.currentKey = r.S32();
  r.U8(s.keyDown, 256);
  r.U8(s.keyReleased, 256);
  r.U8(s.keyPressed, 256);
  for (int32_t& b : s.mouseLastButton) b = r.S32();
  for (int32_t& b : s.mouseButton) b = r.S32();
  r.U8(s.mouseDown, 15);
  r.U8(s.mouseReleased, 15);
  r.U8(s.mousePressed, 15);
  r.U8(s.wheelUp, 5);
  r.U8(s.wheelDown, 5);
  uint8_t reserved[8];
  r.U8(reserved, 8);
  g_MouseWindowX = r.S32();
  g_MouseWindowY = r.S32();
  // The recorded position is device 0's: mouse_x, mouse_y and the mouse
  // events over instances read it from there.
  g_MouseDeviceX[0] = g_MouseWindowX;
  g_MouseDeviceY[0] = g_MouseWindowY;
}

bool IO_ReadRecordFrame() {
  if (g_InputRecordFile == nullptr) return false;
  uint8_t frame[kInputFrameSize];
  // A short read, whether end of file or an error, returns false before decoding, so the state
  // keeps the previous step's values.
  if (fread(frame, 1, sizeof frame, g_InputRecordFile) != sizeof frame) return false;
  IO_DecodeFrame(frame);
  return true;
}

void IO_WriteRecordFrame() {
  if (g_InputRecordFile == nullptr) return;
  uint8_t frame[kInputFrameSize];
  IO_EncodeFrame(frame);
  fwrite(frame, 1, sizeof frame, g_InputRecordFile);
  // Flushing each frame keeps every finished step in the file even if the process ends without
  // closing it.
  fflush(g_InputRecordFile);
}

void IO_CloseRecordFile() {
  if (g_InputRecordFile != nullptr) fclose(g_InputRecordFile);
  // Reset to null so that a second close does nothing and later reads and writes return at once.
  g_InputRecordFile = nullptr;
}
