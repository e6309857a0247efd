/*
 * Builds the answers a test can register and reads ranges of their bodies. A body is either held
 * in memory or computed from a seed; generatedSize at zero or above selects the computed kind.
 */
#include "HttpResource.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace mosaiq::test {

namespace {
// splitmix64: cheap, and every 8-byte block depends only on seed and index.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

HttpResource HttpResource::content(const QByteArray& body, const QByteArray& contentType)
{
    HttpResource r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

HttpResource HttpResource::generated(qint64 size, quint32 seed)
{
    HttpResource r;
    // A negative size would select the in-memory body, so it becomes an empty generated one.
    r.generatedSize = std::max<qint64>(size, 0);
    r.seed = seed;
    return r;
}

HttpResource HttpResource::redirect(const QByteArray& location, int status)
{
    HttpResource r;
    r.status = status;
    r.location = location;
    r.contentType = "text/plain";
    return r;
}

HttpResource HttpResource::error(int status, const QByteArray& body)
{
    HttpResource r;
    r.status = status;
    r.body = body;
    r.contentType = "text/plain";
    return r;
}

qint64 HttpResource::size() const
{
    return generatedSize >= 0 ? generatedSize : body.size();
}

// Ranges are cut at the end of the body: offset 8, length 5 of 10 bytes gives 2 bytes.
QByteArray HttpResource::bytes(qint64 offset, qint64 length) const
{
    const qint64 total = size();
    if (offset < 0 || length <= 0 || offset >= total)
        return QByteArray();
    length = std::min(length, total - offset);
    if (generatedSize >= 0)
        return generatedBytes(seed, offset, length);
    return body.mid(int(offset), int(length));
}

QByteArray HttpResource::generatedBytes(quint32 seed, qint64 offset, qint64 length)
{
    // One QByteArray holds at most 2 GiB; larger bodies are read in pieces.
    if (offset < 0 || length <= 0 || length > std::numeric_limits<int>::max() / 2)
        return QByteArray();
    QByteArray out(int(length), Qt::Uninitialized);
    char* dst = out.data();
    qint64 pos = offset;
    const qint64 end = offset + length;
    // Mixing the seed first keeps neighbouring seeds apart; with seed + block alone, seed 2 would
    // repeat seed 1 shifted by 8 bytes.
    const quint64 base = mix(seed);
    while (pos < end) {
        const quint64 block = quint64(pos) / 8;
        const quint64 value = mix(base + block);
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        const int from = int(quint64(pos) % 8);
        // Offset 6, length 4 takes 2 bytes from block 0 and 2 from block 1, so any split of a
        // range yields the same bytes.
        const int n = int(std::min<qint64>(8 - from, end - pos));
        std::memcpy(dst, bytes + from, size_t(n));
        dst += n;
        pos += n;
    }
    return out;
}

} // namespace mosaiq::test
