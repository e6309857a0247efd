// Properties that answer paths in the lesson's working set. The working set
// here is a small folder-backed stand-in with the lookups page objects use;
// the lesson library's own working set must give the same answers.

#include "BlankWorkingSet.h"
#include "CAnnotationBase.h"
#include "CStringProp.h"
#include "TestBox.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Keeps no table of tokens: each lookup asks the disk, so a file made by Touch is known at once
// and needs no registering.
class FolderWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    explicit FolderWorkingSet(const QString& root)
        : m_root(root)
    {
        QDir().mkpath(root + "/attachments");
        QDir().mkpath(root + "/annotationmetadata");
        QDir().mkpath(root + "/images");
    }

    // Attachment tokens map into the attachments folder; other tokens name
    // files of the working folder. Unknown tokens give an empty path.
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override
    {
        const QString text = token;
        const QString prefix = "file://attachments/";
        QString path = m_root + "/" + text;
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            path = m_root + "/attachments/" + text.mid(prefix.size());
        return QFile::exists(path) ? COrvanFilePath(CAtlString(path)) : COrvanFilePath();
    }
    HRESULT CopyFileToWorkingSet(const COrvanFilePath&, const CAtlString&, CAtlString&) override
    {
        return E_NOTIMPL;
    }
    COrvanDirectoryPath GetImagesDirectoryPath() const override
    {
        return COrvanDirectoryPath(CAtlString(m_root + "/images"));
    }
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override
    {
        // Unlike GetPathNameForToken, this neither maps the attachment prefix nor checks that the
        // file exists.
        return COrvanFilePath(CAtlString(m_root + "/" + QString(token)));
    }

    // Creates an empty file, or empties an existing one; its folder must already exist. The path
    // is joined as in GetPathNameForToken, so tests can compare the two as strings.
    QString Touch(const QString& relative)
    {
        const QString path = m_root + "/" + relative;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

private:
    QString m_root;
};

class WorkingSetPropertiesTest : public testing::Test {
protected:
    WorkingSetPropertiesTest()
        : m_workingSet(mosaiq::test::tempDir() + "/working set")
        , m_box(new TestBox(ANNOTATION_RASTERIMAGE, &m_workingSet))
    {
    }
    // The box holds the working set's address, so it is released here, before the members are
    // destroyed.
    ~WorkingSetPropertiesTest() override { m_box->Release(); }

    HRESULT Get(int code, CAtlString& value)
    {
        // The starting text shows whether a failed read left the value alone.
        CStringProp record { PROPERTYID(code), L"untouched" };
        const HRESULT result = m_box->GetProperty(&record);
        value = record.m_Value;
        return result;
    }
    void Put(int code, const wchar_t* text)
    {
        EXPECT_EQ(S_OK, m_box->PutProperty(CStringProp(PROPERTYID(code), text)));
    }

    // Must stay declared before m_box: members are built in this order, and the box is given this
    // object's address.
    FolderWorkingSet m_workingSet;
    TestBox* m_box;
};

TEST_F(WorkingSetPropertiesTest, AttachmentLinkAnswersItsFile)
{
    const QString file = m_workingSet.Touch("attachments/a b.pdf");
    Put(9, L"File://Attachments/a b.pdf");
    CAtlString value;
    EXPECT_EQ(S_OK, Get(10, value));
    EXPECT_EQ(file, QString(value));

    // Other links answer themselves.
    Put(9, L"http://example.org/file://attachments");
    // The attachment prefix occurs inside this link but not at its start, so the link comes back
    // unchanged instead of as a file path.
    EXPECT_EQ(S_OK, Get(10, value));
    EXPECT_EQ(CAtlString(L"http://example.org/file://attachments"), value);
}

TEST_F(WorkingSetPropertiesTest, SoundAndMetadataTokensAnswerTheirFiles)
{
    CAtlString value;
    // Until a token has been put, both file properties answer E_NOTIMPL.
    EXPECT_EQ(E_NOTIMPL, Get(14, value));
    EXPECT_EQ(E_NOTIMPL, Get(75, value));

    const QString sound = m_workingSet.Touch("sounds.wav");
    Put(12, L"sounds.wav");
    EXPECT_EQ(S_OK, Get(14, value));
    EXPECT_EQ(sound, QString(value));
    // The direct getter must agree with property 14.
    EXPECT_EQ(sound, QString(m_box->GetPathToSoundFile().GetFilePathString()));

    const QString metadata = m_workingSet.Touch("annotationmetadata/m.xml");
    Put(74, L"annotationmetadata/m.xml");
    EXPECT_EQ(S_OK, Get(75, value));
    EXPECT_EQ(metadata, QString(value));
}

TEST_F(WorkingSetPropertiesTest, CustomPropertyFileIsAnsweredOnlyWhenItExists)
{
    CAtlString value;
    EXPECT_EQ(E_NOTIMPL, Get(73, value));
    EXPECT_EQ(CAtlString(L"untouched"), value);

    // The file is found by the object's id, with no token put first.
    const QString file = m_workingSet.Touch("annotationmetadata/" + QString(m_box->GetId()) + ".xml");
    EXPECT_EQ(S_OK, Get(73, value));
    EXPECT_EQ(file, QString(value));
    EXPECT_EQ(file, QString(m_box->GetCustomPropertiesFilePath(CAtlString()).GetFilePathString()));

    // Loading answers S_OK whatever the file holds.
    Put(73, L"");
    Put(73, L"annotationmetadata/missing.xml");
}

} // namespace
