// Objects copied from one lesson in the library's own clipboard format and
// pasted into another: the files they name come from the lesson they were
// copied from, under fresh names, whatever the lesson pasted into holds
// under the same names; a file that cannot come fails the paste.

#include "CScrivletDocument.h"
#include "CXMLAnnotationHelper.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RecordingClipboard.h"
#include "RegisterMediaAnnotations.h"
#include "WorkingSetTestLesson.h"
#include "attachmentscontroller.h"
#include "externaldataconverter.h"
#include "tempfilemanager.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tinyxml.h>

namespace {

using mosaiq::test::RecordingClipboard;

// A new lesson of one page, with its working set.
struct PasteTestLesson {
    // The set is taken from the document just made, so document has to stay declared above set:
    // members are built in the order of their declaration.
    PasteTestLesson()
        : document(mosaiq::test::MakeNewTestLesson())
        , set(boost::dynamic_pointer_cast<CTempFileManager>(document->GetTempFileManager()))
    {
        // A failed expectation is only recorded and the constructor goes on; the helpers below use
        // set without asking again.
        EXPECT_TRUE(set);
    }
    QString Work() const { return QString(set->GetWorkingDirectory().GetDirectoryPathString()); }
    // A file of the lesson under the token its copy gets.
    CAtlString Take(const QString& file, const wchar_t* base)
    {
        // The token comes back through the last argument. A failed copy is recorded as a test
        // failure, and the callers that depend on the name compare the token as well.
        CAtlString token;
        EXPECT_EQ(S_OK, set->CopyFileToWorkingSet(WorkingSetTestLesson::PathOf(file), base, token));
        return token;
    }
    QByteArray Bytes(const CAtlString& token)
    {
        // The token is resolved by the working set instead of being joined to the folder by hand,
        // so a check on the bytes also checks that the token leads to a file.
        return WorkingSetTestLesson::ReadBytes(QString(set->GetPathNameForToken(token).GetFilePathString()));
    }
    boost::shared_ptr<IScrivPageModel> FirstPage()
    {
        // Index 0 is looked up under a default group id, and the id found that way gives the page
        // model.
        return document->GetPageListModel()->GetPageModel(
            CGroupHelper::GetIDFromIndex(document.get(), tagGROUPID(), 0));
    }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CTempFileManager> set;
};

// The picture token a page object writes ("images/...").
CAtlString PasteTestHref(IAnnotation4Base* object)
{
    // The object is written out as XML and the reference read from the text, so the tests see the
    // token as a saved page would carry it.
    CAtlStringA xml;
    CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT);
    // The first xlink:href in the text is taken, which is enough for an object with a single
    // reference. Without a match the answer is an empty string, and the comparison in the test
    // then fails.
    const QRegularExpressionMatch found
        = QRegularExpression("xlink:href=\"([^\"]*)\"").match(QString::fromUtf8(xml.GetString()));
    return found.hasMatch() ? CAtlString(found.captured(1)) : CAtlString();
}

class ExternalDataConverterPasteTest : public testing::Test {
protected:
    // Done once for the whole suite, before its first test, since the pasted markup has to be
    // turned into page objects.
    static void SetUpTestSuite() { RegisterMediaAnnotations(); }

    // Pastes the clipboard onto the first page of the lesson; the ids of
    // what was placed.
    HRESULT Paste(PasteTestLesson& into, RecordingClipboard& clipboard, CAtlArray<ANNOTATION_ID>& ids)
    {
        // The converter lives only for this call. Whatever the tests check after Paste has
        // therefore outlasted the converter and the files it staged.
        CExternalDataConverter converter(false, 0, 0);
        const HRESULT read
            = converter.InitializeToTempFileManager(into.set, &clipboard, nullptr, nullptr, noPictures);
        // Placing is tried even when reading failed, so that a failed read is shown to place
        // nothing instead of merely being skipped.
        const HRESULT placed = converter.AddExternalDataToPage(
            PointF(0, 0), into.document, 0, false, false, ids, CAtlString(), false, false, true, false);
        // Only failure or success is compared, not the code. When reading fails its own code is
        // returned, which is the one that says why.
        EXPECT_EQ(FAILED(read), FAILED(placed)) << "the reading and the placing agree";
        return FAILED(read) ? read : placed;
    }

