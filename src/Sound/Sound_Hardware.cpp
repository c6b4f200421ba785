// The sound hardware layer and the switches of the sound system.
#include "Sound/Sound_Hardware.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IO/IO_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Linux/Sound_DeviceM.h"
#include "Sound/Sound_Main.h"
#include "Sound/Sound_Services.h"
#include "Support/Support_Stream.h"

// Set by the "-noaudio" switch, or by the device's Init when the audio device cannot be opened.
// While it is set, the device returns at once from every operation.
bool g_NoAudio = false;
bool g_UseNewAudio = false;
CSoundDevice* g_SoundDevice = nullptr;

namespace {

// Indexed by hardware sound id. A freed row stays in place with inUse false and NewRow reuses it,
// so ids already given out keep their rows. Only ReleaseRows shrinks the table.
std::vector<SoundHardwareEntry> g_Rows;
// The music file last started here; compared by content.
std::string g_MusicFile;
// Tells "no music" apart from a music file whose name is empty. SoundHardware_MusicFile returns ""
// in both cases.
bool g_HasMusicFile = false;

// The sources of a default OpenAL Soft context, and a bound on what is
// asked of the device.
constexpr int64_t kDefaultDeviceSources = 256;
// Caps the request at 1048576, so the int64 sum in SoundHardware_Init fits the int32 that the
// device's Init takes.
constexpr int64_t kMaxDeviceSources = 1 << 20;

// Checks the bounds only. A freed row passes, and its sound is then null.
bool ValidId(int32_t id) { return id >= 0 && static_cast<size_t>(id) < g_Rows.size(); }

// First fit: the lowest free row is reused, else a row is appended. Example: rows 0 and 2 in use
// and row 1 freed, so the next sound gets id 1. Kind 3 is stored as 1, so SoundHardware_SetVolume
// treats it as music.
int32_t NewRow(int32_t kind, HardwareSound* sound) {
  SoundHardwareEntry entry;
  entry.inUse = true;
  entry.kind = kind == 3 ? 1 : kind;
  entry.sound = sound;
  for (size_t i = 0; i < g_Rows.size(); ++i) {
    if (!g_Rows[i].inUse) {
      g_Rows[i] = entry;
      return static_cast<int32_t>(i);
    }
  }
  g_Rows.push_back(entry);
  return static_cast<int32_t>(g_Rows.size() - 1);
}

// Compares string contents, so another pointer to the same text matches. A null name never
// matches.
bool IsCurrentMusic(const char* fileName) {
  return g_HasMusicFile && fileName != nullptr && g_MusicFile == fileName;
}

// Hands every row's sound to the device's Free, null sounds of free rows included. Then it empties
// the table, so ids start again at 0.
void ReleaseRows() {
  for (SoundHardwareEntry& row : g_Rows) {
    if (g_SoundDevice != nullptr) g_SoundDevice->Free(row.sound);
    row = SoundHardwareEntry();
  }
  g_Rows.clear();
}

}  // namespace

std::vector<SoundHardwareEntry>& SoundHardware_Rows() { return g_Rows; }

const char* SoundHardware_MusicFile() { return g_HasMusicFile ? g_MusicFile.c_str() : ""; }

void SoundHardware_SetMusicFile(const char* fileName) {
  g_HasMusicFile = fileName != nullptr;
  g_MusicFile = fileName != nullptr ? fileName : "";
}

void SoundHardware_Startup() {}

int32_t SoundHardware_Init() {
  // The device object is made once and reused across later Init and Quit calls. Master volume goes
  // back to 1 each time.
  if (g_SoundDevice == nullptr) g_SoundDevice = new CSoundDevice();
  g_SoundDevice->masterVolume = 1.0f;
  // Four sources for each sound of the game, the audio engine's pool and the
  // music, and the device's default count again for sounds the game adds
  // while it runs.
  const int64_t sources = 4 * int64_t(Sound_Count()) + Audio_ChannelCount() + 1 + kDefaultDeviceSources;
  // Example: 10 sounds and an engine of 32 channels ask for 40 + 32 + 1 + 256 = 329 sources.
  g_SoundDevice->Init(int32_t(std::min<int64_t>(sources, kMaxDeviceSources)));
  ReleaseRows();
  Audio_Init(g_SoundDevice);
  return 0;
}

int32_t SoundHardware_Quit() {
  // Every sound and the engine's sources and buffers are released while
  // the device is still open.
  ReleaseRows();
  Audio_ReleaseDeviceObjects();
  if (g_SoundDevice != nullptr) g_SoundDevice->Quit();
  // Music state is forgotten, so IsCurrentMusic matches no name after a restart.
  g_HasMusicFile = false;
  g_MusicFile.clear();
  return 1;
}

void ShutdownIOAndSound() {
  // IO is ended before the sound hardware is shut down.
  IO_End();
  SoundHardware_Quit();
}

int32_t SoundHardware_CreateFromWave(const uint8_t* wave, int32_t kind) {
  HardwareSound* sound = nullptr;
  // Kinds 1 and 3 are music rows and get no sound. memcpy reads the leading length whatever the
  // alignment of the image pointer.
  if (kind != 1 && kind != 3 && wave != nullptr && g_SoundDevice != nullptr) {
    int32_t length = 0;
    std::memcpy(&length, wave, 4);
    sound = g_SoundDevice->Load(wave + 4, length);
  }
  // A row is made even when nothing loaded, so the caller always gets an id.
  return NewRow(kind, sound);
}

