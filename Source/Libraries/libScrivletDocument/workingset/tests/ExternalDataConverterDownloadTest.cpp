// Gallery-item links placed in a lesson: placeholders, the downloads behind
// them, their events, and what replaces the placeholders in the end.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CDocumentGalleryDownload.h"
#include "CFileManipulator.h"
#include "CGalleryThreadBase.h"
#include "CPoint.h"
#include "CScrivletNotifier.h"
#include "GroupHelper.h"
#include "HttpTestServer.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "RecordingClipboard.h"
#include "RecordingDownloadHelper.h"
#include "RecordingFileConverter.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "TestBox.h"
#include "TestCertificates.h"
#include "TestEnvironment.h"
#include "WorkingSetTestLesson.h"
#include "externaldataconverter.h"

#include <QSslConfiguration>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using mosaiq::test::TestCertificates;

// The clipboard of a host that holds one download link.
class LinkClipboard : public mosaiq::test::RecordingClipboard {
public:
    // Derived from the link itself, so the two answers cannot disagree. A clipboard whose link was
    // never set counts as holding none.
    bool HasDownloadLink() override { return !link.IsEmpty(); }
    CAtlString GetDownloadLink() override { return link; }
    CAtlString link;
};

// The hub's download events and added objects, as they arrive on any thread.
struct DownloadEventLog {
    // The download is a plain pointer that the log does not own; it can be followed only as long
    // as the download itself exists.
    struct Completed {
        std::string member;
        int result;
        CDocumentGalleryDownload* download;
    };
    // Guards the three lists below, because the handlers can run on download threads. A test that
    // reads a list while a download may still report has to hold it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Completed> completed;
    std::vector<std::pair<long, int>> progress;
    // Announced by the converter itself (not recorded, last of its batch).
    std::vector<std::pair<PAGE_ID, ANNOTATION_ID>> added;

    // The handlers capture this log and are not removed again, so the log has to exist for as long
    // as the hub can still raise one of these events.
    void Listen(CScrivletNotifier* hub)
    {
        // Both completion events go to the same function and are told apart by the member name
        // stored with them, so WaitForCompleted counts the two kinds together.
        hub->DocumentDownloadCompleted +=
            [this](int result, void* download) { Complete("DocumentDownloadCompleted", result, download); };
        hub->GalleryDownloadCompleted +=
            [this](int result, void* download) { Complete("GalleryDownloadCompleted", result, download); };
        hub->DocumentDownloadProgress += [this](long id, int percent) {
            std::lock_guard<std::mutex> lock(mutex);
            progress.emplace_back(id, percent);
        };
        hub->AnnotationAdded +=
            [this](PAGE_ID page, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID&, bool last) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!record && last)
                    added.emplace_back(page, id);
            };
    }
    // The hub passes the download as an untyped pointer. The cast back holds only when the sender
    // passed a CDocumentGalleryDownload pointer.
    void Complete(const char* member, int result, void* download)
    {
        std::lock_guard<std::mutex> lock(mutex);
        completed.push_back({ member, result, static_cast<CDocumentGalleryDownload*>(download) });
        changed.notify_all();
    }
    // Waits up to 60 seconds for the given number of completions and returns false on a timeout.
    // The condition is tested before the first wait, so an event that arrived before the call is
    // counted and not missed.
    bool WaitForCompleted(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return completed.size() >= count; });
    }
};

// Installed through SetTiming in place of the real sleep, so that pauses of the download threads
// cost the tests no time.
void ConverterDownloadTestNoSleep(double) { }

