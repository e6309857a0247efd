/*
 * Runs the install, download, register and permission actions of CWorkFlow from start to finish
 * and compares their exit codes, their two output streams and the files they leave. A test fills a
 * CCmdLineContext from unattended(), passes it with a configuration to an action inside run(), and
 * reads code, out and err from the Console that comes back. Remote sources and proxies are
 * HttpTestServer objects living in the test itself. The preferences and the configuration folder
 * outlive a single run, so a test clears them wherever a run must not meet the record of the one
 * before. Two further tests cover the parking of command line arguments and the proxy dialog of
 * the connection check.
 */
#include "CWorkFlow.h"

#include "CCmdLineContext.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "ConsoleCapture.h"
#include "Defaults.h"
#include "HttpTestServer.h"
#include "InstalledXmlWriter.h"
#include "Output.h"
#include "Preferences.h"
#include "ProxyAuth.h"
#include "ProxyHandler.h"
#include "TestEnvironment.h"
#include "WorkFlowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace workflowtest;

// Each row stops an action before it installs or downloads anything and expects code 1. Both
// streams are compared whole, so the table also fixes which stream a message uses and that no
// other text is printed.
TEST_F(WorkFlow, FailuresBeforeTheRun)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The server is running but has no resource at this path, so the connection is made and the
    // request for the set still fails.
    const QString silent = server.url("/silent").toString();
    // No directory can be created below a regular file, whoever runs the test. Permission bits
    // would not do here, because they do not stop root.
    const QString blocker = fresh("blocker") + "/file";
    put(blocker, "x");
    const QString blocked = blocker + "/gallery";
    const QString configurationPath = QString::fromWCharArray(Defaults::GetConfigurationPath().GetString());

    struct Row {
        const char* name;
        // Called by the loop at the end and not while the table is built, so the preparation
        // inside an action happens after the preferences were cleared for its row.
        std::function<int()> action;
        int code;
        std::string out, err;
    };
    const std::vector<Row> rows = {
        { "not loaded, install",
            [] { return CWorkFlow::InstallAll(unattended(), boost::make_shared<ConfigurationWrapper>()); }, 1,
            "", "Could not load the configuration.\nno -configuration path or -guid gallery_id was given\n" },
        { "not loaded, download",
            [] { return CWorkFlow::DownloadSome(unattended(), boost::make_shared<ConfigurationWrapper>()); },
            1, "",
            "Could not load the configuration.\nno -configuration path or -guid gallery_id was given\n" },
        { "copy not installed",
            [&] {
                // The folder has to go first, as a file cannot take the name of an existing
                // folder. With a plain file in its place the set's configuration files have
                // nowhere to be copied to.
                QDir(configurationPath).removeRecursively();
                put(configurationPath, "not a folder");
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                context.source = wide(ExampleSource);
                const int code = CWorkFlow::InstallAll(context, configuration());
                // Removed before the row ends, since the rows after it use the same configuration
                // path and would fail for the wrong reason.
                QFile::remove(configurationPath);
                return code;
            },
            1, "",
            "Could not copy the configuration files.\n" + configurationPath.toStdString()
                + ": is not a folder\n" },
        { "destination not creatable, install",
            [&] {
                CCmdLineContext context = unattended();
                context.destination = wide(blocked);
                context.source = wide(ExampleSource);
                return CWorkFlow::InstallAll(context, configuration());
            },
            1, "",
            "You must have write permissions for the destination directory:\n" + blocked.toStdString()
                + "\n" },
        { "destination not creatable, download",
            [&] {
                CCmdLineContext context = unattended();
                context.destination = wide(blocked);
                return CWorkFlow::DownloadAll(context, configuration());
            },
            1, "", "Could not create destination directory " + blocked.toStdString() + "\n" },
        { "no destination, download", [] { return CWorkFlow::DownloadAll(unattended(), configuration()); }, 1,
            "", "-destination not specified\n" },
        { "source not found",
            [] {
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                // The expected text calls fresh with the same name while the table is built, so
                // the row relies on fresh giving the same path both times.
                context.source = wide(fresh("empty-source"));
                return CWorkFlow::InstallAll(context, configuration());
            },
            1, "",
            "Cannot find the source for this Gallery.\n" + fresh("empty-source").toStdString()
                + ": holds no \"gallery_categories.xml\"\n" },
        { "server not answering",
            [&] {
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                // No source is set in this row, so the address comes from the configuration. That
                // is why the connection check is printed before the failure.
                context.allowDownload = true;
                return CWorkFlow::InstallAll(context, configuration(silent));
            },
            1, "Checking connection to: " + silent.toStdString() + "\n",
            "Could not download the file:\n" + silent.toStdString()
                + "\nMake sure the computer has an active Internet connection.\n" },
        { "local source, downloadall",
            [] {
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                context.source = wide(ExampleSource);
                return CWorkFlow::DownloadAll(context, configuration());
            },
            1, "", "-source is local path\n" },
        { "local source, downloadsome",
            [] {
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                context.source = wide(ExampleSource);
                // DownloadSome reports a local source on standard output, where DownloadAll uses
                // standard error for the same words. The expected columns are therefore the other
                // way round from the row above.
                return CWorkFlow::DownloadSome(context, configuration());
            },
            1, "-source is local path\n", "" },
        { "no aliases, downloadsome",
            [&] {
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                // The source is a server, yet no category is named, and the run ends with code 1
                // before any connection check is printed. InstallSome with nothing named returns 0
                // instead.
                context.source = wide(silent);
                return CWorkFlow::DownloadSome(context, configuration());
            },
            1, "nothing to download\n", "" },
        { "parameter errors come first",
            [] {
                CCmdLineContext context = unattended();
                // The wrapper is an unloaded one on purpose: the parameter errors must be listed
                // first and the load failure must still follow them in the same stream.
                context.errors = { CAtlString(L"Unknown: -bogus"), CAtlString(L"Missing value: -c") };
                return CWorkFlow::DownloadAll(context, boost::make_shared<ConfigurationWrapper>());
            },
            1, "",
            "Errors in parameters:\n   Unknown: -bogus\n   Missing value: -c\n\nCould not load the "
            "configuration.\n"
            "no -configuration path or -guid gallery_id was given\n" },
    };
    for (const Row& row : rows) {
        // A record left by one row could turn the next run into an update of a known set, so every
        // row starts without preferences.
        RecursivePreferenceDeleteAll();
        const Console console = run(row.action);
        EXPECT_EQ(console.code, row.code) << row.name;
        EXPECT_EQ(console.out, row.out) << row.name;
        EXPECT_EQ(console.err, row.err) << row.name;
    }
}

