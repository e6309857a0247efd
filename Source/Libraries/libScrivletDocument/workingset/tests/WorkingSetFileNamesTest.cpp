// The names outside files get in a lesson: pictures whose names differ only
// in letter case, pictures named like the lesson's own files, and names an
// outside reader of a saved page can follow; each dropped on a page or
// imported with a gallery item, saved and opened again.

#include "CStringProp.h"
#include "CZipHelper.h"
#include "GermanProcessLocale.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "RegisterMediaAnnotations.h"
#include "Voxtal/XmlSchema.h"
#include "WorkingSetTestLesson.h"
#include "externaldataconverter.h"

#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A file dropped on the page, or a gallery item of entries whose one page
// shows a picture for every entry under "images/".
struct FileNamesDrop {
    // The name the file gets in the sources folder. For a package it names the zipped item, not
    // the pictures inside it.
    QString name;
    QByteArray bytes;
    // Paths inside the package with their bytes. An empty list makes Drop write `bytes` as a plain
    // file; otherwise `bytes` is ignored.
    std::vector<std::pair<QString, QByteArray>> entries;
};

// Each test drops files into `document`, saves it to a container under `sources` and examines the
// result, either through `reopened` or unpacked. Pictures are recognised by their bytes, so a test
// that calls Pictures must fill `named` first.
class WorkingSetFileNamesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMediaAnnotations(); }

    WorkingSetFileNamesTest()
    {
        document = mosaiq::test::MakeNewTestLesson();
        // A fresh UUID keeps tests that run at the same time out of each other's files.
        sources = QDir::temp().filePath("names-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(sources);
    }
    ~WorkingSetFileNamesTest() override
    {
        // Both lessons are released here because members are otherwise destroyed only after this
        // body, when the sources folder is already gone.
        reopened.reset();
        document.reset();
        QDir(sources).removeRecursively();
    }

    // The 40 by 30 size matches the image element Package writes and the points the renderer test
    // samples.
    static QByteArray Png(QRgb colour) { return WorkingSetTestLesson::PngBytes(colour, 40, 30); }
    QString Work(const boost::shared_ptr<CScrivletDocument>& lesson, const QString& name) const
    {
        return QString(lesson->GetWorkingDirectory().GetDirectoryPathString()) + "/" + name;
    }

    // Writes the entries to a folder, adds a page that refers to the pictures, and zips the folder
    // under the drop's name.
    QString Package(const FileNamesDrop& drop) const
    {
        // A new folder for each package, so that no entry of an earlier one is zipped along.
        const QString content = sources + "/content-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QByteArray page = "<svg>";
        for (const auto& entry : drop.entries) {
            const QString path = content + "/" + entry.first;
            // Entry names may hold a subfolder, as "images/A.png" does, which must exist before
            // the file is written.
            QDir().mkpath(QFileInfo(path).absolutePath());
            WorkingSetTestLesson::WriteBytes(path, entry.second);
            // The name goes into the attribute as it stands, so entries under "images/" must be
            // free of characters that XML or a URL treats specially.
            if (entry.first.startsWith("images/"))
                page += "<image x=\"0\" y=\"0\" width=\"40\" height=\"30\" xlink:href=\""
                    + entry.first.toUtf8() + "\"/>";
        }
        WorkingSetTestLesson::WriteBytes(content + "/page0.svg", page + "</svg>");
        const QString item = sources + "/" + drop.name;
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(item)));
        return item;
    }
    // Each drop in a converter of its own, as the user drops one after the
    // other, onto the lesson's page.
    void Drop(const FileNamesDrop& drop)
    {
        const QString file = drop.entries.empty()
            ? WorkingSetTestLesson::WriteBytes(sources + "/" + drop.name, drop.bytes)
            : Package(drop);
        CAtlArray<COrvanFilePath> files;
        files.Add(WorkingSetTestLesson::PathOf(file));
        CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
        CExternalDataConverter converter(false, 0, 0);
        converter.InitializeToTempFileManager(
            document->GetTempFileManager(), files, nullptr, nullptr, noPictures);
        CAtlArray<ANNOTATION_ID> ids;
        EXPECT_EQ(S_OK,
            converter.AddExternalDataToPage(
                PointF(0, 0), document, 0, false, false, ids, CAtlString(), false, false, true, false));
    }
    // What the file of every object on the lesson's page holds, by the
    // names given to the pictures' bytes, sorted.
    std::vector<std::string> Pictures(const boost::shared_ptr<CScrivletDocument>& lesson) const
    {
        const boost::shared_ptr<IScrivPageModel> page = lesson->GetPageListModel()->GetPageModel(
            CGroupHelper::GetIDFromIndex(lesson.get(), tagGROUPID(), 0));
        EXPECT_TRUE(page);
        std::vector<std::string> pictures;
        // EXPECT_TRUE does not stop the function, so the loop tests the page again; without a page
        // the list comes back empty.
        for (unsigned i = 0; page && i < page->GetForegroundAnnotationCount(); ++i) {
            CStringProp token(PROPERTYID(37));
            // The string read here is the token from which the lesson's file manager gives the
            // path of the object's file.
            page->GetForegroundAnnotationByIndex(i)->GetProperty(&token);
            const QByteArray bytes = WorkingSetTestLesson::ReadBytes(QString(
                lesson->GetTempFileManager()->GetPathNameForToken(token.m_Value).GetFilePathString()));
            // Bytes that match no known picture still get an entry, such as "12 other bytes for"
            // and the token, so a failed comparison shows the size and the object concerned.
            const QString other
                = QString("%1 other bytes for %2").arg(bytes.size()).arg(QString(token.m_Value));
            pictures.push_back(named.value(bytes, other).toStdString());
        }
        // Sorting makes the comparison independent of the order of objects on the page; expected
        // lists must be sorted as well.
        std::sort(pictures.begin(), pictures.end());
        return pictures;
    }
    // Returns the path even when saving failed, since the ASSERT macros cannot be used in a
    // function that returns a value.
    QString Save()
    {
        const QString target
            = sources + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".scrivlet";
        EXPECT_EQ(S_OK,
            document->SaveToScrivletFile(WorkingSetTestLesson::PathOf(target), nullptr, false, false, false));
        return target;
    }
    void Reopen(const QString& container)
    {
        // The second lesson gets a working folder of its own, because `document` is still open and
        // holds its folder.
        reopened = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
            CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(S_OK, reopened->OpenFile(WorkingSetTestLesson::PathOf(container), nullptr, true));
    }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CScrivletDocument> reopened;
    QString sources;
    // Labels keyed by a picture's whole content, so two pictures in one test must differ in their
    // bytes.
    QMap<QByteArray, QString> named;
};

