// The manifest a lesson's working folder holds, with its metadata and
// preview, as the crash-recovery side writes it and the reader takes it.

#include "CCrashRecovery.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryTheme.h"
#include "CGalleryThemeHelper.h"
#include "CZipHelper.h"
#include "CrashRecoveryTestLesson.h"
#include "GermanProcessLocale.h"
#include "IAttachmentsModel.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IPublicAttachmentInfo.h"
#include "IScrivletThemeController.h"
#include "IStream.h"
#include "attachmentsmodel.h"
#include "eThemeScope.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <tinyxml.h>
#include <unistd.h>

using crashrecoverytest::Lesson;
using crashrecoverytest::Page;
using crashrecoverytest::Text;

namespace {

// Writes a lesson's manifest, metadata and preview into its working folder and compares them with
// exact text, or parses the manifest back. Set-up binds a CCrashRecovery to the fixture's lesson
// and folder. Some tests call its WriteOutFileManifest directly, while others reach the manifest
// through page writes, theme changes or a save to a file. The helper classes supply conditions a
// normal lesson does not: a file size limit that makes writes fail, a count of renames into the
// folder, and attachments of arbitrary kinds. The client version text is shared by the whole
// process, so tear-down resets it.
class CrashRecoveryManifest : public Lesson {
protected:
    // The base set-up has to come first, because the recovery object is given the document's raw
    // pointer and its working folder.
    void SetUp() override
    {
        Lesson::SetUp();
        recovery = std::make_unique<CCrashRecovery>(document.get(), document->GetWorkingDirectory());
    }
    // The version is set through a static call and would otherwise outlive the test.
    // OneGroupOfTwoPagesWithoutMedia compares the whole manifest and expects no filesource
    // attribute, so a version left behind by another test would break it.
    void TearDown() override { CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA()); }

    // The manifest between its "resources" tags.
    std::string resources() const
    {
        // The 11 skipped characters are the length of the opening tag "<resources>". When either
        // tag is missing the whole text comes back, so a failed search still prints something
        // useful.
        const std::string text = read("imsmanifest.xml").toStdString();
        const size_t from = text.find("<resources>");
        const size_t to = text.find("</resources>");
        return from == std::string::npos || to == std::string::npos ? text
                                                                    : text.substr(from + 11, to - from - 11);
    }
    QString work(const char* relative) const { return path(relative); }
    CAtlString wide(const QString& text) const { return CAtlString(text.toStdWString().c_str()); }
    // Creates the parent folders as needed and writes a single byte, since the tests look at where
    // a file lies and not at what it holds. True means that both the open and the write succeeded.
    bool touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile out(path(relative));
        return out.open(QIODevice::WriteOnly) && out.write("x", 1) == 1;
    }

    // A theme item made from a page of a lesson of its own.
    COrvanFilePath item(const wchar_t* name)
    {
        // The source lesson is made on first use and then kept for the rest of the test, because
        // the theme holds only a raw pointer to it. Later items are made from the same lesson
        // under other names.
        if (!themeSource)
            themeSource = mosaiq::test::MakeNewTestLesson();
        CGalleryTheme theme;
        theme.m_document = themeSource.get();
        theme.m_pageId = Page(0);
        theme.m_themeName = name;
        const COrvanFilePath made = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. On failure the caller still receives the empty path.
        EXPECT_FALSE(made.IsEmptyPath());
        return made;
    }

    // Holds the document by raw pointer. Members of a derived class are destroyed before those of
    // its base, so this object goes before the fixture lets go of the lesson.
    std::unique_ptr<CCrashRecovery> recovery;
    boost::shared_ptr<CScrivletDocument> themeSource;
};

// Every write past the limit fails as on a full disk (root too).
class CrashRecoveryFileSizeLimit {
public:
    // The order matters: SIGXFSZ is ignored before the limit drops, because its default action
    // ends the process. Once it is ignored, a write past the limit returns an error that the code
    // under test can handle.
    explicit CrashRecoveryFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = m_old;
        // Lowers the soft limit and leaves the hard one alone, so the destructor can raise it
        // again without special rights.
        cut.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undoes the constructor in reverse. The limit goes back up before the old signal handler
    // returns, so at no moment can a write past the low limit end the process.
    ~CrashRecoveryFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // What is saved here belongs to the whole process: while the object lives, the limit applies
    // to any file the process writes. Keep its scope down to the write under test.
    rlimit m_old {};
    void (*m_handler)(int) = nullptr;
};

