/*
 * Drives the maintenance actions of CWorkFlow (Uninstall, UninstallAll, Register, TeamContent,
 * MyContent, Repair) and the Cleanup function, mostly against a set installed into a test folder.
 * A typical case installs through InstallAll, changes the installed files or the settings record,
 * runs the action through run, and compares the exit code, the captured output and what is left on
 * disk. The actions find their sets through records in the settings file, which the cases of one
 * test share with the installed folders. A later case therefore builds on what an earlier one
 * left, unless RecursivePreferenceDeleteAll empties the records first.
 */
#include "CWorkFlow.h"

#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CInstallationController.h"
#include "Defaults.h"
#include "Output.h"
#include "Preferences.h"
#include "UninstallWindows.h"
#include "WorkFlowTestSupport.h"

#include <QSet>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace workflowtest;

namespace {

// Has to differ from GalleryGuid: the record below the team-content key and the last folder of the
// local copy are both named by the GUID, so two sets with one GUID would overwrite each other.
const char OtherGuid[] = "0f6b1c2d-3e4a-4b5c-9d8e-7f6a5b4c3d21";

QString str(const CAtlString& text)
{
    // The length is passed along, so the conversion does not depend on a terminating null.
    return QString::fromWCharArray(text.GetString(), text.GetLength());
}

QString topFolder()
{
    return str(Defaults::GetOrvanPath());
}

QString configurationStore()
{
    // UninstallAll is expected to remove this whole folder once the sets are gone, and to leave it
    // when one of them could not be uninstalled.
    return str(Defaults::GetConfigurationPath());
}

// The local copy of a set made from the example configuration.
QString localCopy(const char* guid)
{
    // The two fixed folder names come from the example configuration. otherSet changes nothing but
    // the GUID, so just the last part of this path tells the sets apart.
    return configurationStore() + "/Orvan Technologies/Mosaiq Example Gallery/" + guid;
}

// Every entry below folder: folders, files with their bytes, links with
// their targets; the settings below "etc" are compared apart.
std::string snapshot(const QString& folder)
{
    QStringList entries;
    // System is among the filters because Qt on Unix lists links with a missing target under it,
    // and Hidden brings in dot files. FollowSymlinks is left out, so a link is one entry and what
    // lies behind it is not walked.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Comparing with "etc/" and not with "etc" keeps a neighbour such as "etcetera" in the
        // snapshot.
        if (relative == "etc" || relative.startsWith("etc/"))
            continue;
        // The link test has to come first, because isDir answers for the target and would turn a
        // link to a folder into a plain folder entry. For a file the first 40 hex digits are kept,
        // which stand for its first 20 bytes.
        const QFileInfo info(path);
        if (info.isSymLink())
            entries << relative + " -> " + info.symLinkTarget();
        else if (info.isDir())
            entries << relative + "/";
        else
            entries << relative + " " + QString::fromLatin1(bytesOf(path).toHex()).left(40);
    }
    // QDirIterator promises no order, so two snapshots of the same tree compare equal as strings
    // just because of this sort.
    entries.sort();
    return entries.join('\n').toStdString();
}

// The names below the machine-wide team-content key: records and values.
QStringList teamContentNames()
{
    CAtlArray<CAtlString> names;
    ListPreferences(0, CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType,
        names, CGallery::PreferenceFile);
    QStringList out;
    for (size_t i = 0; i < names.GetCount(); ++i)
        out << str(names[i]);
    // The expected lists in the tests depend on this order: the example set's GUID sorts before
    // "deinclified".
    out.sort();
    return out;
}

QString recordManifest(const QString& name)
{
    // Reads the record back by its name below the team-content key: the GUID for a gallery set, or
    // the name that teamContentNames lists for a team-content folder, which the caller of
    // TeamContent does not choose.
    CGalleryExtensionInfo record;
    record.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, wide(name));
    return str(record.m_manifestPath);
}

// A second set: the example configuration and source under another GUID.
struct OtherSet {
    // Folder holding the changed configuration files. wrapper reads it anew at each call, so it
    // has to outlive the last call.
    QString config;
    QString source;
    boost::shared_ptr<ConfigurationWrapper> wrapper() const
    {
        auto w = boost::make_shared<ConfigurationWrapper>();
        // EXPECT and not ASSERT, since a fatal gtest assertion returns without a value and does
        // not compile in a function that returns one. After a failed read the wrapper is still
        // handed back, and the install that uses it shows the consequences.
        EXPECT_TRUE(w->ReadFromDir(COrvanDirectoryPath(wide(config))));
        return w;
    }
};

OtherSet otherSet()
{
    OtherSet set;
    set.config = fresh("other-config");
    // Without the Subdirectories flag this takes the files directly in the folder, so the bare
    // file name is enough to place a copy. The source below is walked in depth and needs the
    // relative path instead.
    QDirIterator it(ExampleConfig, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        QByteArray bytes = bytesOf(file);
        bytes.replace(GalleryGuid, OtherGuid);
        put(set.config + "/" + QFileInfo(file).fileName(), bytes);
    }
    const QString source = ownSource(false);
    set.source = fresh("other-source");
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // In the source just gallery_categories.xml gets the new GUID; the other files are copied
        // byte for byte. Configuration and source have to name the same GUID, which is why both
        // are rewritten from the same constant.
        const QString file = files.next();
        QByteArray bytes = bytesOf(file);
        if (file.endsWith("/gallery_categories.xml"))
            bytes.replace(GalleryGuid, OtherGuid);
        put(set.source + "/" + QDir(source).relativeFilePath(file), bytes);
    }
    return set;
}

