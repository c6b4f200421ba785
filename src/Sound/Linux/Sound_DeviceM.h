// The one sound device of this platform, over OpenAL and freealut: it opens
// the audio device, turns WAVE images into hardware sounds (one buffer and
// four sources each), plays, stops and fades them, and plays one music
// track at a time through the Ogg music stream.
//
// "-noaudio" (g_NoAudio) turns the device off: every operation then returns
// at once (Init answers 0, Load no sound, the queries false).  A machine
// whose audio device cannot be opened runs the same way: Init sets
// g_NoAudio, so the game runs silently.
#pragma once

#include <cstdint>

// One sound made from a WAVE image: the buffer that holds it, four sources
// bound to it (so that four plays of one sound can overlap), the source the
// next play takes, and the sound's own gain with its fade.
struct HardwareSound {
  uint32_t buffer = 0;
  uint32_t sources[4] = {};
  int32_t nextSource = 0;
  float gain = 1.0f;
  float fadeStep = 0.0f;
  int32_t fadeStepsLeft = 0;
};

class CSoundDevice {
 public:
  // Opens the default audio device with a context of at least `sources`
  // sources (the device's own count when that is more), and freealut for
  // reading WAVE images; always 0.
  int Init(int32_t sources = 0);
  // Shuts the music stream down, closes OpenAL and empties the emitters'
  // voice lists.
  void Quit();

  // A sound from a WAVE image in memory; null (with a console line) when it
  // does not decode.
  HardwareSound* Load(const void* data, int32_t size);
  // Stops the sound and releases its buffer and sources.
  void Free(HardwareSound* sound);

  void Play(HardwareSound* sound, bool loop);
  void Stop(HardwareSound* sound);
  bool Playing(HardwareSound* sound);
  // Starts a gain fade of a sound, or of the music, to volume over time
  // milliseconds; Tick applies it one step per frame.
  void SetVolume(HardwareSound* sound, float volume, int32_t timeMs);
  void SetMusicVolume(float volume, int32_t timeMs);
  // Stored only: it reaches sounds at their next play or fade step.
  void SetMasterVolume(float volume);

  // Music from a name ending in ".mp3" (played from the Ogg file of the same
  // base name), or from a ".mid"/".midi" name with "mp3" put in place of its
  // last three characters.
  void PlayMP3(const char* name, bool loop);
  void PlayMIDI(const char* name, bool loop);
  void StopMusic();
  bool PlayingMP3();
  void PauseMusic();
  void ResumeMusic();

  // One frame of fades and music streaming.
  void Tick();

  float masterVolume = 1.0f;
};

// Music names are held in a buffer of this many bytes: at most 255
// characters.
constexpr int kMusicNameSize = 256;

// The device's music state.
const char* SoundDevice_MusicName();
float SoundDevice_MusicGain();

// The number of frames a fade of timeMs milliseconds lasts: the time divided
// by the current room's frame length (1000 / room speed, at least 1; 1000 for
// a speed of 0; 33 without a room), at least 1.
int32_t Sound_FadeSteps(int32_t timeMs);

// Reads alGetError and alutGetError and writes each error that is set
// ("AL Error : %08x(%d)\n", "ALUT Error : %s\n").  Errors are only reported.
void Sound_CheckError();

// The sources the open device's context allows (0 when it is closed).
int32_t SoundDevice_SourceLimit();

// Forgets the device's music state (program start values; tests).
void SoundDevice_Reset();
