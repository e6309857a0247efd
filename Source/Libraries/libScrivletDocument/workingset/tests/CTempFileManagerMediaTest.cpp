// The Flash-video player folder, learning objects, the private clipboard
// format and documents written into a working set of its own.

#include "CAnnotationArray.h"
#include "CTiXmlParseGuard.h"
#include "FileSizeLimit.h"
#include "IAnnotation4Base.h"
#include "UnpackZWGToFolder.h"
#include "Voxtal/XmlSchema.h"
#include "WorkingSetTestLesson.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <tinyxml.h>

namespace {

// Gives each test a temporary root with three parts: "work", where the manager under test keeps
// its working set, "player", which holds the Flash player and its skins, and whatever source files
// the test writes beside them. The helpers take paths relative to that root. A test usually writes
// inputs, calls the manager, then reads the files under "work" straight from the disc, so it
// checks what was stored as well as what was returned.
class CTempFileManagerMediaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, while TearDown still runs;
        // resetting the empty pointer is then harmless.
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(Path("work"));
        QDir().mkpath(Path("player"));
        Write("player/videoplayer.swf", "FWS-player");
        Write("player/videoplayerskin.swf", "FWS-skin");
        Write("player/green.swf", "FWS-green");
        Write("secret", "outside");
        // The manager gets a null first argument and an empty attachments controller, so these
        // tests cover what it does without either.
        set = std::make_unique<CTempFileManager>(nullptr, boost::shared_ptr<CAttachmentsController>(),
            Dir("work"), File("player/videoplayer.swf"), File("player/videoplayerskin.swf"), Dir("player"));
    }
    // Ends the manager while the temporary root still exists, so any clean-up it does on its files
    // finds them in place.
    void TearDown() override { set.reset(); }

    QString Path(const QString& relative) const { return root.path() + "/" + relative; }
    COrvanFilePath File(const QString& relative) const { return COrvanFilePath(CAtlString(Path(relative))); }
    COrvanDirectoryPath Dir(const QString& relative) const
    {
        return COrvanDirectoryPath(CAtlString(Path(relative)));
    }
    // Creates missing parent folders first, so a test can name a nested file in one step. The
    // result is the path of the written file, which callers hand on to the manager.
    QString Write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        return WorkingSetTestLesson::WriteBytes(Path(relative), bytes);
    }
    QByteArray Read(const QString& relative) const { return WorkingSetTestLesson::ReadBytes(Path(relative)); }

    CAtlString Video(const QString& name)
    {
        CAtlString token;
        EXPECT_EQ(S_OK,
            set->CopyFileToWorkingSet(
                WorkingSetTestLesson::PathOf(Write("in/" + name, "FLV")), QFileInfo(name).baseName(), token));
        return token;
    }
    // The child element names of the written record, in order.
    static QStringList Children(const QByteArray& xml, TiXmlDocument& document)
    {
        // The document belongs to the caller, so its elements can still be read with Text after
        // this returns.
        CTiXmlParseGuard guard(false);
        EXPECT_TRUE(guard.Parse(document, xml.constData(), size_t(xml.size()))) << xml.toStdString();
        QStringList names;
        // A failed parse is recorded above without stopping the test, so a document with no root
        // gives an empty list instead of a null dereference.
        if (!document.RootElement())
            return names;
        for (TiXmlElement* child = document.RootElement()->FirstChildElement(); child;
             child = child->NextSiblingElement())
            names << QString::fromStdString(child->ValueStr());
        return names;
    }
    // Gives a null string when the root, the element or its text is absent, so a lacking element
    // and an empty one look alike; Children tells them apart.
    static QString Text(TiXmlDocument& document, const char* name)
    {
        TiXmlElement* element
            = document.RootElement() ? document.RootElement()->FirstChildElement(name) : nullptr;
        return element && element->GetText() ? QString::fromUtf8(element->GetText()) : QString();
    }
    // A zip package made with the zip utility from files below "pkg/<name>".
    QString Zip(const QString& name, const QString& folder) const
    {
        // The target is made a full path because zip runs in another working directory. Running
        // inside the folder keeps the entry names relative to it, so "content/index.html" is
        // stored without the temporary root.
        const QString target = Path(name);
        QProcess zip;
        zip.setWorkingDirectory(Path(folder));
        zip.start("/usr/bin/zip", { "-q", "-r", target, "." });
        // A zip utility that cannot be started or hangs for 30 seconds fails the test here, not
        // later as a puzzling refusal by the manager.
        EXPECT_TRUE(zip.waitForFinished(30000));
        EXPECT_EQ(0, zip.exitCode()) << zip.readAllStandardError().toStdString();
        return target;
    }
    // Takes the folder from the returned player path, because its name changes from call to call:
    // "video", then "video1".
    QString PlayingFolder(const COrvanFilePath& player) const
    {
        return QFileInfo(WorkingSetTestLesson::Text(player)).path();
    }

    // Declared before the manager, so it is destroyed after it; the folder must outlive the object
    // that works in it.
    QTemporaryDir root;
    std::unique_ptr<CTempFileManager> set;
};

