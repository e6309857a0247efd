/*
 * Runs single annotation objects and groups through GetDependenciesForAnnotation and checks which
 * of eight file lists each dependency lands in, what is copied below a target folder and when the
 * walk fails. Small box classes answer chosen property numbers or hand out the flash and 3D
 * interfaces, so a test can stage one kind of dependency at a time. The fixture supplies fresh
 * source and target folders, Lists carries the output arrays into the walk, and the tests then
 * compare the lists and the disk. Get3DCopyFolder, which picks the destination of model files, is
 * also tested directly.
 */
#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CoAnnotationCollection.h"
#include "FlashAnnotationStub.h"
#include "IAnnotation3D.h"
#include "IAnnotation4List.h"
#include "TestBox.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Attach takes over the reference a new object starts with. Assigning the raw pointer instead
// would add a second reference that nobody gives back, and the object would leak.
CComPtr<IAnnotation4Base> own(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> p;
    p.Attach(object);
    return p;
}

CAtlString wide(const QString& text)
{
    return CAtlString(text.toStdWString().c_str());
}

std::string narrow(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString()).toStdString();
}

// Flattens a list to plain strings in list order, duplicates included, so one comparison checks
// content, order and count.
std::vector<std::string> names(const COrvanFilePathArray& list)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < list.GetCount(); ++i)
        out.push_back(narrow(list[i].GetFilePathString()));
    return out;
}