// Every test gets a local HTTPS server, a lesson with two pages and a log of the lesson's events.
// Tests hand the converter links to that server, often to a resource that stalls, and then inspect
// the placeholders through the lesson and the downloads through their static registry. That
// registry, the thread timing and the default TLS configuration are shared by the whole process,
// so TearDown has to reset them.
class ExternalDataConverterDownloadTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterMediaAnnotations();
        RegisterInkAnnotations();
    }
    void SetUp() override
    {
        CGalleryThreadBase::SetTiming(nullptr, &ConverterDownloadTestNoSleep);
        // A failed ASSERT in SetUp skips the rest of it and the test body, but TearDown still runs
        // and has to cope with a half-built fixture.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        certs = TestCertificates::create(mosaiq::test::tempDir() + "/tls-converter");
        ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
        ASSERT_TRUE(server.startHttps(certs));
        // The old configuration is kept before the next line replaces it, because TearDown puts it
        // back for the tests that follow.
        savedTls = QSslConfiguration::defaultConfiguration();
        // Qt applies the default configuration to connections that bring none of their own. This
        // lets the downloads accept the certificate made for the local server.
        QSslConfiguration::setDefaultConfiguration(certs.clientConfiguration());
        document = mosaiq::test::MakeNewTestLesson();
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        // Gives the lesson a second page, so that pages[0] and pages[1] are both valid for every
        // test; the count is asserted right after.
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        ASSERT_EQ(pages.GetCount(), 2u);
        // Attached after the page has been added, so whatever that step raises does not end up in
        // the log.
        events.Listen(document->GetNotifier());
        document->GetDocUIState()->SetCurrentPage(pages[0], false, false);
        // The new identifier in the name keeps test runs that share the temporary folder apart.
        sources = QDir::temp().filePath("links-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(sources);
    }
    void TearDown() override
    {
        // Comes first: the downloads are cleaned up while the server, the lesson and the event log
        // still exist. Those are members and are destroyed after TearDown.
        CGalleryDownload::CleanUp();
        for (IAnnotation4Base* placeholder : tagged) {
            // The count belongs to the download's tag and is shared by its placeholders, so the
            // first placeholder of a tag brings it down to 0 and the others skip the loop. An
            // object listed twice in tagged is handled the same way.
            while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
                CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
            CAnnotationManipulator::ClearDownloadProperties(placeholder);
        }
        QSslConfiguration::setDefaultConfiguration(savedTls);
        CGalleryThreadBase::SetTiming(nullptr, nullptr);
        // A set-up that failed leaves no folder: never the current one.
        mosaiq::test::removeTree(certs.folder());
        QDir(sources).removeRecursively();
    }

    // Appends the fields to a link that already carries d=no. Link("a=Item&c=X") ends in
    // ?d=no&a=Item&c=X.
    CAtlString Link(const QString& fields) const
    {
        return CAtlString(QString("https://orvan.example/insertinscrivlet?d=no&" + fields));
    }
    QString Https(const QString& path) const { return server.httpsUrl(path).toString(); }
    // Offers 1 << 20, or 1048576, bytes but stops after 1000. A download of this path therefore
    // stays in progress while the test looks at it.
    void Stall(const QString& path)
    {
        HttpResource stalled = HttpResource::generated(1 << 20, 9);
        stalled.fault = HttpResource::Fault::Stall;
        stalled.faultBytes = 1000;
        server.setResource(path, stalled);
    }
    // The placeholders of a download on each page, in page order.
    std::vector<CComPtr<IAnnotation4Base>> Placeholders(long id)
    {
        CAtlArray<CComPtr<IAnnotation4Base>> found;
        CAtlArray<PAGE_ID> where;
        document->FindDownloadAnnotations(id, found, where);
        std::vector<CComPtr<IAnnotation4Base>> list;
        for (size_t i = 0; i < found.GetCount(); ++i) {
            list.push_back(found[i]);
            tagged.push_back(found[i]);
        }
        return list;
    }
    // Puts the object on a page in two steps: the master list issues the identifier, and the
    // foreground then takes that identifier. The page is an index into pages, so 0 or 1.
    ANNOTATION_ID Place(unsigned page, IAnnotation4Base* object)
    {
        const boost::shared_ptr<IScrivPageModel> model
            = document->GetPageListModel()->GetPageModel(pages[page]);
        const ANNOTATION_ID id = model->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }
    // Makes a placeholder that is tied to a download's identifier but lies on no page yet; Place
    // does that. The tag need not belong to an existing download, which tests use for downloads
    // nobody knows.
    CComPtr<IAnnotation4Base> Placeholder(long tag)
    {
        CComPtr<IAnnotation4Base> box = CAnnotationManipulator::CreateDownloadAnnotation(
            document->GetTempFileManager().get(), 10, 10, 50, 50, CAtlString());
        EXPECT_TRUE(box);
        CAnnotationManipulator::InitializeDownloadProperties(box, tag, &helper, true);
        tagged.push_back(box);
        return box;
    }
    static RectF Position(IAnnotation4Base* object)
    {
        RectF rect;
        object->get_RawPosition(&rect);
        return rect;
    }
    // Writes a real one-colour PNG, standing in for a file that a download has delivered, and
    // returns its path.
    QString WritePng(const QString& name)
    {
        return WorkingSetTestLesson::WriteBytes(
            sources + "/" + name, WorkingSetTestLesson::PngBytes(qRgb(9, 8, 7)));
    }

    HttpTestServer server;
    TestCertificates certs;
    QSslConfiguration savedTls;
    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
    DownloadEventLog events;
    mosaiq::test::RecordingDownloadHelper helper;
    mosaiq::test::RecordingFileConverter fileConverter;
    // Holds a reference to each placeholder, so TearDown can still clear one that has been
    // replaced or was never put on a page.
    std::vector<CComPtr<IAnnotation4Base>> tagged;
    QString sources;
};