TEST_F(CTempFileManagerMediaTest, WrapperWritesTheDefaultRecord)
{
    COrvanFilePath player;
    CAtlString properties;
    // SetUp writes no "videoplayer.properties", so this call has to create it beside the player
    // before it can build the record.
    ASSERT_EQ(S_OK, set->CreateSWFToWrapFLVVideo(Video("clip.flv"), player, properties, CAtlString()));
    // The missing properties file is made with the default record.
    EXPECT_TRUE(
        Read("player/videoplayer.properties").startsWith("<xmlproperties><autoPlay>false</autoPlay>"));
    const QString folder = PlayingFolder(player);
    EXPECT_EQ("video", QFileInfo(folder).fileName());
    EXPECT_EQ(QByteArray("FWS-player"), WorkingSetTestLesson::ReadBytes(folder + "/videoplayer.swf"));
    EXPECT_EQ(QByteArray("FWS-skin"), WorkingSetTestLesson::ReadBytes(folder + "/videoplayerskin.swf"));
    TiXmlDocument document;
    const QByteArray written = WorkingSetTestLesson::ReadBytes(folder + "/videoplayer.xml");
    // The order matters as well as the names: the settings come first, then the two values that
    // belong to this video, "title" and "contentPath".
    EXPECT_EQ((QStringList { "autoPlay", "autoRewind", "isLive", "maintainAspectRatio", "skinAutoHide",
                  "skin", "autoSize", "bufferTime", "volume", "clicktopause", "title", "contentPath" }),
        Children(written, document));
    EXPECT_EQ("clip", Text(document, "title"));
    // Compares folders, not file names: copying the clip again may or may not yield another file,
    // but both lie in the same folder of the working set.
    EXPECT_EQ(WorkingSetTestLesson::Text(
                  set->GetPathNameForToken(Video("clip.flv")).GetDirectoryPath().GetDirectoryPathString()),
        QFileInfo(Text(document, "contentPath")).path());
    // The returned properties are the text of the written record, title and path included, not the
    // stored defaults.
    EXPECT_EQ(QString::fromUtf8(written), QString(properties));

    // A second video gets a folder of its own.
    COrvanFilePath second;
    // The first folder still exists, so the name "video" is taken and the next one gets a number.
    ASSERT_EQ(S_OK, set->CreateSWFToWrapFLVVideo(Video("two.flv"), second, properties, CAtlString()));
    EXPECT_EQ("video1", QFileInfo(PlayingFolder(second)).fileName());
}