// A run that stops before installing takes back the set's record and local
// copy it made, or the set would stay registered on a gallery never filled;
// a failed rerun of an installed set keeps both as they were.
TEST_F(WorkFlow, AFailedRunLeavesNoSetRegisteredAndAnUpdateKeepsItsOwn)
{
    const QString store = QString::fromWCharArray(Defaults::GetConfigurationPath().GetString());
    const QString blocker = fresh("blocker") + "/file";
    put(blocker, "x");
    const QString blocked = blocker + "/gallery";
    // GetPreferences returns true when it could not read a record, hence the negation: recorded()
    // is true only while the set is registered.
    const auto recorded = [] {
        CGalleryExtensionInfo record;
        return !record.GetPreferences(
            CGalleryExtensionInfo::TeamContentExtensionType, CAtlString(GalleryGuid));
    };
    // An absent folder counts as an empty tree, so a run may either remove the folder or leave it
    // empty. The decltype keeps both branches of the conditional on one type.
    const auto storeTree = [&] { return QFileInfo(store).isDir() ? tree(store) : decltype(tree(store)) {}; };
    const auto installInto = [](const QString& destination, const QString& source) {
        CCmdLineContext context = unattended();
        context.destination = wide(destination);
        context.source = wide(source);
        return CWorkFlow::InstallAll(context, configuration());
    };

    struct Row {
        const char* name;
        std::function<int()> action;
    };
    const std::vector<Row> rows = {
        { "copy not installed",
            [&] {
                // Here the copy itself fails, so the run has to take back the record without
                // having a finished local copy to go by.
                QDir(store).removeRecursively();
                put(store, "not a folder");
                const int code = installInto(fresh("dest"), ExampleSource);
                QFile::remove(store);
                return code;
            } },
        { "destination not creatable", [&] { return installInto(blocked, ExampleSource); } },
        { "source not found", [&] { return installInto(fresh("dest"), fresh("empty-source")); } },
        { "installsome, destination not creatable",
            [&] {
                // No category is named, and a run that got as far as looking for them would return
                // 0 with "Nothing to install". Code 1 therefore shows that the destination is
                // dealt with earlier.
                CCmdLineContext context = unattended();
                context.destination = wide(blocked);
                context.source = wide(ExampleSource);
                return CWorkFlow::InstallSome(context, configuration());
            } },
        { "register, copy not installed",
            [&] {
                // Register makes the same local copy as the install actions, so it has to undo its
                // record in the same way when that copy fails.
                QDir(store).removeRecursively();
                put(store, "not a folder");
                CCmdLineContext context = unattended();
                context.destination = wide(fresh("dest"));
                context.forceDest = true;
                const int code = CWorkFlow::Register(context, configuration());
                QFile::remove(store);
                return code;
            } },
    };
    for (const Row& row : rows) {
        RecursivePreferenceDeleteAll();
        // Clearing the preferences does not touch the files, so the folder is emptied too.
        // Whatever storeTree() finds afterwards was left by this row.
        QDir(store).removeRecursively();
        const Console console = run(row.action);
        EXPECT_EQ(console.code, 1) << row.name << ": " << console.err;
        EXPECT_FALSE(recorded()) << row.name;
        EXPECT_TRUE(storeTree().empty()) << row.name;
    }

    // From here on the set is installed once with success, and the state it leaves is the
    // yardstick for the failing reruns below.
    RecursivePreferenceDeleteAll();
    const QString gallery = fresh("installed");
    ASSERT_EQ(run([&] { return installInto(gallery, ExampleSource); }).code, 0);
    ASSERT_TRUE(recorded());
    CGalleryExtensionInfo before;
    before.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, CAtlString(GalleryGuid));
    const auto copy = storeTree();
    const auto files = tree(gallery);
    // With an empty copy the later comparison would also hold for a run that had deleted
    // everything.
    ASSERT_FALSE(copy.empty());
    // Each pass carries one fault only: the good source goes with the blocked destination, and the
    // empty source goes with the gallery that is already installed. The preferences are not
    // cleared in between, so both runs count as updates.
    for (const QString& source : { ExampleSource, fresh("empty-source") }) {
        EXPECT_EQ(
            run([&] { return installInto(source == ExampleSource ? blocked : gallery, source); }).code, 1);
        CGalleryExtensionInfo after;
        EXPECT_FALSE(
            after.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, CAtlString(GalleryGuid)));
        // A record that merely exists is not enough. A failed rerun must not leave it pointing to
        // another manifest either.
        EXPECT_TRUE(after.m_manifestPath == before.m_manifestPath)
            << CAtlStringA(after.m_manifestPath).GetString();
        EXPECT_EQ(storeTree(), copy);
        // The second pass aims at this gallery itself, so the installed files must survive a run
        // that finds no source.
        EXPECT_EQ(tree(gallery), files);
    }
}

