// The lesson as one XML file of the two older formats, and the stream copy.

#include "CWriteableBufferStream.h"
#include "MakeTestLesson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// Checks the two writers of the single-file XML form by reading their output back with TinyXML,
// then checks that a save whose target cannot be written fails and adds nothing to the folder, and
// last how CopyStream reports errors. The two file tests each build a fresh lesson and a temporary
// folder, and their paths go through one helper that hands COrvanFilePath the UTF-8 bytes of a
// QString.
COrvanFilePath LessonLegacyFilePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

} // namespace

TEST(LessonLegacyFileTest, WritesZwkRootPagesAndAttachments)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    using Writer = HRESULT (CScrivletDocument::*)(const COrvanFilePath&, ILoadSaveProgressNotify*);
    const Writer writers[] = { &CScrivletDocument::Save90File, &CScrivletDocument::Save8xFile };
    // Both writers have the same signature, so one member pointer type puts them through the same
    // checks.
    for (Writer write : writers) {
        const QString path = folder.filePath(QStringLiteral("lesson.zwk"));
        ASSERT_EQ(((*document).*write)(LessonLegacyFilePath(path), nullptr), S_OK);
        TiXmlDocument xml;
        ASSERT_TRUE(xml.LoadFile(path.toUtf8().constData()));
        const TiXmlElement* root = xml.RootElement();
        ASSERT_TRUE(root);
        EXPECT_STREQ(root->Value(), "zwk");
        EXPECT_STREQ(root->Attribute("xmlns"), "http://orvan.example/XMLScrivlet");
        EXPECT_STREQ(root->Attribute("xmlns:svg"), "http://www.w3.org/2000/svg");
        EXPECT_STREQ(root->Attribute("xmlns:xlink"), "http://www.w3.org/1999/xlink");
        ASSERT_TRUE(root->FirstChildElement("FileSource"));
        EXPECT_STREQ(
            root->FirstChildElement("FileSource")->GetText(), "Orvan Scrivlet Linux Version 1.0.92.0");
        const TiXmlElement* board = root->FirstChildElement("Whiteboard");
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->FirstChildElement()) << "the lesson's page is missing";
        EXPECT_TRUE(root->FirstChildElement("files"));
        // Both passes use the same path, so the file has to go for the second pass to read what
        // its own writer made.
        QFile::remove(path);
    }
}

TEST(LessonLegacyFileTest, FailedWriteKeepsTarget)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    // A folder in the target's place, and a target in a missing folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.zwk")));
    EXPECT_TRUE(FAILED(
        document->Save90File(LessonLegacyFilePath(folder.filePath(QStringLiteral("taken.zwk"))), nullptr)));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("taken.zwk"))).isDir());
    EXPECT_TRUE(FAILED(
        document->Save8xFile(LessonLegacyFilePath(folder.filePath(QStringLiteral("no/a.zwk"))), nullptr)));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("no"))));
    // The one entry is the folder taken.zwk itself; a temporary left by either save, hidden or
    // not, would raise the count.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST(LessonLegacyFileTest, CopyStreamPassesStatFailure)
{
    CComPtr<CWriteableBufferStream> from;
    // Attach takes the pointer without adding a reference, which plain assignment would do.
    from.Attach(new CWriteableBufferStream());
    CComPtr<CWriteableBufferStream> to;
    to.Attach(new CWriteableBufferStream());
    // The 7 is a marker: finding it again after the failed call shows that the caller's count was
    // left alone.
    _ULARGE_INTEGER copied = MakeULargeInteger(7);
    // The memory stream has no Stat: its answer comes back unchanged.
    EXPECT_EQ(CopyStream(from, to, &copied), E_NOTIMPL);
    EXPECT_EQ(copied.QuadPart, 7u);
    EXPECT_EQ(CopyStream(nullptr, to, &copied), E_POINTER);
}
