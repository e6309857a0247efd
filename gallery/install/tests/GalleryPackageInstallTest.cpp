// A collection installed from its archive read in place must end exactly as
// one unpacked whole first and moved into the gallery: the same result, the
// same files with the same bytes and modes, the same failures, a failure in
// the middle undone, old files kept until the manifest is saved.

#include "GalleryPackageInstall.h"

#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "ProgressRecording.h"

#include "RunSources.h"
#include "TestEnvironment.h"
#include "ZipTestSupport.h"

#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace runsrc;

namespace {

// Three items of 64 bytes each, in files coll.p-1.png to coll.p-3.png. itemHref, plainPackage and
// the loops from 1 to 3 below rely on that naming and count.
const Collection packaged { "coll.p", "1", 3, "Item", 64 };

// Whatever an earlier run left under this name is removed first, so a snapshot shows only what the
// current case made. Two cases sharing a name would wipe each other's folder.
QString packageFolder(const QString& name)
{
    const QString path = mosaiq::test::tempDir() + "/package/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Every entry below folder: files with their bytes, links with their
// target as written, folders, each with its type and permission bits.
std::map<std::string, std::string> packageSnapshot(const QString& folder)
{
    std::map<std::string, std::string> entries;
    const QDir root(folder);
    // Hidden and System bring in dot files and links whose target is missing, so leftovers of
    // those kinds count as differences too. Links to folders are listed but not entered, because
    // FollowSymlinks is not given; a gallery that links to itself is therefore walked once.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link itself, where stat would describe its target and hide that a link
        // was there. If the call fails, the zeroed struct gives the mode 0, and the entry still
        // appears.
        struct stat info { };
        ::lstat(QFile::encodeName(path).constData(), &info);
        // The octal mode holds type and permission bits together: a plain file with mode 644
        // starts with "100644", followed by its bytes in hex. Times and owners are left out, so
        // two galleries made at different moments can still compare equal.
        QString what = QString::number(info.st_mode, 8);
        if (S_ISREG(info.st_mode))
            what += " " + QString::fromLatin1(fileBytes(path).toHex());
        else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            // readlink adds no terminating zero, so the length must be passed on. A failed call
            // returns -1 and is noted as an empty target.
            what += " -> " + QString::fromLocal8Bit(target, length > 0 ? int(length) : 0);
        }
        // Keys are relative to the folder, which lets snapshots of galleries in different places
        // be compared directly.
        entries[root.relativeFilePath(path).toStdString()] = what.toStdString();
    }
    return entries;
}

// What one installation reported, small enough to pass through a pipe. inPlace says only that a
// file source was handed out for the collection, so it stays false when opening the package
// already failed.
struct PackageOutcome {
    bool succeeded = false;
    bool inPlace = false;
    QString failure; // the gallery's folder written as <gallery>
};

// Runs body in a child whose files may not grow beyond limit bytes.
PackageOutcome inLimitedChild(rlim_t limit, const std::function<PackageOutcome()>& body)
{
    // The limit is set in a forked child because it applies to the whole process, and a lowered
    // hard limit cannot be raised again without privilege. The child does its work on disc, where
    // the parent can inspect it, and sends the outcome back through this pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return { false, false, "<no pipe>" };
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // By default SIGXFSZ ends the process at the first write beyond the limit. With it
        // ignored, the write fails with EFBIG instead, which is the "File too large" the cases
        // expect and which stands in for a full disc.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit files { limit, limit };
        ::setrlimit(RLIMIT_FSIZE, &files);
        const PackageOutcome outcome = body();
        // One digit for each flag, then the failure text: an install that failed while read in
        // place sends "01" and its message. The parent takes the text apart by these positions, so
        // both ends must change together.
        const QByteArray text = QByteArray(outcome.succeeded ? "1" : "0") + (outcome.inPlace ? "1" : "0")
            + outcome.failure.toUtf8();
        // _exit leaves without running the exit handlers and static destructors copied from the
        // parent. A short write gives exit status 1, though the parent checks only that the child
        // exited normally and sent at least the two flags.
        const ssize_t written = ::write(channel[1], text.constData(), size_t(text.size()));
        ::_exit(written == text.size() ? 0 : 1);
    }
    ::close(channel[1]);
    // The pipe is emptied before the child is waited for: a child with more text than the pipe
    // holds would block in write while the parent blocked in waitpid. The loop ends because the
    // parent has closed its own writing end and the child's closes when it exits.
    QByteArray text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, int(got));
    ::close(channel[0]);
    int status = 0;
    // A child ended by a signal, or one that sent fewer than the two flags, becomes a failure with
    // a text of its own, so a crash cannot pass for an ordinary refusal.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || text.size() < 2)
        return { false, false, "<the child failed>" };
    return { text[0] == '1', text[1] == '1', QString::fromUtf8(text.mid(2)) };
}

