// The audio engine: source pool, voices, emitters, listener and falloff.
#include "Sound/Audio_Main.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/Console.h"
#include "Sound/Audio_Asset.h"
#include "Sound/Linux/Sound_DeviceM.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Services.h"

namespace {

// More sources than this are never asked of OpenAL at once.
constexpr int32_t kMaxPoolRequest = 65536;

// The device handles music; null until Audio_Init, and again after Audio_Reset.
CSoundDevice* g_Device = nullptr;
// Used by the next pool build; Audio_SetChannelCount changes it.
int32_t g_ChannelCount = kAudioDefaultChannels;
// The OpenAL sources. A voice's sourceSlot is an index into this vector.
std::vector<ALuint> g_Pool;
// True once a pool has been built since the last device release. Only then does
// Audio_SetChannelCount rebuild the pool at once.
bool g_PoolMade = false;
std::unique_ptr<AudioListener> g_Listener;
// Voices are reused through the inUse flag and are deleted only by Audio_Reset, so pointers to
// them stay valid while the engine runs.
std::vector<AudioVoice*> g_Voices;
// Slots may be null. Audio_EmitterCreate constructs the emitter in a slot when it first needs it.
std::vector<AudioEmitter*> g_Emitters;
// Each played voice takes the next id. Ids start at kAudioVoiceIdBase, so they stay apart from
// asset indices.
int32_t g_NextVoiceId = kAudioVoiceIdBase;

bool Enabled() { return g_UseNewAudio; }

void Set3(float* out, float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}
bool HasContext() { return alcGetCurrentContext() != nullptr; }

// The same id parameter names either a voice (at or above the base) or an asset index (below it),
// and most calls branch on this.
bool IsVoiceId(int32_t id) { return id >= kAudioVoiceIdBase; }

// A voice holds a source when its slot lies inside the pool.
bool HasSource(const AudioVoice* voice) {
  return voice->sourceSlot >= 0 && static_cast<size_t>(voice->sourceSlot) < g_Pool.size();
}
// Precondition: HasSource(voice).
ALuint SourceOf(const AudioVoice* voice) { return g_Pool[static_cast<size_t>(voice->sourceSlot)]; }

// The state starts as AL_STOPPED, so a failed query reads as a stopped source.
ALint SourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// Writes a message when an error is pending; answers the error.
ALenum ReportError(const char* message) {
  // Reading the error also clears it, so each message covers only the calls since the previous
  // check.
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("%s", message);
  return error;
}

void Unlink(AudioVoice* voice) {
  if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
}

// Frees the voice for reuse and detaches it from its emitter. Neither the OpenAL source nor
// sourceSlot is touched.
void Release(AudioVoice* voice) {
  voice->inUse = false;
  voice->stolen = false;
  Unlink(voice);
}

AudioEmitter* EmitterAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_Emitters.size()) return nullptr;
  return g_Emitters[static_cast<size_t>(index)];
}

// The first voice in use with that id (stolen or not); null when none.
AudioVoice* VoiceById(int32_t id) {
  // A linear walk over every voice; the first match wins.
  for (AudioVoice* voice : g_Voices)
    if (voice->inUse && voice->id == id) return voice;
  return nullptr;
}

// Calls act on every voice of an asset that is in use and not stolen, or on
// the voice with an id when it is not stolen.
template <typename Act>
void ForMatchingVoices(int32_t id, Act act) {
  // In the voice-id case the callback gets index 0, since no table position is looked up.
  if (IsVoiceId(id)) {
    AudioVoice* voice = VoiceById(id);
    if (voice != nullptr && !voice->stolen) act(voice, 0);
    return;
  }
  for (size_t i = 0; i < g_Voices.size(); ++i) {
    AudioVoice* voice = g_Voices[i];
    if (voice->inUse && !voice->stolen && voice->asset == id) act(voice, static_cast<int32_t>(i));
  }
}

// Creates the source pool for a channel count; an OpenAL failure leaves the
// pool empty.
void MakePool(int32_t count) {
  // The pool is marked as made even when the count is 0 or the request fails, so a later
  // channel-count change rebuilds it. The request is capped at 65536 sources. Clearing the error
  // first makes the check after alGenSources see only that call.
  g_Pool.clear();
  g_PoolMade = true;
  if (count <= 0) return;
  std::vector<ALuint> sources(static_cast<size_t>(std::min(count, kMaxPoolRequest)));
  alGetError();
  alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    g_DebugConsole->Output("Error creating audio sources %d\n", error);
    return;
  }
  g_Pool = std::move(sources);
}

