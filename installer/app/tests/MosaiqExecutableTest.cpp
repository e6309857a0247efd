// The mosaiq executable run as a user runs it: each case in its own home,
// settings, temporary folder and system root.

#include "CApplicationFactory.h"
#include "CZipHelper.h"
#include "WorkFlowTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace workflowtest;

namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

// A process in which no file may grow beyond a limit, as on a full disc:
// SIGXFSZ is ignored, so the write fails and the program goes on.
class LimitedProcess : public QProcess {
public:
    explicit LimitedProcess(rlim_t limit)
        : m_limit(limit)
    {
    }

protected:
    void setupChildProcess() override
    {
        if (m_limit == 0)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit files { m_limit, m_limit };
        ::setrlimit(RLIMIT_FSIZE, &files);
    }

private:
    rlim_t m_limit;
};

// A gallery set made for a test: "<folder>/config" and "<folder>/source"
// with collections c0, c1, ... of one category each, whose items are
// "<prefix><n>/item-<i>.png".
struct GeneratedSet {
    QString guid;
    int collections = 2;
    int items = 3;
    QString version = QStringLiteral("1");
    QString prefix = QStringLiteral("items");
    // The first collection leaves out its last items.
    int dropped = 0;
    // The first collection's archive lacks the file of its last item.
    bool lacking = false;

    QString config;
    QString source;

    QString ItemBytes(int collection, int item) const
    {
        return QStringLiteral("version %1 of item %2 of collection %3\n")
            .arg(version)
            .arg(item)
            .arg(collection);
    }
    QStringList Hrefs() const
    {
        QStringList hrefs;
        for (int c = 0; c < collections; ++c)
            for (int i = 0; i < items - (c == 0 ? dropped : 0); ++i)
                hrefs << QStringLiteral("%1%2/item-%3.png").arg(prefix).arg(c).arg(i);
        return hrefs;
    }
};

QByteArray lomOf(const QString& identifier, const QString& title, const QString& version)
{
    return ("<metadata><lom:lom><lom:general><lom:identifier><lom:category>URI</lom:category><lom:entry>"
        + identifier + "</lom:entry></lom:identifier><lom:title><lom:string language=\"en\">" + title
        + "</lom:string></lom:title></lom:general><lom:lifeCycle><lom:version><lom:string language=\"en\">"
        + version + "</lom:string></lom:version></lom:lifeCycle></lom:lom></metadata>")
        .toUtf8();
}

// One collection's manifest naming the items, as an archive holds it.
QByteArray collectionManifest(
    const QString& base, int number, const QStringList& hrefs, const QString& version)
{
    QByteArray items;
    QByteArray resources;
    for (int i = 0; i < hrefs.size(); ++i) {
        items += "<item identifier=\"i" + QByteArray::number(i) + "\" identifierref=\"r"
            + QByteArray::number(i) + "\"><title>Item " + QByteArray::number(i) + "</title>"
            + lomOf(base + "/" + QFileInfo(hrefs[i]).baseName(), "Item " + QString::number(i), version)
            + "</item>";
        resources += "<resource identifier=\"r" + QByteArray::number(i)
            + "\" type=\"webcontent\" adlcp:scormType=\"asset\" href=\"" + hrefs[i].toUtf8()
            + "\"><file href=\"" + hrefs[i].toUtf8() + "\"/></resource>";
    }
    const QByteArray n = QByteArray::number(number);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest identifier=\"m\" version=\"2006-01\" "
           "xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
           "xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\" "
           "xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
           "xmlns:orvangallery=\"http://orvan.example/2006-01/gallery\">"
        + lomOf(base, "Collection " + n, version)
        + "<organizations default=\"o\"><organization identifier=\"o\">" + "<title>Organization " + n
        + "</title><item identifier=\"f\"><title>Folder " + n + "</title>" + items
        + lomOf(base + "/folder", "Folder " + n, version) + "</item>"
        + lomOf(base + "/organization", "Organization " + n, version)
        + "</organization></organizations><resources>" + resources + "</resources></manifest>\n";
}

// Writes the set's configuration and its source below folder.
void writeSet(GeneratedSet& set, const QString& folder)
{
    set.config = folder + "/config";
    set.source = folder + "/source";
    QDir().mkpath(set.source);
    QByteArray categories;
    QByteArray list;
    for (int c = 0; c < set.collections; ++c) {
        const QString base = QStringLiteral("http://%1/c%2").arg(set.guid).arg(c);
        const QString category = QStringLiteral("http://%1/cat%2").arg(set.guid).arg(c);
        const QString archive = QStringLiteral("c%1.gallery").arg(c);
        QStringList hrefs;
        const QString scratch = folder + "/unpacked-" + archive;
        QDir(scratch).removeRecursively();
        for (int i = 0; i < set.items - (c == 0 ? set.dropped : 0); ++i) {
            hrefs << QStringLiteral("%1%2/item-%3.png").arg(set.prefix).arg(c).arg(i);
            put(scratch + "/" + hrefs.last(), set.ItemBytes(c, i).toUtf8());
        }
        put(scratch + "/imsmanifest.xml", collectionManifest(base, c, hrefs, set.version));
        if (c == 0 && set.lacking)
            QFile::remove(scratch + "/" + hrefs.last());
        ASSERT_TRUE(CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(wide(scratch)), COrvanFilePath(wide(set.source + "/" + archive))));
        QDir(scratch).removeRecursively();
        categories
            += "<Category ShortID=\"c" + QByteArray::number(c) + "\" GUID=\"" + category.toUtf8() + "\" />";
        list += "<category id=\"" + category.toUtf8() + "\" version=\"" + set.version.toUtf8()
            + "\"><title><string language=\"en\">Category " + QByteArray::number(c)
            + "</string></title><files><file id=\"" + base.toUtf8() + "\" version=\"" + set.version.toUtf8()
            + "\">" + archive.toUtf8() + "</file></files></category>";
    }
    put(set.source + "/gallery_categories.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories id=\"" + set.guid.toUtf8() + "\">"
            + list + "</categories></gallery>\n");
    put(set.config + "/configuration.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<CCSettings "
        "Version=\"1.0.0.0\"><Application>"
        "<Title Value=\"Set "
            + set.guid.toUtf8()
            + "\" /><About Value=\"about.txt\" /></Application><Organization>"
              "<Name Value=\"Orvan Technologies\" /><License Value=\"license.txt\" /></Organization><Gallery "
              "GUID=\""
            + set.guid.toUtf8() + "\" DefaultSource=\"http://orvan.example/none\" Name=\"Set "
            + set.guid.toUtf8() + "\">" + categories + "</Gallery></CCSettings>\n");
    for (const char* name : { "about.txt", "license.txt", "metadata.xml" })
        put(set.config + "/" + name,
            bytesOf(ExampleConfig + "/" + name).replace(GalleryGuid, set.guid.toUtf8()));
}

// Every file below folder, relative; the records and the manifest left out.
QStringList itemFiles(const QString& folder)
{
    QStringList files;
    for (const auto& entry : tree(folder))
        if (!entry.first.startsWith("imsmanifest.xml"))
            files << entry.first;
    files.sort();
    return files;
}