int32_t SoundHardware_CreateFromStream(CStream* stream, int32_t kind) {
  HardwareSound* sound = nullptr;
  // Unlike CreateFromWave, the kind does not prevent a load here.
  if (stream != nullptr && g_SoundDevice != nullptr) sound = g_SoundDevice->Load(stream->GetMemory(), stream->GetSize());
  return NewRow(kind, sound);
}

void SoundHardware_Free(int32_t id) {
  // An id outside the table, or one whose row is already free, is ignored. Freeing twice does
  // nothing.
  if (!ValidId(id) || !g_Rows[static_cast<size_t>(id)].inUse) return;
  SoundHardwareEntry& row = g_Rows[static_cast<size_t>(id)];
  if (g_SoundDevice != nullptr) g_SoundDevice->Free(row.sound);
  // A default row is free, and NewRow can hand it out again.
  row = SoundHardwareEntry();
}

// A case-sensitive byte comparison of the tail. Example: "a.midi" against ".mid" compares "midi"
// with ".mid" and gives false, which is why ".midi" is tested on its own.
bool Sound_NameEndsWith(const char* name, const char* ending) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name);
  const size_t m = std::strlen(ending);
  return n >= m && std::memcmp(name + n - m, ending, m) == 0;
}

bool SoundHardware_PlayMusic(const char* fileName, bool loop) {
  const bool mp3 = Sound_NameEndsWith(fileName, ".mp3");
  if (!mp3 && !Sound_NameEndsWith(fileName, ".mid") && !Sound_NameEndsWith(fileName, ".midi")) return false;
  // With no device, a music name is still claimed. SoundHardware_Play then does not fall through
  // to a row.
  if (g_SoundDevice == nullptr) return true;
  // The name is stored before the device starts it, so Stop and IsPlaying can match it by name.
  SoundHardware_SetMusicFile(fileName);
  if (mp3) {
    g_SoundDevice->PlayMP3(fileName, loop);
  } else {
    g_SoundDevice->PlayMIDI(fileName, loop);
  }
  return true;
}

void SoundHardware_Play(const char* fileName, int32_t id, bool loop) {
  // A music name wins over the id. The row is used only when the name is not music.
  if (SoundHardware_PlayMusic(fileName, loop)) return;
  if (ValidId(id) && g_SoundDevice != nullptr) g_SoundDevice->Play(g_Rows[static_cast<size_t>(id)].sound, loop);
}

void SoundHardware_Stop(const char* fileName, int32_t id) {
  if (g_SoundDevice == nullptr) return;
  // Only the name last started counts as music here. Any other name, music or not, falls through
  // to the row.
  if (IsCurrentMusic(fileName)) {
    g_SoundDevice->StopMusic();
    SoundHardware_SetMusicFile(nullptr);
    return;
  }
  if (ValidId(id)) g_SoundDevice->Stop(g_Rows[static_cast<size_t>(id)].sound);
}

bool SoundHardware_IsPlaying(const char* fileName, int32_t id) {
  if (g_SoundDevice == nullptr) return false;
  if (IsCurrentMusic(fileName)) return g_SoundDevice->PlayingMP3();
  if (ValidId(id)) return g_SoundDevice->Playing(g_Rows[static_cast<size_t>(id)].sound);
  return false;
}

void SoundHardware_StopAll() {
  if (g_SoundDevice == nullptr) return;
  // Every row gets a Stop, free rows too, and then the music stops. The remembered music name is
  // kept.
  for (SoundHardwareEntry& row : g_Rows) g_SoundDevice->Stop(row.sound);
  g_SoundDevice->StopMusic();
}

void SoundHardware_SetVolume(int32_t id, double volume, int32_t timeMs) {
  if (!ValidId(id) || g_SoundDevice == nullptr) return;
  const SoundHardwareEntry& row = g_Rows[static_cast<size_t>(id)];
  // Music rows fade the one music gain, whatever track is playing.
  if (row.kind == 1) {
    g_SoundDevice->SetMusicVolume(static_cast<float>(volume), timeMs);
  } else {
    g_SoundDevice->SetVolume(row.sound, static_cast<float>(volume), timeMs);
  }
}

void SoundHardware_SetMasterVolume(float volume) {
  if (g_SoundDevice != nullptr) g_SoundDevice->SetMasterVolume(volume);
}

void SoundHardware_Tick() {
  // Device fades and music streaming run before the audio engine's tick in each frame.
  if (g_SoundDevice != nullptr) g_SoundDevice->Tick();
  Audio_Tick();
}

// Panning, effects, 3D settings, a search folder and the background tempo
// have no effect on this platform.
void SoundHardware_SetPan(int32_t, double) {}
void SoundHardware_SetEffects(int32_t, int32_t) {}
void SoundHardware_SetChorus(int32_t, const double*) {}
void SoundHardware_SetCompressor(int32_t, const double*) {}
void SoundHardware_SetEcho(int32_t, const double*) {}
void SoundHardware_SetFlanger(int32_t, const double*) {}
void SoundHardware_SetGargle(int32_t, const double*) {}
void SoundHardware_SetEqualizer(int32_t, const double*) {}
void SoundHardware_SetReverb(int32_t, const double*) {}
void SoundHardware_Set3DPosition(int32_t, double, double, double) {}
void SoundHardware_Set3DVelocity(int32_t, double, double, double) {}
void SoundHardware_Set3DDistance(int32_t, double, double) {}
void SoundHardware_Set3DCone(int32_t, const double*) {}
void SoundHardware_SetSearchDirectory(const char*) {}
void SoundHardware_SetBackgroundTempo(double) {}
