// The sound table: the game's sounds on the path that plays them through the
// sound hardware layer (games whose options do not select the audio engine).
// Each entry is a CSound made from a SOND record (its WAVE image from the
// AUDO chunk) or from a file loaded at run time.  A sound becomes a hardware
// sound (it is restored) when it is prepared with preload set or the first
// time it is used, and then keeps the hardware sound id.
//
// SOND: an offset list of 36-byte records {name, kind, extension, file name
// (string offsets), effects, volume float, pan float, preload, AUDO index}.
// AUDO: an offset list of wave data entries {int32 length, that many bytes
// of RIFF WAVE image}.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sound/Sound_Services.h"

class CStream;
class GameImage;

class CSound {
 public:
  CSound() { Reset(); }
  ~CSound() { Reset(); }
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Kind -1, no names, volume 1, pan 0, effects 0, preload on, no data
  // stream, and the hardware sound released.  Wave data and AUDO index stay.
  void Reset();
  // From a SOND record at a file offset; false when it lies outside the
  // image.
  bool LoadFromSOND(uint32_t record, const GameImage& image);
  // From a file (save area, then bundle); false when it does not exist.
  bool LoadFromFile(const char* path, int32_t kind, bool preload);
  // The stream form of a sound entry (versions 600 and 800).
  bool LoadFromStream(CStream* stream);
  // (Re)creates the hardware sound.
  void Restore();
  void PrepareIfPreload();
  // The hardware id, restoring first when there is none (still -1 when
  // nothing could be restored).
  int32_t GetSoundId();
  // Releases the hardware sound; the sound is unrestored again.
  void Discard();

  int32_t kind = -1;
  std::string extension;
  std::string fileName;
  CStream* data = nullptr;  // owned: a file loaded at run time
  bool preload = true;
  int32_t effects = 0;
  double volume = 1.0;
  double pan = 0.0;
  int32_t hardwareId = -1;
  const uint8_t* waveData = nullptr;  // wave data in the game image, not owned
  int32_t audoIndex = -1;
};

// Sound_FreeAll, Sound_Init, Wave_Init, Sound_Prepare, Sound_Shutdown and
// Sound_Find are in Sound_Services.h.

bool Sound_Exists(int32_t index);
// The sound at an index of the table (null for a hole or an index outside).
CSound* Sound_Get(int32_t index);
// The sound's name; "<undefined>" for an index without a sound.
const char* Sound_GetName(int32_t index);
int32_t Sound_Count();
// Appends a sound loaded from a file under the name "__newsound<index>":
// its index, or -1 when the file could not be loaded (the entry stays).
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
// Loads a file into the sound at an index (its name is kept).
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);

// The record offsets of a SOND chunk (0 for a hole); false, after a
// console line, when the list leaves the chunk or the image.
bool Sound_ReadSoundList(uint32_t body, uint32_t size, const GameImage& image, std::vector<uint32_t>* out);
// The entries of an AUDO chunk: a pointer into the image at each entry's
// wave data (null where the list has none).  False, after a console line,
// when the list or an entry lies outside the chunk or the image.
bool Sound_ReadWaveEntries(uint32_t body, uint32_t size, const GameImage& image, std::vector<const uint8_t*>* out);

// Points the wave data of every sound or asset at the AUDO entry of its AUDO
// index; an index outside the list gives none.
template <typename Item>
bool Sound_AttachWaves(uint32_t body, uint32_t size, const GameImage& image, std::vector<std::unique_ptr<Item>>& items) {
  std::vector<const uint8_t*> entries;
  if (!Sound_ReadWaveEntries(body, size, image, &entries)) return false;
  for (auto& item : items) {
    if (item == nullptr) continue;
    const int32_t index = item->audoIndex;
    item->waveData = index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)]
                                                                               : nullptr;
  }
  return true;
}
