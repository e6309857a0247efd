#pragma once

// One content package in memory: the root of a tree of organizations,
// folders and items. It knows where its XML file lies (whose folder is the
// content folder every item's href is resolved in), its binary cache, the
// time it considers its own, whether it has unsaved changes, whether it is
// a throw-away copy unpacked from a collection archive (whose folder it
// deletes when disposed) and the memory block its nodes lie in when it was
// loaded from a cache.
//
// Record of the binary cache, 80 bytes: the CGalleryObject prefix (type 4)
// at 0, xml path at 16, cache path at 24, updated flag at 32, temporary flag
// at 33, 6 bytes of padding, memory block at 40, string versions at 48,
// organization list at 56, file stamp at 64, 8 reserved bytes at 72. Packed
// to 4 bytes like every cache record.
//
// No lock of its own: callers hold the gallery lock around changes other
// gallery threads can see; IsUpToDate takes it itself.

#include "CAtlArray.h"
#include "CAtlList.h"
#include "CAtlString.h"
#include "CGalleryFileStamp.h"
#include "CGalleryObject.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

class CGalleryActivity;
class GalleryBackgroundSync;
class CGalleryFile;
class CGalleryInstalledManifestMap;
class CGalleryLanguageStringCollection;
class CGalleryMemory;
class CGalleryOrganizationCollection;
class CGalleryRepository;
class IGalleryManifestOpenObserver;

class CGallerySerializationStream;
namespace GalleryStagedCopy {
struct Staged;
}

#pragma pack(push, 4)
class CGalleryManifest {
public:
    // Initialized: type 4, empty paths, flags clear, a stamp of the current
    // time, an empty memory block, no organizations. E_INVALIDARG when out
    // is null or already set.
    static HRESULT CreateInstance(CGalleryManifest** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryManifest** p);
    // The manifest a node is (type 4 or 10), or null for another kind.
    static CGalleryManifest* FromGalleryObject(CGalleryObject* object);
    static const CGalleryManifest* FromGalleryObject(const CGalleryObject* object);

    HRESULT Initialize();
    // Releases the containers: the organizations themselves are kept, for a
    // caller that moved them elsewhere.
    void Finalize();
    // Releases the whole tree. A temporary manifest also removes its content
    // folder, but only one that lies inside the private temporary folder as
    // the file system sees it.
    void Dispose();

    CGalleryObject* GetGalleryObject() { return &m_object; }
    const CGalleryObject* GetGalleryObject() const { return &m_object; }
    eGalleryObjectType GetType() const { return m_object.GetType(); }
    CGalleryMetadata* GetMetadata() const { return m_object.GetMetadata(); }
    const wchar_t* GetIdentifier() const { return m_object.GetIdentifier(); }

    CGalleryOrganizationCollection* GetOrganizations() const { return m_pOrganizations; }
    CGalleryMemory* GetMemory() const { return m_pMemory; }
    CGalleryFileStamp* GetFileStamp() const { return m_pFileStamp; }
    CGalleryLanguageStringCollection* GetStringVersions() const { return m_pStringVersions; }
    const wchar_t* GetXmlPath() const { return m_pwszXmlPath; }
    // Stored standardized.
    HRESULT SetXmlPath(const wchar_t* path);
    const wchar_t* GetCachePath() const { return m_pwszCachePath; }
    HRESULT SetCachePath(const wchar_t* path);
    bool GetUpdated() const { return m_bUpdated; }
    void SetUpdated(bool updated) { m_bUpdated = updated; }
    bool GetTemporary() const { return m_bTemporary; }
    void SetTemporary(bool temporary) { m_bTemporary = temporary; }

    // The folder of the XML file.
    COrvanDirectoryPath GetContentDirectoryPath() const;
    // Its "Uninstall" folder.
    COrvanDirectoryPath GetUninstallDirectoryPath() const;
    // "imsmanifest<hash>.xml" in the content folder's "Uninstall" folder,
    // from the hashes of the identifier and of its reverse. Creates the
    // folder; an empty path when "Uninstall" is there but is not a real
    // folder (a link, say), so nothing is ever written through it.
    static COrvanFilePath GetUninstallFilePath(
        const wchar_t* identifier, const COrvanDirectoryPath& contentDirectory);

