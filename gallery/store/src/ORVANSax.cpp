/*
 * Reads XML in one forward pass and reports it to a content handler as start and end events
 * carrying names, attributes and the text right after a start tag. ReadXmlFile first unpacks a
 * ".gz" file into a temporary copy, then loads the bytes through CGalleryMemory and hands them to
 * ReadXml, which runs a Reader over them. Reader::Run passes the prolog and goes from one '<' to
 * the next, while StartTag and EndTag move the shared position on. Malformed input or a handler
 * result other than S_OK ends the run at once, so a handler may have seen part of a document that
 * then fails.
 */
#include "ORVANSax.h"

#include "CFileManipulator.h"
#include "CGalleryMemory.h"
#include "COrvanFilePath.h"
#include "ORVANSaxContentHandler.h"
#include "OrvanSaxScan.h"
#include "ZlibFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace orvansax;

namespace {

// One attribute more than an element may carry: reaching it fails.
constexpr unsigned long kAttributeCapacity = 20;

bool EndsName(char c)
{
    return IsWhitespace(c) || c == '/' || c == '>';
}

bool EndsAttributeName(char c)
{
    return EndsName(c) || c == '=';
}

// Positions are byte offsets into m_data, and one at or past m_end means that the data ran out or
// a search found nothing. The data needs no terminator, so each position is tested against m_end
// before its byte is read.
class Reader {
public:
    Reader(const char* data, size_t length, ORVANSaxContentHandler* handler)
        : m_data(data)
        , m_end(length)
        , m_handler(handler)
        , m_attributes(kAttributeCapacity)
    {
    }

    HRESULT Run();

private:
    ORVANSaxString Span(size_t from, size_t to) const { return ORVANSaxString(m_data + from, to - from); }
    bool SkipProlog(size_t& pos) const;
    HRESULT EndTag(size_t lt, size_t& pos);
    HRESULT StartTag(size_t lt, size_t& pos, long long& depth);