// An attachment of any kind, as a model other than the lesson's own may
// hand out (the lesson's refuses kinds it does not know).
class CrashRecoveryAttachment : public IPublicAttachmentInfo {
public:
    // The kind is stored as given, without a check, so a test can pass a value outside the known
    // ones. Kind, name and href are the data the manifest expectations rest on; the remaining
    // getters return zero or empty objects.
    CrashRecoveryAttachment(ATTACHMENT_TYPE type, const wchar_t* name, const wchar_t* href)
        : m_type(type)
        , m_name(name)
        , m_href(href)
    {
    }
    ATTACHMENT_TYPE GetAttachmentType() override { return m_type; }
    CAtlString GetDisplayName() override { return m_name; }
    CAtlString GetHREF() override { return m_href; }
    unsigned long GetSize() override { return 0; }
    CAtlString GetIcon() override { return CAtlString(); }
    COrvanFilePath GetRawFilePath() override { return COrvanFilePath(); }
    HRESULT SaveToXML(IORVANXMLWriter*, XSAVE) override { return E_NOTIMPL; }
    CComPtr<IStream> GetStream() override { return CComPtr<IStream>(); }

private:
    ATTACHMENT_TYPE m_type;
    CAtlString m_name;
    CAtlString m_href;
};

class CrashRecoveryAttachments : public IAttachmentsModel {
public:
    // An attachment's id is its position in this list, so inserting or removing in the middle
    // changes the ids of those after it. Tests fill the list directly.
    std::vector<boost::shared_ptr<IPublicAttachmentInfo>> list;

    // Ids are positions written as decimal text: a list of five gives "0" to "4".
    // GetAttachmentInfo turns them back into numbers, so the two methods must change together.
    void GetAttachmentIDs(CAtlArray<tagATTACHMENT_ID>& ids) override
    {
        for (size_t i = 0; i < list.size(); ++i)
            ids.Add(tagATTACHMENT_ID(CAtlString(std::to_wstring(i).c_str())));
    }
    HRESULT GetAttachmentInfo(tagATTACHMENT_ID id, boost::shared_ptr<IPublicAttachmentInfo>* info) override
    {
        // Reverses the numbering of GetAttachmentIDs. A position past the end, or a null result
        // pointer, gives E_INVALIDARG, while text that is not a number makes std::stoul throw.
        const size_t at = size_t(std::stoul(std::wstring(id.GetString())));
        if (!info || at >= list.size())
            return E_INVALIDARG;
        *info = list[at];
        return S_OK;
    }
    CComPtr<IStream> GetFileStream(tagATTACHMENT_ID) override { return CComPtr<IStream>(); }
    tagATTACHMENT_ID FindFile(const CAtlString&, ATTACHMENT_TYPE) override { return tagATTACHMENT_ID(); }
    tagATTACHMENT_ID FindFile(const CAtlString&) override { return tagATTACHMENT_ID(); }
    bool HasOnlyShortcutAttachments() override { return false; }
    unsigned GetNumberOfAttachments() override { return unsigned(list.size()); }
    CAtlString GetAttachmentsFolder() override { return CAtlString(); }
};

// Replaces the lesson's attachment model by overriding its virtual getter, so that a recovery
// object given this lesson lists what the test put in. The rest of the lesson behaves as usual.
class CrashRecoveryLessonWithAttachments : public CScrivletDocument {
public:
    using CScrivletDocument::CScrivletDocument;
    boost::shared_ptr<IAttachmentsModel> GetAttachmentsModel() override { return attachments; }
    // Initialised here because the constructors are inherited. It does not exist yet while the
    // base constructor runs, and a call to GetAttachmentsModel from there would reach the base
    // version.
    boost::shared_ptr<CrashRecoveryAttachments> attachments = boost::make_shared<CrashRecoveryAttachments>();
};