    // Holds the outside files and the saved lessons of one test; the folder is removed with the
    // fixture.
    QTemporaryDir sources;
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
};

// The href is the token Take gives a file copied under the base name p, so the same text names a
// file in the source and, in some cases, another one in the target.
const char kPasteTestPicture[]
    = "<objects><image x=\"120\" y=\"40\" width=\"16\" height=\"12\" xlink:href=\"images/p.png\"/></objects>";

TEST_F(ExternalDataConverterPasteTest, APictureFromAnotherLessonComesWithItsOwnFile)
{
    // Two colours give two different files, so the bytes alone tell whose picture a token leads
    // to.
    const QByteArray red = WorkingSetTestLesson::PngBytes(qRgb(200, 0, 0));
    const QByteArray blue = WorkingSetTestLesson::PngBytes(qRgb(0, 0, 200));
    struct Case {
        const char* name;
        // When set, images/p.png is already taken in the target, and the pasted picture has to get
        // another token.
        bool targetHasItsOwn;
        bool sourceSaved; // named by its file, else by its working folder
    };
    for (const Case c : { Case { "beside the target's own p.png", true, false },
             Case { "into a lesson without one", false, false },
             Case { "from a saved lesson", true, true } }) {
        SCOPED_TRACE(c.name);
        // Both lessons are held by pointer because the case closes them one after the other before
        // the saved file is opened again.
        auto source = std::make_unique<PasteTestLesson>();
        auto target = std::make_unique<PasteTestLesson>();
        // Asserted because the clipboard text names exactly this token; under another one the
        // paste would look for a file the source does not have.
        ASSERT_EQ(CAtlString(L"images/p.png"),
            source->Take(WorkingSetTestLesson::WriteBytes(sources.path() + "/p.png", red), L"p"));
        if (c.targetHasItsOwn) {
            // The same outside path is written again in blue. This has to come after the source
            // took its copy, or both lessons would hold the same picture.
            ASSERT_EQ(CAtlString(L"images/p.png"),
                target->Take(WorkingSetTestLesson::WriteBytes(sources.path() + "/p.png", blue), L"p"));
        }
        RecordingClipboard clipboard;
        clipboard.privateFormat = CAtlStringA(kPasteTestPicture);
        if (c.sourceSaved) {
            // The lesson is written to a file and then told its name, so that the path on the
            // clipboard and the name of the open document agree.
            const QString file = sources.path() + "/source.scrivlet";
            ASSERT_EQ(S_OK,
                source->document->SaveToScrivletFile(
                    WorkingSetTestLesson::PathOf(file), nullptr, false, false, false));
            // As the host names a lesson it saved.
            source->document->SetNewFileName(WorkingSetTestLesson::PathOf(file));
            clipboard.sourceFilePath = CAtlString(file);
        } else {
            // A lesson that has not been saved has no file to be named by; its working folder
            // stands for it on the clipboard.
            clipboard.sourceFilePath = source->set->GetWorkingDirectory().GetDirectoryPathString();
        }

        CAtlArray<ANNOTATION_ID> ids;
        ASSERT_EQ(S_OK, Paste(*target, clipboard, ids));
        ASSERT_EQ(1u, ids.GetCount());
        // The id handed back by the paste leads to the object on the page, and the object's own
        // markup gives the token it now uses.
        const CAtlString pasted = PasteTestHref(target->FirstPage()->FindInMasterList(ids[0]));
        EXPECT_EQ(red, target->Bytes(pasted)) << QString(pasted).toStdString();
        if (c.targetHasItsOwn) {
            // Checked only where the name was taken. In a lesson without a p.png the case leaves
            // open which token the picture gets.
            EXPECT_NE(CAtlString(L"images/p.png"), pasted);
            EXPECT_EQ(blue, target->Bytes(L"images/p.png")) << "the target's own picture stays";
        }
        EXPECT_EQ(red, source->Bytes(L"images/p.png")) << "the source is left as it was";

        // The source closes; the target saved and opened again shows the
        // pasted picture still.
        source.reset();
        // From here on the picture can come only from the target's saved file, as neither the
        // source nor the first target is open any more.
        const QString saved = sources.path() + "/target.scrivlet";
        ASSERT_EQ(S_OK,
            target->document->SaveToScrivletFile(
                WorkingSetTestLesson::PathOf(saved), nullptr, false, false, false));
        target.reset();
        // A new document with a folder of its own reads the file, so a reference still pointing
        // into an old working folder would not be found.
        const boost::shared_ptr<CScrivletDocument> reopened
            = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
                CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(S_OK, reopened->OpenFile(WorkingSetTestLesson::PathOf(saved), nullptr, false));
        const boost::shared_ptr<IScrivPageModel> page = reopened->GetPageListModel()->GetPageModel(
            CGroupHelper::GetIDFromIndex(reopened.get(), tagGROUPID(), 0));
        ASSERT_TRUE(page);
        // Exactly one object: the paste neither doubled the picture nor lost it on the way through
        // the file.
        ASSERT_EQ(1u, page->GetForegroundAnnotationCount());
        const CAtlString token = PasteTestHref(page->GetForegroundAnnotationByIndex(0));
        EXPECT_EQ(red,
            WorkingSetTestLesson::ReadBytes(
                QString(reopened->GetTempFileManager()->GetPathNameForToken(token).GetFilePathString())));
        // The next case saves under the same name and should start without the file of this one.
        QFile::remove(saved);
    }
}