// Installs one source twice, once read as a folder and once fetched over HTTP, and requires the
// two resulting trees to be equal file by file.
TEST_F(WorkFlow, InstallFromFolderAndFromServerGiveTheSameGallery)
{
    const QString source = ownSource(false);
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    serve(server, source, "/set");

    CCmdLineContext context = unattended();
    // The extra level does not exist yet, so the run has to create the destination directory
    // itself.
    context.destination = wide(fresh("from-folder") + "/deeper");
    context.source = wide(source);
    const Console local = run([&] { return CWorkFlow::InstallAll(context, configuration()); });
    EXPECT_EQ(local.code, 0) << local.err;
    EXPECT_EQ(local.out, "Done.\n");

    // Without this the second run would find the set registered for the first destination and
    // would no longer be a first installation.
    RecursivePreferenceDeleteAll();
    CCmdLineContext remote = unattended();
    remote.destination = wide(fresh("from-server"));
    // The source stays unset, so the address given to configuration() is used and the run is
    // allowed to fetch from it.
    remote.allowDownload = true;
    const QString url = server.url("/set").toString();
    const Console fetched = run([&] { return CWorkFlow::InstallAll(remote, configuration(url)); });
    EXPECT_EQ(fetched.code, 0) << fetched.err;
    // The two check lines appear only for the configured address. The local run above printed
    // nothing but "Done.".
    EXPECT_EQ(fetched.out, "Checking connection to: " + url.toStdString() + "\nCheck succeeded.\nDone.\n");

    const auto a = tree(QString::fromWCharArray(context.destination.GetString()));
    // Two empty trees would be equal as well, so the comparison needs this check first.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, tree(QString::fromWCharArray(remote.destination.GetString())));
    const QByteArray record
        = bytesOf(QString::fromWCharArray(remote.destination.GetString()) + "/Uninstall/updateinfo.xml");
    EXPECT_TRUE(record.contains(QByteArray("<category id=\"") + MapsGuid + "\" version=\"1\""))
        << record.toStdString();
    // Counts opening tags that carry attributes. A closing tag starts with "</" and does not
    // match, so 2 means two recorded categories.
    EXPECT_EQ(record.count("<category "), 2);
}