TEST_F(CTempFileManagerMediaTest, WrapperSkins)
{
    struct Case {
        const char* properties;
        const char* skin;
        // Expected child elements in file order. In the first case the empty "skin" is dropped
        // from its place and a new one comes after "title"; in the second the usable skin stays
        // where it was.
        QStringList order;
    };
    const Case cases[] = {
        { "<xmlproperties><volume>9</volume><skin></skin></xmlproperties>", "videoplayerskin.swf",
            { "volume", "title", "skin", "contentPath" } },
        { "<xmlproperties><skin>green.swf</skin><title>x</title></xmlproperties>", "green.swf",
            { "skin", "title", "contentPath" } },
        // A skin that names a path falls back to the player's own skin.
        { "<xmlproperties><skin>../../secret</skin></xmlproperties>", "videoplayerskin.swf",
            { "title", "skin", "contentPath" } },
    };
    // The cases share one manager, so the playing folders pile up; each case looks into the folder
    // its own call returned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        COrvanFilePath player;
        CAtlString properties;
        ASSERT_EQ(S_OK,
            set->CreateSWFToWrapFLVVideo(Video("clip.flv"), player, properties, CAtlString(c.properties)));
        const QString folder = PlayingFolder(player);
        TiXmlDocument document;
        EXPECT_EQ(c.order, Children(WorkingSetTestLesson::ReadBytes(folder + "/videoplayer.xml"), document));
        EXPECT_EQ(c.skin, Text(document, "skin"));
        // Lists the whole folder, so a skin copied in addition to the chosen one would fail the
        // case as surely as a lacking one. Both lists are sorted to make the comparison
        // independent of the order of creation.
        QStringList expected { "videoplayer.swf", "videoplayer.xml", c.skin };
        expected.sort();
        EXPECT_EQ(expected, QDir(folder).entryList(QDir::Files, QDir::Name));
    }
    EXPECT_FALSE(QFileInfo::exists(Path("work/playingvideos/secret")));
}

// The accented letter takes two bytes in UTF-8, so a record written in another encoding, or
// encoded twice, would come back with a different title or path.
TEST_F(CTempFileManagerMediaTest, WrapperWritesUtf8)
{
    COrvanFilePath player;
    CAtlString properties;
    ASSERT_EQ(S_OK, set->CreateSWFToWrapFLVVideo(Video("Vidéo.flv"), player, properties, CAtlString()));
    TiXmlDocument document;
    // Called to fill the document; the list of names is not needed here.
    Children(WorkingSetTestLesson::ReadBytes(PlayingFolder(player) + "/videoplayer.xml"), document);
    EXPECT_EQ(QString::fromUtf8("Vidéo"), Text(document, "title"));
    EXPECT_TRUE(Text(document, "contentPath").endsWith(QString::fromUtf8("Vidéo.flv")));
}

// Two leftover temporary files differ in age. The one dated two hours back must go, while the one
// just written must stay, as it could belong to a write still under way.
TEST_F(CTempFileManagerMediaTest, WrapperRemovesWhatAKilledPropertiesWriteLeft)
{
    const QByteArray stored = "<xmlproperties><volume>3</volume></xmlproperties>";
    Write("player/videoplayer.properties", stored);
    const QString left = Write("player/.videoplayer.properties.0badc0de.tmp", "<xmlprop");
    // Setting a file time in Qt needs an open file; this mode opens it without truncating its
    // contents.
    QFile old(left);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        old.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
    old.close();
    const QString young = Write("player/.videoplayer.properties.00c0ffee.tmp", "<xml");
    COrvanFilePath player;
    CAtlString properties;
    ASSERT_EQ(S_OK, set->CreateSWFToWrapFLVVideo(Video("clip.flv"), player, properties, CAtlString()));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(young));
    // Clearing the leftovers must not touch the settings already stored, nor replace them with the
    // defaults.
    EXPECT_EQ(stored, Read("player/videoplayer.properties"));
}

TEST_F(CTempFileManagerMediaTest, WrapperRefusesBadInput)
{
    COrvanFilePath player;
    // A marker value that shows whether a refused call writes to its output.
    CAtlString properties = L"untouched";
    EXPECT_EQ(E_INVALIDARG,
        set->CreateSWFToWrapFLVVideo(CAtlString(L"videos/none.flv"), player, properties, CAtlString()));
    EXPECT_EQ(E_INVALIDARG,
        set->CreateSWFToWrapFLVVideo(
            Video("clip.flv"), player, properties, CAtlString(L"<xmlproperties><a>")));
    // Holds both when the folder was never made and when it was made and emptied again, so either
    // way of refusing passes as long as no file stays behind.
    EXPECT_TRUE(QDir(Path("work/playingvideos/video")).isEmpty());
    EXPECT_EQ(QString("untouched"), QString(properties));
}