class Executable : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString name
            = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        sandbox = fresh("exe-" + name);
        for (const char* folder : { "home", "config", "tmp", "root" })
            QDir().mkpath(sandbox + "/" + folder);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", sandbox + "/home");
        environment.insert("XDG_CONFIG_HOME", sandbox + "/config");
        environment.insert("TMPDIR", sandbox + "/tmp");
        environment.insert("MOSAIQ_SYSTEM_ROOT", sandbox + "/root");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LC_ALL", "C.UTF-8");
        environment.remove("XDG_RUNTIME_DIR");
    }

    Result run(const QStringList& arguments, int timeoutMs = 60000)
    {
        return runLimited(arguments, 0, timeoutMs);
    }

    // With a limit (bytes) on the size of every file the run writes.
    Result runLimited(const QStringList& arguments, rlim_t limit, int timeoutMs = 60000)
    {
        LimitedProcess process(limit);
        process.setProcessEnvironment(environment);
        process.start(program, prefix + arguments);
        Result result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Every file of the sandbox's roots with its bytes, the temporary folder left out.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> all;
        for (const char* folder : { "root", "config", "home", "dest" }) {
            QDirIterator it(sandbox + "/" + folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                all[QDir(sandbox).relativeFilePath(file)] = bytesOf(file);
            }
        }
        return all;
    }

    // As root, program becomes setpriv starting it as uid 1000 (prefix its
    // arguments) and the sandbox that user's; false when setpriv is missing.
    bool asNormalUser(QString& program, QStringList& prefix) const
    {
        if (::geteuid() != 0)
            return true;
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            return false;
        QProcess::execute("chown", { "-R", "1000:1000", sandbox });
        QProcess::execute("chmod", { "a+x", mosaiq::test::rootDir(), mosaiq::test::rootDir() + "/workflow" });
        prefix = QStringList { "--reuid=1000", "--regid=1000", "--clear-groups", "--inh-caps=-all", program };
        program = QStandardPaths::findExecutable("setpriv");
        return true;
    }

    // The test's private X server for a child that must show real windows;
    // false without one.
    bool onPrivateDisplay()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qgetenv("DISPLAY").isEmpty())
            return false;
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", QString::fromLocal8Bit(qgetenv("DISPLAY")));
        return true;
    }

    // Starts program with prefix + arguments in the fixture's environment.
    Result runAs(const QString& program, const QStringList& prefix, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, prefix + arguments);
        Result result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Runs pass once as the user running the test and, when that is root,
    // once more as uid 1000; each pass in fresh folders of its own (home,
    // settings, temporary folder, system root) below the folder it gets.
    void asEachUser(const std::function<void(const QString& folder)>& pass)
    {
        const std::vector<bool> normal
            = ::geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty()
            ? std::vector<bool> { false, true }
            : std::vector<bool> { false };
        for (const bool asUser : normal) {
            SCOPED_TRACE(asUser ? "as uid 1000" : (::geteuid() == 0 ? "as root" : "as the test's user"));
            const QString folder = sandbox + (asUser ? "/user" : "/self");
            for (const char* part : { "home", "config", "tmp", "root" })
                QDir().mkpath(folder + "/" + part);
            environment.insert("HOME", folder + "/home");
            environment.insert("XDG_CONFIG_HOME", folder + "/config");
            environment.insert("TMPDIR", folder + "/tmp");
            environment.insert("MOSAIQ_SYSTEM_ROOT", folder + "/root");
            program = QStringLiteral(MOSAIQ_EXECUTABLE);
            prefix.clear();
            if (asUser) {
                QProcess::execute("chown", { "-R", "1000:1000", folder });
                QProcess::execute("chmod",
                    { "a+x", mosaiq::test::rootDir(), mosaiq::test::rootDir() + "/workflow", sandbox });
                prefix = QStringList { "--reuid=1000", "--regid=1000", "--clear-groups", "--inh-caps=-all",
                    program };
                program = QStandardPaths::findExecutable("setpriv");
            }
            pass(folder);
            program = QStringLiteral(MOSAIQ_EXECUTABLE);
            prefix.clear();
        }
    }

    // The set's files below a pass's folder, made by the user the program
    // runs as, so that it may write what a user writes.
    GeneratedSet makeSet(const QString& folder, const QString& guid,
        const QString& version = QStringLiteral("1"), const QString& itemPrefix = QStringLiteral("items"),
        int dropped = 0, int items = 3, bool lacking = false)
    {
        GeneratedSet set;
        set.guid = guid;
        set.lacking = lacking;
        set.version = version;
        set.prefix = itemPrefix;
        set.dropped = dropped;
        set.items = items;
        writeSet(set, folder + "/sets/" + guid + "-" + version + "-" + itemPrefix);
        if (!prefix.isEmpty())
            QProcess::execute("chown", { "-R", "1000:1000", folder + "/sets" });
        return set;
    }

    // What is left of the installer's own traces in a pass's system root:
    // configuration copies and records (settings files left out).
    static QStringList configurationsIn(const QString& folder)
    {
        QStringList left;
        QDirIterator it(folder + "/root/opt", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    QString sandbox;
    QProcessEnvironment environment;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    QStringList prefix;
};

const char SetA[] = "a0a0a0a0-0000-4000-8000-00000000000a";
const char SetB[] = "b0b0b0b0-0000-4000-8000-00000000000b";

} // namespace

TEST_F(Executable, UsageVersionAndParameterErrors)
{
    struct Case {
        QStringList arguments;
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        { { "--help" }, 154, "Usage:", "" },
        { { "-?" }, 154, "Usage:", "" },
        { { "-h" }, 154, "Usage:", "" },
        { { "-installall", "-destination" }, 154, "Usage:", "Missing value" },
        { { "--version" }, 0, "Version:", "" },
        { { "-installall", "-bogus" }, 154, "Usage:", "Errors in parameters:" },
        { { "-installall", "-configuration", "no/such/set" }, 1, "", "Could not load the configuration." },
        { { "-guid", GalleryGuid, "-configuration", ExampleConfig, "-version" }, 154, "Usage:", "Illegal" },
        // The dashes forgotten: refused as a mistyped option, not the wizard.
        { { "installall" }, 154, "Usage:",
            "   Unknown: \"installall\"\n   an option is written with \"-\" or \"--\" before it: "
            "--installall\n" },
        { { "-installall", "-configuration", ExampleConfig, "-source", ExampleSource, "-destination",
              sandbox + "/dest", "extra" },
            154, "Usage:", "Unknown: \"extra\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = run(c.arguments);
        EXPECT_EQ(result.code, c.code) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(c.out)) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(c.err)) << result.err.toStdString();
        // Without XDG_RUNTIME_DIR the program makes a private folder, so Qt
        // has nothing to warn about.
        EXPECT_FALSE(result.err.contains("XDG_RUNTIME_DIR")) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("No display was found")) << result.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(sandbox + "/dest"));
}

// A mistyped option ends the run with the usage text before anything is
// done: the install does not fall back to the default destination.
TEST_F(Executable, MistypedOptionChangesNothing)
{
    const QString mine = sandbox + "/mine";
    const QStringList mistyped[] = {
        { "-destinaton", mine },
        { "-Destination", mine },
        { "-destination", mine, "-verbose:x" },
    };
    const auto before = snapshot();
    for (const QStringList& words : mistyped) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const Result result = run(
            QStringList { "-installall", "-configuration", ExampleConfig, "-source", ExampleSource } + words);
        EXPECT_EQ(result.code, 154) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains("Usage:")) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains("Unknown: \"")) << result.err.toStdString();
        EXPECT_FALSE(result.out.contains("Done.")) << result.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(mine));
        EXPECT_TRUE(snapshot() == before);
    }
}

TEST_F(Executable, WithoutADisplayConsoleActionsRunAndWindowsAreRefused)
{
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    const Result version = run({ "--version" });
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains("Version:"));
    for (const QStringList& arguments : { QStringList(), QStringList { "-installall", "-ui" } }) {
        const Result refused = run(arguments);
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains("No display was found")) << refused.err.toStdString();
    }
}

TEST_F(Executable, InstallAgainAndUninstall)
{
    const QString dest = sandbox + "/dest";
    const auto before = snapshot();
    const QStringList install { "-installall", "-configuration", ExampleConfig, "-source", ExampleSource,
        "-destination", dest };
    const Result first = run(install);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(QFile::exists(dest + "/example-maps/grid.galleryitem"));
    EXPECT_TRUE(QFile::exists(dest + "/example-shapes/star.galleryitem"));
    EXPECT_TRUE(
        QFileInfo(sandbox + "/root/opt/Orvan Technologies/Scrivlet Galleries/Configurations").isDir());
    const auto installed = snapshot();

    const Result again = run(install);
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(snapshot() == installed);

    const Result removed = run({ "-uninstall", "-guid", GalleryGuid });
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    auto after = snapshot();
    // The one trace left on purpose: the marker that team content was moved.
    for (auto it = after.begin(); it != after.end();) {
        if (!before.count(it->first) && it->second.contains("deinclified=1")
            && !it->second.contains("Gallery\\Installed"))
            it = after.erase(it);
        else
            ++it;
    }
    EXPECT_TRUE(after == before);
    for (const auto& entry : after)
        ADD_FAILURE() << "left behind: " << entry.first.toStdString();
}

// A path whose bytes are not UTF-8 would be read lossily and name another
// folder: the run stops before anything is written.
TEST_F(Executable, ArgumentsNotUtf8AreRefusedBeforeAnythingIsWritten)
{
    const auto before = snapshot();
    QProcess process;
    process.setProcessEnvironment(environment);
    // QProcess passes text; the shell passes the raw byte.
    process.start("/bin/sh",
        { "-c",
            "exec \"$0\" -installall -configuration \"$1\" -source \"$2\" -destination "
            "\"$3$(printf '\\377')\"",
            QStringLiteral(MOSAIQ_EXECUTABLE), ExampleConfig, ExampleSource, sandbox + "/dest" });
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("Argument 7 is not valid UTF-8 text: \"" + sandbox + "/dest\\xFF\""))
        << err.toStdString();
    EXPECT_TRUE(QDir(sandbox).entryList({ "dest*" }, QDir::AllEntries).isEmpty());
    EXPECT_TRUE(snapshot() == before);
}