// Installs the archive into the gallery through the store, unpacked whole
// first (the usual way) or read in place where the engine would; the
// gallery's title grown by grow characters in memory first.
PackageOutcome installPackage(const QString& gallery, const QString& archive, bool inPlaceWay, int grow = 0)
{
    PackageOutcome outcome;
    CGalleryManifest* destination = nullptr;
    CGalleryManifest* collection = nullptr;
    if (CGalleryManifest::CreateInstance(&destination) != S_OK
        || CGalleryManifest::CreateInstance(&collection) != S_OK)
        return { false, false, "<no manifest>" };
    // The gallery is opened by its manifest's path, while the collection is opened by its
    // archive's path or through package.
    const CAtlString xml = wide(gallery + "/imsmanifest.xml");
    if (FAILED(destination->Open(xml.GetString(), nullptr, false)))
        return { false, false, "<the gallery does not read>" };
    // The longer title exists only in memory until Install saves the manifest. That makes the
    // save, and not the items, the step that exceeds a file size limit.
    if (grow)
        destination->GetMetadata()->GetTitle()->Add(L"en", std::wstring(size_t(grow), L'g').c_str());
    // The result is dropped on purpose: a failure text left from earlier work in this process
    // would otherwise be reported as this installation's.
    CGalleryManifest::TakeLastWriteFailure();
    {
        // package lives only within this block, so it is gone before either manifest is disposed
        // of. Damaged() must therefore be asked inside the block.
        GalleryPackageInstall package;
        HRESULT hr = inPlaceWay
            ? package.Open(COrvanFilePath(wide(archive)), collection, COrvanDirectoryPath(wide(gallery)))
            : collection->Open(wide(archive).GetString(), nullptr, false);
        // No manifest in it (S_FALSE) is for Install to refuse.
        if (SUCCEEDED(hr)) {
            // source is not passed to Install, yet it has to stay alive across that call, which is
            // why it is a named local and not a temporary. It is null when the package is not to
            // be read in place.
            const std::unique_ptr<GalleryItemFileSource> source = package.SourceFor(collection);
            outcome.inPlace = source != nullptr;
            hr = destination->Install(&collection, nullptr, nullptr);
        }
        outcome.succeeded = SUCCEEDED(hr);
        outcome.failure = QString::fromWCharArray(CGalleryManifest::TakeLastWriteFailure().GetString());
        // The two ways install into folders with different names; with the folder replaced, their
        // failure texts can be compared word for word.
        outcome.failure.replace(gallery, "<gallery>");
        // Only package can tell that an entry proved damaged, so the mark is added for the
        // in-place way alone. The case "damaged item" expects exactly "<damaged>", which also
        // means that no write failure was noted beside it.
        if (inPlaceWay && !outcome.succeeded && package.Damaged())
            outcome.failure += "<damaged>";
    }
    // Install was given the address of this pointer, so it may come back null. Only a manifest
    // still held here is disposed of and deleted.
    if (collection) {
        collection->Dispose();
        CGalleryManifest::DeleteInstance(&collection);
    }
    destination->Dispose();
    CGalleryManifest::DeleteInstance(&destination);
    return outcome;
}

