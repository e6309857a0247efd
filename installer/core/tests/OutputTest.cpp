/*
 * Checks the installer's messages and progress lines by capturing what is really written to
 * standard output (1) and standard error (2). Output takes a message from a numbered table, writes
 * it in English to standard error and, if asked, shows it translated in a box. RecordingPresenter
 * steps in for that box and answers at once, so no test waits for a click. CLIProgress turns
 * progress reports into lines and passes each report on to the next observer. Presenter,
 * translator and locale hold for the whole process, so a test that changes one puts it back.
 */
#include "Output.h"

#include "CGalleryInstallationItem.h"
#include "CLIProgress.h"
#include "ConsoleCapture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <tinyxml.h>
#include <vector>

using consoletest::capture;

namespace {

// Answers every box at once and keeps what it was asked to show.
class RecordingPresenter {
public:
    // The installed function keeps a pointer to this object, which must therefore stay where it is
    // until the destructor takes the function out again. The answer 0 is the index of the first
    // button.
    RecordingPresenter()
    {
        m_previous = Output::SetPresenter([this](const AfxMessageBoxRequest& request) {
            requests.push_back(request);
            return 0;
        });
    }
    ~RecordingPresenter() { Output::SetPresenter(m_previous); }
    std::vector<AfxMessageBoxRequest> requests;

private:
    AfxMessageBoxPresenter m_previous;
};

// German for two messages, in the context the table is looked up in.
class GermanTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) != "QObject")
            return QString();
        // Compares with the table's own English text, so the wording is not repeated here. The %1
        // is kept for the path, which is filled in after the translation.
        if (Output::GetString(Output::DestinationNotWritable) == source)
            return QString::fromUtf8("Sie brauchen Schreibrechte f\xC3\xBCr den Zielordner:\n%1");
        if (Output::GetString(Output::Title) == source)
            return QStringLiteral("Mosaiq (de)");
        // A null string means "no translation", and Qt falls back to the English source text.
        return QString();
    }
};

// The next observer in the chain; it keeps kind and step, enough to show that a report was handed
// on unchanged.
class Forwarded : public IGalleryInstallationObserver {
public:
    void InstallationProgress(
        eGalleryInstallationProgress kind, CGalleryInstallationItem*, const wchar_t*, int step, int) override
    {
        reports.push_back({ kind, step });
    }
    std::vector<std::pair<int, int>> reports;
};

// A category titled Pictures (German: Bilder).
struct PicturesCategory {
    PicturesCategory()
    {
        // The document ends with this constructor while the item is used long after, so the item
        // cannot depend on it.
        TiXmlDocument document;
        document.Parse(
            "<category id=\"pictures\" version=\"1\"><title><string language=\"en\">Pictures</string>"
            "<string language=\"de\">Bilder</string></title><files><file id=\"p\" version=\"1\">"
            "p.gallery</file></files></category>");
        EXPECT_EQ(CGalleryInstallationItem::CreateInstance(&item), S_OK);
        EXPECT_EQ(item->Load(document.RootElement(), CGalleryInstallationItem::InstalledLookup()), S_OK);
    }
    // The item comes from CreateInstance and goes back through DeleteInstance, not through delete.
    ~PicturesCategory() { CGalleryInstallationItem::DeleteInstance(&item); }
    CGalleryInstallationItem* item = nullptr;
};

} // namespace

