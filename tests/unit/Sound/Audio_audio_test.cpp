// The audio engine on OpenAL Soft's null device: voice ids, priorities and
// stealing with a lowered channel count, gain and pitch, fades over frames,
// emitters, the listener and the falloff model, plays at a point, lengths.
#include <AL/al.h>
#include <AL/alc.h>

#include "SoundFixture.h"

namespace sound_test {
namespace {

// Assets: 0 a long sound, 1 a short one, 2 music (streamed), 3 a sound at
// half gain.
class AudioEngineTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    g_UseNewAudio = true;
    ASSERT_TRUE(Load({{"long", 0, "long.wav", 1.0f, 0, 1, 0},
                      {"short", 0, "short.wav", 1.0f, 0, 1, 1},
                      {"mus", 1, "mus.mp3", 1.0f, 0, 1, -1},
                      {"half", 0, "half.wav", 0.5f, 0, 1, 0}},
                     {MakeWav(1.0), MakeWav(0.05)}));
    SoundHardware_Init();
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    Audio_CreateBuffers();
    ASSERT_NE(Audio_GetAsset(0)->buffer, 0u);
  }
  double Play(int32_t asset, double priority, double loop = 1) {
    return Call("audio_play_sound", {R(asset), R(priority), R(loop)}).val;
  }
  double Playing(double id) { return Call("audio_is_playing", {R(id)}).val; }
  const AudioVoice* Voice(int32_t id) {
    for (const AudioVoice* voice : Audio_Voices())
      if (voice->id == id) return voice;
    return nullptr;
  }
  ALuint Source(int32_t id) { return Audio_SourcePool()[static_cast<size_t>(Voice(id)->sourceSlot)]; }
  float SourceFloat(int32_t id, ALenum what) {
    float value = -1;
    alGetSourcef(Source(id), what, &value);
    return value;
  }
  ALint SourceInt(int32_t id, ALenum what) {
    ALint value = -1;
    alGetSourcei(Source(id), what, &value);
    return value;
  }
};

