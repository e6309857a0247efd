#pragma once

// A file's modification time in whole seconds since 1970 (UTC). The
// manifest keeps one to tell whether its XML file changed since it was
// read; the browse view and the online access keep them too.
//
// A stamp read from a file also keeps the file's state then: modification
// time to the nanosecond, size, inode and device. Seconds alone cannot tell
// a file another writer replaced within the same second, or one given an
// older time; the state can (MatchesFile). Setting or moving the seconds
// drops the state, since the stamp then no longer describes the file.
//
// Record of the binary cache, 8 bytes: the value reference. A stamp is never
// restored from a cache; its owner makes a new one.

#include "WinTypes.h"

#include <cstdint>

#pragma pack(push, 4)
class CGalleryFileStamp {
public:
    struct FileState {
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        int64_t size = 0;
        uint64_t inode = 0;
        uint64_t device = 0;

        bool operator==(const FileState& other) const
        {
            return seconds == other.seconds && nanoseconds == other.nanoseconds && size == other.size
                && inode == other.inode && device == other.device;
        }
        bool operator!=(const FileState& other) const { return !(*this == other); }
    };
    // The state of the file at path (links followed); false when it cannot
    // be examined.
    static bool ReadFileState(const wchar_t* path, FileState* state);

    // Holding the current time. E_POINTER for a null out, E_INVALIDARG for
    // one already set.
    static HRESULT CreateInstance(CGalleryFileStamp** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryFileStamp** p);

    HRESULT Initialize();
    void Finalize();

    // A new stamp of the same time (see CreateInstance for the results).
    HRESULT Clone(CGalleryFileStamp** out) const;
    // -1, 0 or 1 as this time is before, equal to or after the other's; -1
    // for null.
    int Compare(const CGalleryFileStamp* other) const;
    // The file's modification time and state (links followed). E_INVALIDARG
    // for null, E_FAIL when the file cannot be examined; the stamp is then
    // unchanged.
    HRESULT GetStampFromFile(const wchar_t* path);
    // Takes a state read earlier, its seconds included.
    void SetFileState(const FileState& state);
    // The state the stamp was read with; false when it holds none.
    bool GetFileState(FileState* state) const;
    // Whether the file at path is still exactly as this stamp read it;
    // false when the stamp holds no state or the file cannot be examined.
    bool MatchesFile(const wchar_t* path) const;
    // Sets the file's access and modification times to this time. E_FAIL
    // when that fails.
    HRESULT SetStampOfFile(const wchar_t* path) const;
    // Adds the seconds truncated toward zero (within 32 bits).
    void Increment(double seconds);

    int64_t GetSeconds() const { return m_pValue ? m_pValue->seconds : 0; }
    void SetSeconds(int64_t seconds)
    {
        if (m_pValue) {
            m_pValue->seconds = seconds;
            m_pValue->hasState = false;
        }
    }

    bool PerformSanityChecks(bool deep) const;

private:
    friend struct GalleryRecordLayout;
    CGalleryFileStamp() = default;

    struct Value {
        int64_t seconds;
        FileState state;
        bool hasState;
    };
    Value* m_pValue;
};
#pragma pack(pop)