TEST_F(CTempFileManagerMediaTest, LearningObjectManifests)
{
    const QByteArray manifest = "<manifest><metadata><lom><general><title><langstring xml:lang=\"en\">Water "
                                "cycle</langstring></title></general></lom></metadata></manifest>";
    // The manifest lies in a subfolder and the package below ends in ".ZIP", so this one case
    // covers both the search below the package root and the upper-case extension.
    Write("course/content/imsmanifest.xml", manifest);
    Write("course/content/index.html", "<html/>");
    CAtlString title;
    EXPECT_TRUE(set->IsLearningObject(File(QFileInfo(Zip("course.ZIP", "course")).fileName()), title));
    EXPECT_EQ(QString("Water cycle"), QString(title));

    // The title here is not inside a "general" element, and that alone makes the package no
    // learning object.
    Write("nogeneral/imsmanifest.xml", "<manifest><title><langstring>T</langstring></title></manifest>");
    EXPECT_FALSE(set->IsLearningObject(File(QFileInfo(Zip("nogeneral.zip", "nogeneral")).fileName()), title));

    Write("notzip.zip", "not an archive");
    EXPECT_FALSE(set->IsLearningObject(File("notzip.zip"), title));

    // A manifest inflating beyond the cap is not read.
    Write("big/imsmanifest.xml",
        manifest + QByteArray(int(CTempFileManager::MaxLearningObjectManifestBytes), ' '));
    // The added spaces alone fill the cap, so the XML before them pushes the manifest over it.
    // Spaces after the root element keep it well formed, which leaves its size as the reason for
    // the refusal.
    EXPECT_FALSE(set->IsLearningObject(File(QFileInfo(Zip("big.zip", "big")).fileName()), title));
    // The same variable went through every call, so the refused package titled "T" did not
    // overwrite the title found first.
    EXPECT_EQ(QString("Water cycle"), QString(title));
}

TEST_F(CTempFileManagerMediaTest, LearningObjectStartPages)
{
    CAtlArray<CAtlString> uris;
    Write("both/index.html", "x");
    Write("both/ReloadContentPreview.htm", "x");
    COrvanDirectoryPath both = Dir("both");
    // With both pages present the preview page wins over "index.html", and one URI is returned,
    // not two.
    EXPECT_EQ(S_OK, set->GetLearningObjectUrisFromFolder(both, uris));
    ASSERT_EQ(1u, uris.GetCount());
    EXPECT_EQ("file://" + Path("both/ReloadContentPreview.htm"), QString(uris[0]));

    // Two pages and no index: the manifest decides.
    const QByteArray manifest = "<manifest><organizations default=\"org\"><organization identifier=\"org\">"
                                "<item identifierref=\"r1\"/><item identifierref=\"r2\"/></organization>"
                                "</organizations><resources><resource identifier=\"r2\" href=\"b.htm\"/>"
                                "<resource identifier=\"r1\" href=\"a.htm\"/></resources></manifest>";
    Write("two/a.htm", "x");
    Write("two/b.htm", "x");
    Write("two/imsmanifest.xml", manifest);
    COrvanDirectoryPath two = Dir("two");
    // The array is reused, so it is emptied before each call to make the counts speak for that
    // call alone.
    uris.RemoveAll();
    EXPECT_EQ(S_OK, set->GetLearningObjectUrisFromFolder(two, uris));
    ASSERT_EQ(2u, uris.GetCount());
    // The items name r1 and then r2, while the resources are listed the other way round. The
    // result follows the items: r1 leads to "a.htm" and r2 to "b.htm".
    EXPECT_EQ("file://" + Path("two/a.htm"), QString(uris[0]));
    EXPECT_EQ("file://" + Path("two/b.htm"), QString(uris[1]));

    // No closing "</organization>": the default identifier alone.
    Write("open/imsmanifest.xml",
        "<organizations default=\"org\"><organization identifier=\"org\"><item identifierref=\"r1\"/>"
        "<resource identifier=\"org\" href=\"start.htm\"/>");
    uris.RemoveAll();
    EXPECT_EQ(S_OK, set->GetLearningObjectUrisFromImsManifest(File("open/imsmanifest.xml"), uris));
    // The item's r1 has no resource and adds nothing; the default identifier "org" matches the
    // resource that leads to "start.htm".
    ASSERT_EQ(1u, uris.GetCount());
    EXPECT_EQ("file://" + Path("open/start.htm"), QString(uris[0]));

    // Start pages outside the package give no URI.
    for (const char* href : { "../../x.htm", "/etc/passwd", "http://orvan.example/x" }) {
        // One page climbs out of the folder, one is an absolute path and one has a scheme of its
        // own. The rest of the manifest resolves, from item r to resource r, so the href is what
        // decides.
        SCOPED_TRACE(href);
        Write("out/imsmanifest.xml",
            QByteArray(
                "<organizations default=\"o\"><organization identifier=\"o\"><item identifierref=\"r\"/>"
                "</organization><resource identifier=\"r\" href=\"")
                + href + "\"/>");
        uris.RemoveAll();
        EXPECT_EQ(E_FAIL, set->GetLearningObjectUrisFromImsManifest(File("out/imsmanifest.xml"), uris));
        EXPECT_EQ(0u, uris.GetCount());
    }
}