TEST_F(AudioEngineTest, VoicesStealTheLowestPriorityWhenEverySourceIsBusy) {
  EXPECT_EQ(Call("audio_system", {}).val, 1);
  EXPECT_EQ(Audio_SourcePool().size(), 128u);
  Call("audio_channel_num", {R(4)});
  EXPECT_EQ(Audio_SourcePool().size(), 4u);
  EXPECT_EQ(Audio_ChannelCount(), 4);

  // Ids count up from 200000.
  const double priorities[] = {2, 1, 3, 1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(Play(0, priorities[i]), 200000 + i);
  for (int i = 0; i < 4; i++) EXPECT_EQ(Playing(200000 + i), 1) << i;

  // Priority 5 steals the first of the two lowest (200001).
  EXPECT_EQ(Play(0, 5), 200004);
  EXPECT_EQ(Playing(200001), 0);
  EXPECT_TRUE(Voice(200001)->stolen);
  EXPECT_TRUE(Voice(200001)->inUse);
  EXPECT_EQ(Playing(200003), 1);
  // Nothing strictly below 1: no source, and nothing is stopped.
  EXPECT_EQ(Play(0, 1), -1);
  EXPECT_EQ(Playing(200003), 1);
  // A play of an invalid asset steals first and fails afterwards.
  EXPECT_EQ(Play(99, 4), -1);
  EXPECT_EQ(Playing(200003), 0);
  EXPECT_EQ(Play(0, 1.5), 200005) << "the ids of failed plays are not used";

  // A stolen voice is ignored by pause, resume, pitch and gain; a stop by
  // its id clears it.
  const AudioVoice* stolen = Voice(200001);
  Call("audio_sound_pitch", {R(200001), R(2)});
  Call("audio_sound_gain", {R(200001), R(0), R(0)});
  Call("audio_pause_sound", {R(200001)});
  EXPECT_EQ(stolen->pitch, 1.0f);
  EXPECT_EQ(stolen->fadeStepsLeft, 0);
  EXPECT_EQ(Call("audio_sound_length", {R(200001)}).val, -1);
  Call("audio_stop_sound", {R(200001)});
  EXPECT_FALSE(stolen->inUse);
  EXPECT_FALSE(stolen->stolen);

  // Every voice at priority 5 or more: a play of 5 answers -1.
  Call("audio_stop_all", {});
  for (int i = 0; i < 4; i++) EXPECT_GE(Play(0, 5 + i), 200000);
  EXPECT_EQ(Play(0, 5), -1);
  for (const AudioVoice* voice : Audio_Voices()) EXPECT_FALSE(voice->inUse && voice->stolen);

  // A priority that is not a number is never below another: a voice played
  // with it is never stolen, and a play with it steals nothing.
  Call("audio_stop_all", {});
  const int32_t odd = static_cast<int32_t>(Play(0, NAN));
  ASSERT_GE(odd, 200000);
  for (int i = 0; i < 3; i++) EXPECT_GE(Play(0, 1), 200000);
  EXPECT_EQ(Play(0, NAN), -1);
  for (const AudioVoice* voice : Audio_Voices()) EXPECT_FALSE(voice->inUse && voice->stolen) << voice->id;
  EXPECT_GE(Play(0, 5), 200000);
  EXPECT_FALSE(Voice(odd)->stolen);
  EXPECT_EQ(Playing(odd), 1);
  EXPECT_FALSE(Logged("Error")) << console.Text();
}

// Voices whose source lies beyond a smaller pool are released; the pool is
// never addressed outside its size.
TEST_F(AudioEngineTest, ShrinkingTheChannelCountReleasesVoicesBeyondIt) {
  Call("audio_channel_num", {R(4)});
  for (int i = 0; i < 4; i++) Play(0, 1);
  Call("audio_channel_num", {R(2)});
  EXPECT_EQ(Audio_SourcePool().size(), 2u);
  for (const AudioVoice* voice : Audio_Voices()) {
    EXPECT_LT(voice->sourceSlot, 2) << voice->id;
    EXPECT_EQ(voice->inUse, voice->sourceSlot >= 0) << voice->id;
  }
  SoundHardware_Tick();
  Call("audio_pause_all", {});
  Call("audio_resume_all", {});
  EXPECT_EQ(Playing(200003), 0);
  EXPECT_GE(Play(0, 1), 200000);

  // No pool at all, and a pool OpenAL cannot make: plays answer -1.
  for (double count : {-3.0, 0.0, 1e9}) {
    console.Clear();
    Call("audio_channel_num", {R(count)});
    EXPECT_TRUE(Audio_SourcePool().empty()) << count;
    EXPECT_EQ(Play(0, 100), -1) << count;
    SoundHardware_Tick();
    for (const AudioVoice* voice : Audio_Voices()) EXPECT_FALSE(voice->inUse) << count;
  }
  EXPECT_TRUE(Logged("Error creating audio sources ")) << console.Text();
  Call("audio_channel_num", {R(8)});
  EXPECT_GE(Play(0, 1), 200000);
}

TEST_F(AudioEngineTest, GainsAndPitchesReachTheSourcesOverFrames) {
  CRoom room;
  room.speed = 30;
  g_CurrentRoom = &room;
  const int32_t id = static_cast<int32_t>(Play(0, 1));
  const int32_t other = static_cast<int32_t>(Play(0, 1, 0));
  EXPECT_EQ(SourceInt(id, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(SourceInt(other, AL_LOOPING), AL_FALSE);
  EXPECT_EQ(SourceInt(id, AL_SOURCE_RELATIVE), AL_TRUE);

  // A voice fades over 1000 ms: 30 frames.
  Call("audio_sound_gain", {R(id), R(0.5), R(1000)});
  for (int i = 0; i < 29; i++) SoundHardware_Tick();
  EXPECT_GT(SourceFloat(id, AL_GAIN), 0.51f);
  SoundHardware_Tick();
  EXPECT_NEAR(SourceFloat(id, AL_GAIN), 0.5f, 1e-5);
  EXPECT_NEAR(SourceFloat(other, AL_GAIN), 1.0f, 1e-5);

  // An asset's gain multiplies every voice of it, and is clamped.
  Call("audio_sound_gain", {R(0), R(0.5), R(0)});
  SoundHardware_Tick();
  EXPECT_NEAR(SourceFloat(id, AL_GAIN), 0.25f, 1e-5);
  EXPECT_NEAR(SourceFloat(other, AL_GAIN), 0.5f, 1e-5);
  Call("audio_sound_gain", {R(0), R(7), R(0)});
  SoundHardware_Tick();
  EXPECT_FLOAT_EQ(Audio_GetAsset(0)->gain, 1.0f);

  // Pitch: a voice's now, an asset's for later plays; not for music.
  Call("audio_sound_pitch", {R(id), R(1.5)});
  EXPECT_FLOAT_EQ(SourceFloat(id, AL_PITCH), 1.5f);
  Call("audio_sound_pitch", {R(0), R(0.75)});
  EXPECT_FLOAT_EQ(SourceFloat(other, AL_PITCH), 1.0f);
  EXPECT_FLOAT_EQ(SourceFloat(static_cast<int32_t>(Play(0, 1)), AL_PITCH), 0.75f);
  console.Clear();
  Call("audio_sound_pitch", {R(2), R(2)});
  EXPECT_EQ(console.Text(), "Pitch setting for music streams not currently supported\n");

  // A half-gain asset plays at its gain; the master gain goes to the
  // listener.
  EXPECT_FLOAT_EQ(SourceFloat(static_cast<int32_t>(Play(3, 1)), AL_GAIN), 0.5f);
  Call("audio_master_gain", {R(-2)});
  float master = -1;
  alGetListenerf(AL_GAIN, &master);
  EXPECT_EQ(master, 0.0f);

  // Pause and resume by asset and by voice.
  Call("audio_pause_sound", {R(0)});
  EXPECT_EQ(SourceInt(id, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(Playing(0), 0);
  Call("audio_resume_sound", {R(id)});
  EXPECT_EQ(Playing(id), 1);
  EXPECT_EQ(Playing(0), 1);
  EXPECT_EQ(Playing(other), 0);
  Call("audio_stop_sound", {R(0)});
  EXPECT_EQ(Playing(0), 0);
  g_CurrentRoom = nullptr;
}

TEST_F(AudioEngineTest, LengthsAndPlaysAtAPoint) {
  EXPECT_NEAR(Call("audio_sound_length", {R(0)}).val, 1.0, 1e-4);
  const double id = Play(1, 1, 0);
  EXPECT_NEAR(Call("audio_sound_length", {R(id)}).val, 0.05, 1e-4);
  EXPECT_EQ(Call("audio_sound_length", {R(2)}).val, -1) << "streamed: no buffer";
  EXPECT_EQ(Call("audio_sound_length", {R(9)}).val, -1);
  EXPECT_EQ(Call("audio_sound_length", {R(299999)}).val, -1);

  // The loop flag is set from 0.5 up after rounding: 0.5 rounds to 0.
  EXPECT_EQ(SourceInt(static_cast<int32_t>(Play(0, 1, 0.5)), AL_LOOPING), AL_FALSE);
  EXPECT_EQ(SourceInt(static_cast<int32_t>(Play(0, 1, 0.6)), AL_LOOPING), AL_TRUE);

  const int32_t at = static_cast<int32_t>(
      Call("audio_play_sound_at", {R(0), R(10), R(20), R(30), R(50), R(500), R(2), R(1), R(1)}).val);
  ASSERT_GE(at, 200000);
  EXPECT_EQ(SourceInt(at, AL_SOURCE_RELATIVE), AL_FALSE);
  EXPECT_FLOAT_EQ(SourceFloat(at, AL_REFERENCE_DISTANCE), 50);
  EXPECT_FLOAT_EQ(SourceFloat(at, AL_MAX_DISTANCE), 500);
  EXPECT_FLOAT_EQ(SourceFloat(at, AL_ROLLOFF_FACTOR), 2);
  float position[3] = {};
  alGetSourcefv(Source(at), AL_POSITION, position);
  EXPECT_EQ(position[1], 20.0f);
  EXPECT_EQ(Call("audio_play_sound_at", {R(-1), R(0), R(0), R(0), R(1), R(1), R(1), R(0), R(1)}).val, -1);

  // A short voice that has ended answers false; its source is taken again.
  EXPECT_TRUE(WaitUntil([&] { return Playing(id) == 0; }));
}

TEST_F(AudioEngineTest, EmittersCarryTheirVoicesAndAreReused) {
  for (int i = 0; i < 5; i++) EXPECT_EQ(Call("audio_emitter_create", {}).val, i);
  EXPECT_EQ(Audio_Emitters().size(), 8u);
  Call("audio_emitter_position", {R(3), R(7), R(8), R(9)});
  Call("audio_emitter_gain", {R(3), R(0.5)});
  Call("audio_emitter_gain", {R(3), R(-1)});  // ignored
  Call("audio_emitter_free", {R(3)});
  EXPECT_EQ(Call("audio_emitter_exists", {R(3)}).val, 0);
  // Freed emitter 3 is taken again with its old values.
  EXPECT_EQ(Call("audio_emitter_create", {}).val, 3);
  EXPECT_EQ(Audio_Emitters()[3]->position[0], 7.0f);
  EXPECT_EQ(Audio_Emitters()[3]->gain, 0.5f);

  // A voice on the emitter follows it and takes its gain and pitch.
  Call("audio_emitter_pitch", {R(3), R(2)});
  const int32_t id = static_cast<int32_t>(Call("audio_play_sound_on", {R(3), R(0), R(1), R(1)}).val);
  ASSERT_GE(id, 200000);
  EXPECT_EQ(Voice(id)->emitter, Audio_Emitters()[3]);
  EXPECT_FLOAT_EQ(SourceFloat(id, AL_PITCH), 2.0f);
  Call("audio_emitter_position", {R(3), R(1), R(2), R(3)});
  Call("audio_emitter_falloff", {R(3), R(10), R(20), R(3)});
  EXPECT_FLOAT_EQ(SourceFloat(id, AL_ROLLOFF_FACTOR), 3.0f);
  SoundHardware_Tick();
  float position[3] = {};
  alGetSourcefv(Source(id), AL_POSITION, position);
  EXPECT_EQ(position[2], 3.0f);
  EXPECT_FLOAT_EQ(SourceFloat(id, AL_GAIN), 0.5f);

  // A voice whose sound ends leaves its emitter at the next tick.
  const int32_t ending = static_cast<int32_t>(Call("audio_play_sound_on", {R(3), R(1), R(0), R(1)}).val);
  const AudioVoice* voice = Voice(ending);
  EXPECT_EQ(voice->emitter, Audio_Emitters()[3]);
  ASSERT_TRUE(WaitUntil([&] { return SourceInt(ending, AL_SOURCE_STATE) == AL_STOPPED; }));
  SoundHardware_Tick();
  EXPECT_FALSE(voice->inUse);
  EXPECT_EQ(voice->emitter, nullptr);
  for (const AudioVoice* v : Audio_Emitters()[3]->voices) EXPECT_NE(v, voice);

  // Freeing the emitter stops its voices.
  Call("audio_emitter_free", {R(3)});
  EXPECT_EQ(Playing(id), 0);
  console.Clear();
  EXPECT_EQ(Call("audio_play_sound_on", {R(3), R(0), R(0), R(1)}).val, -1);
  EXPECT_EQ(console.Text(), "Audio_PlaySound Attempting to play sound on inactive emitter 3\n");
  console.Clear();
  EXPECT_EQ(Call("audio_play_sound_on", {R(8), R(0), R(0), R(1)}).val, -1);
  EXPECT_EQ(Call("audio_play_sound_on", {R(-1), R(0), R(0), R(1)}).val, -1);
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(Call("audio_emitter_exists", {R(9)}).val, 0);
}

TEST_F(AudioEngineTest, TheListenerAndTheFalloffModelReachOpenAL) {
  ALint model = 0;
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  EXPECT_EQ(model, AL_INVERSE_DISTANCE);
  // The engine's start values reach OpenAL at the first tick.
  float orientation[6] = {};
  SoundHardware_Tick();
  alGetListenerfv(AL_ORIENTATION, orientation);
  EXPECT_EQ(orientation[2], 1.0f);
  EXPECT_EQ(orientation[4], 1.0f);

  Call("audio_listener_position", {R(1), R(2), R(3)});
  Call("audio_listener_velocity", {R(4), R(5), R(6)});
  Call("audio_listener_orientation", {R(0), R(1), R(0), R(0), R(0), R(1)});
  SoundHardware_Tick();
  float position[3] = {}, velocity[3] = {};
  alGetListenerfv(AL_POSITION, position);
  alGetListenerfv(AL_VELOCITY, velocity);
  alGetListenerfv(AL_ORIENTATION, orientation);
  EXPECT_EQ(position[1], 2.0f);
  EXPECT_EQ(velocity[2], 6.0f);
  EXPECT_EQ(orientation[1], 1.0f);
  EXPECT_EQ(orientation[5], 1.0f);

  const ALenum models[] = {AL_NONE,
                           AL_INVERSE_DISTANCE,
                           AL_INVERSE_DISTANCE_CLAMPED,
                           AL_LINEAR_DISTANCE,
                           AL_LINEAR_DISTANCE_CLAMPED,
                           AL_EXPONENT_DISTANCE,
                           AL_EXPONENT_DISTANCE_CLAMPED};
  for (int i = 0; i < 7; i++) {
    Call("audio_falloff_set_model", {R(i)});
    alGetIntegerv(AL_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, models[i]) << i;
  }
  Call("audio_falloff_set_model", {R(7)});
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  EXPECT_EQ(model, AL_EXPONENT_DISTANCE_CLAMPED) << "the old model stays";
  EXPECT_FALSE(Logged("Error")) << console.Text();
}

}  // namespace
}  // namespace sound_test