// The helpers are static and keep nothing themselves: the state is in the folders and the settings
// file. That is what lets a test install, uninstall and install again into the same place.
class Maintenance : public WorkFlow {
protected:
    void SetUp() override
    {
        WorkFlow::SetUp();
        // The installer's own folders start empty but present, as on a
        // machine where other products live beside the galleries.
        QDir(mosaiq::test::systemRootDir() + "/opt").removeRecursively();
        // The top folder has to be there before the first install.
        // UninstallLeavesWhatWasThereBefore takes its snapshot with it in place and expects it to
        // survive, while the folders that install made below it go.
        QDir().mkpath(topFolder());
    }

    // Installs the example set (or another) into destination, "" for the
    // configuration's own.
    static void install(const QString& destination, bool remote = false,
        boost::shared_ptr<ConfigurationWrapper> wrapper = nullptr, QString source = QString())
    {
        CCmdLineContext context = unattended();
        context.destination = wide(destination);
        // An empty source stands for the example source and a null wrapper for the example
        // configuration, so another set has to pass both, as UninstallAll does with otherSet.
        context.source = wide(source.isEmpty() ? ownSource(false) : source);
        context.remote = remote;
        const Console console
            = run([&] { return CWorkFlow::InstallAll(context, wrapper ? wrapper : configuration()); });
        // A fatal failure here returns from install but not from the test that called it, which
        // carries on; the message from the error stream tells why the later checks then fail as
        // well.
        ASSERT_EQ(console.code, 0) << console.err;
    }

    static Console uninstall(CCmdLineContext context = unattended())
    {
        // The context names no destination, so Uninstall takes it from the set's manifest record.
        // Changing that record, as blockDestination does, changes which folder the run works on.
        return run([&] { return CWorkFlow::Uninstall(context, configuration()); });
    }

    // Points the example set's manifest record below a plain file, so its
    // destination cannot be written; returns that file.
    static QString blockDestination()
    {
        // The record will point to ".../blocker/file/imsmanifest.xml", where "file" is a plain
        // file. Nothing can be created below a plain file, whoever runs the test, whereas
        // permission bits would not stop root.
        const QString blocker = fresh("blocker") + "/file";
        put(blocker, "x");
        WritePreferenceString(0,
            CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType + L"\\"
                + GalleryGuid,
            CGalleryExtensionInfo::ImsManifestXmlPreference, wide(blocker + "/imsmanifest.xml"),
            CGallery::PreferenceFile);
        // This is the destination as the run sees it, the manifest path without its file name, and
        // so the path that the error message is expected to show.
        return blocker;
    }
};

} // namespace

TEST_F(Maintenance, UninstallLeavesWhatWasThereBefore)
{
    // Neither Team nor Example is created by the test, so uninstall has two folder levels of its
    // own to prune. The comparison with the snapshot taken before the install fails if either of
    // them is left behind.
    const QString destination = str(Defaults::GetGalleryPath()) + "/Team/Example";
    const auto before = snapshot(mosaiq::test::systemRootDir());
    install(destination);
    ASSERT_TRUE(QFile::exists(destination + "/imsmanifest.xml"));
    ASSERT_TRUE(QFile::exists(destination + "/Uninstall/updateinfo.xml"));
    ASSERT_TRUE(QFileInfo::exists(configurationStore()));
    // One install leaves two names below the key: the set's record and the "deinclified" value.
    // Uninstalling a single set takes the record and leaves the value, which UninstallAll removes.
    ASSERT_EQ(teamContentNames(), QStringList({ GalleryGuid, "deinclified" }));

    const Console console = uninstall();
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(console.out, "Uninstall complete.\n");
    EXPECT_EQ(console.err, "");
    // Content, records, local copy and the emptied folders up to the top
    // folder are gone; the top folder stays.
    EXPECT_EQ(snapshot(mosaiq::test::systemRootDir()), before);
    EXPECT_TRUE(QFileInfo(topFolder()).isDir());
    EXPECT_EQ(teamContentNames(), QStringList({ "deinclified" }));

    // keepconfigs: the content goes, the copy and the record stay.
    install(destination);
    CCmdLineContext keep = unattended();
    keep.keepConfigs = true;
    const Console kept = uninstall(keep);
    EXPECT_EQ(kept.code, 0) << kept.err;
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(teamContentNames(), QStringList({ GalleryGuid, "deinclified" }));
    EXPECT_TRUE(QFile::exists(localCopy(GalleryGuid) + "/configuration.xml"));
}