// The user's desktop language, through the language list installed beside
// the program, chooses the language pack of "defaultlang".
TEST_F(Executable, DefaultLanguageFollowsTheDesktop)
{
    struct Case {
        const char* locale;
        bool german;
    } cases[] = { { "de_DE.UTF-8", true }, { "C.UTF-8", false }, { "fr_FR.UTF-8", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        environment.insert("LC_ALL", c.locale);
        environment.insert("LANG", c.locale);
        const QString dest = sandbox + "/dest-" + c.locale;
        const Result result = run({ "-installall", "-defaultlang", "-configuration", ExampleConfig, "-source",
            ExampleSource, "-destination", dest });
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        const QByteArray manifest = bytesOf(dest + "/imsmanifest.xml");
        for (const char* german : { "Windrose", "Kartengitter", "Formen", "Vielecke", "Stern" })
            EXPECT_EQ(manifest.contains(german), c.german) << german;
        EXPECT_TRUE(manifest.contains("Compass rose"));
        EXPECT_EQ(run({ "-uninstall", "-guid", GalleryGuid }).code, 0);
    }
}

TEST_F(Executable, DownloadThenInstallGivesTheSameGallery)
{
    const QString source = ownSource(false);
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    serve(server, source, "/set");
    const QString config = fresh("exe-config");
    for (const QString& name : QDir(ExampleConfig).entryList(QDir::Files))
        put(config + "/" + name, bytesOf(ExampleConfig + "/" + name));
    QByteArray xml = bytesOf(config + "/configuration.xml");
    xml.replace("http://orvan.example/galleries/mosaiq-example", server.url("/set").toString().toUtf8());
    put(config + "/configuration.xml", xml);

    const Result fetched
        = run({ "-downloadall", "-configuration", config, "-destination", sandbox + "/download" });
    ASSERT_EQ(fetched.code, 0) << fetched.err.toStdString();
    // Every language of the program's language list is fetched: the German pack too.
    EXPECT_EQ(
        bytesOf(sandbox + "/download/mosaiq-example-de.zip"), bytesOf(source + "/mosaiq-example-de.zip"));
    const Result fromDownload = run({ "-installall", "-configuration", config, "-source",
        sandbox + "/download", "-destination", sandbox + "/a" });
    EXPECT_EQ(fromDownload.code, 0) << fromDownload.err.toStdString();
    const auto downloaded = tree(sandbox + "/a");
    // One set lives in one folder: the second install follows an uninstall.
    EXPECT_EQ(run({ "-uninstall", "-configuration", config }).code, 0);
    const Result fromSource = run({ "-installall", "-configuration", config, "-source", source,
        "-destination", sandbox + "/b", "-forcedest" });
    EXPECT_EQ(fromSource.code, 0) << fromSource.err.toStdString();
    EXPECT_FALSE(downloaded.empty());
    EXPECT_TRUE(downloaded == tree(sandbox + "/b"));
    EXPECT_EQ(run({ "-uninstall", "-configuration", config }).code, 0);

    // A server that serves the list but none of its collections.
    HttpTestServer dropping;
    ASSERT_TRUE(dropping.start());
    dropping.setResource(
        "/set/gallery_categories.xml", HttpResource::content(bytesOf(source + "/gallery_categories.xml")));
    xml = bytesOf(ExampleConfig + "/configuration.xml");
    xml.replace("http://orvan.example/galleries/mosaiq-example", dropping.url("/set").toString().toUtf8());
    QFile::remove(config + "/configuration.xml");
    put(config + "/configuration.xml", xml);
    const Result dropped
        = run({ "-installall", "-allowdownload", "-configuration", config, "-destination", sandbox + "/c" });
    EXPECT_EQ(dropped.code, 1);
    // Each failed file with its address and the server's answer.
    EXPECT_TRUE(dropped.err.contains(
        "   maps.gallery (" + dropping.url("/set/maps.gallery").toString() + ": The server answered 404"))
        << dropped.err.toStdString();
}

TEST_F(Executable, SecondInstanceIsTurnedAway)
{
    // The first run waits on a download that never ends.
    const QString source = mapsOnlySource();
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    serve(server, source, "/set");
    HttpResource stalled = HttpResource::content(bytesOf(source + "/maps.gallery"));
    stalled.fault = HttpResource::Fault::Stall;
    stalled.faultBytes = 10;
    server.setResource("/set/maps.gallery", stalled);

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(MOSAIQ_EXECUTABLE),
        { "-downloadall", "-source", server.url("/set").toString(), "-configuration", ExampleConfig,
            "-destination", sandbox + "/download" });
    ASSERT_TRUE(first.waitForStarted());
    for (int i = 0; i < 300 && server.requests("/set/maps.gallery").isEmpty(); ++i)
        first.waitForFinished(100);
    ASSERT_FALSE(server.requests("/set/maps.gallery").isEmpty())
        << first.readAllStandardError().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running);

    const Result second = run({ "-version" });
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(
        second.err.contains("Another instance of this application is running. Please use it instead."))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("Version:"));
    first.kill();
    first.waitForFinished();

    // The killed run's guard went back with it, so the next start runs.
    EXPECT_EQ(run({ "-version" }).code, 0);
}

TEST_F(Executable, ElevatedRunGetsNoPasswordAndNoOverride)
{
    // The run must be an unprivileged user's: as root the test starts it
    // through setpriv, and then the folders must be that user's too.
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    const QString stubs = sandbox + "/stubs";
    const QString record = sandbox + "/tmp/argv";
    const QString recordedEnvironment = sandbox + "/tmp/env";
    for (const char* tool : { "kdesu", "gksudo", "sudo" }) {
        const QString path = stubs + "/" + tool;
        put(path,
            QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + record.toUtf8() + "'\n/usr/bin/env > '"
                + recordedEnvironment.toUtf8() + "'\nexit 7\n");
        QFile::setPermissions(
            path, QFile::permissions(path) | QFile::ExeOther | QFile::ExeOwner | QFile::ReadOther);
    }
    QDir().mkpath(stubs);
    QProcess::execute("chown", { "-R", "1000:1000", stubs });
    environment.insert("PATH", stubs + ":/usr/bin:/bin");
    // The wizard needs a screen somebody looks at, and elevates only where
    // no system root keeps the run on the caller's own folders.
    if (!onPrivateDisplay())
        GTEST_SKIP() << "no X server for the wizard";
    environment.remove("MOSAIQ_SYSTEM_ROOT");
    // Nothing of this reaches the elevation tool (the run makes its own
    // XDG_RUNTIME_DIR, which must not either).
    environment.insert("LD_LIBRARY_PATH", "/nonexistent/mosaiq-lib");
    environment.insert("QT_PLUGIN_PATH", "/nonexistent/mosaiq-plugins");

    auto start = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, prefix + arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        process.waitForFinished();
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };

    // The wizard wants windows, so the run re-starts itself elevated.
    const auto parent = start({ "-proxy", "127.0.0.1:9", "-password", "secret", "-locale", "de" });
    EXPECT_EQ(parent.first, 7) << parent.second.toStdString();
    const QByteArray argv = bytesOf(record);
    EXPECT_TRUE(argv.contains("--authorized\n")) << argv.toStdString();
    EXPECT_TRUE(argv.contains("--locale\nde\n")) << argv.toStdString();
    EXPECT_FALSE(argv.contains("secret")) << argv.toStdString();
    const QByteArray seen = bytesOf(recordedEnvironment);
    EXPECT_TRUE(seen.contains("LC_ALL=C.UTF-8\n")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n"))
        << seen.toStdString();
    for (const char* name : { "LD_LIBRARY_PATH=", "QT_PLUGIN_PATH=", "TMPDIR=", "XDG_RUNTIME_DIR=", "HOME=",
             "MOSAIQ_SYSTEM_ROOT=" })
        EXPECT_FALSE(seen.contains(QByteArray("\n") + name) || seen.startsWith(name)) << name;

    // An elevated child does not follow the caller's system root: what it
    // would write goes to the real places, which this user cannot write.
    environment.insert("MOSAIQ_SYSTEM_ROOT", sandbox + "/root");
    const auto child = start({ "--authorized", "-installall", "-configuration", ExampleConfig, "-source",
        ExampleSource, "-destination", sandbox + "/dest" });
    EXPECT_NE(child.first, 0) << child.second.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox + "/root/opt")) << child.second.toStdString();
}

