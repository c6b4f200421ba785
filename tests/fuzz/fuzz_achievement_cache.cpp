// Reads arbitrary bytes as achievementcache.dat: nothing outside the bytes
// may be read, and the queue written out and read again must give the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Function/AchievementCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    AchievementCache_Clear();
    AchievementCache_LoadFrom(bytes.data(), static_cast<int32_t>(bytes.size()));
    const int32_t count = AchievementCache_Count();
    if (count > kAchievementCacheLimit + 1) std::abort();
    const std::vector<uint8_t> first = AchievementCache_Serialise();
    if (first.size() > bytes.size()) std::abort();
    AchievementCache_Clear();
    if (AchievementCache_LoadFrom(first.data(), static_cast<int32_t>(first.size())) != count) std::abort();
    if (AchievementCache_Serialise() != first) std::abort();
    AchievementCache_Clear();
    return 0;
}
