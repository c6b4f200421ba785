// Audio assets: the sounds of a game that uses the audio engine, built from
// the same SOND and AUDO chunks as the sound table.  The engine keeps only
// what it plays: the file name, gain, pitch, whether the asset is streamed
// (played as music), the embedded WAVE image and one OpenAL buffer made from
// it.  Assets are addressed by their SOND index.
#pragma once

#include <cstdint>
#include <string>

#include "Sound/Sound_Services.h"

class GameImage;

struct AudioAsset {
  std::string fileName;
  float gain = 0.0f;
  float pitch = 1.0f;
  bool streamed = false;
  const uint8_t* waveData = nullptr;  // wave data in the game image, not owned
  int32_t audoIndex = -1;
  uint32_t buffer = 0;  // 0 until made
  float fadeStep = 0.0f;
  int32_t fadeStepsLeft = 0;
};

// Audio_Load, Audio_WAVs, Audio_CreateBuffers (only while the engine is
// enabled) and Audio_FindByName are in Sound_Services.h.
// Releases the assets' buffers (the device closes).
void Audio_ReleaseBuffers();

// The asset at an index; null for a hole or an index outside the table.
AudioAsset* Audio_GetAsset(int32_t index);
int32_t Audio_AssetCount();
// Deletes every asset (program end; tests).
void Audio_FreeAssets();
