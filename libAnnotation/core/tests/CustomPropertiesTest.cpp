// Custom properties of page objects: in memory, and in their side file of the
// working set. The working set here is a folder-backed stand-in that copies a
// file in as "annotationmetadata/<base name>.xml".

#include "BlankWorkingSet.h"
#include "CAnnotationBase.h"
#include "CCustomPropertyProp.h"
#include "CStringProp.h"
#include "TestBox.h"
#include "TestEnvironment.h"
#include "TiXmlHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <tinyxml.h>

namespace {

// Tokens are paths relative to the root: "annotationmetadata/x.xml" stands for that file below it.
// Files copied in get their token from the same scheme, so a token returned here can be resolved
// again by the lookups.
class FolderWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    explicit FolderWorkingSet(const QString& root)
        : m_root(root)
    {
        // QFile::copy does not create folders, so the target folder has to exist before the first
        // copy.
        QDir().mkpath(root + "/annotationmetadata");
    }
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override
    {
        return COrvanFilePath(CAtlString(m_root + "/" + QString(token)));
    }
    HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override
    {
        const QString target = m_root + "/annotationmetadata/" + QString(baseName) + ".xml";
        // QFile::copy refuses to overwrite, so a second save of the same object would fail without
        // this. The result is ignored because on the first save there is nothing to remove.
        QFile::remove(target);
        if (!QFile::copy(QString(source.GetFilePathString()), target))
            return E_FAIL;
        // Set only after the copy worked; on failure the caller's token stays as it was.
        token = CAtlString(QString("annotationmetadata/") + QString(baseName) + ".xml");
        return S_OK;
    }
    COrvanDirectoryPath GetImagesDirectoryPath() const override { return COrvanDirectoryPath(); }
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override
    {
        return COrvanFilePath(CAtlString(m_root + "/" + QString(token)));
    }
    QString Root() const { return m_root; }

private:
    QString m_root;
};

// The using lines make the id and the property map reachable, so tests can change them without
// going through the setters, which would write files.
class ProbeBox : public TestBox {
public:
    using TestBox::m_CustomProperties;
    using TestBox::m_strId;
    using TestBox::TestBox;
};

// Boxes are reference counted, so the smart pointer gives up its reference instead of deleting the
// object.
struct BoxReleaser {
    void operator()(IAnnotation4Base* box) const { box->Release(); }
};
using Box = std::unique_ptr<ProbeBox, BoxReleaser>;

QString MetadataFile(const FolderWorkingSet& set, const CAtlString& id)
{
    return set.Root() + "/annotationmetadata/" + QString(id) + ".xml";
}

// A file that cannot be opened reads as empty, so the content checks fail with a message rather
// than stop the run.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CustomPropertiesTest, WithoutWorkingSetLiveInMemory)
{
    Box box(new ProbeBox());
    EXPECT_EQ(S_OK, box->SetCustomProperty(L"colour", L"red"));
    // The preset text shows whether a failing lookup touches its output.
    CAtlString value(L"unchanged");
    EXPECT_EQ(S_OK, box->GetCustomProperty(L"colour", value));
    EXPECT_EQ(CAtlString(L"red"), value);

    value = L"unchanged";
    EXPECT_EQ(E_FAIL, box->GetCustomProperty(L"size", value));
    EXPECT_EQ(CAtlString(L"unchanged"), value);

    CCustomPropertyProp unknown(PROPERTYID(72), L"size");
    // The same missing name gives E_FAIL through the direct getter but E_NOTIMPL through the
    // property interface.
    EXPECT_EQ(E_NOTIMPL, box->GetProperty(&unknown));
    CCustomPropertyProp known(PROPERTYID(72), L"colour");
    EXPECT_EQ(S_OK, box->GetProperty(&known));
    EXPECT_EQ(CAtlString(L"red"), known.m_Value);

    // Without a working set there is nowhere to write, yet SetCustomProperty above still answered
    // S_OK: the pair is kept in memory and only the explicit commit reports the failure.
    EXPECT_EQ(E_FAIL, box->CommitCustomProperties());
    CStringProp file(PROPERTYID(73));
    EXPECT_EQ(E_NOTIMPL, box->GetProperty(&file));
    EXPECT_EQ(E_FAIL, box->PutProperty(CStringProp(PROPERTYID(73), L"annotationmetadata/x.xml")));
}

