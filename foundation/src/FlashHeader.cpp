#include "FlashHeader.h"

#include "COrvanFilePath.h"
#include "PathSystem.h"
#include "Utf8Path.h"
#include "Win32File.h"
#include "Win32Handle.h"

#include <cstring>
#include <zlib.h>

namespace {

constexpr int SignatureLength = 3;
constexpr int FixedHeaderLength = 8; // signature, version and file length
constexpr int InflatedHeaderLength = FlashHeaderLength - FixedHeaderLength;
constexpr unsigned int White = 0xFFFFFF;

HRESULT lastErrorResult()
{
    return static_cast<HRESULT>(0x80070000u | GetLastError());
}

// Inflates only as much of the movie as the header needs, reading the file in
// small pieces: the file length the header declares is never trusted for an
// allocation. inflated receives the number of bytes placed at header + 8.
HRESULT inflateHeader(HANDLE file, unsigned char* header, int* inflated)
{
    *inflated = 0;
    DWORD got = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER
        || !ReadFile(file, header, FixedHeaderLength, &got, nullptr))
        return lastErrorResult();
    if (got != FixedHeaderLength)
        return E_UNEXPECTED;
    if (SetFilePointer(file, FixedHeaderLength, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return lastErrorResult();

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK)
        return E_UNEXPECTED;

    unsigned char input[4096];
    unsigned char output[InflatedHeaderLength] = {};
    stream.next_out = output;
    stream.avail_out = sizeof(output);
    HRESULT result = E_UNEXPECTED;
    for (;;) {
        if (stream.avail_in == 0) {
            if (!ReadFile(file, input, sizeof(input), &got, nullptr)) {
                result = lastErrorResult();
                break;
            }
            if (got == 0)
                break; // the stream ends early: damaged
            stream.next_in = input;
            stream.avail_in = got;
        }
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END || (status == Z_OK && stream.avail_out == 0)) {
            result = S_OK;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    const int produced = static_cast<int>(sizeof(output) - stream.avail_out);
    inflateEnd(&stream);
    if (FAILED(result))
        return result;

    std::memset(header + FixedHeaderLength, 0, InflatedHeaderLength);
    std::memcpy(header + FixedHeaderLength, output, produced);
    *inflated = produced;
    return S_OK;
}

bool readHeader(const COrvanFilePath& path, unsigned char* header)
{
    const CAtlString text = path.GetFilePathString();
    return ReadFlashFileHeader(text.GetString(), header);
}

} // namespace

bool ReadFlashFileHeader(const wchar_t* path, unsigned char* header)
{
    if (!path || !header)
        return false;
    std::memset(header, 0, FlashHeaderLength);

    // Only a regular file: a FIFO would wait for a writer for ever, a device
    // never end.
    const Utf8Path name(path);
    if (!name.valid())
        return false;
    const int fd = pathsystem::openRegularFile(name.get());
    if (fd < 0)
        return false;
    HANDLE file = win32::NewFileHandle(fd);
    if (!win32::IsValidHandle(file))
        return false;

    DWORD got = 0;
    bool ok = ReadFile(file, header, SignatureLength, &got, nullptr) && got == SignatureLength;
    if (ok && std::memcmp(header, "CWS", SignatureLength) == 0) {
        int inflated = 0;
        ok = SUCCEEDED(inflateHeader(file, header, &inflated)) && inflated == InflatedHeaderLength;
    } else {
        // Any other signature is read as it stands.
        ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER
            && ReadFile(file, header, FlashHeaderLength, &got, nullptr) && got == FlashHeaderLength;
    }
    CloseHandle(file);

    // A short or damaged file must not leave half a header behind.
    if (!ok)
        std::memset(header, 0, FlashHeaderLength);
    return ok;
}

HRESULT uncompressSWFFile(void** file, unsigned char* header)
{
    if (!file || !header)
        return E_POINTER;
    int inflated = 0;
    return inflateHeader(*file, header, &inflated);
}

int GetNextBit(unsigned char* data, int& bit, int& byte)
{
    const int value = (data[byte] >> (8 - bit)) & 1;
    if (++bit > 8) {
        bit = 1;
        ++byte;
    }
    return value;
}

CSize CalculateSizeOfFlashMovie(const COrvanFilePath& path)
{
    unsigned char header[FlashHeaderLength];
    if (!readHeader(path, header))
        return CSize(0, 0);

    // The frame RECT: 5 bits of field width n, then Xmin, Xmax, Ymin, Ymax in
    // twips; at most 5 + 4 * 31 bits, so it always lies within the header.
    const int n = header[8] >> 3;
    int bit = 6;
    int byte = 8;
    unsigned int fields[4] = {};
    for (unsigned int& field : fields) {
        for (int i = 0; i < n; ++i)
            field = (field << 1) | static_cast<unsigned int>(GetNextBit(header, bit, byte));
    }
    return CSize(static_cast<int>(fields[1] / 20), static_cast<int>(fields[3] / 20));
}

unsigned int findBKColorOfFlashMovie(const COrvanFilePath& path)
{
    unsigned char header[FlashHeaderLength];
    if (!readHeader(path, header))
        return White;

    // SetBackgroundColor: tag code 9, length 3, then red, green, blue.
    for (int i = 0; i + 1 < FlashHeaderLength; ++i) {
        if (header[i] == 0x43 && header[i + 1] == 0x02) {
            if (i + 4 >= FlashHeaderLength)
                return White;
            return static_cast<unsigned int>(header[i + 2]) << 16
                | static_cast<unsigned int>(header[i + 3]) << 8 | header[i + 4];
        }
    }
    return White;
}

CSize CalculateSizeOfFLV(const COrvanFilePath&)
{
    return CSize(300, 225);
}