// Follows one link from the clipboard to the finished file: the converter places the placeholder
// and starts the download, the server delivers, and the lesson's hub reports progress and
// completion. A second lesson with its own log shows that the events go to the lesson that asked
// and to no other.
TEST_F(ExternalDataConverterDownloadTest, PastedLinkGetsAPlaceholderAndItsContentArrives)
{
    server.setResource("/item.png", HttpResource::content(WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3))));
    // A second lesson open at the same time hears nothing of the first's downloads.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
    DownloadEventLog otherEvents;
    otherEvents.Listen(other->GetNotifier());
    LinkClipboard clipboard;
    // The a field says Item while the address ends in item.png. The target file is expected as
    // Item.png, so the field supplies the name.
    clipboard.link = Link("a=Item&c=" + Https("/item.png"));
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_TRUE(
        converter.HandleFileDownload(document, CPoint(300, 250), &clipboard, &fileConverter, &helper));
    ASSERT_TRUE(events.WaitForCompleted(1));

    // Held for the rest of the test, since the handlers may still run on other threads while the
    // lists are read.
    std::lock_guard<std::mutex> lock(events.mutex);
    const DownloadEventLog::Completed done = events.completed[0];
    EXPECT_EQ(done.member, "DocumentDownloadCompleted");
    EXPECT_EQ(done.result, 0);
    ASSERT_NE(done.download, nullptr);
    EXPECT_EQ(done.download->GetType(), DOWNLOAD_CONTENT);
    EXPECT_TRUE(done.download->GetTargetFile().FileExists());
    EXPECT_EQ(QString(done.download->GetTargetFile().GetFileName()), "Item.png");
    ASSERT_FALSE(events.progress.empty());
    // The last progress report has to be 100 percent and carry the identifier of this same
    // download.
    EXPECT_EQ(events.progress.back(), std::make_pair(done.download->GetId(), 100));

    // The placeholder is still on its page after completion. Exchanging it for the content is a
    // separate step, ReplaceAnnotations.
    const std::vector<CComPtr<IAnnotation4Base>> placed = Placeholders(done.download->GetId());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->GetAnnotationType(), ANNOTATION_DOWNLOADIMAGE);
    const RectF rect = Position(placed[0]);
    // The placeholder is centred on the drop point: 300 - 100 is 200 and 250 - 100 is 150, at the
    // default size of 200 by 200.
    EXPECT_FLOAT_EQ(rect.X, 200);
    EXPECT_FLOAT_EQ(rect.Y, 150);
    EXPECT_FLOAT_EQ(rect.Width, 200);
    EXPECT_FLOAT_EQ(rect.Height, 200);
    std::lock_guard<std::mutex> otherLock(otherEvents.mutex);
    EXPECT_TRUE(otherEvents.completed.empty());
    EXPECT_TRUE(otherEvents.progress.empty());
    CAtlArray<CComPtr<IAnnotation4Base>> found;
    CAtlArray<PAGE_ID> where;
    EXPECT_EQ(other->FindDownloadAnnotations(done.download->GetId(), found, where), 0);
}

