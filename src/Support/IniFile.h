// One INI text held in memory as sections of key/value pairs, written back to
// the save area on Flush.
//
// New sections and keys go to the front of their lists and lookups walk from
// the front, so when a name occurs twice the one read or created last is
// found (an earlier section of the same name is never searched), and the
// stored form lists sections and keys in reverse order of creation.
#pragma once

#include <cstdint>

struct IniKey
{
    IniKey* next;
    char* name;
    char* value;
};

struct IniSection
{
    IniSection* next;
    IniKey* keys;
    char* name;
};

class IniFile
{
public:
    char* m_Name;            // as the game gave it; mapped into the save area when written
    int32_t m_Length;        // length of the text being parsed
    IniSection* m_Sections;  // newest first
    int32_t m_Position;      // parse position
    char* m_Text;            // the text while it is parsed
    int32_t m_LineCount;     // line ends passed while parsing
    bool m_Dirty;            // changed since the last flush

    IniFile();
    // Reads the named file (save area first, else bundle) and parses it; with
    // `log` the text is written to the debug console.
    IniFile(const char* name, bool log);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    int LoadFromString(const char* text);
    // Parses the held text, or the named file when none is held; 0 when there
    // is nothing to read, else 1. The text is freed afterwards.
    int Parse();

    IniSection* FindSection(const char* section);
    IniKey* FindKey(const char* section, const char* key);
    int32_t ReadInteger(const char* section, const char* key, int32_t def);
    float ReadFloat(const char* section, const char* key, float def);
    // The stored value itself (valid until the key changes), else def.
    const char* ReadString(const char* section, const char* key, const char* def);

    int WriteString(const char* section, const char* key, const char* value);
    int DeleteKey(const char* section, const char* key);
    int DeleteSection(const char* section);

    // Builds the stored form (a new text the caller frees) and, when changed
    // and named, writes it to the save area. The file stays marked changed,
    // with a console line, when the write fails.
    char* Flush();

private:
    bool ReadFileText();
    void SkipBlanks();
    bool ReadSection();
    int ReadKey(IniSection* section);
};
