/*
 * Loads INI text from a save file, a bundle file or a string into a linked list of sections, each
 * heading a linked list of keys. It then answers reads, writes and deletes against those lists,
 * and Flush serializes them back into text. Parse frees the text when it finishes, so after
 * loading the lists are the only state. New sections and keys are pushed at the heads of their
 * lists, so Flush writes them in reverse order and lookups find the latest duplicate. m_Dirty
 * records changes, and Flush writes the save file only when it is set.
 */
#include "Support/IniFile.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/Linux/LoadSave.h"

namespace {

// What ReadKey found.
enum KeyResult { kNoKey = 0, kKeyRead = 1, kKeyDropped = 2 };

char* CopyRange(const char* text, int64_t length)
{
    // A negative or oversized length becomes 0, which gives an allocated empty copy rather than
    // null.
    if (length < 0 || length >= INT32_MAX)
        length = 0;
    char* copy = static_cast<char*>(MemoryManager::Alloc(int(length) + 1, __FILE__, __LINE__, true));
    if (copy != nullptr && length > 0)
        std::memcpy(copy, text, size_t(length));
    return copy;
}

char* CopyText(const char* text)
{
    // Null text is copied as the empty string, so stored names and values are not null unless
    // allocation fails.
    return CopyRange(text != nullptr ? text : "", text != nullptr ? int64_t(std::strlen(text)) : 0);
}

bool Same(const char* a, const char* b)
{
    // Null never matches anything, not even another null.
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

void FreeKey(IniKey* key)
{
    MemoryManager::Free(key->name);
    MemoryManager::Free(key->value);
    delete key;
}

void FreeSection(IniSection* section)
{
    for (IniKey* key = section->keys; key != nullptr;) {
        IniKey* next = key->next;
        FreeKey(key);
        key = next;
    }
    MemoryManager::Free(section->name);
    delete section;
}

} // namespace

IniFile::IniFile()
    : m_Name(nullptr), m_Length(0), m_Sections(nullptr), m_Position(0), m_Text(nullptr), m_LineCount(0),
      m_Dirty(false)
{
}

IniFile::IniFile(const char* name, bool log) : IniFile()
{
    m_Name = name != nullptr ? CopyText(name) : nullptr;
    // The log must come before Parse, because Parse frees m_Text.
    if (ReadFileText() && log)
        g_DebugConsole->Output("%s file contents: %s\n", m_Name, m_Text);
    Parse();
}

IniFile::~IniFile()
{
    for (IniSection* section = m_Sections; section != nullptr;) {
        IniSection* next = section->next;
        FreeSection(section);
        section = next;
    }
    MemoryManager::Free(m_Name);
    MemoryManager::Free(m_Text);
}

bool IniFile::ReadFileText()
{
    MemoryManager::Free(m_Text);
    m_Text = nullptr;
    m_Length = 0;
    if (m_Name == nullptr)
        return false;
    int size = 0;
    void* data = nullptr;
    // A save file of the same name takes precedence over the bundled file.
    if (LoadSave_SaveFileExists(m_Name))
        data = LoadSave_ReadSaveFile(m_Name, &size);
    else if (LoadSave_BundleFileExists(m_Name))
        data = LoadSave_ReadBundleFile(m_Name, &size);
    if (data == nullptr)
        return false;
    // A terminated copy: the parser stops at the length, the log prints it.
    m_Text = CopyRange(static_cast<const char*>(data), size);
    m_Length = m_Text != nullptr ? size : 0;
    MemoryManager::Free(data);
    return m_Text != nullptr;
}

int IniFile::LoadFromString(const char* text)
{
    // Replaces any held text and parses it. Sections from earlier parses are not cleared, and new
    // ones are pushed in front of them.
    MemoryManager::Free(m_Text);
    m_Text = CopyText(text);
    m_Length = m_Text != nullptr ? int32_t(std::strlen(m_Text)) : 0;
    return Parse();
}

void IniFile::SkipBlanks()
{
    // Skips blanks, line ends and comment lines, and counts line ends in m_LineCount. ReadKey
    // compares that count to tell whether a value starts on a later line. It stops at any other
    // character.
    while (m_Position < m_Length) {
        char c = m_Text[m_Position];
        if (c == '\t' || c == ' ' || c == '\r') {
            ++m_Position;
        } else if (c == '\n') {
            ++m_LineCount;
            ++m_Position;
        } else if (c == ';' || c == '#') {
            // A comment runs to the end of its line; it and its line end count
            // as one line end.
            while (m_Position < m_Length && m_Text[m_Position] != '\r' && m_Text[m_Position] != '\n')
                ++m_Position;
            // A comment that runs to the end of the text, with no line end, does not add to the
            // count.
            if (m_Position < m_Length) {
                if (m_Text[m_Position] == '\r') {
                    ++m_Position;
                    if (m_Position < m_Length && m_Text[m_Position] == '\n')
                        ++m_Position;
                } else {
                    ++m_Position;
                }
                ++m_LineCount;
            }
        } else {
            break;
        }
    }
}

bool IniFile::ReadSection()
{
    // At '[': the name runs to the next ']', across line ends if need be.
    int32_t start = m_Position + 1;
    int32_t end = start;
    // The name is taken verbatim, with no trimming: "[ a ]" names the section " a ". A missing ']'
    // answers false, which ends the parse.
    while (end < m_Length && m_Text[end] != ']')
        ++end;
    if (end >= m_Length)
        return false;
    // Pushed at the head, so a repeated section name shadows the earlier one in FindSection.
    IniSection* section = new IniSection{m_Sections, nullptr, CopyRange(m_Text + start, end - start)};
    m_Sections = section;
    m_Position = end + 1;
    return true;
}

int IniFile::ReadKey(IniSection* section)
{
    // Answers kNoKey at the end of the text or at '['. It answers kKeyDropped when the value is
    // not on the line of its '='. For example, in "a=\nb=2" the key a is dropped, the position is
    // left at b, and the next call reads b.
    SkipBlanks();
    if (m_Position >= m_Length || m_Text[m_Position] == '[')
        return kNoKey;

    // The name runs to the next '=', wherever it is.
    int32_t nameStart = m_Position;
    int32_t eq = nameStart;
    // The search crosses line ends, so a line without '=' joins the next one: "x\ny=1" gives the
    // name "x\ny".
    while (eq < m_Length && m_Text[eq] != '=')
        ++eq;
    // With no '=' left, the position jumps to the end, so the parse stops.
    if (eq >= m_Length) {
        m_Position = m_Length;
        return kNoKey;
    }
    int32_t nameEnd = eq;
    // Trailing blanks, line ends and comment characters are trimmed from the name. Leading ones
    // were already skipped by SkipBlanks.
    while (nameEnd > nameStart) {
        char c = m_Text[nameEnd - 1];
        if (c != '\t' && c != ' ' && c != '\r' && c != '\n' && c != '#' && c != ';')
            break;
        --nameEnd;
    }

    // The value must be on the same line as its '='.
    m_Position = eq + 1;
    int32_t lines = m_LineCount;
    SkipBlanks();
    if (m_LineCount != lines)
        return kKeyDropped;

    int32_t valueStart = m_Position;
    int32_t valueEnd;
    char quote = m_Position < m_Length ? m_Text[m_Position] : '\0';
    if (quote == '"' || quote == '\'') {
        valueStart = ++m_Position;
        // An unclosed quote stops at the line end, and the value keeps what came before it.
        while (m_Position < m_Length && m_Text[m_Position] != quote && m_Text[m_Position] != '\r' &&
               m_Text[m_Position] != '\n')
            ++m_Position;
        valueEnd = m_Position;
        if (m_Position < m_Length && m_Text[m_Position] == quote) {
            // The rest of the line after a closing quote is ignored.
            while (m_Position < m_Length && m_Text[m_Position] != '\r' && m_Text[m_Position] != '\n')
                ++m_Position;
        }
    } else {
        // An unquoted value ends at a comment character or a line end.
        while (m_Position < m_Length && m_Text[m_Position] != '\r' && m_Text[m_Position] != '\n' &&
               m_Text[m_Position] != '#' && m_Text[m_Position] != ';')
            ++m_Position;
        valueEnd = m_Position;
    }
    // Trailing spaces and tabs are trimmed, even inside quotes: "a = ' x '" gives " x".
    while (valueEnd > valueStart && (m_Text[valueEnd - 1] == ' ' || m_Text[valueEnd - 1] == '\t'))
        --valueEnd;

    // "a=" gives an empty value. A duplicate key is pushed in front, so FindKey answers the later
    // one.
    IniKey* key = new IniKey{section->keys, CopyRange(m_Text + nameStart, nameEnd - nameStart),
                             CopyRange(m_Text + valueStart, valueEnd - valueStart)};
    section->keys = key;
    return kKeyRead;
}

int IniFile::Parse()
{
    // Answers 0 only when there is no text to parse, not even in the file.
    if (m_Text == nullptr && !ReadFileText())
        return 0;

    m_Position = 0;
    m_LineCount = 0;
    // Skips a UTF-8 byte order mark.
    if (m_Length > 2 && static_cast<unsigned char>(m_Text[0]) == 0xEF &&
        static_cast<unsigned char>(m_Text[1]) == 0xBB && static_cast<unsigned char>(m_Text[2]) == 0xBF)
        m_Position = 3;

    // Whatever comes before the first section is ignored, keys included.
    SkipBlanks();
    while (m_Position < m_Length && m_Text[m_Position] != '[')
        ++m_Position;
    // If the first '[' has no ']', nothing is parsed, yet Parse still answers 1.
    if (m_Position < m_Length && ReadSection()) {
        IniSection* current = m_Sections;
        while (m_Position < m_Length) {
            int result = ReadKey(current);
            // A dropped key does not stop the parse; the next key is tried.
            if (result != kNoKey)
                continue;
            if (m_Position < m_Length && m_Text[m_Position] == '[' && ReadSection()) {
                current = m_Sections;
                continue;
            }
            // Reached at the end of the text or at a '[' with no ']'. Anything after that is
            // ignored.
            break;
        }
    }

    // The text is freed after parsing, so a later Parse reads the file again.
    MemoryManager::Free(m_Text);
    m_Text = nullptr;
    return 1;
}

IniSection* IniFile::FindSection(const char* section)
{
    for (IniSection* s = m_Sections; s != nullptr; s = s->next) {
        if (Same(s->name, section))
            return s;
    }
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (s == nullptr)
        return nullptr;
    for (IniKey* k = s->keys; k != nullptr; k = k->next) {
        if (Same(k->name, key))
            return k;
    }
    return nullptr;
}

int32_t IniFile::ReadInteger(const char* section, const char* key, int32_t def)
{
    IniKey* k = FindKey(section, key);
    if (k == nullptr)
        return def;
    // Saturates like a 32-bit long would.
    return Num::ClampToInt32(std::strtoll(k->value, nullptr, 10));
}

float IniFile::ReadFloat(const char* section, const char* key, float def)
{
    IniKey* k = FindKey(section, key);
    if (k == nullptr)
        return def;
    double d = std::strtod(k->value, nullptr);
    // Finite values beyond the float range become infinity with their sign: "1e40" gives
    // +infinity.
    if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX))
        return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(d);
}