// The placeholder is centred on the point, and a corner that would be negative is set to 0.
// Default size at 50, 30: -50 and -70 both become 0. At 500, 400 the corner is 400, 300. With
// 640x480 at 100, 500, x is 100 - 320, so 0, and y is 500 - 240 = 260. A size of 0.5 is a ratio of
// width to height: 200 by 400, which at 300, 300 gives 200, 100.
TEST_F(ExternalDataConverterDownloadTest, PlaceholderSizeAndClampedCorner)
{
    struct Case {
        const char* size;
        CPoint point;
        RectF expected;
    };
    const Case cases[] = {
        { "", CPoint(50, 30), RectF(0, 0, 200, 200) },
        { "", CPoint(500, 400), RectF(400, 300, 200, 200) },
        { "&s=640x480", CPoint(100, 500), RectF(0, 260, 640, 480) },
        { "&s=0.5", CPoint(300, 300), RectF(200, 100, 200, 400) },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Every case has its own path, because the downloads of earlier cases are still stalled
        // and a second link to the same content would join the running download. The counter goes
        // up in the next statement, so both use the same number.
        Stall(QString("/slow%1.bin").arg(n));
        const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(
            Link(QString("c=%1%2").arg(Https(QString("/slow%1.bin").arg(n++))).arg(c.size)));
        CExternalDataConverter converter(false, 0, 0);
        auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, 0, nullptr);
        // Read before the download is handed over; the pointer is not touched after that call.
        const long id = content->GetId();
        const CComPtr<IAnnotation4Base> placeholder = converter.PerformGalleryDownload(
            document, spec, nullptr, content, &fileConverter, c.point, true, &helper);
        ASSERT_TRUE(placeholder);
        tagged.push_back(placeholder);
        EXPECT_EQ(CAnnotationManipulator::GetDownloadTag(placeholder), id);
        const RectF rect = Position(placeholder);
        EXPECT_FLOAT_EQ(rect.X, c.expected.X);
        EXPECT_FLOAT_EQ(rect.Y, c.expected.Y);
        EXPECT_FLOAT_EQ(rect.Width, c.expected.Width);
        EXPECT_FLOAT_EQ(rect.Height, c.expected.Height);
    }
}

// While the content is still on its way, a second link to it must not start another download. The
// new placeholder carries the tag of the running one, and the download made for the second link
// disappears from the registry.
TEST_F(ExternalDataConverterDownloadTest, SecondLinkToRunningContentClonesItsPlaceholder)
{
    Stall("/slow.bin");
    LinkClipboard clipboard;
    clipboard.link = Link("c=" + Https("/slow.bin"));
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_TRUE(
        converter.HandleFileDownload(document, CPoint(300, 300), &clipboard, &fileConverter, &helper));
    // The lookup by address answers -1 when no such download is running.
    const long running = CGalleryDownload::FindDownloadInProgress(CAtlString(Https("/slow.bin")), nullptr);
    ASSERT_NE(running, -1);
    ASSERT_EQ(Placeholders(running).size(), 1u);

    CExternalDataConverter second(false, 0, 0);
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(clipboard.link);
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, 0, nullptr);
    const CComPtr<IAnnotation4Base> clone = second.PerformGalleryDownload(
        document, spec, nullptr, content, &fileConverter, CPoint(40, 50), true, &helper);
    ASSERT_TRUE(clone);
    tagged.push_back(clone);
    EXPECT_EQ(CAnnotationManipulator::GetDownloadTag(clone), running);
    const RectF rect = Position(clone);
    // The clone has its corner at the given point. Centring it as in the first placement would
    // give 40 - 100 and 50 - 100, both clamped to 0.
    EXPECT_FLOAT_EQ(rect.X, 40);
    EXPECT_FLOAT_EQ(rect.Y, 50);
    EXPECT_FLOAT_EQ(rect.Width, 200);
    CAtlArray<CGalleryDownload*> all;
    CGalleryDownload::GetAllDownloads(all);
    EXPECT_EQ(all.GetCount(), 1u) << "no second download of the same content";
    // The request is sent by another thread and may not have reached the server yet. This polls up
    // to 100 times for 10 milliseconds, about one second, before the count is checked.
    for (int i = 0; i < 100 && server.requests("/slow.bin").isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.requests("/slow.bin").size(), 1);
}