    // The eGalleryAction mask: a read-only one's when any organization is
    // read-only.
    uint32_t GetActions() const;
    // Whether the XML file is still exactly as the manifest read or last
    // saved it (modification time to the nanosecond, size, inode, device):
    // a change another writer saved a moment later, or with an older time,
    // counts. False when the file cannot be examined.
    bool IsUpToDate() const;
    // This manifest's folder at the same place (organization and folder
    // identifiers, exactly) as a folder of another manifest; null when none.
    CGalleryActivity* GetMatchingActivity(const CGalleryActivity* foreign) const;
    // A free name in the target folder for the file fileName of the source
    // folder: the title's stem, the file's checksum and its extension, in
    // upper case, "_001" and on before the extension when taken. A name
    // counts as taken when anything is there, a dangling link included.
    static CAtlString GenerateNewFileName(const CAtlString& title, const CAtlString& fileName,
        const COrvanDirectoryPath& sourceDirectory, const COrvanDirectoryPath& targetDirectory);
    // Makes this a placeholder (type 10) for a manifest file that cannot be
    // reached: one organization holding one folder, titled after the
    // manifest's folder and "Not Connected". Observer and flag are unused.
    HRESULT OpenDisconnected(const wchar_t* path, IGalleryManifestOpenObserver* observer, bool useCache);

    // Reads the manifest from a content folder ("imsmanifest.xml" in it), an
    // ".xml" file (a newer ".gz" copy beside it is read first, the plain file
    // when that fails), its binary cache when useCache and the cache is not
    // older, a ".zip" or ".gallery" collection archive (unpacked into a
    // private folder that the manifest, now temporary, removes when
    // disposed), a ".zwc" legacy collection, or, for any other extension, a
    // binary cache file. S_FALSE when there is nothing to read: a folder
    // without a manifest, or a missing ".xml" file, whose path is then set
    // so that SaveChanges creates it. With useCache the cache is rewritten
    // after the XML is read, its file time 7 seconds after the XML file's
    // (the manifest's own stamp stays the XML file's); a cache that cannot
    // be written costs nothing but speed. Organizations are read-only when
    // the XML file cannot be opened for writing.
    HRESULT Open(const wchar_t* path, IGalleryManifestOpenObserver* observer, bool useCache);
    // Loads the binary cache of xmlPath when the cache is not older than the
    // file and was written from exactly this file as it is now (path and
    // state in its header). cachePath receives the cache's path in every
    // case.
    HRESULT OpenCachedXml(const COrvanFilePath& xmlPath, COrvanFilePath& cachePath);
    // Saves by the path's form: a folder (existing, or new and without an
    // extension) gets "imsmanifest.xml" and the item files; ".gallery" is a
    // zip of that folder; ".zwc" a legacy collection; ".xml" the document,
    // then with writeCache its binary cache; any other extension a binary
    // cache file. Every file is replaced only once it is whole: a failed
    // save leaves the old file as it was. The xml path is not changed.
    HRESULT SaveAs(const wchar_t* path, bool writeCache);
    // Saves to the manifest's own XML file under the gallery lock; the
    // updated flag is cleared only when the save succeeded.
    HRESULT SaveChanges();

