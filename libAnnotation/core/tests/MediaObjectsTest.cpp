/*
 * Checks how media objects are made from files, tokens and plain arguments, by comparing the XML
 * element each new object is loaded from. The fixture registers a recording maker for the five
 * media types; when the code under test asks for such an object, the box prints its element into a
 * shared string before loading it. The helper made() then checks the result code, releases the
 * object and hands that string to the test. The string and the maker registrations outlive a
 * single test, so SetUp clears and fills them and TearDown takes the makers out again. The
 * piece-cutting and movie-scaling rules are tested directly, without any object.
 */
#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "COrvanFilePath.h"
#include "GermanProcessLocale.h"
#include "TestBox.h"
#include "TestWorkingSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The element the last made object was read from.
std::string g_mediaElement;

class MediaElementBox : public TestBox {
public:
    // The type comes from the maker, so one class serves all five media types and
    // GetAnnotationType still answers what was asked for.
    explicit MediaElementBox(ANNOTATION_TYPE type)
        : TestBox(type)
    {
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        // The element is printed before the base class sees it, so the text is what the code under
        // test built, whatever loading does with it.
        TiXmlPrinter printer;
        // Stream printing leaves out indentation and line breaks, so a whole element can be
        // compared with a one-line literal.
        printer.SetStreamPrinting();
        element->Accept(&printer);
        // A copy is kept because the printer dies with this call and the object is released before
        // the test looks at the text.
        g_mediaElement = printer.CStr();
        return TestBox::LoadFromXML(element);
    }
};

// The type is a template argument because a maker is registered as a plain function pointer and
// has nowhere else to carry it. The temporary file manager is not used.
template <ANNOTATION_TYPE Type> CComPtr<IAnnotation4Base> MediaMake(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> object;
    // Attach takes the pointer without adding a reference, so the count the new box starts with is
    // the one handed to the caller.
    object.Attach(new MediaElementBox(Type));
    return object;
}

class MediaObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this, a test whose maker never ran would compare against the element of the test
        // before it.
        g_mediaElement.clear();
        RegisterAnnotationMaker(ANNOTATION_FLASH, &MediaMake<ANNOTATION_FLASH>);
        RegisterAnnotationMaker(ANNOTATION_VIDEO, &MediaMake<ANNOTATION_VIDEO>);
        RegisterAnnotationMaker(ANNOTATION_HTML, &MediaMake<ANNOTATION_HTML>);
        RegisterAnnotationMaker(ANNOTATION_FLASHPANEL, &MediaMake<ANNOTATION_FLASHPANEL>);
        RegisterAnnotationMaker(ANNOTATION_LEARNINGOBJECT, &MediaMake<ANNOTATION_LEARNINGOBJECT>);
    }
    void TearDown() override
    {
        // Registrations stay after the fixture is gone. A null maker takes the entry out, so later
        // tests in the same program do not get these boxes.
        for (ANNOTATION_TYPE type : { ANNOTATION_FLASH, ANNOTATION_VIDEO, ANNOTATION_HTML,
                 ANNOTATION_FLASHPANEL, ANNOTATION_LEARNINGOBJECT })
            RegisterAnnotationMaker(type, nullptr);
    }
    // The object by reference: it is read once the call beside it in the
    // same argument list has filled it, whatever order they run in.
    std::string made(HRESULT expected, HRESULT got, IAnnotation4Base*& object)
    {
        // The result is checked first; the object must be null exactly where a failure is
        // expected. A successful maker gives one reference, which is dropped below, and the
        // caller's pointer is reset so it can be used for the next call.
        EXPECT_EQ(got, expected);
        if (FAILED(expected)) {
            EXPECT_EQ(object, nullptr);
        }
        if (object)
            object->Release();
        object = nullptr;
        // After an expected failure this is still the element of an earlier object, so callers
        // should compare the text only when they expected S_OK.
        return g_mediaElement;
    }
    mosaiq::test::TestWorkingSet workingSet;
};

TEST(MediaSplitTest, PiecesAreCutAsLines)
{
    // The delimiter ends a piece rather than parting two: "a;" gives one piece, not "a" and an
    // empty one, while ";a" starts with an empty piece. "a;;b;" therefore gives "a", "" and "b",
    // and an empty text gives no piece at all.
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        { "a;;b;", { "a", "", "b" } },
        { ";a", { "", "a" } },
        { "a;", { "a" } },
        { ";", { "" } },
        { "", {} },
        { "abc", { "abc" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split(c.text, ';'), c.pieces);
    }
    // The overload with a vector appends to what is there and returns that same vector, hence the
    // comparison of addresses.
    std::vector<std::string> kept { "x" };
    EXPECT_EQ(&split("a;b", ';', kept), &kept);
    EXPECT_EQ(kept, (std::vector<std::string> { "x", "a", "b" }));
}