// Sources are stopped and deleted only while an OpenAL context is current; the vector is emptied
// either way.
void DeletePool() {
  if (!g_Pool.empty() && HasContext()) {
    alSourceStopv(static_cast<ALsizei>(g_Pool.size()), g_Pool.data());
    alDeleteSources(static_cast<ALsizei>(g_Pool.size()), g_Pool.data());
  }
  g_Pool.clear();
}

// A free source of the pool, else the source of the lowest-priority voice
// below the priority (stopped and marked stolen); -1 when there is none.
int32_t ChooseSource(float priority) {
  // First pass: the first source that is initial or stopped is free, and any voice still recorded
  // on it has finished and is released. Second pass: steal from the lowest priority below the
  // request. With playing voices at priorities 3 and 5, a request of 4 takes the source of the
  // voice at 3, and a request of 3 gets -1.
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("Error prior to getting sound source %d\n", error);
  for (size_t i = 0; i < g_Pool.size(); ++i) {
    const ALint state = SourceState(g_Pool[i]);
    if (state == AL_INITIAL || state == AL_STOPPED) {
      for (AudioVoice* voice : g_Voices)
        if (voice->inUse && voice->sourceSlot == static_cast<int32_t>(i)) Release(voice);
      return static_cast<int32_t>(i);
    }
  }
  // Only a priority strictly below the requested one gives way (a priority
  // that is not a number is below nothing, and nothing is below it).
  AudioVoice* lowest = nullptr;
  for (AudioVoice* voice : g_Voices) {
    // The comparison is written as !(a < b), so a NaN on either side never qualifies.
    if (!voice->inUse || voice->stolen || !HasSource(voice) || !(voice->priority < priority)) continue;
    if (lowest == nullptr || voice->priority < lowest->priority) lowest = voice;
  }
  if (lowest == nullptr) return -1;
  alSourceStop(SourceOf(lowest));
  error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("Error stopping sample %d\n", error);
  // A stolen voice stays in use and keeps its slot, even though the source now plays for another
  // voice. The stolen flag keeps later calls on the old voice away from that source.
  lowest->stolen = true;
  Unlink(lowest);
  return lowest->sourceSlot;
}

// Takes the first voice not in use and clears its stolen flag and emitter link. Only when every
// voice is busy is a new one allocated.
AudioVoice* AllocVoice() {
  for (AudioVoice* voice : g_Voices) {
    if (!voice->inUse) {
      voice->inUse = true;
      voice->stolen = false;
      Unlink(voice);
      return voice;
    }
  }
  auto* voice = new AudioVoice();
  voice->inUse = true;
  g_Voices.push_back(voice);
  return voice;
}

// The id is incremented through unsigned arithmetic, so passing the int32 maximum wraps instead of
// overflowing a signed value. Gain returns to 1 and any running fade is dropped.
AudioVoice* StartVoice(int32_t slot, int32_t asset, float priority, int32_t loop) {
  AudioVoice* voice = AllocVoice();
  voice->sourceSlot = slot;
  voice->asset = asset;
  voice->id = g_NextVoiceId;
  g_NextVoiceId = static_cast<int32_t>(static_cast<uint32_t>(g_NextVoiceId) + 1);
  voice->gain = 1.0f;
  voice->fadeStepsLeft = 0;
  voice->priority = priority;
  voice->loop = loop > 0;
  return voice;
}

// A stolen voice's source belongs to another voice now, so only the bookkeeping is released. The
// index appears only in the error message.
void Stop(AudioVoice* voice, int32_t index) {
  if (!voice->stolen && HasSource(voice)) {
    alSourceStop(SourceOf(voice));
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error stopping sound %d error code %d\n", index, error);
  }
  Release(voice);
}

// Only a playing source is paused, and only a paused source is resumed (next function), so these
// calls do nothing on stopped voices.
void Pause(AudioVoice* voice, int32_t shown) {
  if (!HasSource(voice) || SourceState(SourceOf(voice)) != AL_PLAYING) return;
  alSourcePause(SourceOf(voice));
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("Error pausing sound %d error code %d\n", shown, error);
}

