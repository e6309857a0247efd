/*
 * Checks the message box at three levels: the plain mapping from type to request and from button
 * index to result code, whole AfxMessageBox calls with a replaced presenter, and the real Qt box
 * clicked by a timer. ReplacedBoxTest records each request and answers with m_answer, so its tests
 * set that member before the call. The real box needs a QApplication to exist.
 */
#include "AfxMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(AfxMessageBoxTest, TypeChoosesIconButtonsAndDefault)
{
    using R = AfxMessageBoxRequest;
    const struct {
        unsigned int type;
        R::Icon icon;
        QStringList buttons;
        int defaultButton;
    } cases[] = {
        { MB_OK | MB_ICONERROR, R::Critical, { "OK" }, 0 },
        { MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, R::Question, { "OK", "Cancel" }, 1 },
        { MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON3, R::Warning, { "Abort", "Retry", "Ignore" },
            2 },
        { MB_YESNOCANCEL | MB_ICONINFORMATION, R::Information, { "Yes", "No", "Cancel" }, 0 },
        { MB_YESNO | MB_ICONQUESTION, R::Question, { "Yes", "No" }, 0 },
        { MB_RETRYCANCEL | 0x70, R::Warning, { "Retry", "Cancel" }, 0 }, // warning wins over information
        { MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON3, R::Information, { "OK" }, 0 }, // no third button
    };
    for (const auto& c : cases) {
        // Names the type in a failure message, since all rows share the checks below.
        SCOPED_TRACE(c.type);
        R request;
        ASSERT_TRUE(AfxMessageBoxDescribe(c.type, "text", &request));
        EXPECT_EQ(c.icon, request.icon);
        EXPECT_EQ(c.buttons, request.buttons);
        EXPECT_EQ(c.defaultButton, request.defaultButton);
        EXPECT_EQ("Scrivlet", request.title);
        EXPECT_EQ("text", request.text);
    }
    // MB_YESNO alone is 0x4, with none of the icon bits 0x10, 0x20 and 0x40 set.
    R request;
    EXPECT_FALSE(AfxMessageBoxDescribe(MB_YESNO, "no icon", &request));
}

TEST(AfxMessageBoxTest, ClickedButtonMapsToItsResultCode)
{
    const struct {
        unsigned int set;
        std::vector<int> results; // per button index
    } cases[] = {
        { MB_OK, { IDOK } },
        { MB_OKCANCEL, { IDOK, IDCANCEL } },
        { MB_ABORTRETRYIGNORE, { IDABORT, IDRETRY, IDIGNORE } },
        { MB_YESNOCANCEL, { IDYES, IDNO, IDCANCEL } },
        { MB_YESNO, { IDYES, IDNO } },
        { MB_RETRYCANCEL, { IDRETRY, IDCANCEL } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // The result depends on the low four bits only, so the added icon bit must not change it.
        const unsigned int type = c.set | MB_ICONQUESTION;
        for (size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(c.results[i], AfxMessageBoxResult(type, int(i)));
        EXPECT_EQ(0, AfxMessageBoxResult(type, -1)); // closed without a button
        // One past the last button counts as no button: index 2 in a box with Yes and No gives 0.
        EXPECT_EQ(0, AfxMessageBoxResult(type, int(c.results.size())));
    }
}

// Puts a recording presenter in place of the Qt box for the length of each test, so that no window
// opens and no click is needed.
class ReplacedBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds this, so it must not stay installed after the fixture is gone; TearDown
        // puts the previous presenter back.
        m_previous = SetAfxMessageBoxPresenter([this](const AfxMessageBoxRequest& request) {
            m_shown.append(request);
            return m_answer;
        });
    }
    void TearDown() override { SetAfxMessageBoxPresenter(m_previous); }

    QList<AfxMessageBoxRequest> m_shown;
    // Index of the button to answer with, -1 for none. It is read at each call, so a test can
    // change it between two boxes.
    int m_answer = 0;
    AfxMessageBoxPresenter m_previous;
};

TEST_F(ReplacedBoxTest, AnswersComeBackAsResultCodes)
{
    m_answer = 1; // "No"
    // 0x24 is MB_YESNO with MB_ICONQUESTION.
    EXPECT_EQ(IDNO, AfxMessageBox(L"Delete the page? \u00E9", 0x24, 0));
    ASSERT_EQ(1, m_shown.size());
    EXPECT_EQ(AfxMessageBoxRequest::Question, m_shown[0].icon);
    // C3 A9 is the UTF-8 form of U+00E9, so this checks that a character beyond ASCII survives the
    // conversion from wide text.
    EXPECT_EQ(QString::fromUtf8("Delete the page? \xC3\xA9"), m_shown[0].text);

    m_answer = -1;
    EXPECT_EQ(0, AfxMessageBox(L"closed", MB_OKCANCEL | MB_ICONWARNING, 0));
}

TEST_F(ReplacedBoxTest, NoIconShowsNothing)
{
    EXPECT_EQ(0, AfxMessageBox(L"silent", MB_YESNO, 0));
    // The result 0 could also come from a box closed without a button; the empty list shows that
    // the presenter was never called.
    EXPECT_TRUE(m_shown.isEmpty());
}

TEST_F(ReplacedBoxTest, ResourceIdsShowTheirBuiltInText)
{
    // m_answer is still 0, the index of OK, which gives IDOK.
    EXPECT_EQ(IDOK, AfxMessageBox(61475u, MB_OK | MB_ICONERROR));
    ASSERT_EQ(1, m_shown.size());
    EXPECT_EQ("Out of memory", m_shown[0].text);
}

TEST_F(ReplacedBoxTest, ADescribedBoxReachesThePresenterAsItIs)
{
    AfxMessageBoxRequest request;
    request.icon = AfxMessageBoxRequest::Warning;
    request.title = "Own title";
    request.text = "text";
    request.buttons = QStringList { "OK" };
    // AfxMessageBoxShow does not go through AfxMessageBoxDescribe, which would put in its own
    // title and replace a missing default by a button index.
    request.defaultButton = -1;
    m_answer = 0;
    EXPECT_EQ(0, AfxMessageBoxShow(request));
    ASSERT_EQ(1, m_shown.size());
    EXPECT_EQ("Own title", m_shown[0].title);
    EXPECT_EQ(-1, m_shown[0].defaultButton);
    EXPECT_EQ(AfxMessageBoxRequest::Warning, m_shown[0].icon);
}

// The real Qt box, answered by a timer that clicks the button with a caption.
int answerRealBox(unsigned int type, const QString& caption)
{
    int attempts = 0;
    QTimer timer;
    // AfxMessageBox blocks until the box is closed, so the click has to come from a timer that
    // fires in the box's own event loop. The locals captured by reference stay alive for that
    // time.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == caption) {
                    button->click();
                    // Leaves at once, because the click closes the box whose buttons are being
                    // walked.
                    return;
                }
            }
            // Counts the tries that found a visible box but no such caption; at 20 ms each, the
            // box is closed after about two seconds.
            if (++attempts > 100) // never leave the test hanging
                box->done(0);
        }
    });
    timer.start(20);
    return AfxMessageBox(L"Really?", type, 0);
}

TEST(AfxMessageBoxQtTest, ClickingNoInAQuestionBoxGivesNo)
{
    // No is at index 1 of the first box and gives IDNO; Cancel is at index 2 of the second and
    // gives IDCANCEL.
    EXPECT_EQ(IDNO, answerRealBox(0x24, "No"));
    EXPECT_EQ(IDCANCEL, answerRealBox(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, "Cancel"));
}

} // namespace