    // Installing collections. This manifest is the gallery, the argument a
    // collection opened from its own XML file. Folders and items are matched
    // by identifier only; every href of the collection must name a file
    // inside its content folder (links resolved), or nothing is copied.
    // Hrefs never name a gallery's own files: its manifest, the manifest's
    // compressed copy ".gz" or anything in "Uninstall", under any spelling
    // ("./", "//", "\", letter case) or through links. A collection with
    // such an href is refused whole (E_FAIL) by Install, Merge, Uninstall
    // and UnMerge, before anything is copied, written or deleted.
    //
    // Keeps a copy of the collection's XML file in "Uninstall" (not when a
    // target folder is given), merges, then disposes and deletes the
    // collection. S_OK, or 4 when an earlier copy for the same identifier
    // was replaced. A failure leaves the collection to the caller.
    //
    // Order on disc: a pending record of the collection ("Uninstall/
    // install-pending.xml", a copy of its XML file), the item files (all
    // staged beside their names first, then the new names put in place, the
    // file system synced once), then this manifest saved to its own XML
    // file, then the files that replace older ones, then the uninstall
    // copy, then the pending record goes: a failure before the manifest is
    // saved leaves every older file as it was. A failure after the
    // pending record is written is returned once the install is undone
    // (see RollBackInterruptedInstall): this manifest takes back the tree
    // its file holds, and the copied files no item names go. An earlier
    // install left unfinished is rolled back first.
    HRESULT Install(
        CGalleryManifest** collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder);
    // Why the last Install, Uninstall or Open of an archive of this thread
    // could not write or remove what it had to, "could not write <path>:
    // <reason>" (or "remove"); empty when it did everything it tried.
    // Cleared by the reading.
    static CAtlString TakeLastWriteFailure();
    // Whether the last Install of this thread failed with the gallery left
    // as it was: its tree, its XML file, and no file or folder of the
    // collection left (it failed while placing the files, which takes back
    // what it placed). Cleared by the reading.
    static bool TakeUntouchedFailure();
    // Whether an install of a collection began here and never finished (a
    // process killed, an undo that could not save): its pending record is
    // in "Uninstall".
    bool HasInterruptedInstall() const;
    // Undoes what the pending record names and the gallery does not record
    // as installed: without an uninstall copy of the collection its items
    // are taken out of this manifest (saved when any were); then every
    // file of the collection that no item names goes, and the pending
    // record last. S_FALSE when there is none. A failed save is returned
    // with no file deleted and the record kept, for the next run. This
    // manifest must hold what its file holds.
    HRESULT RollBackInterruptedInstall();
    // Copies the collection's item files into this content folder, then
    // moves or matches its organizations (into targetFolder's sub-folders
    // when given). firstFolder, when given, receives a folder to show.
    HRESULT Merge(
        CGalleryManifest* collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder);
    // Takes out of this manifest what the collection (opened from its
    // uninstall copy) names, saves this manifest, deletes the item files no
    // longer used (those of the removed items and every href of the
    // collection no item uses), then the uninstall copy, and disposes and
    // deletes the collection. E_FAIL, with nothing changed and the collection
    // kept, when the copy cannot go; a failed save is returned with nothing
    // deleted; a file of the collection that cannot be deleted gives E_FAIL
    // with the copy kept, for a later uninstall to finish (the failure is
    // TakeLastWriteFailure's).
    HRESULT Uninstall(CGalleryManifest** collection);
    // Removes the collection's items, and folders left empty, from this
    // manifest, saves it when it has an XML file, then deletes the files no
    // remaining item uses. A failed save is returned with nothing deleted.
    HRESULT UnMerge(CGalleryManifest* collection);
    // The normalised hrefs of the collection's items that this manifest does
    // not name or whose files are not in its content folder as regular
    // files: what a run killed half way left undone. S_OK when none is
    // missing, S_FALSE when some are.
    HRESULT GetMissingHrefs(const CGalleryManifest* collection, CAtlArray<CAtlString>& missing) const;
    // Deletes from the content folder the files of the removed items that
    // no item left in the tree uses (hrefs compared normalised); with
    // disposeItems every removed item is then disposed and deleted.
    void DeleteUnreferencedFiles(
        const boost::shared_ptr<CAtlList<CGalleryFile*>>& removed, bool disposeItems);
    // Rebuilds this manifest from the uninstall copies in "Uninstall" (a
    // copy naming the gallery's own files adds nothing) and keeps only the
    // items whose files exist, saves it, then deletes the files directly in
    // the content folder whose whole href this manifest or an uninstall copy
    // referenced and the rebuilt one no longer does: never another file,
    // never the gallery's own files, never through a link (a link goes as a
    // link), never a path that resolves outside the content folder. E_FAIL,
    // with nothing changed, when the content folder holds no
    // "imsmanifest.xml"; a failed merge also changes nothing and is
    // returned, and so does a failed save, which deletes nothing and leaves
    // the old tree in place. Superseded records (SupersedeUninstallCopy)
    // add nothing but what they name: their items are not rebuilt, and once
    // the rebuilt manifest is saved the files they named that it does not
    // name go wherever below the folder they lie (with the folders left
    // empty), then the records.
    HRESULT Repair();
    // Repair for a gallery that may hold more than its records: what this
    // manifest's file holds that no uninstall copy and no superseded record
    // names (items put there by hand or by another program, with the
    // folders and organizations holding them) stays as it is, and only what
    // the records name is rebuilt from them.
    HRESULT RepairKeepingUnrecorded();
    // Before the uninstall copy of a collection is replaced (keep: a copy of
    // it stays) or removed (renamed): it becomes a superseded record
    // ("Uninstall/superseded<n>-<copy's name>"), which the next Repair
    // consumes: the items only it named leave the gallery, the files it
    // named that nothing names any more go, and then the record. S_FALSE
    // when the collection has no copy, E_FAIL when the record cannot be
    // made (the copy is then as it was).
    HRESULT SupersedeUninstallCopy(const wchar_t* identifier, bool keep);

