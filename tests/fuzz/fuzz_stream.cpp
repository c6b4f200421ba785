// Feeds arbitrary bytes to the memory stream's readers and to the in-memory
// file reader. The first bytes choose the operations, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/LoadSaveFOpen.h"
#include "Support/Support_Stream.h"

namespace {

void RunStreamOps(const uint8_t* ops, size_t opCount, const uint8_t* data, size_t size)
{
    CStream stream(0);
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);
    uint8_t buffer[256];
    for (size_t i = 0; i < opCount; ++i) {
        uint8_t op = ops[i];
        switch (op % 14) {
        case 0: stream.ReadInteger(); break;
        case 1: stream.ReadReal(); break;
        case 2: stream.ReadBoolean(); break;
        case 3: MemoryManager::Free(stream.ReadCString()); break;
        case 4: stream.ReadBuffer(buffer, op); break;
        case 5: stream.SkipBlock(); break;
        case 6: CStream::Delete(stream.ReadStream()); break;
        case 7: CStream::Delete(stream.ReadCompressedStream()); break;
        case 8: stream.Seek(int64_t(op) - 128, op % 3); break;
        case 9: {
            CStream borrowed(0);
            borrowed.CopyFrom(&stream, op, true);
            borrowed.SetPosition(0);
            borrowed.ReadInteger();
            borrowed.Write("x", 1);
            break;
        }
        case 10: {
            char* hex = nullptr;
            stream.ToHexString(&hex);
            CStream back(0);
            back.FromHexString(hex);
            MemoryManager::Free(hex);
            break;
        }
        case 11: stream.Descramble(op, op % 7, op % 5); break;
        case 12: {
            CStream packed(0);
            packed.WriteCompressedStream(&stream);
            packed.SetPosition(0);
            CStream::Delete(packed.ReadCompressedStream());
            break;
        }
        default: {
            CStream out(0);
            ZDecompressStream(&stream, &out, 1 << 20);
            break;
        }
        }
    }
    // The bytes as hex text, read back as a stream.
    std::string text(reinterpret_cast<const char*>(data), size);
    CStream hex(0);
    hex.FromHexString(text.c_str());
}

void RunFileOps(const uint8_t* ops, size_t opCount, const uint8_t* data, size_t size)
{
    LoadSaveFile* file = new LoadSaveFile{nullptr, int32_t(size), 0};
    file->data = static_cast<uint8_t*>(MemoryManager::Alloc(size > 0 ? int(size) : 1, __FILE__, __LINE__, true));
    if (size > 0)
        std::memcpy(file->data, data, size);
    uint8_t buffer[64];
    double value = 0;
    for (size_t i = 0; i < opCount; ++i) {
        uint8_t op = ops[i];
        switch (op % 5) {
        case 0: LoadSave_ReadReal(file, &value); break;
        case 1: LoadSave_fgetc(file); break;
        case 2: LoadSave_fseek(file, int64_t(op) - 128, op % 3); break;
        case 3: LoadSave_fread(buffer, 1 + op % 8, op % 9, file); break;
        default: LoadSave_feol(file); break;
        }
    }
    LoadSave_fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string sink;
    Console_SetCapture(&sink);
    size_t opCount = size < 16 ? size : 16;
    RunStreamOps(data, opCount, data + opCount, size - opCount);
    RunFileOps(data, opCount, data + opCount, size - opCount);
    sink.clear();
    return 0;
}