void Resume(AudioVoice* voice, int32_t shown) {
  if (!HasSource(voice) || SourceState(SourceOf(voice)) != AL_PAUSED) return;
  alSourcePlay(SourceOf(voice));
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) g_DebugConsole->Output("Error resuming sound %d error code %d\n", shown, error);
}

// A fade of a gain over the frames of timeMs.
void StartFade(float target, float current, int32_t timeMs, float* step, int32_t* stepsLeft) {
  // The gain moves over Sound_FadeSteps(timeMs) ticks in equal steps. Fading from 1 to 0 over 30
  // steps adds -1/30 per Audio_Tick.
  const int32_t steps = Sound_FadeSteps(timeMs);
  *stepsLeft = steps;
  *step = (target - current) / static_cast<float>(steps);
}

// Each step is clamped to the range 0 to 1, and nothing happens once the step count reaches 0.
void AdvanceFade(float* gain, float step, int32_t* stepsLeft) {
  if (*stepsLeft <= 0) return;
  *gain = std::clamp(*gain + step, 0.0f, 1.0f);
  --*stepsLeft;
}

}  // namespace

// --- Emitter links --------------------------------------------------------

void AudioEmitter::AddVoice(AudioVoice* voice) {
  // A slot is reused when it is empty or holds a voice no longer in use. The list grows only when
  // neither is found.
  voice->emitter = this;
  for (AudioVoice*& slot : voices) {
    if (slot == nullptr || !slot->inUse) {
      slot = voice;
      return;
    }
  }
  voices.push_back(voice);
}

// Every slot holding this voice is cleared. The list keeps its length, so emitter loops that walk
// by index are not disturbed.
void AudioEmitter::RemoveVoice(AudioVoice* voice) {
  voice->emitter = nullptr;
  for (AudioVoice*& slot : voices)
    if (slot == voice) slot = nullptr;
}

// --- Engine ---------------------------------------------------------------

void Audio_Init(CSoundDevice* device) {
  // g_NoAudio turns the engine off for good. Otherwise the listener is created once and keeps its
  // object across calls, the pool is rebuilt from the stored channel count, and the listener is
  // put at the origin looking along +z with +y up.
  g_Device = device;
  if (g_NoAudio) {
    g_UseNewAudio = false;
    return;
  }
  if (!Enabled()) return;
  if (g_Listener == nullptr) g_Listener = std::make_unique<AudioListener>();
  DeletePool();
  MakePool(g_ChannelCount);
  alDistanceModel(AL_INVERSE_DISTANCE);
  const float position[3] = {0, 0, 0};
  const float orientation[6] = {0, 0, 1, 0, 1, 0};
  std::memcpy(g_Listener->position, position, sizeof(position));
  std::memcpy(g_Listener->orientation, orientation, sizeof(orientation));
}

// Before a pool exists, only the count is stored for the next Audio_Init. Voices whose slot now
// lies past the end of the rebuilt pool are released and lose their slot; voices with lower slots
// keep their index into the new sources.
void Audio_SetChannelCount(int32_t count) {
  if (!Enabled()) return;
  if (g_PoolMade) {
    DeletePool();
    MakePool(count);
  }
  g_ChannelCount = count;
  // Voices whose source lies beyond the new pool no longer have one.
  for (AudioVoice* voice : g_Voices) {
    if (voice->inUse && voice->sourceSlot >= 0 && !HasSource(voice)) {
      Release(voice);
      voice->sourceSlot = -1;
    }
  }
}

// Plays an asset without position: the source is relative to the listener and at its origin, with
// the asset's gain and pitch. It answers the new voice's id, or -1 when no source is free or the
// asset is missing.
int32_t Audio_PlaySoundSimple(int32_t asset, float priority, int32_t loop) {
  if (!Enabled()) return -1;
  const int32_t slot = ChooseSource(priority);
  const AudioAsset* data = Audio_GetAsset(asset);
  if (data == nullptr || slot == -1) return -1;
  ReportError("Error before playing sample\n");
  AudioVoice* voice = StartVoice(slot, asset, priority, loop);
  const ALuint source = g_Pool[static_cast<size_t>(slot)];
  alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(data->buffer));
  alSourcei(source, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_GAIN, data->gain);
  alSourcef(source, AL_PITCH, data->pitch);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  alSource3f(source, AL_VELOCITY, 0, 0, 0);
  alSourcePlay(source);
  ReportError("Error playing simple sound\n");
  return voice->id;
}