// Spaces and inner dots are fine in a name; either kind of slash, an empty name and the two dot
// directories are not.
TEST(CustomPropertiesTest, OnlyPlainIdsNameFiles)
{
    const struct {
        const wchar_t* id;
        bool plain;
    } rows[] = {
        { L"annotation.0ABC", true },
        { L"a b", true },
        { L"../x", false },
        { L"a/b", false },
        { L"a\\b", false },
        { L"", false },
        { L".", false },
        { L"..", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromWCharArray(row.id).toStdString());
        EXPECT_EQ(row.plain, CAnnotationBase::IsPlainFileName(row.id));
    }
    // An embedded NUL cuts nothing short.
    EXPECT_FALSE(CAnnotationBase::IsPlainFileName(CAtlString(L"a\0b", 3)));
}

class CustomPropertiesFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test works in a folder named after itself, so files from one do not show up in the
        // searches of another.
        m_lesson
            = mosaiq::test::tempDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
        m_set = std::make_unique<FolderWorkingSet>(m_lesson + "/work");
    }
    // The box is given a bare pointer to the working set. Boxes are locals of the test body and so
    // are gone before the fixture drops the set.
    Box MakeBox() { return Box(new ProbeBox(ANNOTATION_RASTERIMAGE, m_set.get())); }
    QString m_lesson;
    std::unique_ptr<FolderWorkingSet> m_set;
};

TEST_F(CustomPropertiesFileTest, FileMadeAndRewritten)
{
    Box box = MakeBox();
    const QString path = MetadataFile(*m_set, box->m_strId);
    EXPECT_EQ(S_OK, box->CommitCustomProperties()); // nothing to write yet
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_EQ(S_OK, box->SetCustomProperty(L"colour", L"red"));
    // No commit was called: setting a property writes the file at once when there is a working
    // set.
    ASSERT_TRUE(QFile::exists(path));
    QByteArray text = ReadAll(path);
    EXPECT_TRUE(text.contains("<customProperties>")) << text.constData();
    EXPECT_TRUE(text.contains("<property name=\"colour\">red</property>")) << text.constData();

    EXPECT_EQ(S_OK, box->SetCustomProperty(L"colour", L"blue"));
    text = ReadAll(path);
    EXPECT_TRUE(text.contains(">blue<")) << text.constData();
    EXPECT_FALSE(text.contains(">red<"));

    CStringProp file(PROPERTYID(73));
    EXPECT_EQ(S_OK, box->GetProperty(&file));
    EXPECT_EQ(path, QString(file.m_Value));

    // Only the working-set file is left behind.
    QDirIterator it(mosaiq::test::tempDir(), QStringList() << "customproperties*", QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

TEST_F(CustomPropertiesFileTest, NonAsciiSurvivesAndLoadKeepsOtherPairs)
{
    Box box = MakeBox();
    box->SetCustomProperty(L"Größe", L"日本 <&\"> ü");
    box->SetCustomProperty(L"a", L"1");

    Box other = MakeBox();
    // Sharing the id makes both boxes resolve to the same file, so the second one loads what the
    // first has written.
    other->m_strId = box->m_strId;
    // Put straight into the map, so the file is not rewritten before it is loaded. Loading then
    // merges: "a" goes from "old" to the file's "1", while "kept", which the file lacks, stays.
    other->m_CustomProperties.SetAt(L"kept", L"yes");
    other->m_CustomProperties.SetAt(L"a", L"old");
    EXPECT_EQ(S_OK, other->LoadCustomPropertiesFromFile(other->GetCustomPropertiesFilePath(CAtlString())));
    CAtlString value;
    EXPECT_EQ(S_OK, other->GetCustomProperty(L"Größe", value));
    EXPECT_EQ(CAtlString(L"日本 <&\"> ü"), value);
    EXPECT_EQ(S_OK, other->GetCustomProperty(L"a", value));
    EXPECT_EQ(CAtlString(L"1"), value);
    EXPECT_EQ(S_OK, other->GetCustomProperty(L"kept", value));
}

TEST_F(CustomPropertiesFileTest, DuplicateNamesAndBrokenFiles)
{
    const QString path = m_set->Root() + "/dup.xml";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The element called "other" carries the same name but is passed over, and of the two real
        // entries the later one wins.
        file.write("<customProperties><property name=\"k\">first</property>"
                   "<other name=\"k\">no</other><property name=\"k\">second</property></customProperties>");
    }
    Box box = MakeBox();
    // Putting property 73 takes a token, resolved against the root, and loads the file it leads
    // to.
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(73), L"dup.xml")));
    CAtlString value;
    EXPECT_EQ(S_OK, box->GetCustomProperty(L"k", value));
    EXPECT_EQ(CAtlString(L"second"), value);

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<customProperties><property");
    }
    EXPECT_EQ(E_FAIL, box->LoadCustomPropertiesFromFile(COrvanFilePath(CAtlString(path))));
    EXPECT_EQ(E_FAIL, box->LoadCustomPropertiesFromFile(COrvanFilePath(CAtlString(path + ".missing"))));
    // Neither the broken nor the missing file has emptied the map.
    EXPECT_EQ(S_OK, box->GetCustomProperty(L"k", value));
}

