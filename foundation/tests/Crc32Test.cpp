#include "Crc32.h"

#include "Crc32Kernels.h"
#include "FreshProcess.h"

#include <cstdlib>
#include <memory>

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

// The fast forms against the byte-at-a-time reference: random bytes of
// random lengths at every alignment, in one piece and continued from a CRC
// of earlier bytes. Each buffer is allocated at its exact size, so a read
// past it shows under AddressSanitizer.
TEST(Crc32Test, FastFormsMatchTheReference)
{
    std::srand(123);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 200; ++i)
        lengths.push_back(static_cast<size_t>(std::rand() % 70000));
    lengths.push_back(8u << 20);
    for (size_t length : lengths) {
        const size_t offset = static_cast<size_t>(std::rand() % 16);
        auto buffer = std::make_unique<unsigned char[]>(offset + length);
        for (size_t i = 0; i < offset + length; ++i)
            buffer[i] = static_cast<unsigned char>(std::rand());
        const unsigned char* bytes = buffer.get() + offset;
        const uint32_t reference = crc32kernels::bytewise(0, bytes, length);
        SCOPED_TRACE("length " + std::to_string(length) + " offset " + std::to_string(offset));
        ASSERT_EQ(crc32kernels::sliced8(0, bytes, length), reference);
        if (crc32kernels::foldingAvailable()) {
            ASSERT_EQ(crc32kernels::folded(0, bytes, length), reference);
        }
        ASSERT_EQ(CalculateCRC32(bytes, static_cast<int>(length)), reference);
        // Continued: the CRC of a first part carried into the rest.
        const size_t split = length ? static_cast<size_t>(std::rand()) % length : 0;
        const uint32_t head = crc32kernels::bytewise(0, bytes, split);
        ASSERT_EQ(crc32kernels::sliced8(head, bytes + split, length - split), reference);
        if (crc32kernels::foldingAvailable()) {
            ASSERT_EQ(crc32kernels::folded(head, bytes + split, length - split), reference);
        }
    }
}