TEST_F(CrashRecoveryManifest, OneGroupOfTwoPagesWithoutMedia)
{
    // The comparison below names page1.svg, so the new page must get exactly that id.
    ASSERT_EQ(addPage(), Page(1));
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    // Compares the whole text, so the order of elements and attributes counts too. Both pages are
    // listed twice, once under their group and once under "pages", each time with the first page
    // as the href. Kinds without files still get an empty resource element.
    EXPECT_EQ(read("imsmanifest.xml").toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<manifest identifier=\"id1\" version=\"2006-01\" xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
        "xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\" "
        "xmlns:orvanscrivlet=\"http://orvan.example/2006-01/scrivlet\" "
        "xmlns:orvangallery=\"http://orvan.example/2006-01/gallery\">"
        "<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion>"
        "<adlcp:location>metadata.xml</adlcp:location></metadata>"
        "<organizations><organization id=\"pagegroups\">"
        "<item id=\"group0\" identifierref=\"group0_pages\"><title>Group1</title></item>"
        "</organization></organizations><resources>"
        "<resource identifier=\"group0_pages\" href=\"page0.svg\" type=\"webcontent\" "
        "adlcp:scormType=\"asset\">"
        "<file href=\"page0.svg\"/><file href=\"page1.svg\"/></resource>"
        "<resource identifier=\"pages\" href=\"page0.svg\" type=\"webcontent\" adlcp:scormType=\"asset\">"
        "<file href=\"page0.svg\"/><file href=\"page1.svg\"/></resource>"
        "<resource identifier=\"images\"/><resource identifier=\"sounds\"/>"
        "<resource identifier=\"attachments\"/><resource identifier=\"flash\"/>"
        "<resource identifier=\"videos\"/><resource identifier=\"annotationmetadata\"/>"
        "<resource identifier=\"brush\"/></resources></manifest>");
    // The metadata and the first page's picture come with it; nothing else
    // is left in the folder.
    TiXmlDocument metadata;
    EXPECT_TRUE(metadata.LoadFile(path("metadata.xml").toUtf8().constData()));
    EXPECT_TRUE(metadata.RootElement());
    // These four bytes begin the PNG signature, which shows that a real picture was written and
    // not just an empty file.
    EXPECT_TRUE(read("preview.png").startsWith("\x89PNG"));
    EXPECT_TRUE(QDir(folder).entryList({ ".*" }, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(notes().empty());
}

TEST_F(CrashRecoveryManifest, GroupsAndFileSource)
{
    // The title holds the three characters that need escaping in XML text. The group gets no page,
    // so its resource must still be written, with an empty href and no file entries.
    const tagGROUPID empty
        = document->GetGroupListController()->AddGroup(CAtlString(L"A & <B>"), 0xFFFFFFFFu);
    ASSERT_FALSE(empty.IsEmpty());
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const std::string id = Text(empty.GetText());
    EXPECT_NE(resources().find("<resource identifier=\"" + id
                  + "_pages\" href=\"\" type=\"webcontent\" adlcp:scormType=\"asset\"/>"),
        std::string::npos)
        << resources();
    EXPECT_NE(
        read("imsmanifest.xml").toStdString().find("<title>A &amp; &lt;B&gt;</title>"), std::string::npos);
    // Checked before a version is set: without one the attribute is left out altogether, not
    // written empty.
    EXPECT_EQ(read("imsmanifest.xml").indexOf("filesource"), -1);

    // The last two bytes are one accented letter in UTF-8. They must reach the manifest unchanged,
    // neither converted again nor replaced by a character reference.
    CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA("12.1 \xc3\xa9"));
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    EXPECT_NE(
        read("imsmanifest.xml").indexOf("version=\"2006-01\" orvanscrivlet:filesource=\"12.1 \xc3\xa9\""),
        -1);
}

TEST_F(CrashRecoveryManifest, AttachmentLinksByType)
{
    // The lesson's own model: a copy kept in the lesson, a shortcut, a link.
    auto* attachments = dynamic_cast<CAttachmentsModel*>(document->GetAttachmentsModel().get());
    ASSERT_TRUE(attachments);
    ASSERT_TRUE(touch("outside/report.pdf"));
    // The file lies outside the attachments folder, yet the manifest must name it
    // attachments/report.pdf, the place of the lesson's own copy.
    attachments->Add(ATTACHMENT_FILE, CAtlString(L"report.pdf"), wide(path("outside/report.pdf")));
    attachments->Add(ATTACHMENT_SHORTCUT, CAtlString(L"a.doc"), CAtlString(L"/home/u/a.doc"));
    attachments->Add(ATTACHMENT_URL, CAtlString(L"site"), CAtlString(L"https://orvan.example/x?a=1&b=2"));
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const std::string own = resources();
    EXPECT_NE(
        own.find("<resource identifier=\"attachments\">"
                 "<file href=\"attachments/report.pdf\" orvanscrivlet:description=\"report.pdf\"/>"
                 "<file href=\"file:///home/u/a.doc\" orvanscrivlet:description=\"a.doc\"/>"
                 "<file href=\"https://orvan.example/x?a=1&amp;b=2\" orvanscrivlet:description=\"site\"/>"
                 "</resource>"),
        std::string::npos)
        << own;

    // Links by kind as any model hands them out, an unknown kind included.
    const auto lesson
        = boost::make_shared<CrashRecoveryLessonWithAttachments>(mosaiq::test::MakeTestLessonFolder(),
            COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    ASSERT_EQ(lesson->InitializeNewEmptyScrivlet(), S_OK);
    auto& list = lesson->attachments->list;
    // Only the last part of a file's href is kept, with either kind of slash as separator:
    // C:\docs\report.pdf gives attachments/report.pdf, and attachments/sub/x.txt in the next entry
    // gives attachments/x.txt.
    list.push_back(
        boost::make_shared<CrashRecoveryAttachment>(ATTACHMENT_FILE, L"r", L"C:\\docs\\report.pdf"));
    list.push_back(
        boost::make_shared<CrashRecoveryAttachment>(ATTACHMENT_FILE, L"s", L"attachments/sub/x.txt"));
    list.push_back(boost::make_shared<CrashRecoveryAttachment>(ATTACHMENT_SHORTCUT, L"t", L"/home/u/a.doc"));
    list.push_back(
        boost::make_shared<CrashRecoveryAttachment>(ATTACHMENT_URL, L"u", L"https://orvan.example/"));
    // A kind outside the known ones does not stop the write or drop the entry. It is listed with
    // its description and an empty href.
    list.push_back(boost::make_shared<CrashRecoveryAttachment>(ATTACHMENT_TYPE(7), L"v", L"/home/u/odd"));
    CCrashRecovery other(lesson.get(), lesson->GetWorkingDirectory());
    ASSERT_EQ(other.WriteOutFileManifest(), S_OK);
    // This lesson has a working folder of its own, so its manifest is opened by full path and not
    // through the fixture's read().
    QFile manifest(QString::fromWCharArray(lesson->GetWorkingDirectory()
                                               .CreateFilePath(CAtlString(L"imsmanifest.xml"))
                                               .GetFilePathString()
                                               .GetString()));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_NE(manifest.readAll().toStdString().find(
                  "<resource identifier=\"attachments\">"
                  "<file href=\"attachments/report.pdf\" orvanscrivlet:description=\"r\"/>"
                  "<file href=\"attachments/x.txt\" orvanscrivlet:description=\"s\"/>"
                  "<file href=\"file:///home/u/a.doc\" orvanscrivlet:description=\"t\"/>"
                  "<file href=\"https://orvan.example/\" orvanscrivlet:description=\"u\"/>"
                  "<file href=\"\" orvanscrivlet:description=\"v\"/></resource>"),
        std::string::npos);
}

TEST_F(CrashRecoveryManifest, UsedFilesByTheirFolder)
{
    // One used file, the resource that must list it, and the href expected there. An empty
    // resource means the file must not appear in the manifest at all.
    struct Case {
        const char* file;
        const char* resource; // "" for none
        const char* href;
    };
    // The second case has two known folder names in its path and must land under "images" alone.
    // The last lies in a folder that matches no resource, so it is left out although the page uses
    // it.
    const std::vector<Case> cases = {
        { "images/a.png", "images", "images/a.png" },
        { "images/sounds/both.png", "images", "images/sounds/both.png" },
        { "sounds/s.mp3", "sounds", "sounds/s.mp3" },
        { "videos/v.flv", "videos", "videos/v.flv" },
        { "flash/f.swf", "flash", "flash/f.swf" },
        { "annotationmetadata/m.xml", "annotationmetadata", "annotationmetadata/m.xml" },
        { "misc/other.bin", "", "misc/other.bin" },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(touch(c.file));
        // Each case gets a box of its own on the first page, which makes the file one that the
        // lesson uses. The text is the full path, while the manifest is expected to hold the path
        // relative to the folder.
        addBox(Page(0))->texts[75] = wide(path(c.file));
    }
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const std::string text = resources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = "<file href=\"" + std::string(c.href) + "\"/>";
        const size_t at = text.find(file);
        if (!*c.resource) {
            EXPECT_EQ(at, std::string::npos) << text;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(file, at + 1), std::string::npos) << "listed twice";
        // The nearest opening tag before the file entry is the resource that contains it, so
        // searching backwards finds the owner.
        const size_t owner = text.rfind("<resource identifier=\"", at);
        // The opening text up to the quote is 22 characters. For "images" 22 + 6 + 1 = 29
        // characters are compared, and the closing quote is included so that a longer name with
        // the same start does not match.
        EXPECT_EQ(text.compare(owner, 22 + std::strlen(c.resource) + 1,
                      "<resource identifier=\"" + std::string(c.resource) + "\""),
            0)
            << text.substr(owner, 60);
    }
}

TEST_F(CrashRecoveryManifest, HtmlFoldersAndModelFiles)
{
    ASSERT_TRUE(touch("html/widget/index.html"));
    ASSERT_TRUE(touch("html/widget/js/app.js"));
    ASSERT_TRUE(touch("html/widget/js/lib/deep.js"));
    // The box names a folder, not a file, so the manifest has to list what lies below it, at each
    // depth.
    addBox(Page(0))->texts[75] = wide(path("html/widget"));
    ASSERT_TRUE(touch("collada/model1/model.dae"));
    // The expected resource closes straight after model.dae, so this dot file must be passed over.
    ASSERT_TRUE(touch("collada/model1/.hidden"));
    crashrecoverytest::Box* model = addBox(Page(0), ANNOTATION_3D);
    model->emptyLists.insert(162);
    // The model is given by its folder's bare name, not by a path as with the html folder. The
    // manifest has to find it under collada/.
    model->texts[160] = CAtlString(L"model1");
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const std::string text = resources();
    const size_t html = text.find("<resource identifier=\"html\">");
    ASSERT_NE(html, std::string::npos) << text;
    // Cut at the first closing tag after the html resource, so a file listed under some other
    // resource does not count. The files are looked up one by one, which leaves their order free.
    const std::string listed = text.substr(html, text.find("</resource>", html) - html);
    for (const char* file :
        { "html/widget/index.html", "html/widget/js/app.js", "html/widget/js/lib/deep.js" })
        EXPECT_NE(listed.find(std::string("<file href=\"") + file + "\"/>"), std::string::npos) << listed;
    EXPECT_NE(
        text.find("<resource identifier=\"3D files\"><file href=\"collada/model1/model.dae\"/></resource>"),
        std::string::npos)
        << text;
}

TEST_F(CrashRecoveryManifest, ThemesOfTheLessonAGroupAndAPage)
{
    const PAGE_ID second = addPage();
    const tagGROUPID other = document->GetGroupListController()->AddGroup(CAtlString(L"Other"), 0xFFFFFFFFu);
    const PAGE_ID third = document->GetPageListController()->AddPageWithGroup(other, 0xFFFFFFFFu, false);
    const boost::shared_ptr<IScrivletThemeController> themes = document->GetThemeController();
    // A theme is applied relative to the current page, so the page is chosen before each call. The
    // lesson's theme comes out as theme0, that of the third page's group as theme1 and that of the
    // second page as theme2.
    document->GetDocUIState()->SetCurrentPage(Page(0), true, false);
    ASSERT_EQ(themes->UseThemeFromGalleryFile(item(L"warm"), eThemeScopeLesson), 0);
    document->GetDocUIState()->SetCurrentPage(third, true, false);
    ASSERT_EQ(themes->UseThemeFromGalleryFile(item(L"cool"), eThemeScopeGroup), 0);
    document->GetDocUIState()->SetCurrentPage(second, true, false);
    ASSERT_EQ(themes->UseThemeFromGalleryFile(item(L"page"), eThemeScopePage), 0);
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const std::string text = resources();
    const auto has = [&](const std::string& piece) { return text.find(piece) != std::string::npos; };
    const auto count = [&](const std::string& piece) {
        size_t found = 0;
        // Moves on by one character after each hit, so repeated entries are counted and the check
        // for exactly one can catch a duplicate.
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++found;
        return found;
    };
    // The lesson's theme under "pages", the group's under its resource, the
    // page's on its file; a theme resource for each scope theme only.
    EXPECT_TRUE(has("<file href=\"page2.svg\"/><dependency identifierref=\"theme0\"/></resource>")) << text;
    EXPECT_TRUE(has("<file href=\"page2.svg\" orvanscrivlet:theme=\"theme1\"/>"
                    "<dependency identifierref=\"theme1\"/></resource>"))
        << text;
    EXPECT_TRUE(has("<file href=\"page1.svg\" orvanscrivlet:theme=\"theme2\"/>")) << text;
    for (const char* theme : { "theme0", "theme1" }) {
        // The theme's href is written with backslashes, as in themes\theme0\theme.galleryitem,
        // unlike the page and media hrefs, which use forward slashes.
        const std::string href = std::string("themes\\") + theme + "\\theme.galleryitem";
        EXPECT_EQ(count("<resource identifier=\"" + std::string(theme) + "\" href=\"" + href
                      + "\" type=\"webcontent\" adlcp:scormType=\"asset\"><file href=\"" + href
                      + "\"/></resource>"),
            1u)
            << text;
    }
    EXPECT_FALSE(has("<resource identifier=\"theme2\"")) << text;
}

// Groups deleted before a save leave gaps in the lesson's numbering, which
// a reopened lesson does not keep: the manifest names groups by their
// place, so the reopened lesson writes it again as it was, the theme of a
// group under the group's name.
TEST_F(CrashRecoveryManifest, GroupNamesSurviveAReopenAfterGroupsWereDeleted)
{
    const boost::shared_ptr<IGroupListController> groups = document->GetGroupListController();
    const tagGROUPID spare = groups->AddGroup(CAtlString(L"Spare"), 0xFFFFFFFFu);
    const tagGROUPID other = groups->AddGroup(CAtlString(L"Other"), 0xFFFFFFFFu);
    // Deleting the first added group leaves "Other" second in place but with a number handed out
    // later. That is the gap the reopened lesson will not have.
    groups->DeleteGroup(spare);
    const PAGE_ID page = document->GetPageListController()->AddPageWithGroup(other, 0xFFFFFFFFu, false);
    document->GetDocUIState()->SetCurrentPage(page, true, false);
    ASSERT_EQ(document->GetThemeController()->UseThemeFromGalleryFile(item(L"cool"), eThemeScopeGroup), 0);

    QTemporaryDir saves;
    const auto manifestOf = [&](CScrivletDocument& lesson, const QString& name) {
        const COrvanFilePath file(CAtlString(saves.filePath(name).toUtf8().constData()));
        EXPECT_EQ(S_OK, lesson.SaveToScrivletFile(file, nullptr, false, false, false));
        void* block = nullptr;
        unsigned long size = 0;
        std::string text;
        // The unpacked block belongs to the caller: its bytes are copied into the string and then
        // released with std::free. If the save or the unpacking fails, the result is an empty
        // string.
        if (CZipHelper::UnzipToMemory(file, CAtlString(L"imsmanifest.xml"), &block, &size)) {
            text.assign(static_cast<const char*>(block), size);
            std::free(block);
        }
        return text;
    };
    const std::string first = manifestOf(*document, QStringLiteral("first.scrivlet"));
    // Makes sure there is a group theme to compare. It also rules out that the final comparison
    // passes merely because both manifests came back empty.
    EXPECT_NE(first.find("<dependency identifierref=\"theme0\"/></resource>"), std::string::npos) << first;
    const boost::shared_ptr<CScrivletDocument> reopened
        = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
            CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    ASSERT_EQ(S_OK,
        reopened->OpenFile(
            COrvanFilePath(CAtlString(saves.filePath(QStringLiteral("first.scrivlet")).toUtf8().constData())),
            nullptr, false));
    EXPECT_EQ(first, manifestOf(*reopened, QStringLiteral("again.scrivlet")));
}

// How often a file of the folder is published (renamed into place) while
// the watch lives.
class CrashRecoveryPublications {
public:
    // Watches for names moved into the folder itself, not into its subfolders, so a file written
    // in place is not counted. The descriptor does not block, which lets count() stop when no more
    // events are waiting.
    explicit CrashRecoveryPublications(const QString& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.toUtf8().constData(), IN_MOVED_TO);
    }
    ~CrashRecoveryPublications()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // Reading takes the events out of the queue, so a second call would count only what happened
    // since the first. Files that were not renamed have no entry.
    std::map<std::string, int> count()
    {
        std::map<std::string, int> seen;
        // The buffer is read as inotify_event structures, so it needs their alignment.
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events that carry no file name have a length of zero and are skipped, since
                // their name field holds nothing to read.
                if (event->len)
                    ++seen[event->name];
                // Events vary in size: a fixed header, then the name with its padding, whose
                // length is in len. Adding just the header size would land inside the name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int m_fd;
};

// A theme over the lesson rewrites each page once and the manifest, its
// metadata and preview once, after the last page: the manifest names the
// theme of every page, the last one's too.
TEST_F(CrashRecoveryManifest, AThemeOverTheLessonWritesTheManifestOnceAfterItsPages)
{
    const boost::shared_ptr<CScrivletDocument> scratch = mosaiq::test::MakeNewTestLesson();
    CGalleryTheme theme;
    theme.m_document = scratch.get();
    theme.m_pageId = Page(0);
    theme.m_themeName = L"warm";
    const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
    ASSERT_FALSE(item.IsEmptyPath());
    const PAGE_ID second = addPage();
    const PAGE_ID third = addPage();
    document->GetDocUIState()->SetCurrentPage(Page(0), true, false);
    // Starts after the pages are added and the current page is set, so writes caused by that
    // preparation do not count towards the theme change.
    CrashRecoveryPublications published(folder);
    ASSERT_TRUE(published.watching());
    ASSERT_EQ(document->GetThemeController()->UseThemeFromGalleryFile(item, eThemeScopeLesson), 0);
    const std::map<std::string, int> counts = published.count();
    for (const char* file : { "imsmanifest.xml", "metadata.xml", "preview.png" }) {
        const auto found = counts.find(file);
        // A file that was never renamed counts as 0, so a missing write and a double write both
        // fail, and the message shows the number.
        EXPECT_EQ(found == counts.end() ? 0 : found->second, 1) << file;
    }
    for (const PAGE_ID& page : { Page(0), second, third }) {
        const auto found = counts.find(Text(page.GetText()));
        EXPECT_EQ(found == counts.end() ? 0 : found->second, 1) << Text(page.GetText());
    }
    // What the folder holds is what the lesson shows now.
    const std::string written = read("imsmanifest.xml").toStdString();
    // Writes the manifest again now that the whole theme change is over. Had the earlier one been
    // written before the last page got its theme, the two texts would differ.
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    EXPECT_EQ(read("imsmanifest.xml").toStdString(), written);
    // And each page file is the one a page written on its own gets.
    for (const PAGE_ID& page : { Page(0), second, third }) {
        const QString name = QString::fromStdString(Text(page.GetText()));
        const std::string themed = read(name).toStdString();
        // Marking the page dirty asks for a fresh write, so the comparison is with new output and
        // not with the file the theme change left.
        controller(page)->SetDirty(true);
        document->WriteOutPage(page, false);
        EXPECT_EQ(read(name).toStdString(), themed) << Text(page.GetText());
    }
}

TEST_F(CrashRecoveryManifest, ADecimalCommaLocaleWritesTheSameFiles)
{
    addBox(Page(0))->put_RawPosition(0.5f, 1.25f, 100.75f, 50.5f, true);
    const auto writeAll = [&] {
        controller(Page(0))->SetDirty(true);
        document->WriteOutPage(Page(0), false);
        return read("page0.svg") + read("imsmanifest.xml") + read("metadata.xml");
    };
    const QByteArray plain = writeAll();
    // The box's centre must appear with decimal points: (0.5 + 100.75) / 2 = 50.625 and (1.25 +
    // 50.5) / 2 = 25.875, written as 50.62 and 25.88. Without such a fraction in the output, the
    // comparisons below could not notice a decimal comma.
    ASSERT_NE(plain.indexOf("50.62,25.88"), -1) << read("page0.svg").constData();
    for (GermanProcessLocale::Way way :
        { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable }) {
        // Lives for one turn of the loop, so each way of setting the locale is tried on its own.
        // The pages are written again while it is in force.
        GermanProcessLocale german(way);
        if (!german.available())
            GTEST_SKIP() << "no de_DE.UTF-8 locale";
        EXPECT_EQ(writeAll(), plain) << int(way);
    }
    EXPECT_TRUE(notes().empty());
}

TEST_F(CrashRecoveryManifest, WritingBeforeASaveAnnouncesTheCurrentPageOnly)
{
    const PAGE_ID second = addPage();
    document->GetDocUIState()->SetCurrentPage(Page(0), true, false);
    std::vector<std::string> announced;
    const int listener = document->GetNotifier()->CurrentPageWriting.addEventListener(
        [&](PAGE_ID page) { announced.push_back(Text(page.GetText())); }, ListenerPriority::PRIORITY_DEFAULT);
    EXPECT_EQ(document->WriteAllRecoveryPages(true), S_OK);
    // The listener refers to the local vector, so it is removed before the vector goes away.
    document->GetNotifier()->CurrentPageWriting.removeEventListener(listener);
    EXPECT_EQ(announced, std::vector<std::string> { "page0.svg" });
    // The second page was not announced, but it must still have been handled: its dirty flag is
    // clear afterwards.
    EXPECT_FALSE(controller(second)->IsDirty());
}

TEST_F(CrashRecoveryManifest, ReadsBackUnchanged)
{
    const PAGE_ID second = addPage();
    const tagGROUPID group
        = document->GetGroupListController()->AddGroup(CAtlString(L"Zwei \u00e9"), 0xFFFFFFFFu);
    document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
    auto* attachments = dynamic_cast<CAttachmentsModel*>(document->GetAttachmentsModel().get());
    ASSERT_TRUE(attachments);
    // The character in the link's name lies beyond the first 65,536 code points and takes four
    // bytes in UTF-8, so it tests the conversion in both directions.
    attachments->Add(ATTACHMENT_URL, CAtlString(L"Link \U0001F600"), CAtlString(L"https://orvan.example/"));
    CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA("9.0"));
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);

    CAtlArray<CAtlString> pages, links, descriptions, titles, themes;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    CAtlString source;
    ASSERT_TRUE(CGalleryItemFileHelper::ParseManifestXml(COrvanFilePath(wide(path("imsmanifest.xml"))), pages,
        links, descriptions, titles, groupPages, themes, pageThemes, source));
    CAtlArray<PAGE_ID> ids;
    document->GetPageListModel()->GetPageIDs(ids);
    ASSERT_EQ(pages.GetCount(), ids.GetCount());
    // Compared position by position, because the order of the pages has to survive as well as
    // their names.
    for (size_t i = 0; i < ids.GetCount(); ++i)
        EXPECT_EQ(pages[i], ids[i].GetText());
    ASSERT_EQ(titles.GetCount(), 2u);
    EXPECT_EQ(titles[0], CAtlString(L"Group1"));
    EXPECT_EQ(titles[1], CAtlString(L"Zwei \u00e9"));
    ASSERT_EQ(groupPages.GetCount(), 2u);
    EXPECT_EQ(groupPages[0]->GetCount(), 2u);
    EXPECT_EQ((*groupPages[0])[1], second.GetText());
    EXPECT_EQ(groupPages[1]->GetCount(), 1u);
    ASSERT_EQ(links.GetCount(), 1u);
    EXPECT_EQ(links[0], CAtlString(L"https://orvan.example/"));
    EXPECT_EQ(descriptions[0], CAtlString(L"Link \U0001F600"));
    EXPECT_EQ(source, CAtlString(L"9.0"));
    EXPECT_EQ(themes.GetCount(), 3u); // no theme: an empty one per group and for the lesson
}