// A gallery holding collection coll.h, whose item "shared.png" the
// packaged collection may replace.
void preparePackageGallery(const QString& gallery, const QString& scratch)
{
    // The folder is still empty when the held collection is installed, so this also covers a
    // gallery that has no manifest yet. scratch must lie outside the gallery, or its files would
    // turn up in the snapshots.
    QDir().mkpath(gallery);
    ASSERT_NO_FATAL_FAILURE(writeCollectionFolder({ "coll.h", "1", 2, "Held", 64 }, scratch + "/h"));
    QByteArray xml = fileBytes(scratch + "/h/imsmanifest.xml");
    // The manifest's href and the file have to be renamed together, or the item would lack its
    // file and the install would be refused.
    xml.replace("href=\"coll.h-2.png\"", "href=\"shared.png\"");
    ASSERT_TRUE(putFile(scratch + "/h/imsmanifest.xml", xml));
    ASSERT_TRUE(QFile::remove(scratch + "/h/coll.h-2.png"));
    // The text differs from the packaged items' bytes, so a snapshot shows whether the file was
    // replaced or put back.
    ASSERT_TRUE(putFile(scratch + "/h/shared.png", "the held collection's picture"));
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(wide(scratch + "/h")), COrvanFilePath(wide(scratch + "/h.gallery"))));
    // The held collection goes in the usual way for both galleries, so they start out alike
    // whichever way is tried next.
    const PackageOutcome held = installPackage(gallery, scratch + "/h.gallery", false);
    ASSERT_TRUE(held.succeeded) << held.failure.toStdString();
}

// The entries of a case, from the packaged collection's manifest and
// items.
using PackageEntries = std::vector<ziptest::CraftedEntry>;
using PackageBuilder
    = std::function<PackageEntries(std::string manifest, const std::vector<std::string>& items)>;

// Replaces the first match only and returns the text unchanged when there is none. A misspelt href
// would thus leave a plain package without any complaint here.
std::string hrefReplaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The whole attribute with both quotes, such as href="coll.p-2.png" for 2, so a replacement cannot
// hit part of a longer name.
std::string itemHref(int n)
{
    return "href=\"coll.p-" + std::to_string(n) + ".png\"";
}

// The manifest is entry 0 and item n is entry n, though its bytes are items[n - 1]. Cases that
// rename e[2] or e[3], or damage entry 2, depend on this order, and an added entry becomes number
// 4.
PackageEntries plainPackage(const std::string& manifest, const std::vector<std::string>& items)
{
    return { { "imsmanifest.xml", manifest }, { "coll.p-1.png", items[0] }, { "coll.p-2.png", items[1] },
        { "coll.p-3.png", items[2] } };
}

// Flips one byte of the compressed data of entry index (libzip stores
// these compressed, so the checksum no longer matches).
void damagePackageEntry(const QString& archive, int index)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, zip_uint64_t(index), 0, &st), 0);
    // The name is copied because st.name points into memory that belongs to zip and ends with
    // zip_close.
    const QByteArray name(st.name);
    zip_close(zip);
    QByteArray bytes = fileBytes(archive);
    // libzip gives the entry's name and compressed size but not where its data lies, so the local
    // headers are searched. In a local header the name starts 30 bytes after the signature; a
    // match of the signature alone could be another entry or chance bytes in the data.
    int at = bytes.indexOf("PK\x03\x04");
    // The local header of the entry: found by its name after the signature.
    while (at >= 0 && bytes.mid(at + 30, name.size()) != name)
        at = bytes.indexOf("PK\x03\x04", at + 4);
    ASSERT_GE(at, 0);
    // Both lengths are little-endian 16-bit values. The casts to uchar keep bytes from 0x80 up
    // from turning negative. For "coll.p-2.png" the bytes 12 and 0 give 12, so without an extra
    // field the data starts 42 bytes after the signature.
    const int nameLength = uchar(bytes[at + 26]) | uchar(bytes[at + 27]) << 8;
    const int extraLength = uchar(bytes[at + 28]) | uchar(bytes[at + 29]) << 8;
    const int data = at + 30 + nameLength + extraLength;
    // The middle byte of the data is changed; XOR with a value other than zero always alters it.
    // The file keeps its length, so the archive's directory still reads and the damage shows only
    // when the entry is unpacked.
    bytes[data + int(st.comp_size / 2)] = char(bytes[data + int(st.comp_size / 2)] ^ 0x55);
    ASSERT_TRUE(putFile(archive, bytes));
}

// Looks at the manifest's text rather than its parsed form; the closing quote keeps a longer file
// name from matching.
bool destinationNames(const QString& destination, const char* file)
{
    return fileBytes(destination + "/imsmanifest.xml").contains(QByteArray("href=\"") + file + "\"");
}

