#include "Support/LoadSaveFOpen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Seeks keep the position from going below the start; a position past the
// end reads as the end.
void SetClamped(LoadSaveFile* file, int64_t position)
{
    if (position < 0)
        position = 0;
    if (position > INT32_MAX)
        position = INT32_MAX;
    file->position = static_cast<int32_t>(position);
}

// Whether a byte of the data lies at the position.  file_bin_seek may put it
// anywhere, before the start too, and there nothing is read either.
bool HasByte(const LoadSaveFile* file)
{
    return file != nullptr && file->position >= 0 && file->position < file->size;
}

bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes that can belong to a number text of the C library's decimal
// conversion (digits, sign, point, exponent, hex digits and prefix, inf, nan).
bool IsNumberByte(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-';
}

} // namespace

LoadSaveFile* LoadSave_fopen(const char* name, const char* mode)
{
    int size = 0;
    void* data = LoadSave_ReadBundleFile(name, &size);
    if (data == nullptr)
        data = LoadSave_ReadSaveFile(name, &size);
    if (data == nullptr)
        return nullptr;
    LoadSaveFile* file = new LoadSaveFile{static_cast<uint8_t*>(data), size, 0};
    if (mode != nullptr && std::strchr(mode, 't') != nullptr && size > 2 && file->data[0] == 0xEF &&
        file->data[1] == 0xBB && file->data[2] == 0xBF)
        file->position = 3;
    return file;
}

LoadSaveFile* LoadSave_FromBytes(const void* bytes, int32_t size)
{
    if (size < 0 || size == INT32_MAX)
        size = 0;
    // Zero-filled with one byte to spare, like a block read from a file.
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, true));
    if (data == nullptr)
        return nullptr;
    if (size > 0)
        std::memcpy(data, bytes, size_t(size));
    return new LoadSaveFile{data, size, 0};
}

void LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr)
        return;
    MemoryManager::Free(file->data);
    delete file;
}

int32_t LoadSave_ftell(const LoadSaveFile* file)
{
    return file != nullptr ? file->position : 0;
}

int32_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int whence)
{
    if (file == nullptr)
        return 0;
    int32_t old = file->position;
    switch (whence) {
    case 0: SetClamped(file, offset); break;
    case 1: SetClamped(file, int64_t(file->position) + offset); break;
    case 2: SetClamped(file, int64_t(file->size) - offset); break;
    default: break;
    }
    return old;
}

bool LoadSave_feof(const LoadSaveFile* file)
{
    return file == nullptr || file->position >= file->size;
}

bool LoadSave_feol(const LoadSaveFile* file)
{
    if (LoadSave_feof(file))
        return true;
    if (!HasByte(file))
        return false;
    uint8_t c = file->data[file->position];
    return c == '\r' || c == '\n';
}

int LoadSave_fgetc(LoadSaveFile* file)
{
    if (file == nullptr)
        return 255;
    // The position moves on by one even at the end, so that reading past
    // the end shows in the position as it does in the number of calls.
    int c = HasByte(file) ? file->data[file->position] : 255;
    if (file->position < INT32_MAX)
        ++file->position;
    return c;
}

int LoadSave_ReadReal(LoadSaveFile* file, double* out)
{
    if (file == nullptr || file->position < 0)
        return 0;
    while (file->position < file->size && IsSpace(file->data[file->position]))
        ++file->position;
    if (file->position >= file->size)
        return 0;
    // Convert from a bounded, terminated copy so that the conversion cannot
    // run past the end of the data.
    int32_t end = file->position;
    while (end < file->size && IsNumberByte(file->data[end]))
        ++end;
    std::string text(reinterpret_cast<const char*>(file->data + file->position), size_t(end - file->position));
    char* stop = nullptr;
    double value = std::strtod(text.c_str(), &stop);
    int used = static_cast<int>(stop - text.c_str());
    if (used <= 0)
        return 0;
    if (out != nullptr)
        *out = value;
    file->position += used;
    return used;
}

int32_t LoadSave_fread(void* destination, int64_t size, int64_t count, LoadSaveFile* file)
{
    if (destination == nullptr || !HasByte(file) || size <= 0 || count <= 0)
        return 0;
    int64_t remaining = int64_t(file->size) - file->position;
    if (remaining <= 0)
        return 0;
    // size x count can only exceed the remaining bytes; cap before multiplying.
    int64_t wanted = count > remaining / size ? remaining : size * count;
    int32_t n = static_cast<int32_t>(std::min(wanted, remaining));
    std::memcpy(destination, file->data + file->position, size_t(n));
    file->position += n;
    return n;
}