TEST(MediaSizeTest, WideMoviesAreScaledTo800)
{
    // Widths up to 780 stay; anything wider becomes 800 and the height follows, rounded down: 601
    // * 800 / 802 is 599.5 and gives 599. The rows with heights in the millions and billions need
    // a product beyond 32 bits, such as 2147483647 * 800. Negative sides come out as 0, also after
    // scaling.
    const struct {
        int64_t width, height, newWidth, newHeight;
    } cases[] = {
        { 780, 500, 780, 500 },
        { 781, 500, 800, 512 },
        { 1600, 1200, 800, 600 },
        { 802, 601, 800, 599 },
        { 1000, 3000000, 800, 2400000 },
        { 801, 2147483647, 800, 2144802643 },
        { 0, 0, 0, 0 },
        { -5, 100, 0, 100 },
        { 1000, -40, 800, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Starting at -1, which no row expects, shows an output that was never written.
        int64_t w = -1, h = -1;
        CAnnotationManipulator::SizeMovie(c.width, c.height, w, h);
        EXPECT_EQ(w, c.newWidth);
        EXPECT_EQ(h, c.newHeight);
    }
}

TEST_F(MediaObjectsTest, FlashFileIsSizedFromItsHeader)
{
    // An unreadable header measures 0 x 0.
    IAnnotation4Base* object = nullptr;
    // A file that does not exist is no error here: the object is made all the same, and the link
    // is the token passed in, not the path.
    const std::string xml = made(S_OK,
        CAnnotationManipulator::CreateAnnotationForFlashFile(
            COrvanFilePath(L"/nonexistent/movie.swf"), L"movie.swf", &workingSet, &object),
        object);
    EXPECT_EQ(xml, "<flash x=\"0\" y=\"0\" width=\"0\" height=\"0\" xlink:href=\"movie.swf\" />");
}

TEST_F(MediaObjectsTest, VideoIsMadeFromItsToken)
{
    ASSERT_TRUE(workingSet.AddFile(L"clip.flv", "FLV"));
    IAnnotation4Base* object = nullptr;
    // The maker is given only the token and the working set, and the token comes back unchanged as
    // the link.
    const std::string xml = made(S_OK,
        CAnnotationManipulator::CreateAnnotationForFlashVideo(L"clip.flv", &workingSet, &object), object);
    EXPECT_EQ(xml, "<video x=\"0\" y=\"0\" width=\"300\" height=\"225\" xlink:href=\"clip.flv\" />");
}

TEST_F(MediaObjectsTest, HtmlObjectFollowsTheViewportOfTheOnePage)
{
    // The expected sizes are the hinted ones plus 12 on each side: 1024 x 768 gives 1036 x 780.
    // The blank after "height:" is deliberate and must be tolerated.
    const QByteArray hint
        = "<html><head><meta name=\"orvan-sv-viewport\" content=\"width:1024;height: 768\">";
    // Without a usable hint the size is 312 x 252. Of several pages only default.html is looked
    // at, so two ordinary pages count as no hint even if both carry one. An item needs exactly one
    // colon and a number. The huge width is held to 2147483647 before 12 is added, giving
    // 2147483659, so the sum must not be done in 32 bits; the height has no hint there and stays
    // 252.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> pages;
        const char* size;
    } cases[] = {
        { "one page", { { "page.html", hint } }, "width=\"1036\" height=\"780\"" },
        { "two pages, one default", { { "a.htm", "" }, { "default.html", hint } },
            "width=\"1036\" height=\"780\"" },
        { "no hint", { { "page.html", "<html>" } }, "width=\"312\" height=\"252\"" },
        { "no page", {}, "width=\"312\" height=\"252\"" },
        { "two pages", { { "a.htm", hint }, { "b.htm", hint } }, "width=\"312\" height=\"252\"" },
        { "items without one colon",
            { { "page.html",
                "<meta name=\"orvan-sv-viewport\" content=\"width=1024;height:1:2;width:abc\">" } },
            "width=\"312\" height=\"252\"" },
        { "no closing quote", { { "page.html", "<meta name=\"orvan-sv-viewport\" content=\"width:1024" } },
            "width=\"312\" height=\"252\"" },
        { "hint beyond the head",
            { { "page.html", QByteArray(CAnnotationManipulator::MaxHtmlHintBytes, ' ') + hint } },
            "width=\"312\" height=\"252\"" },
        { "huge numbers",
            { { "page.html", "<meta name=\"orvan-sv-viewport\" content=\"width:99999999999\">" } },
            "width=\"2147483659\" height=\"252\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder
            = QString::fromWCharArray(workingSet.Folder().GetDirectoryPathString().GetString())
            + QStringLiteral("/site");
        // The folder is rebuilt for each row, since a page left over from the row before would
        // change how many pages are found.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const auto& page : c.pages) {
            QFile file(folder + QLatin1Char('/') + page.first);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(page.second);
        }
        // Answers the same folder for any token, so "site" in the expected element can only come
        // from the token itself.
        class SiteWorkingSet : public mosaiq::test::BlankWorkingSet {
        public:
            explicit SiteWorkingSet(const QString& f)
                : folder(f.toStdWString().c_str())
            {
            }
            COrvanFilePath GetPathNameForToken(const CAtlString&) override { return folder; }
            COrvanFilePath folder;
        } site(folder);
        IAnnotation4Base* object = nullptr;
        const std::string xml = made(
            S_OK, CAnnotationManipulator::CreateAnnotationForHtmlFile(L"site", &site, &object), object);
        EXPECT_EQ(
            xml, std::string("<g class=\"html\" x=\"0\" y=\"0\" ") + c.size + " xlink:href=\"site\" />");
    }
}

