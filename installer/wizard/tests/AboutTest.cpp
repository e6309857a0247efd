/*
 * Tests the About dialog, its inner panel and its link handling against small gallery sets built
 * on the fly. Dialogs are inspected through the object names of their child widgets, so renaming a
 * widget breaks the lookups here. Modal calls block, so the user's action is queued beforehand
 * with a zero timer and runs inside the dialog's own event loop. The link test replaces
 * process-wide hooks with lambdas over its local variables and puts them back before it ends.
 */
#include "About.h"

#include "AboutLinks.h"
#include "AboutWidget.h"
#include "DialogTestSupport.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using dialogtest::makeSet;
using dialogtest::ModalGuard;
using dialogtest::SetContents;

namespace {

// Gives the tab captions from left to right, so that one comparison checks count, order and
// wording. The tab widget must exist, as its pointer is used unchecked.
QStringList tabTexts(const About& about)
{
    QStringList texts;
    auto* tabs = about.findChild<QTabWidget*>("tabWidget");
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Queues a click for the modal loop that the caller starts next. The dialog is the timer's
// context, so the click is dropped if the dialog is gone by then. A failed ASSERT leaves just the
// lambda, and the dialog then stays open.
void clickLater(QDialog* dialog, const char* buttonName)
{
    QTimer::singleShot(0, dialog, [dialog, buttonName] {
        auto* button = dialog->findChild<QPushButton*>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName;
        button->click();
    });
}

} // namespace

TEST(AboutTest, TabsFollowWhatTheSetBrings)
{
    struct Case {
        const char* name;
        QByteArray license;
        QByteArray about;
        bool anything;
    };
    // The last row holds blanks and a line break, which must count as no licence at all.
    const std::vector<Case> cases = {
        { "both", "Use it kindly.", "<p>About <b>us</b></p>", true },
        { "licence-only", "Use it kindly.", "", true },
        { "about-only", "", "<p>About</p>", true },
        { "neither", "", "", false },
        { "blank-licence", "  \n", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetContents contents;
        contents.license = c.license;
        contents.about = c.about;
        auto set = makeSet(c.name, contents);
        ASSERT_TRUE(set->IsLoaded());
        About about(set, nullptr);
        // The License tab needs text that survives trimming, while the About tab is there even
        // without an about text. So "neither" still expects one tab, although HaveAnythingToShow
        // is false.
        const QStringList expected
            = c.license.trimmed().isEmpty() ? QStringList { "About" } : QStringList { "License", "About" };
        EXPECT_EQ(tabTexts(about), expected);
        EXPECT_EQ(about.HaveAnythingToShow(), c.anything);
        EXPECT_EQ(about.findChild<QTabWidget*>("tabWidget")->currentWidget()->objectName(), "aboutTab");
        EXPECT_EQ(about.windowTitle(), "Mosaiq Example Gallery");
        auto* text = about.findChild<QTextBrowser*>("editAbout");
        // The dialog is not shown here, so isVisible would be false throughout; isVisibleTo tells
        // whether the text would appear along with the dialog.
        EXPECT_EQ(text->isVisibleTo(&about), !c.about.isEmpty());
    }
}

TEST(AboutTest, NothingLoadedGivesTheBuiltInPictureAndNoTabsToSpeakOf)
{
    About about(boost::make_shared<ConfigurationWrapper>(), nullptr);
    EXPECT_FALSE(about.HaveAnythingToShow());
    EXPECT_EQ(tabTexts(about), QStringList { "About" });
    auto* panel = about.findChild<AboutWidget*>("aboutWidget");
    // The built-in picture is 160 x 200.
    EXPECT_EQ(panel->minimumSize(), QSize(160, 200));
    // No click is queued and no guard is set: with no licence the call has to return 1 by itself,
    // or the test would hang.
    EXPECT_EQ(about.ShowLicense(), 1);
    // A null configuration is taken as an empty one.
    About empty(boost::shared_ptr<ConfigurationWrapper>(), nullptr);
    EXPECT_FALSE(empty.HaveAnythingToShow());
}

TEST(AboutTest, AboutTextThatIsNotWellFormedIsStillShown)
{
    SetContents contents;
    // The closing tags do not match: b and a are left open and i was not opened. A strict parser
    // would reject this, so the test makes sure that a view is still filled and the gallery name
    // is still read.
    contents.about = "<p>Broken <b>markup <a href=\"http://orvan.example/x\">link</p></i>";
    About about(makeSet("broken-about", contents), nullptr);
    EXPECT_TRUE(about.HaveAnythingToShow());
    auto* text = about.findChild<QTextBrowser*>("editAbout");
    EXPECT_TRUE(text->isVisibleTo(&about));
    EXPECT_TRUE(text->toPlainText().contains("Broken"));
    EXPECT_EQ(about.findChild<QLabel*>("labelGalleryName")->text(), "Mosaiq Example Gallery");
}

// Goes through the four ways out of the licence dialog. Accept alone gives 1; decline, Escape and
// closing the window all give 0, so leaving without a decision counts as a refusal.
TEST(AboutTest, LicenceAcceptDeclineEscape)
{
    SetContents contents;
    contents.license = "Line one of the licence.\nLine two.";
    contents.about = "<p>About</p>";
    auto set = makeSet("licence", contents);

    struct Case {
        const char* how;
        int expected;
    };
    for (const Case& c : std::vector<Case> {
             { "acceptButton", 1 }, { "declineButton", 0 }, { "escape", 0 }, { "close", 0 } }) {
        SCOPED_TRACE(c.how);
        // A new dialog for each way out, as ShowLicense leaves the dialog with the License tab
        // alone although the set also has an about text.
        About about(set, nullptr);
        ModalGuard guard;
        const std::string how = c.how;
        if (how == "escape") {
            QTimer::singleShot(0, &about, [&about] {
                // Sent directly to the dialog, so the result does not depend on which widget has
                // the focus. sendEvent returns after the event is handled, so an event on the
                // stack is enough.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&about, &escape);
            });
        } else if (how == "close") {
            QTimer::singleShot(0, &about, [&about] { about.close(); });
        } else {
            clickLater(&about, c.how);
        }
        EXPECT_EQ(about.ShowLicense(), c.expected);
        // A guard that fired would mean that the dialog did not end through the queued action.
        EXPECT_FALSE(guard.fired);
        // The licence alone, as plain text.
        EXPECT_EQ(tabTexts(about), QStringList { "License" });
        EXPECT_EQ(
            about.findChild<QTextEdit*>("textEdit")->toPlainText(), "Line one of the licence.\nLine two.");
        EXPECT_TRUE(about.findChild<QTextEdit*>("textEdit")->isReadOnly());
    }
}

TEST(AboutTest, ShowAboutFitsThenFixesTheSize)
{
    SetContents contents;
    contents.about = "<p>About</p>";
    About about(makeSet("show-about", contents), nullptr);
    // The second round shows the same dialog again, after the first has fixed its size, and
    // expects the same behaviour.
    for (int round = 0; round < 2; ++round) {
        ModalGuard guard;
        QTimer::singleShot(0, &about, [&about] {
            EXPECT_TRUE(about.isModal());
            // Equal limits mean that the user cannot resize the window. This is checked inside the
            // modal loop, while the dialog is on screen.
            EXPECT_EQ(about.minimumSize(), about.maximumSize());
            about.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        about.ShowAbout();
        EXPECT_FALSE(guard.fired);
        EXPECT_FALSE(about.isVisible());
    }
}

// Checks where an address ends up: a web address goes to the browser for an ordinary user and into
// a box for root, and other schemes go nowhere. The effective user id comes from a hook, so both
// cases run whoever starts the test.
TEST(AboutTest, LinksOpenOnlyWebAddressesAndNeverAsRoot)
{
    std::vector<QString> launched;
    std::vector<QString> boxed;
    uid_t uid = 1000;
    AboutLinks::SetLauncher([&](const CAtlString& address) {
        launched.push_back(address);
        return true;
    });
    AboutLinks::SetAddressBox([&](const QString& address) { boxed.push_back(address); });
    // Captures uid by reference, so changing the variable below changes the user without setting
    // the hook again.
    AboutLinks::SetEffectiveUid([&] { return uid; });

    struct Case {
        const char* address;
        bool web;
    };
    // The upper-case scheme has to be recognised too, and an empty address has to be ignored
    // without a box.
    const std::vector<Case> cases = {
        { "http://orvan.example/about", true },
        { "HTTPS://orvan.example/a?b=c", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "mailto:someone@orvan.example", false },
        { "", false },
    };
    for (uid_t who : { uid_t(1000), uid_t(0) }) {
        uid = who;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.address) + " as " + std::to_string(who));
            launched.clear();
            boxed.clear();
            AboutLinks::Open(c.address);
            // For http as user 1000 this gives one launch and no box, as user 0 no launch and one
            // box; for file: both are false under either user.
            const bool toBrowser = c.web && who != 0;
            const bool toBox = c.web && who == 0;
            EXPECT_EQ(launched.size(), toBrowser ? 1u : 0u);
            EXPECT_EQ(boxed.size(), toBox ? 1u : 0u);
            if (toBrowser) {
                EXPECT_EQ(launched[0], QString(c.address));
            }
            if (toBox) {
                EXPECT_EQ(boxed[0], QString(c.address));
            }
        }
    }

    // A click in the About text goes the same way, and the browser loads
    // nothing itself.
    uid = 1000;
    launched.clear();
    SetContents contents;
    contents.about = "<p><a href=\"file:///etc/passwd\">f</a> <a href=\"http://orvan.example/\">w</a></p>";
    About about(makeSet("links", contents), nullptr);
    auto* text = about.findChild<QTextBrowser*>("editAbout");
    EXPECT_FALSE(text->openLinks());
    EXPECT_FALSE(text->openExternalLinks());
    // The page is compared before and after the clicks, so a view that followed a link itself
    // would be noticed.
    const QString before = text->toHtml();
    Q_EMIT text->anchorClicked(QUrl("file:///etc/passwd"));
    Q_EMIT text->anchorClicked(QUrl("http://orvan.example/"));
    // Two clicks, one launch: the file address was dropped and the web address passed on
    // unchanged.
    EXPECT_EQ(launched, std::vector<QString> { "http://orvan.example/" });
    EXPECT_EQ(text->toHtml(), before);

    // The hooks refer to this test's local variables, so they must be cleared before those go out
    // of scope. The checks above are EXPECTs, which do not return early and skip this.
    AboutLinks::SetLauncher({});
    AboutLinks::SetAddressBox({});
    AboutLinks::SetEffectiveUid({});
}

TEST(AboutTest, WidgetOffsetsAndExtraRows)
{
    AboutWidget panel;
    panel.SetBackground(QPixmap(":/images/LeftImageDummy.png"));
    panel.SetTitle("Title");
    panel.SetText("<p>Text</p>");
    panel.resize(400, 300);
    panel.show();
    QApplication::processEvents();
    auto* title = panel.findChild<QLabel*>("labelGalleryName");
    // The starting place is measured, not assumed, so the checks below see the offset alone,
    // whatever margins the style adds.
    const int x0 = title->x();
    const int y0 = title->y();
    panel.SetLeftOffset(40);
    panel.SetTopOffset(25);
    // A layout change is carried out through posted events; without this the old positions would
    // be read.
    QApplication::processEvents();
    // The two offsets differ, 40 and 25, so swapped axes would fail.
    EXPECT_EQ(title->x(), x0 + 40);
    EXPECT_EQ(title->y(), y0 + 25);
    EXPECT_EQ(title->alignment(), Qt::AlignHCenter);

    auto* extra = new QLineEdit(&panel);
    panel.AddWidget(extra);
    QApplication::processEvents();
    auto* text = panel.findChild<QTextBrowser*>("editAbout");
    // A widget added later goes below the text and shares its left edge, so it follows the left
    // offset as well.
    EXPECT_GT(extra->y(), text->y());
    EXPECT_EQ(extra->x(), text->x());
    EXPECT_FALSE(panel.autoFillBackground());

    // The picture is stretched over the whole panel.
    const QImage shot = panel.grab().toImage();
    // Both images are brought to one pixel format, so that the colours can be compared exactly.
    const QImage picture = QImage(":/images/LeftImageDummy.png").convertToFormat(shot.format());
    // With 160 x 200 stretched to 400 x 300, pixel (1, 1) falls at about (0.4, 0.67) in the
    // picture, which is still its pixel (0, 0).
    EXPECT_EQ(shot.pixelColor(1, 1), picture.pixelColor(0, 0));
}

TEST(AboutTest, ConfiguredOffsetMovesTitleAndText)
{
    SetContents contents;
    contents.about = "<p>About</p>";
    // Only the horizontal offset is set, so the title has to move to 40 while its top stays at 10.
    contents.offsetX = 40;
    About about(makeSet("offset", contents), nullptr);
    about.show();
    QApplication::processEvents();
    auto* title = about.findChild<QLabel*>("labelGalleryName");
    auto* text = about.findChild<QTextBrowser*>("editAbout");
    EXPECT_EQ(title->x(), 40);
    EXPECT_EQ(text->x(), 40);
    EXPECT_EQ(title->y(), 10);
    about.hide();
}

// The About text comes from the configuration and the installer may run as
// root: its view loads pictures only from the program's resources and from
// small "data:" addresses, and never opens a local path (a FIFO would hang
// the dialog, /dev/zero would fill memory).
TEST(AboutTest, AboutTextLoadsNoLocalFileOrOutsideResource)
{
    const QString folder = dialogtest::fresh("about-resources");
    const QString fifo = folder + "/pipe.png";
    // A pipe without a writer blocks whoever opens it for reading, so a view that touched it would
    // hang the test instead of failing a check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Two pixels square, to be told apart from the 1 x 1 picture that stands for a refused
    // address.
    QImage dot(2, 2, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QByteArray small = "data:image/png;base64," + png.toBase64();

    SetContents contents;
    // The same addresses also go into the page itself, as a bare path, a file address and a
    // style's background, so building and laying out the document is tested along with the direct
    // calls below.
    contents.about = "<p>Maps<img src='/dev/zero'><img src='" + QFile::encodeName(fifo)
        + "'><img src='file://" + QFile::encodeName(fifo) + "'><img src='" + small
        + "'><img src='qrc:/images/mosaiq.png'></p>"
        + "<div style=\"background-image: url(/dev/zero)\">x</div>";
    auto set = makeSet("about-resources-set", contents);
    About about(set, nullptr);
    auto* browser = about.findChild<QTextBrowser*>("editAbout");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisibleTo(about.findChild<QWidget*>("aboutWidget")));

    // Each address with the size of the picture it must give: 1 x 1 where loading is refused, the
    // true size where it is allowed. The last one has 2 << 20 = 2097152 characters of data, about
    // 1.5 MB once decoded, and must be refused like an outside address.
    const struct {
        QUrl url;
        QSize size;
    } cases[] = {
        { QUrl("/dev/zero"), QSize(1, 1) },
        { QUrl::fromLocalFile(fifo), QSize(1, 1) },
        { QUrl(fifo), QSize(1, 1) },
        { QUrl("http://orvan.example/a.png"), QSize(1, 1) },
        { QUrl(QString::fromLatin1(small)), QSize(2, 2) },
        { QUrl("qrc:/images/mosaiq.png"), QImage(":/images/mosaiq.png").size() },
        { QUrl("data:image/png;base64," + QString(QByteArray(2 << 20, 'A'))), QSize(1, 1) },
    };
    for (const auto& c : cases) {
        // Cut to 80 characters, or the two-megabyte address would flood the message of a failing
        // check.
        SCOPED_TRACE(c.url.toString().left(80).toStdString());
        const QVariant loaded = browser->loadResource(QTextDocument::ImageResource, c.url);
        // An empty answer would be no refusal, so it is tested apart from the size.
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.value<QImage>().size(), c.size);
    }
    // Style sheets and pages are never fetched either, yet the answer is not
    // null (a null one makes the document read the file itself).
    const QVariant sheet = browser->loadResource(QTextDocument::StyleSheetResource, QUrl("/dev/zero"));
    EXPECT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet.toString().isEmpty());
    ::unlink(QFile::encodeName(fifo).constData());
}

// The gallery name is plain text.
TEST(AboutTest, GalleryNameIsPlainText)
{
    AboutWidget widget;
    widget.SetTitle("<h1>Maps</h1>");
    auto* title = widget.findChild<QLabel*>("labelGalleryName");
    // Fixed to plain text, as a label left to guess the format would take these tags for markup.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "<h1>Maps</h1>");
}