TEST_F(CTempFileManagerMediaTest, UnpackedLearningObjectStartsInItsSubfolder)
{
    Write("lo/content/imsmanifest.xml", "<manifest/>");
    Write("lo/content/index.htm", "x");
    CAtlArray<CAtlString> uris;
    ASSERT_EQ(
        S_OK, set->UnpackLearningObject(WorkingSetTestLesson::PathOf(Zip("lesson-object.zip", "lo")), uris));
    ASSERT_EQ(1u, uris.GetCount());
    // The folder is named after the package with six varying characters added, hence a pattern and
    // not a fixed path. The page is found in "content", where the manifest lies.
    EXPECT_TRUE(
        QRegularExpression("/lesson-object-[^/]{6}/content/index\\.htm$").match(QString(uris[0])).hasMatch())
        << QString(uris[0]).toStdString();
    EXPECT_EQ(E_FAIL,
        set->UnpackLearningObject(WorkingSetTestLesson::PathOf(Write("bad.zip", "no archive")), uris));

    // One the temporary folder cannot take (the file-size limit, as a disc
    // that fills) names the disc and leaves no folder.
    QByteArray noise(64 << 10, '\0');
    // A fixed seed gives the same bytes on every run; the 32-bit product wraps around by design.
    // Taking the top byte yields noise that zip can hardly shrink.
    quint32 seed = 5;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    Write("big/content/imsmanifest.xml", "<manifest/>");
    Write("big/content/index.htm", "x");
    Write("big/content/film.bin", noise);
    // Packed before the limit below is set, since the archive itself is larger than that limit
    // allows.
    const QString package = Zip("big-object.zip", "big");
    const QString unpacked = QString(
        COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Orvan Scrivlet").GetDirectoryPathString());
    // The temporary folder is shared with other runs, so the test compares its listing before and
    // after and does not expect it to be empty.
    const QStringList before = QDir(unpacked).entryList(QStringList("big-object*"), QDir::AllEntries);
    uris.RemoveAll();
    {
        // The limit of 16 KiB lets the manifest and the page through but not the 64 KiB film, so
        // unpacking can fail with files already written. The block ends the limit before the
        // checks that follow.
        const mosaiq::test::FileSizeLimit limit(16 << 10);
        EXPECT_EQ(
            HRESULT(0x80070070), set->UnpackLearningObject(WorkingSetTestLesson::PathOf(package), uris));
    }
    EXPECT_EQ(0u, uris.GetCount());
    EXPECT_EQ(before, QDir(unpacked).entryList(QStringList("big-object*"), QDir::AllEntries));
}

// Each unpacking has a folder of its own, so a second package of the same
// name shows its own start page; the folders go with the working set.
TEST_F(CTempFileManagerMediaTest, EachLearningObjectUnpacksIntoAFreshFolder)
{
    QStringList pages;
    for (const char* start : { "first.htm", "second.htm" }) {
        // Without this the second package would hold the first page as well.
        QDir(Path("lo")).removeRecursively();
        Write("lo/imsmanifest.xml", "<manifest/>");
        // Each page contains its own name, so its bytes later show which package it came from.
        Write(QString("lo/") + start, start);
        // The zip utility adds to an archive that exists and keeps its old entries, so the first
        // package has to go before the second is made.
        QFile::remove(Path("course.zip"));
        CAtlArray<CAtlString> uris;
        ASSERT_EQ(
            S_OK, set->UnpackLearningObject(WorkingSetTestLesson::PathOf(Zip("course.zip", "lo")), uris));
        ASSERT_EQ(1u, uris.GetCount());
        pages << QString(uris[0]).mid(7);
    }
    EXPECT_TRUE(pages[0].endsWith("/first.htm")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].endsWith("/second.htm")) << pages[1].toStdString();
    EXPECT_NE(QFileInfo(pages[0]).path(), QFileInfo(pages[1]).path());
    // Private to this user, as every folder of the temporary folder.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(pages[1]).path()).constData(), &st), 0);
    // The mask strips the file type and keeps the permission bits, the special ones included:
    // exactly read, write and search for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(pages[1]).path() + "/first.htm"));
    EXPECT_EQ(WorkingSetTestLesson::ReadBytes(pages[0]), "first.htm");

    // Ending the manager early lets the test see its clean-up; the reset in TearDown then finds an
    // empty pointer.
    set.reset();
    for (const QString& page : pages)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(page).path())) << page.toStdString();
}