// Parent folders are made first because QFile does not create them. ASSERT_TRUE needs a void
// function and leaves only this helper: after a failed open the calling test runs on, already
// marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, and shows up
// readably in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A box that answers the text and list properties a test gives it.
class FileBox : public TestBox {
public:
    using TestBox::TestBox;
    // Looks in texts first, then in lists, and leaves other numbers to TestBox. The number alone
    // decides the unchecked cast, so a test must enter it in the map that fits the record the walk
    // passes. An entry with an empty text still answers S_OK.
    HRESULT GetProperty(CAnnProp* property) override
    {
        const int code = int(property->m_ID);
        if (texts.count(code)) {
            static_cast<CStringProp*>(property)->m_Value = texts[code];
            return S_OK;
        }
        if (lists.count(code)) {
            // Adds to the array the caller put into the record; the array is neither created nor
            // cleared here.
            CStringArrayProp* record = static_cast<CStringArrayProp*>(property);
            for (const CAtlString& text : lists[code])
                record->m_pArray->Add(text);
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    std::map<int, CAtlString> texts;
    std::map<int, std::vector<CAtlString>> lists;
};

// A box with the flash interface on top, used for both flash and video types. The movie path is
// only handed out, never checked, so it may name a file that does not exist.
class FlashBox : public TestBox, public FlashAnnotationStub {
public:
    FlashBox(ANNOTATION_TYPE type, const QString& movie)
        : TestBox(type)
        , m_movie(wide(movie))
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // The cast comes before the conversion to void*, since the interface base has an address
        // of its own inside the object. The added reference belongs to the caller.
        if (object && iid == UUID_IFlashAnnotation) {
            *object = static_cast<IFlashAnnotation*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both bases reach the same count this way, so a reference taken through the flash interface
    // can be released through either pointer.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    COrvanFilePath GetTempFilePath() override { return m_movie; }

private:
    COrvanFilePath m_movie;
};

// Builds on FileBox so that one object can answer the token and label properties as well as the 3D
// interface.
class ModelBox : public FileBox, public IAnnotation3D {
public:
    ModelBox()
        : FileBox(ANNOTATION_3D)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotation3D) {
            *object = static_cast<IAnnotation3D*>(this);
            AddRef();
            return S_OK;
        }
        return FileBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return FileBox::AddRef(); }
    ULONG Release() override { return FileBox::Release(); }
    // The two lists run in parallel: folders[i] is the subfolder for files[i], so a test must keep
    // them equally long. Earlier content of the caller's lists is replaced.
    bool GetPathList(std::vector<CAtlString>& f, std::vector<CAtlString>& p) override
    {
        f = folders;
        p = files;
        return true;
    }
    // Lists the files without regard to their folders, so a file whose folder is refused for
    // copying still appears here.
    void Query3DResourceFiles(COrvanFilePathArray& out) override
    {
        for (const CAtlString& file : files)
            out.Add(COrvanFilePath(file));
    }
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
};

struct Lists {
    COrvanFilePathArray images, sounds, flash, video, attachments, threeD, widgets, metadata;
    // The eight arrays share one type, so a swapped pair would compile and merely fill the wrong
    // lists. Keep their order in step with the called function.
    HRESULT walk(IAnnotation4Base* object, const QString& target)
    {
        return CAnnotationManipulator::GetDependenciesForAnnotation(object, COrvanDirectoryPath(wide(target)),
            images, sounds, flash, video, attachments, threeD, widgets, metadata);
    }
    // Compared with the expected count of one list, this proves that nothing slipped into any of
    // the others.
    size_t total() const
    {
        return images.GetCount() + sounds.GetCount() + flash.GetCount() + video.GetCount()
            + attachments.GetCount() + threeD.GetCount() + widgets.GetCount() + metadata.GetCount();
    }
};

// Built anew for each test; QTemporaryDir fills in the X's with a unique name and removes the
// folder when the test ends.
class DependenciesTest : public ::testing::Test {
protected:
    QTemporaryDir target { QDir::tempPath() + QStringLiteral("/target-XXXXXX") };
    QTemporaryDir source { QDir::tempPath() + QStringLiteral("/source-XXXXXX") };
};

TEST_F(DependenciesTest, ThreeDCopyFolderKeepsEveryNameInsideTheModelFolder)
{
    struct Case {
        const char* token;
        const char* folder;
        const char* expected; // relative to target; nullptr: refused
    };
    // Staying inside the target is not enough. Token "../x" gives target/x and is refused, and
    // "m1" with "sub/../.." climbs back to collada itself, also refused. A token of "." or ""
    // would name no folder below collada. A trailing slash in the folder is dropped from the
    // result.
    const Case cases[] = {
        { "m1", "", "collada/m1" },
        { "m1", "sub/", "collada/m1/sub" },
        { "m1", "sub/deeper", "collada/m1/sub/deeper" },
        { "../x", "", nullptr },
        { "/abs", "", nullptr },
        { "a/../../b", "", nullptr },
        { ".", "", nullptr },
        { "", "", nullptr },
        { "m1", "sub/../..", nullptr },
        { "m1", "/etc/", nullptr },
        { "m1", "..", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " | " + c.folder);
        COrvanDirectoryPath destination;
        const bool ok = CAnnotationManipulator::Get3DCopyFolder(
            COrvanDirectoryPath(wide(target.path())), CAtlString(c.token), CAtlString(c.folder), destination);
        EXPECT_EQ(ok, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(
                narrow(destination.GetDirectoryPathString()), target.path().toStdString() + "/" + c.expected);
        }
    }
}

TEST_F(DependenciesTest, ThreeDCopyFolderRefusesALinkLeadingOut)
{
    // The link's parent folder has to exist before the link can be made. By its text
    // collada/m1/sub lies inside the target, so only a look at the disk can tell that it leads
    // into the source folder.
    QDir(target.path()).mkpath(QStringLiteral("collada"));
    ASSERT_TRUE(QFile::link(source.path(), target.path() + QStringLiteral("/collada/m1")));
    COrvanDirectoryPath destination;
    EXPECT_FALSE(CAnnotationManipulator::Get3DCopyFolder(
        COrvanDirectoryPath(wide(target.path())), L"m1", L"sub/", destination));
}

TEST_F(DependenciesTest, NullObjectListsNothing)
{
    Lists lists;
    EXPECT_EQ(lists.walk(nullptr, target.path()), S_OK);
    EXPECT_EQ(lists.total(), 0u);
}

TEST_F(DependenciesTest, GroupListsEachChildsSoundInOrder)
{
    for (bool withWorkingSet : { false, true }) {
        SCOPED_TRACE(withWorkingSet);
        // Declared before the group and its children, so it outlives the objects that are given
        // its address.
        mosaiq::test::TestWorkingSet workingSet;
        ITempFileManager* ws = withWorkingSet ? &workingSet : nullptr;
        ASSERT_TRUE(workingSet.AddFile(L"a.wav", "A"));
        ASSERT_TRUE(workingSet.AddFile(L"b.wav", "B"));
        CComPtr<IAnnotation4Base> group = own(new CoAnnotationCollection(ws));
        // Four children give three entries: the empty token is skipped, while the repeated a.wav
        // is listed twice. Position -1 appends, which the expected order relies on.
        for (const wchar_t* token : { L"a.wav", L"", L"b.wav", L"a.wav" }) {
            CComPtr<IAnnotation4Base> child = own(new TestBox(ANNOTATION_RASTERIMAGE, ws));
            child->PutProperty(CStringProp(PROPERTYID(12), token));
            CAnnotationManipulator::MakeList(group)->InsertAnnotation(child, -1);
        }
        Lists lists;
        ASSERT_EQ(lists.walk(group, target.path()), S_OK);
        // With a working set a token resolves to a path in its folder; without one the bare token
        // is listed as it stands.
        const std::string folder
            = withWorkingSet ? narrow(workingSet.Folder().GetDirectoryPathString()) + "/" : std::string();
        EXPECT_EQ(names(lists.sounds),
            (std::vector<std::string> { folder + "a.wav", folder + "b.wav", folder + "a.wav" }));
        EXPECT_EQ(lists.total(), 3u);
    }
}

TEST_F(DependenciesTest, OnlyLinksIntoTheAttachmentsAreListed)
{
    mosaiq::test::TestWorkingSet workingSet;
    const struct {
        const wchar_t* link;
        size_t attachments;
    } cases[] = {
        { L"http://orvan.example/lesson", 0 },
        { L"#page2", 0 },
        { L"file:///srv/notes.txt", 0 },
        { L"file://attachments/notes.txt", 1 },
        { L"FILE://Attachments/notes.txt", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.link));
        CComPtr<IAnnotation4Base> box = own(new TestBox(ANNOTATION_RASTERIMAGE, &workingSet));
        box->PutProperty(CStringProp(PROPERTYID(9), c.link));
        Lists lists;
        EXPECT_EQ(lists.walk(box, target.path()), S_OK);
        EXPECT_EQ(lists.attachments.GetCount(), c.attachments);
        EXPECT_EQ(lists.total(), c.attachments);
    }
}

