// The sound and audio built-ins: thin handlers over the sound table, the
// sound hardware layer and the audio engine.  Indices, ids, counts, models,
// times and flags are rounded to integers (ties to even); positions, gains,
// pitches, priorities and falloff values go on as single-precision reals.  A
// handler whose result is none leaves the result as the caller prepared it.
#include "Function/Function_Sound.h"

#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Sound/Audio_Main.h"
#include "Sound/Linux/Sound_CDM.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Main.h"
#include "Sound/Sound_Services.h"

namespace {

// The argument at i (the real 0 past the count, so that a short call never
// reads outside the array).
const CValue& Arg(int argc, const CValue* args, int i) {
  // Static, so the returned reference stays valid after Arg returns; one shared default value
  // stands in for every argument past the count.
  static const CValue kZero;
  // Only the upper bound is tested; every caller in this file passes an index of 0 or more, so
  // that is the one way to run past the array.
  return i < argc ? args[i] : kZero;
}
// Rounds ties to even, so an index of 2.5 picks 2 and 3.5 picks 4. A missing argument gives 0.
int32_t Int(int argc, const CValue* args, int i) { return Num::RoundToInt32(Arg(argc, args, i).val); }
// Narrows the double to float. Past 2^24, not every whole number survives, so very large positions
// or gains lose exactness here.
float Float(int argc, const CValue* args, int i) { return static_cast<float>(Arg(argc, args, i).val); }
// True only when the rounded value is above zero: 0.5 rounds to 0 and is false, 0.6 rounds to 1
// and is true, and any negative value is false.
bool Flag(int argc, const CValue* args, int i) { return Int(argc, args, i) > 0; }

// The legacy sound functions do nothing while the audio engine is selected
// or sound is off.
bool LegacyOff() { return g_UseNewAudio || g_NoAudio; }

// The sound named by the first argument, or null after reporting.
CSound* SoundArg(int argc, const CValue* args) {
  // The index is rounded first, so 1.5 and 2.4 both look up sound 2.
  CSound* sound = Sound_Get(Int(argc, args, 0));
  // Reporting here lets each caller just test for null and stop, with no message of its own.
  if (sound == nullptr) Error_ReportRunTime("Sound does not exist.", false);
  return sound;
}

// Shared by sound_play and sound_loop, which differ only in the loop flag passed to the hardware
// layer.
void PlayLegacy(int argc, const CValue* args, bool loop) {
  if (LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  if (sound == nullptr) return;
  // The id is read once and used for both hardware calls, so play and volume go to the same voice.
  const int32_t id = sound->GetSoundId();
  SoundHardware_Play(sound->fileName.c_str(), id, loop);
  // The stored volume is reapplied on every play. A level set by sound_volume therefore carries
  // over to later plays, while a sound_fade level does not.
  SoundHardware_SetVolume(id, sound->volume, 1);
}

// The effect and 3D functions: check the switches (where they do), check
// the sound, restore it, and hand the values after the sound to the hardware
// layer's entry point, which has no effect on this platform.
template <typename Apply>
void SoundSetting(int argc, const CValue* args, bool checkSwitches, int valueCount, Apply apply) {
  // Only the 3D velocity, distance and cone calls pass false. They reach the sound check even
  // while the audio engine is selected or sound is off.
  if (checkSwitches && LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  if (sound == nullptr) return;
  // Zero-filled, so a value the call did not supply reaches the hardware layer as 0 rather than as
  // leftover memory.
  double values[8] = {};
  // Values start at argument 1 because argument 0 is the sound. sound_effect_chorus, with
  // valueCount 7, copies arguments 1..7 into values[0..6]. The cap of 8 keeps a larger count
  // inside the array.
  for (int i = 0; i < valueCount && i < 8; ++i) values[i] = Arg(argc, args, i + 1).val;
  // The hardware entry point gets the sound id and the raw doubles. Lambdas pick single fields
  // where an entry point takes separate parameters.
  apply(sound->GetSoundId(), values);
}

}  // namespace

// --- Legacy sound functions -----------------------------------------------

void F_SoundPlay(CValue&, CInstance*, CInstance*, int argc, CValue* args) { PlayLegacy(argc, args, false); }

// Same path as F_SoundPlay, with the loop flag set so the hardware layer repeats the sound.
void F_SoundLoop(CValue&, CInstance*, CInstance*, int argc, CValue* args) { PlayLegacy(argc, args, true); }

void F_SoundStop(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Checked before the sound lookup, so a missing sound is not reported while the legacy functions
  // are off.
  if (LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  // The hardware layer is given both the file name and the id, the same pair that PlayLegacy
  // started the sound with.
  if (sound != nullptr) SoundHardware_Stop(sound->fileName.c_str(), sound->GetSoundId());
}

void F_SoundStopAll(CValue&, CInstance*, CInstance*, int, CValue*) {
  // Needs no sound, so nothing can be reported here. It simply does nothing while the legacy
  // switches are off.
  if (!LegacyOff()) SoundHardware_StopAll();
}

// The only legacy query. While the switches are off, it returns without touching the result.
void F_SoundIsplaying(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (LegacyOff()) return;
  // Uses Sound_Get directly rather than SoundArg, so a missing sound answers 0 without a report.
  CSound* sound = Sound_Get(Int(argc, args, 0));
  // Short-circuits on null, so the hardware layer is only asked about sounds that exist.
  const bool playing = sound != nullptr && SoundHardware_IsPlaying(sound->fileName.c_str(), sound->GetSoundId());
  result.SetReal(playing ? 1 : 0);
}

// The new volume is both stored and sent. The stored copy is what PlayLegacy applies on each later
// play.
void F_SoundVolume(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  if (sound == nullptr) return;
  // Kept as the raw double, with no clamping, so any range the caller gives is stored.
  sound->volume = Arg(argc, args, 1).val;
  SoundHardware_SetVolume(sound->GetSoundId(), sound->volume, 1);
}

// Unlike sound_volume, the target level is sent but not stored. The next sound_play or sound_loop
// returns to sound->volume.
void F_SoundFade(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  // The third argument is rounded ties to even before it goes to the hardware layer with the
  // level.
  if (sound != nullptr) SoundHardware_SetVolume(sound->GetSoundId(), Arg(argc, args, 1).val, Int(argc, args, 2));
}

void F_SoundPan(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (LegacyOff()) return;
  CSound* sound = SoundArg(argc, args);
  // The pan is passed as the raw double, unrounded.
  if (sound != nullptr) SoundHardware_SetPan(sound->GetSoundId(), Arg(argc, args, 1).val);
}

void F_SoundBackgroundTempo(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // A global setting with no sound argument, so argument 0 is the tempo itself.
  if (!LegacyOff()) SoundHardware_SetBackgroundTempo(Arg(argc, args, 0).val);
}

void F_SoundGlobalVolume(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The master volume goes through Float, so it is narrowed to single precision unlike the
  // per-sound volume.
  if (!LegacyOff()) SoundHardware_SetMasterVolume(Float(argc, args, 0));
}

void F_SoundSetSearchDirectory(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Passes the text of argument 0 straight to the hardware layer.
  if (!LegacyOff()) SoundHardware_SetSearchDirectory(Arg(argc, args, 0).Text());
}

// --- Sound effect and 3D functions ----------------------------------------

void F_SoundEffectSet(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The single value is rounded ties to even before the call; the other effect values go on as
  // doubles. Every registered count in this section is valueCount plus one, for the sound
  // argument.
  SoundSetting(argc, args, true, 1, [](int32_t id, const double* v) {
    SoundHardware_SetEffects(id, Num::RoundToInt32(v[0]));
  });
}

void F_SoundEffectChorus(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Seven values after the sound, matching the eight arguments registered for sound_effect_chorus.
  SoundSetting(argc, args, true, 7, SoundHardware_SetChorus);
}

void F_SoundEffectCompressor(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Six values after the sound (seven registered arguments).
  SoundSetting(argc, args, true, 6, SoundHardware_SetCompressor);
}

void F_SoundEffectEcho(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Five values after the sound (six registered arguments).
  SoundSetting(argc, args, true, 5, SoundHardware_SetEcho);
}

void F_SoundEffectFlanger(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Seven values after the sound, the same shape as chorus.
  SoundSetting(argc, args, true, 7, SoundHardware_SetFlanger);
}

void F_SoundEffectGargle(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Two values after the sound (three registered arguments).
  SoundSetting(argc, args, true, 2, SoundHardware_SetGargle);
}

void F_SoundEffectEqualizer(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Three values after the sound (four registered arguments).
  SoundSetting(argc, args, true, 3, SoundHardware_SetEqualizer);
}

void F_SoundEffectReverb(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Four values after the sound (five registered arguments).
  SoundSetting(argc, args, true, 4, SoundHardware_SetReverb);
}

void F_Sound3DSetSoundPosition(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The three coordinates are read from arguments 1..3 into values[0..2], then passed unrounded.
  SoundSetting(argc, args, true, 3, [](int32_t id, const double* v) { SoundHardware_Set3DPosition(id, v[0], v[1], v[2]); });
}

// The remaining 3D functions do not look at the switches.
void F_Sound3DSetSoundVelocity(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The switches are skipped, but a missing sound is still reported through SoundArg.
  SoundSetting(argc, args, false, 3, [](int32_t id, const double* v) { SoundHardware_Set3DVelocity(id, v[0], v[1], v[2]); });
}

void F_Sound3DSetSoundDistance(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Two values after the sound, passed as separate parameters by the lambda.
  SoundSetting(argc, args, false, 2, [](int32_t id, const double* v) { SoundHardware_Set3DDistance(id, v[0], v[1]); });
}

void F_Sound3DSetSoundCone(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Six values after the sound, handed over as the array.
  SoundSetting(argc, args, false, 6, SoundHardware_Set3DCone);
}

// --- CD audio and MCI -----------------------------------------------------

void F_CDInit(CValue&, CInstance*, CInstance*, int, CValue*) { CD_Init(); }
// The answer is 1 whatever CD_Present does, since its return is not used.
void F_CDPresent(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Present();
  result.SetReal(1);
}
// Fixed at 0 after the call. Each CD query below follows the same pattern, calling the back-end
// and then answering 0.
void F_CDNumber(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Number();
  result.SetReal(0);
}
void F_CDPlaying(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Playing();
  result.SetReal(0);
}
void F_CDPaused(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Paused();
  result.SetReal(0);
}
void F_CDTrack(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Track();
  result.SetReal(0);
}
void F_CDLength(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Length();
  result.SetReal(0);
}
void F_CDTrackLength(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The track number is rounded ties to even before the call. The answer is still fixed at 0.
  CD_TrackLength(Int(argc, args, 0));
  result.SetReal(0);
}
void F_CDPosition(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_Position();
  result.SetReal(0);
}
void F_CDTrackPosition(CValue& result, CInstance*, CInstance*, int, CValue*) {
  CD_TrackPosition();
  result.SetReal(0);
}
// Both arguments are rounded ties to even; a missing second argument arrives as 0.
void F_CDPlay(CValue&, CInstance*, CInstance*, int argc, CValue* args) { CD_Play(Int(argc, args, 0), Int(argc, args, 1)); }
void F_CDStop(CValue&, CInstance*, CInstance*, int, CValue*) { CD_Stop(); }
void F_CDPause(CValue&, CInstance*, CInstance*, int, CValue*) { CD_Pause(); }
void F_CDResume(CValue&, CInstance*, CInstance*, int, CValue*) { CD_Resume(); }
void F_CDSetPosition(CValue&, CInstance*, CInstance*, int argc, CValue* args) { CD_SetPosition(Int(argc, args, 0)); }
void F_CDSetTrackPosition(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  CD_SetTrackPosition(Int(argc, args, 0));
}
void F_CDOpenDoor(CValue&, CInstance*, CInstance*, int, CValue*) { CD_OpenDoor(); }
void F_CDCloseDoor(CValue&, CInstance*, CInstance*, int, CValue*) { CD_CloseDoor(); }

// The command text goes to MCI_Command, but the answer is always the empty string.
void F_MCICommand(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  MCI_Command(Arg(argc, args, 0).Text());
  result.SetString("");
}

// --- Audio engine functions -----------------------------------------------

void F_AudioListenerPosition(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // All three coordinates go through Float, so the listener position is single precision.
  Audio_ListenerPosition(Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2));
}

void F_AudioListenerVelocity(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_ListenerVelocity(Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2));
}

void F_AudioListenerOrientation(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Six single-precision values, passed in argument order.
  Audio_ListenerOrientation(Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3),
                            Float(argc, args, 4), Float(argc, args, 5));
}

