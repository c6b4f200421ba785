// The sound device over OpenAL and freealut.
#include "Sound/Linux/Sound_DeviceM.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstring>

#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"
#include "Sound/Audio_Main.h"
#include "Sound/Linux/OggMusicStreamM.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Services.h"

namespace {

// Whether freealut opened the device (and so whether OpenAL objects exist).
bool g_DeviceOpen = false;

char g_MusicName[kMusicNameSize] = {};
float g_MusicGain = 1.0f;
float g_MusicFadeStep = 0.0f;
int32_t g_MusicFadeStepsLeft = 0;

ALCdevice* g_Device = nullptr;
ALCcontext* g_Context = nullptr;

void CloseContext() {
  if (g_Context != nullptr) {
    if (alcGetCurrentContext() == g_Context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_Context);
  }
  if (g_Device != nullptr) alcCloseDevice(g_Device);
  g_Context = nullptr;
  g_Device = nullptr;
}

// Every device operation returns at once while sound is off, or before
// the device was opened (and after it was closed).
bool Off() { return g_NoAudio || !g_DeviceOpen; }

// Empties the music name and stops the stream, as a new track does first.
void EndCurrentMusic() {
  if (g_MusicName[0] != '\0') {
    g_MusicName[0] = '\0';
    g_MusicStream.Stop();
  }
}

// Music names longer than the name buffer are refused, never cut.
bool MusicNameFits(const char* name) {
  if (std::strlen(name) < sizeof(g_MusicName)) return true;
  g_DebugConsole->Output("Music name too long: %s\n", name);
  return false;
}

}  // namespace

void Sound_CheckError() {
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("AL Error : %08x(%d)\n", error, error);
  ALenum alutError = alutGetError();
  if (alutError != ALUT_ERROR_NO_ERROR) g_DebugConsole->Output("ALUT Error : %s\n", alutGetErrorString(alutError));
}

int32_t Sound_FadeSteps(int32_t timeMs) {
  int32_t frame = 33;
  WindowRoom room;
  if (g_WindowCurrentRoom != nullptr && g_WindowCurrentRoom(&room)) {
    // A speed of 0 runs one frame a second, as the frame pacing takes it.
    frame = room.speed != 0 ? 1000 / room.speed : 1000;
    if (frame <= 0) frame = 1;
  }
  int32_t steps = timeMs / frame;
  return steps <= 0 ? 1 : steps;
}

const char* SoundDevice_MusicName() { return g_MusicName; }
float SoundDevice_MusicGain() { return g_MusicGain; }

void SoundDevice_Reset() {
  g_MusicName[0] = '\0';
  g_MusicGain = 1.0f;
  g_MusicFadeStep = 0.0f;
  g_MusicFadeStepsLeft = 0;
}

int CSoundDevice::Init(int32_t sources) {
  if (g_NoAudio) return 0;
  g_MusicName[0] = '\0';
  if (g_DeviceOpen) return 0;
  int argc = 0;
  char empty[] = "";
  char* argv[] = {empty, nullptr};
  // freealut makes no context of its own here: the context is made below,
  // asking the device for the sources the game needs.  A default context
  // has 256, and every sound takes four, so a game with more than about 63
  // sounds would find its later sounds silent.
  if (alutInitWithoutContext(&argc, argv) == AL_TRUE) {
    g_Device = alcOpenDevice(nullptr);
    const ALCint attributes[] = {ALC_MONO_SOURCES, std::max(sources, 0), 0};
    if (g_Device != nullptr) g_Context = alcCreateContext(g_Device, attributes);
    // A device that refuses the count still plays with its own.
    if (g_Device != nullptr && g_Context == nullptr) g_Context = alcCreateContext(g_Device, nullptr);
    if (g_Context != nullptr && alcMakeContextCurrent(g_Context)) {
      g_DeviceOpen = true;
    } else {
      // The error texts are those freealut gives when it opens the device.
      const ALenum failure = g_Device == nullptr    ? ALUT_ERROR_OPEN_DEVICE
                             : g_Context == nullptr ? ALUT_ERROR_CREATE_CONTEXT
                                                    : ALUT_ERROR_MAKE_CONTEXT_CURRENT;
      g_DebugConsole->Output("ALUT Error : %s\n", alutGetErrorString(failure));
      CloseContext();
      alutExit();
    }
  }
  Sound_CheckError();
  if (!g_DeviceOpen) {
    // Without an audio device the game runs as with "-noaudio".
    g_DebugConsole->Output("No sound device: the game runs without sound\n");
    g_NoAudio = true;
  }
  return 0;
}

