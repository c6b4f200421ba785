// The sound table played through the sound hardware layer on OpenAL Soft's
// null device: plays and stops, the four sources of a sound, fades over
// frames, hardware sounds released with their sounds, and WAVE images that
// do not decode.
#include <AL/al.h>
#include <AL/alc.h>


#include "SoundFixture.h"

namespace sound_test {
namespace {


class SoundDeviceTest : public SoundTest {
 protected:
  // Loads the sounds, opens the device and prepares the sounds.
  void Open(const std::vector<SoundSpec>& sounds, const std::vector<std::vector<uint8_t>>& waves) {
    ASSERT_TRUE(Load(sounds, waves)) << console.Text();
    SoundHardware_Init();
    ASSERT_NE(alcGetCurrentContext(), nullptr) << console.Text();
    ASSERT_TRUE(Sound_Prepare());
  }
  HardwareSound* Hardware(int32_t sound) {
    const int32_t id = Sound_Get(sound)->hardwareId;
    return id >= 0 ? SoundHardware_Rows()[static_cast<size_t>(id)].sound : nullptr;
  }
  static float SourceGain(ALuint source) {
    float gain = -1;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
  }
  static ALint SourceInt(ALuint source, ALenum what) {
    ALint value = -1;
    alGetSourcei(source, what, &value);
    return value;
  }
  double IsPlaying(int32_t sound) { return Call("sound_isplaying", {R(sound)}).val; }
};

TEST_F(SoundDeviceTest, PlaysStopsAndRestartsTheOldestOfFourSources) {
  // Ten seconds: the first play still plays at the end, however busy the
  // machine.
  Open({{"snd", 0, "a.wav"}}, {MakeWav(10.0)});
  HardwareSound* sound = Hardware(0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(IsPlaying(0), 0);

  Call("sound_play", {R(0)});
  EXPECT_EQ(IsPlaying(0), 1);
  EXPECT_EQ(SourceInt(sound->sources[0], AL_LOOPING), AL_FALSE);
  for (int i = 0; i < 3; i++) Call("sound_loop", {R(0)});
  for (ALuint source : sound->sources) EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(sound->sources[1], AL_LOOPING), AL_TRUE);
  EXPECT_EQ(sound->nextSource, 0);
  // Once the second source has played some of the sound, the fifth play
  // takes the first source again and starts it over: behind the second.
  ASSERT_TRUE(WaitUntil([&] { return SourceInt(sound->sources[1], AL_SAMPLE_OFFSET) > 0; }));
  Call("sound_play", {R(0)});
  EXPECT_EQ(sound->nextSource, 1);
  EXPECT_LT(SourceInt(sound->sources[0], AL_SAMPLE_OFFSET), SourceInt(sound->sources[1], AL_SAMPLE_OFFSET));

  Call("sound_stop", {R(0)});
  EXPECT_EQ(IsPlaying(0), 0);
  for (ALuint source : sound->sources) EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  Call("sound_loop", {R(0)});
  Call("sound_stop_all", {});
  EXPECT_EQ(IsPlaying(0), 0);
  EXPECT_FALSE(Logged("Error")) << console.Text();
}

TEST_F(SoundDeviceTest, VolumesFadeOverTheFramesOfTheRoom) {
  CRoom room;
  room.speed = 30;
  g_CurrentRoom = &room;
  Open({{"snd", 0, "a.wav", 0.8f}, {"mus", 1, "mus.mp3"}}, {MakeWav(2.0)});
  HardwareSound* sound = Hardware(0);
  ASSERT_NE(sound, nullptr);
  SoundHardware_Tick();
  EXPECT_FLOAT_EQ(sound->gain, 0.8f) << "prepared at its volume";

  Call("sound_loop", {R(0)});
  const ALuint source = sound->sources[0];
  SoundHardware_Tick();
  EXPECT_FLOAT_EQ(SourceGain(source), 0.8f);

  // 1000 ms at room speed 30: 30 frames.
  Call("sound_fade", {R(0), R(0.2), R(1000)});
  for (int i = 0; i < 29; i++) SoundHardware_Tick();
  EXPECT_GT(sound->gain, 0.21f);
  SoundHardware_Tick();
  EXPECT_NEAR(sound->gain, 0.2f, 1e-5);
  EXPECT_NEAR(SourceGain(source), 0.2f, 1e-5);
  EXPECT_EQ(Sound_Get(0)->volume, static_cast<double>(0.8f)) << "a fade keeps the stored volume";

  // The master volume reaches playing sources at their next fade step; a
  // sound's gain is clamped to 0..1.
  Call("sound_global_volume", {R(0.5)});
  Call("sound_fade", {R(0), R(5), R(0)});
  SoundHardware_Tick();
  EXPECT_FLOAT_EQ(sound->gain, 1.0f);
  EXPECT_FLOAT_EQ(SourceGain(source), 0.5f);

  // sound_volume stores the volume and reaches it at the next frame.
  Call("sound_volume", {R(0), R(0.3)});
  EXPECT_DOUBLE_EQ(Sound_Get(0)->volume, 0.3);
  SoundHardware_Tick();
  EXPECT_FLOAT_EQ(SourceGain(source), 0.15f);

  // A music sound fades the music gain, which is not clamped.
  Call("sound_fade", {R(1), R(3), R(100)});
  for (int i = 0; i < 3; i++) SoundHardware_Tick();
  EXPECT_FLOAT_EQ(SoundDevice_MusicGain(), 3.0f);
  g_CurrentRoom = nullptr;
}

// Hardware sounds and their OpenAL objects go when their sound is restored
// again, discarded, replaced or deleted; sounds made over and over never
// run OpenAL out of sources.
TEST_F(SoundDeviceTest, HardwareSoundsAreReleasedWithTheirSounds) {
  MakeBundle();
  Bundle("boom.wav", MakeWav(0.5));
  Open({{"a", 0, "a.wav"}, {"b", 0, "b.wav"}}, {MakeWav(0.5)});
  auto released = [](HardwareSound copy) {
    for (ALuint source : copy.sources)
      if (alIsSource(source)) return false;
    return !alIsBuffer(copy.buffer);
  };

  CSound* a = Sound_Get(0);
  const int32_t first = a->hardwareId;
  const HardwareSound before = *Hardware(0);
  a->Restore();
  EXPECT_NE(a->hardwareId, first) << "a new row";
  EXPECT_FALSE(SoundHardware_Rows()[static_cast<size_t>(first)].inUse);
  EXPECT_TRUE(released(before));

  // 300 rounds of each make 1200 sources: more than the device gives when
  // nothing is released.
  struct Step {
    const char* what;
    void (*act)();
  } const steps[] = {
      {"restore", [] { Sound_Get(0)->Restore(); }},
      {"discard", [] {
         Sound_Get(0)->Discard();
         Sound_Get(0)->Restore();
       }},
      {"replace", [] { Sound_Replace(0, "boom.wav", 0, true); }},
      {"add and delete", [] { Sound_Delete(Sound_Add("boom.wav", 0, true)); }},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < 300; i++) step.act();
    // Looped, so that it is still playing when asked, however busy the
    // machine.
    Call("sound_loop", {R(0)});
    EXPECT_EQ(IsPlaying(0), 1) << step.what;
    Call("sound_stop", {R(0)});
    EXPECT_FALSE(Logged("Error")) << step.what << ": " << console.Text();
  }
  EXPECT_FALSE(Logged("Error")) << console.Text();
}

// The device is asked for four sources for every sound of the game besides
// its own count, so a game with 300 sounds plays every one of them.
TEST_F(SoundDeviceTest, AGameWithManySoundsHasSourcesForEach) {
  std::vector<SoundSpec> sounds(300, SoundSpec{"snd"});
  Open(sounds, {MakeWav(0.3)});
  EXPECT_GE(SoundDevice_SourceLimit(), 4 * 300 + 256);
  for (int32_t i = 0; i < 300; i++) {
    HardwareSound* sound = Hardware(i);
    ASSERT_NE(sound, nullptr) << i;
    for (ALuint source : sound->sources) EXPECT_TRUE(alIsSource(source)) << i;
  }
  Call("sound_loop", {R(299)});
  EXPECT_EQ(IsPlaying(299), 1);
  EXPECT_FALSE(Logged("Error")) << console.Text();
}

// A WAVE image that does not decode gives a sound that plays nothing, after
// a console line; nothing crashes.
TEST_F(SoundDeviceTest, WavesThatDoNotDecodePlayNothing) {
  const auto good = MakeWav(0.1);
  auto patched = [&good](size_t at, uint32_t value) {
    std::vector<uint8_t> wave = good;
    std::memcpy(wave.data() + at, &value, 4);
    return wave;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> wave;
  } const cases[] = {
      {"not a WAVE file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"a cut header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"a data chunk longer than the image", patched(40, 0x7FFFFFF0)},
      {"a format chunk longer than the image", patched(16, 0x7FFFFFF0)},
      {"no channels", patched(22, 0x56220000)},
      {"one byte", {'R'}},
  };
  for (const Case& c : cases) {
    console.Clear();
    Open({{"snd", 0, "a.wav"}}, {c.wave});
    EXPECT_TRUE(Logged("ALUT error on load ")) << c.what << ": " << console.Text();
    const int32_t id = Sound_Get(0)->hardwareId;
    ASSERT_GE(id, 0) << c.what;
    EXPECT_EQ(SoundHardware_Rows()[static_cast<size_t>(id)].sound, nullptr) << c.what;
    Call("sound_play", {R(0)});
    Call("sound_volume", {R(0), R(0.5)});
    SoundHardware_Tick();
    EXPECT_EQ(IsPlaying(0), 0) << c.what;
    EXPECT_EQ(Reported(), "") << c.what;
    SoundHardware_Quit();
    Sound_FreeAll();
  }
}

}  // namespace
}  // namespace sound_test