const char* IniFile::ReadString(const char* section, const char* key, const char* def)
{
    IniKey* k = FindKey(section, key);
    // The pointer belongs to the key. It is valid until that key is written again, deleted, or the
    // IniFile is destroyed.
    return k != nullptr ? k->value : def;
}

int IniFile::WriteString(const char* section, const char* key, const char* value)
{
    // Marked dirty even when nothing is stored, so the next Flush still writes the file.
    m_Dirty = true;
    if (Same(section, "SYSTEM_COMMAND")) {
        // How a game forces the file to disk; nothing is stored.
        if (Same(key, "INI_FILE_FLUSH") && Same(value, "NOW"))
            MemoryManager::Free(Flush());
        return 1;
    }
    // A null section or key is rejected, but only after the flush command has been checked.
    if (section == nullptr || key == nullptr)
        return 0;
    IniSection* s = FindSection(section);
    if (s == nullptr) {
        s = new IniSection{m_Sections, nullptr, CopyText(section)};
        m_Sections = s;
    }
    IniKey* k = nullptr;
    for (IniKey* it = s->keys; it != nullptr; it = it->next) {
        if (Same(it->name, key)) {
            k = it;
            break;
        }
    }
    if (k == nullptr) {
        k = new IniKey{s->keys, CopyText(key), nullptr};
        s->keys = k;
    }
    // The new copy is made before the old value is freed, so value may point at the old value.
    char* copy = CopyText(value);
    MemoryManager::Free(k->value);
    k->value = copy;
    return 1;
}

