// Buffers fed with outside bytes: a file image copied in as a load does,
// Base64 text decoded into buffers of each kind, stored values read back,
// and a short script of buffer operations whose arguments come from the
// input, run on buffers of every kind and alignment.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Support_Buffer.h"

namespace {

// Reads little pieces of the input; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int16_t Short() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
  double Real() {
    switch (Byte() % 4) {
      case 0: return Short();
      case 1: return Short() / 7.0;
      case 2: {
        double d = 0;
        for (int i = 0; i < 8; ++i) reinterpret_cast<uint8_t*>(&d)[i] = Byte();
        return d;
      }
      default: return static_cast<double>(Short()) * 65536.0 * 65536.0;
    }
  }
};

IBuffer* MakeBuffer(int32_t size, int32_t kind, int32_t alignment) {
  if (kind == eBuffer_Fast) return new Buffer_Fast(size, kind, alignment);
  return new Buffer_Standard(size, kind, alignment);
}

void RunScript(Input& in) {
  IBuffer* buffers[2] = {MakeBuffer(in.Byte() % 64, in.Byte() % 5, in.Byte() % 17),
                         MakeBuffer(in.Byte() % 64, in.Byte() % 5, in.Byte() % 17)};
  CValue value, out;
  for (int step = 0; step < 64 && in.at < in.size; ++step) {
    IBuffer* b = buffers[in.Byte() & 1];
    int32_t type = in.Byte() % 13;
    switch (in.Byte() % 12) {
      case 0: value.SetReal(in.Real()); b->Write(type, value); break;
      case 1: value.SetString("text"); b->Write(eBuffer_String, value); break;
      case 2: b->Read(type, out); break;
      case 3: b->Seek(in.Byte() % 4, in.Short()); break;
      case 4: b->Peek(in.Short(), type, out); break;
      case 5: value.SetReal(in.Real()); b->Poke(in.Short(), type, value); break;
      case 6: value.SetReal(in.Real()); b->Fill(in.Short(), in.Short() % 512, type, value, in.Byte() % 6 - 1, in.Byte() & 1); break;
      case 7: b->Copy(in.Short(), in.Short() % 512, buffers[in.Byte() & 1], in.Short()); break;
      case 8: b->Resize(in.Byte() * 4); break;
      case 9: { char* s = b->ReadString(); MemoryManager::Free(s); break; }
      case 10: b->GetMD5(out, in.Short(), in.Short() % 512); break;
      default: b->Base64Encode(out, in.Short(), in.Short()); break;
    }
  }
  delete buffers[0];
  delete buffers[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const int32_t n = static_cast<int32_t>(size);

  // A file image loaded into buffers of every kind, at offsets from the input.
  for (int32_t kind = 0; kind < 4; ++kind) {
    IBuffer* b = MakeBuffer(kind == eBuffer_Grow ? 0 : 13, kind, 4);
    int32_t offset = n > 0 ? data[0] - 128 : 0;
    CopyMemoryToBuffer(b, data, n, offset, -1, offset / 3, kind == eBuffer_Grow || b->size == 0,
                       kind == eBuffer_Wrap, false);
    delete b;
  }

  // Stored values and texts read back from the bytes as they are.
  {
    Buffer_Standard image(const_cast<uint8_t*>(data), n, eBuffer_Fixed, 1, false);
    CValue v;
    for (int i = 0; i < 32 && image.position < image.size; ++i) {
      int32_t before = image.position;
      v.Load(&image);
      if (image.position == before) break;
    }
  }

  // Base64 text decoded into new and existing buffers.
  {
    std::string text(reinterpret_cast<const char*>(data), size);
    Buffer_Standard fresh;
    fresh.Base64Decode(text.c_str(), 0, -1);
    Buffer_Standard wrap(7, eBuffer_Wrap, 2);
    wrap.Base64Decode(text.c_str(), n % 11 - 5, n % 5 - 1);
    CValue encoded;
    fresh.Base64Encode(encoded, 0, -1);
  }

  Input in{data, size};
  RunScript(in);
  return 0;
}