TEST_F(CTempFileManagerMediaTest, DocumentsIntoTheWorkingSet)
{
    const Voxtal::XmlSchema::Doc document = Voxtal::XmlSchema::NewDoc(u"<assessment><q/></assessment>");
    ASSERT_TRUE(document);
    CAtlString token;
    // The name decides the file and its extension: "assessment" is stored as "assessment.xml" and,
    // further down, "metadata" as "metadata.rdf".
    EXPECT_EQ(S_OK, set->InsertAssessmentXml(document, CAtlString(L"assessment"), token));
    EXPECT_TRUE(Read("work/assessment.xml").contains("<q/>"))
        << WorkingSetTestLesson::Text(token).toStdString();
    const Voxtal::XmlSchema::Doc rdf = Voxtal::XmlSchema::NewDoc(u"<rdf/>");
    EXPECT_EQ(S_OK, set->InsertAssessmentXml(rdf, CAtlString(L"metadata"), token));
    EXPECT_TRUE(QFileInfo::exists(Path("work/metadata.rdf")));
    // Names are matched by case, so a capital letter is enough for a refusal.
    EXPECT_EQ(E_UNEXPECTED, set->InsertAssessmentXml(document, CAtlString(L"Assessment"), token));

    // An outside file of the same bytes never takes the lesson's place.
    const QByteArray written = Read("work/metadata.rdf");
    CAtlString copy;
    ASSERT_EQ(S_OK,
        set->CopyFileToWorkingSet(
            WorkingSetTestLesson::PathOf(Write("in/same.rdf", written)), L"same", copy));
    // By now two files hold these bytes. Were a stored file looked up by content alone, this could
    // return the token of "images/same.rdf"; the lesson's own name must win.
    EXPECT_EQ(S_OK, set->InsertAssessmentXml(rdf, CAtlString(L"metadata"), token));
    EXPECT_EQ(QString("metadata.rdf"), WorkingSetTestLesson::Text(token));
    EXPECT_EQ(written, Read("work/metadata.rdf"));
    EXPECT_EQ(QString("images/same.rdf"), WorkingSetTestLesson::Text(copy));
}