TEST_F(Executable, RunExampleScriptAsANormalUser)
{
    QStringList prefix;
    QString program = QStringLiteral("/bin/bash");
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    environment.remove("MOSAIQ_SYSTEM_ROOT");
    environment.insert("MOSAIQ_EXAMPLE_PROGRAM", QStringLiteral(MOSAIQ_EXECUTABLE));
    const QString destination = sandbox + "/home/my gallery";
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(sandbox + "/home");
    process.start(program,
        prefix + QStringList { QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/run-example"), "my gallery" });
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("The example gallery is in: " + destination)) << out.toStdString();
    EXPECT_TRUE(QFile::exists(destination + "/example-maps/grid.galleryitem"));
    // The system places went below the home.
    EXPECT_TRUE(QFileInfo(sandbox + "/home/.local/share/mosaiq-example-root/opt").isDir());

    // A job count that is not a positive number stops it before anything runs.
    environment.insert("MOSAIQ_JOBS", "0");
    process.setProcessEnvironment(environment);
    process.start(
        program, prefix + QStringList { QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/run-example"), "other" });
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("MOSAIQ_JOBS must be a positive number"));
    EXPECT_FALSE(QFile::exists(sandbox + "/home/other"));
}

// An alias that names no category does not stop the others, but the run
// did not do what it was asked: it fails, and says "Done." nowhere.
TEST_F(Executable, UnknownAliasFailsTheRun)
{
    struct Case {
        QStringList aliases;
        bool mapsInstalled;
    };
    const Case cases[] = {
        { { "-c", "nosuch" }, false },
        { { "-c", "maps", "-c", "nosuch" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aliases.join(' ').toStdString());
        const QString dest = fresh("exe-alias-dest");
        const Result result = run(QStringList { "--installsome", "-configuration", ExampleConfig, "-source",
                                      ExampleSource, "-destination", dest }
            + c.aliases);
        EXPECT_EQ(result.code, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("Alias not found: nosuch\n")) << result.err.toStdString();
        EXPECT_FALSE(result.out.contains("Done.")) << result.out.toStdString();
        EXPECT_EQ(QFile::exists(dest + "/example-maps/grid.galleryitem"), c.mapsInstalled);
        EXPECT_FALSE(QFile::exists(dest + "/example-shapes/star.galleryitem"));
        run({ "-uninstall", "-guid", GalleryGuid });
    }
    // The download form of the same request.
    const Result download = run({ "--downloadsome", "-configuration", ExampleConfig, "-source",
        "http://127.0.0.1:9/none", "-c", "nosuch", "-destination", sandbox + "/download" });
    EXPECT_EQ(download.code, 1) << download.err.toStdString();
    EXPECT_TRUE(download.out.contains("alias not found: nosuch\n")) << download.out.toStdString();
    EXPECT_FALSE(download.out.contains("Done.")) << download.out.toStdString();
}

// No display at all (no X, no Wayland, no forced platform): every action
// ends by itself; those that would show a window, or ask for a password in
// one (repair and uninstallall re-run as root), are refused before anything
// is done. Run as a normal user, as root needs no password.
TEST_F(Executable, EveryActionEndsByItselfWithoutADisplay)
{
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // An elevation tool that waits for its password for ever, as sudo does.
    const QString stubs = sandbox + "/stubs";
    put(stubs + "/sudo", "#!/bin/sh\nprintf 'PASSWORD:'\nread answer\nexit 7\n");
    QFile::setPermissions(
        stubs + "/sudo", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    if (::geteuid() == 0)
        QProcess::execute("chown", { "-R", "1000:1000", sandbox });
    environment.insert("PATH", stubs + ":/usr/bin:/bin");

    const QString dest = sandbox + "/dest";
    const QStringList set { "-configuration", ExampleConfig, "-source", ExampleSource };
    struct Case {
        QStringList arguments;
        bool refused;
    };
    const Case cases[] = {
        { {}, true },
        { set, true },
        { QStringList { "--waitforcd" } + set, true },
        { { "--waitforcd", "-source", sandbox + "/no-disc" }, true },
        { { "--justupdated" }, true },
        { QStringList { "--installall", "-ui", "-destination", dest } + set, true },
        { QStringList { "--uninstallall", "-ui" }, true },
        // With a system root of the caller's these run as the caller: no
        // elevation, no password window.
        { { "--repair" }, false },
        { { "--uninstallall" }, false },
        { QStringList { "--installall", "-destination", dest } + set, false },
        { QStringList { "--installsome", "-c", "maps", "-destination", dest } + set, false },
        { { "--downloadall", "-configuration", ExampleConfig, "-source", "http://127.0.0.1:9/",
              "-destination", sandbox + "/download" },
            false },
        { { "--downloadsome", "-configuration", ExampleConfig, "-source", "http://127.0.0.1:9/", "-c", "maps",
              "-destination", sandbox + "/download" },
            false },
        { { "--register", "-configuration", ExampleConfig, "-destination", dest }, false },
        { { "--uninstall", "-guid", GalleryGuid }, false },
        { { "--teamcontent", "-destination", dest }, false },
        { { "--mycontent", "-destination", sandbox + "/mine" }, false },
        { { "--version" }, false },
        { { "--help" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, prefix + c.arguments);
        const bool ended = process.waitForFinished(60000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(ended) << err.toStdString();
        EXPECT_EQ(err.contains("No display was found"), c.refused) << err.toStdString();
        if (c.refused) {
            EXPECT_EQ(process.exitCode(), 1);
        }
        EXPECT_FALSE(err.contains("QMessageBox")) << err.toStdString();
    }
}

// The fixed message keeps its words; the line after it names what was read
// and why it is no configuration.
TEST_F(Executable, LoadFailuresNameTheFileAndTheReason)
{
    const QString broken = sandbox + "/broken";
    for (const QString& name : QDir(ExampleConfig).entryList(QDir::Files))
        put(broken + "/" + name, bytesOf(ExampleConfig + "/" + name));
    QFile::remove(broken + "/configuration.xml");
    put(broken + "/configuration.xml", "<CCSettings Version=\"1.0.0.0\"><Gallery");
    const QString noGallery = sandbox + "/no-gallery";
    for (const QString& name : QDir(ExampleConfig).entryList(QDir::Files))
        put(noGallery + "/" + name, bytesOf(ExampleConfig + "/" + name));
    QFile::remove(noGallery + "/configuration.xml");
    put(noGallery + "/configuration.xml", "<CCSettings Version=\"1.0.0.0\"/>");

    struct Case {
        QStringList arguments;
        QString detail;
    };
    std::vector<Case> cases = {
        { { "-configuration", sandbox + "/none" },
            sandbox + "/none: the configuration folder does not exist" },
        { { "-configuration", ExampleSource }, ExampleSource + ": \"configuration.xml\" is missing" },
        { { "-configuration", ExampleConfig + "/configuration.xml" },
            ExampleConfig
                + "/configuration.xml: the configuration file does not end in \".gallerycollection\"" },
        { { "-configuration", broken }, broken + ": \"configuration.xml\" does not parse" },
        { { "-configuration", noGallery }, noGallery + ": \"configuration.xml\": " },
        { { "-guid", "0a0b0c0d-0000-4000-8000-000000000000" },
            "0a0b0c0d-0000-4000-8000-000000000000: no team-content record for the gallery GUID" },
        { {}, "no -configuration path or -guid gallery_id was given" },
    };
    if (::geteuid() != 0) {
        // Mode bits say yes to root.
        const QString locked = sandbox + "/locked";
        put(locked + "/configuration.xml", bytesOf(ExampleConfig + "/configuration.xml"));
        QFile::setPermissions(locked + "/configuration.xml", QFileDevice::Permissions());
        cases.push_back({ { "-configuration", locked }, locked + ": \"configuration.xml\" is not readable" });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const QString dest = sandbox + "/dest";
        const Result result = run(
            QStringList { "--installall", "-source", ExampleSource, "-destination", dest } + c.arguments);
        EXPECT_EQ(result.code, 1);
        EXPECT_TRUE(result.err.startsWith("Could not load the configuration.\n" + c.detail))
            << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 2) << result.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest));
    }
}

// A source that is no source: the folder and the reason, and the run leaves
// none of the folders it made, and nothing of the folders it found.
TEST_F(Executable, MissingSourceIsNamedAndLeavesNothingBehind)
{
    const QString noList = sandbox + "/no-list";
    QDir().mkpath(noList);
    const QString otherGallery = sandbox + "/other";
    QByteArray list = bytesOf(ExampleSource + "/gallery_categories.xml");
    list.replace(GalleryGuid, "00000000-0000-4000-8000-000000000000");
    list.replace(MapsGuid, "00000000-0000-4000-8000-000000000001");
    list.replace("c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259", "00000000-0000-4000-8000-000000000002");
    put(otherGallery + "/gallery_categories.xml", list);
    struct Case {
        QString source;
        QString detail;
    };
    const Case cases[] = {
        { sandbox + "/none", sandbox + "/none: the folder does not exist" },
        { "http://127.0.0.1:9/set",
            "http://127.0.0.1:9/set: is a server address, and -source names a folder here "
            "(the set's own server is used without -source, or with -allowdownload)" },
        { noList, noList + ": holds no \"gallery_categories.xml\"" },
        { otherGallery, otherGallery + "/gallery_categories.xml: lists the categories of another gallery" },
    };
    const QString existing = sandbox + "/home/kept";
    QDir().mkpath(existing);
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        for (const QString& dest : { sandbox + "/made/two/levels", existing }) {
            const Result result = run({ "--installall", "-configuration", ExampleConfig, "-source", c.source,
                "-destination", dest });
            EXPECT_EQ(result.code, 1);
            EXPECT_EQ(result.err, "Cannot find the source for this Gallery.\n" + c.detail + "\n");
            EXPECT_FALSE(QFileInfo::exists(sandbox + "/made"));
            EXPECT_TRUE(QFileInfo(existing).isDir());
            EXPECT_TRUE(snapshot() == before);
        }
    }
}

// The wizard examples of the READMEs name a set the wizard opens: their
// words load its configuration, so the wizard does not start on an empty
// chooser.
TEST_F(Executable, ReadmeWizardExamplesLoadTheSet)
{
    const QString top = QStringLiteral(MOSAIQ_SOURCE_DIR);
    int examples = 0;
    for (const char* readme : { "/README.md", "/installer/app/README.md" }) {
        for (QString line : QString::fromUtf8(bytesOf(top + readme)).split('\n')) {
            if (!line.contains("# the wizard"))
                continue;
            SCOPED_TRACE(std::string(readme) + ": " + line.toStdString());
            ++examples;
            line = line.left(line.indexOf('#')).trimmed();
            // Words first: the checkout's own path may hold spaces.
            QStringList words = line.split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(words.value(0), "mosaiq");
            std::vector<QByteArray> bytes;
            for (QString word : words) {
                word.replace("$set", top + "/examples/gallery-set");
                if (word.startsWith("examples/"))
                    word.prepend(top + '/');
                bytes.push_back(word.toUtf8());
            }
            std::vector<char*> argv;
            for (QByteArray& word : bytes)
                argv.push_back(word.data());
            CApplicationFactory factory;
            factory.ParseArguments(int(argv.size()), argv.data());
            EXPECT_FALSE(factory.HasParameterErrors());
            EXPECT_FALSE(factory.ActionChosen());
            EXPECT_TRUE(factory.Configuration()->IsLoaded())
                << QString(factory.Configuration()->LoadFailure()).toStdString();
        }
    }
    EXPECT_EQ(examples, 2);
}

// A local source made by downloadall is read by others: every file gets the
// mode of a new file, no resume record stays beside it, and a file another
// user cannot read fails the install by its name and the reason.
TEST_F(Executable, LocalSourceServesAnotherUserAndNamesWhatItCannotRead)
{
    const QString source = ownSource(false);
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    serve(server, source, "/set");
    const QString download = sandbox + "/download";
    const Result fetched = run({ "-downloadall", "-configuration", ExampleConfig, "-source",
        server.url("/set").toString(), "-destination", download });
    ASSERT_EQ(fetched.code, 0) << fetched.err.toStdString();
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QStringList files = QDir(download).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files,
        QStringList({ "gallery_categories.xml", "maps.gallery", "mosaiq-example-de.zip", "shapes.gallery" }));
    for (const QString& name : files) {
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(download + "/" + name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << name.toStdString();
    }

    // Another user (as root: uid 1000) installs from it; the source stays
    // the downloader's.
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    const bool root = ::geteuid() == 0;
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    if (root)
        QProcess::execute("chown", { "-R", "0:0", download });
    const QStringList install { "-installall", "-configuration", ExampleConfig, "-source", download,
        "-destination" };
    const Result other = runAs(program, prefix, install + QStringList { sandbox + "/dest" });
    EXPECT_EQ(other.code, 0) << other.err.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox + "/dest/example-maps/grid.galleryitem"));
    // A set lives in one folder: out of this one before the next.
    const Result removed = runAs(program, prefix, { "-uninstall", "-guid", GalleryGuid });
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();

    // One file the installing user may not read.
    ASSERT_TRUE(QFile::setPermissions(
        download + "/maps.gallery", root ? QFile::ReadOwner : QFileDevice::Permissions()));
    const Result unreadable = runAs(program, prefix, install + QStringList { sandbox + "/dest2" });
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_EQ(unreadable.err,
        "Failed:\n   maps.gallery (" + download + "/maps.gallery: cannot be read: Permission denied)\n");
    EXPECT_FALSE(unreadable.out.contains("Done.")) << unreadable.out.toStdString();
}