// No lesson to take the picture from, or a file that is not in it: the
// paste fails and says why, and places nothing.
TEST_F(ExternalDataConverterPasteTest, APictureWhoseFileCannotComeFailsThePaste)
{
    const QByteArray blue = WorkingSetTestLesson::PngBytes(qRgb(0, 0, 200));
    // The three flags decide whether the lesson named is still open, whether it holds p.png, and
    // whether the clipboard names the source lesson at all.
    struct Case {
        const char* name;
        bool sourceOpen;
        bool sourceHasTheFile;
        bool namedAsThisLesson;
    };
    // In the last case the source is open and holds p.png, but the clipboard does not name it. The
    // picture is then looked for in the target, which has only q.png, and the paste fails.
    for (const Case c : { Case { "a lesson closed since", false, true, false },
             Case { "a file the source lesson does not hold", true, false, false },
             Case { "a file this lesson does not hold", true, true, true } }) {
        SCOPED_TRACE(c.name);
        PasteTestLesson target;
        // With q.png the target's images folder is not empty, so the comparison at the end would
        // notice a file removed as well as one added.
        target.Take(WorkingSetTestLesson::WriteBytes(sources.path() + "/q.png", blue), L"q");
        auto source = std::make_unique<PasteTestLesson>();
        if (c.sourceHasTheFile)
            source->Take(WorkingSetTestLesson::WriteBytes(sources.path() + "/p.png", blue), L"p");
        RecordingClipboard clipboard;
        clipboard.privateFormat = CAtlStringA(kPasteTestPicture);
        // The path has to be read while the source is still there; the closed case drops the
        // lesson just below and keeps only its path.
        if (!c.namedAsThisLesson)
            clipboard.sourceFilePath = source->set->GetWorkingDirectory().GetDirectoryPathString();
        if (!c.sourceOpen)
            source.reset();
        // Listed after all the setting up and right before the paste, so that a difference can
        // come only from the paste. entryList sorts by name, which makes the two lists comparable.
        const QStringList before = QDir(target.Work() + "/images").entryList(QDir::Files);
        CAtlArray<ANNOTATION_ID> ids;
        // The particular code is expected, not just a failure, so that a paste failing for another
        // reason does not pass for this one.
        EXPECT_EQ(CTempFileManager::E_PASTED_FILE_MISSING, Paste(target, clipboard, ids));
        EXPECT_TRUE(ids.IsEmpty());
        EXPECT_EQ(0u, target.FirstPage()->GetForegroundAnnotationCount());
        EXPECT_EQ(before, QDir(target.Work() + "/images").entryList(QDir::Files)) << "nothing taken in";
    }
}