    const char* m_data;
    size_t m_end;
    ORVANSaxContentHandler* m_handler;
    // One list serves all elements: StartTag clears and refills it, so its content holds only
    // until the next start tag.
    ORVANSaxAttributes m_attributes;
};

// The declaration and the document type; false when they cannot be followed.
bool Reader::SkipProlog(size_t& pos) const
{
    pos = SkipWhitespace(m_data, m_end, 0);
    if (pos >= m_end)
        return false;
    if (HasAtWithMore(m_data, m_end, pos, "<?xml", 5)) {
        const size_t question = FindInstructionEnd(m_data, m_end, pos + 5);
        // The step of 2 passes "?>" and may land one beyond m_end, which the next test catches.
        pos = question >= m_end ? m_end : question + 2;
        if (pos >= m_end)
            return false;
    }

    pos = SkipWhitespace(m_data, m_end, pos);
    if (HasAtWithMore(m_data, m_end, pos, "<!DOCTYPE", 9)) {
        // The count keeps a '>' inside the internal subset from ending the declaration: in
        // "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first '>' is met with brackets at 1, the last with
        // 0. The predicate carries state, so it has to see the characters in order.
        long long brackets = 0;
        const size_t close = FindVisible(m_data, m_end, pos + 9, [&brackets](char c) {
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            return c == '>' && brackets == 0;
        });
        // Fails both when no closing '>' was found and when it is the last byte, since an element
        // must still follow.
        if (close + 1 >= m_end)
            return false;
        pos = close + 1;
    }
    return true;
}

// Reports the name as it stands in the data; nesting is followed by Run's depth count alone.
HRESULT Reader::EndTag(size_t lt, size_t& pos)
{
    const size_t nameStart = lt + 2;
    if (nameStart >= m_end)
        return E_FAIL;
    const size_t nameEnd = FindVisible(m_data, m_end, nameStart, [](char c) { return EndsName(c); });
    if (nameEnd >= m_end)
        return E_FAIL;
    const ORVANSaxString name = Span(nameStart, nameEnd);
    if (const HRESULT hr = m_handler->endElement(EmptyORVANSaxString, name, name, nameEnd, m_end))
        return hr;
    // Stops at the first byte that is neither whitespace nor '>'. Text from here to the next '<'
    // is passed over by Run and not reported.
    pos = FindVisible(m_data, m_end, nameEnd, [](char c) { return !IsWhitespace(c) && c != '>'; });
    return S_OK;
}

// Collects the attributes, then reports the element. Only an element left open raises depth; a
// self-closing one reports its start and end here and leaves the count alone.
HRESULT Reader::StartTag(size_t lt, size_t& pos, long long& depth)
{
    const size_t nameStart = lt + 1;
    const size_t nameEnd = FindVisible(m_data, m_end, nameStart, [](char c) { return EndsName(c); });
    if (nameEnd >= m_end)
        return E_FAIL;
    const ORVANSaxString name = Span(nameStart, nameEnd);

    m_attributes.Clear();
    size_t p = nameEnd;
    for (;;) {
        p = SkipWhitespace(m_data, m_end, p);
        if (p >= m_end)
            return E_FAIL;
        if (m_data[p] == '/' || m_data[p] == '>')
            break;

        const size_t attributeEnd
            = FindVisible(m_data, m_end, p, [](char c) { return EndsAttributeName(c); });
        if (attributeEnd >= m_end)
            return E_FAIL;
        const ORVANSaxString attribute = Span(p, attributeEnd);
        p = SkipWhitespace(m_data, m_end, attributeEnd);
        if (p >= m_end)
            return E_FAIL;

        // An attribute without '=' is added with this default value.
        ORVANSaxString value;
        if (m_data[p] == '=') {
            p = SkipWhitespace(m_data, m_end, p + 1);
            if (p >= m_end)
                return E_FAIL;
            if (m_data[p] == '"') {
                const size_t quote = FindVisibleByte(m_data, m_end, p + 1, '"');
                value = Span(p + 1, quote);
                // With no closing quote p becomes m_end, and the test after Add turns that into
                // E_FAIL.
                p = quote >= m_end ? m_end : quote + 1;
            } else {
                // A bare or single-quoted value runs to whitespace; '/' and
                // '>' belong to it.
                const size_t valueEnd = FindVisible(m_data, m_end, p, [](char c) { return IsWhitespace(c); });
                value = Span(p, valueEnd);
                p = valueEnd;
            }
        }
        // The 19th attribute brings the count to 19 and reading goes on; the 20th is stored but
        // brings it to 20 and fails the document.
        if (m_attributes.Add(attribute, value) == 0 || m_attributes.GetCount() >= kAttributeCapacity)
            return E_FAIL;
        p = SkipWhitespace(m_data, m_end, p);
        if (p >= m_end)
            return E_FAIL;
    }

    if (m_data[p] == '/') {
        // The byte after '/' is taken to be '>' unread. The data may end
        // there, and no position beyond it is reported.
        const size_t next = p + 2 < m_end ? p + 2 : m_end;
        if (const HRESULT hr = m_handler->startElement(
                EmptyORVANSaxString, name, name, m_attributes, EmptyORVANSaxString, next, m_end))
            return hr;
        if (const HRESULT hr = m_handler->endElement(EmptyORVANSaxString, name, name, next, m_end))
            return hr;
        pos = next;
        return S_OK;
    }

    const size_t textStart = p + 1;
    // Looks ahead only to see whether there is text. "<a>  <b>" gives an empty text, while "<a>
    // x<" gives " x" with its leading space, because the span starts at textStart.
    const size_t first = SkipWhitespace(m_data, m_end, textStart);
    if (first >= m_end)
        return E_FAIL;
    ORVANSaxString text;
    size_t next = first;
    if (m_data[first] != '<') {
        next = FindVisibleByte(m_data, m_end, textStart, '<');
        text = Span(textStart, next);
    }
    // Must match the decrement that Run makes for each end tag: "<a><b/></a>" goes to 1, stays at
    // 1 and returns to 0.
    ++depth;
    if (const HRESULT hr
        = m_handler->startElement(EmptyORVANSaxString, name, name, m_attributes, text, next, m_end))
        return hr;
    // If no '<' follows the text, this is m_end, and Run then fails because depth is not 0.
    pos = next;
    return S_OK;
}

// Calls startDocument even for empty data, which then fails. endDocument is reached only when the
// data ends with depth at 0, and its result becomes the result of the run.
HRESULT Reader::Run()
{
    if (const HRESULT hr = m_handler->startDocument())
        return hr;
    if (m_end == 0)
        return E_FAIL;
    size_t pos = 0;
    if (!SkipProlog(pos))
        return E_FAIL;

    long long depth = 0;
    for (;;) {
        const size_t lt = FindVisibleByte(m_data, m_end, pos, '<');
        // True when no '<' is left and also when it is the last byte, so reading m_data[lt + 1]
        // below stays in range.
        if (lt + 1 >= m_end) {
            if (depth != 0)
                return E_FAIL;
            return m_handler->endDocument();
        }
        HRESULT hr = S_OK;
        if (m_data[lt + 1] == '?') {
            const size_t question = FindInstructionEnd(m_data, m_end, lt + 2);
            // One step past '?' is enough here, since the search for the next '<' passes over the
            // '>'.
            pos = question >= m_end ? m_end : question + 1;
        } else if (m_data[lt + 1] == '/') {
            hr = EndTag(lt, pos);
            --depth;
        } else {
            hr = StartTag(lt, pos, depth);
        }
        if (hr != S_OK)
            return hr;
    }
}

} // namespace

