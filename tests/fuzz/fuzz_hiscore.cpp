// Reads arbitrary bytes as hiscore.dat, writes the table out and reads the
// written form again, which must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Function/Function_HighScore.h"
#include "Function/Function_Services.h"
#include "Platform/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string console;
    Console_SetCapture(&console);
    HighScore_Init();
    HighScore_Decode(data, static_cast<int32_t>(size));
    const std::string first = HighScore_Encode();
    HighScore_Init();
    HighScore_Decode(reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()));
    if (HighScore_Encode() != first) std::abort();
    Console_SetCapture(nullptr);
    return 0;
}
