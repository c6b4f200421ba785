// Sound fixtures: WAVE images made in memory, SOND and AUDO chunks written
// with GameFileWriter, and a fixture that starts every test with empty sound
// tables, sound switched on, the console captured and the built-ins of the
// sound group registered (over the built-in fixture's error hooks).  Tests that open OpenAL (files *_audio_test.cpp)
// run it on OpenAL Soft's null device.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Function/BuiltinTest.h"
#include "Room/Room_Class.h"
#include "Runner/Runner_FormWriter.h"
#include "Sound/Audio_Asset.h"
#include "Sound/Audio_Main.h"
#include "Sound/Linux/OggMusicStreamM.h"
#include "Sound/Linux/Sound_DeviceM.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Main.h"
#include "Sound/Sound_Services.h"
#include "Support/Runner_GameImage.h"

namespace sound_test {

// A RIFF WAVE image: 16-bit mono PCM, a sine of `frequency` Hz (0 gives
// silence) at `amplitude` of full scale.
inline std::vector<uint8_t> MakeWav(double seconds, double frequency = 440, int rate = 22050, double amplitude = 0.5) {
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto text = [&out](const char* t) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(t[i]));
  };
  text("RIFF");
  u32(36 + samples * 2);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  text("data");
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; i++) {
    const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  return out;
}

// One SOND record; a null name leaves a hole at its index.
struct SoundSpec {
  const char* name;
  int32_t kind = 0;
  const char* file = "a.wav";
  float volume = 1.0f;
  float pan = 0.0f;
  int32_t preload = 1;
  int32_t audo = 0;
  int32_t effects = 0;
};

// A game image holding SOND then AUDO: each wave is one AUDO entry (an
// empty vector leaves a hole).
inline std::vector<uint8_t> SoundChunks(const std::vector<SoundSpec>& sounds,
                                        const std::vector<std::vector<uint8_t>>& waves) {
  GameFileWriter w;
  w.BeginChunk("SOND");
  w.I32(static_cast<int32_t>(sounds.size()));
  std::vector<int> records;
  for (const SoundSpec& s : sounds) {
    records.push_back(w.NewLabel());
    if (s.name != nullptr) w.Offset(records.back()); else w.I32(0);
  }
  for (size_t i = 0; i < sounds.size(); i++) {
    const SoundSpec& s = sounds[i];
    if (s.name == nullptr) continue;
    w.Place(records[i]);
    w.Name(s.name);
    w.I32(s.kind);
    const char* dot = std::strrchr(s.file, '.');
    w.Name(dot != nullptr ? dot : "");
    w.Name(s.file);
    w.I32(s.effects);
    uint32_t bits = 0;
    std::memcpy(&bits, &s.volume, 4);
    w.U32(bits);
    std::memcpy(&bits, &s.pan, 4);
    w.U32(bits);
    w.I32(s.preload);
    w.I32(s.audo);
  }
  w.EndChunk();
  w.BeginChunk("AUDO");
  w.I32(static_cast<int32_t>(waves.size()));
  std::vector<int> entries;
  for (const auto& wave : waves) {
    entries.push_back(w.NewLabel());
    if (!wave.empty()) w.Offset(entries.back()); else w.I32(0);
  }
  for (size_t i = 0; i < waves.size(); i++) {
    if (waves[i].empty()) continue;
    w.Place(entries[i]);
    w.I32(static_cast<int32_t>(waves[i].size()));
    w.Bytes(waves[i].data(), waves[i].size());
    w.Align4();
  }
  w.EndChunk();
  return w.Finish(false);
}

class SoundTest : public BuiltinTest {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 0);
    BuiltinTest::SetUp();
    g_NoAudio = false;
    g_UseNewAudio = false;
    g_CurrentRoom = nullptr;
    InitSoundFunctions();
  }
  void TearDown() override {
    SoundHardware_Quit();
    if (!root.empty()) {
      std::filesystem::current_path(oldDirectory);
      std::filesystem::remove_all(root);
    }
    Sound_FreeAll();
    Audio_FreeAssets();
    Audio_Reset();
    SoundDevice_Reset();
    g_NoAudio = false;
    g_UseNewAudio = false;
    g_CurrentRoom = nullptr;
    image.Clear();
    BuiltinTest::TearDown();
  }

  // Loads SOND and AUDO into the sound table, or into the audio assets when
  // the game selects the audio engine.
  bool Load(const std::vector<SoundSpec>& sounds, const std::vector<std::vector<uint8_t>>& waves) {
    image.Assign(SoundChunks(sounds, waves));
    return LoadImage();
  }
  // Loads the SOND and AUDO chunks of the image, in that order.
  bool LoadImage() {
    std::vector<GameChunk> chunks;
    uint32_t bad = 0;
    if (!image.Chunks(&chunks, &bad)) return false;
    const GameChunk* sond = nullptr;
    const GameChunk* audo = nullptr;
    for (const GameChunk& chunk : chunks) {
      if (chunk.tag == GameChunkTag("SOND")) sond = &chunk;
      if (chunk.tag == GameChunkTag("AUDO")) audo = &chunk;
    }
    if (sond == nullptr || audo == nullptr) return false;
    if (g_UseNewAudio) return Audio_Load(sond->body, sond->size, image) && Audio_WAVs(audo->body, audo->size, image);
    return Sound_Init(sond->body, sond->size, image) && Wave_Init(audo->body, audo->size, image);
  }

  // Calls a registered built-in whose result starts as the caller prepared
  // it (-7), so that a result left untouched shows.
  CValue Call(const char* name, std::vector<CValue> args) {
    Error_Reset();
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    FunctionHandler handler = nullptr;
    Code_Function_Get(id, nullptr, &handler, nullptr);
    CValue result(-7.0);
    if (handler != nullptr) handler(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
  }
  bool Logged(const std::string& text) const { return console.Text().find(text) != std::string::npos; }

  // Works in a temporary folder with its "assets" bundle folder, where
  // Bundle puts files.
  void MakeBundle() {
    char pattern[] = "/tmp/brickloom_sound_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/assets");
    oldDirectory = std::filesystem::current_path();
    std::filesystem::current_path(root);
  }
  void Bundle(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root + "/assets/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  GameImage image;
  ConsoleCapture console;
  std::string root;
  std::filesystem::path oldDirectory;
};

}  // namespace sound_test
