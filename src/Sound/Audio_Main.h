// The audio engine: the sound path of games whose options select it
// (g_UseNewAudio).  It plays audio assets on a fixed pool of OpenAL sources
// (128 by default).  Each play makes a voice that ties one source to one
// asset for as long as the sound plays, with its own id (from 200000 up for
// the whole run), priority, gain and fade.  When every source is busy a new
// play steals the source of the playing voice with the lowest priority, if
// that is lower than its own.  Sounds play flat (at the listener), at a
// point with their own falloff, or on an emitter, a movable sound position
// whose voices follow it.  Music goes to the sound device's music player.
//
// A sound argument below 200000 names an asset, 200000 or more a voice.
// Operations that need the engine do nothing (or answer their failure
// value) while it is disabled.
#pragma once

#include <cstdint>
#include <vector>

class CSoundDevice;

constexpr int32_t kAudioVoiceIdBase = 200000;
constexpr int32_t kAudioDefaultChannels = 128;

struct AudioEmitter;

struct AudioVoice {
  bool loop = false;
  bool inUse = false;
  bool stolen = false;
  int32_t sourceSlot = -1;
  int32_t id = 0;
  int32_t asset = 0;
  float priority = 1.0f;
  float pitch = 1.0f;
  float gain = 1.0f;
  float fadeStep = 0.0f;
  int32_t fadeStepsLeft = 0;
  AudioEmitter* emitter = nullptr;
};

struct AudioEmitter {
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  bool inUse = false;
  float falloffReference = 100.0f;
  float falloffMaximum = 100000.0f;
  float falloffFactor = 1.0f;
  float gain = 1.0f;
  float pitch = 1.0f;
  // Voices playing on it; a slot may be null.
  std::vector<AudioVoice*> voices;

  // Links the voice: the first slot that is null or holds a voice not in
  // use, else a new slot.
  void AddVoice(AudioVoice* voice);
  void RemoveVoice(AudioVoice* voice);
};

struct AudioListener {
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float orientation[6] = {0, 0, -1, 0, 0, 1};  // at, then up
};

void Audio_Init(CSoundDevice* device);
void Audio_Tick();
void Audio_SetChannelCount(int32_t count);

int32_t Audio_PlaySoundSimple(int32_t asset, float priority, int32_t loop);
int32_t Audio_PlaySoundAt(int32_t asset, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, float priority);
int32_t Audio_PlaySound(int32_t emitter, int32_t asset, int32_t loop, float priority);
void Audio_StopSound(int32_t id);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_StopAll();
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_Exists(int32_t asset);
int32_t Audio_GetType(int32_t asset);
double Audio_SoundLength(int32_t id);
void Audio_SoundPitch(int32_t id, float pitch);
void Audio_SoundGain(int32_t id, float gain, int32_t timeMs);
void Audio_SetFalloffModel(int32_t model);
void Audio_MasterGain(float gain);
bool Audio_IsEnabled();

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);
void Audio_EmitterPosition(int32_t emitter, float x, float y, float z);
void Audio_EmitterVelocity(int32_t emitter, float x, float y, float z);
void Audio_EmitterGain(int32_t emitter, float gain);
void Audio_EmitterPitch(int32_t emitter, float pitch);
void Audio_EmitterFalloff(int32_t emitter, float reference, float maximum, float factor);

void Audio_ListenerPosition(float x, float y, float z);
void Audio_ListenerVelocity(float x, float y, float z);
void Audio_ListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);

void Audio_PlayMusic(int32_t asset, bool loop);
void Audio_StopMusic();
void Audio_PauseMusic();
void Audio_ResumeMusic();
bool Audio_MusicIsPlaying();
void Audio_MusicGain(float gain, int32_t timeMs);

// Empties every emitter's voice list (the voices keep their emitter).
void Audio_ClearEmitterVoices();
// Deletes the source pool and the assets' buffers while the device is still
// open (the device closes next).
void Audio_ReleaseDeviceObjects();

// The engine's state, for tests: the voices, the emitters, the listener
// (null before it is made), the channel count and the source pool.
const std::vector<AudioVoice*>& Audio_Voices();
const std::vector<AudioEmitter*>& Audio_Emitters();
const AudioListener* Audio_Listener();
int32_t Audio_ChannelCount();
const std::vector<uint32_t>& Audio_SourcePool();
// Program start state: no voices, emitters, listener or pool, 128 channels,
// voice ids from 200000 (tests).
void Audio_Reset();