void F_AudioEmitterPosition(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The emitter id is rounded while its position is narrowed to float, following the split the
  // file applies to ids and positions.
  Audio_EmitterPosition(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
}

void F_AudioEmitterVelocity(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_EmitterVelocity(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
}

// Converts the engine's enabled state to 1 or 0.
void F_AudioSystem(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Audio_IsEnabled() ? 1 : 0); }

// The answer is whatever id the engine returns for the new emitter.
void F_AudioEmitterCreate(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(Audio_EmitterCreate());
}

void F_AudioEmitterFree(CValue&, CInstance*, CInstance*, int argc, CValue* args) { Audio_EmitterFree(Int(argc, args, 0)); }

// The first and third arguments are rounded; the second passes as a float.
void F_AudioPlaySound(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Audio_PlaySoundSimple(Int(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2)));
}

void F_AudioPlaySoundOn(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Three rounded arguments, then one float.
  result.SetReal(Audio_PlaySound(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Float(argc, args, 3)));
}

void F_AudioPlaySoundAt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Arguments 1..6 and 8 are narrowed to float; the sound index and argument 7 are rounded.
  result.SetReal(Audio_PlaySoundAt(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3),
                                   Float(argc, args, 4), Float(argc, args, 5), Float(argc, args, 6),
                                   Int(argc, args, 7), Float(argc, args, 8)));
}