TEST_F(Maintenance, UninstallElsewhereKeepsParentsAndLinkTargets)
{
    // The test does not create a/b itself, yet uninstall has to leave it although it ends up
    // empty. Pruning of parents is for folders below the installer's top folder, as the test
    // before this one checks.
    const QString parent = fresh("elsewhere") + "/a/b";
    const QString destination = parent + "/gallery";
    install(destination);
    // Links among the leftovers go as links; what they point at stays.
    const QString outside = fresh("outside");
    put(outside + "/copy.xml.gz", "keep");
    put(outside + "/knownlanguages.xml", "keep");
    ASSERT_TRUE(QFile::link(outside + "/copy.xml.gz", destination + "/Uninstall/imsmanifest_planted.xml.gz"));
    // QFile::link does not replace an existing name, so the installed file has to make room before
    // the link can take its place.
    QFile::remove(destination + "/Uninstall/knownlanguages.xml");
    ASSERT_TRUE(QFile::link(outside + "/knownlanguages.xml", destination + "/Uninstall/knownlanguages.xml"));

    const Console console = uninstall();
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_FALSE(QFileInfo::exists(destination)) << snapshot(destination);
    EXPECT_TRUE(QFileInfo(parent).isDir());
    EXPECT_EQ(bytesOf(outside + "/copy.xml.gz"), "keep");
    EXPECT_EQ(bytesOf(outside + "/knownlanguages.xml"), "keep");

    // A folder of the destination's own that is not the gallery's stays, and
    // so does the destination holding it.
    install(destination);
    // Uninstall has to remove the gallery's own files around this one, down to the Uninstall
    // folder and the manifest, and not take the destination away as a whole.
    put(destination + "/Own/notes.txt", "mine");
    EXPECT_EQ(uninstall().code, 0);
    EXPECT_EQ(bytesOf(destination + "/Own/notes.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(destination + "/Uninstall"));
    EXPECT_FALSE(QFileInfo::exists(destination + "/imsmanifest.xml"));
}

// A destination given as a link to its folder is pruned as a plain one is:
// the emptied item folders in the link's folder go, links inside it are
// never followed, and the link and its folder stay.
TEST_F(Maintenance, UninstallThroughALinkPrunesAsAPlainDestination)
{
    for (const bool throughLink : { false, true }) {
        SCOPED_TRACE(throughLink ? "link" : "plain");
        const QString base = fresh(throughLink ? "linked" : "plain");
        const QString folder = base + "/gallery";
        // In the link round install and uninstall are given the link, while the checks look at the
        // folder behind it, so both rounds can share the same expectations.
        const QString given = throughLink ? base + "/shortcut" : folder;
        if (throughLink) {
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::link(folder, given));
        }
        const QString outside = fresh("outside-of-" + QFileInfo(base).fileName());
        // An empty folder behind the planted link is the bait: pruning that followed the link
        // would find it empty and remove it. A folder with a file in it would survive such a
        // mistake and prove nothing.
        QDir().mkpath(outside + "/empty");
        for (const bool planted : { true, false }) {
            SCOPED_TRACE(planted ? "with a link inside" : "alone");
            install(given);
            ASSERT_TRUE(QFile::exists(folder + "/example-maps/grid.galleryitem"));
            if (planted) {
                ASSERT_TRUE(QFile::link(outside, folder + "/leads-out"));
            }
            const Console console = uninstall();
            EXPECT_EQ(console.code, 0) << console.err;
            EXPECT_TRUE(QFileInfo(outside + "/empty").isDir());
            // For the plain destination without a planted link the folder itself is gone. QDir
            // then lists nothing, and the joined text is "", the same as for an emptied folder.
            const QStringList left = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            EXPECT_EQ(left.join(' ').toStdString(), planted ? "leads-out" : "");
            // The folder goes in one of the four combinations: a plain destination with nothing
            // planted. With a planted link it is not empty, and behind a shortcut it is kept even
            // when it is empty.
            EXPECT_EQ(QFileInfo(folder).isDir(), throughLink || planted);
            EXPECT_EQ(QFileInfo(given).isSymLink(), throughLink);
            // Removes the link and not its target, so the round without a planted link starts from
            // an emptied folder. In that second round there is nothing to remove, and the call
            // just returns false.
            QFile::remove(folder + "/leads-out");
        }
    }
}

TEST_F(Maintenance, UninstallBadInput)
{
    // A remote set keeps its content without the remote switch; its copy
    // and records go.
    const QString remoteDestination = fresh("remote") + "/gallery";
    // The set is installed as remote, but the uninstall below runs without the remote switch. It
    // reports success and leaves the content as it was, compared through the tree taken before the
    // run.
    install(remoteDestination, true);
    const auto content = tree(remoteDestination);
    const Console remote = uninstall();
    EXPECT_EQ(remote.code, 0) << remote.err;
    EXPECT_EQ(remote.out, "Uninstall complete.\n");
    EXPECT_EQ(tree(remoteDestination), content);
    EXPECT_EQ(teamContentNames(), QStringList({ "deinclified" }));
    EXPECT_FALSE(QFileInfo::exists(localCopy(GalleryGuid)));

    // A destination removed by hand is not made again; the records go.
    const QString gone = fresh("gone") + "/gallery";
    install(gone);
    // Content is gone while record and local copy remain. Uninstall has to count this as success,
    // so that a set whose folder was deleted by hand can still be unregistered, and it must not
    // create the folder on the way.
    QDir(gone).removeRecursively();
    const Console removed = uninstall();
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out, "Uninstall complete.\n");
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(teamContentNames(), QStringList({ "deinclified" }));

    // Not loaded, or never installed.
    const Console unloaded = run([] {
        CCmdLineContext context = unattended();
        // The wrapper passed below was made but never read from disk. Both complaints are expected
        // in one output, the parameter errors first and then the configuration that is not loaded.
        context.errors = { CAtlString(L"Unknown: -bogus") };
        return CWorkFlow::Uninstall(context, boost::make_shared<ConfigurationWrapper>());
    });
    EXPECT_EQ(unloaded.code, 1);
    EXPECT_EQ(unloaded.err,
        "Errors in parameters:\n   Unknown: -bogus\n\nCould not load the configuration.\n"
        "no -configuration path or -guid gallery_id was given\n");
    RecursivePreferenceDeleteAll();
    // The configuration handed over is the same one that installs elsewhere in this test. What is
    // missing is the record, and without it the set counts as not installed.
    const Console never = uninstall();
    EXPECT_EQ(never.code, 1);
    EXPECT_EQ(never.err,
        std::string("Could not load the configuration.\n") + GalleryGuid
            + ": the gallery is not installed on this computer (it has no record)\n");

    // A destination that cannot be written: nothing is removed.
    const QString destination = fresh("unwritable") + "/gallery";
    install(destination);
    // Called after the install, since it overwrites the manifest path which install recorded. The
    // checks below expect the complaint about the blocked path, no completion line, and the record
    // still in place.
    const QString blocker = blockDestination();
    const Console blocked = uninstall();
    EXPECT_EQ(blocked.code, 1);
    EXPECT_EQ(blocked.err,
        "You must have write permissions for the destination directory:\n" + blocker.toStdString() + "\n");
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(teamContentNames(), QStringList({ GalleryGuid, "deinclified" }));
}