TEST_F(WorkFlow, InstallSomeReportsUnknownAliasesAndFails)
{
    CCmdLineContext context = unattended();
    const QString destination = fresh("some");
    context.destination = wide(destination);
    context.source = wide(ownSource(false));
    // The wrapper is built before the categories are chosen, because the known alias is taken from
    // its own category list. The same wrapper then goes into the run.
    const auto wrapper = configuration();
    ASSERT_FALSE(wrapper->GetCategories().empty());
    context.categories = { wrapper->GetCategories().begin()->first, CAtlString(L"nosuch") };
    const Console console = run([&] { return CWorkFlow::InstallSome(context, wrapper); });
    // The known one is installed, but the run did not do all it was asked.
    EXPECT_EQ(console.code, 1) << console.err;
    EXPECT_EQ(console.err, "Alias not found: nosuch\n");
    // A run that skipped an alias must not print "Done.", even though the other category went in.
    EXPECT_EQ(console.out, "");
    // InstallAll records two categories from a source made the same way, so a count of 1 shows
    // that only the named one was installed.
    EXPECT_EQ(bytesOf(destination + "/Uninstall/updateinfo.xml").count("<category "), 1);

    // Nothing named and no languages: nothing to do.
    RecursivePreferenceDeleteAll();
    // Unlike an unknown alias, an empty request is no failure: the run says so on standard output
    // and returns 0.
    CCmdLineContext nothing = unattended();
    nothing.destination = wide(fresh("nothing"));
    nothing.source = wide(ownSource(false));
    const Console idle = run([&] { return CWorkFlow::InstallSome(nothing, configuration()); });
    EXPECT_EQ(idle.code, 0);
    EXPECT_EQ(idle.out, "Nothing to install\n");
}

// Downloads a set, then installs once from that copy and once from the original folder. Equal
// galleries prove that the download is a complete source.
TEST_F(WorkFlow, DownloadThenInstallFromTheDownload)
{
    const QString source = mapsOnlySource();
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    serve(server, source, "/set");
    const QString url = server.url("/set").toString();

    CCmdLineContext download = unattended();
    const QString local = fresh("download");
    download.destination = wide(local);
    const Console fetched = run([&] { return CWorkFlow::DownloadAll(download, configuration(url)); });
    EXPECT_EQ(fetched.code, 0) << fetched.err;
    EXPECT_EQ(fetched.out, "Checking connection to: " + url.toStdString() + "\nCheck succeeded.\nDone.\n");
    EXPECT_TRUE(QFile::exists(local + "/gallery_categories.xml"));
    // A download is a copy of the source and not an installed gallery, so it must not contain the
    // folder that holds the installed-state record.
    EXPECT_FALSE(QFileInfo::exists(local + "/Uninstall"));

    // A server named on the command line is used as it is, without a check.
    RecursivePreferenceDeleteAll();
    CCmdLineContext some = unattended();
    const QString partial = fresh("download-some");
    some.destination = wide(partial);
    some.source = wide(url);
    // The configuration gets no address here, so the server can only come from the source on the
    // command line.
    const auto wrapper = configuration();
    some.categories = { wrapper->GetCategories().begin()->first, CAtlString(L"nosuch") };
    // The requests of the DownloadAll run are still in the log. Without clearing it the check for
    // new requests below would pass for a run that fetched nothing.
    server.clearLog();
    const Console picked = run([&] { return CWorkFlow::DownloadSome(some, wrapper); });
    // The known alias is fetched; the unknown one fails the run.
    EXPECT_EQ(picked.code, 1) << picked.err;
    EXPECT_EQ(picked.out, "alias not found: nosuch\n");
    EXPECT_EQ(bytesOf(partial + "/maps.gallery"), bytesOf(source + "/maps.gallery"));
    EXPECT_TRUE(QFile::exists(partial + "/gallery_categories.xml"));
    EXPECT_FALSE(server.requests().isEmpty());

    RecursivePreferenceDeleteAll();
    // Both installs start without preferences and use their own destinations, so the only
    // difference between them is where the files are read from.
    CCmdLineContext fromDownload = unattended();
    fromDownload.destination = wide(fresh("installed-from-download"));
    fromDownload.source = wide(local);
    EXPECT_EQ(run([&] { return CWorkFlow::InstallAll(fromDownload, configuration()); }).code, 0);
    RecursivePreferenceDeleteAll();
    CCmdLineContext fromSource = unattended();
    fromSource.destination = wide(fresh("installed-from-source"));
    fromSource.source = wide(source);
    EXPECT_EQ(run([&] { return CWorkFlow::InstallAll(fromSource, configuration()); }).code, 0);
    EXPECT_EQ(tree(QString::fromWCharArray(fromDownload.destination.GetString())),
        tree(QString::fromWCharArray(fromSource.destination.GetString())));
}

