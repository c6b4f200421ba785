// Reads arbitrary bytes as an extension package in its stream form, with a
// temporary folder of its own: whatever the bytes say, the files written
// must be plain files directly inside a package folder of that temporary
// folder, nothing may appear beside it, and each file must hold exactly the
// bytes that its block inflated to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extension/Extension_Class.h"
#include "Platform/Console.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/Support_Stream.h"

namespace {

namespace fs = std::filesystem;

// <root>/tmp is the temporary folder; <root> holds nothing else.
const fs::path& Root()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz_extension_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fs::create_directories(fs::path(pattern) / "tmp");
        return fs::path(pattern);
    }();
    return root;
}

void RemoveRoot()
{
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
}

constexpr int64_t kInflateLimit = int64_t(1) << 20;

bool ReadText(CStream* stream, std::string* out)
{
    const int32_t length = stream->ReadInteger();
    if (length < 0 || length > stream->GetSize() - stream->GetPosition())
        return false;
    out->assign(size_t(length), '\0');
    stream->ReadBuffer(out->data(), length);
    return true;
}

// What each written file must hold, by name: the bytes the last block of a
// library or data file of that name inflated to, taken from the number of
// bytes the inflation wrote (its position), not from a stream's size.  The
// records are read again with the file record's own reader; where they
// are cut short the package reader wrote nothing, so what is worked out
// past that point is never compared.
std::map<std::string, std::string> ExpectedFiles(const uint8_t* data, size_t size)
{
    std::map<std::string, std::string> expected;
    CStream stream(0);
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);
    std::string name, folder;
    if (stream.ReadInteger() != kExtensionStreamVersion || !ReadText(&stream, &name) ||
        !ReadText(&stream, &folder))
        return expected;
    const int32_t count = stream.ReadInteger();
    if (int64_t(count) * 4 > stream.GetSize() - stream.GetPosition())
        return expected;
    std::vector<CExtensionFile> files(size_t(count > 0 ? count : 0));
    for (CExtensionFile& file : files)
        file.LoadFromStream(&stream);
    const std::unique_ptr<CStream> part(stream.ReadStream());
    part->Descramble(part->ReadInteger(), 5, 0);
    for (const CExtensionFile& file : files) {
        if (file.kind == EXTENSION_FILE_EMPTY)
            continue;
        const int32_t length = part->ReadInteger();
        if (length < 0 || length > part->GetSize() - part->GetPosition())
            break;
        CStream packed(0);
        if (length > 0)
            packed.CopyFrom(part.get(), length, true);
        packed.SetPosition(0);
        CStream inflated(0);
        if (ZDecompressStream(&packed, &inflated, kInflateLimit) != 0)
            continue;
        if (file.kind == EXTENSION_FILE_LIBRARY || file.kind == EXTENSION_FILE_DATA)
            expected[file.fileName].assign(reinterpret_cast<const char*>(inflated.GetMemory()),
                                           size_t(inflated.GetPosition()));
    }
    return expected;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Aborts when anything lies outside a package folder or a file holds other
// bytes than its block inflated to, then empties the temporary folder for
// the next input.
void CheckAndClear(const std::map<std::string, std::string>& expected)
{
    const fs::path temp = Root() / "tmp";
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.path() != temp)
            std::abort();
    for (const auto& folder : fs::directory_iterator(temp)) {
        if (!folder.is_directory() || folder.is_symlink())
            std::abort();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (!file.is_regular_file() || file.is_symlink())
                std::abort();
            const auto it = expected.find(file.path().filename().string());
            if (it == expected.end() || Contents(file.path()) != it->second)
                std::abort();
        }
        fs::remove_all(folder.path());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string console;
    Console_SetCapture(&console);
    static const bool removed = (Root(), std::atexit(RemoveRoot) == 0);  // the folder made first
    (void)removed;
    SupportFile_SetTempDirectory((Root() / "tmp").c_str());
    CStream stream(0);
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);
    CExtensionPackage package;
    package.LoadFromStream(&stream, kInflateLimit);
    CheckAndClear(ExpectedFiles(data, size));
    if (!console.empty() && console.back() != '\n')
        std::abort();
    Console_SetCapture(nullptr);
    return 0;
}