// The top README's install example as a normal user, without a system root
// of their own: the fixed message, then the folder that refused, why, and
// what to do instead. Nothing of the gallery is made.
TEST_F(Executable, ReadmeInstallExampleAsANormalUserSaysWhatToDo)
{
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    if (QFileInfo("/opt").isWritable() && ::geteuid() != 0)
        GTEST_SKIP() << "this user may write /opt";
    environment.remove("MOSAIQ_SYSTEM_ROOT");
    QString readme = QString::fromUtf8(bytesOf(QStringLiteral(MOSAIQ_SOURCE_DIR "/README.md")));
    const int start = readme.indexOf("mosaiq --installall");
    ASSERT_GE(start, 0);
    QString example = readme.mid(start, readme.indexOf("\n\n", start) - start);
    example.replace("\\\n", " ");
    QStringList words = example.split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(words.takeFirst(), "mosaiq");
    for (QString& word : words) {
        if (word.startsWith("examples/"))
            word.prepend(QStringLiteral(MOSAIQ_SOURCE_DIR "/"));
        word.replace("~", sandbox + "/home");
    }
    ASSERT_TRUE(words.contains(sandbox + "/home/Gallery")) << words.join(' ').toStdString();
    const Result result = runAs(program, prefix, words);
    EXPECT_EQ(result.code, 1);
    const QStringList lines = result.err.split('\n');
    ASSERT_EQ(lines.size(), 3) << result.err.toStdString();
    EXPECT_EQ(lines[0], "Could not copy the configuration files.");
    EXPECT_TRUE(lines[1].startsWith("/opt")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(": cannot be written: Permission denied; this needs root, or "
                                  "MOSAIQ_SYSTEM_ROOT=<folder> to keep the records below a folder of yours"))
        << lines[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox + "/home/Gallery"));
}

// A set registered on a folder it never filled is removed whole; an
// uninstall that cannot find what its set installed fails and says why,
// and so does uninstallall, whose exit code counts every set.
TEST_F(Executable, UninstallsOfWhatWasNeverFullyInstalled)
{
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    const QString empty = sandbox + "/home/Empty";
    QDir().mkpath(empty);
    if (::geteuid() == 0)
        QProcess::execute("chown", { "-R", "1000:1000", empty });
    const Result registered
        = runAs(program, prefix, { "--register", "-configuration", ExampleConfig, "-destination", empty });
    ASSERT_EQ(registered.code, 0) << registered.err.toStdString();
    const Result removed = runAs(program, prefix, { "--uninstall", "-guid", GalleryGuid });
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out, "Uninstall complete.\n");
    EXPECT_EQ(removed.err, "");
    EXPECT_FALSE(
        QFileInfo::exists(sandbox + "/root/opt/Orvan Technologies/Scrivlet Galleries/Configurations"));
    const Result again = runAs(program, prefix, { "--uninstall", "-guid", GalleryGuid });
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("no team-content record")) << again.err.toStdString();

    // Installed, then its category list lost: nothing is removed, the cause is named.
    const QString dest = sandbox + "/dest";
    const Result installed = runAs(program, prefix,
        { "--installall", "-configuration", ExampleConfig, "-source", ExampleSource, "-destination", dest });
    ASSERT_EQ(installed.code, 0) << installed.err.toStdString();
    const QString list = dest + "/Uninstall/gallery_categories.xml";
    ASSERT_TRUE(QFile::remove(list));
    const QString missing
        = "Failed:\n   " + list + " is missing: what the set installed is not known; nothing was removed\n";
    for (const char* action : { "--uninstall", "--uninstallall" }) {
        SCOPED_TRACE(action);
        const Result failed = runAs(program, prefix,
            QString(action) == "--uninstall" ? QStringList { action, "-guid", GalleryGuid }
                                             : QStringList { action });
        EXPECT_EQ(failed.code, 1);
        EXPECT_EQ(failed.err, missing);
        EXPECT_EQ(failed.out, "");
        EXPECT_TRUE(QFile::exists(dest + "/example-maps/grid.galleryitem"));
    }
}

