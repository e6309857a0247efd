// A lesson killed (SIGKILL) at random moments while its pages change and
// are written: the working folder always holds whole page files, each of
// the last version written or the one in flight, and a manifest that lists
// both pages.

#include "CCrashRecovery.h"
#include "CGalleryItemFileHelper.h"
#include "CScrivPageModel.h"
#include "CrashRecoveryTestLesson.h"
#include "IDocumentUIState.h"

#include <QCryptographicHash>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <tinyxml.h>
#include <unistd.h>
#include <vector>

using crashrecoverytest::Lesson;
using crashrecoverytest::Page;

namespace {

class CrashRecoveryKill : public Lesson { };

QByteArray CrashRecoveryKillHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The version named by the page file's title ("v12" gives 12); -1 when the
// file does not parse or has no such title.
long long CrashRecoveryKillVersion(const QString& file)
{
    TiXmlDocument page;
    if (!page.LoadFile(file.toUtf8().constData()) || !page.RootElement())
        return -1;
    const TiXmlElement* title = page.RootElement()->FirstChildElement("title");
    const char* text = title ? title->GetText() : nullptr;
    if (!text || text[0] != 'v')
        return -1;
    return std::atoll(text + 1);
}

// Runs in the child until it is killed: renames the current page to the
// next version and leaves it for the other page, which writes it; each
// version written is logged with its page and hash.
[[noreturn]] void CrashRecoveryKillChild(
    CScrivletDocument& document, const PAGE_ID pages[2], long long base, const QString& folder, int log)
{
    for (long long k = 0;; ++k) {
        const int page = int(k % 2);
        const auto model = boost::dynamic_pointer_cast<CScrivPageModel>(
            document.GetPageListModel()->GetPageModel(pages[page]));
        if (!model)
            ::_exit(2);
        CAtlString name;
        name.Format(L"v%lld", base + k);
        model->SetPageName(name);
        document.GetPageListController()->GetPageController(pages[page])->SetDirty(true);
        document.GetDocUIState()->SetCurrentPage(pages[1 - page], true, false);
        QFile written(folder + "/" + QString::fromWCharArray(pages[page].GetText().GetString()));
        if (!written.open(QIODevice::ReadOnly))
            ::_exit(3);
        const QByteArray line = QByteArray::number(page) + ' ' + QByteArray::number(base + k) + ' '
            + CrashRecoveryKillHash(written.readAll()) + '\n';
        if (::write(log, line.constData(), size_t(line.size())) != line.size())
            ::_exit(4);
    }
}

// One lesson under test: its two pages, what their files are known to
// hold, and the log its child writes.
struct CrashRecoveryKillLesson {
    boost::shared_ptr<CScrivletDocument> document;
    PAGE_ID pages[2];
    QString folder;
    QString files[2];
    long long known[2] = { 0, 0 };
    QByteArray knownHash[2];
    QString log;
    pid_t child = -1;
};

TEST_F(CrashRecoveryKill, KilledLessonsKeepWholePagesAndManifest)
{
    // Four lessons at a time, each killed at its own moment: 200 kills in
    // a quarter of the rounds.
    constexpr int kLessons = 4;
    constexpr int kRounds = 50;
    const QString scratch
        = QString::fromWCharArray(mosaiq::test::MakeTestLessonFolder().GetDirectoryPathString().GetString());
    std::vector<CrashRecoveryKillLesson> lessons(kLessons);
    for (int l = 0; l < kLessons; ++l) {
        CrashRecoveryKillLesson& lesson = lessons[size_t(l)];
        lesson.document = l == 0 ? document : mosaiq::test::MakeNewTestLesson();
        CScrivletDocument& d = *lesson.document;
        lesson.pages[0] = Page(0);
        lesson.pages[1] = d.GetPageListController()->AddPageWithGroup(
            d.GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false);
        ASSERT_FALSE(lesson.pages[1].IsEmpty());
        lesson.folder = QString::fromWCharArray(d.GetWorkingDirectory().GetDirectoryPathString().GetString());
        for (int p = 0; p < 2; ++p) {
            boost::dynamic_pointer_cast<CScrivPageModel>(d.GetPageListModel()->GetPageModel(lesson.pages[p]))
                ->SetPageName(CAtlString(L"v0"));
            lesson.files[p]
                = lesson.folder + "/" + QString::fromWCharArray(lesson.pages[p].GetText().GetString());
        }
        ASSERT_EQ(d.WriteAllRecoveryPages(false), S_OK);
        d.WriteOutPage(lesson.pages[0], false);
        d.GetDocUIState()->SetCurrentPage(lesson.pages[0], true, false);
        ASSERT_FALSE(d.IsManifestDirty());
        for (int p = 0; p < 2; ++p) {
            QFile in(lesson.files[p]);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            lesson.knownHash[p] = CrashRecoveryKillHash(in.readAll());
        }
        lesson.log = scratch + QString("/written%1.log").arg(l);
    }

    // Kills fall within 50 ms of the start, or within a few rounds of
    // writing where one takes longer (a sanitizer build, a loaded machine),
    // so that versions are logged before some of them.
    const boost::shared_ptr<CScrivletDocument> probe = mosaiq::test::MakeNewTestLesson();
    const PAGE_ID probePages[2] = { Page(0),
        probe->GetPageListController()->AddPageWithGroup(
            probe->GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false) };
    const auto probeStart = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
        probe->GetPageListController()->GetPageController(probePages[k % 2])->SetDirty(true);
        probe->GetDocUIState()->SetCurrentPage(probePages[1 - k % 2], true, false);
    }
    const long long perWrite
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - probeStart)
              .count()
        / 4;
    std::mt19937 random(20261218);
    std::uniform_int_distribution<long long> moment(0, std::max(50000LL, 6 * perWrite));
    int logged = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const long long base = 1000000LL * (round + 1);
        for (CrashRecoveryKillLesson& lesson : lessons) {
            QFile::remove(lesson.log);
            const int log
                = ::open(lesson.log.toUtf8().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            ASSERT_GE(log, 0);
            lesson.child = ::fork();
            ASSERT_GE(lesson.child, 0);
            if (lesson.child == 0)
                CrashRecoveryKillChild(*lesson.document, lesson.pages, base, lesson.folder, log);
            ::close(log);
        }
        std::vector<std::pair<long long, size_t>> kills;
        for (size_t l = 0; l < lessons.size(); ++l)
            kills.push_back({ moment(random), l });
        std::sort(kills.begin(), kills.end());
        const auto started = std::chrono::steady_clock::now();
        for (const auto& kill : kills) {
            std::this_thread::sleep_until(started + std::chrono::microseconds(kill.first));
            ::kill(lessons[kill.second].child, SIGKILL);
        }

        for (size_t l = 0; l < lessons.size(); ++l) {
            SCOPED_TRACE("lesson " + std::to_string(l));
            CrashRecoveryKillLesson& lesson = lessons[l];
            int status = 0;
            ASSERT_EQ(::waitpid(lesson.child, &status, 0), lesson.child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);

            // The last logged version of each page this round, and the one
            // the child was writing when it died.
            QFile in(lesson.log);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            long long last[2] = { -1, -1 };
            QByteArray lastHash[2];
            long long next = 0;
            for (const QByteArray& line : in.readAll().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 3)
                    continue;
                const int p = parts[0].toInt();
                last[p] = parts[1].toLongLong();
                lastHash[p] = parts[2];
                next = last[p] - base + 1;
                ++logged;
            }
            for (int p = 0; p < 2; ++p) {
                const long long inFlight = next % 2 == p ? base + next : -1;
                const long long before = last[p] >= 0 ? last[p] : lesson.known[p];
                const long long version = CrashRecoveryKillVersion(lesson.files[p]);
                ASSERT_TRUE(version == before || version == inFlight)
                    << "page " << p << " holds " << version << ", expected " << before << " or " << inFlight;
                QFile file(lesson.files[p]);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QByteArray hash = CrashRecoveryKillHash(file.readAll());
                if (version == before) {
                    EXPECT_EQ(hash, last[p] >= 0 ? lastHash[p] : lesson.knownHash[p]) << "page " << p;
                }
                lesson.known[p] = version;
                lesson.knownHash[p] = hash;
            }

            CAtlArray<CAtlString> listed, links, descriptions, titles, themes;
            CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
            CAtlMap<CAtlString, CAtlString> pageThemes;
            CAtlString source;
            ASSERT_TRUE(CGalleryItemFileHelper::ParseManifestXml(
                COrvanFilePath(CAtlString(lesson.folder + "/imsmanifest.xml")), listed, links, descriptions,
                titles, groupPages, themes, pageThemes, source));
            ASSERT_EQ(listed.GetCount(), 2u);
            EXPECT_EQ(listed[0], lesson.pages[0].GetText());
            EXPECT_EQ(listed[1], lesson.pages[1].GetText());
        }
    }
    // Some kills fell after versions were written, not all before the first.
    EXPECT_GT(logged, 0);
    QDir(scratch).removeRecursively();
}

} // namespace
