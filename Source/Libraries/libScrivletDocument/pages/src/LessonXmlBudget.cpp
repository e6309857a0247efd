/*
 * Limits how much XML markup a lesson may bring in, counting '<' and '=' bytes as a cheap measure
 * of elements and attributes. Text and files are each held to a size and a markup bound, and a
 * budget object also spends one shared allowance over the files given to Take.
 */
#include "LessonXmlBudget.h"

#include "CGalleryItemFileHelper.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds the markup of the bytes to count; false once it passes the bound.
bool LessonXmlBudgetCount(const char* data, size_t size, uint64_t& count)
{
    for (size_t i = 0; i < size; ++i) {
        if ((data[i] == '<' || data[i] == '=') && ++count > LessonXmlBudget::MaxFileMarkup)
            return false;
    }
    return true;
}

} // namespace

bool LessonXmlBudget::TextWithinBounds(const char* text, size_t size)
{
    uint64_t count = 0;
    return text && size <= CGalleryItemFileHelper::MaxXmlEntrySize && LessonXmlBudgetCount(text, size, count);
}

bool LessonXmlBudget::FileWithinBounds(const COrvanFilePath& file, uint64_t* markup)
{
    const CAtlStringA native = file.GetFilePathStringA_UTF8();
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the fstat below then
    // turns away whatever is not a regular file.
    const int fd = ::open(native.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool within = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && uint64_t(st.st_size) <= CGalleryItemFileHelper::MaxXmlEntrySize;
    uint64_t count = 0;
    char block[65536];
    while (within) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            within = got == 0;
            break;
        }
        // The count carries over between blocks, so the bound holds for the whole file.
        within = LessonXmlBudgetCount(block, size_t(got), count);
    }
    ::close(fd);
    if (within && markup)
        *markup = count;
    return within;
}

// A container size of 0 means no shared limit.
LessonXmlBudget::LessonXmlBudget(uint64_t containerBytes)
    : m_left(containerBytes == 0 ? std::numeric_limits<uint64_t>::max() : std::max(containerBytes, MinMarkup))
{
}

bool LessonXmlBudget::Take(const COrvanFilePath& file)
{
    uint64_t markup = 0;
    // A refused file costs nothing: with 100 left, a file of 120 fails and one of 60 still passes,
    // leaving 40.
    if (!FileWithinBounds(file, &markup) || markup > m_left)
        return false;
    m_left -= markup;
    return true;
}
