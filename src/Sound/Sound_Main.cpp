// The sound table and its SOND and AUDO loaders.
#include "Sound/Sound_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "Code/Code_Constant.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Services.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"
#include "Support/Support_Stream.h"

namespace {

// LoadFromSOND checks the whole record at once, so its field reads at offsets 4 to 32 stay inside
// the image.
constexpr uint32_t kSoundRecordSize = 36;

// Null entries are holes, so later sounds keep their indices. g_SoundNames runs in parallel, one
// entry per index.
std::vector<std::unique_ptr<CSound>> g_Sounds;
// A hole of the table has no name.
std::vector<std::optional<std::string>> g_SoundNames;

// Takes a memory-manager text into a string and frees it.
std::string TakeText(char* text) {
  // A null text becomes the empty string. The text is freed either way.
  std::string out = text != nullptr ? text : "";
  MemoryManager::Free(text);
  return out;
}

// Reinterprets the 32-bit pattern as a float through memcpy, with no pointer cast.
float ReadFloat(const GameImage& image, uint32_t offset) {
  uint32_t bits = 0;
  image.ReadU32(offset, &bits);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

bool InTable(int32_t index) { return index >= 0 && static_cast<size_t>(index) < g_Sounds.size(); }

}  // namespace

// --- CSound ---------------------------------------------------------------

void CSound::Reset() {
  // In the constructor the member defaults have already run, so data is null, hardwareId is -1 and
  // nothing is freed.
  kind = -1;
  extension.clear();
  fileName.clear();
  volume = 1.0;
  effects = 0;
  pan = 0.0;
  preload = true;
  CStream::Delete(data);
  data = nullptr;
  // Only a restored sound holds an id. -1 means there is no hardware sound to free.
  if (hardwareId >= 0) SoundHardware_Free(hardwareId);
  hardwareId = -1;
}

bool CSound::LoadFromSOND(uint32_t record, const GameImage& image) {
  // Reset comes first, so a record that fails the checks leaves a default sound, not a half-read
  // one.
  Reset();
  const char* ext = nullptr;
  const char* file = nullptr;
  int32_t preloadWord = 0;
  if (!image.Has(record, kSoundRecordSize) || !image.StringField(record + 8, &ext) ||
      !image.StringField(record + 12, &file))
    return false;
  image.ReadI32(record + 4, &kind);
  extension = ext != nullptr ? ext : "";
  fileName = file != nullptr ? file : "";
  image.ReadI32(record + 16, &effects);
  volume = ReadFloat(image, record + 20);
  pan = ReadFloat(image, record + 24);
  image.ReadI32(record + 28, &preloadWord);
  preload = preloadWord != 0;
  // Only the index is stored here. Wave_Init later turns it into waveData.
  image.ReadI32(record + 32, &audoIndex);
  return true;
}

bool CSound::LoadFromFile(const char* path, int32_t newKind, bool newPreload) {
  Reset();
  // Reset has already released any earlier hardware sound, so a missing file leaves an empty sound
  // of kind -1.
  if (path == nullptr || !FileExists(path)) return false;
  extension = TakeText(ExtractFileExt(path));
  fileName = TakeText(ExtractFileName(path));
  data = new CStream();
  data->LoadFromFile(path);
  kind = newKind;
  preload = newPreload;
  // With preload set, the hardware sound is made now. Otherwise GetSoundId makes it on first use.
  if (preload) Restore();
  return true;
}

bool CSound::LoadFromStream(CStream* stream) {
  Reset();
  if (stream == nullptr) return false;
  const int32_t version = stream->ReadInteger();
  // Any other version returns false after Reset, with the version word already taken from the
  // stream.
  if (version != 600 && version != 800) return false;
  kind = stream->ReadInteger();
  char* text = nullptr;
  stream->ReadString(&text);
  extension = TakeText(text);
  text = nullptr;
  stream->ReadString(&text);
  fileName = TakeText(text);
  if (stream->ReadBoolean()) {
    // Version 600 data is skipped. Such a sound restores nothing unless wave data is attached.
    if (version == 800) {
      data = stream->ReadStream();
    } else {
      stream->SkipBlock();
    }
  }
  effects = stream->ReadInteger();
  volume = stream->ReadReal();
  pan = stream->ReadReal();
  preload = stream->ReadBoolean();
  return true;
}

void CSound::Restore() {
  int32_t id = hardwareId;
  // Kind 3 loads no audio and takes a new music row on each restore. A negative kind keeps the
  // current id and only applies the settings again.
  if (kind == 3) {
    id = SoundHardware_CreateFromWave(nullptr, 3);
  } else if (kind >= 0) {
    // Wave data from the game image wins over a data stream loaded at run time.
    if (waveData != nullptr) {
      id = SoundHardware_CreateFromWave(waveData, kind);
    } else if (data != nullptr) {
      id = SoundHardware_CreateFromStream(data, kind);
    } else {
      return;  // nothing to restore
    }
  }
  // Example: kind -1 with no earlier hardware sound keeps id -1 and returns here.
  if (id < 0) return;
  // The hardware sound of an earlier restore is released, not left behind.
  if (hardwareId >= 0 && hardwareId != id) SoundHardware_Free(hardwareId);
  hardwareId = id;
  if (effects > 0) SoundHardware_SetEffects(id, effects);
  // Volume applies at once (time 0). For a music row this sets the music gain.
  SoundHardware_SetVolume(id, volume, 0);
  SoundHardware_SetPan(id, pan);
}

void CSound::PrepareIfPreload() {
  if (preload) Restore();
}

int32_t CSound::GetSoundId() {
  // Restores lazily. A sound with nothing to restore returns -1, and each later call tries again.
  if (hardwareId < 0) Restore();
  return hardwareId;
}

void CSound::Discard() {
  // The data stream and waveData stay, so a later GetSoundId can restore again.
  if (hardwareId >= 0) SoundHardware_Free(hardwareId);
  hardwareId = -1;
}

// --- Chunks ---------------------------------------------------------------

bool Sound_ReadWaveEntries(uint32_t body, uint32_t size, const GameImage& image, std::vector<const uint8_t*>* out) {
  std::vector<uint32_t> list;
  out->clear();
  // OffsetList checks the list against the chunk's end, body + size.
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the AUDO offset list is malformed");
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    int32_t length = 0;
    // Zero offsets are holes and pass unchecked. Any other offset needs a readable, non-negative
    // length with that many bytes after it. Example: offset 100 with length 2000 needs bytes 104
    // to 2103.
    if (list[i] != 0 &&
        (!image.ReadI32(list[i], &length) || length < 0 || !image.Has(list[i] + 4, static_cast<uint32_t>(length)))) {
      Loader_Error("wave %d of the AUDO chunk lies outside the file", static_cast<int>(i));
      // On an error the whole list is dropped, so no sound is attached to part of it.
      out->clear();
      return false;
    }
    out->push_back(list[i] != 0 ? image.Data() + list[i] : nullptr);
  }
  return true;
}