void F_AudioFalloffSetModel(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_SetFalloffModel(Int(argc, args, 0));
}

void F_AudioStopSound(CValue&, CInstance*, CInstance*, int argc, CValue* args) { Audio_StopSound(Int(argc, args, 0)); }
void F_AudioPauseSound(CValue&, CInstance*, CInstance*, int argc, CValue* args) { Audio_PauseSound(Int(argc, args, 0)); }
void F_AudioResumeSound(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_ResumeSound(Int(argc, args, 0));
}
void F_AudioPauseAll(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_PauseAll(); }
void F_AudioResumeAll(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_ResumeAll(); }

// The engine's yes or no becomes 1 or 0.
void F_AudioIsPlaying(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Audio_IsPlaying(Int(argc, args, 0)) ? 1 : 0);
}

void F_AudioExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Audio_Exists(Int(argc, args, 0)) ? 1 : 0);
}

void F_AudioMasterGain(CValue&, CInstance*, CInstance*, int argc, CValue* args) { Audio_MasterGain(Float(argc, args, 0)); }

void F_AudioEmitterExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Audio_EmitterExists(Int(argc, args, 0)) ? 1 : 0);
}

// The engine's type value is returned as a real, unchanged.
void F_AudioGetType(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Audio_GetType(Int(argc, args, 0)));
}