TEST_F(WorkingSetFileNamesTest, EveryPictureKeepsItsOwnFile)
{
    const QByteArray red = Png(qRgb(200, 0, 0));
    const QByteArray green = Png(qRgb(0, 200, 0));
    struct Case {
        const char* label;
        std::vector<FileNamesDrop> drops;
    };
    const std::vector<Case> cases = {
        { "names that differ in case, dropped", { { "A.png", red, {} }, { "a.png", green, {} } } },
        { "a package's A.png beside the lesson's a.png",
            { { "a.png", green, {} }, { "item.galleryitem", {}, { { "images/A.png", red } } } } },
        { "the lesson's own names, dropped",
            { { "assessment.png", red, {} }, { "metadata.png", green, {} } } },
        { "the lesson's own names in a package",
            { { "item.galleryitem", {},
                { { "images/assessment.png", red }, { "images/metadata.png", green } } } } },
    };
    named = { { red, "red" }, { green, "green" } };
    // In alphabetical order, as Pictures returns them. One picture overwriting the other would
    // give the same label twice.
    const std::vector<std::string> both { "green", "red" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new lesson for each case, otherwise the pictures of earlier cases would be counted
        // too.
        document = mosaiq::test::MakeNewTestLesson();
        // The lesson's gradebook and question metadata, as its own writers
        // put them in its folder.
        const auto set = document->GetTempFileManager();
        CAtlString token;
        ASSERT_EQ(S_OK,
            set->InsertAssessmentXml(
                Voxtal::XmlSchema::NewDoc(u"<assessment><q id=\"1\"/></assessment>"), L"assessment", token));
        ASSERT_EQ(S_OK,
            set->InsertAssessmentXml(
                Voxtal::XmlSchema::NewDoc(
                    u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>"),
                L"metadata", token));
        // Both files are read before the drops, so that any change a picture makes to them shows
        // up byte for byte.
        const QByteArray gradebook = WorkingSetTestLesson::ReadBytes(Work(document, "assessment.xml"));
        const QByteArray metadata = WorkingSetTestLesson::ReadBytes(Work(document, "metadata.rdf"));
        // Makes sure the gradebook really was written; two empty reads would compare as equal.
        ASSERT_TRUE(gradebook.contains("<q id=\"1\"/>"));

        for (const FileNamesDrop& drop : c.drops)
            Drop(drop);
        EXPECT_EQ(both, Pictures(document)) << "both pictures made, each its own";
        EXPECT_TRUE(gradebook == WorkingSetTestLesson::ReadBytes(Work(document, "assessment.xml")))
            << "the gradebook changed";
        EXPECT_TRUE(metadata == WorkingSetTestLesson::ReadBytes(Work(document, "metadata.rdf")))
            << "the question metadata changed";

        Reopen(Save());
        EXPECT_EQ(both, Pictures(reopened)) << "both saved and read back";
        EXPECT_TRUE(gradebook == WorkingSetTestLesson::ReadBytes(Work(reopened, "assessment.xml")))
            << "the saved gradebook changed";
    }
}

// A saved page as an outside SVG renderer draws it: the picture the page
// names must be found under the name it gives. Saved under a decimal-comma
// locale, as a German desktop would.
TEST_F(WorkingSetFileNamesTest, SavedPageShowsPicturesNamedWithUrlCharacters)
{
    const QString renderer = QStandardPaths::findExecutable("rsvg-convert");
    if (renderer.isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    // Stands before the drop and the save so that both run under the locale, where a number like
    // 0.5 may be written as 0,5.
    const GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    const QRgb colour = qRgb(10, 120, 230);
    // In a URL "#" starts a fragment, "?" starts a query and "%41" stands for "A", so an unescaped
    // "100%41.png" would be looked for as "100A.png".
    for (const char* name : { "mein Bild \xC3\xBC #1.png", "frage?.png", "100%41.png" }) {
        SCOPED_TRACE(name);
        document = mosaiq::test::MakeNewTestLesson();
        Drop({ QString::fromUtf8(name), WorkingSetTestLesson::PngBytes(colour, 40, 30), {} });
        const QString unpacked = sources + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ASSERT_TRUE(CZipHelper::UnzipToFolder(WorkingSetTestLesson::PathOf(Save()),
            COrvanDirectoryPath(CAtlString(unpacked)), CZipHelper::UnpackLimits { 1u << 26, 100 }));
        const QStringList pages = QDir(unpacked).entryList({ "page*.svg" }, QDir::Files);
        // A new lesson has one page, so exactly one page file is expected.
        ASSERT_EQ(1, pages.size());
        const QString page = unpacked + "/" + pages[0];
        const QString drawn = unpacked + "/drawn.png";
        // Zero means the renderer started and succeeded; QProcess returns a negative value when it
        // cannot start or crashes.
        EXPECT_EQ(0, QProcess::execute(renderer, { page, "-o", drawn }));
        const QImage image(drawn);
        ASSERT_FALSE(image.isNull());
        // The picture is dropped at (0, 0), so (20, 15) is its centre. Setting the alpha bits
        // matches the opaque value qRgb gives.
        EXPECT_EQ(colour, image.pixel(20, 15) | 0xFF000000u)
            << QString::fromUtf8(WorkingSetTestLesson::ReadBytes(page)).toStdString();
        // The point (60, 45) lies outside the 40 by 30 picture, which rules out a drawing filled
        // with the colour all over.
        EXPECT_NE(colour, image.pixel(60, 45) | 0xFF000000u) << "beside the picture";
    }
}

} // namespace