TEST_F(Maintenance, FailedUninstallRunKeepsTheRecords)
{
    const QString destination = fresh("failing") + "/gallery";
    install(destination);
    // The manifest cannot be read nor written back: the run fails.
    QFile::remove(destination + "/imsmanifest.xml");
    QFile::remove(destination + "/imsmanifest.xml.gz");
    // A folder now has the manifest's name, so the name can neither be read nor written as a file.
    // The folder "held" inside keeps it from being removed as an empty one. Both the plain and the
    // compressed manifest had to go first.
    QDir().mkpath(destination + "/imsmanifest.xml/held");
    const Console console = uninstall();
    EXPECT_EQ(console.code, 1);
    EXPECT_EQ(console.out.find("Uninstall complete."), std::string::npos) << console.out;
    EXPECT_NE(console.err.find("Failed:\n"), std::string::npos) << console.err;
    EXPECT_TRUE(QFileInfo(destination + "/Uninstall").isDir());
    EXPECT_EQ(teamContentNames(), QStringList({ GalleryGuid, "deinclified" }));
    EXPECT_TRUE(QFile::exists(localCopy(GalleryGuid) + "/configuration.xml"));

    // The chooser's Uninstall asks for boxes: the failure and its cause are
    // shown, not only written where nobody at the window looks.
    std::vector<AfxMessageBoxRequest> boxes;
    // The presenter is shared state and this lambda holds a reference to the local boxes, so the
    // previous one has to be put back before the test ends. No fatal assertion may come between
    // the two SetPresenter calls, as it would skip the restore.
    const AfxMessageBoxPresenter previous = Output::SetPresenter([&](const AfxMessageBoxRequest& request) {
        boxes.push_back(request);
        return 0;
    });
    const auto wrapper = configuration();
    const Console shown = run([&] {
        return CWorkFlow::UninstallImpl(CWorkFlow::GallerySetFactory(unattended(), wrapper), nullptr, true)
            ? 0
            : 1;
    });
    Output::SetPresenter(previous);
    EXPECT_EQ(shown.code, 1);
    // Fatal, because the lines below read boxes[0], which does not exist if no box was shown.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, AfxMessageBoxRequest::Critical);
    EXPECT_TRUE(boxes[0].text.startsWith("Failed:\n   ")) << boxes[0].text.toStdString();
    // The box and the error stream have to carry the same text; the stream just adds the line end.
    EXPECT_EQ(boxes[0].text.toStdString() + "\n", shown.err);
}

