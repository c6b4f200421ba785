// Stand-ins for the sound layer until it is built: there are no sounds, the
// loaders accept their chunks and nothing plays.
#include "Sound/Sound_Services.h"

bool g_NoAudio = false;
bool g_UseNewAudio = false;

void SoundHardware_Startup() {}  // stand-in until the sound layer is built
void InitSoundFunctions() {}     // stand-in until the sound layer is built
void Sound_FreeAll() {}          // stand-in until the sound layer is built
bool Sound_Init(uint32_t, uint32_t, const GameImage&) { return true; }  // stand-in: accepts the chunk
bool Audio_Load(uint32_t, uint32_t, const GameImage&) { return true; }  // stand-in: accepts the chunk
bool Wave_Init(uint32_t, const GameImage&) { return true; }             // stand-in: accepts the chunk
bool Audio_WAVs(uint32_t, const GameImage&) { return true; }            // stand-in: accepts the chunk
void SoundHardware_Init() {}     // stand-in until the sound layer is built
bool Sound_Prepare() { return true; }  // stand-in: nothing to prepare
void Audio_CreateBuffers() {}    // stand-in until the sound layer is built
void SoundHardware_Tick() {}     // stand-in until the sound layer is built
void Sound_Shutdown() {}         // stand-in until the sound layer is built
int32_t Sound_Find(const char*) { return -1; }        // stand-in: no sounds
int32_t Audio_FindByName(const char*) { return -1; }  // stand-in: no sounds