// An action that waits on a person at a window is refused on the platforms
// that show nobody anything, as without a display, and ends at once.
TEST_F(Executable, WindowsAreRefusedOnPlatformsWithoutAScreen)
{
    const QStringList set { "-configuration", ExampleConfig, "-source", sandbox + "/no-disc" };
    struct Case {
        const char* platform;
        QStringList arguments;
    };
    const Case cases[] = {
        { "offscreen", QStringList { "--waitforcd" } + set },
        { "minimal", QStringList { "--waitforcd" } + set },
        { "offscreen", set },
        { nullptr, QStringList { "-platform", "offscreen", "--waitforcd" } + set },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        if (c.platform)
            environment.insert("QT_QPA_PLATFORM", c.platform);
        else
            environment.remove("QT_QPA_PLATFORM");
        const Result result = run(c.arguments, 30000);
        EXPECT_EQ(result.code, 1);
        EXPECT_TRUE(result.err.startsWith("No display was found")) << result.err.toStdString();
    }
    // Console actions still run there.
    environment.insert("QT_QPA_PLATFORM", "minimal");
    EXPECT_EQ(run({ "--version" }).code, 0);
}

// Started by a normal user where no elevation tool exists, the wizard says
// so in a window too (it may have been started from a menu) and does not
// hang on for ever or end with the tool's -1.
TEST_F(Executable, WizardWithoutAnElevationToolSaysSoInAWindow)
{
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    if (!onPrivateDisplay() || QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "no X server or no xwininfo";
    environment.remove("MOSAIQ_SYSTEM_ROOT");
    const QString empty = sandbox + "/tools";
    QDir().mkpath(empty);
    environment.insert("PATH", empty);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, prefix);
    ASSERT_TRUE(process.waitForStarted());
    bool shown = false;
    for (int i = 0; i < 100 && !shown && process.state() == QProcess::Running; ++i) {
        process.waitForFinished(100);
        QProcess windows;
        windows.start("xwininfo", { "-root", "-tree" });
        windows.waitForFinished(5000);
        shown = QString::fromUtf8(windows.readAllStandardOutput()).contains("\"Mosaiq\": (\"mosaiq\"");
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(shown) << err.toStdString();
    EXPECT_TRUE(err.contains("No elevation tool (kdesu, gksudo or sudo) found on PATH")) << err.toStdString();
}

// scripts/run-example's own options: its usage, never a folder of that name.
// As a normal user with the built program: a script that took the word for
// a folder would install below the sandbox, never into the real /opt.
TEST_F(Executable, RunExampleHelpPrintsItsUsage)
{
    QStringList prefix;
    QString program = QStringLiteral("/bin/bash");
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    environment.remove("MOSAIQ_SYSTEM_ROOT");
    environment.insert("MOSAIQ_EXAMPLE_PROGRAM", QStringLiteral(MOSAIQ_EXECUTABLE));
    const auto runExample = [&](const char* word) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(sandbox + "/home");
        process.start(
            program, prefix + QStringList { QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/run-example"), word });
        Result result;
        if (!process.waitForFinished(60000))
            return result;
        result.code = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    };
    for (const char* word : { "--help", "-h" }) {
        SCOPED_TRACE(word);
        const Result result = runExample(word);
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains("scripts/run-example [destination]")) << result.out.toStdString();
        EXPECT_TRUE(QDir(sandbox + "/home").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    const Result mistyped = runExample("--destination");
    EXPECT_EQ(mistyped.code, 2);
    EXPECT_TRUE(mistyped.err.contains("unknown option '--destination'")) << mistyped.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox + "/home/--destination"));
}

// An uninstall whose record cannot be removed lists the category with the
// record and why; once it can, the uninstall goes through.
TEST_F(Executable, UninstallFailuresNameTheRecord)
{
    QStringList prefix;
    QString program = QStringLiteral(MOSAIQ_EXECUTABLE);
    if (!asNormalUser(program, prefix))
        GTEST_SKIP() << "setpriv missing";
    const QString dest = sandbox + "/dest";
    const Result installed = runAs(program, prefix,
        { "--installall", "-configuration", ExampleConfig, "-source", ExampleSource, "-destination", dest });
    ASSERT_EQ(installed.code, 0) << installed.err.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(dest + "/Uninstall").constData(), 0555), 0);
    const Result failed = runAs(program, prefix, { "--uninstall", "-guid", GalleryGuid });
    ::chmod(QFile::encodeName(dest + "/Uninstall").constData(), 0755);
    EXPECT_EQ(failed.code, 1);
    EXPECT_FALSE(failed.out.contains("Uninstall complete.")) << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains(
        "   http://orvan.example/galleries/mosaiq-example/maps (" + dest + "/Uninstall/imsmanifest"))
        << failed.err.toStdString();
    EXPECT_TRUE(
        failed.err.contains(".xml: its items could not be removed from the gallery, or the record itself)"))
        << failed.err.toStdString();
    const Result removed = runAs(program, prefix, { "--uninstall", "-guid", GalleryGuid });
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest + "/example-maps/grid.galleryitem"));
}

// A collection the gallery refuses is named with the item and why: one its
// archive lacks, and one whose folder in the gallery is a link out of it,
// where nothing is written.
TEST_F(Executable, ARefusedCollectionNamesItsItemAndWhy)
{
    struct Case {
        const char* name;
        bool lacking;
        bool linked;
        const char* line;
    };
    const Case cases[] = {
        { "an item its archive lacks", true, false,
            "c0.gallery: could not place items0/item-2.png: the collection holds no such file" },
        { "an item folder linked out of the gallery", false, true,
            "c0.gallery: could not place items0/item-0.png: its place leads out of the gallery" },
    };
    asEachUser([&](const QString& folder) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const GeneratedSet set = makeSet(folder, SetA, "1", QStringLiteral("items"), 0, 3, c.lacking);
            const QString gallery = folder + "/gallery" + QString::number(i);
            const QString outside = folder + "/outside" + QString::number(i);
            if (c.linked) {
                QDir().mkpath(gallery);
                QDir().mkpath(outside);
                ASSERT_TRUE(QFile::link(outside, gallery + "/items0"));
                if (!prefix.isEmpty())
                    QProcess::execute("chown", { "-R", "1000:1000", gallery, outside });
            }
            const Result refused = run({ "--installall", "-configuration", set.config, "-source", set.source,
                "-destination", gallery });
            EXPECT_EQ(refused.code, 1);
            EXPECT_EQ(refused.err.toStdString(), std::string("Failed:\n   ") + c.line + "\n");
            EXPECT_FALSE(refused.out.contains("Done.")) << refused.out.toStdString();
            EXPECT_TRUE(QDir(outside).isEmpty());
            // The other collection went in; the set is removed whole.
            EXPECT_TRUE(QFileInfo::exists(gallery + "/items1/item-0.png"));
            EXPECT_EQ(run({ "--uninstall", "-configuration", set.config }).code, 0);
            QFile::remove(gallery + "/items0");
        }
    });
}

// A folder holds one set's gallery and a set lives in one folder: a second
// set's install into it, or the same set's into a second folder, is refused
// before anything is written; each uninstall then removes exactly its own.
TEST_F(Executable, TwoSetsNeverShareAFolder)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet a = makeSet(folder, SetA);
        const GeneratedSet b = makeSet(folder, SetB);
        const QString gallery = folder + "/gallery";
        const auto install = [&](const GeneratedSet& set, const QString& destination) {
            return run({ "--installall", "-configuration", set.config, "-source", set.source, "-destination",
                destination });
        };
        ASSERT_EQ(install(a, gallery).code, 0);
        const auto installed = tree(gallery);
        const QStringList records = configurationsIn(folder);

        const Result second = install(b, gallery);
        EXPECT_EQ(second.code, 1);
        EXPECT_TRUE(second.err.startsWith("The destination cannot be used for this gallery.\n" + gallery
            + ": holds the gallery of another set"))
            << second.err.toStdString();
        EXPECT_FALSE(second.out.contains("Done.")) << second.out.toStdString();
        const Result elsewhere = install(a, folder + "/elsewhere");
        EXPECT_EQ(elsewhere.code, 1);
        EXPECT_TRUE(elsewhere.err.contains(folder + "/elsewhere: the gallery is installed in " + gallery))
            << elsewhere.err.toStdString();
        const Result registered = run({ "--register", "-configuration", a.config, "-destination",
            folder + "/elsewhere", "-forcedest" });
        EXPECT_EQ(registered.code, 1);
        EXPECT_TRUE(tree(gallery) == installed);
        EXPECT_EQ(configurationsIn(folder), records);
        EXPECT_FALSE(QFileInfo::exists(folder + "/elsewhere"));

        // Each uninstall removes its own set only, in either order.
        EXPECT_EQ(run({ "--uninstall", "-configuration", a.config }).code, 0);
        EXPECT_FALSE(QFileInfo::exists(gallery));
        ASSERT_EQ(install(b, gallery).code, 0);
        EXPECT_EQ(itemFiles(gallery), b.Hrefs());
        const Result removed = run({ "--uninstall", "-configuration", b.config });
        EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gallery));
        EXPECT_EQ(configurationsIn(folder), QStringList());

        // A folder an older installer let a second set take over: the first
        // set's uninstall would take the second set's content, and refuses.
        ASSERT_EQ(install(a, gallery).code, 0);
        QFile::remove(gallery + "/Uninstall/gallery_categories.xml");
        put(gallery + "/Uninstall/gallery_categories.xml", bytesOf(b.source + "/gallery_categories.xml"));
        const auto taken = tree(gallery);
        const Result refused = run({ "--uninstall", "-configuration", a.config });
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains("lists the categories of another gallery; nothing was removed"))
            << refused.err.toStdString();
        EXPECT_FALSE(refused.out.contains("Uninstall complete.")) << refused.out.toStdString();
        EXPECT_TRUE(tree(gallery) == taken);
    });
}

