// Sounds in the game description, the SOND and AUDO chunks, and the music
// files placed beside the game file.
//
// A WAVE file is embedded in AUDO and its sound is written under the file
// name "<name>.wav".  An Ogg Vorbis file is music: its sound is written under
// the file name "<name>.mp3" (music names end in ".mp3"), and the file itself
// is copied to "<name in lower case>.ogg" in the game file's folder, where
// the music stream looks for it.  Sound names are constants in all code.
#include <json-c/json.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// Set only by Pack_InstallSoundNames, which stores the game's address and copies nothing, so that
// game must stay alive and in place for as long as sound names are looked up.
const PackGame* g_NamingGame = nullptr;
// Returns the index of the first sound whose name matches exactly, case included, or -1 when the
// names are not installed, the name is null or no sound has it.
int32_t FindSoundByName(const char* name) {
  if (g_NamingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_NamingGame->sounds.size(); i++)
    if (g_NamingGame->sounds[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// A suffix longer than the text is a plain false, never an out-of-range compare; "a.wav" against
// ".wav" compares from position 1.
bool EndsWith(const std::string& text, const char* ending) {
  const size_t m = std::strlen(ending);
  return text.size() >= m && text.compare(text.size() - m, m, ending) == 0;
}

std::string Lower(const std::string& text) {
  std::string out = text;
  // Each char goes through unsigned char first, because std::tolower on a negative char value is
  // undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An absent key succeeds and leaves *out alone, so the caller's default stands. Integers are
// accepted too, and both bounds are inclusive: a volume of 1 passes, 1.01 fails. The message names
// only the key, and the caller adds the sound.
bool Number(json_object* entry, const char* key, double low, double high, double* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(entry, key, &member)) return true;
  if (!json_object_is_type(member, json_type_double) && !json_object_is_type(member, json_type_int))
    return Pack_Fail(error, std::string("\"") + key + "\" must be a number");
  const double value = json_object_get_double(member);
  if (value < low || value > high) return Pack_Fail(error, std::string("\"") + key + "\" is out of range");
  *out = value;
  return true;
}

// Only a JSON integer passes, so 2.0 is rejected. json-c holds integers as 64 bits, hence the
// check against the int32 range before narrowing.
bool Integer(json_object* entry, const char* key, int32_t* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(entry, key, &member)) return true;
  if (!json_object_is_type(member, json_type_int)) return Pack_Fail(error, std::string("\"") + key + "\" must be an integer");
  const int64_t value = json_object_get_int64(member);
  if (value < INT32_MIN || value > INT32_MAX) return Pack_Fail(error, std::string("\"") + key + "\" is out of range");
  *out = static_cast<int32_t>(value);
  return true;
}

// On failure the sound may already be partly filled, but the caller then drops it.
bool ReadSound(json_object* entry, const std::string& folder, PackSound* sound, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
      !json_object_is_type(member, json_type_string) || std::strlen(json_object_get_string(member)) == 0)
    return Pack_Fail(error, "a sound must be an object with a \"name\"");
  sound->name = json_object_get_string(member);
  const std::string what = "sound \"" + sound->name + "\": ";
  if (!json_object_object_get_ex(entry, "file", &member) || !json_object_is_type(member, json_type_string))
    return Pack_Fail(error, what + "\"file\" is missing");
  sound->file = json_object_get_string(member);
  // The extension is matched case-insensitively, so "Theme.OGG" is music and "hit.Wav" is a wave.
  const std::string lower = Lower(sound->file);
  if (EndsWith(lower, ".wav")) {
    sound->music = false;
  } else if (EndsWith(lower, ".ogg")) {
    sound->music = true;
  } else {
    return Pack_Fail(error, what + "\"file\" must be a .wav or .ogg file");
  }
  std::string bytes;
  // The file name is appended straight to folder, so folder must already end with its separator.
  if (!Pack_ReadText(folder + sound->file, &bytes)) return Pack_Fail(error, what + "cannot read " + folder + sound->file);
  // The 12-byte minimum matters, because compare(8, ...) on a string shorter than 8 bytes would
  // throw. A short Ogg file simply fails to match "OggS".
  const bool valid = sound->music ? bytes.compare(0, 4, "OggS") == 0
                                  : bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 &&
                                        bytes.compare(8, 4, "WAVE") == 0;
  if (!valid) return Pack_Fail(error, what + sound->file + (sound->music ? " is not an Ogg file" : " is not a WAVE file"));
  sound->bytes.assign(bytes.begin(), bytes.end());
  // This is only the default for "kind": 1 for music, 0 for a wave. Integer below replaces it when
  // the key is present.
  sound->kind = sound->music ? 1 : 0;
  bool preload = true;
  if (json_object_object_get_ex(entry, "preload", &member)) {
    if (!json_object_is_type(member, json_type_boolean)) return Pack_Fail(error, what + "\"preload\" must be true or false");
    preload = json_object_get_boolean(member) != 0;
  }
  sound->preload = preload;
  // The message is built from *error before Pack_Fail overwrites it, giving for example: sound
  // "boom": "volume" is out of range.
  if (!Integer(entry, "kind", &sound->kind, error) || !Integer(entry, "effects", &sound->effects, error) ||
      !Number(entry, "volume", 0.0, 1.0, &sound->volume, error) || !Number(entry, "pan", -1.0, 1.0, &sound->pan, error))
    return Pack_Fail(error, what + *error);
  return true;
}

// A music sound "Theme" is named "Theme.mp3" here, even though its file on disk is "theme.ogg".
std::string FileName(const PackSound& sound) { return sound.name + (sound.music ? ".mp3" : ".wav"); }

// The double is narrowed to float and its bit pattern is written as a U32. memcpy keeps that copy
// free of aliasing rules.
void Float(GameFileWriter& w, double value) {
  const float f = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof(bits));
  w.U32(bits);
}

}  // namespace