TEST_F(WorkFlow, DownloadsGoThroughTheGivenProxy)
{
    const QString source = mapsOnlySource();
    HttpTestServer proxy;
    ASSERT_TRUE(proxy.start());
    // The resources are put on the proxy itself, which answers for the foreign host from its own
    // store. No second server is needed.
    serve(proxy, source, "/set");
    // From here on the server acts as a proxy and expects exactly these credentials, which the
    // context below repeats.
    proxy.setProxyMode(true, "agent", "s3cret");

    CCmdLineContext context = unattended();
    context.destination = wide(fresh("proxied"));
    context.allowDownload = true;
    context.overrideProxy = true;
    context.proxy = wide(QString("127.0.0.1:%1").arg(proxy.port()));
    context.userName = L"agent";
    context.password = L"s3cret";
    // An address nobody resolves: only the proxy can answer it.
    const Console console
        = run([&] { return CWorkFlow::InstallAll(context, configuration("http://gallery.invalid/set")); });
    EXPECT_EQ(console.code, 0) << console.err;
    const auto requests = proxy.requests();
    ASSERT_FALSE(requests.isEmpty());
    bool answered = false;
    for (const auto& request : requests) {
        // A client sends the full address to a proxy but only the path to the server itself. A
        // target that starts with the host therefore proves that the request was meant for a
        // proxy.
        EXPECT_TRUE(request.target.startsWith("http://gallery.invalid/")) << request.target.toStdString();
        // One answer with 200 is enough, because a proxy may turn a request down with 407 before
        // the client sends its credentials.
        answered = answered || request.status == 200;
    }
    EXPECT_TRUE(answered);
    // The password must not turn up among the messages, whatever the run reports.
    EXPECT_EQ(console.err.find("s3cret"), std::string::npos);
}

TEST_F(WorkFlow, FailedRunsExitWithOne)
{
    // The list is served, its collections are not.
    const QString source = mapsOnlySource();
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Only the list is registered, so the connection check passes and the failure comes later,
    // when the collection file is requested. This is a different path from the server that answers
    // nothing at all.
    server.setResource(
        "/set/gallery_categories.xml", HttpResource::content(bytesOf(source + "/gallery_categories.xml")));
    CCmdLineContext context = unattended();
    context.destination = wide(fresh("dropped"));
    context.allowDownload = true;
    const Console dropped
        = run([&] { return CWorkFlow::InstallAll(context, configuration(server.url("/set").toString())); });
    EXPECT_EQ(dropped.code, 1);
    EXPECT_EQ(dropped.out.find("Done."), std::string::npos);
    EXPECT_NE(dropped.err.find("Failed:\n"), std::string::npos) << dropped.err;
    // The report has to name the file that could not be fetched, not just the fact of a failure.
    EXPECT_NE(dropped.err.find("maps.gallery"), std::string::npos) << dropped.err;

    // A record that cannot be replaced fails the run and stays as it was.
    RecursivePreferenceDeleteAll();
    const QString destination = fresh("record");
    CCmdLineContext first = unattended();
    first.destination = wide(destination);
    first.source = wide(ownSource(false));
    ASSERT_EQ(run([&] { return CWorkFlow::InstallAll(first, configuration()); }).code, 0);
    const QString record = destination + "/Uninstall/updateinfo.xml";
    const QByteArray before = bytesOf(record);
    // Makes sure that the first run wrote a record, as the rest of the test proves nothing without
    // one.
    ASSERT_NE(before, QByteArray("<missing>"));
    // Root writes anywhere: a read-only filesystem is not at hand, so the
    // record's name is taken by a folder that cannot be renamed over.
    QFile::remove(record);
    // The inner folder keeps the blocking folder from being empty, so a simple directory removal
    // cannot free the name either.
    QDir().mkpath(record + "/keep");
    CCmdLineContext second = first;
    second.categories = {};
    const Console failed = run([&] { return CWorkFlow::InstallAll(second, configuration()); });
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("Could not write the installed-state record: " + record.toStdString()),
        std::string::npos)
        << failed.err;
    // The run must give up on the record and not clear away what stands in its place.
    EXPECT_TRUE(QFileInfo(record + "/keep").isDir());
}