// A file address, an address without a host and a link without content cannot be downloaded. The
// call still returns true, because the link was recognised and answered with the dialog; false is
// kept for a clipboard that holds no link.
TEST_F(ExternalDataConverterDownloadTest, LinksThatCannotStartShowTheDialog)
{
    for (const QString& fields :
        { QString("c=file:///etc/passwd"), QString("c=/x"), QString("a=no-content") }) {
        SCOPED_TRACE(fields.toStdString());
        // The recorder is shared by all turns, so it is emptied to let each turn see its own
        // single call.
        fileConverter.calls.clear();
        LinkClipboard clipboard;
        clipboard.link = Link(fields);
        CExternalDataConverter converter(false, 0, 0);
        EXPECT_TRUE(
            converter.HandleFileDownload(document, CPoint(10, 10), &clipboard, &fileConverter, &helper));
        EXPECT_EQ(fileConverter.calls, std::vector<std::string>({ "unable" }));
        CAtlArray<CGalleryDownload*> all;
        CGalleryDownload::GetAllDownloads(all);
        EXPECT_EQ(all.GetCount(), 0u);
    }
    LinkClipboard empty;
    CExternalDataConverter converter(false, 0, 0);
    EXPECT_FALSE(converter.HandleFileDownload(document, CPoint(10, 10), &empty, &fileConverter, &helper));
    EXPECT_FALSE(converter.HandleGalleryDownload(document, &empty, &fileConverter, nullptr));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Shortcut files are searched in order for a link that names a gallery item. An ordinary web
// address is passed over, the first marked link is used, and the ones after it are ignored.
TEST_F(ExternalDataConverterDownloadTest, DroppedShortcutsUseTheFirstMarkedLink)
{
    Stall("/dropped.bin");
    const COrvanFilePath plain(CAtlString(sources + "/plain.url"));
    const COrvanFilePath marked(CAtlString(sources + "/marked.url"));
    const COrvanFilePath later(CAtlString(sources + "/later.url"));
    ASSERT_EQ(CFileManipulator::CreateURLShortcut(L"https://orvan.example/page.html", plain), S_OK);
    ASSERT_EQ(CFileManipulator::CreateURLShortcut(Link("c=" + Https("/dropped.bin")), marked), S_OK);
    ASSERT_EQ(CFileManipulator::CreateURLShortcut(Link("c=" + Https("/other.bin")), later), S_OK);

    // With the ordinary shortcut alone the call returns false, which tells the caller that the
    // files hold nothing to download.
    CAtlArray<COrvanFilePath> unmarked;
    unmarked.Add(plain);
    CExternalDataConverter nothing(false, 0, 0);
    EXPECT_FALSE(nothing.HandleFileDownload(document, CPoint(0, 0), unmarked, &fileConverter, &helper));

    CAtlArray<COrvanFilePath> paths;
    paths.Add(plain);
    paths.Add(marked);
    paths.Add(later);
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_TRUE(converter.HandleFileDownload(document, CPoint(300, 300), paths, &fileConverter, &helper));
    // The shortcut that was used is the one file staged; the other two are left out.
    ASSERT_EQ(converter.GetStagedFiles().GetCount(), 1u);
    EXPECT_EQ(QString(converter.GetStagedFiles()[0].GetFileName()), "marked.url");
    const long id = CGalleryDownload::FindDownloadInProgress(CAtlString(Https("/dropped.bin")), nullptr);
    ASSERT_NE(id, -1);
    EXPECT_EQ(Placeholders(id).size(), 1u);
    // No download was started for the third shortcut, although its link is marked too.
    EXPECT_EQ(CGalleryDownload::FindDownloadInProgress(CAtlString(Https("/other.bin")), nullptr), -1);
}

// Dragging can report the same link many times, so a preview that is already running must not be
// started again. When the item is dropped, the running preview is tied to the new content
// download.
TEST_F(ExternalDataConverterDownloadTest, RepeatedDragStartsOneDownload)
{
    Stall("/preview.png");
    const CAtlString link = Link("p=" + Https("/preview.png") + "&s=300x100");
    CExternalDataConverter::HandleDragForDownload(document, link);
    CExternalDataConverter::HandleDragForDownload(document, link);
    // An empty link is ignored; the count below stays at one.
    CExternalDataConverter::HandleDragForDownload(document, CAtlString());
    CAtlArray<CGalleryDownload*> all;
    CGalleryDownload::GetAllDownloads(all);
    ASSERT_EQ(all.GetCount(), 1u);
    const auto* dragged = dynamic_cast<CDocumentGalleryDownload*>(all[0]);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->GetType(), DOWNLOAD_STANDALONE);
    EXPECT_FLOAT_EQ(dragged->GetWidth(), 300);
    EXPECT_FLOAT_EQ(dragged->GetHeight(), 100);

    // The content of that item takes the dragged download as its preview
    // and waits for it; the host starts the content later.
    LinkClipboard clipboard;
    // The p field names the same address as the dragged link. That match lets the converter find
    // the running preview.
    clipboard.link = Link("p=" + Https("/preview.png") + "&c=" + Https("/content.bin"));
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_TRUE(
        converter.HandleFileDownload(document, CPoint(300, 300), &clipboard, &fileConverter, &helper));
    // The same object changes its role from standalone to preview and now knows the content it
    // belongs to. The pointer is still usable because the stalled server keeps this download
    // running.
    EXPECT_EQ(dragged->GetType(), DOWNLOAD_PREVIEW);
    const long content = dragged->GetMainDownloadId();
    EXPECT_EQ(QString(CGalleryDownload::GetUrl(content)), Https("/content.bin"));
    EXPECT_EQ(Placeholders(content).size(), 1u);
    CGalleryDownload::GetAllDownloads(all);
    // The two entries are the preview and the content. The content is registered but has sent no
    // request, as the last check shows.
    EXPECT_EQ(all.GetCount(), 2u);
    EXPECT_TRUE(server.requests("/content.bin").isEmpty());
}

