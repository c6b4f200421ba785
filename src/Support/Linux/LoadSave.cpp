#include "Support/Linux/LoadSave.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/Support_FileM.h"

char* g_GameName = nullptr;

namespace {

constexpr int kMaxMappedPath = 2047;

char* g_SavePrePend = nullptr;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The game's name as one safe path component: separators and control
// characters become '_', and a name of dots only is not allowed to name the
// parent or the current folder.
std::string SanitisedGameName(const char* name)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        unsigned char c = *p;
        out.push_back(IsSeparator(char(c)) || c < 0x20 || c == 0x7F ? '_' : char(c));
    }
    if (out.find_first_not_of('.') == std::string::npos)
        out.assign(out.size(), '_');
    return out;
}

bool HasPrefix(const char* text, const char* prefix, size_t length)
{
    return length > 0 && std::strncmp(text, prefix, length) == 0;
}

// Whether the rest of a name stays inside the folder it is appended to.  A
// name that begins with a separator is appended as it is, so it names a
// path inside that folder too; only a ".." component could climb out.
bool IsConfinedName(const char* rest)
{
    const char* component = rest;
    for (const char* p = rest;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || IsSeparator(char(c))) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (c == 0)
                break;
            component = p + 1;
        } else if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool MapName(char* buffer, int size, const char* prefix, const char* name, bool lowerCase, bool cutSavePrefix)
{
    if (buffer == nullptr || size <= 0)
        return false;
    buffer[0] = '\0';
    if (name == nullptr)
        return false;

    const char* rest = name;
    const char* wd = LoadSave_WorkingDirectory();
    if (HasPrefix(rest, wd, std::strlen(wd)))
        rest += std::strlen(wd);
    if (cutSavePrefix) {
        const char* save = GetSavePrePend();
        size_t saveLength = std::strlen(save);
        if (HasPrefix(rest, save, saveLength))
            rest += saveLength;
    }
    if (!IsConfinedName(rest))
        return false;
    // With no prefix a separator left at the front by the cut would make the
    // path absolute: the name is relative to the working directory.
    if (prefix[0] == '\0') {
        while (IsSeparator(*rest))
            ++rest;
    }

    size_t prefixLength = std::strlen(prefix);
    size_t restLength = std::strlen(rest);
    size_t total = prefixLength + restLength;
    if (total > size_t(kMaxMappedPath) || total >= size_t(size))
        return false;

    std::memcpy(buffer, prefix, prefixLength);
    for (size_t i = 0; i < restLength; ++i) {
        char c = rest[i];
        if (lowerCase && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        buffer[prefixLength + i] = c;
    }
    buffer[total] = '\0';
    for (size_t i = 0; i < total; ++i) {
        if (buffer[i] == '\\')
            buffer[i] = '/';
    }
    return true;
}

// Opens a regular file for reading; folders and other kinds are not files.
FILE* OpenRegularFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool PathOpensForReading(const char* path)
{
    FILE* f = OpenRegularFile(path);
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

const char* GetSavePrePend()
{
    if (g_SavePrePend != nullptr)
        return g_SavePrePend;
    const char* home = SupportFile_GetHome();
    if (home == nullptr || home[0] == '\0' || g_GameName == nullptr || g_GameName[0] == '\0')
        return "";
    std::string prefix = std::string(home) + "/.config/" + SanitisedGameName(g_GameName) + "//";
    if (prefix.size() > size_t(kMaxMappedPath))
        return "";
    char* kept = static_cast<char*>(MemoryManager::Alloc(int(prefix.size()) + 1, __FILE__, __LINE__, true));
    if (kept == nullptr)
        return "";
    std::memcpy(kept, prefix.data(), prefix.size());
    // ForceDirectories drops one trailing separator from the kept text itself,
    // so the prefix in use ends in a single '/'.
    ForceDirectories(kept);
    g_SavePrePend = kept;
    g_DebugConsole->Output("SavePrePend %s \n", g_SavePrePend);
    return g_SavePrePend;
}

void LoadSave_ResetSavePrePend()
{
    MemoryManager::Free(g_SavePrePend);
    g_SavePrePend = nullptr;
}

const char* GetBundlePrePend()
{
    return "assets/";
}

const char* LoadSave_WorkingDirectory()
{
    return "assets";
}

bool LoadSave_BundlePath(char* buffer, int size, const char* name)
{
    return MapName(buffer, size, GetBundlePrePend(), name, true, false);
}

bool LoadSave_SavePath(char* buffer, int size, const char* name)
{
    return MapName(buffer, size, GetSavePrePend(), name, false, true);
}

bool LoadSave_BundleFileExists(const char* name)
{
    char path[2048];
    return LoadSave_BundlePath(path, sizeof(path), name) && PathOpensForReading(path);
}

bool LoadSave_SaveFileExists(const char* name)
{
    char path[2048];
    return LoadSave_SavePath(path, sizeof(path), name) && PathOpensForReading(path);
}

bool FileExists(const char* name)
{
    return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name);
}

void* LoadSave_ReadBundleFile(const char* name, int* outSize)
{
    char path[2048];
    if (!LoadSave_BundlePath(path, sizeof(path), name))
        return nullptr;
    return LoadSave_ReadFile(path, outSize);
}

void* LoadSave_ReadSaveFile(const char* name, int* outSize)
{
    char path[2048];
    if (!LoadSave_SavePath(path, sizeof(path), name))
        return nullptr;
    return LoadSave_ReadFile(path, outSize);
}

void* LoadSave_ReadFile(const char* path, int* outSize)
{
    FILE* f = OpenRegularFile(path);
    if (f == nullptr)
        return nullptr;
    std::setvbuf(f, nullptr, _IOFBF, 32768);
    std::fseek(f, 0, SEEK_END);
    long long size = ftello(f);
    std::fseek(f, 0, SEEK_SET);
    // Sizes are int32 everywhere the data goes; a larger file is refused
    // rather than wrapped.
    if (size < 0 || size >= INT32_MAX) {
        std::fclose(f);
        return nullptr;
    }
    int blockSize = size > 0 ? int(size) : 1;
    uint8_t* data = static_cast<uint8_t*>(MemoryManager::Alloc(blockSize, __FILE__, __LINE__, true));
    if (data == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    long long total = 0;
    while (total < size) {
        size_t got = std::fread(data + total, 1, size_t(size - total), f);
        total += (long long)got;
        if (total < size)
            g_DebugConsole->Output("read underflow detected\n");
        if (got == 0)
            break;
    }
    std::fclose(f);
    // After a short read only the bytes that came are file content.
    if (outSize != nullptr)
        *outSize = int(total);
    return data;
}

namespace {

int WriteWhole(FILE* f, const void* data, int length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int64_t remaining = (data != nullptr && length > 0) ? length : 0;
    while (remaining > 0) {
        size_t n = std::fwrite(p, 1, size_t(remaining), f);
        if (n == 0)
            break;
        p += n;
        remaining -= int64_t(n);
    }
    bool ok = remaining == 0;
    if (std::fclose(f) != 0)
        ok = false;
    return ok ? 1 : 0;
}

} // namespace

int LoadSave_WriteSaveFile(const char* name, const void* data, int length)
{
    char path[2048];
    if (!LoadSave_SavePath(path, sizeof(path), name))
        return 0;
    ForceParentDirectories(path);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return 0;
    return WriteWhole(f, data, length);
}

int _WriteFile(const char* path, const void* data, int length)
{
    errno = EINVAL;
    FILE* f = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (f == nullptr) {
        std::perror("_WriteFile");
        return 0;
    }
    return WriteWhole(f, data, length);
}