TEST_F(MediaObjectsTest, AnUnreadablePageGivesTheStartSize)
{
    class NoFolder : public mosaiq::test::BlankWorkingSet {
    } none;
    // The working set is given no folder for the token, yet the maker still succeeds, with the
    // size used when there is no hint.
    IAnnotation4Base* object = nullptr;
    const std::string xml
        = made(S_OK, CAnnotationManipulator::CreateAnnotationForHtmlFile(L"gone", &none, &object), object);
    EXPECT_EQ(xml, "<g class=\"html\" x=\"0\" y=\"0\" width=\"312\" height=\"252\" xlink:href=\"gone\" />");
}

// Unless stopped within a few seconds, opens and closes the FIFO for
// writing until stopped, so that a reader stuck on it is let go and the
// test fails instead of hanging.
class MediaFifoWatch {
public:
    // The thread starts inside the initialiser list and reads both flags at once. They are
    // declared before it, so they are already constructed; moving m_thread above them would break
    // that.
    explicit MediaFifoWatch(const QByteArray& fifo)
        : m_thread([this, fifo] {
            // The grace time is 100 * 50 ms, about 5 seconds, cut into short sleeps so that the
            // destructor does not have to wait it out.
            for (int i = 0; i < 100 && !m_stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!m_stop) {
                // Set before the FIFO is opened, so a reader released by that open already finds
                // the flag raised when the test asks for it.
                m_fired = true;
                // Without O_NONBLOCK this open would itself wait for a reader. With it, the open
                // fails while nobody reads and is tried again 20 ms later; once it succeeds,
                // closing gives the reader its end of file.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~MediaFifoWatch()
    {
        // The flag has to be set before the join, or the loop would never end. The join is needed
        // because destroying a thread that is still joinable ends the program.
        m_stop = true;
        m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};

// Movies and pages in files that are not regular ones: refused or passed
// over at once, never waited on or read without end.
TEST_F(MediaObjectsTest, FilesThatAreNotRegularNeverBlock)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString root = temporary.path();
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600));
    ASSERT_TRUE(QDir().mkpath(root + "/folder"));
    ASSERT_EQ(0, ::symlink("/nonexistent/movie", QFile::encodeName(root + "/dangling").constData()));
    {
        QFile sparse(root + "/sparse");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Growing an empty file leaves a hole, so the 8 GiB take practically no disk space. The
        // cast comes before the shift because 8 << 30 does not fit in a 32-bit int.
        ASSERT_TRUE(sparse.resize(qint64(8) << 30));
    }
    // A FIFO, a device and a folder exist but are not regular files, so both movie makers refuse
    // them. The dangling link behaves like a missing file and the sparse file is a regular one, so
    // both give an object.
    const struct {
        const char* name;
        QString path;
        // What the movie makers answer; a page of this kind is never read.
        HRESULT movie;
    } kinds[] = {
        { "FIFO", root + "/pipe", E_INVALIDARG },
        { "device", QStringLiteral("/dev/zero"), E_INVALIDARG },
        { "folder", root + "/folder", E_INVALIDARG },
        { "dangling link", root + "/dangling", S_OK },
        { "8 GiB sparse file", root + "/sparse", S_OK },
    };
    class OneFileWorkingSet : public mosaiq::test::BlankWorkingSet {
    public:
        explicit OneFileWorkingSet(const QString& f)
            : file(f.toStdWString().c_str())
        {
        }
        COrvanFilePath GetPathNameForToken(const CAtlString&) override { return file; }
        COrvanFilePath file;
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // One watch for each kind, so every row gets the full grace time. It lives to the end of
        // the loop body and so covers all three makers.
        MediaFifoWatch watch(QFile::encodeName(root + "/pipe"));
        const COrvanFilePath file(kind.path.toStdWString().c_str());

        IAnnotation4Base* object = nullptr;
        const std::string flash = made(kind.movie,
            CAnnotationManipulator::CreateAnnotationForFlashFile(file, L"m.swf", &workingSet, &object),
            object);
        // For a refused kind the text would be left over from an earlier row.
        if (kind.movie == S_OK) {
            EXPECT_EQ(flash, "<flash x=\"0\" y=\"0\" width=\"0\" height=\"0\" xlink:href=\"m.swf\" />");
        }

        // The Flash maker takes the path itself, but the video maker resolves a token, so the path
        // is supplied through a working set.
        OneFileWorkingSet movie(kind.path);
        object = nullptr;
        made(kind.movie, CAnnotationManipulator::CreateAnnotationForFlashVideo(L"m.flv", &movie, &object),
            object);

        // The only page of a folder, a link to a file of this kind.
        const QString site = root + "/site";
        // Rebuilt so that the folder holds one link only; with two pages neither would be looked
        // at and the row would prove nothing. Removing the folder removes the link, not what it
        // points to.
        QDir(site).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(site));
        ASSERT_TRUE(QFile::link(kind.path, site + "/index.html"));
        OneFileWorkingSet folder(site);
        object = nullptr;
        const std::string html = made(
            S_OK, CAnnotationManipulator::CreateAnnotationForHtmlFile(L"site", &folder, &object), object);
        EXPECT_EQ(
            html, "<g class=\"html\" x=\"0\" y=\"0\" width=\"312\" height=\"252\" xlink:href=\"site\" />");
        EXPECT_FALSE(watch.fired());
    }
}