// An installation over a gallery that lost a file puts it back; one that
// cannot (the source no longer lists the collection) says what is missing
// and exits with 1, never "Done.".
TEST_F(WorkFlow, IncompleteGalleriesAreMendedOrReported)
{
    const QString source = mapsOnlySource();
    const QString destination = fresh("incomplete");
    CCmdLineContext context = unattended();
    context.destination = wide(destination);
    context.source = wide(source);
    ASSERT_EQ(run([&] { return CWorkFlow::InstallAll(context, configuration()); }).code, 0);
    QString item;
    // Each match overwrites the one before, so the item is the last path that does not start with
    // "imsmanifest". Any such file will do.
    for (const auto& entry : tree(destination))
        if (!entry.first.startsWith("imsmanifest"))
            item = entry.first;
    ASSERT_FALSE(item.isEmpty());
    const QByteArray kept = bytesOf(destination + "/" + item);
    ASSERT_TRUE(QFile::remove(destination + "/" + item));

    // The preferences are kept, so this is a rerun of a registered set whose gallery has lost one
    // file. It must restore that file although the set itself has not changed.
    const Console mended = run([&] { return CWorkFlow::InstallAll(context, configuration()); });
    EXPECT_EQ(mended.code, 0) << mended.err;
    EXPECT_EQ(mended.out, "Done.\n");
    EXPECT_EQ(bytesOf(destination + "/" + item), kept);

    ASSERT_TRUE(QFile::remove(destination + "/" + item));
    QByteArray list = bytesOf(source + "/gallery_categories.xml");
    const int first = list.indexOf("<category ");
    // The end lies behind the last closing tag, which is 11 characters long. With the first
    // opening tag at 100 and the last closing tag at 500, last is 511 and 411 bytes are cut, which
    // removes every category but leaves the surrounding document.
    const int last = list.lastIndexOf("</category>") + int(strlen("</category>"));
    // indexOf returns -1 when nothing is found, and cutting from there would damage the list in
    // some other way than intended.
    ASSERT_GT(first, 0);
    list.remove(first, last - first);
    put(source + "/gallery_categories.xml", list);
    const Console reported = run([&] { return CWorkFlow::InstallAll(context, configuration()); });
    EXPECT_EQ(reported.code, 1);
    EXPECT_EQ(reported.out.find("Done."), std::string::npos);
    EXPECT_NE(reported.err.find("Missing from the gallery:\n"), std::string::npos) << reported.err;
    // Only the file name is looked for, so the message is free to give a relative or a full path.
    EXPECT_NE(reported.err.find(QFileInfo(item).fileName().toStdString()), std::string::npos) << reported.err;
}

// The walk has to open the tree to one group, with setgid directories and group-writable files,
// must not touch anything outside it, and must report failure through its result.
TEST_F(WorkFlow, ForcedUserSharesThroughOneGroupOnly)
{
    // The process's own group, so that the walk may set it as any user.
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    // The walk looks this name up when it runs. Further down the same wrapper and context fail
    // merely because the value has changed.
    WritePreferenceString(
        0, CWorkFlow::SharedGroupKey, CWorkFlow::SharedGroupValue, CAtlString(own->gr_name), CAtlString());

    const QString destination = fresh("forced");
    put(destination + "/data.bin", "d");
    // The two files start with 0600 and 0700, so they show whether the owner's execute bit decides
    // if the group may execute a file.
    put(destination + "/tool.sh", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(destination + "/data.bin"), 0600);
    ::chmod(QFile::encodeName(destination + "/tool.sh"), 0700);
    QDir().mkpath(destination + "/sub/deeper");
    ::chmod(QFile::encodeName(destination + "/sub"), 0700);
    put(destination + "/sub/deeper/item", "i");
    const QString outside = fresh("outside") + "/secret";
    put(outside, "s");
    ::chmod(QFile::encodeName(outside), 0600);
    // Changing the mode through a symbolic link changes its target. The link therefore leads out
    // of the tree, to a file whose mode must stay as it is.
    QFile::link(outside, destination + "/sub/link");

    auto wrapper = configuration();
    // The walk is called directly and the context has no destination, so the directory to share
    // has to be set on the wrapper.
    wrapper->SetDestination(COrvanDirectoryPath(wide(destination)));
    CCmdLineContext context = unattended();
    context.forceUser = true;
    const Console console
        = run([&] { return CWorkFlow::FixUpPermissionsForForcedUser(context, wrapper) ? 0 : 1; });
    EXPECT_EQ(console.err, "");
    EXPECT_EQ(console.code, 0);

    struct Expect {
        const char* path;
        mode_t mode;
    };
    // In 02775 the leading 2 is the setgid bit, which lets new entries inherit the directory's
    // group. Plain files go from 0600 to 0664, and the executable one goes from 0700 to 0775. The
    // empty path stands for the destination itself.
    for (const Expect& e : std::vector<Expect> { { "", 02775 }, { "/sub", 02775 }, { "/sub/deeper", 02775 },
             { "/data.bin", 0664 }, { "/tool.sh", 0775 }, { "/sub/deeper/item", 0664 } }) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(destination + e.path), &st), 0) << e.path;
        // The mask drops the file type bits but keeps setgid, which a mask of 0777 would hide.
        EXPECT_EQ(st.st_mode & 07777, e.mode) << e.path;
        EXPECT_EQ(st.st_gid, own->gr_gid) << e.path;
    }
    struct stat target;
    ASSERT_EQ(::stat(QFile::encodeName(outside), &target), 0);
    // Still 0600, so the walk did not follow the link.
    EXPECT_EQ(target.st_mode & 07777, 0600u);

    // No group of that name: one report, nothing opened.
    WritePreferenceString(
        0, CWorkFlow::SharedGroupKey, CWorkFlow::SharedGroupValue, L"no-such-group-here", CAtlString());
    const Console failed
        = run([&] { return CWorkFlow::FixUpPermissionsForForcedUser(context, wrapper) ? 0 : 1; });
    // The comparison is exact: the top directory is named once, and the entries below it do not
    // each add a line.
    EXPECT_EQ(failed.err, "Failed to modify permissions\n" + destination.toStdString() + "\n");
    EXPECT_EQ(failed.code, 1);

    // The actions that share say so in their exit code, and an install
    // says no "Done.".
    CCmdLineContext install = unattended();
    // The preference still holds the unknown group from above, so these runs do their work and
    // then fail at the sharing step.
    install.forceUser = true;
    install.destination = wide(fresh("forced-install"));
    install.source = wide(ExampleSource);
    const Console installed = run([&] { return CWorkFlow::InstallAll(install, configuration()); });
    EXPECT_EQ(installed.code, 1) << installed.err;
    EXPECT_EQ(installed.out.find("Done."), std::string::npos) << installed.out;
    EXPECT_NE(installed.err.find("Failed to modify permissions\n"), std::string::npos) << installed.err;
    // A second destination keeps Register apart from the files that the install has just left.
    install.destination = wide(fresh("forced-register"));
    const Console registered = run([&] { return CWorkFlow::Register(install, configuration()); });
    EXPECT_EQ(registered.code, 1) << registered.err;
}

