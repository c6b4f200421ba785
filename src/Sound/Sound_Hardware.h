// The sound hardware layer: a table of hardware sound rows addressed by
// integer id over the one sound device.  The sound table keeps such an id in
// every sound; the layer sends music names (".mp3", ".mid", ".midi") to the
// device's music and everything else to the row's sound, and forwards the
// per-frame tick to the device and the audio engine.
#pragma once

#include <cstdint>
#include <vector>

class CSoundDevice;
class CStream;
struct HardwareSound;

// One row; its index is the hardware sound id.  Kind 1 marks a music row,
// which has no sound; a failed load leaves a row without a sound too.
struct SoundHardwareEntry {
  bool inUse = false;
  int32_t kind = 0;
  HardwareSound* sound = nullptr;
};

// The device (null before SoundHardware_Init).
extern CSoundDevice* g_SoundDevice;

// Creates the device (once) and opens it, empties the table and starts the
// audio engine.  Always 0.
int32_t SoundHardware_Init();
// The start-up hook of the runner; nothing to do on this platform.
void SoundHardware_Startup();
// Releases every sound and closes the device.  Always 1.
int32_t SoundHardware_Quit();

// A new row from wave data (an int32 length, then that many bytes of RIFF
// WAVE image; null for none).  Kind 3 is stored as 1; kinds 1 and 3 load
// nothing.
int32_t SoundHardware_CreateFromWave(const uint8_t* wave, int32_t kind);
// A new row from a stream's whole contents, whatever the kind.
int32_t SoundHardware_CreateFromStream(CStream* stream, int32_t kind);
// Stops the row's sound and releases it with its OpenAL objects; the row
// becomes free for a later sound.
void SoundHardware_Free(int32_t id);

// Plays the named music file (".mp3", or ".mid"/".midi", the Ogg of the
// same base name), else the row's sound.
void SoundHardware_Play(const char* fileName, int32_t id, bool loop);
// Starts and remembers music when the name ends in ".mp3", ".mid" or
// ".midi" (exact lower case); false for any other name.
bool SoundHardware_PlayMusic(const char* fileName, bool loop);
// Whether a name ends with the text (an absent name ends with nothing).
bool Sound_NameEndsWith(const char* name, const char* ending);
void SoundHardware_Stop(const char* fileName, int32_t id);
bool SoundHardware_IsPlaying(const char* fileName, int32_t id);
void SoundHardware_StopAll();
void SoundHardware_SetVolume(int32_t id, double volume, int32_t timeMs);
void SoundHardware_SetMasterVolume(float volume);
void SoundHardware_Tick();

// The music file last started through this layer (empty: none).
const char* SoundHardware_MusicFile();
void SoundHardware_SetMusicFile(const char* fileName);

// Entry points that take their arguments and do nothing on this platform.
void SoundHardware_SetPan(int32_t id, double pan);
void SoundHardware_SetEffects(int32_t id, int32_t effects);
void SoundHardware_SetChorus(int32_t id, const double* values);
void SoundHardware_SetCompressor(int32_t id, const double* values);
void SoundHardware_SetEcho(int32_t id, const double* values);
void SoundHardware_SetFlanger(int32_t id, const double* values);
void SoundHardware_SetGargle(int32_t id, const double* values);
void SoundHardware_SetEqualizer(int32_t id, const double* values);
void SoundHardware_SetReverb(int32_t id, const double* values);
void SoundHardware_Set3DPosition(int32_t id, double x, double y, double z);
void SoundHardware_Set3DVelocity(int32_t id, double x, double y, double z);
void SoundHardware_Set3DDistance(int32_t id, double minimum, double maximum);
void SoundHardware_Set3DCone(int32_t id, const double* values);
void SoundHardware_SetSearchDirectory(const char* text);
void SoundHardware_SetBackgroundTempo(double tempo);

// The rows (the device's tick walks them).
std::vector<SoundHardwareEntry>& SoundHardware_Rows();