// With a negative asset only the source choice runs, which may still stop a lower-priority voice,
// and the call answers -1. Otherwise the source is placed in world space with the given falloff
// values.
int32_t Audio_PlaySoundAt(int32_t asset, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, float priority) {
  if (!Enabled()) return -1;
  if (asset < 0) {
    ChooseSource(priority);
    return -1;
  }
  const int32_t slot = ChooseSource(priority);
  const AudioAsset* data = Audio_GetAsset(asset);
  if (slot == -1 || data == nullptr) return -1;
  AudioVoice* voice = StartVoice(slot, asset, priority, loop);
  ReportError("Error prior to playing sample\n");
  const ALuint source = g_Pool[static_cast<size_t>(slot)];
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(source, AL_GAIN, data->gain);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(data->buffer));
  alSourcef(source, AL_PITCH, data->pitch);
  ReportError("Error setting sample buffer\n");
  alSourcef(source, AL_MAX_DISTANCE, maximum);
  ReportError("Error playing sample\n");
  alSourcef(source, AL_REFERENCE_DISTANCE, reference);
  alSourcef(source, AL_ROLLOFF_FACTOR, factor);
  alSource3f(source, AL_POSITION, x, y, z);
  alSourcei(source, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
  alSource3f(source, AL_VELOCITY, 0, 0, 0);
  ReportError("Error updating sample position\n");
  alSourcePlay(source);
  return voice->id;
}

// An emitter index that is out of range, or an emitter not in use, answers -1. The sound's gain
// and pitch are the asset's values multiplied by the emitter's: an asset gain of 0.8 on an emitter
// at 0.5 plays at 0.4.
int32_t Audio_PlaySound(int32_t emitter, int32_t asset, int32_t loop, float priority) {
  if (!Enabled()) return -1;
  ReportError("Error prior to playing sample 2\n");
  if (emitter < 0 || static_cast<size_t>(emitter) >= g_Emitters.size()) return -1;
  AudioEmitter* on = g_Emitters[static_cast<size_t>(emitter)];
  if (on == nullptr || !on->inUse) {
    g_DebugConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitter);
    return -1;
  }
  const int32_t slot = ChooseSource(priority);
  const AudioAsset* data = Audio_GetAsset(asset);
  if (data == nullptr || slot == -1) return -1;
  AudioVoice* voice = StartVoice(slot, asset, priority, loop);
  // The voice is linked before the source is set up, so the emitter's later position and falloff
  // updates reach it.
  on->AddVoice(voice);
  ReportError("Error prior to playing sample\n");
  const ALuint source = g_Pool[static_cast<size_t>(slot)];
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(source, AL_MAX_DISTANCE, on->falloffMaximum);
  alSourcef(source, AL_GAIN, data->gain * on->gain);
  alSourcef(source, AL_PITCH, data->pitch * on->pitch);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(data->buffer));
  ReportError("Error setting sample buffer\n");
  alSourcei(source, AL_LOOPING, loop > 0 ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_REFERENCE_DISTANCE, on->falloffReference);
  alSourcef(source, AL_ROLLOFF_FACTOR, on->falloffFactor);
  alSourcefv(source, AL_POSITION, on->position);
  alSourcefv(source, AL_VELOCITY, on->velocity);
  alSourcePlay(source);
  ReportError("Error playing sample\n");
  return voice->id;
}

// A voice id stops that one voice even when it is stolen. An asset index stops every voice of the
// asset that is in use. Stop itself leaves stolen sources alone.
void Audio_StopSound(int32_t id) {
  if (!Enabled()) return;
  if (IsVoiceId(id)) {
    AudioVoice* voice = VoiceById(id);
    if (voice != nullptr) {
      const auto at = std::find(g_Voices.begin(), g_Voices.end(), voice) - g_Voices.begin();
      Stop(voice, static_cast<int32_t>(at));
    }
    return;
  }
  for (size_t i = 0; i < g_Voices.size(); ++i)
    if (g_Voices[i]->inUse && g_Voices[i]->asset == id) Stop(g_Voices[i], static_cast<int32_t>(i));
}