// A set installed into a folder that holds the school's own gallery: its
// updates (which rebuild the manifest) and its uninstall leave the school's
// item listed and its file in place.
TEST_F(Executable, AGalleryThereBeforeKeepsItsItems)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet v1 = makeSet(folder, SetA);
        const GeneratedSet v2 = makeSet(folder, SetA, "2");
        const QString gallery = folder + "/gallery";
        put(gallery + "/imsmanifest.xml",
            collectionManifest("http://school.example/own", 9, { "timetable.png" }, "1"));
        put(gallery + "/timetable.png", "the school's own");
        if (!prefix.isEmpty())
            QProcess::execute("chown", { "-R", "1000:1000", gallery });
        for (const GeneratedSet* set : { &v1, &v2 }) {
            const Result installed = run({ "--installall", "-configuration", set->config, "-source",
                set->source, "-destination", gallery });
            ASSERT_EQ(installed.code, 0) << installed.err.toStdString();
            EXPECT_TRUE(bytesOf(gallery + "/imsmanifest.xml").contains("href=\"timetable.png\""))
                << set->version.toStdString();
            EXPECT_EQ(bytesOf(gallery + "/timetable.png"), "the school's own");
        }
        const Result removed = run({ "--uninstall", "-configuration", v1.config });
        EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
        const QByteArray manifest = bytesOf(gallery + "/imsmanifest.xml");
        EXPECT_TRUE(manifest.contains("href=\"timetable.png\"")) << manifest.toStdString();
        EXPECT_FALSE(manifest.contains("items0/")) << manifest.toStdString();
        EXPECT_EQ(itemFiles(gallery), QStringList { "timetable.png" });
        EXPECT_FALSE(QFileInfo::exists(gallery + "/Uninstall"));
    });
}

// An update whose item paths changed and which dropped an item leaves
// exactly its own files; the uninstall after it leaves none.
TEST_F(Executable, AnUpdateThatMovesItemsLeavesOnlyItsOwnFiles)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet v1 = makeSet(folder, SetA, "1", "old");
        const GeneratedSet v2 = makeSet(folder, SetA, "2", "new", 1);
        const QString gallery = folder + "/gallery";
        for (const GeneratedSet* set : { &v1, &v2 }) {
            const Result installed = run({ "--installall", "-configuration", set->config, "-source",
                set->source, "-destination", gallery });
            ASSERT_EQ(installed.code, 0) << installed.err.toStdString();
            EXPECT_EQ(itemFiles(gallery), set->Hrefs());
        }
        EXPECT_EQ(QDir(gallery).entryList({ "old*" }, QDir::AllEntries), QStringList());
        const Result removed = run({ "--uninstall", "-configuration", v2.config });
        EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
        EXPECT_TRUE(removed.out.contains("Uninstall complete."));
        EXPECT_FALSE(QFileInfo::exists(gallery)) << itemFiles(gallery).join(' ').toStdString();
    });
}

// An update on a disc too full for the gallery's manifest: the run fails
// and says what it could not write and why, the gallery and its records
// stay those of the old version, byte for byte, the uninstall removes it
// all (here a set of 1,000 items), and a run with room after a failed one
// installs the update.
TEST_F(Executable, AFailedUpdateLeavesTheOldGalleryAndSaysWhy)
{
    asEachUser([&](const QString& folder) {
        for (const int items : { 500, 20 }) {
            SCOPED_TRACE(items * 2);
            const QString prefix = QStringLiteral("items%1-").arg(items);
            const GeneratedSet v1 = makeSet(folder, SetA, "1", prefix, 0, items);
            const GeneratedSet v2 = makeSet(folder, SetA, "2", prefix, 0, items);
            // A name beyond ASCII, under a German desktop: the line stays
            // English and names the folder as the file system does.
            const QString gallery = folder + QStringLiteral("/Galerie J\u00fcrgen");
            const QString records = gallery + "/Uninstall";
            const QStringList install { "--installall", "-configuration", v2.config, "-source", v2.source,
                "-destination", gallery };
            ASSERT_EQ(run({ "--installall", "-configuration", v1.config, "-source", v1.source, "-destination",
                              gallery },
                          120000)
                          .code,
                0);
            const auto before = tree(gallery);
            // Room for every file but the gallery's manifest.
            const rlim_t limit = rlim_t(QFileInfo(gallery + "/imsmanifest.xml").size() * 3 / 4);
            rlim_t largestRecord = 0;
            for (const QString& record : QDir(records).entryList(QDir::Files)) {
                largestRecord = std::max(largestRecord, rlim_t(QFileInfo(records + "/" + record).size()));
                ASSERT_GT(limit, largestRecord) << record.toStdString();
            }

            environment.insert("LC_ALL", "de_DE.UTF-8");
            const Result full = runLimited(install, limit, 120000);
            environment.insert("LC_ALL", "C.UTF-8");
            EXPECT_EQ(full.code, 1);
            EXPECT_TRUE(full.err.contains(
                "c0.gallery: could not write " + gallery + "/imsmanifest.xml: File too large"))
                << full.err.toStdString();
            EXPECT_FALSE(full.out.contains("Done.")) << full.out.toStdString();
            EXPECT_TRUE(tree(gallery) == before);
            EXPECT_EQ(bytesOf(gallery + "/" + prefix + "0/item-7.png"), v1.ItemBytes(0, 7).toUtf8());
            for (const char* record :
                { "imsmanifest.xml.gz", "Uninstall/gallery_categories.xml", "Uninstall/updateinfo.xml" })
                EXPECT_TRUE(QFile::exists(gallery + "/" + record)) << record;
            const QByteArray state = bytesOf(records + "/updateinfo.xml");
            EXPECT_EQ(state.count("version=\"1\""), 2) << state.toStdString();
            EXPECT_FALSE(state.contains("version=\"2\"")) << state.toStdString();

            if (items == 20) {
                const Result mended = run(install);
                EXPECT_EQ(mended.code, 0) << mended.err.toStdString();
                EXPECT_EQ(bytesOf(gallery + "/" + prefix + "0/item-7.png"), v2.ItemBytes(0, 7).toUtf8());
                EXPECT_EQ(bytesOf(records + "/updateinfo.xml").count("version=\"2\""), 2);
                EXPECT_EQ(
                    QDir(records).entryList({ "superseded*", "repair-pending" }, QDir::Files), QStringList());
            }
            const Result removed = run({ "--uninstall", "-configuration", v1.config }, 120000);
            EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(gallery)) << itemFiles(gallery).size();

            // Too little room to unpack a collection (its manifest is as
            // large as its record): that is said too.
            if (items == 500) {
                const Result unpack = runLimited({ "--installall", "-configuration", v1.config, "-source",
                                                     v1.source, "-destination", gallery },
                    largestRecord / 2, 120000);
                EXPECT_EQ(unpack.code, 1);
                EXPECT_TRUE(unpack.err.contains("c0.gallery: could not write the unpacked files into "))
                    << unpack.err.toStdString();
                EXPECT_EQ(run({ "--uninstall", "-configuration", v1.config }).code, 0);
                EXPECT_FALSE(QFileInfo::exists(gallery));
            }
        }
    });
}