// One row of the table in EndsAsTheUnpackedWay. The rows fill the fields by position and leave off
// the trailing ones, so a new field belongs at the end with a default.
struct PackageCase {
    const char* name;
    PackageBuilder entries;
    bool inPlace; // the engine reads it in place
    bool succeeds;
    // Counted as in the archive, from 0 for the manifest; -1 leaves the archive whole.
    int damaged = -1; // the entry whose data is damaged
    rlim_t limit = RLIM_INFINITY; // for every file written
    int grow = 0; // characters added to the gallery's title
    // When null, both ways must give the same text.
    const char* failure = nullptr; // in place, when its text differs from the usual way's
    bool linkedFolder = false; // the gallery's "linked" is a link to a folder outside it
    bool selfLink = false; // the gallery's "self" is a link to the gallery itself
    // Compared with the usual way's text. With failure left null, the in-place text must equal
    // that one, so both ways are held to it.
    const char* refusal = nullptr; // why the gallery refuses it, as noted
};

} // namespace

TEST(PackageInstall, EndsAsTheUnpackedWay)
{
    // Twice the limit of 50000 used below. A run of one letter packs very small, so the archive
    // stays little and only the unpacked file exceeds the limit.
    const std::string big(100000, 'b');
    const std::vector<PackageCase> cases {
        { "plain", plainPackage, true, true },
        { "folders",
            [](std::string m, const std::vector<std::string>& items) -> PackageEntries {
                // Item 2 goes into a folder that has no entry of its own and must be created. Item
                // 3 is written with a backslash in the manifest, and with a leading "./" as well
                // in the archive; the two spellings still have to meet as one file.
                m = hrefReplaced(m, itemHref(2), "href=\"sub/deep/coll.p-2.png\"");
                m = hrefReplaced(m, itemHref(3), "href=\"sub\\coll.p-3.png\"");
                return { { "sub/", "", 0, true }, { "imsmanifest.xml", m }, { "coll.p-1.png", items[0] },
                    { "sub/deep/coll.p-2.png", items[1] }, { "./sub\\coll.p-3.png", items[2] } };
            },
            true, true },
        { "an entry no item names",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // The unpacked way carries this file along, so the in-place way has to put it into
                // the gallery too.
                e.push_back({ "notes/readme.txt", "not an item" });
                return e;
            },
            true, true },
        { "two items of one file",
            [](const std::string& m, const std::vector<std::string>& items) {
                // Items 2 and 3 now both name coll.p-2.png, while coll.p-3.png stays in the
                // archive with no item naming it.
                return plainPackage(hrefReplaced(m, itemHref(3), itemHref(2)), items);
            },
            true, true },
        { "an item replacing a held file",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(hrefReplaced(m, itemHref(3), "href=\"shared.png\""), items);
                e[3].name = "shared.png";
                return e;
            },
            true, true },
        { "damaged item", plainPackage, true, false, 2, RLIM_INFINITY, 0, "<damaged>" },
        { "damaged entry no item names",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // This is entry 4, the one damaged. No item asks for its data, yet the damage must
                // still fail the installation, and before the package is taken as one to read in
                // place.
                e.push_back({ "notes/readme.txt", std::string(5000, 'n') });
                return e;
            },
            false, false, 4 },
        { "an item without its file",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // Drops coll.p-3.png, which the manifest still names.
                e.pop_back();
                return e;
            },
            false, false },
        { "an href climbing out",
            [](const std::string& m, const std::vector<std::string>& items) {
                return plainPackage(hrefReplaced(m, itemHref(2), "href=\"../escaped.png\""), items);
            },
            false, false },
        { "an absolute href",
            [](const std::string& m, const std::vector<std::string>& items) {
                return plainPackage(hrefReplaced(m, itemHref(2), "href=\"/tmp/escaped.png\""), items);
            },
            false, false },
        { "an entry climbing out",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // No item names this entry either; its name alone must be enough to refuse the
                // package.
                e.push_back({ "../escaped", "x" });
                return e;
            },
            false, false },
        { "a link entry",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // 0120777 is the file type of a symbolic link with all permission bits, and the
                // content is the link's target.
                e.push_back({ "escaped-link", "/tmp", 0120777 });
                return e;
            },
            false, false },
        { "an item that is a link",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e = plainPackage(m, items);
                // Here the link takes the place of item 2's own file, so the manifest names it.
                e[2] = { "coll.p-2.png", "/etc/passwd", 0120777 };
                return e;
            },
            false, false },
        { "a file where a folder goes",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e
                    = plainPackage(hrefReplaced(m, itemHref(2), "href=\"sub/coll.p-2.png\""), items);
                e[2].name = "sub/coll.p-2.png";
                // "sub" would have to be a file for this entry and a folder for item 2.
                e.push_back({ "sub", "a file" });
                return e;
            },
            false, false },
        { "no manifest",
            [](const std::string&, const std::vector<std::string>& items) {
                return PackageEntries { { "coll.p-1.png", items[0] } };
            },
            false, false },
        { "an item too large for the disc",
            [big](const std::string& m, const std::vector<std::string>& items) {
                // Items 1 and 2 fit within 50000 bytes and item 3 does not, so the failure comes
                // after files were already placed. The unpacked way meets the limit at another
                // step and words it differently, hence the text of its own.
                return plainPackage(m, { items[0], items[1], big });
            },
            true, false, -1, 50000, 0, "could not write <gallery>/coll.p-3.png: File too large" },
        { "a save that fails after a held file was replaced",
            [](const std::string& m, const std::vector<std::string>& items) {
                // With files limited to 20000 bytes the 64-byte items are written and shared.png
                // is replaced. The manifest, whose title has 30000 more characters, then cannot be
                // saved, so the old shared.png must come back.
                PackageEntries e = plainPackage(hrefReplaced(m, itemHref(3), "href=\"shared.png\""), items);
                e[3].name = "shared.png";
                return e;
            },
            true, false, -1, 20000, 30000 },
        { "an item through a link in the gallery",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e
                    = plainPackage(hrefReplaced(m, itemHref(2), "href=\"linked/coll.p-2.png\""), items);
                // "linked" in the gallery points to the folder "outside" beside it, so the file
                // would land beyond the gallery although its name has no "..".
                e[2].name = "linked/coll.p-2.png";
                return e;
            },
            true, false, -1, RLIM_INFINITY, 0, nullptr, true, false,
            "could not place linked/coll.p-2.png: its place leads out of the gallery" },
        { "an item naming the gallery's manifest through a link to the gallery",
            [](const std::string& m, const std::vector<std::string>& items) {
                PackageEntries e
                    = plainPackage(hrefReplaced(m, itemHref(2), "href=\"self/imsmanifest.xml\""), items);
                // "self" points to the gallery itself, so this path leads to its manifest under
                // another name. Comparing names alone would miss it.
                e[2].name = "self/imsmanifest.xml";
                return e;
            },
            true, false, -1, RLIM_INFINITY, 0, nullptr, false, true,
            "could not place an item: it names one of the gallery's own files" },
    };
    for (const PackageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = packageFolder(QString(c.name).replace(' ', '-'));
        // ASSERT in a helper returns only from that helper, so each call is wrapped to end the
        // test as well when its preparation fails.
        ASSERT_NO_FATAL_FAILURE(writeCollectionFolder(packaged, root + "/p"));
        std::vector<std::string> items;
        for (int n = 1; n <= 3; ++n)
            items.push_back(fileBytes(root + QStringLiteral("/p/coll.p-%1.png").arg(n)).toStdString());
        const QString archive = root + "/c.gallery";
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
            archive, c.entries(fileBytes(root + "/p/imsmanifest.xml").toStdString(), items)));
        if (c.damaged >= 0) {
            ASSERT_NO_FATAL_FAILURE(damagePackageEntry(archive, c.damaged));
        }

        // Overwritten on each pass, so after the loop it describes the in-place gallery, which is
        // why it is compared with after[1]. The unpacked gallery is covered through after[0] being
        // equal to that.
        std::map<std::string, std::string> before;
        PackageOutcome outcomes[2];
        std::map<std::string, std::string> after[2];
        // The flag doubles as the index: 0 is the unpacked way, 1 the in-place way. Each gets a
        // gallery and scratch folder of its own, while both install the same archive.
        for (const bool inPlaceWay : { false, true }) {
            const QString gallery = root + (inPlaceWay ? "/in-place" : "/unpacked");
            ASSERT_NO_FATAL_FAILURE(preparePackageGallery(gallery, root + (inPlaceWay ? "/s1" : "/s0")));
            QDir().mkpath(root + "/outside");
            if (c.linkedFolder) {
                ASSERT_TRUE(QFile::link(root + "/outside", gallery + "/linked"));
            }
            if (c.selfLink) {
                // The relative target makes each gallery's link point to that gallery and read the
                // same in both snapshots.
                ASSERT_EQ(::symlink(".", QFile::encodeName(gallery + "/self").constData()), 0);
            }
            // Taken after the links are made, so that they count as part of the gallery and must
            // survive a failure.
            before = packageSnapshot(gallery);
            // Only the installation runs under the limit; the gallery was prepared in the parent
            // without one.
            outcomes[inPlaceWay] = inLimitedChild(
                c.limit, [&] { return installPackage(gallery, archive, inPlaceWay, c.grow); });
            after[inPlaceWay] = packageSnapshot(gallery);
        }
        const PackageOutcome& usual = outcomes[0];
        const PackageOutcome& read = outcomes[1];
        EXPECT_EQ(usual.succeeded, c.succeeds) << usual.failure.toStdString();
        EXPECT_EQ(read.succeeded, c.succeeds) << read.failure.toStdString();
        EXPECT_EQ(read.inPlace, c.inPlace);
        EXPECT_EQ(read.failure, c.failure ? QString(c.failure) : usual.failure);
        if (c.refusal) {
            EXPECT_EQ(usual.failure.toStdString(), c.refusal);
        }
        EXPECT_EQ(after[1], after[0]);
        // A failure leaves the gallery as it was: the held file too.
        if (!c.succeeds) {
            EXPECT_EQ(after[1], before);
        } else {
            // Without this, two installations that both reported success and did nothing would
            // pass.
            EXPECT_NE(after[1], before);
        }
        // Whether the file was replaced, put back or never touched, something must stand under
        // this name in the end.
        EXPECT_TRUE(QFileInfo::exists(root + "/in-place/shared.png"));
        // Snapshots record the "linked" link but not what lies behind it, so the folder it points
        // to is checked by itself.
        EXPECT_TRUE(QDir(root + "/outside").isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(mosaiq::test::tempDir() + "/package/escaped.png"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/escaped.png"));
}

// Through the engine: a new collection whose second item proves damaged
// while the items are written fails alone, reported as a damaged archive
// always was, and leaves the gallery and its first collection as they
// were; the gallery then takes the collection whole once mended.
TEST(PackageInstall, ADamagedItemFailsAloneAndChangesNothing)
{
    const QString root = packageFolder("engine");
    const QString source = root + "/source";
    const QString destination = root + "/destination";
    QDir().mkpath(destination);
    ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(
        { "coll.first", "1", 2, "First", 64 }, source + "/first.gallery", root + "/s"));
    ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(packaged, source + "/second.gallery", root + "/s"));
    // Kept to mend the archive later with exactly the bytes it had before the damage.
    const QByteArray whole = fileBytes(source + "/second.gallery");
    ASSERT_NO_FATAL_FAILURE(damagePackageEntry(source + "/second.gallery", 2));
    // Returns nothing because ASSERT needs a void function; the results leave through the
    // references. The engine is created anew for each run, so a later run knows the earlier one
    // only by what is on disc.
    const auto run = [&](const QList<Category>& categories, progressrec::RecordingObserver& observer,
                         HRESULT& status, QString& failure) {
        ASSERT_TRUE(putFile(source + "/gallery_categories.xml", categoriesXml(categories)));
        CGalleryInstallation* engine = nullptr;
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        engine->SetObserver(&observer);
        ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), true), S_OK);
        for (const Category& c : categories)
            engine->GetByIdentifier(wide(c.id))->SetAction(eGalleryInstallationActionInstall);
        status = engine->Run();
        // Copied into a QString before the engine is deleted, since the item it comes from belongs
        // to the engine.
        failure = QString::fromWCharArray(engine->GetByIdentifier(wide(categories.last().id))->GetFailure());
        CGalleryInstallation::DeleteInstance(&engine);
    };
    const Category first { "first", "1", { { "first.gallery", "coll.first", "1" } }, {} };
    const Category second { "second", "1", { { "second.gallery", "coll.p", "1" } }, {} };
    HRESULT status = S_OK;
    QString failure;
    progressrec::RecordingObserver once;
    ASSERT_NO_FATAL_FAILURE(run({ first }, once, status, failure));
    ASSERT_EQ(status, S_OK);
    // The kept copy of the source's category list and the manifest's gzip
    // copy are rewritten by every run.
    std::map<std::string, std::string> before = packageSnapshot(destination);
    before.erase("imsmanifest.xml.gz");
    before.erase("Uninstall/gallery_categories.xml");

    progressrec::RecordingObserver observer;
    ASSERT_NO_FATAL_FAILURE(run({ second }, observer, status, failure));
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(failure, source + "/second.gallery: is not a gallery collection, or it is damaged");
    EXPECT_EQ(observer.count(eGalleryInstallationProgressFailed), 1);
    std::map<std::string, std::string> after = packageSnapshot(destination);
    // The gzip copy is left out of the byte comparison, so its unpacked content is checked against
    // the manifest instead.
    EXPECT_EQ(gunzip(destination + "/imsmanifest.xml.gz"), fileBytes(destination + "/imsmanifest.xml"));
    after.erase("imsmanifest.xml.gz");
    after.erase("Uninstall/gallery_categories.xml");
    EXPECT_EQ(after, before);

    ASSERT_TRUE(putFile(source + "/second.gallery", whole));
    progressrec::RecordingObserver mended;
    ASSERT_NO_FATAL_FAILURE(run({ second }, mended, status, failure));
    EXPECT_EQ(status, S_OK) << failure.toStdString();
    // Item n holds its number filled up with x to 64 characters: for 2, a "2" and 63 times x.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(fileBytes(destination + QStringLiteral("/coll.p-%1.png").arg(n)),
            QByteArray::number(n).leftJustified(64, 'x', true));
    EXPECT_TRUE(destinationNames(destination, "coll.first-1.png"));
}

