/*
 * Implements the Linux folder and path helpers, plus the home, program-path and temporary-folder
 * roots that tests can override. Texts handed out are CopyText copies in memory-manager blocks,
 * and CopyText depends on those blocks arriving zero-filled for the terminator. Setting the home
 * resets the save-area prefix, and setting the program path drops the cached name, so the next
 * lookup reads the new source.
 */
#include "Support/Linux/Support_FileM.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

namespace {

std::string g_HomeOverride;
bool g_HomeOverridden = false;

std::string g_ExeOverride;
bool g_ExeOverridden = false;
char* g_ExeName = nullptr;  // cached result of GetExeName

std::string g_TempOverride;
bool g_TempOverridden = false;

char* CopyText(const char* text, size_t length)
{
    // A length too large for int becomes 0, so the result is an empty text rather than an
    // overflowing allocation; only `length` bytes are copied.
    if (length >= size_t(INT32_MAX))
        length = 0;
    char* copy = static_cast<char*>(MemoryManager::Alloc(int(length) + 1, __FILE__, __LINE__, true));
    if (copy != nullptr && length > 0)
        std::memcpy(copy, text, length);
    return copy;
}

// Index of the separator that splits a path: the last '\' when there is one,
// else the last '/'; -1 when neither occurs.
long SplitIndex(const char* path)
{
    // A backslash wins even when a '/' comes after it, so "a\b/c" splits at index 1.
    const char* back = std::strrchr(path, '\\');
    if (back != nullptr)
        return back - path;
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash - path : -1;
}

} // namespace

bool DirectoryExists(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    size_t length = std::strlen(path);
    // Only one separator is trimmed, so the save prefix "…game//" becomes "…game/", and
    // ExtractFileDir then yields "…game" for the next level.
    if (length >= 2 && (path[length - 1] == '/' || path[length - 1] == '\\'))
        path[--length] = '\0';
    // Short texts such as "/" or "C:" count as existing without any stat.
    if (length < 3)
        return true;
    if (DirectoryExists(path))
        return true;
    char* parent = ExtractFileDir(path);
    bool ok;
    // Stops the recursion if the parent comes back equal to the path itself.
    if (std::strcmp(parent, path) == 0) {
        ok = true;
    } else {
        ok = ForceDirectories(parent);
        if (ok)
            ok = mkdir(path, 0775) == 0 || (errno == EEXIST && DirectoryExists(path));
    }
    MemoryManager::Free(parent);
    return ok;
}

bool ForceDirectories(const char* path)
{
    if (path == nullptr)
        return false;
    std::string copy(path);
    return ForceDirectories(copy.data());
}

void ForceParentDirectories(const char* path)
{
    if (path == nullptr)
        return;
    char buffer[2048];
    // Paths longer than 2047 characters are cut before they are split.
    std::strncpy(buffer, path, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    long split = SplitIndex(buffer);
    if (split < 0)
        return;
    buffer[split] = '\0';
    ForceDirectories(buffer);
}

char* ExtractFileDir(const char* path)
{
    if (path == nullptr)
        return NewEmptyString();
    long split = SplitIndex(path);
    // A split at index 0, as in "/x", also gives the empty text rather than the root.
    if (split <= 0)
        return NewEmptyString();
    return CopyText(path, size_t(split));
}

char* ExtractFileName(const char* path)
{
    if (path == nullptr)
        return NewEmptyString();
    long split = SplitIndex(path);
    const char* name = split >= 0 ? path + split + 1 : path;
    return CopyText(name, std::strlen(name));
}

char* ExtractFileExt(const char* path)
{
    if (path == nullptr)
        return NewEmptyString();
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr)
        return NewEmptyString();
    return CopyText(dot, std::strlen(dot));
}

const char* ExtractFileDrive(const char* path)
{
    return path;
}

char* NewEmptyString()
{
    return static_cast<char*>(MemoryManager::Alloc(1, __FILE__, __LINE__, true));
}

char* GetTempDirectory()
{
    if (g_TempOverridden)
        return CopyText(g_TempOverride.data(), g_TempOverride.size());
    return nullptr;
}

const char* GetExeName()
{
    if (g_ExeName != nullptr)
        return g_ExeName;
    if (g_ExeOverridden) {
        g_ExeName = CopyText(g_ExeOverride.data(), g_ExeOverride.size());
    } else {
        char link[4097];
        // readlink writes no terminator and reads at most 4096 bytes; exactly n bytes are copied,
        // and a failure leaves the empty text.
        ssize_t n = readlink("/proc/self/exe", link, 4096);
        if (n < 0)
            n = 0;
        g_ExeName = CopyText(link, size_t(n));
    }
    g_DebugConsole->Output("ExeName= %s\n", g_ExeName);
    return g_ExeName;
}

void SupportFile_Init() {}

void SupportFile_Finalize() {}

void SupportFile_SetHome(const char* home)
{
    g_HomeOverridden = home != nullptr;
    // The string keeps its own copy of the text, so the caller's buffer need not outlive this
    // call.
    g_HomeOverride = home != nullptr ? home : "";
    LoadSave_ResetSavePrePend();
}

const char* SupportFile_GetHome()
{
    if (g_HomeOverridden)
        return g_HomeOverride.c_str();
    // The environment owns this text, so it must not be freed.
    return std::getenv("HOME");
}

void SupportFile_SetExeName(const char* path)
{
    g_ExeOverridden = path != nullptr;
    g_ExeOverride = path != nullptr ? path : "";
    MemoryManager::Free(g_ExeName);
    g_ExeName = nullptr;
}

void SupportFile_SetTempDirectory(const char* path)
{
    g_TempOverridden = path != nullptr;
    g_TempOverride = path != nullptr ? path : "";
}