    // Creates (create) or opens "imsmanifest.xml" in folder and adds it to
    // the repository, or, without one, records it as team content in the
    // preferences (personal: the user's store) unless a team-content
    // manifest of that path is loaded already (S_OK, nothing written).
    // A new manifest holds one organization and one folder, all three
    // titled after the folder. Observers hear "added". S_OK, or the first
    // failure while creating, with nothing registered.
    static HRESULT SetupNewManifest(
        COrvanDirectoryPath folder, bool create, CGalleryRepository* repository, bool personal);

    // The summaries of the uninstall copies in "Uninstall".
    HRESULT GetInstalledManifests(CGalleryInstalledManifestMap& map);
    // Copies every item file into target under its href, replacing what is
    // there. Nothing is done when target is the content folder itself;
    // E_FAIL, with nothing copied, when an href leaves either folder or
    // names a gallery's own files in either.
    HRESULT CopyFiles(const COrvanDirectoryPath& target);
    // Whether an item's href names a gallery's own files (see Install) in
    // this manifest's content folder or, unless empty, in target.
    bool NamesGalleryFiles(const COrvanDirectoryPath& target) const;

    // A disconnected placeholder passes; otherwise type 4, and with deep the
    // stamp, string versions, metadata, organizations and paths.
    bool PerformSanityChecks(bool deep) const;

