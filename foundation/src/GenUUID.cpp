#include "GenUUID.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

namespace {

// Every page object gets an id when it is made, thousands when a page is
// read: the random bytes are drawn from the kernel a block at a time, one
// system call for 256 ids instead of several for each.
constexpr size_t kBlock = 4096;

struct RandomBlock {
    unsigned char bytes[kBlock];
    size_t used = kBlock;
    unsigned forks = 0;
};
thread_local RandomBlock t_random;

// Counts forks, so that a child process draws a block of its own rather
// than hand out the ids its parent will hand out too.
std::atomic<unsigned> g_forks { 0 };

void countFork()
{
    g_forks.fetch_add(1, std::memory_order_relaxed);
}

bool randomBytes(unsigned char (&out)[16])
{
    static const int registered = pthread_atfork(nullptr, nullptr, &countFork);
    (void)registered;
    RandomBlock& block = t_random;
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (block.used + sizeof out > kBlock || block.forks != forks) {
        size_t filled = 0;
        while (filled < kBlock) {
            const ssize_t got = getrandom(block.bytes + filled, kBlock - filled, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            filled += size_t(got);
        }
        block.used = 0;
        block.forks = forks;
    }
    std::memcpy(out, block.bytes + block.used, sizeof out);
    block.used += sizeof out;
    return true;
}

} // namespace

CAtlString GenUUID::NewId(const CAtlString& prefix)
{
    unsigned char bytes[16];
    if (randomBytes(bytes)) {
        // A version 4 (random) UUID, as libuuid makes one.
        bytes[6] = (bytes[6] & 0x0F) | 0x40;
        bytes[8] = (bytes[8] & 0x3F) | 0x80;
    } else {
        uuid_t uuid;
        uuid_generate(uuid);
        std::memcpy(bytes, uuid, sizeof bytes);
    }
    return IdFromBytes(prefix, bytes);
}

CAtlString GenUUID::IdFromBytes(const CAtlString& prefix, const unsigned char (&uuid)[16])
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    // The 128 bits as two numbers, most significant first.
    uint64_t high = 0, low = 0;
    for (int i = 0; i < 8; ++i) {
        high = (high << 8) | uuid[i];
        low = (low << 8) | uuid[i + 8];
    }
    const int length = prefix.GetLength();
    CAtlString id(prefix);
    wchar_t* out = id.GetBufferSetLength(length + 25) + length;
    for (int group = 0; group < 25; ++group) {
        const int bit = group * 5;
        unsigned value;
        if (bit + 5 <= 64)
            value = unsigned(high >> (59 - bit)) & 31;
        else if (bit >= 64)
            value = unsigned(low >> (123 - bit)) & 31;
        else // across the two halves
            value = unsigned((high << (bit - 59)) | (low >> (123 - bit))) & 31;
        out[group] = wchar_t(kAlphabet[value]);
    }
    id.ReleaseBuffer(length + 25);
    return id;
}