// An empty list must not even bring up the "Errors in parameters:" heading that two errors produce
// in the first test.
TEST_F(WorkFlow, PrintUnrecognizedPrintsNothingForNoErrors)
{
    EXPECT_EQ(run([] {
        CWorkFlow::PrintUnrecognized({});
        return 0;
    }).err,
        "");
}

// PushArguments keeps a list in the preferences as a count and numbered entries. PopArguments
// appends them to the caller's list, says whether all were there, and clears the key in every
// case, damaged or not.
TEST_F(WorkFlow, ParkedArguments)
{
    struct Row {
        const char* name;
        std::function<void()> park;
        QStringList expected;
        bool result;
    };
    const QString key = QString::fromWCharArray(Defaults::TEMP_KEY.GetString());
    const std::vector<Row> rows = {
        { "empty list", [] { EXPECT_TRUE(CCmdLineContext::PushArguments({})); }, {}, true },
        { "three words",
            [] {
                EXPECT_TRUE(CCmdLineContext::PushArguments({ "installall", "-c", "Maps Ä" }));
            },
            { "installall", "-c", "Maps Ä" }, true },
        { "entry missing",
            [] {
                // Entries are numbered from 0, so "1" is the second word. Its place is filled with
                // an empty string, which keeps "c" in third position, and the result turns false.
                ASSERT_TRUE(CCmdLineContext::PushArguments({ "a", "b", "c" }));
                DeletePreference(1, Defaults::TEMP_KEY, L"1", CAtlString());
            },
            { "a", "", "c" }, false },
        { "nothing parked", [] {}, {}, true },
        { "damaged count",
            [] { WritePreferenceInt(1, Defaults::TEMP_KEY, L"count", 2000000000, CAtlString()); }, {},
            false },
    };
    // The preferences are not cleared between rows. "nothing parked" depends on the pop of the row
    // before it having emptied the key. A count of 2000000000 without entries must be refused and
    // must not add that many blanks.
    for (const Row& row : rows) {
        row.park();
        // The list is not empty beforehand, which shows that the parked words are added behind it
        // and do not replace it.
        QStringList list { "first" };
        EXPECT_EQ(CCmdLineContext::PopArguments(list), row.result) << row.name;
        EXPECT_EQ(list, QStringList { "first" } + row.expected) << row.name;
        DWORD status = 0;
        GetPreferenceInt(1, Defaults::TEMP_KEY, L"count", 0, &status, CAtlString());
        EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT)) << row.name;
        CAtlArray<CAtlString> names;
        // Looks for leftover entries as well as the count, since a later and shorter list could
        // otherwise be mixed with old words.
        ListPreferences(1, Defaults::TEMP_KEY, names, CAtlString());
        EXPECT_EQ(names.GetCount(), 0u) << row.name;
    }

    CCmdLineContext context;
    context.SetArguments({ "installall", "-destination", "/x" });
    EXPECT_EQ(context.GetArguments(), QStringList({ "installall", "-destination", "/x" }));
    // Opened files are kept apart from the arguments but are returned behind them, so a rebuilt
    // command line names them last.
    context.openedFiles = { CAtlString(L"/a.scrivlet") };
    EXPECT_EQ(context.GetArguments(), QStringList({ "installall", "-destination", "/x", "/a.scrivlet" }));
}