    // Binary cache: the manifest record and the whole tree, depth first
    // (the file's header and checksum are SaveCache's).
    HRESULT Serialize(CGallerySerializationStream* stream) const;
    // The record behind the header of a block holding a whole cache file: every
    // reference resolved and checked, the memory-only fields reset (no
    // memory block, empty paths, flags clear, no file stamp). E_POINTER or
    // E_FAIL for a damaged block, whose contents are then unusable.
    HRESULT Fixup(unsigned char* base, unsigned long length);
    // Writes the cache file: header (naming the XML file the tree came from
    // and that file's state: the manifest's xml path and stamp, or the ones
    // given), tree, checksum. A failure discards the new file, so the old
    // one stays as it was; a file that could not be put in place completely
    // is a failure.
    HRESULT SaveCache(const COrvanFilePath& path) const;
    HRESULT SaveCache(const COrvanFilePath& path, const CAtlString& xmlPath,
        const CGalleryFileStamp::FileState& xmlState) const;
    // Loads a cache file in place of the manifest's contents: S_FALSE when
    // there is none; E_FAIL, with the manifest unchanged, for a wrong
    // header or format, a checksum mismatch, a short file or any reference
    // the checks refuse, and, when xmlPath is given, for a cache written
    // from another file or from another state of it. On success the tree
    // lives in one managed block, the cache path is the file, the xml path
    // empty and the stamp the cache file's.
    HRESULT LoadCache(const COrvanFilePath& path);
    HRESULT LoadCache(
        const COrvanFilePath& path, const CAtlString* xmlPath, const CGalleryFileStamp::FileState* xmlState);

private:
    friend struct GalleryRecordLayout;
    CGalleryManifest() = default;
    // Whether the collection, or an item of this manifest it would take
    // out, names this gallery's own files.
    bool UnMergeNamesGalleryFiles(const CGalleryManifest* collection) const;
    // Takes the collection's items out of the tree into removed; no file is
    // touched.
    HRESULT UnMergeTree(
        const CGalleryManifest* collection, const boost::shared_ptr<CAtlList<CGalleryFile*>>& removed);
    // Deletes the files of hrefs that no item of the tree uses; false (the
    // first failure noted) when one of them could not be deleted.
    bool DeleteUnusedHrefs(const std::vector<CAtlString>& hrefs);
    // "install-pending.xml" in "Uninstall"; empty without a content folder.
    COrvanFilePath GetPendingInstallFilePath() const;
    // RollBackInterruptedInstall for the pending record, with the hrefs the
    // collection placed when known; with treeAhead the tree first takes
    // back what its file holds (a merge that was never saved).
    HRESULT UndoInstall(const COrvanFilePath& pending, const std::vector<CAtlString>* placed, bool treeAhead);
    // Replaces the tree with the one this manifest's XML file holds; false,
    // with the tree unchanged, when the file is missing or does not read.
    bool TakeTreeFromFile();
    HRESULT RepairImpl(bool keepUnrecorded);
    // SaveAs of the XML file, a failure noted for TakeLastWriteFailure; see
    // SaveAfter for before.
    HRESULT SaveNoting(const wchar_t* path, GalleryBackgroundSync* before = nullptr);
    // SaveAs, where nothing is put in place before the sync before (when
    // given) has ended: an XML document is written meanwhile and waits for
    // it only to be synced and renamed over the old file.
    HRESULT SaveAfter(const wchar_t* path, bool writeCache, GalleryBackgroundSync* before);
    // CopyFiles; with takeScratch, a manifest read from an unpacked archive
    // (its own scratch folder) gives its files away: each is renamed into
    // place where it can be, and is gone from the scratch folder after.
    // With replacing, the files that replace others stay staged there for
    // the caller to put in place (or drop). A failure takes back the files
    // it placed under new names and the folders it made. ownChecked: the
    // caller refused a collection naming the target's own files
    // (NamesGalleryFiles) just before.
    // With sync, the closing sync of the file system is started there for
    // the caller to wait for, else done before returning.
    HRESULT PlaceFiles(const COrvanDirectoryPath& target, bool takeScratch,
        std::vector<GalleryStagedCopy::Staged>* replacing, bool ownChecked, GalleryBackgroundSync* sync);
    // checked: the caller refused a collection naming the gallery's own
    // files (NamesGalleryFiles) just before it. placed, when given, tells
    // whether the files were placed (else the tree is as it was).
    HRESULT MergeImpl(CGalleryManifest* collection, CGalleryActivity** firstFolder,
        CGalleryActivity* targetFolder, std::vector<GalleryStagedCopy::Staged>* replacing, bool checked,
        bool* placed = nullptr, GalleryBackgroundSync* sync = nullptr);

    CGalleryObject m_object;
    wchar_t* m_pwszXmlPath;
    wchar_t* m_pwszCachePath;
    bool m_bUpdated;
    bool m_bTemporary;
    uint8_t m_padding[6];
    CGalleryMemory* m_pMemory;
    CGalleryLanguageStringCollection* m_pStringVersions;
    CGalleryOrganizationCollection* m_pOrganizations;
    CGalleryFileStamp* m_pFileStamp;
    uint64_t m_reserved;
};
#pragma pack(pop)

// Imports an old-style gallery folder, whose folders may each hold an index
// "galleryindex.xml" (content/items/record with name and file), into
// folder: the listed files converted into items of the folder's manifest's
// content folder, every sub-folder as a new folder. S_OK or the first
// failure; a negative answer of the observer cancels.
int OpenOldStyleManifest(CGalleryActivity* folder, const COrvanFilePath& indexFile,
    const COrvanDirectoryPath& oldRoot, IGalleryManifestOpenObserver* observer);
