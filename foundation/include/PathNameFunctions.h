#pragma once

// Checks and repairs of path and file names so that they work on every
// platform the content travels to, and the text conversions used wherever a
// path reaches the C library (always UTF-8 there).

#include "CAtlString.h"

// A copy with every "\" turned into "/" and one trailing "/" dropped.
CAtlString FixFolderPathForPlatform(const CAtlString& path);
CAtlString FixFilePathForPlatform(const CAtlString& path);

// Keeps only the part from a second drive specification ("X:\") on.
void CleanupPathNameBecauseWindowsHasBugs(CAtlString& path);

// No |><?*" anywhere; ":" only as the drive colon at index 1.
bool FilePathIsValidForAllPlatforms(const CAtlString& path);
// No |><?*" and no ":".
bool FileNameIsValidForAllPlatforms(const CAtlString& name);
void FixFilePathInvalidCharacters(CAtlString& path);
void FixFileNameInvalidCharacters(CAtlString& name);

// Empty results when the text cannot be converted.
CAtlStringA MakeUTF8StringFromUnicodeString(const CAtlString& text);
// For writers: a UTF-16 surrogate pair is written as its one character; a
// character UTF-8 cannot carry (a lone surrogate, a byte of a name that is
// not UTF-8, one beyond U+10FFFF) becomes U+FFFD, so one such character
// never empties the whole text.
CAtlStringA MakeUTF8StringWithReplacement(const CAtlString& text);
CAtlString MakeWideStringFromUTF8String(const CAtlStringA& text);
// Decoded with the process's default (locale) code page.
CAtlString MakeWideStringFromASCIIString(const CAtlStringA& text);

// The bytes a path names on disk: UTF-8, except that U+DC80..U+DCFF stand for
// the bytes of a name that is not UTF-8 (see UnicodeConversion.h). Empty when
// the text holds a character no name can carry.
CAtlStringA MakeFileSystemStringFromPath(const CAtlString& path);
// The path text of bytes read from the file system; lossless, never fails.
CAtlString MakePathFromFileSystemString(const char* bytes);

// A "file://" link naming the path with every byte of it: the bytes of a
// name that is not UTF-8 (U+DC80..U+DCFF) and "%" are percent-encoded, the
// rest stays as it is ("file:///tmp/a b.txt").
CAtlString MakeFileLinkFromPath(const CAtlString& path);
// The path such a link names: "file://" taken off, "%XX" decoded into the
// bytes of the name ("%00" and a "%" without two hex digits stay as they
// are). Empty when the link is no "file://" link.
CAtlString MakePathFromFileLink(const CAtlString& link);

// A single name that stays in its folder: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool IsPlainFileName(const CAtlString& name);