TEST_F(CTempFileManagerMediaTest, FlashPackageStartFile)
{
    struct Case {
        const char* startingFile; // null: no "startingfile.txt"
        HRESULT result;
        // Path of the start file below "zwg", or null where the call is refused and the output is
        // not looked at.
        const char* start;
    };
    const Case cases[] = {
        { nullptr, S_OK, "movie.swf" },
        { "movie.swf", S_OK, "movie.swf" },
        { "missing.swf", E_INVALIDARG, nullptr },
        { "../x.swf", E_INVALIDARG, nullptr },
    };
    // Makes "../x.swf" name a file that exists, so the refusal comes from its place outside the
    // folder and not from its absence.
    Write("x.swf", "outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startingFile ? c.startingFile : "none");
        // Clears the "startingfile.txt" of the case before, which would otherwise still be read.
        QDir(Path("zwg")).removeRecursively();
        Write("zwg/movie.swf", "FWS");
        if (c.startingFile)
            Write("zwg/startingfile.txt", c.startingFile);
        COrvanFilePath start;
        // No "p.zwg" is written here; the outcome rests on the files already placed in the folder.
        EXPECT_EQ(c.result, UnpackZWGToFolder(File("p.zwg"), Dir("zwg"), start));
        if (c.start) {
            EXPECT_EQ(Path(QString("zwg/") + c.start), WorkingSetTestLesson::Text(start));
        }
    }
}

