// Decodes arbitrary bytes as a PNG through every reader: the decoder into a
// vector, the decoded-image cache and the header reader of textures.  A
// decoded image is written again and must decode to the same pixels.  The
// input is tried as it is and with its chunks' CRCs made right, so that
// mutations reach the chunk readers instead of stopping at the CRC check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Platform/Console.h"

namespace {

std::vector<uint8_t> WithRightCRCs(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(data, data + size);
    size_t at = 8;
    while (at + 12 <= out.size()) {
        const uint32_t length = uint32_t(out[at]) << 24 | uint32_t(out[at + 1]) << 16 | uint32_t(out[at + 2]) << 8 | out[at + 3];
        if (length > out.size() - at - 12)
            break;
        const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + at + 4, uInt(length + 4));
        for (int i = 0; i < 4; i++)
            out[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return out;
}

void TryAll(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (PNG_Decode(data, size, &pixels, &w, &h)) {
        std::vector<uint8_t> encoded;
        std::vector<uint32_t> again;
        int w2 = 0, h2 = 0;
        if (!PNG_Encode(pixels.data(), w, h, &encoded) || !PNG_Decode(encoded.data(), encoded.size(), &again, &w2, &h2) ||
            again != pixels || w2 != w || h2 != h)
            std::abort();
    }
    if (size <= 0x7FFFFFFF) {
        unsigned char* cached = PNG_LoadImage(data, int(size), &w, &h, false);
        if ((cached == nullptr) != pixels.empty() && w * h != 0) std::abort();
        PNG_FreeImage();
        GLTexture texture;
        texture.image = data;
        texture.imageSize = int(size);
        getTextureInfo(&texture);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string console;
    Console_SetCapture(&console);
    console.clear();
    TryAll(data, size);
    const std::vector<uint8_t> fixed = WithRightCRCs(data, size);
    TryAll(fixed.data(), fixed.size());
    return 0;
}
