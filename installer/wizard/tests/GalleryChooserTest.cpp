/*
 * Drives the gallery selection dialog through its widgets and checks which records it lists, what
 * choosing, cancelling or uninstalling does, and which texts it asks for. The fixture clears the
 * team-content records around each test and replaces the file-open dialog by a function that logs
 * its arguments and returns a prepared answer. Records are added before the chooser is
 * constructed, and message-box answers are set in Boxes before the click that raises the box. The
 * outcome is read from two places: the dialog result, which is 0 when cancelled, 1 for a listed
 * record and 2 for a collection file, and the configuration object shared with the dialog.
 */
#include "GalleryChooser.h"

#include "CGalleryExtensionInfo.h"
#include "FileChooser.h"
#include "MainWindowTestSupport.h"
#include "MetaDataXml.h"

#include <QListWidget>
#include <QTranslator>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace wizardtest;

namespace {

// The guid that a configuration loaded from the example set reports. Comparing with it shows that
// the shared wrapper was really filled from that set.
const char SetGuid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";

// Team-content records in the preferences, each over a folder of its own.
class Chooser : public ::testing::Test {
protected:
    // The replacement opener captures this fixture, so it may only stay in place while the fixture
    // lives; TearDown puts the former one back.
    void SetUp() override
    {
        clearRecords();
        previousOpen = FileChooser::SetOpenFile(
            [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
                // The three arguments are joined by bars so that one comparison checks them all.
                // An empty start folder shows as two bars in a row.
                captions << caption + "|" + folder + "|" + filter;
                return openAnswer;
            });
    }
    void TearDown() override
    {
        FileChooser::SetOpenFile(previousOpen);
        clearRecords();
    }
    // The records are collected into a local array before the first one is deleted, so the loop
    // does not walk the preferences while they shrink.
    static void clearRecords()
    {
        CAtlArray<CGalleryExtensionInfo> records;
        CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
        for (size_t i = 0; i < records.GetCount(); ++i)
            records[i].DeletePreferences();
    }
    // A record named name whose folder holds what is asked.
    static QString addRecord(const char* name, bool metadata, bool configuration)
    {
        const QString folder = fresh(QStringLiteral("records/") + name);
        if (metadata)
            put(folder + "/metadata.xml", bytesOf(ExampleConfig + "/metadata.xml"));
        if (configuration)
            put(folder + "/configuration.xml", bytesOf(ExampleConfig + "/configuration.xml"));
        CGalleryExtensionInfo record;
        record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
        record.m_name = wide(QString::fromLatin1(name));
        // No manifest is written at this path. The record only carries it, and the sets can still
        // be listed and loaded without the file.
        record.m_manifestPath = wide(folder + "/gallery/imsmanifest.xml");
        // The path is set even when metadata is false. The record then points to a file that does
        // not exist, which is the case the list has to leave out.
        record.m_metadataPath = wide(folder + "/metadata.xml");
        record.m_enabled = true;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(record.SetPreferences(), S_OK);
        return folder;
    }
    // Reads the row texts in list order. The widgets are found by object name here and in the
    // helpers below, so a name changed in the dialog gives a null pointer in the tests.
    static QStringList rows(GalleryChooser& chooser)
    {
        QStringList out;
        auto* list = chooser.findChild<QListWidget*>("listWidget");
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text();
        return out;
    }
    static QPushButton* ok(GalleryChooser& chooser)
    {
        return chooser.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QPushButton* uninstall(GalleryChooser& chooser)
    {
        return chooser.findChild<QPushButton*>("uninstallButton");
    }
    // The current row and the selection are separate states in a Qt item view, so both are set, as
    // a click by the user would do.
    static void select(GalleryChooser& chooser, int row)
    {
        auto* list = chooser.findChild<QListWidget*>("listWidget");
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }

    // One entry for each call of the replacement opener.
    QStringList captions;
    // What the replacement opener returns next; a null string stands for a cancelled file dialog.
    QString openAnswer;
    FileChooser::OpenFile previousOpen;
};

// The example set's title is "Mosaiq Example Gallery" in its metadata.
QString exampleRow(const char* name)
{
    // The title is read from the metadata file instead of being repeated in each test. For "b-set"
    // the row is "Mosaiq Example Gallery (b-set)".
    MetaDataXml metadata;
    metadata.Read(COrvanFilePath(wide(ExampleConfig + "/metadata.xml")));
    return text(metadata.GetTitle(CAtlString(L"en"))) + " (" + name + ")";
}

} // namespace

TEST_F(Chooser, NoRecordsLeavesOnlyOtherGalleryAndCancel)
{
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    GalleryChooser chooser(configuration);
    chooser.show();
    EXPECT_EQ(rows(chooser), QStringList());
    EXPECT_FALSE(ok(chooser)->isEnabled());
    // The default mark does not depend on the enabled state: OK keeps it while there is nothing to
    // choose.
    EXPECT_TRUE(ok(chooser)->isDefault());
    EXPECT_FALSE(uninstall(chooser)->isEnabled());
    EXPECT_EQ(chooser.windowTitle(), "Select a Gallery");
    EXPECT_TRUE(chooser.isModal());
    chooser.OnOk(); // disabled: nothing happens
    EXPECT_TRUE(chooser.isVisible());
    chooser.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(chooser.isVisible());
    // A dialog that was never ended has the result 0 as well, so it is the visibility check above
    // that shows Cancel took effect.
    EXPECT_EQ(chooser.result(), 0);
    EXPECT_FALSE(configuration->IsLoaded());
}

TEST_F(Chooser, RecordsWithoutMetadataAreNotListedAndDoubleClickChooses)
{
    addRecord("b-set", true, true);
    // This record has a configuration and lacks only the metadata, so the missing metadata alone
    // keeps it off the list. Two records therefore give one row.
    addRecord("a-missing", false, true);
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    GalleryChooser chooser(configuration);
    chooser.show();
    ASSERT_EQ(rows(chooser), QStringList({ exampleRow("b-set") }));
    select(chooser, 0);
    EXPECT_TRUE(ok(chooser)->isEnabled());
    EXPECT_TRUE(uninstall(chooser)->isEnabled());

    auto* list = chooser.findChild<QListWidget*>("listWidget");
    // The rectangle is in viewport coordinates, so the mouse events below go to the viewport and
    // not to the list widget itself.
    const QRect rect = list->visualItemRect(list->item(0));
    // A double click is a click followed by the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(chooser.result(), 1);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_TRUE(configuration->IsLoaded());
    EXPECT_EQ(text(configuration->GetGuid()), SetGuid);
}

TEST_F(Chooser, UnloadableConfigurationShowsMessage0WithTheReasonAndStaysOpen)
{
    // With metadata but no configuration the record is listed, and the failure appears only when
    // OK tries to load it.
    const QString folder = addRecord("no-configuration", true, false);
    Boxes boxes;
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    GalleryChooser chooser(configuration);
    chooser.show();
    ASSERT_EQ(rows(chooser).size(), 1);
    select(chooser, 0);
    ok(chooser)->click();
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), 0);
    EXPECT_FALSE(configuration->IsLoaded());
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The fixed text, then the record, its folder and what is wrong there.
    EXPECT_EQ(boxes.shown[0].text,
        "Could not load the configuration.\n\nno-configuration (" + folder
            + "): \"configuration.xml\" is missing");
    EXPECT_EQ(boxes.shown[0].title, "Mosaiq");
    EXPECT_EQ(rows(chooser).size(), 1);
}

