/*
 * Holds a time in whole seconds and, optionally, the full state of the file it came from, in a
 * separately allocated Value. A new stamp carries the current time and no state; GetStampFromFile
 * fills in both through SetFileState. Compare looks at seconds alone, while MatchesFile compares
 * the recorded state with the file as it is now. SetStampOfFile goes the other way and writes the
 * seconds to a file.
 */
#include "CGalleryFileStamp.h"

#include "CGallery.h"
#include "COrvanFilePath.h"
#include "GalleryNodeLife.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

// The bytes the path names on disk: names that are not UTF-8 or not in NFC
// reach the same file they came from.
CAtlStringA diskPath(const wchar_t* path)
{
    return COrvanFilePath(CAtlString(path)).GetFilePathStringA_UTF8();
}

} // namespace

HRESULT CGalleryFileStamp::CreateInstance(CGalleryFileStamp** out)
{
    if (!out)
        return E_POINTER;
    return GalleryNodeLife::Create(out);
}

void CGalleryFileStamp::DeleteInstance(CGalleryFileStamp** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryFileStamp::Initialize()
{
    Value* value = nullptr;
    const HRESULT hr = CGallery::AllocateMemory(1, sizeof(Value), &value);
    // Stored before the result is checked, so m_pValue is set on the failure path too; other
    // methods test it for null.
    m_pValue = value;
    if (FAILED(hr))
        return hr;
    m_pValue->seconds = static_cast<int64_t>(std::time(nullptr));
    m_pValue->hasState = false;
    return S_OK;
}

void CGalleryFileStamp::Finalize()
{
    Value* value = m_pValue;
    CGallery::FreeMemory(&value);
    m_pValue = nullptr;
}

HRESULT CGalleryFileStamp::Clone(CGalleryFileStamp** out) const
{
    // CreateInstance also rejects a null out, which makes the dereferences below valid.
    const HRESULT hr = CreateInstance(out);
    if (FAILED(hr))
        return hr;
    if (m_pValue && (*out)->m_pValue)
        *(*out)->m_pValue = *m_pValue;
    return S_OK;
}

int CGalleryFileStamp::Compare(const CGalleryFileStamp* other) const
{
    if (!other)
        return -1;
    const int64_t mine = GetSeconds();
    const int64_t theirs = other->GetSeconds();
    // Compared rather than subtracted, because a 64-bit difference may not fit an int: 4294967396
    // minus 100 is 2 to the 32nd, which would be cut to 0. A missing stamp sorts after this one.
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

bool CGalleryFileStamp::ReadFileState(const wchar_t* path, FileState* state)
{
    struct stat info;
    // stat follows symbolic links, so the state is that of the target. On failure the caller's
    // state is left untouched.
    if (!path || !state || ::stat(diskPath(path).GetString(), &info) != 0)
        return false;
    state->seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    state->nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    state->size = static_cast<int64_t>(info.st_size);
    state->inode = static_cast<uint64_t>(info.st_ino);
    state->device = static_cast<uint64_t>(info.st_dev);
    return true;
}

HRESULT CGalleryFileStamp::GetStampFromFile(const wchar_t* path)
{
    if (!path)
        return E_INVALIDARG;
    // Read into a local first, so an unreadable file leaves the stamp unchanged.
    FileState state;
    if (!ReadFileState(path, &state))
        return E_FAIL;
    SetFileState(state);
    return S_OK;
}

void CGalleryFileStamp::SetFileState(const FileState& state)
{
    if (!m_pValue)
        return;
    m_pValue->seconds = state.seconds;
    m_pValue->state = state;
    m_pValue->hasState = true;
}

bool CGalleryFileStamp::GetFileState(FileState* state) const
{
    if (!m_pValue || !m_pValue->hasState)
        return false;
    // A null state is allowed for callers who just ask whether one was recorded.
    if (state)
        *state = m_pValue->state;
    return true;
}

bool CGalleryFileStamp::MatchesFile(const wchar_t* path) const
{
    FileState now;
    // A stamp without a recorded state matches nothing, even if the seconds agree.
    return m_pValue && m_pValue->hasState && ReadFileState(path, &now) && now == m_pValue->state;
}

HRESULT CGalleryFileStamp::SetStampOfFile(const wchar_t* path) const
{
    if (!path)
        return E_INVALIDARG;
    struct timeval times[2];
    times[0].tv_sec = static_cast<time_t>(GetSeconds());
    times[0].tv_usec = 0;
    // Sets access and modification time alike. The fraction is lost: a stamp read at 100.5 seconds
    // writes 100.0.
    times[1] = times[0];
    return ::utimes(diskPath(path).GetString(), times) == 0 ? S_OK : E_FAIL;
}

void CGalleryFileStamp::Increment(double seconds)
{
    // Truncated toward zero; a value no 32-bit number holds (or NaN) is
    // held at the nearest end rather than left undefined.
    int32_t step = 0;
    // The range is tested before the cast, since converting an out-of-range double is undefined.
    // So 2.9 gives 2, -2.9 gives -2, 1e12 gives 2147483647, and NaN fails both comparisons and
    // leaves 0.
    if (seconds >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        step = std::numeric_limits<int32_t>::max();
    else if (seconds <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        step = std::numeric_limits<int32_t>::min();
    else if (!std::isnan(seconds))
        step = static_cast<int32_t>(seconds);
    SetSeconds(GetSeconds() + step);
}

bool CGalleryFileStamp::PerformSanityChecks(bool) const
{
    return m_pValue != nullptr;
}