// A failed check with a proxy address shows message 7, then the proxy
// settings; accepted, the check runs again with the new proxy and
// credentials; cancelled, it ends. Without an address there is no dialog.
TEST_F(WorkFlow, ConnectionTestRetriesAfterTheProxyDialog)
{
    const QString source = mapsOnlySource();
    HttpTestServer proxy;
    ASSERT_TRUE(proxy.start());
    serve(proxy, source, "/set");
    proxy.setProxyMode(true, "agent", "s3cret");
    quint16 deadPort = 0;
    {
        // The server ends with this block and its port is kept, so nothing should be listening
        // there and the first check through it fails quickly.
        HttpTestServer gone;
        ASSERT_TRUE(gone.start());
        deadPort = gone.port();
    }
    std::vector<AfxMessageBoxRequest> boxes;
    // Message boxes are recorded and not shown, as nobody is there to close them. The function
    // refers to the local vector, so the previous presenter has to be put back before the test
    // returns.
    const AfxMessageBoxPresenter previous = Output::SetPresenter([&](const AfxMessageBoxRequest& request) {
        boxes.push_back(request);
        return 0;
    });

    struct Row {
        const char* name;
        bool withAddress;
        bool accept;
        bool result;
        int dialogs;
    };
    for (const Row& row : std::vector<Row> { { "accepted", true, true, true, 1 },
             { "cancelled", true, false, false, 1 }, { "no proxy address", false, true, false, 0 } }) {
        RecursivePreferenceDeleteAll();
        // The application proxy belongs to the whole process, so a proxy accepted in one row could
        // otherwise carry over into the next.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        boxes.clear();
        CCmdLineContext context = unattended();
        context.ui = true;
        context.overrideProxy = row.withAddress;
        // The address is filled in for every row. With overrideProxy false it must count as not
        // given, which is what the last row tests.
        context.proxy = wide(QString("127.0.0.1:%1").arg(deadPort));
        GallerySet set = CWorkFlow::GallerySetFactory(context, configuration("http://gallery.invalid/set"));
        int dialogs = 0;
        // The check does not return while the dialog is open, so the dialog has to be answered
        // from its own event loop. The timer fires there and plays the part of the user.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                ProxyAuth* dialog = qobject_cast<ProxyAuth*>(widget);
                // A closed dialog can stay among the top level widgets for a while. Skipping
                // hidden ones keeps it from being counted or answered twice.
                if (!dialog || !dialog->isVisible())
                    continue;
                ++dialogs;
                if (!row.accept) {
                    dialog->reject();
                    return;
                }
                // The port of the working proxy replaces the dead one, so the repeated check can
                // succeed only if it uses the values entered here.
                dialog->SetHost("127.0.0.1");
                dialog->SetPort(proxy.port());
                dialog->SetUserName("agent");
                dialog->SetPassword("s3cret");
                dialog->accept();
                // Leaves the loop at once, because closing the dialog may make the list of widgets
                // out of date.
                return;
            }
        });
        poll.start(20);
        bool result = false;
        const Console console = run([&] {
            result = CWorkFlow::CheckInternetConnection(set, L"http://gallery.invalid/set", true);
            return 0;
        });
        poll.stop();
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(dialogs, row.dialogs) << row.name;
        // One box in each row: without an address the failure is still reported although no dialog
        // follows, and after acceptance the second check succeeds and adds none.
        EXPECT_EQ(boxes.size(), 1u) << row.name;
        const std::string checking = "Checking connection to: http://gallery.invalid/set\n";
        // An accepted dialog gives two checking lines and then the success line. The other rows
        // stop after the first check.
        EXPECT_EQ(console.out, row.result ? checking + checking + "Check succeeded.\n" : checking)
            << row.name;
    }
    // Reached in every case, since the checks after the presenter was replaced are EXPECT ones
    // that do not leave the test.
    Output::SetPresenter(previous);
}