HRESULT ORVANSax::ReadXml(const char* data, unsigned long length, ORVANSaxContentHandler* handler)
{
    // Null data is accepted with length 0 only; Run then returns E_FAIL without reading it.
    if (!handler || (!data && length != 0))
        return E_INVALIDARG;
    Reader reader(data, length, handler);
    return reader.Run();
}

namespace {

constexpr unsigned kGunzipChunk = 128 * 1024;

// A write may take only part of the bytes, so the loop goes on from where it stopped. A result of
// 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t done = ::write(fd, data, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}

// The unpacked copy of a ".gz" file: a new file of our own in the private
// temporary folder, made with O_EXCL so that nothing planted under the name
// is written through, and removed with this object whatever happened.
class TemporaryXml {
public:
    TemporaryXml() = default;
    ~TemporaryXml()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.IsEmptyPath())
            CFileManipulator::DeleteFile(m_path);
    }
    TemporaryXml(const TemporaryXml&) = delete;
    TemporaryXml& operator=(const TemporaryXml&) = delete;

    bool Create()
    {
        // The name is only a proposal: another process may take it first.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const COrvanFilePath candidate
                = COrvanFilePath::CreateTempFileName(CAtlString(L".xml"), CAtlString());
            if (candidate.IsEmptyPath())
                return false;
            const int fd = ::open(candidate.GetFilePathStringA_UTF8().GetString(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                // Descriptor and path are set together and only after success, so the destructor
                // never deletes a file that another process made under a proposed name.
                m_fd = fd;
                m_path = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int Descriptor() const { return m_fd; }
    const COrvanFilePath& Path() const { return m_path; }
    bool Close()
    {
        const int fd = m_fd;
        // Cleared before closing, so the destructor does not close the descriptor a second time
        // even if this close fails.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    COrvanFilePath m_path;
    int m_fd = -1;
};

// gzclose also closes the descriptor given to gzdopen, so once gz holds it no path in Gunzip may
// close fd itself.
struct GzCloser {
    void operator()(gzFile_s* file) const { gzclose(file); }
};

// Unpacks the gzip file into target; E_FAIL for a file that cannot be
// opened or is damaged or cut short, for a write that fails, and as soon as
// the unpacked size passes the cap.
HRESULT Gunzip(const COrvanFilePath& source, TemporaryXml& target)
{
    // Regular files only: a FIFO under the name must not stall the reading.
    const int fd
        = ::open(source.GetFilePathStringA_UTF8().GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return E_FAIL;
    struct stat info;
    // Tests the opened descriptor rather than the path, so the file checked is the file read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return E_FAIL;
    }
    std::unique_ptr<gzFile_s, GzCloser> gz(gzdopen(fd, "rb"));
    if (!gz) {
        ::close(fd);
        return E_FAIL;
    }
    if (!target.Create())
        return E_FAIL;

    std::unique_ptr<char[]> buffer(new char[kGunzipChunk]);
    uint64_t total = 0;
    for (;;) {
        const int got = gzread(gz.get(), buffer.get(), kGunzipChunk);
        // Both the end of the file (0) and an error (-1) leave the loop; gzerror below tells them
        // apart.
        if (got <= 0)
            break;
        total += static_cast<uint64_t>(got);
        // Tested before the write, so the temporary file never grows past the cap.
        if (total > kMaxInflatedFileSize)
            return E_FAIL;
        if (!WriteAll(target.Descriptor(), buffer.get(), static_cast<size_t>(got)))
            return E_FAIL;
    }
    // A file cut short ends with Z_BUF_ERROR, a damaged one with Z_DATA_ERROR.
    int error = Z_OK;
    gzerror(gz.get(), &error);
    if (error != Z_OK)
        return E_FAIL;
    // Closed before success is reported, because close can still bring up a write error.
    return target.Close() ? S_OK : E_FAIL;
}

} // namespace

HRESULT ORVANSax::ReadXmlFile(const COrvanFilePath& path, ORVANSaxContentHandler* handler)
{
    if (!handler)
        return E_INVALIDARG;
    // Lives until the function returns, so the unpacked file stays in place while it is read and
    // is removed on every way out.
    TemporaryXml unpacked;
    COrvanFilePath readable = path;
    if (path.GetFileExtension() == L".gz") {
        const HRESULT hr = Gunzip(path, unpacked);
        if (FAILED(hr))
            return hr;
        readable = unpacked.Path();
    }
    CGalleryMemory* memory = nullptr;
    const HRESULT mapped = CGalleryMemory::CreateInstance(readable, &memory);
    if (FAILED(mapped))
        return mapped;
    const HRESULT hr = ReadXml(memory->GetBase(), memory->GetLength(), handler);
    // Released whatever ReadXml returned, and only after it, since the reader works on the
    // memory's base pointer.
    CGalleryMemory::DeleteInstance(&memory);
    return hr;
}