TEST_F(Maintenance, UninstallAll)
{
    // Looks at the presence flag that the getters fill in, not at the returned value. A stored
    // value equal to the default could otherwise not be told from a missing one.
    const auto valuesPresent = [] {
        DWORD marker = 0, marketplace = 0;
        GetPreferenceInt(0,
            CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType,
            L"deinclified", 0, &marker, CGallery::PreferenceFile);
        GetPreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace", CAtlString(), &marketplace,
            CGallery::PreferenceFile);
        return std::make_pair(marker == PREFERENCE_PRESENT, marketplace == PREFERENCE_PRESENT);
    };
    const auto setValues = [] {
        WritePreferenceInt(0,
            CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType,
            L"deinclified", 1, CGallery::PreferenceFile);
        WritePreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace",
            L"http://orvan.example/market", CGallery::PreferenceFile);
    };
    const auto uninstallAll = [](CCmdLineContext context) {
        // The wrapper is empty on purpose: UninstallAll has to find the installed sets through
        // their records and not through a configuration given to it.
        return run(
            [&] { return CWorkFlow::UninstallAll(context, boost::make_shared<ConfigurationWrapper>()); });
    };

    // Two sets, and a record of a team-content folder that is no set.
    const QString first = fresh("all-1") + "/gallery";
    const QString second = fresh("all-2") + "/gallery";
    install(first);
    const OtherSet other = otherSet();
    install(second, false, other.wrapper(), other.source);
    CCmdLineContext team = unattended();
    team.destination = wide(fresh("team"));
    ASSERT_EQ(run([&] { return CWorkFlow::TeamContent(team, nullptr); }).code, 0);
    setValues();
    // Four names: the records of the two sets, the record of the team folder, and the
    // "deinclified" value. After the run one is left, the team folder's record.
    ASSERT_EQ(teamContentNames().size(), 4);
    const Console both = uninstallAll(unattended());
    EXPECT_EQ(both.code, 0) << both.err;
    EXPECT_EQ(both.out, "Uninstall complete.\nUninstall complete.\n");
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(configurationStore()));
    // The team folder's record is no set's and stays.
    EXPECT_EQ(teamContentNames().size(), 1);
    EXPECT_EQ(valuesPresent(), std::make_pair(false, false));

    // No set: only the two values go.
    RecursivePreferenceDeleteAll();
    setValues();
    const Console none = uninstallAll(unattended());
    EXPECT_EQ(none.code, 0);
    // Joining both streams lets one comparison show that neither carries text.
    EXPECT_EQ(none.out + none.err, "");
    EXPECT_EQ(valuesPresent(), std::make_pair(false, false));

    // One set cannot be uninstalled: the other still goes, the
    // configuration store stays, and the exit code says it failed.
    install(first);
    install(second, false, other.wrapper(), other.source);
    // Just the example set's record is redirected, so the other set can still be uninstalled. The
    // output then holds one completion line and one complaint, whichever set is handled first.
    const QString blocker = blockDestination();
    const Console partly = uninstallAll(unattended());
    EXPECT_EQ(partly.code, 1);
    EXPECT_EQ(partly.err,
        "You must have write permissions for the destination directory:\n" + blocker.toStdString() + "\n");
    EXPECT_EQ(partly.out, "Uninstall complete.\n");
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFile::exists(localCopy(GalleryGuid) + "/configuration.xml"));
    // The two values go even though the run failed, unlike the configuration store, which the
    // remaining set still needs.
    EXPECT_EQ(valuesPresent(), std::make_pair(false, false));

    // With ui, an answer other than Yes removes no set, yet the two values.
    setValues();
    // The example set is still registered from the round above, so there is something to ask
    // about. The count has to be exactly one: a single question for the whole run.
    int asked = 0;
    UninstallWindows windows;
    windows.confirmRemoveAll = [&] {
        ++asked;
        return false;
    };
    windows.showProgress = [](const GallerySet&) -> IGalleryInstallationObserver* { return nullptr; };
    CWorkFlow::SetUninstallWindows(windows);
    CCmdLineContext ui = unattended();
    ui.ui = true;
    const Console declined = uninstallAll(ui);
    // The windows are kept by CWorkFlow beyond the call, and confirmRemoveAll refers to the local
    // counter asked. Setting an empty object drops that reference before the test ends.
    CWorkFlow::SetUninstallWindows(UninstallWindows());
    EXPECT_EQ(declined.code, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(declined.out, "");
    EXPECT_TRUE(QFile::exists(localCopy(GalleryGuid) + "/configuration.xml"));
    EXPECT_EQ(valuesPresent(), std::make_pair(false, false));
}