TEST_F(CrashRecoveryManifest, ALessonWithoutPagesIsRelativeToItsFolder)
{
    const boost::shared_ptr<CScrivletDocument> empty = mosaiq::test::MakeTestLesson();
    ASSERT_EQ(empty->GetPageListModel()->GetNumberOfPages(), 0u);
    const COrvanDirectoryPath where = empty->GetWorkingDirectory();
    CCrashRecovery other(empty.get(), where);
    EXPECT_EQ(other.WriteOutFileManifest(), S_OK);
    QFile manifest(QString::fromWCharArray(
        where.CreateFilePath(CAtlString(L"imsmanifest.xml")).GetFilePathString().GetString()));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_NE(manifest.readAll().toStdString().find(
                  "<resource identifier=\"pages\" href=\"\" type=\"webcontent\" adlcp:scormType=\"asset\"/>"),
        std::string::npos);
    // The picture is made from the first page. With no page there is none to draw, and the write
    // still has to succeed without leaving a note.
    EXPECT_FALSE(where.CreateFilePath(CAtlString(L"preview.png")).FileExists());
    EXPECT_TRUE(notes().empty());
}

TEST_F(CrashRecoveryManifest, ACutShortManifestKeepsTheOldOneAndStaysDirty)
{
    // A manifest larger than the limit.
    for (int i = 0; i < 20; ++i)
        addPage();
    controller(Page(0))->SetDirty(true);
    document->WriteOutPage(Page(0), false);
    const QByteArray old = read("imsmanifest.xml");
    ASSERT_FALSE(old.isEmpty());
    // Changes what the manifest should say, so the old file and a new one can be told apart by the
    // title.
    document->GetGroupListController()->AddGroup(CAtlString(L"Later"), 0xFFFFFFFFu);
    controller(Page(0))->SetDirty(true);
    notes();
    {
        // The inner block ends the limit right after the write, before the checks read files or
        // print anything.
        CrashRecoveryFileSizeLimit limit(1024);
        document->WriteOutPage(Page(0), false);
    }
    EXPECT_EQ(read("imsmanifest.xml"), old);
    // The flag has to stay set after the failure, because it is what makes a later page write try
    // the manifest again.
    EXPECT_TRUE(document->IsManifestDirty());
    const std::vector<std::string> noted = notes();
    EXPECT_NE(
        std::find(noted.begin(), noted.end(),
            "CGalleryItemFileHelper::WriteManifestXml() failed in CCrashRecovery::WriteOutFileManifest()"),
        noted.end());
    // The next write, with room again, catches up.
    controller(Page(0))->SetDirty(true);
    document->WriteOutPage(Page(0), false);
    EXPECT_FALSE(document->IsManifestDirty());
    EXPECT_NE(read("imsmanifest.xml").indexOf("<title>Later</title>"), -1);
}

TEST_F(CrashRecoveryManifest, MetadataWithoutRootKeepsThePreviousFile)
{
    ASSERT_EQ(recovery->WriteOutFileManifest(), S_OK);
    const QByteArray old = read("metadata.xml");
    ASSERT_FALSE(old.isEmpty());
    // The getter returns a reference to the lesson's own pointer, so this swaps in an empty XML
    // document, one without a root element. The write must then report E_UNEXPECTED and leave the
    // earlier metadata.xml byte for byte as it was.
    document->GetMetadataXml() = boost::make_shared<TiXmlDocument>();
    EXPECT_EQ(recovery->WriteOutFileManifest(), E_UNEXPECTED);
    EXPECT_EQ(read("metadata.xml"), old);
    EXPECT_FALSE(notes().empty());
}

} // namespace
