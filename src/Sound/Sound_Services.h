// Entry points and switches of the sound layer (the sound table and the
// audio engine over the sound device) that start-up, the chunk loader, the
// frame tick, constants and shutdown use.
#pragma once

#include <cstdint>

class GameImage;

// "-noaudio": turns the sound layer and the audio engine off.  Also set when
// the audio device cannot be opened.
extern bool g_NoAudio;
// From the game options: the audio engine (Audio_Load, Audio_WAVs) loads the
// SOND and AUDO chunks instead of the sound table (Sound_Init, Wave_Init).
// Cleared when sound is off.
extern bool g_UseNewAudio;

void SoundHardware_Startup();
// Registers the sound_* and audio_* built-ins.
void InitSoundFunctions();
// Frees all sounds and their names (start of the chunk pass).
void Sound_FreeAll();

// Chunk loaders.  body is the offset of the chunk body in the game image and
// size its length in bytes.  A record or wave that lies outside the chunk or
// the image fails the load after a console line.
bool Sound_Init(uint32_t body, uint32_t size, const GameImage& image);
bool Audio_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Wave_Init(uint32_t body, uint32_t size, const GameImage& image);
bool Audio_WAVs(uint32_t body, uint32_t size, const GameImage& image);

// Creates and initialises the sound device; always 0.
int32_t SoundHardware_Init();
// Prepares the sounds; false fails the start-up.
bool Sound_Prepare();
// Creates the playback buffers of the audio assets.
void Audio_CreateBuffers();
// Per-frame sound update, also while the game is paused.
void SoundHardware_Tick();
// Frees all sounds of the sound table.
void Sound_Shutdown();

// Index of the sound-table entry with exactly that name; -1 when none.
int32_t Sound_Find(const char* name);
// Index of the audio asset whose name up to its "." extension equals the
// name; -1 when none.
int32_t Audio_FindByName(const char* name);

// Ends the input and gamepad state and the sound system (after the game ends).
void ShutdownIOAndSound();
