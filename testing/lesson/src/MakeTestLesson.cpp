/*
 * Builds lesson documents for tests, each in a fresh, uniquely named folder under the temporary
 * directory. Both builders create the document with the same arguments and differ only in how they
 * initialise it, through Initialize or through InitializeNewEmptyScrivlet. A failed step is
 * reported to the running test without ending it, so the caller gets the document back even then.
 */
#include "MakeTestLesson.h"

#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace mosaiq::test {

COrvanDirectoryPath MakeTestLessonFolder()
{
    // TMPDIR is the run's own folder (see the test main).
    const QString path = QDir::temp().filePath(
        QStringLiteral("lesson-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // ADD_FAILURE marks the test as failed but carries on, so the path is returned even when the
    // folder was not created.
    if (!QDir().mkpath(path))
        ADD_FAILURE() << "cannot create the lesson folder " << path.toStdString();
    return COrvanDirectoryPath(CAtlString(path));
}

boost::shared_ptr<CScrivletDocument> MakeTestLesson(IDocumentParent* host)
{
    const COrvanDirectoryPath folder = MakeTestLessonFolder();
    boost::shared_ptr<CScrivletDocument> document = CreateScrivletDocument(folder, COrvanDirectoryPath(),
        CAtlString(L"Untitled"), host, COrvanFilePath(), COrvanFilePath(), 100);
    const HRESULT result = document->Initialize();
    EXPECT_EQ(result, S_OK) << "the test lesson did not initialise";
    return document;
}

boost::shared_ptr<CScrivletDocument> MakeNewTestLesson(IDocumentParent* host)
{
    const COrvanDirectoryPath folder = MakeTestLessonFolder();
    boost::shared_ptr<CScrivletDocument> document = CreateScrivletDocument(folder, COrvanDirectoryPath(),
        CAtlString(L"Untitled"), host, COrvanFilePath(), COrvanFilePath(), 100);
    const HRESULT result = document->InitializeNewEmptyScrivlet();
    EXPECT_EQ(result, S_OK) << "the new test lesson did not initialise";
    return document;
}

} // namespace mosaiq::test