TEST_F(DependenciesTest, PropertiesGoToTheirListsAndEmptyTextsAreSkipped)
{
    CComPtr<IAnnotation4Base> box = own(new FileBox);
    // A second view of the same object for filling its maps; box keeps the ownership.
    FileBox* files = static_cast<FileBox*>(static_cast<TestBox*>(box.p));
    files->texts[38] = L"/ws/own.png";
    files->texts[82] = L"/ws/fill.png";
    files->texts[170] = L"/ws/widget.zip";
    // Answered with S_OK but empty, so the total below stays at 3 and not 4.
    files->texts[14] = L"";
    Lists lists;
    ASSERT_EQ(lists.walk(box, target.path()), S_OK);
    EXPECT_EQ(names(lists.images), (std::vector<std::string> { "/ws/own.png", "/ws/fill.png" }));
    EXPECT_EQ(names(lists.widgets), (std::vector<std::string> { "/ws/widget.zip" }));
    EXPECT_EQ(lists.total(), 3u);
}

TEST_F(DependenciesTest, FlashAndVideoFoldersAreListedAndCopied)
{
    const QString movie = source.path() + QStringLiteral("/movie1/movie.swf");
    writeFile(movie, "FWS");
    writeFile(source.path() + QStringLiteral("/movie1/sub/clip.flv"), "FLV");
    // A name without a dot is left out of the list but is still copied with its folder.
    writeFile(source.path() + QStringLiteral("/movie1/README"), "no dot");
    for (ANNOTATION_TYPE type : { ANNOTATION_FLASH, ANNOTATION_VIDEO }) {
        SCOPED_TRACE(int(type));
        CComPtr<IAnnotation4Base> box = own(static_cast<TestBox*>(new FlashBox(type, movie)));
        Lists lists;
        ASSERT_EQ(lists.walk(box, target.path()), S_OK);
        const COrvanFilePathArray& listed = type == ANNOTATION_FLASH ? lists.flash : lists.video;
        const std::string folder = source.path().toStdString() + "/movie1/";
        EXPECT_EQ(
            names(listed), (std::vector<std::string> { folder + "movie.swf", folder + "sub/clip.flv" }));
        EXPECT_EQ(lists.total(), 2u);
        // Flash folders go below flash/ and video folders straight into the target, each under its
        // own name movie1. The two rounds can therefore share one target without meeting.
        const QString copy = target.path() + (type == ANNOTATION_FLASH ? QStringLiteral("/flash") : QString())
            + QStringLiteral("/movie1/");
        EXPECT_EQ(readFile(copy + QStringLiteral("movie.swf")), "FWS");
        EXPECT_EQ(readFile(copy + QStringLiteral("sub/clip.flv")), "FLV");
        EXPECT_EQ(readFile(copy + QStringLiteral("README")), "no dot");
    }
}