namespace {

// One engine run installing the categories named from source into
// destination; the failure noted on the last of them.
void runPackageInstall(const QString& source, const QString& destination, const QList<Category>& all,
    const QStringList& chosen, HRESULT& status, QString& failure)
{
    // The source lists every category in all, but only those in chosen are set to install. chosen
    // must not be empty, because its last id picks the failure to return. The engine's status is
    // handed back unjudged, as callers expect success or failure.
    ASSERT_TRUE(putFile(source + "/gallery_categories.xml", categoriesXml(all)));
    CGalleryInstallation* engine = nullptr;
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    progressrec::RecordingObserver observer;
    engine->SetObserver(&observer);
    ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), true), S_OK);
    for (const QString& id : chosen)
        engine->GetByIdentifier(wide(id))->SetAction(eGalleryInstallationActionInstall);
    status = engine->Run();
    failure = QString::fromWCharArray(engine->GetByIdentifier(wide(chosen.last()))->GetFailure());
    CGalleryInstallation::DeleteInstance(&engine);
}

// The names whose entry differs between two snapshots, or is in one only.
std::vector<std::string> changedEntries(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    // Gives names instead of a yes or no, so a failed check prints which entries differ. With a
    // and b before, and a changed a and a new c after, the result is a, c and "b (gone)".
    std::vector<std::string> names;
    for (const auto& entry : after) {
        const auto was = before.find(entry.first);
        if (was == before.end() || was->second != entry.second)
            names.push_back(entry.first);
    }
    for (const auto& entry : before) {
        if (!after.count(entry.first))
            names.push_back(entry.first + " (gone)");
    }
    return names;
}

} // namespace