TEST_F(Maintenance, RegisterTeamContentAndMyContent)
{
    struct Row {
        const char* name;
        std::function<int()> action;
        int code;
        std::string err;
    };
    const std::vector<Row> rows = {
        { "register without configuration", [] { return CWorkFlow::Register(unattended(), nullptr); }, 0,
            "" },
        { "register, configuration named but not loaded",
            [] {
                // What separates this row from the first is that a configuration was asked for: a
                // null wrapper means there is no set to register and gives 0, while a named
                // configuration that did not load gives 1.
                CCmdLineContext context = unattended();
                context.configurationPath = L"/no/such/config";
                return CWorkFlow::Register(context, boost::make_shared<ConfigurationWrapper>());
            },
            1, "Could not load the configuration.\n" },
        { "teamcontent without destination", [] { return CWorkFlow::TeamContent(unattended(), nullptr); }, 1,
            "--destination is not provided\nGive the folder with -destination <path>.\n" },
        { "mycontent without destination", [] { return CWorkFlow::MyContent(unattended(), nullptr); }, 1,
            "--destination is not provided\nGive the folder with -destination <path>.\n" },
    };
    for (const Row& row : rows) {
        // Emptied before each row, so that the check for an empty key speaks for this row alone
        // and not for records left by an earlier one.
        RecursivePreferenceDeleteAll();
        const Console console = run(row.action);
        EXPECT_EQ(console.code, row.code) << row.name;
        EXPECT_EQ(console.out, "") << row.name;
        EXPECT_EQ(console.err, row.err) << row.name;
        EXPECT_TRUE(teamContentNames().isEmpty()) << row.name;
    }

    // Register records the set where the command line says, without content.
    RecursivePreferenceDeleteAll();
    const QString destination = fresh("registered") + "/gallery";
    CCmdLineContext context = unattended();
    context.destination = wide(destination);
    context.forceDest = true;
    const Console registered = run([&] { return CWorkFlow::Register(context, configuration()); });
    EXPECT_EQ(registered.code, 0) << registered.err;
    // Register is expected to create the destination folder although it puts no content there.
    EXPECT_TRUE(QFileInfo(destination).isDir());
    EXPECT_EQ(recordManifest(GalleryGuid), destination + "/imsmanifest.xml");
    EXPECT_TRUE(QFile::exists(localCopy(GalleryGuid) + "/configuration.xml"));

    // Team content: one record per folder, however often it is asked for.
    RecursivePreferenceDeleteAll();
    CCmdLineContext team = unattended();
    const QString folder = fresh("team");
    team.destination = wide(folder);
    EXPECT_EQ(run([&] { return CWorkFlow::TeamContent(team, nullptr); }).code, 0);
    EXPECT_EQ(run([&] { return CWorkFlow::TeamContent(team, nullptr); }).code, 0);
    const QStringList names = teamContentNames();
    // One name means that the second call reused the record of the first, and also that
    // TeamContent, unlike an install, leaves no "deinclified" value.
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(recordManifest(names[0]), folder + "/imsmanifest.xml");

    // Own content: the manifest joined as a path of this system, machine-wide.
    CCmdLineContext mine = unattended();
    // The test does not create this folder; what it checks is the stored path. "/srv/Our Content"
    // has to become "/srv/Our Content/imsmanifest.xml", with the space kept and a forward slash
    // before the file name.
    mine.destination = L"/srv/Our Content";
    EXPECT_EQ(run([&] { return CWorkFlow::MyContent(mine, nullptr); }).code, 0);
    EXPECT_EQ(str(GetPreferenceString(0, CGallery::PreferencesPath, L"DefaultManifest", CAtlString(), nullptr,
                  CGallery::PreferenceFile)),
        "/srv/Our Content/imsmanifest.xml");
}