bool Sound_ReadSoundList(uint32_t body, uint32_t size, const GameImage& image, std::vector<uint32_t>* out) {
  if (image.OffsetList(body, body + size, out)) return true;
  Loader_Error("the SOND offset list is malformed");
  return false;
}

void Sound_FreeAll() {
  g_Sounds.clear();
  g_SoundNames.clear();
}

bool Sound_Init(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("Sound_Init()\n");
  std::vector<uint32_t> list;
  if (!Sound_ReadSoundList(body, size, image, &list)) return false;
  // The old table is dropped only after the new list has been read, so a malformed list leaves the
  // old sounds in place.
  Sound_FreeAll();
  g_Sounds.resize(list.size());
  g_SoundNames.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // A zero offset leaves a hole, with no sound and no name.
    if (list[i] == 0) continue;
    auto sound = std::make_unique<CSound>();
    const char* name = nullptr;
    // The sound's name is the record's first field, at offset 0.
    if (!sound->LoadFromSOND(list[i], image) || !image.StringField(list[i], &name)) {
      Loader_Error("sound %d of the SOND chunk lies outside the file", static_cast<int>(i));
      // One bad record empties the whole table, not only that entry.
      Sound_FreeAll();
      return false;
    }
    g_Sounds[i] = std::move(sound);
    g_SoundNames[i] = name != nullptr ? name : "";
  }
  return true;
}