// Every kind of reference a page object makes to a lesson's file, pasted
// from another lesson holding files of the same names as this one: each
// comes under a reference of this lesson that leads to the source's bytes,
// a movie's and a model's folder whole and once.
TEST_F(ExternalDataConverterPasteTest, EveryKindOfFileComesFromTheSourceLesson)
{
    // Both lessons get the same paths with different contents. The mark inside each file then
    // tells which lesson it came from.
    PasteTestLesson source;
    PasteTestLesson target;
    const auto fill = [&](PasteTestLesson& lesson, const QByteArray& mark) {
        const QString work = lesson.Work();
        // The nested folders are made first, as the files below are written straight into them and
        // not through the working set.
        for (const char* folder : { "/flash/movie", "/collada/model/textures", "/html/page", "/attachments" })
            QDir().mkpath(work + folder);
        WorkingSetTestLesson::WriteBytes(work + "/flash/movie/m.swf", "FWS" + mark);
        WorkingSetTestLesson::WriteBytes(work + "/flash/movie/data.xml", "<d>" + mark + "</d>");
        WorkingSetTestLesson::WriteBytes(work + "/collada/model/m.dae", "model " + mark);
        WorkingSetTestLesson::WriteBytes(work + "/collada/model/textures/t.png", "texture " + mark);
        WorkingSetTestLesson::WriteBytes(work + "/html/page/index.html", "<p>" + mark + "</p>");
        WorkingSetTestLesson::WriteBytes(work + "/attachments/report.pdf", "report " + mark);
        WorkingSetTestLesson::WriteBytes(work + "/sounds/s.mp3", "ID3" + mark);
        // Called once the files are in place, since they were put into the working folder behind
        // the set's back.
        EXPECT_EQ(S_OK, lesson.set->InitializeFrom95ZipFile());
    };
    fill(source, "source");
    fill(target, "target");
    TiXmlDocument xml;
    // The markup mixes references at the top level and inside groups, two files of one model
    // folder, a folder as a whole, one sound in two spellings, and two links that name no file of
    // a lesson.
    xml.Parse("<objects>"
              "<flash xlink:href=\"flash/movie/m.swf\"/>"
              "<g><object3d><collada xlink:href=\"collada/model/m.dae\"/></object3d></g>"
              "<g><image xlink:href=\"collada/model/textures/t.png\"/></g>"
              "<foreignObject xlink:href=\"html/page\"/>"
              "<rect soundtoken=\"sounds/s.mp3\" shortcut=\"file://attachments/report.pdf\"/>"
              "<rect soundtoken=\"sounds/./s.mp3\"/>"
              "<a xlink:href=\"http://orvan.example/\"><rect shortcut=\"page://page1.svg\"/></a>"
              "</objects>");
    // A text that does not parse may leave no root element, and everything below starts from it.
    ASSERT_TRUE(xml.RootElement());
    // Starts as false, so the true expected afterwards must have been set by the call.
    bool copied = false;
    // The references are rewritten in the XML tree itself; the elements read below are the same
    // ones, now with the target's tokens.
    ASSERT_EQ(S_OK,
        target.set->TakeInPastedFiles(
            xml.RootElement(), source.set->GetWorkingDirectory().GetDirectoryPathString(), copied));
    EXPECT_TRUE(copied);

    TiXmlElement* root = xml.RootElement();
    // A missing element or attribute gives an empty string, so a lost reference shows up as a
    // failed comparison and not as a crash.
    const auto attribute = [](TiXmlElement* element, const char* name) {
        const char* value = element ? element->Attribute(name) : nullptr;
        return value ? CAtlString(QString::fromUtf8(value)) : CAtlString();
    };
    TiXmlElement* flash = root->FirstChildElement("flash");
    TiXmlElement* model
        = root->FirstChildElement("g")->FirstChildElement("object3d")->FirstChildElement("collada");
    // The texture sits in the second g, the model in the first.
    TiXmlElement* texture = root->FirstChildElement("g")->NextSiblingElement("g")->FirstChildElement("image");
    TiXmlElement* page = root->FirstChildElement("foreignObject");
    // Only direct children are searched: this is the rect with both the sound and the attachment,
    // its next sibling is the one spelt with "./", and the rect inside the link is not reached.
    TiXmlElement* rect = root->FirstChildElement("rect");
    const struct {
        const char* what;
        CAtlString reference;
        const char* old;
        QByteArray bytes;
    } expected[] = {
        { "movie", attribute(flash, "xlink:href"), "flash/movie/m.swf", "FWSsource" },
        { "model", attribute(model, "xlink:href"), "collada/model/m.dae", "model source" },
        { "texture", attribute(texture, "xlink:href"), "collada/model/textures/t.png", "texture source" },
        { "sound", attribute(rect, "soundtoken"), "sounds/s.mp3", "ID3source" },
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        // The target already holds each old name with other bytes, so a reference left unchanged
        // would lead to the wrong file.
        EXPECT_NE(CAtlString(QString(e.old)), e.reference);
        // Not every token need be known by name to the set; where this lookup gives no path, the
        // one built from the token itself is used.
        const QString path = QString(target.set->GetPathNameForToken(e.reference).GetFilePathString());
        const QString fallback
            = QString(target.set->CreateAbsoluteFilePathFromToken(e.reference).GetFilePathString());
        EXPECT_EQ(e.bytes, WorkingSetTestLesson::ReadBytes(path.isEmpty() ? fallback : path))
            << QString(e.reference).toStdString();
    }
    // One file however it is spelt, and it came once.
    EXPECT_EQ(QString(attribute(rect, "soundtoken")),
        QString(attribute(rect->NextSiblingElement("rect"), "soundtoken")));
    // Two files: the target's own s.mp3 and one copy from the source. Taking the second spelling
    // for another file would make it three.
    EXPECT_EQ(2, QDir(target.Work() + "/sounds").entryList(QDir::Files).size());
    // The movie's folder came whole, and one model folder serves both.
    const QString movieFolder = QFileInfo(
        QString(target.set->GetPathNameForToken(attribute(flash, "xlink:href")).GetFilePathString()))
                                    .path();
    // No reference names data.xml, so it can have come only along with the folder of the movie.
    EXPECT_EQ(QByteArray("<d>source</d>"), WorkingSetTestLesson::ReadBytes(movieFolder + "/data.xml"));
    // Section 1 is the folder below collada, "model" in "collada/model/m.dae". Equal names mean
    // that the texture lies in the copy of the folder the model uses.
    EXPECT_EQ(QString(attribute(model, "xlink:href")).section('/', 1, 1),
        QString(attribute(texture, "xlink:href")).section('/', 1, 1));
    // This token names a folder, so the page's file is appended to the path it resolves to.
    const CAtlString html = attribute(page, "xlink:href");
    EXPECT_NE(CAtlString(L"html/page"), html);
    EXPECT_EQ(QByteArray("<p>source</p>"),
        WorkingSetTestLesson::ReadBytes(
            QString(target.set->GetPathNameForToken(html).GetFilePathString()) + "/index.html"));
    // The attachment keeps its scheme in the attribute, and the set is asked with the whole value.
    const CAtlString attachment = attribute(rect, "shortcut");
    EXPECT_NE(CAtlString(L"file://attachments/report.pdf"), attachment);
    EXPECT_EQ(QByteArray("report source"),
        WorkingSetTestLesson::ReadBytes(
            QString(target.set->GetPathNameForToken(attachment).GetFilePathString())));
    // What names no lesson file stays as it was.
    EXPECT_STREQ("http://orvan.example/", root->FirstChildElement("a")->Attribute("xlink:href"));
    EXPECT_STREQ(
        "page://page1.svg", root->FirstChildElement("a")->FirstChildElement("rect")->Attribute("shortcut"));
    // The target's own files of those names are untouched, and the source
    // lesson gained nothing.
    EXPECT_EQ(QByteArray("FWStarget"), WorkingSetTestLesson::ReadBytes(target.Work() + "/flash/movie/m.swf"));
    EXPECT_EQ(QByteArray("report target"),
        WorkingSetTestLesson::ReadBytes(target.Work() + "/attachments/report.pdf"));
    // A copy made on the wrong side would stand beside movie as a second folder.
    EXPECT_EQ(QStringList({ "movie" }),
        QDir(source.Work() + "/flash").entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    // An absent folder lists as empty too, so it does not matter whether the stage goes with or
    // without its parent.
    EXPECT_TRUE(
        QDir(target.Work() + "/fixupscratch").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the paste's stage goes";
}

} // namespace