TEST_F(MediaObjectsTest, VoteFeedbackPanel)
{
    IAnnotation4Base* object = nullptr;
    // An empty temporary file manager is enough, as the panel is described entirely by its
    // attributes and the one variable.
    const std::string xml = made(S_OK,
        CAnnotationManipulator::CreateVoteFeedbackAnnotation(boost::shared_ptr<ITempFileManager>(), &object),
        object);
    EXPECT_EQ(xml,
        "<flashpanel x=\"0\" y=\"0\" width=\"200\" height=\"200\" paneltype=\"votefeedback\"><variables>"
        "<variable name=\"anonymous\" value=\"no\" /></variables></flashpanel>");
}

TEST_F(MediaObjectsTest, LearningObjectKeepsItsTitleAsGiven)
{
    // German writes a decimal comma. While this object lives, 1.5 must still be written as
    // "1.500000", which the checks on x and height prove.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // This maker returns a smart pointer instead of a result code and an out parameter, so made()
    // is not used and nothing has to be released by hand.
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::CreateLearningObjectAnnotation(
        &workingSet, L"lo/index.xml", L"Say \"hi\" & <go>", 1.5f, 2, 300, 200.25f);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_LEARNINGOBJECT);
    TiXmlDocument document;
    // Parsing the recorded text undoes the escaping of quotes, ampersand and angle brackets, so
    // the title can be compared as it was passed in.
    document.Parse(g_mediaElement.c_str());
    ASSERT_TRUE(document.RootElement()) << g_mediaElement;
    EXPECT_STREQ(document.RootElement()->Attribute("title"), "Say \"hi\" & <go>");
    EXPECT_STREQ(document.RootElement()->Attribute("x"), "1.500000");
    EXPECT_STREQ(document.RootElement()->Attribute("height"), "200.250000");
    EXPECT_STREQ(document.RootElement()->Attribute("xlink:href"), "lo/index.xml");
}

TEST_F(MediaObjectsTest, WithoutAMakerNothingIsMade)
{
    // Undoes what SetUp registered for this one type.
    RegisterAnnotationMaker(ANNOTATION_FLASH, nullptr);
    // A pointer that is neither null nor valid shows that the maker clears the output on failure
    // instead of leaving it alone. It must never be followed.
    IAnnotation4Base* object = reinterpret_cast<IAnnotation4Base*>(1);
    EXPECT_TRUE(FAILED(CAnnotationManipulator::CreateAnnotationForFlashFile(
        COrvanFilePath(L"/nonexistent/movie.swf"), L"m", &workingSet, &object)));
    EXPECT_EQ(object, nullptr);
}

} // namespace