void F_AudioEmitterGain(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_EmitterGain(Int(argc, args, 0), Float(argc, args, 1));
}

void F_AudioEmitterPitch(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_EmitterPitch(Int(argc, args, 0), Float(argc, args, 1));
}

void F_AudioEmitterFalloff(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_EmitterFalloff(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
}

void F_AudioChannelNum(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The channel count is rounded ties to even, so 2.5 requests 2 channels.
  Audio_SetChannelCount(Int(argc, args, 0));
}

void F_AudioPlayMusic(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The second argument goes through Flag, so 0.5 counts as false and 1 as true.
  Audio_PlayMusic(Int(argc, args, 0), Flag(argc, args, 1));
}

void F_AudioStopMusic(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_StopMusic(); }
void F_AudioPauseMusic(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_PauseMusic(); }
void F_AudioResumeMusic(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_ResumeMusic(); }

void F_AudioMusicIsPlaying(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(Audio_MusicIsPlaying() ? 1 : 0);
}

void F_AudioMusicGain(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The gain is single precision, and the second argument is rounded.
  Audio_MusicGain(Float(argc, args, 0), Int(argc, args, 1));
}

void F_AudioSoundGain(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The sound index and the third argument are rounded; the gain is a float.
  Audio_SoundGain(Int(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2));
}

void F_AudioSoundPitch(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  Audio_SoundPitch(Int(argc, args, 0), Float(argc, args, 1));
}

void F_AudioStopAll(CValue&, CInstance*, CInstance*, int, CValue*) { Audio_StopAll(); }

void F_AudioSoundLength(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The engine's length is returned as a real.
  result.SetReal(Audio_SoundLength(Int(argc, args, 0)));
}

// --- Registration ---------------------------------------------------------

void InitSoundFunctions() {
  // A row pairs a script name with its handler and the argument count the caller must supply.
  static const struct {
    const char* name;
    FunctionHandler handler;
    int32_t argc;
  } kRows[] = {
      {"sound_play", F_SoundPlay, 1},
      {"sound_loop", F_SoundLoop, 1},
      {"sound_stop", F_SoundStop, 1},
      {"sound_stop_all", F_SoundStopAll, 0},
      {"sound_isplaying", F_SoundIsplaying, 1},
      {"sound_volume", F_SoundVolume, 2},
      {"sound_fade", F_SoundFade, 3},
      {"sound_pan", F_SoundPan, 2},
      {"sound_background_tempo", F_SoundBackgroundTempo, 1},
      {"sound_global_volume", F_SoundGlobalVolume, 1},
      {"sound_set_search_directory", F_SoundSetSearchDirectory, 1},
      {"sound_effect_set", F_SoundEffectSet, 2},
      {"sound_effect_chorus", F_SoundEffectChorus, 8},
      {"sound_effect_compressor", F_SoundEffectCompressor, 7},
      {"sound_effect_echo", F_SoundEffectEcho, 6},
      {"sound_effect_flanger", F_SoundEffectFlanger, 8},
      {"sound_effect_gargle", F_SoundEffectGargle, 3},
      {"sound_effect_equalizer", F_SoundEffectEqualizer, 4},
      {"sound_effect_reverb", F_SoundEffectReverb, 5},
      {"sound_3d_set_sound_position", F_Sound3DSetSoundPosition, 4},
      {"sound_3d_set_sound_velocity", F_Sound3DSetSoundVelocity, 4},
      {"sound_3d_set_sound_distance", F_Sound3DSetSoundDistance, 3},
      {"sound_3d_set_sound_cone", F_Sound3DSetSoundCone, 7},
      {"cd_init", F_CDInit, 0},
      {"cd_present", F_CDPresent, 0},
      {"cd_number", F_CDNumber, 0},
      {"cd_playing", F_CDPlaying, 0},
      {"cd_paused", F_CDPaused, 0},
      {"cd_track", F_CDTrack, 0},
      {"cd_length", F_CDLength, 0},
      {"cd_track_length", F_CDTrackLength, 1},
      {"cd_position", F_CDPosition, 0},
      {"cd_track_position", F_CDTrackPosition, 0},
      {"cd_play", F_CDPlay, 2},
      {"cd_stop", F_CDStop, 0},
      {"cd_pause", F_CDPause, 0},
      {"cd_resume", F_CDResume, 0},
      {"cd_set_position", F_CDSetPosition, 1},
      {"cd_set_track_position", F_CDSetTrackPosition, 1},
      {"cd_open_door", F_CDOpenDoor, 0},
      {"cd_close_door", F_CDCloseDoor, 0},
      {"MCI_command", F_MCICommand, 1},
      {"audio_listener_position", F_AudioListenerPosition, 3},
      {"audio_listener_velocity", F_AudioListenerVelocity, 3},
      {"audio_listener_orientation", F_AudioListenerOrientation, 6},
      {"audio_emitter_position", F_AudioEmitterPosition, 4},
      {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
      {"audio_system", F_AudioSystem, 0},
      {"audio_emitter_create", F_AudioEmitterCreate, 0},
      {"audio_emitter_free", F_AudioEmitterFree, 1},
      {"audio_play_sound", F_AudioPlaySound, 3},
      {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
      {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
      {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
      {"audio_stop_sound", F_AudioStopSound, 1},
      {"audio_pause_sound", F_AudioPauseSound, 1},
      {"audio_resume_sound", F_AudioResumeSound, 1},
      {"audio_pause_all", F_AudioPauseAll, 0},
      {"audio_resume_all", F_AudioResumeAll, 0},
      {"audio_is_playing", F_AudioIsPlaying, 1},
      {"audio_exists", F_AudioExists, 1},
      {"audio_master_gain", F_AudioMasterGain, 1},
      {"audio_emitter_exists", F_AudioEmitterExists, 1},
      {"audio_get_type", F_AudioGetType, 1},
      {"audio_emitter_gain", F_AudioEmitterGain, 2},
      {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
      {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
      {"audio_channel_num", F_AudioChannelNum, 1},
      {"audio_play_music", F_AudioPlayMusic, 2},
      {"audio_stop_music", F_AudioStopMusic, 0},
      {"audio_pause_music", F_AudioPauseMusic, 0},
      {"audio_resume_music", F_AudioResumeMusic, 0},
      {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
      {"audio_music_gain", F_AudioMusicGain, 2},
      {"audio_sound_gain", F_AudioSoundGain, 3},
      {"audio_sound_pitch", F_AudioSoundPitch, 2},
      {"audio_stop_all", F_AudioStopAll, 0},
      {"audio_sound_length", F_AudioSoundLength, 1},
  };
  // Rows are added in table order, each with its own declared argument count.
  for (const auto& row : kRows) Code_Function_Add(row.name, row.handler, row.argc);
}