void Audio_StopAll() {
  if (!Enabled()) return;
  for (size_t i = 0; i < g_Voices.size(); ++i)
    if (g_Voices[i]->inUse) Stop(g_Voices[i], static_cast<int32_t>(i));
}

void Audio_PauseSound(int32_t id) {
  if (!Enabled()) return;
  ForMatchingVoices(id, [id](AudioVoice* voice, int32_t) { Pause(voice, id); });
}

void Audio_ResumeSound(int32_t id) {
  if (!Enabled()) return;
  ForMatchingVoices(id, [id](AudioVoice* voice, int32_t) { Resume(voice, id); });
}

void Audio_PauseAll() {
  if (!Enabled()) return;
  for (size_t i = 0; i < g_Voices.size(); ++i)
    if (g_Voices[i]->inUse && !g_Voices[i]->stolen) Pause(g_Voices[i], static_cast<int32_t>(i));
}

void Audio_ResumeAll() {
  if (!Enabled()) return;
  for (size_t i = 0; i < g_Voices.size(); ++i)
    if (g_Voices[i]->inUse && !g_Voices[i]->stolen) Resume(g_Voices[i], static_cast<int32_t>(i));
}

// For a streamed asset, only the device's MP3 state counts, and only when the file is an .mp3 and
// is the current music file. Otherwise the answer is whether any matching unstolen voice's source
// is playing.
bool Audio_IsPlaying(int32_t id) {
  if (!Enabled()) return false;
  if (!IsVoiceId(id)) {
    const AudioAsset* asset = Audio_GetAsset(id);
    if (asset == nullptr) return false;
    if (asset->streamed) {
      return Sound_NameEndsWith(asset->fileName.c_str(), ".mp3") && asset->fileName == SoundHardware_MusicFile() &&
             g_Device != nullptr && g_Device->PlayingMP3();
    }
  }
  bool playing = false;
  ForMatchingVoices(id, [&playing](AudioVoice* voice, int32_t) {
    if (HasSource(voice) && SourceState(SourceOf(voice)) == AL_PLAYING) playing = true;
  });
  return playing;
}

bool Audio_Exists(int32_t asset) { return Audio_GetAsset(asset) != nullptr; }

// Answers 1 for streamed, 0 for buffered and -1 for a missing asset.
int32_t Audio_GetType(int32_t asset) {
  const AudioAsset* data = Audio_GetAsset(asset);
  return data == nullptr ? -1 : (data->streamed ? 1 : 0);
}

// The length in seconds comes from the buffer: size divided by channels and bytes per sample gives
// samples, which are divided by frequency. A 176400-byte, 16-bit stereo buffer at 44100 Hz gives
// 176400/2/2 = 44100 samples, so 1.0 s. Stolen voices, missing buffers and OpenAL errors answer
// -1.
double Audio_SoundLength(int32_t id) {
  if (!Enabled()) return -1;
  int32_t index = id;
  if (IsVoiceId(id)) {
    const AudioVoice* voice = VoiceById(id);
    if (voice == nullptr || voice->stolen) return -1;
    index = voice->asset;
  }
  const AudioAsset* asset = Audio_GetAsset(index);
  if (asset == nullptr || asset->buffer == 0) return -1;
  ALint size = 0, bits = 0, channels = 0, frequency = 0;
  alGetError();
  alGetBufferi(asset->buffer, AL_SIZE, &size);
  alGetBufferi(asset->buffer, AL_BITS, &bits);
  alGetBufferi(asset->buffer, AL_CHANNELS, &channels);
  alGetBufferi(asset->buffer, AL_FREQUENCY, &frequency);
  if (alGetError() != AL_NO_ERROR) return -1;
  const uint32_t bytesPerSample = static_cast<uint32_t>(bits) / 8;
  if (channels <= 0 || bytesPerSample == 0 || frequency <= 0) return -1;
  const uint32_t samples = static_cast<uint32_t>(size) / static_cast<uint32_t>(channels) / bytesPerSample;
  return static_cast<double>(samples) / static_cast<double>(frequency);
}

