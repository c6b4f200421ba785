// A whole file held in memory and read like a C stream. The text and binary
// file built-ins and the loading of saved games read through it.
//
// LoadSave_fseek never takes the position below 0 (it stops there) but lets
// it pass the end, where every read answers the end.  A position set before
// the start by hand (file_bin_seek keeps any value) reads nothing.
#pragma once

#include <cstdint>

struct LoadSaveFile
{
    uint8_t* data;      // memory-manager block
    int32_t  size;
    int32_t  position;
};

// Reads the whole file from the bundle, else from the save area; null when
// neither has it. With 't' in the mode a leading UTF-8 byte order mark is
// skipped.
LoadSaveFile* LoadSave_fopen(const char* name, const char* mode);
// The same reader over a copy of bytes held in memory (a text opened as a
// file); null only when no memory is left.
LoadSaveFile* LoadSave_FromBytes(const void* bytes, int32_t size);
void LoadSave_fclose(LoadSaveFile* file);
int32_t LoadSave_ftell(const LoadSaveFile* file);
// whence 0: offset, 1: position + offset, 2: size - offset; answers the
// position from before the call.
int32_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int whence);
bool LoadSave_feof(const LoadSaveFile* file);
bool LoadSave_feol(const LoadSaveFile* file);
// The byte at the position, or 255 at or past the end; the position moves on
// by one either way.
int LoadSave_fgetc(LoadSaveFile* file);
// Skips white space and reads a decimal number ("C" conventions) at the
// position; answers how many bytes the number took (0 when there is none).
int LoadSave_ReadReal(LoadSaveFile* file, double* out);
// Copies size x count bytes, fewer when fewer remain; answers the bytes copied.
int32_t LoadSave_fread(void* destination, int64_t size, int64_t count, LoadSaveFile* file);