TEST(OutputTest, TableTextsArgumentsAndNumbersOutside)
{
    // Called twice on purpose: a second call must neither shift nor double the entries, or the
    // numbers below would meet other texts.
    Output::Initialize();
    Output::Initialize();
    // The table runs from 0 to 19. The rows 20 and -1 lie just outside it and must give an empty
    // text, even when an argument is passed.
    const struct {
        int number;
        const char* argument;
        const char* english;
    } cases[] = {
        { 0, nullptr, "Could not load the configuration." },
        { 1, "/srv/g", "You must have write permissions for the destination directory:\n/srv/g" },
        { 2, nullptr, "Mosaiq" },
        { 7, "http://h/x",
            "Could not download the file:\nhttp://h/x\nMake sure the computer has an active "
            "Internet connection." },
        { 13, nullptr, "Another instance of this application is running. Please use it instead." },
        { 16, nullptr,
            "Installing too many language packs can slow down Gallery performance. Do you want to "
            "continue?" },
        { 19, nullptr, "Failed to read current state of the Gallery." },
        { 20, nullptr, "" },
        { -1, "x", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto message = static_cast<Output::eStrings>(c.number);
        const CAtlStringA english
            = c.argument ? Output::GetString(message, c.argument) : Output::GetString(message);
        EXPECT_EQ(std::string(english.GetString()), c.english);
        // Untranslated, the translated form is the English one.
        const QString translated = c.argument ? Output::GetTranslatedString(message, c.argument)
                                              : Output::GetTranslatedString(message);
        EXPECT_EQ(translated.toStdString(), c.english);
    }
    // Every number of the table has a text.
    for (int n = 0; n <= 19; ++n)
        EXPECT_FALSE(Output::GetString(static_cast<Output::eStrings>(n)).IsEmpty()) << n;
}

TEST(OutputTest, ErrorWritesStandardErrorAndShowsABoxOnlyWhenAsked)
{
    RecordingPresenter presenter;
    EXPECT_EQ(capture(2, [] { Output::Error(Output::AnotherInstance, false); }),
        "Another instance of this application is running. Please use it instead.\n");
    // The presenter is installed, so an unwanted box would have been recorded here.
    EXPECT_TRUE(presenter.requests.empty());

    GermanTranslator german;
    QCoreApplication::installTranslator(&german);
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "b" of "bung" would become part of \x9C.
    const CAtlStringA path("/opt/Galerie \xC3\x9C"
                           "bung");
    const std::string err = capture(2, [&] { Output::Error(Output::DestinationNotWritable, path, true); });
    // Taken out before the checks, so that German reaches the captured call alone.
    QCoreApplication::removeTranslator(&german);

    // The line on standard error stays English although a translator was installed; only the box
    // is translated.
    EXPECT_EQ(err,
        "You must have write permissions for the destination directory:\n/opt/Galerie \xC3\x9C"
        "bung\n");
    ASSERT_EQ(presenter.requests.size(), 1u);
    const AfxMessageBoxRequest& box = presenter.requests[0];
    EXPECT_EQ(box.icon, AfxMessageBoxRequest::Critical);
    EXPECT_EQ(box.title.toStdString(), "Mosaiq (de)");
    // The path is handed over as UTF-8 bytes and must arrive in the box as proper characters.
    EXPECT_EQ(box.text,
        QString::fromUtf8("Sie brauchen Schreibrechte f\xC3\xBCr den Zielordner:\n/opt/Galerie \xC3\x9C"
                          "bung"));
    EXPECT_EQ(box.buttons, QStringList { "OK" });

    // A number outside the table: an empty line.
    EXPECT_EQ(capture(2, [] { Output::Error(static_cast<Output::eStrings>(42), false); }), "\n");
}

TEST(OutputTest, WithoutAPresenterNoBoxBlocksOffTheGuiThread)
{
    // The default box needs the GUI thread; elsewhere only the line goes out.
    const std::string err = capture(2, [] {
        std::thread worker([] { Output::Error(Output::ReadFailed, true); });
        // Joined inside the captured call, so that the line is written before the capture ends.
        worker.join();
    });
    EXPECT_EQ(err, "Failed to read current state of the Gallery.\n");
}

TEST(OutputTest, CLIProgressLines)
{
    PicturesCategory pictures;
    // A line appears only when verbose is set and the step has reached 100. It consists of a
    // lead-in chosen by kind, the overall percentage, the category's title in parentheses if there
    // is one, and the name. The lead-ins of kinds 5 to 7 end in a line break, so their percentage
    // starts a second line; kind 10 has no lead-in.
    const struct {
        const char* name;
        bool verbose;
        int kind;
        bool withCategory;
        const wchar_t* reported;
        int step;
        int overall;
        const char* line;
    } cases[] = {
        { "download done", true, 1, true, L"maps.gallery", 100, 40,
            "Downloading:  \t[40%] (Pictures) maps.gallery\n" },
        { "99 % prints nothing", true, 1, true, L"maps.gallery", 99, 40, "" },
        { "start prints nothing", true, 2, true, L"maps.gallery", 0, 40, "" },
        { "no category, no parentheses", true, 2, false, L"x", 100, 0, "Installing:  \t[0%] x\n" },
        { "uninstalling", true, 3, false, L"y", 100, 7, "Uninstalling:  \t[7%] y\n" },
        { "reading", true, 4, false, L"gallery_categories.xml", 100, 0,
            "Reading:  \t[0%] gallery_categories.xml\n" },
        { "cancelled", true, 5, false, L"n", 100, 3, "Canceled\n \t[3%] n\n" },
        { "complete", true, 6, false, L"done", 100, 100, "Complete\n \t[100%] done\n" },
        { "failed", true, 7, true, L"bad", 100, 50, "Failed\n \t[50%] (Pictures) bad\n" },
        { "retrieving", true, 8, false, L"de.zip", 100, 60, "Retrieving languages:  \t[60%] de.zip\n" },
        { "applying", true, 9, false, L"de.zip", 100, 61, "Applying languages:  \t[61%] de.zip\n" },
        { "kind 10 without lead-in", true, 10, false, L"p", 100, 50, " \t[50%] p\n" },
        { "UTF-8 name", true, 2, false, L"Ma\u00DFstab", 100, 1,
            "Installing:  \t[1%] Ma\xC3\x9F"
            "stab\n" },
        { "not verbose", false, 1, true, L"maps.gallery", 100, 40, "" },
    };
    // The same lines under a decimal-comma locale, where the system has one.
    const std::string previousLocale = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : { "C.UTF-8", "de_DE.UTF-8" })
        for (const auto& c : cases) {
            // setlocale answers null for a locale the system lacks; its rows are then skipped
            // rather than failed.
            if (!std::setlocale(LC_ALL, locale))
                continue;
            SCOPED_TRACE(std::string(c.name) + " in " + locale);
            Forwarded next;
            CLIProgress progress;
            progress.verbose = c.verbose;
            progress.Attach(&next);
            const std::string out = capture(1, [&] {
                progress.InstallationProgress(static_cast<eGalleryInstallationProgress>(c.kind),
                    c.withCategory ? pictures.item : nullptr, c.reported, c.step, c.overall);
            });
            EXPECT_EQ(out, c.line);
            // Every report is passed on, printed or not.
            ASSERT_EQ(next.reports.size(), 1u);
            // Holds for the silent rows as well, such as step 99 and the one that is not verbose.
            EXPECT_EQ(next.reports[0], std::make_pair(c.kind, c.step));
        }
    // Restored from a copy, because the text setlocale returns may be overwritten by the next
    // call.
    std::setlocale(LC_ALL, previousLocale.c_str());
    // Without a next observer nothing breaks.
    CLIProgress alone;
    // Neither an observer nor a category nor a name is given here; the report must be taken
    // without a crash and without output.
    const std::string out = capture(1,
        [&] { alone.InstallationProgress(eGalleryInstallationProgressComplete, nullptr, nullptr, 100, 1); });
    EXPECT_EQ(out, "");
}