TEST_F(DependenciesTest, FlashFailuresAreReported)
{
    // No face: the walk stops at once.
    CComPtr<IAnnotation4Base> faceless = own(new TestBox(ANNOTATION_FLASH));
    Lists lists;
    EXPECT_EQ(lists.walk(faceless, target.path()), E_FAIL);

    // A folder that is not there cannot be copied: the package would lack it.
    CComPtr<IAnnotation4Base> missing = own(
        static_cast<TestBox*>(new FlashBox(ANNOTATION_VIDEO, source.path() + QStringLiteral("/gone/v.flv"))));
    EXPECT_EQ(lists.walk(missing, target.path()), E_FAIL);

    // A group stops at its first failing child; what came before stays.
    CComPtr<IAnnotation4Base> group = own(new CoAnnotationCollection(nullptr));
    CComPtr<IAnnotation4Base> first = own(new TestBox);
    first->PutProperty(CStringProp(PROPERTYID(12), L"/s/first.wav"));
    CComPtr<IAnnotation4Base> last = own(new TestBox);
    last->PutProperty(CStringProp(PROPERTYID(12), L"/s/last.wav"));
    for (IAnnotation4Base* child : { first.p, faceless.p, last.p })
        CAnnotationManipulator::MakeList(group)->InsertAnnotation(child, -1);
    // A fresh set, since the earlier one has already been through two walks. The sound of the last
    // child must be absent because the faceless one before it ends the walk.
    Lists grouped;
    EXPECT_EQ(grouped.walk(group, target.path()), E_FAIL);
    EXPECT_EQ(names(grouped.sounds), (std::vector<std::string> { "/s/first.wav" }));
}

TEST_F(DependenciesTest, AFlashFolderIsNeverCopiedThroughALinkLeadingOut)
{
    const QString movie = source.path() + QStringLiteral("/movie1/movie.swf");
    writeFile(movie, "FWS");
    QTemporaryDir outside { QDir::tempPath() + QStringLiteral("/outside-XXXXXX") };
    // The copy would go to flash/movie1, so following this link would write into the outside
    // folder. The test wants both the failure and an untouched folder.
    ASSERT_TRUE(QFile::link(outside.path(), target.path() + QStringLiteral("/flash")));
    CComPtr<IAnnotation4Base> box = own(static_cast<TestBox*>(new FlashBox(ANNOTATION_FLASH, movie)));
    Lists lists;
    EXPECT_EQ(lists.walk(box, target.path()), E_FAIL);
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(DependenciesTest, ModelFilesAreCopiedUnderTheirTokenAndNeverOutside)
{
    writeFile(source.path() + QStringLiteral("/model.dae"), "model");
    writeFile(source.path() + QStringLiteral("/wood.png"), "new wood");
    writeFile(target.path() + QStringLiteral("/collada/m1/textures/wood.png"), "old wood");
    CComPtr<IAnnotation4Base> box = own(static_cast<FileBox*>(new ModelBox));
    // Steps down through the same bases by which the object was handed to own.
    ModelBox* model = static_cast<ModelBox*>(static_cast<FileBox*>(static_cast<TestBox*>(box.p)));
    model->texts[160] = L"m1";
    model->lists[161] = { L"/ws/label.png" };
    // Paired with the files below: model.dae goes to collada/m1, wood.png to its textures folder,
    // and the third entry is refused. That refusal only skips the copy; the walk still returns
    // S_OK and lists all three files.
    model->folders = { L"", L"textures/", L"../../escape/" };
    model->files = { wide(source.path() + QStringLiteral("/model.dae")),
        wide(source.path() + QStringLiteral("/wood.png")),
        wide(source.path() + QStringLiteral("/model.dae")) };
    Lists lists;
    EXPECT_EQ(lists.walk(box, target.path()), S_OK);
    EXPECT_EQ(lists.threeD.GetCount(), 3u);
    EXPECT_EQ(names(lists.images), (std::vector<std::string> { "/ws/label.png" }));
    EXPECT_EQ(readFile(target.path() + QStringLiteral("/collada/m1/model.dae")), "model");
    // Already there: kept, and no failure.
    EXPECT_EQ(readFile(target.path() + QStringLiteral("/collada/m1/textures/wood.png")), "old wood");
    // From collada/m1 the climbing folder ends at target/escape; counted from collada it would end
    // beside the target. Both places are checked.
    EXPECT_FALSE(QFileInfo::exists(target.path() + QStringLiteral("/escape")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(target.path()).path() + QStringLiteral("/escape")));

    // A model file that cannot be copied leaves the package incomplete.
    model->files[0] = wide(source.path() + QStringLiteral("/gone.dae"));
    // The other two entries stay as they were and did not fail before, so the failure comes from
    // the absent file alone.
    model->folders[0] = L"other/";
    Lists failed;
    EXPECT_EQ(failed.walk(box, target.path()), E_FAIL);

    // Without a token nothing is copied, but the files are still listed.
    model->texts[160] = L"";
    // A new target, because the first one already holds copies. The absent gone.dae is still in
    // the list, yet the walk succeeds, as no copy is tried.
    QTemporaryDir empty { QDir::tempPath() + QStringLiteral("/empty-XXXXXX") };
    Lists untokened;
    EXPECT_EQ(untokened.walk(box, empty.path()), S_OK);
    EXPECT_EQ(untokened.threeD.GetCount(), 3u);
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