TEST_F(Maintenance, Repair)
{
    const QString destination = fresh("repair") + "/gallery";
    const QString outside = fresh("repair-outside");
    const QString home = mosaiq::test::homeDir() + "/Documents";
    const QString copy = localCopy(GalleryGuid);
    const auto header = [&](const QString& data) {
        return "Detecting corrupted galleries...\n\nVerifying integrity: " + std::string(GalleryGuid)
            + "\n\tData: " + data.toStdString() + "\n\tConfiguration: " + copy.toStdString() + "\n";
    };
    // Builds the three lines in the order in which the patterns are handled. For "Removing" and
    // "/d" these are *.xml from /d/Uninstall, *.xml from /d, and *.galleryitem from /d.
    const auto announced = [&](const char* verb, const QString& data) {
        return "\t" + std::string(verb) + " \"*.xml\" from \"" + data.toStdString() + "/Uninstall\"\n\t"
            + verb + " \"*.xml\" from \"" + data.toStdString() + "\"\n\t" + verb
            + " \"*.galleryitem\" from \"" + data.toStdString() + "\"\n";
    };
    const auto broken = [&] {
        install(destination);
        QFile::remove(destination + "/imsmanifest.xml");
        QFile::remove(destination + "/imsmanifest.xml.gz");
        // The stray item is no part of the installed set, yet it matches the *.galleryitem
        // pattern. It shows that cleanup goes by pattern, and it serves as the witness in the rows
        // where nothing may be removed.
        put(destination + "/stray.galleryitem", "item");
    };
    const auto matches = [](const QString& folder) {
        // Counts files directly in the folder. System is included so that a link with a missing
        // target would be counted too.
        return QDir(folder).entryList({ "*.xml", "*.galleryitem" }, QDir::Files | QDir::System).size();
    };
    // The installed manifest replaced by what change makes of it, without
    // the compressed copy, which a reader would take in its place.
    const auto damaged = [&](std::function<QByteArray(QByteArray&)> change) {
        // The returned function runs long after damaged has ended, so it holds change by value.
        // The reference to destination is fine because that variable lives as long as the test.
        return [&destination, change] {
            install(destination);
            QByteArray xml = bytesOf(destination + "/imsmanifest.xml");
            const QByteArray replaced = change(xml);
            QFile::remove(destination + "/imsmanifest.xml");
            QFile::remove(destination + "/imsmanifest.xml.gz");
            put(destination + "/imsmanifest.xml", replaced);
        };
    };
    const std::string cleanedOut = header(destination) + announced("Removing", destination)
        + "\tCleanup complete. Try installing the gallery again.\n\n";
    const auto cleaned = [&] {
        EXPECT_EQ(matches(destination + "/Uninstall"), 0);
        EXPECT_EQ(matches(destination), 0);
    };

    // One row is one repair run: prepare sets the scene, out and err are the exact texts expected,
    // and check looks at the disk afterwards. Rows that give no code expect 0, and those include
    // the cleaned ones, which still report the unreadable gallery on the error stream.
    struct Row {
        const char* name;
        std::function<void()> prepare;
        bool allowCleanup;
        std::string out, err;
        std::function<void()> check;
        // A set left broken fails the run.
        int code = 0;
    };
    const std::vector<Row> rows = {
        { "healthy", [&] { install(destination); }, true, header(destination) + "\tVerified.\n\n", "",
            [&] { EXPECT_TRUE(QFile::exists(destination + "/imsmanifest.xml")); } },
        { "broken, announced only", broken, false,
            header(destination) + announced("Will remove", destination)
                + "\tRun with --allowcleanup to fix, or remove data files manually.\n\n",
            "\tFailed to read gallery.\n",
            [&] {
                EXPECT_GT(matches(destination + "/Uninstall"), 0);
                EXPECT_TRUE(QFile::exists(destination + "/stray.galleryitem"));
            },
            1 },
        { "broken, cleaned", broken, true,
            header(destination) + announced("Removing", destination)
                + "\tCleanup complete. Try installing the gallery again.\n\n",
            "\tFailed to read gallery.\n",
            [&] {
                EXPECT_EQ(matches(destination + "/Uninstall"), 0);
                EXPECT_EQ(matches(destination), 0);
            } },
        // A manifest that is there but damaged is as broken as a missing one.
        { "not XML", damaged([](QByteArray&) {
             // The three damaged rows differ in kind: text that is no XML at all, a manifest cut
             // to half its bytes, and a whole manifest whose "example-" names became "another-".
             // The last shows that being readable is not enough; the manifest has to belong to
             // this set.
             return QByteArray("these are not the records you are looking for\n");
         }),
            true, cleanedOut, "\tFailed to read gallery.\n", cleaned },
        { "cut short", damaged([](QByteArray& xml) { return xml.left(xml.size() / 2); }), true, cleanedOut,
            "\tFailed to read gallery.\n", cleaned },
        { "another gallery's",
            damaged([](QByteArray& xml) { return QByteArray(xml).replace("example-", "another-"); }), true,
            cleanedOut, "\tFailed to read gallery.\n", cleaned },
        { "links in the destination go as links",
            [&] {
                broken();
                put(outside + "/target.xml", "keep");
                put(outside + "/target.galleryitem", "keep");
                QFile::link(outside + "/target.xml", destination + "/planted.xml");
                QFile::link(outside + "/target.galleryitem", destination + "/planted.galleryitem");
            },
            true,
            header(destination) + announced("Removing", destination)
                + "\tCleanup complete. Try installing the gallery again.\n\n",
            "\tFailed to read gallery.\n",
            [&] {
                // Asks for the link itself. An existence check would follow it and answer for the
                // target, which has to stay.
                EXPECT_FALSE(QFileInfo(destination + "/planted.xml").isSymLink());
                EXPECT_FALSE(QFileInfo(destination + "/planted.galleryitem").isSymLink());
                EXPECT_EQ(bytesOf(outside + "/target.xml"), "keep");
                EXPECT_EQ(bytesOf(outside + "/target.galleryitem"), "keep");
            } },
        { "an Uninstall folder that leads outside is not the set's",
            [&] {
                broken();
                // The real Uninstall folder has to go before a link can take its name. Behind the
                // link lies a file with a name that uninstall data would have, and still neither
                // that file nor the stray item may be removed.
                QDir(destination + "/Uninstall").removeRecursively();
                put(outside + "/records/updateinfo.xml", "keep");
                QFile::link(outside + "/records", destination + "/Uninstall");
            },
            true, header(destination) + "\n",
            "\tFailed to read gallery.\n\tFolder not recognised as this gallery's, nothing removed.\n",
            [&] {
                EXPECT_EQ(bytesOf(outside + "/records/updateinfo.xml"), "keep");
                EXPECT_TRUE(QFile::exists(destination + "/stray.galleryitem"));
            },
            1 },
        { "a registered home folder",
            [&] {
                // Both names match the cleanup patterns. Since Register adds no content, the
                // folder has none of the set's own files, and cleaning it would delete what the
                // user keeps there.
                put(home + "/notes.xml", "mine");
                put(home + "/lesson.galleryitem", "mine");
                CCmdLineContext context = unattended();
                context.destination = wide(home);
                context.forceDest = true;
                ASSERT_EQ(run([&] { return CWorkFlow::Register(context, configuration()); }).code, 0);
            },
            true, header(home) + "\n",
            "\tFailed to read gallery.\n\tFolder not recognised as this gallery's, nothing removed.\n",
            [&] {
                EXPECT_EQ(bytesOf(home + "/notes.xml"), "mine");
                EXPECT_EQ(bytesOf(home + "/lesson.galleryitem"), "mine");
            },
            1 },
        { "remote set", [&] { install(destination, true); }, true,
            "Detecting corrupted galleries...\n\nVerifying integrity: " + std::string(GalleryGuid)
                + "\n\tRegistered as remote, skipping.\n\n",
            "", [] {} },
        { "a record that is no set, and parameter errors",
            [&] {
                CCmdLineContext team = unattended();
                team.destination = wide(fresh("team"));
                ASSERT_EQ(run([&] { return CWorkFlow::TeamContent(team, nullptr); }).code, 0);
            },
            false, "", "", [] {} },
    };
    for (const Row& row : rows) {
        RecursivePreferenceDeleteAll();
        QDir(destination).removeRecursively();
        row.prepare();
        CCmdLineContext context = unattended();
        context.allowCleanup = row.allowCleanup;
        // Set for all rows while no expected text mentions it: Repair has to run on without
        // reporting parameter errors, where Uninstall prints them.
        context.errors = { CAtlString(L"Unknown: -bogus") };
        const Console console = run([&] { return CWorkFlow::Repair(context, nullptr); });
        EXPECT_EQ(console.code, row.code) << row.name;
        // True for names that begin with "a record". That row cannot hold its expected text in the
        // table, because the name under which TeamContent stored the folder is known only after
        // prepare has run.
        if (std::string(row.name).rfind("a record", 0) == 0) {
            QStringList names = teamContentNames();
            names.removeAll("deinclified");
            ASSERT_EQ(names.size(), 1) << row.name;
            const QString name = names[0];
            EXPECT_EQ(console.out,
                "Detecting corrupted galleries...\n\nVerifying integrity: " + name.toStdString() + "\n")
                << row.name;
            EXPECT_EQ(console.err, "\tCan't read configuration, skipping.\n\n") << row.name;
        } else {
            EXPECT_EQ(console.out, row.out) << row.name;
            EXPECT_EQ(console.err, row.err) << row.name;
        }
        row.check();
    }
}