TEST_F(ExternalDataConverterDownloadTest, GalleryDownloadsAnnounceThemselvesToTheGallery)
{
    server.setResource("/g.bin", HttpResource::content("gallery content"));
    LinkClipboard clipboard;
    clipboard.link = Link("c=" + Https("/g.bin"));
    // Its address alone matters: it is passed through as the caller's data and must come back
    // unchanged from GetData.
    int data = 0;
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_TRUE(converter.HandleGalleryDownload(document, &clipboard, &fileConverter, &data));
    ASSERT_TRUE(events.WaitForCompleted(1));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.completed[0].member, "GalleryDownloadCompleted");
    EXPECT_EQ(events.completed[0].result, 0);
    EXPECT_EQ(events.completed[0].download->GetData(), &data);
    EXPECT_EQ(events.completed[0].download->GetType(), DOWNLOAD_GALLERY_CONTENT);
    EXPECT_TRUE(events.progress.empty()) << "progress is told for lesson content only";
}

// A cancelled download is restarted from one of its placeholders, and all placeholders with the
// old tag have to follow, on both pages. The converter gets no link here: it has to find out what
// to download from the old tag, even though the download object is gone.
TEST_F(ExternalDataConverterDownloadTest, RestartRetagsEveryPlaceholder)
{
    Stall("/restart.bin");
    const MarketplaceDownloadSpecifier spec
        = CGalleryDownload::ParseMarketplaceUrl(Link("c=" + Https("/restart.bin")));
    auto* first = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, 0, nullptr);
    const long oldId = first->GetId();
    // Never started, only cancelled, which makes it a download that can be restarted.
    ASSERT_TRUE(CGalleryDownload::Cancel(oldId));
    const CComPtr<IAnnotation4Base> given = Placeholder(oldId);
    Place(0, given);
    Place(1, Placeholder(oldId));
    Place(1, Placeholder(oldId));
    // The cancelled download is gone from the registry before the restart.
    delete first;

    CExternalDataConverter converter(false, 0, 0);
    // One placeholder is passed in, yet all three must carry the new tag afterwards and none may
    // keep the old one.
    ASSERT_TRUE(converter.RestartFileDownload(document, given, &fileConverter, &helper));
    const long newId = CGalleryDownload::FindDownloadInProgress(CAtlString(Https("/restart.bin")), nullptr);
    ASSERT_NE(newId, -1);
    EXPECT_NE(newId, oldId);
    EXPECT_EQ(Placeholders(newId).size(), 3u);
    EXPECT_TRUE(Placeholders(oldId).empty());

    // A second restart of an old tag while the content runs joins it.
    const CComPtr<IAnnotation4Base> stray = Placeholder(oldId);
    // Placed after the first restart, so it still has the old tag. Restarting it finds the content
    // already running and takes over that download's tag.
    Place(0, stray);
    ASSERT_TRUE(converter.RestartFileDownload(document, stray, &fileConverter, &helper));
    EXPECT_EQ(CAnnotationManipulator::GetDownloadTag(stray), newId);
    // The two restarted placeholders count; no unplaced clone does.
    EXPECT_EQ(CAnnotationManipulator::GetDownloadRefCount(stray), 2);
    CAtlArray<CGalleryDownload*> all;
    CGalleryDownload::GetAllDownloads(all);
    EXPECT_EQ(all.GetCount(), 1u);

    // No record: nothing happens.
    const CComPtr<IAnnotation4Base> unknown = Placeholder(424242);
    // No download ever had this number, so there is nothing to restart: the call returns false and
    // the placeholder keeps its tag.
    EXPECT_FALSE(converter.RestartFileDownload(document, unknown, &fileConverter, &helper));
    EXPECT_EQ(CAnnotationManipulator::GetDownloadTag(unknown), 424242);
}