bool Wave_Init(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("Wave_Init()\n");
  // Waves are attached only to sounds already in the table, so this follows Sound_Init.
  return Sound_AttachWaves(body, size, image, g_Sounds);
}

bool Sound_Prepare() {
  // Only sounds with preload set become hardware sounds now. The rest wait for GetSoundId.
  for (auto& sound : g_Sounds)
    if (sound != nullptr) sound->PrepareIfPreload();
  return true;
}

void Sound_Shutdown() { Sound_FreeAll(); }

// --- The table ------------------------------------------------------------

int32_t Sound_Count() { return static_cast<int32_t>(g_Sounds.size()); }

bool Sound_Exists(int32_t index) { return InTable(index) && g_Sounds[static_cast<size_t>(index)] != nullptr; }

CSound* Sound_Get(int32_t index) { return InTable(index) ? g_Sounds[static_cast<size_t>(index)].get() : nullptr; }

const char* Sound_GetName(int32_t index) {
  // A hole, an index outside the table and a deleted sound all give "<undefined>".
  if (!Sound_Exists(index) || !g_SoundNames[static_cast<size_t>(index)].has_value()) return "<undefined>";
  return g_SoundNames[static_cast<size_t>(index)]->c_str();
}

int32_t Sound_Find(const char* name) {
  if (name == nullptr) return -1;
  // Linear search. When names repeat, the lowest index wins.
  for (size_t i = 0; i < g_Sounds.size(); ++i)
    if (g_Sounds[i] != nullptr && g_SoundNames[i].has_value() && *g_SoundNames[i] == name)
      return static_cast<int32_t>(i);
  return -1;
}

namespace {

// Code finds the sounds of the sound table by name as constants through the constant table's
// finders, installed when this code starts.
struct ConstantFinderInstaller {
  // Runs during static initialization of this file.
  ConstantFinderInstaller() { g_ConstantResourceFinders[eCRK_Sound] = Sound_Find; }
} s_Sound_FindConstantInstaller;

}  // namespace

int32_t Sound_Add(const char* path, int32_t kind, bool preload) {
  const int32_t index = Sound_Count();
  char name[256];
  // Example: with 5 entries, the new sound is named "__newsound5" and takes index 5.
  std::snprintf(name, sizeof(name), "__newsound%d", index);
  g_Sounds.push_back(std::make_unique<CSound>());
  g_SoundNames.emplace_back(name);
  // The entry is appended before the load, so a failed load still leaves an empty sound at that
  // index.
  return g_Sounds.back()->LoadFromFile(path, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload) {
  if (!InTable(index)) return false;
  auto& slot = g_Sounds[static_cast<size_t>(index)];
  // The old sound is destroyed first, and its destructor frees its hardware sound. A hole can be
  // filled too, but it gets no name, so Sound_Find does not find it.
  slot.reset();
  slot = std::make_unique<CSound>();
  return slot->LoadFromFile(path, kind, preload);
}

bool Sound_Delete(int32_t index) {
  if (!Sound_Exists(index)) return false;
  // The slot stays as a hole, so later indices do not shift.
  g_Sounds[static_cast<size_t>(index)].reset();
  g_SoundNames[static_cast<size_t>(index)].reset();
  return true;
}
