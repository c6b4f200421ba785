// Sound resource built-ins over the sound table.  While the game plays its
// sounds through the audio engine, the rows that load or change sounds do
// nothing: their sounds are the engine's assets.
#include "Code/Code_Error.h"
#include "Function/Function_Resource.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"

namespace {

// While the audio engine is in use, an index counts as a sound if either the sound table or the
// engine knows it. Otherwise only the sound table is asked.
void F_SoundExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  bool exists = Sound_Exists(index);
  if (g_UseNewAudio) exists = exists || Audio_Exists(index);
  result.SetReal(exists ? 1.0 : 0.0);
}

// A missing sound, where Sound_Get answers null, gives -1; otherwise the kind field is returned as
// it is stored.
void F_SoundGetKind(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CSound* sound = Sound_Get(ArgInt(argc, args, 0));
  result.SetReal(sound != nullptr ? sound->kind : -1);
}

// The answer is -1 for a missing sound, else 1 or 0 from the preload flag.
void F_SoundGetPreload(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CSound* sound = Sound_Get(ArgInt(argc, args, 0));
  result.SetReal(sound == nullptr ? -1.0 : sound->preload ? 1.0 : 0.0);
}

// Under the audio engine this returns before setting result and without loading anything.
void F_SoundAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (g_UseNewAudio) return;
  result.SetReal(Sound_Add(ArgText(argc, args, 0), ArgInt(argc, args, 1), ArgFlag(argc, args, 2)));
}

// The audio-engine test comes before the existence test, so under the engine even a bad index
// reports nothing.
void F_SoundReplace(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (g_UseNewAudio) return;
  const int32_t index = ArgInt(argc, args, 0);
  if (!Sound_Exists(index)) {
    Error_ReportRunTime("Trying to replace non-existing sound.", false);
    return;
  }
  const bool replaced = Sound_Replace(index, ArgText(argc, args, 1), ArgInt(argc, args, 2), ArgFlag(argc, args, 3));
  result.SetReal(replaced ? 1.0 : 0.0);
}

void F_SoundDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (g_UseNewAudio) return;
  const int32_t index = ArgInt(argc, args, 0);
  if (!Sound_Exists(index)) {
    Error_ReportRunTime("Trying to delete non-existing sound.", false);
    return;
  }
  result.SetReal(Sound_Delete(index) ? 1.0 : 0.0);
}

// A missing sound is skipped without any report, for restore and discard alike.
void F_SoundRestore(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (g_UseNewAudio) return;
  if (CSound* sound = Sound_Get(ArgInt(argc, args, 0))) sound->Restore();
}

void F_SoundDiscard(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (g_UseNewAudio) return;
  if (CSound* sound = Sound_Get(ArgInt(argc, args, 0))) sound->Discard();
}

}  // namespace

// sound_exists has its own handler instead of F_ResourceExists, because it may have to ask two
// tables.
void Resource_AddSoundFunctions() {
  static const ResourceRow kRows[] = {
      {"sound_exists", F_SoundExists, 1},
      {"sound_name", F_ResourceName<Sound_GetName>, 1},
      {"sound_get_name", F_ResourceName<Sound_GetName>, 1},
      {"sound_get_kind", F_SoundGetKind, 1},
      {"sound_get_preload", F_SoundGetPreload, 1},
      {"sound_add", F_SoundAdd, 3},
      {"sound_replace", F_SoundReplace, 4},
      {"sound_delete", F_SoundDelete, 1},
      {"sound_restore", F_SoundRestore, 1},
      {"sound_discard", F_SoundDiscard, 1},
  };
  Resource_AddRows(kRows);
}
