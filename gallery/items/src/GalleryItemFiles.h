#pragma once

// File helpers shared by the package readers and writers: names from
// objects and packages checked before they become names on disk, private
// working folders, and an object's files collected into a package folder
// with the places of their copies.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CAtomicFile.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

#include <chrono>
#include <string>

class IAnnotation4Base;

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

// The eight lists of an object's files, in the order the page-object
// library fills them.
struct GalleryItemFileLists {
    COrvanFilePathArray pictures;
    COrvanFilePathArray sounds;
    COrvanFilePathArray flash;
    COrvanFilePathArray videos;
    COrvanFilePathArray attachments;
    COrvanFilePathArray models3D;
    COrvanFilePathArray htmlFolders;
    COrvanFilePathArray objectMetadata;
};

// The name a listed file or folder gets in the package: its last
// component. Empty (refused) when the entry is empty, names "." or "..",
// or, with "\" read as "/", is relative or climbs with "..".
CAtlString GalleryItemEntryName(const COrvanFilePath& entry);

// A new folder "orvangallery.XXXXXX" made by mkdtemp in the private
// temporary folder, locked (flock) through lock, which the caller closes
// once the folder is gone; empty when none can be made. Such folders that
// a killed save left behind are removed first.
COrvanDirectoryPath GalleryItemNewWorkFolder(int& lock);
// Removes the work folders of saves that will never finish: named as
// above, owned by this user, untouched for olderThan and not locked.
int GalleryItemRemoveStaleWorkFolders(
    const std::string& temporary, std::chrono::seconds olderThan = CAtomicFile::StaleTemporaryAge);
// A new empty file "<base>.XXXXXX<extension>" made with O_EXCL in the
// private temporary folder; empty when none can be made.
COrvanFilePath GalleryItemNewTempFile(const CAtlString& base, const CAtlString& extension);

// How many entries of each list are already in the package folder.
struct GalleryItemCopied {
    size_t pictures = 0;
    size_t sounds = 0;
    size_t flash = 0;
    size_t videos = 0;
    size_t attachments = 0;
    size_t models3D = 0;
    size_t htmlFolders = 0;
    size_t objectMetadata = 0;
};

// Lists the object's files and copies them into the folder (see
// ExtractDependentFilesToFolder). lists receives what the page-object
// library gave; copies the places inside the folder of every file that is
// there, in the same order (pictures, sounds, attachments, HTML folders and
// object metadata copied here; Flash, video and 3-D files where the
// page-object library put them), each once. Entries from copied on are
// taken (all when it is zero), and copied is moved past them.
HRESULT GalleryItemCollectFiles(IAnnotation4Base* object, const COrvanDirectoryPath& folder,
    GalleryItemFileLists& lists, GalleryItemFileLists& copies, GalleryItemCopied& copied);
