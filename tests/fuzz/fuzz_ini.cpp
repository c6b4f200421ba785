// Parses arbitrary text as an INI file, then writes it out and parses the
// stored form again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy supplies the closing NUL, so the parser sees the input up to its first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.LoadFromString(text.c_str());
    ini.ReadInteger("a", "k", 0);
    ini.ReadFloat("a", "k", 0.0f);
    ini.ReadString("a", "k", nullptr);
    // The edits go to the first parsed section, so they reach whatever names the input produced.
    if (ini.m_Sections != nullptr) {
        const char* section = ini.m_Sections->name;
        if (ini.m_Sections->keys != nullptr)
            ini.ReadInteger(section, ini.m_Sections->keys->name, 0);
        ini.WriteString(section, "added", "1");
        ini.DeleteKey(section, "k");
    }
    ini.DeleteSection("a");
    // Flush returns text that must be freed with MemoryManager::Free; parsing it again checks the
    // written form.
    char* stored = ini.Flush();
    IniFile again;
    again.LoadFromString(stored);
    MemoryManager::Free(again.Flush());
    MemoryManager::Free(stored);
    return 0;
}
