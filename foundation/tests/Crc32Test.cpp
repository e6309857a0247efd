#include "Crc32.h"

#include "FreshProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

// The table is built by whichever of these threads comes first, and none
// may read it half built: a run of its own, where no other test built it.
TEST(Crc32Test, FirstUseFromSeveralThreadsAgrees)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        std::vector<uint32_t> results(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&results, i] { results[i] = CalculateCRC32("abc", 3); });
        for (std::thread& thread : threads)
            thread.join();
        for (uint32_t crc : results)
            EXPECT_EQ(crc, 0x2C17398Cu);
    });
}

TEST(Crc32Test, KnownValues)
{
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    std::string block;
    for (int i = 0; i < 1024; ++i)
        block += static_cast<char>(i & 0xFF);
    const Case cases[] = {
        { "", 0u },
        { "a", 0xA864DB20u },
        { "abc", 0x2C17398Cu },
        { "123456789", 0x89A1897Fu },
        { block, 0x91566C1Bu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 16));
        EXPECT_EQ(CalculateCRC32(c.bytes.data(), static_cast<int>(c.bytes.size())), c.crc);
    }
}

TEST(Crc32Test, NonPositiveLengthReadsNothing)
{
    EXPECT_EQ(CalculateCRC32("abc", 0), 0u);
    EXPECT_EQ(CalculateCRC32("abc", -3), 0u);
    EXPECT_EQ(CalculateCRC32(nullptr, 0), 0u);
}

TEST(Crc32Test, DiffersFromZlibCrc)
{
    // Stored checksums depend on the unreflected variant; zlib's must not be used in its place.
    const unsigned char abc[] = { 'a', 'b', 'c' };
    EXPECT_EQ(crc32(0L, abc, 3), 0x352441C2u);
    EXPECT_NE(CalculateCRC32(abc, 3), static_cast<uint32_t>(crc32(0L, abc, 3)));
}
