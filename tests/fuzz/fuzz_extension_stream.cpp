// Reads arbitrary bytes as an extension package in its stream form, with a
// temporary folder of its own: whatever the bytes say, the files written
// must be plain files directly inside a package folder of that temporary
// folder, and nothing may appear beside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// Aborts when anything lies outside a package folder, then empties the
// temporary folder for the next input.
void CheckAndClear()
{
    const fs::path temp = Root() / "tmp";
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.path() != temp)
            std::abort();
    for (const auto& folder : fs::directory_iterator(temp)) {
        if (!folder.is_directory() || folder.is_symlink())
            std::abort();
        for (const auto& file : fs::directory_iterator(folder.path()))
            if (!file.is_regular_file() || file.is_symlink())
                std::abort();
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
    package.LoadFromStream(&stream, int64_t(1) << 20);
    CheckAndClear();
    if (!console.empty() && console.back() != '\n')
        std::abort();
    Console_SetCapture(nullptr);
    return 0;
}