// A voice id sets that voice's source at once. An asset index only stores the pitch, which later
// plays and emitter pitch changes read, and a streamed asset is refused.
void Audio_SoundPitch(int32_t id, float pitch) {
  if (!Enabled()) return;
  if (IsVoiceId(id)) {
    AudioVoice* voice = VoiceById(id);
    if (voice == nullptr || voice->stolen) return;
    voice->pitch = pitch;
    if (HasSource(voice)) alSourcef(SourceOf(voice), AL_PITCH, pitch);
    return;
  }
  AudioAsset* asset = Audio_GetAsset(id);
  if (asset == nullptr) return;
  if (asset->streamed) {
    g_DebugConsole->Output("Pitch setting for music streams not currently supported\n");
    return;
  }
  asset->pitch = pitch;
}

// This only starts a fade; Audio_Tick applies it. A streamed asset instead hands the gain and time
// to the device's music volume.
void Audio_SoundGain(int32_t id, float gain, int32_t timeMs) {
  if (!Enabled()) return;
  if (IsVoiceId(id)) {
    AudioVoice* voice = VoiceById(id);
    if (voice != nullptr && !voice->stolen) StartFade(gain, voice->gain, timeMs, &voice->fadeStep, &voice->fadeStepsLeft);
    return;
  }
  AudioAsset* asset = Audio_GetAsset(id);
  if (asset == nullptr) return;
  if (asset->streamed) {
    if (g_Device != nullptr) g_Device->SetMusicVolume(gain, timeMs);
    return;
  }
  StartFade(gain, asset->gain, timeMs, &asset->fadeStep, &asset->fadeStepsLeft);
}

// Models 0 to 6 index the table below. The call depends on a current context, not on the engine
// being enabled.
void Audio_SetFalloffModel(int32_t model) {
  static const ALenum kModels[] = {AL_NONE,
                                   AL_INVERSE_DISTANCE,
                                   AL_INVERSE_DISTANCE_CLAMPED,
                                   AL_LINEAR_DISTANCE,
                                   AL_LINEAR_DISTANCE_CLAMPED,
                                   AL_EXPONENT_DISTANCE,
                                   AL_EXPONENT_DISTANCE_CLAMPED};
  if (model < 0 || model > 6) {
    g_DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
    return;
  }
  if (HasContext()) alDistanceModel(kModels[model]);
}

// A negative gain is clamped to 0, and the device's music follows over 10 ms.
void Audio_MasterGain(float gain) {
  if (!Enabled()) return;
  const float g = gain < 0.0f ? 0.0f : gain;
  alListenerf(AL_GAIN, g);
  if (g_Device != nullptr) g_Device->SetMusicVolume(g, 10);
}

bool Audio_IsEnabled() { return g_UseNewAudio; }

// --- Emitters -------------------------------------------------------------

int32_t Audio_EmitterCreate() {
  if (!Enabled()) return -1;
  for (size_t i = 0; i < g_Emitters.size(); ++i) {
    AudioEmitter*& slot = g_Emitters[i];
    if (slot == nullptr) slot = new AudioEmitter();
    if (!slot->inUse) {
      // A freed emitter is taken again with the values it had.
      slot->inUse = true;
      return static_cast<int32_t>(i);
    }
  }
  const size_t first = g_Emitters.size();
  g_Emitters.resize(first + 8, nullptr);
  g_Emitters[first] = new AudioEmitter();
  g_Emitters[first]->inUse = true;
  return static_cast<int32_t>(first);
}

// Every unstolen voice of the emitter that holds a slot is stopped through Audio_StopSound, which
// also clears its entry in the list. The emitter object stays allocated and keeps its settings for
// reuse.
void Audio_EmitterFree(int32_t emitter) {
  if (!Enabled()) return;
  AudioEmitter* on = EmitterAt(emitter);
  if (on == nullptr) return;
  for (size_t i = 0; i < on->voices.size(); ++i) {
    AudioVoice* voice = on->voices[i];
    if (voice != nullptr && voice->inUse && !voice->stolen && voice->sourceSlot >= 0) Audio_StopSound(voice->id);
  }
  on->inUse = false;
}

bool Audio_EmitterExists(int32_t emitter) {
  const AudioEmitter* on = EmitterAt(emitter);
  return on != nullptr && on->inUse;
}

