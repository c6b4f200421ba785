// Music from Ogg Vorbis files on OpenAL Soft's null device: a track that
// ends, a track that loops, pausing, replacing, music names of both sound
// paths, and files that are missing or not Ogg.  The fixture track is
// 0.25 s long.
#include <AL/alc.h>

#include <chrono>
#include <thread>

#include "Platform/Clock.h"
#include "SoundFixture.h"

namespace sound_test {
namespace {

std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(BRICKLOOM_SOURCE_DIR "/tests/unit/Sound/data/") + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class MusicTest : public SoundTest {
 protected:
  void Open(bool newAudio) {
    MakeBundle();
    Bundle("theme.ogg", ReadFixture("tone660.ogg"));
    Bundle("plain.ogg", MakeWav(0.1));
    g_UseNewAudio = newAudio;
    ASSERT_TRUE(Load({{"theme", 1, "theme.mp3"}, {"midi", 3, "Theme.mid"}, {"plain", 1, "plain.mp3"}}, {}));
    SoundHardware_Init();
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    ASSERT_TRUE(Sound_Prepare());
  }
  // Runs frames of about 10 ms for `ms` milliseconds.
  static void Frames(int ms) {
    const int64_t start = GetMicroseconds();
    while (GetMicroseconds() - start < ms * 1000) {
      SoundHardware_Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

TEST_F(MusicTest, ATrackPlaysToItsEndAndStops) {
  Open(false);
  Call("sound_play", {R(0)});
  EXPECT_TRUE(Logged("OpenAL_PlayMP3: theme.mp3\n")) << console.Text();
  EXPECT_EQ(Call("sound_isplaying", {R(0)}).val, 1);
  EXPECT_STREQ(SoundDevice_MusicName(), "theme.mp3");
  // Frames run until the music stops: at the end of the track, not a pass
  // later (counting only the time the test ran or slept, not the time a
  // busy machine kept it waiting).
  const OwnTime played;
  ASSERT_TRUE(WaitUntil([] { return !g_SoundDevice->PlayingMP3(); }, SoundHardware_Tick, 10000));
  EXPECT_EQ(Call("sound_isplaying", {R(0)}).val, 0);
  EXPECT_GE(played.WallMilliseconds(), 200) << "the whole track played";
  EXPECT_LT(played.Milliseconds(), 1500);
  EXPECT_FALSE(Logged("rror")) << console.Text();
}

TEST_F(MusicTest, ALoopingTrackRestartsUntilStopped) {
  Open(true);
  Call("audio_play_music", {R(0), R(1)});
  EXPECT_EQ(Call("audio_music_is_playing", {}).val, 1);
  EXPECT_EQ(Call("audio_is_playing", {R(0)}).val, 1);
  Frames(800);  // three times its length
  EXPECT_EQ(Call("audio_music_is_playing", {}).val, 1);

  // Paused, nothing is decoded and the track does not end.
  Call("audio_pause_music", {});
  Frames(400);
  EXPECT_EQ(Call("audio_music_is_playing", {}).val, 1);
  Call("audio_resume_music", {});
  Frames(100);
  EXPECT_EQ(Call("audio_music_is_playing", {}).val, 1);

  Call("audio_music_gain", {R(2), R(0)});
  Frames(30);
  EXPECT_FLOAT_EQ(SoundDevice_MusicGain(), 2.0f);
  Call("audio_stop_music", {});
  EXPECT_EQ(Call("audio_music_is_playing", {}).val, 0);
  EXPECT_EQ(Call("audio_is_playing", {R(0)}).val, 0);
  EXPECT_FALSE(Logged("rror")) << console.Text();
}

TEST_F(MusicTest, NamesAndFilesThatDoNotPlay) {
  Open(false);
  struct Case {
    const char* name;
    const char* line;
    bool plays;
  } const cases[] = {
      {"Theme.mid", "OpenAL_PlayMP3: Theme.mp3\n", true},  // the Ogg of the same name
      {"theme.midi", "Could not open Ogg file assets/theme..ogg\n", false},
      {"missing.mp3", "Could not open Ogg file assets/missing.ogg\n", false},
      {"plain.mp3", "Could not open Ogg stream: Error ", false},
      {"THEME.MP3", "", false},  // not music: no sound of its own either
  };
  for (const Case& c : cases) {
    console.Clear();
    SoundHardware_Play(c.name, -1, false);
    EXPECT_TRUE(Logged(c.line)) << c.name << ": " << console.Text();
    EXPECT_EQ(SoundHardware_IsPlaying(c.name, -1), c.plays) << c.name;
    Frames(30);
  }

  // A new track replaces the one that plays, at once.
  SoundHardware_Play("theme.mp3", -1, true);
  SoundHardware_Play("missing.mp3", -1, true);
  EXPECT_FALSE(g_SoundDevice->PlayingMP3());

  // Names longer than the name buffer are refused; the music stops.
  SoundHardware_Play("theme.mp3", -1, true);
  console.Clear();
  const std::string longName = std::string(300, 'm') + ".mp3";
  SoundHardware_Play(longName.c_str(), -1, false);
  EXPECT_TRUE(Logged("Music name too long: ")) << console.Text();
  EXPECT_FALSE(Logged("OpenAL_PlayMP3"));
  EXPECT_FALSE(g_SoundDevice->PlayingMP3());
  EXPECT_STREQ(SoundDevice_MusicName(), "");

  // A sound of kind 3 is music whatever its data.
  console.Clear();
  Call("sound_loop", {R(1)});
  EXPECT_TRUE(Logged("OpenAL_PlayMP3: Theme.mp3\n"));
  Call("sound_stop", {R(1)});
  EXPECT_EQ(Call("sound_isplaying", {R(1)}).val, 0);
}

}  // namespace
}  // namespace sound_test