// The download is never started; a file on disk plays the part of its result. The converter is
// first initialised with that file, and ReplaceAnnotations then exchanges every placeholder of the
// download for the picture.
TEST_F(ExternalDataConverterDownloadTest, ReplaceTurnsPlaceholdersOnTwoPagesIntoTheContent)
{
    const MarketplaceDownloadSpecifier spec
        = CGalleryDownload::ParseMarketplaceUrl(Link("c=" + Https("/done.png")));
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, 1, nullptr);
    const ANNOTATION_ID onFirst = Place(0, Placeholder(content->GetId()));
    const ANNOTATION_ID onSecond = Place(1, Placeholder(content->GetId()));

    CAtlArray<COrvanFilePath> files;
    files.Add(COrvanFilePath(CAtlString(WritePng("done.png"))));
    CAtlArray<CComPtr<IAnnotation4Base>> pictures;
    CExternalDataConverter converter(false, 0, 0);
    ASSERT_EQ(converter.InitializeToTempFileManager(
                  document->GetTempFileManager(), files, nullptr, nullptr, pictures),
        S_OK);
    CAtlArray<ANNOTATION_ID> newIds;
    ASSERT_EQ(converter.ReplaceAnnotations(content, newIds), S_OK);
    ASSERT_EQ(newIds.GetCount(), 2u);
    // The content takes over the identifier of the placeholder it replaces, and the identifiers
    // come back in page order.
    EXPECT_EQ(newIds[0], onFirst);
    EXPECT_EQ(newIds[1], onSecond);
    EXPECT_TRUE(Placeholders(content->GetId()).empty());
    for (unsigned page : { 0u, 1u }) {
        // Looking up the same identifier now has to find a raster image where the placeholder was.
        const CComPtr<IAnnotation4Base> object
            = document->GetPageListModel()->GetPageModel(pages[page])->FindInMasterList(newIds[page]);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_RASTERIMAGE);
    }
}

// Without a placeholder the content goes to the page whose index the download carries. The lesson
// has two pages, so index 1 works and index 7 fails with E_FAIL.
TEST_F(ExternalDataConverterDownloadTest, ReplaceWithoutPlaceholdersPutsTheContentOnItsPage)
{
    struct Case {
        int pageIndex;
        HRESULT result;
    };
    for (const Case& c : { Case { 1, S_OK }, Case { 7, E_FAIL } }) {
        SCOPED_TRACE(c.pageIndex);
        const MarketplaceDownloadSpecifier spec
            = CGalleryDownload::ParseMarketplaceUrl(Link("c=" + Https("/alone.png")));
        auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, c.pageIndex, nullptr);
        CAtlArray<COrvanFilePath> files;
        files.Add(COrvanFilePath(CAtlString(WritePng("alone.png"))));
        CAtlArray<CComPtr<IAnnotation4Base>> pictures;
        CExternalDataConverter converter(false, 0, 0);
        ASSERT_EQ(converter.InitializeToTempFileManager(
                      document->GetTempFileManager(), files, nullptr, nullptr, pictures),
            S_OK);
        // Emptied in each turn, so that the failing case can show that it announced nothing.
        events.added.clear();
        CAtlArray<ANNOTATION_ID> newIds;
        EXPECT_EQ(converter.ReplaceAnnotations(content, newIds), c.result);
        if (c.result == S_OK) {
            ASSERT_EQ(newIds.GetCount(), 1u);
            // Checked without waiting: the announcement has to be made before ReplaceAnnotations
            // returns.
            ASSERT_EQ(events.added.size(), 1u);
            EXPECT_EQ(events.added[0].first, pages[1]);
            EXPECT_EQ(events.added[0].second, newIds[0]);
            EXPECT_TRUE(document->GetPageListModel()->GetPageModel(pages[1])->FindInMasterList(newIds[0]));
        } else {
            EXPECT_TRUE(newIds.IsEmpty());
            EXPECT_TRUE(events.added.empty());
            // After a failure the file stays staged with the converter, so the delivered content
            // is not lost.
            EXPECT_EQ(converter.GetStagedFiles().GetCount(), 1u);
        }
        // This download was never started, and the test that made it deletes it.
        delete content;
    }
}