TEST_F(CustomPropertiesFileTest, UnwritableFileAnswersFailure)
{
    Box box = MakeBox();
    EXPECT_EQ(E_FAIL,
        box->WriteCustomPropertiesToFile(COrvanFilePath(CAtlString(m_set->Root() + "/missing/dir/x.xml"))));
    // Without the metadata folder the copy into the working set fails.
    QDir(m_set->Root() + "/annotationmetadata").removeRecursively();
    // The map needs an entry, since a commit with nothing to write succeeds. Setting it directly
    // leaves the write attempt to the commit.
    box->m_CustomProperties.SetAt(L"a", L"b");
    EXPECT_EQ(E_FAIL, box->CommitCustomProperties());
}

TEST_F(CustomPropertiesFileTest, NewIdWritesNewFile)
{
    Box box = MakeBox();
    box->SetCustomProperty(L"colour", L"red");
    const CAtlString oldId = box->m_strId;
    // A new id alone leads to a file under the new name; the old file stays where it is.
    box->GenerateGUID();
    ASSERT_NE(oldId, box->m_strId);
    EXPECT_TRUE(QFile::exists(MetadataFile(*m_set, oldId)));
    EXPECT_TRUE(QFile::exists(MetadataFile(*m_set, box->m_strId)));
    CStringProp file(PROPERTYID(73));
    EXPECT_EQ(S_OK, box->GetProperty(&file));
    EXPECT_EQ(MetadataFile(*m_set, box->m_strId), QString(file.m_Value));
}

TEST_F(CustomPropertiesFileTest, LoadedIdThatIsNoPlainNameWritesNothing)
{
    // A file planted where "../../victim" would lead.
    const QString victim = m_set->Root() + "/../victim.xml";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<customProperties><property name=\"stolen\">x</property></customProperties>");
    }
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    ASSERT_EQ(
        S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<testbox xml:id=\"../../victim\"/>"));
    Box box = MakeBox();
    ASSERT_EQ(S_OK, box->LoadFromXML(document->RootElement()));
    // The id is kept exactly as loaded; it is merely not used to build a file name, so the planted
    // pair is not read in.
    EXPECT_EQ(CAtlString(L"../../victim"), box->m_strId);
    CAtlString value;
    EXPECT_EQ(E_FAIL, box->GetCustomProperty(L"stolen", value));

    box->SetCustomProperty(L"colour", L"red");
    // The commit fails because of the id, and the planted file keeps its content.
    EXPECT_EQ(E_FAIL, box->CommitCustomProperties());
    EXPECT_TRUE(ReadAll(victim).contains("stolen"));
    CStringProp file(PROPERTYID(73));
    EXPECT_EQ(E_NOTIMPL, box->GetProperty(&file));
    // Searches the whole test folder, so a file written under any other name would be found too.
    // Canonical paths are compared because the planted path contains "..".
    QDirIterator it(m_lesson, QStringList() << "*.xml", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        EXPECT_EQ(QFileInfo(victim).canonicalFilePath(), QFileInfo(found).canonicalFilePath());
    }
}

} // namespace
