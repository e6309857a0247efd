#include "GalleryGzipCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const size_t ChunkSize = 16384;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    bool Close()
    {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const unsigned char* data, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= size_t(written);
    }
    return true;
}

// Deflates everything readable from in into out in the gzip format. The
// fastest level: manifests are so repetitive that it still shrinks them
// some thirty times, at well under half the default level's time, and any
// level inflates to the same bytes.
bool Compress(int in, int out)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    unsigned char input[ChunkSize];
    unsigned char output[ChunkSize];
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        ssize_t got;
        do
            got = ::read(in, input, sizeof input);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            ok = false;
            break;
        }
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = input;
        stream.avail_in = uInt(got);
        do {
            stream.next_out = output;
            stream.avail_out = sizeof output;
            const int rc = deflate(&stream, flush);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            ok = WriteAll(out, output, sizeof output - stream.avail_out);
        } while (ok && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return ok;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace GalleryGzipCopy {

COrvanFilePath PathOf(const COrvanFilePath& file)
{
    return COrvanFilePath(file.GetFilePathString() + L".gz");
}

bool Write(const COrvanFilePath& file)
{
    const std::string source = file.GetFilePathStringA_UTF8().GetString();
    if (source.empty())
        return false;
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info { };
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    Descriptor folder(::open(FolderOf(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return false;
    const std::string name = NameOf(source) + ".gz";

    // A name of our own that nobody can have prepared: O_EXCL never opens
    // an existing file or follows a link.
    static thread_local std::mt19937 random { std::random_device {}() };
    std::string temp;
    Descriptor out;
    for (int attempt = 0; attempt < 100 && out.Get() < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(random()));
        temp = "." + name.substr(0, 200) + suffix + ".tmp";
        out.Reset(::openat(folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.Get() < 0 && errno != EEXIST)
            return false;
    }
    if (out.Get() < 0)
        return false;
    // Readable by whoever may read the file itself.
    ::fchmod(out.Get(), info.st_mode & 0666);
    bool ok = Compress(in.Get(), out.Get()) && ::fsync(out.Get()) == 0;
    ok = out.Close() && ok;
    // The rename replaces the old copy, or a link in its place, at once.
    if (ok && ::renameat(folder.Get(), temp.c_str(), folder.Get(), name.c_str()) == 0) {
        ::fsync(folder.Get());
        return true;
    }
    ::unlinkat(folder.Get(), temp.c_str(), 0);
    return false;
}

bool Remove(const COrvanFilePath& file)
{
    if (file.IsEmptyPath())
        return true;
    const std::string copy = PathOf(file).GetFilePathStringA_UTF8().GetString();
    return ::unlink(copy.c_str()) == 0 || errno == ENOENT;
}

} // namespace GalleryGzipCopy