// Repair over a manifest that is there but damaged: never "Verified.", the
// set's data files are cleaned up, and the set installs again. With a
// system root of the caller's, repair runs as the caller: root and a
// normal user alike.
TEST_F(Executable, RepairOfADamagedManifestDoesNotVerifyIt)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet set = makeSet(folder, SetA);
        const QString gallery = folder + "/gallery";
        const QStringList install { "--installall", "-configuration", set.config, "-source", set.source,
            "-destination", gallery };
        struct Damage {
            const char* name;
            std::function<QByteArray(const QByteArray&)> change;
        } damages[] = {
            { "not XML", [](const QByteArray&) { return QByteArray("not a manifest at all\n"); } },
            { "cut short", [](const QByteArray& xml) { return xml.left(xml.size() / 2); } },
            { "another gallery's",
                [](const QByteArray& xml) { return QByteArray(xml).replace("items", "other"); } },
        };
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.name);
            ASSERT_EQ(run(install).code, 0);
            const QByteArray xml = bytesOf(gallery + "/imsmanifest.xml");
            QFile::remove(gallery + "/imsmanifest.xml");
            QFile::remove(gallery + "/imsmanifest.xml.gz");
            put(gallery + "/imsmanifest.xml", damage.change(xml));
            const Result repaired = run({ "--repair", "-configuration", set.config, "-allowcleanup" });
            EXPECT_EQ(repaired.code, 0);
            EXPECT_FALSE(repaired.out.contains("Verified.")) << repaired.out.toStdString();
            EXPECT_TRUE(repaired.err.contains("\tFailed to read gallery.\n")) << repaired.err.toStdString();
            EXPECT_TRUE(repaired.out.contains("\tCleanup complete. Try installing the gallery again.\n"))
                << repaired.out.toStdString();
            EXPECT_EQ(QDir(gallery + "/Uninstall").entryList({ "*.xml" }, QDir::Files), QStringList());
            const Result again = run(install);
            EXPECT_EQ(again.code, 0) << again.err.toStdString();
            EXPECT_EQ(run({ "--repair" }).out.count("\tVerified.\n"), 1);
            ASSERT_EQ(run({ "--uninstall", "-configuration", set.config }).code, 0);
        }
    });
}

// An uninstall that cannot remove a file of the set fails, names the file
// and why, and keeps the set's records, so that it can be tried again once
// the file may go. Root removes from any folder: a normal user's runs only.
TEST_F(Executable, AnUninstallThatCannotRemoveAFileFailsAndCanBeTriedAgain)
{
    asEachUser([&](const QString& folder) {
        if (::geteuid() == 0 && prefix.isEmpty())
            return;
        const GeneratedSet set = makeSet(folder, SetA);
        const QString gallery = folder + "/gallery";
        ASSERT_EQ(run({ "--installall", "-configuration", set.config, "-source", set.source, "-destination",
                          gallery })
                      .code,
            0);
        const QString held = gallery + "/items0";
        ASSERT_TRUE(QFile::setPermissions(held,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const Result refused = run({ "--uninstall", "-configuration", set.config });
        QFile::setPermissions(held,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                | QFileDevice::ExeOther);
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains("could not remove " + held + "/item-0.png: Permission denied"))
            << refused.err.toStdString();
        EXPECT_FALSE(refused.out.contains("Uninstall complete.")) << refused.out.toStdString();
        EXPECT_FALSE(configurationsIn(folder).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(held + "/item-0.png"));

        const Result again = run({ "--uninstall", "-configuration", set.config });
        EXPECT_EQ(again.code, 0) << again.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gallery)) << itemFiles(gallery).join(' ').toStdString();
        EXPECT_EQ(configurationsIn(folder), QStringList());
    });
}

// Settings that cannot be saved (the system's and the user's store are both
// folders here) fail every action that writes them, with the file and why;
// an install puts nothing into its destination without its record.
TEST_F(Executable, SettingsThatCannotBeSavedFailTheAction)
{
    asEachUser([&](const QString& folder) {
        const QString userStore = folder + "/config/Orvan Technologies/Orvan Scrivlet.conf";
        for (const QString& store :
            { folder + "/root/etc/xdg/Orvan Technologies/Orvan Scrivlet.conf", userStore })
            ASSERT_TRUE(QDir().mkpath(store));
        if (!prefix.isEmpty())
            QProcess::execute("chown", { "-R", "1000:1000", folder + "/config", folder + "/root" });
        const QString gallery = folder + "/gallery";
        const struct {
            const char* name;
            QStringList arguments;
            int code;
        } actions[] = {
            { "install",
                { "--installall", "-configuration", ExampleConfig, "-source", ExampleSource, "-destination",
                    gallery },
                1 },
            { "register", { "--register", "-configuration", ExampleConfig, "-destination", gallery }, 1 },
            { "team content", { "--teamcontent", "-destination", gallery }, 1 },
            { "my content", { "--mycontent", "-destination", gallery }, 2 },
        };
        for (const auto& action : actions) {
            SCOPED_TRACE(action.name);
            const Result result = run(action.arguments);
            EXPECT_EQ(result.code, action.code);
            EXPECT_EQ(result.err.toStdString(),
                ("Could not save preferences.\n" + userStore + ": is not a file\n").toStdString());
            EXPECT_EQ(result.out.toStdString(), "");
            EXPECT_EQ(itemFiles(gallery), QStringList());
        }
    });
}

// A repair that leaves a set broken fails: a registered folder that holds
// no gallery, and (for a normal user, whom a folder can refuse) a clean-up
// that could not remove the set's files.
TEST_F(Executable, ARepairThatLeavesASetBrokenFails)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet set = makeSet(folder, SetA);
        const QString empty = folder + "/home/Empty";
        QDir().mkpath(empty);
        if (!prefix.isEmpty())
            QProcess::execute("chown", { "-R", "1000:1000", empty });
        ASSERT_EQ(run({ "--register", "-configuration", set.config, "-destination", empty }).code, 0);
        for (const QStringList& repair :
            { QStringList { "--repair" }, QStringList { "--repair", "-allowcleanup" } }) {
            SCOPED_TRACE(repair.join(' ').toStdString());
            const Result result = run(repair);
            EXPECT_EQ(result.code, 1);
            EXPECT_TRUE(result.err.contains("\tFailed to read gallery.\n")) << result.err.toStdString();
        }
        ASSERT_EQ(run({ "--uninstall", "-configuration", set.config }).code, 0);
        if (prefix.isEmpty() && ::geteuid() == 0)
            return;

        const QString gallery = folder + "/gallery";
        ASSERT_EQ(run({ "--installall", "-configuration", set.config, "-source", set.source, "-destination",
                          gallery })
                      .code,
            0);
        QFile::remove(gallery + "/imsmanifest.xml");
        QFile::remove(gallery + "/imsmanifest.xml.gz");
        const QByteArray records = QFile::encodeName(gallery + "/Uninstall");
        ASSERT_EQ(::chmod(records.constData(), 0555), 0);
        const Result refused = run({ "--repair", "-allowcleanup" });
        ::chmod(records.constData(), 0755);
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains("\tCleanup failed. Try again or remove data files manually.\n"))
            << refused.err.toStdString();
        const Result mended = run({ "--repair", "-allowcleanup" });
        EXPECT_EQ(mended.code, 0) << mended.err.toStdString();
        EXPECT_TRUE(mended.out.contains("\tCleanup complete. Try installing the gallery again.\n"));
    });
}

// A damaged record of what a set installed: the uninstall refuses, names the
// file, and removes nothing, the other records included, so that a repair
// or a new install can still find the set's items.
TEST_F(Executable, AnUninstallOverDamagedRecordsRemovesNothing)
{
    asEachUser([&](const QString& folder) {
        const GeneratedSet set = makeSet(folder, SetA);
        const QString gallery = folder + "/gallery";
        const QString records = gallery + "/Uninstall";
        const auto firstRecord = [&] {
            return records + "/" + QDir(records).entryList({ "imsmanifest*.xml" }, QDir::Files).value(0);
        };
        const struct {
            const char* name;
            std::function<QString()> damage; // the file named
        } cases[] = {
            { "a collection's record not XML",
                [&] {
                    const QString r = firstRecord();
                    put(r, "garbage\n");
                    return r;
                } },
            { "a collection's record cut short",
                [&] {
                    const QString r = firstRecord();
                    put(r, bytesOf(r).left(int(QFileInfo(r).size() / 2)));
                    return r;
                } },
            { "the category list not XML",
                [&] {
                    put(records + "/gallery_categories.xml", "garbage\n");
                    return records + "/gallery_categories.xml";
                } },
            { "the category list missing",
                [&] {
                    QFile::remove(records + "/gallery_categories.xml");
                    return records + "/gallery_categories.xml";
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(run({ "--installall", "-configuration", set.config, "-source", set.source,
                              "-destination", gallery })
                          .code,
                0);
            const QString named = c.damage();
            const auto before = tree(gallery);
            const Result refused = run({ "--uninstall", "-configuration", set.config });
            EXPECT_EQ(refused.code, 1);
            EXPECT_TRUE(refused.err.startsWith("Failed:\n   " + named + " ")) << refused.err.toStdString();
            EXPECT_TRUE(refused.err.endsWith("; nothing was removed\n")) << refused.err.toStdString();
            EXPECT_FALSE(refused.out.contains("Uninstall complete.")) << refused.out.toStdString();
            EXPECT_TRUE(tree(gallery) == before);
            EXPECT_FALSE(configurationsIn(folder).isEmpty());
            // Mended by installing again, the set then goes whole.
            ASSERT_EQ(run({ "--installall", "-configuration", set.config, "-source", set.source,
                              "-destination", gallery })
                          .code,
                0);
            const Result removed = run({ "--uninstall", "-configuration", set.config });
            EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(gallery)) << itemFiles(gallery).join(' ').toStdString();
        }
    });
}
