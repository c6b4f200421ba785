// Sounds in game descriptions: the game builder embeds WAVE files in AUDO,
// writes SOND records that both sound paths load, places Ogg music beside
// the game file, and refuses sound entries it cannot use.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "LoaderFixture.h"
#include "Sound/Audio_Asset.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "TestSupport.h"

namespace {

class BrickpackSoundsTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    // Each test its own folder: the tests may run at the same time.
    std::string pattern = TestTempDir() + "brickpack_sounds_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, hence the writable data().
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
    std::filesystem::create_directories(dir + "out");
    // A minimal WAVE file and something that starts like an Ogg file.
    std::string wave = std::string("RIFF") + std::string(4, '\0') + "WAVEfmt ";
    wave.resize(44, '\0');
    std::ofstream(dir + "shot.wav", std::ios::binary) << wave;
    std::ofstream(dir + "Theme.ogg", std::ios::binary) << "OggS-not-really";
    std::ofstream(dir + "fake.wav", std::ios::binary) << "hello";
  }
  void TearDown() override {
    // Frees both sound stores and clears g_UseNewAudio, so the next test starts on the old sound
    // path.
    Sound_FreeAll();
    Audio_FreeAssets();
    g_UseNewAudio = false;
    LoaderTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Builds a description; the exit status and what went to standard error.
  int Pack(const std::string& json, std::string* err) {
    std::ofstream(dir + "game.json") << json;
    std::string command = std::string(BRICKLOOM_BINARY_DIR "/brickpack ") + dir + "game.json " + dir +
                          "out/game.unx 2>" + dir + "err.txt";
    int status = std::system(command.c_str());
    std::ifstream in(dir + "err.txt");
    err->assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The whole built game file as bytes.
  std::vector<uint8_t> Output() {
    std::ifstream in(dir + "out/game.unx", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir;
};

// A minimal game: one room, the new_audio option and the given sound entries.
std::string Game(const std::string& sounds, bool newAudio = false) {
  return std::string("{\"name\": \"g\", \"rooms\": [{\"name\": \"r\"}], \"options\": {\"new_audio\": ") +
         (newAudio ? "true" : "false") + "}, \"sounds\": [" + sounds + "]}";
}

TEST_F(BrickpackSoundsTest, SoundsReachBothSoundPaths) {
  const std::string sounds =
      "{\"name\": \"snd_shot\", \"file\": \"shot.wav\", \"volume\": 0.5, \"pan\": -1, \"preload\": false},"
      "{\"name\": \"Mus_Theme\", \"file\": \"Theme.ogg\"},"
      "{\"name\": \"snd_again\", \"file\": \"shot.wav\", \"kind\": 3, \"effects\": 6}";
  std::string err;
  // BothPasses loads the built file; the captured messages explain a failure.
  ASSERT_EQ(Pack(Game(sounds), &err), 0) << err;
  ASSERT_TRUE(BothPasses(Output())) << capture.Text();
  ASSERT_EQ(Sound_Count(), 3);
  EXPECT_STREQ(Sound_GetName(1), "Mus_Theme");
  const CSound* shot = Sound_Get(0);
  EXPECT_EQ(shot->fileName, "snd_shot.wav");
  EXPECT_EQ(shot->extension, ".wav");
  EXPECT_EQ(shot->kind, 0);
  EXPECT_EQ(shot->volume, 0.5);
  EXPECT_EQ(shot->pan, -1.0);
  EXPECT_FALSE(shot->preload);
  ASSERT_NE(shot->waveData, nullptr);
  int32_t length = 0;
  // The wave data starts with a 4-byte length, 44 here, followed by the file's own bytes, which
  // begin with "RIFF".
  std::memcpy(&length, shot->waveData, 4);
  EXPECT_EQ(length, 44);
  EXPECT_EQ(std::memcmp(shot->waveData + 4, "RIFF", 4), 0);
  // The Ogg entry is listed as Mus_Theme.mp3 with kind 1 and no wave data; its file is copied into
  // out/ under the lower-case name mus_theme.ogg.
  EXPECT_EQ(Sound_Get(1)->fileName, "Mus_Theme.mp3");
  EXPECT_EQ(Sound_Get(1)->kind, 1);
  EXPECT_EQ(Sound_Get(1)->waveData, nullptr);
  EXPECT_EQ(Sound_Get(2)->kind, 3);
  EXPECT_EQ(Sound_Get(2)->effects, 6);
  // The same WAVE file used by a second entry still gets wave data.
  EXPECT_NE(Sound_Get(2)->waveData, nullptr) << "the second wave entry";
  // The music file lies where the stream looks for Mus_Theme.mp3.
  EXPECT_TRUE(std::filesystem::exists(dir + "out/mus_theme.ogg"));

  Sound_FreeAll();
  // The second build sets new_audio, so the sounds load as audio assets in their listed order and
  // the old store stays empty; volume 0.5 becomes the gain.
  Loader_Reset();
  ASSERT_EQ(Pack(Game(sounds, true), &err), 0) << err;
  ASSERT_TRUE(BothPasses(Output())) << capture.Text();
  EXPECT_EQ(Sound_Count(), 0);
  EXPECT_EQ(Audio_FindByName("snd_shot"), 0);
  EXPECT_EQ(Audio_FindByName("Mus_Theme"), 1);
  EXPECT_EQ(Audio_GetType(1), 1);
  EXPECT_EQ(Audio_GetType(0), 0);
  EXPECT_EQ(Audio_GetAsset(0)->gain, 0.5f);
}

TEST_F(BrickpackSoundsTest, SoundEntriesItCannotUseAreRefused) {
  struct Case {
    const char* sound;
    const char* message;
  } const cases[] = {
      {"{\"file\": \"shot.wav\"}", "a sound must be an object with a \"name\""},
      {"{\"name\": \"s\"}", "sound \"s\": \"file\" is missing"},
      {"{\"name\": \"s\", \"file\": \"shot.mp3\"}", "must be a .wav or .ogg file"},
      {"{\"name\": \"s\", \"file\": \"none.wav\"}", "cannot read"},
      {"{\"name\": \"s\", \"file\": \"fake.wav\"}", "is not a WAVE file"},
      {"{\"name\": \"s\", \"file\": \"fake.ogg\"}", "cannot read"},
      {"{\"name\": \"s\", \"file\": \"shot.wav\", \"volume\": 2}", "\"volume\" is out of range"},
      {"{\"name\": \"s\", \"file\": \"shot.wav\", \"kind\": \"music\"}", "\"kind\" must be an integer"},
      {"{\"name\": \"s\", \"file\": \"shot.wav\", \"preload\": 1}", "\"preload\" must be true or false"},
  };
  for (const Case& c : cases) {
    std::string err;
    // Every refused entry makes brickpack exit with status 1.
    EXPECT_EQ(Pack(Game(c.sound), &err), 1) << c.sound;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.sound << ": " << err;
  }
  // fake.ogg was missing during the loop, hence "cannot read"; written now with a RIFF start, it
  // is read but refused as not Ogg.
  std::ofstream(dir + "fake.ogg", std::ios::binary) << "RIFF";
  std::string err;
  EXPECT_EQ(Pack(Game("{\"name\": \"s\", \"file\": \"fake.ogg\"}"), &err), 1);
  EXPECT_NE(err.find("is not an Ogg file"), std::string::npos) << err;
}

}  // namespace