TEST_F(CTempFileManagerMediaTest, PastedFlashGetsItsOwnFolder)
{
    CAtlString token;
    ASSERT_EQ(
        S_OK, set->AddFlashFile(WorkingSetTestLesson::PathOf(Write("in/movie.swf", "FWS")), token, true));
    const std::string href = MakeUTF8StringFromUnicodeString(token).GetString();
    const std::string xml = "<objects><flash x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"" + href
        + "\"/><flash xlink:href=\"flash/none/none.swf\"/></objects>";
    QStringList tokens;
    // Pastes the same text twice, each time from a fresh parse, because the call rewrites the
    // hrefs in the document it is given.
    for (int paste = 0; paste < 2; ++paste) {
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, xml.data(), xml.size()));
        set->CreateNewFoldersForFlashFiles(document.RootElement());
        TiXmlElement* first = document.RootElement()->FirstChildElement("flash");
        tokens << QString::fromUtf8(first->Attribute("xlink:href"));
        // An unknown token is left as it is, and nothing is made for it.
        EXPECT_STREQ("flash/none/none.swf", first->NextSiblingElement("flash")->Attribute("xlink:href"));
    }
    EXPECT_NE(tokens[0], tokens[1]);
    EXPECT_NE(QString::fromStdString(href), tokens[0]);
    for (const QString& pasted : tokens)
        EXPECT_EQ(QByteArray("FWS"),
            WorkingSetTestLesson::ReadBytes(
                WorkingSetTestLesson::Text(set->GetPathNameForToken(CAtlString(pasted)))));
    // The original folder and one for each of the two pastes; the unknown token added none.
    EXPECT_EQ(3, QDir(Path("work/flash")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A 3-D model pasted into its own lesson gets a copy of its model's
// folder too, at any depth of the paste, each paste a new one: two models
// never share one. An href that names no model folder stays as it is.
TEST_F(CTempFileManagerMediaTest, PastedModelGetsItsOwnFolder)
{
    // Written straight into the working folder. The texture in a subfolder shows later that the
    // whole tree is copied, not just the model file.
    Write("work/collada/model/m.dae", "dae");
    Write("work/collada/model/tex/t.png", "png");
    const auto model = [](const char* href) {
        return std::string("<g class=\"group\"><object3d><collada xlink:href=\"") + href
            + "\"/></object3d><image x=\"0\" y=\"0\" width=\"9\" height=\"9\"/></g>";
    };
    // Four models: one at the top, one nested a group deeper, one whose folder does not exist, and
    // one whose path contains "..". The first two should be copied.
    const std::string xml = "<objects>" + model("collada/model/m.dae") + "<g class=\"group\">"
        + model("collada/model/m.dae") + "</g>" + model("collada/none/m.dae")
        + model("collada/model/../m.dae") + "</objects>";
    QStringList hrefs;
    for (int paste = 0; paste < 2; ++paste) {
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, xml.data(), xml.size()));
        set->CreateNewFoldersForPastedModels(document.RootElement());
        TiXmlElement* top = document.RootElement()->FirstChildElement("g");
        TiXmlElement* group = top->NextSiblingElement("g");
        TiXmlElement* none = group->NextSiblingElement("g");
        const auto hrefOf = [](TiXmlElement* g) {
            return QString::fromUtf8(
                g->FirstChildElement("object3d")->FirstChildElement("collada")->Attribute("xlink:href"));
        };
        hrefs << hrefOf(top) << hrefOf(group->FirstChildElement("g"));
        EXPECT_EQ("collada/none/m.dae", hrefOf(none));
        EXPECT_EQ("collada/model/../m.dae", hrefOf(none->NextSiblingElement("g")));
    }
    // Two pastes of two models must leave four different hrefs; a shared folder would shorten the
    // list.
    hrefs.removeDuplicates();
    EXPECT_EQ(4, hrefs.size()) << hrefs.join(" ").toStdString();
    for (const QString& href : hrefs) {
        EXPECT_NE("collada/model/m.dae", href);
        QString texture = href;
        texture.replace("/m.dae", "/tex/t.png");
        EXPECT_EQ(QByteArray("dae"), WorkingSetTestLesson::ReadBytes(Path("work/" + href)));
        EXPECT_EQ(QByteArray("png"), WorkingSetTestLesson::ReadBytes(Path("work/" + texture)));
    }
    // The original and four copies, so neither of the hrefs left unchanged caused a folder to be
    // made.
    EXPECT_EQ(5, QDir(Path("work/collada")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Only a Flash movie's folder is copied for a pasted "flash" element: a
// token of a picture or an attachment (whose folder is the lesson's whole
// "images" or "attachments"), or one that names nothing, is left as it is.
TEST_F(CTempFileManagerMediaTest, PastedFlashCopiesOnlyMovieFolders)
{
    CAtlString picture;
    ASSERT_EQ(S_OK,
        set->CopyFileToWorkingSet(
            WorkingSetTestLesson::PathOf(Write("in/big.png", QByteArray(4096, 'p'))), L"big", picture));
    Write("work/attachments/report.pdf", "pdf");
    // A 3-D model's file lies in a folder of its own, as a movie's does.
    Write("work/collada/model/m.dae", "dae");
    // The report and the model were written directly to the disc; the check on the next line
    // proves that the model's token now resolves. It is therefore left alone for what it is, not
    // for being unknown.
    ASSERT_EQ(S_OK, set->InitializeFrom95ZipFile());
    ASSERT_FALSE(set->GetPathNameForToken(L"collada/model/m.dae").IsEmptyPath());
    for (const std::string& href : { std::string(MakeUTF8StringFromUnicodeString(picture).GetString()),
             std::string("file://attachments/report.pdf"), std::string("collada/model/m.dae"),
             std::string("flash/none/none.swf") }) {
        SCOPED_TRACE(href);
        std::string xml = "<objects>";
        // Twenty elements with the same href, so a copy made for each would be plain to see in
        // "work/flash".
        for (int i = 0; i < 20; ++i)
            xml += "<flash xlink:href=\"" + href + "\"/>";
        xml += "</objects>";
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, xml.data(), xml.size()));
        set->CreateNewFoldersForFlashFiles(document.RootElement());
        for (TiXmlElement* flash = document.RootElement()->FirstChildElement("flash"); flash;
             flash = flash->NextSiblingElement("flash"))
            EXPECT_EQ(href, flash->Attribute("xlink:href"));
        // An absent folder lists as empty too, so this holds whether or not "flash" itself was
        // created.
        EXPECT_EQ(QDir(Path("work/flash")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
}

} // namespace