TEST_F(Chooser, OtherGalleryTakesACollectionFile)
{
    // A collection file: the example configuration zipped.
    const QString folder = fresh("collection");
    // The archive is written by Python's zipfile module, so python3 must be on the path. Both
    // entries are stored at the top of the archive, without a folder.
    const QString file = folder + "/example.gallerycollection";
    QProcess zip;
    zip.start("python3",
        { "-c",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.write(sys.argv[2] + '/configuration.xml', 'configuration.xml')\n"
            "    z.write(sys.argv[2] + '/metadata.xml', 'metadata.xml')\n",
            file, ExampleConfig });
    ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0);
    // The extension fits the filter but the content is no archive, so this file fails at
    // unpacking.
    put(folder + "/broken.gallerycollection", "no zip");

    Boxes boxes;
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    GalleryChooser chooser(configuration);
    chooser.show();
    auto* other = chooser.findChild<QPushButton*>("openButton");

    openAnswer = QString(); // the file dialog cancelled
    other->click();
    EXPECT_TRUE(chooser.isVisible());
    // The opener was called once although its answer was empty, and no message followed.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(
        captions[0], "Select a Gallery Collection to install||Gallery Collections (*.gallerycollection)");

    openAnswer = folder + "/broken.gallerycollection";
    other->click();
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(boxes.texts(),
        QStringList({ "Could not load the configuration.\n\n" + folder
            + "/broken.gallerycollection: the configuration archive cannot be unpacked" }));

    openAnswer = file;
    other->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), 2);
    EXPECT_TRUE(configuration->IsLoaded());
    // Still the one box from the broken file: loading the good one added none.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(Chooser, UninstallAsksThenCallsTheFunctionOnceAndRebuildsTheList)
{
    addRecord("a-first", true, true);
    addRecord("b-second", true, true);
    Boxes boxes;
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    GalleryChooser chooser(configuration);
    chooser.show();
    ASSERT_EQ(rows(chooser), QStringList({ exampleRow("a-first"), exampleRow("b-second") }));

    // Without a function the answer changes nothing.
    select(chooser, 0);
    // Answers are button indexes in the order shown, so 0 is Yes. The question is confirmed, yet
    // without an uninstall function both records stay.
    boxes.answers = { 0 };
    uninstall(chooser)->click();
    EXPECT_EQ(rows(chooser).size(), 2);

    // What the dialog handed to the uninstall function. The guid is kept as text, so the
    // configuration itself need not be held.
    struct Call {
        QString guid;
        bool boxes;
        QWidget* parent;
    };
    std::vector<Call> calls;
    chooser.SetUninstallFunction(
        [&calls](boost::shared_ptr<ConfigurationWrapper> set, bool showBoxes, QWidget* parent) {
            calls.push_back({ text(set->GetGuid()), showBoxes, parent });
            // As the real uninstall does: the record goes.
            CGalleryExtensionInfo record;
            // Type and name are enough to find the stored record; the paths are not needed for
            // deleting it.
            record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
            record.m_name = L"b-second";
            record.DeletePreferences();
            return true;
        });

    select(chooser, 1);
    // Declining and closing the box must have the same effect: the function is not called and both
    // rows stay. The selection made above serves both rounds and the confirmed one after them.
    for (const int answer : { 1, -1 }) { // No, then Escape
        boxes.shown.clear();
        boxes.answers = { answer };
        uninstall(chooser)->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
            "The selected Gallery will be completely removed from the system. Do you want to continue?");
        EXPECT_EQ(boxes.shown[0].buttons, QStringList({ "Yes", "No" }));
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(rows(chooser).size(), 2);
    }

    boxes.answers = { 0 };
    uninstall(chooser)->click();
    ASSERT_EQ(calls.size(), 1u);
    // Both records hold the same example set, so the guid shows that a loaded configuration was
    // passed, not which row it came from.
    EXPECT_EQ(calls[0].guid, SetGuid);
    EXPECT_TRUE(calls[0].boxes);
    EXPECT_EQ(calls[0].parent, &chooser);
    EXPECT_EQ(rows(chooser), QStringList({ exampleRow("a-first") }));
    // After the rebuild no row is chosen, so both buttons are disabled again until the user
    // selects one.
    EXPECT_FALSE(ok(chooser)->isEnabled());
    EXPECT_FALSE(uninstall(chooser)->isEnabled());
    EXPECT_TRUE(chooser.isVisible());
}