// Two workers report at once: every line comes out whole.
TEST(OutputTest, CLIProgressLinesOfTwoThreadsNeverMix)
{
    // One object is shared by both threads, so keeping the lines whole is its own task. The second
    // thread's kind prints two lines, "Complete" and the percentage, which must also stay
    // together.
    CLIProgress progress;
    progress.verbose = true;
    const std::wstring longA(300, L'a');
    const std::wstring longB(300, L'b');
    const int perThread = 300;
    const std::string out = capture(1, [&] {
        std::thread a([&] {
            for (int i = 0; i < perThread; ++i)
                progress.InstallationProgress(
                    eGalleryInstallationProgressInstalling, nullptr, longA.c_str(), 100, 1);
        });
        std::thread b([&] {
            for (int i = 0; i < perThread; ++i)
                progress.InstallationProgress(
                    eGalleryInstallationProgressComplete, nullptr, longB.c_str(), 100, 2);
        });
        a.join();
        b.join();
    });
    // The 300 letters make a line that was written in pieces, or mixed with the other thread's,
    // easy to tell from a whole one.
    const std::string lineA = "Installing:  \t[1%] " + std::string(300, 'a');
    const std::string lineB = " \t[2%] " + std::string(300, 'b');
    std::istringstream lines(out);
    std::string line;
    int a = 0, b = 0, complete = 0, other = 0;
    std::string previous;
    // A percentage line of the second thread counts only directly after "Complete"; if a line of
    // the first thread slips in between, it lands in "other". A clean run gives 300 of each of the
    // three lines and nothing else.
    while (std::getline(lines, line)) {
        if (line == lineA)
            ++a;
        else if (line == "Complete")
            ++complete;
        else if (line == lineB && previous == "Complete")
            ++b;
        else
            ++other;
        previous = line;
    }
    EXPECT_EQ(a, perThread);
    EXPECT_EQ(b, perThread);
    EXPECT_EQ(complete, perThread);
    EXPECT_EQ(other, 0);
}

// A box of the caller's own without a presenter: the real box, on top,
// with Escape meaning No; off the GUI thread nothing is shown.
TEST(OutputTest, OwnBoxesWithoutAPresenter)
{
    AfxMessageBoxRequest request;
    request.icon = AfxMessageBoxRequest::Question;
    request.title = "Mosaiq";
    request.text = "Remove?";
    request.buttons = QStringList { "Yes", "No" };
    QString seen;
    bool onTop = false;
    // Set up before Show, which blocks until the box is closed; the timer fires inside the box's
    // own event loop.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->windowTitle() + ": " + box->text();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Sent straight to the box, so the result does not depend on which window has the keyboard
        // focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    // The result is the index of the button in the request: "Yes" is 0 and "No" is 1.
    EXPECT_EQ(Output::Show(request), 1);
    EXPECT_EQ(seen, "Mosaiq: Remove?");
    EXPECT_TRUE(onTop);

    // Starts at 0, a valid button index, so the -1 expected below can only have come from Show.
    int offThread = 0;
    std::thread worker([&] { offThread = Output::Show(request); });
    worker.join();
    EXPECT_EQ(offThread, -1);
}