// Pasted placeholders are sorted by the state of their downloads. One that is still running stays
// a placeholder, and one that has completed is replaced by the object it produced. Those whose
// object was deleted, whose download was cancelled or whose tag is unknown are dropped. An
// ordinary object passes through unchanged.
TEST_F(ExternalDataConverterDownloadTest, PastedPlaceholdersFollowTheirDownloads)
{
    Stall("/paste.bin");
    auto* running = new CDocumentGalleryDownload(
        DOWNLOAD_CONTENT, CAtlString(Https("/paste.bin")), document, 0, 0, 0, nullptr);
    ASSERT_EQ(running->Download(), S_OK);
    // A completed download whose object is on the page, and one whose object was deleted.
    CComPtr<IAnnotation4Base> final
        = CreateAnnotationObject(ANNOTATION_PEN, document->GetTempFileManager().get());
    ASSERT_TRUE(final);
    final->put_RawPosition(0, 0, 30, 30, true);
    const ANNOTATION_ID finalId = Place(0, final);
    auto* completed = new CDocumentGalleryDownload(
        DOWNLOAD_CONTENT, CAtlString(L"https://orvan.example/c.bin"), document, 0, 0, 0, nullptr);
    // Links the download to the pen on page 0, from which the paste later makes the object on page
    // 1.
    completed->SetAnnotation(finalId);
    completed->NoLongerACandidateForRedirection();
    auto* lost = new CDocumentGalleryDownload(
        DOWNLOAD_CONTENT, CAtlString(L"https://orvan.example/l.bin"), document, 0, 0, 0, nullptr);
    // An identifier that no object of the lesson was given here, so looking up the finished
    // content finds nothing.
    lost->SetAnnotation(987654);
    lost->NoLongerACandidateForRedirection();
    auto* cancelled = new CDocumentGalleryDownload(
        DOWNLOAD_CONTENT, CAtlString(L"https://orvan.example/x.bin"), document, 0, 0, 0, nullptr);
    CGalleryDownload::Cancel(cancelled->GetId());

    CComPtr<IAnnotation4Base> plain;
    plain.Attach(new TestBox(ANNOTATION_RASTERIMAGE, document->GetTempFileManager().get()));
    plain->put_RawPosition(0, 0, 10, 10, true);
    const CComPtr<IAnnotation4Base> waiting = Placeholder(running->GetId());
    const CComPtr<IAnnotation4Base> done = Placeholder(completed->GetId());
    const CComPtr<IAnnotation4Base> gone = Placeholder(lost->GetId());
    const CComPtr<IAnnotation4Base> stopped = Placeholder(cancelled->GetId());
    const CComPtr<IAnnotation4Base> forgotten = Placeholder(555555);
    done->put_RawPosition(100, 120, 150, 170, true);

    mosaiq::test::RecordingClipboard clipboard;
    // The order is mixed on purpose, with dropped objects between kept ones: of these six,
    // waiting, done and plain remain, in that order.
    clipboard.hostA
        = mosaiq::test::RecordingClipboard::Objects { gone, waiting, stopped, done, forgotten, plain };
    CAtlArray<CComPtr<IAnnotation4Base>> pictures;
    CExternalDataConverter converter(false, 0, 0);
    converter.InitializeToTempFileManager(
        document->GetTempFileManager(), &clipboard, nullptr, nullptr, pictures);
    CAtlArray<ANNOTATION_ID> ids;
    CAnnotationArray placed;
    // The objects go to the page with index 1, whereas the finished pen lies on page 0, so it has
    // to be found across pages.
    converter.AddExternalDataToPage(
        PointF(0, 0), document, 1, false, false, ids, placed, false, false, false, false);
    const boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(pages[1]);
    std::vector<ANNOTATION_TYPE> types;
    std::vector<long> tags;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        const CComPtr<IAnnotation4Base> object = model->FindInMasterList(ids[i]);
        ASSERT_TRUE(object);
        types.push_back(object->GetAnnotationType());
        // An object that stands for no download reports the tag -1.
        tags.push_back(CAnnotationManipulator::GetDownloadTag(object));
    }
    EXPECT_EQ(types,
        std::vector<ANNOTATION_TYPE>({ ANNOTATION_DOWNLOADIMAGE, ANNOTATION_PEN, ANNOTATION_RASTERIMAGE }));
    // The pasted placeholder keeps the tag of the running download, so it can be found when that
    // download completes. The pen that replaced the finished one has no tag any more.
    EXPECT_EQ(tags, std::vector<long>({ running->GetId(), -1, -1 }));
    EXPECT_EQ(CAnnotationManipulator::GetDownloadRefCount(waiting), 2);
}

} // namespace