// Through the engine: a new collection whose first, middle or last item
// fails while the items are written (its data damaged, or the disc full)
// takes back everything it made. An empty gallery gets no manifest, no
// folders of the collection and no record of it; a gallery holding another
// collection keeps every byte, its manifest's gzip copy too.
TEST(PackageInstall, AFailedNewCollectionTakesBackAllItMade)
{
    struct FailureCase {
        int item; // 1 to 3, the one that fails
        bool held; // the gallery holds another collection
        bool discFull; // else the item's data is damaged
    };
    // With damaged data each of the three items is tried both in an empty gallery and in one
    // holding a collection. The full disc is tried for the first item in an empty gallery and the
    // last one in a held gallery.
    const std::vector<FailureCase> cases { { 1, false, false }, { 2, false, false }, { 3, false, false },
        { 1, true, false }, { 2, true, false }, { 3, true, false }, { 1, false, true }, { 3, true, true } };
    const Category first { "first", "1", { { "first.gallery", "coll.first", "1" } }, {} };
    const Category second { "second", "1", { { "second.gallery", "coll.p", "1" } }, {} };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("item %1%2%3")
                         .arg(c.item)
                         .arg(c.held ? " held" : " empty")
                         .arg(c.discFull ? " disc full" : " damaged")
                         .toStdString());
        const QString root = packageFolder(
            QStringLiteral("taken-back-%1-%2-%3").arg(c.item).arg(int(c.held)).arg(int(c.discFull)));
        const QString source = root + "/source";
        const QString destination = root + "/destination";
        QDir().mkpath(destination);
        ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(
            { "coll.first", "1", 2, "First", 64 }, source + "/first.gallery", root + "/s"));
        // The items lie in folders of their own, which a failure must not
        // leave behind either.
        ASSERT_NO_FATAL_FAILURE(writeCollectionFolder(packaged, root + "/p"));
        std::string manifest = fileBytes(root + "/p/imsmanifest.xml").toStdString();
        // The manifest's place is taken first and filled after the loop, once every href is
        // rewritten. That keeps item n at entry n, the number damagePackageEntry is given below.
        PackageEntries entries { { "imsmanifest.xml", "" } };
        for (int n = 1; n <= 3; ++n) {
            const std::string name = "pics/deep/coll.p-" + std::to_string(n) + ".png";
            manifest = hrefReplaced(manifest, itemHref(n), "href=\"" + name + "\"");
            std::string bytes = fileBytes(root + QStringLiteral("/p/coll.p-%1.png").arg(n)).toStdString();
            // Only the item meant to fail exceeds the child's limit of 50000 bytes; the others
            // keep their 64.
            if (c.discFull && n == c.item)
                bytes = std::string(100000, 'b');
            entries.push_back({ name, bytes });
        }
        entries[0].content = manifest;
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(source + "/second.gallery", entries));
        if (!c.discFull) {
            ASSERT_NO_FATAL_FAILURE(damagePackageEntry(source + "/second.gallery", c.item));
        }

        HRESULT status = S_OK;
        QString failure;
        if (c.held) {
            // Both categories are listed already in this first run, so the kept copy of the list
            // is the same before and after the failing one.
            ASSERT_NO_FATAL_FAILURE(
                runPackageInstall(source, destination, { first, second }, { "first" }, status, failure));
            ASSERT_EQ(status, S_OK) << failure.toStdString();
        }
        const std::map<std::string, std::string> before = packageSnapshot(destination);
        const PackageOutcome outcome = inLimitedChild(c.discFull ? 50000 : RLIM_INFINITY, [&] {
            // Starts as success on purpose. An assertion that ends runPackageInstall early in the
            // child is not seen by the parent's test, but the outcome would then say succeeded and
            // fail the check below.
            HRESULT childStatus = S_OK;
            QString childFailure;
            runPackageInstall(
                source, destination, { first, second }, { "second" }, childStatus, childFailure);
            return PackageOutcome { SUCCEEDED(childStatus), false, childFailure };
        });
        EXPECT_FALSE(outcome.succeeded);
        // The engine's text carries the real path, as nothing replaces the gallery's folder here.
        EXPECT_EQ(outcome.failure,
            c.discFull ? "could not write " + destination
                    + QStringLiteral("/pics/deep/coll.p-%1.png").arg(c.item) + ": File too large"
                       : source + "/second.gallery: is not a gallery collection, or it is damaged");
        std::map<std::string, std::string> after = packageSnapshot(destination);
        // Every run keeps a copy of the source's category list.
        if (!c.held) {
            // An empty gallery had no such copy before, so it is checked and then taken out
            // together with its folder. Anything else left in Uninstall, such as a record of the
            // collection, would still show up as a change.
            EXPECT_EQ(fileBytes(destination + "/Uninstall/gallery_categories.xml"),
                fileBytes(source + "/gallery_categories.xml"));
            after.erase("Uninstall/gallery_categories.xml");
            after.erase("Uninstall");
        }
        EXPECT_EQ(changedEntries(before, after), std::vector<std::string>());
    }
}