// Stops at the first bad entry and returns false. Sounds read before it stay in game->sounds.
// Duplicate names are not rejected here; a lookup finds the first one.
bool Pack_ReadSounds(json_object* sounds, const std::string& folder, PackGame* game, std::string* error) {
  if (!json_object_is_type(sounds, json_type_array)) return Pack_Fail(error, "\"sounds\" must be an array");
  for (size_t i = 0; i < json_object_array_length(sounds); i++) {
    PackSound sound;
    if (!ReadSound(json_object_array_get_idx(sounds, i), folder, &sound, error)) return false;
    game->sounds.push_back(sound);
  }
  return true;
}

void Pack_InstallSoundNames(const PackGame& game) {
  g_NamingGame = &game;
  g_ConstantResourceFinders[eCRK_Sound] = FindSoundByName;
}

// Without sounds neither chunk is written. Otherwise SOND always comes before AUDO, and both use
// the same numbering of waves.
void Pack_WriteSounds(const PackGame& game, GameFileWriter& w) {
  if (game.sounds.empty()) return;
  // Each WAVE file is one AUDO entry, in sound order; music has none (-1).
  std::vector<int32_t> audo;
  int32_t waves = 0;
  // For example wave, music, wave gives audo {0, -1, 1} and waves = 2.
  for (const PackSound& sound : game.sounds) audo.push_back(sound.music ? -1 : waves++);

  w.BeginChunk("SOND");
  const std::vector<int> records = w.OffsetList(game.sounds.size());
  for (size_t i = 0; i < game.sounds.size(); i++) {
    const PackSound& sound = game.sounds[i];
    w.Place(records[i]);
    w.Name(sound.name);
    w.I32(sound.kind);
    w.Name(sound.music ? ".mp3" : ".wav");
    w.Name(FileName(sound));
    w.I32(sound.effects);
    Float(w, sound.volume);
    Float(w, sound.pan);
    w.I32(sound.preload ? 1 : 0);
    w.I32(audo[i]);
  }
  w.EndChunk();

  w.BeginChunk("AUDO");
  // at counts the waves in the same sound order as the audo numbering above, so AUDO entry k holds
  // the wave that SOND refers to as k.
  const std::vector<int> entries = w.OffsetList(static_cast<size_t>(waves));
  int32_t at = 0;
  for (const PackSound& sound : game.sounds) {
    if (sound.music) continue;
    w.Place(entries[static_cast<size_t>(at++)]);
    // Each entry is a byte count followed by the file's bytes. Align4 pads after it, because a
    // WAVE can have any length.
    w.I32(static_cast<int32_t>(sound.bytes.size()));
    w.Bytes(sound.bytes.data(), sound.bytes.size());
    w.Align4();
  }
  w.EndChunk();
}

// Only '/' separates folders. With none, the music goes to the current directory. The name is
// lowercased, so "Theme" becomes "theme.ogg", and an existing file is overwritten. The stream is
// checked once, after the write, which catches both a failed open and a failed write.
bool Pack_PlaceMusic(const PackGame& game, const std::string& gameFile, std::string* error) {
  const size_t slash = gameFile.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : gameFile.substr(0, slash + 1);
  for (const PackSound& sound : game.sounds) {
    if (!sound.music) continue;
    const std::string path = folder + Lower(sound.name) + ".ogg";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sound.bytes.data()), static_cast<std::streamsize>(sound.bytes.size()));
    if (!out) return Pack_Fail(error, "cannot write " + path);
  }
  return true;
}