int32_t SoundDevice_SourceLimit() {
  if (g_Device == nullptr) return 0;
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(g_Device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(g_Device, ALC_STEREO_SOURCES, 1, &stereo);
  return mono + stereo;
}

void CSoundDevice::Quit() {
  if (Off()) return;
  g_MusicStream.Shutdown();
  alutExit();
  CloseContext();  // the wave backend finishes its file as the device closes
  g_DeviceOpen = false;
  Audio_ClearEmitterVoices();
}

HardwareSound* CSoundDevice::Load(const void* data, int32_t size) {
  if (Off() || data == nullptr || size < 0) return nullptr;
  ALuint buffer = alutCreateBufferFromFileImage(data, size);
  ALenum alutError = alutGetError();
  if (alutError != ALUT_ERROR_NO_ERROR) {
    g_DebugConsole->Output("ALUT error on load %08x(%d) : %s\n", alutError, alutError, alutGetErrorString(alutError));
    return nullptr;
  }
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    g_DebugConsole->Output("AL error on load %08x(%d)\n", error, error);
    return nullptr;
  }
  auto* sound = new HardwareSound();
  sound->buffer = buffer;
  alGenSources(4, sound->sources);
  Sound_CheckError();
  for (ALuint source : sound->sources) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    Sound_CheckError();
  }
  return sound;
}

void CSoundDevice::Free(HardwareSound* sound) {
  if (sound == nullptr) return;
  if (g_DeviceOpen) {
    alSourceStopv(4, sound->sources);
    alDeleteSources(4, sound->sources);
    alDeleteBuffers(1, &sound->buffer);
    Sound_CheckError();
  }
  delete sound;
}

void CSoundDevice::Play(HardwareSound* sound, bool loop) {
  if (Off() || sound == nullptr) return;
  ALuint source = sound->sources[sound->nextSource];
  sound->nextSource = (sound->nextSource + 1) & 3;
  alSourcef(source, AL_GAIN, sound->gain * masterVolume);
  Sound_CheckError();
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  Sound_CheckError();
  alSourcePlay(source);
  Sound_CheckError();
}

void CSoundDevice::Stop(HardwareSound* sound) {
  if (Off() || sound == nullptr) return;
  for (ALuint source : sound->sources) {
    alSourceStop(source);
    Sound_CheckError();
  }
}

bool CSoundDevice::Playing(HardwareSound* sound) {
  if (Off() || sound == nullptr) return false;
  for (ALuint source : sound->sources) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

void CSoundDevice::SetVolume(HardwareSound* sound, float volume, int32_t timeMs) {
  if (Off() || sound == nullptr) return;
  const int32_t steps = Sound_FadeSteps(timeMs);
  sound->fadeStepsLeft = steps;
  sound->fadeStep = (volume - sound->gain) / static_cast<float>(steps);
}

void CSoundDevice::SetMusicVolume(float volume, int32_t timeMs) {
  if (Off()) return;
  const int32_t steps = Sound_FadeSteps(timeMs);
  g_MusicFadeStepsLeft = steps;
  g_MusicFadeStep = (volume - g_MusicGain) / static_cast<float>(steps);
}

void CSoundDevice::SetMasterVolume(float volume) {
  if (Off()) return;
  masterVolume = volume;
}

void CSoundDevice::PlayMP3(const char* name, bool loop) {
  if (Off() || name == nullptr) return;
  EndCurrentMusic();
  if (!MusicNameFits(name)) return;
  std::strcpy(g_MusicName, name);
  OpenAL_PlayMP3(name, loop);
}

void CSoundDevice::PlayMIDI(const char* name, bool loop) {
  if (Off() || name == nullptr) return;
  EndCurrentMusic();
  if (!MusicNameFits(name)) return;
  std::strcpy(g_MusicName, name);
  const size_t n = std::strlen(g_MusicName);
  if (n >= 3) std::memcpy(g_MusicName + n - 3, "mp3", 3);
  OpenAL_PlayMP3(g_MusicName, loop);
}

void CSoundDevice::StopMusic() {
  if (Off()) return;
  g_MusicName[0] = '\0';
  g_MusicStream.Stop();
}

bool CSoundDevice::PlayingMP3() {
  if (Off()) return false;
  return g_MusicStream.IsActive();
}

void CSoundDevice::PauseMusic() {
  if (Off()) return;
  g_MusicStream.Pause();
}

void CSoundDevice::ResumeMusic() {
  if (Off()) return;
  g_MusicStream.Resume();
}

void CSoundDevice::Tick() {
  if (Off()) return;
  Sound_CheckError();
  g_MusicStream.Update();

  for (SoundHardwareEntry& row : SoundHardware_Rows()) {
    HardwareSound* sound = row.sound;
    if (!row.inUse || sound == nullptr || sound->fadeStepsLeft <= 0) continue;
    sound->gain += sound->fadeStep;
    if (sound->gain < 0.0f) sound->gain = 0.0f;
    if (sound->gain > 1.0f) sound->gain = 1.0f;
    --sound->fadeStepsLeft;
    for (ALuint source : sound->sources) {
      ALint state = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      Sound_CheckError();
      if (state == AL_PLAYING) {
        alSourcef(source, AL_GAIN, masterVolume * sound->gain);
        Sound_CheckError();
      }
    }
  }

  // The music gain is not clamped, and the master volume does not apply.
  if (g_MusicFadeStepsLeft > 0) {
    --g_MusicFadeStepsLeft;
    g_MusicGain += g_MusicFadeStep;
    g_MusicStream.SetGain(g_MusicGain);
  }
}
