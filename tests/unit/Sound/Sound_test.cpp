// The sound table and the audio assets from SOND and AUDO, their name
// lookups, sounds added at run time, the sound built-ins' registration and
// switches, fade lengths, music paths, and everything inert under
// "-noaudio".  Nothing here opens an audio device.
#include <AL/alc.h>

#include "SoundFixture.h"
#include "Support/Support_Stream.h"

namespace sound_test {
namespace {

// The spec rows give name, kind, file name, volume, pan, preload, AUDO index and effects. The null
// row leaves SOND slot 1 as a hole, and the empty vector leaves AUDO entry 1 as a hole in a list
// of three waves.
TEST_F(SoundTest, SondRecordsFillTheTableWithHolesAndTheirWaves) {
  const auto wave0 = MakeWav(0.01);
  const auto wave2 = MakeWav(0.02);
  // snd_a points at AUDO entry 2. snd_c points at entry 7, past the three-entry list, and snd_d
  // points at entry 1, the hole, so neither of those two should get a wave.
  ASSERT_TRUE(Load({{"snd_a", 0, "shot.wav", 0.5f, -0.25f, 0, 2, 5},
                    {nullptr},
                    {"snd_c", 3, "theme.mp3", 1.0f, 0.0f, 1, 7},
                    {"snd_d", 0, "x.wav", 1.0f, 0.0f, 1, 1}},
                   {wave0, {}, wave2}))
      << console.Text();
  EXPECT_TRUE(Logged("Sound_Init()\n"));
  EXPECT_TRUE(Logged("Wave_Init()\n"));
  // The count covers every SOND slot, holes included: four records, one of them null.
  EXPECT_EQ(Sound_Count(), 4);

  const CSound* a = Sound_Get(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 0);
  EXPECT_EQ(a->extension, ".wav");
  EXPECT_EQ(a->fileName, "shot.wav");
  EXPECT_EQ(a->volume, 0.5);
  EXPECT_EQ(a->pan, -0.25);
  EXPECT_FALSE(a->preload);
  EXPECT_EQ(a->effects, 5);
  // snd_a was loaded with preload 0, so no hardware id has been assigned and the field keeps -1.
  EXPECT_EQ(a->hardwareId, -1);
  // AUDO index 2: the wave data is that entry, length first.
  ASSERT_NE(a->waveData, nullptr);
  // memcpy reads the four-byte length prefix without assuming waveData is aligned for an int32_t.
  int32_t length = 0;
  std::memcpy(&length, a->waveData, 4);
  EXPECT_EQ(length, static_cast<int32_t>(wave2.size()));
  EXPECT_EQ(std::memcmp(a->waveData + 4, wave2.data(), wave2.size()), 0);
  // An index outside the AUDO list and a hole of the list give no wave.
  EXPECT_EQ(Sound_Get(2)->waveData, nullptr);
  EXPECT_EQ(Sound_Get(3)->waveData, nullptr);

  struct Lookup {
    int32_t index;
    bool exists;
    const char* name;
  } const lookups[] = {{0, true, "snd_a"}, {1, false, "<undefined>"}, {2, true, "snd_c"},
                       {4, false, "<undefined>"}, {-1, false, "<undefined>"}};
  // Index 1 is the hole, 4 is one past the last slot and -1 is negative. All three must report no
  // sound and the placeholder name instead of failing.
  for (const Lookup& l : lookups) {
    EXPECT_EQ(Sound_Exists(l.index), l.exists) << l.index;
    EXPECT_STREQ(Sound_GetName(l.index), l.name) << l.index;
  }
  // Names are matched exactly: case differs for "SND_C", "snd" is only a prefix, and a null name
  // gives -1 rather than a match.
  EXPECT_EQ(Sound_Find("snd_c"), 2);
  EXPECT_EQ(Sound_Find("SND_C"), -1);
  EXPECT_EQ(Sound_Find("snd"), -1);
  EXPECT_EQ(Sound_Find(nullptr), -1);
}

// The kinds decide the asset type. As the table asserts, kinds 0 and -1 give type 0, kinds 1 and 2
// give type 1, and a null record gives -1.
TEST_F(SoundTest, AudioAssetsKeepWhatTheEnginePlaysAndAreFoundByFileName) {
  // Setting g_UseNewAudio before loading sends the chunks through Audio_Load instead of filling
  // the sound table.
  g_UseNewAudio = true;
  ASSERT_TRUE(Load({{"s0", 0, "shot.wav", 0.75f, 0, 1, 0},
                    {"s1", 2, "shotgun.wav", 1.0f, 0, 1, 0},
                    {nullptr},
                    {"s3", -1, "a.wav", 1.0f, 0, 1, 9},
                    {"s4", 1, "a.ogg", 1.0f, 0, 1, -1}},
                   {MakeWav(0.01)}))
      << console.Text();
  EXPECT_TRUE(Logged("Audio_Load()\n"));
  EXPECT_TRUE(Logged("Audio_WAVs()\n"));
  EXPECT_EQ(Sound_Count(), 0);  // the sound table stays empty on this path

  struct Asset {
    int32_t index;
    int32_t type;
    bool wave;
  } const assets[] = {{0, 0, true}, {1, 1, true}, {2, -1, false}, {3, 0, false}, {4, 1, false}, {5, -1, false}};
  for (const Asset& a : assets) {
    EXPECT_EQ(Audio_GetType(a.index), a.type) << a.index;
    EXPECT_EQ(Audio_Exists(a.index), a.type != -1) << a.index;
    if (a.type != -1) {
      // Only existing assets are dereferenced, because Audio_GetAsset of a hole or out-of-range
      // index is not checked here.
      EXPECT_EQ(Audio_GetAsset(a.index)->waveData != nullptr, a.wave) << a.index;
    }
  }
  // The asset's gain is the record's volume of 0.75, and its pitch is 1. No OpenAL buffer is made
  // during loading, so buffer is 0.
  EXPECT_EQ(Audio_GetAsset(0)->gain, 0.75f);
  EXPECT_EQ(Audio_GetAsset(0)->pitch, 1.0f);
  EXPECT_EQ(Audio_GetAsset(0)->buffer, 0u);

  struct Find {
    const char* name;
    int32_t index;
  } const finds[] = {{"shot", 0}, {"shotgun", 1}, {"a", 3}, {"sho", -1}, {"shot.wav", -1}, {"Shot", -1}, {"", -1}};
  for (const Find& f : finds) EXPECT_EQ(Audio_FindByName(f.name), f.index) << f.name;

  // A SOND chunk of zero records empties the table.
  ASSERT_TRUE(Load({}, {}));
  // Reloading with no records drops every asset, so neither the count nor the old names survive.
  EXPECT_EQ(Audio_AssetCount(), 0);
  EXPECT_EQ(Audio_FindByName("shot"), -1);
}

// An empty SOND chunk and an AUDO chunk whose one entry claims `length`
// bytes and holds 4.
std::vector<uint8_t> WaveOfLength(int32_t length) {
  GameFileWriter w;
  w.BeginChunk("SOND");
  // The SOND chunk has a record count of 0, so only the AUDO entry is read.
  w.I32(0);
  w.EndChunk();
  w.BeginChunk("AUDO");
  w.I32(1);
  // The label is placed right after its own offset, so the single entry starts immediately after
  // the offset table.
  int entry = w.NewLabel();
  w.Offset(entry);
  w.Place(entry);
  // The claimed length is followed by only one four-byte word of data. Any length above 4, or a
  // negative one, points beyond the file.
  w.I32(length);
  w.I32(0);
  w.EndChunk();
  return w.Finish(false);
}

// Damaged chunks: every record and wave must lie inside the file.
TEST_F(SoundTest, RecordsOrWavesOutsideTheFileAreBadGameData) {
  // Captureless lambdas convert to the plain function pointer stored in make, so each case builds
  // its own file image on demand.
  struct Case {
    const char* what;
    std::vector<uint8_t> (*make)();
  } const cases[] = {
      {"a wave longer than the file", [] { return WaveOfLength(100000); }},
      {"a negative wave length", [] { return WaveOfLength(-4); }},
      {"a record cut by the end of the file",
       [] {
         // AUDO comes first here so that only the SOND record is damaged. The record holds just
         // two four-byte words before the file ends.
         GameFileWriter w;
         w.BeginChunk("AUDO");
         w.I32(0);
         w.EndChunk();
         w.BeginChunk("SOND");
         w.I32(1);
         int record = w.NewLabel();
         w.Offset(record);
         w.Place(record);
         w.I32(0);
         w.I32(0);
         w.EndChunk();
         return w.Finish(false);
       }},
      {"a name offset outside the file",
       [] {
         // The name, extension and file-name offsets point far outside the file, while the rest of
         // the record is zero-filled to its full size.
         GameFileWriter w;
         w.BeginChunk("SOND");
         w.I32(1);
         int record = w.NewLabel();
         w.Offset(record);
         w.Place(record);
         w.I32(0x7FFFFFF0);  // name
         w.I32(0);
         w.I32(0x7FFFFFF0);  // extension
         w.I32(0x7FFFFFF0);  // file name
         w.Zeros(20);
         w.EndChunk();
         w.BeginChunk("AUDO");
         w.I32(0);
         w.EndChunk();
         return w.Finish(false);
       }},
  };
  // Both load paths must reject every damaged image. The console is cleared per case so that
  // Logged only sees that case's output.
  for (bool newAudio : {false, true}) {
    for (const Case& c : cases) {
      g_UseNewAudio = newAudio;
      console.Clear();
      image.Assign(c.make());
      EXPECT_FALSE(LoadImage()) << c.what;
      EXPECT_TRUE(Logged("Bad game data: ")) << c.what << ": " << console.Text();
    }
  }
}

// Sounds from files (the bundle folder under the working directory).
class SoundFileTest : public SoundTest {
 protected:
  // The bundle folder gets boom.wav, so Sound_Add and Sound_Replace have a real file to read.
  // missing.wav is deliberately never created.
  void SetUp() override {
    SoundTest::SetUp();
    MakeBundle();
    Bundle("boom.wav", MakeWav(0.01));
  }
};

TEST_F(SoundFileTest, AddedSoundsAreAppendedUnderNewNamesAndReplacedInPlace) {
  // Twelve records sharing the name "s" fill indices 0 to 11, so the first added sound must land
  // at 12. Duplicate names are accepted.
  std::vector<SoundSpec> twelve(12, SoundSpec{"s"});
  ASSERT_TRUE(Load(twelve, {}));

  // The arguments are file name, kind and preload. The name given is built from the new index.
  EXPECT_EQ(Sound_Add("boom.wav", 0, false), 12);
  EXPECT_STREQ(Sound_GetName(12), "__newsound12");
  const CSound* added = Sound_Get(12);
  EXPECT_EQ(added->kind, 0);
  EXPECT_EQ(added->extension, ".wav");
  EXPECT_EQ(added->fileName, "boom.wav");
  ASSERT_NE(added->data, nullptr);
  EXPECT_EQ(added->data->GetSize(), static_cast<int32_t>(MakeWav(0.01).size()));
  EXPECT_EQ(added->hardwareId, -1);  // not preloaded

  // A missing file: -1, and the entry stays, reset, under its new name.
  EXPECT_EQ(Sound_Add("missing.wav", 0, false), -1);
  EXPECT_STREQ(Sound_GetName(13), "__newsound13");
  EXPECT_EQ(Sound_Get(13)->kind, -1);

  // Replacing keeps the slot's name "s" and takes the new kind 1 from the call.
  EXPECT_TRUE(Sound_Replace(0, "boom.wav", 1, false));
  EXPECT_STREQ(Sound_GetName(0), "s");
  EXPECT_EQ(Sound_Get(0)->kind, 1);
  EXPECT_FALSE(Sound_Replace(1, "missing.wav", 0, false));
  // Only indices 0 to 13 exist at this point, so index 14 cannot be replaced.
  EXPECT_FALSE(Sound_Replace(14, "boom.wav", 0, false));

  // Deleting leaves a hole: the slot no longer exists, and a second delete of it fails.
  EXPECT_TRUE(Sound_Delete(12));
  EXPECT_FALSE(Sound_Exists(12));
  EXPECT_STREQ(Sound_GetName(12), "<undefined>");
  EXPECT_FALSE(Sound_Delete(12));
  // The count is still 14 after the delete, so the next add goes to index 14 and the freed slot 12
  // stays empty.
  EXPECT_EQ(Sound_Add("boom.wav", 0, false), 14);  // appended, never into a freed slot
}

TEST_F(SoundTest, StreamFormOfASoundEntry) {
  // The same bytes are read under three version numbers: 600 and 800 are accepted and 700 is
  // refused. Version 600 must still step over the boolean and the data block, because effects,
  // volume and pan are read correctly after them.
  for (int32_t version : {600, 800, 700}) {
    CStream stream;
    stream.WriteInteger(version);
    stream.WriteInteger(2);
    stream.WriteString(".ogg");
    stream.WriteString("tune.ogg");
    stream.WriteBoolean(true);
    CStream block;
    block.WriteInteger(0x12345678);
    // The block is written as a length of 4 followed by those four bytes, taken from a second
    // stream.
    stream.WriteInteger(4);
    stream.Write(block.GetMemory(), 4);
    stream.WriteInteger(3);
    stream.WriteReal(0.25);
    stream.WriteReal(-0.5);
    stream.WriteBoolean(false);
    // The stream is rewound so that LoadFromStream starts reading at the version number.
    stream.SetPosition(0);

    CSound sound;
    const bool ok = sound.LoadFromStream(&stream);
    EXPECT_EQ(ok, version != 700) << version;
    if (!ok) continue;
    EXPECT_EQ(sound.kind, 2);
    EXPECT_EQ(sound.extension, ".ogg");
    EXPECT_EQ(sound.fileName, "tune.ogg");
    EXPECT_EQ(sound.data != nullptr, version == 800) << "version 600 skips the data";
    EXPECT_EQ(sound.effects, 3);
    EXPECT_EQ(sound.volume, 0.25);
    EXPECT_EQ(sound.pan, -0.5);
    EXPECT_FALSE(sound.preload);
  }
}

// Registration order is the function index, so row i must be the i-th registered name with its
// argument count. The total count shows nothing else is registered.
TEST_F(SoundTest, TheGroupRegistersItsNamesInOrder) {
  static const std::pair<const char*, int> kRows[] = {
      {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
      {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_background_tempo", 1},
      {"sound_global_volume", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
      {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7}, {"sound_effect_echo", 6},
      {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3}, {"sound_effect_equalizer", 4},
      {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
      {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7}, {"cd_init", 0}, {"cd_present", 0},
      {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0}, {"cd_length", 0},
      {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2}, {"cd_stop", 0},
      {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
      {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1}, {"audio_listener_position", 3},
      {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6}, {"audio_emitter_position", 4},
      {"audio_emitter_velocity", 4}, {"audio_system", 0}, {"audio_emitter_create", 0}, {"audio_emitter_free", 1},
      {"audio_play_sound", 3}, {"audio_play_sound_on", 4}, {"audio_play_sound_at", 9},
      {"audio_falloff_set_model", 1}, {"audio_stop_sound", 1}, {"audio_pause_sound", 1},
      {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0}, {"audio_is_playing", 1},
      {"audio_exists", 1}, {"audio_master_gain", 1}, {"audio_emitter_exists", 1}, {"audio_get_type", 1},
      {"audio_emitter_gain", 2}, {"audio_emitter_pitch", 2}, {"audio_emitter_falloff", 4},
      {"audio_channel_num", 1}, {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0},
      {"audio_resume_music", 0}, {"audio_music_is_playing", 0}, {"audio_music_gain", 2},
      {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_stop_all", 0}, {"audio_sound_length", 1}};
  ASSERT_EQ(g_FunctionCount, static_cast<int32_t>(std::size(kRows)));
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const char* name = nullptr;
    int32_t argc = 0;
    // The third out-parameter is passed as null because only the name and the argument count are
    // compared.
    ASSERT_TRUE(Code_Function_Get(static_cast<int32_t>(i), &name, nullptr, &argc));
    EXPECT_STREQ(name, kRows[i].first) << "row " << i;
    EXPECT_EQ(argc, kRows[i].second) << kRows[i].first;
  }
}

// The legacy functions do nothing at all while the audio engine is selected
// or sound is off; the last three 3D functions do not look at the switches.
TEST_F(SoundTest, LegacySoundFunctionsAndTheirSwitches) {
  // A single sound sits at index 0 with preload off. Every call in the table uses index 7, which
  // does not exist.
  ASSERT_TRUE(Load({{"snd", 0, "a.wav", 1.0f, 0, 0, 0}}, {MakeWav(0.01)}));
  struct Call_ {
    const char* name;
    std::vector<CValue> args;
    bool checksSwitches;
  };
  const std::vector<Call_> calls = {
      {"sound_play", {R(7)}, true},
      {"sound_loop", {R(7)}, true},
      {"sound_stop", {R(7)}, true},
      {"sound_volume", {R(7), R(0.5)}, true},
      {"sound_fade", {R(7), R(0.5), R(100)}, true},
      {"sound_pan", {R(7), R(0.5)}, true},
      {"sound_effect_set", {R(7), R(1)}, true},
      {"sound_effect_chorus", {R(7), R(1), R(2), R(3), R(4), R(5), R(6), R(7)}, true},
      {"sound_effect_reverb", {R(7), R(1), R(2), R(3), R(4)}, true},
      {"sound_3d_set_sound_position", {R(7), R(1), R(2), R(3)}, true},
      {"sound_3d_set_sound_velocity", {R(7), R(1), R(2), R(3)}, false},
      {"sound_3d_set_sound_distance", {R(7), R(1), R(2)}, false},
      {"sound_3d_set_sound_cone", {R(7), R(1), R(2), R(3), R(4), R(5), R(6)}, false},
  };
  // Switches off: an unknown sound is reported by every one of them.
  for (const Call_& c : calls) {
    CValue result = Call(c.name, c.args);
    EXPECT_EQ(Reported(), "Sound does not exist.") << c.name;
    // The fixture's Call leaves -7 when a function sets no result, so -7 shows that none of these
    // functions wrote one.
    EXPECT_EQ(result.val, -7.0) << c.name << " has no result";
  }
  // sound_isplaying of an unknown sound answers 0 without a word.
  EXPECT_EQ(Call("sound_isplaying", {R(7)}).val, 0.0);
  EXPECT_EQ(Reported(), "");

  // The conditional expression yields a reference to one of the two flags: the first pass selects
  // the audio engine, the second turns sound off. The velocity, distance and cone functions still
  // report the unknown sound because they never test either flag.
  for (int which = 0; which < 2; ++which) {
    (which == 0 ? g_UseNewAudio : g_NoAudio) = true;
    for (const Call_& c : calls) {
      Call(c.name, c.args);
      EXPECT_EQ(Reported(), c.checksSwitches ? "" : "Sound does not exist.") << c.name;
    }
    // Sound 0 does exist, but with a switch on, sound_isplaying leaves the result untouched
    // instead of answering 0.
    EXPECT_EQ(Call("sound_isplaying", {R(0)}).val, -7.0) << "left as the caller prepared it";
    Call("sound_play", {R(0)});
    EXPECT_EQ(Sound_Get(0)->hardwareId, -1) << "not even restored";
    // Both flags are cleared so that the next pass and the checks after the loop run with legacy
    // sound active.
    g_UseNewAudio = g_NoAudio = false;
  }

  // sound_volume stores the volume (and restores the sound); sound_fade
  // does not change it.
  Call("sound_volume", {R(0), R(0.25)});
  EXPECT_EQ(Sound_Get(0)->volume, 0.25);
  // After sound_volume the sound has a hardware id, which shows it was restored even though it was
  // never preloaded.
  EXPECT_GE(Sound_Get(0)->hardwareId, 0);
  Call("sound_fade", {R(0), R(0.75), R(100)});
  EXPECT_EQ(Sound_Get(0)->volume, 0.25);
}

// Query functions answer fixed numbers, with cd_present as the only 1. Action functions set
// nothing and leave Call's -7.
TEST_F(SoundTest, CdFunctionsAnswerFixedValues) {
  struct Case {
    const char* name;
    int argc;
    double result;
  } const cases[] = {{"cd_present", 0, 1},       {"cd_number", 0, 0},         {"cd_playing", 0, 0},
                     {"cd_paused", 0, 0},        {"cd_track", 0, 0},          {"cd_length", 0, 0},
                     {"cd_track_length", 1, 0},  {"cd_position", 0, 0},       {"cd_track_position", 0, 0},
                     {"cd_init", 0, -7},         {"cd_play", 2, -7},          {"cd_stop", 0, -7},
                     {"cd_pause", 0, -7},        {"cd_resume", 0, -7},        {"cd_set_position", 1, -7},
                     {"cd_set_track_position", 1, -7}, {"cd_open_door", 0, -7}, {"cd_close_door", 0, -7}};
  for (const Case& c : cases) {
    // Each function gets exactly its registered number of arguments, all set to 3.
    CValue result = Call(c.name, std::vector<CValue>(static_cast<size_t>(c.argc), R(3)));
    EXPECT_EQ(result.kind, VALUE_REAL) << c.name;
    EXPECT_EQ(result.val, c.result) << c.name;
  }
  // MCI_command gives back an empty string, so its result kind is a string rather than a real.
  CValue mci = Call("MCI_command", {CValue("play cdaudio")});
  EXPECT_EQ(mci.kind, VALUE_STRING);
  EXPECT_STREQ(mci.Text(), "");
}

// Each case expects time divided by the frame length in whole milliseconds, never fewer than 1
// step. At speed 60 a frame is 1000 / 60 = 16 ms, so 1000 ms gives 62 steps. At speed 2000 the
// frame is 1 ms, so 100 ms gives 100 steps.
TEST_F(SoundTest, FadesLastTheTimeInFramesOfTheCurrentRoom) {
  CRoom room;
  struct Case {
    bool hasRoom;
    int32_t speed;
    int32_t time;
    int32_t steps;
  } const cases[] = {
      {true, 30, 1000, 30},  // 1000 / 33
      {true, 30, 10, 1},     // shorter than a frame: the next frame
      {true, 30, 0, 1},      {true, 30, -500, 1}, {true, 60, 1000, 62}, {true, 2000, 100, 100},
      {true, 0, 100, 1},     {true, 0, 3000, 3},  // a speed of 0: one frame a second
      {true, -30, 100, 100},                      // a negative speed: frames of 1 ms
      {false, 0, 1000, 30},                       // no room: 33 ms frames
  };
  for (const Case& c : cases) {
    room.speed = c.speed;
    // g_CurrentRoom is pointed at the local room and cleared after the loop so that it does not
    // dangle once the test ends.
    g_CurrentRoom = c.hasRoom ? &room : nullptr;
    EXPECT_EQ(Sound_FadeSteps(c.time), c.steps) << c.speed << " " << c.time;
  }
  g_CurrentRoom = nullptr;
}

TEST_F(SoundTest, MusicNamesMapToOggFilesUnderTheBundleFolder) {
  struct Case {
    const char* name;
    const char* path;  // null: refused
  } const cases[] = {
      {"Music/Theme.mp3", "assets/music/theme.ogg"},
      {"/abs/Path/Theme.mp3", "/abs/Path/Theme.ogg"},
      {"\\win\\tune.mp3", "\\win\\tune.ogg"},
      {"/ab", "/ab"},  // three characters or fewer stay as they are
      {"a.mp3", "assets/a.ogg"},
      {"a.mmp3", "assets/a..ogg"},  // a.midi as the device passes it on
  };
  char path[kMusicPathSize];
  for (const Case& c : cases) {
    ASSERT_TRUE(OggMusicStream::MusicPath(c.name, path, sizeof(path))) << c.name;
    EXPECT_STREQ(path, c.path) << c.name;
  }
  // A path that does not fit the buffer is refused, never cut.
  const std::string longName(kMusicPathSize - 8, 'x');
  EXPECT_TRUE(OggMusicStream::MusicPath(longName.c_str(), path, sizeof(path)));
  EXPECT_FALSE(OggMusicStream::MusicPath((longName + "y").c_str(), path, sizeof(path)));
  EXPECT_FALSE(OggMusicStream::MusicPath(nullptr, path, sizeof(path)));
}

// "-noaudio": nothing opens OpenAL; the legacy functions do nothing, the
// engine is disabled for the run, and the asset queries still answer.
TEST_F(SoundTest, EverythingIsInertWithoutAudio) {
  // The sounds are loaded through the audio engine first, and then g_NoAudio is set before every
  // set-up step runs.
  g_UseNewAudio = true;
  ASSERT_TRUE(Load({{"snd", 0, "snd.wav", 1.0f, 0, 1, 0}, {"mus", 1, "mus.mp3", 1.0f, 0, 1, -1}}, {MakeWav(0.05)}));
  g_NoAudio = true;
  SoundHardware_Init();
  Sound_Prepare();
  Audio_CreateBuffers();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  // One of the set-up calls clears g_UseNewAudio, so the engine stays disabled for the rest of the
  // run.
  EXPECT_FALSE(g_UseNewAudio);
  EXPECT_EQ(Audio_GetAsset(0)->buffer, 0u);

  struct Case {
    const char* name;
    std::vector<CValue> args;
    double result;
  };
  // Creating things answers -1 and state queries answer 0. The asset queries audio_exists and
  // audio_get_type still read the loaded data. Commands leave Call's -7.
  const std::vector<Case> cases = {
      {"audio_system", {}, 0},
      {"audio_play_sound", {R(0), R(1), R(0)}, -1},
      {"audio_play_sound_at", {R(0), R(0), R(0), R(0), R(100), R(1000), R(1), R(0), R(1)}, -1},
      {"audio_play_sound_on", {R(0), R(0), R(0), R(1)}, -1},
      {"audio_emitter_create", {}, -1},
      {"audio_emitter_exists", {R(0)}, 0},
      {"audio_is_playing", {R(0)}, 0},
      {"audio_music_is_playing", {}, 0},
      {"audio_sound_length", {R(0)}, -1},
      {"audio_exists", {R(0)}, 1},
      {"audio_get_type", {R(1)}, 1},
      {"sound_isplaying", {R(0)}, -7},
      {"audio_play_music", {R(1), R(1)}, -7},
      {"audio_master_gain", {R(0.5)}, -7},
      {"audio_sound_gain", {R(0), R(0.5), R(10)}, -7},
      {"audio_channel_num", {R(4)}, -7},
      {"audio_stop_all", {}, -7},
      {"sound_play", {R(0)}, -7},
  };
  for (const Case& c : cases) {
    CValue result = Call(c.name, c.args);
    EXPECT_EQ(result.val, c.result) << c.name;
    EXPECT_EQ(Reported(), "") << c.name;
  }
  // audio_channel_num set nothing, so the channel count keeps its default.
  EXPECT_EQ(Audio_ChannelCount(), kAudioDefaultChannels);
  // A tick after audio_play_music must not start the music, and it must log no error.
  SoundHardware_Tick();
  EXPECT_FALSE(Logged("OpenAL_PlayMP3")) << "music does not start";
  EXPECT_FALSE(Logged("Error")) << console.Text();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(SoundTest, UnknownFalloffModelsAreRefusedWithALine) {
  // 7, -1 and 1000 are all refused with the same console line, while 6 is accepted silently.
  for (int32_t model : {7, -1, 1000}) {
    console.Clear();
    Call("audio_falloff_set_model", {R(model)});
    EXPECT_EQ(console.Text(), "Attempting to set audio falloff to unknown model\n") << model;
  }
  console.Clear();
  Call("audio_falloff_set_model", {R(6)});
  EXPECT_EQ(console.Text(), "");
}

}  // namespace
}  // namespace sound_test
