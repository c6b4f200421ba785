// The audio asset table and its SOND and AUDO loaders.
#include "Sound/Audio_Asset.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Code/Code_Constant.h"
#include "Platform/Console.h"
#include "Sound/Sound_Main.h"
#include "Sound/Sound_Services.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

namespace {

// One entry per SOND index, null where the chunk's list has a zero offset.
std::vector<std::unique_ptr<AudioAsset>> g_Assets;

}  // namespace

// The bounds check lets callers pass any id, including a voice id or a negative number, and get
// null.
AudioAsset* Audio_GetAsset(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < g_Assets.size() ? g_Assets[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

int32_t Audio_AssetCount() { return static_cast<int32_t>(g_Assets.size()); }

void Audio_FreeAssets() { g_Assets.clear(); }

// Each record must hold 36 bytes. The kind is read at +4, the file name at +12, the volume at +20
// and the AUDO index at +32. Any failing record clears the whole table, so a partly built table is
// never left behind.
bool Audio_Load(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("Audio_Load()\n");
  std::vector<uint32_t> list;
  if (!Sound_ReadSoundList(body, size, image, &list)) return false;
  g_Assets.clear();
  g_Assets.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == 0) continue;
    const uint32_t record = list[i];
    const char* file = nullptr;
    int32_t kind = 0;
    uint32_t volumeBits = 0;
    auto asset = std::make_unique<AudioAsset>();
    if (!image.Has(record, 36) || !image.StringField(record + 12, &file)) {
      Loader_Error("sound %d of the SOND chunk lies outside the file", static_cast<int>(i));
      g_Assets.clear();
      return false;
    }
    image.ReadI32(record + 4, &kind);
    image.ReadU32(record + 20, &volumeBits);
    image.ReadI32(record + 32, &asset->audoIndex);
    asset->fileName = file != nullptr ? file : "";
    // The volume field's bits are reinterpreted as a float, not converted from an integer.
    std::memcpy(&asset->gain, &volumeBits, sizeof(float));
    asset->pitch = 1.0f;
    // A kind above 0 marks a streamed asset, which Audio_CreateBuffers skips and Audio_IsPlaying
    // treats as music.
    asset->streamed = kind > 0;
    g_Assets[i] = std::move(asset);
  }
  return true;
}

// The AUDO chunk's waves are attached to the assets built by Audio_Load, so that loader must run
// first.
bool Audio_WAVs(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("Audio_WAVs()\n");
  return Sound_AttachWaves(body, size, image, g_Assets);
}

// The wave data starts with a 4-byte length, followed by the WAVE file image that ALUT reads. A
// buffer is kept only when neither ALUT nor OpenAL reports an error; otherwise asset->buffer stays
// 0, and playback and Audio_SoundLength see it as missing.
void Audio_CreateBuffers() {
  if (!g_UseNewAudio) return;
  for (auto& asset : g_Assets) {
    if (asset == nullptr || asset->waveData == nullptr || asset->streamed) continue;
    int32_t length = 0;
    std::memcpy(&length, asset->waveData, 4);
    ALuint buffer = alutCreateBufferFromFileImage(asset->waveData + 4, length);
    // Both error queries always run, so neither library is left with a pending error for the next
    // asset.
    const bool alutFailed = alutGetError() != ALUT_ERROR_NO_ERROR;
    const bool alFailed = alGetError() != AL_NO_ERROR;
    if (!alutFailed && !alFailed) asset->buffer = buffer;
  }
}

// Buffers that were never made (0) are skipped. The final alGetError drops any error the deletions
// left pending.
void Audio_ReleaseBuffers() {
  for (auto& asset : g_Assets) {
    if (asset == nullptr || asset->buffer == 0) continue;
    alDeleteBuffers(1, &asset->buffer);
    asset->buffer = 0;
  }
  alGetError();
}

// An asset matches when its file name is the given name followed by a dot. "snd_jump" finds
// "snd_jump.wav" but not "snd_jumpy.wav" or a bare "snd_jump", and the lowest matching index wins.
int32_t Audio_FindByName(const char* name) {
  if (name == nullptr) return -1;
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < g_Assets.size(); ++i) {
    const AudioAsset* asset = g_Assets[i].get();
    if (asset != nullptr && asset->fileName.size() > length && asset->fileName.compare(0, length, name) == 0 &&
        asset->fileName[length] == '.')
      return static_cast<int32_t>(i);
  }
  return -1;
}

namespace {

// Code finds audio assets (by their name up to the extension) by name as constants through the constant table's
// finders, installed when this code starts.
struct ConstantFinderInstaller {
  // The static object's constructor installs the finder during static initialisation, before any
  // code looks up a constant.
  ConstantFinderInstaller() { g_ConstantResourceFinders[eCRK_Audio] = Audio_FindByName; }
} s_Audio_FindByNameConstantInstaller;

}  // namespace