int IniFile::DeleteKey(const char* section, const char* key)
{
    // Marked dirty even when nothing matches and nothing is removed.
    m_Dirty = true;
    IniSection* s = FindSection(section);
    if (s == nullptr)
        return 0;
    // Walking the links themselves unlinks the head and inner keys alike. Only the first match is
    // removed; a shadowed duplicate then becomes visible.
    for (IniKey** link = &s->keys; *link != nullptr; link = &(*link)->next) {
        if (Same((*link)->name, key)) {
            IniKey* gone = *link;
            *link = gone->next;
            FreeKey(gone);
            return 1;
        }
    }
    return 0;
}

int IniFile::DeleteSection(const char* section)
{
    m_Dirty = true;
    for (IniSection** link = &m_Sections; *link != nullptr; link = &(*link)->next) {
        if (Same((*link)->name, section)) {
            IniSection* gone = *link;
            *link = gone->next;
            FreeSection(gone);
            return 1;
        }
    }
    return 0;
}

char* IniFile::Flush()
{
    int64_t length = 0;
    for (IniSection* s = m_Sections; s != nullptr; s = s->next) {
        // A section adds 4 bytes for "[" and "]\r\n"; a key adds 3 for "=" and "\r\n". For
        // example, section "a" with key "k=v" needs 5 + 4 = 9 bytes.
        length += int64_t(std::strlen(s->name)) + 4;
        for (IniKey* k = s->keys; k != nullptr; k = k->next)
            length += int64_t(std::strlen(k->name)) + int64_t(std::strlen(k->value)) + 3;
    }
    if (length >= INT32_MAX) {
        g_DebugConsole->Output("INI file %s is too large to write\n", m_Name != nullptr ? m_Name : "");
        // Text that is too long gives an empty string. The file is not written and m_Dirty stays
        // set.
        return CopyText("");
    }
    char* text = static_cast<char*>(MemoryManager::Alloc(int(length) + 1, __FILE__, __LINE__, true));
    // On allocation failure, null is answered and nothing is written.
    if (text == nullptr)
        return nullptr;
    char* out = text;
    auto put = [&out](const char* s) {
        size_t n = std::strlen(s);
        std::memcpy(out, s, n);
        out += n;
    };
    for (IniSection* s = m_Sections; s != nullptr; s = s->next) {
        put("[");
        put(s->name);
        put("]\r\n");
        for (IniKey* k = s->keys; k != nullptr; k = k->next) {
            put(k->name);
            put("=");
            put(k->value);
            put("\r\n");
        }
    }
    *out = '\0';

    if (m_Dirty && m_Name != nullptr) {
        // The length written excludes the NUL.
        if (LoadSave_WriteSaveFile(m_Name, text, int(length)) == 0) {
            // Keep the changes marked so that a later flush can still save them.
            g_DebugConsole->Output("Failed to write INI file %s\n", m_Name);
            return text;
        }
    }
    // Also reached when nothing needed writing, or when the file has no name.
    m_Dirty = false;
    return text;
}