TEST_F(Maintenance, CleanupStaysInsideItsFolder)
{
    const QString within = fresh("within");
    const QString outside = fresh("beyond");
    put(outside + "/data.xml", "keep");
    put(within + "/plain.xml", "x");
    put(within + "/keep.txt", "x");
    // A folder whose name matches the pattern. Cleanup removes files, so this one has to be there
    // at the end.
    QDir().mkpath(within + "/folder.xml");
    // A name that is not UTF-8 is matched and removed by its bytes.
    const QByteArray odd = QFile::encodeName(within) + "/caf\xe9.xml";
    // Opened through the system call because a QString path could not carry the lone byte 0xE9,
    // which is not valid UTF-8. O_EXCL makes the call fail if the name is already taken.
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFile::link(outside, within + "/leads-out"));

    struct Row {
        const char* name;
        QString folder;
        bool remove;
        bool result;
        std::string out, err;
    };
    // The row that really deletes inside the folder comes last, so the earlier ones run with the
    // files in place. The path of leads-out begins with the allowed folder's path but ends up in
    // the other folder, so the limit has to apply to where a path leads and not to its text.
    const std::vector<Row> rows = {
        { "announced only", within, false, true,
            "\tWill remove \"*.xml\" from \"" + within.toStdString() + "\"\n", "" },
        { "outside, straight", outside, true, false,
            "\tRemoving \"*.xml\" from \"" + outside.toStdString() + "\"\n",
            "\tFailed. Please remove it manually.\n" },
        { "outside, through a link", within + "/leads-out", true, false,
            "\tRemoving \"*.xml\" from \"" + within.toStdString() + "/leads-out\"\n",
            "\tFailed. Please remove it manually.\n" },
        { "inside", within, true, true, "\tRemoving \"*.xml\" from \"" + within.toStdString() + "\"\n", "" },
    };
    for (const Row& row : rows) {
        // Starts as the opposite of what is expected, so the comparison fails if the assignment
        // inside run is not reached.
        bool result = !row.result;
        const Console console = run([&] {
            result = Cleanup(COrvanDirectoryPath(wide(row.folder)), CAtlString(L"*.xml"), row.remove,
                COrvanDirectoryPath(wide(within)));
            return 0;
        });
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(console.out, row.out) << row.name;
        EXPECT_EQ(console.err, row.err) << row.name;
        EXPECT_EQ(bytesOf(outside + "/data.xml"), "keep") << row.name;
    }
    struct stat st;
    // Looked up by its bytes, as it was created, and with lstat, which does not follow links. A
    // result other than 0 means that the name is gone.
    EXPECT_NE(::lstat(odd.constData(), &st), 0);
    EXPECT_FALSE(QFile::exists(within + "/plain.xml"));
    EXPECT_TRUE(QFile::exists(within + "/keep.txt"));
    EXPECT_TRUE(QFileInfo(within + "/folder.xml").isDir());
}
