// The sound_* and audio_* built-ins, the sound effect and 3D sound built-ins
// and the CD audio built-ins.
//
// The legacy sound functions work on the sound table through the sound
// hardware layer and do nothing at all while the audio engine is selected or
// "-noaudio" is given; the audio functions forward to the audio engine; the
// effect, 3D and CD functions have no audible effect on this platform.
#pragma once

#include "Code/Code_Function.h"

// InitSoundFunctions (Sound_Services.h) registers the 78 names in their
// fixed order.

void F_SoundPlay(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Each handler below has the same shape as the steam_* handlers that Code_Function_Add registers.
// The answer is written into result, and args holds argc values. self and other are passed through
// but go unnamed and unused in the steam handlers.
void F_SoundLoop(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundStop(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundStopAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundIsplaying(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundVolume(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundFade(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundPan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundBackgroundTempo(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundGlobalVolume(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundSetSearchDirectory(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// The sound effect handlers run from here through F_SoundEffectReverb. Each takes the same five
// parameters as the rest, so nothing in the declarations tells the groups apart except the name
// prefix.
void F_SoundEffectSet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectChorus(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectCompressor(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectEcho(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectFlanger(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectGargle(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectEqualizer(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SoundEffectReverb(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// The four 3D sound handlers follow the effect handlers and come before the CD group.
void F_Sound3DSetSoundPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sound3DSetSoundVelocity(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sound3DSetSoundDistance(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Sound3DSetSoundCone(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// The CD audio handlers run from here through F_CDCloseDoor, and F_MCICommand comes directly after
// them.
void F_CDInit(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPresent(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDNumber(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPlaying(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPaused(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDTrack(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDLength(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDTrackLength(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDTrackPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPlay(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDStop(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDPause(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDResume(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDSetPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDSetTrackPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDOpenDoor(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_CDCloseDoor(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_MCICommand(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// The audio_* handlers start here and run to the end of the list. Listener, emitter, sound and
// music handlers are interleaved rather than kept in separate runs, so search by name when adding
// or changing one.
void F_AudioListenerPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioListenerVelocity(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioListenerOrientation(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterVelocity(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioSystem(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterFree(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPlaySound(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPlaySoundOn(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPlaySoundAt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioFalloffSetModel(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioStopSound(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPauseSound(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioResumeSound(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPauseAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioResumeAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioIsPlaying(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioMasterGain(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioGetType(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterGain(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterPitch(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioEmitterFalloff(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioChannelNum(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPlayMusic(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioStopMusic(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioPauseMusic(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioResumeMusic(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioMusicIsPlaying(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioMusicGain(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioSoundGain(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioSoundPitch(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AudioStopAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// F_AudioSoundLength is the 78th and last declaration, which matches the count given in the note
// above. A handler added here can only be called from scripts once InitSoundFunctions also
// registers it, and that count then no longer holds.
void F_AudioSoundLength(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