void Audio_EmitterPosition(int32_t emitter, float x, float y, float z) {
  AudioEmitter* on = Enabled() ? EmitterAt(emitter) : nullptr;
  if (on != nullptr) Set3(on->position, x, y, z);
}

void Audio_EmitterVelocity(int32_t emitter, float x, float y, float z) {
  AudioEmitter* on = Enabled() ? EmitterAt(emitter) : nullptr;
  if (on != nullptr) Set3(on->velocity, x, y, z);
}

void Audio_EmitterGain(int32_t emitter, float gain) {
  AudioEmitter* on = Enabled() ? EmitterAt(emitter) : nullptr;
  // Writing the check as !(gain >= 0) refuses negatives and NaN alike; the emitter pitch check
  // below does the same.
  if (on == nullptr || !(gain >= 0.0f)) return;
  on->gain = gain;
}

// Live voices are reset to asset pitch times emitter pitch, so a pitch set earlier on a single
// voice is replaced on its source.
void Audio_EmitterPitch(int32_t emitter, float pitch) {
  AudioEmitter* on = Enabled() ? EmitterAt(emitter) : nullptr;
  if (on == nullptr || !(pitch >= 0.0f)) return;
  on->pitch = pitch;
  for (AudioVoice* voice : on->voices) {
    if (voice == nullptr || !voice->inUse || voice->stolen || !HasSource(voice)) continue;
    const AudioAsset* asset = Audio_GetAsset(voice->asset);
    alSourcef(SourceOf(voice), AL_PITCH, (asset != nullptr ? asset->pitch : 1.0f) * on->pitch);
  }
}

// The values are stored for later plays and applied to the emitter's live voices whose source has
// not stopped.
void Audio_EmitterFalloff(int32_t emitter, float reference, float maximum, float factor) {
  AudioEmitter* on = Enabled() ? EmitterAt(emitter) : nullptr;
  if (on == nullptr) return;
  on->falloffReference = reference;
  on->falloffMaximum = maximum;
  on->falloffFactor = factor;
  for (AudioVoice* voice : on->voices) {
    if (voice == nullptr || !voice->inUse || voice->stolen || !HasSource(voice)) continue;
    const ALuint source = SourceOf(voice);
    const ALint state = SourceState(source);
    ReportError("Error getting source state\n");
    if (state == AL_STOPPED) continue;
    alSourcef(source, AL_MAX_DISTANCE, maximum);
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    ReportError("Error updating emitter\n");
  }
}

// Only the emitters' voice lists are emptied; the voices themselves are left as they are.
void Audio_ClearEmitterVoices() {
  if (!Enabled()) return;
  for (AudioEmitter* on : g_Emitters)
    if (on != nullptr) std::fill(on->voices.begin(), on->voices.end(), nullptr);
}

// --- Listener -------------------------------------------------------------

void Audio_ListenerPosition(float x, float y, float z) {
  // The listener setters only store values; Audio_Tick sends them to OpenAL.
  if (g_Listener != nullptr) Set3(g_Listener->position, x, y, z);
}

void Audio_ListenerVelocity(float x, float y, float z) {
  if (g_Listener != nullptr) Set3(g_Listener->velocity, x, y, z);
}

void Audio_ListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
  if (g_Listener == nullptr) return;
  const float values[6] = {atX, atY, atZ, upX, upY, upZ};
  std::memcpy(g_Listener->orientation, values, sizeof(values));
}

// --- Music ----------------------------------------------------------------

void Audio_PlayMusic(int32_t asset, bool loop) {
  // Names that are not music play nothing.
  const AudioAsset* data = Audio_GetAsset(asset);
  // SoundHardware_PlayMusic receives the asset's file name, so music is chosen by file and not by
  // index.
  if (g_Device != nullptr && data != nullptr) SoundHardware_PlayMusic(data->fileName.c_str(), loop);
}

void Audio_StopMusic() {
  if (g_Device != nullptr) g_Device->StopMusic();
}

void Audio_PauseMusic() {
  if (g_Device != nullptr) g_Device->PauseMusic();
}

void Audio_ResumeMusic() {
  if (g_Device != nullptr) g_Device->ResumeMusic();
}

bool Audio_MusicIsPlaying() { return g_Device != nullptr && g_Device->PlayingMP3(); }

