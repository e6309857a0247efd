/*
 * Checks that a gallery manifest written to a binary cache file comes back the same, and that a
 * damaged, foreign or outdated cache is refused without touching the manifest it was to be loaded
 * into. Tree builds a manifest in memory, SaveCache writes it, and LoadCache reads it into the
 * fixture's own manifest; the two are then compared through their written text. The byte helpers
 * read and patch the file directly, which ties these tests to the offsets of the format. Other
 * tests make writing fail, through a failure switch or folder permissions, and check that the old
 * cache survives. The tests share one cache folder and expect no stray files in it.
 */
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGallerySerializationStream.h"
#include "CGalleryStringCollection.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GalleryCacheImage.h"
#include "GalleryCacheWrite.h"
#include "GalleryManifestXmlWriter.h"
#include "IORVANXMLWriter.h"
#include "ManifestText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A missing file gives an empty vector, so comparing with earlier contents also catches a file
// that has vanished.
Bytes Load(const COrvanFilePath& path)
{
    std::ifstream in(path.GetFilePathStringA_UTF8().GetString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Store(const COrvanFilePath& path, const Bytes& bytes)
{
    // Truncation matters: a shortened copy would otherwise keep the tail of the longer file
    // written before it.
    std::ofstream out(path.GetFilePathStringA_UTF8().GetString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads eight bytes, lowest first, whatever the alignment: 10 01 followed by six zeros gives
// 0x110, or 272. The caller must make sure that offset + 7 lies inside the vector, as nothing is
// checked here.
uint64_t At(const Bytes& bytes, size_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// The manifest record, behind the header's source block.
uint64_t RecordOf(const Bytes& bytes)
{
    // The record's place is not fixed, since the source path before it varies in length. After a
    // change to that length field the result is no longer the real record.
    return GalleryCacheImage::ObjectAreaOffsetFor(At(bytes, GalleryCacheImage::SourcePathLengthOffset));
}

// The reverse of At: lowest byte first, and with the same demand on the range.
void Put(Bytes& bytes, size_t offset, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Makes the checksum right again, so that a change reaches the fix-up.
void Reseal(Bytes& bytes)
{
    // The checksum is a CRC-32 of everything from byte 72 to the end, stored as eight bytes at 64
    // with the upper four zero. The vector must hold at least 72 bytes, or the subtraction wraps
    // round. Reseal has to come after the last change to the bytes.
    Put(bytes, 64, crc32(crc32(0L, Z_NULL, 0), bytes.data() + 72, static_cast<uInt>(bytes.size() - 72)));
}

// Hidden names are included, so a staged temporary file left behind is seen. The names come in the
// order of readdir, unsorted, and a folder that cannot be opened gives an empty list.
std::vector<std::string> CacheFolderNames()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(CGallery::GetCacheFolderPath().GetDirectoryPathStringA_UTF8().GetString())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// manifest > organization > folder (sub-folder with an item, an item) and an
// empty folder, every kind of field filled somewhere.
struct Tree {
    Tree()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        manifest->SetXmlPath(L"/gallery/content/imsmanifest.xml");
        manifest->GetStringVersions()->Add(L"de", L"Version 2");
        manifest->GetMetadata()->SetIdentifier(L"urn:manifest");
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->SetManifest(manifest);
        organization->SetReadOnly(true);
        organization->GetMetadata()->SetIdentifier(L"urn:org");
        organization->GetLanguages()->Add(L"en-GB", false);
        manifest->GetOrganizations()->Add(organization);
        // The result is the folder "Animals" at the top level, with "Cats" inside it. Each of the
        // two gets one file, so both nesting and files beside a subfolder are covered.
        folder = NewFolder(nullptr, L"urn:animals", L"Animals");
        CGalleryActivity* inner = NewFolder(folder, L"urn:cats", L"Cats");
        NewItem(inner, L"urn:tom", L"Cats/Tom.png");
        NewItem(folder, L"urn:rex", L"Dogs/Rex \u00e9.png");
        // An empty title adds no title strings at all, which covers empty lists in the cache.
        NewFolder(nullptr, L"urn:empty", L"");
    }
    // Only the manifest is disposed of and deleted; the nodes hanging in its collections are not
    // deleted one by one.
    ~Tree()
    {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    // A null parent puts the folder directly into the organization; otherwise it goes into the
    // parent's list. The organization is set on nested folders too, and the loader later checks
    // both links.
    CGalleryActivity* NewFolder(CGalleryActivity* parent, const wchar_t* id, const wchar_t* title)
    {
        CGalleryActivity* f = nullptr;
        EXPECT_EQ(CGalleryActivity::CreateInstance(&f), S_OK);
        f->SetParent(parent);
        f->SetOrganization(organization);
        f->GetMetadata()->SetIdentifier(id);
        if (*title) {
            f->GetMetadata()->GetTitle()->Add(L"en", title);
            f->GetMetadata()->GetTitle()->Add(L"de", L"Titel");
        }
        (parent ? parent->GetActivities() : organization->GetActivities())->Add(f);
        return f;
    }
    // The identifier doubles as the English title. The other fields get a value each, so that a
    // field lost on the way through the cache shows up.
    void NewItem(CGalleryActivity* parent, const wchar_t* id, const wchar_t* href)
    {
        CGalleryFile* i = nullptr;
        EXPECT_EQ(CGalleryFile::CreateInstance(&i), S_OK);
        i->SetParent(parent);
        i->SetHref(href);
        CGalleryMetadata* m = i->GetMetadata();
        m->SetIdentifier(id);
        m->GetTitle()->Add(L"en", id);
        m->GetKeywords()->Add(L"en", L"animal");
        m->SetFormat(L"image/png");
        m->SetVersion(L"3");
        m->SetSortOverride(L"0001");
        m->SetOriginalId(L"urn:original");
        m->SetShowInLanguages(L"en;de");
        m->SetHideInLanguages(L"fr");
        m->SetCreationDateTime(1336298400);
        m->GetMinimumRequirements()->Add(L"Scrivlet", L"10.0");
        m->GetMaximumRequirements()->Add(L"Scrivlet", L"11.2");
        parent->GetFiles()->Add(i);
    }
    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
    // The top-level folder "Animals", kept so that tests can change the tree after the first save.
    CGalleryActivity* folder = nullptr;
};

class GalleryManifestCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The saves and loads of most tests go through this one path, so a test sees the cache it
        // has just written itself.
        path = CGallery::GetCacheFolderPath().CreateFilePath(CAtlString(L"content_0badf00d.cache"));
        ASSERT_EQ(CGalleryManifest::CreateInstance(&loaded), S_OK);
    }
    void TearDown() override
    {
        // The failure switch is static, and a test that stops early would leave it on for the next
        // one; -1 turns it off.
        GalleryCacheWrite::FailAfterRecordsForTesting(-1);
        loaded->Dispose();
        CGalleryManifest::DeleteInstance(&loaded);
    }
    // A manifest with one organization, to tell whether a load changed it.
    void GiveLoadedAnOrganization()
    {
        CGalleryOrganization* organization = nullptr;
        ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->GetMetadata()->SetIdentifier(L"urn:before");
        loaded->GetOrganizations()->Add(organization);
    }
    // A load that failed must have left the one organization in place and taken over no memory
    // block, hence the length of 0. Call GiveLoadedAnOrganization first, or the count is not 1.
    bool LoadedUnchanged() const
    {
        return loaded->GetOrganizations()->GetCount() == 1
            && CAtlString(loaded->GetOrganizations()->GetAt(0)->GetIdentifier()) == L"urn:before"
            && loaded->GetMemory()->GetLength() == 0;
    }

    COrvanFilePath path;
    CGalleryManifest* loaded = nullptr;
};

} // namespace

// Comparing the written text covers the content of the tree. The checks after it look at what that
// text need not show: links between nodes, paths, flags, and where the nodes lie in memory.
TEST_F(GalleryManifestCacheTest, TreeCacheTreeRoundTrip)
{
    Tree tree;
    ASSERT_EQ(tree.manifest->SaveCache(path), S_OK);
    ASSERT_EQ(loaded->LoadCache(path), S_OK);

    EXPECT_EQ(ManifestWrittenOnString(*loaded), ManifestWrittenOnString(*tree.manifest));
    EXPECT_TRUE(loaded->PerformSanityChecks(true));
    EXPECT_STREQ(loaded->GetCachePath(), path.GetFilePathString().GetString());
    // The tree was saved with an XML path, but a load does not set it on the manifest; only the
    // cache path is filled in.
    EXPECT_STREQ(loaded->GetXmlPath(), L"");
    // A manifest fresh from the cache does not count as changed.
    EXPECT_FALSE(loaded->GetUpdated());
    ASSERT_NE(loaded->GetFileStamp(), nullptr);

    CGalleryOrganization* organization = loaded->GetOrganizations()->GetAt(0);
    EXPECT_EQ(organization->GetManifest(), loaded);
    EXPECT_TRUE(organization->GetReadOnly());
    EXPECT_STREQ(organization->GetLanguages()->GetAt(0), L"en-GB");
    CGalleryActivity* folder = organization->GetActivities()->GetAt(0);
    CGalleryActivity* inner = folder->GetActivities()->GetAt(0);
    // Folders at the top level have no parent folder; they point to their organization instead.
    EXPECT_EQ(folder->GetParent(), nullptr);
    EXPECT_EQ(inner->GetParent(), folder);
    EXPECT_EQ(inner->GetOrganization(), organization);
    CGalleryFile* tom = inner->GetFiles()->GetAt(0);
    EXPECT_EQ(tom->GetParent(), inner);
    EXPECT_EQ(tom->GetManifest(), loaded);
    CGalleryMetadata* m = tom->GetMetadata();
    EXPECT_STREQ(m->GetShowInLanguages(), L"en;de");
    EXPECT_STREQ(m->GetHideInLanguages(), L"fr");
    EXPECT_STREQ(m->GetOriginalId(), L"urn:original");
    EXPECT_EQ(m->GetCreationDateTime(), 1336298400ul);
    EXPECT_STREQ(folder->GetFiles()->GetAt(0)->GetHref(), L"Dogs/Rex \u00e9.png");
    // The list was loaded with room for exactly its one file and nothing to spare.
    EXPECT_EQ(folder->GetFiles()->GetCapacity(), 1u);
    // The nodes lie in the block.
    EXPECT_TRUE(loaded->GetMemory()->Contains(tom));
    // The strings lie in the block as well, so a pointer to one is good only as long as that
    // memory is.
    EXPECT_TRUE(loaded->GetMemory()->Contains(m->GetTitle()->GetString(L"en")));

    // A loaded tree takes changes like any other.
    EXPECT_EQ(tom->SetHref(L"Cats/Tom2.png"), S_OK);
    EXPECT_EQ(m->GetTitle()->Add(L"fr", L"Thomas"), S_OK);
    CGalleryFile* added = nullptr;
    ASSERT_EQ(CGalleryFile::CreateInstance(&added), S_OK);
    added->SetParent(inner);
    // A second file in a list that was loaded with one, so the list must be able to grow after a
    // load.
    EXPECT_EQ(inner->GetFiles()->Add(added), S_OK);
    EXPECT_EQ(inner->GetFiles()->GetCount(), 2u);
}

TEST_F(GalleryManifestCacheTest, RecordSizesAndAlignment)
{
    // An empty packed list: its record and 8 zero bytes.
    const COrvanFilePath scratch = CGallery::GetCacheFolderPath().CreateFilePath(CAtlString(L"scratch.bin"));
    CGallerySerializationStream* stream = nullptr;
    ASSERT_EQ(CGallerySerializationStream::CreateInstance(&stream), S_OK);
    ASSERT_EQ(stream->Open(scratch, true), S_OK);
    CGalleryLanguageStringCollection* list = nullptr;
    ASSERT_EQ(CGalleryLanguageStringCollection::CreateInstance(&list), S_OK);
    EXPECT_EQ(list->Serialize(stream), S_OK);
    // Eight bytes of record and eight zero bytes make 16.
    EXPECT_EQ(stream->GetPosition(), 16u);
    CGalleryLanguageStringCollection::DeleteInstance(&list);
    // The scratch file is thrown away and not committed by Close, so it does not turn up among the
    // names in the cache folder.
    stream->Discard();
    CGallerySerializationStream::DeleteInstance(&stream);

    // A 10-character path takes 44 bytes, so the record after the next
    // string starts at a multiple of 4 that is not one of 8.
    CGalleryManifest* manifest = nullptr;
    ASSERT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    manifest->SetXmlPath(L"/a/b/c.xml");
    // Guards the arithmetic below. Each character takes 4 bytes and the closing zero unit 4 more,
    // so 10 characters make 11 * 4 = 44.
    ASSERT_EQ(CAtlString(manifest->GetXmlPath()).GetLength(), 10);
    ASSERT_EQ(manifest->SaveCache(path), S_OK);
    const Bytes bytes = Load(path);
    const uint64_t record = RecordOf(bytes);
    // The path's 10 bytes with their zero are padded to 16, so the record starts at 136.
    EXPECT_EQ(record, 120u + 16); // the source path, padded to 8
    // The manifest record itself is 80 bytes long and its first string follows directly: 136 + 80
    // = 216.
    EXPECT_EQ(At(bytes, record + 16), record + 80);
    // The next string starts where the first one ends, at 216 + 44 = 260.
    EXPECT_EQ(At(bytes, record + 24), record + 80 + 44);
    // That second string is empty and takes only its 4-byte zero unit, so the list of
    // organizations starts at 264, a multiple of 8.
    EXPECT_EQ(At(bytes, record + 56), record + 80 + 44 + 4);
    EXPECT_EQ(At(bytes, record + 56) % 8, 0u);
    // One character more makes the string 48 bytes long, while the record stays at 136 because the
    // source path still fits into 16 bytes. The list moves to 216 + 48 + 4 = 268, which leaves 4
    // when divided by 8.
    manifest->SetXmlPath(L"/a/b/cd.xml");
    ASSERT_EQ(manifest->SaveCache(path), S_OK);
    const Bytes odd = Load(path);
    EXPECT_EQ(At(odd, RecordOf(odd) + 56) % 8, 4u);
    // The tag fills bytes 56 to 63, right before the checksum at 64.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(odd.data()) + 56, 8), "abcd1234");
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    // Records at 4-byte offsets are used where they lie.
    Tree tree;
    // The longer path again, now with a full tree behind it, so that real records lie at offsets
    // that are not multiples of 8.
    tree.manifest->SetXmlPath(L"/a/b/cd.xml");
    ASSERT_EQ(tree.manifest->SaveCache(path), S_OK);
    ASSERT_EQ(loaded->LoadCache(path), S_OK);
    EXPECT_EQ(ManifestWrittenOnString(*loaded), ManifestWrittenOnString(*tree.manifest));
    // Strings and records come in units of 4 bytes, so the file never ends in the middle of one.
    EXPECT_EQ(Load(path).size() % 4, 0u);
}

TEST_F(GalleryManifestCacheTest, RejectsDamagedFilesAndKeepsTheManifest)
{
    Tree tree;
    ASSERT_EQ(tree.manifest->SaveCache(path), S_OK);
    const Bytes good = Load(path);
    GiveLoadedAnOrganization();

    // References are offsets from the start of the file. The value at 56 in the manifest record
    // leads to the list of organizations, whose first value leads to an array of references; the
    // first entry there is the organization. The value at 40 in that record leads to the list of
    // folders, which is followed in the same way.
    const uint64_t organizations = At(good, RecordOf(good) + 56);
    const uint64_t firstOrganization = At(good, At(good, organizations));
    const uint64_t folders = At(good, firstOrganization + 40);
    const uint64_t firstFolder = At(good, At(good, folders));
    struct Case {
        const char* what;
        // The lambdas capture nothing, so that they convert to plain function pointers; the
        // offsets of the first organization and first folder are handed in as arguments instead.
        void (*change)(Bytes&, uint64_t, uint64_t);
        // True where the checksum is made right again after the change, so that the load must be
        // stopped by the checks on the structure. With false the checksum, the tag or the size may
        // already stop it.
        bool reseal;
    };
    // The folder changes hit known fields of its record: its type at 8, its parent at 16 and its
    // organization at 24. All of them put in values that lie inside the file, so a mere range
    // check would let them through.
    const Case cases[] = {
        { "one byte after 72", [](Bytes& b, uint64_t, uint64_t) { b[b.size() - 5] ^= 1; }, false },
        { "one byte of the source block", [](Bytes& b, uint64_t, uint64_t) { b[80] ^= 1; }, false },
        { "source path said to run past the end",
            [](Bytes& b, uint64_t, uint64_t) { Put(b, GalleryCacheImage::SourcePathLengthOffset, b.size()); },
            true },
        { "tag not yet set",
            [](Bytes& b, uint64_t, uint64_t) { std::fill(b.begin() + 56, b.begin() + 64, '.'); }, false },
        { "truncated", [](Bytes& b, uint64_t, uint64_t) { b.resize(b.size() - 8); }, false },
        { "truncated and resealed", [](Bytes& b, uint64_t, uint64_t) { b.resize(b.size() - 8); }, true },
        { "header only", [](Bytes& b, uint64_t, uint64_t) { b.resize(72); }, false },
        { "reference past the end", [](Bytes& b, uint64_t, uint64_t) { Put(b, RecordOf(b) + 56, b.size()); },
            true },
        { "reference not a multiple of 4",
            [](Bytes& b, uint64_t, uint64_t) { Put(b, RecordOf(b) + 56, At(b, RecordOf(b) + 56) + 2); },
            true },
        { "reference into the source block",
            [](Bytes& b, uint64_t, uint64_t) { Put(b, RecordOf(b) + 56, 72); }, true },
        { "forward reference pointing back",
            [](Bytes& b, uint64_t org, uint64_t) { Put(b, org + 40, RecordOf(b)); }, true },
        { "parent that is not the enclosing folder",
            [](Bytes& b, uint64_t, uint64_t folder) { Put(b, folder + 16, RecordOf(b)); }, true },
        { "organization that is not the enclosing one",
            [](Bytes& b, uint64_t, uint64_t folder) { Put(b, folder + 24, folder); }, true },
        { "folder record of the wrong type", [](Bytes& b, uint64_t, uint64_t folder) { b[folder + 8] = 3; },
            true },
        { "organization claimed twice",
            [](Bytes& b, uint64_t, uint64_t) {
                const uint64_t list = At(b, RecordOf(b) + 56);
                // The list now claims two entries, while the tree was saved with one organization.
                Put(b, list + 8, 2);
            },
            true },
        { "string without its zero unit",
            [](Bytes& b, uint64_t, uint64_t) {
                // The file ends with a string, and its last 4 bytes are the zero unit that closes
                // it. Without that unit a reader would run past the end of the block.
                for (size_t at = b.size() - 4; at < b.size(); ++at)
                    b[at] = 'x';
            },
            true },
    };
    for (const Case& c : cases) {
        // Each case starts from the undamaged bytes, so the changes do not add up.
        Bytes bytes = good;
        c.change(bytes, firstOrganization, firstFolder);
        if (c.reseal)
            Reseal(bytes);
        Store(path, bytes);
        EXPECT_EQ(loaded->LoadCache(path), E_FAIL) << c.what;
        // The same manifest goes through all the cases, so a refused load that left anything
        // behind would show here.
        EXPECT_TRUE(LoadedUnchanged()) << c.what;
    }
    // No file: nothing to load.
    const COrvanFilePath missing = CGallery::GetCacheFolderPath().CreateFilePath(CAtlString(L"none.cache"));
    // S_FALSE keeps a missing cache apart from a bad one. By the HRESULT convention it still
    // counts as success, so a caller must compare with S_OK to know that something was loaded.
    EXPECT_EQ(loaded->LoadCache(missing), S_FALSE);
    EXPECT_TRUE(LoadedUnchanged());
}

TEST_F(GalleryManifestCacheTest, FailedWriteKeepsTheOldCache)
{
    Tree tree;
    ASSERT_EQ(tree.manifest->SaveCache(path), S_OK);
    const Bytes old = Load(path);
    const std::vector<std::string> before = CacheFolderNames();
    // The comparisons of names below rely on this: with a single file, the order of readdir plays
    // no part.
    ASSERT_EQ(before.size(), 1u);

    // Other contents, so that a completed write would differ.
    tree.folder->GetMetadata()->SetIdentifier(L"urn:changed");
    // The write is broken off after none, a few and many records; with 20 the tree is still not
    // written completely. Each time the old bytes must remain and no temporary file may be left in
    // the folder.
    for (long records : { 0L, 1L, 3L, 7L, 20L }) {
        GalleryCacheWrite::FailAfterRecordsForTesting(records);
        EXPECT_EQ(tree.manifest->SaveCache(path), E_FAIL) << records;
        EXPECT_EQ(Load(path), old) << records;
        EXPECT_EQ(CacheFolderNames(), before) << records;
    }
    GalleryCacheWrite::FailAfterRecordsForTesting(-1);
    EXPECT_EQ(tree.manifest->SaveCache(path), S_OK);
    // Shows that the changed tree really gives other bytes, without which the equal contents in
    // the loop would prove nothing.
    EXPECT_NE(Load(path), old);
}

TEST_F(GalleryManifestCacheTest, UnwritableFolderIsAFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const COrvanDirectoryPath folder = CGallery::GetCacheFolderPath();
    Tree tree;
    ASSERT_EQ(tree.manifest->SaveCache(path), S_OK);
    const Bytes old = Load(path);
    // Neither the folder nor the file may be written (a writable file in a
    // read-only folder is written in place).
    tree.folder->GetMetadata()->SetIdentifier(L"urn:changed");
    ASSERT_EQ(chmod(path.GetFilePathStringA_UTF8().GetString(), 0444), 0);
    ASSERT_EQ(chmod(folder.GetDirectoryPathStringA_UTF8().GetString(), 0555), 0);
    // The first save would replace an existing cache, the second would create a new one; both must
    // report the failure.
    EXPECT_EQ(tree.manifest->SaveCache(path), E_FAIL);
    EXPECT_EQ(tree.manifest->SaveCache(folder.CreateFilePath(CAtlString(L"new.cache"))), E_FAIL);
    // Write permission comes back before the last checks, so that later tests can use the folder
    // and the file again.
    chmod(folder.GetDirectoryPathStringA_UTF8().GetString(), 0755);
    chmod(path.GetFilePathStringA_UTF8().GetString(), 0644);
    EXPECT_EQ(Load(path), old);
    EXPECT_EQ(CacheFolderNames(), std::vector<std::string> { "content_0badf00d.cache" });
}

TEST_F(GalleryManifestCacheTest, BoundsTheNestingOfFolders)
{
    // The deepest nesting allowed and one level more, to pin the limit to the exact number.
    for (unsigned depth : { CGalleryActivity::MaxDepth, CGalleryActivity::MaxDepth + 1 }) {
        CGalleryManifest* manifest = nullptr;
        ASSERT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        CGalleryOrganization* organization = nullptr;
        ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        manifest->GetOrganizations()->Add(organization);
        CGalleryActivity* parent = nullptr;
        // Builds a single chain: the first folder goes into the organization and each further one
        // into the folder before it.
        for (unsigned i = 0; i < depth; ++i) {
            CGalleryActivity* folder = nullptr;
            ASSERT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
            folder->SetParent(parent);
            folder->SetOrganization(organization);
            (parent ? parent->GetActivities() : organization->GetActivities())->Add(folder);
            parent = folder;
        }
        // Saving does not enforce the limit; both depths are written, and the load is what refuses
        // the deeper one.
        ASSERT_EQ(manifest->SaveCache(path), S_OK);
        EXPECT_EQ(loaded->LoadCache(path), depth <= CGalleryActivity::MaxDepth ? S_OK : E_FAIL) << depth;
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
}

TEST_F(GalleryManifestCacheTest, WorksUnderAHomeWhoseNameIsNotUtf8)
{
    // Copied into a string, since the memory behind getenv may change with setenv. HOME must be
    // set, because a std::string cannot be made from a null pointer.
    const std::string oldHome = std::getenv("HOME");
    const std::string home = oldHome + "/caf\xe9";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // From here on the checks are EXPECT only: a fatal one would leave the test before HOME is put
    // back at the end.
    setenv("HOME", home.c_str(), 1);
    const COrvanFilePath cache = CGallery::GetCacheFolderPath().CreateFilePath(CAtlString(L"x.cache"));
    Tree tree;
    EXPECT_EQ(tree.manifest->SaveCache(cache), S_OK);
    EXPECT_EQ(loaded->LoadCache(cache), S_OK);
    EXPECT_EQ(ManifestWrittenOnString(*loaded), ManifestWrittenOnString(*tree.manifest));
    struct stat info;
    // Asks the system with the raw bytes of the name, which shows that the cache lies under this
    // very folder and not under a converted spelling of it.
    EXPECT_EQ(
        stat((home + "/.Orvan Technologies Inc/Orvan Board Software/Gallery/x.cache").c_str(), &info), 0);
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(GalleryManifestCacheTest, CloseReportsAFailedCommit)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // The folder turns read-only between writing and Close: the new file
    // cannot be put in place, and Close must say so.
    const COrvanDirectoryPath folder = CGallery::GetCacheFolderPath();
    const COrvanFilePath target = folder.CreateFilePath(CAtlString(L"late.cache"));
    CGallerySerializationStream* stream = nullptr;
    // The stream is used directly, so that the folder's mode can be changed between the write and
    // the commit, which SaveCache does in one go.
    ASSERT_EQ(CGallerySerializationStream::CreateInstance(&stream), S_OK);
    ASSERT_EQ(stream->Open(target, true), S_OK);
    // The write itself succeeds, because the staged file is already open; taking write permission
    // from the folder only hinders putting it in place.
    EXPECT_EQ(stream->Write(0xabcdul), S_OK);
    ASSERT_EQ(chmod(folder.GetDirectoryPathStringA_UTF8().GetString(), 0555), 0);
    EXPECT_EQ(stream->Close(), E_FAIL);
    chmod(folder.GetDirectoryPathStringA_UTF8().GetString(), 0755);
    CGallerySerializationStream::DeleteInstance(&stream);
    // (The staged temporary file could not be removed from the read-only
    // folder either; it is hidden and never taken for a cache.)
    EXPECT_FALSE(target.FileExists());
}

// A cache is taken for the one XML file it was written from, named byte for
// byte (a name that is not UTF-8 included), and only in the state that file
// had then.
TEST_F(GalleryManifestCacheTest, ANamedLoadTakesOnlyTheCacheOfThatFileInThatState)
{
    // The byte E9 stands alone here and is not valid UTF-8, so the name survives only if it is
    // carried byte for byte.
    const CAtlString xml = MakePathFromFileSystemString("/g/caf\xe9/imsmanifest.xml");
    // The state is filled in by hand and passed to SaveCache, so no such file has to exist on the
    // disk.
    CGalleryFileStamp::FileState state;
    state.seconds = 1336298400;
    state.nanoseconds = 123456789;
    state.size = 4096;
    state.inode = 77;
    state.device = 2049;
    Tree tree;
    ASSERT_EQ(tree.manifest->SaveCache(path, xml, state), S_OK);
    const Bytes bytes = Load(path);
    const std::string named = "/g/caf\xe9/imsmanifest.xml";
    // The path is stored as its own bytes with a closing zero, hence size() + 1 in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + GalleryCacheImage::SourcePathOffset,
                  named.size() + 1),
        named + '\0');
    GiveLoadedAnOrganization();

    struct Case {
        const char* what;
        CAtlString xml;
        CGalleryFileStamp::FileState state;
    };
    std::vector<Case> cases;
    // A plain e in place of the byte E9: close enough to be mixed up if the odd byte were dropped
    // or simplified.
    cases.push_back({ "another folder", MakePathFromFileSystemString("/g/cafe/imsmanifest.xml"), state });
    cases.push_back(
        { "another letter case", MakePathFromFileSystemString("/G/caf\xe9/imsmanifest.xml"), state });
    // An empty name is not a wildcard; a load that names no file is refused as well.
    cases.push_back({ "no file", CAtlString(), state });
    using Change = void (*)(CGalleryFileStamp::FileState&);
    // Each change raises a single field by one, so every field of the state is shown to count on
    // its own, down to one nanosecond.
    const std::pair<const char*, Change> changes[] = {
        { "another second", [](CGalleryFileStamp::FileState& s) { ++s.seconds; } },
        { "another nanosecond", [](CGalleryFileStamp::FileState& s) { ++s.nanoseconds; } },
        { "another size", [](CGalleryFileStamp::FileState& s) { ++s.size; } },
        { "another inode", [](CGalleryFileStamp::FileState& s) { ++s.inode; } },
        { "another device", [](CGalleryFileStamp::FileState& s) { ++s.device; } },
    };
    for (const auto& change : changes) {
        CGalleryFileStamp::FileState changed = state;
        change.second(changed);
        cases.push_back({ change.first, xml, changed });
    }
    for (const Case& c : cases) {
        // The two pointers give the file and the state that the caller has now; the other tests
        // leave them out and load by the cache path alone.
        EXPECT_EQ(loaded->LoadCache(path, &c.xml, &c.state), E_FAIL) << c.what;
        EXPECT_TRUE(LoadedUnchanged()) << c.what;
    }
    // After all the refusals the same manifest takes the matching cache, and the equal text below
    // shows that the organization it held before has been replaced.
    EXPECT_EQ(loaded->LoadCache(path, &xml, &state), S_OK);
    EXPECT_EQ(ManifestWrittenOnString(*loaded), ManifestWrittenOnString(*tree.manifest));
}