namespace {

// Logs each context and source text that Qt asks it for. The null string it returns means that
// there is no translation, so the dialog shows its source texts.
class RecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        seen.insert(QString::fromUtf8(context) + "|" + QString::fromUtf8(source));
        return QString();
    }
    // A translator that has loaded no file counts as empty by default, and Qt sends no
    // language-change event when an empty one is installed.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const in the base class. Being a set, it holds a text once
    // however often it is asked for.
    mutable std::set<QString> seen;
};

} // namespace

TEST_F(Chooser, TextsAreAskedForInTheirContexts)
{
    addRecord("a-set", true, true);
    RecordingTranslator translator;
    // Installed before the output setup and before the dialog is built, so that texts fetched
    // during either are recorded too.
    QCoreApplication::installTranslator(&translator);
    Output::Initialize();
    {
        Boxes boxes;
        // Answer 1 is No: the question is fetched and shown, but nothing is uninstalled.
        boxes.answers = { 1 };
        GalleryChooser chooser(boost::make_shared<ConfigurationWrapper>());
        // openAnswer is still null here, so the click fetches the caption and the filter name and
        // then ends as cancelled.
        chooser.findChild<QPushButton*>("openButton")->click();
        select(chooser, 0);
        uninstall(chooser)->click();
    }
    QCoreApplication::removeTranslator(&translator);
    for (const char* expected : {
             "GalleryChooser|Select a Gallery",
             "GalleryChooser|Select a Gallery to manage",
             "GalleryChooser|Uninstall",
             "GalleryChooser|Other Gallery...",
             "GalleryChooser|Gallery Collections",
             "GalleryChooser|Select a Gallery Collection to install",
             "GalleryChooser|The selected Gallery will be completely removed from the system. Do you want to "
             "continue?",
             "QObject|Mosaiq",
         })
        EXPECT_EQ(translator.seen.count(expected), 1u) << expected;
}