void Audio_MusicGain(float gain, int32_t timeMs) {
  if (g_Device != nullptr) g_Device->SetMusicVolume(gain, timeMs);
}

// --- Tick -----------------------------------------------------------------

void Audio_Tick() {
  if (!Enabled()) return;
  if (g_Listener != nullptr && HasContext()) {
    ALenum error;
    alListener3f(AL_POSITION, g_Listener->position[0], g_Listener->position[1], g_Listener->position[2]);
    if ((error = alGetError()) != AL_NO_ERROR) g_DebugConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, g_Listener->velocity[0], g_Listener->velocity[1], g_Listener->velocity[2]);
    if ((error = alGetError()) != AL_NO_ERROR) g_DebugConsole->Output("Error setting listener velocity %d\n", error);
    alListenerfv(AL_ORIENTATION, g_Listener->orientation);
    if ((error = alGetError()) != AL_NO_ERROR)
      g_DebugConsole->Output("Error setting listener orientation %d\n", error);
  }

  for (int32_t i = 0; i < Audio_AssetCount(); ++i) {
    AudioAsset* asset = Audio_GetAsset(i);
    if (asset != nullptr) AdvanceFade(&asset->gain, asset->fadeStep, &asset->fadeStepsLeft);
  }

  for (AudioVoice* voice : g_Voices) {
    // Fades advance for every voice, including free or stolen ones, before the checks below.
    AdvanceFade(&voice->gain, voice->fadeStep, &voice->fadeStepsLeft);
    if (!voice->inUse || voice->stolen || !HasSource(voice)) continue;
    const AudioAsset* asset = Audio_GetAsset(voice->asset);
    float gain = (asset != nullptr ? asset->gain : 1.0f) * voice->gain;
    if (voice->emitter != nullptr) gain *= voice->emitter->gain;
    alSourcef(SourceOf(voice), AL_GAIN, gain);
  }

  for (AudioEmitter* on : g_Emitters) {
    if (on == nullptr || !on->inUse) continue;
    for (AudioVoice*& slot : on->voices) {
      AudioVoice* voice = slot;
      if (voice == nullptr || !voice->inUse || voice->stolen || !HasSource(voice)) continue;
      const ALuint source = SourceOf(voice);
      const ALint state = SourceState(source);
      ReportError("Error getting source state\n");
      // The slot is cleared here directly rather than through RemoveVoice, because the loop
      // already holds a reference to it.
      if (state == AL_STOPPED) {
        // The voice has finished: it leaves the emitter.
        voice->inUse = false;
        voice->stolen = false;
        voice->emitter = nullptr;
        slot = nullptr;
        continue;
      }
      alSourcefv(source, AL_POSITION, on->position);
      alSourcefv(source, AL_VELOCITY, on->velocity);
      ReportError("Error updating emitter\n");
    }
  }
}

// --- Lifetime -------------------------------------------------------------

void Audio_ReleaseDeviceObjects() {
  // Every voice loses its source, and g_PoolMade turns false, so a channel-count change does not
  // build a pool until Audio_Init runs again. Buffers are released only while a context is
  // current.
  DeletePool();
  g_PoolMade = false;
  for (AudioVoice* voice : g_Voices) {
    Release(voice);
    voice->sourceSlot = -1;
  }
  if (HasContext()) Audio_ReleaseBuffers();
}

const std::vector<AudioVoice*>& Audio_Voices() { return g_Voices; }
const std::vector<AudioEmitter*>& Audio_Emitters() { return g_Emitters; }
const AudioListener* Audio_Listener() { return g_Listener.get(); }
int32_t Audio_ChannelCount() { return g_ChannelCount; }
const std::vector<uint32_t>& Audio_SourcePool() { return g_Pool; }

// Returns every engine value to its starting state and deletes all voices and emitters, so ids
// start again from kAudioVoiceIdBase.
void Audio_Reset() {
  Audio_ReleaseDeviceObjects();
  for (AudioVoice* voice : g_Voices) delete voice;
  g_Voices.clear();
  for (AudioEmitter* on : g_Emitters) delete on;
  g_Emitters.clear();
  g_Listener.reset();
  g_ChannelCount = kAudioDefaultChannels;
  g_NextVoiceId = kAudioVoiceIdBase;
  g_Device = nullptr;
}
